// The "Substance" module's entries in the class-registration order. SubstanceArchive has no class ID of its own
// yet: it is made from code only, and joins this list once it has one.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(ProceduralMaterial)
ZORVA_DECLARE_CLASS_REGISTRATION(ProceduralTexture)

void RegisterSubstanceClasses()
{
    RegisterClass_ProceduralMaterial("Substance");
    RegisterClass_ProceduralTexture("Substance");
}
