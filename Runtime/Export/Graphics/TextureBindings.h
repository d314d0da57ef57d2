#pragma once
// Native ends of the creation calls of the cube, cube-array and volume texture classes: each constructs the
// native texture, resets and initialises it, and only on success links it to the script object and wakes
// it as made by code. A texture whose initialisation failed is destroyed again, unlinked.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef bool Cubemap_Internal_CreateImpl_Function(ScriptingObjectPtr self, int32_t faceSize, int32_t graphicsFormat,
                                                  int32_t flags, void* nativeTexture);
typedef bool CubemapArray_Internal_CreateImpl_Function(ScriptingObjectPtr self, int32_t faceSize, int32_t cubemapCount,
                                                       int32_t graphicsFormat, int32_t flags);
typedef bool Texture3D_Internal_CreateImpl_Function(ScriptingObjectPtr self, int32_t width, int32_t height,
                                                    int32_t depth, int32_t graphicsFormat, bool mipChain);

Cubemap_Internal_CreateImpl_Function Cubemap_CUSTOM_Internal_CreateImpl;
CubemapArray_Internal_CreateImpl_Function CubemapArray_CUSTOM_Internal_CreateImpl;
Texture3D_Internal_CreateImpl_Function Texture3D_CUSTOM_Internal_CreateImpl;

void Register_ZorvaEngine_Cubemap_Internal_CreateImpl();
void Register_ZorvaEngine_CubemapArray_Internal_CreateImpl();
void Register_ZorvaEngine_Texture3D_Internal_CreateImpl();
