#pragma once
// Writes a clip's float curves into boolean and floating-point fields of script objects, one record per
// driven field. Each record keeps its own copy of the curve, so the evaluator outlives the clip; it holds no
// object, only byte offsets into one.

#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AnimatedPropertyRecord
{
    ScriptFieldBinding binding;
    AnimationCurve curve;
};

class AnimatedPropertyEvaluator final : public IAnimatedPropertyEvaluator
{
public:
    AnimatedPropertyEvaluator() = default;
    ~AnimatedPropertyEvaluator() override;
    AnimatedPropertyEvaluator(const AnimatedPropertyEvaluator&) = delete;
    AnimatedPropertyEvaluator& operator=(const AnimatedPropertyEvaluator&) = delete;

    void Evaluate(void* target, float time) const override;

    void AddRecord(const ScriptFieldBinding& binding, const AnimationCurve& curve);
    const dynamic_array<AnimatedPropertyRecord*>& GetRecords() const { return m_Records; }

private:
    dynamic_array<AnimatedPropertyRecord*> m_Records{kMemAnimation};
};
