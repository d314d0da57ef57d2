/*
 * Runs the pause menu and the controller that opens and closes it. The controller waits for the
 * HUD and the pause window to be registered, links their events to its own methods and passes
 * level data on to the window. SetLevelInfo stores the level's id, cost and context, and the
 * restart path reads them later, so it has to run before a restart is offered. Showing pauses the
 * board delay and attaches the listeners; hiding undoes both. A restart passes an energy check and
 * a question in the message box before a LevelStartSignal is fired.
 */
#include "game/ui/battle/PauseWindow.h"

#include "game/board/config/Economy.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/SettingsArgs.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Random.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::Events::EventCallbackOf;
using ZorvaEngine::UI::Button;

void PauseWindow::SetLevelInfo(LevelEconomy* info, Tarvik::Object* context)
{
    Tarvik::Ref<LevelEconomy> level(info);
    levelId = level->LevelId;
    // The name is the level id boxed as an object, not a text. It serves as the caption's argument
    // here and leaves again as LevelName in the restart signal.
    levelName = Tarvik::Box(level->LevelId);
    Tarvik::Ref<Zorva::Text::RGX_TextBase> caption(levelCaption);
    caption->set_text(Zorva::Kits::LocalizationTable::Text(kCaptionKey, levelName));
    energyCost = level->EnergyCost;
    Tarvik::Ref<EnergyPriceLabel>(energyCostLabel)->SetCost(energyCost);
    // Caption and cost are filled in either way; this only decides visibility. Both objects are
    // set to true or false on each call, so a numbered level given after an unnumbered one brings
    // them back.
    const bool numbered = LevelIds::LevelOf(levelId) != 0;
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<Button>(restartButton)->get_gameObject())->SetActive(numbered);
    Tarvik::Ref<ZorvaEngine::GameObject>(caption->get_gameObject())->SetActive(numbered);
    // Not looked at here; it is kept so that OnRestartConfirmed can put it into the signal as
    // Board.
    levelContext = context;
}

// Expects the SettingsArgs that PauseController::ShowPause builds.
void PauseWindow::OnBeforeShow(Tarvik::Object* args)
{
    BoardDelay::SetPaused(true);
    Tarvik::Ref<SettingsArgs> settings(Tarvik::Cast<SettingsArgs>(args));
    // The switches are set before Listen(true). On a fresh show no listener is attached yet, so
    // putting them into their starting position does not run OnSoundToggled or OnMusicToggled.
    Tarvik::Ref<ZorvaEngine::UI::Toggle>(soundToggle)->set_isOn(settings->SoundOn);
    Tarvik::Ref<ZorvaEngine::UI::Toggle>(musicToggle)->set_isOn(settings->MusicOn);
    Listen(true);
    // Happens at every show, so code that wants this button visible has to activate it after this
    // point.
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<Button>(actionButton4)->get_gameObject())->SetActive(false);
}

void PauseWindow::OnHiding()
{
    BoardDelay::SetPaused(false);
    Listen(false);
}

// Once per shown period, however often the window is shown.
void PauseWindow::Listen(bool on)
{
    // Without this test a repeated show would add the same calls again and one click would run its
    // handler twice. It also makes a hide with no show before it do nothing.
    if (m_Listening == on)
        return;
    // The calls are created on first use and kept, so that RemoveListener is given the same
    // objects that AddListener got. They are all made together, which is why testing one of them
    // is enough.
    if (m_SoundCall == nullptr)
    {
        m_SoundCall = EventCallbackOf<bool>::Create<EventCallbackOf<bool>>(this, &PauseWindow::OnSoundToggled);
        m_MusicCall = EventCallbackOf<bool>::Create<EventCallbackOf<bool>>(this, &PauseWindow::OnMusicToggled);
        // Hide is a member of WindowBase, so the target is passed as that base to match the member
        // pointer.
        m_HideCall = EventCallback::Create<EventCallback>(static_cast<WindowBase*>(this), &WindowBase::Hide);
        m_CloseCall = EventCallback::Create<EventCallback>(this, &PauseWindow::RequestClose);
        m_ExitCall = EventCallback::Create<EventCallback>(this, &PauseWindow::Exit);
        m_RestartCall = EventCallback::Create<EventCallback>(this, &PauseWindow::OnRestartClicked);
        m_Window35Call = EventCallback::Create<EventCallback>(this, &PauseWindow::OpenWindow35);
    }
    m_Listening = on;
    // Toggles pass a bool to their listeners and buttons pass nothing. The call types differ, and
    // a braced list needs a single pair type, hence two lists and two loops.
    auto toggles = {std::make_pair(soundToggle, m_SoundCall), std::make_pair(musicToggle, m_MusicCall)};
    for (auto [toggle, call] : toggles)
    {
        auto* event = Tarvik::Ref<ZorvaEngine::UI::Toggle>(toggle)->onValueChanged;
        if (on)
            Tarvik::Ref(event)->AddListener(call);
        else
            Tarvik::Ref(event)->RemoveListener(call);
    }
    // closeButton hides the window directly. actionButton1 only raises CloseRequested, which the
    // controller answers with ClosePause, so that route also raises the controller's Closed event.
    auto buttons = {std::make_pair(closeButton, m_HideCall), std::make_pair(actionButton1, m_CloseCall),
                    std::make_pair(actionButton2, m_ExitCall), std::make_pair(restartButton, m_RestartCall),
                    std::make_pair(actionButton4, m_Window35Call)};
    for (auto [button, call] : buttons)
        Listen(Tarvik::Ref<Button>(button).Get(), call, on);
    // A window without a background button closes by its close button only.
    if (Button* backgroundButton = Tarvik::As<Button>(background))
        Listen(backgroundButton, m_HideCall, on);
}

// Handles one button for the overload above. The button is used without a null test, so the caller
// has to make sure there is one, as is done for the background.
void PauseWindow::Listen(Button* button, EventCallback* call, bool on)
{
    auto* click = button->get_onClick();
    if (on)
        click->AddListener(call);
    else
        click->RemoveListener(call);
}

// The toggle speaks of "on" and the audio manager of "muted", so the value is inverted: switching
// sound on passes false to SetMuted. ShowPause inverts in the other direction when it fills the
// switches.
void PauseWindow::OnSoundToggled(bool on)
{
    GameAudioManager::SetMuted(GameAudioManager::kSounds, !on);
}

void PauseWindow::OnMusicToggled(bool on)
{
    GameAudioManager::SetMuted(GameAudioManager::kMusic, !on);
}

// Only asks for the close and does not hide anything itself. The hiding is done by ClosePause,
// which the controller adds as a handler when the window is registered; with no handler the click
// has no effect.
void PauseWindow::RequestClose()
{
    if (CloseRequested != nullptr)
        CloseRequested->Invoke();
}

// The order is hide, show the popup, then notify, so handlers of Window35Opened run after the
// popup has been requested. Quest actions subscribe to this same event through add_QuestAction.
void PauseWindow::OpenWindow35()
{
    Hide();
    Tarvik::Ref<KeyedObjectMap>(registry)->Show(WindowIds::kEmptyPopup);
    if (Window35Opened != nullptr)
        Window35Opened->Invoke();
}

// The message box is hidden too, because the restart question may still be open when the player
// leaves. ExitRequested comes last, after both windows were told to hide.
void PauseWindow::Exit()
{
    Hide();
    Tarvik::Ref<KeyedObjectMap>(registry)->Hide(WindowIds::kMessageBoxWindow);
    if (ExitRequested != nullptr)
        ExitRequested->Invoke();
}

// Compares the energy at the moment of the click with the stored cost. With a cost of 5, having 4
// opens the offer window with a boxed 5 and ends here, while having exactly 5 goes on to the
// question. This method only reads the energy.
void PauseWindow::OnRestartClicked()
{
    const int32_t current = Tarvik::Ref<EnergyMeter>(energy)->get_Current();
    Tarvik::Ref<KeyedObjectMap> windows(registry);
    if (current < energyCost)
    {
        windows->Show(WindowIds::kEnergyOfferWindow, Tarvik::Box(energyCost));
        return;
    }
    auto* args = Tarvik::New<MessageBoxArgs>();
    // The restart itself waits in this callback. The pause window is not hidden here;
    // OnRestartConfirmed does that once the answer is yes.
    args->onConfirm = Tarvik::Action<>::Create(this, &PauseWindow::OnRestartConfirmed);
    args->message =
        Tarvik::String::Concat(Zorva::Kits::LocalizationTable::Text(kRestartKey), Tarvik::String::New(kRestartSuffix));
    args->singleButton = false;
    windows->Show(WindowIds::kMessageBoxWindow, args);
}

// Reached through the message box's onConfirm. The energy is not compared again at this point.
void PauseWindow::OnRestartConfirmed()
{
    Tarvik::Ref<PlayerProfile> profile(Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<PlayerProfile>());
    // Keys 1 to 6 each get kSlotValue, so the table holds six entries of 15. The same table goes
    // to the profile and into the signal as Values.
    auto* table = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    for (int32_t key = 1; key <= 6; ++key)
        table->Add(key, kSlotValue);
    // Comes before Fire, so the profile has been given the new slot values by the time the signal
    // goes out.
    profile->SetSlotValues(table);
    auto* signal = Tarvik::New<LevelStartSignal>();
    signal->Mode = kRestartMode;
    signal->RandomA = ZorvaEngine::Random::Range(100, 250);
    // Level id, name and board are what the last SetLevelInfo call stored, so the restart repeats
    // the level the window was last given.
    signal->LevelId = levelId;
    signal->RandomB = ZorvaEngine::Random::Range(100, 200);
    signal->Flag = true;
    signal->Values = table;
    signal->TableHolder = profile->get_Data();
    signal->ProfileLevel = profile->get_LastLevelUnlocked();
    signal->LevelName = levelName;
    signal->Board = levelContext;
    Tarvik::Ref<Zorva::Kits::SignalBus>(signals)->Fire(signal);
    Hide();
}

// The controller does not look up any window here; it wires only what the event reports. The
// lambda turns the event's IWindow pointer into the Object pointer that the handler takes.
PauseController::PauseController(KeyedObjectMap* windows) : registry(windows)
{
    Tarvik::Ref<KeyedObjectMap>(registry)->add_Registered(Tarvik::Action<int32_t, IWindow*>::FromLambda(
        [this](int32_t id, IWindow* window) { OnWindowRegistered(id, Tarvik::As<Tarvik::Object>(window)); }));
}

// Reacts to two ids and ignores the rest. The object is fetched from the registry by id rather
// than taken from the argument. Each report adds a handler, so a window is expected to be reported
// once.
void PauseController::OnWindowRegistered(int32_t id, Tarvik::Object*)
{
    Tarvik::Ref<KeyedObjectMap> windows(registry);
    if (id == WindowIds::kBattleHud)
    {
        Tarvik::Ref<BattleHud> hud(Tarvik::As<BattleHud>(windows->GetObject(id)));
        Tarvik::AddHandler(hud->firstAction, Tarvik::Action<>::Create(this, &PauseController::ShowPause));
    }
    else if (id == WindowIds::kPauseWindow)
    {
        // ShowPause, ClosePause and SetLevelInfo all go through this pointer, so they need the
        // pause window to have been registered first.
        pauseWindow = Tarvik::As<PauseWindow>(windows->GetObject(id));
        Tarvik::AddHandler(Tarvik::Ref<PauseWindow>(pauseWindow)->CloseRequested,
                           Tarvik::Action<>::Create(this, &PauseController::ClosePause));
    }
}

// The mute flags are read afresh at each opening, so the switches show the current audio settings.
// Muted sound becomes SoundOn false.
void PauseController::ShowPause()
{
    auto* args = Tarvik::New<SettingsArgs>();
    args->SetSoundOn(!GameAudioManager::get_IsSoundMuted());
    args->SetMusicOn(!GameAudioManager::get_IsMusicMuted());
    Tarvik::Ref<PauseWindow>(pauseWindow)->Show(args);
}

// Closed is raised after the window was told to hide, and having no handler is allowed.
void PauseController::ClosePause()
{
    Tarvik::Ref<PauseWindow>(pauseWindow)->Hide();
    if (Closed != nullptr)
        Closed->Invoke();
}

void PauseController::SetLevelInfo(LevelEconomy* info, Tarvik::Object* context)
{
    Tarvik::Ref<PauseWindow>(pauseWindow)->SetLevelInfo(info, context);
}
} // namespace Game

// SettingsArgs is declared in its own header but registered here, beside the controller that
// creates it.
TARVIK_REGISTER(Game::SettingsArgs, Game::kGameImage, "Game", "SettingsArgs")
{
    using Game::SettingsArgs;
    r.Constructor<>();
    r.Field("SoundOn", &SettingsArgs::SoundOn);
    r.Field("MusicOn", &SettingsArgs::MusicOn);
    r.Method("SetSoundOn", &SettingsArgs::SetSoundOn);
    r.Method("SetMusicOn", &SettingsArgs::SetMusicOn);
}

TARVIK_REGISTER(Game::LevelStartSignal, Game::kGameImage, "Game", "LevelStartSignal")
{
    using Game::LevelStartSignal;
    r.Constructor<>();
    r.Field("LevelId", &LevelStartSignal::LevelId);
    r.Field("ProfileLevel", &LevelStartSignal::ProfileLevel);
    r.Field("RandomA", &LevelStartSignal::RandomA);
    r.Field("Mode", &LevelStartSignal::Mode);
    r.Field("RandomB", &LevelStartSignal::RandomB);
    r.Field("Flag", &LevelStartSignal::Flag);
    r.Field("LevelName", &LevelStartSignal::LevelName);
    r.Field("Values", &LevelStartSignal::Values);
    r.Field("TableHolder", &LevelStartSignal::TableHolder);
    r.Field("Board", &LevelStartSignal::Board);
}

// The quest interface is named separately because the class macro gives only WindowBase as the
// base.
TARVIK_REGISTER(Game::PauseWindow, Game::kGameImage, "Game", "PauseWindow")
{
    using Game::PauseWindow;
    r.Implements<Game::IQuestScreenEvents>();
    r.Field("CloseRequested", &PauseWindow::CloseRequested);
    r.Field("ExitRequested", &PauseWindow::ExitRequested);
    r.Field("Window35Opened", &PauseWindow::Window35Opened);
    r.Field("soundToggle", &PauseWindow::soundToggle);
    r.Field("musicToggle", &PauseWindow::musicToggle);
    r.Field("levelCaption", &PauseWindow::levelCaption);
    r.Field("actionButton1", &PauseWindow::actionButton1);
    r.Field("actionButton2", &PauseWindow::actionButton2);
    r.Field("closeButton", &PauseWindow::closeButton);
    r.Field("actionButton4", &PauseWindow::actionButton4);
    r.Field("restartButton", &PauseWindow::restartButton);
    r.Field("energyCostLabel", &PauseWindow::energyCostLabel);
    // These two are registered as injected fields, unlike the plain ones around them. The restart
    // path needs both: energy for the check and signals for firing.
    Zorva::Kits::InjectField(r, "signals", &PauseWindow::signals);
    Zorva::Kits::InjectField(r, "energy", &PauseWindow::energy);
    r.Field("levelId", &PauseWindow::levelId);
    r.Field("levelName", &PauseWindow::levelName);
    r.Field("energyCost", &PauseWindow::energyCost);
    r.Field("levelContext", &PauseWindow::levelContext);
    r.Method("get_Id", &PauseWindow::get_Id);
    r.Method("add_ExitRequested", &PauseWindow::add_ExitRequested);
    r.Method("remove_ExitRequested", &PauseWindow::remove_ExitRequested);
    r.Method("add_Window35Opened", &PauseWindow::add_Window35Opened);
    r.Method("remove_Window35Opened", &PauseWindow::remove_Window35Opened);
    r.Method("SetLevelInfo", &PauseWindow::SetLevelInfo);
    r.Method("OnSoundToggled", &PauseWindow::OnSoundToggled);
    r.Method("OnMusicToggled", &PauseWindow::OnMusicToggled);
    r.Method("RequestClose", &PauseWindow::RequestClose);
    r.Method("OpenWindow35", &PauseWindow::OpenWindow35);
    r.Method("Exit", &PauseWindow::Exit);
    r.Method("OnRestartClicked", &PauseWindow::OnRestartClicked);
    r.Method("OnRestartConfirmed", &PauseWindow::OnRestartConfirmed);
}

// The constructor is registered with its registry parameter. OnWindowRegistered is left out, since
// it is reached through the constructor's lambda and not by name.
TARVIK_REGISTER(Game::PauseController, Game::kGameImage, "Game", "PauseController")
{
    using Game::PauseController;
    r.Constructor<Game::KeyedObjectMap*>();
    r.Field("Closed", &PauseController::Closed);
    r.Field("registry", &PauseController::registry);
    r.Field("pauseWindow", &PauseController::pauseWindow);
    r.Method("ShowPause", &PauseController::ShowPause);
    r.Method("ClosePause", &PauseController::ClosePause);
    r.Method("SetLevelInfo", &PauseController::SetLevelInfo);
}
