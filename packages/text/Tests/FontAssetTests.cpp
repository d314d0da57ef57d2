// Font assets over DejaVu Sans: creation, the run-time tables and their synthetic characters, glyphs added to
// the atlas (with its texels read back), batches, clearing, pair adjustments, fallbacks with cycles, and the
// upgrade of old-format assets.

#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "packages/text/Tests/TextAssetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Zorva::Text;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;
using ZorvaEngine::TextCore::LowLevel::FontEngine;

// Exercises the life of a font asset: creation, table preparation, glyph additions one by one and
// in batches, clearing, pair adjustments, fallback lookups and the upgrade of old data. Dynamic
// assets take glyphs from a source font and render them into an atlas, while static ones are built
// with a fixed set of characters. The tests read the asset's tables directly, and for rendering
// they look at the native texture's bytes. Many steps depend on order, since settings, face values
// and old data must be in place before the call that reads them.
class FontAssetTest : public texttest::TextAssetTest
{
protected:
    // The managed texture keeps a pointer to its native counterpart, which is where the texel
    // bytes can be read.
    static ::Texture2D& NativeOf(ZorvaEngine::Texture2D* texture)
    {
        return *static_cast<::Texture2D*>(texture->GetCachedPtr());
    }
    static ZorvaEngine::Texture2D* Atlas(RGX_FontAsset* asset) { return (*asset->m_atlases)[0]; }
};

TEST_F(FontAssetTest, AFreshDynamicAssetHasOneFreeRectangleAndItsMaterial)
{
    struct Case
    {
        int32_t renderMode;
        int32_t freeSize;
        const char* shader;
    };
    // The two distance field modes start with a free rectangle one texel smaller than the atlas,
    // 1023 for 1024, while the two bitmap modes get the full size. The mode also decides the
    // shader of the default material.
    const Case cases[] = {{4165, 1023, RGX_ShaderProps::kDistanceFieldShaderName},
                          {4138, 1023, RGX_ShaderProps::kDistanceFieldShaderName},
                          {4118, 1024, RGX_ShaderProps::kBitmapShaderName},
                          {4121, 1024, RGX_ShaderProps::kBitmapShaderName}};
    for (const Case& c : cases)
    {
        RGX_FontAsset* asset = Dynamic(c.renderMode);
        ASSERT_EQ(1, asset->m_freeAtlasRects->Count()) << c.renderMode;
        const GlyphRect rect = (*asset->m_freeAtlasRects)[0];
        EXPECT_TRUE(rect.Equals(GlyphRect(0, 0, c.freeSize, c.freeSize))) << c.renderMode;
        EXPECT_EQ(0, asset->m_usedAtlasRects->Count());
        EXPECT_EQ(0, Atlas(asset)->get_width()) << "the atlas gets its texels at the first addition";
        ASSERT_NE(nullptr, asset->m_defaultMaterial);
        EXPECT_EQ(ZorvaEngine::Shader::Find(Text(c.shader)), asset->m_defaultMaterial->get_shader());
        EXPECT_EQ(1024.0f, asset->m_defaultMaterial->GetFloat(RGX_ShaderProps::PropAtlasWidth));
        EXPECT_EQ(Atlas(asset), asset->m_defaultMaterial->GetTexture(RGX_ShaderProps::PropAtlas));
        EXPECT_EQ(Atlas(asset), asset->get_firstAtlasTexture());
    }
    RGX_FontAsset* field = Dynamic(4165);
    EXPECT_EQ(10.0f, field->m_defaultMaterial->GetFloat(RGX_ShaderProps::PropSpread));
    EXPECT_EQ(0.75f, field->m_defaultMaterial->GetFloat(RGX_ShaderProps::PropWeightBold));
    EXPECT_EQ(90, field->m_faceMetrics.m_PointSize);
    EXPECT_EQ("DejaVu Sans", field->m_faceMetrics.m_FamilyName->ToUtf8());
}

TEST_F(FontAssetTest, PreparedTablesHoldTheSyntheticCharacters)
{
    RGX_FontAsset* empty = Static({});
    // Set before the tables are prepared, because the tab's advance is worked out there: 12.5 * 10
    // = 125, where 10 is the width given to the line feed's glyph.
    empty->m_faceMetrics.m_TabWidth = 12.5f;
    empty->PrepareTables();
    auto* lookup = empty->get_characterLookup();
    for (uint32_t code : {0x09u, 0x0Au, 0x0Du, 0x200Bu, 0x2060u})
        EXPECT_TRUE(lookup->ContainsKey(code)) << std::hex << code;
    EXPECT_FALSE(lookup->ContainsKey(0x2011u)) << "no hyphen, no non-breaking hyphen";
    EXPECT_EQ(125.0f, (*lookup)[0x09u]->m_Glyph->m_Metrics.m_HorizontalAdvance);
    EXPECT_EQ(10.0f, (*lookup)[0x0Au]->m_Glyph->m_Metrics.m_Width);
    // Line feed and carriage return share one glyph object, so changing it through one changes the
    // other.
    EXPECT_EQ((*lookup)[0x0Au]->m_Glyph, (*lookup)[0x0Du]->m_Glyph);
    EXPECT_EQ(0, empty->m_characters->Count()) << "synthetic characters stay out of the table";
    EXPECT_EQ(1.0f, empty->m_faceMetrics.m_Scale);

    // With a hyphen present, U+2011 is entered in the lookup and borrows the hyphen's glyph. The
    // empty asset above shows that it is left out otherwise.
    RGX_FontAsset* withHyphen = Static({0x2D, 'H'});
    auto* hyphenated = withHyphen->get_characterLookup();
    ASSERT_TRUE(hyphenated->ContainsKey(0x2011u));
    EXPECT_EQ((*hyphenated)[0x2Du]->m_Glyph, (*hyphenated)[0x2011u]->m_Glyph);
    EXPECT_EQ(1.0f, withHyphen->m_faceMetrics.m_CapLine) << "from the bearing of H";
    EXPECT_EQ(0.4f, withHyphen->m_faceMetrics.m_StrikethroughOffset);
    // The tab is found although it was not among the asset's characters, because the check goes
    // through the lookup with its synthetic entries.
    EXPECT_TRUE(withHyphen->ContainsAllCharacters(Text("H-\t")));
    Tarvik::List<char16_t>* missing = nullptr;
    EXPECT_FALSE(withHyphen->ContainsAllCharacters(Text("HxHx"), missing));
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(2, missing->Count()) << "every missing unit, repeats included";
    // The string follows the character table, so the synthetic characters do not appear in it.
    EXPECT_EQ("-H", withHyphen->GetCharacterString()->ToUtf8());
}

TEST_F(FontAssetTest, AnAddedGlyphsDistanceFieldIsInTheAtlasInsideItsRectangle)
{
    RGX_FontAsset* asset = Dynamic(4165);
    InstallSettings()->fetchPairAdjustmentsOnAdd = false;
    RGX_FontCharacter* character = nullptr;
    ASSERT_TRUE(asset->TryAddCharacter('A', character));
    ASSERT_NE(nullptr, character);
    EXPECT_EQ(uint32_t('A'), character->m_Unicode);
    EXPECT_TRUE(asset->ContainsCharacter('A'));
    EXPECT_EQ(1, asset->m_glyphs->Count());
    EXPECT_EQ(1, asset->m_usedAtlasRects->Count());

    ZorvaEngine::Texture2D* atlas = Atlas(asset);
    ASSERT_EQ(1024, atlas->get_width());
    ASSERT_EQ(1024, atlas->get_height());
    // One byte per texel in rows of 1024, so texel (x, y) is at y * 1024 + x.
    const uint8_t* texels = NativeOf(atlas).GetSharedTextureData()->GetData();
    const GlyphRect r = character->m_Glyph->m_GlyphRect;
    ASSERT_GT(r.m_Width, 10);
    ASSERT_GT(r.m_Height, 10);
    // In the distance field 128 marks the outline: higher values lie inside the glyph and lower
    // ones outside. Requiring more than a tenth of the rectangle for both rules out a blank
    // rectangle and a solid one.
    int32_t inside = 0, outside = 0;
    for (int32_t y = r.m_Y; y < r.m_Y + r.m_Height; ++y)
        for (int32_t x = r.m_X; x < r.m_X + r.m_Width; ++x)
        {
            inside += texels[y * 1024 + x] > 128 ? 1 : 0;
            outside += texels[y * 1024 + x] < 128 ? 1 : 0;
        }
    EXPECT_GT(inside, r.m_Width * r.m_Height / 10) << "the glyph's inside";
    EXPECT_GT(outside, r.m_Width * r.m_Height / 10) << "around the edge";
    // Nothing beyond the rectangle and its padding.
    const int32_t pad = asset->m_glyphPadding;
    int32_t stray = 0;
    for (int32_t y = 0; y < 1024; ++y)
        for (int32_t x = 0; x < 1024; ++x)
        {
            const bool near =
                x >= r.m_X - pad && x < r.m_X + r.m_Width + pad && y >= r.m_Y - pad && y < r.m_Y + r.m_Height + pad;
            stray += !near && texels[y * 1024 + x] != 0 ? 1 : 0;
        }
    EXPECT_EQ(0, stray);

    // A code point whose glyph is already in the table adds only a character.
    asset->m_characters->Clear();
    // The lookup entry has to go along with the table entry, or 'A' would still count as present
    // and nothing would be added. The glyph stays, so the next call reuses it and takes no new
    // rectangle.
    asset->m_characterByCodePoint->Remove('A');
    ASSERT_TRUE(asset->TryAddCharacter('A', character));
    EXPECT_EQ(1, asset->m_glyphs->Count());
    EXPECT_EQ(1, asset->m_usedAtlasRects->Count());
    EXPECT_EQ(1, asset->m_characters->Count());

    RGX_FontCharacter* none = nullptr;
    EXPECT_FALSE(asset->TryAddCharacter(0x10FFFD, none)) << "no glyph in the font";
    EXPECT_EQ(nullptr, none);
}

TEST_F(FontAssetTest, BatchesReportWhatTheyCouldNotAdd)
{
    RGX_FontAsset* asset = Dynamic(4165, 256);
    InstallSettings();
    auto* codes = Tarvik::Array<uint32_t>::New(4);
    // Four codes but three different ones, so three characters and three glyphs are expected.
    const uint32_t values[4] = {'Z', 'o', 'Z', 'r'};
    for (int32_t i = 0; i < 4; ++i)
        (*codes)[i] = values[i];
    Tarvik::Array<uint32_t>* missing = nullptr;
    EXPECT_TRUE(asset->TryAddCharacterBatch(codes, missing)) << "a repeated code point is entered once";
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ(3, asset->m_characters->Count());
    EXPECT_EQ(3, asset->m_glyphs->Count());

    // Everything present: false, and the whole input reported.
    EXPECT_FALSE(asset->TryAddCharacterBatch(codes, missing));
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(4, missing->Length());
    Tarvik::String* missingText = nullptr;
    EXPECT_FALSE(asset->TryAddCharacterBatch(Text("Zor"), missingText));
    EXPECT_EQ("Zor", missingText->ToUtf8());
    // A unit without a glyph makes the batch incomplete without being reported.
    EXPECT_FALSE(asset->TryAddCharacterBatch(Tarvik::String::NewUtf16(u"v\U000F0000", 3), missingText));
    EXPECT_EQ("", missingText->ToUtf8());
    EXPECT_TRUE(asset->ContainsCharacter('v'));

    // A static asset refuses with a warning and gives the input back.
    RGX_FontAsset* fixed = Static({'a'});
    // Emptied so that the single warning counted below must come from the refused batch.
    m_Log->Clear();
    EXPECT_FALSE(fixed->TryAddCharacterBatch(codes, missing));
    EXPECT_EQ(4, missing->Length());
    EXPECT_EQ(1u, Messages(kLogTypeWarning).size());
    // The cast picks the array overload, as a bare nullptr would fit the string one too. Null
    // input reports null, which also replaces the array left by the call before.
    EXPECT_FALSE(asset->TryAddCharacterBatch(static_cast<Tarvik::Array<uint32_t>*>(nullptr), missing));
    EXPECT_EQ(nullptr, missing);
}

TEST_F(FontAssetTest, ClearingShrinksTheAtlasAndTheNextAdditionResizesItFirst)
{
    RGX_FontAsset* asset = Dynamic(4165, 512);
    InstallSettings()->fetchPairAdjustmentsOnAdd = false;
    RGX_FontCharacter* character = nullptr;
    ASSERT_TRUE(asset->TryAddCharacter('B', character));
    // With true the texture shrinks to 0 x 0, while the free rectangle is already set for the full
    // atlas again: 512 - 1 = 511 in this distance field mode. The next addition therefore has to
    // resize the texture before it can render.
    asset->ClearDynamicData(true);
    EXPECT_EQ(0, Atlas(asset)->get_width());
    EXPECT_EQ(0, Atlas(asset)->get_height());
    EXPECT_EQ(0, asset->m_glyphs->Count());
    EXPECT_EQ(0, asset->m_characters->Count());
    EXPECT_FALSE(asset->ContainsCharacter('B'));
    EXPECT_TRUE(asset->ContainsCharacter('\t')) << "the tables were prepared again";
    ASSERT_EQ(1, asset->m_freeAtlasRects->Count());
    EXPECT_TRUE((*asset->m_freeAtlasRects)[0].Equals(GlyphRect(0, 0, 511, 511)));

    ASSERT_TRUE(asset->TryAddCharacter('B', character));
    EXPECT_EQ(512, Atlas(asset)->get_width());
    EXPECT_EQ(512, Atlas(asset)->get_height());

    // With false the texture keeps its size and its texels are zeroed, which is checked over all
    // 512 * 512 bytes.
    asset->ClearDynamicData(false);
    EXPECT_EQ(512, Atlas(asset)->get_width()) << "kept at the atlas size";
    const uint8_t* texels = NativeOf(Atlas(asset)).GetSharedTextureData()->GetData();
    int32_t set = 0;
    for (int32_t i = 0; i < 512 * 512; ++i)
        set += texels[i] != 0 ? 1 : 0;
    EXPECT_EQ(0, set) << "reset";
}

TEST_F(FontAssetTest, PairAdjustmentsGrowTheScratchAndStopAtTheZeroTail)
{
    RGX_FontAsset* asset = Dynamic(4165);
    InstallSettings()->fetchPairAdjustmentsOnAdd = false;
    // The scratch array is a static member, so the class has to be initialised before its length
    // is read.
    Tarvik::EnsureClassInitialized<RGX_FontAsset>();
    EXPECT_EQ(16, RGX_FontAsset::s_glyphIndexScratch->Length());
    // Glyph indices are looked up in the face currently loaded in the engine, so the asset's font
    // is loaded before the letters are translated.
    ASSERT_EQ(0, FontEngine::LoadFontFace(asset->m_sourceFont, asset->m_faceMetrics.m_PointSize));
    // Starting from an empty list makes the count exact: sixteen different letters give sixteen
    // indices.
    asset->m_knownGlyphIndices->Clear();
    for (char c : std::string("AVTWYLPFayvwoerk"))
        asset->m_knownGlyphIndices->Add(FontEngine::GetGlyphIndex(uint32_t(c)));
    ASSERT_EQ(16, asset->m_knownGlyphIndices->Count());
    asset->UpdatePairAdjustments();
    // Sixteen indices would fill the sixteen slots and leave no zero to mark the end, so the
    // scratch doubles to 32. Slots 16 to 31 must be zero, or stale values would be taken for
    // glyphs.
    ASSERT_EQ(32, RGX_FontAsset::s_glyphIndexScratch->Length());
    for (int32_t i = 16; i < 32; ++i)
        EXPECT_EQ(0u, (*RGX_FontAsset::s_glyphIndexScratch)[i]);
    RGX_PairAdjustmentTable* table = asset->m_pairAdjustmentTable;
    // The key depends on order: A first and V second.
    const uint64_t av = RGX_GlyphPairKey(FontEngine::GetGlyphIndex('A'), FontEngine::GetGlyphIndex('V')).key;
    EXPECT_TRUE(table->m_recordLookup->ContainsKey(av)) << "DejaVu Sans kerns A and V";
    // A first index of 0 would mean that reading went past the last real pair into the zero tail.
    for (RGX_PairAdjustment* pair : *table->m_records)
        EXPECT_NE(0u, pair->m_First.m_GlyphIndex);
    const int32_t count = table->m_records->Count();
    asset->UpdatePairAdjustments();
    EXPECT_EQ(count, table->m_records->Count()) << "known pairs are not entered again";
}

TEST_F(FontAssetTest, FallbackSearchesEndAtNullEntriesAndCycles)
{
    RGX_FontAsset* start = Static({'a'});
    RGX_FontAsset* behindNull = Static({'b'});
    RGX_FontAsset* global = Static({'c'});
    RGX_FontAsset* last = Static({'d'});
    // A null entry ends this list, so behindNull is never reached. RGX_FontAssetSearch behaves
    // differently and steps over null entries.
    start->m_fallbackFontAssets = Assets({nullptr, behindNull});
    EXPECT_FALSE(start->ContainsCharacter('b', true)) << "no settings";
    RGX_PackageSettings* settings = InstallSettings();
    // Gives the lookup two more places to look after the asset's own fallbacks: the global list,
    // where 'c' is, and the default asset, which holds 'd'.
    settings->globalFallbackFontAssets = Assets({global});
    settings->defaultFontAsset = last;
    struct Case
    {
        uint32_t code;
        bool found;
    };
    // 'a' is in the asset itself, 'b' sits behind the null entry, 'c' comes from the global list,
    // 'd' from the default asset, and 'e' is in none of them.
    for (const Case& c : {Case{'a', true}, Case{'b', false}, Case{'c', true}, Case{'d', true}, Case{'e', false}})
        EXPECT_EQ(c.found, start->ContainsCharacter(c.code, true)) << char(c.code);
    EXPECT_FALSE(start->ContainsCharacter('c', false));
    EXPECT_FALSE(RGX_FontAsset::ContainsCharacterInTree(start, 'b', true)) << "a null entry ends the tree";

    // Two assets naming each other: the searches end.
    RGX_FontAsset* one = Static({'x'});
    RGX_FontAsset* two = Static({'y'});
    one->m_fallbackFontAssets = Assets({two});
    two->m_fallbackFontAssets = Assets({one});
    // The global list and the default asset lead back to the same two assets, so the settings add
    // further ways round the cycle. 'q' is in neither, which forces the searches to exhaust them.
    settings->globalFallbackFontAssets = Assets({two, one});
    settings->defaultFontAsset = one;
    EXPECT_FALSE(one->ContainsCharacter('q', true));
    EXPECT_FALSE(RGX_FontAsset::ContainsCharacterInTree(one, 'q', true));
    EXPECT_TRUE(RGX_FontAsset::ContainsCharacterInTree(one, 'y', true));
    EXPECT_TRUE(two->ContainsCharacter('x', true));
}

TEST_F(FontAssetTest, OldFormatAssetsAreUpgradedOnce)
{
    struct Case
    {
        int32_t legacyMode;
        int32_t renderMode;
    };
    // Old modes 0 to 3, 6 and 7 have their own new mode. 4 and 5 both become 4165, and so does 9,
    // a value outside that range.
    for (const Case& c : {Case{0, 4121}, Case{1, 4117}, Case{2, 4122}, Case{3, 4118}, Case{4, 4165}, Case{5, 4165},
                          Case{6, 16426}, Case{7, 32810}, Case{9, 4165}})
    {
        auto* asset = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>());
        asset->m_defaultMaterial = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
        // Preset to a value that differs from most expected results, so for those the upgrade must
        // have written the mode.
        asset->m_renderMode = 4165;
        asset->m_generationSettings.renderMode = c.legacyMode;
        asset->m_legacyFaceInfo = Tarvik::New<RGX_LegacyFaceInfo>();
        // The fraction is dropped, not rounded: 36.7 becomes 36.
        asset->m_legacyFaceInfo->PointSize = 36.7f;
        asset->m_legacyFaceInfo->AtlasHeight = 512;
        asset->m_legacyFaceInfo->AtlasWidth = 256;
        asset->m_legacyFaceInfo->SubSize = 0.5f;
        auto* old = Tarvik::New<RGX_LegacyGlyph>();
        old->id = 'A';
        // The old rectangle counts y from the top and the new one from the bottom. The far edge 20
        // + 40.6 = 60.6 rounds to 61, so the new y is 512 - 61 = 451. Width 30.4 rounds to 30 and
        // height 40.6 to 41, while x drops its fraction and becomes 10.
        old->x = 10.7f;
        old->y = 20;
        old->width = 30.4f;
        old->height = 40.6f;
        old->xAdvance = 33;
        asset->m_legacyGlyphs = Tarvik::New<Tarvik::List<RGX_LegacyGlyph*>>();
        // Takes glyph index 0, which pushes 'A' to index 1. A lone 'A' at index 0 could not be
        // told apart from a default value.
        asset->m_legacyGlyphs->Add(Tarvik::New<RGX_LegacyGlyph>());
        asset->m_legacyGlyphs->Add(old);
        // The pair is written in code points, 'A' followed by 0, and the upgrade turns it into
        // glyph indices 1 and 0. The third value, -2, is the horizontal advance.
        asset->m_kerningInfo->AddPairWithValues('A', {0, 0, -2, 0}, 0, {});
        asset->PrepareTables();

        EXPECT_EQ(c.renderMode, asset->m_renderMode) << c.legacyMode;
        EXPECT_EQ(RGX_FontAsset::kFormatVersion, asset->m_formatVersion->ToUtf8());
        EXPECT_EQ(36, asset->m_faceMetrics.m_PointSize);
        EXPECT_EQ(0.5f, asset->m_faceMetrics.m_SuperscriptSize);
        ASSERT_TRUE(asset->get_characterLookup()->ContainsKey('A'));
        const Glyph* glyph = (*asset->get_characterLookup())['A']->m_Glyph;
        ASSERT_NE(nullptr, glyph);
        EXPECT_EQ(1u, glyph->m_Index);
        EXPECT_TRUE(glyph->m_GlyphRect.Equals(GlyphRect(10, 512 - 61, 30, 41)));
        EXPECT_EQ(33.0f, glyph->m_Metrics.m_HorizontalAdvance);
        // The kerning pair became a pair adjustment between the glyphs of its code points.
        EXPECT_EQ(nullptr, asset->m_kerningInfo);
        ASSERT_EQ(1, asset->m_pairAdjustmentTable->m_records->Count());
        const RGX_PairAdjustment* pair = (*asset->m_pairAdjustmentTable->m_records)[0];
        EXPECT_EQ(1u, pair->m_First.m_GlyphIndex);
        EXPECT_EQ(0u, pair->m_Second.m_GlyphIndex);
        EXPECT_EQ(-2.0f, pair->m_First.m_GlyphValueRecord.m_XAdvance);
        EXPECT_TRUE(asset->m_pairAdjustmentTable->m_recordLookup->ContainsKey(RGX_GlyphPairKey(1, 0).key));
        // Cleared so that any entry found afterwards must come from the second preparation, which
        // has no old data left to convert.
        m_Log->Clear();
        asset->PrepareTables();
        EXPECT_TRUE(m_Log->Entries().empty()) << "upgraded once";
    }
}
} // namespace
