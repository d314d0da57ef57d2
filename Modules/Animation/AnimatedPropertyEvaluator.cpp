/*
 * Keeps a list of heap records that AddRecord fills and the destructor frees; Evaluate samples
 * them all at one time and writes the values into the target.
 */
#include "Modules/Animation/AnimatedPropertyEvaluator.h"

#include "Runtime/Allocator/MemoryMacros.h"

AnimatedPropertyEvaluator::~AnimatedPropertyEvaluator()
{
    for (AnimatedPropertyRecord* record : m_Records)
        ZORVA_DELETE(record, kMemAnimation);
}

void AnimatedPropertyEvaluator::AddRecord(const ScriptFieldBinding& binding, const AnimationCurve& curve)
{
    AnimatedPropertyRecord* record = ZORVA_NEW(AnimatedPropertyRecord, kMemAnimation)();
    record->binding = binding;
    // The label is set before the keys are assigned, so that their storage is allocated under it.
    record->curve.m_Curve.set_memory_label(kMemAnimation);
    record->curve.m_Curve.assign(curve.m_Curve.begin(), curve.m_Curve.end());
    record->curve.m_PreInfinity = curve.m_PreInfinity;
    record->curve.m_PostInfinity = curve.m_PostInfinity;
    record->curve.m_RotationOrder = curve.m_RotationOrder;
    // The curve's members were filled directly, so its cache must be dropped before the first
    // evaluation.
    record->curve.InvalidateCache();
    m_Records.push_back(record);
}

void AnimatedPropertyEvaluator::Evaluate(void* target, float time) const
{
    if (target == nullptr)
        return;
    for (const AnimatedPropertyRecord* record : m_Records)
    {
        const AnimationCurve& curve = record->curve;
        // A single key holds its value everywhere, whatever its wrap codes would make of the time.
        const float value = curve.GetKeyCount() == 1 ? curve.GetKey(0).value : curve.EvaluateWithoutCache(time);
        WriteScriptFieldValue(record->binding, target, value);
    }
}
