#pragma once
// Remembers method lookups by name per script class (found or not) for calls by name: SendMessage and
// animation events. Keyed on the class and the name itself: two names with one hash must not share an
// entry, or one would get the other's method and a remembered miss could hide a method.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class LazyScriptCache
{
public:
    static void Create();
    static void Destroy();
    static LazyScriptCache* Get();

    // The instance method of that name on the class or a base; null when none (also remembered).
    ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name);
    void Clear();
    size_t GetEntryCount() const { return m_Methods.size(); }

private:
    struct Key
    {
        ScriptingClassPtr klass;
        core::string name;
        bool operator==(const Key& other) const { return klass == other.klass && name == other.name; }
    };
    struct KeyHash
    {
        uint32_t operator()(const Key& key) const;
    };

    LazyScriptCache();

    core::hash_map<Key, ScriptingMethodPtr, KeyHash> m_Methods;
};
