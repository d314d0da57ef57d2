// The "Animation" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(AnimationClip)
ZORVA_DECLARE_CLASS_REGISTRATION(Animator)
ZORVA_DECLARE_CLASS_REGISTRATION(Animation)

void RegisterAnimationClasses()
{
    RegisterClass_AnimationClip("Animation");
    RegisterClass_Animator("Animation");
    RegisterClass_Animation("Animation");
}
