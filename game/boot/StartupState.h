#pragma once
// The first state of the game flow: loads the start-up scene and, behind it, the menu scene (held back from
// activation), shows the loading popup, waits for the one-time consent and brings the current chapter's
// content up to date. A chapter whose content cannot be had is checked twice, then the flow falls back one
// chapter; at chapter 0 the highest chapter comes back and the player may retry or quit. The menu scene
// becomes the active one only when the state finishes.

#include "game/boot/GameFlow.h"
#include "game/boot/content/ContentUpdateResult.h"

#include "Tarvik/Task.h"

#include <cstdint>

namespace ZorvaEngine
{
class AsyncOperation;
}

namespace Game
{
class ContentUpdater;
class LockCounter;
class PlayerProfile;
class PopupService;
class RewardedAdService;

class StartupState final : public GameState
{
    TARVIK_CLASS(StartupState, GameState)

public:
    static constexpr int32_t kLoadingPopup = 1;
    static constexpr int32_t kStoreWaitMs = 500;
    static constexpr int32_t kMenuPollMs = 10;
    static constexpr const char* kName = "Startup";
    static constexpr const char* kStoreUrl = "https://apps.zorva.game/store";

    StartupState() : GameState(kStartup) {}

    void Construct(PopupService* popupService, ContentUpdater* updater, PlayerProfile* playerProfile);

    Tarvik::String* Name() override { return Tarvik::String::New(kName); }
    void Enter(Tarvik::Object* payload) override;
    void Run(StateTransition* action) override { transition = action; }

    void OnSceneLoaded();
    Tarvik::Async<> RunAsync();
    LockCounter* WaitForConsent();
    void OnConsentGiven();
    Tarvik::Async<> CheckContentAsync();
    void ShowNoConnection();
    void Retry();
    void Quit();
    void OpenStoreAndFinish();
    Tarvik::Async<> ContinueAfterPopup();
    void ContinueAfterPopupAction();
    void Finish();

    StateTransition* transition = nullptr;
    PlayerProfile* profile = nullptr;
    PopupService* popups = nullptr;
    ZorvaEngine::AsyncOperation* menuLoad = nullptr;
    ContentUpdater* contentService = nullptr;
    // The consent window (34) while the start-up waits for it.
    Tarvik::Object* consentWindow = nullptr;
    LockCounter* consentGate = nullptr;
    // Started when the start-up finishes, once per run; skipped when absent.
    RewardedAdService* rewardedAds = nullptr;
    int32_t attempts = 0;

private:
    Tarvik::Action<>* m_ConsentHandler = nullptr;
};
} // namespace Game
