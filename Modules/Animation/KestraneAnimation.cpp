#include "Modules/Animation/KestraneAnimation.h"

#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Allocator/MemoryMacros.h"

void KestraneAnimation::RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding)
{
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterIAnimationBinding(type, static_cast<uint32_t>(kind), binding);
}

AnimatedPropertyEvaluator* KestraneAnimation::CreateAnimatedPropertyEvaluator(Object& object,
                                                                              ScriptingObject* scriptObject)
{
    // Clips do not build evaluators yet.
    (void)object, (void)scriptObject;
    return nullptr;
}

void KestraneAnimation::DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator** evaluator)
{
    if (evaluator == nullptr || *evaluator == nullptr)
        return;
    ZORVA_DELETE(*evaluator, kMemAnimation);
    *evaluator = nullptr;
}
