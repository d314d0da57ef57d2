// The library's allocations (shapes it clones, trees, its block allocator's chunks) go to the engine's memory
// manager: libbox2d calls these two through its procedure linkage table, so the program's definitions win.

#include "Runtime/Allocator/MemoryMacros.h"

#include <box2d/b2_settings.h>

void* b2Alloc_Default(int32 size) { return ZORVA_MALLOC(kMemPhysics2D, size > 0 ? size_t(size) : 1); }

void b2Free_Default(void* mem) { ZORVA_FREE(kMemPhysics2D, mem); }
