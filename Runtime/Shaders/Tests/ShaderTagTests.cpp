/*
 * Checks that tag text maps to an integer id without regard to case, that an id maps back to the
 * spelling that first registered it, and that a pass type can be read from a tag map. Registration
 * goes through free functions, so tags made in one test are still there in the next, and tests
 * that need a new tag use texts of their own. The last test registers from several threads at once
 * and compares the collected ids after the join.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(ShaderTagsTest, WellKnownTagsHoldFixedIdsWhateverTheCase)
{
    struct Case
    {
        const char* text;
        int32_t id;
    };
    const Case cases[] = {
        {"", 0},
        {"<invalid>", 0},
        {"LIGHTMODE", 1},
        {"lightmode", 1},
        {"LightMode", 1},
        {"SHADOWCASTER", 2},
        {"Vertex", 4},
        {"VERTEX", 4},
        {"true", 7},
        {"RenderPipeline", 17},
        {"ALWAYS", 18},
        {"forwardbase", 19},
        {"SRPDEFAULTUNLIT", 27},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, GetShaderTagID(c.text).id) << c.text;
    EXPECT_EQ(shadertag::kLightMode, ShaderTagID(1));
    EXPECT_EQ(shadertag::kPassTypes[kPassShadowCaster], shadertag::kShadowCaster);
    EXPECT_EQ(shadertag::kPassTypes[kPassVertexLMRGBM], shadertag::kVertexLMRGBM);
}

TEST(ShaderTagsTest, NamesAreTheFirstSpellingOrTheUnknownText)
{
    EXPECT_STREQ("LIGHTMODE", GetShaderTagName(ShaderTagID(1)).c_str());
    // The pass type's upper-case spelling found the earlier entry.
    EXPECT_STREQ("Vertex", GetShaderTagName(shadertag::kPassTypes[kPassVertex]).c_str());
    EXPECT_STREQ("", GetShaderTagName(ShaderTagID(0)).c_str());
    // The text must not have been registered earlier in another spelling, or that spelling would
    // come back as the name below.
    const ShaderTagID fresh = GetShaderTagID("FirstSpelling_TagText");
    EXPECT_EQ(fresh, GetShaderTagID("FIRSTSPELLING_TAGTEXT"));
    EXPECT_STREQ("FirstSpelling_TagText", GetShaderTagName(fresh).c_str());
    EXPECT_STREQ("<unknown tag>", GetShaderTagName(ShaderTagID(fresh.id + 1000)).c_str());
    EXPECT_STREQ("<unknown tag>", GetShaderTagName(ShaderTagID(-3)).c_str());
}

TEST(ShaderTagsTest, PassTypeComesFromTheLightModeTag)
{
    struct Case
    {
        const char* lightMode;
        int32_t passType;
    };
    const Case cases[] = {
        {"FORWARDBASE", kPassForwardBase},          {"ForwardBase", kPassForwardBase},
        {"shadowcaster", kPassShadowCaster},        {"Vertex", kPassVertex},
        {"SomethingElse_Mode", kPassNeverExecuted},
    };
    for (const Case& c : cases)
    {
        ShaderTagMap tags;
        tags[shadertag::kQueue] = GetShaderTagID("Geometry");
        tags[shadertag::kLightMode] = GetShaderTagID(c.lightMode);
        // The first argument is the fallback, used when the map has no LIGHTMODE tag. An
        // unrecognised mode does not fall back: it gives kPassNeverExecuted, not kPassAlways.
        EXPECT_EQ(c.passType, GetPassTypeFromTags(kPassAlways, tags)) << c.lightMode;
    }
    ShaderTagMap untagged;
    untagged[shadertag::kRenderType] = GetShaderTagID("Opaque");
    EXPECT_EQ(kPassMeta, GetPassTypeFromTags(kPassMeta, untagged));
}

TEST(ShaderTagsTest, ThreadsRegisteringAtOnceAgreeOnIds)
{
    constexpr int kThreads = 4;
    constexpr int kTexts = 200;
    // The outer vectors get their full size here, so each thread appends to its own inner vectors
    // and needs no lock.
    std::vector<std::vector<int32_t>> shared(kThreads), own(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                ready.fetch_add(1);
                // Spins until all four threads have arrived; otherwise the first could finish its
                // texts before the last one starts, and nothing would overlap.
                while (ready.load() < kThreads)
                {
                }
                for (int i = 0; i < kTexts; ++i)
                {
                    // The same texts in the same order on every thread, so the id lists can be
                    // compared element by element.
                    shared[t].push_back(GetShaderTagID(("RaceShared_" + std::to_string(i)).c_str()).id);
                    own[t].push_back(
                        GetShaderTagID(("RaceOwn_" + std::to_string(t) + "_" + std::to_string(i)).c_str()).id);
                }
            });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int32_t> all;
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(shared[0], shared[t]);
        all.insert(all.end(), own[t].begin(), own[t].end());
    }
    all.insert(all.end(), shared[0].begin(), shared[0].end());
    std::sort(all.begin(), all.end());
    // 4 * 200 own ids plus 200 shared ones make 1000, and after sorting any duplicate would sit
    // next to its twin.
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
    for (int i = 0; i < kTexts; ++i)
        EXPECT_EQ("RaceShared_" + std::to_string(i), GetShaderTagName(ShaderTagID(shared[1][i])).c_str());
}
} // namespace
