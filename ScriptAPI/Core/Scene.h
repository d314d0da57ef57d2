#pragma once
// ZorvaEngine.SceneManagement.Scene: a value holding one scene handle; 0 names no scene. Everything else about
// a scene is asked of the engine by handle.

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Tarvik
{
class Object;
class String;
template <class T> class Array;
template <class T> class List;
} // namespace Tarvik

namespace ZorvaEngine
{
class GameObject;
}

namespace ZorvaEngine::SceneManagement
{
struct Scene
{
    TARVIK_STRUCT(Scene)
    int32_t m_SceneHandle;

    int32_t get_handle() const { return m_SceneHandle; }
    bool IsValid() const;
    Tarvik::String* get_name() const;
    bool get_isLoaded() const;
    int32_t get_buildIndex() const;
    int32_t get_rootCount() const;
    Tarvik::Array<GameObject*>* GetRootGameObjects() const;
    // Clears the list first; an invalid scene raises ArgumentException.
    void GetRootGameObjects(Tarvik::List<GameObject*>* rootGameObjects) const;

    static bool op_Equality(Scene a, Scene b) { return a.m_SceneHandle == b.m_SceneHandle; }
    static bool op_Inequality(Scene a, Scene b) { return a.m_SceneHandle != b.m_SceneHandle; }
    int32_t GetHashCode() const { return m_SceneHandle; }
    // True only for a boxed Scene with the same handle.
    bool Equals(Tarvik::Object* other) const;
};
} // namespace ZorvaEngine::SceneManagement
