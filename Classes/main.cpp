// The player program. For now it brings the engine core up (memory manager, start-up callbacks, log), logs a
// line, prints the memory overview and shuts the core down again in reverse order.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

int main(int, char**)
{
    MemoryManager& memory = GetMemoryManager();
    memory.EnsureMainThreadInitialized();
    RuntimeInitCallbacks::ExecuteInitializations();

    LogString("Zorva engine core is up.");
    memory.PrintMemoryOverview();

    RuntimeInitCallbacks::ExecuteCleanups();
    CleanupLogHandlers();
    memory.FrameUpdate(true);
    memory.ThreadCleanup();
    return 0;
}
