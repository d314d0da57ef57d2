// The item loadout window on real components with the item catalogue over the profile: a card's tap adds
// its item in tap order, refused with a message when the item is in the loadout already or the loadout is
// full; removing an item closes the gap in the stored order; a second message cuts the first one short.

#include "game/ui/shop/Tests/ShopFixture.h"

#include "game/boot/content/GameContent.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/ui/shop/ItemLoadout.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using namespace shoptest;
using Zorva::Text::RGX_TextBase;

// Drives a real ItemLoadoutWindow on top of an ItemCatalog and the fixture's profile, so a tap on
// a card's button travels through the window into the stored loadout. SetUp gives the profile four
// item kinds and an empty loadout, then builds four cards and three slots. The tests act through
// the buttons' onClick or ShowMessage and read the outcome from the stored kinds, the slot views
// and the message object. Message timing is stepped by hand through TweenKit::Update, so no real
// time passes.
class ItemLoadoutTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
            "loadout.already=In already\nloadout.full=Full\nitem.level=Level\n"));
        auto* definitions = Tarvik::New<Tarvik::List<ItemDefinition*>>();
        // The kinds run from 1 while the cards are indexed from 0, so card i shows kind i + 1:
        // Tap(2) means kind 3.
        for (int32_t kind = 1; kind <= 4; ++kind)
        {
            definitions->Add(Tarvik::New<ItemDefinition>(kind, 1, 100, 0));
            profile->AddItems(kind, 2, 1);
        }
        // An empty list rather than a missing one, so the first tap starts the stored order.
        profile->SetLoadout(Tarvik::New<Tarvik::List<BoosterKey>>());
        catalog = Tarvik::New<ItemCatalog>(registry, bus, profile);
        catalog->set_Definitions(definitions);
        window = NewWindow<ItemLoadoutWindow>("Loadout");
        window->catalog = catalog;
        window->closeButton = Object("Close", window->root)->AddComponent<ZorvaEngine::UI::Button>();
        UiObject* message = Object("Message", window->root);
        message->AddComponent<ZorvaEngine::RectTransform>();
        window->messageText = message->AddComponent<RGX_TextBase>();
        // The message starts switched off. The first test relies on this when it checks that
        // accepted taps leave it off.
        message->SetActive(false);
        UiObject* slots = Object("Slots", window->root);
        // The slots' parent stays inactive while its list, views and buttons are being filled in,
        // and is switched on only when they are complete.
        slots->SetActive(false);
        window->loadout = slots->AddComponent<LoadoutSlotList>();
        window->loadout->catalog = catalog;
        // Three slots stand against four owned kinds, so after three accepted taps one item is
        // left over for the tap that must be refused as full.
        for (int i = 0; i < 3; ++i)
            window->loadout->slots->Add(Fill(Object("Slot", slots)->AddComponent<LoadoutSlotView>()));
        // The remove button is set apart from Fill, because Fill is shared with the cards and
        // touches only members that both view types have.
        for (LoadoutSlotView* slot : Slots())
            slot->removeButton = Object("Remove", slot->get_gameObject())->AddComponent<ZorvaEngine::UI::Button>();
        // The cards the window makes from its prefab, made here as the prefab is.
        for (int i = 0; i < 4; ++i)
            window->cards->Add(Fill(Object("Card", window->root)->AddComponent<ItemCardView>()));
        slots->SetActive(true);
        window->get_gameObject()->SetActive(true);
        window->Show();
    }
    // Works for slots and cards alike because it is a template over the members it assigns. A view
    // type lacking one of them would fail to compile here.
    template <class V> V* Fill(V* view)
    {
        UiObject* go = view->get_gameObject();
        view->emptyObject = Object("Empty", go);
        view->filledObject = Object("Filled", go);
        view->button = Object("Button", go)->AddComponent<ZorvaEngine::UI::Button>();
        view->icon = Object("Icon", go)->AddComponent<ZorvaEngine::UI::Image>();
        view->countText = Object("Count", go)->AddComponent<RGX_TextBase>();
        view->levelText = Object("Level", go)->AddComponent<RGX_TextBase>();
        view->nameText = Object("Name", go)->AddComponent<RGX_TextBase>();
        view->descriptionText = Object("Description", go)->AddComponent<RGX_TextBase>();
        return view;
    }
    // The list hands out its slots as ItemSlotView, so each is cast to LoadoutSlotView to reach
    // removeButton.
    std::vector<LoadoutSlotView*> Slots()
    {
        std::vector<LoadoutSlotView*> slots;
        for (ItemSlotView* slot : *window->loadout->get_Slots())
            slots.push_back(Tarvik::Cast<LoadoutSlotView>(slot));
        return slots;
    }
    // The stored loadout's kinds, and the lists refilled from it as the catalogue does.
    std::vector<int32_t> Stored()
    {
        // This makes Stored() more than a read: checks on the slots that follow it look at views
        // refreshed by this call.
        catalog->NotifyAll();
        std::vector<int32_t> kinds;
        for (GameItem* item : *profile->GetLoadoutItems())
            kinds.push_back(item->get_Kind());
        return kinds;
    }
    // Goes through the button's onClick, so the test also covers the window's own hook-up of its
    // cards.
    void Tap(int card) { (*window->cards)[card]->button->get_onClick()->Invoke(); }
    std::string Message() { return window->messageText->get_text()->ToUtf8(); }

    ItemCatalog* catalog = nullptr;
    ItemLoadoutWindow* window = nullptr;
};

TEST_F(ItemLoadoutTest, TapsAddInOrderAndARepeatedOrAFullLoadoutIsRefusedWithItsMessage)
{
    EXPECT_EQ(2, (*window->cards)[1]->item->get_Kind()) << "the cards show the owned items";
    EXPECT_EQ("Level 1", (*window->cards)[1]->levelText->get_text()->ToUtf8());
    // Cards 2 and 0 are kinds 3 and 1. The stored order must be {3, 1}, which sorting by kind
    // would turn round.
    Tap(2);
    Tap(0);
    EXPECT_EQ((std::vector<int32_t>{3, 1}), Stored()) << "in tap order";
    EXPECT_FALSE(window->messageText->get_gameObject()->get_activeSelf());
    // Kind 1 already stands second in the loadout while one slot is still free, so only the repeat
    // can be the reason for the refusal.
    Tap(0);
    EXPECT_EQ("In already", Message());
    EXPECT_TRUE(window->messageText->get_gameObject()->get_activeSelf());
    EXPECT_EQ((std::vector<int32_t>{3, 1}), Stored()) << "nothing changes";
    Tap(3);
    EXPECT_EQ((std::vector<int32_t>{3, 1, 4}), Stored());
    // Kind 2 is not in the loadout, so the message must be the one for a full loadout and not the
    // one for a repeat.
    Tap(1);
    EXPECT_EQ("Full", Message());
    EXPECT_EQ((std::vector<int32_t>{3, 1, 4}), Stored());

    // The first of three filled slots emptied: the two others keep their order.
    Slots()[0]->removeButton->get_onClick()->Invoke();
    // Kind 3 leaves the front, kinds 1 and 4 move up to the first two places, and the third slot
    // is the one left empty.
    EXPECT_EQ((std::vector<int32_t>{1, 4}), Stored());
    EXPECT_TRUE(Slots()[2]->emptyObject->get_activeSelf());
    EXPECT_EQ("Level 1", Slots()[2]->levelText->get_text()->ToUtf8()) << "an emptied slot keeps its texts";
}

TEST_F(ItemLoadoutTest, ASecondMessageStartsAgainFromTheMiddleAndCutsTheFirstShort)
{
    // The message's movement is read from its anchored position, which is why SetUp adds a
    // RectTransform to that object.
    auto* rect = Tarvik::As<ZorvaEngine::RectTransform>(window->messageText->get_transform());
    window->ShowMessage(Tarvik::String::New("one"));
    Zorva::Kits::TweenKit::Update(0.5f, 0.5f);
    EXPECT_NEAR(75.0f, rect->get_anchoredPosition().y, 1.0f) << "halfway up";
    // Shown while the first message is still rising; the position must drop from about 75 back to
    // 0 at once.
    window->ShowMessage(Tarvik::String::New("two"));
    EXPECT_NEAR(0.0f, rect->get_anchoredPosition().y, 1e-3f);
    // Counted from the first message this is 0.5 + 0.6 = 1.1 s, from the second only 0.6 s. If the
    // first animation were still alive, its end would already have switched the text off.
    Zorva::Kits::TweenKit::Update(0.6f, 0.6f);
    EXPECT_TRUE(window->messageText->get_gameObject()->get_activeSelf()) << "the first never completes";
    EXPECT_EQ("two", Message());
    // Now the second message has had 1.1 s of its own and must be gone.
    Zorva::Kits::TweenKit::Update(0.5f, 0.5f);
    EXPECT_FALSE(window->messageText->get_gameObject()->get_activeSelf());
    window->closeButton->get_onClick()->Invoke();
    EXPECT_FALSE(window->get_IsShown());
}
} // namespace
