/*
 * Builds the shop cards, attaches the windows' listeners on show and detaches them on hide, and
 * passes chosen coin items on to the shop service. In the shops, the two builds fill the card
 * lists and one shared order list, which ApplySortOrder then turns into positions, so it has to
 * follow the builds. CoinShopWindow wraps the ShopWindow steps with its close button. OfferWindow
 * creates no cards and does its attaching and detaching in the single method Listen. Delegates are
 * created on the first show and reused, so hiding removes the same objects that showing added.
 */
#include "game/ui/shop/ShopWindows.h"

#include "game/board/config/Economy.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/NumberText.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/shop/OfferTimerWidget.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/shop/ShopCards.h"
#include "game/ui/shop/ShopService.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <vector>

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

// The lists must exist before the first build, which adds to them directly.
ShopWindow::ShopWindow()
    : offerCards(Tarvik::New<Tarvik::List<OfferCard*>>()), coinItemCards(Tarvik::New<Tarvik::List<CoinItemCard*>>()),
      order(Tarvik::New<Tarvik::List<CardOrder*>>())
{
}

Tarvik::String* ShopWindow::get_ShowSound()
{
    return Tarvik::String::New(kShowSound);
}

// Stores the transform instead of the card, because the transform is what ApplySortOrder moves,
// and it lets both kinds of card share one list.
void ShopWindow::AddOrder(ZorvaEngine::Component* card, int32_t sortOrder)
{
    order->Add(Tarvik::New<CardOrder>(card->get_transform(), sortOrder));
}

// Keeps the first of each set of equal pairs, comparing transform and sort order together. Two
// cards with sort order 3 both stay, because their transforms differ; one transform listed twice
// with 3 is kept once. A pair is compared with those kept so far, so the cost grows with the
// square of the card count.
void ShopWindow::DropRepeatedOrders()
{
    auto* distinct = Tarvik::New<Tarvik::List<CardOrder*>>();
    for (int32_t i = 0; i < order->Count(); ++i)
    {
        CardOrder* pair = (*order)[i];
        bool seen = false;
        for (int32_t j = 0; j < distinct->Count() && !seen; ++j)
            seen = (*distinct)[j]->Card == pair->Card && (*distinct)[j]->SortOrder == pair->SortOrder;
        if (!seen)
            distinct->Add(pair);
    }
    order = distinct;
}

void ShopWindow::BuildOfferCards(Tarvik::List<ShopOffer*>* offers)
{
    Tarvik::Ref<Tarvik::List<ShopOffer*>> list(offers);
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        auto* card = Tarvik::Cast<OfferCard>(ZorvaEngine::Object::Instantiate(offerCardPrefab, cardParent));
        Tarvik::Ref<OfferCard>(card)->SetOffer((*list)[i]);
        offerCards->Add(card);
        AddOrder(card, (*list)[i]->SortOrder);
    }
    DropRepeatedOrders();
}

// Coin item cards go under the same parent as the offer cards, so the two kinds can be mixed by
// sort order.
void ShopWindow::BuildCoinItemCards(Tarvik::List<CoinItem*>* items)
{
    Tarvik::Ref<Tarvik::List<CoinItem*>> list(items);
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        auto* card = Tarvik::Cast<CoinItemCard>(ZorvaEngine::Object::Instantiate(coinItemCardPrefab, cardParent));
        Tarvik::Ref<CoinItemCard>(card)->SetItem((*list)[i]);
        coinItemCards->Add(card);
        AddOrder(card, (*list)[i]->SortOrder);
    }
    DropRepeatedOrders();
}

void ShopWindow::ApplySortOrder()
{
    // The list keeps the pairs reachable for the collector while they are sorted here.
    std::vector<CardOrder*> sorted;
    for (int32_t i = 0; i < order->Count(); ++i)
        sorted.push_back((*order)[i]);
    // Ascending order matters, because placing a card at a lower index later would shift those
    // already placed. Children A, B, C with sort orders 2, 0, 1 are sorted as B, C, A: B moves to
    // 0 giving B, A, C, then C moves to 1 giving B, C, A, and A is already at 2. std::sort does
    // not promise to keep the order of equal values.
    std::sort(sorted.begin(), sorted.end(), [](CardOrder* a, CardOrder* b) { return a->SortOrder < b->SortOrder; });
    auto* result = Tarvik::New<Tarvik::List<CardOrder*>>();
    for (CardOrder* pair : sorted)
        result->Add(pair);
    order = result;
    // The index is the sort order itself, not the place in the list: sort orders 0, 1 and 5 ask
    // for index 5 on the third card.
    for (int32_t i = 0; i < order->Count(); ++i)
        Tarvik::Ref<ZorvaEngine::Transform>((*order)[i]->Card)->SetSiblingIndex((*order)[i]->SortOrder);
}

void ShopWindow::OnBeforeShow()
{
    // Testing one handler is enough, as both are created together.
    if (m_CoinItemHandler == nullptr)
    {
        m_CoinItemHandler = Tarvik::Action<CoinItem*>::Create(this, &ShopWindow::OnCoinItemClicked);
        m_EnergyHandler = Tarvik::Action<int32_t>::Create(this, &ShopWindow::UpdateEnergy);
    }
    for (int32_t i = 0; i < coinItemCards->Count(); ++i)
        Tarvik::Ref<CoinItemCard>((*coinItemCards)[i])->add_Clicked(m_CoinItemHandler);
    Tarvik::Ref<EnergyMeter> meter(energy);
    Tarvik::AddHandler(meter->Changed, m_EnergyHandler);
    // Fills the display now, so it is right before the first Changed arrives.
    UpdateEnergy(meter->get_Current());
    ShowOfferTimer();
    if (Shown != nullptr)
        Shown->Invoke();
}

void ShopWindow::ShowOfferTimer()
{
    const bool present = ZorvaEngine::Object::op_Implicit(offerTimer);
    Tarvik::Ref<RewardService> service(rewards);
    // The level is required in either case; the test time switch stands in for the pending reward
    // only. At kFirstRewardLevel, with the switch off and no first timed reward pending, the timer
    // is hidden.
    const bool on = service->CurrentLevel() >= RewardService::kFirstRewardLevel &&
                    (GameClock::TestTimeSwitch || service->IsFirstTimedRewardPending());
    if (!present)
        return;
    Tarvik::Ref<ZorvaEngine::GameObject>(offerTimer->get_gameObject())->SetActive(on);
    if (!on)
        return;
    // The periods are set only on a timer that is shown. ShopService::ShowGiftWindow later asks
    // the shop's timer whether the first one is current.
    Tarvik::Ref<PlayerProfile> player(profile);
    offerTimer->set_FirstPeriod(player->GetPrimaryOfferWindow());
    offerTimer->set_SecondPeriod(player->get_SecondaryOfferWindow());
}

// The argument is ignored and the meter is read instead, so the amount and the unlimited flag come
// from the same source. The number is written even while its text is hidden, and just one of the
// text and the marker is active afterwards.
void ShopWindow::UpdateEnergy(int32_t)
{
    Tarvik::Ref<EnergyMeter> meter(energy);
    Tarvik::Ref<Zorva::Text::RGX_TextBase> text(energyText);
    text->set_text(NumberText::Grouped(meter->get_Current()));
    const bool unlimited = meter->unlimited;
    Tarvik::Ref<ZorvaEngine::GameObject>(text->get_gameObject())->SetActive(!unlimited);
    Tarvik::Ref<ZorvaEngine::GameObject>(unlimitedMarker)->SetActive(unlimited);
}

void ShopWindow::OnShown()
{
    // Lays the cards out at once instead of leaving it to a later layout pass.
    ZorvaEngine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(cardContainer);
}

void ShopWindow::OnHiding()
{
    // Hiding copes with things already gone: energy may be null, and a destroyed card fails the
    // engine's object test below and is skipped.
    if (energy != nullptr)
        Tarvik::RemoveHandler(energy->Changed, m_EnergyHandler);
    for (int32_t i = 0; i < coinItemCards->Count(); ++i)
        if (ZorvaEngine::Object::op_Implicit((*coinItemCards)[i]))
            (*coinItemCards)[i]->remove_Clicked(m_CoinItemHandler);
    if (Hidden2 != nullptr)
        Hidden2->Invoke();
}

void ShopWindow::OnCoinItemClicked(CoinItem* item)
{
    Tarvik::Ref<ShopService>(shop)->BuyForCoins(item);
}

void CoinShopWindow::OnBeforeShow()
{
    // The base goes first, so the shop's listeners are in place and Shown is raised before Shown2.
    ShopWindow::OnBeforeShow();
    // The cast makes the target's type match the class that declares Hide.
    if (m_CloseCall == nullptr)
        m_CloseCall = EventCallback::Create<EventCallback>(static_cast<WindowBase*>(this), &WindowBase::Hide);
    Tarvik::Ref<Button>(closeButton)->get_onClick()->AddListener(m_CloseCall);
    if (Shown2 != nullptr)
        Shown2->Invoke();
}

void CoinShopWindow::OnHiding()
{
    // The delegate is null when the window is hidden without having been shown, and then there is
    // nothing to remove.
    if (m_CloseCall != nullptr && ZorvaEngine::Object::op_Implicit(closeButton))
        closeButton->get_onClick()->RemoveListener(m_CloseCall);
    // The base raises Hidden2, so it comes before Hidden3.
    ShopWindow::OnHiding();
    if (Hidden3 != nullptr)
        Hidden3->Invoke();
}

OfferWindow::OfferWindow() : cards(Tarvik::New<Tarvik::List<OfferCardView*>>()) {}

void OfferWindow::ShowFeaturedOffer(ShopOffer* offer)
{
    Tarvik::Ref<OfferCardView>(featuredCard)->ShowItemOffer(offer);
}

void OfferWindow::ShowCoinItems(Tarvik::List<CoinItem*>* items)
{
    Tarvik::Ref<Tarvik::List<CoinItem*>> list(items);
    // The prepared cards set the count: with 3 cards and 5 items, items 0 to 2 are shown and the
    // other two are left out.
    for (int32_t i = 0; i < cards->Count(); ++i)
        Tarvik::Ref<OfferCardView>((*cards)[i])->ShowUnitOffer((*list)[i]);
}

void OfferWindow::OnBeforeShow()
{
    Listen(true);
}

void OfferWindow::OnBeforeShow(Tarvik::Object*)
{
    Listen(true);
}

void OfferWindow::OnHiding()
{
    Listen(false);
}

void OfferWindow::Listen(bool on)
{
    // Makes repeated calls harmless: if both OnBeforeShow overloads ran, the listeners would still
    // be added once, and hiding a window that is not listening does nothing.
    if (m_Listening == on)
        return;
    m_Listening = on;
    if (m_CloseCall == nullptr)
    {
        m_CloseCall = EventCallback::Create<EventCallback>(this, &OfferWindow::Close);
        m_FlowHandler = Tarvik::Action<>::Create(this, &OfferWindow::OnFlowFinished);
        m_ChosenHandler = Tarvik::Action<CoinItem*>::Create(this, &OfferWindow::OnCoinItemChosen);
    }
    Tarvik::Ref<EnergyMeter> meter(energy);
    // The view joins the meter only if it implements IEnergyListener, and the background closes
    // the window only if it is a Button; otherwise each is passed over.
    auto* view = Tarvik::As<IEnergyListener>(energyView);
    auto* backgroundButton = Tarvik::As<Button>(background);
    Tarvik::Ref<ShopService> service(shop);
    if (on)
    {
        if (view != nullptr)
            meter->AddListener(view);
        Tarvik::Ref<Button>(closeButton)->get_onClick()->AddListener(m_CloseCall);
        if (backgroundButton != nullptr)
            backgroundButton->get_onClick()->AddListener(m_CloseCall);
        service->add_FlowFinished(m_FlowHandler);
        for (int32_t i = 0; i < cards->Count(); ++i)
            Tarvik::Ref<OfferCardView>((*cards)[i])->add_InfoClicked(m_ChosenHandler);
        return;
    }
    if (view != nullptr)
        meter->RemoveListener(view);
    if (ZorvaEngine::Object::op_Implicit(closeButton))
        closeButton->get_onClick()->RemoveListener(m_CloseCall);
    // Covers both a background that is not a button and one already destroyed.
    if (ZorvaEngine::Object::op_Implicit(backgroundButton))
        backgroundButton->get_onClick()->RemoveListener(m_CloseCall);
    service->remove_FlowFinished(m_FlowHandler);
    for (int32_t i = 0; i < cards->Count(); ++i)
        if (ZorvaEngine::Object::op_Implicit((*cards)[i]))
            (*cards)[i]->remove_InfoClicked(m_ChosenHandler);
}

// Brings back the energy view that OnCoinItemChosen hid, when the shop service raises
// FlowFinished.
void OfferWindow::OnFlowFinished()
{
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<ZorvaEngine::Component>(energyView)->get_gameObject())
        ->SetActive(true);
}

void OfferWindow::OnCoinItemChosen(CoinItem* item)
{
    Tarvik::Ref<CoinItem> chosen(item);
    // The same test as in ShopService::BuyForCoins, made here first so that a short balance opens
    // the coin shop instead of the service's message. At a price of 100, 99 coins open the coin
    // shop and 100 go on to the sale.
    if (Tarvik::Ref<PlayerProfile>(profile)->get_Coins() < chosen->Price)
    {
        Tarvik::Ref<KeyedObjectMap>(registry)->Show(WindowIds::kCoinShopWindow);
        return;
    }
    // Hidden before the call, because BuyForCoins can spend the coins and grant the bundle before
    // it returns.
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<ZorvaEngine::Component>(energyView)->get_gameObject())
        ->SetActive(false);
    Tarvik::Ref<ShopService>(shop)->BuyForCoins(chosen);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(CardOrder, kGameImage, "Game", "CardOrder")
{
    r.Field("Card", &CardOrder::Card);
    r.Field("SortOrder", &CardOrder::SortOrder);
}

// The lists offerCards, coinItemCards and order are not registered; the builds fill them in code.
TARVIK_REGISTER(ShopWindow, kGameImage, "Game", "ShopWindow")
{
    r.Constructor<>();
    r.Field("cardContainer", &ShopWindow::cardContainer);
    r.Field("cardParent", &ShopWindow::cardParent);
    r.Field("offerCardPrefab", &ShopWindow::offerCardPrefab);
    r.Field("coinItemCardPrefab", &ShopWindow::coinItemCardPrefab);
    r.Field("offerTimer", &ShopWindow::offerTimer);
    r.Field("energyText", &ShopWindow::energyText);
    r.Field("unlimitedMarker", &ShopWindow::unlimitedMarker);
    Zorva::Kits::InjectField(r, "shop", &ShopWindow::shop);
    Zorva::Kits::InjectField(r, "profile", &ShopWindow::profile);
    Zorva::Kits::InjectField(r, "energy", &ShopWindow::energy);
    Zorva::Kits::InjectField(r, "rewards", &ShopWindow::rewards);
    r.Method("get_Id", &ShopWindow::get_Id);
    r.Method("get_OfferTimer", &ShopWindow::get_OfferTimer);
    r.Method("BuildOfferCards", &ShopWindow::BuildOfferCards);
    r.Method("BuildCoinItemCards", &ShopWindow::BuildCoinItemCards);
    r.Method("ApplySortOrder", &ShopWindow::ApplySortOrder);
    r.Method("OnCoinItemClicked", &ShopWindow::OnCoinItemClicked);
    r.Method("UpdateEnergy", &ShopWindow::UpdateEnergy);
}

TARVIK_REGISTER(CoinShopWindow, kGameImage, "Game", "CoinShopWindow")
{
    r.Constructor<>();
    r.Field("closeButton", &CoinShopWindow::closeButton);
    r.Method("get_Id", &CoinShopWindow::get_Id);
}

TARVIK_REGISTER(ShopPlainWindow, kGameImage, "Game", "ShopPlainWindow")
{
    r.Constructor<>();
    r.Method("get_Id", &ShopPlainWindow::get_Id);
    r.Method("get_BringToFront", &ShopPlainWindow::get_BringToFront);
}

// Here cards is registered, unlike the shop's card lists, because OfferWindow adds none itself and
// works with those it is given.
TARVIK_REGISTER(OfferWindow, kGameImage, "Game", "OfferWindow")
{
    r.Constructor<>();
    r.Field("energyView", &OfferWindow::energyView);
    r.Field("featuredCard", &OfferWindow::featuredCard);
    r.Field("cards", &OfferWindow::cards);
    r.Field("closeButton", &OfferWindow::closeButton);
    Zorva::Kits::InjectField(r, "profile", &OfferWindow::profile);
    Zorva::Kits::InjectField(r, "energy", &OfferWindow::energy);
    Zorva::Kits::InjectField(r, "shop", &OfferWindow::shop);
    r.Method("get_Id", &OfferWindow::get_Id);
    r.Method("ShowFeaturedOffer", &OfferWindow::ShowFeaturedOffer);
    r.Method("ShowCoinItems", &OfferWindow::ShowCoinItems);
    r.Method("Close", &OfferWindow::Close);
    r.Method("OnFlowFinished", &OfferWindow::OnFlowFinished);
    r.Method("OnCoinItemChosen", &OfferWindow::OnCoinItemChosen);
}
