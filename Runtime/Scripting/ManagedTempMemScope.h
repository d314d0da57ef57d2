#pragma once
// Temporary memory for script calls, per thread: a scope is opened around a stretch of script work and every
// block taken from it is freed when the scope ends. Scopes nest; a block belongs to the innermost open scope
// of its thread.

#include <cstddef>

struct ManagedTempMemScope
{
    static void Begin(ManagedTempMemScope& scope);
    // Frees the scope's blocks; scopes must end in the reverse order of their beginning.
    static void End(ManagedTempMemScope& scope);
    // A block of the innermost open scope (16-byte aligned); null when the thread has no open scope.
    static void* Allocate(size_t size);
    static bool IsOpen();

    ManagedTempMemScope* previous = nullptr;
    struct Block* blocks = nullptr;
};
