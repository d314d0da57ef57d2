/*
 * Checks how built-in value types are stored and read back. Small holder structs give each type a
 * named member; BuildTree turns a holder into a type tree and WriteFast turns it into bytes. The
 * bytes then go through a fast reader, which takes them in the order of Transfer, and through a
 * tolerant reader, which is also given the tree they were stored with. Structs that imitate older
 * or differently named stored forms supply trees and bytes that the current types must still
 * accept.
 */
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The order of the Transfer calls is the order of the stored bytes. The test below reads the
// colour at byte 12 and the matrix at byte 16, and steps through the tree by sibling, so moving a
// member here changes those positions too.
struct ValueTypes
{
    Vector3f m_Position{1, 2, 3};
    ColorRGBA32 m_Tint;
    Matrix4x4f m_Matrix;
    GUID m_GUID;
    AnimationCurveTpl<float> m_Curve;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Tint, "m_Tint");
        transfer.Transfer(m_Matrix, "m_Matrix");
        transfer.Transfer(m_GUID, "m_GUID");
        transfer.Transfer(m_Curve, "m_Curve");
    }
};

} // namespace

TEST(BuiltinTypeTransfer, StoredFormsOfValueTypes)
{
    ValueTypes value;
    value.m_Tint.r = 1;
    value.m_Tint.g = 2;
    value.m_Tint.b = 3;
    value.m_Tint.a = 4;
    // Each element holds its own index, so a float found in the stream tells which place in memory
    // it came from.
    for (int i = 0; i < 16; ++i)
        value.m_Matrix[i] = (float)i;
    value.m_GUID.data[3] = 99;
    value.m_Curve.GetKeys().push_back(KeyframeTpl<float>(0.0f, 1.0f));
    value.m_Curve.GetKeys().push_back(KeyframeTpl<float>(2.0f, 5.0f));
    value.m_Curve.SetPostInfinity(2);

    const TypeTree tree = transfertest::BuildTree(value, "ValueTypes");
    // The members are siblings under the root, so Next walks them in Transfer order.
    const TypeTreeIterator position = tree.Root().Children();
    EXPECT_STREQ("Vector3f", position.Type());
    EXPECT_EQ(12, position.GetNode().m_ByteSize);
    EXPECT_EQ((uint32_t)MetaInlineStyle, position.GetNode().m_MetaFlag);
    const TypeTreeIterator tint = position.Next();
    EXPECT_STREQ("ColorRGBA", tint.Type());
    EXPECT_EQ(2, tint.GetNode().m_Version);
    // The colour has one child, a packed word, and not four channels. The gradient test relies on
    // this difference to tell packed keys from float keys.
    EXPECT_STREQ("rgba", tint.Children().Name());
    const TypeTreeIterator matrix = tint.Next();
    EXPECT_EQ(64, matrix.GetNode().m_ByteSize);
    EXPECT_STREQ("e01", matrix.Children().Next().Name());
    // Two steps from the matrix: the first reaches the GUID, the second the curve.
    const TypeTreeIterator curve = matrix.Next().Next();
    EXPECT_STREQ("AnimationCurve", curve.Type());
    EXPECT_EQ(2, curve.GetNode().m_Version);
    EXPECT_EQ(3, TypeTreeFindByPath(curve, "m_Curve.Array.data").GetNode().m_Version);
    EXPECT_EQ(28, TypeTreeFindByPath(curve, "m_Curve.Array.data").GetNode().m_ByteSize);

    const std::vector<uint8_t> bytes = transfertest::WriteFast(value);
    // The matrix follows the vector (12) and the colour word (4); "e01" is the fifth float in memory.
    float e01 = 0;
    // Byte 16 is the first matrix float and byte 20 the second, named "e01" in the tree. It must
    // read 4 and not 1, because the stored order runs across the memory order: the second stored
    // element is m_Matrix[4].
    memcpy(&e01, bytes.data() + 16 + 4, 4);
    EXPECT_EQ(4.0f, e01);
    // Red is the lowest byte of the word: r, g, b, a = 1, 2, 3, 4 are stored as the bytes 01 02 03
    // 04.
    EXPECT_EQ(0x04030201u, bytes[12] | bytes[13] << 8 | bytes[14] << 16 | (uint32_t)bytes[15] << 24);

    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    ValueTypes back;
    FastBinaryRead read;
    read.GetCachedReader().InitRead(cache, 0, data.size());
    back.Transfer(read);
    // End gives the position reached. Equality with the size shows that the reader consumed
    // exactly what the writer produced, with no field skipped or read twice.
    EXPECT_EQ(data.size(), read.GetCachedReader().End());
    EXPECT_EQ(4, back.m_Tint.a);
    EXPECT_EQ(15.0f, back.m_Matrix[15]);
    EXPECT_EQ(99u, back.m_GUID.data[3]);
    ASSERT_EQ(2, back.m_Curve.GetKeyCount());
    EXPECT_EQ(5.0f, back.m_Curve.GetKey(1).value);
    EXPECT_EQ(2, back.m_Curve.GetPostInfinity());

    // The tolerant reader reads the same bytes through the tree.
    ValueTypes tolerant;
    SafeBinaryRead safe;
    safe.InitSafeRead(cache, 0, data.size(), tree.Root());
    // ValueTypes::Transfer handles just the members, so the root node has to be opened by hand
    // before it and closed with EndTransfer after it.
    safe.BeginTransfer("Base", "ValueTypes", nullptr, AcceptAnyType);
    tolerant.Transfer(safe);
    safe.EndTransfer();
    EXPECT_EQ(3.0f, tolerant.m_Position.z);
    EXPECT_EQ(2.0f, tolerant.m_Curve.GetKey(1).time);
    EXPECT_EQ(2, tolerant.m_Curve.GetPostInfinity());
    EXPECT_EQ(1, tolerant.m_Tint.r);
}

namespace
{
// Holder that gives the streaming info a field name; the older struct's holder uses the same name,
// so the two differ in the type name of the field alone.
struct WithStreamingInfo
{
    StreamingInfo m_StreamData;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
};
// The same members stored under another type name.
struct OlderStreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;
    // This name goes into the type tree as the field's stored type, and it is not the name of the
    // type that later reads the field.
    static const char* GetTypeString() { return "StreamedResource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};
struct WithOlderStreamingInfo
{
    OlderStreamingInfo m_StreamData;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
};
} // namespace

TEST(BuiltinTypeTransfer, StreamingInfoBytesAndAnyStoredTypeName)
{
    WithStreamingInfo value;
    value.m_StreamData.offset = 256;
    value.m_StreamData.size = 1024;
    value.m_StreamData.path = "a.resS";
    const std::vector<uint8_t> bytes = transfertest::WriteFast(value);
    // Offset 4, size 4, string length 4, six characters and two bytes of padding up to a multiple
    // of 4: 20 bytes.
    EXPECT_EQ(4u + 4 + 4 + 6 + 2, bytes.size());

    WithOlderStreamingInfo older;
    older.m_StreamData.offset = 256;
    older.m_StreamData.size = 1024;
    older.m_StreamData.path = "a.resS";
    const TypeTree olderTree = transfertest::BuildTree(older, "Holder");
    // A type name lives in the tree and leaves no trace in the bytes, so both structs write the
    // same stream.
    EXPECT_EQ(bytes, transfertest::WriteFast(older));
    WithStreamingInfo back;
    // The tree says "StreamedResource" where the reader has a StreamingInfo; the members must
    // still arrive instead of being left at their defaults.
    transfertest::ReadTolerant(back, "Holder", bytes, olderTree);
    EXPECT_EQ(256u, back.m_StreamData.offset);
    EXPECT_EQ(1024u, back.m_StreamData.size);
    EXPECT_STREQ("a.resS", back.m_StreamData.path.c_str());
}

namespace
{
struct WithGradient
{
    Gradient m_Gradient;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Gradient, "m_Gradient");
    }
};
// A gradient as version 1 stored it: each key one packed colour word.
struct GradientVersion1
{
    // Fixed at eight slots whatever the counts say, as in the current form, so unused keys and
    // times are stored too.
    ColorRGBA32 keys[8] = {};
    uint16_t colorTimes[8] = {};
    uint16_t alphaTimes[8] = {};
    int32_t mode = 0;
    uint8_t colorCount = 2;
    uint8_t alphaCount = 2;
    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The field names agree with those of the current form, such as "key7" and "atime7", so
        // that the reader can match old fields to new ones. What differs is the form of the keys
        // and the version.
        static const char* const kKeys[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimes[8] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                   "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimes[8] = {"atime0", "atime1", "atime2", "atime3",
                                                   "atime4", "atime5", "atime6", "atime7"};
        // Marks the stored type as version 1 in the tree, while the current gradient is stored as
        // version 2. With it the reader can tell that the keys are packed words.
        transfer.SetVersion(1);
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(keys[i], kKeys[i]);
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(colorTimes[i], kColorTimes[i]);
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(alphaTimes[i], kAlphaTimes[i]);
        transfer.Transfer(mode, "m_Mode");
        transfer.Transfer(colorCount, "m_NumColorKeys");
        transfer.Transfer(alphaCount, "m_NumAlphaKeys");
        // The two count bytes end off a 4-byte boundary: 32 + 32 + 4 + 2 = 70, padded to 72.
        transfer.Align();
    }
};
struct WithGradientVersion1
{
    GradientVersion1 m_Gradient;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Gradient, "m_Gradient");
    }
};
} // namespace

TEST(BuiltinTypeTransfer, GradientStoredFormAndItsOlderPackedKeys)
{
    WithGradient value;
    // Two colour keys with times away from 0 and 1, so a reader that fell back to default keys
    // would not compare equal.
    const GradientColorKey colors[] = {{ColorRGBAf(1, 0, 0), 0.25f}, {ColorRGBAf(0, 0, 1), 0.75f}};
    value.m_Gradient.SetColorKeys(colors, 2);
    value.m_Gradient.m_Mode = Gradient::kModeFixed;
    const TypeTree tree = transfertest::BuildTree(value, "Holder");
    const TypeTreeIterator gradient = tree.Root().Children();
    EXPECT_STREQ("Gradient", gradient.Type());
    EXPECT_EQ(2, gradient.GetNode().m_Version);
    EXPECT_STREQ("ColorRGBA", TypeTreeFindByPath(gradient, "key7").Type());
    // Both key forms carry the type name "ColorRGBA". A child named "a" shows that the channels
    // are stored one by one, where a packed key has the single child "rgba".
    EXPECT_FALSE(TypeTreeFindByPath(gradient, "key7.a").IsNull());
    EXPECT_EQ(2, TypeTreeFindByPath(gradient, "atime7").GetNode().m_ByteSize);
    EXPECT_STREQ("UInt8", TypeTreeFindByPath(gradient, "m_NumAlphaKeys").Type());
    const std::vector<uint8_t> bytes = transfertest::WriteFast(value);
    // 8 keys of 16 bytes, 16 times of 2, the mode, two counts and two bytes of alignment.
    EXPECT_EQ(8u * 16 + 16 * 2 + 4 + 2 + 2, bytes.size());
    WithGradient fast;
    // ReadFast returns the count of bytes it consumed, so this also catches a reader that stops
    // short of the final padding.
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(fast, bytes));
    EXPECT_TRUE(fast.m_Gradient == value.m_Gradient);
    WithGradient tolerant;
    transfertest::ReadTolerant(tolerant, "Holder", bytes, tree);
    EXPECT_TRUE(tolerant.m_Gradient == value.m_Gradient);

    // Version 1: each channel byte / 255.
    WithGradientVersion1 old;
    // 51 / 255 is 0.2 and 102 / 255 is 0.4, the values expected further down. Key 1 has alpha 0,
    // which shows that the alpha byte is carried over and not filled in as opaque.
    old.m_Gradient.keys[0] = ColorRGBA32(255, 0, 51, 255);
    old.m_Gradient.keys[1] = ColorRGBA32(0, 102, 0, 0);
    old.m_Gradient.colorTimes[1] = 65535;
    old.m_Gradient.alphaTimes[1] = 65535;
    WithGradient read;
    transfertest::ReadTolerant(read, "Holder", transfertest::WriteFast(old), transfertest::BuildTree(old, "Holder"));
    EXPECT_EQ(ColorRGBAf(1, 0, 0.2f, 1), read.m_Gradient.m_Keys[0]);
    EXPECT_EQ(ColorRGBAf(0, 0.4f, 0, 0), read.m_Gradient.m_Keys[1]);
    EXPECT_EQ(65535, read.m_Gradient.m_ColorTimes[1]);

    // Counts from the data are brought into 2..8 before anything evaluates the keys.
    old.m_Gradient.colorCount = 200;
    old.m_Gradient.alphaCount = 1;
    transfertest::ReadTolerant(read, "Holder", transfertest::WriteFast(old), transfertest::BuildTree(old, "Holder"));
    EXPECT_EQ(8, read.m_Gradient.m_NumColorKeys);
    EXPECT_EQ(2, read.m_Gradient.m_NumAlphaKeys);
    // Correcting the counts must leave the stored times alone.
    EXPECT_EQ(65535, read.m_Gradient.m_AlphaTimes[1]);
}

namespace
{
struct WithStreamedResource
{
    StreamedResource m_Resource;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Resource, "m_Resource");
    }
};
} // namespace

TEST(BuiltinTypeTransfer, StreamedResourceStoredFormByteOrderAndEquality)
{
    WithStreamedResource value;
    value.m_Resource.m_Source = "a.resS";
    // Eight different bytes, so a swap over the wrong width or at the wrong place changes the
    // value.
    value.m_Resource.m_Offset = 0x0102030405060708ull;
    value.m_Resource.m_Size = 300;
    const TypeTree tree = transfertest::BuildTree(value, "Holder");
    const TypeTreeIterator resource = tree.Root().Children();
    EXPECT_STREQ("StreamedResource", resource.Type());
    EXPECT_STREQ("string", TypeTreeFindByPath(resource, "m_Source").Type());
    EXPECT_STREQ("char", TypeTreeFindByPath(resource, "m_Source.Array.data").Type());
    EXPECT_STREQ("UInt64", TypeTreeFindByPath(resource, "m_Size").Type());
    EXPECT_EQ(8, TypeTreeFindByPath(resource, "m_Offset").GetNode().m_ByteSize);

    // Length, six characters, two bytes of alignment, then the two 64-bit values.
    const std::vector<uint8_t> bytes = transfertest::WriteFast(value);
    // 28 bytes in total, with the string taking 0 to 11 and the 64-bit values 12 to 19 and 20 to
    // 27. The reversals below depend on these positions.
    ASSERT_EQ(4u + 6 + 2 + 8 + 8, bytes.size());
    WithStreamedResource fast;
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(fast, bytes));
    EXPECT_TRUE(fast.m_Resource == value.m_Resource);

    // The same record from a big-endian stream.
    std::vector<uint8_t> swapped = bytes;
    // Each number is reversed within its own width: the length in bytes 0 to 3, then the two
    // 64-bit values. The characters and the padding in 4 to 11 are single bytes and have no byte
    // order.
    std::reverse(swapped.begin(), swapped.begin() + 4);
    std::reverse(swapped.begin() + 12, swapped.begin() + 20);
    std::reverse(swapped.begin() + 20, swapped.begin() + 28);
    WithStreamedResource tolerant;
    transfertest::ReadTolerant(tolerant, "Holder", swapped, tree, TransferSwapBytes);
    EXPECT_TRUE(tolerant.m_Resource == value.m_Resource);

    // Equal only when path, offset and size all are.
    const StreamedResource base = value.m_Resource;
    // Each copy is changed in one field alone, so a comparison that forgot that field would call
    // the copy equal and fail here.
    StreamedResource otherPath = base, otherOffset = base, otherSize = base;
    otherPath.m_Source = "b.resS";
    otherOffset.m_Offset = 1;
    otherSize.m_Size = 301;
    for (const StreamedResource& other : {otherPath, otherOffset, otherSize})
        EXPECT_TRUE(other != base);
}
