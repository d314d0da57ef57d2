// The tilemap module's script side and the tile callbacks it answers: a new tile's defaults and the record
// its GetTileData fills, the base class's empty answers, the one proxy instance, refreshes without a tilemap,
// and a native tilemap refreshing cells from script tiles (a throwing tile, the colour lock, an animation
// withdrawn, the proxy naming the asking tilemap, the RefreshTile internal call).
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Tilemap/Tilemap.h"
#include "artifacts/iOS/codegenerator/TilemapScriptingClasses.h"

#include "Tarvik/Registration.h"

#include <cstring>
#include <vector>

namespace modulescripts
{
namespace
{
using ZorvaEngine::Tilemaps::ITilemap;
using ZorvaEngine::Tilemaps::TileAnimationData;
using ZorvaEngine::Tilemaps::TileBase;
using ZorvaEngine::Tilemaps::TileData;
using ScriptTile = ZorvaEngine::Tilemaps::Tile;
using ScriptTilemap = ZorvaEngine::Tilemaps::Tilemap;

// A tile whose GetTileData throws.
class ThrowingTile final : public TileBase
{
    TARVIK_CLASS(ThrowingTile, TileBase)

public:
    ThrowingTile() = default;
    // Throws before anything is written to the record, so whatever the cell holds afterwards comes
    // from the native side's handling of the failure. The text "no data" is what the test looks
    // for in the log.
    void GetTileData(ZorvaEngine::Vector3Int, ITilemap*, TileData&) override
    {
        Tarvik::Throw<Tarvik::InvalidOperationException>(Tarvik::String::New("no data"));
    }
};

// A plain tile that also animates while told to, and notes which tilemap the proxy named.
class AnimatedTile final : public ScriptTile
{
    TARVIK_CLASS(AnimatedTile, ScriptTile)

public:
    AnimatedTile() = default;
    bool GetTileAnimationData(ZorvaEngine::Vector3Int, ITilemap* tilemap, TileAnimationData& data) override
    {
        // Noted before the early return, so a refresh that withdraws the animation still records
        // who asked. A null proxy is noted as a null asker.
        m_Asker = tilemap != nullptr ? tilemap->m_Tilemap : nullptr;
        if (!m_Animates)
            return false;
        // Two slots with no sprites put in them: the test checks only that the length and the
        // speed reach the native tilemap.
        data.m_AnimatedSprites = Tarvik::Array<ZorvaEngine::Sprite*>::New(2);
        data.m_AnimationSpeed = 3.0f;
        return true;
    }

    // Switched off by the test between two refreshes of the same cell.
    bool m_Animates = true;
    ScriptTilemap* m_Asker = nullptr;
};
} // namespace
} // namespace modulescripts

// Registers the override under the name "GetTileData", in the test image rather than in an engine
// module.
TARVIK_REGISTER(modulescripts::ThrowingTile, modulescripts::kTestImage, "Tests", "ThrowingTile")
{
    r.Method("GetTileData", &modulescripts::ThrowingTile::GetTileData);
}
TARVIK_REGISTER(modulescripts::AnimatedTile, modulescripts::kTestImage, "Tests", "AnimatedTile")
{
    r.Method("GetTileAnimationData", &modulescripts::AnimatedTile::GetTileAnimationData);
}

namespace modulescripts
{
namespace
{
// Fixture for the tests below. Tiles and the grid object are noted by instance ID as they are made
// and destroyed after each test, so a test need not clean up after a failed check.
class TilemapScriptTest : public ModuleScriptTest
{
protected:
    // The proxy goes first, then the objects, then the class table; the base class's teardown
    // comes last, once nothing made here is left for it to trip over.
    void TearDown() override
    {
        Tilemap::ReleaseTilemapProxy();
        // Kept as IDs and looked up again here, so an object the test has already destroyed
        // resolves to null and is skipped instead of being destroyed twice.
        for (InstanceID id : m_Made)
            if (::Object* made = ::Object::IDToPointer(id))
                DestroyObjectHighLevel(made);
        m_Made.clear();
        // A test can end without the class table having been built, hence the check.
        if (TilemapScriptingClasses::IsBuilt())
            TilemapScriptingClasses::Cleanup();
        ModuleScriptTest::TearDown();
    }
    // Makes a script tile and notes its native half for TearDown. The cached pointer leads from
    // the script object to that native object, and the ID is the native one.
    template <class T> T* NewTile()
    {
        T* tile = ZorvaEngine::ScriptableObject::CreateInstance<T>();
        EXPECT_NE(nullptr, tile);
        m_Made.push_back(static_cast<::Object*>(tile->GetCachedPtr())->GetInstanceID());
        return tile;
    }
    // The native instance ID behind a script object, the form in which a tilemap's asset
    // references are built and in which log entries name their object.
    static InstanceID IDOf(ZorvaEngine::Object* asset)
    {
        return static_cast<::Object*>(asset->GetCachedPtr())->GetInstanceID();
    }

    // A tilemap under a grid, its cell (0, 0, 0) holding the asset with the given colour already applied.
    Tilemap& MakeTilemap(InstanceID asset)
    {
        GameObject& gridObject = NewGameObject("Grid");
        // Only the grid object is noted; the tilemap's object becomes its child and is not listed
        // itself.
        m_Made.push_back(gridObject.GetInstanceID());
        AddComponent<Grid>(gridObject);
        GameObject& go = NewGameObject("Tilemap");
        // Parented before the Tilemap component is added, so the component sits under a grid from
        // the start.
        EXPECT_TRUE(go.GetTransformPtr()->SetParent(gridObject.GetTransformPtr()));
        Tilemap& tilemap = AddComponent<Tilemap>(go);
        // The reference count of 1 stands for the single cell that is about to use this entry.
        tilemap.GetTileAssetArray().push_back(
            TilemapRefCountedData<PPtr<Object>>{1, PPtr<Object>::FromInstanceID(asset)});
        // Written straight into the cell map, so nothing has asked the asset for its data yet:
        // that waits for the test's own RefreshTile. Only the tile index is set; a test that wants
        // a colour, matrix or flags on the cell adds them itself.
        tilemap.GetTiles()[Vector3Int{0, 0, 0}].m_TileIndex = 0;
        return tilemap;
    }

    std::vector<InstanceID> m_Made;
};

// Reads the defaults twice, through the getters and then through GetTileData, so a default that
// never reaches the record shows up as well.
TEST_F(TilemapScriptTest, ANewTileReportsItsDefaultsAndCopiesThem)
{
    ScriptTile* tile = NewTile<ScriptTile>();
    EXPECT_EQ(1.0f, tile->get_color().r);
    EXPECT_EQ(1.0f, tile->get_color().a);
    // One element on the diagonal and one off it stand in for the whole identity matrix.
    EXPECT_EQ(1.0f, tile->get_transform().m00);
    EXPECT_EQ(0.0f, tile->get_transform().m01);
    EXPECT_EQ(1, tile->get_flags());
    EXPECT_EQ(1, tile->get_colliderType());
    EXPECT_EQ(nullptr, tile->get_sprite());
    // Starts zeroed, so each 1 checked below must have been written by GetTileData. The null proxy
    // shows that a plain tile needs no tilemap to answer.
    TileData data{};
    tile->GetTileData(ZorvaEngine::Vector3Int(0, 0, 0), nullptr, data);
    EXPECT_EQ(1.0f, data.m_Color.g);
    EXPECT_EQ(1.0f, data.m_Transform.m33);
    EXPECT_EQ(1, data.m_Flags);
    EXPECT_EQ(1, data.m_ColliderType);
    EXPECT_EQ(nullptr, data.m_GameObject);
}

TEST_F(TilemapScriptTest, TheBaseClassAnswersNothing)
{
    TileBase* tile = NewTile<TileBase>();
    TileData data{};
    // Marker values: if the base class wrote to the record at all, 77 or 0.25 would be likely to
    // go.
    data.m_Flags = 77;
    data.m_Color.b = 0.25f;
    tile->GetTileData(ZorvaEngine::Vector3Int(1, 2, 3), nullptr, data);
    EXPECT_EQ(77, data.m_Flags);
    EXPECT_EQ(0.25f, data.m_Color.b);
    // The copying variant starts from its own record, so with a base class that writes nothing the
    // result has to be zero throughout, which the byte comparison checks.
    const TileData copy = tile->GetTileDataCopy(ZorvaEngine::Vector3Int(1, 2, 3), nullptr);
    const TileData zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &copy, sizeof(TileData)));
    TileAnimationData animation{};
    EXPECT_FALSE(tile->GetTileAnimationData(ZorvaEngine::Vector3Int(0, 0, 0), nullptr, animation));
    EXPECT_FALSE(tile->StartUp(ZorvaEngine::Vector3Int(0, 0, 0), nullptr, nullptr));
}

TEST_F(TilemapScriptTest, CreateInstanceKeepsTheSecondObjectAndRefreshesNeedATilemap)
{
    ITilemap* first = ITilemap::CreateInstance();
    ITilemap* second = ITilemap::CreateInstance();
    EXPECT_NE(first, second);
    // The second call replaces the shared instance instead of handing back the first.
    EXPECT_EQ(second, ITilemap::s_Instance);
    // Neither proxy has been given a tilemap, so the refresh has nothing to reach and raises a
    // script exception. The tile's own RefreshTile raises the same one for a null proxy.
    EXPECT_EQ("System.NullReferenceException",
              RaisedBy([&] { second->RefreshTile(ZorvaEngine::Vector3Int(0, 0, 0)); }).className);
    TileBase* tile = NewTile<TileBase>();
    EXPECT_EQ("System.NullReferenceException",
              RaisedBy([&] { tile->RefreshTile(ZorvaEngine::Vector3Int(0, 0, 0), nullptr); }).className);
    // The static outlives the test, so it is cleared here to keep a proxy without a tilemap from
    // reaching the next one.
    ITilemap::s_Instance = nullptr;
}

TEST_F(TilemapScriptTest, AThrowingTileLeavesItsCellWithoutData)
{
    ThrowingTile* asset = NewTile<ThrowingTile>();
    Tilemap& tilemap = MakeTilemap(IDOf(asset));
    Tile& tile = tilemap.GetTiles()[Vector3Int{0, 0, 0}];
    // The cell gets a colour, a matrix and a flag beforehand, so that the failed refresh has
    // something to release.
    tile.m_TileColorIndex = tilemap.AddColor(ColorRGBAf(1, 0, 0, 1));
    tile.m_TileMatrixIndex = tilemap.AddMatrix(Matrix4x4f::identity);
    tile.m_TileFlags = kTileFlagLockColor;
    // Cleared so that the counts and the loop at the end see only what the refresh logs.
    m_Log->Clear();
    tilemap.RefreshTile(Vector3Int{0, 0, 0});
    EXPECT_EQ(1, m_Log->Count("Error running GetTileData for new Tile"));
    EXPECT_EQ(1, m_Log->Count("no data"));
    // The entries stay in their arrays at index 0 with a count of 0: releasing drops the cell's
    // reference without removing the slot.
    EXPECT_EQ(0u, tilemap.GetTileColorArray()[0].m_RefCount);
    EXPECT_EQ(0u, tilemap.GetTileMatrixArray()[0].m_RefCount);
    EXPECT_EQ(0, tile.m_TileFlags);
    // Both messages must name the tile asset as their object, not the tilemap that asked.
    for (const LogCapture::Entry& entry : m_Log->Entries())
        EXPECT_EQ(IDOf(asset), entry.instanceID) << entry.message;
}

TEST_F(TilemapScriptTest, TheColourLockDecidesWhoseColourARefreshKeeps)
{
    // A cell without a sprite counts as new at every refresh: the asset shows one.
    ::Sprite* sprite = CreateObjectFromCode<::Sprite>();
    m_Made.push_back(sprite->GetInstanceID());
    ScriptTile* asset = NewTile<ScriptTile>();
    asset->set_sprite(ZorvaEngine::FromScriptingObject<ZorvaEngine::Sprite>(ScriptingWrapperFor(sprite)));
    asset->set_color(ZorvaEngine::Color(0, 0, 1, 1));
    // Starts without the lock, so the blue taken by the first refresh is owed to the cell being
    // new.
    asset->set_flags(0);
    Tilemap& tilemap = MakeTilemap(IDOf(asset));
    tilemap.RefreshTile(Vector3Int{0, 0, 0});
    const Tile& tile = tilemap.GetTiles().at(Vector3Int{0, 0, 0});
    // Stops the test before the index is used if the refresh gave the cell no colour.
    ASSERT_LT(tile.m_TileColorIndex, tilemap.GetTileColorArray().size());
    EXPECT_EQ(1.0f, tilemap.GetTileColorArray()[tile.m_TileColorIndex].m_Data.b) << "a new cell takes the colour";
    // The test never sets a collider type, so this 1 is the asset's default carried over.
    EXPECT_EQ(1, tile.m_ColliderType);

    // The asset turns green while the cell stays blue; the next step changes only the flags, so
    // the colour that follows is the lock's doing.
    asset->set_color(ZorvaEngine::Color(0, 1, 0, 1));
    tilemap.RefreshTile(Vector3Int{0, 0, 0});
    EXPECT_EQ(1.0f, tilemap.GetTileColorArray()[tile.m_TileColorIndex].m_Data.b) << "without the lock it stays";
    asset->set_flags(kTileFlagLockColor | kTileFlagAnimationSprite);
    tilemap.RefreshTile(Vector3Int{0, 0, 0});
    EXPECT_EQ(1.0f, tilemap.GetTileColorArray()[tile.m_TileColorIndex].m_Data.g) << "with it the asset's wins";
    EXPECT_EQ(kTileFlagLockColor, tile.m_TileFlags) << "the store's own flag is not taken from an asset";
    // Three refreshes and one change of colour still leave one reference, as one cell uses the
    // colour.
    EXPECT_EQ(1u, tilemap.GetTileColorArray()[tile.m_TileColorIndex].m_RefCount);
}

TEST_F(TilemapScriptTest, AnimationWithdrawnByTheTileGoesSilently)
{
    AnimatedTile* asset = NewTile<AnimatedTile>();
    Tilemap& tilemap = MakeTilemap(IDOf(asset));
    tilemap.RefreshTile(Vector3Int{0, 0, 0});
    ASSERT_EQ(1u, tilemap.GetAnimatedTiles().size());
    EXPECT_EQ(2u, tilemap.GetAnimatedTiles().begin()->second.m_AnimatedSprites.size());
    EXPECT_EQ(3.0f, tilemap.GetAnimatedTiles().begin()->second.m_AnimationSpeed);
    // Both sides are brought to scripting objects and compared by identity, so an equal but
    // separate wrapper would fail.
    EXPECT_EQ(ScriptingWrapperFor(&tilemap), ZorvaEngine::ToScriptingObject(asset->m_Asker))
        << "the proxy named this tilemap";

    asset->m_Animates = false;
    // The same cell and asset again, with only the tile's answer changed to false: the stored
    // entry has to go, not merely stop being updated.
    tilemap.RefreshTile(Vector3Int{0, 0, 0});
    EXPECT_TRUE(tilemap.GetAnimatedTiles().empty());
}

TEST_F(TilemapScriptTest, TheScriptTilemapRefreshesThroughItsInternalCall)
{
    ScriptTile* asset = NewTile<ScriptTile>();
    Tilemap& tilemap = MakeTilemap(IDOf(asset));
    auto* wrapper = ZorvaEngine::FromScriptingObject<ScriptTilemap>(ScriptingWrapperFor(&tilemap));
    ASSERT_NE(nullptr, wrapper);
    wrapper->RefreshTile(ZorvaEngine::Vector3Int(0, 0, 0));
    // The cell began without a colour entry, so having one now shows that the script call reached
    // the native refresh.
    EXPECT_NE(kNoTileEntry, tilemap.GetTiles().at(Vector3Int{0, 0, 0}).m_TileColorIndex);

    // Destroys the native component while the script wrapper is still held; a call through the
    // wrapper must then raise a script exception.
    DestroyObjectHighLevel(&tilemap);
    EXPECT_EQ("System.NullReferenceException",
              RaisedBy([&] { wrapper->RefreshTile(ZorvaEngine::Vector3Int(0, 0, 0)); }).className);
}
} // namespace
} // namespace modulescripts
