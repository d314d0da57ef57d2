/*
 * Checks that the cache returns one declaration per distinct layout and that this declaration
 * keeps its own copy of the channels.
 */
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VertexDeclarationGLES, OneDeclarationPerLayoutHoldingItsCopy)
{
    VertexDeclarationCacheGLES cache;
    VertexChannelsInfo layout;
    // The layouts are compared bytewise below, so unused channels and any padding need known
    // values.
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[0] = ChannelInfo{1, 0, 0, 3};
    layout.channels[3] = ChannelInfo{1, 12, 2, 4};

    VertexDeclaration* first = cache.GetVertexDeclaration(layout);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, cache.GetVertexDeclaration(layout));
    EXPECT_EQ(0, std::memcmp(&layout, &static_cast<VertexDeclarationGLES*>(first)->channels, sizeof(layout)));
    // Both channels read from stream 1.
    const bool used[kMaxVertexStreams] = {false, true, false, false};
    for (int s = 0; s < kMaxVertexStreams; ++s)
        EXPECT_EQ(used[s], first->streamUsed[s]) << s;

    VertexChannelsInfo other = layout;
    other.channels[3].offset = 13;
    EXPECT_NE(first, cache.GetVertexDeclaration(other));
}
