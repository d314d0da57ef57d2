/*
 * Turns rewards into the text and icon shown for them, and registers the reward types. Texts are
 * built anew from Amount on each call. Icons go through a lookup object that each reward resolves
 * from the project container on first use and then keeps in its own field; unit cards use the unit
 * sprites, the other kinds the shared reward sprites.
 */
#include "game/meta/Rewards.h"

#include "game/board/config/UnitSprites.h"
#include "game/boot/profile/TextFormat.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Json/JsonAttributes.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/Registration.h"

#include <cstdio>

namespace Game
{
RewardSpriteProvider* ProfileReward::SpriteProvider()
{
    // Cached per reward, not shared: each new instance resolves the provider once, on its first
    // icon request.
    if (spriteProvider == nullptr)
        spriteProvider = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<RewardSpriteProvider>();
    return spriteProvider;
}

RewardSpriteResolver* ProfileReward::Sprites()
{
    return Tarvik::Ref<RewardSpriteProvider>(SpriteProvider())->get_Resolver();
}

Tarvik::String* ProfileReward::Formatted(const char* format, int32_t value)
{
    // Room for the longest result of the formats used here: "-2147483648 min" takes 15 characters
    // and the terminator. snprintf would cut a longer one short.
    char text[32];
    std::snprintf(text, sizeof(text), format, value);
    return Tarvik::String::New(text);
}

Tarvik::String* CoinsReward::Text()
{
    return TextFormat::FormatInt(Amount);
}

ZorvaEngine::Sprite* CoinsReward::Icon()
{
    // Without a resolver the icon is null, so callers must accept a reward without a picture.
    RewardSpriteResolver* sprites = Sprites();
    return sprites != nullptr ? sprites->CoinsSprite : nullptr;
}

Tarvik::String* EnergyReward::Text()
{
    return Formatted("%d", Amount);
}

ZorvaEngine::Sprite* EnergyReward::Icon()
{
    RewardSpriteResolver* sprites = Sprites();
    return sprites != nullptr ? sprites->EnergySprite : nullptr;
}

Tarvik::String* UnlimitedEnergyReward::Text()
{
    return Formatted(kDurationFormat, Amount);
}

ZorvaEngine::Sprite* UnlimitedEnergyReward::Icon()
{
    RewardSpriteResolver* sprites = Sprites();
    return sprites != nullptr ? sprites->UnlimitedEnergySprite : nullptr;
}

Tarvik::String* UnitUpgradeReward::Text()
{
    return Formatted(kUnitCardFormat, Amount);
}

ZorvaEngine::Sprite* UnitUpgradeReward::Icon()
{
    // A cache separate from the base's spriteProvider, which this kind never needs for its icon.
    if (unitSprites == nullptr)
        unitSprites = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<UnitSpriteLookup>();
    return Tarvik::Ref<UnitSpriteLookup>(unitSprites)->Find(UnitKind, UnitId);
}

UnitUpgradeReward* UnitUpgradeReward::Clone() const
{
    // The arguments go kind, amount, id. The sprite caches are not copied, so the clone resolves
    // its own on first use.
    return Tarvik::New<UnitUpgradeReward>(UnitKind, Amount, UnitId);
}

Tarvik::String* BonusReward::Text()
{
    return Formatted(kDurationFormat, Amount);
}

ZorvaEngine::Sprite* BonusReward::Icon()
{
    RewardSpriteResolver* sprites = Sprites();
    // Both values are needed for the lookup, as the id alone does not select a picture.
    return sprites != nullptr ? sprites->FindBonus(BonusId, BonusType) : nullptr;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ProfileReward, kGameImage, "Game", "ProfileReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable | Tarvik::TypeAttributes::Abstract);
    r.Field("Amount", &ProfileReward::Amount);
    // Shown, not saved: the texts and pictures come from the current settings and resources.
    r.Method("get_Text", &ProfileReward::Text).Attribute<Zorva::Kits::JsonIgnoreAttribute>();
    r.Method("get_Icon", &ProfileReward::Icon).Attribute<Zorva::Kits::JsonIgnoreAttribute>();
    // The base answers 0, the code of coins, so a new reward kind has to override Type to be told
    // apart.
    r.Method("get_Type", &ProfileReward::Type).Attribute<Zorva::Kits::JsonIgnoreAttribute>();
    r.Method("get_Amount", &ProfileReward::get_Amount);
    r.Method("set_Amount", &ProfileReward::set_Amount);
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
    // No constructor taking an amount, unlike coins and energy: the class has only the default
    // one, so Amount is set after creation.
    r.Flags(Tarvik::TypeAttributes::Serializable);
}
TARVIK_REGISTER(UnitUpgradeReward, kGameImage, "Game", "UnitUpgradeReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // Same order as the C++ constructor: kind, amount, id. All three are int32_t, so a swapped
    // pair would still compile.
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
