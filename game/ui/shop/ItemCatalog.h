#pragma once
// The items of the player's profile joined with their content definitions: keeps every registered slot list
// showing the loadout, turns a tap on an item into a purchase (none owned) or a choice, spends an item that
// is used, and grants and announces the items a level unlocks. Plain service, one per scene, main thread.

#include "game/boot/profile/ProfileRecords.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class GameItem;
class ItemDefinition;
class ItemSlotList;
class KeyedObjectMap;
class LockCounter;
class PlayerProfile;
class PopupService;

class ItemCatalog final : public Tarvik::Object
{
    TARVIK_CLASS(ItemCatalog, Tarvik::Object)

public:
    static constexpr int32_t kPurchaseWindow = 10;
    static constexpr int32_t kUnlockWindow = 33;
    static constexpr int32_t kUnlockGrant = 3;
    static constexpr const char* kChosenSound = "item_chosen";
    static constexpr const char* kUsedSound = "item_used";

    ItemCatalog() = default;
    ItemCatalog(KeyedObjectMap* windows, Zorva::Kits::SignalBus* signals, PlayerProfile* owner);
    // What the constructor does, for the container, which makes the catalogue and then injects it (the
    // window registry it has is the popup service).
    void ConstructFromContainer(PopupService* windows, Zorva::Kits::SignalBus* signals, PlayerProfile* owner);

    // Read from the game content on first use and kept.
    Tarvik::List<ItemDefinition*>* get_Definitions();
    void set_Definitions(Tarvik::List<ItemDefinition*>* value) { definitions = value; }

    // Adds the list once, then refills every registered list from a fresh loadout.
    void Register(ItemSlotList* list);
    void NotifyAll();
    // The profile's loadout items, each linked to its definition (none when the content has none).
    Tarvik::List<GameItem*>* GetLoadoutItems();
    Tarvik::List<GameItem*>* GetOwnedItems();
    void SetLoadout(Tarvik::List<BoosterKey>* entries);

    // None owned and not free: the purchase window with the item. Else the choice sound and signal.
    void OnItemChosen(GameItem* item);
    void UseItem(GameItem* item);
    void PublishItemShown(GameItem* item);

    // The item whose definition unlocks at the value, granted and shown in the unlock window once; the lock
    // is released when that window hides. Already announced or unknown: a lock released at once.
    LockCounter* AnnounceUnlock(int32_t value);
    void OnUnlockWindowClosed();

    KeyedObjectMap* registry = nullptr;
    Zorva::Kits::SignalBus* bus = nullptr;
    PlayerProfile* profile = nullptr;
    Tarvik::List<ItemSlotList*>* lists = nullptr;
    Tarvik::List<ItemDefinition*>* definitions = nullptr;
    LockCounter* unlockLock = nullptr;
    // The unlock window (an IWindow), kept as the object so that the collector sees its start.
    Tarvik::Object* unlockWindow = nullptr;
    // The handler added to the unlock window's Hidden event, kept to remove it again.
    Tarvik::Action<>* m_OnUnlockClosed = nullptr;

private:
    void Construct(KeyedObjectMap* windows, Zorva::Kits::SignalBus* signals, PlayerProfile* owner);
    ItemDefinition* DefinitionOf(int32_t kind, int32_t level);
};
} // namespace Game
