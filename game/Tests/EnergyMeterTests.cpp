// The energy meter on the game's clock moved by hand, stepped on the shared task runner: the reminder's delay,
// where regeneration counts from, units arriving whole periods apart, unlimited periods adding up and the
// count kept in the profile across a restart.

#include "game/Tests/FramesFixture.h"

#include "Platform/Kits/Tweening/TweenKit.h"
#include "game/board/config/Economy.h"
#include "game/boot/CountdownTimer.h"
#include "game/boot/EnergyBarView.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/profile/CoroutineTask.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/TimeFormat.h"
#include "game/ui/menu/ReminderSetup.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"

#include <string>
#include <vector>

namespace energytest
{
// Keeps what the meter tells it, one line per call.
class RecordingListener final : public Tarvik::Object, public Game::IEnergyListener
{
    // The record is static, so every listener made in a test writes to the same lines, and one
    // listener added to two meters mixes their calls there.
    TARVIK_CLASS(RecordingListener, Tarvik::Object)

public:
    void SetEnergy(int32_t current, int32_t maximum) override { Add("set", current, maximum); }
    void OnUnlimitedChanged(bool unlimited) override { lines.push_back(unlimited ? "unlimited" : "limited"); }
    void OnEnergyChanged(int32_t current, int32_t maximum) override { Add("changed", current, maximum); }
    // The timer calls keep just their latest value and add no line, so a test can compare the
    // lines exactly however often the timer is told.
    void OnTimerVisible(bool visible) override { timerVisible = visible; }
    void OnTimerText(Tarvik::String* text) override { timerText = text->ToUtf8(); }

    void Add(const char* what, int32_t current, int32_t maximum)
    {
        lines.push_back(std::string(what) + " " + std::to_string(current) + "/" + std::to_string(maximum));
    }

    // Plain memory: the test object outlives none of the test.
    static std::vector<std::string> lines;
    static bool timerVisible;
    static std::string timerText;
};
std::vector<std::string> RecordingListener::lines;
bool RecordingListener::timerVisible = false;
std::string RecordingListener::timerText;
} // namespace energytest

TARVIK_REGISTER(energytest::RecordingListener, kitstest::kTestImage, "GameTests", "RecordingListener")
{
    r.Implements<Game::IEnergyListener>();
}

namespace
{
using namespace Game;
using energytest::RecordingListener;
using Tarvik::DateTime;
using Tarvik::TimeSpan;

constexpr int64_t kMinute = 60;

// The periods compare by ticks, so minutes go through seconds: Minutes(5) is 300 seconds' worth of
// ticks.
TimeSpan Minutes(int64_t minutes)
{
    return TimeSpan{minutes * kMinute * DateTime::kTicksPerSecond};
}

class EnergyMeterTest : public gametest::FramesTest
{
protected:
    // The economy must be in place as a resource before NewMeter runs, since the meter's set-up
    // fails without it. The two capacities are picked by chapter: 15 at the profile's start, 20
    // once the current chapter is 1.
    void SetUp() override
    {
        FramesTest::SetUp();
        m_Economy = ZorvaEngine::ScriptableObject::CreateInstance<GlobalEconomy>();
        m_Economy->EnergyCapacity->Add(15);
        m_Economy->EnergyCapacity->Add(20);
        WriteData(std::string(ContentNames::kGameDataAsset) + ContentNames::kBundleExtension, "game data");
        AddResource(ContentNames::kGameDataAsset, m_Economy);
        // Static members outlive the test object, so what an earlier test recorded has to go
        // first.
        RecordingListener::lines.clear();
        RecordingListener::timerVisible = false;
        RecordingListener::timerText.clear();
        m_Profile = Tarvik::New<PlayerProfile>();
        LocalNotificationScheduler::ClearStoredRecords();
        m_Reminders = Tarvik::New<ReminderSetup>();
    }
    void TearDown() override
    {
        LocalNotificationScheduler::ClearStoredRecords();
        // The check asks whether the runner still lives as an engine object. The pointer is
        // cleared either way, so the next test never starts with a runner that is gone.
        if (ZorvaEngine::Object::op_Implicit(TaskRunner::instance))
            ZorvaEngine::Object::DestroyImmediate(TaskRunner::instance->get_gameObject());
        TaskRunner::instance = nullptr;
        ZorvaEngine::Object::DestroyImmediate(m_Economy);
        FramesTest::TearDown();
    }

    // Sets by hand the members the meter works with, which must happen before Initialize. Tests
    // set the profile's energy and regeneration start before this call, because the meter takes
    // its state from there. All meters of a test share one set of reminders.
    EnergyMeter* NewMeter(PlayerProfile* profile)
    {
        auto* meter = Tarvik::New<EnergyMeter>();
        meter->profile = profile;
        meter->reminders = m_Reminders;
        meter->Initialize();
        return meter;
    }
    // Moves the game's clock on, then lets the routines take a few half-second steps.
    void Pass(int64_t seconds)
    {
        // The clock jumps first, so the routines see the whole span at once. Each frame of 0.6 s
        // is longer than a half-second step, and the frames leave the game's clock alone: after
        // Pass(5 * kMinute - 1) the timer still reads 00:01.
        m_Clock.AdvanceSeconds(seconds);
        Frames(3, 0.6);
    }
    int64_t SecondsSinceRegenStart() const
    {
        // Ticks are divided as integers, so a part of a second is cut off.
        return (m_Clock.now - m_Profile->get_EnergyRegenStart())._ticks / DateTime::kTicksPerSecond;
    }

    GlobalEconomy* m_Economy = nullptr;
    PlayerProfile* m_Profile = nullptr;
    // The fire times of the refill reminders scheduled.
    std::vector<int64_t> RefillTimes() const
    {
        // Times are listed as ticks in the order of the records. Comparing the whole list
        // therefore also checks how many refill reminders there are.
        std::vector<int64_t> times;
        for (NotificationRecord* record : *m_Reminders->scheduler->platform->get_Records())
            if (record->InternalID == ReminderSetup::kRefillId)
                times.push_back(record->FireTime.Ticks());
        return times;
    }

    ReminderSetup* m_Reminders = nullptr;
};

TEST_F(EnergyMeterTest, WithoutTheSharedEconomyTheSetUpRaisesANullReferenceInsteadOfCrashing)
{
    ZorvaEngine::Object::DestroyImmediate(m_Economy);
    // TearDown destroys m_Economy as well, so the pointer must not keep the object destroyed here.
    m_Economy = nullptr;
    // Position 0 means the raised text begins with the exception's name; a text without it gives
    // npos and fails.
    EXPECT_EQ(0u, RaisedBy([&] { NewMeter(m_Profile); }).find("NullReferenceException"));
}

TEST_F(EnergyMeterTest, TheReminderWaitsForEveryMissingUnitAndGoesAtFull)
{
    // 15 - 3 leaves 12 units missing. Their 60 minutes are less than the minimum delay, so the
    // minimum decides the expected time.
    m_Profile->SetEnergy(3);
    EnergyMeter* meter = NewMeter(m_Profile);
    EXPECT_EQ(15, meter->get_MaxEnergy());
    // Twelve units of five minutes: an hour, then the four-hour minimum, in daytime.
    EXPECT_EQ((std::vector<int64_t>{
                  GameClock::ClampToDaytime(m_Clock.now.AddTicks(4 * Tarvik::DateTime::kTicksPerHour)).Ticks()}),
              RefillTimes());
    meter->RefillToFull();
    EXPECT_TRUE(RefillTimes().empty());
    EXPECT_TRUE(meter->IsFull());
}

TEST_F(EnergyMeterTest, RegenerationCountsFromTheMomentTheMeterLeavesFull)
{
    // A fresh profile is full, so this old start must not count: kept after the first Spend, its
    // 30 minutes would be worth six units.
    const DateTime before = m_Clock.now.AddTicks(-Minutes(30)._ticks);
    m_Profile->SetEnergyRegenStart(before);
    EnergyMeter* meter = NewMeter(m_Profile);
    ASSERT_EQ(15, meter->get_Current());
    meter->Spend(1);
    EXPECT_EQ(m_Clock.now.Ticks(), m_Profile->get_EnergyRegenStart().Ticks());
    m_Clock.AdvanceSeconds(kMinute);
    meter->Spend(1);
    EXPECT_EQ(60, SecondsSinceRegenStart()) << "below full: left as it was";
    EXPECT_EQ(13, m_Profile->get_Energy());
    // A loss stops at 0; a surplus allowed past the maximum survives a later loss.
    meter->Spend(40);
    // 13 - 40 would be negative and stops at 0. From there 0 + 22 goes past the maximum of 15, and
    // 22 - 2 gives 20; a count cut to the maximum first would end at 13.
    EXPECT_EQ(0, meter->get_Current());
    meter->Add(22, true);
    meter->Spend(2);
    EXPECT_EQ(20, meter->get_Energy());
}

TEST_F(EnergyMeterTest, UnitsArriveWholePeriodsApartAndTheRestOfAPeriodIsDropped)
{
    m_Profile->SetEnergy(10);
    m_Profile->SetEnergyRegenStart(m_Clock.now);
    EnergyMeter* meter = NewMeter(m_Profile);
    auto* listener = Tarvik::New<RecordingListener>();
    meter->AddListener(listener);
    // A new listener is told the whole state at once, before any frame has run.
    EXPECT_EQ((std::vector<std::string>{"limited", "set 10/15", "changed 10/15"}), RecordingListener::lines);
    EXPECT_TRUE(RecordingListener::timerVisible);
    EXPECT_EQ("05:00", RecordingListener::timerText);
    // Frames alone grant nothing, as regeneration follows the game's clock.
    Frames(2, 0.6);
    EXPECT_EQ(10, meter->get_Current());

    // Seven minutes hold one whole period of five. The start then moves to now rather than to the
    // end of that period, so the other two minutes are lost.
    Pass(7 * kMinute);
    EXPECT_EQ(11, meter->get_Current()) << "one unit after 7 minutes";
    EXPECT_EQ(0, SecondsSinceRegenStart());
    // This is 299 seconds after the gain. Had the two minutes been carried over, the next unit
    // would have come after three.
    Pass(5 * kMinute - 1);
    EXPECT_EQ(11, meter->get_Current()) << "the next one counts from the gain";
    EXPECT_EQ("00:01", RecordingListener::timerText);
    Pass(1);
    EXPECT_EQ(12, meter->get_Current());
    EXPECT_EQ(12, m_Profile->get_Energy());
    EXPECT_EQ("changed 12/15", RecordingListener::lines.back());

    // A clock set back behind the stored start grants nothing.
    m_Clock.AdvanceSeconds(-30 * kMinute);
    // The stored start now lies 30 minutes ahead of the clock, and still 10 minutes ahead after
    // the Pass below, so no period has gone by for either meter.
    EnergyMeter* again = NewMeter(m_Profile);
    again->AddListener(listener);
    Pass(20 * kMinute);
    EXPECT_EQ(12, again->get_Current());
    // Both meters have their own routine, so each one is stopped.
    meter->routine->StopIfRunning();
    again->routine->StopIfRunning();
}

TEST_F(EnergyMeterTest, UnlimitedPeriodsAddUpReadFullAndCostNothing)
{
    m_Profile->SetEnergy(4);
    auto* stored = Tarvik::New<UnlimitedEnergy>();
    stored->Start = m_Clock.now.AddTicks(-Minutes(20)._ticks);
    stored->Duration = Minutes(30);
    m_Profile->SetUnlimitedEnergy(stored);
    EnergyMeter* meter = NewMeter(m_Profile);
    ASSERT_TRUE(meter->unlimited) << "10 minutes of the stored period are left";

    // The 10 minutes left and the 30 new ones make 40, counted from now. Moving the start without
    // dropping the 20 minutes already used would give 60.
    meter->StartUnlimited(Minutes(30));
    ASSERT_NE(nullptr, m_Profile->get_UnlimitedEnergy());
    EXPECT_EQ(Minutes(40)._ticks, m_Profile->get_UnlimitedEnergy()->Duration._ticks);
    EXPECT_EQ(m_Clock.now.Ticks(), m_Profile->get_UnlimitedEnergy()->Start.Ticks());
    EXPECT_EQ("40:00", meter->unlimitedTimer->RemainingText()->ToUtf8());
    // While the period runs, get_Current reads the maximum and get_Energy the stored count, which
    // Spend leaves at 4.
    EXPECT_EQ(15, meter->get_Current());
    EXPECT_TRUE(meter->HasEnough(15));
    meter->Spend(5);
    EXPECT_EQ(4, meter->get_Energy());
    EXPECT_TRUE(RefillTimes().empty());

    // The period's end puts the stored count back and regeneration counts from then.
    auto* listener = Tarvik::New<RecordingListener>();
    meter->AddListener(listener);
    // The clock lands exactly on the end of the 40 minutes, which already counts as over. Without
    // a new start, the time since the old one would be worth eight units.
    Pass(40 * kMinute);
    EXPECT_FALSE(meter->unlimited);
    EXPECT_EQ(nullptr, m_Profile->get_UnlimitedEnergy());
    EXPECT_EQ(4, meter->get_Current());
    EXPECT_EQ(0, SecondsSinceRegenStart());
    EXPECT_TRUE(RecordingListener::timerVisible);
    // Nothing is granted for the time the period ran, and a later listener does not end it again.
    meter->AddListener(Tarvik::New<RecordingListener>());
    Pass(5 * kMinute - 10);
    EXPECT_EQ(4, meter->get_Current());
    // The start has not moved since the period ended. If a step or the second listener ended the
    // period again, this would be less than 290 seconds and the unit due after the next 10 would
    // be late.
    EXPECT_EQ(5 * kMinute - 10, SecondsSinceRegenStart());
    Pass(10);
    EXPECT_EQ(5, meter->get_Current());
    meter->routine->StopIfRunning();
}

TEST_F(EnergyMeterTest, TheCountSurvivesARestartThroughTheProfile)
{
    EnergyMeter* meter = NewMeter(m_Profile);
    meter->Spend(4);
    // Made after the Spend, this profile can know the count of 15 - 4 = 11 only from what the
    // first one stored.
    auto* restarted = Tarvik::New<PlayerProfile>();
    EXPECT_EQ(11, restarted->get_Energy());
    EXPECT_EQ(11, NewMeter(restarted)->get_Current());
    // A new highest chapter raises the maximum and fills the meter up to it.
    meter->Subscribe();
    // The meter hears of the chapter through its subscription, so Subscribe has to come first. The
    // count goes from 11 straight to the new maximum of 20.
    m_Profile->SetCurrentChapter(1);
    EXPECT_EQ(20, meter->get_MaxEnergy());
    EXPECT_EQ(20, meter->get_Current());
    meter->Unsubscribe();
}

TEST_F(EnergyMeterTest, CountdownsCountWholePeriodsAndFormatTheirRest)
{
    auto* timer = Tarvik::New<CountdownTimer>(Minutes(5), CountdownTimer::kNoAnchor, 3);
    EXPECT_EQ(1, timer->Collect(false)) << "no anchor: one period is already due";
    // Thirty minutes hold six periods of five, twice the timer's cap of 3.
    m_Clock.AdvanceSeconds(30 * kMinute);
    EXPECT_EQ(3, timer->Collect(true)) << "capped";
    EXPECT_EQ(3, timer->Collect(false)) << "still far behind";
    auto* ahead = Tarvik::New<CountdownTimer>(Minutes(5), m_Clock.now.AddTicks(Minutes(12)._ticks), 100);
    // With the anchor 12 minutes ahead the count may be zero or negative, but never a gain.
    EXPECT_GE(0, ahead->Collect(true));
    // A period of no length cannot be counted in a span and yields 0.
    EXPECT_EQ(0, Tarvik::New<CountdownTimer>(TimeSpan{0}, m_Clock.now, 5)->Collect(true));

    // The cases sit where the format changes: 3599 seconds is the last value without hours and
    // 3600 the first with them. 3723 seconds are 1 h, 2 min and 3 s, shown behind the day.
    const struct
    {
        int64_t seconds;
        const char* text;
    } cases[] = {{0, "00:00"}, {59 * kMinute + 59, "59:59"}, {3600, "01:00:00"}, {86400 + 3723, "1d 01:02:03"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, TimeFormat::Remaining(TimeSpan{c.seconds * DateTime::kTicksPerSecond})->ToUtf8());
}
} // namespace

namespace
{
TEST_F(EnergyMeterTest, TheBarGlidesToTheLevelAndShowsTheCountOrTheUnlimitedMarker)
{
    std::vector<ZorvaEngine::GameObject*> objects;
    // Keeps each object for the clean-up at the end. The bar's own object is made first, which is
    // why objects[0] below is its host.
    auto object = [&objects](const char* name)
    {
        objects.push_back(Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name)));
        return objects.back();
    };
    auto* bar = object("Energy")->AddComponent<EnergyBarView>();
    bar->fill = objects[0]->AddComponent<ZorvaEngine::UI::Image>();
    bar->counter = object("Count")->AddComponent<Zorva::Text::RGX_TextBase>();
    bar->unlimitedMarker = object("Unlimited");
    bar->gainHighlight = object("Gain");
    // Holds the addresses of the bar's two label pointers, so that one loop can fill them and a
    // later one check them.
    CountdownLabel** labels[] = {&bar->firstLabel, &bar->secondLabel};
    for (CountdownLabel** label : labels)
    {
        ZorvaEngine::GameObject* host = object("Countdown");
        *label = host->AddComponent<CountdownLabel>();
        (*label)->label = host->AddComponent<Zorva::Text::RGX_TextBase>();
    }
    // The tween kit's state is shared by the whole process, so an earlier test may have
    // initialised it already.
    if (!Zorva::Kits::TweenKit::IsInitialized())
        Zorva::Kits::TweenKit::Init();

    m_Profile->SetEnergy(10);
    m_Profile->SetEnergyRegenStart(m_Clock.now);
    EnergyMeter* meter = NewMeter(m_Profile);
    meter->AddListener(bar);
    // The first level is shown at once, with no tween update in between; only the later gain
    // glides.
    EXPECT_NEAR(10.0f / 15.0f, bar->fill->get_fillAmount(), 1e-6f);
    EXPECT_EQ("10/15", bar->counter->get_text()->ToUtf8());
    EXPECT_FALSE(bar->unlimitedMarker->get_activeSelf());
    for (CountdownLabel** label : labels)
    {
        EXPECT_TRUE((*label)->get_gameObject()->get_activeSelf());
        EXPECT_EQ("05:00", (*label)->label->get_text()->ToUtf8());
    }

    // A gain lights the highlight until the fill has glided up.
    meter->Add(3, false);
    EXPECT_TRUE(bar->gainHighlight->get_activeSelf());
    // One update as long as the whole glide brings the fill to 13/15 and ends the highlight.
    Zorva::Kits::TweenKit::Update(EnergyBarView::kFillSeconds, EnergyBarView::kFillSeconds);
    EXPECT_NEAR(13.0f / 15.0f, bar->fill->get_fillAmount(), 1e-5f);
    EXPECT_FALSE(bar->gainHighlight->get_activeSelf());
    EXPECT_EQ("13/15", bar->counter->get_text()->ToUtf8());

    meter->StartUnlimited(Minutes(30));
    EXPECT_TRUE(bar->unlimitedMarker->get_activeSelf());
    EXPECT_FALSE(bar->counter->get_gameObject()->get_activeSelf());
    // The full bar is set directly, again without a tween update, so it can be compared exactly.
    EXPECT_EQ(1.0f, bar->fill->get_fillAmount());
    EXPECT_EQ("30:00", bar->firstLabel->label->get_text()->ToUtf8());
    // The bar is still a listener, so the routine must stop before the bar's objects are
    // destroyed.
    meter->routine->StopIfRunning();
    for (ZorvaEngine::GameObject* gameObject : objects)
        ZorvaEngine::Object::DestroyImmediate(gameObject);
}
} // namespace
