#pragma once
// Generated type trees of the running build, shared by reference count under a 64-bit key made from the
// transfer flags, the class and, for script hosts, the script class. Lookups take no lock: each map's
// table is replaced (never changed in size in place) and the old table, with the tree references it
// held, is retired and freed later, so a reader still probing it never touches freed memory.

#include <cstdint>

#include "Runtime/Scripting/ManagedReference/ManagedRefScripting.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

class Object;
class TypeTree;
class TypeTreeData;

namespace TypeTreeCache
{
struct CachedTypeTreeData
{
    uint8_t missing;
    int32_t transferFlags;
    TypeTreeData* data;
};

// Fills tree with the running build's tree of object; false (and nothing cached) for a null object or a
// script instance whose fields cannot be described.
bool GetTypeTree(const Object* object, TransferInstructionFlags flags, TypeTree& tree);
// Caches a tree built elsewhere under the script-class key; false when an entry exists.
bool AddScriptClassTree(ScriptingClassPtr klass, TransferInstructionFlags flags, const TypeTree& tree);
uint64_t GetScriptClassHash(ScriptingClassPtr klass);
// Drops every cached tree. Trees handed out before stay valid.
void Clear();

// What tests look at.
size_t GetTreeCount();
size_t GetTreeBucketCount();
size_t GetRetiredTableCount();
} // namespace TypeTreeCache
