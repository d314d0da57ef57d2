#pragma once
// A snapshot of a text's layout state taken at every place a line may break; when a line overflows the layout
// goes back to the last one. Stacks are copied as stacks (array, depth, capacity, default), not item by item:
// a restore brings their depths back while the items stay shared with the text.

#include "ScriptAPI/Core/Color.h"
#include "packages/text/core/RGX_FontStyleCounters.h"
#include "packages/text/core/RGX_LayoutRecords.h"
#include "packages/text/core/RGX_SmallRecords.h"
#include "packages/text/core/RGX_TagStack.h"
#include "packages/text/materials/MaterialReference.h"

#include <cstdint>

namespace ZorvaEngine
{
class Material;
}

namespace Zorva::Text
{
class RGX_ColorGradient;
class RGX_FontAsset;
class RGX_SpriteAsset;
class RGX_TextInfo;

struct WordWrapState
{
    int32_t resumeIndex = 0;
    int32_t characterIndex = 0;
    int32_t lineVisibleCount = 0;
    int32_t linkCount = 0;
    int32_t lineFirstCharacter = 0;
    int32_t lineFirstVisibleCharacter = 0;
    int32_t lineLastVisibleCharacter = 0;
    int32_t lineIndex = 0;
    float largestCapHeight = 0.0f;
    float textAscender = 0.0f;
    float textDescender = 0.0f;
    float lineAscender = 0.0f;
    float lineDescender = 0.0f;
    float lineStartAscender = 0.0f;
    float penX = 0.0f;
    float preferredWidthCopy = 0.0f;
    float preferredHeightCopy = 0.0f;
    int32_t styleFlags = 0;
    float fontScaleCopy = 0.0f;
    float scaleMultiplierCopy = 0.0f;
    float fontSizeCopy = 0.0f;
    float baselineOffsetCopy = 0.0f;
    float lineOffsetCopy = 0.0f;
    RGX_LineInfo lineRecord{};
    ZorvaEngine::Color32 markupColor{};
    ZorvaEngine::Color32 underlineColorCopy{};
    ZorvaEngine::Color32 strikethroughColorCopy{};
    ZorvaEngine::Color32 highlightColorCopy{};
    RGX_FontStyleCounters styleCounters{};
    RGX_TagStack<ZorvaEngine::Color32> markupColorStack;
    RGX_TagStack<ZorvaEngine::Color32> underlineColors;
    RGX_TagStack<ZorvaEngine::Color32> strikethroughColors;
    RGX_TagStack<ZorvaEngine::Color32> highlightColors;
    RGX_TagStack<RGX_ColorGradient*> gradientStack;
    RGX_TagStack<float> pointSizeStack;
    RGX_TagStack<float> blockIndentStack;
    RGX_TagStack<int32_t> weightStack;
    RGX_TagStack<int32_t> styleStack;
    RGX_TagStack<float> baselineShiftStack;
    RGX_TagStack<int32_t> actionIdStack;
    RGX_TagStack<MaterialReference> materialReferenceStack;
    RGX_TagStack<int32_t> alignmentStack;
    RGX_FontAsset* fontAssetCopy = nullptr;
    RGX_SpriteAsset* spriteAssetCopy = nullptr;
    ZorvaEngine::Material* materialCopy = nullptr;
    int32_t materialIndexCopy = 0;
    RGX_Extents textExtentsCopy{};
    bool noParsingCopy = false;
    bool nonBreakingCopy = false;
    // Neither written by the save nor read by the restore.
    RGX_TextInfo* textInfo = nullptr;
};
} // namespace Zorva::Text
