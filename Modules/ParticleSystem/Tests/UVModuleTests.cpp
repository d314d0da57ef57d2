/*
 * Checks how UVModule picks a frame for each particle, as a share of the texture sheet that stays
 * below 1, and how it builds the records for sprite frames. The frame tests set ages, seeds,
 * speeds or mesh indices in a buffer and read back what UpdateFrames writes. The settings tests
 * write the module out and read it again, or read a stored record of version 1. The sprite tests
 * work on real textures, which their fixture creates and destroys.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"

using namespace particletest;

namespace
{
// A seed whose random-row draw is exactly 1.
const uint32_t kRowOneSeed = 148879u;

// The module writes whole groups, so five particles fill eight of the twelve entries made here.
// The -1 fill and the four spare entries make a write past the last group visible.
std::vector<float> Frames(const UVModule& module, const ParticleBuffer& buffer, int meshCount = 0)
{
    std::vector<float> frames(RoundUpToGroup(buffer.GetCount()) + 4, -1.0f);
    module.UpdateFrames(buffer, frames.data(), meshCount);
    return frames;
}

// Out-of-range values are written as they stand and must come back corrected, from the plain read
// as well as from the one that follows a type tree. Enumerations go to the nearest valid end: mode
// 5 becomes kModeSprites, and timeMode -1 becomes kTimeLifetime in the last part.
TEST(TextureSheetSettings, StoredValuesAreBroughtIntoRange)
{
    UVModule module(kMemParticles);
    module.mode = 5;
    module.timeMode = 7;
    module.rowMode = 9;
    module.animationType = 3;
    module.fps = 0.0f;
    module.cycles = 0.5f;
    module.tilesX = -3;
    module.tilesY = 4;
    module.rowIndex = 7;
    module.speedRange = Vector2f(-1.0f, 2.0f);
    module.frameOverTime.Reset(MinMaxCurveMode::ScalarPair, 1.5f);
    module.frameOverTime.minScalar = -0.2f;
    const std::vector<uint8_t> bytes = transfertest::WriteFast(module);
    const TypeTree tree = transfertest::BuildTree(module, "UVModule");
    for (bool tolerant : {false, true})
    {
        SCOPED_TRACE(tolerant);
        UVModule read(kMemParticles);
        std::vector<uint8_t> raw = bytes;
        if (tolerant)
            transfertest::ReadTolerant(read, "UVModule", raw, tree);
        else
            transfertest::ReadFast(read, raw);
        EXPECT_EQ(UVModule::kModeSprites, read.mode);
        EXPECT_EQ(UVModule::kTimeFrameRate, read.timeMode);
        EXPECT_EQ(UVModule::kRowFromMesh, read.rowMode);
        EXPECT_EQ(UVModule::kSingleRow, read.animationType);
        EXPECT_EQ(0.0001f, read.fps);
        EXPECT_EQ(1.0f, read.cycles);
        EXPECT_EQ(1, read.tilesX);
        EXPECT_EQ(Vector2f(0.0f, 2.0f), read.speedRange);
        EXPECT_EQ(0.9999f, read.frameOverTime.scalar);
        EXPECT_EQ(0.0f, read.frameOverTime.minScalar);
        EXPECT_EQ(7, read.rowIndex) << "the transfer leaves the row alone";
        // The limit for the row depends on tilesY: with 4 rows the last index is 3, so 7 becomes 3
        // here.
        read.CheckConsistency();
        EXPECT_EQ(3, read.rowIndex);
    }
    module.timeMode = -1;
    UVModule read(kMemParticles);
    std::vector<uint8_t> raw = transfertest::WriteFast(module);
    transfertest::ReadFast(read, raw);
    EXPECT_EQ(UVModule::kTimeLifetime, read.timeMode);
}

// A stored randomRow of 0 selects the fixed row, and a version 1 record without the flag gets the
// random row.
TEST(TextureSheetSettings, VersionOneDataChoseTheRowByAFlag)
{
    struct Case
    {
        const char* what;
        std::vector<StoredField> extra;
        int32_t rowMode;
    };
    const Case cases[] = {
        {"fixed row", {{"randomRow", StoredField::kBool, 0}}, UVModule::kRowFixed},
        {"no flag", {}, UVModule::kRowRandom},
    };
    for (const Case& c : cases)
    {
        StoredRecord stored{1, {{"enabled", StoredField::kBool, 1}, {"tilesX", StoredField::kInt, 4}}};
        stored.fields.insert(stored.fields.end(), c.extra.begin(), c.extra.end());
        UVModule read(kMemParticles);
        // Neither case expects this value, so a reader that left rowMode untouched would fail
        // both.
        read.rowMode = UVModule::kRowFromMesh;
        ReadStored(stored, read, "UVModule");
        EXPECT_EQ(4, read.tilesX) << c.what;
        EXPECT_EQ(c.rowMode, read.rowMode) << c.what;
    }
}

// With default settings the frame is the age share times 0.9999: 50 percent gives 0.49995, and a
// full life stays just below 1 instead of wrapping to the first frame.
TEST(TextureSheetFrames, LifetimeFamily)
{
    ModuleFixture f(3);
    f.buffer.agePercent[1] = 50.0f;
    f.buffer.agePercent[2] = 100.0f;
    UVModule module(kMemParticles);
    std::vector<float> frames = Frames(module, f.buffer);
    EXPECT_EQ(0.0f, frames[0]);
    EXPECT_FLOAT_EQ(0.49995f, frames[1]);
    EXPECT_FLOAT_EQ(0.9999f, frames[2]);

    module.cycles = 2.0f;
    module.frameOverTime.Reset(MinMaxCurveMode::Scalar, 0.75f);
    // The curve value is multiplied by the cycles, the start frame is added and the whole part is
    // dropped: 0.75 x 2 + 0.5 = 2, which leaves 0.
    module.startFrame.Reset(MinMaxCurveMode::Scalar, 0.5f);
    frames = Frames(module, f.buffer);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, frames[i]) << i;

    module.cycles = 1.0f;
    module.startFrame.Reset(MinMaxCurveMode::Scalar, 0.0f);
    module.frameOverTime.Reset(MinMaxCurveMode::Scalar, 0.5f);
    // In single-row mode the row gives the base and the frame moves within that row's share: 2/4 +
    // 0.5/4 = 0.625. The eight columns don't enter into it.
    module.animationType = UVModule::kSingleRow;
    module.rowMode = UVModule::kRowFixed;
    module.rowIndex = 2;
    module.tilesX = 8;
    module.tilesY = 4;
    EXPECT_FLOAT_EQ(0.625f, Frames(module, f.buffer)[0]);
}

TEST(TextureSheetFrames, RowsFromMeshesAndRandomRowsStayInTheSheet)
{
    ModuleFixture f(5);
    f.buffer.EnsureMeshIndex();
    for (size_t i = 0; i < 8; ++i)
        f.buffer.meshIndex[i] = 7;
    UVModule module(kMemParticles);
    module.frameOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
    module.animationType = UVModule::kSingleRow;
    module.rowMode = UVModule::kRowFromMesh;
    module.tilesY = 4;
    // Mesh index 7 of 3 meshes uses mesh 2: row floor(4 x 2/3) = 2 of four rows of 0.25.
    std::vector<float> frames = Frames(module, f.buffer, 3);
    EXPECT_FLOAT_EQ(0.5f, frames[0]);
    EXPECT_EQ(0.0f, Frames(module, f.buffer, 0)[0]) << "billboards stay in row 0";

    // The draw is scaled by the four rows, so a draw of 1 would give row 4, one past the end; it
    // has to be held at row 3, which starts at 0.75.
    module.rowMode = UVModule::kRowRandom;
    f.buffer.randomSeed[1] = kRowOneSeed;
    frames = Frames(module, f.buffer);
    EXPECT_FLOAT_EQ(0.75f, frames[1]) << "a draw of exactly 1 lands in the last row";
    for (size_t i = 0; i < 8; ++i)
        EXPECT_LT(frames[i], 1.0f) << i;
    EXPECT_EQ(-1.0f, frames[8]) << "five particles write eight entries";
}

TEST(TextureSheetFrames, SpeedAndFrameRateFamilies)
{
    ModuleFixture f(4);
    const float speeds[4] = {0.0f, 0.5f, 1.0f, 4.0f};
    for (size_t i = 0; i < 4; ++i)
        f.SetVelocity(i, Vector3f(speeds[i], 0.0f, 0.0f));
    UVModule module(kMemParticles);
    module.timeMode = UVModule::kTimeSpeed;
    std::vector<float> frames = Frames(module, f.buffer);
    EXPECT_EQ(0.0f, frames[0]);
    // Speeds come from a refined reciprocal-square-root estimate, whose last bit differs between processors.
    EXPECT_NEAR(0.4999995f, frames[1], 1e-6f);
    EXPECT_NEAR(0.999999f, frames[2], 1e-6f);
    EXPECT_NEAR(0.999999f, frames[3], 1e-6f);

    module.timeMode = UVModule::kTimeFrameRate;
    module.tilesX = module.tilesY = 4;
    // An inverse lifetime of 0.5 is a life of 2 s, so 25 percent is 0.5 s. The expected values fit
    // a default of 30 frames per second on 16 tiles: 15/16 = 0.9375, plus the start frame 0.25 is
    // 1.1875, which wraps to 0.1875.
    for (size_t i = 0; i < 4; ++i)
        f.buffer.invStartLifetime[i] = 0.5f;
    f.buffer.agePercent[0] = 25.0f;
    f.buffer.agePercent[1] = 50.0f;
    // A script particle of infinite lifetime: no share of its life, and no rate to divide by.
    f.buffer.agePercent[2] = 0.0f;
    f.buffer.invStartLifetime[2] = 0.0f;
    module.startFrame.Reset(MinMaxCurveMode::Scalar, 0.25f);
    frames = Frames(module, f.buffer);
    EXPECT_FLOAT_EQ(0.1875f, frames[0]);
    EXPECT_FLOAT_EQ(0.125f, frames[1]);
    EXPECT_EQ(0.25f, frames[2]) << "it shows its start frame";
    module.startFrame.Reset(MinMaxCurveMode::Scalar, 0.0f);
    frames = Frames(module, f.buffer);
    EXPECT_FLOAT_EQ(0.9375f, frames[0]);
    EXPECT_FLOAT_EQ(0.875f, frames[1]);
}

class SpriteFramesTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Sprites go before the textures they were created from, and both before the base class
        // takes its own set-up down.
        for (Sprite* sprite : m_Sprites)
            DestroyObjectHighLevel(sprite);
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        EngineTest::TearDown();
    }
    Sprite& NewSprite(Texture2D& texture, const Rectf& rect, const Vector2f& pivot)
    {
        m_Sprites.push_back(Sprite::CreateSprite(&texture, rect, pivot, 100.0f, 0, 0, Vector4f(0, 0, 0, 0), false));
        EXPECT_NE(nullptr, m_Sprites.back());
        // The reference is to the object and not to the vector's slot, so it stays valid when a
        // later call makes the vector grow.
        return *m_Sprites.back();
    }
    std::vector<Sprite*> m_Sprites;
    Texture2D& NewTexture(int width, int height)
    {
        m_Textures.push_back(CreateObjectFromCode<Texture2D>());
        EXPECT_TRUE(m_Textures.back()->InitTexture(width, height, 4, 0));
        return *m_Textures.back();
    }
    std::vector<Texture2D*> m_Textures;
};

// The null entry takes no record, so a comes first and sets the measure. Across the 64-wide sheet
// b runs from 16/64 = 0.25 to 48/64 = 0.75, its pivot (0, 1) gives offsets 0.5 and -0.5 from the
// middle, and its size over a's width is 32/16 = 2 by 8/16 = 0.5.
TEST_F(SpriteFramesTest, RecordsFollowTheUsableSprites)
{
    Texture2D& sheet = NewTexture(64, 32);
    Texture2D& other = NewTexture(16, 16);
    const SpriteFrameSource a = {0, 0, 16, 8, 1.0f, &sheet, Vector2f(0.5f, 0.5f)};
    SpriteFrameSource b = {16, 8, 32, 8, 1.0f, &sheet, Vector2f(0.0f, 1.0f)};
    UVModule module(kMemParticles);
    {
        const SpriteFrameSource* list[3] = {nullptr, &a, &b};
        EXPECT_EQ(sheet.GetTextureID(), module.BuildSpriteFrames(list, 3));
        const dynamic_array<SpriteFrameRecord>& frames = module.GetSpriteFrames();
        ASSERT_EQ(2u, frames.size());
        EXPECT_EQ(0.25f, frames[0].uvMax[0]);
        EXPECT_EQ(0.25f, frames[1].uvMin[0]);
        EXPECT_EQ(0.75f, frames[1].uvMax[0]);
        EXPECT_EQ(0.5f, frames[1].pivotOffset[0]);
        EXPECT_EQ(-0.5f, frames[1].pivotOffset[1]);
        EXPECT_EQ(2.0f, frames[1].sizeScale[0]) << "twice as wide as the first";
        EXPECT_EQ(0.5f, frames[1].sizeScale[1]) << "height over the first sprite's width";
        EXPECT_EQ(2.0f, module.GetLargestSpriteSizeScale());
    }
    {
        // A sprite on another texture than the first keeps its place in the frame count, but its
        // record repeats the first one.
        b.texture = &other;
        const SpriteFrameSource* list[3] = {nullptr, &a, &b};
        module.BuildSpriteFrames(list, 3);
        const dynamic_array<SpriteFrameRecord>& frames = module.GetSpriteFrames();
        ASSERT_EQ(2u, frames.size());
        EXPECT_EQ(0, std::memcmp(&frames[0], &frames[1], sizeof(SpriteFrameRecord))) << "both show the first";
    }
    {
        // Without a usable sprite there is still one record, of six zeros and two ones, and the
        // returned texture ID is 0.
        const SpriteFrameSource* list[2] = {nullptr, nullptr};
        EXPECT_EQ(0u, module.BuildSpriteFrames(list, 2));
        const dynamic_array<SpriteFrameRecord>& frames = module.GetSpriteFrames();
        ASSERT_EQ(1u, frames.size());
        const float neutral[8] = {0, 0, 0, 0, 0, 0, 1, 1};
        EXPECT_EQ(0, std::memcmp(neutral, &frames[0], sizeof neutral));
    }
}

TEST_F(SpriteFramesTest, TheListResolvesItsSpritesAndSkipsOtherObjects)
{
    Texture2D& sheet = NewTexture(64, 32);
    Sprite& a = NewSprite(sheet, Rectf(0, 0, 16, 8), Vector2f(0.5f, 0.5f));
    Sprite& b = NewSprite(sheet, Rectf(16, 8, 32, 8), Vector2f(0.0f, 1.0f));
    UVModule module(kMemParticles);
    // Entry 0 stays null and entry 1 names a texture instead of a sprite; both are dropped, which
    // leaves a as frame 0 and b as frame 1.
    module.sprites.resize_initialized(4, SpriteData(), true);
    module.sprites[1].sprite.SetInstanceID(sheet.GetInstanceID());
    module.sprites[2].sprite.SetInstanceID(a.GetInstanceID());
    module.sprites[3].sprite.SetInstanceID(b.GetInstanceID());
    EXPECT_EQ(0u, module.BuildSpriteFrames()) << "a disabled module keeps its records";
    EXPECT_TRUE(module.GetSpriteFrames().empty());
    module.enabled = true;
    module.mode = UVModule::kModeSprites;
    EXPECT_EQ(sheet.GetTextureID(), module.BuildSpriteFrames());
    const dynamic_array<SpriteFrameRecord>& frames = module.GetSpriteFrames();
    ASSERT_EQ(2u, frames.size()) << "the texture and the null entry take no frame";
    EXPECT_EQ(0.25f, frames[0].uvMax[0]);
    EXPECT_EQ(0.25f, frames[1].uvMin[0]);
    EXPECT_EQ(-0.5f, frames[1].pivotOffset[1]);
    EXPECT_EQ(2.0f, frames[1].sizeScale[0]);
}
} // namespace
