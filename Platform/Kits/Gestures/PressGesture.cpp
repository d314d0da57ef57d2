#include "Platform/Kits/Gestures/PressGesture.h"
#include "packages/ui/EventSystem/EventData.h"

#include "Tarvik/Registration.h"

namespace Zorva::Kits
{
void PressGesture::OnPointerDown(ZorvaEngine::UI::PointerEventData*)
{
    if (Pressed != nullptr)
        Pressed->Invoke();
}

void PressGesture::OnPointerUp(ZorvaEngine::UI::PointerEventData*)
{
    if (Released != nullptr)
        Released->Invoke();
}
} // namespace Zorva::Kits

using Zorva::Kits::PressGesture;

TARVIK_REGISTER(PressGesture, Zorva::Kits::kImage, "Zorva.Kits.Gestures", "PressGesture")
{
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    r.Implements<ZorvaEngine::UI::IPointerDownHandler>();
    r.Implements<ZorvaEngine::UI::IPointerUpHandler>();
    r.Field("Pressed", &PressGesture::Pressed);
    r.Field("Released", &PressGesture::Released);
    r.Method("add_Pressed", &PressGesture::add_Pressed);
    r.Method("remove_Pressed", &PressGesture::remove_Pressed);
    r.Method("add_Released", &PressGesture::add_Released);
    r.Method("remove_Released", &PressGesture::remove_Released);
    r.Method("OnPointerDown", &PressGesture::OnPointerDown);
    r.Method("OnPointerUp", &PressGesture::OnPointerUp);
}
