#pragma once
// Typed queries over the parts of the board: a cell's effects (its items) and the overlays an element carries
// (its sub-items). The caller names the wanted class; the first part of that class (or a derived one) in list
// order is the answer, null when there is none. A null cell or element is a null-reference error. Main thread
// only; the type-only lookups allocate nothing.

#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/views/BoardElementBase.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Equality.h"
#include "Tarvik/List.h"

namespace Game
{
class PartQueries final : public Tarvik::Object
{
    TARVIK_CLASS(PartQueries, Tarvik::Object)

public:
    // Raised with the Uid of an overlay taken off an element (whether or not it was on it), when heard.
    static Tarvik::Action<int32_t>* SubItemRemoved;
    static void add_SubItemRemoved(Tarvik::Action<int32_t>* handler) { Tarvik::AddHandler(SubItemRemoved, handler); }
    static void remove_SubItemRemoved(Tarvik::Action<int32_t>* handler)
    {
        Tarvik::RemoveHandler(SubItemRemoved, handler);
    }

    template <class T> static T* FindFirstOfType(BoardCell* cell)
    {
        return First<T>(Tarvik::Ref<BoardCell>(cell)->get_Effects(), [](T*) { return true; });
    }
    // The first of class T whose prefab id is the name (ordinal; null matches only null).
    template <class T> static T* FindFirstOfTypeNamed(BoardCell* cell, Tarvik::String* name)
    {
        return First<T>(Tarvik::Ref<BoardCell>(cell)->get_Effects(),
                        [name](T* item) { return Tarvik::String::Equals(item->get_PrefabId(), name); });
    }
    template <class T> static T* FindItemById(BoardCell* cell, int32_t id)
    {
        return First<T>(Tarvik::Ref<BoardCell>(cell)->get_Effects(), [id](T* item) { return item->get_Uid() == id; });
    }
    template <class T> static T* FindSubItemOfType(ElementBase* element)
    {
        return First<T>(Tarvik::Ref<ElementBase>(element)->Overlays, [](T*) { return true; });
    }
    // Of the cell's element; a cell without one is a null-reference error.
    template <class T> static T* FindElementSubItemOfType(BoardCell* cell)
    {
        return FindSubItemOfType<T>(Tarvik::Ref<ElementBase>(Tarvik::Ref<BoardCell>(cell)->Element).operator->());
    }
    template <class T> static T* GetElementAs(BoardCell* cell)
    {
        return Tarvik::As<T>(Tarvik::Ref<BoardCell>(cell)->Element);
    }

    // An overlay of the item's class already on the element takes the item's level and the item is dropped;
    // otherwise the item goes on at the end. The overlay kept, as T (null when it is not one).
    template <class T> static T* AddOrMergeSubItem(ElementBase* element, BoardElementBase* item)
    {
        Tarvik::Ref<ElementBase> holder(element);
        if (holder->Overlays == nullptr)
            holder->Overlays = Tarvik::New<Tarvik::List<BoardElementBase*>>();
        if (T* held = FindSubItemOfType<T>(element))
        {
            held->Add(Tarvik::Ref<BoardElementBase>(item)->get_Level());
            return held;
        }
        holder->Overlays->Add(item);
        BoardCell::MarkBoardChanged();
        return Tarvik::As<T>(item);
    }
    // Takes the amount off the first overlay of class T; at 0 or below it comes off the element.
    template <class T> static void ConsumeSubItem(ElementBase* element, int32_t amount)
    {
        T* held = FindSubItemOfType<T>(element);
        if (held == nullptr)
            return;
        held->Subtract(amount);
        if (held->get_Level() <= 0)
            RemoveSubItem<T>(element, held);
    }
    template <class T> static void RemoveSubItem(ElementBase* element, BoardElementBase* item)
    {
        Tarvik::Ref<ElementBase> holder(element);
        if (holder->Overlays != nullptr)
            holder->Overlays->Remove(item);
        BoardCell::MarkBoardChanged();
        if (Tarvik::Action<int32_t>* handlers = SubItemRemoved)
            handlers->Invoke(Tarvik::Ref<BoardElementBase>(item)->get_Uid());
    }
    template <class T> static void AddItem(BoardCell* cell, CellEffectBase* item)
    {
        Tarvik::Ref<BoardCell>(cell)->get_Effects()->Add(item);
        BoardCell::MarkBoardChanged();
    }
    template <class T> static bool RemoveItem(BoardCell* cell, CellEffectBase* item)
    {
        BoardCell::MarkBoardChanged();
        return Tarvik::Ref<BoardCell>(cell)->get_Effects()->Remove(item);
    }

private:
    template <class T, class L, class P> static T* First(L* list, P accept)
    {
        if (list == nullptr)
            return nullptr;
        for (auto* part : *list)
            if (T* typed = Tarvik::As<T>(part); typed != nullptr && accept(typed))
                return typed;
        return nullptr;
    }
};
} // namespace Game
