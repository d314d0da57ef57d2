#pragma once
// Small pieces several screens and views share: sound names with the running combo step, prefab paths,
// layout constants, the user's customizables asset, popup argument records and an empty component.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class SoundNames final : public Tarvik::Object
{
    TARVIK_CLASS(SoundNames, Tarvik::Object)

public:
    // The step the list screen reached (step index + 1); -1 when none.
    static int32_t GetComboStep() { return s_ComboStep; }
    static void SetComboStep(int32_t step) { s_ComboStep = step; }
    static void ResetComboStep() { s_ComboStep = -1; }

    // Empty while no combo step is set, otherwise the pattern with the step inserted.
    static Tarvik::String* ComboSoundA();
    static Tarvik::String* ComboSoundB();
    // One of three names, drawn with the engine's random numbers: draw 0 gives the first.
    static Tarvik::String* RandomUnitSound();
    static Tarvik::String* RandomBoardSound();

private:
    static int32_t s_ComboStep;
};

class PrefabPaths final : public Tarvik::Object
{
    TARVIK_CLASS(PrefabPaths, Tarvik::Object)

public:
    static Tarvik::String* RewardRow();
    static Tarvik::String* LevelButton();
    static Tarvik::String* Popup();
    static Tarvik::String* Toast();
    static Tarvik::String* FloatingText();
    static Tarvik::String* CoinBurst();
    // The tile-frame pattern with 0, 2, 3 and 1 inserted, in this order.
    static Tarvik::String* FrameA();
    static Tarvik::String* FrameB();
    static Tarvik::String* FrameC();
    static Tarvik::String* FrameD();
};

class LayoutConstants final : public Tarvik::Object
{
    TARVIK_CLASS(LayoutConstants, Tarvik::Object)

public:
    static ZorvaEngine::Vector3 Up;
    static ZorvaEngine::Vector2 GridSize;
    static ZorvaEngine::Vector2 LabelOffset;
};

// Made in the editor ("User/Customizables"); the container gives every consumer the one asset of the
// built-in resources.
class UserCustomizables final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(UserCustomizables, ZorvaEngine::ScriptableObject)

public:
    UserCustomizables() : Items(Tarvik::New<Tarvik::List<Tarvik::String*>>()) {}

    Tarvik::List<Tarvik::String*>* Items = nullptr;
};

// The level start request a level popup is shown with.
class LevelRequest final : public Tarvik::Object
{
    TARVIK_CLASS(LevelRequest, Tarvik::Object)

public:
    LevelRequest() = default;
    LevelRequest(int32_t level, int32_t chapter, int32_t energyCost)
        : Level(level), Chapter(chapter), EnergyCost(energyCost)
    {
    }

    int32_t Level = 0;
    int32_t Chapter = 0;
    int32_t EnergyCost = 0;
};

class EmptyComponent final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EmptyComponent, ZorvaEngine::MonoBehaviour)
};
} // namespace Game
