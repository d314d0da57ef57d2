/*
 * Checks that script fields serialized by reference keep object identity. The round-trip tests
 * build a small object graph, turn it into bytes with Write, read them into a fresh owner and
 * compare pointers: sharing, cycles and nulls must come back as they were. Others assemble bytes
 * by hand with AppendInt32 and AppendString to reach input that Write would not produce. In both
 * cases the fields' ids come first in the stream and the registry of objects follows.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace FieldTests;
using namespace fieldtest;

namespace
{
class ManagedReferenceTest : public ScriptFieldTest
{
};

// Copies with memcpy, so the offset needs no alignment. There is no bounds check: at + 4 must not
// exceed the size, which is why the caller asserts 12 bytes before reading at offset 8.
int32_t ReadInt32(const std::vector<uint8_t>& bytes, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Appends a 4-byte length, the characters, then zeros up to a multiple of 4. "Missing" takes 4 + 7
// + 1 = 12 bytes, "Gone" takes 8 with no padding. The padding is measured on the whole buffer, so
// the entry has to start on a multiple of 4.
void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
{
    const int32_t size = static_cast<int32_t>(text.size());
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size) + 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

void AppendInt32(std::vector<uint8_t>& bytes, int32_t value)
{
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + 4);
}

TEST_F(ManagedReferenceTest, TwoFieldsSharingAnObjectReadBackSharingOneNewObject)
{
    Owner* source = New<Owner>();
    Shared* shared = New<Shared>();
    shared->value = 5;
    source->first = shared;
    source->second = shared;
    const std::vector<uint8_t> bytes = Write(Script(source));
    // Ids 0, 0 and 1 (the null third field is an object of its own), then the registry.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(0, ReadInt32(bytes, 0));
    EXPECT_EQ(0, ReadInt32(bytes, 4));
    EXPECT_EQ(1, ReadInt32(bytes, 8));

    Owner* copy = New<Owner>();
    // Filled beforehand so that the null expected at the end proves the read overwrote the field
    // rather than skipped it.
    copy->third = New<Shared>();
    ASSERT_TRUE(Read(Script(copy), bytes));
    ASSERT_NE(nullptr, copy->first);
    EXPECT_NE(static_cast<Thing*>(shared), copy->first);
    EXPECT_EQ(copy->first, copy->second);
    EXPECT_EQ(5, Tarvik::Cast<Shared>(copy->first)->value);
    EXPECT_EQ(nullptr, copy->third);
}

TEST_F(ManagedReferenceTest, ASelfReferenceReadsBackToTheSameNewObject)
{
    SharedOwner* source = New<SharedOwner>();
    source->first = New<Shared>();
    // The object refers to itself, so a writer that followed references by value would never
    // finish; with ids, self just repeats the id of first.
    source->first->self = source->first;
    source->first->value = 9;
    SharedOwner* copy = New<SharedOwner>();
    ASSERT_TRUE(Read(Script(copy), Write(Script(source))));
    ASSERT_NE(nullptr, copy->first);
    EXPECT_EQ(static_cast<Thing*>(copy->first), copy->first->self);
    EXPECT_EQ(9, copy->first->value);
}

TEST_F(ManagedReferenceTest, AnArrayOfReferencesSharesObjectsWithItsElements)
{
    ManyOwner* source = New<ManyOwner>();
    source->items = Tarvik::Array<Shared*>::New(3);
    Shared* shared = New<Shared>();
    // Element 1 stays null between two uses of one object, so both sharing and null are covered
    // within a single array.
    source->items->Items()[0] = shared;
    source->items->Items()[2] = shared;
    ManyOwner* copy = New<ManyOwner>();
    ASSERT_TRUE(Read(Script(copy), Write(Script(source))));
    ASSERT_NE(nullptr, copy->items);
    ASSERT_EQ(3, copy->items->Length());
    EXPECT_NE(nullptr, copy->items->Items()[0]);
    EXPECT_EQ(copy->items->Items()[0], copy->items->Items()[2]);
    EXPECT_EQ(nullptr, copy->items->Items()[1]);
}

TEST_F(ManagedReferenceTest, AReferenceOfAnotherClassReadsAsNull)
{
    Owner* source = New<Owner>();
    // Owner declares its fields as Thing, so it can hold an Other. SharedOwner has the same field
    // names but declares Shared, which an Other is not; the mismatch costs only that field, and
    // second still reads.
    source->first = New<Other>();
    source->second = New<Shared>();
    SharedOwner* target = New<SharedOwner>();
    ASSERT_TRUE(Read(Script(target), Write(Script(source))));
    EXPECT_EQ(nullptr, target->first);
    EXPECT_NE(nullptr, target->second);
}

TEST_F(ManagedReferenceTest, AnUnresolvableClassStopsTheRegistryWithAnErrorNamingIt)
{
    // Ids 0, 1, 2; object 0 of a class no assembly has, whose field data follows; objects 1 and 2 valid.
    std::vector<uint8_t> bytes;
    AppendInt32(bytes, 0);
    AppendInt32(bytes, 1);
    AppendInt32(bytes, 2);
    AppendString(bytes, "Missing");
    AppendString(bytes, "Gone");
    AppendString(bytes, "ScriptFieldTests");
    AppendInt32(bytes, 77);
    for (int i = 0; i < 2; ++i)
    {
        AppendString(bytes, "Shared");
        AppendString(bytes, "Tests");
        AppendString(bytes, "ScriptFieldTests");
        // The fields of a Shared in order: value 3, then self as id 0, which points back at the
        // object of the missing class.
        AppendInt32(bytes, 3);
        AppendInt32(bytes, 0);
    }
    Owner* target = New<Owner>();
    // The result is not checked; the outcome is judged by the fields and the log. Objects 1 and 2
    // are well formed but come after the entry that stops the registry, so their fields stay null
    // too.
    Read(Script(target), bytes);
    EXPECT_EQ(nullptr, target->first);
    EXPECT_EQ(nullptr, target->second);
    EXPECT_EQ(nullptr, target->third);
    EXPECT_EQ(1, m_Log->Count("class 'Missing', namespace 'Gone', assembly 'ScriptFieldTests'"));
}

TEST_F(ManagedReferenceTest, ACraftedReferenceCountFailsTheRead)
{
    std::vector<uint8_t> bytes;
    // Claims 0x40000000 elements while only 4 bytes follow. At 4 bytes per id that is 2^32 bytes,
    // a product that wraps to 0 in 32 bits.
    AppendInt32(bytes, 0x40000000);
    AppendInt32(bytes, 0);
    ManyOwner* target = New<ManyOwner>();
    EXPECT_FALSE(Read(Script(target), bytes));
    EXPECT_EQ(nullptr, target->items);
    EXPECT_LE(1, m_Log->Count("corrupted"));
}

TEST_F(ManagedReferenceTest, IdentitiesAndNodeNames)
{
    // A nested class is named with its declaring class and a slash, and takes the namespace of
    // that class. The assembly name goes without ".dll", and the identity must resolve back to the
    // same class.
    const ReferencedManagedType nested = GetManagedReferenceTypeIdentity(K<Shared::Inner>());
    EXPECT_EQ("Shared/Inner", std::string(nested.className.c_str()));
    EXPECT_EQ("Tests", std::string(nested.nameSpace.c_str()));
    EXPECT_EQ("ScriptFieldTests", std::string(nested.assemblyName.c_str()));
    EXPECT_EQ(K<Shared::Inner>(),
              ResolveManagedReferenceType(nested));
    // Node names are eight upper-case hexadecimal digits padded with zeros, so id 10 gives
    // 0000000A.
    EXPECT_EQ("0000000A", std::string(ManagedReferenceNodeName(10).c_str()));
    EXPECT_EQ("00000000", std::string(ManagedReferenceNodeName(0).c_str()));
}

TEST_F(ManagedReferenceTest, TheTolerantReadFindsEachObjectUnderItsIdNode)
{
    SharedOwner* source = New<SharedOwner>();
    source->first = New<Shared>();
    source->first->value = 12;
    source->first->self = source->first;
    source->second = source->first;
    TypeTree tree;
    // The tree and the bytes must come from the same object graph, since the tolerant read looks
    // up the registry's objects by the nodes described here.
    Describe(Script(source), tree);
    SharedOwner* copy = New<SharedOwner>();
    ASSERT_TRUE(SafeRead(Script(copy), tree, Write(Script(source))));
    ASSERT_NE(nullptr, copy->first);
    EXPECT_EQ(copy->first, copy->second);
    EXPECT_EQ(static_cast<Thing*>(copy->first), copy->first->self);
    EXPECT_EQ(12, copy->first->value);
    EXPECT_EQ(nullptr, copy->third);
}
} // namespace
