#pragma once
// A min-heap of items that know their own index (IHeapSlot) in a growable list ordered by a three-way
// comparer: the parent of index i is (i - 1) / 2 and no item compares smaller than its parent. Push, PopFirst
// and Reposition are logarithmic; only Push allocates, when the list grows. Equal keys leave in an order that
// depends on the pushes: the heap is not stable. Push does not look for the item (pushed twice, it is stored
// twice) and Reposition trusts the item's SlotIndex.

#include "game/util/GameImage.h"
#include "game/util/pathfinding/IHeapSlot.h"

#include "Tarvik/Comparer.h"
#include "Tarvik/Generic.h"
#include "Tarvik/List.h"

#include <cstdint>
#include <type_traits>

namespace Game
{
template <class T> class PriorityHeap : public Tarvik::Object
{
    TARVIK_CLASS_BODY(PriorityHeap, Tarvik::Object)

    static_assert(std::is_pointer_v<T> && std::is_base_of_v<IHeapSlot, std::remove_pointer_t<T>>,
                  "heap items are references to IHeapSlot objects");

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<PriorityHeap, T>(kGameImage, "Game", "PriorityHeap`1", &Describe);
    }

    // The class library's default comparer of T.
    PriorityHeap() : PriorityHeap(Tarvik::Comparer<T>::get_Default()) {}
    explicit PriorityHeap(Tarvik::IComparer<T>* comparer)
        : m_items(Tarvik::New<Tarvik::List<T>>()), m_comparer(comparer)
    {
    }
    // Room for `capacity` items, so that pushes up to it do not allocate.
    PriorityHeap(Tarvik::IComparer<T>* comparer, int32_t capacity)
        : m_items(Tarvik::New<Tarvik::List<T>>(capacity)), m_comparer(comparer)
    {
    }

    int32_t get_Count() const { return m_items->Count(); }

    void Push(T item)
    {
        Tarvik::Ref<std::remove_pointer_t<T>> checked(item);
        checked->set_SlotIndex(m_items->Count());
        m_items->Add(item);
        MoveUp(m_items->Count() - 1);
    }

    // The smallest item, now with SlotIndex -1; ArgumentOutOfRangeException on an empty heap.
    T PopFirst()
    {
        T first = (*m_items)[0];
        const int32_t lastIndex = m_items->Count() - 1;
        T last = (*m_items)[lastIndex];
        (*m_items)[0] = last;
        last->set_SlotIndex(0);
        m_items->RemoveAt(lastIndex);
        first->set_SlotIndex(-1);
        MoveDown(0);
        return first;
    }

    // Restores the order after the key of an item in this heap changed.
    void Reposition(T item) { MoveDown(MoveUp(Tarvik::Ref<std::remove_pointer_t<T>>(item)->get_SlotIndex())); }

    // The smallest item; absent on an empty heap.
    T Peek() { return m_items->Count() > 0 ? (*m_items)[0] : nullptr; }

    // The items keep their SlotIndex values.
    void Clear() { m_items->Clear(); }

    // The comparer on the items at the two indices; ArgumentOutOfRangeException for an index outside them.
    virtual int32_t Compare(int32_t i, int32_t j) { return m_comparer->Compare((*m_items)[i], (*m_items)[j]); }

    void Swap(int32_t i, int32_t j)
    {
        T a = (*m_items)[i];
        T b = (*m_items)[j];
        (*m_items)[i] = b;
        (*m_items)[j] = a;
        a->set_SlotIndex(j);
        b->set_SlotIndex(i);
    }

    // Fields, in this order.
    Tarvik::List<T>* m_items = nullptr;
    Tarvik::IComparer<T>* m_comparer = nullptr;

private:
    // Returns the index where the item stopped.
    int32_t MoveUp(int32_t i)
    {
        while (i > 0)
        {
            const int32_t parent = (i - 1) / 2;
            if (Compare(i, parent) >= 0)
                break;
            Swap(i, parent);
            i = parent;
        }
        return i;
    }

    void MoveDown(int32_t u)
    {
        for (;;)
        {
            int32_t c = u;
            const int32_t count = m_items->Count();
            if (2 * u + 1 < count && Compare(u, 2 * u + 1) > 0)
                c = 2 * u + 1;
            if (2 * u + 2 < count && Compare(c, 2 * u + 2) > 0)
                c = 2 * u + 2;
            if (c == u)
                return;
            Swap(c, u);
            u = c;
        }
    }

    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<PriorityHeap> r(klass);
        r.template Constructor<>();
        r.template Constructor<Tarvik::IComparer<T>*>();
        r.template Constructor<Tarvik::IComparer<T>*, int32_t>();
        r.Field("items", &PriorityHeap::m_items).Flags(Tarvik::FieldAttributes::Private);
        r.Field("comparer", &PriorityHeap::m_comparer).Flags(Tarvik::FieldAttributes::Private);
        r.Method("get_Count", &PriorityHeap::get_Count);
        r.Method("Push", &PriorityHeap::Push);
        r.Method("PopFirst", &PriorityHeap::PopFirst);
        r.Method("Reposition", &PriorityHeap::Reposition);
        r.Method("Peek", &PriorityHeap::Peek);
        r.Method("Clear", &PriorityHeap::Clear);
        r.Method("Compare", &PriorityHeap::Compare);
        r.Method("Swap", &PriorityHeap::Swap);
    }
};
} // namespace Game
