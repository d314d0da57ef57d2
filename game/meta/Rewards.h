#pragma once
// The rewards the meta game pays: coins, energy points, minutes of unlimited energy, unit upgrade cards and
// timed bonuses. Economy bundles hold one reward of each of the first three kinds and lists of the others;
// a reward of the first three kinds counts only when its amount is not 0.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class ProfileReward : public Tarvik::Object
{
    TARVIK_CLASS(ProfileReward, Tarvik::Object)

public:
    ProfileReward() = default;
    explicit ProfileReward(int32_t amount) : Amount(amount) {}

    // The kind code: 0 coins, 1 energy, 2 unlimited energy, 3 unit upgrade, 4 bonus.
    virtual int32_t Type() { return 0; }
    // Whether the reward gives anything.
    bool IsPresent() const { return Amount != 0; }

    int32_t Amount = 0;
};

class CoinsReward final : public ProfileReward
{
    TARVIK_CLASS(CoinsReward, ProfileReward)

public:
    CoinsReward() = default;
    explicit CoinsReward(int32_t amount) : ProfileReward(amount) {}
    int32_t Type() override { return 0; }
};

class EnergyReward final : public ProfileReward
{
    TARVIK_CLASS(EnergyReward, ProfileReward)

public:
    EnergyReward() = default;
    explicit EnergyReward(int32_t amount) : ProfileReward(amount) {}
    int32_t Type() override { return 1; }
};

// Minutes of unlimited energy.
class UnlimitedEnergyReward final : public ProfileReward
{
    TARVIK_CLASS(UnlimitedEnergyReward, ProfileReward)

public:
    UnlimitedEnergyReward() = default;
    int32_t Type() override { return 2; }
};

// Cards of one unit.
class UnitUpgradeReward final : public ProfileReward
{
    TARVIK_CLASS(UnitUpgradeReward, ProfileReward)

public:
    UnitUpgradeReward() = default;
    UnitUpgradeReward(int32_t unitKind, int32_t amount, int32_t unitId)
        : ProfileReward(amount), UnitId(unitId), UnitKind(unitKind)
    {
    }
    int32_t Type() override { return 3; }
    // A field-by-field copy: merged reward lists never share an entry.
    UnitUpgradeReward* Clone() const;

    int32_t UnitId = 0;
    int32_t UnitKind = 0;
};

// Minutes of a timed bonus.
class BonusReward final : public ProfileReward
{
    TARVIK_CLASS(BonusReward, ProfileReward)

public:
    BonusReward() = default;
    int32_t Type() override { return 4; }

    int32_t BonusId = 0;
    int32_t BonusType = 0;
};
} // namespace Game
