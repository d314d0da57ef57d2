// The tweening kit's curves, loops, time scales, sequences, control by target, delayed calls, paths, punch
// and shake, stepped by hand on an injected frame clock.

#include "Platform/Kits/Tests/KitsTestFixture.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace TweenTimelineTests
{
// Values that tweens move, with the callbacks heard.
class Probe final : public Tarvik::Object
{
    TARVIK_CLASS(Probe, Tarvik::Object)

public:
    // The accessors are there for Func and Action to bind to; the tests themselves set and read
    // the fields directly.
    float GetX() { return x; }
    void SetX(float value) { x = value; }
    ZorvaEngine::Vector3 GetP() { return p; }
    void SetP(ZorvaEngine::Vector3 value) { p = value; }
    ZorvaEngine::Quaternion GetQ() { return q; }
    void SetQ(ZorvaEngine::Quaternion value) { q = value; }
    void Done() { ++completions; }
    void Called() { ++calls; }
    float x = 0.0f;
    ZorvaEngine::Vector3 p{0.0f, 0.0f, 0.0f};
    ZorvaEngine::Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
    // Done and Called count apart, so one test can tell a call on scaled time from one on unscaled
    // time.
    int32_t completions = 0;
    int32_t calls = 0;
};
} // namespace TweenTimelineTests

TARVIK_REGISTER(TweenTimelineTests::Probe, kitstest::kTestImage, "KitsTests", "Probe") {}

namespace
{
namespace Ease = Zorva::Kits::Ease;
using TweenTimelineTests::Probe;
using Zorva::Kits::Sequence;
using Zorva::Kits::Tween;
using Zorva::Kits::Tweener;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector3;

constexpr double kPi = std::numbers::pi;

// One curve with its formula in double precision; the name only labels a failure.
struct EaseCase
{
    int32_t ease;
    const char* name;
    std::function<double(double)> expected;
};

// The curves written out on their own, not through the kit's helpers.
const EaseCase kEases[] = {
    {Ease::Linear, "linear", [](double t) { return t; }},
    {Ease::InSine, "in sine", [](double t) { return 1.0 - std::cos(t * kPi / 2.0); }},
    {Ease::OutSine, "out sine", [](double t) { return std::sin(t * kPi / 2.0); }},
    {Ease::InOutSine, "in-out sine", [](double t) { return (1.0 - std::cos(kPi * t)) / 2.0; }},
    {Ease::InQuad, "in quad", [](double t) { return t * t; }},
    {Ease::OutQuad, "out quad", [](double t) { return t * (2.0 - t); }},
    {Ease::InOutQuad, "in-out quad", [](double t) { return t < 0.5 ? 2.0 * t * t : -1.0 + (4.0 - 2.0 * t) * t; }},
    {Ease::InCubic, "in cubic", [](double t) { return t * t * t; }},
    {Ease::OutCubic, "out cubic", [](double t) { return (t - 1.0) * (t - 1.0) * (t - 1.0) + 1.0; }},
    {Ease::InOutCubic, "in-out cubic",
     [](double t) { return t < 0.5 ? 4.0 * t * t * t : (t - 1.0) * (2.0 * t - 2.0) * (2.0 * t - 2.0) + 1.0; }},
    {Ease::InQuart, "in quart", [](double t) { return t * t * t * t; }},
    {Ease::OutQuart, "out quart", [](double t) { return 1.0 - (t - 1.0) * (t - 1.0) * (t - 1.0) * (t - 1.0); }},
    {Ease::InQuint, "in quint", [](double t) { return t * t * t * t * t; }},
    {Ease::OutQuint, "out quint", [](double t) { return 1.0 + std::pow(t - 1.0, 5.0); }},
    {Ease::InExpo, "in expo", [](double t) { return std::exp2(10.0 * t - 10.0); }},
    {Ease::OutExpo, "out expo", [](double t) { return 1.0 - std::exp2(-10.0 * t); }},
    {Ease::InCirc, "in circ", [](double t) { return 1.0 - std::sqrt(1.0 - t * t); }},
    {Ease::OutCirc, "out circ", [](double t) { return std::sqrt((2.0 - t) * t); }},
    {Ease::InBack, "in back", [](double t) { return 2.70158 * t * t * t - 1.70158 * t * t; }},
    {Ease::OutBack, "out back",
     [](double t) { return 1.0 + 2.70158 * std::pow(t - 1.0, 3.0) + 1.70158 * std::pow(t - 1.0, 2.0); }},
    {Ease::OutBounce, "out bounce",
     [](double t)
     {
         // Four parabolas that meet at height 1. Since n is d squared, the first reaches 1 at t =
         // 1/d. At t = 0.5 the second one holds: 7.5625 * (0.5 - 0.5455)^2 + 0.75 = 0.765625.
         const double n = 7.5625, d = 2.75;
         if (t < 1.0 / d)
             return n * t * t;
         if (t < 2.0 / d)
             return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
         if (t < 2.5 / d)
             return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
         return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
     }},
    {Ease::InFlash, "in flash", [](double t) { return t * (t - std::sin(4.0 * kPi * t) / (4.0 * kPi)); }},
    {Ease::InOutFlash, "in-out flash",
     [](double t)
     {
         // Two half-size copies of the in curve, the second turned about the middle: t = 0.25
         // gives in(0.5) / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
         auto in = [](double u) { return u * (u - std::sin(4.0 * kPi * u) / (4.0 * kPi)); };
         return t < 0.5 ? in(2.0 * t) / 2.0 : 1.0 - in(2.0 - 2.0 * t) / 2.0;
     }},
    {Ease::Unset, "unset: the default", [](double t) { return t; }},
    {77, "outside the table: the default", [](double t) { return t; }},
};

TEST(TweenEaseTest, CurvesMatchTheirFormulasAndEveryCurveRunsFromZeroToOne)
{
    // Only inner points are compared with the formulas, because some formulas miss the ends: out
    // expo gives 1 - 2^-10 at t = 1, not 1. The tolerance leaves room for Evaluate working on
    // floats.
    for (const EaseCase& c : kEases)
        for (double t : {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9})
            EXPECT_NEAR(c.expected(t), Ease::Evaluate(c.ease, static_cast<float>(t)), 2e-5) << c.name << " at " << t;
    // The ends must be exact, not just near: Tweener::ApplyAt writes the stored end value only
    // when the eased fraction equals 1.0f.
    for (int32_t ease = Ease::Linear; ease < Ease::Count; ++ease)
    {
        EXPECT_EQ(0.0f, Ease::Evaluate(ease, 0.0f)) << ease;
        EXPECT_EQ(1.0f, Ease::Evaluate(ease, 1.0f)) << ease;
    }
    // 10 + (20 - 10) * 0.5 = 15.
    EXPECT_FLOAT_EQ(15.0f, TweenKit::EasedValue(10.0f, 20.0f, 0.5f, Ease::Linear));
}

// Gives each test a probe of its own with everything at zero, and short ways to start a tween on
// it.
class TweenTimelineTest : public kitstest::KitsTest
{
protected:
    void SetUp() override
    {
        KitsTest::SetUp();
        probe = Tarvik::New<Probe>();
    }
    // The start value is not taken here but by Tweener::Startup on the first move, so a test may
    // still set probe->x until the first step.
    Tweener* MoveX(float to, float seconds)
    {
        return TweenKit::To(Tarvik::Func<float>::Create(probe, &Probe::GetX),
                            Tarvik::Action<float>::Create(probe, &Probe::SetX), to, seconds);
    }
    Tweener* MoveP(Vector3 to, float seconds)
    {
        return TweenKit::To(Tarvik::Func<Vector3>::Create(probe, &Probe::GetP),
                            Tarvik::Action<Vector3>::Create(probe, &Probe::SetP), to, seconds);
    }
    // Each call makes a new callback on the same counter, so completions adds up over all tweens
    // given one.
    Tarvik::Action<>* Done() { return Tarvik::Action<>::Create(probe, &Probe::Done); }
    // Frames of the given length on both clocks (sixteenths add up exactly).
    static void Run(float seconds, float frame = 0.0625f)
    {
        // The small margin keeps rounding from adding a frame. Only whole frames are run: 0.5 s is
        // eight frames of 0.0625, and 0.75 s in frames of 0.25 is three.
        for (float t = 0.0f; t < seconds - 1e-4f; t += frame)
            TweenKit::Update(frame, frame);
    }

    Probe* probe = nullptr;
};

// Where each rotate mode has turned the x axis halfway and at the end: a yaw of a about y takes it to
// (cos a, 0, -sin a); a roll of 90 degrees about z to (0, 1, 0).
TEST_F(TweenTimelineTest, ARotationTurnsByItsModeTowardsItsEndAngles)
{
    namespace RotateMode = Zorva::Kits::RotateMode;
    // Both the sine and the cosine of 45 degrees. It gives the halfway points of a quarter turn,
    // and (0, 0, h, h) is the quaternion of a 90 degree roll about z.
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        ZorvaEngine::Quaternion start;
        Vector3 end;
        int32_t mode;
        Vector3 halfway, last;
    };
    const ZorvaEngine::Quaternion none(0, 0, 0, 1);
    const ZorvaEngine::Quaternion rolled(0, 0, h, h);
    // For an end yaw of 270 degrees, Fast goes the short way through -45, which puts x at (h, 0,
    // h) halfway; FastBeyond360 passes 135 and gives (-h, 0, -h). With the roll as start, x
    // already lies along the world's y, so a turn about that axis leaves it there, while a turn
    // about the object's own y still moves it.
    const Case cases[] = {
        {"fast, a quarter turn", none, Vector3(0, 90, 0), RotateMode::Fast, Vector3(h, 0, -h), Vector3(0, 0, -1)},
        {"fast takes the short way round", none, Vector3(0, 270, 0), RotateMode::Fast, Vector3(h, 0, h),
         Vector3(0, 0, 1)},
        {"beyond 360 turns through every degree", none, Vector3(0, 270, 0), RotateMode::FastBeyond360,
         Vector3(-h, 0, -h), Vector3(0, 0, 1)},
        {"added about the world's axes", rolled, Vector3(0, 90, 0), RotateMode::WorldAxisAdd, Vector3(0, 1, 0),
         Vector3(0, 1, 0)},
        {"added about its own axes", rolled, Vector3(0, 90, 0), RotateMode::LocalAxisAdd, Vector3(0, h, -h),
         Vector3(0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must be set before the first step, which reads it as the start of the turn.
        probe->q = c.start;
        TweenKit::To(Tarvik::Func<ZorvaEngine::Quaternion>::Create(probe, &Probe::GetQ),
                     Tarvik::Action<ZorvaEngine::Quaternion>::Create(probe, &Probe::SetQ), c.end, 1.0f)
            ->SetRotateMode(c.mode)
            ->SetEase(Ease::Linear);
        // Two steps of 0.5 s use up the whole second. The second step completes and kills the
        // tween, so the next case has no other tween writing to q.
        for (const Vector3& wanted : {c.halfway, c.last})
        {
            TweenKit::Update(0.5f, 0.5f);
            // Compares a turned axis instead of the quaternions, since q and -q are the same
            // rotation.
            const Vector3 x = probe->q * Vector3(1, 0, 0);
            EXPECT_NEAR(wanted.x, x.x, 1e-4f);
            EXPECT_NEAR(wanted.y, x.y, 1e-4f);
            EXPECT_NEAR(wanted.z, x.z, 1e-4f);
        }
    }
}

TEST_F(TweenTimelineTest, ASequenceRunsJoinedTweensTogetherAndCompletesAfterItsInterval)
{
    // A second probe, so that the joined tween writes to a property of its own.
    auto* scale = Tarvik::New<Probe>();
    Sequence* sequence = TweenKit::NewSequence();
    sequence->Append(MoveX(10.0f, 1.0f)->SetEase(Ease::Linear));
    // Join places the tween at the start of the last one placed, here 0, so the sequence stays 1 s
    // long.
    sequence->Join(TweenKit::To(Tarvik::Func<float>::Create(scale, &Probe::GetX),
                                Tarvik::Action<float>::Create(scale, &Probe::SetX), 2.0f, 1.0f)
                       ->SetEase(Ease::Linear));
    // Adds time without adding an item: the length grows from 1 to 1.5 s.
    sequence->AppendInterval(0.5f);
    sequence->OnComplete(Done());
    EXPECT_FLOAT_EQ(1.5f, sequence->Duration());

    Run(0.5f);
    EXPECT_NEAR(5.0f, probe->x, 1e-4f);
    EXPECT_NEAR(1.0f, scale->x, 1e-4f) << "the joined tween runs with the appended one";
    // At exactly 1 s both items have ended on their end values, but the sequence has its interval
    // left and must not report completion.
    Run(0.5f);
    EXPECT_FLOAT_EQ(10.0f, probe->x);
    EXPECT_FLOAT_EQ(2.0f, scale->x);
    EXPECT_EQ(0, probe->completions);
    EXPECT_TRUE(sequence->IsActive());
    // Seven frames, up to 1.4375 s; the single frame after them lands on 1.5 exactly.
    Run(0.4375f);
    EXPECT_EQ(0, probe->completions) << "the interval still runs";
    Run(0.0625f);
    EXPECT_EQ(1, probe->completions);
    EXPECT_FALSE(sequence->IsActive());
    // The placed tweens must not be left behind in the count once their sequence has ended.
    EXPECT_EQ(0, TweenKit::ActiveCount());
}

TEST_F(TweenTimelineTest, ALoopingSequenceThereAndBackOnOnePropertyStartsEachLoopFromItsStart)
{
    // The way back, not reached at the start of a new loop, rewinds first: the way there has the last word.
    Sequence* sequence = TweenKit::NewSequence();
    // Only the first tween starts from 0. The second reads its start when the timeline reaches it
    // at 1 s, and so goes from 4 back to 0.
    sequence->Append(MoveX(4.0f, 1.0f)->SetEase(Ease::Linear));
    sequence->Append(MoveX(0.0f, 1.0f)->SetEase(Ease::Linear));
    sequence->SetLoops(-1);
    // Three loops, because the first one never rewinds: the items have not run before. The order
    // of rewinding shows from the second loop on.
    for (int loop = 0; loop < 3; ++loop)
    {
        Run(0.5f);
        EXPECT_NEAR(2.0f, probe->x, 1e-4f) << "half way there; loop " << loop;
        Run(0.5f);
        EXPECT_NEAR(4.0f, probe->x, 1e-4f) << loop;
        Run(0.5f);
        EXPECT_NEAR(2.0f, probe->x, 1e-4f) << "half way back; loop " << loop;
        // At 2 s the next loop has begun at time 0. The way back rewinds first and writes its
        // start, 4; then the way there is put at its own start and writes 0.
        Run(0.5f);
        EXPECT_NEAR(0.0f, probe->x, 1e-4f) << "back at the start; loop " << loop;
    }
    // An endless sequence does not end by itself.
    sequence->Kill();
}

TEST_F(TweenTimelineTest, CompletingWithCallbacksRunsTheCallbackAndKillingDoesNot)
{
    // One way to stop a sequence, with the value and the number of completions it must leave
    // behind.
    struct Case
    {
        const char* name;
        std::function<void(Tween*)> stop;
        float x;
        int32_t completions;
    };
    const Case cases[] = {
        {"complete with callbacks", [](Tween* t) { t->Complete(true); }, 8.0f, 1},
        {"complete without callbacks", [](Tween* t) { t->Complete(false); }, 8.0f, 0},
        {"kill", [](Tween* t) { t->Kill(); }, 2.0f, 0},
        {"kill completing first", [](Tween* t) { t->Kill(true); }, 8.0f, 1},
    };
    for (const Case& c : cases)
    {
        // Set before the new tween's first step, which takes it as the start.
        probe->x = 0.0f;
        probe->completions = 0;
        Sequence* sequence = TweenKit::NewSequence()->Append(MoveX(8.0f, 1.0f)->SetEase(Ease::Linear));
        // The callback sits on the sequence, not on the move inside it, so the counts are about
        // the call made on the sequence itself.
        sequence->OnComplete(Done());
        // A quarter of the way to 8, so a plain kill leaves x at 2.
        Run(0.25f);
        c.stop(sequence);
        // Longer than the time that was left: a stopped sequence that still ran would show in x or
        // in the count.
        Run(1.0f);
        EXPECT_NEAR(c.x, probe->x, 1e-4f) << c.name;
        EXPECT_EQ(c.completions, probe->completions) << c.name;
        EXPECT_FALSE(sequence->IsActive()) << c.name;
    }
}

TEST_F(TweenTimelineTest, EndlessLoopsRestartFromTheStartValuesAndYoyoLoopsComeBack)
{
    // A start other than 0 tells a restart from the start value apart from a restart from zero.
    probe->x = 1.0f;
    Tween* endless = MoveX(3.0f, 1.0f)->SetEase(Ease::Linear)->SetLoops(-1);
    // 1 + (3 - 1) * 0.75 = 2.5.
    Run(0.75f);
    EXPECT_NEAR(2.5f, probe->x, 1e-4f);
    // Now at 1.25 s: one loop done and 0.25 s into the next, so 1 + 2 * 0.25 = 1.5.
    Run(0.5f);
    EXPECT_NEAR(1.5f, probe->x, 1e-4f) << "the second loop starts again at 1";
    EXPECT_EQ(1, endless->CompletedLoops());
    Run(10.0f);
    EXPECT_TRUE(endless->IsActive());
    // Complete returns at once when the loops are endless, as there is no end to go to; only Kill
    // stops such a tween.
    endless->Complete(true);
    EXPECT_TRUE(endless->IsActive()) << "endless loops never complete";
    endless->Kill();

    auto* other = Tarvik::New<Probe>();
    Tween* yoyo = TweenKit::To(Tarvik::Func<float>::Create(other, &Probe::GetX),
                               Tarvik::Action<float>::Create(other, &Probe::SetX), 4.0f, 0.5f)
                      ->SetEase(Ease::Linear)
                      ->SetLoops(2, Zorva::Kits::LoopType::Yoyo);
    // 0.75 s is loop index 1 with 0.25 s of its 0.5 s gone. The fraction 0.5 is mirrored to 0.5,
    // so x is 2 on its way back.
    Run(0.75f);
    EXPECT_NEAR(2.0f, other->x, 1e-4f);
    EXPECT_NEAR(0.5f, yoyo->ElapsedDirectionalPercentage(), 1e-4f);
    // The end of the second loop is fraction 1 mirrored to 0, so a yoyo with an even number of
    // loops ends on its start value.
    Run(0.25f);
    EXPECT_FLOAT_EQ(0.0f, other->x);
    EXPECT_FALSE(yoyo->IsActive());
}

TEST_F(TweenTimelineTest, ATimeScaleSetHalfwayPlaysTheRestFasterAndAMoveEndsExactlyOnItsPoint)
{
    Tween* tween = MoveX(12.0f, 1.0f)->SetEase(Ease::Linear)->OnComplete(Done());
    EXPECT_FLOAT_EQ(1.0f, tween->get_timeScale());
    Run(0.5f);
    EXPECT_NEAR(6.0f, probe->x, 1e-4f);
    tween->set_timeScale(3.0f);
    // Two frames count three times: 0.5 + 2 * 0.0625 * 3 = 0.875, and 12 * 0.875 = 10.5.
    Run(0.125f);
    EXPECT_NEAR(10.5f, probe->x, 1e-4f);
    EXPECT_EQ(0, probe->completions);
    // Would reach 1.0625, which is clamped to the tween's length, so x is exactly 12 and does not
    // overshoot.
    Run(0.0625f);
    EXPECT_EQ(12.0f, probe->x);
    EXPECT_EQ(1, probe->completions) << "the last 0.5 s took a third of it";

    auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("mover"));
    ZorvaEngine::Transform* transform = go->get_transform();
    // Decimals that floats cannot hold exactly, so that start + (end - start) may miss the end by
    // a rounding error. The exact comparisons below pass only if the end itself is written.
    transform->set_position(Vector3(0.1f, 0.7f, 0.3f));
    const Vector3 end(4.3f, -2.9f, 1.7f);
    TweenKit::Move(transform, end, 0.7f)->SetEase(Ease::InOutFlash);
    // Three frames of 0.25 s run past the 0.7 s length, so the last one has to be cut to the end.
    Run(0.75f, 0.25f);
    const Vector3 at = transform->get_position();
    EXPECT_EQ(end.x, at.x);
    EXPECT_EQ(end.y, at.y);
    EXPECT_EQ(end.z, at.z);
    ZorvaEngine::Object::DestroyImmediate(go);
}

TEST_F(TweenTimelineTest, PauseDelayAndUnscaledDelayedCallsFollowTheirClocks)
{
    Tween* tween = MoveX(1.0f, 1.0f)->SetEase(Ease::Linear)->SetDelay(0.5f);
    // Uses up the delay exactly. The eighth frame starts the tween with no time left over, so x is
    // written but still 0.
    Run(0.5f);
    EXPECT_FLOAT_EQ(0.0f, probe->x);
    Run(0.25f);
    EXPECT_NEAR(0.25f, probe->x, 1e-4f);
    // Pausing twice and later playing twice shows that the state is a flag, not a count of pauses.
    tween->Pause();
    tween->Pause();
    Run(0.5f);
    EXPECT_NEAR(0.25f, probe->x, 1e-4f);
    EXPECT_FALSE(tween->IsPlaying());
    tween->Play();
    tween->Play();
    // The paused half second does not count: 0.25 before the pause and 0.25 after it make 0.5.
    Run(0.25f);
    EXPECT_NEAR(0.5f, probe->x, 1e-4f);

    TweenKit::DelayedCall(0.4f, Tarvik::Action<>::Create(probe, &Probe::Called), true);
    TweenKit::DelayedCall(0.4f, Done(), false);
    // The first argument is scaled time, the second unscaled. 0.3 + 0.2 passes the 0.4 s delay on
    // the unscaled clock only.
    TweenKit::Update(0.0f, 0.3f);
    TweenKit::Update(0.0f, 0.2f);
    EXPECT_EQ(1, probe->calls) << "unscaled time runs while the game is paused";
    EXPECT_EQ(0, probe->completions);
    // Now only scaled time moves, which brings the other call.
    TweenKit::Update(0.4f, 0.0f);
    EXPECT_EQ(1, probe->completions);
}

TEST_F(TweenTimelineTest, ControlByTargetReachesOnlyThatTargetsTweens)
{
    auto* a = Tarvik::New<Probe>();
    auto* b = Tarvik::New<Probe>();
    // The target is a label and need not be the object that moves: these two write to probe but
    // answer to a.
    MoveX(5.0f, 1.0f)->SetTarget(a);
    MoveP(Vector3(1, 1, 1), 1.0f)->SetTarget(a);
    Tween* other = TweenKit::To(Tarvik::Func<float>::Create(b, &Probe::GetX),
                                Tarvik::Action<float>::Create(b, &Probe::SetX), 5.0f, 1.0f)
                       ->SetTarget(b);
    EXPECT_EQ(2, TweenKit::Pause(a));
    // The tweens of a are paused and leave probe where it was, while b's tween goes on.
    Run(0.5f);
    EXPECT_FLOAT_EQ(0.0f, probe->x);
    EXPECT_GT(b->x, 0.0f);
    // Complete does not look at the playing flag, so tweens paused before their first step still
    // go to their end values.
    EXPECT_EQ(2, TweenKit::Complete(a, false));
    EXPECT_FLOAT_EQ(5.0f, probe->x);
    EXPECT_EQ(0, TweenKit::Kill(a)) << "completed tweens are gone";
    EXPECT_TRUE(other->IsActive());
    EXPECT_EQ(1, TweenKit::Kill(b));
    // Two were completed and one killed, so none may remain.
    EXPECT_EQ(0, TweenKit::ActiveCount());
}

TEST_F(TweenTimelineTest, PathsRunAtOneSpeedThroughTheirPointsAndEndOnTheLast)
{
    // The path begins where the probe stands, at the origin, with these points after it: stretches
    // of 3 and 1 units, 4 in all over 2 s.
    auto* points = Tarvik::Array<Vector3>::New(2);
    (*points)[0] = Vector3(3.0f, 0.0f, 0.0f);
    (*points)[1] = Vector3(3.0f, 1.0f, 0.0f);
    TweenKit::Path(Tarvik::Func<Vector3>::Create(probe, &Probe::GetP),
                   Tarvik::Action<Vector3>::Create(probe, &Probe::SetP), points, 2.0f, 0, 1, 10)
        ->SetEase(Ease::Linear)
        ->OnComplete(Done());
    Run(1.0f);
    EXPECT_NEAR(2.0f, probe->p.x, 1e-4f) << "half of 4 units of length";
    EXPECT_NEAR(0.0f, probe->p.y, 1e-4f);
    // 1.75 s of 2 s is 0.875 of 4 units, or 3.5: the first stretch of 3 and half of the second.
    Run(0.75f);
    EXPECT_NEAR(3.0f, probe->p.x, 1e-4f);
    EXPECT_NEAR(0.5f, probe->p.y, 1e-4f);
    Run(0.25f);
    EXPECT_EQ(3.0f, probe->p.x);
    EXPECT_EQ(1.0f, probe->p.y);
    EXPECT_EQ(1, probe->completions);
}

TEST_F(TweenTimelineTest, PunchesAndShakesMoveAboutTheStartAndEndOnIt)
{
    probe->p = Vector3(1.0f, 2.0f, 3.0f);
    TweenKit::Punch(Tarvik::Func<Vector3>::Create(probe, &Probe::GetP),
                    Tarvik::Action<Vector3>::Create(probe, &Probe::SetP), Vector3(2.0f, 0.0f, 0.0f), 1.0f, 1, 1.0f);
    // The sine of half a swing is 1 and the fall-off at half time is 0.5, so the offset is 2 * 1 *
    // 0.5 = 1 from the start at 1.
    Run(0.5f);
    EXPECT_NEAR(2.0f, probe->p.x, 1e-3f) << "one swing: out by the punch, halved by the fall-off";
    // At fraction 1 the offset is zero, so the start comes back without a rounding error.
    Run(0.5f);
    EXPECT_EQ(1.0f, probe->p.x);

    TweenKit::Shake(Tarvik::Func<Vector3>::Create(probe, &Probe::GetP),
                    Tarvik::Action<Vector3>::Create(probe, &Probe::SetP), 1.0f, 0.5f, 10, 90.0f, true, true);
    // The largest distance seen on x, to rule out a shake that does not move at all.
    float farthest = 0.0f;
    // Fifteen frames stop at 0.9375 s, still inside the shake; the frame after the loop ends it.
    for (int i = 0; i < 15; ++i)
    {
        TweenKit::Update(0.0625f, 0.0625f);
        farthest = std::max(farthest, std::fabs(probe->p.x - 1.0f));
        EXPECT_EQ(3.0f, probe->p.z) << "z is left alone";
        // The shake points lie within -1 to 1 and the fall-off only shrinks them, so no offset
        // exceeds the strength of 0.5.
        EXPECT_LE(std::fabs(probe->p.y - 2.0f), 0.5f + 1e-4f);
    }
    EXPECT_GT(farthest, 0.05f);
    TweenKit::Update(0.0625f, 0.0625f);
    EXPECT_EQ(1.0f, probe->p.x);
    EXPECT_EQ(2.0f, probe->p.y);
}
} // namespace

namespace
{
TEST_F(TweenTimelineTest, ATextTurnsIntoItsEndCharacterByCharacterAndEndsExactlyOnIt)
{
    namespace Scramble = Zorva::Kits::ScrambleMode;
    // One text tween and its options; a null expected means that halfway is compared as a whole.
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        bool richText;
        int32_t scramble;
        const char* chars;
        const char* halfway;  // at 0.5 s of 1 s, linear; "" when the rest is scrambled
        const char* expected; // the shown prefix when scrambled
    };
    // Half the visible characters of the end are shown, rounded: 4 give 2, so WX and then cdef.
    // The tagged text has 6 visible ones, so 3 with the space. Read as plain text, the tag case
    // has 9 characters, and 4.5 rounds up to 5.
    const Case cases[] = {
        {"the start's rest follows the end's first half", "abcdef", "WXYZ", false, Scramble::None, nullptr, "WXcdef",
         nullptr},
        {"tags count as no characters and come whole", "abcdef", "<b>Hi</b> you", true, Scramble::None, nullptr,
         "<b>Hi</b> def", nullptr},
        {"without rich text a tag is text", "", "<b>Hi</b>", false, Scramble::None, nullptr, "<b>Hi", nullptr},
        {"the rest is scrambled from the custom set", "abcdef", "12345678", false, Scramble::Custom, "#", "1234####",
         nullptr},
        {"numerals scramble to digits", "", "abcdefgh", false, Scramble::Numerals, nullptr, "", "abcd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list is a place that both lambdas share, so what the setter stores is what the
        // getter would read.
        auto* holder = Tarvik::New<Tarvik::List<Tarvik::String*>>();
        holder->Add(Tarvik::String::New(c.start));
        Zorva::Kits::TextTween* tween =
            TweenKit::To(Tarvik::Func<Tarvik::String*>::FromLambda([holder] { return (*holder)[0]; }),
                         Tarvik::Action<Tarvik::String*>::FromLambda([holder](Tarvik::String* s) { (*holder)[0] = s; }),
                         Tarvik::String::New(c.end), 1.0f);
        // Called on the TextTween pointer and apart from SetEase, whose return type is the plain
        // Tween and has no text options.
        tween->SetOptions(c.richText, c.scramble, c.chars == nullptr ? nullptr : Tarvik::String::New(c.chars));
        tween->SetEase(Ease::Linear);
        TweenKit::Update(0.5f, 0.5f);
        const std::string shown = (*holder)[0]->ToUtf8();
        if (c.expected == nullptr)
            EXPECT_EQ(c.halfway, shown);
        else
        {
            // Must stop the case on a wrong length, as substr(4) throws on a text shorter than
            // that.
            ASSERT_EQ(8u, shown.size());
            EXPECT_EQ(c.expected, shown.substr(0, 4));
            for (char ch : shown.substr(4))
                EXPECT_TRUE(ch >= '0' && ch <= '9') << shown;
        }
        TweenKit::Update(0.5f, 0.5f);
        // The end text is compared whole, with its tags, which the halfway text may hold only in
        // part.
        EXPECT_EQ(c.end, (*holder)[0]->ToUtf8());
        EXPECT_FALSE(tween->IsActive());
    }
}
} // namespace
