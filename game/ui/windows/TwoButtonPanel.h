#pragma once
// Two buttons of a screen turned into two plain events (a confirm and cancel pair, say). The click listeners
// follow the panel's enabled state, so a hidden panel hears nothing.

#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

namespace ZorvaEngine::UI
{
class Button;
}

namespace Game
{
class TwoButtonPanel final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TwoButtonPanel, ZorvaEngine::MonoBehaviour)

public:
    TwoButtonPanel() = default;

    void add_FirstClicked(Tarvik::Action<>* h) { Tarvik::AddHandler(FirstClicked, h); }
    void remove_FirstClicked(Tarvik::Action<>* h) { Tarvik::RemoveHandler(FirstClicked, h); }
    void add_SecondClicked(Tarvik::Action<>* h) { Tarvik::AddHandler(SecondClicked, h); }
    void remove_SecondClicked(Tarvik::Action<>* h) { Tarvik::RemoveHandler(SecondClicked, h); }

    // The panel's own object on and off.
    void Show();
    void Hide();

    void OnEnable();
    void OnDisable();
    void OnFirstClick();
    void OnSecondClick();

    ZorvaEngine::UI::Button* firstButton = nullptr;
    ZorvaEngine::UI::Button* secondButton = nullptr;
    Tarvik::Action<>* FirstClicked = nullptr;
    Tarvik::Action<>* SecondClicked = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_FirstCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_SecondCall = nullptr;
};
} // namespace Game
