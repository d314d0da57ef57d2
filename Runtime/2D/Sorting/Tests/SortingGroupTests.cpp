// Sorting groups: the orders and IDs their renderers get, nesting, disabling, reparenting, removal from the
// middle of the manager's list and the limit of one hierarchy; the records the cameras copy.

#include "Runtime/2D/Sorting/SortingGroup.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Fixture that builds small hierarchies and reads back what the manager gave them. Only objects
// made without a parent go on m_Roots; children are left to go with their root.
class SortingGroupTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // The newest root goes first, and before the base class tears down the engine. A test that
        // destroys a root itself must also take it off the list, or this loop would use a dangling
        // pointer.
        for (size_t i = m_Roots.size(); i > 0; --i)
            DestroyGameObject(*m_Roots[i - 1]);
        m_Roots.clear();
        EngineTest::TearDown();
    }
    GameObject& Object(const char* name, GameObject* parent)
    {
        GameObject& go = NewGameObject(name);
        if (parent != nullptr)
            SetParent(go, parent);
        else
            m_Roots.push_back(&go);
        return go;
    }
    SortingGroup& Group(const char* name, GameObject* parent, int16_t order = 0)
    {
        SortingGroup& group = AddComponent<SortingGroup>(Object(name, parent));
        group.SetSortingOrder(order);
        return group;
    }
    SpriteRenderer& Sprite(const char* name, GameObject* parent, int16_t order)
    {
        SpriteRenderer& renderer = AddComponent<SpriteRenderer>(Object(name, parent));
        renderer.SetSortingOrder(order);
        return renderer;
    }
    static SortingGroupManager& Manager() { return *GetSortingGroupManagerPtr(); }
    static uint32_t IDOf(const Renderer& r) { return r.GetSortingGroupID(0); }
    static uint32_t OrderOf(const Renderer& r) { return r.GetSortingGroupOrder(0); }
    // Copies the records out of temporary memory into a vector the test can keep. A group's index
    // is also the index of its record.
    static std::vector<SortingGroupRecord> Records()
    {
        dynamic_array<SortingGroupRecord> out(kMemTempAlloc);
        Manager().CopySortingGroupData(out);
        return std::vector<SortingGroupRecord>(out.begin(), out.end());
    }

    std::vector<GameObject*> m_Roots;
};

TEST_F(SortingGroupTest, RenderersOfOneGroupAreNumberedByTheirKeys)
{
    SortingGroup& group = Group("Group", nullptr, 7);
    GameObject* root = group.GetGameObjectPtr();
    SpriteRenderer& five = Sprite("Five", root, 5);
    SpriteRenderer& minusThree = Sprite("MinusThree", root, -3);
    SpriteRenderer& zero = Sprite("Zero", root, 0);
    Manager().Update();
    struct Case
    {
        const SpriteRenderer* renderer;
        uint32_t order;
    };
    // The keys -3, 0 and 5 get the orders 1, 2 and 3, although the sprites were made in the order
    // 5, -3, 0. Numbering starts at 1 because 0 means unused.
    for (const Case& c : {Case{&five, 3}, Case{&minusThree, 1}, Case{&zero, 2}})
    {
        EXPECT_EQ(group.GetIndex(), IDOf(*c.renderer)) << c.order;
        EXPECT_EQ(c.order, OrderOf(*c.renderer));
    }
    const std::vector<SortingGroupRecord> records = Records();
    // Asserted rather than expected, since the next lines index the records by the group's index.
    ASSERT_EQ(Manager().GetGroupCount(), records.size());
    EXPECT_EQ(Renderer::PackSortingKey(0, 7), records[group.GetIndex()].sortingKey);
    EXPECT_EQ(Vector3f(1, 1, 1), records[group.GetIndex()].bounds.m_Extent);
    // A changed order re-sorts at the next update.
    five.SetSortingOrder(-10);
    // -10 now sorts below -3, so Five drops from 3 to 1 and the two others move up by one.
    Manager().Update();
    EXPECT_EQ(1u, OrderOf(five));
    EXPECT_EQ(2u, OrderOf(minusThree));
    EXPECT_EQ(3u, OrderOf(zero));
    // Once the last group is gone the cameras copy no record of it.
    DestroyGameObject(*root);
    // The root is already destroyed, so teardown must not find it here.
    m_Roots.clear();
    Manager().Update();
    EXPECT_TRUE(Records().empty());
}

TEST_F(SortingGroupTest, ANestedGroupTakesOnePlaceAndItsRenderersFollowIt)
{
    SortingGroup& outer = Group("Outer", nullptr, 0);
    GameObject* root = outer.GetGameObjectPtr();
    SpriteRenderer& sibling = Sprite("Sibling", root, 0);
    SortingGroup& nested = Group("Nested", root, -1);
    SpriteRenderer& a = Sprite("A", nested.GetGameObjectPtr(), 4);
    SpriteRenderer& b = Sprite("B", nested.GetGameObjectPtr(), 9);
    Manager().Update();
    EXPECT_EQ(1u, nested.GetOrderInParent());
    EXPECT_EQ(outer.GetIndex(), nested.GetParentGroupID());
    struct Case
    {
        const SpriteRenderer* renderer;
        uint32_t order;
    };
    // The nested group's key of -1 puts it before Sibling, so it takes 1, its own A and B follow
    // with 2 and 3, and Sibling gets 4. The orders 4 and 9 are compared only inside the nested
    // group; against Sibling's 0 they play no part.
    for (const Case& c : {Case{&a, 2}, Case{&b, 3}, Case{&sibling, 4}})
    {
        // Renderers of the nested group carry the outermost group's index too, not that of their
        // nearest group.
        EXPECT_EQ(outer.GetIndex(), IDOf(*c.renderer)) << c.order;
        EXPECT_EQ(c.order, OrderOf(*c.renderer));
    }
    std::vector<SortingGroupRecord> records = Records();
    EXPECT_EQ(Renderer::PackSortingKey(0, 0), records[outer.GetIndex()].sortingKey);
    EXPECT_EQ(0u, records[nested.GetIndex()].sortingKey) << "no record for a nested group";

    // Without the outer group the nested one is outermost, with a record of its own.
    outer.SetEnabled(false);
    // Disabling clears the sibling's ID and the nested group's parent at once. The new numbering
    // waits for the update, which is why the nested group must be dirty here.
    EXPECT_EQ(SortingGroup::kNone, IDOf(sibling));
    EXPECT_EQ(SortingGroup::kNone, nested.GetParentGroupID());
    EXPECT_TRUE(nested.IsDirty());
    Manager().Update();
    // An outermost group takes no place in its own numbering, so A and B go from 2 and 3 to 1 and
    // 2.
    EXPECT_EQ(nested.GetIndex(), IDOf(a));
    EXPECT_EQ(1u, OrderOf(a));
    EXPECT_EQ(2u, OrderOf(b));
    records = Records();
    EXPECT_EQ(Renderer::PackSortingKey(0, -1), records[nested.GetIndex()].sortingKey);
}

TEST_F(SortingGroupTest, ARendererMovedUnderAGroupJoinsItAtTheNextUpdate)
{
    SortingGroup& group = Group("Group", nullptr, 0);
    Sprite("Inside", group.GetGameObjectPtr(), 3);
    SpriteRenderer& outside = Sprite("Outside", nullptr, 1);
    // Sorts the group before the move, so the later result has to come from the reparenting.
    Manager().Update();
    EXPECT_EQ(SortingGroup::kNone, IDOf(outside));
    GameObject* moved = outside.GetGameObjectPtr();
    SetParent(*moved, group.GetGameObjectPtr());
    // The moved object now goes with the group's root, so it is no longer a root of its own.
    m_Roots.erase(std::find(m_Roots.begin(), m_Roots.end(), moved));
    Manager().Update();
    EXPECT_EQ(group.GetIndex(), IDOf(outside));
    // Its order of 1 sorts before Inside's 3.
    EXPECT_EQ(1u, OrderOf(outside));
}

TEST_F(SortingGroupTest, AGroupRemovedFromTheMiddleHandsItsIndexToTheLast)
{
    SortingGroup& first = Group("First", nullptr);
    SortingGroup& middle = Group("Middle", nullptr);
    SortingGroup& last = Group("Last", nullptr);
    SpriteRenderer& lastSprite = Sprite("LastSprite", last.GetGameObjectPtr(), 0);
    Manager().Update();
    const uint32_t middleIndex = middle.GetIndex();
    // The indices are checked relative to the first group, so the test does not depend on where
    // the list starts. With indices 0, 1 and 2, disabling Middle moves Last from 2 to 1.
    ASSERT_EQ(first.GetIndex() + 1, middleIndex);
    ASSERT_EQ(middleIndex + 1, last.GetIndex());
    EXPECT_EQ(last.GetIndex(), IDOf(lastSprite));
    middle.SetEnabled(false);
    EXPECT_EQ(SortingGroup::kNone, middle.GetIndex());
    EXPECT_EQ(middleIndex, last.GetIndex());
    // No update runs in between: an ID left at the old last index would point past the end of the
    // shortened list.
    EXPECT_EQ(middleIndex, IDOf(lastSprite)) << "restamped before the next update";
    EXPECT_EQ(last.GetIndex() + 1, Manager().GetGroupCount());
}

TEST_F(SortingGroupTest, OneHierarchySortsUpTo4095RenderersAndGroups)
{
    struct Case
    {
        int renderers;
        bool sorted;
    };
    // The group itself counts as one item: 4094 renderers make 4095, which just fits, while 4095
    // make the 4096 named in the message.
    for (const Case& c : {Case{4094, true}, Case{4095, false}})
    {
        SCOPED_TRACE(c.renderers);
        SortingGroup& group = Group("Group", nullptr);
        Manager().Update();
        std::vector<SpriteRenderer*> renderers;
        for (int i = 0; i < c.renderers; ++i)
            renderers.push_back(&AddComponent<SpriteRenderer>(Object("Sprite", group.GetGameObjectPtr())));
        // The renderer made last gets the lowest key, so an order of 1 shows that sorting took
        // place and not mere numbering by creation.
        renderers.back()->SetSortingOrder(-1);
        LogCapture log;
        Manager().Update();
        EXPECT_EQ(c.sorted ? 0 : 1,
                  log.Count("Number of renderers and sorting groups handled (4096) is greater than the limit (4095), "
                            "Sorting Group is disabled."));
        // Beyond the limit the renderers still carry the group's index; it is the order that stays
        // 0.
        EXPECT_EQ(group.GetIndex(), IDOf(*renderers.back()));
        EXPECT_EQ(c.sorted ? 1u : 0u, OrderOf(*renderers.back()));
        // Each case removes its own hierarchy, so the second starts without the first one's
        // renderers.
        DestroyGameObject(*m_Roots.back());
        m_Roots.pop_back();
    }
}
} // namespace
