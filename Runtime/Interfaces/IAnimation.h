#pragma once
// The animation module's services to the player, reached through GetIAnimation (null while no animation
// module is in).

#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>

class IAnimationBinding;
class Object;
struct ScriptingObject;
struct AnimatorSkinningJobData;
struct RuntimeType;

// Writes a clip's curve values into the fields of one script object at a time; made and freed by the
// animation module.
class IAnimatedPropertyEvaluator
{
public:
    virtual ~IAnimatedPropertyEvaluator() = default;
    // target: the script object's memory; a null target is left alone.
    virtual void Evaluate(void* target, float time) const = 0;
};

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // The 16-bit skeleton indices of bone-name hashes on an Animator's avatar; false when the Animator has no
    // usable avatar or a hash names no skeleton node (a module without avatars has none).
    virtual bool GetSkeletonBoneIndices(Object& animator, const uint32_t* hashes, int32_t count, uint16_t* outIndices)
    {
        (void)animator, (void)hashes, (void)count, (void)outIndices;
        return false;
    }
    // The binding animates properties of the class (and classes derived from it) under the kind; a null
    // binding removes the kind's registration.
    virtual void RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding) = 0;
    // The fence of the Animator's pose jobs: a skin-matrix job waits for it and puts its own in its place. A
    // module without pose jobs keeps one fence for all.
    virtual JobFence& GetAnimatorJobFence(Object& animator)
    {
        (void)animator;
        return m_PoseFence;
    }

    // An evaluator of the clip's curves on fields of the object and its script object; null for anything but
    // a clip.
    virtual IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object& object,
                                                                        ScriptingObject* scriptObject) = 0;
    // Frees the evaluator, when there is one, and stores null.
    virtual void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator) = 0;

private:
    JobFence m_PoseFence;
};

// The job that fills a skin-matrix record from an Animator's skeleton pose (the record says whether in world
// space or relative to the root with bind poses, and whether the job frees it). Installed by the animation
// module while it is in; null otherwise.
typedef void (*AnimatorSkinMatricesJob)(AnimatorSkinningJobData* data);
AnimatorSkinMatricesJob GetCalculateAnimatorSkinMatrices();
void SetCalculateAnimatorSkinMatrices(AnimatorSkinMatricesJob job);
