#pragma once
// How a 2D renderer meets sprite masks: the stencil state of each mask-interaction mode (masks add 1 to the
// stencil over their shape, so inside a mask the value is 1 or more), set with reference 1; and the renderer
// colour as it reaches the shader, in the project's colour space and quantised to 8 bits.

#include "Runtime/Math/Color.h"

#include <cstdint>

class GfxDevice;
struct DeviceStencilState;

enum SpriteMaskInteraction : int32_t
{
    kMaskInteractionNone = 0,
    kMaskInteractionInside = 1,
    kMaskInteractionOutside = 2,
};

// Null for a mode outside 0..2, without asking the device.
const DeviceStencilState* CreateSpriteMaskInteractionStencilState(int32_t mode);
void SetSpriteMaskInteractionStencilState(GfxDevice& device, const DeviceStencilState* state);
ColorRGBA32 RendererColorToRGBA32(const ColorRGBAf& color);
// The states of a sprite mask's two nodes: always passing, raising (increment) or lowering the stencil by one,
// saturating.
const DeviceStencilState* CreateSpriteMaskStencilState(bool increment);
