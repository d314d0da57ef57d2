/*
 * Ties the shop windows, the reward services and the purchase reports to one set of shop records.
 * Initialize must run first, because BindViews looks up the windows that Subscribe, Unsubscribe
 * and ShowGiftWindow read. A sale enters through BuyForCoins, which ends in a message box or in
 * CompleteCoinPurchase, reached directly or through the box's confirm action. CompleteCoinPurchase
 * listens for the collect window to hide, and OnRewardWindowClosed drops that listener and raises
 * FlowFinished. The shop flag in the client state links a sale to the report made when the shop
 * closes.
 */
#include "game/ui/shop/ShopService.h"

#include "game/board/config/Economy.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/EventParameters.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/rewards/RewardApplier.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/ui/shop/OfferTimerWidget.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/shop/ShopWindows.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
ShopData* ShopService::get_Config()
{
    // Looked up on first use and then kept, so later calls skip the catalog.
    if (config == nullptr)
        config = Tarvik::Ref<GlobalEconomy>(RewardCatalog::SharedData())->Shop;
    return config;
}

Tarvik::List<ShopOffer*>* ShopService::get_Offers()
{
    return Tarvik::Ref<ShopData>(get_Config())->Offers;
}

Tarvik::List<CoinItem*>* ShopService::get_CoinItems()
{
    return Tarvik::Ref<ShopData>(get_Config())->CoinItems;
}

Tarvik::Action<>* ShopService::GiftHandler()
{
    // One delegate is kept, so the object Unsubscribe removes is the one Subscribe added.
    if (m_GiftHandler == nullptr)
        m_GiftHandler = Tarvik::Action<>::Create(this, &ShopService::ShowGiftWindow);
    return m_GiftHandler;
}

Tarvik::Action<>* ShopService::ClosedHandler()
{
    if (m_ClosedHandler == nullptr)
        m_ClosedHandler = Tarvik::Action<>::Create(this, &ShopService::OnRewardWindowClosed);
    return m_ClosedHandler;
}

void ShopService::Initialize()
{
    if (!initialised)
        BindViews();
}

void ShopService::BindViews()
{
    Tarvik::Ref<KeyedObjectMap> windows(registry);
    shopWindow = Tarvik::Cast<ShopWindow>(windows->GetObject(WindowIds::kShopWindow));
    coinShopWindow = Tarvik::Cast<CoinShopWindow>(windows->GetObject(WindowIds::kCoinShopWindow));
    offerWindow = Tarvik::Cast<OfferWindow>(windows->GetObject(WindowIds::kEnergyOfferWindow));
    plainWindow = Tarvik::Cast<ShopPlainWindow>(windows->GetObject(WindowIds::kShopPlainWindow));
    Tarvik::List<ShopOffer*>* offers = get_Offers();
    Tarvik::List<CoinItem*>* items = get_CoinItems();
    // The cast gives both pointers one type, as the braced list requires. Each window builds its
    // own cards from the same records.
    for (ShopWindow* window : {shopWindow, static_cast<ShopWindow*>(coinShopWindow)})
    {
        Tarvik::Ref<ShopWindow> shop(window);
        shop->BuildOfferCards(offers);
        shop->BuildCoinItemCards(items);
        // Comes after both builds, because offers and coin items share one order list and are
        // ranked against each other.
        shop->ApplySortOrder();
    }
    // Takes the first offer, in list order, whose bundle holds a reward of kind 2. With reward
    // kinds {1}, {3, 2} and {2} in three offers, the second is chosen and the third is not
    // examined.
    ShopOffer* featured = nullptr;
    for (int32_t i = 0; i < offers->Count() && featured == nullptr; ++i)
    {
        Tarvik::List<ProfileReward*>* rewards = Tarvik::Ref<RewardBundle>((*offers)[i]->Bundle)->All();
        for (int32_t k = 0; k < rewards->Count() && featured == nullptr; ++k)
            if ((*rewards)[k]->Type() == kFeaturedKind)
                featured = (*offers)[i];
    }
    if (featured == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("No shop offer holds unlimited energy");
    Tarvik::Ref<OfferWindow> offer(offerWindow);
    offer->ShowFeaturedOffer(featured);
    offer->ShowCoinItems(items);
    // Set last, so the throw above leaves the service unbound and a later Initialize runs
    // BindViews again.
    initialised = true;
}

void ShopService::Subscribe()
{
    Tarvik::Ref<OfferTimerWidget>(Tarvik::Ref<ShopWindow>(shopWindow)->get_OfferTimer())->add_Claimed(GiftHandler());
}

void ShopService::Unsubscribe()
{
    Tarvik::Ref<OfferTimerWidget>(Tarvik::Ref<ShopWindow>(shopWindow)->get_OfferTimer())->remove_Claimed(GiftHandler());
}

void ShopService::ShowGiftWindow()
{
    Tarvik::Ref<RewardService> rewards(rewardService);
    // ShopWindow sets both periods on this same widget when it shows the timer; outside the first
    // period the timed reward is opened.
    if (Tarvik::Ref<OfferTimerWidget>(Tarvik::Ref<ShopWindow>(shopWindow)->get_OfferTimer())->IsFirstPeriodCurrent())
        rewards->ShowDailyReward();
    else
        rewards->ShowTimedReward();
}

void ShopService::BuyForCoins(CoinItem* item)
{
    Tarvik::Ref<CoinItem> chosen(item);
    // The test is strict: with a price of 100, a balance of 99 gets the message and 100 goes on.
    if (Tarvik::Ref<PlayerProfile>(profile)->get_Coins() < chosen->Price)
    {
        auto* args = Tarvik::New<MessageBoxArgs>();
        args->message = Zorva::Kits::LocalizationTable::Text(kNoCoinsKey);
        Tarvik::Ref<KeyedObjectMap>(registry)->Show(WindowIds::kMessageBoxWindow, args);
        return;
    }
    Tarvik::Ref<EnergyMeter> meter(energy);
    const bool unlimited = meter->unlimited;
    if (!unlimited && !meter->IsFull())
    {
        CompleteCoinPurchase(chosen);
        return;
    }
    auto* args = Tarvik::New<MessageBoxArgs>();
    // Unlimited energy takes precedence: when the meter is also full, the player still reads the
    // unlimited text.
    args->message = Zorva::Kits::LocalizationTable::Text(unlimited ? kUnlimitedEnergyKey : kFullEnergyKey);
    args->singleButton = false;
    args->confirmLabel = Zorva::Kits::LocalizationTable::Text(kBuyAnywayKey);
    // The box can be confirmed after this call has returned, so the lambda copies the pointers
    // instead of referring to these locals.
    ShopService* self = this;
    CoinItem* bought = chosen;
    args->onConfirm = Tarvik::Action<>::FromLambda([self, bought]() { self->CompleteCoinPurchase(bought); });
    Tarvik::Ref<KeyedObjectMap>(registry)->Show(WindowIds::kMessageBoxWindow, args);
}

void ShopService::CompleteCoinPurchase(CoinItem* item)
{
    Tarvik::Ref<CoinItem> bought(item);
    ClientState* client = ClientState::get_Instance();
    // Stays set until ClearPurchaseFlag, so several sales in one visit still report a single true.
    Tarvik::Ref<ShopContext>(client->get_ShopContext())->set_shopFlag(true);
    // Spending is a negative addition: a price of 50 goes in as AddCoins(-50).
    Tarvik::Ref<PlayerProfile>(profile)->AddCoins(-bought->Price);
    // The same list is granted, shown to the player and turned into report parameters, so the
    // three agree.
    Tarvik::List<ProfileReward*>* items = Tarvik::Ref<RewardBundle>(bought->Bundle)->All();
    for (int32_t i = 0; i < items->Count(); ++i)
        Tarvik::Ref<RewardApplier>(grantService)->Apply((*items)[i]);
    IWindow* window =
        Tarvik::Cast<IWindow>(Tarvik::Ref<KeyedObjectMap>(registry)->GetObject(WindowIds::kRewardCollectWindow));
    window->Show(items);
    // Added per sale and taken off in OnRewardWindowClosed. Left on, it would raise FlowFinished
    // again whenever the collect window hides for another reason.
    window->add_Hidden(ClosedHandler());
    client->ReportPurchase(bought->Name, double(bought->Price), EventParameters::get_Instance()->FromRewards(items));
}

void ShopService::OnRewardWindowClosed()
{
    // A window that is no longer found only skips the removal; FlowFinished is still raised.
    if (IWindow* window =
            Tarvik::As<IWindow>(Tarvik::Ref<KeyedObjectMap>(registry)->Find(WindowIds::kRewardCollectWindow)))
        window->remove_Hidden(ClosedHandler());
    // Raised after the removal, so a listener that starts another sale keeps the handler that sale
    // adds.
    if (FlowFinished != nullptr)
        FlowFinished->Invoke();
}

void ShopService::ClearPurchaseFlag()
{
    ClientState* client = ClientState::get_Instance();
    // Cleared before the opening is reported, so a visit starts from false: open, buy and close
    // reports true, while open and close alone reports false.
    Tarvik::Ref<ShopContext>(client->get_ShopContext())->set_shopFlag(false);
    client->ReportShopOpened();
}

void ShopService::ReportPurchaseFlag()
{
    ClientState* client = ClientState::get_Instance();
    client->ReportShopClosed(Tarvik::Ref<ShopContext>(client->get_ShopContext())->get_shopFlag());
}
} // namespace Game

using namespace Game;

// The injected fields must be filled before Initialize, which reads registry. FlowFinished is
// reached through its add and remove methods and is not registered as a field.
TARVIK_REGISTER(ShopService, kGameImage, "Game", "ShopService")
{
    r.Constructor<>();
    r.Field("config", &ShopService::config);
    Zorva::Kits::InjectField(r, "registry", &ShopService::registry);
    Zorva::Kits::InjectField(r, "profile", &ShopService::profile);
    Zorva::Kits::InjectField(r, "energy", &ShopService::energy);
    Zorva::Kits::InjectField(r, "rewardService", &ShopService::rewardService);
    Zorva::Kits::InjectField(r, "grantService", &ShopService::grantService);
    r.Field("shopWindow", &ShopService::shopWindow);
    r.Field("coinShopWindow", &ShopService::coinShopWindow);
    r.Field("offerWindow", &ShopService::offerWindow);
    r.Field("plainWindow", &ShopService::plainWindow);
    r.Field("initialised", &ShopService::initialised);
    r.Method("get_Config", &ShopService::get_Config);
    r.Method("get_Offers", &ShopService::get_Offers);
    r.Method("get_CoinItems", &ShopService::get_CoinItems);
    r.Method("add_FlowFinished", &ShopService::add_FlowFinished);
    r.Method("remove_FlowFinished", &ShopService::remove_FlowFinished);
    r.Method("Initialize", &ShopService::Initialize);
    r.Method("BindViews", &ShopService::BindViews);
    r.Method("Subscribe", &ShopService::Subscribe);
    r.Method("Unsubscribe", &ShopService::Unsubscribe);
    r.Method("ShowGiftWindow", &ShopService::ShowGiftWindow);
    r.Method("BuyForCoins", &ShopService::BuyForCoins);
    r.Method("CompleteCoinPurchase", &ShopService::CompleteCoinPurchase);
    r.Method("OnRewardWindowClosed", &ShopService::OnRewardWindowClosed);
    r.Method("ClearPurchaseFlag", &ShopService::ClearPurchaseFlag);
    r.Method("ReportPurchaseFlag", &ShopService::ReportPurchaseFlag);
}
