/*
 * Builds a bundle of rewards and flattens it into one list for code that handles rewards alike.
 * The type's registration also keeps data saved under earlier field names readable.
 */
#include "game/board/config/RewardBundle.h"

#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
// The lists start empty rather than null, so rewards can be added at once.
RewardBundle::RewardBundle()
    : UnlimitedEnergy(Tarvik::New<UnlimitedEnergyReward>()), Energy(Tarvik::New<EnergyReward>()),
      Coins(Tarvik::New<CoinsReward>()), Upgrades(Tarvik::New<Tarvik::List<UnitUpgradeReward*>>()),
      Bonuses(Tarvik::New<Tarvik::List<BonusReward*>>())
{
}

// Makes a new list on each call, but its entries are the bundle's own reward objects, so changing
// one changes the bundle. With coins present, both energy rewards absent, two upgrades and one
// bonus, it holds four entries.
Tarvik::List<ProfileReward*>* RewardBundle::All()
{
    auto* all = Tarvik::New<Tarvik::List<ProfileReward*>>();
    // The casts give the three pointers one common type, which the braced list needs.
    for (ProfileReward* reward : {static_cast<ProfileReward*>(Coins), static_cast<ProfileReward*>(Energy),
                                  static_cast<ProfileReward*>(UnlimitedEnergy)})
        if (reward != nullptr && reward->IsPresent())
            all->Add(reward);
    // A null list counts as empty. Entries are added without the presence test used above.
    for (int32_t i = 0; Upgrades != nullptr && i < Upgrades->Count(); ++i)
        all->Add((*Upgrades)[i]);
    for (int32_t i = 0; Bonuses != nullptr && i < Bonuses->Count(); ++i)
        all->Add((*Bonuses)[i]);
    return all;
}
} // namespace Game

namespace
{
// Named arrays, because a string literal can't be passed directly as a template argument of
// pointer type.
constexpr char kUnlimitedEnergy[] = "UnlimitedEnergy";
constexpr char kEnergy[] = "Energy";
constexpr char kCoins[] = "Coins";
} // namespace

TARVIK_REGISTER(Game::RewardBundle, Game::kGameImage, "Game", "RewardBundle")
{
    using Game::FormerlyNamed;
    using Game::FormerlySerializedAsAttribute;
    using Game::RewardBundle;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_UnlimitedEnergy", &RewardBundle::UnlimitedEnergy)
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kUnlimitedEnergy>);
    r.Field("m_Energy", &RewardBundle::Energy).Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kEnergy>);
    r.Field("m_Coins", &RewardBundle::Coins).Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kCoins>);
    r.Field("Upgrades", &RewardBundle::Upgrades);
    r.Field("Bonuses", &RewardBundle::Bonuses);
    r.Method("All", &RewardBundle::All);
}
