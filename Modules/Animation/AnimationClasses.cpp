// The "Animation" module's entries in the class-registration order.

#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(AnimationClip)
ZORVA_DECLARE_CLASS_REGISTRATION(Animator)
ZORVA_DECLARE_CLASS_REGISTRATION(Motion)
ZORVA_DECLARE_CLASS_REGISTRATION(RuntimeAnimatorController)
ZORVA_DECLARE_CLASS_REGISTRATION(Animation)

void RegisterAnimationClasses()
{
    RegisterClass_AnimationClip("Animation");
    RegisterClass_Animator("Animation");
    RegisterClass_Motion("Animation");
    RegisterClass_RuntimeAnimatorController("Animation");
    RegisterClass_Animation("Animation");
    // The avatar block's older field names, for the tolerant reader.
    kestrane::RegisterAvatarConstantNameConversions();
}
