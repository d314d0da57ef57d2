#pragma once
// The animation module's services to the rest of the engine, published as IAnimation while the module is
// initialised.

#include "Runtime/Interfaces/IAnimation.h"

class KestraneAnimation : public IAnimation
{
public:
    void RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding) override;
    AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object& object, ScriptingObject* scriptObject) override;
    void DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator** evaluator) override;
};
