#pragma once
// Window 32: choosing which owned items go into the next match. Every owned item is a card; the loadout is a
// slot list the item catalogue keeps filled. A card's tap adds its item unless it is in the loadout already
// or the loadout is full (a short message rises instead); a slot's remove button takes its item out. The
// window never edits the slots: it writes the whole loadout to the catalogue, which stores it and refills
// every list.

#include "game/ui/shop/ItemSlots.h"
#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class Transform;
}

namespace Zorva::Kits
{
class Tween;
}

namespace Game
{
struct BoosterKey;

// An owned item in the loadout window, with its name, level and description.
class ItemCardView final : public ItemSlotView
{
    TARVIK_CLASS(ItemCardView, ItemSlotView)

public:
    ItemCardView() = default;

    void add_InfoClicked(Tarvik::Action<GameItem*>* h) { Tarvik::AddHandler(InfoClicked, h); }
    void remove_InfoClicked(Tarvik::Action<GameItem*>* h) { Tarvik::RemoveHandler(InfoClicked, h); }
    void OnInfoButton();
    void Refresh() override;
    void OnEnable();
    void OnDisable();

    Tarvik::Action<GameItem*>* InfoClicked = nullptr;
    ZorvaEngine::UI::Button* infoButton = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_InfoCall = nullptr;
};

// A loadout slot whose button removes its item instead of choosing it.
class LoadoutSlotView final : public ItemSlotView
{
    TARVIK_CLASS(LoadoutSlotView, ItemSlotView)

public:
    LoadoutSlotView() = default;

    void add_Removed(Tarvik::Action<>* h) { Tarvik::AddHandler(Removed, h); }
    void remove_Removed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Removed, h); }
    void RemoveItem();
    void Refresh() override;
    void OnEnable();
    void OnDisable();

    Tarvik::Action<>* Removed = nullptr;
    ZorvaEngine::UI::Button* removeButton = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_RemoveCall = nullptr;
};

// The loadout's slots: a tap on one does not reach the catalogue.
class LoadoutSlotList final : public ItemSlotList
{
    TARVIK_CLASS(LoadoutSlotList, ItemSlotList)

public:
    LoadoutSlotList() = default;

    Tarvik::List<ItemSlotView*>* get_Slots() { return slots; }
    void OnSlotClicked(GameItem*) override {}
};

class ItemLoadoutWindow final : public WindowBase
{
    TARVIK_CLASS(ItemLoadoutWindow, WindowBase)

public:
    static constexpr int32_t kId = 32;
    static constexpr const char* kAlreadyChosenKey = "loadout.already";
    static constexpr const char* kFullKey = "loadout.full";
    static constexpr float kMessageRise = 150.0f;
    static constexpr float kMessageSeconds = 1.0f;

    ItemLoadoutWindow();

    int32_t get_Id() override { return kId; }
    bool get_BringToFront() override { return true; }

    void OnEnable();
    void OnDisable();
    // Card i shows item i, made from the prefab when there is no card i yet.
    void FillCards(Tarvik::List<GameItem*>* items);
    void TryAdd(GameItem* item);
    void SaveLoadout();
    // The items of the filled slots in slot order.
    Tarvik::List<BoosterKey>* CollectLoadout();
    // Rises from the window's middle for a second; a new message cuts the last one short.
    void ShowMessage(Tarvik::String* text);
    void HideMessage();
    void Close() { Hide(); }

    ZorvaEngine::UI::Button* closeButton = nullptr;
    Zorva::Text::RGX_TextBase* messageText = nullptr;
    LoadoutSlotList* loadout = nullptr;
    ItemCardView* cardPrefab = nullptr;
    ZorvaEngine::Transform* cardParent = nullptr;
    Tarvik::List<ItemCardView*>* cards = nullptr;
    ItemCatalog* catalog = nullptr;
    Zorva::Kits::Tween* messageTween = nullptr;

private:
    void Listen(bool on);

    ZorvaEngine::Events::EventCallback* m_CloseCall = nullptr;
    Tarvik::Action<>* m_SaveHandler = nullptr;
    Tarvik::Action<GameItem*>* m_AddHandler = nullptr;
    Tarvik::Action<GameItem*>* m_InfoHandler = nullptr;
};
} // namespace Game
