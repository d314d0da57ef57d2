#pragma once
// The two windows that show long content work while the device stays awake: the full-screen loading screen
// (window 1) with its preparing indicator, fill bar and label, and the download popup (window 21) with a
// skeletal character that comes and goes, a slider and a count. Both follow the content download's count and
// fraction signals while enabled; a fraction eases the bar there in half a second, a complete one at once.
// Neither plays a show or hide sound.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

namespace ZorvaEngine
{
class GameObject;
namespace UI
{
class Image;
class Slider;
class Text;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class SignalBus;
namespace Skeletons
{
class SkeletonGraphic;
class TrackEntry;
} // namespace Skeletons
} // namespace Zorva::Kits

namespace Game
{
class ContentPackagesSignal;
class ContentProgressSignal;
class LockCounter;

// "done/total".
Tarvik::String* CountText(int32_t done, int32_t total);

class LoadingScreen final : public WindowBase
{
    TARVIK_CLASS(LoadingScreen, WindowBase)

public:
    static constexpr float kFillSeconds = 0.5f;

    LoadingScreen() = default;

    int32_t get_Id() override { return WindowIds::kLoadingScreen; }
    Tarvik::String* get_ShowSound() override { return nullptr; }
    Tarvik::String* get_HideSound() override { return nullptr; }

    void OnEnable();
    void OnDisable();
    void OnCountProgress(ContentPackagesSignal* signal);
    void OnFractionProgress(ContentProgressSignal* signal);
    void SetFill(float value);

    Tarvik::Action<>* Closed = nullptr;
    ZorvaEngine::GameObject* barGroup = nullptr;
    ZorvaEngine::GameObject* preparingIndicator = nullptr;
    ZorvaEngine::UI::Image* fillImage = nullptr;
    ZorvaEngine::UI::Text* label = nullptr;
    Tarvik::String* labelKey = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;

private:
    float GetFill();

    Tarvik::Action<ContentPackagesSignal*>* m_CountHandler = nullptr;
    Tarvik::Action<ContentProgressSignal*>* m_FractionHandler = nullptr;
};

class DownloadPopup final : public WindowBase
{
    TARVIK_CLASS(DownloadPopup, WindowBase)

public:
    static constexpr const char* kOpenSound = "download_open";
    static constexpr float kSliderSeconds = 0.5f;
    // The character's rectangle height its animations were drawn for.
    static constexpr float kCharacterHeight = 1182.0f;

    DownloadPopup() = default;

    int32_t get_Id() override { return WindowIds::kDownloadPopup; }
    Tarvik::String* get_ShowSound() override { return nullptr; }
    Tarvik::String* get_HideSound() override { return nullptr; }
    float get_FixedFactor() const { return 1.33f; }

    void OnEnable();
    void OnDisable();
    void OnCountProgress(ContentPackagesSignal* signal);
    void OnFractionProgress(ContentProgressSignal* signal);
    void SetSliderValue(float value);
    // Completes when the character's appear (show) or disappear animation has finished once; at once, with a
    // log line, when the character is already where show asks. An appear goes on into the idle loop.
    Tarvik::Task* PlayCharacterAsync(bool show, bool alternative);

    Zorva::Kits::Skeletons::SkeletonGraphic* character = nullptr;
    Tarvik::String* appearAnimation = nullptr;
    Tarvik::String* appearAnimationAlt = nullptr;
    Tarvik::String* disappearAnimation = nullptr;
    Tarvik::String* disappearAnimationAlt = nullptr;
    Tarvik::String* idleAnimation = nullptr;
    ZorvaEngine::UI::Slider* slider = nullptr;
    ZorvaEngine::UI::Text* countText = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    bool shown = false;

    // The completion of the animation an appear or disappear awaits.
    void OnCharacterAnimationDone(Zorva::Kits::Skeletons::TrackEntry* entry);

private:
    Tarvik::Async<> PlayCharacter(bool show, bool alternative);
    float GetSliderValue();

    LockCounter* m_Pending = nullptr;
    Tarvik::Action<ContentPackagesSignal*>* m_CountHandler = nullptr;
    Tarvik::Action<ContentProgressSignal*>* m_FractionHandler = nullptr;
};
} // namespace Game
