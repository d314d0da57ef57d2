#pragma once
// The loadout's slots: a slot shows one bound item (its icon and count) or its empty state and raises
// Clicked with the item; a slot list fills its slots in order and places a chosen item into the first free
// slot, moving it there when it already sits further on, or over the first slot when every slot is taken.
// An enabled list is kept filled by the item catalogue and hands its slots' taps to it. The name label
// shows an item's name.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Image;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class GameItem;
class ItemCatalog;

class ItemSlotView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ItemSlotView, ZorvaEngine::MonoBehaviour)

public:
    ItemSlotView() = default;

    void add_Clicked(Tarvik::Action<GameItem*>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<GameItem*>* h) { Tarvik::RemoveHandler(Clicked, h); }

    void SetItem(GameItem* value);
    void Clear();
    virtual GameItem* get_Item() { return item; }
    virtual void Refresh();
    void OnEnable();
    void OnDisable();
    void OnButtonClicked();

    Tarvik::Action<GameItem*>* Clicked = nullptr;
    ZorvaEngine::GameObject* emptyObject = nullptr;
    ZorvaEngine::GameObject* filledObject = nullptr;
    ZorvaEngine::GameObject* feedbackObject = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    ZorvaEngine::UI::Image* icon = nullptr;
    Zorva::Text::RGX_TextBase* countText = nullptr;
    Zorva::Text::RGX_TextBase* levelText = nullptr;
    Zorva::Text::RGX_TextBase* nameText = nullptr;
    Zorva::Text::RGX_TextBase* descriptionText = nullptr;
    GameItem* item = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_ClickCall = nullptr;
};

class ItemSlotList : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ItemSlotList, ZorvaEngine::MonoBehaviour)

public:
    ItemSlotList();

    // Registers with the catalogue (once; it stays registered) and listens to every slot while enabled.
    void OnEnable();
    void OnDisable();
    // Slot i shows items[i], the slots past the items nothing.
    void SetItems(Tarvik::List<GameItem*>* items);
    // The first slot holding an item of that kind and level, or null.
    ItemSlotView* FindSlot(int32_t kind, int32_t level);
    void Place(GameItem* value);
    virtual void OnSlotClicked(GameItem* value);

    Tarvik::List<ItemSlotView*>* slots = nullptr;
    ItemCatalog* catalog = nullptr;
    // The one handler every slot holds, so that disabling removes exactly it.
    Tarvik::Action<GameItem*>* m_SlotCall = nullptr;
};

class ItemNameLabel : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ItemNameLabel, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kSecondKey = "item.label.second";

    // The item's name, and the fixed second text (localised).
    void SetItem(GameItem* value);

    Zorva::Text::RGX_TextBase* nameText = nullptr;
    Zorva::Text::RGX_TextBase* secondText = nullptr;
};
} // namespace Game
