// The font engine's script side: the class-wide scratch arrays and their growth, the copies of the caller's
// rectangle lists in and back, and glyphs added to an atlas on the real glyph engine (DejaVu Sans). The kerning
// call is recorded, so that its error and count can be chosen.

#include "Modules/TextCore/Native/FontEngine/FontEngine.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/TextCore/FontEngine.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace ZorvaEngine::TextCore;
using namespace ZorvaEngine::TextCore::LowLevel;

// The error and count are inputs that a test sets before the call; the scratch length is what the
// recorder saw. They are not reset between tests, so a test that uses them must set them itself.
int32_t g_PairError = 0;
int32_t g_PairCount = 0;
int32_t g_PairScratchLength = 0;

// Stands in for the engine's kerning call. It ignores the glyph indexes and writes no records, so
// only the length of the resulting table means anything. The count is stored even when an error is
// returned, which lets a test pair a failure with a count above zero.
int32_t RecordingPairTable(ScriptingArrayPtr, ScriptingArrayPtr records, int32_t* count)
{
    g_PairScratchLength = reinterpret_cast<Tarvik::ArrayBase*>(records)->Length();
    *count = g_PairCount;
    return g_PairError;
}

// Makes a row of 1 by 1 rectangles: Rects(3, 100) holds x = 100, 101 and 102 at y = 0. A count of
// 0 gives an empty list, not null.
Tarvik::List<GlyphRect>* Rects(int32_t count, int32_t x0)
{
    auto* list = Tarvik::New<Tarvik::List<GlyphRect>>();
    for (int32_t i = 0; i < count; ++i)
        list->Add(GlyphRect(x0 + i, 0, 1, 1));
    return list;
}

// Takes a snapshot that stays as it is when a later call clears or refills the list.
std::vector<GlyphRect> Copy(Tarvik::List<GlyphRect>* list)
{
    std::vector<GlyphRect> out;
    for (int32_t i = 0; i < list->Count(); ++i)
        out.push_back((*list)[i]);
    return out;
}

// Order counts: the same rectangles in another order are not the same. The sizes are compared
// first, so that b[i] stays in range.
bool Same(const std::vector<GlyphRect>& a, const std::vector<GlyphRect>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].Equals(b[i]))
            return false;
    return true;
}

// Strict comparisons let neighbours share an edge: (0, 0, 4, 4) and (4, 0, 4, 4) do not overlap,
// since 4 < 0 + 4 is false.
bool Overlap(const GlyphRect& a, const GlyphRect& b)
{
    return a.m_X < b.m_X + b.m_Width && b.m_X < a.m_X + a.m_Width && a.m_Y < b.m_Y + b.m_Height &&
           b.m_Y < a.m_Y + a.m_Height;
}

// Layers the script domain and its two modules over the recording font fixture. Calls to the
// engine are real except for the kerning table, which goes to RecordingPairTable. The class-wide
// scratch arrays outlive a single call, so they are set back before every test; otherwise the
// expected lengths would depend on which test ran earlier.
class FontEngineScriptTest : public RecordingFontFixture<EngineTest>
{
protected:
    void SetUp() override
    {
        RecordingFontFixture<EngineTest>::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Font Engine Script Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage});
        // After the engine's registrations, under the same full name: the last one wins.
        Tarvik::AddInternalCall("ZorvaEngine.TextCore.LowLevel.FontEngine::GetGlyphPairAdjustmentTable_Internal("
                                "System.UInt32[],ZorvaEngine.TextCore.LowLevel.GlyphPairAdjustmentRecord[],"
                                "System.Int32&)",
                                &RecordingPairTable);
        ::TextCore::FontEngine::Shutdown();
        Tarvik::EnsureClassInitialized<FontEngine>();
        // Each test starts from the scratch arrays of a fresh class.
        FontEngine::InitializeClass();
    }
    void TearDown() override
    {
        ::TextCore::FontEngine::Shutdown();
        // Taken down in the reverse order of SetUp: the script domain goes while the engine
        // fixture beneath it still stands.
        m_Scripts.reset();
        RecordingFontFixture<EngineTest>::TearDown();
    }

    // The size 16 given here does not decide the size of the loaded face; the word test loads this
    // font at 24 and reads 24 back.
    ZorvaEngine::Font* DejaVuSans()
    {
        TextRendering::Font& font = NewDynamicFont(16);
        font.SetName("Arial.ttf");
        return reinterpret_cast<ZorvaEngine::Font*>(GetOrCreateScriptingWrapper(&font));
    }
    // An empty 8-bit atlas texture and its script wrapper.
    ZorvaEngine::Texture2D* Atlas(int32_t size, Texture2D*& native)
    {
        // The native texture is handed back as well, because the word test reads the atlas pixels
        // from it directly.
        native = &NewTexture();
        EXPECT_TRUE(native->InitTexture(size, size, 1, 0));
        native->SetIsReadable(true);
        return reinterpret_cast<ZorvaEngine::Texture2D*>(GetOrCreateScriptingWrapper(native));
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

// The length follows the sum of both lists, and both arrays get the same one. 10 free and 6 used
// rectangles need 16, which is already a power of two; 10 and 7 need 17, which goes up to 32.
TEST_F(FontEngineScriptTest, RectangleScratchArraysGrowTogetherToTheNextPowerOfTwo)
{
    auto* glyph = Tarvik::New<Glyph>();
    EXPECT_EQ(1.0f, glyph->get_scale());
    // A 4 by 4 glyph is larger than any of the 1 by 1 free rectangles. The results of the calls
    // are ignored, as only the scratch arrays are of interest.
    glyph->set_glyphRect(GlyphRect(0, 0, 4, 4));
    FontEngine::TryPackGlyphInAtlas(glyph, 0, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH, 64, 64,
                                    Rects(10, 0), Rects(6, 100));
    EXPECT_EQ(16, FontEngine::freeRectScratch->Length());
    EXPECT_EQ(16, FontEngine::usedRectScratch->Length());
    // The pointer is kept because an equal length alone would not tell a reused array from a new
    // one of the same size.
    Tarvik::Array<GlyphRect>* kept = FontEngine::freeRectScratch;
    FontEngine::TryPackGlyphInAtlas(glyph, 0, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH, 64, 64,
                                    Rects(10, 0), Rects(6, 100));
    EXPECT_EQ(kept, FontEngine::freeRectScratch) << "long enough: kept";
    FontEngine::TryPackGlyphInAtlas(glyph, 0, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH, 64, 64,
                                    Rects(10, 0), Rects(7, 100));
    EXPECT_EQ(32, FontEngine::freeRectScratch->Length());
    EXPECT_EQ(32, FontEngine::usedRectScratch->Length());

    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy(
                  [&]
                  {
                      FontEngine::TryPackGlyphInAtlas(glyph, 0, GlyphPackingMode::BestShortSideFit,
                                                      GlyphRenderMode::SMOOTH, 64, 64, nullptr, Rects(1, 0));
                  })
                  .className);
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy(
                  [&]
                  {
                      FontEngine::TryPackGlyphInAtlas(nullptr, 0, GlyphPackingMode::BestShortSideFit,
                                                      GlyphRenderMode::SMOOTH, 64, 64, Rects(1, 0), Rects(1, 0));
                  })
                  .className);
}

TEST_F(FontEngineScriptTest, PackingWritesOnlyTheRectangleAndAFailureChangesNothing)
{
    auto* freeRects = Tarvik::New<Tarvik::List<GlyphRect>>();
    freeRects->Add(GlyphRect(0, 0, 64, 64));
    auto* usedRects = Tarvik::New<Tarvik::List<GlyphRect>>();
    // Index, scale and atlas index all differ from a new Glyph's 0, 1 and 0, so a call that reset
    // them would show below.
    auto* glyph = Tarvik::New<Glyph>(7u, GlyphMetrics(10, 12, 1, 11, 13), GlyphRect(0, 0, 10, 12), 2.0f, 3);

    // Too large, and an unknown packing mode: no place, no change.
    auto* huge = Tarvik::New<Glyph>(8u, GlyphMetrics(), GlyphRect(5, 5, 100, 100), 1.0f, 0);
    const std::vector<GlyphRect> before = Copy(freeRects);
    EXPECT_FALSE(FontEngine::TryPackGlyphInAtlas(huge, 0, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH,
                                                 64, 64, freeRects, usedRects));
    // The defined modes run from 0 to 4. The cast of 7 is well defined because the enum has a
    // fixed underlying type.
    EXPECT_FALSE(FontEngine::TryPackGlyphInAtlas(glyph, 0, static_cast<GlyphPackingMode>(7), GlyphRenderMode::SMOOTH,
                                                 64, 64, freeRects, usedRects));
    EXPECT_TRUE(Same(before, Copy(freeRects)));
    EXPECT_EQ(0, usedRects->Count());
    EXPECT_TRUE(huge->get_glyphRect().Equals(GlyphRect(5, 5, 100, 100)));

    ASSERT_TRUE(FontEngine::TryPackGlyphInAtlas(glyph, 1, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH,
                                                64, 64, freeRects, usedRects));
    EXPECT_EQ(1, usedRects->Count());
    // Only a lower bound: how many pieces the free space is cut into is left to the packer.
    EXPECT_GE(freeRects->Count(), 1);
    // The height is still 12 after packing with a padding of 1, so the padding is not part of the
    // stored rectangle.
    EXPECT_EQ(12, glyph->get_glyphRect().get_height());
    EXPECT_GT(glyph->get_glyphRect().get_x(), 0) << "placed inside its padding";
    EXPECT_EQ(7u, glyph->get_index());
    EXPECT_EQ(2.0f, glyph->get_scale());
    EXPECT_EQ(3, glyph->get_atlasIndex());
    EXPECT_TRUE(glyph->get_metrics().Equals(GlyphMetrics(10, 12, 1, 11, 13)));
}

TEST_F(FontEngineScriptTest, MultiGlyphAddsSizeTheIndexScratchAndAlwaysRebuildTheLists)
{
    Texture2D* native = nullptr;
    ZorvaEngine::Texture2D* texture = Atlas(64, native);
    // Starts as a real array, so the null expected after the call proves that the out parameter
    // was written.
    Tarvik::Array<Glyph*>* glyphs = Tarvik::Array<Glyph*>::New(1);
    EXPECT_FALSE(FontEngine::TryAddGlyphsToTexture(nullptr, 0, GlyphPackingMode::BestShortSideFit, Rects(1, 0),
                                                   Rects(0, 0), GlyphRenderMode::SMOOTH, texture, glyphs));
    EXPECT_EQ(nullptr, glyphs);
    // A null index list is turned away before the index scratch is allocated.
    EXPECT_EQ(nullptr, FontEngine::glyphIndexScratch);

    // No face is loaded: the engine adds nothing, and says so with a count of 0.
    auto* indexes = Tarvik::New<Tarvik::List<uint32_t>>();
    for (uint32_t i : {36u, 37u, 38u})
        indexes->Add(i);
    Tarvik::List<GlyphRect>* freeRects = Rects(2, 0);
    const std::vector<GlyphRect> before = Copy(freeRects);
    EXPECT_FALSE(FontEngine::TryAddGlyphsToTexture(indexes, 0, GlyphPackingMode::BestShortSideFit, freeRects,
                                                   Rects(0, 0), GlyphRenderMode::SMOOTH, texture, glyphs));
    // A call that adds no glyph yields an empty array, whereas a null index list yielded null. A
    // caller has to tell the two apart.
    ASSERT_NE(nullptr, glyphs);
    EXPECT_EQ(0, glyphs->Length());
    EXPECT_TRUE(Same(before, Copy(freeRects)));
    ASSERT_NE(nullptr, FontEngine::glyphIndexScratch);
    EXPECT_EQ(3, FontEngine::glyphIndexScratch->Length()) << "exactly the first call's count";
    indexes->Add(39u);
    FontEngine::TryAddGlyphsToTexture(indexes, 0, GlyphPackingMode::BestShortSideFit, freeRects, Rects(0, 0),
                                      GlyphRenderMode::SMOOTH, texture, glyphs);
    // Four indexes no longer fit in three places. Growth goes to 8 and not to 4, unlike the exact
    // size of the first allocation.
    EXPECT_EQ(8, FontEngine::glyphIndexScratch->Length());
}

TEST_F(FontEngineScriptTest, PairTablesSizeTheirScratchAndCopyExactlyTheReportedCount)
{
    auto* indexes = Tarvik::Array<uint32_t>::New(5);
    g_PairError = 0;
    g_PairCount = 3;
    Tarvik::Array<GlyphPairAdjustmentRecord>* pairs = FontEngine::GetGlyphPairAdjustmentTable(indexes);
    ASSERT_NE(nullptr, pairs);
    EXPECT_EQ(3, pairs->Length());
    // Five glyphs can form 5 * 5 = 25 ordered pairs, and the scratch has room for all of them; the
    // returned array has only the 3 reported.
    EXPECT_EQ(25, g_PairScratchLength);
    EXPECT_EQ(25, FontEngine::pairRecordScratch->Length());
    // The count is still 3 here, so the null result comes from the error alone.
    g_PairError = 41;
    EXPECT_EQ(nullptr, FontEngine::GetGlyphPairAdjustmentTable(indexes));
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([] { FontEngine::GetGlyphPairAdjustmentTable(nullptr); }).className);
}

TEST_F(FontEngineScriptTest, TheGlyphsOfAWordLandInsideTheAtlasWithoutOverlapping)
{
    ZorvaEngine::Font* font = DejaVuSans();
    EXPECT_EQ(0, FontEngine::InitializeFontEngine());
    // Asserted, not just expected, because the rest of the test needs a loaded face.
    ASSERT_EQ(0, FontEngine::LoadFontFace(font, 24));
    const FaceInfo face = FontEngine::GetFaceInfo();
    EXPECT_EQ(24, face.get_pointSize());
    ASSERT_NE(nullptr, face.get_familyName());
    EXPECT_EQ("DejaVu Sans", face.get_familyName()->ToUtf8());

    Glyph* missing = Tarvik::New<Glyph>();
    // A private-use code point that the font has no glyph for. The variable holds an object
    // beforehand, so the null afterwards shows that a failed lookup clears it.
    EXPECT_FALSE(FontEngine::TryGetGlyphWithUnicodeValue(0x10FFFD, GlyphLoadFlags::LOAD_DEFAULT, missing));
    EXPECT_EQ(nullptr, missing);
    Glyph* z = nullptr;
    ASSERT_TRUE(FontEngine::TryGetGlyphWithUnicodeValue('Z', GlyphLoadFlags::LOAD_DEFAULT, z));
    EXPECT_EQ(FontEngine::GetGlyphIndex('Z'), z->get_index());

    Texture2D* native = nullptr;
    ZorvaEngine::Texture2D* texture = Atlas(256, native);
    // A first call of three leaves a scratch of three; the word's five indexes then go through one of eight,
    // of which only the five are read.
    auto* indexes = Tarvik::New<Tarvik::List<uint32_t>>();
    for (char c : std::string("Zor"))
        indexes->Add(FontEngine::GetGlyphIndex(uint32_t(c)));
    auto* freeRects = Tarvik::New<Tarvik::List<GlyphRect>>();
    freeRects->Add(GlyphRect(0, 0, 256, 256));
    auto* usedRects = Tarvik::New<Tarvik::List<GlyphRect>>();
    Tarvik::Array<Glyph*>* glyphs = nullptr;
    ASSERT_TRUE(FontEngine::TryAddGlyphsToTexture(indexes, 1, GlyphPackingMode::BestShortSideFit, freeRects,
                                                  usedRects, GlyphRenderMode::SMOOTH_HINTED, texture, glyphs));
    ASSERT_EQ(3, glyphs->Length());
    indexes->Clear();
    for (char c : std::string("Zorva"))
        indexes->Add(FontEngine::GetGlyphIndex(uint32_t(c)));
    // The free list, the used list and the pixels must all go back to the start together. Old
    // entries would shrink the room and spoil the used count, and old pixels could pass for
    // coverage of the new glyphs.
    freeRects->Clear();
    freeRects->Add(GlyphRect(0, 0, 256, 256));
    usedRects->Clear();
    FontEngine::ResetAtlasTexture(texture);
    ASSERT_TRUE(FontEngine::TryAddGlyphsToTexture(indexes, 1, GlyphPackingMode::BestShortSideFit, freeRects,
                                                  usedRects, GlyphRenderMode::SMOOTH_HINTED, texture, glyphs));
    EXPECT_EQ(8, FontEngine::glyphIndexScratch->Length());
    ASSERT_EQ(5, glyphs->Length());
    EXPECT_EQ(5, usedRects->Count()) << "the used list holds the five glyphs and nothing else";

    // Fetched after the last add, so it shows the finished atlas. There is one byte per pixel and
    // a row is 256 bytes, hence the index y * 256 + x.
    const uint8_t* pixels = native->GetSharedTextureData()->GetData();
    for (int32_t i = 0; i < 5; ++i)
    {
        const GlyphRect r = (*glyphs)[i]->get_glyphRect();
        // Glyphs come back in the order of the indexes asked for, even if the packer placed them
        // in another.
        EXPECT_EQ((*indexes)[i], (*glyphs)[i]->get_index());
        EXPECT_GT(r.m_Width, 0);
        EXPECT_TRUE(r.m_X >= 0 && r.m_Y >= 0 && r.m_X + r.m_Width <= 256 && r.m_Y + r.m_Height <= 256);
        // Comparing with the earlier glyphs only still covers each pair once, 10 pairs for five
        // glyphs.
        for (int32_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(r, (*glyphs)[j]->get_glyphRect())) << i << " and " << j;
        // The glyph's coverage is in its rectangle of the atlas.
        int32_t covered = 0;
        for (int32_t y = r.m_Y; y < r.m_Y + r.m_Height; ++y)
            for (int32_t x = r.m_X; x < r.m_X + r.m_Width; ++x)
                covered += pixels[y * 256 + x] > 128 ? 1 : 0;
        // More than an eighth of the rectangle must be over half covered: at 16 by 20 the limit is
        // 320 / 8 = 40, so 41 pixels pass. A blank or misplaced bitmap would fall short.
        EXPECT_GT(covered, r.m_Width * r.m_Height / 8) << "glyph " << i;
    }
    // Outside every rectangle and its padding the atlas stays clear.
    int32_t stray = 0;
    // Samples the far corner, 56 by 56 or 3136 pixels, which relies on the packer keeping five
    // small glyphs away from it.
    for (int32_t y = 200; y < 256; ++y)
        for (int32_t x = 200; x < 256; ++x)
            stray += pixels[y * 256 + x] != 0 ? 1 : 0;
    EXPECT_EQ(0, stray);
}
} // namespace
