/*
 * Turns property texts into 32-bit ids and back through one table shared by all threads and
 * guarded by a read-write spin lock. Ordinary names get consecutive ids from 0; a name found in
 * the built-in tables gets that table's tag combined with its index there, and both kinds are
 * remembered in the same map. Names initialised before the table exists are queued and resolved by
 * CreateNameTable, so their ids read -1 until then. A lookup takes the shared lock first and the
 * exclusive one only to add a name.
 */
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <map>

namespace
{
const char* const kNoName = "<noninit>";

// Orders keys by their text. The default order of const char* compares addresses, so a lookup with
// the caller's own buffer would not find the stored copy.
struct TextLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

typedef std::map<const char*, int32_t, TextLess, stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId>>
    NameMap;

// The map owns the key copies; the index array shares them (element i is the text of untagged id i).
struct NameTable
{
    NameMap names;
    dynamic_array<const char*> byIndex{kMemDynamicArray};
    int32_t nextIndex = 0;
};

NameTable* s_Table = nullptr;
ReadWriteSpinLock s_Lock;

// Names initialised during static start-up, before the table exists: ids are filled in at start-up, in the
// order they were recorded. Plain static storage, since nothing may be allocated that early.
struct DeferredName
{
    // Both pointers are kept as given, so the id's owner and the text must still exist when the
    // table is created.
    int32_t* destination;
    const char* name;
};
constexpr int kMaxDeferredNames = 4096;
DeferredName s_Deferred[kMaxDeferredNames];
int s_DeferredCount = 0;

int32_t FindBuiltinId(const char* name)
{
    int32_t index;
    // The tables are tried in this order and the first hit wins. Matrix index 5 becomes
    // 0x80000005, which is negative as an int32_t, so test an id against -1 and not for being
    // below zero.
    if (FindBuiltinVectorParam(name, index))
        return (int32_t)(FastPropertyName::kBuiltinVectorTag | (uint32_t)index);
    if (FindBuiltinMatrixParam(name, index))
        return (int32_t)(FastPropertyName::kBuiltinMatrixTag | (uint32_t)index);
    if (FindBuiltinTexEnvParam(name, index))
        return (int32_t)(FastPropertyName::kBuiltinTexEnvTag | (uint32_t)index);
    return -1;
}

int32_t InitName(const char* name)
{
    if (strcmp(name, kNoName) == 0)
        return -1;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        NameMap::const_iterator found = s_Table->names.find(name);
        if (found != s_Table->names.end())
            return found->second;
    }

    // The built-in tables never change after start-up: searched outside the lock.
    int32_t id = FindBuiltinId(name);
    const bool builtin = id != -1;
    const size_t length = strlen(name);
    // The caller's text may be temporary, so the map needs its own copy. It is made before the
    // exclusive lock is taken, which keeps the allocation out of the locked part.
    char* copy = static_cast<char*>(ZORVA_MALLOC(kMemShader, length + 1));
    memcpy(copy, name, length + 1);

    ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
    if (!builtin)
        id = s_Table->nextIndex++;
    std::pair<NameMap::iterator, bool> inserted = s_Table->names.insert(NameMap::value_type(copy, id));
    if (inserted.second)
    {
        if (!builtin)
            s_Table->byIndex.push_back(copy);
        return id;
    }
    // Another thread added the name since the shared lookup.
    ZORVA_FREE(kMemShader, copy);
    // The exclusive lock is still held, so the number just taken can be handed back. Without this
    // nextIndex would run ahead of byIndex, and later ids would point at the wrong text.
    if (!builtin)
        --s_Table->nextIndex;
    return inserted.first->second;
}

void CreateNameTable(void*)
{
    // The built-in tables and s_Table must both exist before the first InitName, which searches
    // the former and uses the latter without a null check.
    BuiltinShaderParamNames::Create();
    s_Table = ZORVA_NEW(NameTable, kMemShader)();
    FastPropertyName empty;
    empty.Init("");
    for (int i = 0; i < s_DeferredCount; ++i)
        *s_Deferred[i].destination = InitName(s_Deferred[i].name);
    s_DeferredCount = 0;
}

void DestroyNameTable(void*)
{
    if (s_Table != nullptr)
    {
        // The map's keys are bare pointers, so deleting the table alone would leak the copies.
        for (NameMap::value_type& entry : s_Table->names)
            ZORVA_FREE(kMemShader, const_cast<char*>(entry.first));
        ZORVA_DELETE(s_Table, kMemShader);
        s_Table = nullptr;
    }
    BuiltinShaderParamNames::Destroy();
}

RuntimeInitCallbackRegistration s_NameTableRegistration(&CreateNameTable, &DestroyNameTable, 0);
} // namespace

void FastPropertyName::Init(const char* name)
{
    if (s_Table == nullptr)
    {
        // Too many static names would leave the rest unnamed; the list is sized far beyond the engine's own.
        if (s_DeferredCount < kMaxDeferredNames)
            s_Deferred[s_DeferredCount++] = DeferredName{&index, name};
        return;
    }
    index = InitName(name);
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return kNoName;
    // Id 0x40000003 splits into the vector tag and index 3; an ordinary id has both top bits clear
    // and falls through to the shared table.
    const uint32_t tag = (uint32_t)index & kTagMask;
    const int32_t builtinIndex = (int32_t)((uint32_t)index & ~kTagMask);
    switch (tag)
    {
    case kBuiltinVectorTag:
        return GetBuiltinVectorParamName(builtinIndex);
    case kBuiltinMatrixTag:
        return GetBuiltinMatrixParamName(builtinIndex);
    case kBuiltinTexEnvTag:
        return GetBuiltinTexEnvName(builtinIndex);
    default:
        break;
    }
    // Another thread may be adding a name, and push_back can move the array. The text itself does
    // not move, so the returned pointer stays valid after the lock is released, until the table is
    // destroyed.
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    if (s_Table == nullptr || (size_t)index >= s_Table->byIndex.size())
        return kNoName;
    return s_Table->byIndex[index];
}

int32_t GetPropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

uint32_t ComputePropertyNameHash(const char* text)
{
    return Crc32Compute(text, strlen(text)) & 0x0FFFFFFFu;
}

int32_t FindPropertyByNameHash(uint32_t hash)
{
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    if (s_Table == nullptr)
        return -1;
    int32_t id = -1;
    // Built-in names that were looked up are in this map too, so the result can be a tagged id.
    for (const NameMap::value_type& entry : s_Table->names)
    {
        if (ComputePropertyNameHash(entry.first) == hash)
            id = entry.second;
    }
    return id;
}
