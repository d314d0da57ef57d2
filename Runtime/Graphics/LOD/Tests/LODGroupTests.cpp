// LOD groups tag their renderers' scene entries with level masks and load older files; the manager turns
// records into per-camera masks and fades: distance thresholds, the maximum level, cross-fade bands, animated
// fades over time, forced masks, the 1 ms reuse and records moved by removal.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/SceneNodeCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
double s_LODTestNow = 100.0;
double LODTestClock()
{
    return s_LODTestNow;
}

class LODGroupTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_NE(nullptr, GetLODGroupManagerPtr());
        GetLODGroupManager().SetTimeSource(&LODTestClock);
        GetLODGroupManager().SetLODBias(1.0f);
        GetLODGroupManager().SetMaximumLODLevel(0);
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        GetRendererScene().ApplyPendingChanges();
        GetLODGroupManager().RemoveCameraData(kCamera);
        GetLODGroupManager().SetTimeSource(nullptr);
        EngineTest::TearDown();
    }
    MeshRenderer& MakeRenderer(const char* name)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        GetRendererScene().ApplyPendingChanges();
        return renderer;
    }
    LODGroup& MakeGroup(const char* name, const std::vector<std::vector<Renderer*>>& levels,
                        const std::vector<float>& heights)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        LODGroup& group = AddComponent<LODGroup>(go);
        std::vector<LOD> lods(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
        {
            lods[i].screenRelativeHeight = heights[i];
            for (Renderer* renderer : levels[i])
                lods[i].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
        }
        // Added to an active game object, the group is registered already: this registers its renderers.
        group.SetLODs(lods);
        return group;
    }
    static const SceneNode& NodeOf(const Renderer& renderer)
    {
        return GetRendererScene().GetNode(renderer.GetSceneHandle());
    }
    // Selection of the group at distance d along z from a 90-degree camera (factor 2 x d at bias 1).
    const CameraLODData& SelectAt(float d, float deltaTime = 0.0f)
    {
        s_LODTestNow += 0.01;
        CameraLODParameters parameters;
        parameters.fieldOfView = 90.0f;
        parameters.cameraPosition = Vector3f(0, 0, -d);
        return GetLODGroupManager().UpdateCameraLODs(kCamera, parameters, deltaTime);
    }
    static constexpr int32_t kCamera = 987654;
    std::vector<GameObject*> m_Objects;
};

TEST_F(LODGroupTest, GroupsTagTheirRenderersSceneEntriesWithLevelMasks)
{
    MeshRenderer& both = MakeRenderer("Both");
    MeshRenderer& middle = MakeRenderer("Middle");
    LODGroup& group = MakeGroup("Group", {{&both}, {&middle}, {&both}}, {0.6f, 0.3f, 0.1f});
    ASSERT_NE(0u, group.GetLODGroupIndex());
    EXPECT_EQ(&group, both.GetLODGroup());
    EXPECT_EQ(0b101, NodeOf(both).lodMask);
    EXPECT_EQ(0b010, NodeOf(middle).lodMask);
    EXPECT_EQ(group.GetLODGroupIndex(), NodeOf(both).GetLODGroupIndex());
    EXPECT_EQ(0b101, group.GetRendererLODMask(both.GetInstanceID()));
    EXPECT_EQ(2u, group.GetRegisteredRendererCount());

    // Disabled: nothing is tagged, the renderers cull as if they had no group.
    group.SetEnabled(false);
    EXPECT_EQ(0u, group.GetLODGroupIndex());
    EXPECT_EQ(nullptr, both.GetLODGroup());
    EXPECT_EQ(0, NodeOf(both).lodMask);
    EXPECT_EQ(0u, NodeOf(both).GetLODGroupIndex());
    group.SetEnabled(true);
    EXPECT_EQ(0b101, NodeOf(both).lodMask);

    // Deactivating the game object removes the group as well.
    group.GetGameObject().SetActive(false);
    EXPECT_EQ(0u, group.GetLODGroupIndex());
    EXPECT_EQ(nullptr, middle.GetLODGroup());
}

TEST_F(LODGroupTest, ARenderersOwnMaskFollowsItsGroupsLevelsThroughEveryChange)
{
    MeshRenderer& a = MakeRenderer("A");
    MeshRenderer& b = MakeRenderer("B");
    MeshRenderer& loose = MakeRenderer("Loose");
    LODGroup& group = MakeGroup("Group", {{&a}, {&b}, {&a}}, {0.6f, 0.3f, 0.1f});
    struct Expected
    {
        const char* step;
        int a, b;
        bool nodes; // the scene entries carry the same masks
    };
    auto check = [&](const Expected& e)
    {
        EXPECT_EQ(e.a, a.GetLODMask()) << e.step;
        EXPECT_EQ(e.b, b.GetLODMask()) << e.step;
        EXPECT_EQ(0, loose.GetLODMask()) << e.step;
        for (MeshRenderer* renderer : {&a, &b})
        {
            const uint8_t searched =
                renderer->GetLODGroup() != nullptr ? group.GetRendererLODMask(renderer->GetInstanceID()) : 0;
            EXPECT_EQ(searched, renderer->GetLODMask()) << e.step << " " << renderer->GetName();
            if (e.nodes)
            {
                EXPECT_EQ(renderer->GetLODMask(), NodeOf(*renderer).lodMask) << e.step << " " << renderer->GetName();
            }
        }
    };
    check({"registered", 0b101, 0b010, true});

    std::vector<LOD> lods(3);
    lods[0].renderers = {LODRenderer{PPtr<Renderer>(&b)}};
    lods[1].renderers = {LODRenderer{PPtr<Renderer>(&a)}, LODRenderer{PPtr<Renderer>(&b)}};
    group.SetLODs(lods);
    check({"levels changed", 0b010, 0b011, true});

    group.SetEnabled(false);
    check({"disabled", 0, 0, true});
    group.SetEnabled(true);
    check({"enabled", 0b010, 0b011, true});

    // Reset empties the levels of a registered group: no level lists the renderers any more.
    group.Reset();
    check({"reset", 0, 0, false});
    group.SetLODs(lods);
    check({"levels again", 0b010, 0b011, true});

    // A renderer named by hand takes the mask of its levels, and keeps it as they change while the group is
    // not registered.
    group.SetEnabled(false);
    loose.SetLODGroup(&group);
    EXPECT_EQ(0, loose.GetLODMask());
    lods[2].renderers = {LODRenderer{PPtr<Renderer>(&loose)}};
    group.SetLODs(lods);
    EXPECT_EQ(0b100, loose.GetLODMask());
    EXPECT_EQ(0b100, group.GetRendererLODMask(loose.GetInstanceID()));
    lods[2].renderers.clear();
    group.SetLODs(lods);
    EXPECT_EQ(0, loose.GetLODMask());
    loose.MainThreadCleanup();
    group.SetEnabled(true);
    check({"loose gone", 0b010, 0b011, true});

    a.MainThreadCleanup();
    EXPECT_EQ(nullptr, a.GetLODGroup());
    EXPECT_EQ(0, a.GetLODMask());
    EXPECT_EQ(1u, group.GetRegisteredRendererCount());
}

// A renderer given a group by hand is the group's to let go: when the group registers it is tagged as its levels
// list it (or let go when they do not), when it moves to another group it leaves the first one's list, and when
// the group goes it names none (its cleanup would otherwise reach the freed group).
TEST_F(LODGroupTest, ARendererGivenAGroupByHandIsLetGoWhenTheGroupGoes)
{
    MeshRenderer& listed = MakeRenderer("Listed");
    MeshRenderer& loose = MakeRenderer("Loose");
    LODGroup& first = MakeGroup("First", {{&listed}}, {0.5f});
    LODGroup& second = MakeGroup("Second", {{}}, {0.5f});
    first.SetEnabled(false);
    listed.SetLODGroup(&first);
    loose.SetLODGroup(&first);
    EXPECT_EQ(0b1, listed.GetLODMask());
    EXPECT_EQ(2u, first.GetRegisteredRendererCount());

    first.SetEnabled(true);
    ASSERT_NE(0u, first.GetLODGroupIndex());
    EXPECT_EQ(&first, listed.GetLODGroup());
    EXPECT_EQ(first.GetLODGroupIndex(), NodeOf(listed).GetLODGroupIndex());
    EXPECT_EQ(0b1, NodeOf(listed).lodMask);
    EXPECT_EQ(nullptr, loose.GetLODGroup());

    second.SetEnabled(false);
    loose.SetLODGroup(&first);
    loose.SetLODGroup(&second);
    EXPECT_EQ(1u, first.GetRegisteredRendererCount());
    EXPECT_EQ(1u, second.GetRegisteredRendererCount());

    // One group goes registered, the other unregistered.
    ASSERT_EQ(&second, loose.GetLODGroup());
    for (LODGroup* group : {&first, &second})
    {
        GameObject& holder = group->GetGameObject();
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &holder));
        DestroyGameObject(holder);
    }
    EXPECT_EQ(nullptr, listed.GetLODGroup());
    EXPECT_EQ(0u, NodeOf(listed).GetLODGroupIndex());
    EXPECT_EQ(0, NodeOf(listed).lodMask);
    EXPECT_EQ(nullptr, loose.GetLODGroup());
    EXPECT_EQ(0, loose.GetLODMask());
}

TEST_F(LODGroupTest, ARendererInTwoGroupsStaysWithTheFirstAndWarns)
{
    MeshRenderer& shared = MakeRenderer("Shared");
    LODGroup& first = MakeGroup("First", {{&shared}}, {0.5f});
    LogCapture log;
    LODGroup& second = MakeGroup("Second", {{}, {&shared}}, {0.5f, 0.2f});
    EXPECT_EQ(1, log.Count("Renderer 'Shared' is registered with more than one LODGroup ('Second' and 'First')."));
    EXPECT_EQ(&first, shared.GetLODGroup());
    EXPECT_EQ(0b1, NodeOf(shared).lodMask);
    EXPECT_EQ(first.GetLODGroupIndex(), NodeOf(shared).GetLODGroupIndex());
    EXPECT_EQ(0u, second.GetRegisteredRendererCount());
}

// The last record moves into the freed slot, and its group's index into the scene entries its levels tagged; a
// renderer the moved group was given by hand and no level lists is no level's: the culler keeps drawing it.
TEST_F(LODGroupTest, RemovingAGroupMovesTheLastRecordAndItsRenderersIndex)
{
    MeshRenderer& a = MakeRenderer("A");
    MeshRenderer& c = MakeRenderer("C");
    MeshRenderer& loose = MakeRenderer("Loose");
    const size_t before = GetLODGroupManager().GetRecordCount();
    LODGroup& first = MakeGroup("First", {{&a}}, {0.5f});
    MakeGroup("Second", {{}}, {0.5f});
    LODGroup& third = MakeGroup("Third", {{&c}}, {0.25f});
    loose.SetLODGroup(&third);
    ASSERT_EQ(2u, third.GetRegisteredRendererCount());
    auto drawn = [&](const Renderer& renderer)
    {
        const CameraLODData& selection = SelectAt(1.0f);
        const LODDataArray lod{selection.masks.data(), selection.fades.data(), selection.masks.size()};
        CullingParameters parameters;
        parameters.cullingMask = ~0u;
        parameters.lodData = &lod;
        parameters.lodDataCount = 1;
        return CullingNodeTest(parameters).Passes(NodeOf(renderer));
    };
    ASSERT_TRUE(drawn(c));
    ASSERT_TRUE(drawn(loose));

    const uint32_t freed = first.GetLODGroupIndex();
    DestroyGameObject(first.GetGameObject());
    m_Objects.erase(m_Objects.begin() + 3);
    EXPECT_EQ(before + 2, GetLODGroupManager().GetRecordCount());
    EXPECT_EQ(freed, third.GetLODGroupIndex());
    EXPECT_EQ(freed, NodeOf(c).GetLODGroupIndex());
    EXPECT_EQ(0b1, NodeOf(c).lodMask);
    EXPECT_EQ(&third, GetLODGroupManager().GetRecord(freed).group);
    EXPECT_FLOAT_EQ(4.0f, GetLODGroupManager().GetRecord(freed).thresholds[0]);
    EXPECT_EQ(nullptr, a.GetLODGroup());
    EXPECT_TRUE(drawn(c));
    EXPECT_EQ(&third, loose.GetLODGroup());
    EXPECT_EQ(0u, NodeOf(loose).GetLODGroupIndex());
    EXPECT_TRUE(drawn(loose)) << "a renderer no level lists is drawn whichever group moves";
}

// Levels as the first stored version wrote them.
struct StoredLODLevel1
{
    float screenRelativeHeight = 0.5f;
    int32_t fadeMode = 0;
    float fadeTransitionWidth = 0.0f;
    std::vector<LODRenderer> renderers;
    static const char* GetTypeString() { return "LODStruct50"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(fadeMode, "fadeMode");
        transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
        transfer.Transfer(renderers, "renderers");
    }
};

template <class Level> struct StoredLODGroup
{
    int version = 2;
    int32_t fadeMode = 0;
    std::vector<Level> lods;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        Vector3f point(0, 1, 0);
        float size = 2.0f;
        bool animate = false, billboard = false, enabled = true;
        transfer.Transfer(point, "m_LocalReferencePoint");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(fadeMode, "m_FadeMode");
        transfer.Transfer(animate, "m_AnimateCrossFading");
        transfer.Transfer(billboard, "m_LastLODIsBillboard");
        transfer.Align();
        transfer.Transfer(lods, "m_LODs");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
    }
};

TEST_F(LODGroupTest, LoadingKeepsEightLevelsAndConvertsTheFirstVersionsFadeModes)
{
    GameObject& go = NewGameObject("Loaded");
    m_Objects.push_back(&go);
    LODGroup& group = AddComponent<LODGroup>(go);

    StoredLODGroup<LOD> nine;
    nine.lods.resize(9);
    for (size_t i = 0; i < 9; ++i)
        nine.lods[i].screenRelativeHeight = 0.9f - 0.1f * float(i);
    ReadFromStoredLayout(nine, group, "LODGroup");
    group.CheckConsistency();
    EXPECT_EQ(8, group.GetLODCount());
    EXPECT_FLOAT_EQ(0.2f, group.GetLOD(7).screenRelativeHeight);
    EXPECT_FLOAT_EQ(2.0f, group.GetSize());

    // First version: the first level's fade mode 1 is mode 2 now and 2 is 1; others leave the group's own.
    const struct
    {
        int32_t levelMode;
        int32_t groupMode;
        int32_t expected;
    } cases[] = {{1, 0, 2}, {2, 0, 1}, {0, 1, 1}, {3, 2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levelMode);
        StoredLODGroup<StoredLODLevel1> old;
        old.version = 1;
        old.fadeMode = c.groupMode;
        old.lods.resize(2);
        old.lods[0].fadeMode = c.levelMode;
        old.lods[1].screenRelativeHeight = 0.125f;
        old.lods[1].fadeTransitionWidth = 0.25f;
        ReadFromStoredLayout(old, group, "LODGroup");
        EXPECT_EQ(c.expected, group.GetFadeMode());
        ASSERT_EQ(2, group.GetLODCount());
        EXPECT_FLOAT_EQ(0.125f, group.GetLOD(1).screenRelativeHeight);
        EXPECT_FLOAT_EQ(0.25f, group.GetLOD(1).fadeTransitionWidth);
    }
}

LODGroupRecord MakeRecord(std::initializer_list<float> thresholds, std::initializer_list<float> parameters)
{
    LODGroupRecord record{};
    record.worldSize = 1.0f;
    for (float t : thresholds)
    {
        record.thresholds[record.lodCount++] = t;
        record.cullDistance = std::max(record.cullDistance, t);
    }
    uint32_t i = 0;
    for (float p : parameters)
        record.fadeParameters[i++] = p;
    return record;
}

TEST(LODSelection, DistancesMaximumLevelsBandsAndForcedMasksPickTheLevels)
{
    const struct
    {
        const char* name;
        LODGroupRecord record;
        int32_t maximumLevel;
        float c;
        uint8_t mask;
        float fade;
    } cases[] = {
        // One level at height 0.5, size 1: threshold 2.
        {"inside the only level", MakeRecord({2.0f}, {}), 0, 1.99f, 0b1, 0.0f},
        {"culled at the threshold", MakeRecord({2.0f}, {}), 0, 2.0f, 0, 0.0f},
        {"second level", MakeRecord({2.0f, 8.0f}, {}), 0, 5.0f, 0b10, 0.0f},
        {"maximum level beyond the count", MakeRecord({2.0f, 8.0f}, {}), 2, 0.5f, 0, 0.0f},
        {"maximum level skips finer levels", MakeRecord({2.0f, 8.0f}, {}), 1, 0.5f, 0b10, 0.0f},
        {"inside the band", MakeRecord({10.0f, 20.0f}, {2.0f}), 0, 9.0f, 0b11, 0.5f},
        {"before the band", MakeRecord({10.0f, 20.0f}, {2.0f}), 0, 7.0f, 0b1, 0.0f},
        {"geometry transition", MakeRecord({3.0f, 8.0f}, {-0.0f}), 0, 2.0f, 0b1, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t mask = 0xFF;
        float fade = -1.0f;
        SelectLOD(c.record, c.maximumLevel, 1u << c.maximumLevel, mask, fade, c.c, 0.0f);
        EXPECT_EQ(c.mask, mask);
        EXPECT_FLOAT_EQ(c.fade, fade);
    }
    // The band's renderers share the fade: the finer level's clamped below one half, the coarser's above.
    EXPECT_FLOAT_EQ(0.499f, ComputeLODFade(0b01, 0b11, 0.5f));
    EXPECT_FLOAT_EQ(0.501f, ComputeLODFade(0b10, 0b11, 0.5f));
    EXPECT_FLOAT_EQ(0.0f, ComputeLODFade(0b11, 0b11, 0.5f));
    EXPECT_FLOAT_EQ(-0.25f, ComputeLODFade(0b01, 0b01, 0.25f));
    EXPECT_FLOAT_EQ(-0.25f, ComputeLODFade(0b1000, 0b1000, 0.25f));
    // No level, or more than two, fades nothing.
    EXPECT_FLOAT_EQ(0.0f, ComputeLODFade(0b01, 0, 0.5f));
    EXPECT_FLOAT_EQ(0.0f, ComputeLODFade(0b001, 0b111, 0.5f));
    EXPECT_FLOAT_EQ(0.0f, ComputeLODFade(0b1000, 0b1101, 0.5f));

    LODGroupRecord forced = MakeRecord({2.0f, 4.0f, 8.0f}, {});
    forced.forceMask = 0b100;
    uint8_t mask = 0;
    float fade = 1.0f;
    SelectLOD(forced, 0, 1, mask, fade, 0.1f, 0.0f);
    EXPECT_EQ(0b100, mask);
    EXPECT_EQ(0.0f, fade);
}

TEST_F(LODGroupTest, BandParametersComeFromTheFadeWidthsAndAnimatedFadesRunOverHalfASecond)
{
    MeshRenderer& fine = MakeRenderer("Fine");
    MeshRenderer& coarse = MakeRenderer("Coarse");
    LODGroup& group = MakeGroup("Banded", {{&fine}, {&coarse}}, {0.1f, 0.05f});
    group.SetFadeMode(kLODFadeCrossFade);
    std::vector<LOD> lods = {group.GetLOD(0), group.GetLOD(1)};
    // Width 0.25 of the band from height 1 to 0.1: the band starts at size / 0.325.
    lods[0].fadeTransitionWidth = 0.25f;
    group.SetLODs(lods);
    const LODGroupRecord& record = GetLODGroupManager().GetRecord(group.GetLODGroupIndex());
    EXPECT_FLOAT_EQ(10.0f, record.thresholds[0]);
    EXPECT_FLOAT_EQ(20.0f, record.cullDistance);
    EXPECT_NEAR(10.0f - 1.0f / 0.325f, record.fadeParameters[0], 1e-5f);
    EXPECT_EQ(0.0f, record.fadeParameters[1]);

    // Animated: moving from level 0 into level 1 starts at fade 1 and falls by 0.125 / 0.5 per frame (steps
    // exact in binary), back to level 1 alone 0.5 s after the switch.
    group.SetAnimateCrossFading(true);
    group.RefreshInManager();
    uint32_t bits;
    const float marker = GetLODGroupManager().GetRecord(group.GetLODGroupIndex()).fadeParameters[1];
    std::memcpy(&bits, &marker, 4);
    EXPECT_EQ(kLODFadeAnimated, bits);
    const uint32_t index = group.GetLODGroupIndex();
    // Distance 2 is c = 4 (level 0), distance 6 is c = 12 (level 1).
    EXPECT_EQ(0b01, SelectAt(2.0f, 0.125f).masks[index]);
    const float expected[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (float fade : expected)
    {
        const CameraLODData& data = SelectAt(6.0f, 0.125f);
        ASSERT_EQ(0b11, data.masks[index]);
        EXPECT_EQ(fade, data.fades[index]);
    }
    EXPECT_EQ(0b10, SelectAt(6.0f, 0.125f).masks[index]);
    EXPECT_EQ(0.0f, SelectAt(6.0f, 0.125f).fades[index]);
    // Without a frame step the level changes at once.
    EXPECT_EQ(0b01, SelectAt(2.0f, 0.0f).masks[index]);
}

TEST_F(LODGroupTest, AnimatedLastLevelsFadeOutToCulledAndAnEighthLevelCannot)
{
    MeshRenderer& fine = MakeRenderer("Fine");
    MeshRenderer& coarse = MakeRenderer("Coarse");
    LODGroup& group = MakeGroup("Fading", {{&fine}, {&coarse}}, {0.1f, 0.05f});
    group.SetFadeMode(kLODFadeCrossFade);
    group.SetAnimateCrossFading(true);
    group.RefreshInManager();
    const uint32_t index = group.GetLODGroupIndex();
    EXPECT_EQ(0b10, SelectAt(6.0f, 0.0f).masks[index]);
    // Beyond the last level (c = 24 >= 20): a bit no renderer has joins the last level's while it fades out.
    const float expected[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (float fade : expected)
    {
        const CameraLODData& data = SelectAt(12.0f, 0.125f);
        ASSERT_EQ(0b110, data.masks[index]);
        EXPECT_EQ(fade, data.fades[index]);
    }
    EXPECT_EQ(0b100, SelectAt(12.0f, 0.125f).masks[index]);
    // The last level is the finer of the pair: its renderers keep the fade as it falls to 0.
    EXPECT_EQ(0.75f, ComputeLODFade(0b10, 0b110, 0.75f));

    // Eight cross-fading levels with a renderer in the last: no bit is left to fade it out.
    DestroyGameObject(group.GetGameObject());
    m_Objects.erase(m_Objects.begin() + 2);
    LogCapture log;
    GameObject& go = NewGameObject("Eight");
    m_Objects.push_back(&go);
    LODGroup& eight = AddComponent<LODGroup>(go);
    eight.SetFadeMode(kLODFadeCrossFade);
    std::vector<LOD> lods(8);
    for (int i = 0; i < 8; ++i)
    {
        lods[size_t(i)].screenRelativeHeight = 0.8f - 0.1f * float(i);
        lods[size_t(i)].fadeTransitionWidth = 0.5f;
    }
    lods[7].renderers.push_back(LODRenderer{PPtr<Renderer>(&fine)});
    eight.SetLODs(lods);
    EXPECT_EQ(1, log.Count("Cross-fading from LOD7 to Culled is disabled."));
    EXPECT_EQ(0.0f, GetLODGroupManager().GetRecord(eight.GetLODGroupIndex()).fadeParameters[7]);
    EXPECT_GT(GetLODGroupManager().GetRecord(eight.GetLODGroupIndex()).fadeParameters[6], 0.0f);
}

TEST_F(LODGroupTest, ACameraAskingWithinAMillisecondGetsItsLastAnswer)
{
    MeshRenderer& renderer = MakeRenderer("Near");
    LODGroup& group = MakeGroup("Reused", {{&renderer}}, {0.5f});
    const uint32_t index = group.GetLODGroupIndex();
    EXPECT_EQ(0b1, SelectAt(0.5f).masks[index]);
    CameraLODParameters far;
    far.fieldOfView = 90.0f;
    far.cameraPosition = Vector3f(0, 0, -50);
    s_LODTestNow += 0.0005;
    EXPECT_EQ(0b1, GetLODGroupManager().UpdateCameraLODs(kCamera, far, 0.0f).masks[index]);
    s_LODTestNow += 0.001;
    EXPECT_EQ(0, GetLODGroupManager().UpdateCameraLODs(kCamera, far, 0.0f).masks[index]);
    // A camera silent for longer than the cross-fade duration loses its data.
    s_LODTestNow += 10.0;
    GetLODGroupManager().PurgeUnusedCameraData();
    const size_t others = GetLODGroupManager().GetCameraDataCount();
    SelectAt(0.5f);
    s_LODTestNow += 0.4;
    GetLODGroupManager().PurgeUnusedCameraData();
    EXPECT_EQ(others + 1, GetLODGroupManager().GetCameraDataCount());
    s_LODTestNow += 0.2;
    GetLODGroupManager().PurgeUnusedCameraData();
    EXPECT_EQ(others, GetLODGroupManager().GetCameraDataCount());
}

// A still camera keeps its selection over unchanged groups; every change of what the selection reads must
// select again, the camera standing where it stood.
TEST_F(LODGroupTest, AStillCameraSelectsAgainAfterEveryChangeOfItsGroupsOrParameters)
{
    MeshRenderer& fine = MakeRenderer("Fine");
    MeshRenderer& coarse = MakeRenderer("Coarse");
    LODGroup& group = MakeGroup("Still", {{&fine}, {&coarse}}, {0.5f, 0.1f});
    const uint32_t index = group.GetLODGroupIndex();
    Transform& transform = *group.GetGameObject().GetTransformPtr();
    LODGroupManager& manager = GetLODGroupManager();
    // Distance 0.5: c = 1, under the first threshold (2); the second is 10.
    ASSERT_EQ(0b01, SelectAt(0.5f).masks[index]);
    ASSERT_EQ(0b01, SelectAt(0.5f).masks[index]);

    struct Case
    {
        const char* change;
        void (*apply)(LODGroupManager&, uint32_t, Transform&);
        void (*undo)(LODGroupManager&, uint32_t, Transform&);
        uint8_t mask;
    };
    const Case cases[] = {
        {"forced mask", [](LODGroupManager& m, uint32_t i, Transform&) { m.SetForceMask(i, 0b10); },
         [](LODGroupManager& m, uint32_t i, Transform&) { m.SetForceMask(i, 0); }, 0b10},
        {"bias", [](LODGroupManager& m, uint32_t, Transform&) { m.SetLODBias(0.25f); },
         [](LODGroupManager& m, uint32_t, Transform&) { m.SetLODBias(1.0f); }, 0b10},
        {"maximum level", [](LODGroupManager& m, uint32_t, Transform&) { m.SetMaximumLODLevel(1); },
         [](LODGroupManager& m, uint32_t, Transform&) { m.SetMaximumLODLevel(0); }, 0b10},
        {"moved group",
         [](LODGroupManager& m, uint32_t, Transform& t)
         {
             t.SetPosition(Vector3f(0, 0, 5));
             m.UpdateChangedTransforms();
         },
         [](LODGroupManager& m, uint32_t, Transform& t)
         {
             t.SetPosition(Vector3f(0, 0, 0));
             m.UpdateChangedTransforms();
         },
         0},
        {"scaled group",
         [](LODGroupManager& m, uint32_t, Transform& t)
         {
             t.SetLocalScale(Vector3f(0.25f, 0.25f, 0.25f));
             m.UpdateChangedTransforms();
         },
         [](LODGroupManager& m, uint32_t, Transform& t)
         {
             t.SetLocalScale(Vector3f(1, 1, 1));
             m.UpdateChangedTransforms();
         },
         0b10},
    };
    for (const Case& c : cases)
    {
        c.apply(manager, index, transform);
        EXPECT_EQ(c.mask, SelectAt(0.5f).masks[index]) << c.change;
        c.undo(manager, index, transform);
        EXPECT_EQ(0b01, SelectAt(0.5f).masks[index]) << c.change << " undone";
    }

    // The camera's own parameters: position, field of view, projection.
    EXPECT_EQ(0b10, SelectAt(3.0f).masks[index]);
    CameraLODParameters wide;
    wide.fieldOfView = 150.0f;
    wide.cameraPosition = Vector3f(0, 0, -0.5f);
    s_LODTestNow += 0.01;
    EXPECT_EQ(0b10, manager.UpdateCameraLODs(kCamera, wide, 0.0f).masks[index]);
    CameraLODParameters orthographic = wide;
    orthographic.orthographic = true;
    orthographic.orthoSize = 5.0f;
    s_LODTestNow += 0.01;
    EXPECT_EQ(0, manager.UpdateCameraLODs(kCamera, orthographic, 0.0f).masks[index]);
    EXPECT_EQ(0b01, SelectAt(0.5f).masks[index]);

    // A group added beside the first is selected at once.
    MeshRenderer& other = MakeRenderer("Other");
    LODGroup& second = MakeGroup("Second", {{&other}}, {0.5f});
    EXPECT_EQ(0b01, SelectAt(0.5f).masks[second.GetLODGroupIndex()]);
}

TEST_F(LODGroupTest, MovedAndScaledGroupsUpdateTheirRecordsBeforeSelection)
{
    ASSERT_GE(LODGroupManager::GetPositionRotationSystem(), 0);
    ASSERT_GE(LODGroupManager::GetScaleSystem(), 0);
    MeshRenderer& renderer = MakeRenderer("Moved");
    LODGroup& group = MakeGroup("Moving", {{&renderer}}, {0.5f});
    Transform& transform = *group.GetGameObject().GetTransformPtr();
    transform.SetPosition(Vector3f(3, 0, 0));
    GetLODGroupManager().UpdateChangedTransforms();
    const LODGroupRecord& record = GetLODGroupManager().GetRecord(group.GetLODGroupIndex());
    EXPECT_FLOAT_EQ(3.0f, record.worldReferencePoint.x);
    transform.SetLocalScale(Vector3f(1, -4, 2));
    GetLODGroupManager().UpdateChangedTransforms();
    EXPECT_FLOAT_EQ(4.0f, GetLODGroupManager().GetRecord(group.GetLODGroupIndex()).worldSize);
    EXPECT_FLOAT_EQ(8.0f, GetLODGroupManager().GetRecord(group.GetLODGroupIndex()).thresholds[0]);
}

TEST_F(LODGroupTest, ABillboardAsTheLastLevelAlonePullsTheTreeFadeOneLevelEarlier)
{
    // Tree fading starts at the last level, or at the one before it when the last is a lone billboard.
    MeshRenderer& first = MakeRenderer("Trunk");
    MeshRenderer& second = MakeRenderer("Crown");
    MeshRenderer& meshLast = MakeRenderer("Far mesh");
    GameObject& holder = NewGameObject("Far billboard");
    m_Objects.push_back(&holder);
    BillboardRenderer& billboardLast = AddComponent<BillboardRenderer>(holder);
    GetRendererScene().ApplyPendingChanges();
    struct Case
    {
        const char* name;
        Renderer* last;
        bool secondFades;
    };
    const Case cases[] = {{"billboard", &billboardLast, true}, {"mesh", &meshLast, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LODGroup& group = MakeGroup(c.name, {{&first}, {&second}, {c.last}}, {0.5f, 0.25f, 0.1f});
        group.SetFadeMode(kLODFadeSpeedTree);
        group.RefreshInManager();
        const LODGroupRecord& record = GetLODGroupManager().GetRecord(group.GetLODGroupIndex());
        // Levels before the first fading one carry -0.0.
        EXPECT_TRUE(std::signbit(record.fadeParameters[0]));
        EXPECT_EQ(!c.secondFades, std::signbit(record.fadeParameters[1]));
        EXPECT_FALSE(std::signbit(record.fadeParameters[2]));
        group.SetLODs({});
    }
}
} // namespace
