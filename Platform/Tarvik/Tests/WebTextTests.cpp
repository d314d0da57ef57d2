// What the web classes take from the class library: encodings by web name, absolute and relative addresses
// with their parts, the memory stream, and upper-casing by the current culture.

#include "Tarvik/Culture.h"
#include "Tarvik/Encoding.h"
#include "Tarvik/Exception.h"
#include "Tarvik/IOException.h"
#include "Tarvik/MemoryStream.h"
#include "Tarvik/Uri.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Tarvik::Array;
using Tarvik::Encoding;
using Tarvik::New;
using Tarvik::String;
using Tarvik::ThrownException;
using Tarvik::Uri;
using Tarvik::UriKind;

// Copies the array's bytes into a vector, which gtest can compare and print and which later writes
// to the array do not change.
std::vector<uint8_t> Bytes(Array<uint8_t>* array)
{
    const uint8_t* data = static_cast<const uint8_t*>(array->Data());
    return std::vector<uint8_t>(data, data + array->Length());
}

TEST(Encodings, ByWebNameWithTheirBytes)
{
    struct Case
    {
        const char* name;
        const char* webName;
        int32_t codePage;
        std::vector<uint8_t> bytesOfText; // "a\u00e9\u20ac"
        const char* readBack;             // the bytes 'a', 0xE9, 0xFF read back, as UTF-8
    };
    // UTF-8 reads 0xE9 as the start of a sequence that 0xFF cannot continue, and 0xFF is never
    // valid, hence two replacement characters. Latin-1 maps each byte to the code point of the
    // same number, so it reads all three but has no byte for the euro sign and writes a question
    // mark. ASCII uses the question mark in both directions for what lies above 127.
    const Case cases[] = {
        {"UTF-8", "utf-8", 65001, {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"iso-8859-1", "iso-8859-1", 28591, {'a', 0xE9, '?'}, "a\xC3\xA9\xC3\xBF"},
        {"Latin1", "iso-8859-1", 28591, {'a', 0xE9, '?'}, "a\xC3\xA9\xC3\xBF"},
        {"us-ascii", "us-ascii", 20127, {'a', '?', '?'}, "a??"},
    };
    String* text = String::New("a\xC3\xA9\xE2\x82\xAC");
    auto* raw = Array<uint8_t>::New(3);
    const uint8_t rawBytes[] = {'a', 0xE9, 0xFF};
    memcpy(raw->Data(), rawBytes, 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Encoding* encoding = Encoding::GetEncoding(String::New(c.name));
        EXPECT_EQ(c.webName, encoding->WebName()->ToUtf8());
        EXPECT_EQ(c.codePage, encoding->CodePage());
        // Compares pointers: name, alias and code page all lead to one shared object.
        EXPECT_EQ(encoding, Encoding::GetEncoding(c.codePage));
        EXPECT_EQ(c.bytesOfText, Bytes(encoding->GetBytes(text)));
        EXPECT_EQ(c.readBack, encoding->GetString(raw)->ToUtf8());
    }
    EXPECT_EQ(Encoding::ASCII(), Encoding::GetEncoding(20127));
    // Caught by hand because EXPECT_THROW would not show the message. FAIL ends the test if
    // nothing is raised.
    try
    {
        Encoding::GetEncoding(String::New("klingon-1"));
        FAIL() << "an unknown name is refused";
    }
    catch (const ThrownException& e)
    {
        ASSERT_NE(nullptr, e.As<Tarvik::ArgumentException>());
        EXPECT_NE(std::string::npos, e.Get()->GetMessage()->ToUtf8().find("'klingon-1' is not a supported encoding name."));
    }
    EXPECT_THROW(Encoding::GetEncoding(1252), ThrownException);
}

TEST(Uris, KindsAndParts)
{
    // In the path the single dot drops out and b is cancelled by the two dots after it, so
    // /a/./b/../c becomes /a/c. The scheme reads back in lower case, while the original string
    // keeps its spelling.
    auto* absolute = New<Uri>(String::New("HTTP://Example.com:8080/a/./b/../c?x=1#top"), UriKind::RelativeOrAbsolute);
    EXPECT_TRUE(absolute->get_IsAbsoluteUri());
    EXPECT_EQ("http", absolute->get_Scheme()->ToUtf8());
    EXPECT_EQ("/a/c", absolute->get_AbsolutePath()->ToUtf8());
    EXPECT_EQ("/a/c?x=1", absolute->get_PathAndQuery()->ToUtf8());
    EXPECT_EQ("#top", absolute->get_Fragment()->ToUtf8());
    EXPECT_EQ("HTTP://Example.com:8080/a/./b/../c?x=1#top", absolute->get_OriginalString()->ToUtf8());
    EXPECT_FALSE(absolute->get_IsLoopback());

    // Without a scheme the text is taken as relative. It can still give its original string, but
    // asking for absolute parts raises.
    auto* relative = New<Uri>(String::New("/next?page=2"), UriKind::RelativeOrAbsolute);
    EXPECT_FALSE(relative->get_IsAbsoluteUri());
    EXPECT_EQ("/next?page=2", relative->get_OriginalString()->ToUtf8());
    EXPECT_THROW(relative->get_AbsoluteUri(), ThrownException);
    EXPECT_THROW(relative->get_Scheme(), ThrownException);
    // The base gives scheme, host and port, in their first spelling; its path, query and fragment
    // give way to the relative address.
    auto* combined = New<Uri>(absolute, relative);
    EXPECT_EQ("HTTP://Example.com:8080/next?page=2", combined->get_AbsoluteUri()->ToUtf8());
    // A second address that is absolute itself wins, and nothing of the base is left.
    EXPECT_EQ("http://other/", New<Uri>(absolute, New<Uri>(String::New("http://other/"), UriKind::Absolute))
                                   ->get_AbsoluteUri()
                                   ->ToUtf8());
    // The kind asked for must fit the text: an absolute address is refused as Relative, and one
    // without a scheme as Absolute.
    EXPECT_THROW(New<Uri>(String::New("http://x/"), UriKind::Relative), ThrownException);
    EXPECT_THROW(New<Uri>(String::New("no/scheme"), UriKind::Absolute), ThrownException);
    EXPECT_EQ("/", New<Uri>(String::New("http://host"))->get_PathAndQuery()->ToUtf8());

    struct Loopback
    {
        const char* text;
        bool loopback;
    };
    // A file address counts as loopback when it names no host; with a server in it, it does not.
    const Loopback loopbacks[] = {{"http://localhost:99/", true}, {"http://127.0.0.1/", true},
                                  {"http://[::1]:80/", true},     {"file:///tmp/a", true},
                                  {"file://server/share/a", false}, {"http://10.0.0.1/", false}};
    for (const Loopback& c : loopbacks)
        EXPECT_EQ(c.loopback, New<Uri>(String::New(c.text))->get_IsLoopback()) << c.text;
}

TEST(MemoryStreams, WriteGrowReadAndSeek)
{
    // Room for two bytes only, so that the writes below have to grow the buffer.
    auto* stream = New<Tarvik::MemoryStream>(2);
    auto* block = Array<uint8_t>::New(300);
    // The cast wraps at 256, so the byte at index 298 is 42.
    for (int32_t i = 0; i < 300; ++i)
        static_cast<uint8_t*>(block->Data())[i] = static_cast<uint8_t>(i);
    stream->WriteByte(7);
    // Starts at index 1 of the block, behind the single byte already written, so the stream
    // matches the block except for the 7 in front.
    stream->Write(block, 1, 299);
    EXPECT_EQ(300, stream->get_Length());
    EXPECT_GE(stream->get_Capacity(), 300);
    std::vector<uint8_t> expected = Bytes(block);
    expected[0] = 7;
    EXPECT_EQ(expected, Bytes(stream->ToArray()));

    // Returns the new position counted from the start: 300 - 2.
    EXPECT_EQ(298, stream->Seek(-2, Tarvik::SeekOrigin::End));
    auto* tail = Array<uint8_t>::New(8);
    // Asks for eight bytes where two are left and gets those two. The next read, at the end,
    // returns 0 instead of raising.
    EXPECT_EQ(2, stream->Read(tail, 0, 8));
    EXPECT_EQ(298 % 256, static_cast<uint8_t*>(tail->Data())[0]);
    EXPECT_EQ(0, stream->Read(tail, 0, 8));
    // Writing past the end leaves zeros between.
    stream->Seek(302, Tarvik::SeekOrigin::Begin);
    // Written at position 302 of a stream 300 long: bytes 300 and 301 become zero and the length
    // 303.
    stream->WriteByte(9);
    const std::vector<uint8_t> grown = Bytes(stream->ToArray());
    ASSERT_EQ(303u, grown.size());
    EXPECT_EQ(0, grown[300]);
    EXPECT_EQ(9, grown[302]);

    // Offset 290 and count 20 reach to 310, past the 300 bytes of the block.
    EXPECT_THROW(stream->Write(block, 290, 20), ThrownException);
    EXPECT_THROW(stream->Seek(-1, Tarvik::SeekOrigin::Begin), ThrownException);
    EXPECT_THROW(New<Tarvik::MemoryStream>(-1), ThrownException);
    stream->Dispose();
    EXPECT_EQ(303, stream->ToArray()->Length()) << "the bytes stay readable after Dispose";
    EXPECT_THROW(stream->WriteByte(1), ThrownException);
    EXPECT_EQ(0, New<Tarvik::MemoryStream>()->ToArray()->Length());
}

TEST(CultureCasing, UpperCaseOfLettersOfSeveralScripts)
{
    EXPECT_EQ(nullptr, Tarvik::ToUpperCurrentCulture(nullptr));
    // Lower case first, upper case second. The capital of U+00FF is U+0178, outside Latin-1, and
    // the final sigma shares its capital with the ordinary one. Literals are split before a d
    // because the hex escape would take it in as a digit.
    const char* const pairs[][2] = {
        {"patch", "PATCH"},
        {"m-search 1", "M-SEARCH 1"},
        {"\xC3\xA9t\xC3\xA9 \xC3\xBF", "\xC3\x89T\xC3\x89 \xC5\xB8"},      // été ÿ
        {"\xC5\x82\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\x93" "D\xC5\xB9"},        // łódź
        {"\xCE\xB1\xCF\x82\xCE\xAC", "\xCE\x91\xCE\xA3\xCE\x86"},           // αςά
        {"\xD0\xBF\xD1\x91\xD1\x8F", "\xD0\x9F\xD0\x81\xD0\xAF"},           // пёя
        {"\xE2\x82\xAC\xC3\x97", "\xE2\x82\xAC\xC3\x97"},                   // € × kept
    };
    for (const auto& pair : pairs)
        EXPECT_EQ(pair[1], Tarvik::ToUpperCurrentCulture(String::New(pair[0]))->ToUtf8()) << pair[0];
}
} // namespace
