/*
 * Checks the serialized form of script fields from both sides: some tests compare written bytes
 * with an expected stream, others write an object and read the bytes into a second one. Read and
 * Write use the fast passes, while Describe makes the type tree that SafeRead needs for the same
 * bytes. In the streams an array or string starts with a 32-bit count, and short data is filled up
 * with zeros to four bytes. Further tests cover what a read leaves in place, such as the tail of a
 * fixed buffer or the old array after a bad count.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace FieldTests;
using namespace fieldtest;

namespace
{
class FastStreamTest : public ScriptFieldTest
{
};

// Copies the value in the machine's own byte order; the 16-bit values spelled out as bytes in the
// cases below assume a little-endian machine.
std::vector<uint8_t> Int32Bytes(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(FastStreamTest, StreamFormsOfFields)
{
    struct Case
    {
        const char* name;
        std::function<ScriptingObjectPtr()> make;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"a byte then an int",
         []
         {
             // Three zero bytes follow the single byte so that the int starts at offset 4, giving
             // 8 bytes in total.
             ByteThenInt* o = New<ByteThenInt>();
             o->b = 0xAB;
             o->i = 0x01020304;
             return Script(o);
         },
         Concat({{0xAB, 0, 0, 0}, Int32Bytes(0x01020304)})},
        {"three 16-bit ints",
         []
         {
             // The count takes 4 bytes and the values 6, so two zero bytes bring the stream to 12;
             // -1 appears as FF FF.
             Shorts* o = New<Shorts>();
             o->values = Tarvik::Array<int16_t>::New(3);
             o->values->Items()[0] = 1;
             o->values->Items()[1] = 2;
             o->values->Items()[2] = -1;
             return Script(o);
         },
         Concat({Int32Bytes(3), {1, 0, 2, 0, 0xFF, 0xFF, 0, 0}})},
        {"five booleans",
         []
         {
             // Each boolean takes one byte, so five of them need three zero bytes to end on a
             // multiple of four.
             Bools* o = New<Bools>();
             o->values = Tarvik::Array<bool>::New(5);
             o->values->Items()[1] = true;
             o->values->Items()[4] = true;
             return Script(o);
         },
         Concat({Int32Bytes(5), {0, 1, 0, 0, 1, 0, 0, 0}})},
        {"a null string", [] { return Script(New<Text>()); }, Int32Bytes(0)},
        {"a null array", [] { return Script(New<Shorts>()); }, Int32Bytes(0)},
        {"a fixed buffer of four ints",
         []
         {
             // FixedElementField is element 0 and rest holds the others, so rest[2] is element 3
             // and 9 comes last, after the count of 4.
             WithBuffer* o = New<WithBuffer>();
             o->holder.buffer.FixedElementField = 7;
             o->holder.buffer.rest[2] = 9;
             return Script(o);
         },
         Concat({Int32Bytes(4), Int32Bytes(7), Int32Bytes(0), Int32Bytes(0), Int32Bytes(9)})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Write(c.make())) << c.name;

    // A null string reads back empty; a null array stays null after the write.
    Text* text = New<Text>();
    ASSERT_TRUE(Read(Script(text), Write(Script(text))));
    ASSERT_NE(nullptr, text->text);
    EXPECT_EQ(0, text->text->Length());
    Shorts* shorts = New<Shorts>();
    Write(Script(shorts));
    EXPECT_EQ(nullptr, shorts->values);
}

// The buffer starts as 1, 2, 3, 4 and keeps its size of four. Six stored values fill it with 10 to
// 13 and the last two are dropped; two stored values replace the first two and leave 3 and 4.
TEST_F(FastStreamTest, FixedBufferReadsWhatFitsAndKeepsTheRest)
{
    const struct
    {
        int32_t stored;
        int32_t expected[4];
    } cases[] = {{6, {10, 11, 12, 13}}, {2, {10, 11, 3, 4}}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = Int32Bytes(c.stored);
        for (int32_t i = 0; i < c.stored; ++i)
        {
            const std::vector<uint8_t> value = Int32Bytes(10 + i);
            bytes.insert(bytes.end(), value.begin(), value.end());
        }
        WithBuffer* o = New<WithBuffer>();
        o->holder.buffer.FixedElementField = 1;
        o->holder.buffer.rest[0] = 2;
        o->holder.buffer.rest[1] = 3;
        o->holder.buffer.rest[2] = 4;
        ASSERT_TRUE(Read(Script(o), bytes)) << c.stored;
        const int32_t actual[4] = {o->holder.buffer.FixedElementField, o->holder.buffer.rest[0],
                                   o->holder.buffer.rest[1], o->holder.buffer.rest[2]};
        EXPECT_EQ(std::vector<int32_t>(c.expected, c.expected + 4), std::vector<int32_t>(actual, actual + 4))
            << c.stored;
    }
}

TEST_F(FastStreamTest, EveryKindOfFieldSurvivesWriteAndRead)
{
    Everything* source = New<Everything>();
    source->speed = 2.5f;
    source->title = Tarvik::String::New("spinner");
    source->numbers = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t n : {3, 1, 4, 1, 5})
        source->numbers->Add(n);
    source->inner = {7, 0.25f};
    source->position = {1, 2, 3};
    source->tint = {10, 20, 30, 40};
    source->matrix.m30 = 5;
    source->flag = true;
    // Minus 2 to the power of 40 does not fit in 32 bits, so a shortened copy would show.
    source->big = -(int64_t(1) << 40);
    source->precise = 0.1;
    source->leaves = Tarvik::Array<Leaf*>::New(2);
    source->leaves->Items()[1] = New<Leaf>();
    source->leaves->Items()[1]->value = 42;

    Everything* copy = New<Everything>();
    ASSERT_TRUE(Read(Script(copy), Write(Script(source))));
    EXPECT_EQ(2.5f, copy->speed);
    EXPECT_EQ("spinner", copy->title->ToUtf8());
    ASSERT_NE(nullptr, copy->numbers);
    ASSERT_EQ(5, copy->numbers->Count());
    EXPECT_EQ(5, (*copy->numbers)[4]);
    EXPECT_EQ(7, copy->inner.a);
    EXPECT_EQ(0.25f, copy->inner.b);
    EXPECT_EQ(3.0f, copy->position.z);
    EXPECT_EQ(40, copy->tint.a);
    EXPECT_EQ(5.0f, copy->matrix.m30);
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(source->big, copy->big);
    // Exact comparison works for 0.1 because the same 64 bits are written and read back.
    EXPECT_EQ(0.1, copy->precise);
    ASSERT_NE(nullptr, copy->leaves);
    ASSERT_EQ(2, copy->leaves->Length());
    // A null class element is written as a new default object.
    ASSERT_NE(nullptr, copy->leaves->Items()[0]);
    EXPECT_EQ(42, copy->leaves->Items()[1]->value);
    ASSERT_NE(nullptr, copy->single) << "a null serializable class field gets a new default object";
}

TEST_F(FastStreamTest, ReadingAListOfTheSameLengthReusesItsArray)
{
    ListHolder* source = New<ListHolder>();
    source->list = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t n : {1, 2, 3})
        source->list->Add(n);
    const std::vector<uint8_t> bytes = Write(Script(source));

    ListHolder* same = New<ListHolder>();
    same->list = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t n : {7, 8, 9})
        same->list->Add(n);
    // Taken before the read: the same pointer afterwards shows that the three values went into the
    // existing array.
    Tarvik::Array<int32_t>* items = same->list->Items();
    ASSERT_TRUE(Read(Script(same), bytes));
    EXPECT_EQ(items, same->list->Items());
    EXPECT_EQ(3, (*same->list)[2]);

    ListHolder* other = New<ListHolder>();
    other->list = Tarvik::New<Tarvik::List<int32_t>>();
    // One element against three in the stream: the length differs, so the list gets a new array.
    other->list->Add(5);
    Tarvik::Array<int32_t>* old = other->list->Items();
    ASSERT_TRUE(Read(Script(other), bytes));
    EXPECT_NE(old, other->list->Items());
    EXPECT_EQ(3, other->list->Count());
}

// The counters are static and add up over the test: the write makes s_Before 1, the read and the
// tolerant read take s_After to 2, and the three suppressed passes leave both as they are.
TEST_F(FastStreamTest, CallbacksRunFromTheirPassUnlessSuppressed)
{
    Callbacks* object = New<Callbacks>();
    const std::vector<uint8_t> bytes = Write(Script(object));
    EXPECT_EQ(1, Callbacks::s_Before);
    EXPECT_EQ(0, Callbacks::s_After);
    ASSERT_TRUE(Read(Script(object), bytes));
    EXPECT_EQ(1, Callbacks::s_Before);
    EXPECT_EQ(1, Callbacks::s_After);

    // The tolerant read calls OnAfterDeserialize as well; the description calls nothing.
    TypeTree tree;
    Describe(Script(object), tree);
    EXPECT_EQ(1, Callbacks::s_Before);
    ASSERT_TRUE(SafeRead(Script(object), tree, bytes));
    EXPECT_EQ(2, Callbacks::s_After);

    Write(Script(object), TransferNoSerializationCallbacks);
    ASSERT_TRUE(Read(Script(object), bytes, TransferNoSerializationCallbacks));
    ASSERT_TRUE(SafeRead(Script(object), tree, bytes, TransferNoSerializationCallbacks));
    EXPECT_EQ(1, Callbacks::s_Before);
    EXPECT_EQ(2, Callbacks::s_After);
}

// The source leaves offset and element 0 of offsets null, so empty places are covered beside
// filled ones; the 6 in element 1 shows that a record comes back at its own index.
TEST_F(FastStreamTest, CurvesGradientsAndOffsetsTravelAsTheirNativeRecords)
{
    Converted* source = New<Converted>();
    source->curve = New<CurvePeer>();
    source->curve->Record()->AddKey(KeyframeTpl<float>(0.5f, 2.0f));
    source->gradient = New<GradientPeer>();
    source->gradient->Record()->m_Mode = Gradient::kModeFixed;
    source->offsets = Tarvik::Array<RectOffsetPeer*>::New(2);
    source->offsets->Items()[1] = New<RectOffsetPeer>();
    source->offsets->Items()[1]->Record()->bottom = 6;

    Converted* copy = New<Converted>();
    ASSERT_TRUE(Read(Script(copy), Write(Script(source))));
    ASSERT_NE(nullptr, copy->curve);
    ASSERT_EQ(1, copy->curve->Record()->GetKeyCount());
    EXPECT_EQ(2.0f, copy->curve->Record()->GetKeys()[0].value);
    EXPECT_EQ(Gradient::kModeFixed, copy->gradient->Record()->m_Mode);
    // A null field is written as a new object's record and reads back as an object.
    ASSERT_NE(nullptr, copy->offset);
    EXPECT_EQ(0, copy->offset->Record()->left);
    ASSERT_NE(nullptr, copy->offsets);
    ASSERT_EQ(2, copy->offsets->Length());
    EXPECT_EQ(6, copy->offsets->Items()[1]->Record()->bottom);

    // The same source now goes through the description and the tolerant read, which must bring
    // back the curve key and the offset as the fast read did.
    TypeTree tree;
    Describe(Script(source), tree);
    Converted* tolerant = New<Converted>();
    ASSERT_TRUE(SafeRead(Script(tolerant), tree, Write(Script(source))));
    ASSERT_NE(nullptr, tolerant->curve);
    EXPECT_EQ(1, tolerant->curve->Record()->GetKeyCount());
    EXPECT_EQ(6, tolerant->offsets->Items()[1]->Record()->bottom);
}

// Only two bytes follow each count. -1 is negative, 0x7FFFFFFF elements of two bytes exceed what a
// signed 32-bit size can hold, and 7 elements need 14 bytes; each read must fail with the field
// still pointing at its old array.
TEST_F(FastStreamTest, CraftedCountsFailTheReadBeforeAnyArrayIsMade)
{
    const int32_t counts[] = {-1, 0x7FFFFFFF, 7};
    for (int32_t count : counts)
    {
        Shorts* object = New<Shorts>();
        Tarvik::Array<int16_t>* before = Tarvik::Array<int16_t>::New(1);
        object->values = before;
        // Cleared in each round so that the message counted below belongs to this count.
        m_Log->Clear();
        EXPECT_FALSE(Read(Script(object), Concat({Int32Bytes(count), {1, 2}}))) << count;
        EXPECT_EQ(before, object->values) << count;
        EXPECT_LE(1, m_Log->Count("corrupted")) << count;
    }
}
} // namespace
