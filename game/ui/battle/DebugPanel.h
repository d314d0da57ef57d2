#pragma once
// Window 30, the developer's panel for trying out progress: a slider picks a level by its whole-game number
// (0 to 300) and shows it with the chapter it falls in; buttons add coins, fill the energy, reset or rebuild
// the saved progress, complete every level, run the two inventory helpers, or jump to the picked level (with
// the toggle on, completing the levels skipped on the way).

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
namespace Events
{
class EventCallback;
template <class... T> class EventCallbackOf;
} // namespace Events
namespace UI
{
class Button;
class Slider;
class Toggle;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class EnergyMeter;
class LevelProgressStore;
class PlayerProfile;

class DebugPanel final : public WindowBase
{
    TARVIK_CLASS(DebugPanel, WindowBase)

public:
    static constexpr int32_t kId = 30;
    static constexpr int32_t kCoins = 20000;
    static constexpr int32_t kCompletedStars = 3;
    static constexpr int32_t kCompletedScore = 5;
    static constexpr const char* kIndexFormat = "Level {0}";
    static constexpr const char* kChapterFormat = "Chapter {0}";

    int32_t get_Id() override { return kId; }

    // Engine messages: the listeners live while the panel is enabled.
    void OnEnable();
    void OnDisable();

    void OnSliderChanged(float value);
    void OnAddCoins();
    void OnFillEnergy();
    void OnResetProgress();
    void OnRebuildProfile();
    void OnCompleteAll();
    void OnJump();
    void OnInventoryActionA();
    void OnInventoryActionB();
    void Close() { Hide(); }

    ZorvaEngine::UI::Button* button1 = nullptr;
    ZorvaEngine::UI::Button* button2 = nullptr;
    ZorvaEngine::UI::Button* button3 = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    ZorvaEngine::UI::Slider* levelSlider = nullptr;
    ZorvaEngine::UI::Button* button4 = nullptr;
    ZorvaEngine::UI::Button* button5 = nullptr;
    ZorvaEngine::UI::Button* button6 = nullptr;
    ZorvaEngine::UI::Button* button7 = nullptr;
    ZorvaEngine::UI::Toggle* completeToggle = nullptr;
    ZorvaEngine::UI::Button* button8 = nullptr;
    Zorva::Text::RGX_TextBase* indexText = nullptr;
    Zorva::Text::RGX_TextBase* chapterText = nullptr;
    LevelProgressStore* progressStore = nullptr;
    PlayerProfile* profile = nullptr;
    EnergyMeter* energyService = nullptr;
    Tarvik::List<int32_t>* chapterEnds = nullptr;
    int32_t chapter = 0;

private:
    void Listen(bool on);

    ZorvaEngine::Events::EventCallbackOf<float>* m_SliderCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_Calls[9] = {};
};
} // namespace Game
