// The set-up pass before a layout: which glyph or sprite, font asset and material each code point gets, through
// the fallbacks and the missing-glyph rules; material counts and their limit; how records and buffers are sized.

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "packages/text/Tests/SubMeshTestSupport.h"
#include "packages/text/Tests/TextObjectTestSupport.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_TextInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace charactersetuptest
{
using namespace Zorva::Text;

// Runs the set-up pass on short texts and checks what it leaves on the text object: the returned
// record count, the character records, the material reference table, the counts in the text info
// and the mesh buffers. The fixture's text uses a font with only A, B, a and space, and finds C
// one fallback away, so the letters in a test string decide which source has to answer. A test may
// run several passes on the same text object. Records, mesh buffers and the sub-mesh table carry
// over between them, and the tests on sizing, reuse and measuring depend on that order.
class CharacterSetUpTest : public texttest::TextObjectTest
{
protected:
    void SetUp() override
    {
        TextObjectTest::SetUp();
        m_settings = InstallSettings();
        // The space glyph is needed here: a code point found nowhere is turned into a space, and
        // its record is still expected to point at a text element with code 32.
        m_own = Font({'A', 'B', 'a', ' '});
        m_fallback = Font({'C'});
        // This font and the default one are linked to nothing yet. 'D' and 'E' resolve only in a
        // test that puts these fonts into the settings.
        m_global = Font({'D'});
        m_default = Font({'E'});
        m_own->set_fallbackFontAssets(Assets({m_fallback}));
        m_text = NewText();
        m_text->m_fontAsset = m_own;
        // Without a shared material the pass returns 0 whatever the text, so it has to be set
        // before any test runs.
        m_text->m_sharedMaterial = m_own->m_defaultMaterial;
        m_text->m_mesh = NewMesh();
    }
    RGX_FontAsset* Font(std::initializer_list<uint32_t> codes)
    {
        RGX_FontAsset* asset = Static(codes);
        // The tests tell by the material which font a record came from, so fonts must not share
        // one.
        asset->m_defaultMaterial = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
        return asset;
    }
    RGX_SpriteAsset* SpritesWithMaterial(std::initializer_list<std::pair<uint32_t, const char*>> entries)
    {
        RGX_SpriteAsset* asset = Sprites(entries);
        asset->m_defaultMaterial = MaterialOf(RGX_SpriteAsset::kShaderName);
        return asset;
    }
    // One record per unit, each from its own source position, and the terminator.
    Tarvik::Array<RGX_UnicodeChar>* Buffer(const std::u16string& text)
    {
        // "ACA" gives four slots. The loop below fills the first three, and the last keeps the
        // value the array was created with, which ends the text.
        auto* buffer = Tarvik::Array<RGX_UnicodeChar>::New(int32_t(text.size()) + 1);
        for (size_t i = 0; i < text.size(); ++i)
            (*buffer)[int32_t(i)] = RGX_UnicodeChar{text[i], int32_t(i), 1};
        return buffer;
    }
    int32_t Prepare(const std::u16string& text)
    {
        // The buffer is kept in a member because the pass writes into it: a test can read
        // afterwards which code points were replaced.
        m_buffer = Buffer(text);
        return m_text->PrepareCharacters(m_buffer);
    }
    // The 3D text's form of the pass, with its table of sub-mesh objects.
    int32_t PrepareForMesh(const std::u16string& text)
    {
        m_buffer = Buffer(text);
        // The table starts as null and is filled in by the pass. Handing the same member to the
        // next call is what lets later passes find the objects made earlier.
        return m_text->PrepareCharactersForMesh(m_buffer, m_subMeshes);
    }
    // These accessors go through the text info on each call, so they read the present arrays even
    // after a pass has put resized ones in their place.
    RGX_MeshInfo& MeshBuffer(int32_t j) const { return (*m_text->get_textInfo()->meshInfo)[j]; }
    const RGX_CharacterInfo& Record(int32_t i) const { return (*m_text->get_textInfo()->characterInfo)[i]; }
    const MaterialReference& Reference(int32_t i) const { return (*m_text->m_materialReferences)[i]; }
    int32_t Records() const { return m_text->get_textInfo()->characterInfo->Length(); }

    RGX_PackageSettings* m_settings = nullptr;
    RGX_FontAsset* m_own = nullptr;
    RGX_FontAsset* m_fallback = nullptr;
    RGX_FontAsset* m_global = nullptr;
    RGX_FontAsset* m_default = nullptr;
    RGX_TextBase* m_text = nullptr;
    Tarvik::Array<RGX_UnicodeChar>* m_buffer = nullptr;
    Tarvik::Array<RGX_SubMesh*>* m_subMeshes = nullptr;
};

TEST_F(CharacterSetUpTest, EmptyBufferSetsUpNothingWithOneMaterial)
{
    // The second text has three units but starts with a zero, so it ends at once and 'A' and 'B'
    // are never reached. The explicit length 3 is needed because a plain literal would be cut at
    // that zero.
    for (const std::u16string& text : {std::u16string(), std::u16string(u"\0AB", 3)})
    {
        EXPECT_EQ(0, Prepare(text));
        // Reference 0 belongs to the text's own material and is counted even when no character
        // uses it, so the count doesn't drop to 0.
        EXPECT_EQ(1, m_text->get_textInfo()->materialCount);
        EXPECT_EQ(0, m_text->get_textInfo()->spriteCount);
        EXPECT_EQ(0, Reference(0).referenceCount);
        EXPECT_EQ(m_own->m_defaultMaterial, Reference(0).material);
    }
    // A text without a material has nothing to draw with and sets up nothing.
    m_text->m_sharedMaterial = nullptr;
    EXPECT_EQ(0, Prepare(u"AB"));
}

TEST_F(CharacterSetUpTest, CodePointsResolveThroughFontsFallbacksAndSprites)
{
    // Each letter lives in one source only: C in the fallback, D in the global list, E in the
    // default font, F and G in the two sprite assets. The cases therefore show that a source is
    // searched, not which one wins when two hold the same letter.
    m_settings->globalFallbackFontAssets = Assets({m_global});
    m_settings->defaultFontAsset = m_default;
    RGX_SpriteAsset* ownSprites = SpritesWithMaterial({{'F', "f"}});
    RGX_SpriteAsset* defaultSprites = SpritesWithMaterial({{'G', "g"}});
    m_text->m_spriteAsset = ownSprites;
    m_settings->defaultSpriteAsset = defaultSprites;

    ASSERT_EQ(8, Prepare(u"ACADEFGB"));
    struct Case
    {
        int32_t record;
        char16_t character;
        RGX_TextElementType type;
        RGX_FontAsset* font;
        RGX_SpriteAsset* sprites;
        ZorvaEngine::Material* material;
    };
    const RGX_TextElementType glyph = RGX_TextElementType::Character;
    const RGX_TextElementType sprite = RGX_TextElementType::Sprite;
    // Sprite records keep the text's own font in fontAsset and name their sprite asset besides it,
    // so only elementType tells the two kinds apart.
    for (const Case& c : {
             Case{0, 'A', glyph, m_own, nullptr, m_own->m_defaultMaterial},
             Case{1, 'C', glyph, m_fallback, nullptr, m_fallback->m_defaultMaterial},
             Case{2, 'A', glyph, m_own, nullptr, m_own->m_defaultMaterial},
             Case{3, 'D', glyph, m_global, nullptr, m_global->m_defaultMaterial},
             Case{4, 'E', glyph, m_default, nullptr, m_default->m_defaultMaterial},
             Case{5, 'F', sprite, m_own, ownSprites, ownSprites->m_defaultMaterial},
             Case{6, 'G', sprite, m_own, defaultSprites, defaultSprites->m_defaultMaterial},
             Case{7, 'B', glyph, m_own, nullptr, m_own->m_defaultMaterial},
         })
    {
        SCOPED_TRACE(c.record);
        const RGX_CharacterInfo& r = Record(c.record);
        EXPECT_EQ(c.character, r.character);
        EXPECT_EQ(c.type, r.elementType);
        EXPECT_EQ(c.font, r.fontAsset);
        EXPECT_EQ(c.sprites, r.spriteAsset);
        EXPECT_EQ(c.material, r.material);
        // The material is stored on the record and again in the table its index points to, and the
        // two have to agree.
        EXPECT_EQ(c.material, Reference(r.materialReferenceIndex).material);
        EXPECT_EQ(c.record, r.index);
        EXPECT_EQ(1, r.sourceLength);
        ASSERT_NE(nullptr, r.textElement);
        EXPECT_EQ(uint32_t(c.character), r.textElement->get_unicode());
    }
    const RGX_TextInfo& info = *m_text->get_textInfo();
    // Six materials: the text's own, those of the fonts for C, D and E, and those of the two
    // sprite assets. Each has one mesh buffer.
    EXPECT_EQ(6, info.materialCount);
    EXPECT_EQ(2, info.spriteCount);
    EXPECT_EQ(6, info.meshInfo->Length());
    // Two 'A' and one 'B' make three. The characters from other sources count on their own
    // references.
    EXPECT_EQ(3, Reference(0).referenceCount);
    EXPECT_EQ(1, Reference(Record(1).materialReferenceIndex).referenceCount);
    // The fallback's reference remembers what it replaced, and the next character is back on the text's font.
    const MaterialReference& fallback = Reference(Record(1).materialReferenceIndex);
    EXPECT_TRUE(fallback.isFallbackMaterial);
    EXPECT_EQ(m_own->m_defaultMaterial, fallback.fallbackMaterial);
    EXPECT_EQ(0, Record(2).materialReferenceIndex);
    EXPECT_EQ(m_own, m_text->m_activeFontAsset);
}

TEST_F(CharacterSetUpTest, CodePointsFoundNowhereBecomeSpacesWithAWarningEach)
{
    ASSERT_EQ(3, Prepare(u"ZAZ"));
    // The replacement is written back into the source buffer, not only into the record.
    EXPECT_EQ(32, (*m_buffer)[0].unicode);
    EXPECT_EQ('A', (*m_buffer)[1].unicode);
    EXPECT_EQ(32, (*m_buffer)[2].unicode);
    EXPECT_EQ(u' ', Record(0).character);
    ASSERT_NE(nullptr, Record(0).textElement);
    EXPECT_EQ(32u, Record(0).textElement->get_unicode());
    // U+005A is 'Z'. It occurs twice and is reported twice, so warnings are counted per occurrence
    // and not per code point.
    EXPECT_EQ(2, m_Log->Count("U+005A"));
    EXPECT_EQ(1, Reference(0).referenceCount) << "the spaces count for no material";

    // A missing-glyph code point the font holds shows instead; warnings can be switched off.
    m_Log->Clear();
    // With 'B' as the replacement, 'Z' becomes a glyph the font really has, and no warning is
    // expected.
    m_settings->missingGlyphCodePoint = 'B';
    ASSERT_EQ(1, Prepare(u"Z"));
    EXPECT_EQ('B', (*m_buffer)[0].unicode);
    EXPECT_EQ(u'B', Record(0).character);
    EXPECT_EQ(0, m_Log->Count("U+005A"));
    // Back to 0 so that 'Z' becomes a space again. Otherwise the silence checked below could come
    // from the found replacement instead of suppressWarnings.
    m_settings->missingGlyphCodePoint = 0;
    m_settings->suppressWarnings = true;
    ASSERT_EQ(1, Prepare(u"Z"));
    EXPECT_EQ(0, m_Log->Count("U+005A"));
}

TEST_F(CharacterSetUpTest, SpacesCountForNoMaterialAndCaseStylesFoldFirst)
{
    // Spaces do get records, three here, yet leave the reference count at 0. The material count
    // stays 1 as for an empty text.
    ASSERT_EQ(3, Prepare(u"   "));
    EXPECT_EQ(0, Reference(0).referenceCount);
    EXPECT_EQ(1, m_text->get_textInfo()->materialCount);

    m_text->m_fontStyle = int32_t(RGX_FontStyles::UpperCase);
    // The font has 'B' but no 'b', so this gives 'B' only if the case is changed before the glyph
    // is looked up.
    ASSERT_EQ(1, Prepare(u"b"));
    EXPECT_EQ(u'B', Record(0).character);
    m_text->m_fontStyle = int32_t(RGX_FontStyles::LowerCase);
    ASSERT_EQ(1, Prepare(u"A"));
    EXPECT_EQ(u'a', Record(0).character);
}

TEST_F(CharacterSetUpTest, TagsSetStateAndSpriteTagsBecomeRecords)
{
    RGX_SpriteAsset* sprites = SpritesWithMaterial({{0xE000, "one"}, {0xE001, "two"}});
    m_text->m_spriteAsset = sprites;
    // Three records come from fifteen units: 'A', the sprite and 'B'. The bold tag takes units 1
    // to 3 and yields no record, so the sprite tag starts at unit 4, which is the index checked
    // below.
    ASSERT_EQ(3, Prepare(u"A<b><sprite=1>B"));
    const RGX_CharacterInfo& s = Record(1);
    EXPECT_EQ(RGX_TextElementType::Sprite, s.elementType);
    // The tag names entry 1 of the sprite table, and the record takes its character from that
    // entry rather than from the tag's own text.
    EXPECT_EQ(char16_t(0xE001), s.character);
    EXPECT_EQ(1, s.spriteIndex);
    EXPECT_EQ(sprites, s.spriteAsset);
    EXPECT_EQ((*sprites->get_spriteCharacterTable())[1], s.textElement);
    EXPECT_EQ(4, s.index);
    EXPECT_EQ(10, s.sourceLength) << "the whole tag";
    EXPECT_EQ(sprites->m_defaultMaterial, Reference(s.materialReferenceIndex).material);
    EXPECT_EQ(1, Reference(s.materialReferenceIndex).referenceCount);
    EXPECT_EQ(0, Record(2).materialReferenceIndex);
    EXPECT_EQ(1, m_text->get_textInfo()->spriteCount);
    EXPECT_TRUE(m_text->get_isUsingBold());
    // A tag the scanner refuses is text; rich text off makes every tag text.
    ASSERT_EQ(5, Prepare(u"<x>AB"));
    m_text->m_markupEnabled = false;
    // All four units become records. The font has no '<', 'b' or '>', but a unit without a glyph
    // still gets a record.
    EXPECT_EQ(4, Prepare(u"<b>A"));
    EXPECT_FALSE(m_text->get_isUsingBold()) << "reset by the pass";
}

TEST_F(CharacterSetUpTest, TheCharacterPastTheMaterialLimitStartsACopy)
{
    const int32_t limit = RGX_TextBase::kMaxCharactersPerMaterial;
    // Exactly the limit still fits into one material; the copy starts with the next visible
    // character.
    ASSERT_EQ(limit, Prepare(std::u16string(size_t(limit), u'A')));
    EXPECT_EQ(1, m_text->get_textInfo()->materialCount);
    EXPECT_EQ(limit, Reference(0).referenceCount);

    // The space sits at index limit and stays on material 0, because it adds nothing to the count.
    // The 'A' at limit + 1 is the first to go over and opens reference 1.
    ASSERT_EQ(limit + 2, Prepare(std::u16string(size_t(limit), u'A') + u" A"));
    EXPECT_EQ(2, m_text->get_textInfo()->materialCount);
    EXPECT_EQ(limit, Reference(0).referenceCount);
    EXPECT_EQ(1, Reference(1).referenceCount);
    EXPECT_EQ(0, Record(limit).materialReferenceIndex) << "a space adds to no material";
    ZorvaEngine::Material* copy = Kept(Record(limit + 1).material);
    EXPECT_NE(m_own->m_defaultMaterial, copy);
    EXPECT_EQ(copy, Reference(1).material);
    EXPECT_EQ(m_own->m_defaultMaterial->get_shader(), copy->get_shader());
}

TEST_F(CharacterSetUpTest, RecordsGrowInBlocksAndShrinkPastTheMargin)
{
    struct Case
    {
        int32_t characters;
        int32_t records;
    };
    // The order matters, since each case starts from the array the last one left. 1281 records are
    // kept for 1100 characters (181 spare) but cut to 1024 for 1000 (281 spare). Going down to 10
    // stops at 256 and not at 16, and 200 then fits without a change.
    for (const Case& c : {Case{5, 8}, Case{8, 8}, Case{1000, 1024}, Case{1024, 1024}, Case{1025, 1281},
                          Case{1100, 1281}, Case{1000, 1024}, Case{10, 256}, Case{200, 256}})
    {
        SCOPED_TRACE(c.characters);
        ASSERT_EQ(c.characters, Prepare(std::u16string(size_t(c.characters), u'B')));
        EXPECT_EQ(c.records, Records());
        const RGX_MeshInfo& buffer = (*m_text->get_textInfo()->meshInfo)[0];
        ASSERT_NE(nullptr, buffer.positions);
        EXPECT_GE(buffer.positions->Length(), 4 * c.characters) << "room for every quad";
    }
    // Up to 1024 the length is rounded up to a power of two, and an exact power stays as it is.
    // Above that 256 is added: 1025 + 256 = 1281.
    EXPECT_EQ(1281, RGX_TextBase::BlockLength(1025));
    EXPECT_EQ(1024, RGX_TextBase::BlockLength(1024));
    EXPECT_EQ(1, RGX_TextBase::BlockLength(1));
}

TEST_F(CharacterSetUpTest, APreferredSizeRunStopsBeforeAnySizing)
{
    // This ordinary run leaves one material and one mesh buffer, the values that the measuring run
    // below must not touch.
    ASSERT_EQ(1, Prepare(u"A"));
    ZorvaEngine::Material* fallbackMaterial = m_fallback->m_defaultMaterial;
    m_text->m_measuringPreferred = true;
    // Set to false so that finding it true at the end proves the pass asked for a new parse.
    m_text->m_isInputParsingRequired = false;
    // "ACA" would need two materials in an ordinary run, so the unchanged count of 1 shows that
    // the pass returned before it stored counts or sized buffers.
    ASSERT_EQ(3, Prepare(u"ACA"));
    const RGX_TextInfo& info = *m_text->get_textInfo();
    EXPECT_EQ(1, info.materialCount) << "the count of the run before";
    EXPECT_EQ(1, info.meshInfo->Length());
    EXPECT_EQ(fallbackMaterial, Record(1).material) << "the records are set up";
    // The pass clears the flag itself, so it holds for one run only and a caller has to set it
    // again before the next measurement.
    EXPECT_FALSE(m_text->m_measuringPreferred);
    EXPECT_TRUE(m_text->m_isInputParsingRequired);
}
TEST_F(CharacterSetUpTest, EveryFurtherMaterialDrawsOnASubMeshObjectThatStaysForReuse)
{
    ASSERT_EQ(3, PrepareForMesh(u"ACA"));
    ASSERT_NE(nullptr, m_subMeshes);
    // Two materials plus one spare make 3, which rounds up to 4.
    EXPECT_EQ(4, m_subMeshes->Length()) << "two materials and one spare, rounded up";
    EXPECT_EQ(nullptr, (*m_subMeshes)[0]) << "the text draws its own material";
    RGX_SubMesh* sub = (*m_subMeshes)[1];
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(m_text->get_transform(), sub->get_transform()->get_parent());
    EXPECT_EQ(m_fallback->m_defaultMaterial, sub->get_sharedMaterial());
    EXPECT_EQ(m_fallback->m_defaultMaterial, sub->get_fallbackMaterial());
    EXPECT_EQ(m_own->m_defaultMaterial, sub->get_fallbackSourceMaterial());
    EXPECT_EQ(m_fallback, sub->get_fontAsset());
    EXPECT_EQ(m_fallback->m_defaultMaterial, sub->GetRendererMaterial());
    EXPECT_EQ(sub->get_mesh(), MeshBuffer(1).mesh) << "buffer 1 on the object's own mesh";
    ASSERT_NE(nullptr, MeshBuffer(1).positions);
    EXPECT_GE(MeshBuffer(1).positions->Length(), 4);
    EXPECT_EQ(m_text->get_mesh(), MeshBuffer(0).mesh);

    // The next pass with the same materials keeps object and buffer.
    Tarvik::Array<ZorvaEngine::Vector3>* positions = MeshBuffer(1).positions;
    // 'C' now comes first in the text, yet its material is still reference 1, because index 0 is
    // reserved for the text's own. That is why the same object and buffer can serve again.
    ASSERT_EQ(2, PrepareForMesh(u"CA"));
    EXPECT_EQ(sub, (*m_subMeshes)[1]);
    EXPECT_EQ(positions, MeshBuffer(1).positions);
    EXPECT_EQ(1, m_text->get_transform()->get_childCount());

    // Retired past the materials in use: its vertices cleared and uploaded, the object kept.
    for (const std::u16string& text : {std::u16string(u"AB"), std::u16string()})
    {
        SCOPED_TRACE(text.size());
        (*positions)[0] = ZorvaEngine::Vector3(1, 2, 3);
        // A vertex that isn't zero is put into both the buffer and the mesh, so clearing only one
        // of them would show. The second round does this to an object already out of use and
        // expects the empty text to clear it too.
        sub->get_mesh()->set_vertices(positions);
        PrepareForMesh(text);
        EXPECT_EQ(1, m_text->get_textInfo()->materialCount);
        EXPECT_EQ(ZorvaEngine::Vector3(0, 0, 0), (*positions)[0]);
        Tarvik::Array<ZorvaEngine::Vector3>* uploaded = sub->get_mesh()->get_vertices();
        ASSERT_NE(nullptr, uploaded);
        ASSERT_GT(uploaded->Length(), 0);
        EXPECT_EQ(ZorvaEngine::Vector3(0, 0, 0), (*uploaded)[0]);
        EXPECT_EQ(sub, (*m_subMeshes)[1]);
        EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(sub));
        EXPECT_EQ(m_fallback->m_defaultMaterial, sub->get_sharedMaterial()) << "keeps its material for reuse";
    }

    // An object destroyed from outside counts as missing: the next pass that needs it makes another.
    ZorvaEngine::Object::DestroyImmediate(sub->get_gameObject());
    // A single 'C' still needs reference 1, and so a sub-mesh object, although no character uses
    // the text's own material.
    ASSERT_EQ(1, PrepareForMesh(u"C"));
    RGX_SubMesh* remade = (*m_subMeshes)[1];
    // op_Implicit asks whether the object is alive, which a comparison with null alone wouldn't
    // settle.
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(remade));
    EXPECT_NE(sub, remade);
    EXPECT_EQ(remade->get_mesh(), MeshBuffer(1).mesh);
}

TEST_F(CharacterSetUpTest, TheMaterialCopyPastTheLimitGetsASubMeshAndVolumetricTextEightVertices)
{
    const int32_t limit = RGX_TextBase::kMaxCharactersPerMaterial;
    // One character over the limit gives two references: the first is full, and the second holds a
    // single quad on a copy of the material.
    ASSERT_EQ(limit + 1, PrepareForMesh(std::u16string(size_t(limit) + 1, u'A')));
    ASSERT_EQ(2, m_text->get_textInfo()->materialCount);
    ZorvaEngine::Material* copy = Kept(Reference(1).material);
    RGX_SubMesh* sub = (*m_subMeshes)[1];
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(copy, sub->get_sharedMaterial());
    EXPECT_EQ(nullptr, sub->get_fallbackMaterial()) << "a copy of the text's own material is no fallback";
    EXPECT_GE(MeshBuffer(0).positions->Length(), 4 * limit);
    EXPECT_GE(MeshBuffer(1).positions->Length(), 4);

    m_text->m_isVolumetricText = true;
    ASSERT_EQ(100, PrepareForMesh(std::u16string(100, u'A')));
    EXPECT_GE(MeshBuffer(0).positions->Length(), 8 * 100) << "a box of eight vertices a character";
}

TEST_F(CharacterSetUpTest, MatchedPresetsDrawAFallbackWithTheTextsMaterialOnTheFallbacksAtlas)
{
    m_settings->matchMaterialPresets = true;
    // Each call makes a new texture, so the two materials get different atlases and the copy's
    // atlas shows where it was taken from.
    auto atlas = [&] { return Kept(Tarvik::New<ZorvaEngine::Texture2D>(4, 4, ZorvaEngine::TextureFormat(1), false)); };
    ZorvaEngine::Material* own = m_own->m_defaultMaterial;
    ZorvaEngine::Material* fallback = m_fallback->m_defaultMaterial;
    own->set_mainTexture(atlas());
    fallback->set_mainTexture(atlas());
    // Each property is set on one material only. The copy must take the outline from the text's
    // material and the spread from the fallback's, so either value going missing points to its
    // source.
    own->SetFloat(Tarvik::String::New("_OutlineWidth"), 0.25f);
    fallback->SetFloat(Tarvik::String::New("_Spread"), 7.0f);

    ASSERT_EQ(3, PrepareForMesh(u"ACA"));
    ZorvaEngine::Material* copy = Kept(Record(1).material);
    EXPECT_NE(own, copy);
    EXPECT_NE(fallback, copy);
    EXPECT_EQ(fallback->get_mainTexture(), copy->get_mainTexture()) << "the fallback's atlas";
    EXPECT_EQ(7.0f, copy->GetFloat(Tarvik::String::New("_Spread")));
    EXPECT_EQ(0.25f, copy->GetFloat(Tarvik::String::New("_OutlineWidth"))) << "the text's own look";
    EXPECT_EQ(own, Reference(1).fallbackMaterial);
    EXPECT_EQ(own, Record(2).material) << "the next character is back on the text's material";

    // The sub-mesh object holds the one reference; later passes share the copy and hold it no more.
    RGX_SubMesh* sub = (*m_subMeshes)[1];
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(copy, sub->get_fallbackMaterial());
    EXPECT_EQ(own, sub->get_fallbackSourceMaterial());
    EXPECT_EQ(1, texttest::AtlasCopyCount(copy));
    // A new pass must find the copy made before instead of making another, and the count must
    // still be 1: it follows the sub-mesh object that holds the copy, not the number of passes.
    ASSERT_EQ(1, PrepareForMesh(u"C"));
    EXPECT_EQ(copy, Record(0).material);
    EXPECT_EQ(1, texttest::AtlasCopyCount(copy));
}
} // namespace charactersetuptest
