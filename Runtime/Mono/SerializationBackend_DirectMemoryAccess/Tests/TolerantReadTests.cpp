/*
 * Checks how stored data is read into script classes whose fields no longer match it. Most tests
 * fill a source object, let Store capture its description and bytes, then run SafeRead on an
 * object of the same or another class and look at what was converted, kept or replaced. The last
 * two leave that path: one reads bytes directly with the threaded-load flag, the other runs the
 * reference remap pass. KeepEveryID and Remap serve the latter.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace FieldTests;
using namespace fieldtest;

namespace
{
class TolerantReadTest : public ScriptFieldTest
{
};

// What an older build stored: its description and its bytes.
struct Stored
{
    TypeTree tree;
    std::vector<uint8_t> bytes;
};

// Description and bytes are taken from the same object without a change in between, because the
// tolerant read finds values in the bytes by walking the tree.
void Store(ScriptingObjectPtr object, Stored& stored)
{
    Describe(object, stored.tree);
    stored.bytes = Write(object);
}

TEST_F(TolerantReadTest, AVector3ReadsTheComponentsAVector4OrVector2Stored)
{
    Vector4Holder* four = New<Vector4Holder>();
    four->v = {1, 2, 3, 4};
    Stored asFour;
    Store(Script(four), asFour);
    Vector3Holder* target = New<Vector3Holder>();
    // The stored fourth component has no counterpart in the target and is passed over.
    ASSERT_TRUE(SafeRead(Script(target), asFour.tree, asFour.bytes));
    EXPECT_EQ(1.0f, target->v.x);
    EXPECT_EQ(3.0f, target->v.z);

    Vector2Holder* two = New<Vector2Holder>();
    two->v = {5, 6};
    Stored asTwo;
    Store(Script(two), asTwo);
    // The 9 marks z, which the two stored components cannot supply; x and y start at 0 and must
    // become 5 and 6.
    target->v = {0, 0, 9};
    ASSERT_TRUE(SafeRead(Script(target), asTwo.tree, asTwo.bytes));
    EXPECT_EQ(5.0f, target->v.x);
    EXPECT_EQ(6.0f, target->v.y);
    EXPECT_EQ(9.0f, target->v.z) << "a component the data lacks keeps its value";
}

TEST_F(TolerantReadTest, ABoolStoredAsIntGoesThroughTheConverterWhenThereIsOne)
{
    RegisterBasicConversions();
    FlagAsInt* stored = New<FlagAsInt>();
    stored->flag = 1;
    Stored asInt;
    Store(Script(stored), asInt);

    FlagHolder* target = New<FlagHolder>();
    ASSERT_TRUE(SafeRead(Script(target), asInt.tree, asInt.bytes));
    EXPECT_TRUE(target->flag);

    // The conversion table is shared by the whole process, so the converter is saved before it is
    // replaced with null. A bool field goes by the type name UInt8 here.
    const ConversionFunction converter = FindConverter("int", "UInt8");
    RegisterConversion("int", "UInt8", nullptr);
    FlagHolder* unconverted = New<FlagHolder>();
    const bool read = SafeRead(Script(unconverted), asInt.tree, asInt.bytes);
    // Restored before the assertion below: a failed ASSERT returns from the test at once and would
    // leave later tests without the converter.
    RegisterConversion("int", "UInt8", converter);
    ASSERT_TRUE(read);
    // Without a converter the read still succeeds, and the field keeps its initial false although
    // 1 was stored.
    EXPECT_FALSE(unconverted->flag);
}

TEST_F(TolerantReadTest, AListIsReplacedWhenTheStoredCountDiffersAndFilledInPlaceOtherwise)
{
    const struct
    {
        int32_t stored;
        bool sameArray;
    } cases[] = {{3, false}, {5, true}};
    for (const auto& c : cases)
    {
        ListHolder* source = New<ListHolder>();
        source->list = Tarvik::New<Tarvik::List<int32_t>>();
        for (int32_t i = 0; i < c.stored; ++i)
            source->list->Add(100 + i);
        Stored stored;
        Store(Script(source), stored);

        ListHolder* target = New<ListHolder>();
        target->list = Tarvik::New<Tarvik::List<int32_t>>();
        for (int32_t i = 0; i < 5; ++i)
            target->list->Add(i);
        // Taken before the read, so that comparing addresses afterwards tells a replaced array
        // from one filled in place.
        Tarvik::Array<int32_t>* items = target->list->Items();
        ASSERT_TRUE(SafeRead(Script(target), stored.tree, stored.bytes)) << c.stored;
        EXPECT_EQ(c.stored, target->list->Count());
        EXPECT_EQ(c.sameArray, items == target->list->Items()) << c.stored;
        // The last element is 102 for three stored and 104 for five. The target began with 0 to 4,
        // so an old value cannot pass for a stored one.
        EXPECT_EQ(100 + c.stored - 1, (*target->list)[c.stored - 1]);
    }
}

TEST_F(TolerantReadTest, ANullListAbsentFromTheDataBecomesAnEmptyList)
{
    Stored stored;
    Store(Script(New<Empty>()), stored);
    ListHolder* target = New<ListHolder>();
    ASSERT_TRUE(SafeRead(Script(target), stored.tree, stored.bytes));
    ASSERT_NE(nullptr, target->list);
    EXPECT_EQ(0, target->list->Count());
}

TEST_F(TolerantReadTest, EveryKindOfFieldSurvivesDescriptionAndTolerantRead)
{
    Everything* source = New<Everything>();
    source->speed = 4;
    source->title = Tarvik::String::New("tolerant");
    source->numbers = Tarvik::New<Tarvik::List<int32_t>>();
    source->numbers->Add(8);
    source->inner = {3, 0.5f};
    source->tint = {1, 2, 3, 4};
    source->matrix.m12 = 6;
    // One element, left null; only the length is checked after the read.
    source->leaves = Tarvik::Array<Leaf*>::New(1);
    Stored stored;
    Store(Script(source), stored);

    Everything* copy = New<Everything>();
    ASSERT_TRUE(SafeRead(Script(copy), stored.tree, stored.bytes));
    EXPECT_EQ(4.0f, copy->speed);
    EXPECT_EQ("tolerant", copy->title->ToUtf8());
    EXPECT_EQ(8, (*copy->numbers)[0]);
    EXPECT_EQ(3, copy->inner.a);
    EXPECT_EQ(4, copy->tint.a);
    EXPECT_EQ(6.0f, copy->matrix.m12);
    ASSERT_NE(nullptr, copy->leaves);
    EXPECT_EQ(1, copy->leaves->Length());
}

TEST_F(TolerantReadTest, AThreadedReadOfAnObjectNotInMemoryStoresNullWithoutLoading)
{
    // A reference stored as instance 987654 (file identifier, then path identifier), which no object has.
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t instanceID = 987654;
    std::memcpy(bytes.data(), &instanceID, 4);
    EngineReference* target = New<EngineReference>();
    // Set beforehand, so that null afterwards shows the read stored it.
    target->target = New<ZorvaEngine::Object>();
    ASSERT_TRUE(Read(Script(target), bytes, TransferThreadedLoad));
    EXPECT_EQ(nullptr, target->target);
    EXPECT_EQ(0, m_Log->Count("Recursive Serialization"));
}
// Hands every id back unchanged, so a remap with it alters no reference and only counts how many
// were visited.
class KeepEveryID : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID instanceID, TransferMetaFlags) override
    {
        ++calls;
        return instanceID;
    }
    int calls = 0;
};

void Remap(ScriptingObjectPtr object, GenerateIDFunctor& functor, bool writeBack,
           TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    ReferenceRemapTransfer remap(flags, functor, writeBack);
    TransferScriptingObject(remap, object, ScriptingObjectGetClass(object));
}

TEST_F(TolerantReadTest, TheRemapPassVisitsReferencesAndCallsBackAsItWrites)
{
    KeepEveryID functor;
    EngineReference* reference = New<EngineReference>();
    Remap(Script(reference), functor, false);
    // The reference is null, yet it is still visited once.
    EXPECT_EQ(1, functor.calls);

    Callbacks* callbacks = New<Callbacks>();
    // Without write-back nothing is stored into the object, so only the callback before
    // serialization runs. SetUp has reset both counters to 0.
    Remap(Script(callbacks), functor, false);
    EXPECT_EQ(1, Callbacks::s_Before);
    EXPECT_EQ(0, Callbacks::s_After);
    Remap(Script(callbacks), functor, true);
    EXPECT_EQ(2, Callbacks::s_Before);
    EXPECT_EQ(1, Callbacks::s_After);
    Remap(Script(callbacks), functor, true, TransferNoSerializationCallbacks);
    EXPECT_EQ(2, Callbacks::s_Before);
    EXPECT_EQ(2, Callbacks::s_After) << "only OnBeforeSerialize is suppressed in this pass";

    // Lists hold no engine references: they get no command in this pass and stay null.
    ListHolder* list = New<ListHolder>();
    // Unlike the tolerant read, which turns a null list into an empty one, this pass must leave it
    // alone even when writing back.
    Remap(Script(list), functor, true);
    EXPECT_EQ(nullptr, list->list);
}
} // namespace
