#include <gtest/gtest.h>

#include "Metal/Metal.h"

namespace
{
TEST(MetalObjects, SmokeBuild)
{
    NSAutoreleasePool pool;
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(nullptr, device);
    device->release();
}
} // namespace
