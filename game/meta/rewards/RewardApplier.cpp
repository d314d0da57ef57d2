/*
 * Grants rewards by their runtime class. A claim walks its bundle's list and hands each reward to
 * the applier, which finds the class in a table of delegates and invokes the matching private
 * method. The table is filled in the constructor, while the three services are injected fields
 * that the handlers read only when a reward arrives.
 */
#include "game/meta/rewards/RewardApplier.h"

#include "game/boot/EnergyMeter.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/rewards/BonusTimers.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace Game
{
void RewardClaim::Claim()
{
    // Ref throws on a null pointer, so a claim without a bundle fails before anything is granted.
    ClaimBundle* bundle = Tarvik::Ref<ClaimBundle>(Bundle).operator->();
    Tarvik::List<ProfileReward*>* rewards = Tarvik::Ref<Tarvik::List<ProfileReward*>>(bundle->Rewards).operator->();
    for (int32_t i = 0; i < rewards->Count(); ++i)
        Tarvik::Ref<RewardApplier>(Applier)->Apply(Tarvik::Ref<ProfileReward>((*rewards)[i]).operator->());
}

RewardApplier::RewardApplier()
    : handlers(Tarvik::New<Tarvik::Dictionary<Tarvik::SystemType*, Tarvik::Action<ProfileReward*>*>>())
{
    using Handler = Tarvik::Action<ProfileReward*>;
    // The delegates are bound to this object, not to the services, which are still null here. A
    // new reward class needs its own Add line, or Apply passes over it.
    handlers->Add(Tarvik::TypeOf<CoinsReward>(), Handler::Create(this, &RewardApplier::ApplyCoins));
    handlers->Add(Tarvik::TypeOf<EnergyReward>(), Handler::Create(this, &RewardApplier::ApplyEnergy));
    handlers->Add(Tarvik::TypeOf<UnlimitedEnergyReward>(), Handler::Create(this, &RewardApplier::ApplyUnlimitedEnergy));
    handlers->Add(Tarvik::TypeOf<UnitUpgradeReward>(), Handler::Create(this, &RewardApplier::ApplyUnitUpgrade));
    handlers->Add(Tarvik::TypeOf<BonusReward>(), Handler::Create(this, &RewardApplier::ApplyBonus));
}

void RewardApplier::Apply(ProfileReward* reward)
{
    Tarvik::Action<ProfileReward*>* handler = nullptr;
    // The null check comes before the lookup, so a null reward throws instead of being passed over
    // like an unknown class.
    if (handlers->TryGetValue(Tarvik::Ref<ProfileReward>(reward)->GetClass()->GetSystemType(), handler))
        handler->Invoke(reward);
}

void RewardApplier::ApplyCoins(ProfileReward* reward)
{
    Tarvik::Ref<PlayerProfile>(profile)->AddCoins(reward->Amount);
}

void RewardApplier::ApplyEnergy(ProfileReward* reward)
{
    // Rewards may take the energy above its maximum.
    Tarvik::Ref<EnergyMeter>(energy)->Add(reward->Amount, true);
}

void RewardApplier::ApplyUnlimitedEnergy(ProfileReward* reward)
{
    // The amount counts minutes: 30 becomes 30 x 60 = 1800 seconds' worth of ticks. The int64_t
    // constant keeps the product in 64 bits.
    constexpr int64_t kTicksPerMinute = 60 * Tarvik::DateTime::kTicksPerSecond;
    Tarvik::Ref<EnergyMeter>(energy)->StartUnlimited(Tarvik::TimeSpan{reward->Amount * kTicksPerMinute});
}

void RewardApplier::ApplyUnitUpgrade(ProfileReward* reward)
{
    // The profile keeps cards by unit id alone.
    auto* upgrade = Tarvik::Cast<UnitUpgradeReward>(reward);
    // AddUnitCards takes a map, so one upgrade travels as a map of one: unit 3 with 10 cards is
    // {3: 10}.
    auto* cards = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    cards->Set(upgrade->UnitId, upgrade->Amount);
    Tarvik::Ref<PlayerProfile>(profile)->AddUnitCards(cards);
}

void RewardApplier::ApplyBonus(ProfileReward* reward)
{
    // The amount of a bonus is a duration: the bonus offers store their minutes in it.
    auto* bonus = Tarvik::Cast<BonusReward>(reward);
    Tarvik::Ref<BonusTimerService>(bonuses)->Start(bonus->BonusType, bonus->BonusId, bonus->Amount);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ClaimBundle, kGameImage, "Game", "ClaimBundle")
{
    r.Field("Id", &ClaimBundle::Id);
    r.Field("Rewards", &ClaimBundle::Rewards);
}
TARVIK_REGISTER(RewardClaim, kGameImage, "Game", "RewardClaim")
{
    r.Field("Bundle", &RewardClaim::Bundle);
    r.Field("Applier", &RewardClaim::Applier);
    r.Method("get_Bundle", &RewardClaim::get_Bundle);
    r.Method("Claim", &RewardClaim::Claim);
}
TARVIK_REGISTER(RewardApplier, kGameImage, "Game", "RewardApplier")
{
    Zorva::Kits::InjectField(r, "profile", &RewardApplier::profile);
    Zorva::Kits::InjectField(r, "energy", &RewardApplier::energy);
    Zorva::Kits::InjectField(r, "bonuses", &RewardApplier::bonuses);
    r.Field("handlers", &RewardApplier::handlers);
    r.Method("Apply", &RewardApplier::Apply);
}
