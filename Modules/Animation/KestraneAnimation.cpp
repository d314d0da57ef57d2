/*
 * Answers the engine's IAnimation calls by passing them on to the Animator, the binding cache and
 * the animated property builder. The two skeleton and job calls cast their object to an Animator
 * first and have a fallback for other objects. Evaluators handed out here are meant to come back
 * through DestroyAnimatedPropertyEvaluator.
 */
#include "Modules/Animation/KestraneAnimation.h"

#include "Modules/Animation/AnimatedPropertyBuilder.h"
#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

bool KestraneAnimation::GetSkeletonBoneIndices(Object& object, const uint32_t* hashes, int32_t count,
                                               uint16_t* outIndices)
{
    Animator* animator = object_cast<Animator>(&object);
    if (animator == nullptr)
        return false;
    const kestrane::AvatarConstant* avatar = animator->GetAvatarConstant();
    // Without an avatar or skeleton this is null and the first hash takes the error path below.
    // With a count of 0 the loop is skipped and an Animator gets true even then.
    const kestrane::Skeleton* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t node = skeleton != nullptr ? kestrane::FindSkeletonNode(skeleton, hashes[i]) : -1;
        if (node < 0)
        {
            const Avatar* asset = animator->GetAvatar();
            ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if "
                                     "the Avatar is generated in optimized mode, or if the Avatar is valid for the "
                                     "attached SkinnedMeshRenderer.",
                                     asset != nullptr ? asset->GetName() : "NULL")
                                  .c_str(),
                              animator->GetInstanceID());
            return false;
        }
        outIndices[i] = uint16_t(node);
    }
    return true;
}

JobFence& KestraneAnimation::GetAnimatorJobFence(Object& object)
{
    if (Animator* animator = object_cast<Animator>(&object))
        return animator->GetJobFence();
    // A reference must be returned, so an object that is no Animator gets the base class's fence.
    return IAnimation::GetAnimatorJobFence(object);
}

void KestraneAnimation::RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding)
{
    // The cache is null before start-up and after shutdown; a registration or removal arriving
    // then does nothing.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterIAnimationBinding(type, static_cast<uint32_t>(kind), binding);
}

IAnimatedPropertyEvaluator* KestraneAnimation::CreateAnimatedPropertyEvaluator(Object& object,
                                                                               ScriptingObject* scriptObject)
{
    return AnimatedPropertyBuilder::Create(&object, scriptObject);
}

void KestraneAnimation::DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator)
{
    if (evaluator == nullptr || *evaluator == nullptr)
        return;
    // The cast gives the delete the concrete type, so the pointer must refer to an
    // AnimatedPropertyEvaluator allocated under kMemAnimation. Clearing the caller's pointer
    // afterwards makes a repeated call return early.
    ZORVA_DELETE(static_cast<AnimatedPropertyEvaluator*>(*evaluator), kMemAnimation);
    *evaluator = nullptr;
}
