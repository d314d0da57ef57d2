#pragma once
// One layout pass over a text's prepared records: the walk that gives every element its scale, style, quad,
// line and page, breaks and wraps lines, and handles overflow and auto-sizing. The layout state lives in the
// text; a pass object holds only the walk's locals. A pass that has to start over calls the text's
// GenerateMesh again (a nested pass) and then ends without touching anything more.

#include "ScriptAPI/Core/Color.h"
#include "packages/text/core/RGX_SmallRecords.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_TextBase;
class RGX_TextInfo;
class RGX_LineBreakRules;
struct RGX_CharacterInfo;
struct RGX_LineInfo;
struct RGX_UnicodeChar;

class RGX_LayoutPass
{
public:
    explicit RGX_LayoutPass(RGX_TextBase& text) : t(text) {}
    // True when the records are complete for the vertex pass.
    bool Run();

    // The overflow modes.
    enum Overflow : int32_t
    {
        kOverflow = 0,
        kEllipsis = 1,
        kMasking = 2,
        kTruncate = 3,
        kScrollRect = 4,
        kPage = 5,
        kLinked = 6,
    };

private:
    // What a step leaves to the walk: go on with the next step, end this element (the loop goes on at i + 1),
    // stop the loop, or end the pass.
    enum class Flow
    {
        Go,
        Next,
        Stop,
        End,
    };

    bool Start();
    Flow Element(int32_t& i);
    Flow AfterLoop();
    RGX_CharacterInfo& Record(int32_t index);
    RGX_LineInfo& Line();
    int32_t Code(int32_t index) const;

    // Glyph placement.
    bool TakeElement(RGX_CharacterInfo& record, uint32_t& c, int32_t savedMaterialIndex);
    void Kerning();
    void PlaceQuad(RGX_CharacterInfo& record, uint32_t c, bool alternate);
    void VerticalExtent(RGX_CharacterInfo& record);
    void Advance(uint32_t c);
    // Drops the prepared record of an element with nothing to show and its buffer entry, so the next element
    // takes the record and the passes that follow find records and buffer in step.
    void DropElement(int32_t first, int32_t last);

    // Line breaking.
    void BreakPoint(int32_t i, uint32_t c);
    Flow LineWidthTest(int32_t& i);
    Flow Wrap(int32_t& i);
    // The growth of the current line's ascender since it started, when the line is to move down by it.
    bool LineGrew(float& delta) const;
    void LiftLine();
    void LineExtremes(float& ascender, float& descender);
    void CloseLine(bool endForm, float ascender, float descender);
    Flow LineEnd(int32_t i, uint32_t c);
    void NextLine();
    bool IsLeading(uint32_t c);
    bool IsFollowing(uint32_t c);

    // Overflow and auto-size.
    Flow Shrink(bool fromWidth);
    Flow SizeStepEnd();
    Flow HorizontalOverflow(int32_t i);
    Flow VerticalFit(int32_t& i, uint32_t c);
    void GiveEllipsis(RGX_CharacterInfo& record);
    void MaskOff();
    Flow Regenerate();

    RGX_TextBase& t;
    RGX_TextInfo* info = nullptr;
    Tarvik::Array<RGX_UnicodeChar>* buffer = nullptr;
    RGX_LineBreakRules* breakRules = nullptr;
    bool breakRulesRead = false;

    // Locals of the pass.
    float baseScale = 0.0f;
    float lineGap = 0.0f;
    float areaLimitWidth = 0.0f;
    bool lineStart = true;
    bool firstWordOfLine = true;
    bool ignoreNoBreak = false;
    bool breakAnywhere = false;
    int32_t lastWrapIndex = 0;
    int32_t lastFittingIndex = 0;
    int32_t lastPageBreakIndex = 0;
    float pageAscender = 0.0f;
    float maxVisibleDescender = 0.0f;
    bool maxVisibleDescenderFixed = false;
    float boldAdvanceFactor = 1.0f;
    int32_t displayedPageIndex = 0;

    // Values of the element being laid out.
    bool isSprite = false;
    float smallCapsFactor = 1.0f;
    float elementScale = 0.0f;
    float placementScale = 0.0f;
    float widthFactor = 1.0f;
    float spacingAdjustment = 0.0f;
    RGX_GlyphValueRecord pairAdjustment{};
    float padding = 0.0f;
    float stylePadding = 0.0f;
    float monoShift = 0.0f;
    float elementAscender = 0.0f;
    float elementDescender = 0.0f;
};
} // namespace Zorva::Text
