/*
 * Checks composite formatting by comparing finished text with literal expectations, always under
 * the invariant number format. Most tests box their arguments and go through FormatInvariant,
 * which calls the overload taking a C string and a counted argument list. The script-form test
 * calls the overload taking a String and an Array directly. Failures are expected as
 * ThrownException, and the malformed-format loop also checks the wrapped type. The locale test
 * changes process-wide state and must restore it before it asserts or skips.
 */
#include "Tarvik/Format.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using namespace Tarvik;

namespace
{
std::string FormatInvariant(const char* format, std::initializer_list<Object*> args)
{
    std::vector<Object*> list(args);
    return FormatComposite(InvariantNumberFormat(), format, list.data(), static_cast<int32_t>(list.size()))->ToUtf8();
}

TEST(CompositeFormat, PlaceholdersEscapesAndAlignment)
{
    Object* one = Box<int32_t>(1);
    Object* text = String::New("ab");
    EXPECT_EQ("1 ab 1", FormatInvariant("{0} {1} {0}", {one, text}));
    // The outer pairs are escapes: "{{" gives "{", then "{0}" gives "1", then "}}" gives "}". The
    // expected "{1}" is therefore literal text, not an item.
    EXPECT_EQ("{1}", FormatInvariant("{{{0}}}", {one}));
    // The text has two characters, so a width of 4 adds two spaces: in front for a positive width,
    // behind for a negative one.
    EXPECT_EQ("[  ab|ab  ]", FormatInvariant("[{0,4}|{0,-4}]", {text}));
    EXPECT_EQ("[]", FormatInvariant("[{0}]", {nullptr}));
    EXPECT_EQ("True", FormatInvariant("{0}", {Box<bool>(true)}));

    // Each malformed format and an index past the arguments raise FormatException.
    for (const char* bad : {"{", "}", "{0", "{a}", "{0,}", "{0:F2", "{1}", "x}y", "{0:Q}", "{0:F1234}"})
    {
        try
        {
            // Only index 0 exists here, so "{1}" is well formed but still has to fail.
            FormatInvariant(bad, {one});
            ADD_FAILURE() << bad;
        }
        catch (const ThrownException& e)
        {
            EXPECT_NE(nullptr, e.As<FormatException>()) << bad;
        }
    }
    // The cast gives the null a type, which selects the String overload instead of one for C
    // strings.
    EXPECT_THROW(FormatComposite(InvariantNumberFormat(), static_cast<const String*>(nullptr), nullptr),
                 ThrownException);
}

// The script form takes "{0}" with a string item as the text itself; every other item goes through the formatter.
TEST(CompositeFormat, ALoneItemInTheScriptForm)
{
    String* format = String::New("{0}");
    auto* args = Array<Object*>::New(1);
    String* text = String::New("h\xC3\xA9llo");
    (*args)[0] = text;
    // Compares pointers: the very same String object must come back, not an equal copy.
    EXPECT_EQ(text, FormatComposite(InvariantNumberFormat(), format, args));
    (*args)[0] = Box<int32_t>(-7);
    EXPECT_EQ("-7", FormatComposite(InvariantNumberFormat(), format, args)->ToUtf8());
    (*args)[0] = nullptr;
    EXPECT_EQ("", FormatComposite(InvariantNumberFormat(), format, args)->ToUtf8());
    EXPECT_THROW(FormatComposite(InvariantNumberFormat(), format, Array<Object*>::New(0)), ThrownException);
    (*args)[0] = text;
    // With literal text around the item, the result can no longer be the argument itself, so
    // contents are compared.
    EXPECT_EQ("<h\xC3\xA9llo>", FormatComposite(InvariantNumberFormat(), String::New("<{0}>"), args)->ToUtf8());
}

TEST(CompositeFormat, StandardNumberFormats)
{
    struct Case
    {
        const char* format;
        Object* value;
        const char* expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Precision means different things by specifier. D5 counts digits without the sign, so -42
    // gives "-00042". G counts significant digits: for g2, 1234 has exponent 3, not below 2, hence
    // "1.2e+03" with two exponent digits, whereas E writes three. X shows the 32-bit two's
    // complement of -1 as eight digits.
    const Case cases[] = {
        {"{0}", Box(1.5f), "1.5"},
        {"{0}", Box(0.1f), "0.1"}, // the shortest text that reads back as the float
        {"{0}", Box(-0.0f), "-0"},
        {"{0}", Box(1e20f), "1E+20"},
        {"{0}", Box(1e-7f), "1E-07"},
        {"{0}", Box(123456.0f), "123456"},
        {"{0:F2}", Box(1.005f), "1.00"}, // 1.005f lies below 1.005
        {"{0:F3}", Box(-2.5f), "-2.500"},
        {"{0:F0}", Box(2.75), "3"},
        {"{0:F}", Box<int32_t>(7), "7.00"},
        {"{0:G3}", Box(3.14159), "3.14"},
        {"{0:g2}", Box(1234.0), "1.2e+03"},
        {"{0:E2}", Box(1234.5), "1.23E+003"},
        {"{0:D5}", Box<int32_t>(-42), "-00042"},
        {"{0:X}", Box<int32_t>(-1), "FFFFFFFF"},
        {"{0:x4}", Box<uint8_t>(10), "000a"},
        {"{0}", Box<uint8_t>(255), "255"},
        {"{0}", Box<int64_t>(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {"{0}", Box(nan), "NaN"},
        {"{0:F2}", Box(infinity), "Infinity"},
        {"{0}", Box(-infinity), "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FormatInvariant(c.format, {c.value})) << c.format << " -> " << c.expected;
    EXPECT_THROW(FormatInvariant("{0:D}", {Box(1.5f)}), ThrownException);
}

// The C library's locale must not reach the numbers: with a decimal-comma locale in force, a point stays.
TEST(CompositeFormat, DecimalCommaLocaleChangesNothing)
{
    TemporaryFolder folder;
    // A null locale only queries the current one. The name is copied because later setlocale calls
    // may overwrite the returned buffer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    bool installed = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (!installed)
    {
        // Compile one for this test when the system has none.
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder.Path("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
        {
            // The C library searches LOCPATH for compiled locales, so it must be set before the
            // second attempt.
            setenv("LOCPATH", folder.Path().c_str(), 1);
            installed = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        }
    }
    char printed[16] = {};
    if (installed)
        std::snprintf(printed, sizeof(printed), "%.1f", 1.5);
    // Installing the locale is not proof enough; printf must really write "1,5", or the test would
    // pass without testing anything.
    const bool comma = installed && std::string(printed) == "1,5";

    // Results are kept here and compared only after the locale is restored.
    std::string plain, fixed;
    if (comma)
    {
        plain = FormatInvariant("{0}", {Box(1.5f)});
        fixed = FormatInvariant("{0:F2}", {Box(1.5)});
    }
    // Must precede GTEST_SKIP, which returns from the test and would leave the changed locale to
    // later tests.
    std::setlocale(LC_ALL, previous.c_str());
    unsetenv("LOCPATH");
    if (!comma)
        GTEST_SKIP() << "no decimal-comma locale could be installed";
    EXPECT_EQ("1.5", plain);
    EXPECT_EQ("1.50", fixed);
}

// A boxed value type without members of its own keeps the runtime's defaults; the composite text of a
// reference object is its ToString().
TEST(CompositeFormat, ObjectsFormatThroughToString)
{
    Object* exception = New<InvalidOperationException>("gone");
    EXPECT_EQ("<System.InvalidOperationException: gone>", FormatInvariant("<{0}>", {exception}));
}
} // namespace
