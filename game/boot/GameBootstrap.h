#pragma once
// The script component that starts the game: its start message sets the frame rate and crash-log size, caps
// the resolution so the effective density stays at 300 dots per inch, opens the client state's play session
// and starts the game's services and the game flow in a fixed order. Afterwards the session follows the
// application's focus (with the social SDK told of each return and two focus signals fired), and the first
// change of the game flow's state removes the splash and sets up the tweening kit.

#include "game/board/ui/ReviewPrompt.h"
#include "game/boot/AttributionCallbackReceiver.h"
#include "game/boot/GameFlow.h"
#include "game/boot/profile/ErrorLogReplay.h"
#include "game/meta/AttributionSdk.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/SocialSdk.h"
#include "game/ui/menu/ReminderSetup.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>
#include <optional>

namespace Game
{
class GameBootstrap final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(GameBootstrap, ZorvaEngine::MonoBehaviour)

public:
    static constexpr int32_t kTweenCapacity = 1000;
    static constexpr int32_t kSequenceCapacity = 200;

    static constexpr int32_t kTargetFrameRate = 60;
    static constexpr uint32_t kCrashLogLines = 30;

    GameBootstrap() = default;

    // The start message; runs once. The scene context gives the fields their services on its awakening,
    // so they are all set when the engine's start phase runs it.
    void Initialize();
    void Start() { Initialize(); }

    // Lowers the resolution when the screen is denser than dpiThreshold; always from the size first read.
    static void CapResolution();
    static float get_OriginalWidth();
    static float get_OriginalHeight();
    // A new run: the next read captures the screen size again.
    static void ForgetOriginalSize();

    void BeginSession();
    void EndSession();
    void OnApplicationFocus(bool hasFocus);
    // Subscribes OnFirstStateChange to the game flow's StateChanged.
    void ListenForFirstStateChange();
    void OnFirstStateChange();
    // Logs the name of the state the flow has just entered.
    void LogStateChange();

    GameFlow* gameFlow = nullptr;
    LevelProgressStore* levelProgress = nullptr;
    PlayerProfile* profile = nullptr;
    ErrorLogReplay* errorLogReplay = nullptr;
    SocialSdk* socialSdk = nullptr;
    AttributionSdk* attributionSdk = nullptr;
    ReminderSetup* reminderSetup = nullptr;
    ReviewPrompt* reviewPrompt = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    ZorvaEngine::GameObject* splash = nullptr;
    AttributionCallbackReceiver* attributionListener = nullptr;
    bool sessionActive = false;

    static int32_t dpiThreshold;

private:
    Tarvik::Action<>* m_FirstStateChange = nullptr;
    Tarvik::Action<>* m_StateChangeLog = nullptr;

    static std::optional<float> s_OriginalWidth;
    static std::optional<float> s_OriginalHeight;
};
} // namespace Game
