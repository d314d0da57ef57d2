/*
 * Keeps the animation module's script classes, and one script method, as a single macro list and
 * builds the module's table type from it. The list itself declares nothing: it calls whatever
 * CLASS and METHOD macros it is given, and the struct at the end hands it to the shared table
 * macro together with the assembly name. Adding a class therefore means adding one entry to the
 * list, with no second place in this header to keep in step.
 */
#pragma once
// The table of the animation module ("ZorvaEngine.AnimationModule.dll"). The playable types report their script
// classes from here; animation states, state-machine behaviours, clip infos and animation events use the classes of
// their names.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// A CLASS entry gives an identifier, a flag, a namespace and a class name; a METHOD entry adds the
// method's name. The namespace differs between entries and has to match the script class:
// AnimationStream sits in ZorvaEngine.Experimental.Animations, AimConstraint in
// ZorvaEngine.Animations and Animator in plain ZorvaEngine. Every line but the last must end in a
// backslash, with nothing after it. A line comment inside the list would swallow the entries below
// it, since lines are joined before comments are removed.
#define ZORVA_ANIMATION_SCRIPTING_CLASSES(CLASS, METHOD)                                                               \
    CLASS(animationEvent, true, "ZorvaEngine", "AnimationEvent")                                                       \
    CLASS(aimConstraint, false, "ZorvaEngine.Animations", "AimConstraint")                                             \
    CLASS(animationClipPlayable, true, "ZorvaEngine.Animations", "AnimationClipPlayable")                              \
    CLASS(animationLayerMixerPlayable, true, "ZorvaEngine.Animations", "AnimationLayerMixerPlayable")                  \
    CLASS(animationMixerPlayable, true, "ZorvaEngine.Animations", "AnimationMixerPlayable")                            \
    CLASS(animationMotionXToDeltaPlayable, true, "ZorvaEngine.Animations", "AnimationMotionXToDeltaPlayable")          \
    CLASS(animationOffsetPlayable, true, "ZorvaEngine.Animations", "AnimationOffsetPlayable")                          \
    CLASS(animationPlayableOutput, true, "ZorvaEngine.Animations", "AnimationPlayableOutput")                          \
    CLASS(animationPosePlayable, true, "ZorvaEngine.Animations", "AnimationPosePlayable")                              \
    CLASS(animationRemoveScalePlayable, true, "ZorvaEngine.Animations", "AnimationRemoveScalePlayable")                \
    CLASS(animatorControllerPlayable, true, "ZorvaEngine.Animations", "AnimatorControllerPlayable")                    \
    CLASS(constraintSource, false, "ZorvaEngine.Animations", "ConstraintSource")                                       \
    CLASS(lookAtConstraint, false, "ZorvaEngine.Animations", "LookAtConstraint")                                       \
    CLASS(parentConstraint, false, "ZorvaEngine.Animations", "ParentConstraint")                                       \
    CLASS(positionConstraint, false, "ZorvaEngine.Animations", "PositionConstraint")                                   \
    CLASS(rotationConstraint, false, "ZorvaEngine.Animations", "RotationConstraint")                                   \
    CLASS(scaleConstraint, false, "ZorvaEngine.Animations", "ScaleConstraint")                                         \
    CLASS(animationState, false, "ZorvaEngine", "AnimationState")                                                      \
    CLASS(animator, false, "ZorvaEngine", "Animator")                                                                  \
    CLASS(animatorClipInfo, false, "ZorvaEngine", "AnimatorClipInfo")                                                  \
    CLASS(animatorControllerParameter, false, "ZorvaEngine", "AnimatorControllerParameter")                            \
    CLASS(animatorOverrideController, false, "ZorvaEngine", "AnimatorOverrideController")                              \
    METHOD(animatorOverrideController_OnInvalidateOverrideController, true, "ZorvaEngine", "AnimatorOverrideController",\
           "OnInvalidateOverrideController")                                                                           \
    CLASS(animatorStateInfo, true, "ZorvaEngine", "AnimatorStateInfo")                                                 \
    CLASS(animatorTransitionInfo, true, "ZorvaEngine", "AnimatorTransitionInfo")                                       \
    CLASS(avatar, false, "ZorvaEngine", "Avatar")                                                                      \
    CLASS(avatarMask, false, "ZorvaEngine", "AvatarMask")                                                              \
    CLASS(animationHumanStream, true, "ZorvaEngine.Experimental.Animations", "AnimationHumanStream")                   \
    CLASS(animationScriptPlayable, true, "ZorvaEngine.Experimental.Animations", "AnimationScriptPlayable")             \
    CLASS(animationStream, true, "ZorvaEngine.Experimental.Animations", "AnimationStream")                             \
    CLASS(humanBone, true, "ZorvaEngine", "HumanBone")                                                                 \
    CLASS(runtimeAnimatorController, false, "ZorvaEngine", "RuntimeAnimatorController")                                \
    CLASS(sharedBetweenAnimatorsAttribute, true, "ZorvaEngine", "SharedBetweenAnimatorsAttribute")                     \
    CLASS(skeletonBone, true, "ZorvaEngine", "SkeletonBone")                                                           \
    CLASS(stateMachineBehaviour, true, "ZorvaEngine", "StateMachineBehaviour")

// The struct passes itself to its base, so ModuleScriptingClasses<AnimationScriptingClasses> is a
// different type from the bases of the audio and navigation tables. A table copied for another
// module needs this template argument changed as well as the struct's name.
struct AnimationScriptingClasses : ModuleScriptingClasses<AnimationScriptingClasses>
{
    // The list is passed by its bare name: without parentheses after it the preprocessor leaves it
    // unexpanded, and the table macro can apply it with its own CLASS and METHOD.
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_ANIMATION_SCRIPTING_CLASSES, "ZorvaEngine.AnimationModule.dll",
                                 "artifacts/iOS/codegenerator/AnimationScriptingClasses")
};
