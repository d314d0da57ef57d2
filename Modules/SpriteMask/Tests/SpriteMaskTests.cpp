// Sprite masks without pixels: the two sorting words their range gives (packing, the unbounded default, the
// back end kept at or below the front end), the consistency check of a read mask, the sorting-layer error,
// the sprite binding (same sprite, destroyed sprite) and the two nodes a mask adds to a camera's queue.

#include "Modules/SpriteMask/Private/SpriteMask.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/2D/Sorting/SortingGroup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Sorting layers "Back" (value -1), "Default" (0) and "Front" (1), by their unique IDs.
constexpr int32_t kBackLayerID = 11;
// The unique IDs are unlike the layer values -1 and 1 on purpose of the checks: an ID taken for a
// value would show in the upper 16 bits of a sorting key.
constexpr int32_t kFrontLayerID = 22;

// Fixture that gives the tests a known set of sorting layers, a job queue and masks on their own
// game objects. SetUp swaps its own tag manager into the global slot and TearDown puts the
// previous one back, so the layers last no longer than one test.
class SpriteMaskTest : public spritetest::SpriteTest
{
protected:
    void SetUp() override
    {
        // Node fills use the default material for an empty slot, made on first use: a test that makes it removes it.
        const size_t before = Object::GetLoadedObjectCount();
        m_DefaultMaterial = Material::GetDefaultMaterial();
        // An unchanged object count means the default material existed before this test. The
        // pointer is then dropped, so that TearDown does not destroy a material that others may
        // still use.
        if (Object::GetLoadedObjectCount() == before)
            m_DefaultMaterial = nullptr;
        SpriteTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
        m_PreviousTags = GetManagerBySlot(ManagerContext::kTagManager);
        TagManager* tags = CreateObjectFromCode<TagManager>();
        // The tag manager joins the fixture's object list, so the slot has to stop naming it
        // before the base class tears down.
        m_Objects.push_back(tags);
        dynamic_array<core::string> none(kMemString);
        dynamic_array<SortingLayerEntry> layers(kMemDynamicArray);
        // The order of the list gives the layer values, counted from the entry with ID 0: "Back"
        // stands one before it and gets -1, "Front" one after it and gets 1. Reordering the
        // entries would change the expected keys below.
        for (const auto& [name, id] : {std::pair<const char*, uint32_t>{"Back", kBackLayerID}, {"Default", 0},
                                       {"Front", kFrontLayerID}})
        {
            SortingLayerEntry entry;
            entry.name = name;
            entry.uniqueID = id;
            layers.push_back(entry);
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        // The two empty arrays stand in front of the sorting layers in the manager's stored form.
        // The writes must keep the order in which the manager reads them, or the layers would be
        // read from the wrong bytes.
        write.Transfer(none, "tags");
        write.Transfer(none, "layers");
        write.Transfer(layers, "m_SortingLayers");
        write.GetCachedWriter().FinishWriting();
        ReadObjectFromVector(*tags, bytes, kNoTransferInstructionFlags);
        // The slot is switched after the read, so from here on layer lookups find a manager whose
        // three layers are complete.
        SetManagerInSlot(ManagerContext::kTagManager, tags);
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        // The destroyed objects' scene changes are applied while the test's tag manager and job
        // queue still exist; both go away in the lines that follow.
        GetRendererScene().ApplyPendingChanges();
        SetManagerInSlot(ManagerContext::kTagManager, m_PreviousTags);
        m_Jobs.reset();
        SpriteTest::TearDown();
        // Null here means that the material was there before the test, and it is left alone.
        if (m_DefaultMaterial != nullptr)
            DestroyObjectHighLevel(m_DefaultMaterial);
    }
    // A null sprite gives a mask that has none set. The range stays at its unbounded default until
    // a test turns the custom range on.
    SpriteMask& MakeMask(Sprite* sprite)
    {
        GameObject& go = NewGameObject("Mask");
        m_GameObjects.push_back(&go);
        SpriteMask& mask = AddComponent<SpriteMask>(go);
        if (sprite != nullptr)
            mask.SetSprite(sprite->GetInstanceID());
        return mask;
    }
    Sprite* OpaqueSprite()
    {
        // 8 pixels at 8 pixels per unit make a sprite one unit wide with its pivot in the middle,
        // hence the extent of 0.5 that the binding test expects.
        return NewSprite(NewOpaqueTexture(8, 8), Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8);
    }
    // The cast keeps the low 32 bits of the sorting word, which hold layer and order; the sorting
    // group's ID and order in the high half fall away.
    static uint32_t Key(const SpriteMask& mask, int32_t node) { return uint32_t(mask.GetSortingData(node)); }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    Object* m_PreviousTags = nullptr;
    Material* m_DefaultMaterial = nullptr;
    std::vector<GameObject*> m_GameObjects;
};

// A key packs the layer plus 0x8000 in its upper 16 bits and the order plus 0x8000 in its lower
// 16. Layer 0 with order -2 gives 0x8000 and 0x7FFE, so 0x80007FFE. The offset makes negative
// values compare below positive ones as unsigned numbers.
TEST_F(SpriteMaskTest, TheRangeGivesTheTwoSortingKeysWithTheBackEndNeverAboveTheFront)
{
    struct Case
    {
        const char* what;
        bool custom;
        int32_t frontLayerID, frontOrder, backLayerID, backOrder;
        uint32_t backKey, frontKey;
        int16_t backLayer, backOrder16;
    };
    // The unbounded case still stores the back order -5, though its keys are 0 and 0xFFFFFFFF. In
    // the fourth case the back layer 1 is above the front layer -1, so it becomes -1 and the order
    // 3 stays, being below 7. In the fifth the back layer is already lower, so order 9 may exceed
    // the front's 2.
    const Case cases[] = {
        {"unbounded: before and after everything", false, 0, 5, 0, -5, 0u, 0xFFFFFFFFu, 0, -5},
        {"back order above the front order is lowered", true, 0, 5, 0, 10, 0x80008005u, 0x80008005u, 0, 5},
        {"an ordinary range", true, 0, 5, 0, -2, 0x80007FFEu, 0x80008005u, 0, -2},
        {"back layer above the front layer: front layer, smaller order", true, kBackLayerID, 7, kFrontLayerID, 3,
         0x7FFF8003u, 0x7FFF8007u, -1, 3},
        {"back layer below: its order stays above the front's", true, kFrontLayerID, 2, kBackLayerID, 9, 0x7FFF8009u,
         0x80018002u, -1, 9},
        {"layer -1 order -1 and layer 0 order 0", true, 0, 0, kBackLayerID, -1, 0x7FFF7FFFu, 0x80008000u, -1, -1},
    };
    for (const Case& c : cases)
    {
        SpriteMask& mask = MakeMask(OpaqueSprite());
        mask.SetCustomRangeActive(c.custom);
        // The front end is set before the back end because the back is held against it. With the
        // front order still at its default 0, a back order of 3 would be lowered to 0 and the
        // fourth case would fail.
        mask.SetSortingLayerByID(SpriteMask::kFrontNode, c.frontLayerID);
        mask.SetSortingOrder(SpriteMask::kFrontNode, int16_t(c.frontOrder));
        mask.SetSortingLayerByID(SpriteMask::kBackNode, c.backLayerID);
        mask.SetSortingOrder(SpriteMask::kBackNode, int16_t(c.backOrder));
        EXPECT_EQ(c.backKey, Key(mask, SpriteMask::kBackNode)) << c.what;
        EXPECT_EQ(c.frontKey, Key(mask, SpriteMask::kFrontNode)) << c.what;
        EXPECT_EQ(c.backLayer, mask.GetRangeLayer(SpriteMask::kBackNode)) << c.what;
        EXPECT_EQ(c.backOrder16, mask.GetRangeOrder(SpriteMask::kBackNode)) << c.what;
        // 0xFFFFF, all 20 bits of the group ID, is what a mask outside a sorting group carries;
        // setting the range must leave it in place.
        EXPECT_EQ(0xFFFFFu, mask.GetSortingGroupID(SpriteMask::kBackNode)) << c.what;
        EXPECT_EQ(0xFFFFFu, mask.GetSortingGroupID(SpriteMask::kFrontNode)) << c.what;
    }
}

// Inside a group the unbounded range is first and last among the group's members: the increment is numbered
// before and the decrement after the group's sprites.
TEST_F(SpriteMaskTest, InASortingGroupTheUnboundedRangeSpansTheGroupsOrder)
{
    GameObject& root = NewGameObject("Group");
    m_GameObjects.push_back(&root);
    SortingGroup& group = AddComponent<SortingGroup>(root);
    GameObject& low = NewGameObject("Low");
    GameObject& high = NewGameObject("High");
    GameObject& masked = NewGameObject("Mask");
    for (GameObject* child : {&low, &high, &masked})
        SetParent(*child, &root);
    // Orders near both ends of the 16-bit range show that the unbounded mask really encloses the
    // sprites, and not just those with small orders.
    AddComponent<SpriteRenderer>(low).SetSortingOrder(-30000);
    AddComponent<SpriteRenderer>(high).SetSortingOrder(30000);
    SpriteMask& mask = AddComponent<SpriteMask>(masked);
    mask.SetSprite(OpaqueSprite()->GetInstanceID());
    // The update numbers the group's members and writes group ID and order into their sorting
    // words, so the reads below have to come after it.
    GetSortingGroupManagerPtr()->Update();
    const uint32_t lowOrder = low.QueryComponent<SpriteRenderer>()->GetSortingGroupOrder(0);
    const uint32_t highOrder = high.QueryComponent<SpriteRenderer>()->GetSortingGroupOrder(0);
    EXPECT_EQ(group.GetIndex(), mask.GetSortingGroupID(SpriteMask::kBackNode));
    EXPECT_EQ(group.GetIndex(), mask.GetSortingGroupID(SpriteMask::kFrontNode));
    EXPECT_LT(mask.GetSortingGroupOrder(SpriteMask::kBackNode), lowOrder);
    EXPECT_LT(lowOrder, highOrder);
    EXPECT_LT(highOrder, mask.GetSortingGroupOrder(SpriteMask::kFrontNode));
}

TEST_F(SpriteMaskTest, TheTwoSortingWordsAreKeptApart)
{
    SpriteMask& mask = MakeMask(nullptr);
    EXPECT_EQ(2, mask.GetSortingEntryCount());
    mask.SetSortingGroupID(7, SpriteMask::kBackNode);
    mask.SetSortingGroupOrder(12, SpriteMask::kBackNode);
    mask.SetSortingGroupID(9, SpriteMask::kFrontNode);
    // 4095 is the largest value of the 12-bit group order. One bit more would run into the group
    // ID above it.
    mask.SetSortingGroupOrder(4095, SpriteMask::kFrontNode);
    EXPECT_EQ(7u, mask.GetSortingGroupID(SpriteMask::kBackNode));
    EXPECT_EQ(12u, mask.GetSortingGroupOrder(SpriteMask::kBackNode));
    EXPECT_EQ(9u, mask.GetSortingGroupID(SpriteMask::kFrontNode));
    EXPECT_EQ(4095u, mask.GetSortingGroupOrder(SpriteMask::kFrontNode));
    // The high half holds the ID shifted up by 12 and then the order: 7 and 12 give 0x700C, 9 and
    // 4095 give 0x9FFF. The front's low half is still the unbounded key 0xFFFFFFFF, which the
    // group setters leave alone.
    EXPECT_EQ(0x0000700C00000000ull, mask.GetSortingData(SpriteMask::kBackNode) & 0xFFFFFFFF00000000ull);
    EXPECT_EQ(0x00009FFFFFFFFFFFull, mask.GetSortingData(SpriteMask::kFrontNode));
}

TEST_F(SpriteMaskTest, AnUnknownLayerIDLogsTheErrorAndChangesNothing)
{
    SpriteMask& mask = MakeMask(OpaqueSprite());
    mask.SetCustomRangeActive(true);
    mask.SetSortingLayerByID(SpriteMask::kFrontNode, kFrontLayerID);
    // Whole 64-bit words are kept, so a change in the group half would be noticed as well as one
    // in the layer or order.
    const uint64_t before[2] = {mask.GetSortingData(0), mask.GetSortingData(1)};
    LogCapture log;
    mask.SetSortingLayerByID(SpriteMask::kFrontNode, 12345);
    mask.SetSortingLayerByID(SpriteMask::kBackNode, -3);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the "
              "list). UniqueID : 12345 Node : 1",
              entries[0].message);
    EXPECT_EQ("Modules/SpriteMask/Private/SpriteMask", entries[0].file);
    EXPECT_NE(std::string::npos, entries[1].message.find("UniqueID : -3 Node : 0"));
    // The front keeps layer 1 from the earlier valid call, so a failed lookup does not reset it to
    // the default layer.
    EXPECT_EQ(1, mask.GetRangeLayer(SpriteMask::kFrontNode));
    EXPECT_EQ(before[0], mask.GetSortingData(0));
    EXPECT_EQ(before[1], mask.GetSortingData(1));
}

// Edits the stored bytes of a mask, since the setters would already correct the range, and checks
// that CheckConsistency repairs what a read brings in.
TEST_F(SpriteMaskTest, TheConsistencyCheckClampsAReadCutoffAndRestoresTheRange)
{
    SpriteMask& mask = MakeMask(OpaqueSprite());
    mask.SetCustomRangeActive(true);
    mask.SetSortingOrder(SpriteMask::kFrontNode, 5);
    mask.SetSortingOrder(SpriteMask::kBackNode, 2);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    WriteObjectToVector(mask, stored, kNoTransferInstructionFlags);
    // The stored cut-off (the default 0.2) and the back order 2 right after the front order 5.
    const float defaultCutoff = 0.2f;
    // Two little-endian 16-bit orders, front 5 and then back 2, form a pattern of four bytes that
    // is searched for in the stored data.
    const uint8_t orders[4] = {5, 0, 2, 0};
    size_t cutoffAt = 0, ordersAt = 0;
    // Keeps the first match of each pattern. Offset 0 doubles as "not found", which the assertions
    // after the loop turn into a failure. The bound i + 4 keeps the comparison inside the buffer.
    for (size_t i = 0; i + 4 <= stored.size(); ++i)
    {
        if (cutoffAt == 0 && std::memcmp(stored.data() + i, &defaultCutoff, 4) == 0)
            cutoffAt = i;
        if (ordersAt == 0 && std::memcmp(stored.data() + i, orders, 4) == 0)
            ordersAt = i;
    }
    ASSERT_NE(0u, cutoffAt);
    ASSERT_NE(0u, ordersAt);
    struct Case
    {
        float read, expected;
        int16_t backOrder, expectedBackOrder;
    };
    // Cut-offs 1.5 and -0.3 go to the nearest limit and 0.45 stays. A back order of 9 comes down
    // to the front's 5, while 2 and the equal 5 are within the rule.
    const Case cases[] = {{1.5f, 1.0f, 9, 5}, {-0.3f, 0.0f, 2, 2}, {0.45f, 0.45f, 5, 5}};
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes = stored;
        std::memcpy(bytes.data() + cutoffAt, &c.read, 4);
        // The back order lies two bytes after the front order, which keeps its 5 in each case.
        std::memcpy(bytes.data() + ordersAt + 2, &c.backOrder, 2);
        // Read back into the mask itself: the stored form names its own game object.
        ReadObjectFromVector(mask, bytes, kNoTransferInstructionFlags);
        mask.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expected, mask.GetAlphaCutoff()) << c.read;
        EXPECT_EQ(c.expectedBackOrder, mask.GetRangeOrder(SpriteMask::kBackNode)) << c.backOrder;
        EXPECT_EQ(5, mask.GetRangeOrder(SpriteMask::kFrontNode));
    }
}

TEST_F(SpriteMaskTest, TheSpriteBindingFollowsSetSpriteAndTheSpritesDestruction)
{
    Sprite* sprite = OpaqueSprite();
    SpriteMask& mask = MakeMask(sprite);
    EXPECT_EQ(sprite, mask.GetUserSprite());
    EXPECT_TRUE(mask.IsLinked());
    EXPECT_FLOAT_EQ(0.5f, mask.GetTransformInfo().localAABB.m_Extent.x);
    // The same ID changes nothing: bounds moved by hand stay.
    mask.GetTransformInfo().localAABB.m_Extent.x = 3.0f;
    // Had the call bound the sprite again, the extent would be back at 0.5.
    mask.SetSprite(sprite->GetInstanceID());
    EXPECT_FLOAT_EQ(3.0f, mask.GetTransformInfo().localAABB.m_Extent.x);
    // The sprite's texture reaches the mask's properties with the cut-off.
    const ShaderPropertySheet* sheet = mask.GetCustomProperties();
    ASSERT_NE(nullptr, sheet);
    const int32_t cutoff = sheet->FindPropertyIndex(GetPropertyID("_Cutoff"), kShaderPropFloat);
    ASSERT_GE(cutoff, 0);
    EXPECT_FLOAT_EQ(0.2f, sheet->GetFloat(cutoff));
    EXPECT_GE(sheet->FindPropertyIndex(GetPropertyID("_MainTex"), kShaderPropTexture), 0);

    // A destroyed sprite detaches; the mask adds no node while "m_Sprite" does not resolve.
    DeleteObjectAndUnregister(sprite);
    // The sprite is already deleted, so its pointer must leave the list before the teardown goes
    // through it.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), sprite));
    EXPECT_EQ(nullptr, mask.GetUserSprite());
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, mask);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    EXPECT_EQ(0, queue.GetNodeCount());
    queue.Clear(false);

    Sprite* next = OpaqueSprite();
    // A new sprite binds the mask again, and the same culling result then yields two nodes where
    // it gave none before.
    mask.SetSprite(next->GetInstanceID());
    EXPECT_EQ(next, mask.GetUserSprite());
    queue.Build(culling.Sources(), 0);
    EXPECT_EQ(2, queue.GetNodeCount());
    queue.Clear(false);
}

TEST_F(SpriteMaskTest, AMaskAddsABackIncrementAndAFrontDecrementNodeAndAloneOnlyTheFront)
{
    SpriteMask& without = MakeMask(nullptr);
    SpriteMask& first = MakeMask(OpaqueSprite());
    SpriteMask& second = MakeMask(OpaqueSprite());
    second.SetCustomRangeActive(true);
    second.SetSortingOrder(SpriteMask::kFrontNode, 4);
    // Brings the renderers' scene data up to date before the queue copies from it.
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    for (SpriteMask* mask : {&without, &first, &second})
        culling.Add(kSceneRangeDynamic, *mask);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    // The mask without a sprite adds nothing and the other two add two nodes each.
    ASSERT_EQ(4, queue.GetNodeCount());
    struct Expected
    {
        InstanceID mask;
        bool increment;
        uint32_t key;
    };
    // Nodes stand in culling order, back before front for each mask, and not by key: 0xFFFFFFFF of
    // the first mask comes before 0x80008000 of the second. The second mask's custom range runs
    // from order 0 to 4 in layer 0.
    const Expected expected[] = {{first.GetInstanceID(), true, 0u},
                                 {first.GetInstanceID(), false, 0xFFFFFFFFu},
                                 {second.GetInstanceID(), true, 0x80008000u},
                                 {second.GetInstanceID(), false, 0x80008004u}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const RenderNode& node = queue.GetNode(uint32_t(i));
        const SpriteMaskNodeData* data = static_cast<const SpriteMaskNodeData*>(node.perTypeData);
        ASSERT_NE(nullptr, data) << i;
        EXPECT_EQ(expected[i].mask, node.instanceID) << i;
        EXPECT_EQ(expected[i].increment, data->increment) << i;
        EXPECT_EQ(expected[i].key, node.rendererData.sortingKey) << i;
        EXPECT_NE(nullptr, data->geometry) << i;
    }
    // The node data holds references on the sprites' geometry and buffers, so the queue is cleared
    // while the sprites still exist.
    queue.Clear(false);

    RenderNodeQueue single(kMemRenderer);
    single.Build(renderertest::TestCulling().Sources(), 0);
    // Declared after the queue, the block is destroyed before the queue whose page allocator it
    // draws from.
    PageAllocatorBlock block(single.GetPageAllocator());
    RenderNodePrepareInfo info = {};
    info.allocator = &block;
    info.nodeIndex = 0;
    // Without a sprite the direct call reports kRenderNodeNone instead of a node index, so a
    // caller has to test for it before using the result.
    EXPECT_EQ(kRenderNodeNone, without.AddAsRenderNode(single, info));
}
} // namespace
