// Main of every test program: brings the engine core up as the player does (memory manager on the main
// thread first, then the start-up callbacks), then runs the tests.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <gtest/gtest.h>

// Tests ask for impossible amounts on purpose; the sanitizers' allocators must answer null, not abort.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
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
