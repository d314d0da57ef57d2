#pragma once
// Evaluates a clip's curves straight onto fields of one object; owned by whoever asked the animation module
// for it, and freed through the module.

class AnimatedPropertyEvaluator
{
public:
    virtual ~AnimatedPropertyEvaluator() = default;
};
