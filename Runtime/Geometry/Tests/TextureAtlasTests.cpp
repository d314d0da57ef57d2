// Packing textures into an atlas: the chosen size and format, the rectangles, repeated and missing entries,
// shrinking, refusals, and the atlas's pixels and compressed blocks against their sources.

#include "Runtime/Geometry/TextureAtlas.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// A texture that refuses every size, as one refuses an atlas above its limit.
class RefusingTexture : public Texture2D
{
    ZORVA_DECLARE_OBJECT(RefusingTexture, Texture2D)
public:
    RefusingTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    // PackAtlas calls this after it has computed the placements and before it copies them out, so
    // a refusal here tests that the caller's rectangles are left alone.
    bool InitTexture(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*, int32_t) override { return false; }
};
ZORVA_IMPLEMENT_OBJECT(RefusingTexture, 950101, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(RefusingTexture)

namespace
{
// Owns the device and every texture the tests make. The device is created before the first texture
// and released after the last one is deleted.
class TextureAtlasTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(8, 8);
        ASSERT_TRUE(m_Gles->IsValid());
        m_Atlas = New();
    }
    // Textures are deleted while the device still exists, so the loop has to stay ahead of the
    // reset.
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DeleteObjectAndUnregister(texture);
        m_Gles.reset();
        EngineTest::TearDown();
    }

    // Each texture is recorded in m_Textures, which is what gets it deleted in TearDown. One
    // created any other way has to be added to that list by hand.
    Texture2D* New()
    {
        // Readable, as a texture scripts make.
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->SetIsReadable(true);
        m_Textures.push_back(texture);
        return texture;
    }
    // An RGBA32 texture of one colour, its first texel marked.
    Texture2D* Solid(int32_t width, int32_t height, ColorRGBA32 color, bool mips = false)
    {
        Texture2D* texture = New();
        // A failed check is recorded without leaving the function. The fatal ASSERT form needs a
        // function returning void, and this one returns the texture.
        EXPECT_TRUE(texture->InitTexture(width, height, 4, mips ? Texture2D::kMipmapFlag : 0));
        std::vector<ColorRGBA32> texels(size_t(width) * size_t(height), color);
        // The marked texel fixes the texture's origin and orientation: a copy that is flipped or
        // shifted puts 1, 2, 3, 4 in the wrong place, which one flat colour would hide.
        texels[0] = ColorRGBA32(1, 2, 3, 4);
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        return texture;
    }
    // A block-compressed texture whose blocks each hold their index in the first bytes.
    Texture2D* Blocks(int32_t width, int32_t height, int32_t format, bool mips = false)
    {
        Texture2D* texture = New();
        EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? Texture2D::kMipmapFlag : 0));
        SharedTextureData* data = texture->GetWritableTextureData();
        const uint32_t block = format == 12 ? 16 : 8;
        // The index runs on through the mip levels, since the loop covers the whole image, and it
        // wraps after 255 because it is stored in one byte.
        for (uint64_t at = 0, index = 0; at + block <= data->GetImageSize(); at += block, ++index)
        {
            // Format 12 blocks are filled with 0x11 and the others with zero, so a preserved alpha
            // half can be told from one written as 0xFF.
            std::memset(data->GetData() + at, 0x11 * int(format == 12), block);
            // The index goes to the first byte of the last 8: byte 8 of a 16-byte block, byte 0 of
            // an 8-byte one. An 8-byte block moved behind an alpha half therefore also ends up
            // with its index at byte 8.
            data->GetData()[at + block - 8] = uint8_t(index);
            data->GetData()[at + block - 7] = uint8_t(format);
        }
        return texture;
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    std::vector<Texture2D*> m_Textures;
    // Made with New, so it is also in m_Textures and must not be deleted separately.
    Texture2D* m_Atlas = nullptr;
};

TEST_F(TextureAtlasTest, FourQuartersFillATwiceAsWideAtlasAndEveryPixelIsItsSources)
{
    // The last colour has alpha 128, so a copy that lost alpha or forced it to opaque would fail.
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
    std::vector<Texture2D*> textures;
    for (const ColorRGBA32& color : colors)
        textures.push_back(Solid(64, 64, color));
    Rectf rects[4];
    // The area is 4 * 64 * 64 = 16384, whose root is 128, so the first size tried is 128 x 128 and
    // the four textures fill it exactly. The last argument keeps the atlas readable for
    // GetPixels32.
    ASSERT_TRUE(PackTextures(*m_Atlas, 2048, 4, textures.data(), rects, 0, true, false));
    ASSERT_EQ(128, m_Atlas->GetDataWidth());
    ASSERT_EQ(128, m_Atlas->GetDataHeight());
    EXPECT_EQ(4u, m_Atlas->GetTextureFormat());
    std::vector<ColorRGBA32> atlas(128 * 128);
    ASSERT_TRUE(m_Atlas->GetPixels32(0, atlas.data(), int64_t(atlas.size())));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(0.5f, rects[i].width);
        EXPECT_FLOAT_EQ(0.5f, rects[i].height);
        EXPECT_TRUE(rects[i].x == 0.0f || rects[i].x == 0.5f);
        EXPECT_TRUE(rects[i].y == 0.0f || rects[i].y == 0.5f);
        const int x0 = int(rects[i].x * 128), y0 = int(rects[i].y * 128);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const ColorRGBA32 expected = x == 0 && y == 0 ? ColorRGBA32(1, 2, 3, 4) : colors[i];
                const ColorRGBA32 got = atlas[size_t(y0 + y) * 128 + size_t(x0 + x)];
                ASSERT_TRUE(got == expected) << i << " at " << x << "," << y;
            }
    }
    // The rectangles do not overlap.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_FALSE(rects[i].x == rects[j].x && rects[i].y == rects[j].y);
}

TEST_F(TextureAtlasTest, RepeatedEntriesShareOneRectangleAndMissingOnesGetNone)
{
    Texture2D* a = Solid(32, 16, ColorRGBA32(9, 9, 9, 255));
    Texture2D* b = Solid(16, 16, ColorRGBA32(7, 7, 7, 255));
    Texture2D* list[4] = {a, nullptr, b, a};
    Rectf rects[4];
    // Four entries reach the packer as two, a and b. The rectangles are still written for all four
    // positions, in the caller's order.
    ASSERT_TRUE(PackTextures(*m_Atlas, 2048, 4, list, rects, 2, true, true));
    EXPECT_TRUE(rects[0] == rects[3]);
    EXPECT_TRUE(rects[1] == Rectf(0, 0, 0, 0));
    EXPECT_GT(rects[2].width, 0.0f);
    EXPECT_FALSE(rects[0] == rects[2]);
    EXPECT_FALSE(m_Atlas->IsReadable());

    // Nothing to pack: every rectangle is zero and the answer is still true.
    Texture2D* none[2] = {nullptr, nullptr};
    // The rectangles start non-zero, so the check below proves they were written rather than left
    // as they were.
    Rectf empty[2] = {Rectf(1, 1, 1, 1), Rectf(1, 1, 1, 1)};
    EXPECT_TRUE(PackTextures(*New(), 2048, 2, none, empty, 0, true, false));
    EXPECT_TRUE(empty[0] == Rectf(0, 0, 0, 0) && empty[1] == Rectf(0, 0, 0, 0));
}

TEST_F(TextureAtlasTest, SizesAndFormatsFollowTheRules)
{
    // One packing run and what is expected of the atlas: its size, its format code and whether it
    // has mip levels.
    struct Case
    {
        const char* name;
        std::vector<Texture2D*> textures;
        int32_t maximum;
        int32_t width, height;
        uint32_t format;
        bool mips;
    };
    Texture2D* dxt1 = Blocks(16, 16, 10);
    Texture2D* dxt5 = Blocks(16, 16, 12);
    Texture2D* dxt1Mips = Blocks(16, 16, 10, true);
    Texture2D* wide = Solid(5000, 100, ColorRGBA32(1, 1, 1, 255));
    Texture2D* sixteen = Solid(16, 16, ColorRGBA32(1, 1, 1, 255));
    Texture2D* etc = Blocks(8, 8, 34);
    Texture2D* etc2 = Blocks(8, 8, 47);
    // For two 16 x 16 textures the area is 512 and its root 22, so the width becomes 32 and the
    // height 512 / 32 = 16. The 5000 x 100 texture is halved twice to 1250 x 100, which gives 2048
    // x 128. Both sides of the 16 x 16 texture are halved to 8 under a maximum of 8.
    const Case cases[] = {
        {"DXT1 with DXT5", {dxt1, dxt5}, 2048, 32, 16, 12, false},
        {"DXT1 with and without mips", {dxt1, dxt1Mips}, 2048, 32, 16, 4, true},
        {"too wide", {wide}, 2048, 2048, 128, 4, false},
        {"maximum 5 acts as 8", {sixteen}, 5, 8, 8, 4, false},
        {"ETC with ETC2 alpha", {etc, etc2}, 2048, 16, 8, 47, false},
    };
    for (const Case& c : cases)
    {
        Texture2D* atlas = New();
        std::vector<Rectf> rects(c.textures.size());
        // PackAtlas is called directly, so the device's texture size limit and the finishing steps
        // of PackTextures play no part in the expected values.
        ASSERT_TRUE(PackAtlas(*atlas, c.maximum, int32_t(c.textures.size()), c.textures.data(), rects.data(), 0))
            << c.name;
        EXPECT_EQ(c.width, atlas->GetDataWidth()) << c.name;
        EXPECT_EQ(c.height, atlas->GetDataHeight()) << c.name;
        EXPECT_EQ(c.format, atlas->GetTextureFormat()) << c.name;
        EXPECT_EQ(c.mips, atlas->HasMipMap()) << c.name;
        if (c.textures[0] == wide)
        {
            EXPECT_FLOAT_EQ(1250.0f / 2048.0f, rects[0].width) << c.name;
        }
        if (c.textures[0] == sixteen)
        {
            // The rectangle is measured on the reduced 8 x 8 copy, which fills the 8 x 8 atlas.
            EXPECT_FLOAT_EQ(1.0f, rects[0].width) << c.name;
        }
    }
}

TEST_F(TextureAtlasTest, CompressedBlocksAreCopiedWithoutDecodingAndDXT1GainsAnOpaqueAlphaBlock)
{
    Texture2D* dxt1 = Blocks(8, 8, 10);
    Texture2D* dxt5 = Blocks(8, 8, 12);
    // The DXT5 texture comes first, so the atlas format starts as DXT5 and has to stay so when
    // DXT1 is met.
    Texture2D* list[2] = {dxt5, dxt1};
    Rectf rects[2];
    ASSERT_TRUE(PackAtlas(*m_Atlas, 2048, 2, list, rects, 0));
    ASSERT_EQ(12u, m_Atlas->GetTextureFormat());
    const SharedTextureData& atlas = *m_Atlas->GetSharedTextureData();
    const int32_t columns = m_Atlas->GetDataWidth() / 4;
    for (int t = 0; t < 2; ++t)
    {
        // Normalised coordinates are turned back into texels and then into blocks: x = 0.5 in a
        // 16-wide atlas is texel 8, block column 2.
        const int32_t bx = int32_t(rects[t].x * float(m_Atlas->GetDataWidth())) / 4;
        const int32_t by = int32_t(rects[t].y * float(m_Atlas->GetDataHeight())) / 4;
        for (int index = 0; index < 4; ++index)
        {
            // An 8 x 8 texture is 2 x 2 blocks in row order, so index 3 lies one row down and one
            // column right. Each atlas block takes 16 bytes.
            const uint8_t* block = atlas.GetData() + (size_t(by + index / 2) * size_t(columns) + size_t(bx + index % 2)) * 16;
            EXPECT_EQ(index, block[8]) << t;
            if (list[t] == dxt1)
            {
                for (int b = 0; b < 8; ++b)
                    EXPECT_EQ(0xFF, block[b]) << "alpha byte " << b;
                EXPECT_EQ(10, block[9]);
            }
            else
            {
                EXPECT_EQ(0x11, block[0]);
                EXPECT_EQ(12, block[9]);
            }
        }
    }
}

TEST_F(TextureAtlasTest, TexturesShrinkUntilTheyFitAndGiveUpWhenTheyNeverDo)
{
    // Two 64 x 64 textures in at most 64 x 64: three quarters three times over, 27 x 27 each.
    Texture2D* a = Solid(64, 64, ColorRGBA32(10, 0, 0, 255));
    Texture2D* b = Solid(64, 64, ColorRGBA32(0, 10, 0, 255));
    Texture2D* pair[2] = {a, b};
    Rectf rects[2];
    // The sides go 64, 48, 36, 27. Side by side that makes 96 and then 72, both above 64, and
    // finally 54, which fits.
    ASSERT_TRUE(PackAtlas(*m_Atlas, 64, 2, pair, rects, 0));
    EXPECT_EQ(64, m_Atlas->GetDataWidth());
    EXPECT_FLOAT_EQ(27.0f / 64.0f, rects[0].width);
    EXPECT_FLOAT_EQ(27.0f / 64.0f, rects[1].height);

    // Five 4 x 4 textures never shrink and never fit into 8 x 8: false, no message, the atlas unchanged.
    std::vector<Texture2D*> tiny;
    // An 8 x 8 atlas holds four 4 x 4 textures, so the fifth has no place in any order, and sides
    // of 4 are exempt from shrinking.
    for (int i = 0; i < 5; ++i)
        tiny.push_back(Solid(4, 4, ColorRGBA32(1, 1, 1, 255)));
    Texture2D* untouched = New();
    Rectf five[5];
    LogCapture log;
    EXPECT_FALSE(PackAtlas(*untouched, 8, 5, tiny.data(), five, 0));
    EXPECT_TRUE(log.Entries().empty());
    // The atlas has no data because PackAtlas gives up before it calls InitTexture.
    EXPECT_EQ(nullptr, untouched->GetSharedTextureData());

    // An atlas the texture refuses: the message, false, and the caller's rectangles untouched.
    RefusingTexture* refusing = CreateObjectFromCode<RefusingTexture>();
    // Not made by New, so it is added here for TearDown to delete.
    m_Textures.push_back(refusing);
    Rectf one[2] = {Rectf(7, 7, 7, 7), Rectf(7, 7, 7, 7)};
    Texture2D* list[2] = {a, nullptr};
    EXPECT_FALSE(PackTextures(*refusing, 2048, 2, list, one, 0, true, false));
    EXPECT_EQ(1, log.Count("Unable to init atlas texture"));
    EXPECT_TRUE(one[0] == Rectf(7, 7, 7, 7));
}

TEST_F(TextureAtlasTest, ALeafAtTheAtlasBorderNeedsNoPadding)
{
    // A rectangle and its padding offered to a single 64 x 64 leaf with the given border bits, and
    // whether the leaf can take it.
    struct Case
    {
        uint8_t edges;
        float w, h, padding;
        bool fits;
    };
    const Case cases[] = {
        {15, 64, 64, 2, true},                                                // right and top border: no padding
        {TexturePackNode::kEdgeLeft | TexturePackNode::kEdgeBottom, 64, 64, 2, false}, // inner leaf needs it
        {15, 65, 64, 0, false},                                               // wider than the leaf
        {0, 62, 62, 2, true},                                                 // room for the padding
    };
    for (const Case& c : cases)
    {
        TexturePackNode root(0, 0, 64, 64, c.edges);
        TexturePackNode* leaf = TexturePackNode::Insert(&root, c.w, c.h, false, c.padding, c.padding);
        EXPECT_EQ(c.fits, leaf != nullptr) << int(c.edges) << " " << c.w << " " << c.padding;
        if (leaf != nullptr)
        {
            EXPECT_TRUE(leaf->used);
            // The leaf was taken whole, so the same rectangle finds no room the second time, even
            // where the first left 2 units over.
            EXPECT_EQ(nullptr, TexturePackNode::Insert(&root, c.w, c.h, false, c.padding, c.padding));
        }
    }
    // A split puts the rectangle in the left child; aligned splits fall on multiples of 4.
    TexturePackNode root(0, 0, 64, 64, 15);
    // The root is cut at width 12 (10 rounded up), then that strip at height 32 (30 rounded up).
    // The first rectangle lands at 0, 0 and the second in the rest of the strip at 0, 32.
    TexturePackNode* first = TexturePackNode::Insert(&root, 10, 30, true, 0, 0);
    ASSERT_NE(nullptr, first);
    TexturePackNode* second = TexturePackNode::Insert(&root, 10, 30, true, 0, 0);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0.0f, first->x);
    EXPECT_EQ(0.0f, std::fmod(second->x, 4.0f));
    EXPECT_EQ(0.0f, std::fmod(second->y, 4.0f));
    EXPECT_FALSE(first->x == second->x && first->y == second->y);

    // An aligned cut rounded up to the leaf's own size cannot split it: the leaf takes the rectangle (it split
    // into copies of itself until memory ran out).
    TexturePackNode tall(0, 0, 16, 52, 0);
    // The slack is 4 across and 5 up, too much to count as a fit with padding 2. The cut would be
    // at 2 + 47 = 49, rounded up to 52, the full height.
    EXPECT_EQ(&tall, TexturePackNode::Insert(&tall, 12, 47, true, 2, 2));
    EXPECT_EQ(nullptr, tall.left);
    Texture2D* etc2 = Blocks(12, 48, 47);
    Rectf rect;
    // The same through PackAtlas: 12 x 48 starts with a 32 x 64 atlas, and the aligned cuts at 16
    // and 52 leave a leaf that takes it.
    ASSERT_TRUE(PackAtlas(*m_Atlas, 2048, 1, &etc2, &rect, 2));
    EXPECT_FLOAT_EQ(12.0f / float(m_Atlas->GetDataWidth()), rect.width);
}
} // namespace
