#pragma once
// Small stateless helpers of the graphics layer: the shader level of a device's capability bits, fitting one
// rectangle into another, the mips to skip so that a texture fits the device, stand-in formats for textures
// the device cannot sample, the flip of a rectangle into a surface's origin, and the preprocessing of
// combined GLSL sources (one stage's blocks, struct array members and array names).

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstddef>
#include <cstdint>

// One of 20, 25, 30, 35, 40, 45, 46, 50.
int32_t ShaderLevelFromCapabilityBits(uint32_t bits);
// The largest rectangle of the source's aspect inside the target, centred; all zeros for an empty source.
RectInt FitRectPreservingAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);
int32_t ComputeMipSkip(int32_t requestedSkip, int32_t mipCount, int32_t width, int32_t height, bool reduceByOne);
// Skips the levels ComputeMipSkip gives, moving the byte offset past them and halving the size; answers
// whether the remaining top level fits the device.
bool SkipMipsToFit(int32_t requestedSkip, TextureFormat format, int32_t mipCount, uint64_t& byteOffset, int32_t& width,
                   int32_t& height, int32_t& skipped, bool reduceByOne);
TextureFormat GetFallbackTextureFormat(TextureFormat format);
// Only back buffers and surfaces with flag bit 15 have their origin at the bottom.
void FlipRectForSurface(const RenderSurfaceBase* surface, RectInt& rect);

// The bodies of every "#ifdef <stage>" block, joined; the text outside them goes to the remainder.
core::string ExtractShaderStageSource(const char* stage, const core::string& source, core::string* remainder);
// A struct member of a uniform block ("base[2].member", "baseArray.member"): false for other names. Errors
// (nested arrays, an unreadable index) come back in `error` with the result true.
bool ParseStructArrayParameter(const char* name, core::string& base, core::string& member, int32_t& index,
                               core::string& error);
bool IsArrayParameter(const char* name, size_t length, int32_t declaredSize, bool& endsInZero);
