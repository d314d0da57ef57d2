/*
 * Pins the exact text that JSONWrite produces for scalars, engine structs, arrays and nested
 * objects. Most checks go through WriteMember, which runs a pass over one field named "v" and
 * returns its compact form. The others drive a pass by hand to check empty output, indentation and
 * the way back through JSONRead. Since whole strings are compared, a change in number format,
 * member order or version tags shows up here first.
 */
#include <gtest/gtest.h>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/BitField.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// {"v": ...} of one field, compact.
template <class T>
std::string WriteMember(T value, TransferMetaFlags metaFlags = kNoTransferFlags,
                        TransferInstructionFlags options = kNoTransferInstructionFlags)
{
    // The parameter is a copy with a name, so callers can pass literals while Transfer still gets
    // an object it can refer to.
    JSONWrite write(options);
    write.Transfer(value, "v", metaFlags);
    core::string text;
    write.OutputToString(text, false);
    return text.c_str();
}

TEST(JSONWritePass, ScalarForms)
{
    EXPECT_EQ("{\"v\":1.0}", WriteMember(1.0f));
    EXPECT_EQ("{\"v\":0.0}", WriteMember(0.0f));
    EXPECT_EQ("{\"v\":0.10000000149011612}", WriteMember(0.1f));
    EXPECT_EQ("{\"v\":NaN}", WriteMember(NAN));
    EXPECT_EQ("{\"v\":Infinity}", WriteMember(INFINITY));
    EXPECT_EQ("{\"v\":-Infinity}", WriteMember(-INFINITY));
    EXPECT_EQ("{\"v\":7}", WriteMember<uint8_t>(7));
    EXPECT_EQ("{\"v\":true}", WriteMember<uint8_t>(7, MetaBooleanByte));
    EXPECT_EQ("{\"v\":-5}", WriteMember<int16_t>(-5));
    EXPECT_EQ("{\"v\":1}", WriteMember<int64_t>(1));
    // The hex form lists the bytes from lowest to highest, so 1 starts with "01" and is followed
    // by seven zero bytes. Without the flag the same value is a plain number.
    EXPECT_EQ("{\"v\":\"0100000000000000\"}", WriteMember<int64_t>(1, MetaHexText));
    EXPECT_EQ("{\"v\":\"ffffffffffffffff\"}", WriteMember<uint64_t>(~0ull, MetaHexText));
    EXPECT_EQ("{\"v\":\"a\\\"\\u0001\"}", WriteMember(core::string("a\"\x01")));
}

TEST(JSONWritePass, CompoundFormsAndVersions)
{
    EXPECT_EQ("{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}",
              WriteMember(Rectf(1, 2, 3, 4)));
    EXPECT_EQ("{\"v\":{\"x\":1,\"y\":2,\"width\":3,\"height\":4}}", WriteMember(RectInt(1, 2, 3, 4)));
    EXPECT_EQ("{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":4294967295}}", WriteMember(BitField{0xFFFFFFFFu}));
    EXPECT_EQ("{\"v\":{\"r\":1,\"g\":2,\"b\":3,\"a\":4}}", WriteMember(ColorRGBA32(1, 2, 3, 4)));
    dynamic_array<Vector2f> points(kMemTempAlloc);
    points.push_back(Vector2f(1, 2));
    EXPECT_EQ("{\"v\":[{\"x\":1.0,\"y\":2.0}]}", WriteMember(points));
    // Each float holds its own index, so a printed value tells which slot it came from: column 2,
    // row 0 is slot 2 * 4 + 0 and prints 8.0.
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.GetPtr()[i] = static_cast<float>(i);
    // "e01" is row 0, column 1: the fifth float of a column-major matrix.
    EXPECT_NE(std::string::npos, WriteMember(matrix).find("\"e00\":0.0,\"e01\":4.0,\"e02\":8.0"));
}

TEST(JSONWritePass, SkippedFieldsEmptyObjectsAndIndentation)
{
    // The field's mark alone does nothing; it is left out only when the pass also has the matching
    // option.
    EXPECT_EQ("{\"v\":1}", WriteMember<int32_t>(1, MetaSkipMarked));
    EXPECT_EQ("{}", WriteMember<int32_t>(1, MetaSkipMarked, TransferSkipMarkedFields));

    JSONWrite empty;
    core::string text;
    // Output replaces the previous text, so the same string can be used again, and a pass that
    // transferred nothing still gives a valid root object.
    empty.OutputToString(text, false);
    EXPECT_EQ("{}", text);
    empty.OutputToString(text, true);
    EXPECT_EQ("{}", text);

    JSONWrite nested;
    Vector2f point(1, 2);
    nested.BeginNamedObject("a");
    nested.Transfer(point, "p");
    nested.EndNamedObject();
    nested.OutputToString(text, true);
    EXPECT_EQ("{\n    \"a\": {\n        \"p\": {\n            \"x\": 1.0,\n            \"y\": 2.0\n        }\n    }\n}",
              text);
}

TEST(JSONWritePass, WhatIsWrittenReadsBack)
{
    JSONWrite write;
    // NaN and the infinities are bare words that standard JSON doesn't allow, so the zero parse
    // error code below shows that JSONRead accepts what JSONWrite emits.
    float values[] = {NAN, 0.1f, -INFINITY};
    write.TransferArrayOf(values, 3, "f");
    int64_t big = -2;
    write.Transfer(big, "big", MetaHexText);
    core::string text;
    write.OutputToString(text, true);

    JSONRead read(text.c_str(), kNoTransferInstructionFlags, kMemTempAlloc);
    ASSERT_EQ(0, read.GetParseErrorCode()) << text.c_str();
    dynamic_array<float> floats(kMemTempAlloc);
    read.Transfer(floats, "f");
    ASSERT_EQ(3u, floats.size());
    EXPECT_TRUE(std::isnan(floats[0]));
    EXPECT_EQ(0.1f, floats[1]);
    EXPECT_EQ(-INFINITY, floats[2]);
    int64_t back = 0;
    // The flag must be the same in both directions: -2 was stored as the text "feffffffffffffff",
    // not as a number.
    read.Transfer(back, "big", MetaHexText);
    EXPECT_EQ(-2, back);
}
} // namespace
