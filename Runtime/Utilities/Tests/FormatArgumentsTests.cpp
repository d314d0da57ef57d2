/*
 * Checks integer formatting and placeholder substitution against tables of exact texts. The
 * integer cases call the formatter directly through FormatInt, while the placeholder cases go
 * through FormatWithArguments, which finds an argument by index or by name and applies the same
 * kind of format text.
 */
#include "Runtime/Core/Containers/StringBuilder.h"
#include "Runtime/Utilities/FormatArguments.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string FormatInt(int value, const char* format)
{
    core::string out(kMemTempAlloc);
    FormatIntArgument(out, format, std::strlen(format), &value);
    return out.c_str();
}

TEST(FormatArguments, IntegerForms)
{
    struct Case
    {
        int value;
        const char* format;
        const char* text;
    };
    // Hex digits are padded to an even count, so 5 gives "05", and a negative value is a sign
    // before its magnitude. D pads behind the sign: -7 with "d3" gives "-007". In the exponent
    // form a half rounds away from zero, so 125 with "E1" goes from 1.25 to 1.3, and 999 carries
    // over to 1.0E+003.
    const Case cases[] = {
        {255, "X", "FF"},
        {255, "x4", "00ff"},
        {5, "X", "05"},
        {0x1234, "x", "1234"},
        {0x12345, "X", "012345"},
        {-255, "X", "-FF"},
        {7, "D3", "007"},
        {-7, "d3", "-007"},
        {1234, "D2", "1234"},
        {12, "F2", "12.00"},
        {12, "F", "12"},
        {123456, "E2", "1.23E+005"},
        {123456, "e", "1.234560e+005"},
        {125, "E1", "1.3E+002"},
        {999, "E1", "1.0E+003"},
        {0, "E0", "0E+000"},
        {2000000000, "", "2000000000"},
        {2000000000, "G", "2000000000"},
        {255, "G2", "2.55E+02"},
        {100, "g2", "100"},
        {12345, "g3", "1.235e+04"},
        {12345, "Q3", "1.235e+04"}, // any other letter: the general form
        {-2147483647 - 1, "", "-2147483648"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatInt(c.value, c.format), c.text) << c.value << " " << c.format;
}

TEST(FormatArguments, Placeholders)
{
    const char* name = "name";
    const core::string second("second");
    const int three = 3;
    struct Case
    {
        const char* pattern;
        const char* text;
    };
    // The number after the comma is a minimum width: positive pads on the left, negative on the
    // right, and longer text is not cut. The format is applied before the padding, so "{2,4:D2}"
    // turns 3 into "03" and then "  03". Placeholders that match no argument stay as written.
    const Case cases[] = {
        {"{0}.{1} {2}", "name.second 3"},
        {"{{0}}", "{0}"},
        {"{5}", "{5}"},
        {"[{0,6}]", "[  name]"},
        {"[{0,-6}]", "[name  ]"},
        {"[{0,2}]", "[name]"},
        {"[{2,4:D2}]", "[  03]"},
        {"{2:x4}", "0003"},
        {"{count:D3}", "003"},
        {"{missing}", "{missing}"},
        {"{0", "{0"},
        {"a}b", "a}b"},
        {"{1}}}", "second"}, // "}}" inside a placeholder is a brace of its text
        {"{0:{{x}}}", "name"},
        {"{-1}", "{-1}"},
        {"{}", "{}"},
    };
    for (const Case& c : cases)
    {
        // The named argument also keeps its position, so both "{count:D3}" and "{2:x4}" reach the
        // value 3.
        const core::string result = FormatWithArguments(c.pattern, name, second, NamedArgument("count", three));
        EXPECT_STREQ(result.c_str(), c.text) << c.pattern;
        EXPECT_EQ(result.get_memory_label(), kMemTempAlloc);
    }
}

TEST(FormatArguments, WorkerThreadName)
{
    const int index = 0;
    EXPECT_STREQ(FormatWithArguments("{0}.{1} {2}", "Job", "Worker", index).c_str(), "Job.Worker 0");
}

TEST(FormatArguments, IntegerIntoBuilder)
{
    ChunkedStringBuilder builder(512, kMemString);
    AppendIntArgument(builder, -42);
    EXPECT_STREQ(builder.ToString().c_str(), "-42");
}
} // namespace
