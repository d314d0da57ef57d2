#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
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
    for (int i = 0; i < 16; ++i)
        value.m_Matrix[i] = (float)i;
    value.m_GUID.data[3] = 99;
    value.m_Curve.GetKeys().push_back(KeyframeTpl<float>(0.0f, 1.0f));
    value.m_Curve.GetKeys().push_back(KeyframeTpl<float>(2.0f, 5.0f));
    value.m_Curve.SetPostInfinity(2);

    const TypeTree tree = transfertest::BuildTree(value, "ValueTypes");
    const TypeTreeIterator position = tree.Root().Children();
    EXPECT_STREQ("Vector3f", position.Type());
    EXPECT_EQ(12, position.GetNode().m_ByteSize);
    EXPECT_EQ((uint32_t)MetaInlineStyle, position.GetNode().m_MetaFlag);
    const TypeTreeIterator tint = position.Next();
    EXPECT_STREQ("ColorRGBA", tint.Type());
    EXPECT_EQ(2, tint.GetNode().m_Version);
    EXPECT_STREQ("rgba", tint.Children().Name());
    const TypeTreeIterator matrix = tint.Next();
    EXPECT_EQ(64, matrix.GetNode().m_ByteSize);
    EXPECT_STREQ("e01", matrix.Children().Next().Name());
    const TypeTreeIterator curve = matrix.Next().Next();
    EXPECT_STREQ("AnimationCurve", curve.Type());
    EXPECT_EQ(2, curve.GetNode().m_Version);
    EXPECT_EQ(3, TypeTreeFindByPath(curve, "m_Curve.Array.data").GetNode().m_Version);
    EXPECT_EQ(28, TypeTreeFindByPath(curve, "m_Curve.Array.data").GetNode().m_ByteSize);

    const std::vector<uint8_t> bytes = transfertest::WriteFast(value);
    // The matrix follows the vector (12) and the colour word (4); "e01" is the fifth float in memory.
    float e01 = 0;
    memcpy(&e01, bytes.data() + 16 + 4, 4);
    EXPECT_EQ(4.0f, e01);
    EXPECT_EQ(0x04030201u, bytes[12] | bytes[13] << 8 | bytes[14] << 16 | (uint32_t)bytes[15] << 24);

    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    ValueTypes back;
    FastBinaryRead read;
    read.GetCachedReader().InitRead(cache, 0, data.size());
    back.Transfer(read);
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
    EXPECT_EQ(4u + 4 + 4 + 6 + 2, bytes.size());

    WithOlderStreamingInfo older;
    older.m_StreamData.offset = 256;
    older.m_StreamData.size = 1024;
    older.m_StreamData.path = "a.resS";
    const TypeTree olderTree = transfertest::BuildTree(older, "Holder");
    EXPECT_EQ(bytes, transfertest::WriteFast(older));
    WithStreamingInfo back;
    transfertest::ReadTolerant(back, "Holder", bytes, olderTree);
    EXPECT_EQ(256u, back.m_StreamData.offset);
    EXPECT_EQ(1024u, back.m_StreamData.size);
    EXPECT_STREQ("a.resS", back.m_StreamData.path.c_str());
}
