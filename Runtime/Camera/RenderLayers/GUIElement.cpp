#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_IMPLEMENT_OBJECT(GUIElement, 133, kTypeIsAbstract)

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
