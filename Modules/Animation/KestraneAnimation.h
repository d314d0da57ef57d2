#pragma once
// The animation module's services to the rest of the engine, published as IAnimation while the module is
// initialised.

#include "Runtime/Interfaces/IAnimation.h"

class KestraneAnimation : public IAnimation
{
public:
    // A hash that names no node of the skeleton logs once and stops, the indices before it written.
    bool GetSkeletonBoneIndices(Object& animator, const uint32_t* hashes, int32_t count, uint16_t* outIndices) override;
    JobFence& GetAnimatorJobFence(Object& animator) override;
    void RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding) override;
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object& object, ScriptingObject* scriptObject) override;
    void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator) override;
};
