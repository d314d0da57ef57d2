#pragma once
// The script component that starts the game, as far as it stands today: the resolution cap that keeps the
// effective density at 300 dots per inch, the play session of the client state opened and closed with the
// application's focus (with the social SDK told of each return and two focus signals fired), and the
// first change of the game flow's state, which removes the splash and sets up the tweening kit.

#include "game/boot/GameFlow.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/SocialSdk.h"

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

    GameBootstrap() = default;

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

    GameFlow* gameFlow = nullptr;
    PlayerProfile* profile = nullptr;
    SocialSdk* socialSdk = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    ZorvaEngine::Object* splash = nullptr;
    bool sessionActive = false;

    static int32_t dpiThreshold;

private:
    Tarvik::Action<>* m_FirstStateChange = nullptr;

    static std::optional<float> s_OriginalWidth;
    static std::optional<float> s_OriginalHeight;
};
} // namespace Game
