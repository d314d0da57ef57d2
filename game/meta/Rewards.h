#pragma once
// The rewards the meta game pays: coins, energy points, minutes of unlimited energy, unit upgrade cards and
// timed bonuses. Each knows its kind, the text shown beside its icon and the icon; a reward of the first
// three kinds counts only when its amount is not 0. The icons come from the reward sprites (and the unit
// sprites for unit cards), taken from the project-wide container on first use.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Sprite;
}

namespace Game
{
class RewardSpriteProvider;
class RewardSpriteResolver;
class UnitSpriteLookup;

class ProfileReward : public Tarvik::Object
{
    TARVIK_CLASS(ProfileReward, Tarvik::Object)

public:
    // The shared forms of the texts: minutes (unlimited energy and bonuses) and unit cards.
    static constexpr const char* kDurationFormat = "%d min";
    static constexpr const char* kUnitCardFormat = "x%d";

    ProfileReward() = default;
    explicit ProfileReward(int32_t amount) : Amount(amount) {}

    virtual Tarvik::String* Text() = 0;
    // Null when the resources hold no picture for it.
    virtual ZorvaEngine::Sprite* Icon() = 0;
    // The kind code: 0 coins, 1 energy, 2 unlimited energy, 3 unit upgrade, 4 bonus.
    virtual int32_t Type() { return 0; }
    // Whether the reward gives anything.
    bool IsPresent() const { return Amount != 0; }
    int32_t get_Amount() const { return Amount; }
    void set_Amount(int32_t value) { Amount = value; }

    int32_t Amount = 0;
    RewardSpriteProvider* spriteProvider = nullptr;

protected:
    RewardSpriteProvider* SpriteProvider();
    // Null when the resources hold no reward sprites.
    RewardSpriteResolver* Sprites();
    static Tarvik::String* Formatted(const char* format, int32_t value);
};

class CoinsReward final : public ProfileReward
{
    TARVIK_CLASS(CoinsReward, ProfileReward)

public:
    CoinsReward() = default;
    explicit CoinsReward(int32_t amount) : ProfileReward(amount) {}
    int32_t Type() override { return 0; }
    // With digit groups.
    Tarvik::String* Text() override;
    ZorvaEngine::Sprite* Icon() override;
};

class EnergyReward final : public ProfileReward
{
    TARVIK_CLASS(EnergyReward, ProfileReward)

public:
    EnergyReward() = default;
    explicit EnergyReward(int32_t amount) : ProfileReward(amount) {}
    int32_t Type() override { return 1; }
    Tarvik::String* Text() override;
    ZorvaEngine::Sprite* Icon() override;
};

// Minutes of unlimited energy.
class UnlimitedEnergyReward final : public ProfileReward
{
    TARVIK_CLASS(UnlimitedEnergyReward, ProfileReward)

public:
    UnlimitedEnergyReward() = default;
    int32_t Type() override { return 2; }
    Tarvik::String* Text() override;
    ZorvaEngine::Sprite* Icon() override;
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
    Tarvik::String* Text() override;
    // The unit's own picture.
    ZorvaEngine::Sprite* Icon() override;
    // A field-by-field copy: merged reward lists never share an entry.
    UnitUpgradeReward* Clone() const;

    int32_t UnitId = 0;
    int32_t UnitKind = 0;
    UnitSpriteLookup* unitSprites = nullptr;
};

// Minutes of a timed bonus.
class BonusReward final : public ProfileReward
{
    TARVIK_CLASS(BonusReward, ProfileReward)

public:
    BonusReward() = default;
    int32_t Type() override { return 4; }
    Tarvik::String* Text() override;
    // The first bonus picture of the bonus id and type; none when no entry has both.
    ZorvaEngine::Sprite* Icon() override;

    int32_t BonusId = 0;
    int32_t BonusType = 0;
};
} // namespace Game
