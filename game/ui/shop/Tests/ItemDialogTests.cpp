// The item dialogs on real components: the purchase dialog priced from the game content file and buying
// three copies for the price once (or opening the coin shop), the unlock notice's texts, the guide entry's
// keys, and the close buttons and background that close them.

#include "game/ui/shop/Tests/ShopFixture.h"

#include "game/boot/TextKeys.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemDialogs.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/shop/ShopCards.h"

#include "Tarvik/Invoke.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using namespace shoptest;
using Zorva::Text::RGX_TextBase;

// Opens the item dialogs on real components and works them through their buttons' click events.
// The purchase test goes from a game item through its definition in the content file to the price
// label, and from the buy button to the profile's coins and items or to the coin shop. The other
// test follows the text keys from the shown item or entry to the labels. Each window is switched
// on only after its parts are assigned, and a new part has to be assigned before that point too.
class ItemDialogTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Both guide texts exist in a plain and a special form, so choosing the wrong key shows a
        // wrong text and not just a missing one.
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
            "item.2.name=Hammer\nitem.2.description=Breaks a tile\nguide.4.title=Four\nguide.2.title=Two\n"
            "guide.text.a=A\nguide.text.a.special=A special\nguide.text.b=B\nguide.text.b.special=B special\n"));
        // Level 2 stands first, so a lookup by kind alone would give 900 where the purchase test
        // expects 300.
        WriteData(
            "gamecontent.json",
            R"({"ItemDefinitions": [{"Kind": 2, "Level": 2, "Price": 900}, {"Kind": 2, "Level": 1, "Price": 300}]})");
    }
    RGX_TextBase* Text(const char* name, UiObject* parent)
    {
        return Object(name, parent)->AddComponent<RGX_TextBase>();
    }
    // A label that never got a text reads as empty here instead of failing on null.
    static std::string Of(RGX_TextBase* text) { return text->get_text() != nullptr ? text->get_text()->ToUtf8() : ""; }
    ZorvaEngine::UI::Button* NewButton(const char* name, UiObject* parent)
    {
        return Object(name, parent)->AddComponent<ZorvaEngine::UI::Button>();
    }
    ItemPurchaseWindow* NewPurchaseWindow()
    {
        auto* window = NewWindow<ItemPurchaseWindow>("Purchase");
        window->closeButton = NewButton("Close", window->root);
        window->background = NewButton("Background", window->get_gameObject());
        UiObject* row = Object("Row", window->root);
        // The row and the price object stay off while their fields are assigned and go on from the
        // inside out: price, row, then the window once the purchase is set. Switched on earlier,
        // they would wake without their profile or button.
        row->SetActive(false);
        window->itemView = row->AddComponent<OfferItemView>();
        window->itemView->icon = Object("Icon", row)->AddComponent<ZorvaEngine::UI::Image>();
        window->itemView->countText = Text("Count", row);
        window->itemView->button = NewButton("Buy", row);
        UiObject* priceObject = Object("Price", row);
        priceObject->SetActive(false);
        window->itemView->price = priceObject->AddComponent<CoinPriceLabel>();
        window->itemView->price->text = priceObject->AddComponent<RGX_TextBase>();
        window->itemView->price->profile = profile;
        window->itemView->price->affordableStyle = Object("affordable", priceObject);
        window->itemView->price->unaffordableStyle = Object("unaffordable", priceObject);
        priceObject->SetActive(true);
        row->SetActive(true);
        window->purchase = Tarvik::New<ItemCoinPurchase>(profile, registry);
        window->get_gameObject()->SetActive(true);
        return window;
    }
};

TEST_F(ItemDialogTest, ThePurchaseDialogSellsThreeCopiesForThePriceOnceOrOpensTheCoinShop)
{
    StandInWindow* coinShop = NewStandIn(WindowIds::kCoinShopWindow);
    ItemPurchaseWindow* window = NewPurchaseWindow();
    auto* item = Tarvik::New<GameItem>(2, 1);
    struct Case
    {
        int32_t coins;
        bool bought;
    };
    // One coin short of the price of 300, then exactly enough. The refused case leaves the dialog
    // open, so the second Show reaches a dialog that is already shown.
    for (const Case& c : {Case{299, false}, Case{300, true}})
    {
        SCOPED_TRACE(c.coins);
        profile->SetCoins(c.coins);
        const int32_t before = profile->GetItemCount(2, 1);
        window->Show(item);
        EXPECT_EQ("x3", Of(window->itemView->countText));
        EXPECT_EQ(300, window->itemView->price->price) << "the definition of kind 2 at level 1";
        // A tap handled twice would be noticed: the first purchase leaves 0 coins, so a second one
        // would open the coin shop, which the check below expects to stay closed.
        window->itemView->button->get_onClick()->Invoke();
        EXPECT_EQ(c.bought ? 0 : c.coins, profile->get_Coins()) << "spent once";
        EXPECT_EQ(before + (c.bought ? 3 : 0), profile->GetItemCount(2, 1));
        EXPECT_EQ(c.bought ? 0 : 1, coinShop->shows);
        EXPECT_EQ(!c.bought, window->get_IsShown()) << "a purchase closes the dialog";
        coinShop->shows = 0;
    }
    // One event for two taps, as the refused one reports nothing.
    EXPECT_EQ(std::vector<std::string>{"booster_bought"}, backend->Names());

    // The background closes the dialog like its close button.
    window->Show(item);
    // The field has a more general type than the button assigned to it, hence the cast.
    Tarvik::Cast<ZorvaEngine::UI::Button>(window->background)->get_onClick()->Invoke();
    EXPECT_FALSE(window->get_IsShown());
    EXPECT_NE("", RaisedBy([&] { window->Show(Tarvik::Box(int32_t{2})); })) << "only a game item";

    // The content file has no definition of kind 7. Showing the item still works; it is Confirm
    // that raises, called here directly on the purchase.
    auto* unknown = Tarvik::New<GameItem>(7, 1);
    window->Show(unknown);
    EXPECT_EQ("NullReferenceException: Object reference not set to an instance of an object.",
              RaisedBy([&] { window->purchase->Confirm(); }));
}

TEST_F(ItemDialogTest, TheUnlockNoticeAndTheGuideEntryFillTheirTextsAndCloseByEveryButton)
{
    auto* unlock = NewWindow<ItemUnlockWindow>("Unlock");
    unlock->closeButtonA = NewButton("CloseA", unlock->root);
    unlock->closeButtonB = NewButton("CloseB", unlock->root);
    unlock->icon = Object("Icon", unlock->root)->AddComponent<ZorvaEngine::UI::Image>();
    unlock->nameText = Text("Name", unlock->root);
    unlock->descriptionText = Text("Description", unlock->root);
    unlock->get_gameObject()->SetActive(true);
    unlock->Show(Tarvik::New<GameItem>(2, 1));
    EXPECT_EQ("Hammer", Of(unlock->nameText));
    EXPECT_EQ("Breaks a tile", Of(unlock->descriptionText));
    unlock->closeButtonB->get_onClick()->Invoke();
    EXPECT_FALSE(unlock->get_IsShown());
    // The window is hidden already, so a further tap has to leave it that way.
    unlock->closeButtonB->get_onClick()->Invoke();
    EXPECT_FALSE(unlock->get_IsShown());

    auto* guide = NewWindow<GuideEntryWindow>("Guide");
    // Five pictures, all null, make 0 to 4 the valid entries: 4 can still be shown, and
    // ShowEntry(5) raises.
    guide->pictures = Tarvik::Array<ZorvaEngine::Sprite*>::New(5);
    guide->closeButtonA = NewButton("CloseA", guide->root);
    guide->closeButtonB = NewButton("CloseB", guide->root);
    guide->picture = Object("Picture", guide->root)->AddComponent<ZorvaEngine::UI::Image>();
    guide->badge = Object("Badge", guide->root)->AddComponent<ZorvaEngine::UI::Image>();
    guide->title = Text("Title", guide->root);
    guide->textA = Text("A", guide->root);
    guide->textB = Text("B", guide->root);
    guide->get_gameObject()->SetActive(true);
    struct Case
    {
        int32_t entry;
        const char* title;
        const char* a;
        const char* b;
    };
    // Entry 4 takes the keys that end in .special and entry 2 the plain ones, in line with what
    // TextKeys::IsSpecialEntry answers for each.
    for (const Case& c : {Case{4, "Four", "A special", "B special"}, Case{2, "Two", "A", "B"}})
    {
        SCOPED_TRACE(c.entry);
        guide->Show(Tarvik::Box(c.entry));
        EXPECT_EQ(c.title, Of(guide->title));
        EXPECT_EQ(c.a, Of(guide->textA));
        EXPECT_EQ(c.b, Of(guide->textB));
        EXPECT_EQ(c.entry == 4, TextKeys::IsSpecialEntry(c.entry));
        guide->closeButtonA->get_onClick()->Invoke();
        EXPECT_FALSE(guide->get_IsShown());
    }
    EXPECT_NE("", RaisedBy([&] { guide->ShowEntry(5); })) << "past the pictures";
}
} // namespace
