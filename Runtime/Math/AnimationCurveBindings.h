#pragma once
// The native side of the script class's curve operations. Each receives the native curve that the
// script object holds; the calling layer rejects a missing pointer before any of them runs.

#include "Runtime/Math/AnimationCurve.h"

namespace AnimationCurveBindings
{
// A new curve under the general label, filled from the script keys (none for an empty or absent
// array), sorted by time (unstable) and with empty caches.
AnimationCurve* Internal_Create(const Keyframe* keys, int count);
// Frees the keys and the curve; null is ignored.
void Internal_Destroy(AnimationCurve* curve);
// The same pointer, or both present and equal.
bool Internal_Equals(const AnimationCurve* a, const AnimationCurve* b);

// A view of the curve's keys that does not own them; the binding layer copies it at once.
dynamic_array<Keyframe> GetKeys(AnimationCurve& curve);
int AddKey(AnimationCurve& curve, const Keyframe& key);
int GetKeyCount(const AnimationCurve& curve);
float Evaluate(const AnimationCurve& curve, float time);

// Wrap modes as scripts see them (see CurveInfinityToWrapMode); setting one empties the caches.
int GetPreInfinity(const AnimationCurve& curve);
int GetPostInfinity(const AnimationCurve& curve);
void SetPreInfinity(AnimationCurve& curve, int wrapMode);
void SetPostInfinity(AnimationCurve& curve, int wrapMode);
} // namespace AnimationCurveBindings
