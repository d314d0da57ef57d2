// The tree wind manager: shared and private winds, their release, one advance per frame, the wind sheets,
// and the winds moving from the player loop's wind update.

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/InjectedClockTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Only x and z differ between calls, so two calls with the same arguments ask for the wind at the
// same place.
AABB TreeBox(float x, float z)
{
    return AABB(Vector3f(x, 1.0f, z), Vector3f(0.5f, 1.0f, 0.5f));
}

// Reads one vector of a sheet by name. A missing property gives (-1, -1, -1, -1), so a check
// against zero fails when the property is absent instead of passing by chance.
Vector4f SheetVector(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t index = sheet.FindPropertyIndex(GetPropertyID(name), kShaderPropVector);
    Vector4f value(-1.0f, -1.0f, -1.0f, -1.0f);
    if (index >= 0)
        sheet.GetVector(index, value.GetPtr());
    return value;
}

// The tests drive m_Manager, an instance of their own, by hand. Only the player loop test uses the
// manager that GetSpeedTreeWindManager returns.
class SpeedTreeWindManagerTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Zones and asset go before the base class tears the engine down. m_Manager is a member of
        // the fixture, so it still exists at this point.
        for (GameObject* object : m_Objects)
            DestroyGameObject(*object);
        if (m_Asset != nullptr)
            DestroyObjectHighLevel(m_Asset);
        EngineTest::TearDown();
    }
    // The tests use mode 0 for directional wind and mode 1 for spherical wind. The pulse magnitude
    // is set to zero so that no pulse varies the strength over time.
    WindZone& NewZone(int mode, const Vector3f& position)
    {
        GameObject& object = NewGameObject("Wind");
        object.QueryComponent<Transform>()->SetPosition(position);
        WindZone& zone = AddComponent<WindZone>(object);
        zone.SetMode(mode);
        zone.SetWindPulseMagnitude(0.0f);
        m_Objects.push_back(&object);
        return zone;
    }
    // A model whose clocks all run at speed 1, registered with this manager.
    SpeedTreeWindAsset& NewAsset()
    {
        // m_Asset holds a single asset and TearDown destroys only that one, so a test calls this
        // at most once.
        m_Asset = CreateObjectFromCode<SpeedTreeWindAsset>();
        // With 1 in every entry the clock speed does not depend on the wind strength: an advance
        // of 0.5 adds 0.5 to each clock.
        for (auto& row : m_Asset->GetWind().m_Params.m_Oscillation)
            for (float& speed : row)
                speed = 1.0f;
        // Creating an asset registers its wind with the global manager, as the player loop test
        // asserts. The fixture's own manager has to be told separately.
        m_Manager.RegisterWind(m_Asset->GetWind());
        return *m_Asset;
    }

    SpeedTreeWindManager m_Manager;
    SpeedTreeWindAsset* m_Asset = nullptr;
    std::vector<GameObject*> m_Objects;
};

TEST_F(SpeedTreeWindManagerTest, InDirectionalWindEveryTreeOfAModelSharesOneWind)
{
    NewZone(0, Vector3f(0.0f, 0.0f, 0.0f));
    SpeedTreeWindAsset& asset = NewAsset();
    SpeedTreeLocalWindState states[3];
    // Null means that the tree has no private wind. The manager writes this pointer through the
    // address it is given.
    SpeedTreeLocalWind* locals[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // The boxes stand at x = 0, 10 and 20, each with its own state, yet all three calls must
        // return the address of the asset's own wind.
        EXPECT_EQ(&asset.GetWind(), m_Manager.GetWindValues(states[i], &locals[i], TreeBox(10.0f * i, 0.0f), &asset));
        EXPECT_EQ(nullptr, locals[i]);
    }
    EXPECT_EQ(0u, m_Manager.GetLocalWindCount());
    // Registering the same wind a second time must not add a second entry.
    m_Manager.RegisterWind(asset.GetWind());
    EXPECT_EQ(1u, m_Manager.GetRegisteredCount());
}

TEST_F(SpeedTreeWindManagerTest, ATreeInSphericalWindGetsAPrivateCopyUntilItHasEasedBack)
{
    NewZone(0, Vector3f(0.0f, 0.0f, 0.0f));
    SpeedTreeWindAsset& asset = NewAsset();
    SpeedTreeLocalWindState state;
    SpeedTreeLocalWind* local = nullptr;
    float time = 0.0f;
    // Four frames of 0.25 bring the time to 1. In each frame the tree asks first and the manager
    // advances afterwards.
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Manager.GetWindValues(state, &local, TreeBox(100.0f, 0.0f), &asset);
        m_Manager.Update(time += 0.25f);
    }
    const SpeedTreeWind& shared = asset.GetWind();
    // The shared clock must have moved by now, or the clock comparisons further down would only
    // compare zero with zero.
    ASSERT_GT(shared.GetClock(0), 0.0f);

    // The zone is 3 units behind the tree on z, so the tree, which has been asking for its wind
    // all along, now stands in spherical wind.
    WindZone& spherical = NewZone(1, Vector3f(0.0f, 0.0f, -3.0f));
    SpeedTreeWind* wind = m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset);
    ASSERT_NE(nullptr, local);
    // The returned wind is the one inside the local wind, not another object, so it must not be
    // used once the local wind is released.
    EXPECT_EQ(&local->wind, wind);
    EXPECT_EQ(1u, m_Manager.GetLocalWindCount());
    // The copy starts where the shared wind stands, so the tree's motion does not jump.
    EXPECT_EQ(0, std::memcmp(shared.GetShaderTable(), wind->GetShaderTable(),
                             sizeof(Vector4f) * kSpeedTreeWindShaderValues));
    EXPECT_EQ(shared.GetLastTime(), wind->GetLastTime());
    for (int m = 0; m < kSpeedTreeWindClocks; ++m)
        EXPECT_EQ(shared.GetClock(m), wind->GetClock(m));
    EXPECT_EQ(shared.GetCurrentDirection().z, wind->GetCurrentDirection().z);
    // Only the target differs at first. The current values still equal the shared ones, and the
    // later advances ease the copy toward the target.
    EXPECT_GT(wind->GetTargetStrength(), shared.GetTargetStrength());
    m_Manager.Update(time += 0.25f);

    // Out of the zone: the copy eases back to the directional wind, then goes back to the pool.
    spherical.SetEnabled(false);
    int frames = 0;
    // GetWindValues sets local back to null when it releases the copy, which ends the loop. The
    // limit of 200 frames keeps a copy that is never released from hanging the test.
    while (local != nullptr && frames < 200)
    {
        m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset);
        m_Manager.Update(time += 0.25f);
        ++frames;
    }
    EXPECT_EQ(nullptr, local);
    // More than four frames of 0.25 means that the copy took over one unit of time to ease back.
    // An immediate release would end the loop after one frame.
    EXPECT_GT(frames, 4);
    EXPECT_EQ(0u, m_Manager.GetLocalWindCount());
    // After the release the same state can be used again and gets the shared wind.
    EXPECT_EQ(&asset.GetWind(), m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset));
}

TEST_F(SpeedTreeWindManagerTest, AStateAdvancesOncePerManagerTime)
{
    NewZone(0, Vector3f(0.0f, 0.0f, 0.0f));
    SpeedTreeWindAsset& asset = NewAsset();
    SpeedTreeLocalWindState state;
    SpeedTreeLocalWind* local = nullptr;
    // This request comes before any update, so the clocks are still at zero and nothing is added
    // to the state's times.
    m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset);
    m_Manager.Update(1.0f);
    m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset);
    m_Manager.Update(1.5f);
    m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset);
    const float once = state.times[0];
    // The increments of the advances to 1 and to 1.5.
    EXPECT_FLOAT_EQ(1.5f, once);
    // A second request at manager time 1.5 must add nothing. Adding the last increment of 0.5
    // again would give 2.
    m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset);
    EXPECT_EQ(once, state.times[0]);
    EXPECT_EQ(1.5f, state.lastUpdateTime);

    // No wind for an unknown model outside spherical wind: the state is reset.
    SpeedTreeWindAsset* unknown = CreateObjectFromCode<SpeedTreeWindAsset>();
    // This asset was never registered with m_Manager, and no spherical zone is there to call for a
    // private copy, so there is no wind to return.
    EXPECT_EQ(nullptr, m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), unknown));
    EXPECT_EQ(0.0f, state.times[0]);
    EXPECT_EQ(0.0f, state.lastUpdateTime);
    // The fixture does not track this second asset, so the test destroys it itself.
    DestroyObjectHighLevel(unknown);
}

TEST_F(SpeedTreeWindManagerTest, AStillWindWithoutDirectionalWindKeepsItsClocks)
{
    SpeedTreeWindAsset& asset = NewAsset();
    SpeedTreeLocalWindState state;
    SpeedTreeLocalWind* local = nullptr;
    for (float time : {1.0f, 2.0f, 3.0f})
    {
        // Even without any zone a registered wind is returned rather than null.
        EXPECT_EQ(&asset.GetWind(), m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset));
        m_Manager.Update(time);
    }
    // Three updates pass without moving the clock, while the last time still follows the manager
    // to 3. A wind that starts later therefore measures its first step from 3, not from 0.
    EXPECT_EQ(0.0f, asset.GetWind().GetClock(0));
    EXPECT_EQ(3.0, asset.GetWind().GetLastTime());
    // Registration advanced it switched off.
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 1.0f, 1.0f), asset.GetWind().GetShaderTable()[1]);
}

TEST_F(SpeedTreeWindManagerTest, WindSheetsTakeTheTableAndTheTreesTimes)
{
    NewZone(0, Vector3f(0.0f, 0.0f, 0.0f));
    SpeedTreeWindAsset& asset = NewAsset();
    SpeedTreeLocalWindState state;
    SpeedTreeLocalWind* local = nullptr;
    SpeedTreeWind* wind = nullptr;
    for (float time : {1.0f, 2.0f, 3.0f})
    {
        wind = m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset);
        m_Manager.Update(time);
    }
    wind = m_Manager.GetWindValues(state, &local, TreeBox(0.0f, 0.0f), &asset);
    ASSERT_NE(nullptr, wind);
    // At speed 1 the clocks reach at most 3 by now, so 7 and 9 can only come from the tree's
    // state. This shows which values of the sheet are taken from the tree and not from the shared
    // table.
    state.times[0] = 7.0f;
    state.times[9] = 9.0f;

    ShaderPropertySheet mesh(kMemTerrain);
    // Preparing adds the properties that filling then writes, so it has to come first. A mesh
    // sheet gets sixteen, a billboard sheet four.
    SpeedTreeWindManager::PrepareWindSheet(mesh, false);
    EXPECT_EQ(16, mesh.GetPropertyCount());
    m_Manager.FillWindSheet(mesh, false, wind, state);
    EXPECT_EQ(wind->GetShaderTable()[0], SheetVector(mesh, "_ST_WindVector"));
    // The x components carry the tree's own times: times[0] goes to the global vector and times[9]
    // to the frond ripple.
    EXPECT_EQ(7.0f, SheetVector(mesh, "_ST_WindGlobal").x);
    EXPECT_EQ(9.0f, SheetVector(mesh, "_ST_WindFrondRipple").x);
    EXPECT_EQ(mesh.ComputeHash(), mesh.GetHash());

    ShaderPropertySheet billboard(kMemTerrain);
    SpeedTreeWindManager::PrepareWindSheet(billboard, true);
    EXPECT_EQ(4, billboard.GetPropertyCount());
    m_Manager.FillWindSheet(billboard, true, wind, state);
    // The table has a running time in this place, but filling a billboard sheet leaves it at zero.
    // The time is written separately by SetBillboardWindTime.
    EXPECT_NE(0.0f, wind->GetShaderTable()[1].x);
    EXPECT_EQ(0.0f, SheetVector(billboard, "_ST_WindGlobal").x);
    // The destination comes first. The mesh sheet holds 7 as its global time, and the copy must
    // not bring it along.
    SpeedTreeWindManager::CopyBillboardWindValues(billboard, mesh);
    EXPECT_EQ(0.0f, SheetVector(billboard, "_ST_WindGlobal").x);
    EXPECT_EQ(SheetVector(mesh, "_ST_WindVector"), SheetVector(billboard, "_ST_WindVector"));
    SpeedTreeWindManager::SetBillboardWindTime(billboard, state);
    EXPECT_EQ(7.0f, SheetVector(billboard, "_ST_WindGlobal").x);

    // Without a wind the sheet is zeroed, and an empty sheet is left as it is.
    m_Manager.FillWindSheet(mesh, false, nullptr, state);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), SheetVector(mesh, "_ST_WindVector"));
    ShaderPropertySheet empty(kMemTerrain);
    SpeedTreeWindManager::PrepareWindSheet(empty, false);
    // Nothing has filled this sheet, so its hash is computed here before it is compared. Equal
    // hashes show that the cleared mesh sheet kept none of its old values, such as the 7 and the
    // 9.
    empty.ComputeHash();
    EXPECT_EQ(empty.GetHash(), mesh.GetHash());
}

// A plain function, so that its address can go into the callback table.
void UpdateTime()
{
    GetTimeManager().Update();
}

// The player loop with only the time update and the wind update, on the injected clock.
TEST_F(SpeedTreeWindManagerTest, ThePlayerLoopTurnsARegisteredWindTowardTheZone)
{
    // The wind update system drives the global manager, so m_Manager plays no part in this test.
    SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
    ASSERT_NE(nullptr, manager);
    PlayerLoopCallbacks saved;
    std::memcpy(&saved, &GetPlayerLoopCallbacks(), sizeof(saved));
    // Checked while the callback table is still untouched, so a failure here leaves the player
    // loop as it was.
    ASSERT_NE(nullptr, saved.systems[kPlayerLoop_PreUpdate_WindUpdate]);
    // The loop is cleaned up before each change of the callback table, here and again before the
    // saved table is put back.
    CleanupPlayerLoop();
    std::memset(&GetPlayerLoopCallbacks(), 0, sizeof(PlayerLoopCallbacks));
    // The time system belongs to the initialization phase and the wind update to the later
    // pre-update phase, so the wind sees the time of the current frame.
    GetPlayerLoopCallbacks().systems[kPlayerLoop_Initialization_PlayerUpdateTime] = &UpdateTime;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_WindUpdate] = saved.systems[kPlayerLoop_PreUpdate_WindUpdate];
    InjectedClockTime clock;
    TimeManager* time = clock.Install();

    NewZone(0, Vector3f(0.0f, 0.0f, 0.0f));
    // NewAsset is not used, because it would also register the wind with m_Manager. Storing the
    // asset in m_Asset still lets TearDown destroy it.
    m_Asset = CreateObjectFromCode<SpeedTreeWindAsset>();
    SpeedTreeWind& wind = m_Asset->GetWind();
    ASSERT_TRUE(manager->IsRegistered(wind));
    PlayerLoop();

    SpeedTreeLocalWindState state;
    SpeedTreeLocalWind* local = nullptr;
    ShaderPropertySheet sheet(kMemTerrain);
    // The direction's z starts above -1, so the first frame passes the comparison below. From then
    // on each frame must exceed the one before.
    float lastZ = -1.0f;
    for (int frame = 0; frame < 10; ++frame)
    {
        // The tree asks during culling; the next frame's wind update advances the wind once.
        SpeedTreeWind* used = manager->GetWindValues(state, &local, TreeBox(0.0f, 0.0f), m_Asset);
        ASSERT_EQ(&wind, used);
        SpeedTreeWindManager::PrepareWindSheet(sheet, false);
        manager->FillWindSheet(sheet, false, used, state);
        InjectedClockTime::Advance(8);
        PlayerLoop();
        // The wind has reached the very time that this frame's time update set, so it was advanced
        // in this frame and after the clock.
        EXPECT_EQ(static_cast<float>(time->GetCurTime()), wind.GetLastTime()) << frame;
        const float z = wind.GetShaderTable()[0].z;
        EXPECT_GT(z, lastZ) << frame;
        lastZ = z;
    }
    // The sheet was last filled before the final loop run, so it holds the direction of the frame
    // before. That one had already begun to turn toward z.
    EXPECT_GT(SheetVector(sheet, "_ST_WindVector").z, 0.0f);
    // Ten short frames do not complete the turn, so the strictly rising values above come from
    // easing and not from a jump.
    EXPECT_LT(lastZ, 1.0f);

    CleanupPlayerLoop();
    clock.Remove();
    std::memcpy(&GetPlayerLoopCallbacks(), &saved, sizeof(saved));
}
} // namespace
