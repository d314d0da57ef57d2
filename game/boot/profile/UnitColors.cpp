/*
 * Answers questions about unit colours from fixed tables, the player's profile and the unit stats
 * table. Unlock checks and damage figures go through the cached profile lookup at the end of the
 * code, which asks the project container on first use. The device identifier is cached in a
 * similar way, with a replaceable reader as its source. Both caches are static and last until they
 * are reset.
 */
#include "game/boot/profile/UnitColors.h"

#include "game/board/model/UnitStatsTable.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/SystemInfo.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

using namespace Game;

namespace
{
// Indexed by colour id minus 1, as are the variant keys below, so both tables must keep the same
// order and six entries.
constexpr ZorvaEngine::Color32 kColours[] = {
    {59, 137, 223, 255}, {237, 78, 64, 255}, {68, 152, 52, 255},
    {106, 23, 176, 255}, {249, 152, 0, 255}, {236, 103, 195, 255},
};
// One key per colour; the variant number follows it.
constexpr const char* kVariantKeys[] = {"unit_blue_",   "unit_red_",    "unit_green_",
                                        "unit_purple_", "unit_orange_", "unit_pink_"};
} // namespace

Tarvik::Func<Tarvik::String*>* DeviceIdentity::Reader = nullptr;
Tarvik::String* DeviceIdentity::s_Cached = nullptr;
PlayerProfile* GameServices::s_Profile = nullptr;

ZorvaEngine::Color32 UnitColors::ColorOf(int32_t colour)
{
    if (colour < 1 || colour > 6)
        return ZorvaEngine::Color32(0, 0, 0, 0);
    // Id 2 reads index 1, the red entry; the range check above keeps the index between 0 and 5.
    return kColours[colour - 1];
}

// The quest flag is tested first and overrides the level conditions. Ids other than 4 and 5 count
// as unlocked, even those outside 1 to 6.
bool UnitColors::IsUnlocked(int32_t colour)
{
    PlayerProfile* profile = GameServices::get_Profile();
    if (Tarvik::Ref<QuestProgress>(profile->get_QuestProgress())->Flag)
        return true;
    if (colour == 4)
        return profile->get_LastLevelUnlocked() >= kFourthColourLevel;
    if (colour == 5)
        return profile->get_LastLevelUnlocked() >= kFifthColourLevel;
    return true;
}

Tarvik::String* UnitColors::RandomVariantKey(int32_t colour)
{
    if (colour < 1 || colour > 6)
        return nullptr;
    // The upper bound is excluded: colour 1 has four variants, the others three.
    const int32_t variant = ZorvaEngine::Random::Range(1, colour == 1 ? 5 : 4);
    // Colour 1 with variant 3 gives "unit_blue_3".
    return Tarvik::String::New(std::string(kVariantKeys[colour - 1]) + std::to_string(variant));
}

float UnitColors::RandomScale()
{
    return ZorvaEngine::Random::Range(0.6f, 1.0f);
}

int32_t UnitColors::AverageDamage()
{
    constexpr int32_t kColourCount = 6;
    int32_t sum = 0;
    for (int32_t colour = UnitUpgradeProgress::kFirstColour; colour <= UnitUpgradeProgress::kLastColour; ++colour)
        sum += Power(colour);
    // The sum is divided as a float, because integer division would drop the fraction before
    // rounding: a sum of 45 gives 7.5 and then 8, while 39 gives 6.5 and then 6.
    return ZorvaEngine::Mathf::RoundToInt(static_cast<float>(sum) / static_cast<float>(kColourCount));
}

int32_t UnitColors::Power(int32_t colour)
{
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    int32_t level = 1;
    // A profile already cached is enough. Otherwise the binding is checked before get_Profile is
    // called, since resolving an unbound profile would raise instead of leaving the level at 1.
    if (GameServices::s_Profile != nullptr || container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
        level = Tarvik::Ref<UnitUpgradeProgress>(GameServices::get_Profile()->get_UnitUpgrades())->GetLevel(colour);
    return UnitStatsTable::get_Instance()->GetFriendlyDamage(colour, level);
}

Tarvik::String* DeviceIdentity::ReadDeviceId()
{
    if (Reader != nullptr)
        return Reader->Invoke();
    return ZorvaEngine::SystemInfo::get_deviceUniqueIdentifier();
}

Tarvik::String* DeviceIdentity::DeviceId()
{
    // An invalid answer is stored and returned too, but it fails this test on the next call, so
    // the source is asked again until it gives a usable identifier.
    if (!IsValid(s_Cached))
        s_Cached = ReadDeviceId();
    return s_Cached;
}

PlayerProfile* GameServices::get_Profile()
{
    // Later calls return the stored pointer without asking the container, so a profile bound
    // afterwards is not seen until Reset is called.
    if (s_Profile == nullptr)
        s_Profile = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<PlayerProfile>();
    return s_Profile;
}

TARVIK_REGISTER(UnitColors, kGameImage, "Game", "UnitColors")
{
    r.Method("IsSecondGroup", &UnitColors::IsSecondGroup);
    r.Method("IsUnlocked", &UnitColors::IsUnlocked);
    r.Method("RandomVariantKey", &UnitColors::RandomVariantKey);
    r.Method("RandomScale", &UnitColors::RandomScale);
    r.Method("AverageDamage", &UnitColors::AverageDamage);
    r.Method("Power", &UnitColors::Power);
}

TARVIK_REGISTER(DeviceIdentity, kGameImage, "Game", "DeviceIdentity")
{
    r.StaticField("Reader", &DeviceIdentity::Reader);
    r.StaticField("cached", &DeviceIdentity::s_Cached);
    r.Method("DeviceId", &DeviceIdentity::DeviceId);
    r.Method("ReadDeviceId", &DeviceIdentity::ReadDeviceId);
}

TARVIK_REGISTER(GameServices, kGameImage, "Game", "GameServices")
{
    r.StaticField("profile", &GameServices::s_Profile);
    r.Method("get_Profile", &GameServices::get_Profile);
}
