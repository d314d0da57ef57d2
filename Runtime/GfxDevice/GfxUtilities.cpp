/*
 * Helpers that work on their arguments and, for textures and formats, on the device's
 * capabilities. ComputeMipSkip chooses how many mips to drop and SkipMipsToFit applies that choice
 * to offset and size. The text helpers search shader source and names as plain character
 * sequences, without parsing GLSL.
 */
#include "Runtime/GfxDevice/GfxUtilities.h"

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

int32_t ShaderLevelFromCapabilityBits(uint32_t bits)
{
    static const int32_t kLevels[] = {20, 25, 30, 35, 40, 45, 46, 50};
    auto has = [bits](uint32_t mask) { return (bits & mask) == mask; };
    int32_t level;
    if (has(0x13DEEB))
        return 50;
    // Each mask contains the next one tested, so the first that is wholly present is the highest
    // that applies.
    if (has(0x1EEB))
        level = 4;
    else if (has(0xEEB))
        level = 3;
    else if (has(0xE3))
        level = 2;
    else if (has(0x21))
        level = 1;
    else if (bits & 1u)
        level = 0;
    else
        level = -1;
    if (level <= 3 && has(0x10CEEB))
        level = 5;
    if (has(0x131EEB))
        level = 6;
    if (has(0x24000))
        return 50;
    // Single features raise the level further, each step starting from the one the level has reached.
    const int32_t firstStep = std::max(level, 1);
    // A step sets its own successor, and later steps still run after a missing feature, so the
    // level never falls. Bits 0x1021 start at index 1, find nothing in steps 1 and 2, reach index
    // 4 through bit 12 in step 3 and return 40.
    for (int32_t step = firstStep; step <= 6; ++step)
    {
        switch (step)
        {
        case 1:
            if (bits & (1u << 3))
                level = 2;
            break;
        case 2:
            if (bits & ((1u << 10) | (1u << 11)))
                level = 3;
            break;
        case 3:
            if (bits & (1u << 12))
                level = 4;
            break;
        case 4:
            if (bits & ((1u << 14) | (1u << 20)))
                level = 5;
            break;
        case 5:
            if (bits & (1u << 17))
                level = 6;
            break;
        default:
            if (bits & (1u << 18))
                return 50;
            break;
        }
    }
    // Bits that match no mask and no single feature end here and give 30.
    if (level == -1)
        level = 2;
    return kLevels[level];
}

RectInt FitRectPreservingAspect(int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (a == 0 || b == 0)
        return RectInt(0, 0, 0, 0);
    int32_t width, height;
    // Compares the aspects by cross-multiplying, in 64 bits against overflow. 1920x1080 into
    // 1000x1000 compares 1920000 with 1080000, takes the full width, gets height 562 and sits at y
    // 219.
    if (int64_t(a) * d < int64_t(b) * c)
    {
        height = d;
        width = int32_t(int64_t(a) * d / b);
    }
    else
    {
        width = c;
        height = int32_t(int64_t(b) * c / a);
    }
    return RectInt((c - width) / 2, (d - height) / 2, width, height);
}

int32_t ComputeMipSkip(int32_t skip, int32_t mipCount, int32_t width, int32_t height, bool reduceByOne)
{
    // Keeps both sides at 8 texels or more: 64x16 with a request of 3 falls to 1, where the height
    // is 8.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    int32_t w = std::max(1, width >> skip);
    int32_t h = std::max(1, height >> skip);
    if (skip > 0 && reduceByOne)
        --skip;
    int32_t result = std::min(mipCount - 1, skip);
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    // A level still too large for the device costs further mips until the last one is reached,
    // which may not fit either; SkipMipsToFit therefore checks the size again.
    while (result < mipCount - 1 && (w > maxSize || h > maxSize))
    {
        ++result;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return result;
}

bool SkipMipsToFit(int32_t requestedSkip, TextureFormat format, int32_t mipCount, uint64_t& byteOffset, int32_t& width,
                   int32_t& height, int32_t& skipped, bool reduceByOne)
{
    // A mip count of 0 makes ComputeMipSkip answer -1, hence the floor.
    skipped = std::max(0, ComputeMipSkip(requestedSkip, mipCount, width, height, reduceByOne));
    const uint32_t graphicsFormat = TextureFormatToGraphicsFormat(format, false);
    for (int32_t level = 0; level < skipped; ++level)
    {
        // The level's size is added before the halving. The offset is advanced, not set, so the
        // caller passes the start of the top mip.
        byteOffset += ComputeTextureSize(width, height, graphicsFormat);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    return width <= maxSize && height <= maxSize;
}

TextureFormat GetFallbackTextureFormat(TextureFormat format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Format 24 and formats 66 to 71 have a replacement of their own, used when the device can
    // sample the graphics format tested for it. Every other case ends at 4.
    if (format == 24)
        return caps.IsFormatSupported(48, kUsageSample, kFormatSupportExact) ? 17 : 4;
    if (format >= 66 && format <= 71)
        return caps.IsFormatSupported(73, kUsageSample, kFormatSupportExact) ? 22 : 4;
    return 4;
}

void FlipRectForSurface(const RenderSurfaceBase* surface, RectInt& rect)
{
    if (surface == nullptr || (!surface->backBuffer && (surface->flags & (1u << 15)) == 0))
        return;
    // Measures from the opposite edge and clips at 0: on a surface 100 high, y 80 with height 40
    // gives top 20, then y 0 and height 20. The min and max also turn a negative height into a
    // positive one.
    const int32_t top = int32_t(surface->height) - rect.y;
    const int32_t y = std::max(0, std::min(top - rect.height, top));
    const int32_t height = std::max(0, std::max(top - rect.height, top) - y);
    rect.y = y;
    rect.height = height;
}

core::string ExtractShaderStageSource(const char* stage, const core::string& source, core::string* remainder)
{
    const std::string_view text(source.c_str(), source.size());
    const std::string directive = std::string("#ifdef ") + stage;
    core::string result;
    size_t searchFrom = 0;
    size_t previousEnd = 0;
    for (;;)
    {
        const size_t found = text.find(directive, searchFrom);
        if (found == std::string_view::npos)
            break;
        const size_t bodyStart = found + directive.size();
        // "#ifdef VERTEXLIGHT" is not the VERTEX block.
        if (bodyStart >= text.size() || std::strchr(" \t\n\v\f\r", text[bodyStart]) == nullptr)
        {
            searchFrom = found + 1;
            continue;
        }
        int depth = 1;
        size_t at = bodyStart;
        size_t endif = std::string_view::npos;
        while (depth > 0)
        {
            const size_t nextEnd = text.find("#endif", at);
            if (nextEnd == std::string_view::npos)
                break;
            const size_t nextIf = text.find("#if", at);
            // The search for "#if" also finds #ifdef and #ifndef but not #endif, so nested
            // conditionals keep the depth right.
            if (nextIf != std::string_view::npos && nextIf < nextEnd)
            {
                ++depth;
                at = nextIf + 3;
            }
            else
            {
                --depth;
                at = nextEnd + 6;
                endif = nextEnd;
            }
        }
        // A block without its #endif stays in the remainder.
        if (depth > 0)
            break;
        result.append(text.data() + bodyStart, endif - bodyStart);
        // A block directly behind an "#endif" starts before previousEnd, which already skipped one
        // character more; the test keeps the length from wrapping.
        if (remainder != nullptr && found > previousEnd)
            remainder->append(text.data() + previousEnd, found - previousEnd);
        // Skips the six characters of "#endif" and the one behind it, normally the line break; the
        // minimum covers text that ends there.
        previousEnd = std::min(endif + 7, text.size());
        searchFrom = endif + 6;
    }
    if (remainder != nullptr && previousEnd < text.size())
        remainder->append(text.data() + previousEnd, text.size() - previousEnd);
    return result;
}

bool ParseStructArrayParameter(const char* name, core::string& base, core::string& member, int32_t& index,
                               core::string& error)
{
    const char* close = std::strstr(name, "].");
    if (close == nullptr)
    {
        const char* array = std::strstr(name, "Array.");
        if (array == nullptr)
            return false;
        // Keeps "Array" in the base: "lightArray.pos" gives "lightArray", "pos" and index 0.
        base.assign(name, size_t(array - name) + 5);
        member.assign(array + 6);
        index = 0;
        return true;
    }
    if (std::strstr(close + 2, "].") != nullptr)
    {
        error = Format("struct parameter '%s' has nested arrays", name);
        return true;
    }
    const char* open = std::strchr(name, '[');
    if (open != nullptr && open < close)
    {
        const std::string digits(open + 1, close);
        const int32_t value = std::atoi(digits.c_str());
        // atoi gives 0 for unreadable text too, so a 0 counts only when written as "0":
        // "lights[2].color" gives 2, "lights[i].color" an error.
        if (value != 0 || digits == "0")
        {
            base.assign(name, size_t(open - name));
            member.assign(close + 2);
            index = value;
            return true;
        }
    }
    error = Format("array index of struct parameter '%s' cannot be recognized", name);
    return true;
}

bool IsArrayParameter(const char* name, size_t length, int32_t declaredSize, bool& endsInZero)
{
    // The name must end at `length`, as strcmp compares up to the terminator. Four characters are
    // the shortest array name, one letter and "[0]".
    endsInZero = length >= 4 && std::strcmp(name + length - 3, "[0]") == 0;
    return endsInZero || declaredSize > 1;
}
