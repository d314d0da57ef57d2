#pragma once
// The back key (Escape) means one thing across the game: the top window goes back when windows are open;
// in the menu the home tab comes back over a tab window, or a second press within half a second quits; in
// battle the pause window opens. The pause signal (the application losing focus) also opens the pause
// window in battle. Menu or battle follows the last of the two states' shown signals; before either, the
// key is ignored.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>
#include <optional>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class MainMenuPresenter;
class PauseController;
class PopupService;
class QuestManager;

class BackKeyHandler final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BackKeyHandler, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kEscape = 27;
    static constexpr float kQuitSeconds = 0.5f;
    static constexpr int32_t kQuestPopup = 26;
    static constexpr int32_t kMenuBlockingPopup = 20;
    static constexpr int32_t kBattleBlockingPopupA = 7;
    static constexpr int32_t kBattleBlockingPopupB = 8;
    static constexpr const char* kQuitLine = "Back pressed twice: quitting";

    BackKeyHandler() = default;

    void OnEnable();
    void OnDisable();
    void Update();

    void HandleBack();
    bool PanelShown();
    bool QuestPopupHandled();
    void OnMenuShown();
    void OnBattleShown();
    void OnPauseRequested();

    // Null until the first shown signal; true in the menu.
    std::optional<bool> mode;
    QuestManager* questService = nullptr;
    MainMenuPresenter* panels = nullptr;
    PauseController* pauseMenu = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    PopupService* popups = nullptr;
    float lastBackTime = 0.0f;

private:
    // Shown windows other than the base screens: what the back key closes.
    bool AnyOpen();
    void OpenPause();

    Tarvik::Action<>* m_MenuHandler = nullptr;
    Tarvik::Action<>* m_BattleHandler = nullptr;
    Tarvik::Action<>* m_PauseHandler = nullptr;
};
} // namespace Game
