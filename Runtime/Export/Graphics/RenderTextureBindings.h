#pragma once
// Native ends of the render texture's script calls: size, colour format, sRGB mode and depth bits, the
// descriptor read and written whole, and the creation of a render texture for a script object.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

struct RenderTextureDesc;

typedef int32_t RenderTexture_get_width_Function(ScriptingObjectPtr self);
typedef void RenderTexture_set_width_Function(ScriptingObjectPtr self, int32_t width);
typedef int32_t RenderTexture_get_height_Function(ScriptingObjectPtr self);
typedef void RenderTexture_set_height_Function(ScriptingObjectPtr self, int32_t height);
typedef void RenderTexture_set_graphicsFormat_Function(ScriptingObjectPtr self, int32_t format);
typedef void RenderTexture_SetSRGBReadWrite_Function(ScriptingObjectPtr self, bool sRGB);
typedef void RenderTexture_Internal_Create_Function(ScriptingObjectPtr self);
typedef void RenderTexture_SetRenderTextureDescriptor_Injected_Function(ScriptingObjectPtr self,
                                                                        const RenderTextureDesc* desc);
typedef void RenderTexture_GetDescriptor_Injected_Function(ScriptingObjectPtr self, RenderTextureDesc* ret);
typedef void RenderTexture_set_depth_Function(ScriptingObjectPtr self, int32_t bits);

RenderTexture_get_width_Function RenderTexture_CUSTOM_get_width;
RenderTexture_set_width_Function RenderTexture_CUSTOM_set_width;
RenderTexture_get_height_Function RenderTexture_CUSTOM_get_height;
RenderTexture_set_height_Function RenderTexture_CUSTOM_set_height;
RenderTexture_set_graphicsFormat_Function RenderTexture_CUSTOM_set_graphicsFormat;
RenderTexture_SetSRGBReadWrite_Function RenderTexture_CUSTOM_SetSRGBReadWrite;
RenderTexture_Internal_Create_Function RenderTexture_CUSTOM_Internal_Create;
RenderTexture_SetRenderTextureDescriptor_Injected_Function RenderTexture_CUSTOM_SetRenderTextureDescriptor_Injected;
RenderTexture_GetDescriptor_Injected_Function RenderTexture_CUSTOM_GetDescriptor_Injected;
RenderTexture_set_depth_Function RenderTexture_CUSTOM_set_depth;

// Depth bits as a depth buffer format: none up to 0, 16 bits up to 16, 24 bits with stencil above.
int32_t DepthBufferFormatFromBits(int32_t bits);

void Register_ZorvaEngine_RenderTexture_get_width();
void Register_ZorvaEngine_RenderTexture_set_width();
void Register_ZorvaEngine_RenderTexture_get_height();
void Register_ZorvaEngine_RenderTexture_set_height();
void Register_ZorvaEngine_RenderTexture_set_graphicsFormat();
void Register_ZorvaEngine_RenderTexture_SetSRGBReadWrite();
void Register_ZorvaEngine_RenderTexture_Internal_Create();
void Register_ZorvaEngine_RenderTexture_SetRenderTextureDescriptor_Injected();
void Register_ZorvaEngine_RenderTexture_GetDescriptor_Injected();
void Register_ZorvaEngine_RenderTexture_set_depth();
