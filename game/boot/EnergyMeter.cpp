/*
 * Holds the energy count and runs its two clocks, regeneration and the unlimited period, writing
 * their state to the profile and reporting to the listeners. Initialize must come first, since it
 * creates the listener list and the regeneration timer that the rest uses. Gains and losses meet
 * in Change, which limits the count, tells subscribers and listeners and stores the result.
 * AddListener starts the regeneration routine, and EndUnlimited starts it again after a period.
 * Both routines share one slot, so starting one stops the other.
 */
#include "game/boot/EnergyMeter.h"

#include "game/board/config/Economy.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
namespace
{
constexpr int64_t kTicksPerMinute = 60 * Tarvik::DateTime::kTicksPerSecond;
} // namespace

EnergyMeter::EnergyMeter()
    : regenInterval{5 * kTicksPerMinute}, tickWait(Tarvik::New<ZorvaEngine::WaitForSeconds>(kTickSeconds))
{
}

int32_t EnergyMeter::CapacityFor(int32_t chapter)
{
    // Without the shared economy (its content not installed) this raises a null reference, not a crash.
    return Tarvik::Ref<GlobalEconomy>(ContentCache::LoadSharedKind5())->EnergyCapacityFor(chapter);
}

void EnergyMeter::Initialize()
{
    maxEnergy = CapacityFor(profile->get_MaxChapter());
    // A fresh list: listeners added before a repeated Initialize have to be added again.
    listeners = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
    energy = profile->get_Energy();
    if (UnlimitedEnergy* stored = profile->get_UnlimitedEnergy())
    {
        const Tarvik::DateTime end = stored->Start.Add(stored->Duration);
        const Tarvik::DateTime now = GameTime::Now();
        if (end.Ticks() > now.Ticks())
        {
            // StartUnlimited adds what is left of a stored period to the duration it is given, so
            // the record is cleared first; otherwise 20 minutes left would become 40.
            profile->SetUnlimitedEnergy(nullptr);
            StartUnlimited(end - now);
        }
    }
    CreateRegenTimer();
    UpdateReminder();
}

void EnergyMeter::CreateRegenTimer()
{
    // Only the anchor is set here. Units that fell due while the game was closed are granted by
    // the first Collect in RegenRoutine: a start 17 minutes ago at 5-minute intervals gives 3.
    Tarvik::DateTime start = profile->get_EnergyRegenStart();
    const Tarvik::TimeSpan ahead = start - GameTime::Now();
    // A clock set back: the anchor moves ahead by as much again, so nothing is granted meanwhile.
    if (ahead._ticks > 0)
        start = start.Add(ahead);
    regenTimer = Tarvik::New<CountdownTimer>(regenInterval, start, kRegenMaxCount);
}

void EnergyMeter::UpdateReminder()
{
    // The current count reads full during an unlimited period, so the reminder is cancelled then.
    // Otherwise the delay is one interval for each missing unit: at 3 of 5 with 5 minutes, 2 x
    // 300,000 = 600,000 ms.
    if (get_Current() < maxEnergy)
        reminders->ScheduleRefill(static_cast<int64_t>(regenInterval.TotalMilliseconds()) *
                                  (maxEnergy - get_Current()));
    else
        reminders->CancelRefill();
}

IEnergyListener* EnergyMeter::ListenerAt(int32_t index) const
{
    return Tarvik::Cast<IEnergyListener>((*listeners)[index]);
}

void EnergyMeter::SendTimerVisible(bool visible)
{
    for (int32_t i = 0; i < ListenerCount(); ++i)
        ListenerAt(i)->OnTimerVisible(visible);
}

void EnergyMeter::SendTimerText(CountdownTimer* timer)
{
    Tarvik::String* text = timer->RemainingText();
    for (int32_t i = 0; i < ListenerCount(); ++i)
        ListenerAt(i)->OnTimerText(text);
}

void EnergyMeter::AddListener(IEnergyListener* listener)
{
    // Before Initialize there is no list: NullReferenceException, as for any missing object.
    Tarvik::Ref<Tarvik::List<Tarvik::Object*>>(listeners)->Add(Tarvik::AsObject(listener));
    // A period that has run out but was not yet ended is ended here, so the new listener is not
    // told of a stale one.
    if (unlimitedTimer != nullptr && unlimitedTimer->Collect(false) > 0)
        EndUnlimited();
    NotifyListener(listener);
    StartRegenRoutine();
    SendTimerVisible(get_Current() < maxEnergy);
}

bool EnergyMeter::RemoveListener(IEnergyListener* listener)
{
    return listeners != nullptr && listeners->Remove(Tarvik::AsObject(listener));
}

IEnergyListener* EnergyMeter::LastListener()
{
    return ListenerCount() > 0 ? ListenerAt(ListenerCount() - 1) : nullptr;
}

void EnergyMeter::NotifyListener(IEnergyListener* listener)
{
    listener->OnUnlimitedChanged(unlimited);
    listener->SetEnergy(get_Current(), maxEnergy);
    listener->OnEnergyChanged(get_Current(), maxEnergy);
    listener->OnTimerText((unlimited ? unlimitedTimer : regenTimer)->RemainingText());
}

void EnergyMeter::Spend(int32_t amount)
{
    if (unlimited)
        return;
    // Whether the count suffices is for the caller to ask with HasEnough; Change stops at 0, so
    // spending 3 of 2 leaves 0.
    Change(-amount, false);
}

void EnergyMeter::RefillToFull()
{
    // Without this test a surplus would be lost: at 7 of 5 the difference is -2, a loss.
    if (energy < maxEnergy)
        Change(maxEnergy - energy, false);
}

void EnergyMeter::Change(int32_t delta, bool allowOverMax)
{
    // Regeneration counts from the moment the meter leaves full.
    if (delta < 0 && get_Current() == maxEnergy)
        profile->SetEnergyRegenStart(GameTime::Now());
    // Summed in 64 bits so that a large gain cannot wrap; the result is cut to the int32_t range
    // below.
    int64_t value = static_cast<int64_t>(energy) + delta;
    // A gain stops at the maximum unless allowed past it; a loss stops at 0 and keeps a surplus.
    if (value <= 0 || !allowOverMax)
        value = std::clamp<int64_t>(value, 0, std::max(maxEnergy, energy));
    // With a maximum of 5: 4 + 3 gives 5, or 7 when allowed past it; 7 - 1 gives 6, because the
    // upper bound is the larger of the maximum and the present count.
    energy = static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
    if (Tarvik::Action<int32_t>* handlers = Changed)
        handlers->Invoke(get_Current());
    UpdateReminder();
    for (int32_t i = 0; i < ListenerCount(); ++i)
        ListenerAt(i)->OnEnergyChanged(get_Current(), maxEnergy);
    SendTimerVisible(unlimited || energy < maxEnergy);
    profile->SetEnergy(energy);
}

void EnergyMeter::OnMaxChapterRaised()
{
    maxEnergy = CapacityFor(profile->get_MaxChapter());
    if (energy < maxEnergy)
        Change(maxEnergy - energy, false);
    CreateRegenTimer();
    UpdateReminder();
}

void EnergyMeter::Subscribe()
{
    Tarvik::AddHandler(profile->MaxChapterRaised, Tarvik::Action<>::Create(this, &EnergyMeter::OnMaxChapterRaised));
}

void EnergyMeter::Unsubscribe()
{
    // A new delegate is made for the removal, so it relies on delegates with the same target and
    // method being equal.
    Tarvik::RemoveHandler(profile->MaxChapterRaised, Tarvik::Action<>::Create(this, &EnergyMeter::OnMaxChapterRaised));
}

void EnergyMeter::StopRoutine()
{
    if (routine != nullptr)
        routine->StopIfRunning();
}

void EnergyMeter::StartRoutine(Tarvik::Enumerator body)
{
    StopRoutine();
    routine = Tarvik::New<CoroutineTask>(static_cast<Tarvik::IEnumerator*>(body), true);
}

void EnergyMeter::StartRegenRoutine()
{
    // Returning here leaves the current routine alone, so a listener added during an unlimited
    // period does not stop its countdown.
    if (unlimited || energy >= maxEnergy)
    {
        SendTimerVisible(false);
        return;
    }
    StartRoutine(RegenRoutine());
}

Tarvik::Enumerator EnergyMeter::RegenRoutine()
{
    for (;;)
    {
        const int32_t gained = regenTimer->Collect(true);
        if (gained > 0)
        {
            // Reaching the maximum does not end the loop at once: it goes on until the next whole
            // period falls due, which this test discards.
            if (get_Current() >= maxEnergy)
            {
                SendTimerText(regenTimer);
                co_return;
            }
            // Time past the last whole period is not carried over.
            const Tarvik::DateTime now = GameTime::Now();
            regenTimer->anchor = now;
            profile->SetEnergyRegenStart(now);
            Change(gained, false);
        }
        SendTimerText(regenTimer);
        co_yield tickWait;
    }
}

void EnergyMeter::StartUnlimited(Tarvik::TimeSpan duration)
{
    // Set first: get_Current reads maxEnergy from here on, also for the listeners and handlers
    // called below.
    unlimited = true;
    for (int32_t i = 0; i < ListenerCount(); ++i)
        ListenerAt(i)->OnUnlimitedChanged(true);
    const Tarvik::DateTime now = GameTime::Now();
    if (UnlimitedEnergy* stored = profile->get_UnlimitedEnergy())
    {
        const Tarvik::DateTime end = stored->Start.Add(stored->Duration);
        // 20 minutes left plus a new 30 give one record of 50 minutes counted from now.
        if (end.Ticks() > now.Ticks())
            duration._ticks += (end - now)._ticks;
    }
    auto* record = Tarvik::New<UnlimitedEnergy>();
    record->Start = now;
    record->Duration = duration;
    profile->SetUnlimitedEnergy(record);
    unlimitedTimer = Tarvik::New<CountdownTimer>(duration, now, 1);
    StartRoutine(UnlimitedRoutine());
    if (Tarvik::Action<int32_t>* handlers = Changed)
        handlers->Invoke(get_Current());
    SendTimerText(unlimitedTimer);
}

Tarvik::Enumerator EnergyMeter::UnlimitedRoutine()
{
    SendTimerVisible(unlimited);
    for (;;)
    {
        if (unlimitedTimer->Collect(false) > 0)
        {
            // EndUnlimited may already have put a regeneration task in the slot, so this body has
            // to return and not touch the ended timer, which is null by now.
            EndUnlimited();
            co_return;
        }
        SendTimerText(unlimitedTimer);
        co_yield tickWait;
    }
}

void EnergyMeter::EndUnlimited()
{
    StopRoutine();
    unlimited = false;
    // Stored before CreateRegenTimer, which takes its anchor from the profile.
    profile->SetEnergyRegenStart(GameTime::Now());
    profile->SetUnlimitedEnergy(nullptr);
    // Regeneration counts from now, not from before the period; and the period, once over, is not ended
    // again by the next listener.
    CreateRegenTimer();
    unlimitedTimer = nullptr;
    for (int32_t i = 0; i < ListenerCount(); ++i)
    {
        ListenerAt(i)->OnUnlimitedChanged(false);
        ListenerAt(i)->OnTimerVisible(false);
    }
    // The flag and the timers are settled by now, so each listener gets the regeneration text and
    // the real count.
    for (int32_t i = 0; i < ListenerCount(); ++i)
        NotifyListener(ListenerAt(i));
    SendTimerVisible(get_Current() < maxEnergy);
    StartRegenRoutine();
}
} // namespace Game

TARVIK_REGISTER(Game::IEnergyListener, Game::kGameImage, "Game", "IEnergyListener")
{
    r.Method("SetEnergy", &Game::IEnergyListener::SetEnergy);
    r.Method("OnUnlimitedChanged", &Game::IEnergyListener::OnUnlimitedChanged);
    r.Method("OnEnergyChanged", &Game::IEnergyListener::OnEnergyChanged);
    r.Method("OnTimerVisible", &Game::IEnergyListener::OnTimerVisible);
    r.Method("OnTimerText", &Game::IEnergyListener::OnTimerText);
}
TARVIK_REGISTER(Game::EnergyMeter, Game::kGameImage, "Game", "EnergyMeter")
{
    using Game::EnergyMeter;
    r.Field("Changed", &EnergyMeter::Changed);
    r.Field("regenInterval", &EnergyMeter::regenInterval);
    r.Field("tickWait", &EnergyMeter::tickWait);
    r.Field("listeners", &EnergyMeter::listeners);
    r.Field("regenTimer", &EnergyMeter::regenTimer);
    r.Field("unlimitedTimer", &EnergyMeter::unlimitedTimer);
    r.Field("routine", &EnergyMeter::routine);
    r.Field("unlimited", &EnergyMeter::unlimited);
    r.Field("energy", &EnergyMeter::energy);
    // Initialize uses both of these objects, so they have to be set before it runs.
    Zorva::Kits::InjectField(r, "profile", &EnergyMeter::profile);
    Zorva::Kits::InjectField(r, "reminders", &EnergyMeter::reminders);
    r.Field("maxEnergy", &EnergyMeter::maxEnergy);
    r.Method("Initialize", &EnergyMeter::Initialize);
    r.Method("get_Current", &EnergyMeter::get_Current);
    r.Method("IsFull", &EnergyMeter::IsFull);
    r.Method("HasEnough", &EnergyMeter::HasEnough);
    r.Method("Spend", &EnergyMeter::Spend);
    r.Method("Add", &EnergyMeter::Add);
    r.Method("RefillToFull", &EnergyMeter::RefillToFull);
    r.Method("StartUnlimited", &EnergyMeter::StartUnlimited);
    r.Method("Subscribe", &EnergyMeter::Subscribe);
    r.Method("Unsubscribe", &EnergyMeter::Unsubscribe);
    r.Method("OnMaxChapterRaised", &EnergyMeter::OnMaxChapterRaised);
}
