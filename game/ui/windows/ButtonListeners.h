#pragma once
// The click listeners a window adds when it is shown and takes away when it hides: each Add attaches the
// call to the button's click at once, Clear detaches every one of them. Absent buttons are skipped.

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
class Component;
namespace Events
{
class EventCallback;
}
} // namespace ZorvaEngine

namespace Game
{
class ButtonListeners final : public Tarvik::Object
{
    TARVIK_CLASS(ButtonListeners, Tarvik::Object)

public:
    ButtonListeners();

    // The button is any component; only a UI button takes the call (a window's background may be a plain
    // graphic).
    void Add(ZorvaEngine::Component* button, ZorvaEngine::Events::EventCallback* call);
    void Clear();
    int32_t get_Count() { return m_Calls->Count(); }

private:
    Tarvik::List<ZorvaEngine::Component*>* m_Buttons;
    Tarvik::List<ZorvaEngine::Events::EventCallback*>* m_Calls;
};
} // namespace Game
