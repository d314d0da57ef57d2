// Numbers read from and written to text under the current culture: the invariant culture and one whose
// decimal separator is the comma and group separator the point.

#include "Tarvik/Culture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tarvik;

namespace
{
// The infinity texts are the UTF-8 bytes of the infinity sign, so the word "Infinity" does not
// parse under this culture.
const NumberFormat kCommaCulture{",", "-", "NaN", "\xE2\x88\x9E", "-\xE2\x88\x9E", ".", "+"};

// Sets the thread's culture for the life of the scope.
class CultureScope
{
public:
    // Setting a format answers the one it replaces, which the destructor puts back. Nested scopes
    // therefore unwind in the right order, also when an assertion leaves the test early.
    explicit CultureScope(const NumberFormat* culture) : m_previous(SetCurrentNumberFormat(culture)) {}
    ~CultureScope() { SetCurrentNumberFormat(m_previous); }

private:
    const NumberFormat* m_previous;
};

std::u16string Utf16(const char* utf8)
{
    // Goes through a managed string to turn the table's UTF-8 text into the UTF-16 the parsers
    // take.
    return std::u16string(String::New(utf8)->View());
}

struct SingleCase
{
    // Each row names its culture, because the same text can mean different numbers: "1.5" is 1.5
    // under the point and 15 under the comma, where the point only groups digits.
    const NumberFormat* culture;
    const char* text;
    NumberParseStatus status;
    // Compared only when status is Ok; in the other rows it has no meaning.
    float value;
};

TEST(CultureNumbers, SingleParsingFollowsTheCultureSeparators)
{
    const NumberFormat* point = &InvariantNumberFormat();
    const NumberFormat* comma = &kCommaCulture;
    // Group separators are skipped once a digit has been seen, with no check for groups of three:
    // "1,,2," reads as 12, while ",5" is malformed. Out of range works one way only: 1e39 exceeds
    // the largest float and overflows, but 1e-50 is too small and becomes zero with status Ok.
    // 16777217 is 2^24 + 1, which a float cannot hold, so it rounds to 16777216.
    const SingleCase cases[] = {
        {point, "12", NumberParseStatus::Ok, 12.0f},
        {point, " \t-3.5\r\n", NumberParseStatus::Ok, -3.5f},
        {point, "+7", NumberParseStatus::Ok, 7.0f},
        {point, "1e3", NumberParseStatus::Ok, 1000.0f},
        {point, "2.5E-1", NumberParseStatus::Ok, 0.25f},
        {point, ".5", NumberParseStatus::Ok, 0.5f},
        {point, "1,000.5", NumberParseStatus::Ok, 1000.5f},
        {point, "1,,2,", NumberParseStatus::Ok, 12.0f},
        {point, "16777217", NumberParseStatus::Ok, 16777216.0f},
        {point, "1e-50", NumberParseStatus::Ok, 0.0f},
        {point, "0.00000000000000000000000000000000000000000000000000001", NumberParseStatus::Ok, 0.0f},
        {point, "1e39", NumberParseStatus::Overflow, 0.0f},
        {point, "-1e39", NumberParseStatus::Overflow, 0.0f},
        {point, "Infinity", NumberParseStatus::Ok, HUGE_VALF},
        {point, "-Infinity", NumberParseStatus::Ok, -HUGE_VALF},
        {point, ",5", NumberParseStatus::BadFormat, 0.0f},
        {point, "1.5.2", NumberParseStatus::BadFormat, 0.0f},
        {point, "1e", NumberParseStatus::BadFormat, 0.0f},
        {point, "e5", NumberParseStatus::BadFormat, 0.0f},
        {point, "-", NumberParseStatus::BadFormat, 0.0f},
        {point, "", NumberParseStatus::BadFormat, 0.0f},
        {point, "0x10", NumberParseStatus::BadFormat, 0.0f},
        {point, "1 2", NumberParseStatus::BadFormat, 0.0f},
        {comma, "1,5", NumberParseStatus::Ok, 1.5f},
        {comma, "1.5", NumberParseStatus::Ok, 15.0f},
        {comma, "-1.000,25", NumberParseStatus::Ok, -1000.25f},
        {comma, "\xE2\x88\x9E", NumberParseStatus::Ok, HUGE_VALF},
        {comma, "Infinity", NumberParseStatus::BadFormat, 0.0f},
    };
    for (const SingleCase& c : cases)
    {
        float value = 0.0f;
        EXPECT_EQ(c.status, TryParseSingle(*c.culture, Utf16(c.text), value)) << c.text;
        if (c.status == NumberParseStatus::Ok)
        {
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
    float nan = 0.0f;
    // Kept out of the table because NaN is unequal to itself and the table's EXPECT_EQ would fail.
    EXPECT_EQ(NumberParseStatus::Ok, TryParseSingle(*point, u"NaN", nan));
    EXPECT_TRUE(std::isnan(nan));
    // Starts at 1 so that the check proves the parser wrote the result. Negative zero equals zero,
    // hence the separate look at the sign bit.
    float zero = 1.0f;
    ASSERT_EQ(NumberParseStatus::Ok, TryParseSingle(*point, u"-1e-60", zero));
    EXPECT_TRUE(zero == 0.0f && std::signbit(zero)) << "an underflow keeps its sign";
}

struct IntegerCase
{
    const char* text;
    NumberParseStatus status;
    int64_t value;
};

TEST(CultureNumbers, Int64ParsingTakesSignAndDigitsOnly)
{
    // The negative range reaches one further than the positive one, so 9223372036854775808 is
    // valid with a minus and overflows without it. White space around the number is accepted, but
    // decimal points, exponents and group separators are malformed even where the value would be
    // whole, as in "1.0".
    const IntegerCase cases[] = {
        {"12", NumberParseStatus::Ok, 12},
        {" +5 ", NumberParseStatus::Ok, 5},
        {"-9223372036854775808", NumberParseStatus::Ok, INT64_MIN},
        {"9223372036854775807", NumberParseStatus::Ok, INT64_MAX},
        {"9223372036854775808", NumberParseStatus::Overflow, 0},
        {"-99999999999999999999999", NumberParseStatus::Overflow, 0},
        {"1.0", NumberParseStatus::BadFormat, 0},
        {"1e3", NumberParseStatus::BadFormat, 0},
        {"1,000", NumberParseStatus::BadFormat, 0},
        {"-", NumberParseStatus::BadFormat, 0},
        {"", NumberParseStatus::BadFormat, 0},
        {"--1", NumberParseStatus::BadFormat, 0},
    };
    for (const IntegerCase& c : cases)
    {
        int64_t value = 0;
        EXPECT_EQ(c.status, TryParseInt64(InvariantNumberFormat(), Utf16(c.text), value)) << c.text;
        if (c.status == NumberParseStatus::Ok)
        {
            // As with the singles, a failed parse is judged by its status alone.
            EXPECT_EQ(c.value, value) << c.text;
        }
    }
}

TEST(CultureNumbers, ParseFailuresRaiseTheClassLibraryErrors)
{
    EXPECT_THROW(ParseSingle(InvariantNumberFormat(), u"1e39"), ThrownException);
    try
    {
        // One more than INT64_MAX. The message is compared word for word, so it must name the
        // target type.
        ParseInt64(InvariantNumberFormat(), u"9223372036854775808");
        FAIL() << "no overflow";
    }
    catch (const ThrownException& e)
    {
        ASSERT_NE(nullptr, e.As<OverflowException>());
        EXPECT_EQ("Value was either too large or too small for an Int64.", e.Get()->GetMessage()->ToUtf8());
    }
    try
    {
        ParseSingle(InvariantNumberFormat(), u"abc");
        FAIL() << "no format error";
    }
    catch (const ThrownException& e)
    {
        // Text that is no number raises a different class from a number out of range, so callers
        // can tell the two apart.
        EXPECT_NE(nullptr, e.As<FormatException>());
    }
}

TEST(CultureNumbers, BoxedNumbersPrintInTheCurrentCulture)
{
    // No culture is passed to ToString, so these lines depend on the thread still having the
    // invariant one.
    EXPECT_EQ("1.5", Box<float>(1.5f)->ToString()->ToUtf8());
    // A million is written out in digits, while 1e20 on the next line switches to the exponent
    // form.
    EXPECT_EQ("1000000", Box<float>(1e6f)->ToString()->ToUtf8());
    EXPECT_EQ("1E+20", Box<float>(1e20f)->ToString()->ToUtf8());
    // The short form is expected, not the longer decimal expansion of the nearest double.
    EXPECT_EQ("0.1", Box<double>(0.1)->ToString()->ToUtf8());
    EXPECT_EQ("-5", Box<int64_t>(-5)->ToString()->ToUtf8());
    EXPECT_EQ("18446744073709551615", Box<uint64_t>(UINT64_MAX)->ToString()->ToUtf8());
    EXPECT_EQ("True", Box<bool>(true)->ToString()->ToUtf8());
    {
        // The inner block ends the scope before the last check, which needs the culture already
        // restored.
        CultureScope comma(&kCommaCulture);
        EXPECT_EQ("1,5", Box<float>(1.5f)->ToString()->ToUtf8());
        EXPECT_EQ("-0,25", Box<double>(-0.25)->ToString()->ToUtf8());
        EXPECT_EQ("-\xE2\x88\x9E", Box<float>(-HUGE_VALF)->ToString()->ToUtf8());
        // The same address, not just equal contents: the current format refers to the object that
        // was set, so that object must outlive the scope.
        EXPECT_EQ(&kCommaCulture, &CurrentNumberFormat());
    }
    EXPECT_EQ(&InvariantNumberFormat(), &CurrentNumberFormat()) << "the scope restores the culture";
}
} // namespace
