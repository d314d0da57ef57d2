// The "VFX" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(VisualEffectAsset)

void RegisterVFXClasses()
{
    RegisterClass_VisualEffectAsset("VFX");
}
