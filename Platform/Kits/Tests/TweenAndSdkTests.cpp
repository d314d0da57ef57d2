// The tweening kit's set-up and value tweens on scaled and unscaled frame time, and the SDK stand-ins that
// behave as absent SDKs.

#include "Platform/Kits/Sdk/AttributionSdkKit.h"
#include "Platform/Kits/Sdk/SdkCallLog.h"
#include "Platform/Kits/Sdk/SocialSdkKit.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"

namespace TweenKitTests
{
// A value a tween moves, with the number of completions heard.
class Gauge final : public Tarvik::Object
{
    TARVIK_CLASS(Gauge, Tarvik::Object)

public:
    float Get() { return fill; }
    void Set(float value) { fill = value; }
    // Keeps the value seen at the moment of the callback, so a test can tell that the end value
    // was already set when completion was reported. The field starts at -1, which no tween here
    // reaches, so a callback that never ran stays visible.
    void Done()
    {
        ++completions;
        completedAt = fill;
    }
    float fill = 0.0f;
    int32_t completions = 0;
    float completedAt = -1.0f;
};
} // namespace TweenKitTests

TARVIK_REGISTER(TweenKitTests::Gauge, kitstest::kTestImage, "KitsTests", "Gauge") {}

namespace
{
using TweenKitTests::Gauge;
using Zorva::Kits::Tween;
using Zorva::Kits::TweenKit;

class TweenKitTest : public kitstest::KitsTest
{
protected:
    // No start value is passed: the tween learns it through the getter, so a test sets fill before
    // calling this. The tween is returned for the caller to switch its time or kill it.
    static Tween* Fill(Gauge* gauge, float to, float seconds)
    {
        return TweenKit::To(Tarvik::Func<float>::Create(gauge, &Gauge::Get),
                            Tarvik::Action<float>::Create(gauge, &Gauge::Set), to, seconds)
            ->OnComplete(Tarvik::Action<>::Create(gauge, &Gauge::Done));
    }
};

TEST_F(TweenKitTest, StartUpSetsCapacitiesAndKeepsARunner)
{
    // Holds only while no earlier test leaves the kit set up.
    EXPECT_FALSE(TweenKit::IsInitialized());
    TweenKit::Init();
    TweenKit::SetCapacity(1000, 200);
    EXPECT_EQ(1000, TweenKit::TweenCapacity());
    EXPECT_EQ(200, TweenKit::SequenceCapacity());
    EXPECT_NE(nullptr, ZorvaEngine::GameObject::Find(Tarvik::String::New("[Tweens]")));
}

TEST_F(TweenKitTest, FloatTweensStepOnTheirOwnTimeAndCompleteOnceAtTheEndValue)
{
    Gauge* scaled = Tarvik::New<Gauge>();
    Gauge* unscaled = Tarvik::New<Gauge>();
    scaled->fill = 0.2f;
    Fill(scaled, 1.0f, 0.3f);
    // SetUpdate(true) puts this tween on the second argument of Update, the unscaled time; the
    // other follows the first.
    Fill(unscaled, 1.0f, 0.3f)->SetUpdate(true);
    EXPECT_TRUE(TweenKit::IsInitialized()) << "the first tween sets the kit up";

    // A paused game: scaled time stands still, unscaled time runs.
    TweenKit::Update(0.0f, 0.15f);
    EXPECT_FLOAT_EQ(0.2f, scaled->fill);
    // Half of the 0.3 s has run, so 0 to 1 stands at 0.5.
    EXPECT_FLOAT_EQ(0.5f, unscaled->fill);
    TweenKit::Update(0.15f, 0.15f);
    // Halfway from 0.2 to 1.0: 0.2 + 0.8 * 0.5 = 0.6.
    EXPECT_FLOAT_EQ(0.6f, scaled->fill);
    EXPECT_FLOAT_EQ(1.0f, unscaled->fill);
    EXPECT_EQ(1, unscaled->completions);
    EXPECT_FLOAT_EQ(1.0f, unscaled->completedAt);
    // The finished tween has left the count; the scaled one is still halfway.
    EXPECT_EQ(1, TweenKit::ActiveCount());

    // Both steps are far longer than what remains. The first must stop at the end value without
    // overshooting, the second must not complete anything again.
    TweenKit::Update(1.0f, 1.0f);
    TweenKit::Update(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(1.0f, scaled->fill);
    EXPECT_EQ(1, scaled->completions);
    EXPECT_EQ(1, unscaled->completions);
    EXPECT_EQ(0, TweenKit::ActiveCount());
}

double s_TweenClockNow = 50.0;
double TweenClockNow()
{
    return s_TweenClockNow;
}

TEST_F(TweenKitTest, RunnerStepsTweensOnceAFrameOnTheEngineFrameTimes)
{
    TimeManager::SetRealTimeSource(&TweenClockNow);
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    auto frame = [&]
    {
        // The order matters: the clock moves, the time manager takes its frame times from it, and
        // only then do behaviours run. Updating behaviours first would step the runner on the
        // previous frame's times.
        s_TweenClockNow += 0.1;
        time->Update();
        RunBehaviourUpdate();
    };
    // These frames pass before any tween exists, so their time counts towards neither.
    frame();
    frame();

    Gauge* scaled = Tarvik::New<Gauge>();
    Gauge* unscaled = Tarvik::New<Gauge>();
    Fill(scaled, 1.0f, 0.4f);
    Fill(unscaled, 1.0f, 0.4f)->SetUpdate(true);
    // The runner's first update comes with the next frame; a stopped time scale holds the scaled tween.
    time->SetTimeScale(0.0f);
    frame();
    frame();
    EXPECT_FLOAT_EQ(0.0f, scaled->fill);
    // Two frames of 0.1 s out of 0.4 s give 0.5; the tolerance allows for rounding in the summed
    // clock.
    EXPECT_NEAR(0.5f, unscaled->fill, 1e-4f);
    time->SetTimeScale(1.0f);
    frame();
    // One frame of 0.1 s out of 0.4 s: the two held frames are not made up afterwards.
    EXPECT_NEAR(0.25f, scaled->fill, 1e-4f);

    // The slot is emptied before the manager is deleted, so it never holds a dead pointer. The
    // clock is taken out last, or later tests would read a time that only this test moves.
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DeleteObjectAndUnregister(time);
    TimeManager::SetRealTimeSource(nullptr);
}

TEST_F(TweenKitTest, KilledTweenStopsWithoutItsCallback)
{
    Gauge* gauge = Tarvik::New<Gauge>();
    Tween* tween = Fill(gauge, 10.0f, 1.0f);
    TweenKit::Update(0.5f, 0.5f);
    tween->Kill();
    TweenKit::Update(1.0f, 1.0f);
    // Killed halfway to 10, the value stays at 5 and does not jump to the end, though the later
    // step would have finished a live tween.
    EXPECT_FLOAT_EQ(5.0f, gauge->fill);
    EXPECT_EQ(0, gauge->completions);
    EXPECT_FALSE(tween->IsActive());
}

using SdkStandInTest = kitstest::KitsTest;

TEST_F(SdkStandInTest, AbsentSdksNeverInitialiseReportNoInstallIdAndRecordEveryCall)
{
    using Zorva::Kits::AttributionSdkKit;
    using Zorva::Kits::SocialSdkKit;
    Gauge* gauge = Tarvik::New<Gauge>();
    SocialSdkKit::Init(Tarvik::Action<>::Create(gauge, &Gauge::Done));
    SocialSdkKit::ActivateApp();
    EXPECT_FALSE(SocialSdkKit::IsInitialized());
    EXPECT_EQ(0, gauge->completions) << "an absent SDK never calls back";

    AttributionSdkKit::Init(Tarvik::String::New("key"), Tarvik::String::New("app"), gauge);
    AttributionSdkKit::StartSdk();
    EXPECT_FALSE(AttributionSdkKit::IsInitialized());
    EXPECT_EQ("", AttributionSdkKit::GetInstallId()->ToUtf8());

    std::vector<std::string> calls;
    for (Tarvik::String* call : *Zorva::Kits::SdkCallLog::Calls())
        calls.push_back(call->ToUtf8());
    // The list is exact and in call order, and queries such as IsInitialized count too, so any SDK
    // call added above needs its entry here.
    EXPECT_EQ(
        (std::vector<std::string>{"Social.Init", "Social.ActivateApp", "Social.IsInitialized", "Attribution.Init",
                                  "Attribution.StartSdk", "Attribution.IsInitialized", "Attribution.GetInstallId"}),
        calls);
}
} // namespace
