/*
 * Keeps windows and panels in one dictionary and turns a request by id into a call on the window
 * stored there. Showing looks the window up through FindWindow, which gives null for an absent id
 * or a panel; hiding and asking go through WindowAt, which raises instead. Back navigation has no
 * list of its own: it scans all the entries and filters them with Backable.
 */
#include "game/util/KeyedObjectMap.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
// The null test comes first because the callers pass the result of a cast, which is null for a
// panel. The id is the one the entry is filed under.
bool Backable(int32_t id, IWindow* window)
{
    return window != nullptr && window->get_IsShown() && WindowIds::AllowsBack(id);
}
} // namespace

void KeyedObjectMap::Register(IWindow* window)
{
    if (window == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const int32_t id = window->get_Id();
    if (m_Objects->ContainsKey(id))
        return;
    // Stored before the event is raised, so a handler can already find the window by its id.
    m_Objects->Set(id, Tarvik::AsObject(window));
    if (Registered != nullptr)
        Registered->Invoke(id, window);
}

// With windows A and B both of id 7 and A registered first, unregistering B finds A under 7 and
// leaves it. No event is raised for a removal.
void KeyedObjectMap::Unregister(IWindow* window)
{
    if (window == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    Tarvik::Object* held = nullptr;
    if (m_Objects->TryGetValue(window->get_Id(), held) && held == Tarvik::AsObject(window))
        m_Objects->Remove(window->get_Id());
}

// Unlike the window overload, a later object displaces an earlier one, and Registered is not
// raised.
void KeyedObjectMap::Register(int32_t id, Tarvik::Object* object)
{
    if (object == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("object");
    m_Objects->Set(id, object);
}

// Neither Register stores a null, and an absent id or a panel raises here, so Hide and IsShown use
// the result without a test.
IWindow* KeyedObjectMap::WindowAt(int32_t id)
{
    return Tarvik::Cast<IWindow>(GetObject(id));
}

void KeyedObjectMap::Show(int32_t id)
{
    if (IWindow* window = FindWindow(id))
        window->Show();
}

void KeyedObjectMap::Show(int32_t id, Tarvik::Object* args)
{
    if (IWindow* window = FindWindow(id))
        window->Show(args);
}

// The seconds go to the window as given; no range is checked here.
void KeyedObjectMap::ShowFor(int32_t id, float seconds)
{
    if (IWindow* window = FindWindow(id))
        window->ShowFor(seconds);
}

void KeyedObjectMap::ShowFor(int32_t id, Tarvik::Object* args, float seconds)
{
    if (IWindow* window = FindWindow(id))
        window->ShowFor(args, seconds);
}

void KeyedObjectMap::Hide(int32_t id)
{
    WindowAt(id)->Hide();
}

bool KeyedObjectMap::IsShown(int32_t id)
{
    return WindowAt(id)->get_IsShown();
}

// Ask this before BackTopmost, which raises in the case where this returns false.
bool KeyedObjectMap::AnyBackableShown()
{
    for (auto& entry : *m_Objects)
        if (Backable(entry.key, Tarvik::As<IWindow>(entry.value)))
            return true;
    return false;
}

// With backable windows at sibling indices 3, 7 and 7, the first of the two at 7 gets the call.
void KeyedObjectMap::BackTopmost()
{
    IWindow* top = nullptr;
    // Means nothing until a window is chosen: the null test on top lets the first candidate in
    // even with a negative index.
    int32_t topIndex = 0;
    for (auto& entry : *m_Objects)
    {
        IWindow* window = Tarvik::As<IWindow>(entry.value);
        if (!Backable(entry.key, window))
            continue;
        const int32_t index = window->get_SiblingIndex();
        // Strictly higher: of equal indices the entry enumerated first stays on top.
        if (top == nullptr || index > topIndex)
        {
            top = window;
            topIndex = index;
        }
    }
    if (top == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("Sequence contains no elements");
    // Called after the loop has ended, so a window that unregisters itself in Back does not change
    // the dictionary while it is enumerated.
    top->Back();
}
} // namespace Game

TARVIK_REGISTER(Game::IWindow, Game::kGameImage, "Game", "IWindow")
{
    r.Method("get_Id", &Game::IWindow::get_Id);
    r.Method("add_Hidden", &Game::IWindow::add_Hidden);
    r.Method("remove_Hidden", &Game::IWindow::remove_Hidden);
    r.Method("get_SiblingIndex", &Game::IWindow::get_SiblingIndex);
    r.Method("get_IsShown", &Game::IWindow::get_IsShown);
    // The casts choose between overloads, as the bare name of an overloaded method does not say
    // which one is meant.
    r.Method("Show", static_cast<void (Game::IWindow::*)()>(&Game::IWindow::Show));
    r.Method("Show", static_cast<void (Game::IWindow::*)(Tarvik::Object*)>(&Game::IWindow::Show));
    r.Method("ShowFor", static_cast<void (Game::IWindow::*)(float)>(&Game::IWindow::ShowFor));
    r.Method("ShowFor", static_cast<void (Game::IWindow::*)(Tarvik::Object*, float)>(&Game::IWindow::ShowFor));
    r.Method("Hide", &Game::IWindow::Hide);
    r.Method("Back", &Game::IWindow::Back);
}

TARVIK_REGISTER(Game::KeyedObjectMap, Game::kGameImage, "Game", "KeyedObjectMap")
{
    using Game::KeyedObjectMap;
    r.Field("Registered", &KeyedObjectMap::Registered);
    r.Method("Register", static_cast<void (KeyedObjectMap::*)(Game::IWindow*)>(&KeyedObjectMap::Register));
    r.Method("Register", static_cast<void (KeyedObjectMap::*)(int32_t, Tarvik::Object*)>(&KeyedObjectMap::Register));
    r.Method("Unregister", &KeyedObjectMap::Unregister);
    r.Method("Contains", &KeyedObjectMap::Contains);
    r.Method("GetObject", &KeyedObjectMap::GetObject);
    r.Method("Find", &KeyedObjectMap::Find);
    r.Method("Show", static_cast<void (KeyedObjectMap::*)(int32_t)>(&KeyedObjectMap::Show));
    r.Method("Show", static_cast<void (KeyedObjectMap::*)(int32_t, Tarvik::Object*)>(&KeyedObjectMap::Show));
    r.Method("ShowFor", static_cast<void (KeyedObjectMap::*)(int32_t, float)>(&KeyedObjectMap::ShowFor));
    r.Method("ShowFor",
             static_cast<void (KeyedObjectMap::*)(int32_t, Tarvik::Object*, float)>(&KeyedObjectMap::ShowFor));
    r.Method("Hide", &KeyedObjectMap::Hide);
    r.Method("IsShown", &KeyedObjectMap::IsShown);
    r.Method("AnyBackableShown", &KeyedObjectMap::AnyBackableShown);
    r.Method("BackTopmost", &KeyedObjectMap::BackTopmost);
    r.Method("add_Registered", &KeyedObjectMap::add_Registered);
    r.Method("remove_Registered", &KeyedObjectMap::remove_Registered);
}
