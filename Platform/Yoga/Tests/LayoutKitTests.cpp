// The layout kit's nodes: made and freed through the hooks in force, which cannot change under a live node,
// and asking a leaf's own functions for its size and baseline.
#include "Platform/Yoga/LayoutKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// What the counting hooks saw, in call order; SetUp empties both for each test.
std::vector<size_t> s_Allocated;
std::vector<void*> s_Freed;

void* CountedAllocate(size_t size)
{
    s_Allocated.push_back(size);
    return std::malloc(size);
}
void CountedFree(void* block)
{
    s_Freed.push_back(block);
    std::free(block);
}

// Puts the counting hooks in force for one test and restores the earlier ones afterwards.
class LayoutKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = Yoga::GetMemoryHooks();
        s_Allocated.clear();
        s_Freed.clear();
        // SetMemoryHooks refuses while a node lives, so a leftover node is reported here first.
        ASSERT_EQ(0u, Yoga::GetLiveNodeCount());
        ASSERT_TRUE(Yoga::SetMemoryHooks({&CountedAllocate, &CountedFree}));
    }
    // Also a leak check: a test that leaves a node alive makes this restore fail.
    void TearDown() override { EXPECT_TRUE(Yoga::SetMemoryHooks(m_Saved)); }

    Yoga::MemoryHooks m_Saved{};
};

TEST_F(LayoutKitTest, NodesComeFromTheHooksAndGoBackToThemOnce)
{
    Yoga::Node* node = Yoga::NewNode();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(1u, s_Allocated.size());
    EXPECT_EQ(1u, Yoga::GetLiveNodeCount());
    EXPECT_EQ(nullptr, Yoga::GetContext(node));
    EXPECT_FALSE(Yoga::HasMeasureFunction(node));
    EXPECT_FALSE(Yoga::HasBaselineFunction(node));

    // Nodes made under one allocator must go back to it.
    EXPECT_FALSE(Yoga::SetMemoryHooks({nullptr, nullptr}));
    Yoga::FreeNode(node);
    Yoga::FreeNode(nullptr);
    // One entry proves two things: the node went back once, and freeing null did not reach the
    // hook. The addresses are just compared, not followed.
    EXPECT_EQ((std::vector<void*>{node}), s_Freed);
    EXPECT_EQ(0u, Yoga::GetLiveNodeCount());
}

TEST_F(LayoutKitTest, ALeafAnswersWithItsOwnFunctionsOrTheDefaults)
{
    Yoga::Node* node = Yoga::NewNode();
    ASSERT_NE(nullptr, node);
    // The two modes differ on purpose, so that swapped arguments would show in the sizes below.
    const Yoga::Size none = Yoga::Measure(node, 100, Yoga::kMeasureModeAtMost, 50, Yoga::kMeasureModeExactly);
    EXPECT_EQ(0.0f, none.width);
    EXPECT_EQ(0.0f, none.height);
    EXPECT_EQ(50.0f, Yoga::Baseline(node, 100, 50));

    int context = 0;
    Yoga::SetContext(node, &context);
    Yoga::SetMeasureFunction(
        node,
        [](Yoga::Node* measured, float width, Yoga::MeasureMode widthMode, float height, Yoga::MeasureMode heightMode)
        {
            // Counts the calls through the node's own context, which shows that the function got
            // the right node.
            ++*static_cast<int*>(Yoga::GetContext(measured));
            return Yoga::Size{width / 2 + float(widthMode), height / 2 + float(heightMode)};
        });
    Yoga::SetBaselineFunction(node, [](Yoga::Node*, float, float height) { return height - 3; });
    // Width is 100 / 2 + 2 (at most) = 52 and height is 50 / 2 + 1 (exactly) = 26.
    const Yoga::Size size = Yoga::Measure(node, 100, Yoga::kMeasureModeAtMost, 50, Yoga::kMeasureModeExactly);
    EXPECT_EQ(52.0f, size.width);
    EXPECT_EQ(26.0f, size.height);
    EXPECT_EQ(1, context);
    // The baseline function answers 50 - 3; without one the height itself came back above.
    EXPECT_EQ(47.0f, Yoga::Baseline(node, 100, 50));
    Yoga::FreeNode(node);
}
} // namespace
