#include "Runtime/Scripting/ManagedTempMemScope.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cassert>

struct Block
{
    Block* next;
    alignas(16) unsigned char data[1];
};

namespace
{
thread_local ManagedTempMemScope* t_Innermost = nullptr;
}

void ManagedTempMemScope::Begin(ManagedTempMemScope& scope)
{
    scope.previous = t_Innermost;
    scope.blocks = nullptr;
    t_Innermost = &scope;
}

void ManagedTempMemScope::End(ManagedTempMemScope& scope)
{
    assert(t_Innermost == &scope);
    for (Block* block = scope.blocks; block != nullptr;)
    {
        Block* next = block->next;
        ZORVA_FREE(kMemScriptManager, block);
        block = next;
    }
    scope.blocks = nullptr;
    t_Innermost = scope.previous;
}

void* ManagedTempMemScope::Allocate(size_t size)
{
    ManagedTempMemScope* scope = t_Innermost;
    if (scope == nullptr)
        return nullptr;
    auto* block = static_cast<Block*>(ZORVA_MALLOC_ALIGNED(kMemScriptManager, offsetof(Block, data) + size, 16));
    block->next = scope->blocks;
    scope->blocks = block;
    return block->data;
}

bool ManagedTempMemScope::IsOpen()
{
    return t_Innermost != nullptr;
}
