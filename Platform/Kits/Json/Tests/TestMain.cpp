// The collector must start on the main thread before any test makes a script object.
#include "Tarvik/GC.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    Tarvik::InitializeRuntime();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
