/*
 * Pins down how the read pass converts JSON values into fields, including conversions that are
 * easy to change by accident. Single values go through ReadMember, whose starting value shows
 * whether a read stored a default or left the field alone. The later tests drive JSONRead directly
 * for versions and older names, and JSONUtility::CreateReader for deep nesting and error messages.
 */
#include <gtest/gtest.h>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/BitField.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// Reads member "v" of {"v": <value>} into a field that starts at initial.
template <class T>
T ReadMember(const std::string& value, T initial, TransferMetaFlags metaFlags = kNoTransferFlags,
             TransferInstructionFlags options = kNoTransferInstructionFlags)
{
    // The value is pasted in as raw JSON, so a string must bring its own quotes.
    const std::string text = "{\"v\": " + value + "}";
    JSONRead read(text.c_str(), options, kMemTempAlloc);
    EXPECT_EQ(0, read.GetParseErrorCode()) << text;
    T field = initial;
    read.Transfer(field, "v", metaFlags);
    return field;
}

struct IntCase
{
    const char* json;
    int32_t expected;
};

TEST(JSONReadValueRules, IntFieldsTakeNumbersStringsAndDefaults)
{
    // Large numbers keep their low 32 bits up to the unsigned maximum: 3000000000 - 4294967296 =
    // -1294967296, while 5000000000 is capped at 4294967295, which is -1 as int32_t. A negative
    // number with a decimal point gives 0, unlike the integer -1.
    const IntCase cases[] = {
        {"1.0", 1},         {"-1", -1},        {"-1.0", 0},     {"3000000000", -1294967296},
        {"5000000000", -1}, {"\"12abc\"", 12}, {"\" 12\"", 12}, {"\"\"", 0},
        {"null", 0},        {"true", 0},       {"[1]", 0},      {"\"-7\"", -7},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(c.expected, ReadMember<int32_t>(c.json, 99)) << c.json;
}

TEST(JSONReadValueRules, ByteFieldsAndTheBooleanFlag)
{
    // The number -1 is held at 0, but the text "-1" wraps to 255.
    EXPECT_EQ(0, ReadMember<uint8_t>("-1", 9));
    EXPECT_EQ(255, ReadMember<uint8_t>("\"-1\"", 9));
    // Without MetaBooleanByte the word is read as a number and gives 0; with the flag it counts as
    // a boolean, in capitals too.
    EXPECT_EQ(0, ReadMember<uint8_t>("\"true\"", 9));
    EXPECT_EQ(1, ReadMember<uint8_t>("\"TRUE\"", 9, MetaBooleanByte));
    EXPECT_EQ(0, ReadMember<uint8_t>("\"false\"", 9, MetaBooleanByte));
    EXPECT_EQ(0, ReadMember<uint8_t>("true", 9));
    EXPECT_EQ(1, ReadMember<uint8_t>("true", 9, MetaBooleanByte));
    EXPECT_EQ(0xFFFFu, ReadMember<uint16_t>("\"-1\"", 9));
    // Too large for the field, so the result is the unsigned maximum.
    EXPECT_EQ(0xFFFFFFFFu, ReadMember<uint32_t>("1e12", 9));
}

TEST(JSONReadValueRules, FloatsFromNumbersAndText)
{
    EXPECT_FLOAT_EQ(2.5f, ReadMember<float>("\"2.5\"", 9));
    // The exponent in text is ignored: 2.5, not 2500.
    EXPECT_FLOAT_EQ(2.5f, ReadMember<float>("\"2.5e3\"", 9));
    // A leading blank makes float text read as 0, whereas the int32_t case " 12" gives 12.
    EXPECT_FLOAT_EQ(0.0f, ReadMember<float>("\" 2.5\"", 9));
    EXPECT_FLOAT_EQ(-0.25f, ReadMember<float>("\"-0.25\"", 9));
    EXPECT_FLOAT_EQ(0.0f, ReadMember<float>("null", 9));
    EXPECT_DOUBLE_EQ(0.1, ReadMember<double>("0.1", 9));
    // What the write pass produces for such floats reads back.
    EXPECT_TRUE(std::isnan(ReadMember<float>("NaN", 9)));
    EXPECT_EQ(INFINITY, ReadMember<float>("Infinity", 9));
    EXPECT_EQ(-INFINITY, ReadMember<float>("-Infinity", 9));
}

TEST(JSONReadValueRules, SixtyFourBitFields)
{
    // The first two digits are the lowest byte, so 01 followed by zeros is 1.
    EXPECT_EQ(1, ReadMember<int64_t>("\"0100000000000000\"", 5, MetaHexText));
    EXPECT_EQ(0x1122334455667788ull, ReadMember<uint64_t>("\"8877665544332211\"", 5, MetaHexText));
    // Not a string of sixteen characters: unchanged.
    EXPECT_EQ(5, ReadMember<int64_t>("1", 5, MetaHexText));
    EXPECT_EQ(5, ReadMember<int64_t>("\"01\"", 5, MetaHexText));
    // Null keeps the 5 here, while 32-bit fields turn null into 0.
    EXPECT_EQ(5, ReadMember<int64_t>("null", 5));
    EXPECT_EQ(5000000000ll, ReadMember<int64_t>("5000000000", 5));
    // A number in exponent form is capped at the 32-bit maximum even for a 64-bit field; the plain
    // integer 5000000000 is kept whole.
    EXPECT_EQ(4294967295ll, ReadMember<int64_t>("1e12", 5));
    EXPECT_EQ(-12, ReadMember<int64_t>("\"-12\"", 5));
}

TEST(JSONReadValueRules, StringsAndBooleans)
{
    const core::string initial("x");
    EXPECT_EQ("abc", ReadMember<core::string>("\"abc\"", initial));
    EXPECT_EQ("true", ReadMember<core::string>("true", initial));
    EXPECT_EQ("-3", ReadMember<core::string>("-3", initial));
    EXPECT_EQ("4294967295", ReadMember<core::string>("4294967295", initial));
    // Null replaces the "x" with an empty string.
    EXPECT_EQ("", ReadMember<core::string>("null", initial));
    // An escaped NUL ends the text.
    EXPECT_EQ("ab", ReadMember<core::string>("\"ab\\u0000cd\"", initial));
    // The JSON escape takes exactly four digits, so the last 3 is a character after the NUL and
    // the result is 12, not 123.
    EXPECT_EQ(12, ReadMember<int32_t>("\"12\\u00003\"", 0));
    EXPECT_TRUE(ReadMember<bool>("\"True\"", false));
    EXPECT_TRUE(ReadMember<bool>("2", false));
    // Starts at true to show that an object is stored as false and not skipped.
    EXPECT_FALSE(ReadMember<bool>("{}", true));
}

TEST(JSONReadValueRules, ValueTypesKeepWhatIsAbsent)
{
    EXPECT_EQ(Vector3f(1, 6, 7), ReadMember<Vector3f>("{\"x\": 1}", Vector3f(5, 6, 7)));
    // Not an object: nothing found, nothing changed.
    EXPECT_EQ(Vector3f(5, 6, 7), ReadMember<Vector3f>("3", Vector3f(5, 6, 7)));
    // Absence is judged at each level: m_Center is missing and stays whole, and within m_Extent
    // only y changes.
    const AABB box = ReadMember<AABB>("{\"m_Extent\": {\"y\": 2}}", AABB{Vector3f(1, 1, 1), Vector3f(3, 3, 3)});
    EXPECT_EQ(Vector3f(1, 1, 1), box.m_Center);
    EXPECT_EQ(Vector3f(3, 2, 3), box.m_Extent);
    const ColorRGBA32 color = ReadMember<ColorRGBA32>("{\"r\": 1, \"a\": 300}", ColorRGBA32(9, 9, 9, 9));
    EXPECT_EQ(1, color.r);
    EXPECT_EQ(9, color.g);
    // Color channels wrap and are not capped: 300 becomes 44.
    EXPECT_EQ(300 & 0xFF, color.a);
}

TEST(JSONReadValueRules, ContainersTakeTheArrayLength)
{
    LogCapture log;
    dynamic_array<int32_t> values(kMemTempAlloc);
    values.push_back(4);
    EXPECT_EQ(0u, ReadMember("null", values).size());
    EXPECT_EQ(0u, ReadMember("[]", values).size());
    // The one starting element is replaced, and the null element reads as 0, as a single int32_t
    // field would.
    const dynamic_array<int32_t> read = ReadMember("[1, \"2\", null]", values);
    ASSERT_EQ(3u, read.size());
    EXPECT_EQ(2, read[1]);
    EXPECT_EQ(0, read[2]);
    EXPECT_EQ(0, log.Count("Unexpected node type."));

    // An object is no array: the old contents stay and one error is logged.
    const dynamic_array<int32_t> kept = ReadMember("{}", values);
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(4, kept[0]);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Unexpected node type.", entries[0].message);
    EXPECT_EQ("Modules/JSONSerialize/Public/JSONRead", entries[0].file);
    // The logged line number is compared exactly, so it has to be kept in step with what the read
    // pass reports.
    EXPECT_EQ(322, entries[0].line);
}

TEST(JSONReadValueRules, GradientKeysByVersion)
{
    // With no serializedVersion the channels are bytes out of 255: 51 / 255 = 0.2.
    const Gradient v1 = ReadMember<Gradient>("{\"key0\": {\"r\": 255, \"g\": 0, \"b\": 51, \"a\": 255}}", Gradient());
    EXPECT_FLOAT_EQ(1.0f, v1.m_Keys[0].r);
    EXPECT_FLOAT_EQ(0.0f, v1.m_Keys[0].g);
    EXPECT_FLOAT_EQ(0.2f, v1.m_Keys[0].b);
    EXPECT_FLOAT_EQ(1.0f, v1.m_Keys[0].a);
    // In version 2 the channels are floats already, and g, absent here, keeps the Gradient's
    // default of 1.
    const Gradient v2 = ReadMember<Gradient>(
        "{\"serializedVersion\": \"2\", \"key0\": {\"r\": 0.5}, \"m_NumColorKeys\": 200}", Gradient());
    EXPECT_FLOAT_EQ(0.5f, v2.m_Keys[0].r);
    EXPECT_FLOAT_EQ(1.0f, v2.m_Keys[0].g);
    // The key arrays hold eight.
    EXPECT_EQ(8, v2.m_NumColorKeys);
}

TEST(JSONReadValueRules, BitFieldWidensTheFirstVersion)
{
    // 4294901792 is 0xFFFF0020: the 32 with the upper sixteen bits set as well. The same bits
    // under version 2 stay 32, and 16 is unchanged even without a version.
    EXPECT_EQ(4294901792u, ReadMember<BitField>("{\"m_Bits\": 32}", BitField{0}).m_Bits);
    EXPECT_EQ(32u, ReadMember<BitField>("{\"serializedVersion\": 2, \"m_Bits\": 32}", BitField{0}).m_Bits);
    EXPECT_EQ(16u, ReadMember<BitField>("{\"m_Bits\": 16}", BitField{0}).m_Bits);
}

TEST(JSONReadPass, VersionsOlderNamesAndSkippedFields)
{
    struct VersionCase
    {
        const char* json;
        int expected;
    };
    // A missing or negative version counts as 1, but true gives 0.
    const VersionCase versions[] = {
        {"{\"serializedVersion\": \"1\"}", 1}, {"{\"serializedVersion\": true}", 0}, {"{}", 1},
        {"{\"serializedVersion\": -1}", 1},    {"{\"serializedVersion\": 3}", 3},
    };
    for (const VersionCase& c : versions)
    {
        JSONRead read(c.json, kNoTransferInstructionFlags, kMemTempAlloc);
        EXPECT_EQ(c.expected, read.GetVersion()) << c.json;
    }

    RegisterAllowNameConversion("JSONReadTestsRect", "w", "width");
    JSONRead older("{\"r\": {\"w\": 3, \"x\": 1}, \"s\": {\"w\": 3, \"width\": 4}}", kNoTransferInstructionFlags,
                   kMemTempAlloc);
    Rectf rect(0, 0, 0, 0);
    older.TransferWithTypeString(rect, "r", "JSONReadTestsRect");
    EXPECT_EQ(Rectf(1, 0, 3, 0), rect);
    // With both names present the current one wins. The older "w" holds 3, the width left by the
    // first read, so only 4 proves that "width" was used.
    older.TransferWithTypeString(rect, "s", "JSONReadTestsRect");
    EXPECT_EQ(4.0f, rect.width);

    // Skipping takes both the mark on the field and the option on the pass; the mark alone still
    // reads the 1.
    EXPECT_EQ(7, ReadMember<int32_t>("1", 7, MetaSkipMarked, TransferSkipMarkedFields));
    EXPECT_EQ(1, ReadMember<int32_t>("1", 7, MetaSkipMarked));
}

TEST(JSONReadPass, DeepNestingIsRefusedOrReadWithoutRecursion)
{
    // Deep enough that a parser recursing once per bracket would risk exhausting the stack.
    std::string open(100000, '[');
    core::string error;
    EXPECT_EQ(nullptr, JSONUtility::CreateReader(&open[0], error, kNoTransferInstructionFlags));
    EXPECT_EQ("JSON parse error: Invalid value.", error);

    std::string nested = "{\"v\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    JSONRead* reader = JSONUtility::CreateReader(&nested[0], error, kNoTransferInstructionFlags);
    ASSERT_NE(nullptr, reader);
    dynamic_array<int32_t> values(kMemTempAlloc);
    reader->Transfer(values, "v");
    // The outermost array has a single element, itself an array, which an int32_t reads as 0.
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(0, values[0]);
    JSONUtility::DestroyReader(reader);
}

TEST(JSONReadPass, CreateReaderNamesTheError)
{
    struct ErrorCase
    {
        const char* json;
        const char* error;
    };
    // Blank text counts as empty. A root that parses but is no object gets a message of its own,
    // without the parse error prefix.
    const ErrorCase cases[] = {
        {"", "JSON parse error: The document is empty."},
        {"   ", "JSON parse error: The document is empty."},
        {"[1]", "JSON must represent an object type."},
        {"3", "JSON must represent an object type."},
        {"{} {}", "JSON parse error: The document root must not follow by other values."},
        {"{\"a\": nope}", "JSON parse error: Invalid value."},
    };
    for (const ErrorCase& c : cases)
    {
        std::string text = c.json;
        // Declared inside the loop so that a message from the previous case cannot satisfy this
        // one.
        core::string error;
        EXPECT_EQ(nullptr, JSONUtility::CreateReader(&text[0], error, kNoTransferInstructionFlags)) << c.json;
        EXPECT_EQ(c.error, error) << c.json;
    }
}
} // namespace
