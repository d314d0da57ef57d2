// The occlusion classes: portals matched to their gates when the renderer scene binds the data, and what
// activation, closing and unbinding do to them; the renderer scene's binding of static renderers and gate
// states; the settings' legacy data and shared data; the data asset's scenes, reloads and destruction while
// bound; and the occlusion area's defaults and stored form.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionCullingData.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"
#include "Tests/Support/TomeBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Builds occlusion data, settings and portals in memory and has the global renderer scene bind
// them, then looks at the scene's gate states and static nodes. Data goes in through NewData, and
// NewSettings makes it current by putting the settings in the manager slot. The scene picks this
// up in ApplyPendingChanges, so a test calls that before it inspects a new binding. Unbinding, by
// contrast, shows at once when the data is reloaded or destroyed. The manager slot and the scene
// outlive a test, so TearDown restores the one and flushes the other.
class OcclusionCullingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_PreviousSettings = GetManagerBySlot(ManagerContext::kOcclusionCullingSettings);
        m_Guid.data[0] = 0xABCD;
    }
    void TearDown() override
    {
        // The slot gets its former object back before the test's settings are destroyed, so it
        // never points at a destroyed one.
        SetManagerInSlot(ManagerContext::kOcclusionCullingSettings, m_PreviousSettings);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        // The helpers insert at the front, so the newest object goes first: settings are destroyed
        // before the data they refer to.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        // Flushes what the destruction left pending, so the next test doesn't start with it.
        GetRendererScene().ApplyPendingChanges();
        EngineTest::TearDown();
    }
    OcclusionCullingData& NewData(const std::vector<uint8_t>& tome)
    {
        OcclusionCullingData* data = CreateObjectFromCode<OcclusionCullingData>();
        m_Objects.insert(m_Objects.begin(), data);
        data->LoadTome(tome.data(), tome.size());
        OcclusionScene scene;
        // The record claims doorroom's renderer count whatever the tome holds, which matters for
        // the tome without gates further down.
        scene.sizeRenderers = doorroom::kStaticRendererCount;
        scene.sizePortals = 1;
        scene.scene = m_Guid;
        data->GetScenes().push_back(scene);
        return *data;
    }
    // The current settings, listing the portals.
    OcclusionCullingSettings& NewSettings(OcclusionCullingData& data, const std::vector<OcclusionPortal*>& portals)
    {
        OcclusionCullingSettings* settings = CreateObjectFromCode<OcclusionCullingSettings>();
        m_Objects.insert(m_Objects.begin(), settings);
        // The same GUID is in the data's scene record, which is how the settings' scene is matched
        // to its record.
        settings->SetSceneGUID(m_Guid);
        settings->SetOcclusionCullingData(&data);
        for (OcclusionPortal* portal : portals)
            settings->GetPortals().push_back(PPtr<OcclusionPortal>(portal));
        // Done last, so the settings become current with their data and portals already in place.
        // A second call replaces the current settings, and the earlier ones stay in m_Objects
        // until TearDown.
        SetManagerInSlot(ManagerContext::kOcclusionCullingSettings, settings);
        return *settings;
    }
    OcclusionPortal& NewPortal(bool active, bool open)
    {
        // The object gets its active state before the portal is added, so an inactive portal never
        // enters the portal list.
        GameObject& go = NewGameObject("Door", active);
        m_GameObjects.push_back(&go);
        OcclusionPortal& portal = AddComponent<OcclusionPortal>(go);
        portal.SetOpen(open);
        return portal;
    }

    GUID m_Guid;
    Object* m_PreviousSettings = nullptr;
    std::vector<GameObject*> m_GameObjects;
    // A test that destroys one of these itself must also erase it here, or TearDown would destroy
    // it twice.
    std::vector<Object*> m_Objects;
};

TEST_F(OcclusionCullingTest, PortalsTakeTheirGatesWhenTheDataIsBound)
{
    struct Case
    {
        const char* name;
        bool active;
        bool open;
        // The portal's index is the index of its gate in the tome; -1 means it has none.
        int32_t index;
        bool gateOpen;
    };
    const Case cases[] = {
        {"closed", true, false, doorroom::kDoorGate, false},
        {"open", true, true, doorroom::kDoorGate, true},
        // Not listed at load: no index, and the gate stays open.
        {"inactive at load", false, false, -1, true},
    };
    for (const Case& c : cases)
    {
        OcclusionPortal& portal = NewPortal(c.active, c.open);
        // List membership follows the active state alone and is settled before any data exists.
        EXPECT_EQ(c.active, portal.IsInPortalList()) << c.name;
        NewSettings(NewData(doorroom::Builder().Build()), {&portal});
        RendererScene& scene = GetRendererScene();
        scene.ApplyPendingChanges();
        // The inactive portal gets a buffer too: being listed in the settings is enough, even
        // though it takes no gate.
        ASSERT_NE(nullptr, scene.GetGateStates()) << c.name;
        EXPECT_EQ(c.index, portal.GetPortalIndex()) << c.name;
        EXPECT_EQ(c.gateOpen, umbra::IsGateOpen(scene.GetGateStates(), doorroom::kDoorGate)) << c.name;
        // Three placeholders stand for the renderers that are not there.
        EXPECT_EQ(size_t(doorroom::kStaticRendererCount), scene.GetStaticNodeCount()) << c.name;
        // Unbinding takes back the portal's index and the placeholder nodes, so the next case
        // binds from an empty scene.
        scene.UnbindOcclusionData();
        EXPECT_EQ(-1, portal.GetPortalIndex()) << c.name;
        EXPECT_EQ(0u, scene.GetStaticNodeCount()) << c.name;
    }
}

TEST_F(OcclusionCullingTest, ClosingAndDeactivatingAPortalWriteItsGate)
{
    OcclusionPortal& portal = NewPortal(true, true);
    NewSettings(NewData(doorroom::Builder().Build()), {&portal});
    RendererScene& scene = GetRendererScene();
    scene.ApplyPendingChanges();
    ASSERT_NE(nullptr, scene.GetGateStates());
    // With the data bound, the change goes straight to the gate buffer; no ApplyPendingChanges is
    // needed in between.
    portal.SetOpen(false);
    EXPECT_FALSE(umbra::IsGateOpen(scene.GetGateStates(), doorroom::kDoorGate));
    // Deactivating the closed portal opens its gate and takes it off the list.
    portal.GetGameObjectPtr()->SetActive(false);
    EXPECT_TRUE(umbra::IsGateOpen(scene.GetGateStates(), doorroom::kDoorGate));
    EXPECT_FALSE(portal.IsInPortalList());
    // Deactivation resets the portal's own state as well as the gate: it was closed by
    // SetOpen(false) above and now reports open.
    EXPECT_TRUE(portal.IsOpen());
}

TEST_F(OcclusionCullingTest, NoGateStateBufferWithoutGatesOrPortals)
{
    OcclusionPortal& portal = NewPortal(true, false);
    TomeBuilder withoutGates;
    withoutGates.AddCell({-10, -10, -10}, {10, 10, 10});
    withoutGates.AddObject(0, {-1, -1, -1}, {1, 1, 1}, 0);
    NewSettings(NewData(withoutGates.Build()), {&portal});
    RendererScene& scene = GetRendererScene();
    scene.ApplyPendingChanges();
    // One node for the tome's one object, although the scene record claims more: the tome decides
    // the count.
    EXPECT_EQ(1u, scene.GetStaticNodeCount());
    EXPECT_EQ(nullptr, scene.GetGateStates());
    EXPECT_EQ(-1, portal.GetPortalIndex());
    // Gates but no portal listed: no buffer either.
    NewSettings(NewData(doorroom::Builder().Build()), {});
    // The new settings replace the bound ones without an explicit unbind.
    scene.ApplyPendingChanges();
    EXPECT_EQ(size_t(doorroom::kStaticRendererCount), scene.GetStaticNodeCount());
    EXPECT_EQ(nullptr, scene.GetGateStates());
}

TEST_F(OcclusionCullingTest, DestroyingBoundDataUnbindsTheSceneAndReloadingReplacesTheTome)
{
    OcclusionCullingData& data = NewData(doorroom::Builder().Build());
    NewSettings(data, {});
    RendererScene& scene = GetRendererScene();
    scene.ApplyPendingChanges();
    ASSERT_EQ(data.GetTome(), scene.GetOcclusionData());

    // Written and read back: the tome's own bytes make an equal tome.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(data, bytes, kNoTransferInstructionFlags);
    OcclusionCullingData* copy = CreateObjectFromCode<OcclusionCullingData>();
    m_Objects.insert(m_Objects.begin(), copy);
    ReadObjectFromVector(*copy, bytes, kNoTransferInstructionFlags);
    ASSERT_NE(nullptr, copy->GetTome());
    EXPECT_EQ(data.GetTome()->size, copy->GetTome()->size);
    EXPECT_EQ(0, std::memcmp(data.GetTome()->data, copy->GetTome()->data, data.GetTome()->size));
    ASSERT_EQ(1u, copy->GetScenes().size());
    EXPECT_EQ(m_Guid, copy->GetScenes()[0].scene);

    // Loading again drops the bound tome first.
    const std::vector<uint8_t> tome = doorroom::Builder().Build();
    // The scene holds a pointer to this data's tome, so it is unbound within the call. Binding the
    // new tome waits for the next ApplyPendingChanges.
    data.LoadTome(tome.data(), tome.size());
    EXPECT_EQ(nullptr, scene.GetOcclusionData());
    scene.ApplyPendingChanges();
    ASSERT_EQ(data.GetTome(), scene.GetOcclusionData());
    // Destruction unbinds at once too, taking the static nodes along.
    DestroyObjectHighLevel(&data);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &data));
    EXPECT_EQ(nullptr, scene.GetOcclusionData());
    EXPECT_EQ(0u, scene.GetStaticNodeCount());
    // The settings object is still alive and current, but its reference no longer leads to any
    // data.
    EXPECT_FALSE(GetOcclusionCullingSettingsPtr()->HasOcclusionData());
}

TEST_F(OcclusionCullingTest, ScenesAreFoundByTheirWholeGUIDTheFirstRecordWinning)
{
    OcclusionCullingData& data = NewData(doorroom::Builder().Build());
    OcclusionScene second;
    second.scene = m_Guid;
    second.sizeRenderers = 4;
    data.GetScenes().push_back(second);
    EXPECT_EQ(&data.GetScenes()[0], data.FindScene(m_Guid));
    GUID other = m_Guid;
    // Differs from the stored GUID in one word, so a comparison of the first word alone would
    // wrongly find a scene.
    other.data[3] = 1;
    EXPECT_EQ(nullptr, data.FindScene(other));
    // The sum runs over the records, duplicates included, even though FindScene never returns the
    // second.
    EXPECT_EQ(doorroom::kStaticRendererCount + 4, data.GetStaticRendererCount());
}

// Settings as version 1 stored them, with the visibility bytes they kept then.
struct StoredOcclusionSettingsVersion1
{
    GUID scene;
    dynamic_array<uint8_t> pvs{kMemTempAlloc};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the stored data as version 1, so the current settings class reads it as old data.
        // The field names below are the stored ones.
        transfer.SetVersion(1);
        transfer.Transfer(scene, "m_SceneGUID");
        transfer.Transfer(pvs, "m_PVSData");
    }
};

TEST_F(OcclusionCullingTest, OldSettingsWithVisibilityBytesAskForARebakeOncePerLoad)
{
    OcclusionCullingSettings* settings = CreateObjectFromCode<OcclusionCullingSettings>();
    m_Objects.push_back(settings);
    StoredOcclusionSettingsVersion1 stored;
    stored.scene = m_Guid;
    LogCapture log;
    // The visibility bytes are still empty here, so an old version by itself asks for nothing.
    ReadFromStoredLayout(stored, *settings, "OcclusionCullingSettings");
    EXPECT_EQ(0, log.Count("Occlusion culling data is out of date. Please rebake"));
    EXPECT_EQ(m_Guid, settings->GetSceneGUID());
    stored.pvs.push_back(7);
    // The log keeps counting across loads, so one message per load gives 1, then 2.
    for (int load = 1; load <= 2; ++load)
    {
        ReadFromStoredLayout(stored, *settings, "OcclusionCullingSettings");
        EXPECT_EQ(load, log.Count("Occlusion culling data is out of date. Please rebake"));
    }
}

TEST_F(OcclusionCullingTest, AnAreaStartsAsAUnitViewVolumeAndKeepsItsFields)
{
    GameObject& go = NewGameObject("Area");
    m_GameObjects.push_back(&go);
    OcclusionArea& area = AddComponent<OcclusionArea>(go);
    EXPECT_EQ(Vector3f(1, 1, 1), area.GetSize());
    EXPECT_EQ(Vector3f(0, 0, 0), area.GetCenter());
    EXPECT_TRUE(area.IsViewVolume());

    area.SetSize(Vector3f(2, 3, 4));
    area.SetCenter(Vector3f(-1, 0.5f, 9));
    area.SetViewVolume(false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(area, bytes, kNoTransferInstructionFlags);
    // A fresh component holds the defaults checked above, and the values set differ from all of
    // them, so a field that wasn't read back would show.
    OcclusionArea& copy = AddComponent<OcclusionArea>(go);
    ReadObjectFromVector(copy, bytes, kNoTransferInstructionFlags);
    EXPECT_EQ(Vector3f(2, 3, 4), copy.GetSize());
    EXPECT_EQ(Vector3f(-1, 0.5f, 9), copy.GetCenter());
    EXPECT_FALSE(copy.IsViewVolume());
    // The bool is padded to a whole word after the component's own fields.
    EXPECT_EQ(0u, bytes.size() % 4);
}
} // namespace
