#pragma once
// Small shared answers about the six unit colours (ids 1 to 6 of the level description), the device
// identifier every backend event carries, and the container lookups for code the container does not make.

#include "ScriptAPI/Core/Color.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class PlayerProfile;

class UnitColors final : public Tarvik::Object
{
    TARVIK_CLASS(UnitColors, Tarvik::Object)

public:
    static constexpr int32_t kFourthColourLevel = 1007; // chapter 1, level 7
    static constexpr int32_t kFifthColourLevel = 10;

    // Colours 3, 4 and 5 pick their targets mission first and never strike critically.
    static bool IsSecondGroup(int32_t colour) { return colour >= 3 && colour <= 5; }
    // Transparent black for an id outside 1 to 6.
    static ZorvaEngine::Color32 ColorOf(int32_t colour);
    // Everything is open once the quest flag is set; colours 4 and 5 open with the unlocked level.
    static bool IsUnlocked(int32_t colour);
    // The colour's key filled with a random variant (1 to 4 for colour 1, 1 to 3 for the others); none for
    // an id outside 1 to 6.
    static Tarvik::String* RandomVariantKey(int32_t colour);
    static float RandomScale();
    // The friendly damage of the six colours at the player's levels (level 1 without a profile), over 6, rounded
    // halves to even.
    static int32_t AverageDamage();
    // The damage one piece of the colour deals at the player's level of it (level 1 without a profile).
    static int32_t Power(int32_t colour);
};

class DeviceIdentity final : public Tarvik::Object
{
    TARVIK_CLASS(DeviceIdentity, Tarvik::Object)

public:
    // The cached identifier; the engine is asked again only while the cache holds no valid one.
    static Tarvik::String* DeviceId();
    // The engine's identifier, asked every time.
    static Tarvik::String* ReadDeviceId();
    // A missing or empty text is no identifier.
    static bool IsValid(Tarvik::String* id) { return id != nullptr && id->Length() > 0; }
    // Forgets the cached identifier.
    static void Reset() { s_Cached = nullptr; }

    // Where the identifier comes from; the engine's system information unless replaced.
    static Tarvik::Func<Tarvik::String*>* Reader;
    static Tarvik::String* s_Cached;
};

class GameServices final : public Tarvik::Object
{
    TARVIK_CLASS(GameServices, Tarvik::Object)

public:
    // The profile of the project-wide container, kept after the first lookup; a failed resolution raises.
    static PlayerProfile* get_Profile();
    static void Reset() { s_Profile = nullptr; }

    static PlayerProfile* s_Profile;
};
} // namespace Game
