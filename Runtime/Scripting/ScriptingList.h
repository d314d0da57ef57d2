#pragma once
// The engine's view of a script System.Collections.Generic.List`1: its items array, count and version
// follow the object header. Native code that fills a list in place writes it by one rule: a shorter items
// array is replaced by one of exactly the needed length, the elements go in from index 0 (a longer array
// keeps what it held past them), then the count is set and the version goes up by one.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cstdint>
#include <cstring>

struct ScriptingListFields
{
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};

inline ScriptingListFields& ScriptingListFieldsOf(ScriptingObjectPtr list)
{
    return *reinterpret_cast<ScriptingListFields*>(reinterpret_cast<char*>(list) + kScriptingObjectHeaderSize);
}

// The first `count` elements of the list, read in place (null for an empty list).
template <class T> const T* ScriptingListItems(ScriptingObjectPtr list)
{
    ScriptingListFields& fields = ScriptingListFieldsOf(list);
    if (fields.size == 0 || fields.items == nullptr)
        return nullptr;
    return static_cast<const T*>(ScriptingArrayElementPtr(fields.items, sizeof(T), 0));
}

// Makes room for `count` plain elements of `elementClass` and answers where they go; the caller stores
// them and then calls FinishScriptingListWrite. Null when no array could be made.
inline void* BeginScriptingListWrite(ScriptingObjectPtr list, ScriptingClassPtr elementClass, int32_t elementSize,
                                     int32_t count)
{
    ScriptingListFields& fields = ScriptingListFieldsOf(list);
    if (ScriptingArrayLengthOrZero(fields.items) < count)
    {
        ScriptingArrayPtr grown =
            elementClass != nullptr ? ScriptingArrayNew(elementClass, elementSize, count) : nullptr;
        if (grown == nullptr)
            return nullptr;
        ScriptingObjectRef::Store(reinterpret_cast<ScriptingObjectPtr*>(&fields.items),
                                  reinterpret_cast<ScriptingObjectPtr>(grown));
    }
    return fields.items != nullptr ? ScriptingArrayElementPtr(fields.items, elementSize, 0) : nullptr;
}

inline void FinishScriptingListWrite(ScriptingObjectPtr list, int32_t count)
{
    ScriptingListFields& fields = ScriptingListFieldsOf(list);
    fields.size = count;
    ++fields.version;
}

// The whole rule for plain records copied from `records`.
template <class T>
bool WriteScriptingList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const T* records, int32_t count)
{
    void* items = BeginScriptingListWrite(list, elementClass, sizeof(T), count);
    if (items == nullptr && count != 0)
        return false;
    if (count != 0)
        std::memcpy(items, records, size_t(count) * sizeof(T));
    FinishScriptingListWrite(list, count);
    return true;
}
