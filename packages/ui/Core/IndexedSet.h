#pragma once
// ZorvaEngine.UI.IndexedSet`1: the queue of the update and clipper registries. A list for order plus a map from
// item to its index, so that a repeated add costs one lookup and removal is a swap with the last item (removal
// does not keep order). Items are script references; the map compares them as objects (their own Equals and
// GetHashCode), so two distinct objects that call themselves equal occupy one place.

#include "packages/ui/Core/UIBehaviour.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/Generic.h"
#include "Tarvik/List.h"

#include <algorithm>
#include <cstdint>

namespace ZorvaEngine::UI
{
template <class T> class IndexedSet final : public Tarvik::Object
{
    TARVIK_CLASS_BODY(IndexedSet, Tarvik::Object)

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<IndexedSet, T>(kUIImage, "ZorvaEngine.UI.Collections", "IndexedSet`1", &Describe);
    }

    IndexedSet()
        : m_List(Tarvik::New<Tarvik::List<T>>()),
          m_Dictionary(Tarvik::New<Tarvik::Dictionary<Tarvik::Object*, int32_t>>())
    {
    }

    // False when the item is already held.
    bool AddUnique(T item)
    {
        if (m_Dictionary->ContainsKey(Key(item)))
            return false;
        Add(item);
        return true;
    }
    void Add(T item)
    {
        m_List->Add(item);
        m_Dictionary->Set(Key(item), m_List->Count() - 1);
    }
    bool Contains(T item) { return m_Dictionary->ContainsKey(Key(item)); }
    int32_t get_Count() const { return m_List->Count(); }
    T get_Item(int32_t index) { return (*m_List)[index]; }
    int32_t IndexOf(T item)
    {
        int32_t index = -1;
        m_Dictionary->TryGetValue(Key(item), index);
        return index;
    }
    bool Remove(T item)
    {
        int32_t index = -1;
        if (!m_Dictionary->TryGetValue(Key(item), index))
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        T item = (*m_List)[index];
        m_Dictionary->Remove(Key(item));
        const int32_t last = m_List->Count() - 1;
        if (index != last)
        {
            T moved = (*m_List)[last];
            (*m_List)[index] = moved;
            m_Dictionary->Set(Key(moved), index);
        }
        m_List->RemoveAt(last);
    }
    // The walk stays on a removed item's index, which now holds the moved last item.
    template <class Predicate> int32_t RemoveAll(Predicate match)
    {
        int32_t removed = 0;
        int32_t i = 0;
        while (i < m_List->Count())
        {
            if (match((*m_List)[i]))
            {
                RemoveAt(i);
                ++removed;
            }
            else
                ++i;
        }
        return removed;
    }
    void Clear()
    {
        m_List->Clear();
        m_Dictionary->Clear();
    }
    // Unstable: items that compare equal end in no defined order.
    template <class Compare> void Sort(Compare compare)
    {
        T* items = m_List->Items()->Items();
        std::sort(items, items + m_List->Count(), [&](T a, T b) { return compare(a, b) < 0; });
        for (int32_t i = 0; i < m_List->Count(); ++i)
            m_Dictionary->Set(Key((*m_List)[i]), i);
    }

    Tarvik::List<T>* m_List;
    Tarvik::Dictionary<Tarvik::Object*, int32_t>* m_Dictionary;

private:
    static Tarvik::Object* Key(T item) { return Tarvik::AsObject(item); }

    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<IndexedSet> r(klass);
        r.template Constructor<>();
        r.Field("m_List", &IndexedSet::m_List).Flags(Tarvik::FieldAttributes::Private);
        r.Field("m_Dictionary", &IndexedSet::m_Dictionary).Flags(Tarvik::FieldAttributes::Private);
        r.Method("AddUnique", &IndexedSet::AddUnique);
        r.Method("Add", &IndexedSet::Add);
        r.Method("Contains", &IndexedSet::Contains);
        r.Method("get_Count", &IndexedSet::get_Count);
        r.Method("get_Item", &IndexedSet::get_Item);
        r.Method("IndexOf", &IndexedSet::IndexOf);
        r.Method("Remove", &IndexedSet::Remove);
        r.Method("RemoveAt", &IndexedSet::RemoveAt);
        r.Method("Clear", &IndexedSet::Clear);
    }
};
} // namespace ZorvaEngine::UI
