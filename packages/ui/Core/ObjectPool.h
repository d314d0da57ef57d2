/*
 * Recycles objects of one script class so that callers can take and hand back instances without
 * making a new one each time. Get and Release share one list, worked at its end, so the object
 * handed back last is the first to go out again. Objects in use are not held here: their number is
 * the count of objects made less those waiting in the list.
 */
#pragma once
// ZorvaEngine.UI.ObjectPool`1: a stack of reusable script objects. Get pops one (or makes one, counted) and runs
// the get action; Release runs the release action and pushes the object back. Releasing the object that is
// already on top is a caller's double release: it is logged, and pushed anyway as before.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Generic.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
template <class T> class ObjectPool final : public Tarvik::Object
{
    TARVIK_CLASS_BODY(ObjectPool, Tarvik::Object)

public:
    using PoolAction = Tarvik::Action<T*>;

    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<ObjectPool, T>(kUIImage, "ZorvaEngine.UI", "ObjectPool`1", &Describe);
    }

    // Both actions may be null; Get and Release then skip them.
    ObjectPool() : ObjectPool(nullptr, nullptr) {}
    ObjectPool(PoolAction* actionOnGet, PoolAction* actionOnRelease)
        : m_Stack(Tarvik::New<Tarvik::List<T*>>()), m_ActionOnGet(actionOnGet), m_ActionOnRelease(actionOnRelease)
    {
    }

    int32_t get_countAll() const { return m_CountAll; }
    int32_t get_countInactive() const { return m_Stack->Count(); }
    // Three Gets on an empty pool and then one Release give 3 made, 1 inactive and 2 active.
    int32_t get_countActive() const { return m_CountAll - m_Stack->Count(); }

    T* Get()
    {
        T* element;
        if (m_Stack->Count() == 0)
        {
            element = Tarvik::New<T>();
            // Counts objects made, not objects handed out, so reuse in the other branch leaves it
            // unchanged.
            ++m_CountAll;
        }
        else
        {
            element = (*m_Stack)[m_Stack->Count() - 1];
            m_Stack->RemoveAt(m_Stack->Count() - 1);
        }
        // Runs for new and reused objects alike, once a reused one has been taken off the stack.
        if (m_ActionOnGet != nullptr)
            m_ActionOnGet->Invoke(element);
        return element;
    }

    void Release(T* element)
    {
        if (m_Stack->Count() > 0 && (*m_Stack)[m_Stack->Count() - 1] == element)
            Debug::LogError(Tarvik::String::New("Internal error. Trying to release an object that is already "
                                                "released to the pool."));
        // Runs before the push, so the action sees the object before this call adds it to the
        // stack.
        if (m_ActionOnRelease != nullptr)
            m_ActionOnRelease->Invoke(element);
        m_Stack->Add(element);
    }

    Tarvik::List<T*>* m_Stack;
    PoolAction* m_ActionOnGet;
    PoolAction* m_ActionOnRelease;
    int32_t m_CountAll = 0;

private:
    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<ObjectPool> r(klass);
        // The template keyword is needed because the type of r depends on T. Only the constructor
        // taking both actions is registered.
        r.template Constructor<PoolAction*, PoolAction*>();
        r.Field("m_Stack", &ObjectPool::m_Stack).Flags(Tarvik::FieldAttributes::Private);
        r.Field("m_ActionOnGet", &ObjectPool::m_ActionOnGet).Flags(Tarvik::FieldAttributes::Private);
        r.Field("m_ActionOnRelease", &ObjectPool::m_ActionOnRelease).Flags(Tarvik::FieldAttributes::Private);
        r.Field("<countAll>k__BackingField", &ObjectPool::m_CountAll).Flags(Tarvik::FieldAttributes::Private);
        r.Method("get_countAll", &ObjectPool::get_countAll);
        r.Method("get_countActive", &ObjectPool::get_countActive);
        r.Method("get_countInactive", &ObjectPool::get_countInactive);
        r.Method("Get", &ObjectPool::Get);
        r.Method("Release", &ObjectPool::Release);
    }
};
} // namespace ZorvaEngine::UI
