/*
 * Runs both offers through one cycle: OnBeforeShow takes the offer object, fills the labels, wires
 * the buttons and subscribes to the ad service, a button or an ad event then settles the offer,
 * and OnHiding takes the wiring down again. Paying coins and finishing a video meet in one method
 * per window, Finish or Complete, which hides the window, raises the event and sends the report.
 * The video path is split in two, since the button just starts the video and the outcome comes
 * back later through the service's events. The registrations at the end bind the types and their
 * members to names.
 */
#include "game/ui/battle/OfferWindows.h"

#include "game/board/config/Economy.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/RewardedAdService.h"
#include "game/ui/battle/BattleReports.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/windows/ButtonListeners.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

namespace
{
// The balance test is strictly below the price.
bool CanPay(PlayerProfile* profile, int32_t price)
{
    // A balance equal to the price is enough: with a price of 90, 90 coins pay and 89 do not.
    return Tarvik::Ref<PlayerProfile>(profile)->get_Coins() >= price;
}

void ShowCoinShop(KeyedObjectMap* registry)
{
    Tarvik::Ref<KeyedObjectMap>(registry)->Show(OfferRules::kCoinShop);
}

// Takes the pointer by reference, so the list made on the first show is stored in the window's own
// member and reused on later shows. It is emptied before it is handed back; otherwise a window
// shown again would add its callbacks on top of the old ones and one press would run them twice.
ButtonListeners* Fresh(ButtonListeners*& listeners)
{
    if (listeners == nullptr)
        listeners = Tarvik::New<ButtonListeners>();
    listeners->Clear();
    return listeners;
}
} // namespace

// ---- the continue offer ----

void ContinueOfferWindow::OnBeforeShow(Tarvik::Object* argument)
{
    // Dropped before the cast, so that a cast that does not return leaves no offer from an earlier
    // show behind.
    args = nullptr;
    args = Tarvik::Cast<ContinueOfferArgs>(argument);
    Tarvik::Ref<ContinueOfferArgs> offer(args);
    Tarvik::Ref<CoinPriceLabel>(priceLabelA)->SetPrice(offer->get_Price());
    Tarvik::Ref<CoinPriceLabel>(priceLabelB)->SetPrice(offer->get_Price());
    ButtonListeners* listeners = Fresh(m_Listeners);
    // Both coin buttons lead to the same purchase, and a press on the background counts as
    // declining.
    listeners->Add(coinButtonA, EventCallback::Create<EventCallback>(this, &ContinueOfferWindow::BuyWithCoins));
    listeners->Add(coinButtonB, EventCallback::Create<EventCallback>(this, &ContinueOfferWindow::BuyWithCoins));
    listeners->Add(declineButton, EventCallback::Create<EventCallback>(this, &ContinueOfferWindow::Decline));
    listeners->Add(background, EventCallback::Create<EventCallback>(this, &ContinueOfferWindow::Decline));
    listeners->Add(adButton, EventCallback::Create<EventCallback>(this, &ContinueOfferWindow::WatchAd));
    Tarvik::Ref<RewardedAdService> service(ads);
    // The two delegates are made once and kept, because OnHiding has to remove the very handlers
    // that were added here.
    if (m_Rewarded == nullptr)
    {
        m_Rewarded = Tarvik::Action<>::Create(this, &ContinueOfferWindow::OnAdRewarded);
        m_Missed = Tarvik::Action<>::Create(this, &ContinueOfferWindow::OnAdNotRewarded);
    }
    // Removing before adding keeps one subscription per event even if the window is prepared twice
    // without hiding in between; a doubled handler would grant the bonus twice for one video.
    service->remove_Rewarded(m_Rewarded);
    service->remove_ShowFailed(m_Missed);
    service->add_Rewarded(m_Rewarded);
    service->add_ShowFailed(m_Missed);
    // Decided once per show and kept, since Finish reports it later. With AdBlocked 1 the service
    // is not even asked and noAdPanel appears; with AdBlocked 0 the service's CanShow decides.
    // Exactly one of the two panels is active.
    adOffered = offer->get_AdBlocked() == 0 && service->CanShow(OfferRules::kPlacement);
    Tarvik::Ref<ZorvaEngine::GameObject>(adPanel)->SetActive(adOffered);
    Tarvik::Ref<ZorvaEngine::GameObject>(noAdPanel)->SetActive(!adOffered);
    // A bonus of 3 reads "+3". The text is set even when its panel is hidden.
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(adBonusText)
        ->set_text(Tarvik::String::New(kBonusFormat + std::to_string(AdBonus())));
}

// The ad events carry no argument, so a handler left subscribed could not tell whose video had
// ended and would settle an offer that is no longer on show. args and adOffered are left as they
// are, because Finish reads them after hiding.
void ContinueOfferWindow::OnHiding()
{
    if (m_Listeners != nullptr)
        m_Listeners->Clear();
    if (ads != nullptr)
    {
        ads->remove_Rewarded(m_Rewarded);
        ads->remove_ShowFailed(m_Missed);
    }
}

// Reads the service's current caps on each call, so the label and the later grant are two separate
// readings.
int32_t ContinueOfferWindow::AdBonus()
{
    return Tarvik::Ref<RewardedAdCaps>(Tarvik::Ref<RewardedAdService>(ads)->GetCaps())->Bonus;
}

void ContinueOfferWindow::BuyWithCoins()
{
    const int32_t cost = Tarvik::Ref<ContinueOfferArgs>(args)->get_Price();
    if (!CanPay(profile, cost))
    {
        // Nothing is taken and the offer is not settled; the player can press the button again
        // after buying coins.
        ShowCoinShop(registry);
        return;
    }
    // The price is taken before Finish, so Continued handlers already see the reduced balance.
    profile->AddCoins(-cost);
    Finish(kCoinBonus);
}

// Common end of both ways to continue; amount is kCoinBonus (5) after a coin purchase and
// AdBonus() after a video. The window is told to hide before the event is raised, the reverse of
// Decline.
void ContinueOfferWindow::Finish(int32_t amount)
{
    Hide();
    if (Continued != nullptr)
        Continued->Invoke(amount);
    Tarvik::Ref<ContinueOfferArgs> offer(args);
    // The values are copied into the callback, so it does not depend on the window or its args
    // when it runs.
    BattleReports::Send([price = offer->get_Price(), amount, blocked = offer->get_AdBlocked(), offered = adOffered](
                            ClientState* state) { state->ReportContinueResult(price, amount, blocked, offered); });
}

// Grants nothing itself; OnAdRewarded or OnAdNotRewarded continues from here.
void ContinueOfferWindow::WatchAd()
{
    Tarvik::Ref<RewardedAdService>(ads)->Show(OfferRules::kPlacement);
}

// Sends the video report first and then settles the offer, so Finish's own report comes second.
void ContinueOfferWindow::OnAdRewarded()
{
    const int32_t id = Tarvik::Ref<ContinueOfferArgs>(args)->get_Id();
    const int32_t watched = Tarvik::Ref<RewardedAdService>(ads)->GetShowCount(OfferRules::kPlacement);
    BattleReports::Send([id, watched](ClientState* state) { state->ReportAdRewarded(id, watched); });
    Finish(AdBonus());
}

// Reports the miss and leaves the window open, with its coin and decline buttons still wired.
void ContinueOfferWindow::OnAdNotRewarded()
{
    const int32_t id = Tarvik::Ref<ContinueOfferArgs>(args)->get_Id();
    const int32_t watched = Tarvik::Ref<RewardedAdService>(ads)->GetShowCount(OfferRules::kPlacement);
    BattleReports::Send([id, watched](ClientState* state) { state->ReportAdMissed(id, watched); });
}

// Raises the event before hiding and sends no report.
void ContinueOfferWindow::Decline()
{
    if (Declined != nullptr)
        Declined->Invoke();
    Hide();
}

// ---- the coin offer ----

void CoinOfferPopup::OnBeforeShow(Tarvik::Object* argument)
{
    offer = Tarvik::Cast<OfferRecord>(argument);
    Tarvik::Ref<OfferRecord> shown(offer);
    // Price and amount are copied into the window, and the label, the balance check, the deduction
    // and the report all use these copies. The key and the NoVideo flag are still read from the
    // offer record later.
    price = shown->get_Price();
    amount = shown->get_Amount();
    Tarvik::Ref<CoinPriceLabel>(priceLabel)->SetPrice(price);
    ButtonListeners* listeners = Fresh(m_Listeners);
    listeners->Add(buyButton, EventCallback::Create<EventCallback>(this, &CoinOfferPopup::OnBuy));
    listeners->Add(closeButton, EventCallback::Create<EventCallback>(this, &CoinOfferPopup::OnClose));
    listeners->Add(background, EventCallback::Create<EventCallback>(this, &CoinOfferPopup::OnClose));
    listeners->Add(videoButton, EventCallback::Create<EventCallback>(this, &CoinOfferPopup::OnWatchVideo));
    Tarvik::Ref<RewardedAdService> service(adService);
    if (m_Rewarded == nullptr)
    {
        m_Rewarded = Tarvik::Action<>::Create(this, &CoinOfferPopup::OnVideoRewarded);
        m_Missed = Tarvik::Action<>::Create(this, &CoinOfferPopup::OnVideoNotRewarded);
    }
    // Same pattern as in the continue offer: remove, then add, so that one video cannot complete
    // the offer twice.
    service->remove_Rewarded(m_Rewarded);
    service->remove_ShowFailed(m_Missed);
    service->add_Rewarded(m_Rewarded);
    service->add_ShowFailed(m_Missed);
    // NoVideo rules the video out whatever the service says. Here the button's own object is
    // switched, with no replacement panel, and the flag is kept for the report.
    videoAvailable = !shown->get_NoVideo() && service->CanShow(OfferRules::kPlacement);
    Tarvik::Ref<Button>(videoButton)->get_gameObject()->SetActive(videoAvailable);
}

// Ends the subscriptions made in OnBeforeShow; offer, price and amount stay readable, which
// Complete needs after it has called Hide.
void CoinOfferPopup::OnHiding()
{
    if (m_Listeners != nullptr)
        m_Listeners->Clear();
    if (adService != nullptr)
    {
        adService->remove_Rewarded(m_Rewarded);
        adService->remove_ShowFailed(m_Missed);
    }
}

// Deducts the price before Complete, so Accepted handlers find the coins already gone. With too
// few coins the popup stays as it is.
void CoinOfferPopup::OnBuy()
{
    if (!CanPay(profile, price))
    {
        ShowCoinShop(registry);
        return;
    }
    profile->AddCoins(-price);
    Complete();
}

// Reached from a purchase and from a rewarded video alike. Accepted carries no amount, so a
// listener must get it elsewhere, and it is raised before the popup hides.
void CoinOfferPopup::Complete()
{
    if (Accepted != nullptr)
        Accepted->Invoke();
    Hide();
    // The price is reported on both paths, even when a video was watched and no coins were taken;
    // the ReportAdRewarded sent just before marks the video case. All values are captured by copy.
    BattleReports::Send([price = price, amount = amount, noVideo = Tarvik::Ref<OfferRecord>(offer)->get_NoVideo(),
                         offered = videoAvailable](ClientState* state)
                        { state->ReportOfferPurchase(price, amount, noVideo, offered); });
}

void CoinOfferPopup::OnWatchVideo()
{
    Tarvik::Ref<RewardedAdService>(adService)->Show(OfferRules::kPlacement);
}

// Takes no coins: the video stands in for the price, and the rest runs as after a purchase.
void CoinOfferPopup::OnVideoRewarded()
{
    const int32_t key = Tarvik::Ref<OfferRecord>(offer)->get_Key();
    const int32_t watched = Tarvik::Ref<RewardedAdService>(adService)->GetShowCount(OfferRules::kPlacement);
    BattleReports::Send([key, watched](ClientState* state) { state->ReportAdRewarded(key, watched); });
    Complete();
}

// Neither Accepted nor Declined is raised, so the offer remains open for another choice.
void CoinOfferPopup::OnVideoNotRewarded()
{
    const int32_t key = Tarvik::Ref<OfferRecord>(offer)->get_Key();
    const int32_t watched = Tarvik::Ref<RewardedAdService>(adService)->GetShowCount(OfferRules::kPlacement);
    BattleReports::Send([key, watched](ClientState* state) { state->ReportAdMissed(key, watched); });
}

// Also runs for a press on the background, which OnBeforeShow wires to it.
void CoinOfferPopup::OnClose()
{
    if (Declined != nullptr)
        Declined->Invoke();
    Hide();
}
} // namespace Game

using namespace Game;

// Registers just the constructor without arguments; the one taking id, price and adBlocked is for
// C++ callers.
TARVIK_REGISTER(ContinueOfferArgs, kGameImage, "Game", "ContinueOfferArgs")
{
    r.Constructor<>();
    r.Field("Id", &ContinueOfferArgs::Id);
    r.Field("Price", &ContinueOfferArgs::Price);
    r.Field("AdBlocked", &ContinueOfferArgs::AdBlocked);
    r.Method("get_Id", &ContinueOfferArgs::get_Id);
    r.Method("get_Price", &ContinueOfferArgs::get_Price);
    r.Method("get_AdBlocked", &ContinueOfferArgs::get_AdBlocked);
}

TARVIK_REGISTER(OfferRecord, kGameImage, "Game", "OfferRecord")
{
    r.Constructor<>();
    r.Field("Price", &OfferRecord::Price);
    r.Field("Amount", &OfferRecord::Amount);
    r.Field("Key", &OfferRecord::Key);
    r.Field("NoVideo", &OfferRecord::NoVideo);
    r.Method("get_Price", &OfferRecord::get_Price);
    r.Method("get_Amount", &OfferRecord::get_Amount);
    r.Method("get_Key", &OfferRecord::get_Key);
    r.Method("get_NoVideo", &OfferRecord::get_NoVideo);
}

// The listener list, the two ad delegates and AdBonus are not registered.
TARVIK_REGISTER(ContinueOfferWindow, kGameImage, "Game", "ContinueOfferWindow")
{
    r.Field("Continued", &ContinueOfferWindow::Continued);
    r.Field("Declined", &ContinueOfferWindow::Declined);
    r.Field("priceLabelA", &ContinueOfferWindow::priceLabelA);
    r.Field("coinButtonA", &ContinueOfferWindow::coinButtonA);
    r.Field("priceLabelB", &ContinueOfferWindow::priceLabelB);
    r.Field("coinButtonB", &ContinueOfferWindow::coinButtonB);
    r.Field("declineButton", &ContinueOfferWindow::declineButton);
    r.Field("adButton", &ContinueOfferWindow::adButton);
    r.Field("adBonusText", &ContinueOfferWindow::adBonusText);
    r.Field("noAdPanel", &ContinueOfferWindow::noAdPanel);
    r.Field("adPanel", &ContinueOfferWindow::adPanel);
    // The profile and the ad service are registered as injected fields, unlike the plain fields
    // around them; OnBeforeShow needs the ad service to be set already.
    Zorva::Kits::InjectField(r, "profile", &ContinueOfferWindow::profile);
    Zorva::Kits::InjectField(r, "ads", &ContinueOfferWindow::ads);
    r.Field("args", &ContinueOfferWindow::args);
    r.Field("adOffered", &ContinueOfferWindow::adOffered);
    r.Method("get_Id", &ContinueOfferWindow::get_Id);
    r.Method("add_Continued", &ContinueOfferWindow::add_Continued);
    r.Method("remove_Continued", &ContinueOfferWindow::remove_Continued);
    r.Method("add_Declined", &ContinueOfferWindow::add_Declined);
    r.Method("remove_Declined", &ContinueOfferWindow::remove_Declined);
    r.Method("BuyWithCoins", &ContinueOfferWindow::BuyWithCoins);
    r.Method("Finish", &ContinueOfferWindow::Finish);
    r.Method("WatchAd", &ContinueOfferWindow::WatchAd);
    r.Method("OnAdRewarded", &ContinueOfferWindow::OnAdRewarded);
    r.Method("OnAdNotRewarded", &ContinueOfferWindow::OnAdNotRewarded);
    r.Method("Decline", &ContinueOfferWindow::Decline);
}

TARVIK_REGISTER(CoinOfferPopup, kGameImage, "Game", "CoinOfferPopup")
{
    r.Field("Accepted", &CoinOfferPopup::Accepted);
    r.Field("Declined", &CoinOfferPopup::Declined);
    r.Field("priceLabel", &CoinOfferPopup::priceLabel);
    r.Field("buyButton", &CoinOfferPopup::buyButton);
    r.Field("closeButton", &CoinOfferPopup::closeButton);
    r.Field("videoButton", &CoinOfferPopup::videoButton);
    Zorva::Kits::InjectField(r, "profile", &CoinOfferPopup::profile);
    // Injected like the profile; this window names its ad service adService, where the continue
    // offer uses ads.
    Zorva::Kits::InjectField(r, "adService", &CoinOfferPopup::adService);
    r.Field("price", &CoinOfferPopup::price);
    r.Field("amount", &CoinOfferPopup::amount);
    r.Field("videoAvailable", &CoinOfferPopup::videoAvailable);
    r.Field("offer", &CoinOfferPopup::offer);
    r.Method("get_Id", &CoinOfferPopup::get_Id);
    r.Method("add_Accepted", &CoinOfferPopup::add_Accepted);
    r.Method("remove_Accepted", &CoinOfferPopup::remove_Accepted);
    r.Method("add_Declined", &CoinOfferPopup::add_Declined);
    r.Method("remove_Declined", &CoinOfferPopup::remove_Declined);
    r.Method("OnBuy", &CoinOfferPopup::OnBuy);
    r.Method("Complete", &CoinOfferPopup::Complete);
    r.Method("OnWatchVideo", &CoinOfferPopup::OnWatchVideo);
    r.Method("OnVideoRewarded", &CoinOfferPopup::OnVideoRewarded);
    r.Method("OnVideoNotRewarded", &CoinOfferPopup::OnVideoNotRewarded);
    r.Method("OnClose", &CoinOfferPopup::OnClose);
}
