// What the markup tags do to the text that follows: styles and their nesting, sizes and weights, colours, line
// colours, alignment, margins and units, flow, links, fonts and sprites, each followed by its closing tag.

#include "ScriptAPI/Core/Material.h"
#include "packages/text/Tests/TextObjectTestSupport.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_TextInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tageffectstest
{
using namespace Zorva::Text;
using ZorvaEngine::Color32;

// Single markup tags are fed to a text object's parser, and the tests then read the fields and
// stacks that the tag changed. The fixture first gives the object the state of a 36-point text, so
// that closing tags have something to return to. Nothing is reset between tags of one test: each
// tag acts on what the earlier ones left, so moving or removing a line can change later
// expectations. A tag's boolean result tells whether the parser accepted it, and a refused tag may
// still have changed state.
bool Same(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class TagEffectsTest : public texttest::TextObjectTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, since NewText comes from the base fixture.
        TextObjectTest::SetUp();
        m_text = NewText();
        // The defaults a layout run puts in force before it walks a 36-point text.
        RGX_TextBase* t = m_text;
        t->m_fontSize = t->m_activeFontSize = 36.0f;
        // The stack defaults repeat the active values, because a closing tag restores from the
        // stack: a default other than 36 would make a closing size tag land on the wrong size. A
        // stack holding just its default has index 1, which the depth checks below count from.
        t->m_pointSizeStack.SetDefault(36.0f);
        t->m_weightStack.SetDefault(400);
        t->m_activeFontWeight = 400;
        t->m_markupColor = Color32(255, 255, 255, 255);
        t->m_markupColorStack.SetDefault(t->m_markupColor);
        t->m_underlineColors.SetDefault(t->m_markupColor);
        t->m_strikethroughColors.SetDefault(t->m_markupColor);
        t->m_highlightColors.SetDefault(t->m_markupColor);
        t->m_alignmentStack.SetDefault(257);
        t->m_currentAlignment = 257;
        // The base for percentages of width: 10% gives 20 and 50% gives 100.
        t->m_innerWidth = 200.0f;
    }
    // Scans and applies one tag written with its brackets.
    bool Tag(const std::u16string& text)
    {
        // The buffer is exactly as long as the tag, brackets included, with no terminator after
        // it.
        auto* buffer = Tarvik::Array<RGX_UnicodeChar>::New(int32_t(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            (*buffer)[int32_t(i)].unicode = text[i];
        int32_t end = 0;
        // Parsing starts at 1, just past the opening bracket. The end position the parser reports
        // is not checked.
        return m_text->ParseMarkupTag(buffer, 1, end);
    }
    // Tests the bit in the style now in force, not in the text's own m_fontStyle.
    bool Has(RGX_FontStyles style) const { return (m_text->m_activeFontStyle & int32_t(style)) != 0; }

    RGX_TextBase* m_text = nullptr;
};

TEST_F(TagEffectsTest, StylesNestByCountExceptTheCaseStyles)
{
    EXPECT_TRUE(Tag(u"<b>"));
    EXPECT_EQ(700, m_text->m_activeFontWeight);
    EXPECT_TRUE(Has(RGX_FontStyles::Bold));
    // An upper-case closing tag matches a lower-case opening one, while the long name below is
    // refused.
    EXPECT_TRUE(Tag(u"</B>"));
    EXPECT_EQ(400, m_text->m_activeFontWeight) << "the weight before the tag";
    EXPECT_FALSE(Has(RGX_FontStyles::Bold));
    EXPECT_FALSE(Tag(u"</Bold>"));

    // Two openings less one closing leave a count of 1, so the style stays until the second
    // closing tag. The && chain applies the tags from left to right and stops at the first
    // refusal.
    EXPECT_TRUE(Tag(u"<i>") && Tag(u"<i>") && Tag(u"</i>"));
    EXPECT_TRUE(Has(RGX_FontStyles::Italic)) << "nesting count 2";
    EXPECT_TRUE(Tag(u"</i>"));
    EXPECT_FALSE(Has(RGX_FontStyles::Italic));

    // The same pattern of two openings and one closing clears the bit here.
    EXPECT_TRUE(Tag(u"<lowercase>") && Tag(u"<LOWERCASE>") && Tag(u"</lowercase>"));
    EXPECT_FALSE(Has(RGX_FontStyles::LowerCase)) << "the case styles have no count";

    // A text whose own style is bold stays bold through a closing tag.
    m_text->m_fontStyle = int32_t(RGX_FontStyles::Bold);
    // The active style and weight are set along with the text's own style, as they would be for a
    // text that starts out bold.
    m_text->m_activeFontStyle = int32_t(RGX_FontStyles::Bold);
    m_text->m_activeFontWeight = 700;
    EXPECT_TRUE(Tag(u"</b>"));
    EXPECT_TRUE(Has(RGX_FontStyles::Bold));
    EXPECT_EQ(700, m_text->m_activeFontWeight);
}

TEST_F(TagEffectsTest, SizesByUnitAndTheirClosingTagAndAFullSizeStack)
{
    struct Case
    {
        const char16_t* tag;
        bool result;
        float size;
    };
    // The relative sizes all start from 36: 36 + 10 = 46, 36 - 6 = 30, 2 * 36 = 72 and half of 36
    // = 18. A plain number replaces the size, and a size tag without a value is refused and leaves
    // it alone.
    for (const Case& c :
         {Case{u"<size=+10>", true, 46.0f}, Case{u"<size=-6>", true, 30.0f}, Case{u"<size=2em>", true, 72.0f},
          Case{u"<size=50%>", true, 18.0f}, Case{u"<size=20>", true, 20.0f}, Case{u"<size>", false, 36.0f}})
    {
        const std::u16string tag(c.tag);
        EXPECT_EQ(c.result, Tag(tag)) << std::string(tag.begin(), tag.end());
        EXPECT_FLOAT_EQ(c.size, m_text->m_activeFontSize) << std::string(tag.begin(), tag.end());
        // An accepted tag is closed again so that the next case starts from 36. A refused one has
        // nothing to close.
        if (c.result)
        {
            EXPECT_TRUE(Tag(u"</size>"));
            EXPECT_FLOAT_EQ(36.0f, m_text->m_activeFontSize) << "back to the size before";
        }
    }
    // The sizes run 1 to 9, then 0, then 1 to 6. With the default in the first place, fifteen
    // pushes fill the stack to index 16, so its top is the fifteenth size, 5, and the closing tag
    // goes back to the fourteenth, 4.
    for (int i = 1; i <= 16; ++i)
        EXPECT_TRUE(Tag(u"<size=" + std::u16string(1, char16_t(u'0' + i % 10)) + u">"));
    EXPECT_EQ(16, m_text->m_pointSizeStack.index) << "the sixteenth push is dropped";
    EXPECT_FLOAT_EQ(5.0f, m_text->m_pointSizeStack.Current());
    EXPECT_TRUE(Tag(u"</size>"));
    EXPECT_FLOAT_EQ(4.0f, m_text->m_activeFontSize);
}

TEST_F(TagEffectsTest, ColoursByHexAndNameAndLineColoursCappedByTheMarkupAlpha)
{
    struct Case
    {
        const char16_t* tag;
        bool result;
        Color32 color;
    };
    // Short forms double each digit, so F becomes 255, and a fourth digit is the alpha. With six
    // digits, F0 is 240 and 0F is 15. Colour names must be in lower case.
    for (const Case& c :
         {Case{u"<color=red>", true, Color32(255, 0, 0, 255)}, Case{u"<color=#F00>", true, Color32(255, 0, 0, 255)},
          Case{u"<color=#F00F00>", true, Color32(240, 15, 0, 255)},
          Case{u"<color=purple>", true, Color32(160, 32, 240, 255)}, Case{u"<color=Red>", false, {}},
          Case{u"<color=#F00F>", true, Color32(255, 0, 0, 255)}})
    {
        // A colour that none of the cases gives, so a tag that is accepted without changing
        // anything is noticed.
        m_text->m_markupColor = Color32(1, 2, 3, 4);
        const std::u16string tag(c.tag);
        EXPECT_EQ(c.result, Tag(tag)) << std::string(tag.begin(), tag.end());
        if (c.result)
        {
            EXPECT_TRUE(Same(c.color, m_text->m_markupColor)) << std::string(tag.begin(), tag.end());
            EXPECT_TRUE(Same(c.color, m_text->m_markupColorStack.Current()));
            EXPECT_TRUE(Tag(u"</color>"));
        }
    }
    // Two hex digits set the alpha: 80 is 128 and 92 is 146. A single digit is refused.
    EXPECT_TRUE(Tag(u"<alpha=#80>"));
    EXPECT_EQ(128, m_text->m_markupColor.a);
    EXPECT_TRUE(Tag(u"<alpha=#92>"));
    EXPECT_EQ(146, m_text->m_markupColor.a);
    EXPECT_FALSE(Tag(u"<alpha=#8>"));

    // The tag asks for alpha 128. Under a markup alpha of 200 it keeps 128; under 100 it is held
    // down to 100.
    for (uint8_t alpha : {uint8_t(200), uint8_t(100)})
    {
        m_text->m_markupColor = Color32(255, 255, 255, alpha);
        EXPECT_TRUE(Tag(u"<u color=#FF000080>"));
        EXPECT_TRUE(Same(Color32(255, 0, 0, std::min<uint8_t>(128, alpha)), m_text->m_underlineColor)) << int(alpha);
        EXPECT_TRUE(Has(RGX_FontStyles::Underline));
        EXPECT_TRUE(Tag(u"</u>"));
    }

    // Each closing line tag restores the colour before its own opening tag.
    m_text->m_markupColor = Color32(255, 0, 0, 255);
    // Without a colour of its own, the line tag takes the markup colour, red here. The second
    // takes the green set in between, so closing them goes from green to red and then to the white
    // default.
    EXPECT_TRUE(Tag(u"<s>"));
    EXPECT_TRUE(Tag(u"<#00FF00>"));
    EXPECT_TRUE(Tag(u"<s>"));
    EXPECT_TRUE(Same(Color32(0, 255, 0, 255), m_text->m_strikethroughColor));
    EXPECT_TRUE(Tag(u"</s>"));
    EXPECT_TRUE(Same(Color32(255, 0, 0, 255), m_text->m_strikethroughColor));
    EXPECT_TRUE(Tag(u"</s>"));
    EXPECT_TRUE(Same(Color32(255, 255, 255, 255), m_text->m_strikethroughColor));
    EXPECT_FALSE(Has(RGX_FontStyles::Strikethrough));

    // Compared as a difference, since earlier tags may have changed the depth. The accepted tag
    // and the refused one add one entry each.
    const int32_t depth = m_text->m_highlightColors.index;
    EXPECT_TRUE(Tag(u"<mark=#FFFF0080 padding=1,2,3,4>"));
    EXPECT_EQ(ZorvaEngine::Vector4(1, 2, 3, 4), m_text->m_highlightPadding);
    EXPECT_TRUE(Same(Color32(255, 255, 0, 128), m_text->m_highlightColor));
    // Four padding values are needed; two make the tag fail.
    EXPECT_FALSE(Tag(u"<mark=#FFFF0080 padding=1,2>"));
    EXPECT_EQ(depth + 2, m_text->m_highlightColors.index) << "the colour is pushed before the padding fails";
}

TEST_F(TagEffectsTest, AlignmentMarginsWidthsAndUnits)
{
    EXPECT_TRUE(Tag(u"<align=center>"));
    EXPECT_EQ(514, m_text->m_currentAlignment);
    EXPECT_EQ(514, m_text->m_alignmentStack.Current());
    EXPECT_TRUE(Tag(u"</align>"));
    EXPECT_EQ(257, m_text->m_currentAlignment);
    // Neither an unknown word nor a known one with a capital letter is accepted.
    EXPECT_FALSE(Tag(u"<align=middle>"));
    EXPECT_FALSE(Tag(u"<align=Center>"));

    // Outside orthographic mode, 5 pixels become 5 * 0.1 = 0.5, while 10% of 200 is 20 without
    // that factor.
    EXPECT_TRUE(Tag(u"<margin left=5 right=10%>"));
    EXPECT_FLOAT_EQ(0.5f, m_text->m_marginLeft) << "pixels times 0.1";
    EXPECT_FLOAT_EQ(20.0f, m_text->m_marginRight) << "a tenth of the inner width";
    // A negative margin is raised to 0, and the plain form sets both sides.
    EXPECT_TRUE(Tag(u"<margin=-5>"));
    EXPECT_EQ(0.0f, m_text->m_marginLeft);
    EXPECT_EQ(0.0f, m_text->m_marginRight);
    // In this mode 2em is the full 2 * 36 = 72. It is switched off again below because the
    // position check expects 10 pixels to become 1.
    m_text->m_orthographicMode = true;
    EXPECT_TRUE(Tag(u"<margin-left=2em>"));
    EXPECT_FLOAT_EQ(72.0f, m_text->m_marginLeft);
    m_text->m_orthographicMode = false;

    // Not every tag takes every unit: percentages are refused here, and em by the width tag that
    // follows.
    EXPECT_FALSE(Tag(u"<voffset=1%>"));
    EXPECT_FALSE(Tag(u"<width=2em>"));
    EXPECT_TRUE(Tag(u"<width=50%>"));
    EXPECT_FLOAT_EQ(100.0f, m_text->m_width);
    EXPECT_TRUE(Tag(u"</width>"));
    // -1 stands for no width set by a tag.
    EXPECT_EQ(-1.0f, m_text->m_width);
    EXPECT_TRUE(Tag(u"<pos=10>"));
    EXPECT_FLOAT_EQ(1.0f, m_text->m_penX);
    // The indent also moves the pen to the same place, from 1 to 20.
    EXPECT_TRUE(Tag(u"<indent=10%>"));
    EXPECT_FLOAT_EQ(20.0f, m_text->m_blockIndent);
    EXPECT_FLOAT_EQ(20.0f, m_text->m_penX);
    EXPECT_FALSE(Tag(u"<line-height=0>"));

    // A weight too long for any integer leaves the weight and still pushes it.
    EXPECT_TRUE(Tag(u"<font-weight=300>"));
    EXPECT_TRUE(Tag(u"<font-weight=-" + std::u16string(45, u'9') + u">"));
    EXPECT_EQ(300, m_text->m_activeFontWeight);
    // The default and two pushes make 3, so the overlong weight did take an entry.
    EXPECT_EQ(3, m_text->m_weightStack.index);
}

TEST_F(TagEffectsTest, FlowLinksAndTransforms)
{
    const int32_t page = m_text->m_pageIndex;
    m_text->m_penX = 5.0f;
    // Accepted but without effect: neither the page nor the pen moves until the overflow mode is
    // changed below.
    EXPECT_TRUE(Tag(u"<page>"));
    EXPECT_EQ(page, m_text->m_pageIndex) << "outside page mode";
    EXPECT_EQ(5.0f, m_text->m_penX);
    m_text->m_overflow = 5;
    EXPECT_TRUE(Tag(u"<PAGE>"));
    EXPECT_EQ(page + 1, m_text->m_pageIndex);
    EXPECT_TRUE(m_text->m_startsNewPage);

    EXPECT_TRUE(Tag(u"<nobr>"));
    EXPECT_TRUE(m_text->m_noBreak);
    EXPECT_TRUE(Tag(u"</nobr>"));
    EXPECT_FALSE(m_text->m_noBreak);
    EXPECT_TRUE(Tag(u"<noparse>"));
    // Between the two noparse tags other markup is refused; the same tag is accepted again after
    // the closing one.
    EXPECT_FALSE(Tag(u"<b>"));
    EXPECT_TRUE(Tag(u"</noparse>"));
    EXPECT_TRUE(Tag(u"<b>"));

    // Links are recorded in the text info while a layout is parsing, so both are set up before the
    // link tag.
    m_text->m_textInfo = Tarvik::New<RGX_TextInfo>(m_text);
    m_text->m_isLayoutParsing = true;
    m_text->m_laidOutCount = 2;
    EXPECT_TRUE(Tag(u"<link=\"id7\">"));
    // Three characters are taken as laid out inside the link: it starts at 2 and closes at 5,
    // giving a count of 5 - 2 = 3.
    m_text->m_laidOutCount = 5;
    EXPECT_TRUE(Tag(u"</link>"));
    ASSERT_EQ(1, m_text->m_textInfo->linkCount);
    RGX_LinkInfo& link = (*m_text->m_textInfo->linkInfo)[0];
    EXPECT_EQ(2, link.firstCharacterIndex);
    EXPECT_EQ(3, link.characterCount);
    EXPECT_EQ(u"id7", link.LinkIdString()->View());
    // Counted from the l of link, the value's first letter is at 6, after the name, the equals
    // sign and the quote.
    EXPECT_EQ(1 + 6, link.idStartIndex) << "the call's start plus the value's place in the tag";

    EXPECT_TRUE(Tag(u"<rotate=90>"));
    EXPECT_TRUE(m_text->m_hasGlyphTransform);
    // A quarter turn takes the point (1, 0, 0) to (0, 1, 0), within rounding.
    EXPECT_NEAR(1.0f, m_text->m_glyphTransform.MultiplyPoint3x4(ZorvaEngine::Vector3(1, 0, 0)).y, 1e-5f);
    EXPECT_TRUE(Tag(u"</rotate>"));
    EXPECT_FALSE(m_text->m_hasGlyphTransform);
    EXPECT_FALSE(Tag(u"<scale>"));
    // These tags are accepted, yet an opening a is refused and its closing tag must be in lower
    // case.
    EXPECT_TRUE(Tag(u"<table>") && Tag(u"</td>") && Tag(u"</a>"));
    EXPECT_FALSE(Tag(u"<a>"));
    EXPECT_FALSE(Tag(u"</A>"));
}

TEST_F(TagEffectsTest, FontDefaultAndSpritesByIndexAndByNameThroughFallbacks)
{
    RGX_FontAsset* own = Static({'a'});
    RGX_FontAsset* other = Static({'b'});
    ZorvaEngine::Material* ownMaterial = MaterialOf(RGX_ShaderProps::kDistanceFieldShaderName);
    own->m_defaultMaterial = ownMaterial;
    (*m_text->m_materialReferences)[0] = MaterialReference(0, own, nullptr, ownMaterial, 0.0f);
    // The active font and index are moved away from reference 0, so the default tag has to bring
    // back the font, the material and the index.
    m_text->m_activeFontAsset = other;
    m_text->m_activeMaterialIndex = 3;
    m_text->m_materialReferenceStack.SetDefault((*m_text->m_materialReferences)[0]);
    EXPECT_TRUE(Tag(u"<font=default>"));
    EXPECT_EQ(own, m_text->m_activeFontAsset);
    EXPECT_EQ(ownMaterial, m_text->m_activeMaterial);
    EXPECT_EQ(0, m_text->m_activeMaterialIndex);
    // The stack's default plus the one reference this tag pushed.
    EXPECT_EQ(2, m_text->m_materialReferenceStack.index);
    EXPECT_FALSE(Tag(u"<font=missing material=none>"));

    RGX_SpriteAsset* pair = Sprites({{0xE000, "one"}, {0xE001, "two"}});
    RGX_SpriteAsset* fallback = Sprites({{0x2605, "star"}});
    RGX_SpriteAsset* withFallback = Sprites({{0xE002, "gem"}});
    for (RGX_SpriteAsset* asset : {pair, fallback, withFallback})
        asset->m_defaultMaterial = MaterialOf(RGX_SpriteAsset::kShaderName);
    withFallback->m_fallbackSpriteAssets = Tarvik::New<Tarvik::List<RGX_SpriteAsset*>>();
    withFallback->m_fallbackSpriteAssets->Add(fallback);

    m_text->m_spriteAsset = pair;
    struct Case
    {
        const char16_t* tag;
        bool result;
        int32_t index;
    };
    // The asset has sprites 0 and 1, so 2 is past its end. Negative indices, an animation with a
    // negative start and a number too long for an integer are refused as well. The index column is
    // compared just for accepted tags.
    for (const Case& c : {Case{u"<sprite=1>", true, 1}, Case{u"<sprite=0>", true, 0}, Case{u"<sprite=2>", false, -1},
                          Case{u"<sprite=-1>", false, -1}, Case{u"<sprite=-2>", false, -1},
                          Case{u"<sprite index=1>", true, 1}, Case{u"<sprite anim=-3,1,5>", false, -3},
                          Case{u"<sprite=99999999999999999999999999999999999999999999>", false, -1}})
    {
        // Cleared for each case, so the 1 found after an accepted tag was set by that tag.
        m_text->m_elementKind = 0;
        const std::u16string tag(c.tag);
        EXPECT_EQ(c.result, Tag(tag)) << std::string(tag.begin(), tag.end());
        if (c.result)
        {
            EXPECT_EQ(c.index, m_text->m_markupSpriteIndex) << std::string(tag.begin(), tag.end());
            EXPECT_EQ(1, m_text->m_elementKind);
        }
    }
    m_text->m_spriteAsset = withFallback;
    // The asset itself has no star; its fallback has it at index 0. The active sprite asset and
    // the material reference must both switch to the fallback, or the index would point into the
    // wrong sheet.
    EXPECT_TRUE(Tag(u"<sprite name=\"star\" tint=1>"));
    EXPECT_EQ(fallback, m_text->m_activeSpriteAsset);
    EXPECT_EQ(0, m_text->m_markupSpriteIndex);
    EXPECT_TRUE(m_text->m_tintThisSprite);
    EXPECT_EQ(fallback->m_defaultMaterial, (*m_text->m_materialReferences)[m_text->m_activeMaterialIndex].material);
    // A name found in neither the asset nor its fallback makes the tag fail.
    EXPECT_FALSE(Tag(u"<sprite name=\"nowhere\">"));
}
} // namespace tageffectstest
