#pragma once
// The player's energy: a count from 0 to a maximum that grows with the highest chapter reached, refilled by
// one unit every regeneration interval while below the maximum, spent to start a level, refilled when a new
// chapter is reached, and suspended during an unlimited period in which it reads full and costs nothing. The
// count, the moment regeneration counts from and the unlimited period live in the profile, so the meter goes
// on across runs. It keeps the energy-full reminder in step and tells its listeners (the energy bars) every
// change. The routines step on the shared task runner every half second. Main thread only.

#include "game/boot/CountdownTimer.h"
#include "game/boot/profile/CoroutineTask.h"

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class PlayerProfile;
class ReminderSetup;

class IEnergyListener
{
    TARVIK_INTERFACE(IEnergyListener)

public:
    // Given once, when the listener is added.
    virtual void SetEnergy(int32_t current, int32_t maximum) = 0;
    virtual void OnUnlimitedChanged(bool unlimited) = 0;
    virtual void OnEnergyChanged(int32_t current, int32_t maximum) = 0;
    // Whether a countdown runs.
    virtual void OnTimerVisible(bool visible) = 0;
    virtual void OnTimerText(Tarvik::String* text) = 0;

protected:
    ~IEnergyListener() = default;
};

class EnergyMeter final : public Tarvik::Object
{
    TARVIK_CLASS(EnergyMeter, Tarvik::Object)

public:
    static constexpr int32_t kRegenMaxCount = 100;
    static constexpr float kTickSeconds = 0.5f;

    EnergyMeter();

    // The maximum for the highest chapter (from the shared game data), the stored count and a still-running
    // unlimited period; then the regeneration timer and the reminder. Each menu entry calls it again.
    void Initialize();
    void AddListener(IEnergyListener* listener);
    bool RemoveListener(IEnergyListener* listener);
    // Null when none is registered.
    IEnergyListener* LastListener();

    int32_t get_Current() const { return unlimited ? maxEnergy : energy; }
    bool IsFull() const { return get_Current() >= maxEnergy; }
    bool HasEnough(int32_t amount) const { return get_Current() >= amount; }
    // Nothing while unlimited.
    void Spend(int32_t amount);
    void Add(int32_t amount, bool allowOverMax) { Change(amount, allowOverMax); }
    void RefillToFull();
    // Periods add up: what is left of a stored period is added to the duration.
    void StartUnlimited(Tarvik::TimeSpan duration);
    // Follow the profile's highest chapter while subscribed.
    void Subscribe();
    void Unsubscribe();

    void Change(int32_t delta, bool allowOverMax);
    void OnMaxChapterRaised();
    void EndUnlimited();

    int32_t get_MaxEnergy() const { return maxEnergy; }
    void set_MaxEnergy(int32_t value) { maxEnergy = value; }
    int32_t get_Energy() const { return energy; }
    // Writes the count without telling anyone.
    void set_Energy(int32_t value) { energy = value; }
    Tarvik::TimeSpan get_RegenInterval() const { return regenInterval; }
    void set_RegenInterval(Tarvik::TimeSpan value) { regenInterval = value; }

    Tarvik::Action<int32_t>* Changed = nullptr;
    Tarvik::TimeSpan regenInterval{};
    ZorvaEngine::WaitForSeconds* tickWait = nullptr;
    Tarvik::List<Tarvik::Object*>* listeners = nullptr;
    CountdownTimer* regenTimer = nullptr;
    CountdownTimer* unlimitedTimer = nullptr;
    CoroutineTask* routine = nullptr;
    bool unlimited = false;
    int32_t energy = 0;
    PlayerProfile* profile = nullptr;
    ReminderSetup* reminders = nullptr;
    int32_t maxEnergy = 0;

private:
    void CreateRegenTimer();
    void UpdateReminder();
    void NotifyListener(IEnergyListener* listener);
    void StartRegenRoutine();
    void StopRoutine();
    void StartRoutine(Tarvik::Enumerator body);
    Tarvik::Enumerator RegenRoutine();
    Tarvik::Enumerator UnlimitedRoutine();
    static int32_t CapacityFor(int32_t chapter);

    int32_t ListenerCount() const { return listeners != nullptr ? listeners->Count() : 0; }
    IEnergyListener* ListenerAt(int32_t index) const;
    void SendTimerVisible(bool visible);
    void SendTimerText(CountdownTimer* timer);
};
} // namespace Game
