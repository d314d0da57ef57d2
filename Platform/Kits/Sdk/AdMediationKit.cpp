/*
 * Plays the part of a rewarded-video SDK by raising its events from short-lived threads. A host
 * sets availability and outcome in one shared AdState, ShowRewardedVideo reads them, and
 * OnSdkThread runs the resulting handlers while counting unfinished work in pending.
 * WaitForCallbacks sleeps until that count is zero, and Reset relies on it before clearing
 * anything. Each OnSdkThread call gets its own thread, so events keep their order within one call
 * but not between separate calls.
 */
#include "Platform/Kits/Sdk/AdMediationKit.h"

#include "Platform/Kits/Sdk/SdkCallLog.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Registration.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Zorva::Kits
{
Tarvik::Action<>* AdMediationKit::s_Opened = nullptr;
Tarvik::Action<>* AdMediationKit::s_Closed = nullptr;
Tarvik::Action<>* AdMediationKit::s_Started = nullptr;
Tarvik::Action<>* AdMediationKit::s_Ended = nullptr;
Tarvik::Action<Tarvik::String*>* AdMediationKit::s_Rewarded = nullptr;
Tarvik::Action<Tarvik::String*>* AdMediationKit::s_ShowFailed = nullptr;
Tarvik::Action<bool>* AdMediationKit::s_Availability = nullptr;

namespace
{
constexpr const char* kNoVideoError = "No rewarded video is available";

// Plain values only: the SDK's thread makes its own script objects once it is attached.
struct AdState
{
    // Guards pending, and is the mutex that idle waits with.
    std::mutex lock;
    std::condition_variable idle;
    // Callback threads begun but not yet finished; idle is signalled each time one ends.
    int pending = 0;
    std::atomic<bool> available{false};
    bool rewards = true;
    std::string placement = "DefaultRewardedVideo";
    // The text passed to the failure handlers, used by a show when rewards is false.
    std::string error;
};

AdState& State()
{
    static AdState s_State;
    return s_State;
}

// Handlers run on the SDK's thread; what they raise stays there.
template <class F> void Raise(F&& call)
{
    // An exception leaving a thread's function would end the process. Catching it around each
    // event also lets the later events of a show go out and lets OnSdkThread reach the decrement
    // of pending.
    try
    {
        call();
    }
    catch (...)
    {
    }
}

void Invoke(Tarvik::Action<>* handler)
{
    if (handler != nullptr)
        Raise([&] { handler->Invoke(); });
}

void Invoke(Tarvik::Action<Tarvik::String*>* handler, const std::string& text)
{
    // The script string is made here, on the thread that has been attached, from the plain text
    // carried over to it.
    if (handler != nullptr)
        Raise([&] { handler->Invoke(Tarvik::String::New(text)); });
}

// Runs the callbacks on a thread of the SDK's own.
template <class F> void OnSdkThread(F&& callbacks)
{
    AdState& state = State();
    {
        // Counted before the thread starts, so a WaitForCallbacks right after this call cannot see
        // zero and return too early.
        std::lock_guard<std::mutex> guard(state.lock);
        ++state.pending;
    }
    std::thread(
        [callbacks = std::forward<F>(callbacks)]
        {
            // Must come before the callbacks, which create script strings and run script handlers
            // on this new thread.
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            callbacks();
            AdState& own = State();
            // Changing the count under the lock keeps a waiter from missing the signal between
            // testing pending and going to sleep.
            std::lock_guard<std::mutex> guard(own.lock);
            --own.pending;
            own.idle.notify_all();
        })
        .detach();
}
} // namespace

void AdMediationKit::SetUserId(Tarvik::String*)
{
    SdkCallLog::Record("Ads.SetUserId");
}

void AdMediationKit::Init(Tarvik::String*, Tarvik::Array<Tarvik::String*>*)
{
    SdkCallLog::Record("Ads.Init");
}

Tarvik::String* AdMediationKit::GetAdvertiserId()
{
    SdkCallLog::Record("Ads.GetAdvertiserId");
    return Tarvik::String::Empty();
}

void AdMediationKit::SetAdaptersDebug(bool)
{
    SdkCallLog::Record("Ads.SetAdaptersDebug");
}

void AdMediationKit::ValidateIntegration()
{
    SdkCallLog::Record("Ads.ValidateIntegration");
}

void AdMediationKit::OnApplicationPause(bool paused)
{
    SdkCallLog::Record(paused ? "Ads.OnApplicationPause(True)" : "Ads.OnApplicationPause(False)");
}

bool AdMediationKit::IsRewardedVideoAvailable()
{
    return State().available.load();
}

void AdMediationKit::ShowRewardedVideo()
{
    SdkCallLog::Record("Ads.ShowRewardedVideo");
    AdState& state = State();
    if (!state.available.load())
    {
        // Only the failure event is raised on this path, without opened or closed, and it still
        // arrives from the SDK's thread.
        ReportShowFailed(Tarvik::String::New(kNoVideoError));
        return;
    }
    // The outcome is copied now, so a SetShowOutcome made while the show is running affects only
    // later shows.
    const bool rewards = state.rewards;
    const std::string text = rewards ? state.placement : state.error;
    OnSdkThread(
        [rewards, text]
        {
            // The handler fields are read when the thread gets here, so a handler added after
            // ShowRewardedVideo returned may still be called.
            Invoke(s_Opened);
            Invoke(s_Started);
            Invoke(rewards ? s_Rewarded : s_ShowFailed, text);
            Invoke(s_Ended);
            Invoke(s_Closed);
        });
}

void AdMediationKit::SetAvailable(bool available)
{
    // Stored before the thread starts, so a handler that asks IsRewardedVideoAvailable does not
    // see the value from before this call.
    State().available.store(available);
    OnSdkThread(
        [available]
        {
            if (Tarvik::Action<bool>* handler = s_Availability)
                Raise([&] { handler->Invoke(available); });
        });
}

void AdMediationKit::SetShowOutcome(Tarvik::String* placement, Tarvik::String* error)
{
    AdState& state = State();
    // The placement alone picks the outcome: (null, "no fill") makes shows fail with "no fill",
    // while ("Shop", "no fill") rewards "Shop" and leaves the error unused.
    state.rewards = placement != nullptr;
    state.placement = placement != nullptr ? placement->ToUtf8() : std::string();
    state.error = error != nullptr ? error->ToUtf8() : std::string();
}

void AdMediationKit::ReportReward(Tarvik::String* placement)
{
    // Converted on the caller's thread, so the callback holds plain text and no script object;
    // null becomes empty text.
    const std::string text = placement != nullptr ? placement->ToUtf8() : std::string();
    OnSdkThread([text] { Invoke(s_Rewarded, text); });
}

void AdMediationKit::ReportShowFailed(Tarvik::String* error)
{
    const std::string text = error != nullptr ? error->ToUtf8() : std::string();
    OnSdkThread([text] { Invoke(s_ShowFailed, text); });
}

void AdMediationKit::WaitForCallbacks()
{
    AdState& state = State();
    std::unique_lock<std::mutex> guard(state.lock);
    // Must not be called from a handler: that handler's own thread is still counted in pending, so
    // the wait would never end.
    state.idle.wait(guard, [&] { return state.pending == 0; });
}

void AdMediationKit::Reset()
{
    // Comes first because running callbacks still read the handler fields; clearing those earlier
    // would drop events already under way.
    WaitForCallbacks();
    AdState& state = State();
    state.available.store(false);
    state.rewards = true;
    state.placement = "DefaultRewardedVideo";
    state.error.clear();
    s_Opened = s_Closed = s_Started = s_Ended = nullptr;
    s_Rewarded = s_ShowFailed = nullptr;
    s_Availability = nullptr;
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::AdMediationKit, Zorva::Kits::kImage, "Zorva.Kits.Sdk", "AdMediationKit")
{
    using Zorva::Kits::AdMediationKit;
    r.Method("SetUserId", &AdMediationKit::SetUserId);
    r.Method("Init", &AdMediationKit::Init);
    r.Method("GetAdvertiserId", &AdMediationKit::GetAdvertiserId);
    r.Method("SetAdaptersDebug", &AdMediationKit::SetAdaptersDebug);
    r.Method("ValidateIntegration", &AdMediationKit::ValidateIntegration);
    r.Method("OnApplicationPause", &AdMediationKit::OnApplicationPause);
    r.Method("IsRewardedVideoAvailable", &AdMediationKit::IsRewardedVideoAvailable);
    r.Method("ShowRewardedVideo", &AdMediationKit::ShowRewardedVideo);
    r.Method("SetAvailable", &AdMediationKit::SetAvailable);
    r.Method("SetShowOutcome", &AdMediationKit::SetShowOutcome);
    r.Method("ReportReward", &AdMediationKit::ReportReward);
    r.Method("ReportShowFailed", &AdMediationKit::ReportShowFailed);
}
