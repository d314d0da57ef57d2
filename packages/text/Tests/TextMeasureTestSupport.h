#pragma once
// A text object measured with a sample font asset whose metrics the tests state: point size 10, scale 1,
// ascent line 8, descent line -2, line height 12, tab width 6, subscript size 0.5. At size 50 (outside
// orthographic mode) every unit of the font is 0.5 units of the text. Advances in font units:
//   H 12, e 9, l 4, o 10, i 4, space 5, '-' 6, U+00A0 5, U+202F 5, U+00AD 6, A 10, V 10,
//   the four East Asian characters U+4E00 U+4E8C U+4E09 U+56DB 10 each;
// U+2011 takes the hyphen's glyph and U+200B, U+2060, tab and line feed the font's synthetic ones.
// So "Hello" is 19.5 wide and a line is 5 tall (ascent 4, descent 1, line gap 1).

#include "ScriptAPI/Core/Material.h"
#include "packages/text/Tests/TextObjectTestSupport.h"
#include "packages/text/core/RGX_TextInfo.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace texttest
{
class TextMeasureTest : public TextObjectTest
{
protected:
    static constexpr float kSize = 50.0f;

    void SetUp() override
    {
        TextObjectTest::SetUp();
        m_settings = InstallSettings();
        m_font = SampleFont();
        m_text = NewText();
        m_text->m_fontAsset = m_font;
        m_text->m_sharedMaterial = m_font->m_defaultMaterial;
        m_text->m_mesh = NewMesh();
        m_text->m_fontSize = kSize;
    }

    RGX_FontAsset* SampleFont()
    {
        using ZorvaEngine::TextCore::FaceInfo;
        auto* asset = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>());
        asset->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
        FaceInfo face{};
        face.m_PointSize = 10;
        face.m_Scale = 1;
        face.m_LineHeight = 12;
        face.m_AscentLine = 8;
        face.m_DescentLine = -2;
        face.m_TabWidth = 6;
        face.m_SubscriptSize = 0.5f;
        asset->m_faceMetrics = face;
        const std::pair<uint32_t, float> glyphs[] = {
            {'H', 12},    {'e', 9},     {'l', 4},     {'o', 10},    {'i', 4},  {' ', 5},
            {'-', 6},     {0xA0, 5},    {0x202F, 5},  {0xAD, 6},    {'A', 10}, {'V', 10},
            {0x4E00, 10}, {0x4E8C, 10}, {0x4E09, 10}, {0x56DB, 10}, {'_', 5},  {0x2026, 10},
        };
        uint32_t index = 1;
        for (const auto& [code, advance] : glyphs)
        {
            if (std::find(m_left.begin(), m_left.end(), code) != m_left.end())
                continue;
            auto* glyph =
                Tarvik::New<Glyph>(index++, GlyphMetrics(advance, 10, 0, 8, advance), GlyphRect(0, 0, 1, 1), 1.0f, 0);
            asset->m_glyphs->Add(glyph);
            asset->m_characters->Add(Tarvik::New<RGX_FontCharacter>(code, glyph));
        }
        asset->m_defaultMaterial = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
        asset->PrepareTables();
        return asset;
    }

    // A kerning pair of two code points of the font, first value record moving the advance by `xAdvance`.
    void AddPair(uint32_t first, uint32_t second, float xAdvance, int32_t flags)
    {
        auto glyphOf = [&](uint32_t code)
        {
            RGX_FontCharacter* character = nullptr;
            m_font->get_characterLookup()->TryGetValue(code, character);
            return character->m_GlyphIndex;
        };
        Zorva::Text::RGX_GlyphAdjustment a;
        a.m_GlyphIndex = glyphOf(first);
        a.m_GlyphValueRecord = Zorva::Text::RGX_GlyphValueRecord(0, 0, xAdvance, 0);
        Zorva::Text::RGX_GlyphAdjustment b;
        b.m_GlyphIndex = glyphOf(second);
        auto* pair = Tarvik::New<Zorva::Text::RGX_PairAdjustment>(a, b);
        pair->m_Flags = flags;
        m_font->m_pairAdjustmentTable->m_records->Add(pair);
        m_font->PrepareTables();
    }

    static Tarvik::String* Utf16(const std::u16string& text)
    {
        return Tarvik::String::NewUtf16(text.data(), int32_t(text.size()));
    }
    static std::string Utf8(const std::u16string& text) { return Utf16(text)->ToUtf8(); }

    // Both preferred sizes of a text in an area, as layout groups ask for them.
    ZorvaEngine::Vector2 Measure(const std::u16string& text, float width = 100000, float height = 100000)
    {
        m_text->set_text(Utf16(text));
        return m_text->GetPreferredValues(width, height);
    }

    // The first character of each line of the last measurement, from the baselines of the scratch records.
    std::vector<int32_t> LineStarts(int32_t characters) const
    {
        std::vector<int32_t> starts;
        float baseline = 1.0f;
        for (int32_t k = 0; k < characters; ++k)
        {
            const float line = (*m_text->m_measureRecords)[k].baseLine;
            if (line != baseline)
                starts.push_back(k);
            baseline = line;
        }
        return starts;
    }

    Zorva::Text::RGX_PackageSettings* m_settings = nullptr;
    RGX_FontAsset* m_font = nullptr;
    Zorva::Text::RGX_TextBase* m_text = nullptr;
    // Code points SampleFont leaves out.
    std::vector<uint32_t> m_left;
};
} // namespace texttest
