// The player program. For now it brings the engine core up, logs a line, prints the memory overview and
// shuts the core down again.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

int main(int, char**)
{
    MemoryManager& memory = GetMemoryManager();
    memory.EnsureMainThreadInitialized();

    LogString("Zorva engine core is up.");
    memory.PrintMemoryOverview();

    memory.FrameUpdate(true);
    memory.ThreadCleanup();
    return 0;
}
