/*
 * Counts back-end creations to show that a vertex layout seen before is answered from the device's
 * cache.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
TEST(VertexDeclarationDeviceTest, RecentCachesAnswerRepeatedLayoutsWithoutAskingTheBackEnd)
{
    RecordingGfxDevice device;
    VertexChannelsInfo position = {};
    position.channels[0] = {0, 0, 0, 3};
    VertexChannelsInfo positionColor = position;
    positionColor.channels[2] = {0, 12, 2, 4};
    device.GetVertexDeclaration(position, 0);
    device.GetVertexDeclaration(positionColor, 0);
    device.GetVertexDeclaration(position, 0);
    // The third request repeats the first with another layout in between, so the cache remembers
    // more than the latest one.
    EXPECT_EQ(2u, device.CountCalls(kGfxOpCreateVertexDeclaration));
    // Each cache index is its own cache.
    device.GetVertexDeclaration(position, 1);
    EXPECT_EQ(3u, device.CountCalls(kGfxOpCreateVertexDeclaration));
}
} // namespace
