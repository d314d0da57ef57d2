/*
 * Pins down the results of the free graphics helpers with literal inputs: shader level, fitted and
 * flipped rectangles, mip skipping, shader stage extraction and parameter name parsing. Most tests
 * walk a table of rows, then check by hand the cases where one call's output feeds the next or an
 * in-out argument changes. The helpers are called without creating a device. The mip test is the
 * exception to plain input and output, since it changes the process-wide graphics caps and has to
 * put them back.
 */
#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <string>

TEST(GfxUtilities, ShaderLevelFromCapabilityBits)
{
    const struct
    {
        // The level does not simply grow with the value: 0x0 gives 30 while 0x1 gives 20. Single
        // bits can decide it, as 0xE3 gives 30 but 50 once bit 18 is added, and 0x1EEB goes from
        // 40 to 46 with bit 17.
        uint32_t bits;
        int32_t level;
    } cases[] = {
        {0x13DEEB, 50},
        {0x1, 20},
        {0x0, 30},
        {0x21 | (1u << 12), 40},
        {0x21, 25},
        {0xE3, 30},
        {0xEEB, 35},
        {0x1EEB, 40},
        {0x10CEEB, 45},
        {0x131EEB, 46},
        {0x24000, 50},
        {0x9 | 0, 30},
        {0xE3 | (1u << 18), 50},
        {0x1EEB | (1u << 17), 46},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.level, ShaderLevelFromCapabilityBits(c.bits)) << std::hex << c.bits;
}

TEST(GfxUtilities, FitRectAndFlip)
{
    const struct
    {
        // Source width and height, then the width and height to fit into. For 1920x1080 in
        // 1024x1024 the height becomes 1024 * 1080 / 1920 = 576, centred at y = (1024 - 576) / 2 =
        // 224. A zero source width must give an empty rectangle instead of a division by zero.
        int32_t a, b, c, d;
        RectInt expected;
    } cases[] = {
        {1920, 1080, 1024, 1024, RectInt(0, 224, 1024, 576)},
        {0, 1080, 1024, 1024, RectInt(0, 0, 0, 0)},
        {100, 200, 100, 100, RectInt(25, 0, 50, 100)},
    };
    for (const auto& c : cases)
    {
        const RectInt r = FitRectPreservingAspect(c.a, c.b, c.c, c.d);
        EXPECT_EQ(c.expected.x, r.x);
        EXPECT_EQ(c.expected.y, r.y);
        EXPECT_EQ(c.expected.width, r.width);
        EXPECT_EQ(c.expected.height, r.height);
    }

    RenderSurfaceBase surface = {};
    surface.height = 100;
    RectInt rect(0, 10, 50, 20);
    FlipRectForSurface(&surface, rect); // a texture surface keeps its origin
    EXPECT_EQ(10, rect.y);
    // With the back buffer flag set, y is measured from the other edge: 100 - 10 - 20 = 70, and
    // the height stays 20.
    surface.backBuffer = 1;
    FlipRectForSurface(&surface, rect);
    EXPECT_EQ(70, rect.y);
    EXPECT_EQ(20, rect.height);
    // This rectangle ends at 110 on a surface 100 high, so flipping gives y = -10. The result is
    // clamped to 0 and loses those 10 rows, leaving a height of 10.
    RectInt beyond(0, 90, 50, 20);
    FlipRectForSurface(&surface, beyond);
    EXPECT_EQ(0, beyond.y);
    EXPECT_EQ(10, beyond.height);
}

TEST(GfxUtilities, MipSkips)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // A full copy, because caps is a reference to the shared state. The checks here are EXPECT,
    // which carry on after a failure, so the restore at the end is still reached.
    const GraphicsCaps saved = caps;
    caps.maxTextureSize = 256;
    const struct
    {
        int32_t skip, mips, width, height;
        bool reduce;
        // In the first row the skip of 4 is cut to 3, where 64 >> 3 is exactly 8.
        int32_t expected;
    } cases[] = {
        {4, 10, 64, 64, false, 3},     // 64 >> 4 is 4, below 8
        {2, 10, 64, 64, true, 1},      // one level back
        {0, 11, 1024, 1024, false, 2}, // halved until it fits 256
        {0, 1, 1024, 1024, false, 0},  // no level to skip to
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ComputeMipSkip(c.skip, c.mips, c.width, c.height, c.reduce)) << c.skip << " " << c.width;

    // The offset, sizes and skip count are updated in place. The limit of 256 set above still
    // applies here, so 1024x512 drops two levels to 256x128.
    uint64_t offset = 0;
    int32_t width = 1024, height = 512, skipped = 0;
    EXPECT_TRUE(SkipMipsToFit(0, 4 /* RGBA32 */, 11, offset, width, height, skipped, false));
    EXPECT_EQ(2, skipped);
    EXPECT_EQ(256, width);
    EXPECT_EQ(128, height);
    // The offset moves past both dropped levels at 4 bytes a pixel: 2097152 + 524288 = 2621440.
    EXPECT_EQ(uint64_t(1024 * 512 * 4 + 512 * 256 * 4), offset);
    caps = saved;
}

TEST(GfxUtilities, StageExtraction)
{
    const std::string source = "#version 300 es\n"
                               "common\n"
                               "#ifdef VERTEX\n"
                               "vertex body\n"
                               "#ifdef EXTRA\nnested\n#endif\n"
                               "#endif\n"
                               "between\n"
                               "#ifdef FRAGMENT\n"
                               "fragment body\n"
                               "#endif\n"
                               "tail\n";
    core::string remainder;
    const core::string vertex = ExtractShaderStageSource("VERTEX", core::string(source.c_str()), &remainder);
    // The body starts right after the stage name, hence the leading newline, and stops before the
    // matching #endif. The nested #ifdef has to be counted, or the block would end at the inner
    // #endif.
    EXPECT_STREQ("\nvertex body\n#ifdef EXTRA\nnested\n#endif\n", vertex.c_str());
    EXPECT_STREQ("#version 300 es\ncommon\nbetween\n#ifdef FRAGMENT\nfragment body\n#endif\ntail\n", remainder.c_str());
    core::string rest;
    // The second extraction reads the first one's remainder, so by the end both blocks are gone
    // and only the shared lines are left.
    EXPECT_STREQ("\nfragment body\n", ExtractShaderStageSource("FRAGMENT", remainder, &rest).c_str());
    EXPECT_STREQ("#version 300 es\ncommon\nbetween\ntail\n", rest.c_str());

    // A longer name that begins with the stage's is not its block; neither is a block without #endif.
    const core::string light("#ifdef VERTEXLIGHT\nlight\n#endif\n");
    core::string lightRest;
    EXPECT_TRUE(ExtractShaderStageSource("VERTEX", light, &lightRest).empty());
    EXPECT_EQ(light, lightRest);
    const core::string open("a\n#ifdef VERTEX\nnever closed\n");
    core::string openRest;
    EXPECT_TRUE(ExtractShaderStageSource("VERTEX", open, &openRest).empty());
    EXPECT_EQ(open, openRest);
}

TEST(GfxUtilities, StructAndArrayParameterNames)
{
    const struct
    {
        const char* name;
        // True means the name has the form of a struct member, even when it is malformed: the two
        // bad rows return true with an error text, empty names and index -1. A name without a
        // member part, such as values[3], returns false and no error.
        bool result;
        const char* base;
        const char* member;
        int32_t index;
        const char* error;
    } cases[] = {
        {"lights[2].color", true, "lights", "color", 2, ""},
        {"lights[0].color", true, "lights", "color", 0, ""},
        {"lights[x].color", true, "", "", -1, "array index of struct parameter 'lights[x].color' cannot be recognized"},
        {"lights[1].sub[0].v", true, "", "", -1, "struct parameter 'lights[1].sub[0].v' has nested arrays"},
        {"propsArray.color", true, "propsArray", "color", 0, ""},
        {"plain", false, "", "", -1, ""},
        {"values[3]", false, "", "", -1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::string base, member, error;
        int32_t index = -1;
        EXPECT_EQ(c.result, ParseStructArrayParameter(c.name, base, member, index, error));
        EXPECT_STREQ(c.base, base.c_str());
        EXPECT_STREQ(c.member, member.c_str());
        EXPECT_EQ(c.index, index);
        EXPECT_STREQ(c.error, error.c_str());
    }

    bool zero = false;
    // Either sign is enough to make an array: a [0] suffix with size 1 here, or a size above 1
    // without a suffix below. The flag reports only the suffix, and the next call has to reset it
    // to false.
    EXPECT_TRUE(IsArrayParameter("values[0]", 9, 1, zero));
    EXPECT_TRUE(zero);
    EXPECT_TRUE(IsArrayParameter("values", 6, 4, zero));
    EXPECT_FALSE(zero);
    // A bare suffix with no name in front of it is not an array parameter.
    EXPECT_FALSE(IsArrayParameter("[0]", 3, 1, zero));
}
