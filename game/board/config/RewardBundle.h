#pragma once
// The reward record of the economy: one coins, energy and unlimited-energy reward each, then two lists of
// further rewards (unit upgrade cards, then timed bonuses). A new bundle holds an empty reward of each kind.

#include "game/meta/Rewards.h"

#include "Tarvik/List.h"

namespace Game
{
class RewardBundle final : public Tarvik::Object
{
    TARVIK_CLASS(RewardBundle, Tarvik::Object)

public:
    RewardBundle();

    // The rewards that give something, coins first, then energy, then unlimited energy, then every entry of
    // the two further lists in order.
    Tarvik::List<ProfileReward*>* All();

    UnlimitedEnergyReward* UnlimitedEnergy = nullptr;
    EnergyReward* Energy = nullptr;
    CoinsReward* Coins = nullptr;
    Tarvik::List<UnitUpgradeReward*>* Upgrades = nullptr;
    Tarvik::List<BonusReward*>* Bonuses = nullptr;
};
} // namespace Game
