// Tile animation stepped frame by frame on an injected clock (looping, time scale 0, a record that does not
// loop), and the serialized form: the frame flag never kept, the first of two stored keys winning, older files
// without the looping flag, and a fast write read back whole.

#include "Modules/Tilemap/Tests/TilemapTestSupport.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using tilemaptest::Messages;
using tilemaptest::TilemapTest;

// Lies inside the region (0, 0) to (4, 4) that Step makes visible and outside the region (10, 10)
// to (12, 12) used for the hidden case.
const Vector3Int kCell{2, 1, 0};

// Steps one animated cell on a clock that moves when told to, and translates the sprite on show
// back into its animation frame.
class TilemapAnimationTest : public tilemaptest::TilemapClockTest
{
protected:
    // A tilemap whose cell kCell animates three sprites, as loaded while the world plays.
    Tilemap& MakeAnimatedTilemap(bool looping)
    {
        // A test may build a second tilemap; clearing first makes the indices 0 to 2 refer to the
        // sprites of the latest one.
        m_Sprites.clear();
        Tilemap& tilemap = MakeTilemap();
        PlaceTile(tilemap, kCell);
        TileAnimationData& record = tilemap.GetAnimatedTiles()[kCell];
        for (int i = 0; i < 3; ++i)
        {
            m_Sprites.push_back(MakeSprite());
            record.m_AnimatedSprites.push_back(PPtr<Sprite>(m_Sprites.back()));
        }
        record.m_IsLooping = looping;
        // The record was put straight into the map, so the load step and a first update follow to
        // bring the tilemap into its running state. The messages they cause are cleared, and tests
        // count from zero.
        tilemap.AwakeFromLoad(kDidLoadFromDisk);
        tilemap.Update();
        Messages().clear();
        return tilemap;
    }
    // One frame of `fixedSteps` 64ths of a second (at most a third of a second, the longest frame the time manager
    // takes) with the cell visible; the sprite index shown after it (-1
    // for none).
    int Step(Tilemap& tilemap, int fixedSteps)
    {
        // The order matters: the clock moves, the time manager picks up the new time, the visible
        // region is named again because it lasts one frame, and then the tilemap steps.
        InjectedClockTime::Advance(fixedSteps);
        m_Time->Update();
        tilemap.AddAnimationRegion(0, 0, 4, 4);
        tilemap.Update();
        const Tile& tile = tilemap.GetTiles().at(kCell);
        // Without the flag the tile shows its own sprite and the index means nothing; the range
        // test keeps the lookup below inside the array.
        if ((tile.m_TileFlags & kTileFlagAnimationSprite) == 0 ||
            tile.frameSpriteIndex >= tilemap.GetFrameSpriteArray().size())
            return -1;
        const InstanceID shown = tilemap.GetFrameSpriteArray()[tile.frameSpriteIndex].m_Data.GetInstanceID();
        for (size_t i = 0; i < m_Sprites.size(); ++i)
            if (m_Sprites[i]->GetInstanceID() == shown)
                return int(i);
        // A sprite is shown that does not belong to the latest tilemap. No test expects -2, so
        // this makes the comparison fail.
        return -2;
    }

    // A sprite's position here is its animation frame number, which is what Step returns.
    std::vector<Sprite*> m_Sprites;
};

TEST_F(TilemapAnimationTest, ALoopingCellShowsOneFramePerSecond)
{
    Tilemap& tilemap = MakeAnimatedTilemap(true);
    std::vector<int> shown;
    // Quarter seconds for five seconds.
    for (int frame = 0; frame < 20; ++frame)
        shown.push_back(Step(tilemap, 16));
    // At a quarter second per step the n-th entry is the state at n/4 seconds. The 4th is at 1.0 s
    // and shows sprite 1, the 8th at 2.0 s shows sprite 2, the 12th at 3.0 s wraps to sprite 0 and
    // the 20th at 5.0 s shows sprite 2.
    const std::vector<int> expected = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1, 2};
    EXPECT_EQ(expected, shown);
    // A frame that does not change sends nothing; each change one pair.
    EXPECT_EQ(12u, Messages().size());
    EXPECT_EQ(1u, tilemap.GetFrameSpriteArray().size()) << "each frame's sprite takes the entry the last one freed";
}

TEST_F(TilemapAnimationTest, TimeScaleZeroAdvancesNothing)
{
    Tilemap& tilemap = MakeAnimatedTilemap(true);
    EXPECT_EQ(0, Step(tilemap, 16));
    m_Time->SetTimeScale(0.0f);
    // Twelve more steps would be three seconds, a whole cycle, at normal speed.
    for (int frame = 0; frame < 12; ++frame)
        EXPECT_EQ(0, Step(tilemap, 16)) << frame;
    // The time of the one step before the scale became 0. A quarter is exact in binary, so the
    // test for equality is sound.
    EXPECT_EQ(0.25f, tilemap.GetAnimatedTiles().at(kCell).animationTime);
}

TEST_F(TilemapAnimationTest, OnlyVisibleCellsStepAndCatchUpLater)
{
    Tilemap& tilemap = MakeAnimatedTilemap(true);
    // Six steps take the clock to 1.5 s while the cell is out of view.
    for (int frame = 0; frame < 6; ++frame)
    {
        InjectedClockTime::Advance(16);
        m_Time->Update();
        tilemap.AddAnimationRegion(10, 10, 12, 12);
        tilemap.Update();
    }
    EXPECT_TRUE(Messages().empty()) << "the cell lies outside the visible region";
    // The first visible step covers the whole time since load, so 1.75 s gives sprite 1. If the
    // hidden time were lost, the 0.25 s of this step would still show sprite 0.
    EXPECT_EQ(1, Step(tilemap, 16)) << "1.75 s after load";
    // An update for which no region was added must leave none behind.
    tilemap.Update();
    EXPECT_TRUE(tilemap.GetAnimationRegions().empty()) << "regions last one frame";
}

TEST_F(TilemapAnimationTest, ANonLoopingRecordStopsOnItsLastFrameUnlessAStepJumpsPastIt)
{
    Tilemap& tilemap = MakeAnimatedTilemap(false);
    std::vector<int> shown;
    for (int frame = 0; frame < 20; ++frame)
        shown.push_back(Step(tilemap, 16));
    // The same as the looping case up to 2.75 s; at 3.0 s, where that one returns to sprite 0,
    // this one stays on sprite 2.
    const std::vector<int> stops = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(stops, shown);

    // Ten frames a second: 0.0625 s shows frame 0, then 0.3125 s lands past the end of the 0.3 s cycle.
    Tilemap& jumping = MakeAnimatedTilemap(false);
    // At ten frames a second three sprites make a cycle of 0.3 s, so one quarter-second step can
    // leap over the last frame.
    jumping.SetAnimationFrameRate(10);
    EXPECT_EQ(0, Step(jumping, 4));
    EXPECT_EQ(0, Step(jumping, 16));
    // 0.0625 + 0.25 = 0.3125, less one cycle of 0.3 leaves 0.0125, which is again sprite 0. The
    // comparison is approximate because 0.3 has no exact binary form.
    EXPECT_NEAR(0.0125f, jumping.GetAnimatedTiles().at(kCell).animationTime, 1e-5f) << "wrapped by one cycle";
}

TEST_F(TilemapAnimationTest, AnimationDataWithoutSpritesRemovesTheRecordSilently)
{
    Tilemap& tilemap = MakeAnimatedTilemap(true);
    TileAnimationData none;
    tilemap.SetTileAnimationData(kCell, none);
    EXPECT_TRUE(tilemap.GetAnimatedTiles().empty());
    // The removal sends the "pre" message alone; comparing the whole list proves that no "tile"
    // message follows.
    EXPECT_EQ(std::vector<std::string>{"pre 2,1,0 0x40000"}, Messages());

    // The looping flag is left unset on purpose of the check below, which expects a new record to
    // loop by default.
    TileAnimationData two;
    two.m_AnimatedSprites.push_back(PPtr<Sprite>(MakeSprite()));
    two.m_AnimationSpeed = 2.0f;
    two.m_AnimationTimeOffset = 0.5f;
    tilemap.SetTileAnimationData(kCell, two);
    const TileAnimationData& made = tilemap.GetAnimatedTiles().at(kCell);
    EXPECT_TRUE(made.m_IsLooping);
    // A new record starts at its time offset, 0.5, with no frame chosen yet; no update has run
    // since it was set.
    EXPECT_EQ(0.0, made.lastUpdateTime);
    EXPECT_EQ(0.5f, made.animationTime);
    EXPECT_EQ(kNoTileEntry, made.currentFrame);
    EXPECT_EQ("tile 2,1,0 0x40000", Messages().back());
}

// ---- Serialized form

void WriteFast(Tilemap& tilemap, dynamic_array<uint8_t>& bytes)
{
    WriteObjectToVector(tilemap, bytes, kNoTransferInstructionFlags);
}

// Replaces the first stored run of three int32 with another.
bool ReplaceKey(dynamic_array<uint8_t>& bytes, const Vector3Int& from, const Vector3Int& to)
{
    // The search moves byte by byte and assumes no alignment. Adding on the left of the comparison
    // also keeps a buffer shorter than one key from wrapping the unsigned size.
    for (size_t i = 0; i + sizeof(Vector3Int) <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, &from, sizeof(Vector3Int)) == 0)
        {
            std::memcpy(bytes.data() + i, &to, sizeof(Vector3Int));
            return true;
        }
    // Tells the caller that the key was not found, so a test can stop before it reads unchanged
    // bytes.
    return false;
}

TEST_F(TilemapTest, TheFrameFlagIsStoredButNeverKept)
{
    Tilemap& tilemap = MakeTilemap();
    Tile& tile = PlaceTile(tilemap, kCell);
    // Two flags besides the frame flag, so the test also shows that the others survive.
    tile.m_TileFlags = kTileFlagAnimationSprite | kTileFlagLockColor | 0x20;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteFast(tilemap, bytes);
    // Writing changes the object being written: the frame flag is gone from the live tile
    // afterwards.
    EXPECT_EQ(kTileFlagLockColor | 0x20, tile.m_TileFlags) << "the live tile loses the flag";
    // Built from the constants again, because the tile no longer holds the value it had when the
    // write began.
    const int32_t stored = kTileFlagAnimationSprite | kTileFlagLockColor | 0x20;
    bool found = false;
    for (size_t i = 0; i + 4 <= bytes.size() && !found; ++i)
        found = std::memcmp(bytes.data() + i, &stored, 4) == 0;
    EXPECT_TRUE(found) << "the file keeps the flags as they were";

    Tilemap& read = MakeTilemap();
    ReadObjectFromVector(read, bytes, kNoTransferInstructionFlags);
    // The stored flag is dropped on reading as well, so a loaded tile does not claim a frame
    // sprite.
    EXPECT_EQ(kTileFlagLockColor | 0x20, read.GetTiles().at(kCell).m_TileFlags);
}

TEST_F(TilemapTest, OfTwoStoredTilesWithOneKeyTheFirstWins)
{
    Tilemap& tilemap = MakeTilemap();
    // The map holds one tile per key, so the two are made under different keys and the clash is
    // produced in the bytes. The collider types 1 and 2 tell them apart afterwards.
    PlaceTile(tilemap, Vector3Int{100, 7, 0}).m_ColliderType = 1;
    PlaceTile(tilemap, Vector3Int{200, 7, 0}).m_ColliderType = 2;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteFast(tilemap, bytes);
    // Both records now carry the key (100, 7, 0). If the second key were not found, the test would
    // end here.
    ASSERT_TRUE(ReplaceKey(bytes, Vector3Int{200, 7, 0}, Vector3Int{100, 7, 0}));
    Tilemap& read = MakeTilemap();
    ReadObjectFromVector(read, bytes, kNoTransferInstructionFlags);
    ASSERT_EQ(1u, read.GetTiles().size());
    // Type 1 belongs to the record stored first; the later one with the same key is dropped.
    EXPECT_EQ(1, read.GetTiles().begin()->second.m_ColliderType);
}

// An older build's animated cell: no looping flag.
struct OlderAnimatedTile
{
    dynamic_array<PPtr<Sprite>> m_AnimatedSprites{kMemDynamicArray};
    float m_AnimationSpeed = 1.0f;
    float m_AnimationTimeOffset = 0.0f;

    // Answers with the current type's name, so the stored record stands for a TileAnimationData
    // when it is read.
    static const char* GetTypeString() { return "TileAnimationData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The field names have to equal those of the current type, as stored fields are matched to
        // it by name.
        transfer.Transfer(m_AnimatedSprites, "m_AnimatedSprites");
        transfer.Align();
        transfer.Transfer(m_AnimationSpeed, "m_AnimationSpeed");
        transfer.Transfer(m_AnimationTimeOffset, "m_AnimationTimeOffset");
    }
};

// Holds the animated cells and nothing else, so a tilemap read from it finds no other field in the
// stored data.
struct OlderTilemapLayout
{
    std::map<Vector3Int, OlderAnimatedTile, TileKeyLess> m_AnimatedTiles;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AnimatedTiles, "m_AnimatedTiles");
    }
};

TEST_F(TilemapTest, AnOlderFileWithoutTheLoopingFlagLoops)
{
    OlderTilemapLayout older;
    // The speeds differ from the default of 1, so the last check can tell a value that was read
    // from one that was left alone.
    older.m_AnimatedTiles[Vector3Int{0, 0, 0}].m_AnimationSpeed = 2.0f;
    older.m_AnimatedTiles[Vector3Int{1, 0, 0}].m_AnimationSpeed = 3.0f;
    Tilemap& read = MakeTilemap();
    ReadFromStoredLayout(older, read, "Tilemap");
    ASSERT_EQ(2u, read.GetAnimatedTiles().size());
    // Both cells have to loop although the stored data says nothing about looping.
    for (const auto& cell : read.GetAnimatedTiles())
        EXPECT_TRUE(cell.second.m_IsLooping) << cell.first.x;
    EXPECT_EQ(3.0f, read.GetAnimatedTiles().at(Vector3Int{1, 0, 0}).m_AnimationSpeed);
}

TEST_F(TilemapTest, AFastWriteReadsBackWhole)
{
    Tilemap& tilemap = MakeTilemap();
    Sprite* sprite = MakeSprite();
    // Negative coordinates, a half-transparent colour and a sprite give the first tile values that
    // a lossy write would show up in.
    PlaceTile(tilemap, Vector3Int{-1, 2, 3}, ColorRGBAf(1, 0, 0, 0.5f), sprite->GetInstanceID()).m_TileFlags = 9;
    PlaceTile(tilemap, Vector3Int{4, -5, 0}, ColorRGBAf(0, 1, 0, 1));
    TileAnimationData& record = tilemap.GetAnimatedTiles()[Vector3Int{4, -5, 0}];
    record.m_AnimatedSprites.push_back(PPtr<Sprite>(sprite));
    record.m_AnimationSpeed = 1.5f;
    // The opposite of the default, so a flag lost on the way would come back as true and fail.
    record.m_IsLooping = false;
    // The reference count is set by hand to 2 to see that it is stored and not counted anew from
    // the tiles.
    tilemap.GetTileAssetArray().push_back(TilemapRefCountedData<PPtr<Object>>{2, PPtr<Object>(sprite)});
    tilemap.SetAnimationFrameRate(6);
    tilemap.SetTileAnchor(Vector3f(0, 1, 0));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteFast(tilemap, bytes);
    Tilemap& read = MakeTilemap();
    ReadObjectFromVector(read, bytes, kNoTransferInstructionFlags);

    ASSERT_EQ(tilemap.GetTiles().size(), read.GetTiles().size());
    for (const auto& [key, tile] : tilemap.GetTiles())
    {
        const Tile& back = read.GetTiles().at(key);
        EXPECT_EQ(tile.m_TileIndex, back.m_TileIndex);
        EXPECT_EQ(tile.m_TileSpriteIndex, back.m_TileSpriteIndex);
        EXPECT_EQ(tile.m_TileMatrixIndex, back.m_TileMatrixIndex);
        EXPECT_EQ(tile.m_TileColorIndex, back.m_TileColorIndex);
        // The frame flag is masked out of the expected value, since reading drops it.
        EXPECT_EQ(tile.m_TileFlags & ~kTileFlagAnimationSprite, back.m_TileFlags);
    }
    const TileAnimationData& backRecord = read.GetAnimatedTiles().at(Vector3Int{4, -5, 0});
    EXPECT_FALSE(backRecord.m_IsLooping);
    EXPECT_EQ(1.5f, backRecord.m_AnimationSpeed);
    ASSERT_EQ(1u, backRecord.m_AnimatedSprites.size());
    EXPECT_EQ(sprite->GetInstanceID(), backRecord.m_AnimatedSprites[0].GetInstanceID());
    ASSERT_EQ(1u, read.GetTileAssetArray().size());
    EXPECT_EQ(2u, read.GetTileAssetArray()[0].m_RefCount);
    // One entry per colour, in the order the tiles were placed: entry 0 is the red with alpha 0.5.
    ASSERT_EQ(2u, read.GetTileColorArray().size());
    EXPECT_EQ(0.5f, read.GetTileColorArray()[0].m_Data.a);
    // Both tiles were placed without a matrix of their own and share one entry, hence two
    // references.
    EXPECT_EQ(2u, read.GetTileMatrixArray()[0].m_RefCount);
    EXPECT_EQ(sprite->GetInstanceID(), read.GetTileSpriteArray()[0].m_Data.GetInstanceID());
    EXPECT_EQ(6.0f, read.GetAnimationFrameRate());
    EXPECT_EQ(Vector3f(0, 1, 0), read.GetTileAnchor());
}
} // namespace
