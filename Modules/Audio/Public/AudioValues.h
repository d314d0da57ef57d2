#pragma once
// Value rules the audio components share.

#include "Runtime/Math/AnimationCurve.h"

// Within [lo, hi]; NaN becomes lo.
float ClampAudioValue(float value, float lo, float hi);
// Moves a curve's time axis by `scale` (slopes the other way): older data kept distances, not fractions.
void ScaleCurveTime(AnimationCurve& curve, float scale);
