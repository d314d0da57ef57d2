// The layout kit's nodes come from the allocator of the "Yoga" label once the UI module has set the kit's hooks.
#include "Modules/UI/LayoutMemory.h"
#include "Platform/Yoga/LayoutKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

namespace
{
// The hooks belong to the layout kit, not to the fixture, so they are saved before each test and
// put back afterwards. Otherwise a later test in the same process would run with whatever this one
// installed.
class LayoutMemoryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Saved = Yoga::GetMemoryHooks();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Yoga::SetMemoryHooks(m_Saved));
        EngineTest::TearDown();
    }

    Yoga::MemoryHooks m_Saved{};
};

TEST_F(LayoutMemoryTest, NodesAreMadeAndFreedByTheYogaLabelsAllocator)
{
    ASSERT_TRUE(Yoga::SetMemoryHooks({nullptr, nullptr}));
    Yoga::Node* fromHeap = Yoga::NewNode();
    ASSERT_NE(nullptr, fromHeap);
    EXPECT_EQ(nullptr, GetMemoryManager().FindOwningAllocator(fromHeap)) << "without hooks: the C heap";
    // Freed before the hooks change, because a node must go back to the allocator it came from:
    // this one to the C heap, the next to the label's allocator.
    Yoga::FreeNode(fromHeap);

    UI::InstallLayoutMemoryHooks();
    Yoga::Node* node = Yoga::NewNode();
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemYoga), GetMemoryManager().FindOwningAllocator(node));
    Yoga::FreeNode(node);
    EXPECT_EQ(0u, Yoga::GetLiveNodeCount());
}
} // namespace
