#pragma once
// ZorvaEngine.SceneManagement.Scene: a value holding one scene handle; 0 names no scene.

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine::SceneManagement
{
struct Scene
{
    TARVIK_STRUCT(Scene)
    int32_t m_Handle;

    int32_t get_handle() const { return m_Handle; }
    static bool op_Equality(Scene a, Scene b) { return a.m_Handle == b.m_Handle; }
};
} // namespace ZorvaEngine::SceneManagement
