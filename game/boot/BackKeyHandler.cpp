/*
 * Turns the Escape key and the focus-lost signal into window, tab, pause or quit actions. OnEnable
 * resolves the services and subscribes three handlers; the menu and battle signals set mode, which
 * HandleBack and OnPauseRequested read to pick their branch. Update polls the key and passes a
 * press to HandleBack, where the first rule that fits ends the press. Both ways to the pause
 * window meet in OpenPause.
 */
#include "game/boot/BackKeyHandler.h"

#include "game/board/config/GameSignals.h"
#include "game/ui/battle/PauseWindow.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/ui/menu/MenuServices.h"
#include "game/meta/quests/QuestManager.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
void BackKeyHandler::OnEnable()
{
    ResolveOnce(questService);
    ResolveOnce(panels);
    ResolveOnce(popups);
    ResolveOnce(pauseMenu);
    // The battle's pause controller over the window registry, made before the windows wake: it learns of the
    // HUD and the pause window only as they register.
    if (pauseMenu == nullptr && popups != nullptr)
        pauseMenu = Tarvik::New<PauseController>(popups);
    // One test covers the three handlers because they are made together. They are kept over later
    // enables, so OnDisable unsubscribes with the same objects that were subscribed.
    if (m_MenuHandler == nullptr)
    {
        m_MenuHandler = Tarvik::Action<>::Create(this, &BackKeyHandler::OnMenuShown);
        m_BattleHandler = Tarvik::Action<>::Create(this, &BackKeyHandler::OnBattleShown);
        m_PauseHandler = Tarvik::Action<>::Create(this, &BackKeyHandler::OnPauseRequested);
    }
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(ResolveOnce(signalBus));
    bus->Subscribe<MenuShownSignal>(m_MenuHandler);
    bus->Subscribe<BattleShownSignal>(m_BattleHandler);
    bus->Subscribe<ApplicationFocusLost>(m_PauseHandler);
}

void BackKeyHandler::OnDisable()
{
    if (signalBus == nullptr || m_MenuHandler == nullptr)
        return;
    signalBus->Unsubscribe<MenuShownSignal>(m_MenuHandler);
    signalBus->Unsubscribe<BattleShownSignal>(m_BattleHandler);
    signalBus->Unsubscribe<ApplicationFocusLost>(m_PauseHandler);
}

void BackKeyHandler::Update()
{
    if (ZorvaEngine::Input::GetKeyDown(ZorvaEngine::KeyCode(kEscape)))
        HandleBack();
}

bool BackKeyHandler::AnyOpen()
{
    return Tarvik::Ref<PopupService>(popups)->AnyBackableShown();
}

// Makes the controller here if OnEnable had no popup service to build it on. The window is looked
// up for as long as the controller has none, so one that registers late is still found.
void BackKeyHandler::OpenPause()
{
    Tarvik::Ref<PopupService> windows(popups);
    if (pauseMenu == nullptr)
        pauseMenu = Tarvik::New<PauseController>(windows.Get());
    // A battle without a pause window has nothing to open.
    if (pauseMenu->pauseWindow == nullptr && windows->Contains(WindowIds::kPauseWindow))
        pauseMenu->pauseWindow = Tarvik::As<PauseWindow>(windows->GetObject(WindowIds::kPauseWindow));
    if (pauseMenu->pauseWindow != nullptr)
        pauseMenu->ShowPause();
}

bool BackKeyHandler::PanelShown()
{
    Tarvik::Ref<PopupService> windows(popups);
    return windows->IsOpen(MainMenuPresenter::kTab2WindowId) || windows->IsOpen(MainMenuPresenter::kTab0WindowId);
}

// True means the press is used up: an open quest popup gets OnContinue, and HandleBack must not
// also send the windows back.
bool BackKeyHandler::QuestPopupHandled()
{
    if (!Tarvik::Ref<PopupService>(popups)->IsOpen(kQuestPopup))
        return false;
    Tarvik::Ref<QuestManager>(questService)->OnContinue();
    return true;
}

void BackKeyHandler::HandleBack()
{
    if (!mode.has_value())
        return;
    Tarvik::Ref<PopupService> windows(popups);
    if (*mode)
    {
        // Popup 20 swallows the press: nothing closes and the quit timer stays as it was. The
        // quest popup is tested first, so it still continues when both are open.
        if (QuestPopupHandled() || windows->IsOpen(kMenuBlockingPopup))
            return;
        if (!AnyOpen())
        {
            if (PanelShown())
            {
                Tarvik::Ref<MainMenuPresenter>(panels)->SetTab(1);
                return;
            }
            // With no window or tab left, two presses at most 0.5 seconds apart quit. A press at
            // 10.0 stores 10.0; the next one quits at 10.4, but at 10.6 it only becomes the new
            // first press.
            const float now = ZorvaEngine::Time::get_realtimeSinceStartup();
            if (now - lastBackTime <= kQuitSeconds)
            {
                ZorvaEngine::Debug::Log(Tarvik::String::New(kQuitLine));
                ZorvaEngine::Application::Quit();
            }
            else
                lastBackTime = now;
            return;
        }
    }
    else
    {
        // Here the blocking popups come before the quest popup, so while 7 or 8 is open the quest
        // does not continue either.
        if (windows->IsOpen(kBattleBlockingPopupB) || windows->IsOpen(kBattleBlockingPopupA))
            return;
        if (QuestPopupHandled())
            return;
        if (!AnyOpen())
        {
            OpenPause();
            return;
        }
    }
    windows->Back();
}

void BackKeyHandler::OnMenuShown()
{
    mode = true;
}

void BackKeyHandler::OnBattleShown()
{
    mode = false;
}

void BackKeyHandler::OnPauseRequested()
{
    // A focus loss must not stack the pause window on another window, so an open one stops it. The
    // has_value test also has to precede the read of *mode below, which is undefined on an empty
    // optional.
    if (!mode.has_value() || PanelShown() || AnyOpen())
        return;
    if (*mode || Tarvik::Ref<PopupService>(popups)->IsOpen(kQuestPopup))
        return;
    OpenPause();
}
} // namespace Game

TARVIK_REGISTER(Game::BackKeyHandler, Game::kGameImage, "Game", "BackKeyHandler")
{
    using Game::BackKeyHandler;
    Zorva::Kits::InjectField(r, "questService", &BackKeyHandler::questService);
    Zorva::Kits::InjectField(r, "panels", &BackKeyHandler::panels);
    r.Field("pauseMenu", &BackKeyHandler::pauseMenu);
    Zorva::Kits::InjectField(r, "signalBus", &BackKeyHandler::signalBus);
    Zorva::Kits::InjectField(r, "popups", &BackKeyHandler::popups);
    r.Field("lastBackTime", &BackKeyHandler::lastBackTime);
    r.Method("OnEnable", &BackKeyHandler::OnEnable);
    r.Method("OnDisable", &BackKeyHandler::OnDisable);
    r.Method("Update", &BackKeyHandler::Update);
    r.Method("HandleBack", &BackKeyHandler::HandleBack);
    r.Method("PanelShown", &BackKeyHandler::PanelShown);
    r.Method("QuestPopupHandled", &BackKeyHandler::QuestPopupHandled);
    r.Method("OnMenuShown", &BackKeyHandler::OnMenuShown);
    r.Method("OnBattleShown", &BackKeyHandler::OnBattleShown);
    r.Method("OnPauseRequested", &BackKeyHandler::OnPauseRequested);
}
