#pragma once
// Listeners notified together with one argument, in the order they were added; one added twice hears twice.
// A listener's error stops the notification there and reaches the caller; adding or removing a listener
// during a notification is the list's modification error. Main thread only.

#include "game/util/GameImage.h"

#include "Tarvik/Generic.h"
#include "Tarvik/List.h"

namespace Game
{
template <class T> class IListener
{
public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericInterfaceOf<IListener, T>(kGameImage, "Game", "IListener`1");
    }
    virtual void Notify(T argument) = 0;

protected:
    ~IListener() = default;
};

template <class T> class ListenerList final : public Tarvik::Object
{
    TARVIK_CLASS_BODY(ListenerList, Tarvik::Object)

public:
    static Tarvik::Class* StaticClass()
    {
        return Tarvik::GenericClassOf<ListenerList, T>(kGameImage, "Game", "ListenerList`1");
    }

    ListenerList() : listeners(Tarvik::New<Tarvik::List<Tarvik::Object*>>()) {}

    void Add(IListener<T>* listener) { listeners->Add(Tarvik::AsObject(listener)); }
    // The first occurrence only.
    bool Remove(IListener<T>* listener) { return listeners->Remove(Tarvik::AsObject(listener)); }
    void Notify(T argument)
    {
        for (Tarvik::Object* listener : *listeners)
            Tarvik::Ref<IListener<T>>(Tarvik::As<IListener<T>>(listener))->Notify(argument);
    }
    int32_t get_Count() { return listeners->Count(); }

    // The objects behind the listeners, which the collector sees.
    Tarvik::List<Tarvik::Object*>* listeners = nullptr;
};
} // namespace Game
