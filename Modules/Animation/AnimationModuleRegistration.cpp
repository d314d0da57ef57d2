// The "Animation" module's entries in the engine's tables: its classes in the class-registration order, and
// its module record, whose initialisation publishes IAnimation and marks the script classes that the
// state-machine behaviours need.

#include "Modules/Animation/AnimationModuleRegistration.h"

#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"
#include "Modules/Animation/KestraneAnimation.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/human/MuscleCurves.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cstring>

// Each class named here has its RegisterClass_ call in RegisterAnimationClasses, so a class added
// to one list needs a line in the other.
ZORVA_DECLARE_CLASS_REGISTRATION(AnimationClip)
ZORVA_DECLARE_CLASS_REGISTRATION(Animator)
ZORVA_DECLARE_CLASS_REGISTRATION(AnimatorOverrideController)
ZORVA_DECLARE_CLASS_REGISTRATION(Avatar)
ZORVA_DECLARE_CLASS_REGISTRATION(AvatarMask)
ZORVA_DECLARE_CLASS_REGISTRATION(AnimatorController)
ZORVA_DECLARE_CLASS_REGISTRATION(Motion)
ZORVA_DECLARE_CLASS_REGISTRATION(RuntimeAnimatorController)
ZORVA_DECLARE_CLASS_REGISTRATION(Animation)
ZORVA_DECLARE_CLASS_REGISTRATION(IConstraint)
ZORVA_DECLARE_CLASS_REGISTRATION(PositionConstraint)
ZORVA_DECLARE_CLASS_REGISTRATION(RotationConstraint)
ZORVA_DECLARE_CLASS_REGISTRATION(ScaleConstraint)
ZORVA_DECLARE_CLASS_REGISTRATION(ParentConstraint)
ZORVA_DECLARE_CLASS_REGISTRATION(AimConstraint)
ZORVA_DECLARE_CLASS_REGISTRATION(LookAtConstraint)

namespace
{
// Guards both module events: the start-up sets it and the shutdown clears it, so a start-up after
// a shutdown builds everything again.
bool s_Initialized = false;
KestraneAnimation* s_Animation = nullptr;
// An empty table. The engine's list keeps its address, not a copy, so it needs static storage.
const ComponentRequirementTable kAnimationModuleRequirements = {nullptr, 0};

// Compares namespace as well as name, so a project class that happens to be called
// StateMachineBehaviour in another namespace does not match. The null test comes first because
// strcmp cannot take a null pointer.
bool IsEngineClass(ScriptingClassPtr klass, const char* name)
{
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    return nameSpace != nullptr && std::strcmp(nameSpace, "ZorvaEngine") == 0 &&
           std::strcmp(ScriptingClassGetName(klass), name) == 0;
}

// Sets two independent flags on a script's cache entry: the shared-attribute test also runs for a
// class that is no state-machine behaviour.
void MarkAnimationScriptClass(MonoScriptCache* cache)
{
    if (cache == nullptr || cache->klass == nullptr)
        return;
    // The walk starts at the parent, so StateMachineBehaviour itself is not marked, while indirect
    // descent counts: for Attack : BaseState : StateMachineBehaviour the second step finds it.
    for (ScriptingClassPtr c = ScriptingClassGetParent(cache->klass); c != nullptr; c = ScriptingClassGetParent(c))
        if (IsEngineClass(c, "StateMachineBehaviour"))
        {
            cache->isStateMachineBehaviour = true;
            break;
        }
    ScriptingClassPtr shared =
        ScriptingClassLookupNested("ZorvaEngine.AnimationModule.dll", "ZorvaEngine", "SharedBetweenAnimatorsAttribute");
    // If the attribute class cannot be found, the flag is plainly false.
    cache->isSharedBetweenAnimators = shared != nullptr && ScriptingClassHasAttribute(cache->klass, shared);
}

void AnimationModuleHook() {}
} // namespace


void InitializeAnimationModule()
{
    if (s_Initialized)
        return;
    // Set before the work below, so a nested call made during start-up returns at once.
    s_Initialized = true;
    s_Animation = ZORVA_NEW_ALIGNED(KestraneAnimation, kMemAnimation, 16)();
    SetIAnimation(s_Animation);
    SetCalculateAnimatorSkinMatrices(&CalculateAnimatorSkinMatrices);
    kestrane::InitializeMuscleCurveTable();
    InitializeAnimationManager();
    GetModuleCallbackRecord().scriptCacheCreated.Register(&MarkAnimationScriptClass);
}

// Undoes the start-up and does nothing without one, so a repeated shutdown cannot delete the
// animation object twice.
void ShutdownAnimationModule()
{
    if (!s_Initialized)
        return;
    s_Initialized = false;
    CleanupAnimationManager();
    GetModuleCallbackRecord().scriptCacheCreated.Unregister(&MarkAnimationScriptClass);
    // Both published pointers are withdrawn before the object is deleted, so the engine is not
    // left holding a dangling IAnimation.
    SetCalculateAnimatorSkinMatrices(nullptr);
    SetIAnimation(nullptr);
    ZORVA_DELETE(s_Animation, kMemAnimation);
    s_Animation = nullptr;
    kestrane::ReleaseMuscleCurveTable();
}

// Registers the classes under the module name "Animation", then the field-name conversions that
// let avatar and controller data with other names be read.
void RegisterAnimationClasses()
{
    RegisterClass_AimConstraint("Animation");
    RegisterClass_AnimationClip("Animation");
    RegisterClass_Animator("Animation");
    RegisterClass_AnimatorOverrideController("Animation");
    RegisterClass_Avatar("Animation");
    RegisterClass_AvatarMask("Animation");
    RegisterClass_PositionConstraint("Animation");
    RegisterClass_RotationConstraint("Animation");
    RegisterClass_ScaleConstraint("Animation");
    RegisterClass_LookAtConstraint("Animation");
    RegisterClass_Motion("Animation");
    RegisterClass_ParentConstraint("Animation");
    RegisterClass_RuntimeAnimatorController("Animation");
    RegisterClass_Animation("Animation");
    RegisterClass_AnimatorController("Animation");
    RegisterClass_IConstraint("Animation");
    // The avatar block's older field names, for the tolerant reader.
    kestrane::RegisterAvatarConstantNameConversions();
    kestrane::RegisterControllerConstantNameConversions();
}

// Only hooks the module into the engine's events; the real work waits until they fire. Call it
// once, as push_back adds the requirement table again on each call.
void RegisterAnimationModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.requirementTables.push_back(&kAnimationModuleRequirements);
    events.moduleHook.Register(&AnimationModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&InitializeAnimationModule, nullptr, nullptr);
    events.moduleCleanup.Register(&ShutdownAnimationModule, nullptr, nullptr);
}
