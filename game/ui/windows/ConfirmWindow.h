#pragma once
// Window 31: a two-button question. One button raises Confirmed and leaves the rest (hiding included) to the
// listener; the other only hides the window. Which button is which is the prefab's layout.

#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/ListenerCall.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

namespace ZorvaEngine::UI
{
class Button;
}

namespace Game
{
class ConfirmWindow final : public WindowBase
{
    TARVIK_CLASS(ConfirmWindow, WindowBase)

public:
    ConfirmWindow() = default;

    int32_t get_Id() override { return WindowIds::kConfirmWindow; }
    void add_Confirmed(Tarvik::Action<>* h) { Tarvik::AddHandler(Confirmed, h); }
    void remove_Confirmed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Confirmed, h); }

    // Raises Confirmed; the window stays shown.
    void Confirm();
    void Close() { Hide(); }

    ZorvaEngine::UI::Button* buttonA = nullptr;
    ZorvaEngine::UI::Button* buttonB = nullptr;
    Tarvik::Action<>* Confirmed = nullptr;

protected:
    void OnBeforeShow() override { Listen(true); }
    void OnHiding() override { Listen(false); }

private:
    void Listen(bool on);

    ZorvaEngine::Events::EventCallback* m_ConfirmCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_CloseCall = nullptr;
    bool m_Listening = false;
};

// Window 35: a window with no content logic of its own.
class EmptyPopup final : public WindowBase
{
    TARVIK_CLASS(EmptyPopup, WindowBase)

public:
    EmptyPopup() = default;

    int32_t get_Id() override { return WindowIds::kEmptyPopup; }
    void Close() { Hide(); }
};
} // namespace Game
