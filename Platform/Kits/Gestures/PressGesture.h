#pragma once
// The gesture kit's press gesture: a component that turns the UI event system's pointer down and up on its
// object into Pressed and Released events. The event system sends the up to the object the down went to,
// so every release follows a press.

#include "Platform/Kits/KitsImage.h"
#include "packages/ui/EventSystem/EventInterfaces.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

namespace Zorva::Kits
{
class PressGesture : public ZorvaEngine::MonoBehaviour,
                     public ZorvaEngine::UI::IPointerDownHandler,
                     public ZorvaEngine::UI::IPointerUpHandler
{
    TARVIK_CLASS(PressGesture, ZorvaEngine::MonoBehaviour)

public:
    PressGesture() = default;

    void add_Pressed(Tarvik::Action<>* handler) { Tarvik::AddHandler(Pressed, handler); }
    void remove_Pressed(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(Pressed, handler); }
    void add_Released(Tarvik::Action<>* handler) { Tarvik::AddHandler(Released, handler); }
    void remove_Released(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(Released, handler); }

    void OnPointerDown(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnPointerUp(ZorvaEngine::UI::PointerEventData* eventData) override;

    Tarvik::Action<>* Pressed = nullptr;
    Tarvik::Action<>* Released = nullptr;
};
} // namespace Zorva::Kits
