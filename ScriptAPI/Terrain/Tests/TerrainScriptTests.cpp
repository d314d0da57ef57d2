// The terrain's script side over real terrains: the ten internal calls and their edge cases, the changed-
// region callbacks reaching every user of a data asset, and the engine's auto-connection of tiles with the
// tile map's errors.

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Terrain/Terrain.h"
#include "ScriptAPI/Terrain/TerrainCallbacks.h"
#include "ScriptAPI/Terrain/TerrainUtility.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "artifacts/iOS/codegenerator/TerrainScriptingClasses.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace terrainscripttest
{
using ScriptTerrain = ZorvaEngine::Terrain;
using ScriptTerrainData = ZorvaEngine::TerrainData;
using ZorvaEngine::Experimental::TerrainAPI::TerrainCallbacks;
using ZorvaEngine::Experimental::TerrainAPI::TerrainUtility;

// Makes native terrains and data through helpers that note them for teardown, and converts between
// native objects and script wrappers. Unqualified Terrain and TerrainData mean the native classes
// here; the script ones carry the prefix Script. Most expectations compare native pointers.
class TerrainScriptTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The script domain is set up on a running engine, so it comes second here and is dropped
        // before the engine in TearDown.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Terrain Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kTerrainModuleImage});
    }
    void TearDown() override
    {
        // The slots are static and would carry their handlers into the next test, so they are
        // emptied before the objects are destroyed.
        TerrainCallbacks::heightmapChanged = nullptr;
        TerrainCallbacks::textureChanged = nullptr;
        // A null entry marks an object that the test itself has already destroyed.
        for (GameObject* go : m_GameObjects)
            if (go != nullptr)
                DestroyGameObject(*go);
        // Data assets go after the terrains that use them.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    // 33 x 33 samples over the size.
    TerrainData& NewData(const Vector3f& size)
    {
        TerrainData* data = TerrainData::CreateFromCode();
        m_Objects.push_back(data);
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetResolution(33);
        // The scale is the step between samples, and 33 samples span 32 steps: a width of 64 gives
        // a step of 2, and get_size answers 64 again. Height has no steps and is taken as it is.
        heightmap.SetScale(Vector3f(size.x / 32.0f, size.y, size.z / 32.0f));
        return *data;
    }
    // A null data gives a bare terrain, which the tests use for the cases without data.
    Terrain& NewTerrain(TerrainData* data, const Vector3f& position, int group = 0, bool autoConnect = true)
    {
        GameObject& go = NewGameObject("Terrain");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        Terrain& terrain = AddComponent<Terrain>(go);
        terrain.m_GroupingID = group;
        terrain.SetAllowAutoConnect(autoConnect);
        terrain.SetTerrainData(PPtr<TerrainData>(data));
        return terrain;
    }
    template <class T> static T* Script(Object* object)
    {
        // The tests compare wrappers by pointer, so asking twice for one object has to give the
        // same wrapper.
        return ZorvaEngine::FromScriptingObject<T>(GetOrCreateScriptingWrapper(object));
    }
    static Terrain* NativeOf(ScriptTerrain* terrain)
    {
        // Null maps to null, so an empty cell can be compared directly; a wrapper whose terrain
        // was destroyed is not null itself.
        return terrain != nullptr ? static_cast<Terrain*>(terrain->GetCachedPtr()) : nullptr;
    }
    static std::vector<Terrain*> Natives(Tarvik::Array<ScriptTerrain*>* array)
    {
        // A null array and an empty one both end as an empty vector, so a test that cares about
        // the difference has to check the pointer first.
        std::vector<Terrain*> out;
        for (int32_t i = 0; array != nullptr && i < array->Length(); ++i)
            out.push_back(NativeOf((*array)[i]));
        return out;
    }
    static std::vector<Terrain*> Neighbours(const Terrain& t)
    {
        // The same order as the arguments of SetNeighbors, so expected lists read like the call.
        return {t.GetLeftNeighbor(), t.GetTopNeighbor(), t.GetRightNeighbor(), t.GetBottomNeighbor()};
    }
    // Gives the class name of the script exception that the body raised. Exceptions of other types
    // are not caught and leave the helper.
    template <class Body> static std::string Raised(Body body)
    {
        try
        {
            body();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->Name();
        }
        return "";
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// The steps build on each other: terrains made for the users check serve again for the active
// list, the neighbours and the destroyed instance. The expected lists therefore depend on the
// order in which the terrains are made.
TEST_F(TerrainScriptTest, TheInternalCallsAnswerForTerrainsAndTheirDataAndRaiseForADestroyedOne)
{
    // The boundary table by index; outside 0 ... 7, compared unsigned, 0.
    const std::vector<std::pair<int32_t, int32_t>> bounds = {{0, 34816}, {1, 8},  {2, 1000}, {3, 10000}, {4, 16},
                                                             {5, 2048},  {6, 16}, {7, 2048}, {8, 0},     {-1, 0}};
    // The cast can carry 8 and -1 although no enumerator has these values, because the enum has a
    // fixed underlying type.
    for (const auto& [type, value] : bounds)
        EXPECT_EQ(value, ScriptTerrainData::GetBoundaryValue(ScriptTerrainData::BoundaryValueType(type))) << type;

    // A data asset made by a script: 33 x 33 samples, its class-wide bounds read before it was made.
    auto* made = Tarvik::New<ScriptTerrainData>();
    // An assertion and not an expectation, since the next lines use the native object.
    ASSERT_NE(nullptr, made->GetCachedPtr());
    // Noted by hand, because this data was not made through NewData and teardown would otherwise
    // miss it.
    m_Objects.push_back(static_cast<Object*>(made->GetCachedPtr()));
    EXPECT_EQ(33, static_cast<TerrainData*>(made->GetCachedPtr())->GetHeightmap().GetWidth());
    // Plain field reads: the construction above has already initialized the class, so the fields
    // no longer hold 0.
    EXPECT_EQ(2048, ScriptTerrainData::k_MaximumAlphamapResolution);
    EXPECT_EQ(34816, ScriptTerrainData::k_MaximumResolution);

    // Three different extents, so that a mixed-up axis would show.
    TerrainData& data = NewData(Vector3f(64, 20, 32));
    data.GetSplatDatabase().SetAlphamapResolution(128);
    ScriptTerrainData* scriptData = Script<ScriptTerrainData>(&data);
    const ZorvaEngine::Vector3 size = scriptData->get_size();
    EXPECT_FLOAT_EQ(64.0f, size.x);
    EXPECT_FLOAT_EQ(20.0f, size.y);
    EXPECT_FLOAT_EQ(32.0f, size.z);
    EXPECT_EQ(128.0f, scriptData->GetAlphamapResolutionInternal());

    // Used by nobody: an empty array, not null; then its users in the data's order.
    Tarvik::Array<ScriptTerrain*>* none = scriptData->get_users();
    // Checked before Length is called; Natives would not tell null from empty.
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->Length());
    Terrain& first = NewTerrain(&data, Vector3f(0, 0, 0), 3, false);
    Terrain& second = NewTerrain(&data, Vector3f(64, 0, 0));
    std::vector<Terrain*> users;
    // The expected order is read from the native data instead of being assumed. The cast is
    // dynamic because a user is known here only by its base type.
    for (TerrainDataUser* user : data.GetUsers())
        users.push_back(dynamic_cast<Terrain*>(user));
    EXPECT_EQ(users, Natives(scriptData->get_users()));
    EXPECT_EQ(2u, users.size());

    // A terrain never given data answers null; one with data its data's wrapper.
    Terrain& bare = NewTerrain(nullptr, Vector3f(0, 0, 500));
    EXPECT_EQ(nullptr, Script<ScriptTerrain>(&bare)->get_terrainData());
    EXPECT_EQ(scriptData, Script<ScriptTerrain>(&first)->get_terrainData());
    EXPECT_EQ(3, Script<ScriptTerrain>(&first)->get_groupingID());
    EXPECT_FALSE(Script<ScriptTerrain>(&first)->get_allowAutoConnect());
    EXPECT_TRUE(Script<ScriptTerrain>(&second)->get_allowAutoConnect());
    // The terrain without data is listed as well, so being active does not depend on having data.
    EXPECT_EQ((std::vector<Terrain*>{&first, &second, &bare}), Natives(ScriptTerrain::get_activeTerrains()));

    // Neighbours in the order left, top, right, bottom; a destroyed one passes as none.
    ScriptTerrain* s1 = Script<ScriptTerrain>(&first);
    ScriptTerrain* s2 = Script<ScriptTerrain>(&second);
    ScriptTerrain* s3 = Script<ScriptTerrain>(&bare);
    // The same terrain is passed for two sides and none of them matches the positions: the call
    // stores what it is given.
    s1->SetNeighbors(s2, s3, nullptr, s2);
    EXPECT_EQ((std::vector<Terrain*>{&second, &bare, nullptr, &second}), Neighbours(first));
    // The bare terrain was made last, so its object is at the back. The null put in its place
    // keeps TearDown from destroying it twice.
    DestroyGameObject(*m_GameObjects.back());
    m_GameObjects.back() = nullptr;
    // The wrapper s3 still exists, but its terrain is gone, so left and right become null. Bottom
    // held the second terrain before and must be cleared by the null.
    s1->SetNeighbors(s3, s2, s3, nullptr);
    EXPECT_EQ((std::vector<Terrain*>{nullptr, &second, nullptr, nullptr}), Neighbours(first));
    EXPECT_EQ((std::vector<Terrain*>{&first, &second}), Natives(ScriptTerrain::get_activeTerrains()));

    // The destroyed terrain as the instance: every call raises and changes nothing.
    EXPECT_EQ("NullReferenceException", Raised([&] { s3->get_terrainData(); }));
    EXPECT_EQ("NullReferenceException", Raised([&] { s3->get_groupingID(); }));
    // The arguments are valid here, so it is the instance that causes the exception.
    EXPECT_EQ("NullReferenceException", Raised([&] { s3->SetNeighbors(s1, s1, s1, s1); }));
    TerrainData* gone = TerrainData::CreateFromCode();
    // The wrapper has to be made while the data still lives. The data is not noted for teardown,
    // since it is destroyed right below.
    ScriptTerrainData* goneScript = Script<ScriptTerrainData>(gone);
    DestroyObjectHighLevel(gone);
    EXPECT_EQ("NullReferenceException", Raised([&] { goneScript->get_users(); }));
    EXPECT_EQ("NullReferenceException", Raised([&] { goneScript->get_size(); }));
}

TEST_F(TerrainScriptTest, AChangedRegionReachesTheHandlersOnceForEveryTerrainOfTheData)
{
    TerrainData& data = NewData(Vector3f(100, 50, 100));
    Terrain& a = NewTerrain(&data, Vector3f(0, 0, 0));
    Terrain& b = NewTerrain(&data, Vector3f(100, 0, 0));
    // A third terrain with data of its own must hear nothing; the expected lists with two entries
    // each would show it.
    NewTerrain(&NewData(Vector3f(100, 50, 100)), Vector3f(0, 0, 100));

    // Nothing without handlers, even for a null data.
    Invoke_TerrainCallbacks_InvokeHeightmapChangedCallback(nullptr, RectInt(0, 0, 1, 1), false);

    // Static storage lets the lambdas reach the list without a capture. The pointer outlives the
    // local list it points to, so it is set to null again at the end.
    static std::vector<std::string>* seen = nullptr;
    std::vector<std::string> calls;
    seen = &calls;
    TerrainCallbacks::add_heightmapChanged(
        TerrainCallbacks::HeightsChangedBase::FromLambda<TerrainCallbacks::HeightsChangedHandler>(
            [](ScriptTerrain* terrain, ZorvaEngine::RectInt region, bool synched)
            {
                seen->push_back(std::to_string(terrain->GetInstanceID()) + " " + std::to_string(region.get_x()) +
                                "," + std::to_string(region.get_y()) + "," + std::to_string(region.get_width()) +
                                "," + std::to_string(region.get_height()) + (synched ? " synched" : ""));
            }));
    ScriptingObjectPtr script = GetOrCreateScriptingWrapper(&data);
    // This goes through the native entry point, so the region and the flag cross from native to
    // script. Four different numbers make a swapped member visible.
    Invoke_TerrainCallbacks_InvokeHeightmapChangedCallback(script, RectInt(1, 2, 30, 40), true);
    // One entry per user, in the order in which the two terrains were given the data.
    const std::vector<std::string> expected = {std::to_string(a.GetInstanceID()) + " 1,2,30,40 synched",
                                               std::to_string(b.GetInstanceID()) + " 1,2,30,40 synched"};
    EXPECT_EQ(expected, calls);

    // A null data raises, into the caller's slot.
    ScriptingExceptionPtr exception = nullptr;
    // The handler added above is still in place, which is why this call raises while the same
    // arguments passed quietly at the start.
    Invoke_TerrainCallbacks_InvokeHeightmapChangedCallback(nullptr, RectInt(0, 0, 1, 1), false, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("NullReferenceException", reinterpret_cast<Tarvik::Object*>(exception)->GetClass()->Name());

    // Texels the same way, with the texture's name.
    calls.clear();
    TerrainCallbacks::add_textureChanged(
        TerrainCallbacks::TexelsChangedBase::FromLambda<TerrainCallbacks::TexelsChangedHandler>(
            [](ScriptTerrain* terrain, Tarvik::String* name, ZorvaEngine::RectInt region, bool)
            { seen->push_back(std::to_string(terrain->GetInstanceID()) + " " + name->ToUtf8() + " " +
                              std::to_string(region.get_width())); }));
    RectInt region(0, 0, 7, 7);
    // Called on the script class directly, so the native rectangle is reinterpreted as the script
    // one; both must have the same layout.
    TerrainCallbacks::InvokeTextureChangedCallback(Script<ScriptTerrainData>(&data), Tarvik::String::New("alphamap"),
                                                   *reinterpret_cast<ZorvaEngine::RectInt*>(&region), false);
    EXPECT_EQ((std::vector<std::string>{std::to_string(a.GetInstanceID()) + " alphamap 7",
                                        std::to_string(b.GetInstanceID()) + " alphamap 7"}),
              calls);
    seen = nullptr;
}

TEST_F(TerrainScriptTest, AutoConnectLinksAGridOfTilesPerGroupAndClearsTheTerrainsItLeavesOut)
{
    // A 2 x 2 grid of one group, a lone tile that refuses to connect beside it, and a second group on top
    // of the first, which must never link across.
    TerrainData& data = NewData(Vector3f(100, 50, 100));
    // Tiles are 100 wide, so group 1 fills the cells (0, 0) to (1, 1) and the loner stands at (-1,
    // 0). Group 2 begins at x 200, right beside the second column, so the right sides of that
    // column must stay empty.
    Terrain& origin = NewTerrain(&data, Vector3f(0, 0, 0), 1);
    Terrain& right = NewTerrain(&data, Vector3f(100, 0, 0), 1);
    Terrain& top = NewTerrain(&data, Vector3f(0, 0, 100), 1);
    Terrain& corner = NewTerrain(&data, Vector3f(100, 0, 100), 1);
    Terrain& loner = NewTerrain(&data, Vector3f(-100, 0, 0), 1, false);
    Terrain& other = NewTerrain(&data, Vector3f(200, 0, 0), 2);
    Terrain& otherTop = NewTerrain(&data, Vector3f(200, 0, 100), 2);
    // Links made by hand, to show that a terrain outside every group is still cleared.
    loner.SetNeighbors(&origin, &origin, &origin, &origin);

    Invoke_TerrainUtility_AutoConnect();
    // The loner stands on the left but was filtered out, so that side is null.
    EXPECT_EQ((std::vector<Terrain*>{nullptr, &top, &right, nullptr}), Neighbours(origin));
    EXPECT_EQ((std::vector<Terrain*>{&origin, &corner, nullptr, nullptr}), Neighbours(right));
    EXPECT_EQ((std::vector<Terrain*>{nullptr, nullptr, &corner, &origin}), Neighbours(top));
    EXPECT_EQ((std::vector<Terrain*>{&top, nullptr, nullptr, &right}), Neighbours(corner));
    EXPECT_EQ((std::vector<Terrain*>{nullptr, nullptr, nullptr, nullptr}), Neighbours(loner));
    // Group 2 has a grid of its own that starts at this terrain: otherTop is its cell (0, 1), and
    // the tile of group 1 on its left is in another map.
    EXPECT_EQ((std::vector<Terrain*>{nullptr, &otherTop, nullptr, nullptr}), Neighbours(other));

    TerrainUtility::TerrainTileGroups* groups = TerrainUtility::CollectTerrainGroups(true);
    ASSERT_NE(nullptr, groups);
    EXPECT_EQ(2, groups->Count());
    // The key is the grouping ID, not a position in a list.
    TerrainUtility::TerrainTileMap* grid = (*groups)[1];
    EXPECT_EQ(4, grid->tiles->Count());
    EXPECT_EQ(0, grid->errors);
    // Position (100, 100) over a tile size of 100 gives cell 1 on both axes.
    EXPECT_EQ(&corner, NativeOf(grid->GetTerrain(1, 1)));
    EXPECT_EQ(nullptr, grid->GetTerrain(-1, 0));
    // Without the auto-connect condition the loner is placed too, at cell -1.
    EXPECT_EQ(&loner, NativeOf((*TerrainUtility::CollectTerrainGroups(false))[1]->GetTerrain(-1, 0)));
}

// Each case places a tile of 100 x 100 at the origin and a second one that keeps or breaks the
// rules of size and edge, then compares the error bits and the link.
TEST_F(TerrainScriptTest, TilesThatOverlapDifferInSizeOrMissTheirNeighboursEdgeAreRecordedAndStillConnected)
{
    using Errors = TerrainUtility::TileMapErrors;
    struct Case
    {
        const char* what;
        Vector3f secondPosition;
        Vector3f secondSize;
        int32_t errors;
        bool linked; // the second tile is the first's right neighbour
    };
    // In the third case 130 / 100 is 1.3 and rounds to cell 1, so the tiles are linked, while the
    // edge at 100 misses 130 and the sizes differ. In the fourth case the left edge still meets at
    // 100, so only the size bit is set.
    const Case cases[] = {
        {"meeting", Vector3f(100, 0, 0), Vector3f(100, 50, 100), int32_t(Errors::None), true},
        // 0.5 rounds to the even cell 0: the first tile's cell, the second is left out.
        {"half a tile over", Vector3f(50, 0, 0), Vector3f(100, 50, 100), int32_t(Errors::OverlappingTiles), false},
        {"larger and past the edge", Vector3f(130, 0, 0), Vector3f(200, 50, 200),
         int32_t(Errors::SizeMismatch) | int32_t(Errors::EdgeAlignmentMismatch), true},
        {"larger, edge met", Vector3f(100, 0, 0), Vector3f(200, 50, 100), int32_t(Errors::SizeMismatch), true},
        {"shifted along the edge", Vector3f(100, 0, 10), Vector3f(100, 50, 100),
         int32_t(Errors::EdgeAlignmentMismatch), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Terrain& first = NewTerrain(&NewData(Vector3f(100, 50, 100)), Vector3f(0, 0, 0));
        Terrain& second = NewTerrain(&NewData(c.secondSize), c.secondPosition);
        // Without a filter the group of the first terrain is taken, which is 0 for both.
        // Validation is switched off so that the bits found during placement can be seen alone.
        TerrainUtility::TerrainTileMap* map =
            TerrainUtility::TerrainTileMap::FromTerrain(Script<ScriptTerrain>(&first), nullptr, false);
        ASSERT_NE(nullptr, map);
        // Overlaps and sizes are found as tiles are placed; edges only by validation.
        EXPECT_EQ(c.errors & ~int32_t(Errors::EdgeAlignmentMismatch), map->errors);
        // Validation returns the placement bits together with its own, so the whole expected value
        // is compared.
        EXPECT_EQ(c.errors, int32_t(map->Validate()));
        // This builds maps of its own and does not use the one above, so it shows that errors do
        // not stop the linking.
        Invoke_TerrainUtility_AutoConnect();
        // In the overlapping case the second tile has no cell, so the first one has nobody on its
        // right.
        EXPECT_EQ(c.linked ? &second : nullptr, first.GetRightNeighbor());
        // Terrains left active would join the map of the next case, so they are destroyed within
        // the loop. The list is then emptied, or TearDown would destroy them again; the data
        // assets wait for TearDown.
        for (GameObject* go : m_GameObjects)
            if (go != nullptr)
                DestroyGameObject(*go);
        m_GameObjects.clear();
    }
    // Without an origin, or an origin without data, there is no map.
    Terrain& bare = NewTerrain(nullptr, Vector3f(0, 0, 0));
    EXPECT_EQ(nullptr, TerrainUtility::TerrainTileMap::FromTerrain(nullptr, nullptr, true));
    EXPECT_EQ(nullptr, TerrainUtility::TerrainTileMap::FromTerrain(Script<ScriptTerrain>(&bare), nullptr, true));
}
} // namespace terrainscripttest
