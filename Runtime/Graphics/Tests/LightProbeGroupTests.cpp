// Light-probe groups sit in the global list exactly while enabled and active, once each.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The list is circular and its head is a sentinel without an owner, so the walk ends on coming
// back to the head. When nothing is listed, head.next is the head itself and the result is empty.
std::vector<const LightProbeGroup*> ActiveProbeGroups()
{
    std::vector<const LightProbeGroup*> groups;
    const LightProbeGroup::ListNode& head = LightProbeGroup::GetActiveList();
    for (const LightProbeGroup::ListNode* node = head.next; node != &head; node = node->next)
        groups.push_back(node->owner);
    return groups;
}

// Adds nothing to the engine fixture; it only gives these tests their own suite name.
class LightProbeGroupTest : public EngineTest
{
};

TEST_F(LightProbeGroupTest, GroupsJoinTheListOnceWhileEnabledAndLeaveItWhenDisabledOrDestroyed)
{
    GameObject& first = NewGameObject("Probes A");
    LightProbeGroup& a = AddComponent<LightProbeGroup>(first);
    GameObject& second = NewGameObject("Probes B");
    LightProbeGroup& b = AddComponent<LightProbeGroup>(second);
    EXPECT_EQ((std::vector<const LightProbeGroup*>{&b, &a}), ActiveProbeGroups()) << "the newest at the front";

    a.SetEnabled(true);
    EXPECT_EQ((std::vector<const LightProbeGroup*>{&b, &a}), ActiveProbeGroups()) << "enabling again adds nothing";

    a.SetEnabled(false);
    EXPECT_FALSE(a.IsInActiveList());
    EXPECT_EQ((std::vector<const LightProbeGroup*>{&b}), ActiveProbeGroups());
    // Disabling twice must not unlink a node that has already left the list.
    a.SetEnabled(false);
    EXPECT_EQ((std::vector<const LightProbeGroup*>{&b}), ActiveProbeGroups());

    // The group's own enabled flag isn't touched here. Switching its object off is enough to take
    // it out, and switching it on brings it back.
    second.SetActive(false);
    EXPECT_TRUE(ActiveProbeGroups().empty());
    second.SetActive(true);
    EXPECT_EQ((std::vector<const LightProbeGroup*>{&b}), ActiveProbeGroups());

    // The group is still listed at this point. Destruction must unlink it, or the list would keep
    // a node inside freed memory.
    DestroyObjectHighLevel(&second);
    EXPECT_TRUE(ActiveProbeGroups().empty());
    DestroyObjectHighLevel(&first);
}

TEST_F(LightProbeGroupTest, AGroupThatWasNeverEnabledLeavesTheListAlone)
{
    GameObject& inactive = NewGameObject("Dormant", false);
    LightProbeGroup& dormant = AddComponent<LightProbeGroup>(inactive);
    // This node was never linked, so disabling it must not touch any neighbours.
    dormant.SetEnabled(false);
    EXPECT_FALSE(dormant.IsInActiveList());
    EXPECT_TRUE(ActiveProbeGroups().empty());
    DestroyObjectHighLevel(&inactive);
    EXPECT_TRUE(ActiveProbeGroups().empty());
}
} // namespace
