/*
 * Checks how version text is parsed into five fields, which errors are logged on the way, and how
 * versions are ordered. Parsing does not fail outright: a bad character logs one error and the
 * fields read so far are kept.
 */
#include "Runtime/Utilities/ZorvaVersion.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
TEST(ZorvaVersion, Parses)
{
    struct Case
    {
        const char* text;
        ZorvaVersion version;
        const char* error;
    };
    // The fourth field is the release type, 0 to 4 for a, b, f, p and x in either case. Text that
    // ends early gets type 2, as if it were an f release, while an error before the type leaves 0.
    // The number after x is not taken.
    const Case cases[] = {
        {"2018.4.3f1", {2018, 4, 3, 2, 1}, nullptr},
        {"5.6", {5, 6, 0, 2, 0}, nullptr},
        {"5.0.0a1", {5, 0, 0, 0, 1}, nullptr},
        {"5.0.0B2", {5, 0, 0, 1, 2}, nullptr},
        {"2019.1.0p3", {2019, 1, 0, 3, 3}, nullptr},
        {"2018.4.3x7", {2018, 4, 3, 4, 0}, nullptr},
        {"2018.4.3f1-extra", {2018, 4, 3, 2, 1}, nullptr},
        {"", {0, 0, 0, 2, 0}, nullptr},
        {"5.a", {5, 0, 0, 0, 0}, "number digit(0 - 9) or end of string expected, got a"},
        {"5,1", {5, 0, 0, 0, 0}, "separator (.) or end of string expected, got ,"},
        {"5.1.2q", {5, 1, 2, 0, 0}, "release type(a|b|f|p|x) or end of string expected, got q"},
        {"5.1.2fz", {5, 1, 2, 2, 0}, "number digit(0 - 9) or end of string expected, got z"},
    };
    for (const Case& c : cases)
    {
        // Created anew for each case and before the version, so it holds just the messages of this
        // parse.
        LogCapture log;
        const ZorvaVersion version(c.text);
        EXPECT_EQ(version, c.version) << c.text;
        if (c.error != nullptr)
        {
            // Asserted and not merely expected, because the next lines read the first entry.
            ASSERT_EQ(log.Entries().size(), 1u) << c.text;
            EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
            EXPECT_EQ(log.Entries()[0].message, std::string("Invalid version provided - ") + c.error);
        }
        else
        {
            EXPECT_TRUE(log.Entries().empty()) << c.text;
        }
    }
}

TEST(ZorvaVersion, Orders)
{
    // The release type outweighs the number after it: 0 against 2 decides, although 1 is greater
    // than 0.
    EXPECT_TRUE(ZorvaVersion(5, 0, 0, 0, 1) < ZorvaVersion(5, 0, 0, 2, 0));
    EXPECT_FALSE(ZorvaVersion(5, 0, 0, 2, 0) < ZorvaVersion(5, 0, 0, 0, 1));
    EXPECT_FALSE(ZorvaVersion("5.0.0a1") < ZorvaVersion("5.0.0a1"));
    EXPECT_TRUE(ZorvaVersion("4.7.2f1") < ZorvaVersion("5.0.0a1"));
    EXPECT_TRUE(ZorvaVersion("2018.4.3f1") < ZorvaVersion("2018.4.3f2"));
    EXPECT_TRUE(ZorvaVersion("2018.4.3p1") < ZorvaVersion("2018.4.3x"));
    // An earlier field decides before the later ones are looked at, so 3 against 4 beats the
    // larger 9s.
    EXPECT_TRUE(ZorvaVersion("2018.3.9f9") < ZorvaVersion("2018.4"));
}
} // namespace
