#pragma once
// Window 19: the player's experience bar. The points progress gives it its range; shown with a gain it fills
// the bar by it in one second (the button jumps to the end), waits half a second and then either hides or,
// when the bar reached its maximum, asks the points progress for the level-up reward and hides once that
// reward (window 20) is claimed.

#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
class Sprite;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Image;
class Slider;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class Tween;
}

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class LockCounter;
class ProgressTracker;
class RewardRevealWindow;

class LevelProgressArgs final : public Tarvik::Object
{
    TARVIK_CLASS(LevelProgressArgs, Tarvik::Object)

public:
    LevelProgressArgs() = default;

    int64_t get_Gain() const { return Gain; }
    int32_t get_LevelUp() const { return LevelUp; }
    int32_t get_AvatarId() const { return AvatarId; }
    LevelProgressArgs* SetGain(int64_t value) { return Gain = value, this; }
    LevelProgressArgs* SetLevelUp(int32_t value) { return LevelUp = value, this; }
    LevelProgressArgs* SetAvatarId(int32_t value) { return AvatarId = value, this; }

    int64_t Gain = 0;
    int32_t LevelUp = 0;
    int32_t AvatarId = 0;
};

class AvatarEntry final : public Tarvik::Object
{
    TARVIK_CLASS(AvatarEntry, Tarvik::Object)

public:
    int32_t Id = 0;
    ZorvaEngine::Sprite* Sprite = nullptr;
};

// The avatars the player can choose: a settings asset of the resources, also bound in the profile editor.
class AvatarCatalogue final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(AvatarCatalogue, ZorvaEngine::ScriptableObject)

public:
    AvatarCatalogue() : Entries(Tarvik::New<Tarvik::List<AvatarEntry*>>()) {}

    Tarvik::List<AvatarEntry*>* Entries = nullptr;
};

class LevelProgressWindow final : public WindowBase
{
    TARVIK_CLASS(LevelProgressWindow, WindowBase)

public:
    static constexpr int32_t kId = 19;
    static constexpr float kFillSeconds = 1.0f;
    static constexpr int32_t kAfterFillMilliseconds = 500;
    static constexpr int32_t kLinear = 1;

    LevelProgressWindow() = default;

    int32_t get_Id() override { return kId; }
    bool get_Bound() const { return bound; }
    void set_Bound(bool value) { bound = value; }
    void SetProgress(int64_t current, int64_t max, int64_t min);
    // Button, marker and current amount are hidden while the bar is complete.
    void SetCompleted(bool complete);
    void OnButtonClicked();
    void OnRewardClaimed(int32_t sourceId, int32_t source);
    void OnFillUpdate();
    void OnFillComplete();

    bool bound = false;
    AvatarCatalogue* avatars = nullptr;
    ZorvaEngine::UI::Slider* slider = nullptr;
    ZorvaEngine::Component* marker = nullptr;
    Zorva::Text::RGX_TextBase* maxText = nullptr;
    Zorva::Text::RGX_TextBase* currentText = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    ZorvaEngine::UI::Image* avatarImage = nullptr;
    ProgressTracker* levelService = nullptr;
    RewardRevealWindow* rewardWindow = nullptr;
    LevelProgressArgs* args = nullptr;
    LockCounter* counter = nullptr;
    Zorva::Kits::Tween* fillTween = nullptr;
    bool completed = false;
    bool filling = false;
    float target = 0.0f;

protected:
    void OnBeforeShow(Tarvik::Object* value) override;
    void OnHiding() override;

private:
    Tarvik::Async<> ShowRoutine(Tarvik::Object* value);
    LockCounter* StartFill();

    ZorvaEngine::Events::EventCallback* m_ButtonCall = nullptr;
    Tarvik::Action<int32_t, int32_t>* m_ClaimedHandler = nullptr;
};
} // namespace Game
