#pragma once
// The colour gamut the player renders in: the first of the player settings' "m_ColorGamuts" that is sRGB
// (0), or Display P3 (3) on a display that can show it. Worked out at most once a frame.

#include <cstdint>

enum ColorGamut : int32_t
{
    kColorGamutSRGB = 0,
    kColorGamutDisplayP3 = 3,
};

int32_t GetActiveColorGamut();
