#pragma once
// Main-thread drawing helpers that work on either kind of device (the real one or the recording client):
// clearing the active target correctly whatever part of it the viewport covers, a full-target textured quad
// through the shared dynamic vertex buffer, the parameter values of a pass's programs gathered into one
// buffer, render-target activation with the surfaces' pending load and store actions (memoryless surfaces
// ignore what they cannot honour), and the single-pass stereo mode of a stereo rendering path. Every device
// state the clear and the quad change is restored before they return.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class ShaderPassContext;
class ShaderPropertySheet;
class SubProgram;
class ColorRGBAf;
struct RenderSurfaceBase;
struct RenderTargetSetup;

// One vertex of the full-target quad: position and one texture coordinate.
struct GraphicsHelperQuadVertex
{
    float x, y, z;
    float u, v;
};
static_assert(sizeof(GraphicsHelperQuadVertex) == 20, "quad vertices are 20 bytes");

namespace GraphicsHelper
{
// Position and first texture coordinate: the channels of the quad's static vertex format.
constexpr uint32_t kQuadChannelMask = 17;

// Clears the active target by flags (kGfxClearColor, kGfxClearDepth, kGfxClearStencil): through the device for
// the whole target, scissored to the viewport for part of it, else by drawing pass (flags & 7) of the built-in
// clear shader over the viewport. Without that shader (or with one that lacks its eight passes) the drawn
// clear does nothing.
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context);
// Whether a clear now would cover the whole active target (the test Clear makes first).
bool IsFullTargetClear(GfxDevice& device);

// Writes the quad over 0..1 with texture coordinates from the rectangle (rows swapped when flipping) into a
// chunk of the device's dynamic vertex buffer; false when no chunk can be had.
bool DrawQuadIntoDynamicBuffer(GfxDevice& device, bool flipVertically, float x, float y, float width, float height);
// Draws the chunk just written with the static quad format's declaration for the channels a shader asks for.
void DrawQuadChunk(GfxDevice& device, uint32_t channelMask);

// For each of the six stages with a program: appends its parameter values to `buffer` and records program,
// parameters and where its values start. Absent stages get nulls. The value pointers are made once the
// buffer has stopped growing.
void CollectStageParameters(dynamic_array<uint8_t>& buffer, GpuProgram* outPrograms[kGfxShaderStageCount],
                            const GpuProgramParameters* outParameters[kGfxShaderStageCount],
                            const uint8_t* outValues[kGfxShaderStageCount],
                            SubProgram* const programs[kGfxShaderStageCount], const ShaderPropertySheet* material,
                            const ShaderPropertySheet* global);

// Takes a surface's pending load and store actions; they apply to one activation only, except on a memoryless
// surface, which keeps them.
void TakePendingActions(RenderSurfaceBase& surface, uint8_t& loadAction, uint8_t& storeAction);
// Load and store actions a memoryless surface cannot honour become "don't care", each with its warning posted
// once in the run.
void ValidateMemorylessActions(RenderTargetSetup& setup);
// Builds the activation record from the surfaces and their pending actions, validates it and hands it to the
// device.
void SetRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                      int32_t mipLevel, int32_t face, int32_t slice, uint32_t flags);

// Path 2 (instanced) gives 2 when the device can instance both eyes, path 1 the device's single-pass mode,
// any other path 0.
int32_t GetSinglePassStereoModeForStereoPath(int32_t path);
} // namespace GraphicsHelper
