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

// A finished level's result as the result window and the reward popup show it.
class LevelResult final : public Tarvik::Object
{
    TARVIK_CLASS(LevelResult, Tarvik::Object)

public:
    LevelResult()
        : GainedExperience(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()),
          Rewards(Tarvik::New<Tarvik::List<ProfileReward*>>())
    {
    }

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
};

class LevelCompleteWindow final : public WindowBase
{
    TARVIK_CLASS(LevelCompleteWindow, WindowBase)

public:
    static constexpr int32_t kId = 8;
    static constexpr const char* kOpenSound = "level_complete";
    static constexpr const char* kStarSounds[] = {"star_1", "star_2", "star_3"};
    static constexpr const char* kTitleKey = "level.complete.title";
    static constexpr int32_t kBigNumber = 7;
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
    LevelResult* result = nullptr;

protected:
    void OnBeforeShow(Tarvik::Object* args) override;
    void OnHiding() override;

private:
    Tarvik::Async<> ShowRoutine(Tarvik::Object* args);
    Tarvik::Async<> ResultRoutine();

    ButtonListeners* m_Listeners = nullptr;
};
} // namespace Game
