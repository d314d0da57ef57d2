/*
 * Checks, with tables of inputs and expected numbers, how a version text, a language code and an
 * amount of physical memory are turned into the integers the engine uses.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/SystemFacts.h"

namespace
{
TEST(SystemFactsTest, VersionTextsLanguagesAndGraphicsMemory)
{
    // Minor and patch take two decimal digits apiece: 16.4.1 gives 16 * 10000 + 4 * 100 + 1 =
    // 160401. Missing parts count as 0, as do an empty and a null text.
    struct Version
    {
        const char* text;
        int number;
    };
    for (const Version& v : {Version{"16.4.1", 160401}, Version{"17.2", 170200}, Version{"9", 90000},
                             Version{"", 0}, Version{nullptr, 0}})
        EXPECT_EQ(v.number, ZorvaOSVersionNumberFromText(v.text)) << (v.text ? v.text : "null");

    // A region such as GB is ignored, but for Chinese the script or region decides: zh-TW and
    // zh-HK answer 41 like zh-Hant, while plain zh has its own number.
    struct Language
    {
        const char* code;
        int language;
    };
    for (const Language& l : {Language{"en-GB", 10}, Language{"de", 15}, Language{"zh-Hans-CN", 40},
                              Language{"zh-Hant", 41}, Language{"zh-TW", 41}, Language{"zh", 6}, Language{"nb-NO", 26},
                              Language{"zh-Hant-TW", 41}, Language{"zh-HK", 41}, Language{"pt-BR", 28},
                              Language{"iw", 17},
                              Language{"xx", kSystemLanguageUnknown}, Language{nullptr, kSystemLanguageUnknown}})
        EXPECT_EQ(l.language, ZorvaSystemLanguageFromCode(l.code)) << (l.code ? l.code : "null");

    // The answer is a quarter of the rounded size: 2048 / 4 = 512.
    EXPECT_EQ(512, ZorvaGraphicsMemoryFromPhysicalMB(2048));
    EXPECT_EQ(1024, ZorvaGraphicsMemoryFromPhysicalMB(2900)); // rounded up to 4096 first
    EXPECT_EQ(0, ZorvaGraphicsMemoryFromPhysicalMB(0));
}
} // namespace
