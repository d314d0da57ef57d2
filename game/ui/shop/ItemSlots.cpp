/*
 * Binds items to slot views and turns button taps into item choices. A tap runs from the button
 * through the view's Clicked to the one handler its list hangs on every slot, and from there to
 * the catalogue. Items come back the other way through SetItems or Place, which set a slot's item
 * and have it refreshed. Listeners live from enable to disable, so the handler objects are created
 * once and kept for removal.
 */
#include "game/ui/shop/ItemSlots.h"

#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Object.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
using ZorvaEngine::GameObject;

void ItemSlotView::SetItem(GameItem* value)
{
    item = value;
    Refresh();
}

// Uses the same virtual Refresh as SetItem, so a subclass that draws more must handle a null item
// there too.
void ItemSlotView::Clear()
{
    item = nullptr;
    Refresh();
}

// Exactly one of the two state objects is active afterwards. It reads the item field and not the
// virtual get_Item, while FindSlot and Place go through get_Item, so an override of that getter
// must agree with the field.
void ItemSlotView::Refresh()
{
    Tarvik::Ref<GameObject>(emptyObject)->SetActive(item == nullptr);
    Tarvik::Ref<GameObject>(filledObject)->SetActive(item != nullptr);
    // An empty slot stops here because there is no item to read; the icon and count keep what they
    // last showed.
    if (item == nullptr)
        return;
    Tarvik::Ref<ZorvaEngine::UI::Image>(icon)->set_sprite(item->get_Icon());
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(countText)->set_text(Tarvik::String::New(std::to_string(item->get_Count())));
}

void ItemSlotView::OnEnable()
{
    // The feedback object is optional. It starts hidden so that an effect from before the view was
    // disabled does not show again.
    if (ZorvaEngine::Object::op_Implicit(feedbackObject))
        feedbackObject->SetActive(false);
    // Created on the first enable and kept, since OnDisable must remove the very callback that was
    // added.
    if (m_ClickCall == nullptr)
        m_ClickCall = ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(
            this, &ItemSlotView::OnButtonClicked);
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->AddListener(m_ClickCall);
}

void ItemSlotView::OnDisable()
{
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->RemoveListener(m_ClickCall);
}

void ItemSlotView::OnButtonClicked()
{
    // An empty slot raises this too, with null as the item.
    if (Clicked != nullptr)
        Clicked->Invoke(item);
    if (ZorvaEngine::Object::op_Implicit(feedbackObject))
    {
        // Off and on again restarts its animation.
        if (feedbackObject->get_activeSelf())
            feedbackObject->SetActive(false);
        feedbackObject->SetActive(true);
    }
}

// The list exists from construction, so the loops over it simply do nothing while it has no slots.
ItemSlotList::ItemSlotList() : slots(Tarvik::New<Tarvik::List<ItemSlotView*>>()) {}

void ItemSlotList::OnEnable()
{
    Tarvik::Ref<ItemCatalog>(catalog)->Register(this);
    // OnSlotClicked is virtual and is reached through a member pointer, so a subclass's override
    // receives the taps; LoadoutSlotList drops them that way.
    if (m_SlotCall == nullptr)
        m_SlotCall = Tarvik::Action<GameItem*>::Create(this, &ItemSlotList::OnSlotClicked);
    // Owners also call this directly while the list is already enabled (the HUD, the loadout window); the
    // handler goes in once, so that one tap chooses the item once.
    for (ItemSlotView* slot : *slots)
    {
        Tarvik::Ref<ItemSlotView> view(slot);
        view->remove_Clicked(m_SlotCall);
        view->add_Clicked(m_SlotCall);
    }
}

// Only the taps stop here; the list does not sign off from the catalogue.
void ItemSlotList::OnDisable()
{
    for (ItemSlotView* slot : *slots)
        Tarvik::Ref<ItemSlotView>(slot)->remove_Clicked(m_SlotCall);
}

void ItemSlotList::OnSlotClicked(GameItem* value)
{
    Tarvik::Ref<ItemCatalog>(catalog)->OnItemChosen(value);
}

// With four slots and two items, slots 0 and 1 are filled and 2 and 3 are emptied; with five items
// the fifth is not shown. Each slot is refreshed once, even when its item stays the same.
void ItemSlotList::SetItems(Tarvik::List<GameItem*>* items)
{
    Tarvik::Ref<Tarvik::List<GameItem*>> list(items);
    for (int32_t i = 0; i < slots->Count(); ++i)
    {
        Tarvik::Ref<ItemSlotView> slot((*slots)[i]);
        slot->item = i < list->Count() ? (*list)[i] : nullptr;
        slot->Refresh();
    }
}

// Items match by kind and level, not by pointer, so two objects with equal values count as the
// same item.
ItemSlotView* ItemSlotList::FindSlot(int32_t kind, int32_t level)
{
    for (ItemSlotView* slot : *slots)
    {
        GameItem* bound = Tarvik::Ref<ItemSlotView>(slot)->get_Item();
        if (bound != nullptr && bound->get_Kind() == kind && bound->get_Level() == level)
            return slot;
    }
    return nullptr;
}

// The first pass clears every slot with the same kind and level, so the item never ends up in two
// slots and its own old slot counts as free in the second pass. With A, B, empty, C, placing C
// gives A, B, C, empty. Only the views change here; nothing is written to the catalogue.
void ItemSlotList::Place(GameItem* value)
{
    Tarvik::Ref<GameItem> placed(value);
    for (ItemSlotView* slot : *slots)
    {
        GameItem* bound = Tarvik::Ref<ItemSlotView>(slot)->get_Item();
        if (bound != nullptr && bound->get_Kind() == placed->get_Kind() && bound->get_Level() == placed->get_Level())
            slot->Clear();
    }
    for (ItemSlotView* slot : *slots)
        if (slot->get_Item() == nullptr)
        {
            slot->SetItem(value);
            return;
        }
    // Reached only when all slots hold other items: with A, B, C, placing D gives D, B, C. The
    // list must have at least one slot.
    Tarvik::Ref<ItemSlotView>((*slots)[0])->SetItem(value);
}

// Needs an item: unlike a slot, the label has no empty state.
void ItemNameLabel::SetItem(GameItem* value)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(nameText)->set_text(Tarvik::Ref<GameItem>(value)->get_Name());
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(secondText)->set_text(Zorva::Kits::LocalizationTable::Text(kSecondKey));
}
} // namespace Game

// Subclasses share these fields; the level, name and description texts are not written by the base
// Refresh.
TARVIK_REGISTER(Game::ItemSlotView, Game::kGameImage, "Game", "ItemSlotView")
{
    using Game::ItemSlotView;
    r.Field("Clicked", &ItemSlotView::Clicked);
    r.Field("emptyObject", &ItemSlotView::emptyObject);
    r.Field("filledObject", &ItemSlotView::filledObject);
    r.Field("feedbackObject", &ItemSlotView::feedbackObject);
    r.Field("button", &ItemSlotView::button);
    r.Field("icon", &ItemSlotView::icon);
    r.Field("countText", &ItemSlotView::countText);
    r.Field("levelText", &ItemSlotView::levelText);
    r.Field("nameText", &ItemSlotView::nameText);
    r.Field("descriptionText", &ItemSlotView::descriptionText);
    r.Field("item", &ItemSlotView::item);
    r.Method("add_Clicked", &ItemSlotView::add_Clicked);
    r.Method("remove_Clicked", &ItemSlotView::remove_Clicked);
    r.Method("SetItem", &ItemSlotView::SetItem);
    r.Method("Clear", &ItemSlotView::Clear);
    r.Method("get_Item", &ItemSlotView::get_Item);
    r.Method("Refresh", &ItemSlotView::Refresh);
    r.Method("OnEnable", &ItemSlotView::OnEnable);
    r.Method("OnDisable", &ItemSlotView::OnDisable);
    r.Method("OnButtonClicked", &ItemSlotView::OnButtonClicked);
}

TARVIK_REGISTER(Game::ItemSlotList, Game::kGameImage, "Game", "ItemSlotList")
{
    using Game::ItemSlotList;
    r.Field("slots", &ItemSlotList::slots);
    r.Method("SetItems", &ItemSlotList::SetItems);
    r.Method("FindSlot", &ItemSlotList::FindSlot);
    // The catalogue comes by injection and must be there before the first OnEnable, which
    // registers with it.
    Zorva::Kits::InjectField(r, "catalog", &ItemSlotList::catalog);
    r.Field("m_SlotCall", &ItemSlotList::m_SlotCall).Flags(Tarvik::FieldAttributes::Private);
    r.Method("OnEnable", &ItemSlotList::OnEnable);
    r.Method("OnDisable", &ItemSlotList::OnDisable);
    r.Method("Place", &ItemSlotList::Place);
    r.Method("OnSlotClicked", &ItemSlotList::OnSlotClicked);
}

TARVIK_REGISTER(Game::ItemNameLabel, Game::kGameImage, "Game", "ItemNameLabel")
{
    using Game::ItemNameLabel;
    r.Field("nameText", &ItemNameLabel::nameText);
    r.Field("secondText", &ItemNameLabel::secondText);
    r.Method("SetItem", &ItemNameLabel::SetItem);
}
