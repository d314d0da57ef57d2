#pragma once
// ZorvaEngine.UI.ListPool`1: one pool of empty script lists per element type, shared by the whole package so
// that component queries in the layout and event walks allocate nothing once warm. Release clears the list.

#include "packages/ui/Core/ObjectPool.h"

namespace ZorvaEngine::UI
{
template <class T> class ListPool final : public Tarvik::Object
{
    TARVIK_CLASS_BODY(ListPool, Tarvik::Object)

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<ListPool, T>(kUIImage, "ZorvaEngine.UI", "ListPool`1", &Describe);
    }

    static Tarvik::List<T>* Get() { return Pool()->Get(); }
    static void Release(Tarvik::List<T>* toRelease) { Pool()->Release(toRelease); }

    // The pool's static field; the collector scans it as a root.
    static ObjectPool<Tarvik::List<T>>* s_ListPool;

private:
    static ObjectPool<Tarvik::List<T>>* Pool()
    {
        if (s_ListPool == nullptr)
            s_ListPool = Tarvik::New<ObjectPool<Tarvik::List<T>>>(
                nullptr,
                ObjectPool<Tarvik::List<T>>::PoolAction::FromLambda([](Tarvik::List<T>* list) { list->Clear(); }));
        return s_ListPool;
    }

    static void Describe(Tarvik::Class* klass)
    {
        Tarvik::ClassBuilder<ListPool> r(klass);
        r.StaticField("s_ListPool", &s_ListPool)
            .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
        r.Method("Get", &ListPool::Get);
        r.Method("Release", &ListPool::Release);
    }
};

template <class T> ObjectPool<Tarvik::List<T>>* ListPool<T>::s_ListPool = nullptr;
} // namespace ZorvaEngine::UI
