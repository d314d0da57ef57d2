#pragma once
// The shop (window 9), the coin shop popup (25, the same shop with a close button) and the offer window
// (23, one featured offer and a row of coin items). The shop service fills them once at start: the shops
// build a card per offer and coin item and order all cards by their sort order; the offer window fills its
// prepared cards. Shown, a shop follows the energy, sends chosen coin items to the shop service and shows
// the featured-offer timer from the player's fourth level; the offer window opens the coin shop when the
// coins are short. Listeners exist from show to hide.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
class GameObject;
class RectTransform;
class Transform;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class CoinItem;
class CoinItemCard;
class EnergyMeter;
class OfferCard;
class OfferCardView;
class OfferTimerWidget;
class PlayerProfile;
class RewardService;
class ShopOffer;
class ShopService;

// A built card and the sibling index its sort order gives it.
class CardOrder final : public Tarvik::Object
{
    TARVIK_CLASS(CardOrder, Tarvik::Object)

public:
    CardOrder() = default;
    CardOrder(ZorvaEngine::Transform* card, int32_t order) : Card(card), SortOrder(order) {}

    ZorvaEngine::Transform* Card = nullptr;
    int32_t SortOrder = 0;
};

class ShopWindow : public WindowBase
{
    TARVIK_CLASS(ShopWindow, WindowBase)

public:
    static constexpr const char* kShowSound = "shop_open";

    ShopWindow();

    int32_t get_Id() override { return WindowIds::kShopWindow; }
    bool get_BringToFront() override { return false; }
    Tarvik::String* get_ShowSound() override;
    OfferTimerWidget* get_OfferTimer() const { return offerTimer; }
    void add_Shown(Tarvik::Action<>* h) { Tarvik::AddHandler(Shown, h); }
    void remove_Shown(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Shown, h); }

    // One card per record under the card parent; a second build appends a second set.
    void BuildOfferCards(Tarvik::List<ShopOffer*>* offers);
    void BuildCoinItemCards(Tarvik::List<CoinItem*>* items);
    // Every card's sibling index becomes its sort order, in ascending sort order.
    void ApplySortOrder();
    void OnCoinItemClicked(CoinItem* item);
    void UpdateEnergy(int32_t current);

    ZorvaEngine::RectTransform* cardContainer = nullptr;
    ZorvaEngine::Transform* cardParent = nullptr;
    OfferCard* offerCardPrefab = nullptr;
    CoinItemCard* coinItemCardPrefab = nullptr;
    OfferTimerWidget* offerTimer = nullptr;
    Zorva::Text::RGX_TextBase* energyText = nullptr;
    ZorvaEngine::GameObject* unlimitedMarker = nullptr;
    ShopService* shop = nullptr;
    PlayerProfile* profile = nullptr;
    EnergyMeter* energy = nullptr;
    RewardService* rewards = nullptr;
    Tarvik::Action<>* Shown = nullptr;
    Tarvik::Action<>* Hidden2 = nullptr;
    Tarvik::List<OfferCard*>* offerCards = nullptr;
    Tarvik::List<CoinItemCard*>* coinItemCards = nullptr;
    Tarvik::List<CardOrder*>* order = nullptr;

protected:
    void OnBeforeShow() override;
    void OnShown() override;
    void OnHiding() override;

private:
    void AddOrder(ZorvaEngine::Component* card, int32_t sortOrder);
    void DropRepeatedOrders();
    void ShowOfferTimer();

    Tarvik::Action<CoinItem*>* m_CoinItemHandler = nullptr;
    Tarvik::Action<int32_t>* m_EnergyHandler = nullptr;
};

class CoinShopWindow final : public ShopWindow
{
    TARVIK_CLASS(CoinShopWindow, ShopWindow)

public:
    CoinShopWindow() = default;

    int32_t get_Id() override { return WindowIds::kCoinShopWindow; }

    ZorvaEngine::UI::Button* closeButton = nullptr;
    Tarvik::Action<>* Shown2 = nullptr;
    Tarvik::Action<>* Hidden3 = nullptr;

protected:
    void OnBeforeShow() override;
    void OnHiding() override;

private:
    ZorvaEngine::Events::EventCallback* m_CloseCall = nullptr;
};

// A window of the shop's with no behaviour of its own, brought to the front when shown.
class ShopPlainWindow final : public WindowBase
{
    TARVIK_CLASS(ShopPlainWindow, WindowBase)

public:
    ShopPlainWindow() = default;

    int32_t get_Id() override { return WindowIds::kShopPlainWindow; }
    bool get_BringToFront() override { return true; }
};

class OfferWindow final : public WindowBase
{
    TARVIK_CLASS(OfferWindow, WindowBase)

public:
    OfferWindow();

    int32_t get_Id() override { return WindowIds::kEnergyOfferWindow; }

    void ShowFeaturedOffer(ShopOffer* offer);
    // Card i shows coin item i; a shorter list is an index error.
    void ShowCoinItems(Tarvik::List<CoinItem*>* items);
    void Close() { Hide(); }
    void OnFlowFinished();
    void OnCoinItemChosen(CoinItem* item);

    ZorvaEngine::Component* energyView = nullptr;
    OfferCardView* featuredCard = nullptr;
    Tarvik::List<OfferCardView*>* cards = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    PlayerProfile* profile = nullptr;
    EnergyMeter* energy = nullptr;
    ShopService* shop = nullptr;

protected:
    void OnBeforeShow() override;
    // Shown with the missing energy's cost (the battle's retry), which the offers do not need.
    void OnBeforeShow(Tarvik::Object*) override;
    void OnHiding() override;

private:
    void Listen(bool on);

    bool m_Listening = false;
    ZorvaEngine::Events::EventCallback* m_CloseCall = nullptr;
    Tarvik::Action<>* m_FlowHandler = nullptr;
    Tarvik::Action<CoinItem*>* m_ChosenHandler = nullptr;
};
} // namespace Game
