// The "TextRendering" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

namespace TextRendering
{
ZORVA_DECLARE_CLASS_REGISTRATION(Font)
}

void RegisterTextRenderingClasses()
{
    TextRendering::RegisterClass_Font("TextRendering");
}
