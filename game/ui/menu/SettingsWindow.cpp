/*
 * Shows the audio switches, the version and the action buttons, and turns their events into calls
 * on the audio manager, the registry and the platform. CurrentArgs takes a snapshot of the mute
 * flags, OnBeforeShow puts it into the toggles and then attaches the listeners, and OnHiding takes
 * them off again. Listen does both with the same callback objects, guarded by m_Listening. A
 * toggle change runs through a private member to the static OnSoundToggled or OnMusicToggled,
 * which report it and then set the mute flag.
 */
#include "game/ui/menu/SettingsWindow.h"

#include "game/boot/backend/ClientState.h"
#include "game/boot/content/NativeWrappers.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/windows/SettingsArgs.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::Events::EventCallbackOf;
using ZorvaEngine::UI::Button;
using ZorvaEngine::UI::Toggle;

SettingsArgs* SettingsWindow::CurrentArgs()
{
    auto* args = Tarvik::New<SettingsArgs>();
    // The manager answers muted while the switch shows on, so both flags are inverted here and
    // back again in the toggle handlers. Changing one side alone would show a switch reversed at
    // the next opening.
    args->SetSoundOn(!GameAudioManager::get_IsSoundMuted());
    args->SetMusicOn(!GameAudioManager::get_IsMusicMuted());
    return args;
}

void SettingsWindow::OnSoundToggled(bool on)
{
    ClientState::get_Instance()->ReportSoundToggled(on);
    GameAudioManager::SetMuted(GameAudioManager::kSounds, !on);
}

void SettingsWindow::OnMusicToggled(bool on)
{
    ClientState::get_Instance()->ReportMusicToggled(on);
    GameAudioManager::SetMuted(GameAudioManager::kMusic, !on);
}

void SettingsWindow::OnBeforeShow(Tarvik::Object* args)
{
    Tarvik::Ref<SettingsArgs> settings(Tarvik::Cast<SettingsArgs>(args));
    // Set before the window's own listeners are attached: showing does not touch the audio.
    Tarvik::Ref<Toggle>(soundToggle)->set_isOn(settings->SoundOn);
    Tarvik::Ref<Toggle>(musicToggle)->set_isOn(settings->MusicOn);
    // Paired with the call in OnHiding: m_Listening matches the controls only while each attach is
    // followed by its detach.
    Listen(true);
    Tarvik::Ref<ZorvaEngine::UI::Text>(versionText)
        ->set_text(
            Tarvik::String::Concat(Tarvik::String::New(kVersionPrefix), ZorvaEngine::Application::get_version()));
    // The button is hidden but is still wired in Listen, so its field has to be assigned like
    // those of the visible buttons.
    Tarvik::Ref<Button>(actionButton4)->get_gameObject()->SetActive(false);
}

void SettingsWindow::OnHiding()
{
    Listen(false);
}

// Once per shown period, however often the window is shown: a second show does not double every change.
void SettingsWindow::Listen(bool on)
{
    if (m_Listening == on)
        return;
    // The sound callback stands for the whole set: all seven are made together on the first call
    // and kept, so that RemoveListener is given the same objects that AddListener got.
    if (m_SoundCall == nullptr)
    {
        m_SoundCall = EventCallbackOf<bool>::Create<EventCallbackOf<bool>>(this, &SettingsWindow::SoundToggled);
        m_MusicCall = EventCallbackOf<bool>::Create<EventCallbackOf<bool>>(this, &SettingsWindow::MusicToggled);
        // The debug panel on a visible button; the consent window, also asked for at start-up, on the hidden one.
        m_Calls[0] = EventCallback::Create<EventCallback>(this, &SettingsWindow::OpenWindow30);
        m_Calls[1] = EventCallback::Create<EventCallback>(this, &SettingsWindow::OpenSupportPage);
        m_Calls[2] = EventCallback::Create<EventCallback>(this, &SettingsWindow::ShareGame);
        m_Calls[3] = EventCallback::Create<EventCallback>(this, &SettingsWindow::OpenConsent);
        m_Calls[4] = EventCallback::Create<EventCallback>(this, &SettingsWindow::Close);
    }
    m_Listening = on;
    for (auto [toggle, call] : {std::make_pair(soundToggle, m_SoundCall), std::make_pair(musicToggle, m_MusicCall)})
    {
        auto* event = Tarvik::Ref<Toggle>(toggle)->onValueChanged;
        if (on)
            Tarvik::Ref(event)->AddListener(call);
        else
            Tarvik::Ref(event)->RemoveListener(call);
    }
    // The order matches that of the calls below, so a new button needs an entry in both arrays and
    // a higher loop bound. The background stays last because index 5 is the one that may be null,
    // as when the background is not a Button.
    Button* buttons[] = {actionButton1, actionButton2, actionButton3,
                         actionButton4, closeButton,   Tarvik::As<Button>(background)};
    // Close appears twice, for the close button and for a tap on the background.
    EventCallback* calls[] = {m_Calls[0], m_Calls[1], m_Calls[2], m_Calls[3], m_Calls[4], m_Calls[4]};
    for (int i = 0; i < 6; ++i)
    {
        // A window without a background button closes by its close button only.
        if (i == 5 && buttons[i] == nullptr)
            continue;
        auto* click = Tarvik::Ref<Button>(buttons[i])->get_onClick();
        if (on)
            click->AddListener(calls[i]);
        else
            click->RemoveListener(calls[i]);
    }
}

void SettingsWindow::OpenWindow30()
{
    // This window goes first, and then the registry is asked for the panel by its id. OpenConsent
    // keeps the same order, while the support page and sharing leave the settings open.
    Hide();
    Tarvik::Ref<KeyedObjectMap>(registry)->Show(kDebugPanelId);
}

void SettingsWindow::OpenSupportPage()
{
    // The profile is resolved when the button is pressed, not when the window is shown. Its user
    // id completes the address, which ends in an open query parameter.
    Tarvik::String* id = Tarvik::Ref<PlayerProfile>(ResolveOnce(profile))->get_UserId();
    ZorvaEngine::Application::OpenURL(Tarvik::String::Concat(Tarvik::String::New(kSupportAddress), id));
}

void SettingsWindow::ShareGame()
{
    auto* share = Tarvik::New<NativeShare>();
    share->SetTitle(Zorva::Kits::LocalizationTable::Text(kShareTitleKey));
    // The suffix begins with a space, so the localised text needs none at its end to stay apart
    // from the address.
    share->SetText(
        Tarvik::String::Concat(Zorva::Kits::LocalizationTable::Text(kShareTextKey), Tarvik::String::New(kShareSuffix)));
    share->Share();
}

void SettingsWindow::OpenConsent()
{
    Hide();
    Tarvik::Ref<KeyedObjectMap>(registry)->Show(kConsentId);
}
} // namespace Game

TARVIK_REGISTER(Game::SettingsWindow, Game::kGameImage, "Game", "SettingsWindow")
{
    using Game::SettingsWindow;
    r.Field("soundToggle", &SettingsWindow::soundToggle);
    r.Field("musicToggle", &SettingsWindow::musicToggle);
    r.Field("actionButton1", &SettingsWindow::actionButton1);
    r.Field("actionButton2", &SettingsWindow::actionButton2);
    r.Field("actionButton3", &SettingsWindow::actionButton3);
    r.Field("closeButton", &SettingsWindow::closeButton);
    r.Field("actionButton4", &SettingsWindow::actionButton4);
    r.Field("versionText", &SettingsWindow::versionText);
    Zorva::Kits::InjectField(r, "profile", &SettingsWindow::profile);
    r.Method("get_Id", &SettingsWindow::get_Id);
    r.Method("CurrentArgs", &SettingsWindow::CurrentArgs);
    r.Method("OnSoundToggled", &SettingsWindow::OnSoundToggled);
    r.Method("OnMusicToggled", &SettingsWindow::OnMusicToggled);
    r.Method("OpenWindow30", &SettingsWindow::OpenWindow30);
    r.Method("OpenSupportPage", &SettingsWindow::OpenSupportPage);
    r.Method("ShareGame", &SettingsWindow::ShareGame);
    r.Method("OpenConsent", &SettingsWindow::OpenConsent);
    r.Method("Close", &SettingsWindow::Close);
}
