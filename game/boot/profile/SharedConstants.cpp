/*
 * Supplies the names of sounds, the paths of prefabs and a few layout values from one place. The
 * combo sound names follow a step held in a static, so the step has to be set before they are
 * asked for, while unit and board sounds are picked at random on each call. The registrations at
 * the end expose these classes and some small data types by name.
 */
#include "game/boot/profile/SharedConstants.h"

#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
// The random picks below use a fixed bound of 3 for both arrays. A name added here is not picked
// until that bound is raised, and with one removed the pick could read past the end.
const char* const kUnitSounds[] = {"unit_attack_1", "unit_attack_2", "unit_attack_3"};
const char* const kBoardSounds[] = {"piece_drop_1", "piece_drop_2", "piece_drop_3"};

// Step 4 with the prefix "combo_" gives "combo_4", and step 0 is a valid step with a name of its
// own. Any negative step gives the empty string.
Tarvik::String* ComboName(const char* prefix, int32_t step)
{
    return step < 0 ? Tarvik::String::Empty() : Tarvik::String::New(prefix + std::to_string(step));
}

Tarvik::String* FramePath(int32_t frame)
{
    return Tarvik::String::New("Prefabs/Board/TileFrame" + std::to_string(frame));
}
} // namespace

// Starts negative, so both combo names are empty until a step is set.
int32_t SoundNames::s_ComboStep = -1;

Tarvik::String* SoundNames::ComboSoundA()
{
    return ComboName("combo_", s_ComboStep);
}

Tarvik::String* SoundNames::ComboSoundB()
{
    return ComboName("combo_voice_", s_ComboStep);
}

Tarvik::String* SoundNames::RandomUnitSound()
{
    // The integer form of Range leaves out its upper bound, so the index is 0, 1 or 2. The pick
    // also advances the global random sequence that the reward rolls draw from.
    return Tarvik::String::New(kUnitSounds[ZorvaEngine::Random::Range(0, 3)]);
}

Tarvik::String* SoundNames::RandomBoardSound()
{
    return Tarvik::String::New(kBoardSounds[ZorvaEngine::Random::Range(0, 3)]);
}

Tarvik::String* PrefabPaths::RewardRow()
{
    return Tarvik::String::New("Prefabs/UI/RewardRow");
}
Tarvik::String* PrefabPaths::LevelButton()
{
    return Tarvik::String::New("Prefabs/UI/LevelButton");
}
Tarvik::String* PrefabPaths::Popup()
{
    return Tarvik::String::New("Prefabs/UI/Popup");
}
Tarvik::String* PrefabPaths::Toast()
{
    return Tarvik::String::New("Prefabs/UI/Toast");
}
Tarvik::String* PrefabPaths::FloatingText()
{
    return Tarvik::String::New("Prefabs/Board/FloatingText");
}
Tarvik::String* PrefabPaths::CoinBurst()
{
    return Tarvik::String::New("Prefabs/Board/CoinBurst");
}
// The letters do not follow the numbers of the prefabs: A, B, C and D stand for 0, 2, 3 and 1.
// Keep the pairs as they are when adding a frame.
Tarvik::String* PrefabPaths::FrameA()
{
    return FramePath(0);
}
Tarvik::String* PrefabPaths::FrameB()
{
    return FramePath(2);
}
Tarvik::String* PrefabPaths::FrameC()
{
    return FramePath(3);
}
Tarvik::String* PrefabPaths::FrameD()
{
    return FramePath(1);
}

// These are writable statics, not constants, so a value changed at run time is what later readers
// get.
ZorvaEngine::Vector3 LayoutConstants::Up{0.0f, 1.0f, 0.0f};
ZorvaEngine::Vector2 LayoutConstants::GridSize{7.0f, 9.0f};
ZorvaEngine::Vector2 LayoutConstants::LabelOffset{0.0f, 0.15f};
} // namespace Game

namespace
{
// Named arrays because they are passed as template arguments below, where a string literal is not
// allowed.
constexpr char kCustomizablesMenu[] = "User/Customizables";
constexpr char kCustomizablesName[] = "UserCustomizables";
} // namespace

using namespace Game;

TARVIK_REGISTER(SoundNames, kGameImage, "Game", "SoundNames")
{
    r.Method("GetComboStep", &SoundNames::GetComboStep);
    r.Method("SetComboStep", &SoundNames::SetComboStep);
    r.Method("ResetComboStep", &SoundNames::ResetComboStep);
    r.Method("ComboSoundA", &SoundNames::ComboSoundA);
    r.Method("ComboSoundB", &SoundNames::ComboSoundB);
    r.Method("RandomUnitSound", &SoundNames::RandomUnitSound);
    r.Method("RandomBoardSound", &SoundNames::RandomBoardSound);
}
TARVIK_REGISTER(PrefabPaths, kGameImage, "Game", "PrefabPaths")
{
    // Registered with the get_ prefix of property getters, which the C++ functions lack; a lookup
    // by name has to use the prefixed form.
    r.Method("get_RewardRow", &PrefabPaths::RewardRow);
    r.Method("get_LevelButton", &PrefabPaths::LevelButton);
    r.Method("get_Popup", &PrefabPaths::Popup);
    r.Method("get_Toast", &PrefabPaths::Toast);
    r.Method("get_FloatingText", &PrefabPaths::FloatingText);
    r.Method("get_CoinBurst", &PrefabPaths::CoinBurst);
    r.Method("get_FrameA", &PrefabPaths::FrameA);
    r.Method("get_FrameB", &PrefabPaths::FrameB);
    r.Method("get_FrameC", &PrefabPaths::FrameC);
    r.Method("get_FrameD", &PrefabPaths::FrameD);
}
TARVIK_REGISTER(LayoutConstants, kGameImage, "Game", "LayoutConstants")
{
    r.StaticField("Up", &LayoutConstants::Up);
    r.StaticField("GridSize", &LayoutConstants::GridSize);
    r.StaticField("LabelOffset", &LayoutConstants::LabelOffset);
}
TARVIK_REGISTER(UserCustomizables, kGameImage, "Game", "UserCustomizables")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kCustomizablesMenu, kCustomizablesName>);
    r.Field("Items", &UserCustomizables::Items);
}
TARVIK_REGISTER(LevelRequest, kGameImage, "Game", "LevelRequest")
{
    r.Constructor<int32_t, int32_t, int32_t>();
    r.Field("Level", &LevelRequest::Level);
    r.Field("Chapter", &LevelRequest::Chapter);
    r.Field("EnergyCost", &LevelRequest::EnergyCost);
}
TARVIK_REGISTER(EmptyComponent, kGameImage, "Game", "EmptyComponent") {}
