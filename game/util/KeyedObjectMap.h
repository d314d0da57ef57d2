#pragma once
// The one registry of the game's windows, and of the panels the screens keep beside them, under integer ids.
// A window registers itself when it wakes and leaves when it is destroyed; services show and hide windows by
// id only. Show operations skip an id nobody registered (a window that is not loaded); Hide, IsShown and
// GetObject raise the dictionary's key-not-found error for it. The back key closes the topmost shown window
// that takes part in back navigation. Main thread only.

#include "game/ui/windows/IWindow.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class KeyedObjectMap : public Tarvik::Object
{
    TARVIK_CLASS(KeyedObjectMap, Tarvik::Object)

public:
    KeyedObjectMap() : m_Objects(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::Object*>>()) {}

    // A window under its own id. The first window of an id keeps it: a second one is ignored (no event).
    void Register(IWindow* window);
    // Removes the window's entry only while that entry holds this very window, so destroying an ignored
    // duplicate leaves the registered window reachable.
    void Unregister(IWindow* window);
    // Adds or replaces the object (a headless window or a panel) under the id; ArgumentNullException for null.
    virtual void Register(int32_t id, Tarvik::Object* object);

    bool Contains(int32_t id) { return m_Objects->ContainsKey(id); }
    // KeyNotFoundException for an id never registered.
    Tarvik::Object* GetObject(int32_t id) { return (*m_Objects)[id]; }
    // As GetObject, then null when the object is not a T.
    template <class T> T* Get(int32_t id) { return Tarvik::As<T>(GetObject(id)); }
    // The object under the id, or null when none is registered.
    Tarvik::Object* Find(int32_t id)
    {
        Tarvik::Object* object = nullptr;
        m_Objects->TryGetValue(id, object);
        return object;
    }
    // The window under the id, or null when none is registered or the object there is a panel.
    IWindow* FindWindow(int32_t id) { return Tarvik::As<IWindow>(Find(id)); }

    // Nothing for an id without a window.
    void Show(int32_t id);
    void Show(int32_t id, Tarvik::Object* args);
    void ShowFor(int32_t id, float seconds);
    void ShowFor(int32_t id, Tarvik::Object* args, float seconds);
    // KeyNotFoundException for an absent id; InvalidCastException for a panel.
    void Hide(int32_t id);
    bool IsShown(int32_t id);

    bool AnyBackableShown();
    // Back on the shown back-navigable window with the highest sibling index (of equal ones, the one
    // registered first); InvalidOperationException when there is none.
    void BackTopmost();

    void add_Registered(Tarvik::Action<int32_t, IWindow*>* h) { Tarvik::AddHandler(Registered, h); }
    void remove_Registered(Tarvik::Action<int32_t, IWindow*>* h) { Tarvik::RemoveHandler(Registered, h); }

    Tarvik::Action<int32_t, IWindow*>* Registered = nullptr;

protected:
    IWindow* WindowAt(int32_t id);

    Tarvik::Dictionary<int32_t, Tarvik::Object*>* m_Objects = nullptr;
};
} // namespace Game
