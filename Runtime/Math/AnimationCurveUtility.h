#pragma once
// Preparing curves for consumers that cannot evaluate weighted tangents: the weighted-key test,
// straight-line tangent setters, and baking of weighted segments into keys sampled at a frame rate.

#include "Runtime/Math/AnimationCurve.h"

#include <utility>

// At least two keys and any key with a weighted side.
template <typename T> bool HasWeightedKeys(const AnimationCurveTpl<T>& curve);

// The chord slope of segment (k, k + 1) as key k's out slope and key k + 1's in slope; nothing for
// fewer than two keys. k must name a segment.
template <typename T> void SetSegmentTangentLinear(AnimationCurveTpl<T>& curve, int k);

void SetAllTangentsLinear(AnimationCurve& curve);

// Appends to out a copy of in whose weighted segments are replaced by unweighted keys at every frame
// of sampleRate, joined by chords; unweighted keys after the first weighted segment are carried over
// and those before it are copied when baking starts. False, and nothing appended, when no segment is
// weighted. A weighted segment that follows another segment repeats its start key, so the result
// may hold two keys with one time.
template <typename T>
bool BakeWeightedSegments(const AnimationCurveTpl<T>& in, AnimationCurveTpl<T>& out, float sampleRate);

// (min, max) widened by every value the curve takes between its first and last key: key 0, each segment's
// turning points inside it and each segment's end. A curve without keys leaves the range as it is.
std::pair<float, float> ExtendValueRange(std::pair<float, float> range, const AnimationCurve& curve);
