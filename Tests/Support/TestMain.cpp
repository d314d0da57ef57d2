// Main of every test program: brings the engine core up as the player does (memory manager on the main
// thread first, then the start-up callbacks), then runs the tests.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Tests ask for impossible amounts on purpose; the allocator must answer null instead of aborting.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

int main(int argc, char** argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    RuntimeInitCallbacks::ExecuteInitializations();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
