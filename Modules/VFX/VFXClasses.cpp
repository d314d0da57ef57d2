// The "VFX" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(VisualEffectAsset)
ZORVA_DECLARE_CLASS_REGISTRATION(VisualEffect)
ZORVA_DECLARE_CLASS_REGISTRATION(VFXRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(VFXManager)

void RegisterVFXClasses()
{
    // A class needs both the declaration above, which makes its function known to the compiler,
    // and its call here, at its place in the order.
    RegisterClass_VisualEffectAsset("VFX");
    RegisterClass_VisualEffect("VFX");
    RegisterClass_VFXRenderer("VFX");
    RegisterClass_VFXManager("VFX");
}
