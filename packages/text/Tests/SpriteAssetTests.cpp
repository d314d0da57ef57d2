// Sprite assets: lookups by code point and name hash, the search through fallbacks and the settings' default
// sprite asset, the default material, and the conversion of old-format assets.

#include "ScriptAPI/Core/Material.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_TextTools.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace
{
using namespace Zorva::Text;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

// Sprite assets are built in memory from pairs of code point and name, then queried in two ways:
// by index within one asset, and by static searches that go on to other assets. A search has two
// results, the asset it returns and the index it writes through its last argument, and the tests
// check both. Fallback lists are wired by hand and the settings are installed midway, so the order
// of statements within a test matters. The conversion test fills the old-format list and lets a
// lookup start the work, which it follows through the captured log.
class SpriteAssetTest : public texttest::TextAssetTest
{
protected:
    // Null pointers are added like the others, which lets a test put a gap in a fallback list.
    static Tarvik::List<RGX_SpriteAsset*>* List(std::initializer_list<RGX_SpriteAsset*> assets)
    {
        auto* list = Tarvik::New<Tarvik::List<RGX_SpriteAsset*>>();
        for (RGX_SpriteAsset* asset : assets)
            list->Add(asset);
        return list;
    }
    // Counts the log entries whose message contains "converted". The conversion test rests on that
    // word, so a reworded log message would bring the count to 0.
    int32_t Converted() const
    {
        int32_t count = 0;
        for (const LogCapture::Entry& entry : m_Log->Entries())
            count += entry.message.find("converted") != std::string::npos;
        return count;
    }
};

TEST_F(SpriteAssetTest, LookupsKeepTheFirstEntryOfANameOrCodePoint)
{
    // Entries 0 and 1 share a name, entries 0 and 2 a code point. The later one loses just the key
    // it shares: entry 1 is still found by 0x2605 and entry 2 by "star".
    RGX_SpriteAsset* asset = Sprites({{0x2665, "heart"}, {0x2605, "heart"}, {0x2665, "star"}});
    EXPECT_EQ(0, asset->FindIndexByName(Tarvik::String::New("heart")));
    EXPECT_EQ(0, asset->FindIndexByHash(RGX_TextTools::PlainHash(Tarvik::String::New("heart"))));
    EXPECT_EQ(2, asset->FindIndexByName(Tarvik::String::New("star")));
    EXPECT_EQ(0, asset->FindIndexByCodePoint(0x2665));
    EXPECT_EQ(1, asset->FindIndexByCodePoint(0x2605));
    EXPECT_EQ(-1, asset->FindIndexByCodePoint('A'));
    // Names match by exact case.
    EXPECT_EQ(-1, asset->FindIndexByName(Tarvik::String::New("Heart")));
    // Entries point at their images by glyph index.
    EXPECT_EQ((*asset->m_spriteImages)[1], (*asset->get_spriteCharacterTable())[1]->m_Glyph);
    EXPECT_FALSE(asset->m_lookupsDirty);
    // The entry's name: the same name keeps its hash, another one is hashed.
    RGX_SpriteEntry* entry = (*asset->m_spriteEntries)[0];
    EXPECT_EQ(RGX_ElementKind::Sprite, entry->m_ElementType);
    EXPECT_EQ(1.0f, entry->m_Scale);
    // A planted value that shows whether set_name hashes again: 5 survives the same name and is
    // replaced with a different one.
    entry->m_HashCode = 5;
    entry->set_name(Tarvik::String::New("heart"));
    EXPECT_EQ(5, entry->get_hashCode());
    entry->set_name(Tarvik::String::New("ab"));
    // With 97 and 98 as the codes of the two letters, 97 * 33 + 98 = 3299.
    EXPECT_EQ(3299, entry->get_hashCode());
}

TEST_F(SpriteAssetTest, AnAssetWithoutFallbacksFallsBackOnTheDefaultSpriteAsset)
{
    RGX_SpriteAsset* own = Sprites({{'a', "a"}});
    RGX_SpriteAsset* deeper = Sprites({{'c', "c"}});
    RGX_SpriteAsset* defaults = Sprites({{'b', "b"}});
    // This puts 'c' two steps from the first asset: through the default asset, then through that
    // one's own fallback.
    defaults->m_fallbackSpriteAssets = List({deeper});
    // Starts at a value no search here gives, so the -1 below proves that a failed search writes
    // the index too.
    int32_t index = 7;
    // No settings: nothing beyond the asset.
    EXPECT_EQ(nullptr, RGX_SpriteAsset::FindSpriteByCodePoint(own, 'b', true, index));
    EXPECT_EQ(-1, index);
    // Has to come after the first search, which expects nothing to be found without settings.
    InstallSettings()->defaultSpriteAsset = defaults;
    EXPECT_EQ(defaults, RGX_SpriteAsset::FindSpriteByCodePoint(own, 'b', true, index));
    EXPECT_EQ(0, index);
    EXPECT_EQ(deeper, RGX_SpriteAsset::FindSpriteByCodePoint(own, 'c', true, index));
    EXPECT_EQ(deeper,
              RGX_SpriteAsset::FindSpriteByHash(own, RGX_TextTools::PlainHash(Tarvik::String::New("c")), true, index));
    // Without fallbacks asked for, only the asset.
    EXPECT_EQ(nullptr, RGX_SpriteAsset::FindSpriteByCodePoint(own, 'b', false, index));
    // The index was 0 from the searches before, so a miss has to overwrite it.
    EXPECT_EQ(-1, index);
    // A search starting on the default asset finds it at once.
    EXPECT_EQ(defaults, RGX_SpriteAsset::FindSpriteByCodePoint(defaults, 'b', true, index));
    // An asset with fallbacks never asks the default one, even when none of them has the code point.
    RGX_SpriteAsset* withFallback = Sprites({{'x', "x"}});
    // The null comes first, so the search must step over it to reach 'y' at position 1. The
    // default asset is still installed and holds 'b', which gives the null result below its
    // meaning.
    withFallback->m_fallbackSpriteAssets = List({nullptr, Sprites({{'y', "y"}})});
    EXPECT_EQ(nullptr, RGX_SpriteAsset::FindSpriteByCodePoint(withFallback, 'b', true, index));
    EXPECT_EQ(-1, index);
    EXPECT_EQ((*withFallback->m_fallbackSpriteAssets)[1],
              RGX_SpriteAsset::FindSpriteByCodePoint(withFallback, 'y', true, index));
    // Null asset: null and -1.
    EXPECT_EQ(nullptr, RGX_SpriteAsset::FindSpriteByCodePoint(nullptr, 'b', true, index));
}

TEST_F(SpriteAssetTest, AFallbackCycleEndsTheSearch)
{
    RGX_SpriteAsset* first = Sprites({{'a', "a"}});
    RGX_SpriteAsset* second = Sprites({{'b', "b"}});
    // The two assets point at each other. A search for 'z' finds it in neither and has to notice
    // that it is back at the first, or it would never return; 'b' is still found one step away.
    first->m_fallbackSpriteAssets = List({second});
    second->m_fallbackSpriteAssets = List({first});
    int32_t index = 0;
    EXPECT_EQ(nullptr, RGX_SpriteAsset::FindSpriteByCodePoint(first, 'z', true, index));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(second, RGX_SpriteAsset::FindSpriteByCodePoint(first, 'b', true, index));
}

TEST_F(SpriteAssetTest, AnOldFormatAssetConvertsOnceAndWritesItsVersion)
{
    auto* asset = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_SpriteAsset>());
    asset->m_defaultMaterial = MaterialOf(RGX_SpriteAsset::kShaderName);
    asset->m_legacySpriteInfo = Tarvik::New<Tarvik::List<RGX_LegacySpriteInfo*>>();
    for (int32_t i = 0; i < 2; ++i)
    {
        auto* old = Tarvik::New<RGX_LegacySpriteInfo>();
        // The x values are 10.7 and 42.7. The second becomes 42 in the glyph rectangle, where
        // rounding would give 43.
        old->x = 10.7f + 32 * i;
        old->y = 3.9f;
        old->width = 31.6f;
        old->height = 30.2f;
        old->xOffset = 1;
        old->yOffset = 28;
        old->xAdvance = 33;
        old->scale = 1.5f;
        old->name = Tarvik::String::New(i == 0 ? "smile" : "wink");
        // These code points do not fit in 16 bits, so the lookup must carry them whole.
        old->unicode = 0x1F600 + i;
        asset->m_legacySpriteInfo->Add(old);
    }
    // The first lookup after the old list is filled: conversion has to happen before it can answer
    // with the second record's index.
    EXPECT_EQ(1, asset->FindIndexByCodePoint(0x1F601));
    EXPECT_EQ(RGX_SpriteAsset::kFormatVersion, asset->get_version()->ToUtf8());
    EXPECT_EQ(1, Converted());
    // Stops the test here on a wrong count, since element 1 is read next.
    ASSERT_EQ(2, asset->m_spriteImages->Count());
    RGX_SpriteImage* image = (*asset->m_spriteImages)[1];
    EXPECT_EQ(1u, image->m_Index);
    EXPECT_EQ(42, image->m_GlyphRect.m_X) << "truncated, not rounded";
    EXPECT_EQ(3, image->m_GlyphRect.m_Y);
    EXPECT_EQ(31, image->m_GlyphRect.m_Width);
    EXPECT_EQ(30, image->m_GlyphRect.m_Height);
    // The metrics keep the fraction that the rectangle drops: 31.6 here against 31 there.
    EXPECT_EQ(31.6f, image->m_Metrics.m_Width);
    EXPECT_EQ(28.0f, image->m_Metrics.m_HorizontalBearingY);
    EXPECT_EQ(33.0f, image->m_Metrics.m_HorizontalAdvance);
    RGX_SpriteEntry* entry = (*asset->m_spriteEntries)[1];
    EXPECT_EQ(1.5f, entry->m_Scale);
    EXPECT_EQ(image, entry->m_Glyph);
    EXPECT_EQ(1, asset->FindIndexByName(Tarvik::String::New("wink")));
    // Built again: no second conversion.
    asset->BuildLookups();
    asset->Awake();
    EXPECT_EQ(1, Converted());
}

TEST_F(SpriteAssetTest, TheDefaultMaterialDrawsTheSheetWithTheSpriteShader)
{
    RGX_SpriteAsset* asset = Sprites({{'a', "a"}});
    // The sheet is set before the material is made, because the material's atlas texture is taken
    // from it.
    asset->m_spriteSheet = Kept(Tarvik::New<ZorvaEngine::Texture2D>(4, 4, ZorvaEngine::TextureFormat(1), false));
    ZorvaEngine::Material* material = Kept(asset->CreateDefaultMaterial());
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(RGX_SpriteAsset::kShaderName, material->get_shader()->get_name()->ToUtf8());
    EXPECT_EQ(asset->m_spriteSheet, material->GetTexture(RGX_ShaderProps::PropAtlas));
    EXPECT_EQ(ZorvaEngine::HideFlags::HideInHierarchy, material->get_hideFlags());
    // Sorting: images by glyph index, entries by code point, both stable.
    RGX_SpriteAsset* unsorted = Sprites({{'c', "c"}, {'a', "a1"}, {'b', "b"}, {'a', "a2"}});
    // The two entries for 'a' must stay in the order they were added, a1 before a2; a sort that is
    // not stable could swap them.
    unsorted->SortTables();
    const char* order[] = {"a1", "a2", "b", "c"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(order[i], (*unsorted->m_spriteEntries)[i]->get_name()->ToUtf8());
}
} // namespace
