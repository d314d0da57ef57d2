#pragma once
// The shop's service, built once with the main scene: it fetches the shop windows (the plain one (28) with
// them) and hands the content's offers and coin items to the shop, coin shop and offer windows, opens the free gift when the shop's offer timer is claimed, and sells
// coin items. A sale checks the balance (an equal balance buys), asks first while the energy is unlimited
// or full, spends the coins, grants the item's bundle through the reward applier, shows the collect window
// (29) and reports the purchase; when that window closes, FlowFinished is raised.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class CoinItem;
class CoinShopWindow;
class EnergyMeter;
class KeyedObjectMap;
class OfferWindow;
class PopupService;
class PlayerProfile;
class RewardApplier;
class RewardService;
class ShopData;
class ShopOffer;
class ShopPlainWindow;
class ShopWindow;

class ShopService final : public Tarvik::Object
{
    TARVIK_CLASS(ShopService, Tarvik::Object)

public:
    static constexpr const char* kNoCoinsKey = "shop.coins.missing";
    static constexpr const char* kUnlimitedEnergyKey = "shop.energy.unlimited";
    static constexpr const char* kFullEnergyKey = "shop.energy.full";
    static constexpr const char* kBuyAnywayKey = "shop.buy.confirm";
    // The reward kind of unlimited energy, which the featured offer must hold.
    static constexpr int32_t kFeaturedKind = 2;

    ShopService() = default;

    // The shop part of the shared game content, read once.
    ShopData* get_Config();
    Tarvik::List<ShopOffer*>* get_Offers();
    Tarvik::List<CoinItem*>* get_CoinItems();
    void add_FlowFinished(Tarvik::Action<>* h) { Tarvik::AddHandler(FlowFinished, h); }
    void remove_FlowFinished(Tarvik::Action<>* h) { Tarvik::RemoveHandler(FlowFinished, h); }

    // Binds the windows once.
    void Initialize();
    // Fills the windows; InvalidOperationException (before it counts as bound) without an offer holding
    // unlimited energy.
    void BindViews();
    // Each Subscribe adds the gift handler to the offer timer again: pair it with an Unsubscribe.
    void Subscribe();
    void Unsubscribe();
    void ShowGiftWindow();
    void BuyForCoins(CoinItem* item);
    void CompleteCoinPurchase(CoinItem* item);
    void OnRewardWindowClosed();
    // Clears the client state's shop-purchase flag and reports the shop opened.
    static void ClearPurchaseFlag();
    // Reports the shop closed with the flag as it stands.
    static void ReportPurchaseFlag();

    ShopData* config = nullptr;
    // The window registry as the container binds it.
    PopupService* registry = nullptr;
    PlayerProfile* profile = nullptr;
    EnergyMeter* energy = nullptr;
    RewardService* rewardService = nullptr;
    RewardApplier* grantService = nullptr;
    ShopWindow* shopWindow = nullptr;
    CoinShopWindow* coinShopWindow = nullptr;
    OfferWindow* offerWindow = nullptr;
    ShopPlainWindow* plainWindow = nullptr;
    bool initialised = false;
    Tarvik::Action<>* FlowFinished = nullptr;

private:
    Tarvik::Action<>* GiftHandler();
    Tarvik::Action<>* ClosedHandler();

    Tarvik::Action<>* m_GiftHandler = nullptr;
    Tarvik::Action<>* m_ClosedHandler = nullptr;
};
} // namespace Game
