/*
 * Builds the stencil states that let sprites be clipped by masks, and converts renderer colours
 * for the shader. Mask states change the stencil value over a shape, while interaction states only
 * compare it with a fixed reference. The two sides therefore depend on the same counting scheme,
 * and the reference is supplied when the state is set, not when it is created.
 */
#include "Runtime/2D/Common/SpriteMaskInteraction.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cstring>

namespace
{
namespace sprite_mask_interaction
{
constexpr uint8_t kCompareLessEqual = 4;
constexpr uint8_t kCompareGreater = 5;
constexpr uint8_t kCompareAlways = 8;
constexpr uint8_t kStencilKeep = 0;
constexpr uint8_t kStencilIncrementSaturate = 3;
constexpr uint8_t kStencilDecrementSaturate = 4;
// The lowest value found inside a mask. Inside passes when 1 <= stencil, outside when 1 > stencil,
// so a value of 2 under two overlapping masks still counts as inside.
constexpr int32_t kMaskStencilReference = 1;
} // namespace sprite_mask_interaction
} // namespace

using namespace sprite_mask_interaction;

const DeviceStencilState* CreateSpriteMaskInteractionStencilState(int32_t mode)
{
    if (mode < kMaskInteractionNone || mode > kMaskInteractionOutside)
        return nullptr;
    GfxStencilState state;
    std::memset(&state, 0, sizeof(state));
    state.enabled = mode != kMaskInteractionNone ? 1 : 0;
    state.readMask = 0xFF;
    // Interacting renderers must not write, or they would disturb the mask count that later
    // renderers test.
    state.writeMask = mode != kMaskInteractionNone ? 0x00 : 0xFF;
    const uint8_t compare = mode == kMaskInteractionInside    ? kCompareLessEqual
                            : mode == kMaskInteractionOutside ? kCompareGreater
                                                              : kCompareAlways;
    state.frontFunction = state.backFunction = compare;
    state.frontPassOp = state.frontFailOp = state.frontDepthFailOp = kStencilKeep;
    state.backPassOp = state.backFailOp = state.backDepthFailOp = kStencilKeep;
    return GetGfxDevice().CreateStencilState(state);
}

const DeviceStencilState* CreateSpriteMaskStencilState(bool increment)
{
    GfxStencilState state;
    std::memset(&state, 0, sizeof(state));
    state.enabled = 1;
    state.readMask = 0xFF;
    state.writeMask = 0xFF;
    state.frontFunction = state.backFunction = kCompareAlways;
    // The two states are meant as a pair: raising 0 to 1 and lowering it again restores the
    // stencil. Fragments that fail the depth test leave it unchanged.
    state.frontPassOp = state.backPassOp = increment ? kStencilIncrementSaturate : kStencilDecrementSaturate;
    state.frontFailOp = state.frontDepthFailOp = kStencilKeep;
    state.backFailOp = state.backDepthFailOp = kStencilKeep;
    return GetGfxDevice().CreateStencilState(state);
}

void SetSpriteMaskInteractionStencilState(GfxDevice& device, const DeviceStencilState* state)
{
    device.SetStencilState(state, kMaskStencilReference);
}

ColorRGBA32 RendererColorToRGBA32(const ColorRGBAf& color)
{
    ColorRGBAf converted = color;
    // Converted while still in floating point, so rounding to 8 bits happens once, at the end.
    // Alpha is not gamma encoded and passes through.
    if (GetActiveColorSpace() == 1)
        converted =
            ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
    return converted.ToRGBA32();
}
