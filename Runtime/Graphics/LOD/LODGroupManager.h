#pragma once
// LOD groups: the cross-fade value a renderer takes from its group's selection.

#include <cstdint>

// The fade of a renderer in the LOD levels rendererMask of a group whose active levels are groupMask and
// whose fade is groupFade: negative while a single level makes a geometry transition, 0 when the renderer
// is not part of a two-level transition, otherwise its share of the cross-fade.
float ComputeLODFade(uint8_t rendererMask, uint8_t groupMask, float groupFade);
