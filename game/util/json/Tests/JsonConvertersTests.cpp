// The converters between engine values and JSON trees, and the member-wise encoding of script objects, on a
// running engine (curves and rectangle offsets live in native memory; warnings go to the script log).

#include "game/util/json/Tests/JsonTestSupport.h"

// The kits' fixture is compiled into this program: its engine start-up and recorded log serve these tests.
#include "Platform/Kits/Tests/KitsTestFixture.cpp"

#include "game/util/json/JsonConverters.h"

#include "Tarvik/Registration.h"

namespace convertertest
{
// Turns engine values and script objects into JSON nodes, compares their compact text with exact
// strings, and decodes parsed text back to check single components. The small script classes serve
// as input for the member-wise encoder; the registration blocks give their members the names, the
// order and the flags that the expected texts rely on. Warnings belong to the result as well, so a
// test that converts twice clears the recorded log in between and compares it each time.
constexpr const char* kImage = "JsonConverterTests.dll";

class Plain final : public Tarvik::Object
{
    TARVIK_CLASS(Plain, Tarvik::Object)
};

// Holds one member for each outcome of the member-wise encoding: fields with a JSON form, two
// fields declared as plain objects that are dropped with a warning, a private field, and two
// getters that come out as properties.
class Sample final : public Tarvik::Object
{
    TARVIK_CLASS(Sample, Tarvik::Object)

public:
    float get_speed() const { return 1.5f; }
    ZorvaEngine::Color get_tint() const { return ZorvaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f); }

    ZorvaEngine::Vector3 position{0.0f, 2.0f, 0.0f};
    Tarvik::String* title = Tarvik::String::New("hero");
    int32_t lives = 3;
    bool active = true;
    Tarvik::Object* nothing = nullptr;
    Tarvik::Object* other = Tarvik::New<Plain>();
    // Must show up neither in the JSON text nor among the warnings: a private field is passed over
    // silently, unlike one without a JSON value.
    int32_t hidden = 9;
};

class Owner;
// Its text encodes its owner again, within the owner's own conversion.
class Loop final : public Tarvik::Object
{
    TARVIK_CLASS(Loop, Tarvik::Object)

public:
    Tarvik::String* ToString() override;
    Owner* owner = nullptr;
};

class Owner final : public Tarvik::Object
{
    TARVIK_CLASS(Owner, Tarvik::Object)

public:
    int32_t id = 7;
    Loop* loop = nullptr;
};

// Defined after Owner because the call needs the complete type. During Owner's own conversion the
// inner call is refused but still returns a node that writes "null", so ToJson has something to
// work on and the recursion ends there.
Tarvik::String* Loop::ToString()
{
    return Game::JsonConverters::EncodeMembers(owner)->ToJson();
}
} // namespace convertertest

TARVIK_REGISTER(convertertest::Plain, convertertest::kImage, "ConverterTest", "Plain") {}
// The encoded text follows this order, and the names are the strings given here. Moving a line or
// renaming a string changes the expected text of the member test.
TARVIK_REGISTER(convertertest::Sample, convertertest::kImage, "ConverterTest", "Sample")
{
    using convertertest::Sample;
    r.Field("position", &Sample::position);
    r.Field("title", &Sample::title);
    r.Field("lives", &Sample::lives);
    r.Field("active", &Sample::active);
    r.Field("nothing", &Sample::nothing);
    r.Field("other", &Sample::other);
    // The C++ member is public; this flag alone marks it private for the encoder.
    r.Field("hidden", &Sample::hidden).Flags(Tarvik::FieldAttributes::Private);
    // The two getters appear in the JSON as speed and tint, without their prefix and after the
    // fields.
    r.Method("get_speed", &Sample::get_speed);
    r.Method("get_tint", &Sample::get_tint);
}
TARVIK_REGISTER(convertertest::Loop, convertertest::kImage, "ConverterTest", "Loop")
{
    r.Field("owner", &convertertest::Loop::owner);
}
TARVIK_REGISTER(convertertest::Owner, convertertest::kImage, "ConverterTest", "Owner")
{
    r.Field("id", &convertertest::Owner::id);
    r.Field("loop", &convertertest::Owner::loop);
}

namespace
{
using namespace jsontest;
using Game::JsonConverters;
using namespace ZorvaEngine;

class JsonConvertersTest : public kitstest::KitsTest
{
};

// Compact form, so the expected strings need no tabs or line breaks. Numbers are written in the
// current number format, which has to use a decimal point for these texts to match.
std::string Json(JsonNode* node)
{
    return Text(node->ToJson(false));
}

// One row of the encoder table. The value is built inside the function, so the native curve or
// rectangle offset comes into being only when the loop reaches its row.
struct EncodeCase
{
    const char* what;
    std::function<JsonNode*()> encode;
    const char* expected;
};

TEST_F(JsonConvertersTest, EncodersLeaveZeroComponentsOut)
{
    Matrix4x4 matrix{};
    matrix.m01 = 4.0f; // row 0, column 1: storage position 4
    // Row 3, column 0 is storage position 3, ahead of m01 at 4. The expected text puts m01 first,
    // which only a walk by rows gives.
    matrix.m30 = -1.0f;
    // The omission test is a comparison with zero: -0 equals 0 and is dropped, NaN differs from 0
    // and stays. The layer mask is the exception and writes its 0. A curve without keys gets no
    // keys member at all, not an empty list.
    const EncodeCase cases[] = {
        {"vector3 (0, 2, 0)", [] { return JsonConverters::EncodeVector3(Vector3(0.0f, 2.0f, 0.0f)); }, "{\"y\":2}"},
        {"negative zero is zero", [] { return JsonConverters::EncodeVector2(Vector2(-0.0f, 1.0f)); }, "{\"y\":1}"},
        {"NaN is written", [] { return JsonConverters::EncodeVector2(Vector2(NAN, 0.0f)); }, "{\"x\":NaN}"},
        {"vector4", [] { return JsonConverters::EncodeVector4(Vector4(1.0f, 0.0f, 0.0f, 0.5f)); },
         "{\"x\":1,\"w\":0.5}"},
        {"identity quaternion", [] { return JsonConverters::EncodeQuaternion(Quaternion(0.0f, 0.0f, 0.0f, 1.0f)); },
         "{\"w\":1}"},
        {"quaternion, w first", [] { return JsonConverters::EncodeQuaternion(Quaternion(1.0f, 2.0f, 3.0f, 4.0f)); },
         "{\"w\":4,\"x\":1,\"y\":2,\"z\":3}"},
        {"colour", [] { return JsonConverters::EncodeColor(Color(0.25f, 0.0f, 1.0f, 1.0f)); },
         "{\"r\":0.25,\"b\":1,\"a\":1}"},
        {"rect: height before width", [] { return JsonConverters::EncodeRect(Rect(1.0f, 2.0f, 3.0f, 4.0f)); },
         "{\"x\":1,\"y\":2,\"height\":4,\"width\":3}"},
        {"empty layer mask still has its value", [] { return JsonConverters::EncodeLayerMask(LayerMask{0}); },
         "{\"value\":0}"},
        {"layer mask bits", [] { return JsonConverters::EncodeLayerMask(LayerMask{-2147483647 - 1}); },
         "{\"value\":-2147483648}"},
        {"matrix by rows", [matrix] { return JsonConverters::EncodeMatrix4x4(matrix); }, "{\"m01\":4,\"m30\":-1}"},
        {"keyframe", [] { return JsonConverters::EncodeKeyframe(Keyframe(0.5f, 2.0f)); }, "{\"time\":0.5,\"value\":2}"},
        {"rect offset", [] { return JsonConverters::EncodeRectOffset(Tarvik::New<RectOffset>(1, 0, 3, 4)); },
         "{\"bottom\":4,\"left\":1,\"top\":3}"},
        {"absent rect offset", [] { return JsonConverters::EncodeRectOffset(nullptr); }, "null"},
        {"curve without keys", [] { return JsonConverters::EncodeAnimationCurve(Tarvik::New<AnimationCurve>()); },
         "{\"preWrapMode\":\"ClampForever\",\"postWrapMode\":\"ClampForever\"}"},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(c.expected, Json(c.encode())) << c.what;
}

TEST_F(JsonConvertersTest, DecodersReadMissingMembersAsZero)
{
    // The encoder writes only y here, so x and z have to come back from members that are absent.
    const Vector3 v = JsonConverters::DecodeVector3(JsonConverters::EncodeVector3(Vector3(0.0f, 2.0f, 0.0f)));
    EXPECT_TRUE(v.x == 0.0f && v.y == 2.0f && v.z == 0.0f);
    const Quaternion q = JsonConverters::DecodeQuaternion(Parse("{\"w\":1}"));
    EXPECT_TRUE(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f);
    // Name lookups take the first member, member walks the last.
    EXPECT_EQ(1.0f, JsonConverters::DecodeVector2(Parse("{\"x\":1,\"x\":2}")).x);
    // The later r wins, 0.5 over 1, because this decoder walks the members in order and
    // overwrites.
    const Color red = JsonConverters::DecodeColor(Parse("{\"r\":1,\"r\":0.5}"));
    EXPECT_TRUE(red.r == 0.5f && red.a == 0.0f) << "a missing alpha is 0";
    // The members come in another order than the encoder's, junk is skipped, and y, which is
    // absent, reads as 0.
    const Rect rect = JsonConverters::DecodeRect(Parse("{\"width\":3,\"x\":1,\"junk\":9,\"height\":4}"));
    EXPECT_TRUE(rect.get_x() == 1.0f && rect.get_y() == 0.0f && rect.get_width() == 3.0f && rect.get_height() == 4.0f);
    // Fractions are cut toward zero: 2.9 gives 2 and -1.5 gives -1, where rounding down would give
    // -2. A text in place of a number counts as 0.
    RectOffset* offset = JsonConverters::DecodeRectOffset(Parse("{\"left\":2.9,\"top\":-1.5,\"bottom\":\"x\"}"));
    EXPECT_EQ(2, offset->get_left());
    EXPECT_EQ(-1, offset->get_top());
    EXPECT_EQ(0, offset->get_bottom());
    EXPECT_EQ(0, JsonConverters::DecodeLayerMask(JsonNode::NewObject()).m_Mask);
    EXPECT_EQ(6, JsonConverters::DecodeLayerMask(Parse("{\"value\":6}")).m_Mask);
    // A node of another kind decodes as zeros; an Array without names has no members to walk.
    EXPECT_EQ(0.0f, JsonConverters::DecodeColor(Parse("[1,2,3,4]")).r);

    Matrix4x4 matrix{};
    // Fills the matrix in storage order with 1 to 16. No element is zero, so none is left out, and
    // no two are equal, so a swapped pair would show.
    float* elements = &matrix.m00;
    for (int i = 0; i < 16; ++i)
        elements[i] = static_cast<float>(i + 1);
    const Matrix4x4 back = JsonConverters::DecodeMatrix4x4(JsonConverters::EncodeMatrix4x4(matrix));
    EXPECT_TRUE(back.Equals(matrix));
    // The round trip alone would also pass if encoder and decoder both mixed up rows and columns.
    // This pins the name to the storage: m01 is position 4 and so holds 5.
    EXPECT_EQ(5.0f, JsonConverters::EncodeMatrix4x4(matrix)->GetMember(S("m01"))->floatValue);

    Keyframe key = JsonConverters::DecodeKeyframe(Parse("{\"value\":3,\"outTangent\":-1}"));
    EXPECT_TRUE(key.get_time() == 0.0f && key.get_value() == 3.0f && key.get_inTangent() == 0.0f &&
                key.get_outTangent() == -1.0f);
}

TEST_F(JsonConvertersTest, CurvesKeepKeysAndWrapModesByName)
{
    auto* curve = Tarvik::New<AnimationCurve>();
    curve->AddKey(Keyframe(0.0f, 1.0f));
    // Its value is 0 and is left out of the text, just as the first key leaves out its time of 0.
    Keyframe last(2.0f, 0.0f);
    last.set_inTangent(-0.5f);
    curve->AddKey(last);
    curve->set_preWrapMode(WrapMode::PingPong);
    curve->set_postWrapMode(WrapMode::Loop);
    JsonNode* node = JsonConverters::EncodeAnimationCurve(curve);
    EXPECT_EQ("{\"preWrapMode\":\"PingPong\",\"postWrapMode\":\"Loop\",\"keys\":[{\"value\":1},"
              "{\"inTangent\":-0.5,\"time\":2}]}",
              Json(node));

    // Goes through written text and the parser, so the names of the wrap modes are tested as text
    // and not only as nodes in memory.
    AnimationCurve* back = JsonConverters::DecodeAnimationCurve(Parse(Text(node->ToJson()).c_str()));
    // Stops the test here on a wrong count, since the reads below need a key at index 1.
    ASSERT_EQ(2, back->get_length());
    EXPECT_EQ(WrapMode::PingPong, back->get_preWrapMode());
    EXPECT_EQ(WrapMode::Loop, back->get_postWrapMode());
    EXPECT_EQ(2.0f, back->GetKey(1).get_time());
    EXPECT_EQ(-0.5f, back->GetKey(1).get_inTangent());

    // Names and decimal values are read; a text that names no wrap mode leaves the curve's own.
    AnimationCurve* other =
        JsonConverters::DecodeAnimationCurve(Parse("{\"preWrapMode\":\"Default\",\"postWrapMode\":\"Sideways\"}"));
    EXPECT_EQ(WrapMode::Default, other->get_preWrapMode());
    // Compared with a fresh curve rather than a fixed mode, so the check holds whatever the
    // engine's default is.
    EXPECT_EQ(Tarvik::New<AnimationCurve>()->get_postWrapMode(), other->get_postWrapMode());
    EXPECT_EQ(WrapMode::Loop,
              JsonConverters::DecodeAnimationCurve(Parse("{\"postWrapMode\":\"2\"}"))->get_postWrapMode());
    EXPECT_EQ(0, other->get_length());
}

TEST_F(JsonConvertersTest, EncodeMembersConvertsPublicFieldsThenProperties)
{
    auto* sample = Tarvik::New<convertertest::Sample>();
    const char* expected = "{\"position\":{\"y\":2},\"title\":\"hero\",\"lives\":3,\"active\":true,\"speed\":1.5,"
                           "\"tint\":{\"r\":1,\"a\":1}}";
    EXPECT_EQ(expected, Json(JsonConverters::EncodeMembers(sample)));
    // One line for each dropped member, in registration order. An absent value and a present
    // object of a class without members are reported alike.
    const std::vector<std::string> warnings{
        "EncodeMembers: member nothing of ConverterTest.Sample (declared System.Object) has no JSON value and is "
        "left out",
        "EncodeMembers: member other of ConverterTest.Sample (declared System.Object) has no JSON value and is "
        "left out"};
    EXPECT_EQ(warnings, Logged());

    // A second call, however soon, encodes the object again.
    ClearLog();
    // The guard against cycles must not outlast the first call, or this one would give null.
    EXPECT_EQ(expected, Json(JsonConverters::EncodeMembers(sample)));
    EXPECT_EQ(warnings, Logged());
    EXPECT_EQ("null", Json(JsonConverters::EncodeMembers(nullptr)));
}

TEST_F(JsonConvertersTest, ACycleWithinOneCallGivesNullWithTheWarning)
{
    auto* owner = Tarvik::New<convertertest::Owner>();
    owner->loop = Tarvik::New<convertertest::Loop>();
    owner->loop->owner = owner;
    // Encoding the owner writes id, then asks loop for its text; that encodes the same owner
    // again, is refused, and loop is left out. Only id remains.
    EXPECT_EQ("{\"id\":7}", Json(JsonConverters::EncodeMembers(owner)));
    ASSERT_EQ(2u, Logged().size());
    // The inner refusal is logged first, because it happens while the member loop is still being
    // converted.
    EXPECT_EQ("EncodeMembers: ConverterTest.Owner is already being converted; it is written as null", Logged()[0]);
    EXPECT_EQ("EncodeMembers: member loop of ConverterTest.Owner (declared ConverterTest.Loop) has no JSON value and "
              "is left out",
              Logged()[1]);
    // The guard ended with the call: the inner call's own encoding works when made alone.
    ClearLog();
    EXPECT_EQ("{\"id\":7}", Json(JsonConverters::EncodeMembers(owner)));
    EXPECT_EQ(2u, Logged().size());
}

TEST_F(JsonConvertersTest, ConvertersAreFoundThroughTheMetadata)
{
    // Looks the converter up by name, one parameter and static, the way a caller without the C++
    // declaration would, then checks the types it reports.
    const Tarvik::Method* method =
        JsonConverters::StaticClass()->FindMethod("EncodeVector3", 1, Tarvik::MethodSearch::Static);
    ASSERT_NE(nullptr, method);
    EXPECT_EQ(Vector3::StaticClass(), method->ParamType(0)->GetClass());
    EXPECT_EQ(JsonNode::StaticClass(), method->ReturnType()->GetClass());
}
} // namespace
