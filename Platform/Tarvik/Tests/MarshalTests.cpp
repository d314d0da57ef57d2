// Script structures and delegates crossing into native layouts and back, and value-type methods reached
// through boxed values.
#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Marshal.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace Tarvik;

namespace MarshalSamples
{
// The registrations below all name this one image, so the sample types share a home separate from
// the runtime's own classes.
constexpr const char* kMarshalImage = "MarshalSamples.dll";

using Measure = Func<int32_t, int32_t>;

// Booleans widen to 32 bits and move the fields after them; the string and the delegate become words.
struct Record
{
    // In script form the two booleans take a byte each, so code lies at offset 2 and name at 8.
    // Natively code moves to 8 and name to 16.
    TARVIK_STRUCT(Record)
    bool enabled;
    bool visible;
    int16_t code;
    String* name;
    Measure* measure;
    double weight;
};

// Sixteen floats: the native layout is the value's bytes.
struct Plain64
{
    // Sixteen floats make 64 bytes with no padding between them, which lets the test compare both
    // forms with memcmp.
    TARVIK_STRUCT(Plain64)
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
};
// Converted by the threads of one test only, so that its layout is made there.
struct Fresh
{
    // Natively the flag widens to four bytes and value follows at offset 4, so one Fresh fills
    // exactly two int32_t words. Converting it in another test too could make the layout before
    // the threads start.
    TARVIK_STRUCT(Fresh)
    bool flag;
    int32_t value;
};

// A plain nested structure is copied; one that needs conversion is converted in place.
struct Pair
{
    TARVIK_STRUCT(Pair)
    int32_t left;
    int32_t right;
};
struct MarshalNested
{
    // Native offsets are 0 for pair, 8 for record and 48 for tail, because the nested record takes
    // its 40 converted bytes, not its script size.
    TARVIK_STRUCT(MarshalNested)
    Pair pair;
    Record record;
    int8_t tail;
};

// A class with sequential fields: the array field and an object field.
class Series final : public Object
{
    TARVIK_CLASS(Series, Object)

public:
    int32_t count = 0;
    Array<int32_t>* values = nullptr;
    // Declared as plain Object, this field crosses as a handle. A field of a more specific class,
    // such as the holder in WithReference, is refused.
    Object* owner = nullptr;
};

class Holder final : public Object
{
    TARVIK_CLASS(Holder, Object)
};
// A field of a class type cannot convert; nor can a structure that holds such a structure.
struct WithReference
{
    TARVIK_STRUCT(WithReference)
    int32_t id;
    // The refusal depends on the declared type, not on the value: a null holder raises just as a
    // set one does.
    Holder* holder;
};
struct WithBadNested
{
    TARVIK_STRUCT(WithBadNested)
    int32_t id;
    // The outer type fails through this field, and the message then names 'inner' and the outer
    // type, not the 'holder' field underneath.
    WithReference inner;
};

struct MarshalCounter
{
    TARVIK_STRUCT(MarshalCounter)
    int32_t value;
    // Changing the value in place lets a test tell whether a call through a box reached the boxed
    // bytes or a temporary copy.
    void Add(int32_t amount) { value += amount; }
    int32_t Get() const { return value; }
};

// A named delegate type taking a string and answering a boolean.
using TextTestBase = Func<bool, String*>;
class TextTest final : public TextTestBase
{
    // A class of its own lets the test check that the delegate made from a pointer has the
    // requested class, not merely the Func it derives from.
    TARVIK_CLASS(TextTest, TextTestBase)
};
} // namespace MarshalSamples

using namespace MarshalSamples;

TARVIK_REGISTER(MarshalSamples::Record, MarshalSamples::kMarshalImage, "MarshalSamples", "Record")
{
    r.Field("enabled", &Record::enabled);
    r.Field("visible", &Record::visible);
    r.Field("code", &Record::code);
    r.Field("name", &Record::name);
    r.Field("measure", &Record::measure);
    r.Field("weight", &Record::weight);
}
TARVIK_REGISTER(MarshalSamples::Plain64, MarshalSamples::kMarshalImage, "MarshalSamples", "Plain64")
{
    // Member pointers and names form two parallel tables, so entry i of one must describe entry i
    // of the other. Both run with the first digit changing fastest: m00, m10, m20, m30, then m01.
    float Plain64::*const fields[] = {&Plain64::m00, &Plain64::m10, &Plain64::m20, &Plain64::m30,
                                      &Plain64::m01, &Plain64::m11, &Plain64::m21, &Plain64::m31,
                                      &Plain64::m02, &Plain64::m12, &Plain64::m22, &Plain64::m32,
                                      &Plain64::m03, &Plain64::m13, &Plain64::m23, &Plain64::m33};
    static const char* const names[] = {"m00", "m10", "m20", "m30", "m01", "m11", "m21", "m31",
                                        "m02", "m12", "m22", "m32", "m03", "m13", "m23", "m33"};
    for (int i = 0; i < 16; ++i)
        r.Field(names[i], fields[i]);
}
TARVIK_REGISTER(MarshalSamples::Fresh, MarshalSamples::kMarshalImage, "MarshalSamples", "Fresh")
{
    r.Field("flag", &Fresh::flag);
    r.Field("value", &Fresh::value);
}
TARVIK_REGISTER(MarshalSamples::Pair, MarshalSamples::kMarshalImage, "MarshalSamples", "Pair")
{
    r.Field("left", &Pair::left);
    r.Field("right", &Pair::right);
}
// The registered name is "Nested", shorter than the C++ name; look-ups and messages by name would
// use the registered one.
TARVIK_REGISTER(MarshalSamples::MarshalNested, MarshalSamples::kMarshalImage, "MarshalSamples", "Nested")
{
    r.Field("pair", &MarshalNested::pair);
    r.Field("record", &MarshalNested::record);
    r.Field("tail", &MarshalNested::tail);
}
TARVIK_REGISTER(MarshalSamples::Series, MarshalSamples::kMarshalImage, "MarshalSamples", "Series")
{
    r.Field("count", &Series::count);
    r.Field("values", &Series::values);
    r.Field("owner", &Series::owner);
}
TARVIK_REGISTER(MarshalSamples::Holder, MarshalSamples::kMarshalImage, "MarshalSamples", "Holder") {}
TARVIK_REGISTER(MarshalSamples::WithReference, MarshalSamples::kMarshalImage, "MarshalSamples", "WithReference")
{
    r.Field("id", &WithReference::id);
    // This string and the registered type name appear word for word in the error message the tests
    // expect, so renaming either means changing that text too.
    r.Field("holder", &WithReference::holder);
}
TARVIK_REGISTER(MarshalSamples::WithBadNested, MarshalSamples::kMarshalImage, "MarshalSamples", "WithBadNested")
{
    r.Field("id", &WithBadNested::id);
    r.Field("inner", &WithBadNested::inner);
}
TARVIK_REGISTER(MarshalSamples::MarshalCounter, MarshalSamples::kMarshalImage, "MarshalSamples", "Counter")
{
    r.Field("value", &MarshalCounter::value);
    // The boxed-value test finds these methods by registered name and parameter count: "Add" with
    // 1 and "Get" with 0.
    r.Method("Add", &MarshalCounter::Add);
    r.Method("Get", &MarshalCounter::Get);
}
TARVIK_REGISTER(MarshalSamples::TextTest, MarshalSamples::kMarshalImage, "MarshalSamples", "TextTest") {}

namespace
{
// The native form of Record.
struct NativeRecord
{
    // Each script boolean is a full 32-bit word here, so a native value such as 2 can be
    // represented and tested.
    int32_t enabled;
    int32_t visible;
    int16_t code;
    char* name;
    void* measure;
    double weight;
};
// The two words and the int16_t end at byte 10, and the pointer's alignment moves name to 16.
// Three more 8-byte fields end the structure at 40. The tests read converted bytes through this
// type, so a different layout would make them look in the wrong places.
static_assert(offsetof(NativeRecord, name) == 16 && sizeof(NativeRecord) == 40);

// The native form of Series, holding its declared fields alone; the object header of the class
// does not cross.
struct NativeSamples
{
    int32_t count;
    int32_t* values;
    void* owner;
};

// A buffer of bytes of one value, with room past the largest native layout here (64 bytes).
struct Buffer
{
    // The 8-byte alignment matches the pointers and the double in NativeRecord, which As lays over
    // these bytes.
    alignas(8) unsigned char bytes[72];
    // A known non-zero fill tells a word that was set to null from one that was never written, and
    // makes a write past the end of a value visible.
    Buffer() { std::memset(bytes, 0xCD, sizeof(bytes)); }
    // This is a view of the bytes, not a copy: a reference taken once shows whatever later
    // conversions or cleanups leave there. T has to fit in the 72 bytes.
    template <class T> T& As() { return *reinterpret_cast<T*>(bytes); }
};

// An ordinary function with an address of its own, so a delegate made from it can cross as that
// address and come back callable.
int32_t Triple(int32_t v)
{
    return 3 * v;
}

// What a raising call raised: class name and message; empty when it raised nothing.
std::pair<std::string, std::string> MarshalRaised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ThrownException& e)
    {
        // Both texts are copied into std::string, so the result does not depend on the exception
        // object staying alive.
        return {e.Get()->GetClass()->Name(), e.Get()->GetMessage()->ToUtf8()};
    }
    // The empty pair makes a comparison with an expected class name fail when the call raised
    // nothing.
    return {};
}

// The native function behind the string delegate: the bytes it was given, and where they lay.
std::string g_seenText;
// Kept for comparison and for the sanitizer query only. The text it points to is freed after the
// call, so it must not be read later.
const char* g_seenAddress = nullptr;
// What the next native call answers; a test sets it before invoking the delegate.
int32_t g_answer = 0;
extern "C" int32_t NativeTextTest(const char* text)
{
    // Null needs its own text because assigning a null pointer to a std::string is undefined. The
    // marker also tells null from an empty string.
    g_seenText = text == nullptr ? "<null>" : text;
    g_seenAddress = text;
    return g_answer;
}

class MarshalTest : public testing::Test
{
protected:
    // The test thread is attached before any body allocates script objects. Threads started by a
    // test attach themselves.
    void SetUp() override { ThreadAttach(nullptr); }
};
} // namespace

TEST_F(MarshalTest, FieldsTakeTheirNativeFormsAndComeBack)
{
    Measure* measure = Measure::Create(&Triple);
    // The name takes six UTF-8 bytes for four characters, so a conversion that cut characters to
    // single bytes would be noticed.
    Record record{true, false, -7, String::New("gr\xC3\xBC\xC3\x9F"), measure, 2.5};
    Buffer buffer;
    // The last argument is false because the buffer holds only filler: releasing old fields would
    // treat 0xCD bytes as a string pointer.
    Marshal::StructureToPtr(record, buffer.bytes, false);
    NativeRecord& native = buffer.As<NativeRecord>();
    EXPECT_EQ(1, native.enabled);
    EXPECT_EQ(0, native.visible);
    EXPECT_EQ(-7, native.code);
    ASSERT_NE(nullptr, native.name);
    EXPECT_STREQ("gr\xC3\xBC\xC3\x9F", native.name);
    EXPECT_EQ(reinterpret_cast<void*>(&Triple), native.measure);
    EXPECT_EQ(2.5, native.weight);

    Record back{};
    Marshal::PtrToStructure(buffer.bytes, back);
    EXPECT_TRUE(back.enabled);
    EXPECT_FALSE(back.visible);
    EXPECT_EQ(-7, back.code);
    EXPECT_EQ("gr\xC3\xBC\xC3\x9F", back.name->ToUtf8());
    ASSERT_NE(nullptr, back.measure);
    EXPECT_NE(measure, back.measure) << "a new delegate of the declared type wraps the pointer";
    EXPECT_EQ(Measure::StaticClass(), back.measure->GetClass());
    // 3 * 4 = 12 shows that the new delegate really calls Triple through the pointer read from the
    // buffer.
    EXPECT_EQ(12, back.measure->Invoke(4));
    EXPECT_EQ(2.5, back.weight);

    // Cleanup comes after the reading back, since it frees the native string. The checks below
    // read the same buffer through native.
    Marshal::DestroyStructure<Record>(buffer.bytes);
    EXPECT_EQ(nullptr, native.name) << "cleanup frees the copy and clears the word";
    EXPECT_EQ(reinterpret_cast<void*>(&Triple), native.measure) << "a function pointer is not owned";
}

TEST_F(MarshalTest, EdgeCasesOfTheFieldRules)
{
    // Each case builds its own values inside run, so nothing carries over from one to the next.
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a null string goes out as null, comes back null, and cleanup leaves the null word",
         []
         {
             Record record{};
             Buffer buffer;
             Marshal::StructureToPtr(record, buffer.bytes, false);
             EXPECT_EQ(nullptr, buffer.As<NativeRecord>().name);
             EXPECT_EQ(nullptr, buffer.As<NativeRecord>().measure);
             Record back{};
             // Starting from a non-null string proves that the null word is written into the
             // script field, not skipped. Arrays behave differently, as a later case shows.
             back.name = String::New("stale");
             Marshal::PtrToStructure(buffer.bytes, back);
             EXPECT_EQ(nullptr, back.name);
             EXPECT_EQ(nullptr, back.measure);
             Marshal::DestroyStructure<Record>(buffer.bytes);
             EXPECT_EQ(nullptr, buffer.As<NativeRecord>().name);
         }},
        {"a native boolean word of 2 reads true; true goes out as exactly 1",
         []
         {
             Buffer buffer;
             NativeRecord native{2, 0, 0, nullptr, nullptr, 0.0};
             std::memcpy(buffer.bytes, &native, sizeof(native));
             Record back{};
             Marshal::PtrToStructure(buffer.bytes, back);
             EXPECT_TRUE(back.enabled);
             // The stored byte is inspected directly, because a plain truth test could not tell a
             // normalised 1 from a copied 2.
             EXPECT_EQ(1, *reinterpret_cast<const uint8_t*>(&back.enabled));
             uint8_t two = 2; // a script boolean byte other than 1 still goes out as 1
             // Assigning 2 to a bool would convert it to 1 first; copying the byte is the way to
             // get the odd value in.
             std::memcpy(&back.visible, &two, 1);
             Marshal::StructureToPtr(back, buffer.bytes, false);
             EXPECT_EQ(1, buffer.As<NativeRecord>().enabled);
             EXPECT_EQ(1, buffer.As<NativeRecord>().visible);
         }},
        {"an array field null in the script value comes back as one element from a non-null buffer",
         []
         {
             int32_t nativeValues[] = {41, 42, 43};
             // The count of 3 is an ordinary field to the conversion and does not set the array's
             // length: one element, 41, arrives.
             NativeSamples native{3, nativeValues, nullptr};
             Series* samples = New<Series>();
             Marshal::PtrToStructure(&native, samples);
             EXPECT_EQ(3, samples->count);
             ASSERT_NE(nullptr, samples->values);
             ASSERT_EQ(1, samples->values->Length());
             EXPECT_EQ(41, (*samples->values)[0]);
         }},
        {"an existing array takes as many elements as it holds",
         []
         {
             int32_t nativeValues[] = {7, 8, 9};
             NativeSamples native{3, nativeValues, nullptr};
             Series* samples = New<Series>();
             // With room for two elements, 7 and 8 are taken and 9 is left behind. The script
             // array's length is the limit, so the native buffer must hold at least that many.
             samples->values = Array<int32_t>::New(2);
             Array<int32_t>* kept = samples->values;
             Marshal::PtrToStructure(&native, samples);
             // The array is filled in place and not replaced, so other references to it see the
             // new elements.
             EXPECT_EQ(kept, samples->values);
             EXPECT_EQ(7, (*kept)[0]);
             EXPECT_EQ(8, (*kept)[1]);
         }},
        {"a null native array pointer leaves the script array, or its absence, as it was",
         []
         {
             NativeSamples native{5, nullptr, nullptr};
             Series* samples = New<Series>();
             samples->values = Array<int32_t>::New(2);
             (*samples->values)[0] = 11;
             Array<int32_t>* kept = samples->values;
             Marshal::PtrToStructure(&native, samples);
             EXPECT_EQ(kept, samples->values);
             EXPECT_EQ(11, (*kept)[0]);
             // The same null pointer with no script array: none is created, while the plain count
             // field still converts.
             Series* without = New<Series>();
             Marshal::PtrToStructure(&native, without);
             EXPECT_EQ(nullptr, without->values);
             EXPECT_EQ(5, without->count);
         }},
        {"an array goes out as a copy in a buffer that cleanup frees",
         []
         {
             Series* samples = New<Series>();
             // The marked element is the last of three, so copying fewer than the whole array
             // would be caught.
             samples->values = Array<int32_t>::New(3);
             (*samples->values)[2] = 99;
             NativeSamples native{};
             Marshal::StructureToPtr(samples, &native, false);
             ASSERT_NE(nullptr, native.values);
             EXPECT_NE(samples->values->Items(), native.values);
             EXPECT_EQ(99, native.values[2]);
             // A class type is named here through its system type, as the native block itself does
             // not say what it holds.
             Marshal::DestroyStructure(&native, Series::StaticClass()->GetSystemType());
             EXPECT_EQ(nullptr, native.values);
         }},
    };
    for (const Case& c : cases)
    {
        // Puts the case's name into each failure message, since the checks sit in separate
        // closures.
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST_F(MarshalTest, NestedStructuresConvertInPlaceAndFollowingFieldsMove)
{
    MarshalNested value{};
    value.pair = Pair{1, 2};
    value.record.enabled = true;
    value.record.name = String::New("inner");
    value.tail = -3;
    Buffer buffer;
    Marshal::StructureToPtr(value, buffer.bytes, false);
    // The pair (8 bytes), then the record at its 8-byte alignment (40 bytes), then the tail.
    EXPECT_EQ(1, buffer.As<int32_t>());
    // This points into the buffer, so it keeps showing the current record after the second
    // conversion and after the cleanup.
    const auto* record = reinterpret_cast<const NativeRecord*>(buffer.bytes + 8);
    EXPECT_EQ(1, record->enabled);
    EXPECT_STREQ("inner", record->name);
    // The tail follows at 8 + 40 = 48. Reading it as a signed byte turns 0xFD back into -3.
    EXPECT_EQ(-3, static_cast<int8_t>(buffer.bytes[48]));

    MarshalNested back{};
    Marshal::PtrToStructure(buffer.bytes, back);
    EXPECT_EQ(2, back.pair.right);
    EXPECT_EQ("inner", back.record.name->ToUtf8());
    EXPECT_EQ(-3, back.tail);

    // deleteOld frees the earlier copy before the new one is made.
    value.record.name = String::New("second");
    // The buffer now owns the copy of "inner", so this time the last argument is true; with false
    // that copy would be overwritten and lost.
    Marshal::StructureToPtr(value, buffer.bytes, true);
    EXPECT_STREQ("second", record->name);
    Marshal::DestroyStructure<MarshalNested>(buffer.bytes);
    EXPECT_EQ(nullptr, record->name);
}

TEST_F(MarshalTest, AllPlainStructuresCrossAsTheirBytes)
{
    Plain64 plain{};
    // The first and the last field are set, so both ends of the 64 bytes take part in the
    // comparison.
    plain.m00 = 1.5f;
    plain.m33 = -7.25f;
    Buffer buffer;
    Marshal::StructureToPtr(plain, buffer.bytes, false);
    EXPECT_EQ(0, std::memcmp(buffer.bytes, &plain, sizeof(plain)));
    EXPECT_EQ(0xCD, buffer.bytes[sizeof(Plain64)]) << "nothing past the value is written";
    Plain64 back{};
    Marshal::PtrToStructure(buffer.bytes, back);
    EXPECT_EQ(0, std::memcmp(&back, &plain, sizeof(plain)));
}

TEST_F(MarshalTest, TypesWithAFieldThatCannotConvertRaiseInBothDirectionsAndTouchNothing)
{
    const std::string reference =
        "Cannot marshal field 'holder' of type 'WithReference': Reference type field marshaling is not supported.";
    // The nested message stops after the type's name, whereas the direct one goes on to give a
    // reason.
    const std::string nested = "Cannot marshal field 'inner' of type 'WithBadNested'.";
    struct Case
    {
        const char* name;
        std::function<void(Buffer&)> run;
        std::string message;
    };
    const Case cases[] = {
        {"to native, reference field null",
         [](Buffer& b) {
             Marshal::StructureToPtr(WithReference{5, nullptr}, b.bytes, false);
         },
         reference},
        {"to native, reference field set",
         [](Buffer& b) {
             // Asking for old fields to be released over filler bytes shows that the type is
             // refused before the buffer is read as pointers.
             Marshal::StructureToPtr(WithReference{5, New<Holder>()}, b.bytes, true);
         },
         reference},
        {"from native",
         [](Buffer& b)
         {
             // The 9 differs from anything the filler would give, so a partial conversion of id
             // would show.
             WithReference value{9, nullptr};
             Marshal::PtrToStructure(b.bytes, value);
             EXPECT_EQ(9, value.id) << "the script value is untouched";
         },
         reference},
        {"from native, boxed",
         [](Buffer& b) { Marshal::PtrToStructure(b.bytes, WithReference::StaticClass()->GetSystemType()); }, reference},
        {"nested, to native", [](Buffer& b) { Marshal::StructureToPtr(Box(WithBadNested{}), b.bytes, false); }, nested},
        {"nested, from native",
         [](Buffer& b)
         {
             WithBadNested value{3, {}};
             Marshal::PtrToStructure(b.bytes, value);
         },
         nested},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Buffer buffer;
        // A second buffer with the same filler serves as the picture of one that nothing has
        // written to.
        Buffer untouched;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        EXPECT_EQ((std::pair<std::string, std::string>{"MarshalDirectiveException", c.message}),
                  MarshalRaised([&] { c.run(buffer); }));
        EXPECT_EQ(0, std::memcmp(buffer.bytes, untouched.bytes, sizeof(buffer.bytes)));
    }
    // Cleanup of such a type does nothing.
    Buffer buffer;
    Marshal::DestroyStructure<WithReference>(buffer.bytes);
    EXPECT_EQ(0xCD, buffer.bytes[0]);
}

TEST_F(MarshalTest, ObjectFieldsCrossAsCountedHandlesOfTheObject)
{
    Series* samples = New<Series>();
    Holder* owner = New<Holder>();
    samples->owner = owner;
    NativeSamples first{};
    NativeSamples second{};
    Marshal::StructureToPtr(samples, &first, false);
    Marshal::StructureToPtr(samples, &second, false);
    ASSERT_NE(nullptr, first.owner);
    // Both native blocks hold the same handle with one reference each, so each block needs its own
    // cleanup.
    EXPECT_EQ(first.owner, second.owner) << "one handle per object, one more reference each time";

    Series* back = New<Series>();
    Marshal::PtrToStructure(&first, back);
    EXPECT_EQ(owner, back->owner);
    // This gives up one of the two references and clears only the first block's word.
    Marshal::DestroyStructure(&first, Series::StaticClass()->GetSystemType());
    EXPECT_EQ(nullptr, first.owner);
    Marshal::PtrToStructure(&second, back); // the second reference keeps the handle
    EXPECT_EQ(owner, back->owner);
    Marshal::DestroyStructure(&second, Series::StaticClass()->GetSystemType());

    // The address of a local integer is not a handle the runtime gave out, and reading it back as
    // an object raises.
    int32_t foreign = 0;
    NativeSamples unknown{0, nullptr, &foreign};
    EXPECT_EQ("NotSupportedException", MarshalRaised([&] { Marshal::PtrToStructure(&unknown, back); }).first);
}

TEST_F(MarshalTest, AFailingRuntimeConversionGivesBackWhatTheFieldsBeforeItAllocated)
{
    Holder* target = New<Holder>();
    Record record{};
    record.name = String::New("copied first");
    // The lambda captures target, so it carries state that a bare function pointer could not.
    record.measure = Measure::FromLambda([target](int32_t v) { return v + (target != nullptr ? 1 : 0); });
    Buffer buffer;
    auto raised = MarshalRaised([&] { Marshal::StructureToPtr(record, buffer.bytes, false); });
    EXPECT_EQ("ArgumentException", raised.first) << "a closure has no function pointer";
    // The filler was not null, so a null word here means the string was written and then released
    // when the measure field raised.
    EXPECT_EQ(nullptr, buffer.As<NativeRecord>().name) << "the string copy was freed (the leak check sees it)";
}

TEST_F(MarshalTest, ADelegateOfANativeFunctionPassesUtf8CopiesAndConvertsTheResult)
{
    auto* test = Marshal::GetDelegateForFunctionPointer<TextTest>(reinterpret_cast<void*>(&NativeTextTest));
    ASSERT_NE(nullptr, test);
    EXPECT_EQ(TextTest::StaticClass(), test->GetClass());
    // Going from pointer to delegate and back yields the original address, not that of some
    // wrapper.
    EXPECT_EQ(reinterpret_cast<void*>(&NativeTextTest), Marshal::GetFunctionPointerForDelegate(test));

    // Any non-zero native answer has to read as true, so 2 is tried instead of 1.
    g_answer = 2;
    EXPECT_TRUE(test->Invoke(String::New("na\xC3\xAFve \xF0\x9F\x99\x82")));
    EXPECT_EQ("na\xC3\xAFve \xF0\x9F\x99\x82", g_seenText);
#if defined(__SANITIZE_ADDRESS__)
    // Asks the sanitizer about the address without reading through it, as the memory is no longer
    // owned.
    EXPECT_TRUE(__asan_address_is_poisoned(g_seenAddress)) << "the copy is freed after the call";
#endif
    g_answer = 0;
    EXPECT_FALSE(test->Invoke(String::New("x")));
    EXPECT_FALSE(test->Invoke(nullptr));
    EXPECT_EQ("<null>", g_seenText);
    EXPECT_EQ(nullptr, g_seenAddress);

    // Both conversions refuse what they cannot do.
    EXPECT_EQ("ArgumentNullException", MarshalRaised([] { Marshal::GetFunctionPointerForDelegate(nullptr); }).first);
    // Even a lambda that captures nothing is refused: what counts is that the delegate was made
    // from a lambda, not what it holds.
    EXPECT_EQ("ArgumentException",
              MarshalRaised([] { Marshal::GetFunctionPointerForDelegate(Action<>::FromLambda([] {})); }).first);
    EXPECT_EQ("ArgumentException",
              MarshalRaised(
                  [] {
                      // Holder is not a delegate class, so a valid pointer does not help.
                      Marshal::GetDelegateForFunctionPointer(reinterpret_cast<void*>(&Triple),
                                                             Holder::StaticClass()->GetSystemType());
                  })
                  .first);
    // Here the class is a delegate, but its Object* result has no native form the conversion
    // accepts, hence a different exception.
    EXPECT_EQ("MarshalDirectiveException",
              MarshalRaised(
                  []
                  { Marshal::GetDelegateForFunctionPointer<Func<Object*, int32_t>>(reinterpret_cast<void*>(&Triple)); })
                  .first);
}

TEST_F(MarshalTest, ThreadsConvertingATypeForTheFirstTimeShareOneLayout)
{
    std::vector<std::thread> threads;
    // Two words per thread, sized before the threads start, so the addresses handed out stay valid
    // and no two threads write the same element.
    std::vector<int32_t> words(8 * 2);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t, &words]
            {
                // Attachment belongs to a thread, so SetUp's call does not cover these; each
                // attaches before converting and detaches when done.
                ThreadAttach(nullptr);
                Marshal::StructureToPtr(Fresh{true, t}, &words[static_cast<std::size_t>(t) * 2], false);
                ThreadDetach();
            });
    // Joining first means the words are complete and no longer being written when they are
    // checked.
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 8; ++t)
    {
        // Thread 3, for example, leaves 1 in word 6 and 3 in word 7.
        EXPECT_EQ(1, words[static_cast<std::size_t>(t) * 2]);
        EXPECT_EQ(t, words[static_cast<std::size_t>(t) * 2 + 1]);
    }
}

TEST_F(MarshalTest, AValueTypeMethodReachedThroughItsBoxWorksOnTheBoxedCopy)
{
    Object* boxed = Box(MarshalCounter{10});
    const Method* add = MarshalCounter::StaticClass()->FindMethod("Add", 1);
    const Method* get = MarshalCounter::StaticClass()->FindMethod("Get", 0);
    int32_t amount = 5;
    // Arguments travel as an array of pointers to their values, so an int32_t is passed by its
    // address.
    void* args[] = {&amount};
    Exception* error = nullptr;
    InvokeOnObject(add, boxed, args, &error);
    ASSERT_EQ(nullptr, error);
    EXPECT_EQ(15, Unbox<MarshalCounter>(boxed).value) << "the write landed in the box";
    // The int32_t result comes back boxed and has to be unboxed before comparing.
    Object* read = InvokeOnObject(get, boxed, nullptr, &error);
    EXPECT_EQ(15, Unbox<int32_t>(read)) << "the same field values as the unboxed call";

    // A box of another value type is rejected, although its 4-byte value has the same size as the
    // counter's.
    InvokeOnObject(add, Box<int32_t>(3), args, &error);
    ASSERT_NE(nullptr, error);
    EXPECT_STREQ("InvalidCastException", error->GetClass()->Name());
    InvokeOnObject(add, nullptr, args, &error);
    ASSERT_NE(nullptr, error);
    // The class name identifies this second exception, because error already held the earlier one
    // before the call.
    EXPECT_STREQ("NullReferenceException", error->GetClass()->Name());
}
