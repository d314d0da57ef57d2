#pragma once
// How deeply each nestable style of the markup is open: one byte counter per style, raised by an opening tag and
// lowered by its closing tag, never below zero.

#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Zorva::Text
{
struct RGX_FontStyleCounters
{
    TARVIK_STRUCT(RGX_FontStyleCounters)

    // The style flags that have counters.
    static constexpr int32_t kBold = 1, kItalic = 2, kUnderline = 4, kStrikethrough = 64, kSuperscript = 128,
                             kSubscript = 256, kHighlight = 512;

    // The style's new count (wrapping at 256); 0 and no change for a flag without a counter.
    uint8_t Add(int32_t style);
    // Never below 0; 0 and no change for a flag without a counter.
    uint8_t Remove(int32_t style);
    void Clear();

    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikethrough = 0;
    uint8_t highlight = 0;
    uint8_t superscript = 0;
    uint8_t subscript = 0;
    uint8_t uppercase = 0;
    uint8_t lowercase = 0;
    uint8_t smallcaps = 0;

private:
    uint8_t* CounterOf(int32_t style);
};
} // namespace Zorva::Text
