#pragma once
// The tweening kit's easing curves by number: each maps the elapsed fraction of a duration (0 to 1) to the
// fraction of the change applied. Every curve starts at 0 and ends at 1; back and elastic curves overshoot.

#include <cstdint>

namespace Zorva::Kits
{
namespace Ease
{
enum : int32_t
{
    Unset = 0, // the kit's default curve
    Linear = 1,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    Count
};

// The default curve used for Unset and for numbers outside the table.
constexpr int32_t kDefault = Linear;

float Evaluate(int32_t ease, float t);
// from + (to - from) x the eased fraction.
float Value(float from, float to, float t, int32_t ease);
} // namespace Ease
} // namespace Zorva::Kits
