#pragma once
// ZorvaEngine.ScriptableObject: the base of script classes whose instances are assets, hosted by a native
// behaviour without a game object. The host is made with the script object: by CreateInstance, or (with a
// warning) by the constructor when script code used its own.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class ScriptableObject : public Object
{
    TARVIK_CLASS(ScriptableObject, Object)

public:
    ScriptableObject() = default;
    // The native host is made once the whole object is constructed, so that its Awake sees the fields of
    // the script's own class initialised (a base constructor would run before them).
    static void AfterConstruction(ScriptableObject* self);

    // Null for a type that cannot be a scriptable object.
    static ScriptableObject* CreateInstance(Tarvik::SystemType* type);
    template <class T> static T* CreateInstance()
    {
        return static_cast<T*>(CreateInstance(T::StaticClass()->GetSystemType()));
    }
};

// Marks a scriptable-object class for the editor's asset-creation menu; nothing in the player reads it.
class AssetCreationMenuAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(AssetCreationMenuAttribute, Tarvik::Attribute)

public:
    Tarvik::String* get_menuName() const { return m_MenuName; }
    void set_menuName(Tarvik::String* value) { m_MenuName = value; }
    Tarvik::String* get_fileName() const { return m_FileName; }
    void set_fileName(Tarvik::String* value) { m_FileName = value; }
    int32_t get_order() const { return m_Order; }
    void set_order(int32_t value) { m_Order = value; }

    Tarvik::String* m_MenuName = nullptr;
    Tarvik::String* m_FileName = nullptr;
    int32_t m_Order = 0;
};
} // namespace ZorvaEngine
