/*
 * Checks identifiers and dates through their text, parts and raw values. The Guid tests parse
 * several spellings of one value and compare the canonical text, then cover refused input and
 * generated identifiers. The DateTime tests build values with FromParts and read them back as
 * ticks, differences or calendar parts, with dates picked around the leap-year rules.
 */
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Guid.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Tarvik::Guid;

// Without a format, a null pointer goes to String::New; the tests expect the lower-case dashed
// form from that.
std::string GuidText(const Guid& g, const char* format = nullptr)
{
    return g.ToString(Tarvik::String::New(format))->ToUtf8();
}

TEST(GuidTest, TextFormsRoundTripAndBadTextIsRefused)
{
    // The same 32 digits in both letter cases: dashed, bare, in braces and in parentheses. All
    // must parse to one value, so the loop expects identical output for each.
    const char* const forms[] = {"0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5BD9CB469FA16570867728950E",
                                 "{0f8fad5b-d9cb-469f-a165-70867728950e}", "(0F8FAD5B-D9CB-469F-A165-70867728950E)"};
    for (const char* text : forms)
    {
        const Guid g = Guid::Parse(Tarvik::String::New(text));
        EXPECT_EQ("0f8fad5b-d9cb-469f-a165-70867728950e", GuidText(g)) << text;
        EXPECT_EQ("0f8fad5bd9cb469fa16570867728950e", GuidText(g, "N")) << text;
        EXPECT_EQ(g, Guid::Parse(g.ToString()));
        EXPECT_EQ(g.GetHashCode(), Guid::Parse(g.ToString()).GetHashCode());
    }
    const Guid g = Guid::Parse(Tarvik::String::New(forms[0]));
    EXPECT_EQ(0x0f8fad5b, g._a);
    // The cast is needed because 0xd9cb is 55755 as an int, beyond int16_t; converted it is -9781.
    EXPECT_EQ(static_cast<int16_t>(0xd9cb), g._b);
    EXPECT_EQ(0xa1, g._d);
    EXPECT_EQ(0x0e, g._k);

    // In order: no text, a last group one digit short, a plus in place of a dash, a non-hex
    // letter, and a brace closed by a parenthesis.
    const char* const bad[] = {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b+d9cb-469f-a165-70867728950e",
                               "0f8fad5b-d9cb-469f-a165-70867728950g", "{0f8fad5b-d9cb-469f-a165-70867728950e)"};
    for (const char* text : bad)
    {
        // Starts as a non-empty value, so the IsEmpty check proves that a failed TryParse clears
        // its output.
        Guid out = g;
        EXPECT_FALSE(Guid::TryParse(Tarvik::String::New(text), out)) << text;
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_THROW(Guid::Parse(Tarvik::String::New(text)), Tarvik::ThrownException) << text;
    }
    try
    {
        Guid::Parse(nullptr);
        ADD_FAILURE();
    }
    catch (const Tarvik::ThrownException& e)
    {
        EXPECT_NE(nullptr, e.As<Tarvik::ArgumentNullException>());
    }
    EXPECT_THROW(g.ToString(Tarvik::String::New("X")), Tarvik::ThrownException);
}

TEST(GuidTest, EmptyAndNewIdentifiers)
{
    EXPECT_TRUE(Guid::Empty().IsEmpty());
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", GuidText(Guid::Empty()));
    const Guid a = Guid::NewGuid();
    const Guid b = Guid::NewGuid();
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.IsEmpty());
    // Eight digits, a dash, four digits and a dash come first, so index 14 is the first digit of
    // the third group.
    EXPECT_EQ('4', GuidText(a)[14]); // version 4
}

TEST(DateTimeTest, CalendarDatesAndTheClock)
{
    using Tarvik::DateTime;
    EXPECT_EQ(DateTime::kUnixEpochTicks, DateTime::FromParts(1970, 1, 1, 0, 0, 0, DateTime::kUtc).Ticks());
    // Ticks are 100 ns counted from 1 January of year 1: 2000 years hold 730,485 days, times
    // 864,000,000,000 ticks a day.
    EXPECT_EQ(631139040000000000, DateTime::FromParts(2001, 1, 1, 0, 0, 0, DateTime::kUtc).Ticks());
    // 2000 is a leap year: 1 March is 60 days after 1 January.
    const DateTime january = DateTime::FromParts(2000, 1, 1, 0, 0, 0, DateTime::kUnspecified);
    const DateTime march = DateTime::FromParts(2000, 3, 1, 12, 0, 0, DateTime::kUnspecified);
    // 60 days and 12 hours are 1,452 hours, or 5,227,200,000 ms.
    EXPECT_DOUBLE_EQ((60 * 24 + 12) * 3600.0 * 1000.0, (march - january).TotalMilliseconds());
    const DateTime utc = DateTime::UtcNow();
    EXPECT_EQ(DateTime::kUtc, utc.GetKind());
    EXPECT_GT(utc.Ticks(), DateTime::FromParts(2024, 1, 1, 0, 0, 0, DateTime::kUtc).Ticks());
    EXPECT_EQ(DateTime::kLocal, DateTime::Now().GetKind());
}

TEST(DateTimeTest, CalendarPartsRoundTripThroughTheLeapRules)
{
    using Tarvik::DateTime;
    const struct
    {
        // Days of the week count from Sunday as 0. 1900 and 2100 are not leap years but 2000 is,
        // so day 60 is 1 March in 1900 and 29 February in 2000.
        int year, month, day, dayOfYear, dayOfWeek;
    } dates[] = {{1, 1, 1, 1, 1},         {1900, 3, 1, 60, 4},   {2000, 2, 29, 60, 2},  {2000, 12, 31, 366, 0},
                 {2024, 1, 1, 1, 1},      {2100, 12, 31, 365, 5}, {9999, 12, 31, 365, 5}};
    for (const auto& d : dates)
    {
        // Two seconds before midnight, so that a slip in the time arithmetic would show up as the
        // wrong day.
        const DateTime t = DateTime::FromParts(d.year, d.month, d.day, 23, 59, 58, DateTime::kLocal);
        EXPECT_EQ(d.year, t.Year()) << d.year;
        EXPECT_EQ(d.month, t.Month()) << d.year;
        EXPECT_EQ(d.day, t.Day()) << d.year;
        EXPECT_EQ(d.dayOfYear, t.DayOfYear()) << d.year;
        EXPECT_EQ(d.dayOfWeek, t.DayOfWeek()) << d.year;
        EXPECT_EQ(23, t.Hour());
        EXPECT_EQ(59, t.Minute());
        EXPECT_EQ(58, t.Second());
        EXPECT_EQ(DateTime::FromParts(d.year, d.month, d.day, 0, 0, 0, DateTime::kLocal).m_dateData, t.Date().m_dateData);
    }
    // 5,000,000 ticks of 100 ns are half a second.
    EXPECT_EQ(500, DateTime::FromParts(2024, 1, 1, 0, 0, 0, DateTime::kUtc).AddTicks(5000000).Millisecond());
}
} // namespace
