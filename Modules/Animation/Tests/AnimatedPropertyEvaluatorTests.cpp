// The animated property evaluator: which float curves of a clip drive which fields of a script behaviour,
// where the values land, the boolean threshold, single-key curves, curve copies that outlive the clip, and a
// script playable whose evaluator writes before its "PrepareFrame".
#include "Modules/Animation/AnimatedPropertyBuilder.h"
#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/PlayableAsset.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"

#include "Tarvik/GC.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

namespace animatedpropertytest
{
// The registrations, the script scope and the offset lookup share this name, so the classes are
// found only while all three use it.
constexpr const char* kTestImage = "AnimatedPropertyTests.dll";

struct Gauge
{
    TARVIK_STRUCT(Gauge)
    int32_t pad;
    // Placed behind another field so that a write to the start of the struct would show up in pad
    // instead.
    float level;
};

// The frame record as "PrepareFrame" receives it; unread here.
struct Frame
{
    // As large as the engine's record, so that the by-value parameter of PrepareFrame spans all of
    // it.
    TARVIK_STRUCT(Frame)
    uint8_t bytes[sizeof(ScriptFrameData)];
};

// Fields of every kind a curve may name; PrepareFrame notes the speed it sees.
class Driven final : public ZorvaEngine::Playables::PlayableBehaviour
{
    TARVIK_CLASS(Driven, ZorvaEngine::Playables::PlayableBehaviour)

public:
    // Keeps the value that speed holds at the moment of the call, which shows whether the curve
    // was written before it.
    void PrepareFrame(ZorvaEngine::Playables::Playable, Frame) { seenSpeed = speed; }
    int32_t count = 0;
    Gauge gauge{};
    bool lit = false;
    double wide = 0;
    float speed = 0;
    Tarvik::Object* other = nullptr;
    // Starts at -1, a value the speed curve never gives, so a PrepareFrame that did not run is
    // noticed.
    float seenSpeed = -1;
};
} // namespace animatedpropertytest

// Curves name fields by these strings; "gauge.level" goes through the gauge field of Driven and
// then the level field registered here.
TARVIK_REGISTER(animatedpropertytest::Gauge, animatedpropertytest::kTestImage, "Tests", "Gauge")
{
    r.Field("pad", &animatedpropertytest::Gauge::pad);
    r.Field("level", &animatedpropertytest::Gauge::level);
}
TARVIK_REGISTER(animatedpropertytest::Frame, animatedpropertytest::kTestImage, "Tests", "Frame") {}
// The field seenSpeed is left out, as it is the test's own note and no curve names it.
TARVIK_REGISTER(animatedpropertytest::Driven, animatedpropertytest::kTestImage, "Tests", "Driven")
{
    using animatedpropertytest::Driven;
    r.Field("count", &Driven::count);
    r.Field("gauge", &Driven::gauge);
    r.Field("lit", &Driven::lit);
    r.Field("wide", &Driven::wide);
    r.Field("speed", &Driven::speed);
    r.Field("other", &Driven::other);
    r.Method("PrepareFrame", &Driven::PrepareFrame);
}

namespace
{
using animatedpropertytest::Driven;

ScriptingObjectPtr DrivenAsScript(Tarvik::Object* object)
{
    // Only the pointer's type changes, so the evaluator and the test look at the same object.
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// One key, or two joined by a straight line.
AnimationCurve StraightKeys(std::initializer_list<std::pair<float, float>> keys)
{
    // The list must not be empty, because its first and last elements are read without a check.
    const std::pair<float, float>& first = *keys.begin();
    const std::pair<float, float>& last = *(keys.end() - 1);
    // The keys (0, 0) and (1, 2) give slope 2. A single key gets 0, which also avoids dividing by
    // a time difference of zero.
    const float slope = keys.size() > 1 ? (last.second - first.second) / (last.first - first.first) : 0.0f;
    AnimationCurve curve;
    for (const auto& [time, value] : keys)
    {
        Keyframe key(time, value);
        // With both tangents equal to the slope between the keys, the cubic segment becomes a
        // straight line, so the expected values can be worked out by hand.
        key.inSlope = key.outSlope = slope;
        curve.AddKey(key);
    }
    return curve;
}

class AnimatedPropertyEvaluatorTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The script domain has to exist before the Driven object is allocated below.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Animated Property Tests Domain", std::initializer_list<const char*>{animatedpropertytest::kTestImage});
        m_Clip = CreateObjectFromCode<AnimationClip>();
        m_Driven = Tarvik::New<Driven>();
    }
    void TearDown() override
    {
        // A test that destroys the clip itself sets the pointer to null, so the clip is not
        // destroyed twice.
        if (m_Clip != nullptr)
            DestroyObjectHighLevel(m_Clip);
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    void AddCurve(const char* attribute, const AnimationCurve& curve)
    {
        // The path and the missing class play no part in the tests: the attribute alone has to
        // select the field.
        m_Clip->AddFloatCurve(curve, "ignored/path", nullptr, attribute);
    }
    static int32_t OffsetOf(const char* className, const char* field)
    {
        // Asks the scripting layer for the offset, the same source of layout the class was
        // registered with, and gives -1 when no field has that name.
        ScriptingClassPtr klass = ScriptingClassLookup(animatedpropertytest::kTestImage, "Tests", className);
        dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
        ScriptingClassGetFields(klass, fields);
        for (ScriptingFieldPtr f : fields)
            if (std::strcmp(ScriptingFieldGetName(f), field) == 0)
                return ScriptingFieldGetOffset(f);
        return -1;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    AnimationClip* m_Clip = nullptr;
    Driven* m_Driven = nullptr;
};

TEST_F(AnimatedPropertyEvaluatorTest, CurvesDriveTheFieldsTheyNameAndSkipTheRest)
{
    // The curve value 7 differs from the 1 that the loop below puts into the field, so a write to
    // the integer would be seen.
    AddCurve("count", StraightKeys({{0, 7}}));
    AddCurve("gauge.level", StraightKeys({{0, 0}, {1, 2}}));
    AddCurve("other", StraightKeys({{0, 1}}));
    AddCurve("missing", StraightKeys({{0, 1}}));
    // The only key lies at 0.5, yet the times checked below fall on it, before it and after it.
    AddCurve("speed", StraightKeys({{0.5f, 3.5f}}));
    AddCurve("wide", StraightKeys({{0, 0.5f}, {2, 0.5f}}));
    AddCurve("gauge", StraightKeys({{0, 1}}));

    AnimatedPropertyEvaluator* evaluator = AnimatedPropertyBuilder::Create(m_Clip, DrivenAsScript(m_Driven));
    ASSERT_NE(nullptr, evaluator);
    const dynamic_array<AnimatedPropertyRecord*>& records = evaluator->GetRecords();
    // Of seven curves, gauge.level, speed and wide remain, in the order they were added. Skipped
    // curves leave no empty record, so the indices below are 0, 1 and 2.
    ASSERT_EQ(3u, records.size()) << "integer, object, unknown and value-type fields are skipped";
    EXPECT_EQ(OffsetOf("Driven", "gauge") + OffsetOf("Gauge", "level") - 16, records[0]->binding.offset);
    EXPECT_EQ(OffsetOf("Driven", "speed"), records[1]->binding.offset);
    EXPECT_EQ(OffsetOf("Driven", "wide"), records[2]->binding.offset);

    struct Case
    {
        float time;
        float level;
    };
    // Time 0.5 is halfway from 0 to 2 and gives 1. The times -3 and 40 lie outside the keys and
    // hold the first value 0 and the last value 2.
    for (const Case& c : {Case{0.5f, 1.0f}, Case{-3.0f, 0.0f}, Case{40.0f, 2.0f}})
    {
        SCOPED_TRACE(c.time);
        m_Driven->count = 1;
        evaluator->Evaluate(m_Driven, c.time);
        EXPECT_NEAR(c.level, m_Driven->gauge.level, 1e-5f);
        EXPECT_EQ(0, m_Driven->gauge.pad) << "the inner offset is the float's, not its neighbour's";
        EXPECT_EQ(3.5f, m_Driven->speed) << "a single key answers its value at any time";
        EXPECT_EQ(0.5, m_Driven->wide);
        EXPECT_EQ(1, m_Driven->count) << "the integer field is left alone";
    }

    // Each record keeps its own keys: the clip may go first.
    DestroyObjectHighLevel(m_Clip);
    m_Clip = nullptr;
    // Clears the value left by the loop, so 3.5 can only come from a new write. The level was 2
    // after time 40 and becomes 0.25 times 2, that is 0.5.
    m_Driven->speed = 0;
    evaluator->Evaluate(m_Driven, 0.25f);
    EXPECT_EQ(3.5f, m_Driven->speed);
    EXPECT_NEAR(0.5f, m_Driven->gauge.level, 1e-5f);

    // Evaluating without a target has to be accepted; the copy serves to compare the gauge bytes
    // of the earlier target.
    Driven before = *m_Driven;
    evaluator->Evaluate(nullptr, 0.25f);
    EXPECT_EQ(0, std::memcmp(&before.gauge, &m_Driven->gauge, sizeof before.gauge));

    // The destroy call takes the address of an interface pointer in order to null it, and the
    // address of a derived class pointer would not convert to that.
    IAnimatedPropertyEvaluator* owned = evaluator;
    GetIAnimation()->DestroyAnimatedPropertyEvaluator(&owned);
    EXPECT_EQ(nullptr, owned);
}

// The cases place the threshold between 0.0005 and 0.002 in magnitude and show that the sign does
// not matter.
TEST_F(AnimatedPropertyEvaluatorTest, BooleanFieldsAreTrueOutsideTheThreshold)
{
    struct Case
    {
        float value;
        bool lit;
    };
    for (const Case& c : {Case{0.0005f, false}, Case{0.002f, true}, Case{-0.002f, true}, Case{-0.0005f, false}})
    {
        SCOPED_TRACE(c.value);
        // Each case has its own clip, so only one curve drives the field at a time.
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        // Two equal keys make a flat curve, so the sample at 0.5 is the case's value itself.
        clip->AddFloatCurve(StraightKeys({{0, c.value}, {1, c.value}}), "", nullptr, "lit");
        AnimatedPropertyEvaluator* evaluator = AnimatedPropertyBuilder::Create(clip, DrivenAsScript(m_Driven));
        // Starts from the opposite value, so the check passes only if the evaluator really wrote
        // the field.
        m_Driven->lit = !c.lit;
        evaluator->Evaluate(m_Driven, 0.5f);
        EXPECT_EQ(c.lit, m_Driven->lit);
        IAnimatedPropertyEvaluator* owned = evaluator;
        GetIAnimation()->DestroyAnimatedPropertyEvaluator(&owned);
        DestroyObjectHighLevel(clip);
    }
}

TEST_F(AnimatedPropertyEvaluatorTest, OnlyClipsMakeEvaluators)
{
    IAnimation* animation = GetIAnimation();
    ASSERT_NE(nullptr, animation);
    // A null clip gives a null evaluator, and so does an object that is not a clip, such as the
    // GameObject below.
    EXPECT_EQ(nullptr, AnimatedPropertyBuilder::Create(nullptr, DrivenAsScript(m_Driven)));
    GameObject& holder = CreateGameObjectWithHideFlags("Holder", true, 0, "Transform", nullptr);
    EXPECT_EQ(nullptr, animation->CreateAnimatedPropertyEvaluator(holder, DrivenAsScript(m_Driven)));
    DestroyObjectHighLevel(&holder);

    // A clip without a fitting curve still gives an evaluator, with nothing to write.
    AddCurve("count", StraightKeys({{0, 7}}));
    IAnimatedPropertyEvaluator* empty = animation->CreateAnimatedPropertyEvaluator(*m_Clip, DrivenAsScript(m_Driven));
    ASSERT_NE(nullptr, empty);
    // The interface does not offer the records here, so the pointer is cast back to the concrete
    // evaluator.
    EXPECT_TRUE(static_cast<AnimatedPropertyEvaluator*>(empty)->GetRecords().empty());
    animation->DestroyAnimatedPropertyEvaluator(&empty);
    EXPECT_EQ(nullptr, empty);
    // The pointer is already null, and destroying it again has to be harmless.
    animation->DestroyAnimatedPropertyEvaluator(&empty);
}

TEST_F(AnimatedPropertyEvaluatorTest, ScriptPlayableSeesItsAnimatedFieldsInPrepareFrame)
{
    // The line has slope 1, so the value equals the time and the expected speed can be read off
    // the playable's time.
    AddCurve("speed", StraightKeys({{0, 0}, {10, 10}}));
    PlayableGraph* graph = GetDirectorManager().CreateGraph("animated");
    Playable* playable = graph->CreatePlayable(kPlayableDataScript);
    playable->SetScriptObject(DrivenAsScript(m_Driven));
    // Bound to the same object that was set as the playable's script, otherwise PrepareFrame would
    // look at a field nobody animates.
    playable->m_PropertyEvaluator = GetIAnimation()->CreateAnimatedPropertyEvaluator(*m_Clip, DrivenAsScript(m_Driven));
    ASSERT_NE(nullptr, playable->m_PropertyEvaluator);
    // Makes the playable the source of an output, so that evaluating the graph reaches it.
    graph->CreateScriptOutput("out")->SetSourcePlayable(playable);
    playable->SetTime(4.0);

    // With a step of zero the playable stays at time 4, where the curve gives 4. Had PrepareFrame
    // run before the write, seenSpeed would be the initial 0.
    graph->Evaluate(0.0, 0, 0);
    EXPECT_NEAR(4.0f, m_Driven->seenSpeed, 1e-4f) << "written at the playable's time before the call";

    graph->DestroyPlayable(playable->GetHandle());
    GetDirectorManager().DestroyGraph(graph->GetHandle());
    GetDirectorManager().ProcessCommands();
}
} // namespace
