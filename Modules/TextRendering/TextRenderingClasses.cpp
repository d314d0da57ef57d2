// The "TextRendering" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

namespace TextRenderingPrivate
{
// The macro declares a RegisterClass_ function in the namespace around it, so each class has to be
// declared inside its own namespace for the calls below to find it.
ZORVA_DECLARE_CLASS_REGISTRATION(GUIText)
ZORVA_DECLARE_CLASS_REGISTRATION(TextMesh)
} // namespace TextRenderingPrivate
namespace TextRendering
{
ZORVA_DECLARE_CLASS_REGISTRATION(Font)
}

void RegisterTextRenderingClasses()
{
    TextRenderingPrivate::RegisterClass_GUIText("TextRendering");
    TextRenderingPrivate::RegisterClass_TextMesh("TextRendering");
    TextRendering::RegisterClass_Font("TextRendering");
}
