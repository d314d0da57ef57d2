// Script objects through the JSON passes and the script JSON utility. The script classes of the script-field
// tests are reused; the few added here join their assembly.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.cpp"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/JSONSerialize/JsonUtility.h"

#include "Tarvik/Exception.h"

#include <cmath>
#include <string>

namespace JsonTests
{
// Holds one field for each scalar kind the JSON passes treat differently, plus one small struct.
// The registration lists the fields in the same order as the text expected in
// ScalarFieldsRoundTrip, so a field added or moved here changes that literal too.
class Scalars : public Tarvik::Object
{
    TARVIK_CLASS(Scalars, Tarvik::Object)
public:
    int32_t i = 0;
    uint8_t b = 0;
    bool flag = false;
    float f = 0;
    double d = 0;
    int64_t big = 0;
    Tarvik::String* s = nullptr;
    ZorvaEngine::Vector3 v{};
};

// The first four members are references that start as null, while inner is embedded by value and
// can't be null. That contrast lets the tests tell "written with defaults" from "created by
// reading".
class Containers : public Tarvik::Object
{
    TARVIK_CLASS(Containers, Tarvik::Object)
public:
    Tarvik::Array<int32_t>* ints = nullptr;
    Tarvik::Array<FieldTests::Leaf*>* leaves = nullptr;
    Tarvik::Array<Tarvik::String*>* names = nullptr;
    FieldTests::Leaf* leaf = nullptr;
    FieldTests::Inner inner{};
};

// Has no fields because it is only used as a refused target: the Abstract flag in its registration
// is what makes FromJson raise an ArgumentException that names JsonAbstract.
class Abstract : public Tarvik::Object
{
    TARVIK_CLASS(Abstract, Tarvik::Object)
};
} // namespace JsonTests

// The strings given here are the JSON member keys. They, and not the C++ identifiers, have to
// match the literals in the tests.
TARVIK_REGISTER(JsonTests::Scalars, FieldTests::kImage, "Tests", "JsonScalars")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("i", &JsonTests::Scalars::i);
    r.Field("b", &JsonTests::Scalars::b);
    r.Field("flag", &JsonTests::Scalars::flag);
    r.Field("f", &JsonTests::Scalars::f);
    r.Field("d", &JsonTests::Scalars::d);
    r.Field("big", &JsonTests::Scalars::big);
    r.Field("s", &JsonTests::Scalars::s);
    r.Field("v", &JsonTests::Scalars::v);
}
TARVIK_REGISTER(JsonTests::Containers, FieldTests::kImage, "Tests", "JsonContainers")
{
    r.Field("ints", &JsonTests::Containers::ints);
    r.Field("leaves", &JsonTests::Containers::leaves);
    r.Field("names", &JsonTests::Containers::names);
    r.Field("leaf", &JsonTests::Containers::leaf);
    r.Field("inner", &JsonTests::Containers::inner);
}
TARVIK_REGISTER(JsonTests::Abstract, FieldTests::kImage, "Tests", "JsonAbstract")
{
    r.Flags(Tarvik::TypeAttributes::Serializable | Tarvik::TypeAttributes::Abstract);
}

namespace
{
using namespace fieldtest;
using namespace FieldTests;
using JsonTests::Containers;
using JsonTests::Scalars;

// Wraps the two ways into JSONUtility::JSONToObject: Overwrite passes an existing object and no
// class, FromJson passes a class and no object. Raised serves the calls that throw script
// exceptions instead of filling an error pointer.
class JSONScriptObjectTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        ScriptFieldTest::SetUp();
        CreateJSONTraitsTables();
        RegisterAllInternalCalls();
    }

    // Copies the characters into a std::string, so the text stays valid after the utility's own
    // result is gone.
    static std::string ToJson(ScriptingObjectPtr object, bool pretty = false)
    {
        return JSONUtility::ObjectToJSON(object, pretty).c_str();
    }
    // Reads text into object; the error's message, or "" without one.
    static std::string Overwrite(ScriptingObjectPtr object, const char* text)
    {
        // Also checks the contract on each call: with an error the returned object must be null,
        // without one it must be the very object passed in. An empty return therefore means that
        // the read succeeded in place.
        ScriptingExceptionPtr error = nullptr;
        ScriptingObjectPtr result = JSONUtility::JSONToObject(text, object, nullptr, error);
        if (error != nullptr)
        {
            EXPECT_EQ(nullptr, result);
            return reinterpret_cast<Tarvik::Exception*>(error)->GetMessage()->ToUtf8();
        }
        EXPECT_EQ(object, result);
        return "";
    }
    // The error check is an EXPECT, which records a failure and goes on, so a null result can
    // still reach the caller. Tests put an ASSERT_NE on it before they dereference it.
    template <class T> static T* FromJson(const char* text)
    {
        ScriptingExceptionPtr error = nullptr;
        ScriptingObjectPtr result = JSONUtility::JSONToObject(text, nullptr, K<T>(), error);
        EXPECT_EQ(nullptr, error);
        return reinterpret_cast<T*>(reinterpret_cast<Tarvik::Object*>(result));
    }
    // The script exception an action raised: its class and message.
    template <class F> static std::pair<Tarvik::Class*, std::string> Raised(F&& action)
    {
        // Only Tarvik::ThrownException is turned into a result; another exception type leaves the
        // helper and fails the test. A null class in the pair means that the action finished
        // without raising.
        try
        {
            action();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return {e.Get()->GetClass(), e.Get()->GetMessage()->ToUtf8()};
        }
        return {nullptr, ""};
    }
    // Null becomes "(null)" so that a comparison with "" passes for a real, empty string only.
    static std::string Utf8(Tarvik::String* s) { return s != nullptr ? s->ToUtf8() : "(null)"; }
};

TEST_F(JSONScriptObjectTest, ScalarFieldsRoundTrip)
{
    Scalars* scalars = New<Scalars>();
    scalars->i = -3;
    scalars->b = 200;
    scalars->flag = true;
    scalars->f = 0.1f;
    scalars->d = 0.25;
    // Needs more than 32 bits, so a path that narrows the value to an int would show up in both
    // the text and the value read back.
    scalars->big = 5000000000ll;
    scalars->s = Tarvik::String::New("h\xC3\xA9");
    scalars->v = ZorvaEngine::Vector3{1, 2, 3};
    const std::string text = ToJson(Script(scalars));
    // The float is widened to double before it is printed, hence 0.10000000149011612 for 0.1f,
    // while 0.25 is exact and stays short. Whole floats keep a ".0", and the two UTF-8 bytes of
    // the accented letter are written as they are, not as an escape.
    EXPECT_EQ("{\"i\":-3,\"b\":200,\"flag\":true,\"f\":0.10000000149011612,\"d\":0.25,\"big\":5000000000,"
              "\"s\":\"h\xC3\xA9\",\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0}}",
              text);

    Scalars* back = FromJson<Scalars>(text.c_str());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(-3, back->i);
    EXPECT_EQ(200, back->b);
    EXPECT_TRUE(back->flag);
    // Exact comparison is intended: the long decimal form carries enough digits to give back the
    // same float.
    EXPECT_EQ(0.1f, back->f);
    EXPECT_EQ(5000000000ll, back->big);
    EXPECT_EQ("h\xC3\xA9", Utf8(back->s));
    EXPECT_EQ(2.0f, back->v.y);

    // Partial text over an existing object: the rest stays; booleans accept text and numbers.
    EXPECT_EQ("", Overwrite(Script(back), "{\"i\": \"12abc\", \"flag\": \"FALSE\", \"v\": {\"x\": 9}}"));
    // Text is accepted for a number as far as its leading digits go, so "12abc" gives 12, and
    // "FALSE" shows that the word is matched without regard to case. Inside v only x was named, so
    // z keeps its 3.
    EXPECT_EQ(12, back->i);
    EXPECT_FALSE(back->flag);
    EXPECT_EQ(9.0f, back->v.x);
    EXPECT_EQ(3.0f, back->v.z);
    EXPECT_EQ(200, back->b);
    EXPECT_EQ("", Overwrite(Script(back), "{\"flag\": 1, \"b\": true}"));
    EXPECT_TRUE(back->flag);
    // The conversion is not symmetric: the number 1 sets a bool, but the literal true in a byte
    // field stores 0, replacing the 200 that was there.
    EXPECT_EQ(0, back->b);

    // NaN has to survive the text form as well. It is tested with isnan because NaN never compares
    // equal, not even to itself.
    scalars->f = NAN;
    Scalars* nan = FromJson<Scalars>(ToJson(Script(scalars)).c_str());
    ASSERT_NE(nullptr, nan);
    EXPECT_TRUE(std::isnan(nan->f));
}

TEST_F(JSONScriptObjectTest, EmptyClassesAndErrorsLeaveObjectsAlone)
{
    // Pretty printing adds no line break inside an object without members, so both forms are the
    // same two characters.
    EXPECT_EQ("{}", ToJson(Script(New<Empty>())));
    EXPECT_EQ("{}", ToJson(Script(New<Empty>()), true));
    // A null object is not an error at this level and gives empty text, unlike the internal call,
    // which raises for it.
    EXPECT_EQ("", ToJson(nullptr));

    Scalars* scalars = New<Scalars>();
    scalars->i = 5;
    // Three different refusals: no document at all, a valid document whose root is an array, and a
    // second value after the root. The last begins with a complete object holding i = 1, so the 5
    // still found afterwards shows that nothing is applied until the whole text has been accepted.
    EXPECT_EQ("JSON parse error: The document is empty.", Overwrite(Script(scalars), ""));
    EXPECT_EQ("JSON must represent an object type.", Overwrite(Script(scalars), "[{\"i\": 1}]"));
    EXPECT_EQ("JSON parse error: The document root must not follow by other values.",
              Overwrite(Script(scalars), "{\"i\": 1} {\"i\": 2}"));
    EXPECT_EQ(5, scalars->i);

    ScriptingExceptionPtr error = nullptr;
    // The same contract when a class is given instead of an object: broken text yields no
    // half-filled instance, just null and an ArgumentException in the error pointer.
    EXPECT_EQ(nullptr, JSONUtility::JSONToObject("{", nullptr, K<Scalars>(), error));
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(Tarvik::ArgumentException::StaticClass(), reinterpret_cast<Tarvik::Object*>(error)->GetClass());
}

TEST_F(JSONScriptObjectTest, SerializationCallbacksRunOncePerLevel)
{
    // The counters are static and so shared by all instances; the test relies on both being 0 when
    // it starts. Writing raises only the "before" callback and reading only the "after" one, which
    // is why each count reaches 1 separately.
    Callbacks* object = New<Callbacks>();
    ToJson(Script(object));
    EXPECT_EQ(1, Callbacks::s_Before);
    EXPECT_EQ(0, Callbacks::s_After);
    EXPECT_EQ("", Overwrite(Script(object), "{\"value\": 3}"));
    EXPECT_EQ(1, Callbacks::s_After);
    EXPECT_EQ(3, object->value);

    // With this flag both passes still transfer the fields, as the value 4 shows, but the counters
    // stay at 1. The passes are used directly here because the flag is given to their
    // constructors.
    JSONWrite write(TransferNoSerializationCallbacks);
    write.TransferManagedObject(Script(object), K<Callbacks>());
    JSONRead read("{\"value\": 4}", TransferNoSerializationCallbacks, kMemTempAlloc);
    read.TransferManagedObject(Script(object), K<Callbacks>());
    EXPECT_EQ(1, Callbacks::s_Before);
    EXPECT_EQ(1, Callbacks::s_After);
    EXPECT_EQ(4, object->value);
}

TEST_F(JSONScriptObjectTest, ListsAndArrays)
{
    // A null list is written like an empty one, and writing must not create it in the object.
    // Reading differs: even "{}" leaves a new, empty list behind, as the second holder shows.
    ListHolder* holder = New<ListHolder>();
    EXPECT_EQ("{\"list\":[]}", ToJson(Script(holder)));
    EXPECT_EQ(nullptr, holder->list);
    EXPECT_EQ("", Overwrite(Script(holder), "{\"list\": [1, 2]}"));
    ASSERT_NE(nullptr, holder->list);
    EXPECT_EQ(2, holder->list->Count());
    EXPECT_EQ(2, (*holder->list)[1]);
    ListHolder* absent = New<ListHolder>();
    EXPECT_EQ("", Overwrite(Script(absent), "{}"));
    ASSERT_NE(nullptr, absent->list);
    EXPECT_EQ(0, absent->list->Count());

    // With an equal element count the array is filled in place, so references held elsewhere see
    // the new values. Three values over three elements keep the pointer; one value over three
    // needs another array, since a script array can't change its length.
    Containers* c = New<Containers>();
    Tarvik::Array<int32_t>* original = Tarvik::Array<int32_t>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*original)[i] = i + 1;
    c->ints = original;
    EXPECT_EQ("", Overwrite(Script(c), "{\"ints\": [7, 8, 9]}"));
    EXPECT_EQ(original, c->ints);
    EXPECT_EQ(8, (*c->ints)[1]);
    EXPECT_EQ("", Overwrite(Script(c), "{\"ints\": [7]}"));
    ASSERT_NE(original, c->ints);
    ASSERT_EQ(1, c->ints->Length());
    EXPECT_EQ(7, (*c->ints)[0]);
    // A missing member and an explicit null are different: the first leaves the one-element array
    // alone, the second replaces it with an array of length 0, not with a null reference.
    EXPECT_EQ("", Overwrite(Script(c), "{}"));
    EXPECT_EQ(1, c->ints->Length());
    EXPECT_EQ("", Overwrite(Script(c), "{\"ints\": null}"));
    EXPECT_EQ(0, c->ints->Length());

    // Elements are converted to the element type: the number 3 becomes the string "3". The null
    // becomes a real empty string, since Utf8 would have returned "(null)" for a null reference.
    EXPECT_EQ("", Overwrite(Script(c), "{\"names\": [\"a\", 3, null]}"));
    ASSERT_EQ(3, c->names->Length());
    EXPECT_EQ("3", Utf8((*c->names)[1]));
    EXPECT_EQ("", Utf8((*c->names)[2]));

    // FixedElementField is the first element of a buffer stored inline in the struct, and the
    // other three are reached through its address.
    WithBuffer* buffer = New<WithBuffer>();
    int32_t* values = &buffer->holder.buffer.FixedElementField;
    for (int32_t i = 0; i < 4; ++i)
        values[i] = i + 1;
    EXPECT_EQ("{\"holder\":{\"buffer\":[1,2,3,4]}}", ToJson(Script(buffer)));
    // The buffer's size is fixed, so the text can't resize it. One value replaces element 0 and
    // leaves the 2 behind it; of six values the first four are stored, ending in 8, and the 9 and
    // 10 are dropped.
    EXPECT_EQ("", Overwrite(Script(buffer), "{\"holder\": {\"buffer\": [9]}}"));
    EXPECT_EQ(9, values[0]);
    EXPECT_EQ(2, values[1]);
    EXPECT_EQ("", Overwrite(Script(buffer), "{\"holder\": {\"buffer\": [5, 6, 7, 8, 9, 10]}}"));
    EXPECT_EQ(5, values[0]);
    EXPECT_EQ(8, values[3]);
}

TEST_F(JSONScriptObjectTest, NestedClassesAndClassArrays)
{
    Containers* c = New<Containers>();
    // A null nested object is written with its defaults and stays null; reading makes it even without a member.
    EXPECT_NE(std::string::npos, ToJson(Script(c)).find("\"leaf\":{\"value\":0}"));
    // Writing had to produce a default Leaf for the text without storing it in the field. The next
    // read names only inner, yet it is enough to create leaf.
    EXPECT_EQ(nullptr, c->leaf);
    EXPECT_EQ("", Overwrite(Script(c), "{\"inner\": {\"b\": 1.5}}"));
    ASSERT_NE(nullptr, c->leaf);
    EXPECT_EQ(1.5f, c->inner.b);

    EXPECT_EQ("", Overwrite(Script(c), "{\"leaves\": [{\"value\": 1}, {\"value\": 2}]}"));
    ASSERT_NE(nullptr, c->leaves);
    ASSERT_EQ(2, c->leaves->Length());
    // Kept to compare identity after the next read: the empty element text "{}" must leave both
    // this object and its value 1 as they are, while its neighbour changes from 2 to 5.
    Leaf* first = (*c->leaves)[0];
    EXPECT_EQ(2, (*c->leaves)[1]->value);
    // Same length: the element objects are updated in place.
    EXPECT_EQ("", Overwrite(Script(c), "{\"leaves\": [{}, {\"value\": 5}]}"));
    EXPECT_EQ(first, (*c->leaves)[0]);
    EXPECT_EQ(1, first->value);
    EXPECT_EQ(5, (*c->leaves)[1]->value);
    // Another kind of member keeps the array and says so.
    EXPECT_EQ("", Overwrite(Script(c), "{\"leaves\": {}}"));
    EXPECT_EQ(2, c->leaves->Length());
    EXPECT_EQ(1, m_Log->Count("Unexpected node type."));

    (*c->leaves)[1] = nullptr;
    EXPECT_NE(std::string::npos, ToJson(Script(c)).find("\"leaves\":[{\"value\":1},{\"value\":0}]"));
    // An array element behaves differently from a plain field here: writing puts a new default
    // object into the null slot, so the array itself is changed by ToJson, whereas a null field
    // such as leaf stays null.
    EXPECT_NE(nullptr, (*c->leaves)[1]);
}

TEST_F(JSONScriptObjectTest, NativeRecordFieldsReadIntoFreshDefaults)
{
    Converted* c = New<Converted>();
    // Gives the record a key and a pre-infinity of 1, both unlike the defaults, so that leftovers
    // of the old state would be visible after the read.
    c->curve = New<CurvePeer>();
    c->curve->Record()->AddKey(AnimationCurve::Keyframe(1.0f, 2.0f));
    c->curve->Record()->SetPreInfinity(1);
    EXPECT_EQ("", Overwrite(Script(c), "{\"curve\": {\"m_Curve\": []}, \"offset\": {\"m_Left\": 3}, "
                                       "\"offsets\": [{\"m_Top\": 1}, {}]}"));
    EXPECT_EQ(0u, c->curve->Record()->GetKeys().size());
    // The text doesn't mention this member, but the old 1 is gone. A native record isn't merged
    // with its former content the way script fields are; it starts from its defaults, and 2 is the
    // default.
    EXPECT_EQ(2, c->curve->Record()->GetPreInfinity());
    ASSERT_NE(nullptr, c->offset);
    EXPECT_EQ(3, c->offset->Record()->left);
    ASSERT_NE(nullptr, c->offsets);
    // Both the array and its peer objects come from the read. The second element is an empty
    // object, so its record keeps the default top of 0.
    ASSERT_EQ(2, c->offsets->Length());
    EXPECT_EQ(1, (*c->offsets)[0]->Record()->top);
    EXPECT_EQ(0, (*c->offsets)[1]->Record()->top);

    // A null field is written as its class's default and stays null.
    const std::string text = ToJson(Script(c));
    EXPECT_NE(std::string::npos, text.find("\"gradient\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":1.0"));
    EXPECT_EQ(nullptr, c->gradient);
    EXPECT_NE(std::string::npos, text.find("\"offset\":{\"m_Left\":3,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}"));
}

TEST_F(JSONScriptObjectTest, ManagedReferencesAreSharedOnce)
{
    // Two fields share one object and the third stays null, which covers both kinds of entry in
    // the references table.
    SharedOwner* owner = New<SharedOwner>();
    Shared* shared = New<Shared>();
    shared->value = 5;
    owner->first = shared;
    owner->second = shared;
    // The object gets id 0 at its first use and the second field repeats that id. The null field
    // takes id 1, whose entry has empty type names. Two entries in total, hence no "00000002".
    const std::string text = ToJson(Script(owner));
    EXPECT_NE(std::string::npos, text.find("\"first\":{\"id\":0},\"second\":{\"id\":0},\"third\":{\"id\":1}"));
    EXPECT_NE(std::string::npos, text.find("\"references\":{\"00000000\":{\"type\":{\"class\":\"Shared\""));
    EXPECT_NE(std::string::npos, text.find("\"00000001\":{\"type\":{\"class\":\"\",\"ns\":\"\",\"asm\":\"\"}}"));
    EXPECT_EQ(std::string::npos, text.find("00000002"));

    SharedOwner* back = FromJson<SharedOwner>(text.c_str());
    ASSERT_NE(nullptr, back);
    ASSERT_NE(nullptr, back->first);
    // The read creates a new object, distinct from the source, but one object for both labels, so
    // the sharing survives the round trip.
    EXPECT_NE(shared, back->first);
    EXPECT_EQ(back->first, back->second);
    EXPECT_EQ(5, back->first->value);
    EXPECT_EQ(nullptr, back->third);

    // A referenced object of a class the field cannot hold is stored as null.
    const char* other = "{\"first\": {\"id\": 0}, \"references\": {\"00000000\": {\"type\": {\"class\": \"Other\", "
                        "\"ns\": \"Tests\", \"asm\": \"ScriptFieldTests\"}, \"value\": 1}}}";
    SharedOwner* mismatched = FromJson<SharedOwner>(other);
    ASSERT_NE(nullptr, mismatched);
    EXPECT_EQ(nullptr, mismatched->first);
    // A label without a references entry, or with a huge id, reads as null.
    SharedOwner* dangling = FromJson<SharedOwner>("{\"first\": {\"id\": 2000000000}, \"second\": {\"id\": -4}}");
    ASSERT_NE(nullptr, dangling);
    // FromJson also expects no error, so a label that can't be resolved is not a failure of the
    // whole read.
    EXPECT_EQ(nullptr, dangling->first);
}

TEST_F(JSONScriptObjectTest, InternalCallsRaiseTheirErrors)
{
    // Goes below the script API to the internal calls, which do their own argument checks and
    // throw, where JSONUtility fills an error pointer. The message is searched for the parameter
    // name only, as its other wording isn't what matters here.
    auto nullObject = Raised([] { JsonUtility_CUSTOM_ToJsonInternal(nullptr, false); });
    EXPECT_EQ(Tarvik::ArgumentNullException::StaticClass(), nullObject.first);
    EXPECT_NE(std::string::npos, nullObject.second.find("obj"));
    auto nullType =
        Raised([] { JsonUtility_CUSTOM_FromJsonInternal(Script(Tarvik::String::New("{}")), nullptr, nullptr); });
    EXPECT_EQ(Tarvik::ArgumentNullException::StaticClass(), nullType.first);
    EXPECT_NE(std::string::npos, nullType.second.find("type"));
    // "[]" is valid JSON with the wrong kind of root, so the utility's error has to come out as a
    // thrown exception with its message unchanged.
    auto parse = Raised(
        []
        {
            JsonUtility_CUSTOM_FromJsonInternal(Script(Tarvik::String::New("[]")), nullptr,
                                                Script(Leaf::StaticClass()->GetSystemType()));
        });
    EXPECT_EQ(Tarvik::ArgumentException::StaticClass(), parse.first);
    EXPECT_EQ("JSON must represent an object type.", parse.second);
}

TEST_F(JSONScriptObjectTest, ScriptApiChecksArgumentsFirst)
{
    using ZorvaEngine::JsonUtility;
    // The script API answers these three without raising. Missing or empty text returns null
    // before the type is looked at, so a null type goes unnoticed here but raises below, once the
    // text is "{}".
    EXPECT_EQ("", Utf8(JsonUtility::ToJson(nullptr)));
    EXPECT_EQ(nullptr, JsonUtility::FromJson(Tarvik::String::New(""), nullptr));
    EXPECT_EQ(nullptr, JsonUtility::FromJson(nullptr, nullptr));

    Leaf* leaf = New<Leaf>();
    leaf->value = 4;
    EXPECT_EQ("{\"value\":4}", Utf8(JsonUtility::ToJson(leaf)));
    // The one-argument overload writes the compact form; passing true asks for line breaks and
    // four spaces of indentation.
    EXPECT_EQ("{\n    \"value\": 4\n}", Utf8(JsonUtility::ToJson(leaf, true)));
    Leaf* typed = JsonUtility::FromJson<Leaf>(Tarvik::String::New("{\"value\": 6}"));
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ(6, typed->value);

    auto nullType = Raised([] { JsonUtility::FromJson(Tarvik::String::New("{}"), nullptr); });
    EXPECT_EQ(Tarvik::ArgumentNullException::StaticClass(), nullType.first);
    auto abstract = Raised(
        [] { JsonUtility::FromJson(Tarvik::String::New("{}"), JsonTests::Abstract::StaticClass()->GetSystemType()); });
    EXPECT_EQ(Tarvik::ArgumentException::StaticClass(), abstract.first);
    EXPECT_NE(std::string::npos, abstract.second.find("JsonAbstract"));
    // Component is refused in both directions: as the type to create from text, and as an instance
    // to write.
    auto component = Raised(
        []
        { JsonUtility::FromJson(Tarvik::String::New("{}"), ZorvaEngine::Component::StaticClass()->GetSystemType()); });
    EXPECT_EQ(Tarvik::ArgumentException::StaticClass(), component.first);
    auto write = Raised([] { JsonUtility::ToJson(Tarvik::New<ZorvaEngine::Component>()); });
    EXPECT_EQ(Tarvik::ArgumentException::StaticClass(), write.first);
    // No exception is expected for Shared as the requested type; Raised reports that as a null
    // class.
    auto cast = Raised([] { JsonUtility::FromJson<Shared>(Tarvik::String::New("{}")); });
    EXPECT_EQ(nullptr, cast.first);
}
} // namespace
