#pragma once
// Window 8, shown when a level is won: the music stops, the result's title and the energy cost of the next
// play show, then the result animates on real time: the stars light one by one with a sound each and the
// score and coins count up. ResultsShown follows the animation; hiding the window does not stop it. The
// two buttons run the opener's two actions and close the window.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace ZorvaEngine
{
class Animation;
class GameObject;
namespace UI
{
class Button;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class ButtonListeners;
class EnergyPriceLabel;
class ProfileReward;
class SpriteToggle;
class ValueTable;
namespace Menu
{
class ProgressBarView;
}

// Where a unit stands once the battle's experience is in: its level, its experience and whether that level is
// its last. The result window's bar opens at the experience less the battle's gain.
class UnitProgressEntry final : public Tarvik::Object
{
    TARVIK_CLASS(UnitProgressEntry, Tarvik::Object)

public:
    UnitProgressEntry() = default;
    UnitProgressEntry(int32_t level, float experience, bool maxed) : Level(level), Experience(experience), Maxed(maxed)
    {
    }

    int32_t Level = 0;
    float Experience = 0.0f;
    bool Maxed = false;
};

// A finished level's result as the result window and the reward popup show it.
class LevelResult final : public Tarvik::Object
{
    TARVIK_CLASS(LevelResult, Tarvik::Object)

public:
    LevelResult()
        : GainedExperience(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()),
          Rewards(Tarvik::New<Tarvik::List<ProfileReward*>>()),
          UnitProgress(Tarvik::New<Tarvik::Dictionary<int32_t, UnitProgressEntry*>>())
    {
    }

    Tarvik::Dictionary<int32_t, UnitProgressEntry*>* get_UnitProgress() const { return UnitProgress; }

    int32_t LevelId = 0;
    // Above 7 selects the alternative presentation.
    int32_t Number = 0;
    int32_t Score = 0;
    int32_t Stars = 0;
    int32_t Coins = 0;
    int32_t EnergyCost = 0;
    // Formatted into the title.
    Tarvik::Object* Title = nullptr;
    // The experience each unit gained in the battle, by unit id.
    Tarvik::Dictionary<int32_t, int32_t>* GainedExperience = nullptr;
    // The reward popup's: the level's name, an energy amount and the rewards.
    Tarvik::String* Name = nullptr;
    int32_t Amount = 0;
    Tarvik::List<ProfileReward*>* Rewards = nullptr;
    // By unit id; the result window reads it for every unit bar it has.
    Tarvik::Dictionary<int32_t, UnitProgressEntry*>* UnitProgress = nullptr;
};

class LevelCompleteWindow final : public WindowBase
{
    TARVIK_CLASS(LevelCompleteWindow, WindowBase)

public:
    static constexpr int32_t kId = 8;
    static constexpr const char* kOpenSound = "level_complete";
    static constexpr const char* kStarSounds[] = {"star_1", "star_2", "star_3"};
    static constexpr const char* kTitleKey = "level.complete.title";
    static constexpr const char* kUnitMaxKey = "level.complete.unit.max";
    static constexpr const char* kUnitLevelKey = "level.complete.unit.level";
    static constexpr int32_t kBigNumber = 7;
    // The animation states whose clips present a result: above kBigNumber the big one.
    static constexpr const char* kResultState = "result";
    static constexpr const char* kBigResultState = "result_big";
    static constexpr int32_t kFirstWaitMs = 1230;
    static constexpr int32_t kStarWaitMs = 250;
    static constexpr int32_t kCountStepMs = 10;

    LevelCompleteWindow() = default;

    int32_t get_Id() override { return kId; }
    Tarvik::String* get_ShowSound() override { return Tarvik::String::New(kOpenSound); }

    void add_ResultsShown(Tarvik::Action<>* h) { Tarvik::AddHandler(ResultsShown, h); }
    void remove_ResultsShown(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ResultsShown, h); }

    void OnNextClick();
    void OnRetryClick();
    Tarvik::Task* AnimateResults();

    Tarvik::Action<>* firstAction = nullptr;
    Tarvik::Action<>* secondAction = nullptr;
    Tarvik::Action<>* ResultsShown = nullptr;
    Zorva::Text::RGX_TextBase* titleText = nullptr;
    Zorva::Text::RGX_TextBase* scoreText = nullptr;
    Zorva::Text::RGX_TextBase* coinsText = nullptr;
    ZorvaEngine::UI::Button* firstButton = nullptr;
    ZorvaEngine::UI::Button* secondButton = nullptr;
    EnergyPriceLabel* energyCost = nullptr;
    ZorvaEngine::GameObject* bigNumberObject = nullptr;
    Tarvik::List<SpriteToggle*>* stars = nullptr;
    // One per unit, each knowing its unit id; filled with the experience the battle gave it.
    Tarvik::List<Menu::ProgressBarView*>* unitBars = nullptr;
    // Plays its default clip when it wakes with the content; each show picks that clip by the result.
    ZorvaEngine::Animation* animation = nullptr;
    // Each unit's factor; a bar's badge shows when it is not 1.
    ValueTable* factorSource = nullptr;
    LevelResult* result = nullptr;

protected:
    void OnBeforeShow(Tarvik::Object* args) override;
    void OnHiding() override;

private:
    // Each bar from its unit's progress, the level's experience need in the content's unit level table and
    // the experience gained; KeyNotFoundException for a unit the result has no progress of.
    void SetUpUnitBars(LevelResult* shown);
    Tarvik::Async<> ShowRoutine(Tarvik::Object* args);
    Tarvik::Async<> ResultRoutine();

    ButtonListeners* m_Listeners = nullptr;
};
} // namespace Game
