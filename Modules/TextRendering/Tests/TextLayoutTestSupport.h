#pragma once
// Text layout over fonts whose metrics a test can compute by hand: a static font of size 16 (ascent 12,
// descent -4, line spacing 18) where every printable character advances 8 pixels and has the glyph box
// x 1..7, 11 pixels above the baseline, and a uv rectangle of its own; the space advances 4. A time manager
// gives the cache its frame count.

#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/EngineTestHarness.h"

#include <string>
#include <vector>

namespace textlayouttest
{
constexpr float kAdvance = 8, kSpace = 4, kAscent = 12, kDescent = -4, kLineSpacing = 18;

inline Rectf UVOf(uint32_t code)
{
    return Rectf(float(code) / 128.0f, 0.25f, 1.0f / 128.0f, 0.5f);
}

inline std::vector<TextRendering::CharacterInfo> MetricRecords()
{
    std::vector<TextRendering::CharacterInfo> records;
    for (uint32_t c = 32; c < 127; ++c)
    {
        TextRendering::CharacterInfo info = fonttest::Record(c, c == ' ' ? kSpace : kAdvance);
        info.vert = c == ' ' ? Rectf(0, 0, 0, 0) : Rectf(1, 11, 6, -11);
        info.uv = UVOf(c);
        records.push_back(info);
    }
    return records;
}

inline std::u16string U16(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p != 0; ++p)
        out.push_back(char16_t(uint8_t(*p)));
    return out;
}

inline const uint16_t* Units(const std::u16string& text)
{
    return reinterpret_cast<const uint16_t*>(text.data());
}
} // namespace textlayouttest

class TextLayoutFixture : public FontFixture<EngineTest>
{
protected:
    void SetUp() override
    {
        FontFixture<EngineTest>::SetUp();
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        TextRendering::TextMeshGenerator::Flush();
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        FontFixture<EngineTest>::TearDown();
    }

    TextRendering::Font& MetricFont()
    {
        TextRendering::Font& font = NewStaticFont(16, textlayouttest::MetricRecords());
        font.m_LineSpacing = textlayouttest::kLineSpacing;
        font.GetImpl().m_Ascent = textlayouttest::kAscent;
        font.GetImpl().m_Descent = textlayouttest::kDescent;
        return font;
    }

    // Populate with the usual defaults: upper-left anchor, pivot (0, 1) so that layout y 0 is the top.
    struct Request
    {
        std::u16string text;
        TextRendering::Font* font = nullptr;
        ColorRGBA32 color{255, 255, 255, 255};
        int32_t fontSize = 0;
        uint32_t style = 0;
        bool richText = true;
        bool bestFit = false;
        float scaleFactor = 1;
        int32_t minSize = 10, maxSize = 40;
        int32_t heightMode = 0, widthMode = 0;
        bool fitRect = false;
        int32_t anchor = 0;
        Vector2f rect{400, 200};
        Vector2f pivot{0, 1};
        bool keepOverflowing = false;
    };
    static Request For(TextRendering::Font& font, const char* text)
    {
        Request r;
        r.font = &font;
        r.text = textlayouttest::U16(text);
        return r;
    }
    bool Populate(TextRendering::NativeTextGenerator& generator, const Request& r, uint32_t& error)
    {
        return generator.Populate(textlayouttest::Units(r.text), int32_t(r.text.size()), r.font, r.color, r.fontSize,
                                  r.style, r.richText, r.bestFit, r.scaleFactor, 1.0f, r.minSize, r.maxSize,
                                  r.heightMode, r.widthMode, r.fitRect, r.anchor, r.rect, r.pivot, r.keepOverflowing,
                                  false, error);
    }

    void NextFrame() { m_Time->Update(); }

    TimeManager* m_Time = nullptr;
};
