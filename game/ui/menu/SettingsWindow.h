#pragma once
// Window 22, the settings reached from the home screen: the sound and music switches (persistent through the
// audio manager's mute flags), the application version, the debug panel, the support page, sharing the
// game and, on the hidden fourth button, the consent window. It is shown with a SettingsArgs built from the
// audio manager's state.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"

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
class Text;
class Toggle;
} // namespace UI
} // namespace ZorvaEngine

namespace Game
{
class PlayerProfile;
class SettingsArgs;

class SettingsWindow final : public WindowBase
{
    TARVIK_CLASS(SettingsWindow, WindowBase)

public:
    static constexpr int32_t kId = 22;
    static constexpr int32_t kDebugPanelId = 30;
    static constexpr int32_t kConsentId = 34;
    static constexpr const char* kSupportAddress = "https://support.zorva.example/contact?player=";
    static constexpr const char* kVersionPrefix = "Version ";
    static constexpr const char* kShareTitleKey = "settings.share.title";
    static constexpr const char* kShareTextKey = "settings.share.text";
    static constexpr const char* kShareSuffix = " https://zorva.example/play";

    SettingsWindow() = default;

    int32_t get_Id() override { return kId; }

    // The arguments of a show from the audio manager's mute flags.
    static SettingsArgs* CurrentArgs();
    // Report, then mute or unmute the group (0 sounds, 1 music); the mute flag is stored and saved.
    static void OnSoundToggled(bool on);
    static void OnMusicToggled(bool on);

    void OpenWindow30();
    void OpenSupportPage();
    void ShareGame();
    void OpenConsent();
    void Close() { Hide(); }

    ZorvaEngine::UI::Toggle* soundToggle = nullptr;
    ZorvaEngine::UI::Toggle* musicToggle = nullptr;
    ZorvaEngine::UI::Button* actionButton1 = nullptr;
    ZorvaEngine::UI::Button* actionButton2 = nullptr;
    ZorvaEngine::UI::Button* actionButton3 = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    ZorvaEngine::UI::Button* actionButton4 = nullptr;
    ZorvaEngine::UI::Text* versionText = nullptr;
    PlayerProfile* profile = nullptr;

protected:
    // A null argument is a null reference, another record an invalid cast, before any listener is added.
    void OnBeforeShow(Tarvik::Object* args) override;
    void OnHiding() override;

private:
    void Listen(bool on);
    void SoundToggled(bool on) { OnSoundToggled(on); }
    void MusicToggled(bool on) { OnMusicToggled(on); }

    bool m_Listening = false;
    ZorvaEngine::Events::EventCallbackOf<bool>* m_SoundCall = nullptr;
    ZorvaEngine::Events::EventCallbackOf<bool>* m_MusicCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_Calls[5] = {};
};
} // namespace Game
