/*
 * Binds shop records to the cards that show them and turns button presses into events carrying the
 * bound record. A binding method stores its record, looks the picture up by name in a
 * SpriteCatalog, and walks the reward bundle, choosing texts by reward kind. The catalog is
 * resolved from the project container on first use and then kept by the card. OfferCard and
 * CoinItemCard hook their button while binding, whereas OfferItemView and OfferCardView hook it on
 * enable and unhook it on disable. The registrations at the end expose the types by name.
 */
#include "game/ui/shop/ShopCards.h"

#include "game/board/config/Economy.h"
#include "game/boot/NumberText.h"
#include "game/meta/Rewards.h"
#include "game/ui/UiObjects.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/shop/SpriteCatalog.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Sprite.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"

#include <cstdio>

namespace Game
{
using Zorva::Text::RGX_TextBase;
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;
using ZorvaEngine::UI::Image;

namespace
{
using UiObjects::SetActive;
SpriteCatalog* ResolveCatalog()
{
    return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<SpriteCatalog>();
}

// Digits without grouping, so 1500 gives "1500"; coin amounts on offer cards use
// NumberText::Grouped instead.
Tarvik::String* Plain(int32_t value)
{
    return Tarvik::String::New(std::to_string(value).c_str());
}

// The format must take exactly one int: "x%d" with 3 gives "x3", "%d min" with 30 gives "30 min".
// snprintf cuts a longer result to 63 characters.
Tarvik::String* Formatted(const char* format, int32_t value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return Tarvik::String::New(text);
}

// The reward kinds the shop's records hold.
constexpr int32_t kCoinsItem = 0;
// The kind that CoinItemCard takes its amount from, and OfferCardView::ShowUnitOffer its name
// text.
constexpr int32_t kEnergyItem = 1;
// Makes an offer card featured and is written to its special text instead of a slot.
constexpr int32_t kUnlimitedItem = 2;
constexpr int32_t kUnitCardsItem = 3;
} // namespace

// Resolved on first use, so a card that is never bound doesn't need the container.
SpriteCatalog* OfferCard::get_Sprites()
{
    if (sprites == nullptr)
        sprites = ResolveCatalog();
    return sprites;
}

void OfferCard::SetOffer(ShopOffer* value)
{
    Tarvik::Ref<Tarvik::List<OfferSlot*>> entries(slots);
    // Every slot is switched off first, because the fill loop below switches on just those the new
    // offer uses.
    for (int32_t i = 0; i < entries->Count(); ++i)
        SetActive(Tarvik::Ref<OfferSlot>((*entries)[i])->object, false);
    if (m_ClickCall == nullptr)
        m_ClickCall = EventCallback::Create<EventCallback>(this, &OfferCard::OnClicked);
    Tarvik::Ref<Button>(button)->get_onClick()->AddListener(m_ClickCall);
    Tarvik::Ref<ShopOffer> bound(value);
    offer = bound;
    // A type other than 1 or 2 leaves both objects off.
    SetActive(typeTwoObject, bound->Type == 2);
    SetActive(typeOneObject, bound->Type == 1);
    Tarvik::Ref<Tarvik::List<ProfileReward*>> items(Tarvik::Ref<RewardBundle>(bound->Bundle)->All());
    // One unlimited content anywhere in the bundle is enough to feature the card.
    bool featured = false;
    for (int32_t i = 0; i < items->Count(); ++i)
        featured = featured || Tarvik::Ref<ProfileReward>((*items)[i])->Type() == kUnlimitedItem;
    SetFeatured(featured);
    // Counts all contents, including an unlimited one that takes no slot: coins, energy and
    // unlimited make 3, which is over the limit of 2 and selects the large background with two
    // slots filled.
    const bool wide = items->Count() > kSmallContents;
    Tarvik::Ref<Image>(background)->set_sprite(wide ? largeBackground : smallBackground);
    SetActive(wideObject, wide);
    Tarvik::Ref<Image> picture(artwork);
    picture->set_sprite(
        Tarvik::Ref<SpriteCatalogEntry>(Tarvik::Ref<SpriteCatalog>(get_Sprites())->Find(bound->ImageName))->Sprite);
    // Has to follow set_sprite, since the native size is that of the sprite currently set.
    picture->SetNativeSize();
    // Slots are matched to contents by index, so the slot at an unlimited content's index stays
    // hidden: coins, unlimited, energy fill slots 0 and 2. The slot list must reach the index of
    // the last content that isn't unlimited.
    for (int32_t k = 0; k < items->Count(); ++k)
    {
        ProfileReward* item = (*items)[k];
        if (item->Type() == kUnlimitedItem)
        {
            Tarvik::Ref<RGX_TextBase>(specialText)
                ->set_text(Zorva::Kits::LocalizationTable::Text(kSpecialKey, Tarvik::Box(item->Amount)));
            continue;
        }
        Tarvik::Ref<OfferSlot> slot((*entries)[k]);
        SetActive(slot->object, true);
        Tarvik::Ref<Image>(slot->icon)->set_sprite(item->Icon());
        switch (item->Type())
        {
        case kCoinsItem:
            Tarvik::Ref<RGX_TextBase>(slot->text)->set_text(NumberText::Grouped(item->Amount));
            break;
        case kEnergyItem:
        case kUnitCardsItem:
            Tarvik::Ref<RGX_TextBase>(slot->text)->set_text(Plain(item->Amount));
            break;
        // Other kinds show their icon, and the slot's text is left as it was.
        default:
            break;
        }
    }
}

// Keeps exactly one of the two objects active.
void OfferCard::SetFeatured(bool featured)
{
    SetActive(featuredObject, featured);
    SetActive(plainObject, !featured);
}

// The offer is read at the time of the press, so the one cached callback serves whichever offer
// was bound last.
void OfferCard::OnClicked()
{
    if (Clicked != nullptr)
        Clicked->Invoke(offer);
}

SpriteCatalog* CoinItemCard::get_Sprites()
{
    if (sprites == nullptr)
        sprites = ResolveCatalog();
    return sprites;
}

// Binds the record, then takes the amount from the first energy content; without one the amount
// text keeps its previous value.
void CoinItemCard::SetItem(CoinItem* value)
{
    Tarvik::Ref<CoinItem> bound(value);
    item = bound;
    // Unlike OfferCardView::ShowIcon, this needs a catalog entry for the name, and the price,
    // amount and click listener are set after it.
    Tarvik::Ref<Image>(artwork)->set_sprite(
        Tarvik::Ref<SpriteCatalogEntry>(Tarvik::Ref<SpriteCatalog>(get_Sprites())->Find(bound->ImageName))->Sprite);
    Tarvik::Ref<CoinPriceLabel>(price)->SetPrice(bound->Price);
    Tarvik::Ref<Tarvik::List<ProfileReward*>> items(Tarvik::Ref<RewardBundle>(bound->Bundle)->All());
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Tarvik::Ref<ProfileReward>((*items)[i])->Type() == kEnergyItem)
        {
            Tarvik::Ref<RGX_TextBase>(amountText)->set_text(Plain((*items)[i]->Amount));
            break;
        }
    if (m_ClickCall == nullptr)
        m_ClickCall = EventCallback::Create<EventCallback>(this, &CoinItemCard::OnClicked);
    Tarvik::Ref<Button>(button)->get_onClick()->AddListener(m_ClickCall);
}

void CoinItemCard::OnClicked()
{
    if (Clicked != nullptr)
        Clicked->Invoke(item);
}

// Pairs with OnDisable, so switching the row off and on again doesn't pile up listeners. The
// callback is cached because removal needs the same one that was added.
void OfferItemView::OnEnable()
{
    if (m_ClickCall == nullptr)
        m_ClickCall = EventCallback::Create<EventCallback>(this, &OfferItemView::OnClick);
    Tarvik::Ref<Button>(button)->get_onClick()->AddListener(m_ClickCall);
}

void OfferItemView::OnDisable()
{
    // The button is tested with the engine's own conversion, as it may be destroyed before this
    // component is disabled.
    if (m_ClickCall != nullptr && ZorvaEngine::Object::op_Implicit(button))
        button->get_onClick()->RemoveListener(m_ClickCall);
}

// clickAction is a plain field rather than an add_ and remove_ pair, so assigning it replaces the
// previous action.
void OfferItemView::OnClick()
{
    if (clickAction != nullptr)
        clickAction->Invoke();
}

void OfferItemView::SetIcon(ZorvaEngine::Sprite* sprite)
{
    if (ZorvaEngine::Object::op_Implicit(sprite))
        Tarvik::Ref<Image>(icon)->set_sprite(sprite);
}

void OfferItemView::SetCount(int32_t n)
{
    Tarvik::Ref<RGX_TextBase>(countText)->set_text(Formatted(kCountFormat, n));
}

// Despite the name, the value is the coin price and goes to the price label; the item count is set
// by SetCount.
void OfferItemView::SetAmount(int32_t value)
{
    Tarvik::Ref<CoinPriceLabel>(price)->SetPrice(value);
}

SpriteCatalog* OfferCardView::get_Catalog()
{
    if (catalog == nullptr)
        catalog = ResolveCatalog();
    return catalog;
}

// Hooks the button independently of binding, so the Show methods can be called again without
// adding listeners.
void OfferCardView::OnEnable()
{
    if (m_ClickCall == nullptr)
        m_ClickCall = EventCallback::Create<EventCallback>(this, &OfferCardView::OnClicked);
    Tarvik::Ref<Button>(button)->get_onClick()->AddListener(m_ClickCall);
}

void OfferCardView::OnDisable()
{
    if (m_ClickCall != nullptr && ZorvaEngine::Object::op_Implicit(button))
        button->get_onClick()->RemoveListener(m_ClickCall);
}

// The two tests are independent. Neither Show method clears the other's record, so a card that has
// been given both kinds raises both events.
void OfferCardView::OnClicked()
{
    if (shownCoinItem != nullptr && InfoClicked != nullptr)
        InfoClicked->Invoke(shownCoinItem);
    if (shownOffer != nullptr && Selected != nullptr)
        Selected->Invoke(shownOffer);
}

void OfferCardView::ShowIcon(Tarvik::String* name)
{
    // The lookup result is tested before use, so an unknown name doesn't stop the caller from
    // setting its texts and price.
    if (SpriteCatalogEntry* entry = Tarvik::Ref<SpriteCatalog>(get_Catalog())->Find(name))
        Tarvik::Ref<Image>(icon)->set_sprite(entry->Sprite);
}

// A null item leaves the card exactly as it was. Otherwise the name text comes from the first
// energy content, and a bundle without one keeps the old text.
void OfferCardView::ShowUnitOffer(CoinItem* value)
{
    if (value == nullptr)
        return;
    shownCoinItem = value;
    ShowIcon(value->ImageName);
    Tarvik::Ref<Tarvik::List<ProfileReward*>> items(Tarvik::Ref<RewardBundle>(value->Bundle)->All());
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Tarvik::Ref<ProfileReward>((*items)[i])->Type() == kEnergyItem)
        {
            Tarvik::Ref<RGX_TextBase>(nameText)->set_text((*items)[i]->Text());
            break;
        }
    Tarvik::Ref<CoinPriceLabel>(coinPrice)->SetPrice(value->Price);
    // ShowItemOffer switches this object off, so a card that showed an offer before needs it
    // switched on again.
    SetActive(Tarvik::Ref<ZorvaEngine::Component>(priceObject)->get_gameObject(), true);
}

// The counterpart of ShowUnitOffer for an offer: the name text is the first unlimited content's
// amount, such as "30 min", and the price object is hidden instead of filled.
void OfferCardView::ShowItemOffer(ShopOffer* value)
{
    if (value == nullptr)
        return;
    shownOffer = value;
    ShowIcon(value->ImageName);
    Tarvik::Ref<Tarvik::List<ProfileReward*>> items(Tarvik::Ref<RewardBundle>(value->Bundle)->All());
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Tarvik::Ref<ProfileReward>((*items)[i])->Type() == kUnlimitedItem)
        {
            Tarvik::Ref<RGX_TextBase>(nameText)->set_text(Formatted(kAmountFormat, (*items)[i]->Amount));
            break;
        }
    SetActive(Tarvik::Ref<ZorvaEngine::Component>(priceObject)->get_gameObject(), false);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(OfferSlot, kGameImage, "Game", "OfferSlot")
{
    // The slots are plain objects held in OfferCard's list, not components, so the type itself is
    // marked serializable.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("object", &OfferSlot::object);
    r.Field("icon", &OfferSlot::icon);
    r.Field("text", &OfferSlot::text);
}

// The bound offer, the cached catalog and the Clicked delegate are runtime state and are not
// registered as fields; the offer can be read through get_Offer.
TARVIK_REGISTER(OfferCard, kGameImage, "Game", "OfferCard")
{
    r.Constructor<>();
    r.Field("background", &OfferCard::background);
    r.Field("smallBackground", &OfferCard::smallBackground);
    r.Field("largeBackground", &OfferCard::largeBackground);
    r.Field("artwork", &OfferCard::artwork);
    r.Field("button", &OfferCard::button);
    r.Field("specialText", &OfferCard::specialText);
    r.Field("typeOneObject", &OfferCard::typeOneObject);
    r.Field("typeTwoObject", &OfferCard::typeTwoObject);
    r.Field("featuredObject", &OfferCard::featuredObject);
    r.Field("plainObject", &OfferCard::plainObject);
    r.Field("wideObject", &OfferCard::wideObject);
    r.Field("slots", &OfferCard::slots);
    r.Method("add_Clicked", &OfferCard::add_Clicked);
    r.Method("remove_Clicked", &OfferCard::remove_Clicked);
    r.Method("get_Offer", &OfferCard::get_Offer);
    r.Method("SetOffer", &OfferCard::SetOffer);
    r.Method("SetFeatured", &OfferCard::SetFeatured);
    r.Method("OnClicked", &OfferCard::OnClicked);
}

TARVIK_REGISTER(CoinItemCard, kGameImage, "Game", "CoinItemCard")
{
    r.Constructor<>();
    r.Field("artwork", &CoinItemCard::artwork);
    r.Field("button", &CoinItemCard::button);
    r.Field("price", &CoinItemCard::price);
    r.Field("amountText", &CoinItemCard::amountText);
    r.Method("add_Clicked", &CoinItemCard::add_Clicked);
    r.Method("remove_Clicked", &CoinItemCard::remove_Clicked);
    r.Method("SetItem", &CoinItemCard::SetItem);
    r.Method("OnClicked", &CoinItemCard::OnClicked);
}

TARVIK_REGISTER(OfferItemView, kGameImage, "Game", "OfferItemView")
{
    r.Constructor<>();
    r.Field("icon", &OfferItemView::icon);
    r.Field("price", &OfferItemView::price);
    r.Field("countText", &OfferItemView::countText);
    r.Field("button", &OfferItemView::button);
    // The engine calls OnEnable and OnDisable by name, so these strings must stay as they are for
    // the button to be hooked and unhooked.
    r.Method("OnEnable", &OfferItemView::OnEnable);
    r.Method("OnDisable", &OfferItemView::OnDisable);
    r.Method("OnClick", &OfferItemView::OnClick);
    r.Method("SetIcon", &OfferItemView::SetIcon);
    r.Method("SetCount", &OfferItemView::SetCount);
    r.Method("SetAmount", &OfferItemView::SetAmount);
}

// The shown records and the catalog are not registered as fields; they are filled at run time by
// the Show methods and get_Catalog.
TARVIK_REGISTER(OfferCardView, kGameImage, "Game", "OfferCardView")
{
    r.Constructor<>();
    r.Field("icon", &OfferCardView::icon);
    r.Field("priceObject", &OfferCardView::priceObject);
    r.Field("nameText", &OfferCardView::nameText);
    r.Field("coinPrice", &OfferCardView::coinPrice);
    r.Field("button", &OfferCardView::button);
    r.Method("add_Selected", &OfferCardView::add_Selected);
    r.Method("remove_Selected", &OfferCardView::remove_Selected);
    r.Method("add_InfoClicked", &OfferCardView::add_InfoClicked);
    r.Method("remove_InfoClicked", &OfferCardView::remove_InfoClicked);
    r.Method("OnEnable", &OfferCardView::OnEnable);
    r.Method("OnDisable", &OfferCardView::OnDisable);
    r.Method("ShowUnitOffer", &OfferCardView::ShowUnitOffer);
    r.Method("ShowItemOffer", &OfferCardView::ShowItemOffer);
}
