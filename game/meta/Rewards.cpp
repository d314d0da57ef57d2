#include "game/meta/Rewards.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
UnitUpgradeReward* UnitUpgradeReward::Clone() const
{
    return Tarvik::New<UnitUpgradeReward>(UnitKind, Amount, UnitId);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ProfileReward, kGameImage, "Game", "ProfileReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Amount", &ProfileReward::Amount);
    r.Method("get_Type", &ProfileReward::Type);
    r.Method("IsPresent", &ProfileReward::IsPresent);
}
TARVIK_REGISTER(CoinsReward, kGameImage, "Game", "CoinsReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<int32_t>();
}
TARVIK_REGISTER(EnergyReward, kGameImage, "Game", "EnergyReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<int32_t>();
}
TARVIK_REGISTER(UnlimitedEnergyReward, kGameImage, "Game", "UnlimitedEnergyReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
}
TARVIK_REGISTER(UnitUpgradeReward, kGameImage, "Game", "UnitUpgradeReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<int32_t, int32_t, int32_t>();
    r.Field("UnitId", &UnitUpgradeReward::UnitId);
    r.Field("UnitKind", &UnitUpgradeReward::UnitKind);
    r.Method("Clone", &UnitUpgradeReward::Clone);
}
TARVIK_REGISTER(BonusReward, kGameImage, "Game", "BonusReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("BonusId", &BonusReward::BonusId);
    r.Field("BonusType", &BonusReward::BonusType);
}
