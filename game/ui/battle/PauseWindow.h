#pragma once
// Window 13, the pause menu of a battle level. While it is shown the board waits at its pause gate. It
// repeats the settings window's sound and music switches, shows the level's caption and restart cost,
// and offers a restart (paid in energy, confirmed in the message box), a close, an exit and the empty
// popup. The pause controller opens it from the HUD's first action and closes it on its close request.

#include "game/board/config/GameSignals.h"
#include "game/meta/quests/QuestScreenEvents.h"
#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"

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
class Toggle;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class SignalBus;
}

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class BattleHud;
class EnergyMeter;
class EnergyPriceLabel;
class KeyedObjectMap;
class LevelEconomy;

// A level starts again: what the board needs to set it up.
class LevelStartSignal final : public SignalBase
{
    TARVIK_CLASS(LevelStartSignal, SignalBase)

public:
    int32_t LevelId = 0;
    int32_t ProfileLevel = 0;
    int32_t RandomA = 0;
    int32_t Mode = 0;
    int32_t RandomB = 0;
    bool Flag = false;
    Tarvik::Object* LevelName = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* Values = nullptr;
    Tarvik::Object* TableHolder = nullptr;
    Tarvik::Object* Board = nullptr;
};

class PauseWindow : public WindowBase, public IQuestScreenEvents
{
    TARVIK_CLASS(PauseWindow, WindowBase)

public:
    static constexpr int32_t kRestartMode = 3;
    static constexpr int32_t kSlotValue = 15;
    static constexpr const char* kCaptionKey = "pause.level";
    static constexpr const char* kRestartKey = "pause.restart.confirm";
    static constexpr const char* kRestartSuffix = "?";

    PauseWindow() = default;

    int32_t get_Id() override { return WindowIds::kPauseWindow; }

    void add_ExitRequested(Tarvik::Action<>* h) { Tarvik::AddHandler(ExitRequested, h); }
    void remove_ExitRequested(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ExitRequested, h); }
    void add_Window35Opened(Tarvik::Action<>* h) { Tarvik::AddHandler(Window35Opened, h); }
    void remove_Window35Opened(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Window35Opened, h); }
    // The quests' action: opening window 35.
    void add_QuestAction(Tarvik::Action<>* h) override { add_Window35Opened(h); }
    void remove_QuestAction(Tarvik::Action<>* h) override { remove_Window35Opened(h); }

    // The level shown: its id, name, caption and restart cost; restart and caption only for a level with a
    // number inside its chapter.
    void SetLevelInfo(LevelEconomy* info, Tarvik::Object* context);

    void OnSoundToggled(bool on);
    void OnMusicToggled(bool on);
    void RequestClose();
    void OpenWindow35();
    void Exit();
    void OnRestartClicked();
    void OnRestartConfirmed();

    Tarvik::Action<>* CloseRequested = nullptr;
    Tarvik::Action<>* ExitRequested = nullptr;
    Tarvik::Action<>* Window35Opened = nullptr;
    ZorvaEngine::UI::Toggle* soundToggle = nullptr;
    ZorvaEngine::UI::Toggle* musicToggle = nullptr;
    Zorva::Text::RGX_TextBase* levelCaption = nullptr;
    ZorvaEngine::UI::Button* actionButton1 = nullptr;
    ZorvaEngine::UI::Button* actionButton2 = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    ZorvaEngine::UI::Button* actionButton4 = nullptr;
    ZorvaEngine::UI::Button* restartButton = nullptr;
    EnergyPriceLabel* energyCostLabel = nullptr;
    Zorva::Kits::SignalBus* signals = nullptr;
    EnergyMeter* energy = nullptr;
    int32_t levelId = 0;
    Tarvik::Object* levelName = nullptr;
    int32_t energyCost = 0;
    Tarvik::Object* levelContext = nullptr;

protected:
    void OnBeforeShow(Tarvik::Object* args) override;
    void OnHiding() override;

private:
    void Listen(bool on);
    static void Listen(ZorvaEngine::UI::Button* button, ZorvaEngine::Events::EventCallback* call, bool on);

    bool m_Listening = false;
    ZorvaEngine::Events::EventCallbackOf<bool>* m_SoundCall = nullptr;
    ZorvaEngine::Events::EventCallbackOf<bool>* m_MusicCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_HideCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_CloseCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_Window35Call = nullptr;
    ZorvaEngine::Events::EventCallback* m_ExitCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_RestartCall = nullptr;
};

// Wires the battle HUD's first action to the pause window and the window's close request back.
class PauseController final : public Tarvik::Object
{
    TARVIK_CLASS(PauseController, Tarvik::Object)

public:
    explicit PauseController(KeyedObjectMap* windows);

    void ShowPause();
    void ClosePause();
    void SetLevelInfo(LevelEconomy* info, Tarvik::Object* context);
    void OnWindowRegistered(int32_t id, Tarvik::Object* window);

    Tarvik::Action<>* Closed = nullptr;
    KeyedObjectMap* registry = nullptr;
    PauseWindow* pauseWindow = nullptr;
};
} // namespace Game
