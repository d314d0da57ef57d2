/*
 * Sits between the player's profile, the content definitions and the views that show items. Stock
 * and loadout live in the profile; the catalogue links loadout items to their definitions and
 * pushes them into the registered slot lists whenever the profile reports a change or an item is
 * used. Choosing, using and showing an item end in signals on the bus, which is how other code
 * learns of them. Construct has to run before anything else, since it supplies the profile, bus
 * and registry and makes the list that Register and NotifyAll walk.
 */
#include "game/ui/shop/ItemCatalog.h"

#include "game/boot/backend/ClientState.h"
#include "game/boot/content/GameContent.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/ui/windows/IWindow.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/LockCounter.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace Game
{
ItemCatalog::ItemCatalog(KeyedObjectMap* windows, Zorva::Kits::SignalBus* signals, PlayerProfile* owner)
{
    Construct(windows, signals, owner);
}

void ItemCatalog::Construct(KeyedObjectMap* windows, Zorva::Kits::SignalBus* signals, PlayerProfile* owner)
{
    registry = windows;
    bus = signals;
    profile = owner;
    // Made before the subscription below, because NotifyAll walks this list and could be called as
    // soon as the handler is attached.
    lists = Tarvik::New<Tarvik::List<ItemSlotList*>>();
    Tarvik::Ref<PlayerProfile>(profile)->add_InventoryChanged(Tarvik::Action<>::Create(this, &ItemCatalog::NotifyAll));
}

void ItemCatalog::ConstructFromContainer(PopupService* windows, Zorva::Kits::SignalBus* signals, PlayerProfile* owner)
{
    Construct(windows, signals, owner);
}

Tarvik::List<ItemDefinition*>* ItemCatalog::get_Definitions()
{
    // The test is for null, not for empty, so content without item definitions is read once and
    // its empty list kept. A list given through set_Definitions beforehand is used instead of the
    // content.
    if (definitions == nullptr)
        definitions = GameContent::Load()->get_ItemDefinitions();
    return definitions;
}

ItemDefinition* ItemCatalog::DefinitionOf(int32_t kind, int32_t level)
{
    // A linear search for the exact kind and level; if two definitions share the pair, the earlier
    // one wins. Kind 2 at level 3 does not fall back to kind 2 at level 1: the result is null.
    for (ItemDefinition* definition : *get_Definitions())
        if (definition->Kind == kind && definition->Level == level)
            return definition;
    return nullptr;
}

void ItemCatalog::Register(ItemSlotList* list)
{
    Tarvik::Ref<ItemSlotList> added(list);
    // A list registering again, for example each time its view is enabled, is not added twice, but
    // the refill below still runs so that it shows the current loadout.
    if (!lists->Contains(list))
        lists->Add(list);
    NotifyAll();
}

void ItemCatalog::NotifyAll()
{
    // The loadout is fetched anew for every list, so one list's refill does not depend on what
    // another did with its items.
    for (ItemSlotList* list : *lists)
        Tarvik::Ref<ItemSlotList>(list)->SetItems(GetLoadoutItems());
}

Tarvik::List<GameItem*>* ItemCatalog::GetLoadoutItems()
{
    Tarvik::List<GameItem*>* items = Tarvik::Ref<PlayerProfile>(profile)->GetLoadoutItems();
    // The link is set again on every call. An item whose kind and level the content does not have
    // gets null, even if it was linked before.
    for (GameItem* item : *items)
        item->SetDefinition(DefinitionOf(item->get_Kind(), item->get_Level()));
    return items;
}

Tarvik::List<GameItem*>* ItemCatalog::GetOwnedItems()
{
    // Passed straight through: unlike the loadout items, these are not linked to definitions here.
    return Tarvik::Ref<PlayerProfile>(profile)->get_OwnedItems();
}

void ItemCatalog::SetLoadout(Tarvik::List<BoosterKey>* entries)
{
    // Does not refill the lists itself; they follow through the InventoryChanged handler or the
    // next call that reaches NotifyAll.
    Tarvik::Ref<PlayerProfile>(profile)->SetLoadout(entries);
}

void ItemCatalog::OnItemChosen(GameItem* item)
{
    Tarvik::Ref<GameItem> chosen(item);
    // A free item counts as available even with a stock of 0. For an item that is neither owned
    // nor free, the purchase window opens and the method ends there, so listeners get no selected
    // signal for it.
    if (Tarvik::Ref<PlayerProfile>(profile)->GetItemCount(chosen->get_Kind(), chosen->get_Level()) <= 0 &&
        !chosen->get_IsFree())
    {
        Tarvik::Ref<KeyedObjectMap>(registry)->Show(kPurchaseWindow, item);
        return;
    }
    GameAudioManager::PlaySound(Tarvik::String::New(kChosenSound), 0, 1.0f);
    Tarvik::Ref<Zorva::Kits::SignalBus>(bus)->Fire(Tarvik::New<ItemSignal>(ItemSignal::kSelected, item));
}

void ItemCatalog::UseItem(GameItem* item)
{
    Tarvik::Ref<GameItem> used(item);
    ClientState* state = ClientState::get_Instance();
    // The counter goes up for any kind, -1 and free items included; the report below leaves out
    // kind -1.
    Tarvik::Ref<ClientCounters>(state->get_Counters())->Increment(used->get_Kind());
    if (used->get_Kind() != -1)
        state->ReportItemUsed(used->get_Name());
    // A free item leaves the stock alone. The stock has to change before NotifyAll, or the lists
    // would be refilled from the loadout as it was before the use.
    if (!used->get_IsFree())
        Tarvik::Ref<PlayerProfile>(profile)->ConsumeItem(item);
    NotifyAll();
    GameAudioManager::PlaySound(Tarvik::String::New(kUsedSound), 0, 1.0f);
    Tarvik::Ref<Zorva::Kits::SignalBus> signals(bus);
    // Both signals go out last, after the stock and the slot lists are up to date, so a handler
    // that reads them sees the state after the use. ItemUsedSignal comes before the ItemSignal of
    // kind kUsed.
    signals->Fire(Tarvik::New<ItemUsedSignal>(item));
    signals->Fire(Tarvik::New<ItemSignal>(ItemSignal::kUsed, item));
}

void ItemCatalog::PublishItemShown(GameItem* item)
{
    Tarvik::Ref<Zorva::Kits::SignalBus>(bus)->Fire(Tarvik::New<ItemSignal>(ItemSignal::kShown, item));
}

LockCounter* ItemCatalog::AnnounceUnlock(int32_t value)
{
    // Taken before anything is decided, so the caller gets a lock on every path. It is released
    // either below, when there is nothing to announce, or in OnUnlockWindowClosed.
    unlockLock = Tarvik::New<LockCounter>()->Acquire();
    if (unlockWindow == nullptr)
        unlockWindow = Tarvik::As<Tarvik::Object>(Tarvik::Ref<KeyedObjectMap>(registry)->Get<IWindow>(kUnlockWindow));
    ItemDefinition* found = nullptr;
    // The first definition with this unlock value is the one announced. If two definitions unlock
    // at 12, AnnounceUnlock(12) considers the earlier one alone, even when that one was announced
    // before.
    for (ItemDefinition* definition : *get_Definitions())
        if (definition->UnlockAt == value)
        {
            found = definition;
            break;
        }
    Tarvik::Ref<PlayerProfile> owner(profile);
    if (found == nullptr || owner->IsUnlockAnnounced(found->Kind, found->Level))
    {
        unlockLock->Release();
        return unlockLock;
    }
    GameItem* item = GameItem::Create(found->Kind, found->Level);
    // Marking the pair is what keeps a second call with the same value from granting again: the
    // first call adds three copies, the next one finds the mark and returns a released lock.
    owner->MarkUnlockAnnounced(found->Kind, found->Level);
    owner->AddItems(found->Kind, kUnlockGrant, found->Level);
    if (m_OnUnlockClosed == nullptr)
        m_OnUnlockClosed = Tarvik::Action<>::Create(this, &ItemCatalog::OnUnlockWindowClosed);
    Tarvik::Ref<IWindow> window(Tarvik::As<IWindow>(unlockWindow));
    // Added before Show, so that the hide that releases the lock cannot be missed.
    window->add_Hidden(m_OnUnlockClosed);
    window->Show(item);
    return unlockLock;
}

void ItemCatalog::OnUnlockWindowClosed()
{
    // Detached on each close because AnnounceUnlock attaches it on each show; left in place, a
    // second announcement would release its lock twice.
    Tarvik::Ref<IWindow>(Tarvik::As<IWindow>(unlockWindow))->remove_Hidden(m_OnUnlockClosed);
    Tarvik::Ref<LockCounter>(unlockLock)->Release();
}
} // namespace Game

TARVIK_REGISTER(Game::ItemCatalog, Game::kGameImage, "Game", "ItemCatalog")
{
    using Game::ItemCatalog;
    r.Constructor<>();
    r.Field("registry", &ItemCatalog::registry);
    r.Field("bus", &ItemCatalog::bus);
    r.Field("profile", &ItemCatalog::profile);
    r.Field("lists", &ItemCatalog::lists);
    r.Field("definitions", &ItemCatalog::definitions);
    r.Field("unlockLock", &ItemCatalog::unlockLock);
    r.Field("unlockWindow", &ItemCatalog::unlockWindow);
    r.Field("m_OnUnlockClosed", &ItemCatalog::m_OnUnlockClosed).Flags(Tarvik::FieldAttributes::Private);
    // Registered as "Construct", though the function behind it is ConstructFromContainer, the
    // overload that takes a PopupService. The parameterless constructor leaves the fields null
    // until this method has been called.
    r.Method("Construct", &ItemCatalog::ConstructFromContainer).Attribute<Zorva::Kits::InjectAttribute>();
    r.Method("get_Definitions", &ItemCatalog::get_Definitions);
    r.Method("Register", &ItemCatalog::Register);
    r.Method("NotifyAll", &ItemCatalog::NotifyAll);
    r.Method("GetLoadoutItems", &ItemCatalog::GetLoadoutItems);
    r.Method("GetOwnedItems", &ItemCatalog::GetOwnedItems);
    r.Method("SetLoadout", &ItemCatalog::SetLoadout);
    r.Method("OnItemChosen", &ItemCatalog::OnItemChosen);
    r.Method("UseItem", &ItemCatalog::UseItem);
    r.Method("PublishItemShown", &ItemCatalog::PublishItemShown);
    r.Method("AnnounceUnlock", &ItemCatalog::AnnounceUnlock);
    r.Method("OnUnlockWindowClosed", &ItemCatalog::OnUnlockWindowClosed);
}
