#pragma once
// The cards of the shop screens. The shop windows build an offer card per shop offer and a coin-item card
// per coin item; each fills itself from its record (its picture by name from the shop sprites, the reward
// contents with icons and amounts, the coin price) and raises Clicked with its record when pressed. The
// offer window's cards show a coin item or the featured offer, and the item row of the purchase dialog
// shows an item's icon, count and coin price. Binding a card adds one click listener each time.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
class Sprite;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Image;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class CoinItem;
class CoinPriceLabel;
class ShopOffer;
class SpriteCatalog;

// One content slot of an offer card.
class OfferSlot final : public Tarvik::Object
{
    TARVIK_CLASS(OfferSlot, Tarvik::Object)

public:
    ZorvaEngine::GameObject* object = nullptr;
    ZorvaEngine::UI::Image* icon = nullptr;
    Zorva::Text::RGX_TextBase* text = nullptr;
};

class OfferCard final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(OfferCard, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kSpecialKey = "shop.offer.unlimited";
    // Up to this many contents fit the small background.
    static constexpr int32_t kSmallContents = 2;

    OfferCard() : slots(Tarvik::New<Tarvik::List<OfferSlot*>>()) {}

    void add_Clicked(Tarvik::Action<ShopOffer*>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<ShopOffer*>* h) { Tarvik::RemoveHandler(Clicked, h); }
    ShopOffer* get_Offer() const { return offer; }
    SpriteCatalog* get_Sprites();
    // An unlimited-energy content is written to the special text and takes no slot; a picture name the
    // shop sprites lack is a null reference after the backgrounds are set.
    void SetOffer(ShopOffer* value);
    void SetFeatured(bool featured);
    void OnClicked();

    Tarvik::Action<ShopOffer*>* Clicked = nullptr;
    ZorvaEngine::UI::Image* background = nullptr;
    ZorvaEngine::Sprite* smallBackground = nullptr;
    ZorvaEngine::Sprite* largeBackground = nullptr;
    ZorvaEngine::UI::Image* artwork = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    Zorva::Text::RGX_TextBase* specialText = nullptr;
    ZorvaEngine::GameObject* typeOneObject = nullptr;
    ZorvaEngine::GameObject* typeTwoObject = nullptr;
    ZorvaEngine::GameObject* featuredObject = nullptr;
    ZorvaEngine::GameObject* plainObject = nullptr;
    ZorvaEngine::GameObject* wideObject = nullptr;
    Tarvik::List<OfferSlot*>* slots = nullptr;
    ShopOffer* offer = nullptr;
    SpriteCatalog* sprites = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_ClickCall = nullptr;
};

class CoinItemCard final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CoinItemCard, ZorvaEngine::MonoBehaviour)

public:
    CoinItemCard() = default;

    void add_Clicked(Tarvik::Action<CoinItem*>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<CoinItem*>* h) { Tarvik::RemoveHandler(Clicked, h); }
    CoinItem* get_Item() const { return item; }
    SpriteCatalog* get_Sprites();
    void SetItem(CoinItem* value);
    void OnClicked();

    Tarvik::Action<CoinItem*>* Clicked = nullptr;
    ZorvaEngine::UI::Image* artwork = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    CoinPriceLabel* price = nullptr;
    Zorva::Text::RGX_TextBase* amountText = nullptr;
    SpriteCatalog* sprites = nullptr;
    CoinItem* item = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_ClickCall = nullptr;
};

// The item row of the purchase dialog.
class OfferItemView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(OfferItemView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kCountFormat = "x%d";

    OfferItemView() = default;

    void OnEnable();
    void OnDisable();
    void OnClick();
    // None keeps the previous icon.
    void SetIcon(ZorvaEngine::Sprite* sprite);
    void SetCount(int32_t n);
    void SetAmount(int32_t price);

    Tarvik::Action<>* clickAction = nullptr;
    ZorvaEngine::UI::Image* icon = nullptr;
    CoinPriceLabel* price = nullptr;
    Zorva::Text::RGX_TextBase* countText = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_ClickCall = nullptr;
};

// A card of the offer window: a coin item of its row, or the featured offer.
class OfferCardView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(OfferCardView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kAmountFormat = "%d min";

    OfferCardView() = default;

    void add_Selected(Tarvik::Action<ShopOffer*>* h) { Tarvik::AddHandler(Selected, h); }
    void remove_Selected(Tarvik::Action<ShopOffer*>* h) { Tarvik::RemoveHandler(Selected, h); }
    void add_InfoClicked(Tarvik::Action<CoinItem*>* h) { Tarvik::AddHandler(InfoClicked, h); }
    void remove_InfoClicked(Tarvik::Action<CoinItem*>* h) { Tarvik::RemoveHandler(InfoClicked, h); }
    SpriteCatalog* get_Catalog();
    void OnEnable();
    void OnDisable();
    // InfoClicked with the coin item shown, then Selected with the offer shown.
    void OnClicked();
    void ShowUnitOffer(CoinItem* value);
    void ShowItemOffer(ShopOffer* value);

    Tarvik::Action<ShopOffer*>* Selected = nullptr;
    Tarvik::Action<CoinItem*>* InfoClicked = nullptr;
    SpriteCatalog* catalog = nullptr;
    ZorvaEngine::UI::Image* icon = nullptr;
    ZorvaEngine::Component* priceObject = nullptr;
    Zorva::Text::RGX_TextBase* nameText = nullptr;
    CoinPriceLabel* coinPrice = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    CoinItem* shownCoinItem = nullptr;
    ShopOffer* shownOffer = nullptr;

private:
    // The picture of the name; a name without entry leaves the icon as it was.
    void ShowIcon(Tarvik::String* name);

    ZorvaEngine::Events::EventCallback* m_ClickCall = nullptr;
};
} // namespace Game
