#pragma once
// Base of every class that the editor could extend; it adds no state in the player.

#include "Runtime/BaseClasses/Object.h"

class EditorExtension : public Object
{
    ZORVA_DECLARE_OBJECT(EditorExtension, Object)
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};
