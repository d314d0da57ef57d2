/*
 * Pins down the hex and base64 helpers and the ownership rules of UTF16String. The base64 content
 * cases go through Decode, which cuts a scratch buffer to the returned byte count, while the size
 * cases call Base64Decode directly with null arguments. The string cases compare pointers as well
 * as characters, because a copy and a borrow hold the same text and differ only in whose memory it
 * is.
 */
#include "Runtime/Utilities/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
TEST(TextUtil, HexRoundTrip)
{
    const unsigned char bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
    char text[8];
    // No terminator is written, so the result is read back with an explicit length of 8.
    BytesToHexString(bytes, 4, text);
    EXPECT_EQ(std::string(text, 8), "001fa0ff");

    unsigned char back[4];
    HexStringToBytes("001FA0ff", 4, back);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
}

std::vector<unsigned char> Decode(const char* text)
{
    std::vector<unsigned char> out(64, 0xCC);
    const size_t n = Base64Decode(text, std::strlen(text), out.data(), out.size());
    out.resize(n);
    return out;
}

TEST(TextUtil, Base64Decode)
{
    using Bytes = std::vector<unsigned char>;
    // Q stands for 16, so QQ holds the 12 bits 16 * 64 + 16 = 1040, whose upper eight are 0x41.
    EXPECT_EQ(Decode("QQ=="), (Bytes{0x41}));
    EXPECT_EQ(Decode("QQ==QQ=="), (Bytes{0x41, 0x41}));
    EXPECT_EQ(Decode("Q!=="), Bytes{});
    EXPECT_EQ(Decode("TWFu"), (Bytes{'M', 'a', 'n'}));
    // Blanks are skipped even inside a group, and the unpadded TQ at the end still yields its one
    // byte.
    EXPECT_EQ(Decode("TW Fu\r\nTQ"), (Bytes{'M', 'a', 'n', 'M'}));
    EXPECT_EQ(Decode("+/8="), (Bytes{0xFB, 0xFF}));
    EXPECT_EQ(Decode(""), Bytes{});
}

TEST(TextUtil, Base64SizesAndShortOutput)
{
    EXPECT_EQ(Base64Decode(nullptr, 8, nullptr, 0), 8u * 3 / 4 + 3);
    EXPECT_EQ(Base64Decode("QQ==QQ==", 8, nullptr, 0), 2u);
    // TWFu gives three bytes and the unpadded TWE two, which is why an output of four is refused
    // below.
    EXPECT_EQ(Base64Decode("TWFuTWE", 7, nullptr, 0), 5u);
    unsigned char out[4] = {0, 0, 0, 0};
    EXPECT_EQ(Base64Decode("TWFuTWE", 7, out, 4), 0u); // too small: nothing written
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Base64Decode("Q!==", 4, nullptr, 0), 0u);
}
} // namespace

namespace
{
TEST(UTF16String, FromUTF8AndCopies)
{
    const UTF16String smile("\xF0\x9F\x98\x80");
    EXPECT_EQ(smile.GetLength(), 2);
    EXPECT_TRUE(smile.OwnsText());
    EXPECT_EQ(smile.GetText()[0], 0xD83D);
    EXPECT_EQ(smile.GetText()[1], 0xDE00);

    const UTF16String empty("");
    EXPECT_EQ(empty.GetText(), nullptr);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_FALSE(empty.OwnsText());

    UTF16String copy(smile, kMemTempJobAsync);
    EXPECT_NE(copy.GetText(), smile.GetText());
    EXPECT_EQ(copy.GetLength(), 2);
    // Assigning an empty value releases the copied units and leaves nothing owned.
    copy = empty;
    EXPECT_EQ(copy.GetLength(), 0);
    EXPECT_FALSE(copy.OwnsText());

    copy.AssignUTF8("ab", 2);
    EXPECT_EQ(copy.GetLength(), 2);
    EXPECT_EQ(copy.GetText()[1], 'b');
}

TEST(UTF16String, BorrowsWithoutOwning)
{
    const uint16_t chars[] = {'h', 'i'};
    UTF16String text("owned first");
    text.BorrowExternal(chars, 2);
    EXPECT_EQ(text.GetText(), chars);
    EXPECT_FALSE(text.OwnsText());
    text.BorrowExternal(nullptr, 0);
    EXPECT_EQ(text.GetLength(), 0);
    // A copy of a borrowed text owns its own characters.
    text.BorrowExternal(chars, 2);
    const UTF16String copy(text);
    EXPECT_TRUE(copy.OwnsText());
    EXPECT_NE(copy.GetText(), chars);
}
// Units copied in may lie inside the text being replaced (the GUI copies a tooltip over itself).
TEST(UTF16String, AssignUnitsOwnsACopyEvenOfItsOwnText)
{
    UTF16String text("tooltip");
    // The source starts four units into the buffer being replaced, so that buffer has to outlive
    // the copy.
    text.AssignUnits(text.GetText() + 4, 3);
    ASSERT_EQ(text.GetLength(), 3);
    EXPECT_TRUE(text.OwnsText());
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.GetText()), 3), u"tip");
    text.AssignUnits(text.GetText(), text.GetLength());
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.GetText()), 3), u"tip");
    const uint16_t chars[] = {'h', 'i'};
    text.BorrowExternal(chars, 2);
    // Pointer and length match the current text, but it is only borrowed, so a copy must still be
    // made.
    text.AssignUnits(chars, 2);
    EXPECT_TRUE(text.OwnsText()) << "a borrowed text becomes an owned copy";
    EXPECT_NE(text.GetText(), chars);
    text.AssignUnits(nullptr, 5);
    EXPECT_TRUE(text.IsEmpty());
    text.AssignUnits(chars, 2);
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(text.OwnsText());
}
} // namespace
