// The shop on real components: coin purchases through the shop service (the balance test, the questions
// asked while the energy is unlimited or full, the grants and the collect window), binding the windows
// once, the cards' contents and clicks, the shop window's featured-offer timer and energy, and the offer
// window's short balance.

#include "game/ui/shop/Tests/ShopFixture.h"

#include "game/boot/backend/ClientState.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/shop/ShopCards.h"
#include "game/ui/shop/ShopService.h"
#include "game/ui/shop/ShopWindows.h"
#include "game/ui/shop/SpriteCatalog.h"
#include "game/ui/windows/MessageBoxArgs.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using namespace shoptest;
using Zorva::Text::RGX_TextBase;

class ShopServiceTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // The cards take the shop sprites, and their price labels the profile, from the project container.
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        // The project container is shared between tests, so a binding made by an earlier test is
        // kept and not made twice. The profile bound here is not the fixture's own; NewPrice hands
        // the fixture's profile to the price labels directly.
        if (!container->HasBinding(Tarvik::TypeOf<SpriteCatalog>()))
            container->Bind<SpriteCatalog>()->AsSingle();
        if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
            container->Bind<PlayerProfile>()->AsSingle();
        catalog = container->Resolve<SpriteCatalog>();
        catalog->asset = ZorvaEngine::ScriptableObject::CreateInstance<SpriteCatalogAsset>();
        // The asset joins the fixture's list, so ShopTest::TearDown destroys its native object.
        m_Made.push_back(static_cast<::Object*>(catalog->asset->GetCachedPtr()));
        // The entries carry names without pictures. Item and Offer use "coins_s" and "gift", so
        // lookups by those names find an entry.
        for (const char* name : {"gift", "pack", "coins_s", "coins_l"})
        {
            auto* entry = Tarvik::New<SpriteCatalogEntry>();
            entry->Name = Tarvik::String::New(name);
            catalog->asset->Entries->Add(entry);
        }
        collect = NewStandIn(WindowIds::kRewardCollectWindow);
        messageBox = NewStandIn(WindowIds::kMessageBoxWindow);
        shop = Tarvik::New<ShopService>();
        shop->registry = registry;
        shop->profile = profile;
        shop->energy = meter;
        shop->rewardService = rewards;
        shop->grantService = applier;
        // The configuration starts without offers, which is the state the binding test relies on
        // for its exception.
        shop->config = Tarvik::New<ShopData>();
    }
    void TearDown() override
    {
        // The catalogue lives in the shared container and outlasts the test, so it drops the asset
        // before the base class destroys it.
        catalog->asset = nullptr;
        ShopTest::TearDown();
    }
    // An energy of 0 leaves the bundle with an energy content that gives nothing, which the grant
    // test uses.
    CoinItem* Item(int32_t price, int32_t energy, int32_t sortOrder = 0, const char* image = "coins_s")
    {
        auto* item = Tarvik::New<CoinItem>();
        item->Price = price;
        item->Name = Tarvik::String::New("pack");
        item->ImageName = Tarvik::String::New(image);
        item->SortOrder = sortOrder;
        item->Bundle->Energy->Amount = energy;
        Pictures(item->Bundle);
        return item;
    }
    ShopOffer* Offer(int32_t type, int32_t sortOrder, std::initializer_list<std::pair<int32_t, int32_t>> contents)
    {
        auto* offer = Tarvik::New<ShopOffer>();
        offer->ImageName = Tarvik::String::New("gift");
        offer->Type = type;
        offer->SortOrder = sortOrder;
        // Each pair is a kind and an amount: 0 for coins, 1 for energy, 2 for minutes of unlimited
        // energy, anything else for unit cards. {2, 30} is half an hour unlimited. Repeating one
        // of the first three overwrites its amount, while repeated cards add up as separate
        // rewards.
        for (auto [kind, amount] : contents)
        {
            if (kind == 0)
                offer->Bundle->Coins->Amount = amount;
            else if (kind == 1)
                offer->Bundle->Energy->Amount = amount;
            else if (kind == 2)
                offer->Bundle->UnlimitedEnergy->Amount = amount;
            else
                offer->Bundle->Upgrades->Add(Tarvik::New<UnitUpgradeReward>(1, amount, 3));
        }
        // Comes after the contents are filled in, since cards added later would have no sprite
        // providers.
        Pictures(offer->Bundle);
        return offer;
    }
    // The three fixed contents need the sprite provider only. Unit cards go through Pictured,
    // which also sets their unit sprites. It may be called again on the same bundle.
    void Pictures(RewardBundle* bundle)
    {
        bundle->Coins->spriteProvider = sprites;
        bundle->Energy->spriteProvider = sprites;
        bundle->UnlimitedEnergy->spriteProvider = sprites;
        for (UnitUpgradeReward* cards : *bundle->Upgrades)
            Pictured(cards);
    }
    RGX_TextBase* Text(const char* name, UiObject* parent)
    {
        return Object(name, parent)->AddComponent<RGX_TextBase>();
    }
    OfferCard* NewOfferCard(UiObject* parent, int32_t slots)
    {
        UiObject* go = Object("OfferCard", parent);
        go->AddComponent<ZorvaEngine::RectTransform>();
        auto* card = go->AddComponent<OfferCard>();
        card->background = Object("Background", go)->AddComponent<ZorvaEngine::UI::Image>();
        card->artwork = Object("Artwork", go)->AddComponent<ZorvaEngine::UI::Image>();
        card->button = Object("Button", go)->AddComponent<ZorvaEngine::UI::Button>();
        card->specialText = Text("Special", go);
        card->typeOneObject = Object("TypeOne", go);
        card->typeTwoObject = Object("TypeTwo", go);
        card->featuredObject = Object("Featured", go);
        card->plainObject = Object("Plain", go);
        card->wideObject = Object("Wide", go);
        card->slots = Tarvik::New<Tarvik::List<OfferSlot*>>();
        // The number of slots is the caller's choice; slots that an offer does not fill are
        // expected to be inactive after SetOffer.
        for (int32_t i = 0; i < slots; ++i)
        {
            auto* slot = Tarvik::New<OfferSlot>();
            slot->object = Object("Slot", go);
            slot->icon = Object("Icon", slot->object)->AddComponent<ZorvaEngine::UI::Image>();
            slot->text = Text("Amount", slot->object);
            card->slots->Add(slot);
        }
        return card;
    }
    CoinPriceLabel* NewPrice(UiObject* parent)
    {
        UiObject* go = Object("Price", parent);
        // Switched off until the text, the profile and both styles are set, so the label does not
        // wake half wired.
        go->SetActive(false);
        auto* price = go->AddComponent<CoinPriceLabel>();
        price->text = go->AddComponent<RGX_TextBase>();
        price->profile = profile;
        price->affordableStyle = Object("affordable", go);
        price->unaffordableStyle = Object("unaffordable", go);
        go->SetActive(true);
        return price;
    }
    CoinItemCard* NewCoinItemCard(UiObject* parent)
    {
        UiObject* go = Object("CoinItemCard", parent);
        go->AddComponent<ZorvaEngine::RectTransform>();
        auto* card = go->AddComponent<CoinItemCard>();
        card->artwork = Object("Artwork", go)->AddComponent<ZorvaEngine::UI::Image>();
        card->button = Object("Button", go)->AddComponent<ZorvaEngine::UI::Button>();
        card->price = NewPrice(go);
        card->amountText = Text("Amount", go);
        return card;
    }
    OfferCardView* NewCardView(UiObject* parent)
    {
        UiObject* go = Object("CardView", parent);
        go->SetActive(false);
        auto* card = go->AddComponent<OfferCardView>();
        card->catalog = catalog;
        card->icon = Object("Icon", go)->AddComponent<ZorvaEngine::UI::Image>();
        card->nameText = Text("Name", go);
        card->coinPrice = NewPrice(go);
        // The price object and the coin price are the same component here, so the view has one
        // price to show.
        card->priceObject = card->coinPrice;
        card->button = Object("Button", go)->AddComponent<ZorvaEngine::UI::Button>();
        go->SetActive(true);
        return card;
    }
    template <class W> W* NewShop(const char* name, int32_t level)
    {
        // The level is set before the window exists, so the window meets it from its wake-up on.
        SetLevel(level);
        auto* window = NewWindow<W>(name);
        window->cardParent = window->root->get_transform();
        // W is a template parameter, so the word template is needed for the compiler to read
        // AddComponent as a member template.
        window->cardContainer = window->root->template AddComponent<ZorvaEngine::RectTransform>();
        UiObject* prefabs = Object("Prefabs");
        // The card prefabs sit under an inactive object, so the originals do not appear as cards
        // of the shop themselves.
        prefabs->SetActive(false);
        window->offerCardPrefab = NewOfferCard(prefabs, 4);
        window->coinItemCardPrefab = NewCoinItemCard(prefabs);
        window->offerTimer = NewOfferTimer(window->root);
        window->energyText = Text("Energy", window->root);
        window->unlimitedMarker = Object("Unlimited", window->root);
        window->shop = shop;
        window->profile = profile;
        window->energy = meter;
        window->rewards = rewards;
        // Activation comes last, once the prefabs, the timer and the services are all assigned.
        window->get_gameObject()->SetActive(true);
        return window;
    }
    // The count covers the ordinary cards; the featured card is made in addition to them.
    OfferWindow* NewOfferWindow(int32_t cards)
    {
        auto* window = NewWindow<OfferWindow>("Offer");
        window->featuredCard = NewCardView(window->root);
        for (int32_t i = 0; i < cards; ++i)
            window->cards->Add(NewCardView(window->root));
        window->closeButton = Object("Close", window->root)->AddComponent<ZorvaEngine::UI::Button>();
        window->energyView = Object("EnergyView", window->root)->AddComponent<ZorvaEngine::RectTransform>();
        window->profile = profile;
        window->energy = meter;
        window->shop = shop;
        window->get_gameObject()->SetActive(true);
        return window;
    }
    // Null as long as the message box has not been shown with arguments, which is how tests tell
    // that no question was asked.
    MessageBoxArgs* Asked() { return Tarvik::As<MessageBoxArgs>(messageBox->lastArgs); }
    // A label without text reads as an empty string, so null and empty look the same to the
    // expectations.
    static std::string Of(RGX_TextBase* text) { return text->get_text() != nullptr ? text->get_text()->ToUtf8() : ""; }

    SpriteCatalog* catalog = nullptr;
    StandInWindow* collect = nullptr;
    StandInWindow* messageBox = nullptr;
    ShopService* shop = nullptr;
};

TEST_F(ShopServiceTest, ACoinItemIsBoughtAtOnceOrAfterAQuestionAndNeverOnAShortBalance)
{
    struct Case
    {
        const char* what;
        int32_t coins;
        bool unlimited;
        int32_t energy;
        const char* question; // null: no question
        bool bought;          // at once, or after the confirmation
    };
    // The price is 300 in all rows. The first two sit on either side of it, 300 and 299, and the
    // last two have coins to spare so that the energy alone decides whether a question comes.
    const Case cases[] = {
        {"a balance equal to the price buys at once", 300, false, 10, nullptr, true},
        {"a short balance asks for coins and buys nothing", 299, false, 10, "No coins", false},
        {"unlimited energy asks first", 1000, true, 10, "Unlimited now", true},
        {"full energy asks first", 1000, false, 30, "Energy full", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        profile->SetCoins(c.coins);
        meter->unlimited = c.unlimited;
        meter->set_Energy(c.energy);
        messageBox->lastArgs = nullptr;
        collect->shows = 0;
        CoinItem* item = Item(300, 5);
        shop->BuyForCoins(item);
        const bool asked = c.question != nullptr;
        // Must be fatal, as the lines below dereference the question.
        ASSERT_EQ(asked, Asked() != nullptr);
        if (asked)
        {
            EXPECT_EQ(c.question, Asked()->message->ToUtf8());
            EXPECT_EQ(c.coins, profile->get_Coins()) << "nothing is spent before the answer";
            EXPECT_EQ(0, collect->shows);
            // A message without a confirm callback only informs. The row ends here, with the
            // balance already checked above.
            if (Asked()->onConfirm == nullptr)
            {
                EXPECT_FALSE(c.bought);
                EXPECT_TRUE(Asked()->singleButton);
                continue;
            }
            EXPECT_FALSE(Asked()->singleButton);
            EXPECT_EQ("Buy", Asked()->confirmLabel->ToUtf8());
            // Plays the part of the player pressing the confirm button; the purchase goes through
            // inside this call.
            Asked()->onConfirm->Invoke();
        }
        EXPECT_EQ(c.bought ? c.coins - 300 : c.coins, profile->get_Coins());
        EXPECT_EQ(c.bought ? 1 : 0, collect->shows) << "the collect window shows what was granted";
        if (c.bought)
        {
            // In the full-energy row this is 30 + 5 = 35, so bought energy goes above the maximum
            // of 30.
            EXPECT_EQ(c.energy + 5, meter->get_Energy());
        }
    }
}

TEST_F(ShopServiceTest, APurchaseGrantsOnlyTheContentsThatGiveSomethingAndFinishesWhenTheCollectWindowCloses)
{
    profile->SetCoins(1000);
    CoinItem* item = Item(200, 0);
    // The card is added after Item has already set the sprite providers, hence the second call to
    // Pictures.
    item->Bundle->Upgrades->Add(Tarvik::New<UnitUpgradeReward>(1, 4, 3));
    Pictures(item->Bundle);
    int finished = 0;
    shop->add_FlowFinished(Tarvik::Action<>::FromLambda([&] { ++finished; }));
    // Called directly, past the balance test and the questions of BuyForCoins.
    shop->CompleteCoinPurchase(item);
    EXPECT_EQ(800, profile->get_Coins()) << "the price is spent once";
    EXPECT_EQ(10, meter->get_Energy()) << "an energy content of 0 is not granted";
    // The collect window is shown with the list of granted rewards. It holds the four unit cards
    // as one reward and leaves out the energy of 0.
    auto* granted = Tarvik::Cast<Tarvik::List<ProfileReward*>>(collect->lastArgs);
    ASSERT_EQ(1, granted->Count());
    EXPECT_EQ(3, (*granted)[0]->Type());
    EXPECT_TRUE(ClientState::get_Instance()->get_ShopContext()->get_shopFlag());
    EXPECT_EQ(std::vector<std::string>{"purchase"}, backend->Names());
    EXPECT_EQ(0, finished);
    collect->Hide();
    EXPECT_EQ(1, finished);
    // A second round of showing and hiding proves that the service removed its handler after the
    // first close.
    collect->Show();
    collect->Hide();
    EXPECT_EQ(1, finished) << "the close handler went with the first close";

    // The purchase's flag goes out with the shop's closing report, and stays until it is cleared.
    for (bool bought : {true, false})
    {
        ShopService::ReportPurchaseFlag();
        ASSERT_EQ("shop_closed", backend->Names().back());
        // Names and parameters are recorded together, so the last index of one fits the other. The
        // first round reports true, and the second reports false because the flag was cleared in
        // between.
        EXPECT_EQ(bought, Tarvik::Unbox<bool>(backend->Parameter(backend->names->Count() - 1, "shop_flag")));
        ShopService::ClearPurchaseFlag();
        EXPECT_FALSE(ClientState::get_Instance()->get_ShopContext()->get_shopFlag());
        EXPECT_EQ("shop_opened", backend->Names().back());
    }
}

TEST_F(ShopServiceTest, BindingNeedsAnOfferWithUnlimitedEnergyAndHappensOnce)
{
    // All the shop windows are made first, since Initialize fetches them before it looks for the
    // offer.
    auto* shopWindow = NewShop<ShopWindow>("Shop", 1);
    NewShop<CoinShopWindow>("CoinShop", 1);
    auto* offerWindow = NewOfferWindow(0);
    auto* plainWindow = NewWindow<ShopPlainWindow>("Plain");
    plainWindow->get_gameObject()->SetActive(true);
    EXPECT_EQ(static_cast<Tarvik::Object*>(plainWindow), registry->Find(28)) << "the plain window is window 28";
    // RaisedBy gives the exception's type and message as text, or an empty string when nothing was
    // raised.
    EXPECT_EQ("InvalidOperationException: No shop offer holds unlimited energy", RaisedBy([&] { shop->Initialize(); }));
    EXPECT_FALSE(shop->initialised) << "not bound: the next start tries again";
    // The window fields are filled although the call raised, which shows that the fetching comes
    // before the search through the offers.
    EXPECT_EQ(shopWindow, shop->shopWindow);
    EXPECT_EQ(plainWindow, shop->plainWindow) << "fetched with the other shop windows";

    // Bound once, a second call touches nothing: the windows may even be gone.
    shop->initialised = true;
    ZorvaEngine::Object::DestroyImmediate(offerWindow->get_gameObject());
    EXPECT_EQ("", RaisedBy([&] { shop->Initialize(); }));
}

TEST_F(ShopServiceTest, AnOfferCardShowsItsContentsInTheirSlotsAndRaisesClickedOncePerBinding)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<int32_t, int32_t>> contents;
        bool large;
        bool featured;
        std::vector<std::string> slots; // "-" for an inactive slot
        const char* special;
    };
    // Coins are shown with a thousands separator and energy without, so the same 12500 reads
    // differently in the two slots. In the second row three contents give the wide layout, but
    // unlimited energy goes to the special text and marks the card as featured, leaving two slots
    // in use.
    const Case cases[] = {
        {"two contents: the small background",
         {{0, 12500}, {1, 12500}},
         false,
         false,
         {"12,500", "12500", "-", "-"},
         ""},
        {"unlimited energy takes no slot",
         {{0, 50}, {1, 2}, {2, 30}},
         true,
         true,
         {"50", "2", "-", "-"},
         "30 min unlimited"},
        {"cards are plain", {{3, 4}}, false, false, {"4", "-", "-", "-"}, ""},
    };
    UiObject* parent = Object("Cards");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new card for each row, so slots switched on by one offer cannot carry over to the
        // next.
        OfferCard* card = NewOfferCard(parent, 4);
        // All rows use type 2, so the second type object is expected on and the first off.
        card->SetOffer(Offer(2, 0, c.contents));
        EXPECT_EQ(c.large, card->wideObject->get_activeSelf());
        EXPECT_EQ(c.featured, card->featuredObject->get_activeSelf());
        EXPECT_EQ(!c.featured, card->plainObject->get_activeSelf());
        EXPECT_TRUE(card->typeTwoObject->get_activeSelf());
        EXPECT_FALSE(card->typeOneObject->get_activeSelf());
        std::vector<std::string> slots;
        for (OfferSlot* slot : *card->slots)
            slots.push_back(slot->object->get_activeSelf() ? Of(slot->text) : "-");
        EXPECT_EQ(c.slots, slots);
        EXPECT_EQ(c.special, Of(card->specialText));
    }

    OfferCard* card = NewOfferCard(parent, 3);
    ShopOffer* offer = Offer(1, 0, {{0, 10}, {1, 3}, {2, 15}});
    card->SetOffer(offer);
    int clicks = 0;
    // The right offer adds 1 and any other adds 100, so a wrong argument cannot pass for an extra
    // click.
    card->add_Clicked(Tarvik::Action<ShopOffer*>::FromLambda([&](ShopOffer* o) { clicks += o == offer ? 1 : 100; }));
    card->button->get_onClick()->Invoke();
    EXPECT_EQ(1, clicks);
    // Setting the offer again adds another listener to the button. The next click therefore raises
    // Clicked twice, and the count goes from 1 to 3.
    card->SetOffer(offer);
    card->button->get_onClick()->Invoke();
    EXPECT_EQ(3, clicks) << "bound twice, two listeners";

    CoinItemCard* coinCard = NewCoinItemCard(parent);
    CoinItem* item = Item(120, 40);
    coinCard->SetItem(item);
    EXPECT_EQ("40", Of(coinCard->amountText));
    EXPECT_EQ(120, coinCard->price->price);
    int coinClicks = 0;
    // The item is set once before and once after this subscription, so a single click reaches the
    // handler twice.
    coinCard->add_Clicked(Tarvik::Action<CoinItem*>::FromLambda([&](CoinItem* i) { coinClicks += i == item; }));
    coinCard->SetItem(item);
    coinCard->button->get_onClick()->Invoke();
    EXPECT_EQ(2, coinClicks);
}

TEST_F(ShopServiceTest, TheShopShowsTheFeaturedTimerFromTheFourthLevelAndFollowsTheEnergy)
{
    struct Case
    {
        int32_t level;
        int32_t dailyId;
        bool shown;
    };
    // The timer is expected at level 4 with a Count of 0 and in no other row: level 3 is too low,
    // a Count of 2 hides it, and so does level 5.
    const Case cases[] = {{3, 0, false}, {4, 0, true}, {4, 2, false}, {5, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        auto* window = NewShop<ShopWindow>("Shop", c.level);
        profile->GetPrimaryOfferWindow()->Count = c.dailyId;
        // The two periods end at different times, two and three hours ahead, so the timer's text
        // shows which record it counts down.
        profile->GetPrimaryOfferWindow()->End = m_Clock.now.AddTicks(2 * kTicksPerHour);
        profile->get_SecondaryOfferWindow()->End = m_Clock.now.AddTicks(3 * kTicksPerHour);
        window->Show();
        EXPECT_EQ(c.shown, window->offerTimer->get_gameObject()->get_activeSelf());
        if (c.shown)
        {
            EXPECT_EQ(profile->GetPrimaryOfferWindow(), window->offerTimer->get_FirstPeriod());
            EXPECT_EQ(profile->get_SecondaryOfferWindow(), window->offerTimer->get_SecondPeriod());
            EXPECT_EQ("1h 59m", Of(window->offerTimer->timeText)) << "restarted on the daily record";
        }
        window->Hide();
        // The next row makes another window with the same id, so this one is removed first.
        ZorvaEngine::Object::DestroyImmediate(window->get_gameObject());
    }

    auto* window = NewShop<ShopWindow>("Shop", 1);
    meter->set_Energy(12);
    window->Show();
    EXPECT_EQ("12", Of(window->energyText));
    EXPECT_TRUE(window->energyText->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(window->unlimitedMarker->get_activeSelf());
    meter->unlimited = true;
    // Assigning the unlimited field notifies nobody, so the event is raised by hand. The 30 passed
    // along does not show, because the number is hidden.
    meter->Changed->Invoke(30);
    EXPECT_FALSE(window->energyText->get_gameObject()->get_activeSelf()) << "unlimited hides the number";
    EXPECT_TRUE(window->unlimitedMarker->get_activeSelf());
    window->Hide();
    // The shop is the only listener in this test, so an empty event means that hiding removed its
    // handler.
    EXPECT_EQ(nullptr, meter->Changed) << "a hidden shop no longer follows the energy";
}

TEST_F(ShopServiceTest, TheOfferWindowOpensOnlyTheCoinShopOnAShortBalance)
{
    StandInWindow* coinShop = NewStandIn(WindowIds::kCoinShopWindow);
    OfferWindow* window = NewOfferWindow(2);
    // The window has two cards and the list is empty, so filling the row raises.
    EXPECT_NE("", RaisedBy([&] { window->ShowCoinItems(Tarvik::New<Tarvik::List<CoinItem*>>()); }))
        << "a list shorter than the row";
    auto* items = Tarvik::New<Tarvik::List<CoinItem*>>();
    // Items go to the cards in list order, so card 0 sells the one for 500.
    items->Add(Item(500, 5));
    items->Add(Item(100, 1));
    window->ShowCoinItems(items);
    window->Show();
    // One coin short: the click opens the coin shop, spends nothing and leaves the energy view
    // visible.
    profile->SetCoins(499);
    (*window->cards)[0]->button->get_onClick()->Invoke();
    EXPECT_EQ(1, coinShop->shows);
    EXPECT_EQ(499, profile->get_Coins());
    EXPECT_TRUE(window->energyView->get_gameObject()->get_activeSelf());
    EXPECT_EQ(0, collect->shows);

    // The energy is 10 of 30, so no question comes between the click and the purchase.
    profile->SetCoins(500);
    (*window->cards)[0]->button->get_onClick()->Invoke();
    EXPECT_EQ(1, coinShop->shows);
    EXPECT_EQ(0, profile->get_Coins()) << "an equal balance buys";
    EXPECT_FALSE(window->energyView->get_gameObject()->get_activeSelf()) << "hidden while the purchase runs";
    // Closing the collect window ends the purchase, and that is what brings the energy view back.
    collect->Hide();
    EXPECT_TRUE(window->energyView->get_gameObject()->get_activeSelf()) << "back once the flow has finished";
    window->closeButton->get_onClick()->Invoke();
    EXPECT_FALSE(window->get_IsShown());
}

// Window 23 is the offer window from its wake-up; the menu's short start and the battle's retry show it with the
// missing energy's cost, and get a window that sells and tells its hiding.
TEST_F(ShopServiceTest, TheOfferWindowHoldsItsIdFromItsWakeUpAndSellsWhenShownWithACost)
{
    StandInWindow* coinShop = NewStandIn(WindowIds::kCoinShopWindow);
    OfferWindow* window = NewOfferWindow(1);
    // Checked before the window has been shown: activation alone has to register it. Fatal,
    // because the lookup below is dereferenced.
    ASSERT_EQ(static_cast<Tarvik::Object*>(window), registry->Find(WindowIds::kEnergyOfferWindow));

    auto* items = Tarvik::New<Tarvik::List<CoinItem*>>();
    items->Add(Item(500, 5));
    window->ShowCoinItems(items);
    int hidden = 0;
    // Subscribes through the registry, the way a caller that knows only the id would.
    registry->FindWindow(WindowIds::kEnergyOfferWindow)->add_Hidden(Tarvik::Action<>::FromLambda([&] { ++hidden; }));
    // The boxed 5 takes the path of showing with arguments, unlike the plain Show in the test
    // above.
    registry->Show(WindowIds::kEnergyOfferWindow, Tarvik::Box(int32_t{5}));
    EXPECT_TRUE(window->get_IsShown());
    // 100 coins against a price of 500, so a live card answers the click by opening the coin shop.
    profile->SetCoins(100);
    (*window->cards)[0]->button->get_onClick()->Invoke();
    EXPECT_EQ(1, coinShop->shows) << "shown with a cost, the cards are live";
    // Closing raises Hidden once and also detaches the cards, so the click that follows leaves the
    // coin shop's count at 1.
    window->closeButton->get_onClick()->Invoke();
    EXPECT_EQ(1, hidden) << "the retry waits for this";
    (*window->cards)[0]->button->get_onClick()->Invoke();
    EXPECT_EQ(1, coinShop->shows) << "a hidden window no longer listens";
}

} // namespace
