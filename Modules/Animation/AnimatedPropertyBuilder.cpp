/*
 * Turns the float curves of a clip into evaluator records, each pairing a resolved field binding
 * with its curve; the caller gets a newly allocated evaluator.
 */
#include "Modules/Animation/AnimatedPropertyBuilder.h"

#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/Allocator/MemoryMacros.h"

AnimatedPropertyEvaluator* AnimatedPropertyBuilder::Create(Object* object, ScriptingObjectPtr scriptObject)
{
    AnimationClip* clip = object_cast<AnimationClip>(object);
    if (clip == nullptr)
        return nullptr;
    AnimatedPropertyEvaluator* evaluator = ZORVA_NEW(AnimatedPropertyEvaluator, kMemAnimation)();
    for (const FloatCurve& floatCurve : clip->GetFloatCurves())
    {
        // Made anew for each curve, so nothing from a failed lookup reaches the next one.
        ScriptFieldBinding binding{};
        if (ResolveScriptFieldPath(floatCurve.attribute.c_str(), scriptObject, binding))
            evaluator->AddRecord(binding, floatCurve.curve);
    }
    return evaluator;
}
