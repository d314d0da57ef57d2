/*
 * Carries script calls to a native curve. A curve made by Internal_Create lives until
 * Internal_Destroy releases it under the same memory label. Wrap modes are translated between
 * script values and stored codes in both directions, while key insertion and evaluation go
 * straight to the curve.
 */
#include "Runtime/Math/AnimationCurveBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cmath>

namespace AnimationCurveBindings
{
AnimationCurve* Internal_Create(const Keyframe* keys, int count)
{
    AnimationCurve* curve = ZORVA_NEW(AnimationCurve, kMemDefault)();
    if (keys != nullptr && count > 0)
        curve->Assign(keys, keys + count);
    auto& stored = curve->GetKeys();
    // A strict weak order even for NaN times (they go last): a plain `<` breaks the sort's invariant.
    std::sort(stored.begin(), stored.end(), [](const Keyframe& a, const Keyframe& b)
              { return std::isnan(b.time) ? !std::isnan(a.time) : a.time < b.time; });
    // Sorting through GetKeys bypasses the curve's own edit methods, so the caches have to be
    // emptied by hand afterwards.
    curve->InvalidateCache();
    return curve;
}

void Internal_Destroy(AnimationCurve* curve)
{
    if (curve != nullptr)
        ZORVA_DELETE(curve, kMemDefault);
}

bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b)
{
    // Two null pointers also count as equal here, which leaves the next test just the case of one
    // missing curve.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return *a == *b;
}

dynamic_array<Keyframe> GetKeys(AnimationCurve& curve)
{
    dynamic_array<Keyframe> view;
    auto& keys = curve.GetKeys();
    // The view aliases the curve's storage, so adding or removing keys can leave it dangling.
    if (!keys.empty())
        view.assign_external(keys.begin(), keys.end());
    return view;
}

int AddKey(AnimationCurve& curve, const Keyframe& key)
{
    return curve.AddKey(key);
}

int GetKeyCount(const AnimationCurve& curve)
{
    return curve.GetKeyCount();
}

float Evaluate(const AnimationCurve& curve, float time)
{
    return curve.Evaluate(time);
}

int GetPreInfinity(const AnimationCurve& curve)
{
    return CurveInfinityToWrapMode(curve.GetPreInfinity());
}

int GetPostInfinity(const AnimationCurve& curve)
{
    return CurveInfinityToWrapMode(curve.GetPostInfinity());
}

void SetPreInfinity(AnimationCurve& curve, int wrapMode)
{
    curve.SetPreInfinity(WrapModeToCurveInfinity(wrapMode));
}

void SetPostInfinity(AnimationCurve& curve, int wrapMode)
{
    curve.SetPostInfinity(WrapModeToCurveInfinity(wrapMode));
}
} // namespace AnimationCurveBindings
