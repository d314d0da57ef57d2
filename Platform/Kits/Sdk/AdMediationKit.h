#pragma once
// The ad-mediation SDK's rewarded videos as the game sees them. Here no network serves videos: none is ever
// available unless a host or test says so. What a show ends with (a reward for a placement, or a failure)
// is set by the host or test too, and the SDK's callbacks come from a thread of its own, as the real SDK's
// do. Every call of the game is recorded (SdkCallLog).

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

namespace Zorva::Kits
{
class AdMediationKit final : public Tarvik::Object
{
    TARVIK_CLASS(AdMediationKit, Tarvik::Object)

public:
    static constexpr const char* kRewardedVideoUnit = "REWARDED_VIDEO";

    // The game's calls.
    static void SetUserId(Tarvik::String* userId);
    static void Init(Tarvik::String* appKey, Tarvik::Array<Tarvik::String*>* adUnits);
    // Empty: no advertiser identifier here.
    static Tarvik::String* GetAdvertiserId();
    static void SetAdaptersDebug(bool enabled);
    static void ValidateIntegration();
    static void OnApplicationPause(bool paused);
    static bool IsRewardedVideoAvailable();
    // With a video available: opened, started, then the outcome set (a reward or a failure), ended and
    // closed, from the SDK's thread. Without one: a failure.
    static void ShowRewardedVideo();

    // The SDK's events.
    static void add_RewardedVideoOpened(Tarvik::Action<>* h) { Tarvik::AddHandler(s_Opened, h); }
    static void remove_RewardedVideoOpened(Tarvik::Action<>* h) { Tarvik::RemoveHandler(s_Opened, h); }
    static void add_RewardedVideoClosed(Tarvik::Action<>* h) { Tarvik::AddHandler(s_Closed, h); }
    static void remove_RewardedVideoClosed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(s_Closed, h); }
    static void add_RewardedVideoStarted(Tarvik::Action<>* h) { Tarvik::AddHandler(s_Started, h); }
    static void remove_RewardedVideoStarted(Tarvik::Action<>* h) { Tarvik::RemoveHandler(s_Started, h); }
    static void add_RewardedVideoEnded(Tarvik::Action<>* h) { Tarvik::AddHandler(s_Ended, h); }
    static void remove_RewardedVideoEnded(Tarvik::Action<>* h) { Tarvik::RemoveHandler(s_Ended, h); }
    // The placement's description.
    static void add_Rewarded(Tarvik::Action<Tarvik::String*>* h) { Tarvik::AddHandler(s_Rewarded, h); }
    static void remove_Rewarded(Tarvik::Action<Tarvik::String*>* h) { Tarvik::RemoveHandler(s_Rewarded, h); }
    // The error's description.
    static void add_ShowFailed(Tarvik::Action<Tarvik::String*>* h) { Tarvik::AddHandler(s_ShowFailed, h); }
    static void remove_ShowFailed(Tarvik::Action<Tarvik::String*>* h) { Tarvik::RemoveHandler(s_ShowFailed, h); }
    static void add_AvailabilityChanged(Tarvik::Action<bool>* h) { Tarvik::AddHandler(s_Availability, h); }
    static void remove_AvailabilityChanged(Tarvik::Action<bool>* h) { Tarvik::RemoveHandler(s_Availability, h); }

    // What a host or test sets: whether a video is available (told through AvailabilityChanged from the
    // SDK's thread), and what the next shows end with: a reward for the placement, or (placement null) a
    // failure with the error text.
    static void SetAvailable(bool available);
    static void SetShowOutcome(Tarvik::String* placement, Tarvik::String* error);
    // A reward or a failure reported on the SDK's thread, as after a show.
    static void ReportReward(Tarvik::String* placement);
    static void ReportShowFailed(Tarvik::String* error);
    // Waits until every callback begun so far has been raised.
    static void WaitForCallbacks();
    // No video, no outcome set, no handlers, no callbacks waiting.
    static void Reset();

private:
    static Tarvik::Action<>* s_Opened;
    static Tarvik::Action<>* s_Closed;
    static Tarvik::Action<>* s_Started;
    static Tarvik::Action<>* s_Ended;
    static Tarvik::Action<Tarvik::String*>* s_Rewarded;
    static Tarvik::Action<Tarvik::String*>* s_ShowFailed;
    static Tarvik::Action<bool>* s_Availability;
};
} // namespace Zorva::Kits
