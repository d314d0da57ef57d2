#include <gtest/gtest.h>

#include "Runtime/GfxDevice/utilities/RecentVertexDeclarations.h"

#include <vector>

namespace
{
// Hands out a distinct fake declaration per call and remembers what it was asked.
struct FakeDeclarationDevice
{
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout)
    {
        asked.push_back(layout.channels[0].offset);
        return reinterpret_cast<VertexDeclaration*>(static_cast<uintptr_t>(0x100 * asked.size()));
    }
    std::vector<int> asked;
};

VertexChannelsInfo Layout(uint8_t n)
{
    VertexChannelsInfo layout = {};
    layout.channels[0] = {0, n, 0, 3};
    return layout;
}

TEST(RecentVertexDeclarationsTest, FifthLayoutEvictsTheLeastRecentlyUsedAndHitsMoveToTheFront)
{
    FakeDeclarationDevice device;
    RecentVertexDeclarations recent;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0xFF, recent.order[i]);
    VertexDeclaration* declarations[4];
    for (uint8_t n = 1; n <= 4; ++n)
        declarations[n - 1] = recent.Get(device, Layout(n));
    // Most recent first: layouts 4, 3, 2, 1 in slots 3, 2, 1, 0.
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1, 0}), std::vector<uint8_t>(recent.order, recent.order + 4));

    // A hit on layout 2 moves it to the front; the others keep their relative order.
    EXPECT_EQ(declarations[1], recent.Get(device, Layout(2)));
    EXPECT_EQ((std::vector<uint8_t>{1, 3, 2, 0}), std::vector<uint8_t>(recent.order, recent.order + 4));
    EXPECT_EQ(4u, device.asked.size());

    // Layout 5 takes slot 0, the least recently used (layout 1), which must then be created again.
    recent.Get(device, Layout(5));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 3, 2}), std::vector<uint8_t>(recent.order, recent.order + 4));
    EXPECT_EQ(declarations[2], recent.Get(device, Layout(3)));
    EXPECT_EQ(5u, device.asked.size());
    recent.Get(device, Layout(1));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 1}), device.asked);
}
} // namespace
