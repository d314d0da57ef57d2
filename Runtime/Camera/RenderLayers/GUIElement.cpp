/*
 * Hands an element's instance ID to the GUI layer's queue when the behaviour joins or leaves its
 * manager, and serializes the base's data alone.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(GUIElement, 133, kTypeIsAbstract)

// No fields of its own: the behaviour's, for the elements' transfers.
template <class TransferFunction> void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(GUIElement)

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void GUIElement::AddToManager()
{
    // By ID rather than pointer, since the element may be gone by the time the queue is applied.
    GUILayer::QueueElement(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUILayer::QueueElement(false, GetInstanceID());
}
