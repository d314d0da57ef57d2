#pragma once
// Timed bonuses: while a bonus runs for a target id, the board multiplies what it computes for that id by
// the bonus's multiplier. A bonus is granted for a number of minutes, kept in the profile's list of timed
// boosts so that it survives restarts, and ends when the game clock passes its end: at the next tick of the
// per-second clock or the next multiplier asked for its id. One set per bonus type; only type 1 (units,
// doubling) exists. Main thread only.

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class ActiveBoost;
class PlayerProfile;
class SecondClock;

class BonusTimerSet : public Tarvik::Object
{
    TARVIK_CLASS(BonusTimerSet, Tarvik::Object)

public:
    virtual int32_t get_Type() = 0;
    virtual float get_Multiplier() = 0;
    // Fills the running bonuses from the profile.
    virtual void Load() = 0;
    // ArgumentException (the map's duplicate key) for a key still running; the profile stays as it was.
    virtual void Start(int32_t key, int32_t minutes) = 0;

    // 1.0 without a running bonus for the key, also when asking ends it.
    float GetMultiplier(int32_t key);
    // Ends the bonus when its end lies strictly before now; KeyNotFoundException for a key not running.
    bool ExpireIfDue(int32_t key, Tarvik::DateTime now);
    void Remove(int32_t key);
    // Every running bonus, last started first.
    void CheckAll(Tarvik::DateTime now);
    bool IsRunning(int32_t key) { return running->ContainsKey(key); }

    Tarvik::Dictionary<int32_t, ActiveBoost*>* running = nullptr;
    PlayerProfile* profile = nullptr;
    SecondClock* clock = nullptr;

protected:
    BonusTimerSet();
    // Loads, then follows the clock's ticks.
    void Attach(PlayerProfile* playerProfile, SecondClock* secondClock);

private:
    Tarvik::Action<Tarvik::DateTime>* m_Ticked = nullptr;
};

class UnitBonusTimerSet final : public BonusTimerSet
{
    TARVIK_CLASS(UnitBonusTimerSet, BonusTimerSet)

public:
    static constexpr int32_t kType = 1;
    static constexpr float kMultiplier = 2.0f;

    UnitBonusTimerSet(PlayerProfile* playerProfile, SecondClock* secondClock) { Attach(playerProfile, secondClock); }

    int32_t get_Type() override { return kType; }
    float get_Multiplier() override { return kMultiplier; }
    // The profile's boosts of this type, each key read back as a 32-bit integer (the file may bring it as
    // another kind of number). A boost without a key, with a key that is no 32-bit integer or with a key
    // already loaded is skipped with a warning naming it.
    void Load() override;
    void Start(int32_t key, int32_t minutes) override;
};

class BonusTimerService final : public Tarvik::Object
{
    TARVIK_CLASS(BonusTimerService, Tarvik::Object)

public:
    void Construct(PlayerProfile* playerProfile, SecondClock* secondClock);

    // ArgumentOutOfRangeException naming the type for any type but 1.
    float GetMultiplier(int32_t type, int32_t key);
    void Start(int32_t type, int32_t key, int32_t minutes);
    // Other types are ignored.
    void Remove(int32_t type, int32_t key);

    UnitBonusTimerSet* units = nullptr;

private:
    UnitBonusTimerSet* SetOf(int32_t type);
};
} // namespace Game
