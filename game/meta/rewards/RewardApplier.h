#pragma once
// Every grant of the meta game goes through one service: the applier maps a reward's exact class to the
// profile or service operation that books it (coins and unit cards to the profile, energy and unlimited
// energy to the energy meter, timed bonuses to the bonus timers). A claim grants a bundle of rewards in
// order, each booking saving the profile by itself.

#include "game/meta/Rewards.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class BonusTimerService;
class EnergyMeter;
class PlayerProfile;
class RewardApplier;

// Rewards filed under an id: the catalogues file each bundle under its own id; quest bundles carry the quest
// state's id.
class ClaimBundle : public Tarvik::Object
{
    TARVIK_CLASS(ClaimBundle, Tarvik::Object)

public:
    ClaimBundle() : Rewards(Tarvik::New<Tarvik::List<ProfileReward*>>()) {}

    int32_t Id = 0;
    Tarvik::List<ProfileReward*>* Rewards = nullptr;
};

// What a catalogue hands out: a bundle and the applier that grants it.
class RewardClaim : public Tarvik::Object
{
    TARVIK_CLASS(RewardClaim, Tarvik::Object)

public:
    ClaimBundle* get_Bundle() { return Bundle; }
    // The rewards in list order; a failing one (a null reward is a NullReferenceException) ends the claim
    // with the earlier ones granted.
    void Claim();

    ClaimBundle* Bundle = nullptr;
    RewardApplier* Applier = nullptr;
};

class RewardApplier final : public Tarvik::Object
{
    TARVIK_CLASS(RewardApplier, Tarvik::Object)

public:
    // Fills the table: coins, energy, unlimited energy, unit cards, bonus.
    RewardApplier();

    // A reward of another class (a subclass of the five included) is ignored.
    void Apply(ProfileReward* reward);

    PlayerProfile* profile = nullptr;
    EnergyMeter* energy = nullptr;
    BonusTimerService* bonuses = nullptr;
    Tarvik::Dictionary<Tarvik::SystemType*, Tarvik::Action<ProfileReward*>*>* handlers = nullptr;

private:
    void ApplyCoins(ProfileReward* reward);
    void ApplyEnergy(ProfileReward* reward);
    void ApplyUnlimitedEnergy(ProfileReward* reward);
    void ApplyUnitUpgrade(ProfileReward* reward);
    void ApplyBonus(ProfileReward* reward);
};
} // namespace Game
