/*
 * Offers rewarded videos within a daily cap and passes the ad kit's outcome on to listeners.
 * Construct subscribes to the kit and Init starts it. A caller asks CanShow and then calls Show,
 * which counts the show, stores the state and opens the video without asking again. The counts
 * live in one state object, loaded from the preferences on first use and written back only by
 * Show. Reward and failure are posted to the context taken in Construct; the other kit events
 * raise nothing for listeners.
 */
#include "game/meta/services/RewardedAdService.h"

#include "game/board/config/Economy.h"
#include "game/boot/ServerTime.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/Kits/Sdk/AdMediationKit.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

#include <string>

namespace Game
{
namespace
{
using Ads = Zorva::Kits::AdMediationKit;

void LogAd(const std::string& text)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New("Rewarded video: " + text));
}

std::string TextOf(Tarvik::String* text)
{
    return text != nullptr ? text->ToUtf8() : std::string();
}
} // namespace

void RewardedAdService::Construct(PlayerProfile* playerProfile)
{
    profile = playerProfile;
    Ads::add_RewardedVideoOpened(Tarvik::Action<>::Create(this, &RewardedAdService::OnVideoOpened));
    Ads::add_RewardedVideoClosed(Tarvik::Action<>::Create(this, &RewardedAdService::OnVideoClosed));
    Ads::add_RewardedVideoStarted(Tarvik::Action<>::Create(this, &RewardedAdService::OnVideoStarted));
    Ads::add_RewardedVideoEnded(Tarvik::Action<>::Create(this, &RewardedAdService::OnVideoEnded));
    Ads::add_Rewarded(Tarvik::Action<Tarvik::String*>::Create(this, &RewardedAdService::OnRewarded));
    Ads::add_ShowFailed(Tarvik::Action<Tarvik::String*>::Create(this, &RewardedAdService::OnShowFailed));
    Ads::add_AvailabilityChanged(Tarvik::Action<bool>::Create(this, &RewardedAdService::OnAvailabilityChanged));
    // Listeners of Rewarded and ShowFailed are called through this context, so Construct must run
    // on the thread meant to hear them.
    context = Tarvik::SynchronizationContext::get_Current();
}

void RewardedAdService::Init()
{
    // The user id, like the subscriptions made in Construct, is in place before the kit starts.
    Ads::SetUserId(Tarvik::Ref<PlayerProfile>(profile)->get_UserId());
    auto* units = Tarvik::Array<Tarvik::String*>::New(1);
    (*units)[0] = Tarvik::String::New(Ads::kRewardedVideoUnit);
    Ads::Init(Tarvik::String::New(kApplicationKey), units);
    LogAd("advertiser id " + TextOf(Ads::GetAdvertiserId()));
    Ads::SetAdaptersDebug(true);
    Ads::ValidateIntegration();
}

RewardedAdState* RewardedAdService::GetState()
{
    if (state != nullptr)
        return state;
    Tarvik::String* text = ZorvaEngine::PlayerPrefs::GetString(Tarvik::String::New(kStateKey), Tarvik::String::Empty());
    if (text != nullptr && text->Length() > 0)
    {
        try
        {
            state = Zorva::Kits::JsonConvert::DeserializeObject<RewardedAdState>(text);
        }
        catch (const Tarvik::ThrownException& e)
        {
            // A damaged entry must not stop every later offer: it is replaced, and written at the next show.
            ZorvaEngine::Debug::LogError(Tarvik::String::New(
                "The stored rewarded-video state cannot be read and is replaced: " + e.Get()->GetMessage()->ToUtf8()));
            state = nullptr;
        }
    }
    // An empty preference, a failed read and a text without the table of counts all end here with
    // a fresh state stamped now. The table is required because CanShow, GetShowCount and Show use
    // it unchecked.
    if (state == nullptr || state->showsByKind == nullptr)
    {
        state = Tarvik::New<RewardedAdState>();
        state->dayStamp = GameTime::Now();
    }
    return state;
}

RewardedAdCaps* RewardedAdService::GetCaps()
{
    if (caps == nullptr)
        caps = Tarvik::Ref<RewardedAdCaps>(Tarvik::Ref<GlobalEconomy>(ContentCache::LoadSharedKind5())->AdCaps)
                   .
                   operator->();
    return caps;
}

bool RewardedAdService::CanShow(int32_t kind)
{
    RewardedAdState* current = GetState();
    // Without server time the counts stay as they are. Dates are compared, not a span of 24 hours:
    // a stamp of 23:50 and a call at 00:10 the next day clear the counts. offerChecks runs on
    // across days.
    if (ServerTime::HasServerTime())
    {
        const Tarvik::DateTime now = GameTime::Now();
        if (current->dayStamp.Date().Ticks() != now.Date().Ticks())
        {
            current->showsByKind->Clear();
            current->dayStamp = now;
        }
    }
    // Asked before the limit, because GetLimit counts each call for kind 0: a moment without a
    // video uses up no offer check.
    if (!Ads::IsRewardedVideoAvailable())
        return false;
    const int32_t count = GetShowCount(kind);
    return count < GetLimit(kind);
}

// Not a plain getter: a call for kind 0 raises offerChecks, and offers are held back until that
// reaches the threshold. From a fresh state, with a threshold of 3 and a daily limit of 5, the
// first two calls answer 0 and the third answers 5. Other kinds get 0, so CanShow refuses them.
int32_t RewardedAdService::GetLimit(int32_t kind)
{
    if (kind != 0)
        return 0;
    RewardedAdState* current = GetState();
    current->offerChecks += 1;
    RewardedAdCaps* limits = GetCaps();
    return current->offerChecks < limits->Threshold ? 0 : limits->DailyLimit;
}

int32_t RewardedAdService::GetShowCount(int32_t kind)
{
    // Stays 0 for a kind with no entry, one not shown since the counts were last cleared.
    int32_t count = 0;
    GetState()->showsByKind->TryGetValue(kind, count);
    return count;
}

void RewardedAdService::Show(int32_t kind)
{
    RewardedAdState* current = GetState();
    // Counted before the video opens and not taken back in OnShowFailed, so a failed show uses up
    // one of the day's. The write below also carries offerChecks and the day stamp, which until
    // then change in memory only.
    current->showsByKind->Set(kind, GetShowCount(kind) + 1);
    ZorvaEngine::PlayerPrefs::SetString(Tarvik::String::New(kStateKey),
                                        Zorva::Kits::JsonConvert::SerializeObject(current));
    Ads::ShowRewardedVideo();
}

void RewardedAdService::PulsePause()
{
    Ads::OnApplicationPause(false);
    Ads::OnApplicationPause(true);
}

void RewardedAdService::OnVideoOpened()
{
    LogAd("opened");
}

void RewardedAdService::OnVideoClosed()
{
    // The application comes back from the video.
    PulsePause();
    LogAd("closed");
}

void RewardedAdService::OnVideoStarted()
{
    LogAd("started");
}

void RewardedAdService::OnVideoEnded()
{
    LogAd("ended");
}

void RewardedAdService::OnRewarded(Tarvik::String* placement)
{
    // Post queues the call and returns, so the log line can come before the listeners run. The
    // placement is only logged, as Rewarded carries no argument.
    Tarvik::Ref<Tarvik::SynchronizationContext>(context)->Post(
        Tarvik::SendOrPostCallbackBase::Create<Tarvik::SendOrPostCallback>(this, &RewardedAdService::RaiseRewarded),
        nullptr);
    LogAd("rewarded " + TextOf(placement));
}

void RewardedAdService::OnShowFailed(Tarvik::String* error)
{
    Tarvik::Ref<Tarvik::SynchronizationContext>(context)->Post(
        Tarvik::SendOrPostCallbackBase::Create<Tarvik::SendOrPostCallback>(this, &RewardedAdService::RaiseShowFailed),
        nullptr);
    LogAd("show failed " + TextOf(error));
}

// Nothing is remembered here, as CanShow asks the kit for the availability itself.
void RewardedAdService::OnAvailabilityChanged(bool available)
{
    LogAd(std::string("availability changed ") + (available ? "True" : "False"));
}

// The parameter is there for the posted callback's signature; OnRewarded passes null for it.
void RewardedAdService::RaiseRewarded(Tarvik::Object*)
{
    if (Tarvik::Action<>* handlers = Rewarded)
        handlers->Invoke();
}

void RewardedAdService::RaiseShowFailed(Tarvik::Object*)
{
    if (Tarvik::Action<>* handlers = ShowFailed)
        handlers->Invoke();
}
} // namespace Game

using namespace Game;

// Flagged serializable, as GetState and Show convert this type from and to JSON.
TARVIK_REGISTER(RewardedAdState, kGameImage, "Game", "RewardedAdState")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("offerChecks", &RewardedAdState::offerChecks);
    r.Field("dayStamp", &RewardedAdState::dayStamp);
    r.Field("showsByKind", &RewardedAdState::showsByKind);
}
TARVIK_REGISTER(RewardedAdService, kGameImage, "Game", "RewardedAdService")
{
    r.Method("Construct", &RewardedAdService::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("state", &RewardedAdService::state);
    r.Field("context", &RewardedAdService::context);
    r.Field("Rewarded", &RewardedAdService::Rewarded);
    r.Field("ShowFailed", &RewardedAdService::ShowFailed);
    r.Field("profile", &RewardedAdService::profile);
    r.Field("caps", &RewardedAdService::caps);
    r.Method("Init", &RewardedAdService::Init);
    r.Method("CanShow", &RewardedAdService::CanShow);
    r.Method("GetShowCount", &RewardedAdService::GetShowCount);
    r.Method("Show", &RewardedAdService::Show);
    r.Method("PulsePause", &RewardedAdService::PulsePause);
    r.Method("add_Rewarded", &RewardedAdService::add_Rewarded);
    r.Method("remove_Rewarded", &RewardedAdService::remove_Rewarded);
    r.Method("add_ShowFailed", &RewardedAdService::add_ShowFailed);
    r.Method("remove_ShowFailed", &RewardedAdService::remove_ShowFailed);
}
