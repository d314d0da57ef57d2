#pragma once
// Rewarded videos of the ad-mediation SDK for the game's popups: whether a placement kind may be offered
// now (only kind 0 is ever offered: after a number of offer tests, then a number of shows per day), the show
// itself, and two events telling the popup whether the video ended with a reward or failed. The counters
// live as JSON in the player preferences and are written by Show. The SDK may call back from its own
// threads; both events are raised through the synchronisation context captured when the service was made
// (the main thread's).

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Tarvik
{
class SynchronizationContext;
}

namespace Game
{
class PlayerProfile;
class RewardedAdCaps;

class RewardedAdState final : public Tarvik::Object
{
    TARVIK_CLASS(RewardedAdState, Tarvik::Object)

public:
    RewardedAdState() : showsByKind(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()) {}

    // Offers of kind 0 tested while a video was available; never reset.
    int32_t offerChecks = 0;
    // The last daily reset, or the creation.
    Tarvik::DateTime dayStamp{};
    // Shows per placement kind since the last daily reset.
    Tarvik::Dictionary<int32_t, int32_t>* showsByKind = nullptr;
};

class RewardedAdService final : public Tarvik::Object
{
    TARVIK_CLASS(RewardedAdService, Tarvik::Object)

public:
    static constexpr const char* kStateKey = "rewarded_ads.state";
    static constexpr const char* kApplicationKey = "zorva-sample-app";

    // Subscribes to the SDK's events and captures the current synchronisation context.
    void Construct(PlayerProfile* playerProfile);

    // Starts the SDK with the player's id. Once, by the loading flow.
    void Init();
    bool CanShow(int32_t kind);
    int32_t GetShowCount(int32_t kind);
    void Show(int32_t kind);
    // Not paused, then paused.
    void PulsePause();

    void add_Rewarded(Tarvik::Action<>* h) { Tarvik::AddHandler(Rewarded, h); }
    void remove_Rewarded(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Rewarded, h); }
    void add_ShowFailed(Tarvik::Action<>* h) { Tarvik::AddHandler(ShowFailed, h); }
    void remove_ShowFailed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ShowFailed, h); }

    // Loaded on first use: the stored JSON, or a new state when there is none. A stored state that cannot be
    // read is logged once and replaced by a new one, which the next Show writes.
    RewardedAdState* GetState();
    // The caps of the global economy, loaded on first use.
    RewardedAdCaps* GetCaps();

    // The SDK's events; the reward and the failure may come on another thread.
    void OnVideoOpened();
    void OnVideoClosed();
    void OnVideoStarted();
    void OnVideoEnded();
    void OnRewarded(Tarvik::String* placement);
    void OnShowFailed(Tarvik::String* error);
    void OnAvailabilityChanged(bool available);
    void RaiseRewarded(Tarvik::Object* state);
    void RaiseShowFailed(Tarvik::Object* state);

    RewardedAdState* state = nullptr;
    Tarvik::SynchronizationContext* context = nullptr;
    Tarvik::Action<>* Rewarded = nullptr;
    Tarvik::Action<>* ShowFailed = nullptr;
    PlayerProfile* profile = nullptr;
    RewardedAdCaps* caps = nullptr;

private:
    int32_t GetLimit(int32_t kind);
};
} // namespace Game
