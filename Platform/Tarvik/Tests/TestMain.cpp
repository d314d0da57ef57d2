// The collector must start on the main thread before any test makes a script object.
#include "Samples.h"

#include "Tarvik/GC.h"

#include <gtest/gtest.h>

// Weak handles of nodes that only this function's frame references: main's frame sits at the cold end of the
// first thread's stack, and the collector must scan up to it (Collector.ObjectsHeldOnlyByMainsFrameStayAlive).
Tarvik::GCHandle g_heldByMainFrame[8];

int main(int argc, char** argv)
{
    Tarvik::InitializeRuntime();
    Samples::Node* volatile held[8] = {};
    for (int i = 0; i < 8; ++i)
    {
        held[i] = Tarvik::New<Samples::Node>(i);
        g_heldByMainFrame[i] = Tarvik::NewWeakHandle(held[i]);
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    for (Tarvik::GCHandle handle : g_heldByMainFrame)
        Tarvik::FreeHandle(handle);
    return result;
}
