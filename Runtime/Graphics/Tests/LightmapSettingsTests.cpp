// Baked lighting per scene: the lightmap list's append limit, scene ranges and removal remaps, the shared
// record a frame in flight keeps, old stored versions, the GI scene mapping's append, removal and chunk
// lookups, and the manager's index shifts and lightmaps-mode warning as scenes are added and unloaded.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/LightmapSettingsManager.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a fresh settings object and a place to register textures that must be destroyed
// with it.
class LightmapSettingsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Settings = CreateObjectFromCode<LightmapSettings>();
    }
    void TearDown() override
    {
        // Textures and settings go before the engine's own teardown, while the object system they
        // belong to is still running.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        DestroyObjectHighLevel(m_Settings);
        EngineTest::TearDown();
    }
    // Entries without textures, for tests where only counts and indices matter.
    static dynamic_array<LightmapData> Lightmaps(size_t count)
    {
        return dynamic_array<LightmapData>(count, LightmapData(), kMemTempAlloc);
    }
    // Registers the texture so that TearDown destroys it; a test must not destroy it as well.
    Texture2D* NewTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture);
        return texture;
    }

    LightmapSettings* m_Settings = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimitAndEmptyListsAddNoRange)
{
    // Ten below the limit: 65523 + 11 = 65534 is one too many, while 65523 + 10 = 65533 just fits.
    m_Settings->SetLightmaps(Lightmaps(65523));
    {
        LogCapture log;
        m_Settings->AppendLightmaps(7, Lightmaps(11));
        EXPECT_EQ(1, log.Count("Can't append 11 lightmaps, since that would exceed the 65533 lightmaps limit. "));
    }
    // The refused append is dropped whole. Not even the ten entries that would have fitted are
    // kept, and scene 7 gets no range.
    EXPECT_EQ(65523u, m_Settings->GetLightmaps().size());
    EXPECT_TRUE(m_Settings->GetLightmapSceneRanges().empty());
    m_Settings->AppendLightmaps(7, Lightmaps(0));
    EXPECT_TRUE(m_Settings->GetLightmapSceneRanges().empty());
    m_Settings->AppendLightmaps(7, Lightmaps(10));
    EXPECT_EQ(65533u, m_Settings->GetLightmaps().size());
    ASSERT_EQ(1u, m_Settings->GetLightmapSceneRanges().size());
    // A range starts at the list's size before the append, which is 65523.
    EXPECT_EQ(65523, m_Settings->GetLightmapSceneRanges()[0].firstA);
    EXPECT_EQ(10, m_Settings->GetLightmapSceneRanges()[0].lengthA);
    // The shared record must follow the list after each change, as its count is separate from the
    // list's size.
    EXPECT_EQ(65533u, m_Settings->GetSharedData().bakedCount);
}

TEST_F(LightmapSettingsTest, RemovingAScenesRunReturnsTheRemapOfTheIndicesAboveIt)
{
    // Scene 1 owns 0..3 (alone), scene 2 the middle run 4..6, scene 3 the last 7..8.
    m_Settings->SetLightmaps(Lightmaps(4));
    // Hands the four entries already in the list to scene 1, since SetLightmaps doesn't record an
    // owner.
    m_Settings->ResetSceneRanges(1);
    m_Settings->AppendLightmaps(2, Lightmaps(3));
    m_Settings->AppendLightmaps(3, Lightmaps(2));
    // A scene without a range removes nothing, and the remap says that no index moves.
    EXPECT_EQ(kNoLightmapIndexRemap, m_Settings->RemoveLightmaps(99));
    EXPECT_EQ(9u, m_Settings->GetLightmaps().size());

    // Entries 4 to 6 go, so indices from 7 up drop by 3: 7 becomes 4 and 8 becomes 5. Callers must
    // apply this remap to their renderers, or those would point at the wrong lightmaps.
    EXPECT_EQ(LightmapIndexRemap(7, -3), m_Settings->RemoveLightmaps(2));
    EXPECT_EQ(6u, m_Settings->GetLightmaps().size());
    ASSERT_EQ(2u, m_Settings->GetLightmapSceneRanges().size());
    // Scene 3's range moved with its entries, from 7 to 4. The next removal depends on that,
    // because it cuts by the range's start.
    EXPECT_EQ(4, m_Settings->GetLightmapSceneRanges()[1].firstA);
    // The last range moves nothing although its entries go.
    EXPECT_EQ(kNoLightmapIndexRemap, m_Settings->RemoveLightmaps(3));
    EXPECT_EQ(4u, m_Settings->GetLightmaps().size());
    EXPECT_EQ(4u, m_Settings->GetSharedData().bakedCount);
}

TEST_F(LightmapSettingsTest, TextureIDsFollowTheEntriesAndAHeldRecordKeepsTheOldOnes)
{
    Texture2D* colour = NewTexture();
    Texture2D* mask = NewTexture();
    dynamic_array<LightmapData> lightmaps = Lightmaps(2);
    lightmaps[0].m_Lightmap = colour;
    m_Settings->SetLightmaps(lightmaps);
    const LightmapSettingsSharedData& first = m_Settings->GetSharedData();
    EXPECT_EQ(colour->GetTextureID(), first.GetBaked(0).ids[0]);
    // An entry without a texture answers with the black texture's ID, not 0, so a shader still
    // samples something valid. Slot 0 is the lightmap and slot 2 the shadow mask.
    EXPECT_EQ(GetBlackTextureID(), first.GetBaked(1).ids[2]);
    EXPECT_FALSE(first.hasShadowMask);
    // Past the table: all zero.
    EXPECT_EQ(0u, first.GetBaked(2).ids[0]);

    // The extra reference stands for a frame still in flight. From here on, a change to the
    // settings must build a new record and leave this one as it was.
    LightmapSettingsSharedData* held = m_Settings->AcquireSharedData();
    dynamic_array<LightmapData> added = Lightmaps(1);
    added[0].m_ShadowMask = mask;
    m_Settings->AppendLightmaps(5, added);
    const LightmapSettingsSharedData& current = m_Settings->GetSharedData();
    // Had the record been updated in place, the held one would now show three entries and a shadow
    // mask.
    EXPECT_NE(held, &current);
    EXPECT_EQ(2u, held->bakedCount);
    EXPECT_FALSE(held->hasShadowMask);
    EXPECT_EQ(colour->GetTextureID(), held->GetBaked(0).ids[0]);
    EXPECT_EQ(3u, current.bakedCount);
    EXPECT_TRUE(current.hasShadowMask);
    EXPECT_EQ(mask->GetTextureID(), current.GetBaked(2).ids[2]);
    // The settings have let go of the old record, so this test holds its last reference. It must
    // not be used after the Release below.
    EXPECT_EQ(1, held->refCount.load());
    held->Release();
}

TEST_F(LightmapSettingsTest, DecodeValuesWithoutLightmapsAreThoseOfUsageZero)
{
    // The -1 values can't be valid output here, so an element that was never written would show.
    float expected[4], baked[4] = {-1, -1, -1, -1}, realtime[4];
    GetTextureDecodeValues(0, false, expected);
    m_Settings->GetLightmapDecodeValues(baked);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(expected[i], baked[i]) << i;
    m_Settings->GetRealtimeLightmapDecodeValues(realtime);
    EXPECT_FLOAT_EQ(1.0f, realtime[0]);
    // 0.45454547 is 1 / 2.2. The exponent is expected only in colour space 0; otherwise it stays
    // 1.
    EXPECT_FLOAT_EQ(GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f, realtime[1]);
}

// The stored form of version 9 and older: no "m_UseShadowmask", the mask switch in "m_ShadowMaskMode".
struct StoredVersion9
{
    // Chooses whether the mask field is present in the stored data at all, which isn't the same
    // case as a stored 0.
    bool withMode;
    int32_t shadowMaskMode;
    int32_t lightmapsMode;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the stored layout, and the reader uses it to choose its
        // conversions.
        transfer.SetVersion(9);
        // Default values are enough for the fields the test doesn't look at. They are still
        // written, so that names and order match the stored form.
        EnlightenSceneMapping mapping;
        transfer.Transfer(mapping, "m_EnlightenSceneMapping");
        PPtr<Object> probes;
        transfer.Transfer(probes, "m_LightProbes");
        dynamic_array<LightmapData> lightmaps(kMemTempAlloc);
        transfer.Transfer(lightmaps, "m_Lightmaps");
        transfer.Align();
        transfer.Transfer(lightmapsMode, "m_LightmapsMode");
        transfer.Align();
        GISettings gi;
        transfer.Transfer(gi, "m_GISettings");
        transfer.Align();
        if (withMode)
            transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
    }
};

TEST_F(LightmapSettingsTest, OldVersionsReadTheShadowMaskModeAndTheLightmapsModeConversions)
{
    struct Case
    {
        StoredVersion9 stored;
        bool useShadowmask;
        int32_t lightmapsMode;
    };
    // Any nonzero mask mode turns the switch on: 2 and 1 give true and 0 gives false. Without the
    // field it stays false.
    const Case cases[] = {
        {{false, 0, 0}, false, 0},
        {{true, 2, 1}, true, 1},
        {{true, 0, 1}, false, 1},
        // Version 8 and older: modes 2 and up become 1; 9 keeps what it stored.
        {{true, 1, 0}, true, 0},
    };
    for (const Case& c : cases)
    {
        // The table is const and Transfer is not a const member, so each round works on a copy.
        StoredVersion9 stored = c.stored;
        LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
        ReadFromStoredLayout(stored, *settings, "LightmapSettings");
        EXPECT_EQ(c.useShadowmask, settings->GetUseShadowmask()) << c.stored.withMode << c.stored.shadowMaskMode;
        EXPECT_EQ(c.lightmapsMode, settings->GetLightmapsMode());
        DestroyObjectHighLevel(settings);
    }
}

TEST_F(LightmapSettingsTest, BakedEnvironmentLightingWithoutBakedLightmapsIsStoredAsRealtime)
{
    GISettings& gi = m_Settings->GetGISettingsForWriting();
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableBakedLightmaps = false;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(*m_Settings, bytes);
    LightmapSettings* copy = CreateObjectFromCode<LightmapSettings>();
    MemoryCacheReader cache(bytes);
    // Reading must consume exactly the bytes that were written. A difference would mean that the
    // two sides disagree about the layout.
    EXPECT_EQ(bytes.size(), ReadObjectFast(*copy, cache, 0, bytes.size()));
    EXPECT_EQ(0u, copy->GetGISettings().m_EnvironmentLightingMode);
    EXPECT_FALSE(copy->GetGISettings().m_EnableBakedLightmaps);
    // The change shows in the copy only; writing must not alter the live settings, where the mode
    // stays 1.
    EXPECT_EQ(1u, m_Settings->GetGISettings().m_EnvironmentLightingMode);
    DestroyObjectHighLevel(copy);
}

// A mapping of `renderers` renderers in one system each up to `systems`, one atlas per system up to `atlases`.
EnlightenSceneMapping MakeMapping(int32_t renderers, int32_t systems, int32_t atlases, int32_t firstID)
{
    EnlightenSceneMapping mapping;
    for (int32_t i = 0; i < renderers; ++i)
    {
        EnlightenRendererInformation info;
        // Instance IDs go up in steps of two, so a first ID of 100 gives 100, 102 and 104.
        info.renderer = PPtr<Object>::FromInstanceID(InstanceID(firstID + 2 * i));
        // Renderers beyond the last system all join it. With three renderers and two systems the
        // assignment is 0, 1, 1.
        info.systemId = std::min(i, systems - 1);
        mapping.GetRenderers().push_back(info);
    }
    for (int32_t s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = uint32_t(s);
        system.rendererSize = s == systems - 1 ? uint32_t(renderers - s) : 1u;
        system.atlasIndex = std::min(s, atlases - 1);
        // Sets the first hash byte apart for each system, so that a lookup by hash can find a
        // single one.
        system.inputSystemHash.bytes[0] = uint8_t(firstID + s);
        mapping.GetSystems().push_back(system);
    }
    for (int32_t a = 0; a < atlases; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = a;
        mapping.GetSystemAtlases().push_back(atlas);
    }
    // The renderers were pushed straight into the list, so the map from ID to renderer has to be
    // built before any lookup.
    mapping.RebuildRendererMap();
    return mapping;
}

TEST_F(LightmapSettingsTest, SceneMappingsAppendRenumberedAndComeOutAgain)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 2, 2, 100);
    // Scene 1 must own the existing entries before another scene is appended; the check below
    // expects its range at index 0.
    mapping.ResetMappingRanges(1);
    mapping.AppendSceneMapping(2, MakeMapping(2, 1, 1, 200));
    ASSERT_EQ(5u, mapping.GetRenderers().size());
    // The appended mapping counted from zero. Its system 0 becomes 2, its first renderer 3, its
    // atlas 0 becomes 2, and that atlas's first system becomes 2 as well. A missed offset would
    // tie the new renderers to scene 1's data.
    EXPECT_EQ(2, mapping.GetRenderers()[3].systemId);
    EXPECT_EQ(2, mapping.GetRenderers()[4].systemId);
    EXPECT_EQ(3u, mapping.GetSystems()[2].rendererIndex);
    EXPECT_EQ(2, mapping.GetSystems()[2].atlasIndex);
    EXPECT_EQ(2, mapping.GetSystemAtlases()[2].firstSystemId);
    ASSERT_EQ(2u, mapping.GetSceneRanges().size());
    // Two systems and two atlases came before and one of each was added, so the range starts at 2
    // with length 1.
    EXPECT_EQ(2, mapping.GetSceneRanges()[1].firstA);
    EXPECT_EQ(1, mapping.GetSceneRanges()[1].lengthA);
    // 202 is the second appended renderer, at index 4. Finding it shows that the append also
    // brought the map up to date.
    EXPECT_EQ(&mapping.GetRenderers()[4], mapping.FindRendererInformation(202));

    // Removal takes the position of a range, not a scene handle, so the handle is looked up first.
    // This is the last range, so no index above it has to move.
    EXPECT_EQ(kNoLightmapIndexRemap, mapping.RemoveSceneMapping(FindSceneRange(mapping.GetSceneRanges(), 2)));
    EXPECT_EQ(3u, mapping.GetRenderers().size());
    EXPECT_EQ(2u, mapping.GetSystems().size());
    EXPECT_EQ(2u, mapping.GetSystemAtlases().size());
    // The map must lose the removed IDs and still find those that stay; 104 is the last renderer
    // of scene 1.
    EXPECT_EQ(nullptr, mapping.FindRendererInformation(202));
    EXPECT_NE(nullptr, mapping.FindRendererInformation(104));

    // An earlier range: one system in atlas 0 moves the later atlases down by one.
    EnlightenSceneMapping layered = MakeMapping(1, 1, 1, 100);
    layered.ResetMappingRanges(1);
    layered.AppendSceneMapping(2, MakeMapping(2, 1, 1, 200));
    // Scene 1 had one atlas, so indices from 1 up drop by one. The checks below follow the same
    // shift through the lists: scene 2's first renderer, atlas and system all go from 1 to 0, and
    // its range now starts at 0.
    EXPECT_EQ(LightmapIndexRemap(1, -1), layered.RemoveSceneMapping(0));
    EXPECT_EQ(0u, layered.GetSystems()[0].rendererIndex);
    EXPECT_EQ(0, layered.GetSystems()[0].atlasIndex);
    EXPECT_EQ(0, layered.GetSceneRanges()[0].firstA);
    EXPECT_EQ(0, layered.GetRenderers()[1].systemId);
}

TEST_F(LightmapSettingsTest, SceneMappingLookupsAnswerNothingOutsideTheLists)
{
    // Eight systems match the 4 x 2 chunks of the terrain below, one system per chunk.
    EnlightenSceneMapping mapping = MakeMapping(2, 8, 1, 10);
    EnlightenTerrainChunksInformation terrain;
    terrain.firstSystemId = 0;
    terrain.numChunksInX = 4;
    terrain.numChunksInY = 2;
    mapping.GetTerrainChunks().push_back(terrain);
    Vector4f transform;
    // System 5 is chunk x = 5 % 4 = 1, y = 5 / 4 = 1. A chunk is 1/4 wide and 1/2 high, so size
    // and offset both come to 0.25 and 0.5.
    ASSERT_TRUE(mapping.GetTerrainChunkUVTransform(10, mapping.GetSystems()[5].inputSystemHash, transform));
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 0.25f, 0.5f), transform);
    // Renderer 12 sits in system 1, but the only terrain entry starts at system 0, so there is no
    // match although the hash is known.
    EXPECT_FALSE(mapping.GetTerrainChunkUVTransform(12, mapping.GetSystems()[5].inputSystemHash, transform));
    // One before the first system and one past the last. Both must answer with an empty result
    // instead of reading outside the list.
    for (int32_t index : {-1, 8})
    {
        EXPECT_EQ(0u, mapping.GetSystemRendererSize(index));
        EXPECT_EQ(nullptr, mapping.GetSystemFirstRenderer(index));
    }
    EnlightenSceneMapping empty;
    empty.ResetMappingRanges(3);
    EXPECT_TRUE(empty.GetSceneRanges().empty());
}

// Two scenes' objects as the manager sees them: the active settings in slot 22 and an added scene's own
// settings with its renderers in the load record.
class LightmapSettingsManagerTest : public LightmapSettingsTest
{
protected:
    void SetUp() override
    {
        LightmapSettingsTest::SetUp();
        // Kept so that TearDown can put back whatever the slot held before.
        m_Previous = GetManagerBySlot(ManagerContext::kLightmapSettings);
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Settings);
        m_Added = CreateObjectFromCode<LightmapSettings>();
        m_Scene = ZORVA_NEW(ZorvaScene, kMemDefault)(kMemDefault, "Assets/Added.zorva", "", GUID(), 1);
    }
    void TearDown() override
    {
        // The slot is restored before the base class destroys m_Settings; otherwise it would point
        // at a destroyed object while the engine shuts down.
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Previous);
        m_Scene->Release();
        DestroyObjectHighLevel(m_Added);
        LightmapSettingsTest::TearDown();
    }
    // The object goes into m_GameObjects, which the fixture's TearDown doesn't empty, so a test
    // that uses this has to call DestroyObjects itself. The returned reference is dead after that
    // call.
    MeshRenderer& RendererWith(uint16_t baked, uint16_t realtime)
    {
        GameObject& go = NewGameObject("Lit");
        m_GameObjects.push_back(&go);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        renderer.GetRendererData().lightmapIndex = baked;
        renderer.GetRendererData().dynamicLightmapIndex = realtime;
        return renderer;
    }
    // Plays the moment between loading a scene and waking its objects. The queue carries the added
    // settings and renderers, and the manager is reached through the global callback, so its
    // registration is tested too. The default mode 1 is an additive load.
    void LoadAdded(const std::vector<MeshRenderer*>& renderers, int32_t mode = 1)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(*m_Added);
        for (MeshRenderer* renderer : renderers)
            queue.Add(*renderer);
        GetModuleCallbackRecord().beforeLoadedSceneAwake.Invoke(m_Scene, &queue, mode);
    }
    void DestroyObjects()
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        // Emptying the list lets a test create and destroy a second batch without destroying the
        // first one again.
        m_GameObjects.clear();
    }

    Object* m_Previous = nullptr;
    LightmapSettings* m_Added = nullptr;
    ZorvaScene* m_Scene = nullptr;
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(LightmapSettingsManagerTest, AnAddedScenesIndicesShiftAndUnloadingCutsItOutAgain)
{
    // Three lightmaps and two atlases are in place already, so the added scene's baked indices
    // must move up by 3 and its realtime indices by 2.
    m_Settings->SetLightmaps(Lightmaps(3));
    m_Settings->GetEnlightenSceneMapping() = MakeMapping(2, 2, 2, 1000);
    m_Added->SetLightmaps(Lightmaps(2));
    m_Added->GetEnlightenSceneMapping() = MakeMapping(1, 1, 1, 2000);
    MeshRenderer& both = RendererWith(0, 0);
    MeshRenderer& bakedOnly = RendererWith(1, 0xFFFF);
    MeshRenderer& realtimeOnly = RendererWith(0xFFFE, 1);
    LoadAdded({&both, &bakedOnly, &realtimeOnly});
    EXPECT_EQ(3, both.GetRendererData().lightmapIndex);
    EXPECT_EQ(2, both.GetRendererData().dynamicLightmapIndex);
    // 1 + 3 = 4 for the baked index. 0xFFFF and 0xFFFE stand for no lightmap and must not be
    // shifted; adding 3 to 0xFFFF would wrap to 2, a real entry.
    EXPECT_EQ(4, bakedOnly.GetRendererData().lightmapIndex);
    EXPECT_EQ(0xFFFF, bakedOnly.GetRendererData().dynamicLightmapIndex);
    EXPECT_EQ(0xFFFE, realtimeOnly.GetRendererData().lightmapIndex);
    EXPECT_EQ(3, realtimeOnly.GetRendererData().dynamicLightmapIndex);
    EXPECT_EQ(5u, m_Settings->GetLightmaps().size());
    EXPECT_EQ(3u, m_Settings->GetEnlightenSceneMapping().GetSystemAtlases().size());

    // The added scene's renderers go with it; what stays keeps its indices below the cut.
    DestroyObjects();
    // 2 and 1 are the highest indices of the scene that stays, directly below the cuts at 3 and 2.
    // An off-by-one in the comparison would move them.
    MeshRenderer& kept = RendererWith(2, 1);
    // Unloading finds the entries by the scene recorded during the load, so it has to get the same
    // scene object.
    GetModuleCallbackRecord().sceneUnloaded.Invoke(m_Scene);
    EXPECT_EQ(3u, m_Settings->GetLightmaps().size());
    EXPECT_EQ(2u, m_Settings->GetEnlightenSceneMapping().GetSystemAtlases().size());
    EXPECT_EQ(2, kept.GetRendererData().lightmapIndex);
    EXPECT_EQ(1, kept.GetRendererData().dynamicLightmapIndex);
    DestroyObjects();
}

TEST_F(LightmapSettingsManagerTest, RemapsMoveOnlyIndicesAtOrAboveTheStart)
{
    struct Case
    {
        uint16_t before, after;
    };
    // With a start of 3 and an offset of -2, 4 becomes 2 and 3 becomes 1, while 2 lies just below
    // and stays. The two reserved values are above the start but must not move either.
    const Case cases[] = {{4, 2}, {3, 1}, {0, 0}, {2, 2}, {0xFFFF, 0xFFFF}, {0xFFFE, 0xFFFE}};
    dynamic_array<BaseRenderer*> renderers(kMemTempAlloc);
    for (const Case& c : cases)
        renderers.push_back(&RendererWith(c.before, c.before));
    // Only the baked remap does anything. The realtime index starts out equal to the baked one, so
    // mixing up the two fields would show.
    ApplyLightmapIndexRemap(renderers, {3, -2}, kNoLightmapIndexRemap);
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        EXPECT_EQ(cases[i].after, renderers[i]->GetRendererData().lightmapIndex) << cases[i].before;
        EXPECT_EQ(cases[i].before, renderers[i]->GetRendererData().dynamicLightmapIndex);
    }
    DestroyObjects();
}

TEST_F(LightmapSettingsManagerTest, AnotherLightmapsModeWarnsAndStillMerges)
{
    m_Settings->SetLightmapsMode(kNonDirectionalLightmapsMode);
    m_Added->SetLightmapsMode(kCombinedDirectionalLightmapsMode);
    m_Added->SetLightmaps(Lightmaps(1));
    LogCapture log;
    LoadAdded({});
    EXPECT_EQ(1, log.Count("The loaded level has a different lightmaps mode than the current one. Current: "
                           "Non-Directional. Loaded: Directional. Will use: Non-Directional."));
    // The warning doesn't stop the merge: the added lightmap is in the list and the current mode
    // stays as it was.
    EXPECT_EQ(1u, m_Settings->GetLightmaps().size());
    EXPECT_EQ(kNonDirectionalLightmapsMode, m_Settings->GetLightmapsMode());
    // Another mode that is not an additive load changes nothing here.
    LoadAdded({}, 3);
    // Still one entry. Had mode 3 been treated as an additive load, the same lightmap would have
    // been appended again.
    EXPECT_EQ(1u, m_Settings->GetLightmaps().size());
}
} // namespace

namespace
{
TEST_F(LightmapSettingsManagerTest, ANewActiveSceneTakesOverTheLightmapsButKeepsItsMode)
{
    LightmapSettings* previous = CreateObjectFromCode<LightmapSettings>();
    previous->SetLightmaps(Lightmaps(3));
    // The three entries set first have no owner, so the only range is that of scene 9, covering 3
    // and 4.
    previous->AppendLightmaps(9, Lightmaps(2));
    previous->GetEnlightenSceneMapping() = MakeMapping(2, 1, 1, 300);
    LightmapSettings* next = CreateObjectFromCode<LightmapSettings>();
    next->SetLightmapsMode(kNonDirectionalLightmapsMode);
    ZorvaScene* scenes[2] = {ZORVA_NEW(ZorvaScene, kMemDefault)(kMemDefault, "Assets/A.zorva", "", GUID(), 2),
                             ZORVA_NEW(ZorvaScene, kMemDefault)(kMemDefault, "Assets/B.zorva", "", GUID(), 3)};
    LightmapSettings* owned[2] = {previous, next};
    for (int i = 0; i < 2; ++i)
    {
        dynamic_array<Object*> loaded(kMemTempAlloc);
        loaded.push_back(owned[i]);
        // A scene gets its settings from the objects loaded with it. The scene change below is
        // given only the scenes, so each must hold its settings by then.
        scenes[i]->AssignLevelManagers(loaded);
    }
    LightmapSettingsManager::OnActiveSceneChanged(scenes[0], scenes[1]);
    EXPECT_EQ(5u, next->GetLightmaps().size());
    // The shared record has to be rebuilt along with the copied list, or drawing would go on with
    // the new scene's empty one.
    EXPECT_EQ(5u, next->GetSharedData().bakedCount);
    ASSERT_EQ(1u, next->GetLightmapSceneRanges().size());
    EXPECT_EQ(9, next->GetLightmapSceneRanges()[0].sceneHandle);
    // 302 is the second renderer of the copied mapping. Finding it shows that the lookup map came
    // across as well as the lists.
    EXPECT_NE(nullptr, next->GetEnlightenSceneMapping().FindRendererInformation(302));
    EXPECT_EQ(kNonDirectionalLightmapsMode, next->GetLightmapsMode());
    // Without a previous scene nothing is copied.
    LightmapSettingsManager::OnActiveSceneChanged(nullptr, scenes[0]);
    EXPECT_EQ(5u, previous->GetLightmaps().size());
    for (ZorvaScene* scene : scenes)
    {
        // This destroys the two settings objects, which is why the test doesn't do it. It must
        // come before Release, after which the scene can't be used.
        scene->DestroyLevelManagers();
        scene->Release();
    }
}
} // namespace
