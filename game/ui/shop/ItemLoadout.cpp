/*
 * Lets the player put owned items into the loadout slots and take them out again. The window shows
 * a card per owned item; a click on a card leads to TryAdd, and a slot's remove button leads
 * through the Removed event to SaveLoadout. Both paths read the current slots with CollectLoadout
 * and hand the whole loadout to the catalogue, so the slots act as the working copy. Handlers are
 * attached in OnEnable and detached in OnDisable, using the same stored delegates. A refused item
 * is answered with a short rising message.
 */
#include "game/ui/shop/ItemLoadout.h"

#include "game/boot/TextKeys.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/util/GameImage.h"
#include "game/util/tweens/TweenShortcuts.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Tweening/Tween.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

namespace Game
{
using Zorva::Text::RGX_TextBase;
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

namespace
{
// The name, level and description of a bound item; an empty slot keeps its texts.
void ShowTexts(ItemSlotView* view)
{
    // Called after the base Refresh by both the card and the slot view, which differ in their
    // buttons but show the same three texts.
    GameItem* item = view->item;
    if (item == nullptr)
        return;
    Tarvik::Ref<RGX_TextBase>(view->nameText)->set_text(TextKeys::ItemName(item->get_Kind()));
    Tarvik::Ref<RGX_TextBase>(view->levelText)->set_text(TextKeys::ItemLevel(item->get_Level()));
    Tarvik::Ref<RGX_TextBase>(view->descriptionText)->set_text(TextKeys::ItemDescription(item->get_Kind()));
}
} // namespace

void ItemCardView::OnInfoButton()
{
    // Does nothing for a card without an item, or while nobody listens to InfoClicked.
    if (item != nullptr && InfoClicked != nullptr)
        InfoClicked->Invoke(item);
}

void ItemCardView::Refresh()
{
    ItemSlotView::Refresh();
    ShowTexts(this);
}

void ItemCardView::OnEnable()
{
    ItemSlotView::OnEnable();
    // The info button is optional: a card without one still gets the base behaviour and simply has
    // no info click.
    if (!ZorvaEngine::Object::op_Implicit(infoButton))
        return;
    if (m_InfoCall == nullptr)
        m_InfoCall = EventCallback::Create<EventCallback>(this, &ItemCardView::OnInfoButton);
    infoButton->get_onClick()->AddListener(m_InfoCall);
}

void ItemCardView::OnDisable()
{
    ItemSlotView::OnDisable();
    // The callback is null when OnEnable found no button, and the button may already be destroyed,
    // so both are tested before removing.
    if (ZorvaEngine::Object::op_Implicit(infoButton) && m_InfoCall != nullptr)
        infoButton->get_onClick()->RemoveListener(m_InfoCall);
}

void LoadoutSlotView::RemoveItem()
{
    // The slot is emptied and redrawn before Removed is raised, because the window's handler saves
    // whatever the slots hold at that moment. With kinds 2, 5 and 7 in the slots, removing the 5
    // saves 2 and 7; raised earlier, the event would save the 5 again.
    item = nullptr;
    Refresh();
    if (Removed != nullptr)
        Removed->Invoke();
}

void LoadoutSlotView::Refresh()
{
    ItemSlotView::Refresh();
    ShowTexts(this);
}

void LoadoutSlotView::OnEnable()
{
    if (m_RemoveCall == nullptr)
        m_RemoveCall = EventCallback::Create<EventCallback>(this, &LoadoutSlotView::RemoveItem);
    // Every loadout slot needs a remove button, unlike the optional info button of a card.
    Tarvik::Ref<Button>(removeButton)->get_onClick()->AddListener(m_RemoveCall);
}

void LoadoutSlotView::OnDisable()
{
    if (ZorvaEngine::Object::op_Implicit(removeButton) && m_RemoveCall != nullptr)
        removeButton->get_onClick()->RemoveListener(m_RemoveCall);
}

// The card list exists from construction on, so FillCards and Listen can walk it without a null
// test.
ItemLoadoutWindow::ItemLoadoutWindow() : cards(Tarvik::New<Tarvik::List<ItemCardView*>>()) {}

void ItemLoadoutWindow::OnEnable()
{
    // One test stands for all four handlers, since they are made together. They are kept because
    // removing a handler needs the delegate that was added.
    if (m_CloseCall == nullptr)
    {
        m_CloseCall = EventCallback::Create<EventCallback>(this, &ItemLoadoutWindow::Close);
        m_SaveHandler = Tarvik::Action<>::Create(this, &ItemLoadoutWindow::SaveLoadout);
        m_AddHandler = Tarvik::Action<GameItem*>::Create(this, &ItemLoadoutWindow::TryAdd);
        m_InfoHandler = Tarvik::Action<GameItem*>::FromLambda([](GameItem*) {});
    }
    Tarvik::Ref<Button>(closeButton)->get_onClick()->AddListener(m_CloseCall);
    // The qualified name runs ItemSlotList's own OnEnable, whatever the derived list declares.
    Tarvik::Ref<LoadoutSlotList>(loadout)->ItemSlotList::OnEnable();
    // Cards have to be made before Listen(true), which attaches handlers to the cards present at
    // that moment; FillCards attaches none itself.
    FillCards(Tarvik::Ref<ItemCatalog>(catalog)->GetOwnedItems());
    Listen(true);
}

void ItemLoadoutWindow::OnDisable()
{
    if (m_CloseCall != nullptr && ZorvaEngine::Object::op_Implicit(closeButton))
        closeButton->get_onClick()->RemoveListener(m_CloseCall);
    // A null handler means OnEnable has not got as far as creating it, so there is nothing to
    // detach.
    if (m_SaveHandler != nullptr)
        Listen(false);
}

void ItemLoadoutWindow::Listen(bool on)
{
    // Attaching and detaching go through the same slots and cards, so calls with true and false
    // have to alternate: two calls with true would make one remove click save twice. The slots
    // must be LoadoutSlotView objects, since the cast does not accept others.
    for (ItemSlotView* slot :
         *Tarvik::Ref<Tarvik::List<ItemSlotView*>>(Tarvik::Ref<LoadoutSlotList>(loadout)->get_Slots()))
    {
        Tarvik::Ref<LoadoutSlotView> loadoutSlot(Tarvik::Cast<LoadoutSlotView>(slot));
        if (on)
            loadoutSlot->add_Removed(m_SaveHandler);
        else
            loadoutSlot->remove_Removed(m_SaveHandler);
    }
    for (ItemCardView* card : *cards)
    {
        Tarvik::Ref<ItemCardView> view(card);
        if (on)
        {
            view->add_InfoClicked(m_InfoHandler);
            view->add_Clicked(m_AddHandler);
        }
        else
        {
            view->remove_InfoClicked(m_InfoHandler);
            view->remove_Clicked(m_AddHandler);
        }
    }
}

void ItemLoadoutWindow::FillCards(Tarvik::List<GameItem*>* items)
{
    Tarvik::Ref<Tarvik::List<GameItem*>> list(items);
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        // Existing cards are reused by position and new ones made as needed. With two cards and
        // four items, cards 0 and 1 are bound again and cards 2 and 3 are created. One Add per
        // step is enough, because the index is never more than one past the last card.
        if (i >= cards->Count())
            cards->Add(Tarvik::Cast<ItemCardView>(ZorvaEngine::Object::Instantiate(cardPrefab, cardParent)));
        Tarvik::Ref<ItemCardView>((*cards)[i])->SetItem((*list)[i]);
    }
}

void ItemLoadoutWindow::TryAdd(GameItem* item)
{
    Tarvik::Ref<GameItem> chosen(item);
    // Stays true as long as the slots seen so far are occupied; one empty slot turns it false for
    // good. A loadout without slots therefore counts as full.
    bool full = true;
    for (ItemSlotView* slot : *loadout->get_Slots())
    {
        GameItem* held = Tarvik::Ref<ItemSlotView>(slot)->get_Item();
        // The catalogue hands out new item objects on every refill: the same kind and level is the same item.
        if (held != nullptr && (held == chosen.Get() ||
                                (held->get_Kind() == chosen->get_Kind() && held->get_Level() == chosen->get_Level())))
        {
            // Found inside the loop, so an item already in the loadout gets this message even when
            // the slots are full as well.
            ShowMessage(Zorva::Kits::LocalizationTable::Text(kAlreadyChosenKey));
            return;
        }
        full = full && held != nullptr;
    }
    if (full)
    {
        ShowMessage(Zorva::Kits::LocalizationTable::Text(kFullKey));
        return;
    }
    // The new key goes after those already held. With 2/1 in the first slot and the others empty,
    // choosing 5/1 sends 2/1 and 5/1. No slot is filled here; the item appears when the catalogue
    // refills the lists.
    Tarvik::List<BoosterKey>* entries = CollectLoadout();
    entries->Add(BoosterKey{chosen->get_Kind(), chosen->get_Level()});
    Tarvik::Ref<ItemCatalog>(catalog)->SetLoadout(entries);
}

Tarvik::List<BoosterKey>* ItemLoadoutWindow::CollectLoadout()
{
    auto* entries = Tarvik::New<Tarvik::List<BoosterKey>>();
    // Empty slots are skipped, so gaps close up: 2/1, empty, 7/3 gives the two keys 2/1 and 7/3 in
    // that order. The list is new on each call, so TryAdd can append to it freely.
    for (ItemSlotView* slot : *Tarvik::Ref<LoadoutSlotList>(loadout)->get_Slots())
        if (GameItem* held = Tarvik::Ref<ItemSlotView>(slot)->get_Item())
            entries->Add(BoosterKey{held->get_Kind(), held->get_Level()});
    return entries;
}

void ItemLoadoutWindow::SaveLoadout()
{
    Tarvik::Ref<ItemCatalog>(catalog)->SetLoadout(CollectLoadout());
}

void ItemLoadoutWindow::ShowMessage(Tarvik::String* text)
{
    // A message still rising is stopped first; otherwise its tween would go on moving the same
    // text and hide it while the new message is showing.
    if (messageTween != nullptr && messageTween->IsPlaying())
        messageTween->Kill(false);
    Tarvik::Ref<RGX_TextBase> message(messageText);
    message->set_text(text);
    // The text object is inactive after an earlier message has ended, so it is switched on for
    // each one.
    Tarvik::Ref<ZorvaEngine::GameObject>(message->get_gameObject())->SetActive(true);
    Tarvik::Ref<ZorvaEngine::RectTransform> rect(Tarvik::As<ZorvaEngine::RectTransform>(message->get_transform()));
    // Back to the start, because the last tween left the text wherever it ended or was stopped.
    // The tween then lifts it by kMessageRise, and HideMessage runs on completion.
    rect->set_anchoredPosition(ZorvaEngine::Vector2(0, 0));
    messageTween = UiTweens::TweenAnchoredPosition(rect, ZorvaEngine::Vector2(0, kMessageRise), kMessageSeconds, false)
                       ->OnComplete(Tarvik::Action<>::Create(this, &ItemLoadoutWindow::HideMessage));
}

void ItemLoadoutWindow::HideMessage()
{
    Tarvik::Ref<ZorvaEngine::GameObject>(Tarvik::Ref<RGX_TextBase>(messageText)->get_gameObject())->SetActive(false);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ItemCardView, kGameImage, "Game", "ItemCardView")
{
    r.Constructor<>();
    r.Field("infoButton", &ItemCardView::infoButton);
    r.Method("add_InfoClicked", &ItemCardView::add_InfoClicked);
    r.Method("remove_InfoClicked", &ItemCardView::remove_InfoClicked);
    r.Method("OnInfoButton", &ItemCardView::OnInfoButton);
    r.Method("Refresh", &ItemCardView::Refresh);
    r.Method("OnEnable", &ItemCardView::OnEnable);
    r.Method("OnDisable", &ItemCardView::OnDisable);
}

TARVIK_REGISTER(LoadoutSlotView, kGameImage, "Game", "LoadoutSlotView")
{
    r.Constructor<>();
    r.Field("removeButton", &LoadoutSlotView::removeButton);
    r.Method("add_Removed", &LoadoutSlotView::add_Removed);
    r.Method("remove_Removed", &LoadoutSlotView::remove_Removed);
    r.Method("RemoveItem", &LoadoutSlotView::RemoveItem);
    r.Method("Refresh", &LoadoutSlotView::Refresh);
    r.Method("OnEnable", &LoadoutSlotView::OnEnable);
    r.Method("OnDisable", &LoadoutSlotView::OnDisable);
}

TARVIK_REGISTER(LoadoutSlotList, kGameImage, "Game", "LoadoutSlotList")
{
    r.Constructor<>();
    r.Method("get_Slots", &LoadoutSlotList::get_Slots);
    r.Method("OnSlotClicked", &LoadoutSlotList::OnSlotClicked);
}

TARVIK_REGISTER(ItemLoadoutWindow, kGameImage, "Game", "ItemLoadoutWindow")
{
    r.Constructor<>();
    r.Field("closeButton", &ItemLoadoutWindow::closeButton);
    r.Field("messageText", &ItemLoadoutWindow::messageText);
    r.Field("loadout", &ItemLoadoutWindow::loadout);
    r.Field("cardPrefab", &ItemLoadoutWindow::cardPrefab);
    r.Field("cardParent", &ItemLoadoutWindow::cardParent);
    r.Field("cards", &ItemLoadoutWindow::cards);
    // Filled by the container; OnEnable already reads the owned items from it, so it has to be set
    // before the window is enabled.
    Zorva::Kits::InjectField(r, "catalog", &ItemLoadoutWindow::catalog);
    r.Method("get_Id", &ItemLoadoutWindow::get_Id);
    r.Method("OnEnable", &ItemLoadoutWindow::OnEnable);
    r.Method("OnDisable", &ItemLoadoutWindow::OnDisable);
    r.Method("FillCards", &ItemLoadoutWindow::FillCards);
    r.Method("TryAdd", &ItemLoadoutWindow::TryAdd);
    r.Method("SaveLoadout", &ItemLoadoutWindow::SaveLoadout);
    r.Method("ShowMessage", &ItemLoadoutWindow::ShowMessage);
    r.Method("HideMessage", &ItemLoadoutWindow::HideMessage);
    r.Method("Close", &ItemLoadoutWindow::Close);
}
