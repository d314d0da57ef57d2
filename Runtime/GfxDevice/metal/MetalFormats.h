#pragma once
// The only place the Metal back end spells pixel and vertex formats: the engine's texture, render-texture, depth
// and vertex formats in Metal's terms, and what the back end asks about Metal pixel formats. Every function is
// stateless and answers 0 (invalid) for a code it does not know.

#include "Metal/MTLTypes.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

struct ChannelInfo;

// The pixel format of a texture format, the sRGB form when asked for and there is one; uploadFormat starts as
// the format and becomes the texture format the bytes must be converted to first, where there is one.
MTLPixelFormat GetMetalPixelFormatForTextureFormat(TextureFormat format, bool sRGB, TextureFormat& uploadFormat);
MTLPixelFormat GetMetalPixelFormatForRenderTextureFormat(uint32_t format, bool sRGB);
// 2: depth with stencil; any other non-zero code: depth; 0: none.
MTLPixelFormat GetMetalDepthFormat(int32_t depthFormat);
// The texture format pixels of a pixel format are read back to the CPU in.
TextureFormat GetReadbackTextureFormat(MTLPixelFormat format);
// Uncompressed formats only.
uint32_t GetMetalPixelFormatBytesPerPixel(MTLPixelFormat format);
// The smallest edge a mip level of the format is given in whole-texture copies.
uint32_t GetMetalFormatMinimumEdge(MTLPixelFormat format);

bool IsRenderableColorFormat(MTLPixelFormat format);
bool IsBlendableColorFormat(MTLPixelFormat format);
bool IsPVRTCFormat(MTLPixelFormat format);
bool HasStencil(MTLPixelFormat format);

// From a vertex channel's component format and dimension.
MTLVertexFormat GetMetalVertexFormat(const ChannelInfo& channel);
MTLVertexFormat GetMetalVertexFormat(uint32_t componentFormat, uint32_t dimension);
// For a vertex-function attribute the pipeline's vertex descriptor supplies from the function's declaration.
MTLVertexFormat GetMetalVertexFormatForDataType(MTLDataType type);
// Bytes of one tessellation patch attribute of the data type (a power of two), and its attribute format
// (invalid for matrices, booleans and unknown types; unknown types take 256 bytes).
uint32_t GetPatchDataLayout(MTLDataType type, MTLAttributeFormat& format);
