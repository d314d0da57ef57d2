#pragma once
// Blits: textures copied into render targets by drawing a material's passes as a full-target quad, with the
// built-in blit materials made on first use; and the final image chain of a camera, which copies what the
// camera stack rendered into where the camera's picture belongs.

#include "Runtime/Math/Vector2.h"

#include <cstdint>

class CameraStackRenderingState;
class Material;
class RenderTexture;
class ShaderPassContext;
class Texture;

namespace ImageFilters
{
enum BlitFlags : uint32_t
{
    // Bind the destination before drawing.
    kBlitSetRenderTarget = 1,
    // The material reads "_MainTex": it is set to the source with "_MainTex_ST" from the scale and offset.
    kBlitSetMainTexture = 2,
    // Keep the current viewport when binding the destination.
    kBlitKeepViewport = 4,
};

enum BlitMaterial : int32_t
{
    kBlitMaterialCopy = 0,
    kBlitMaterialTexArraySlice = 1,
    kBlitMaterialCopyDepth = 2,
    kBlitMaterialConvertTexture = 3,
    kBlitMaterialToDepth = 4,
    kBlitMaterialToDepthMSAA = 5,
    kBlitMaterialTexArraySliceToDepth = 6,
    kBlitMaterialTexArraySliceToDepthMSAA = 7,
    kBlitMaterialTex2DToTexArraySlice = 8,
    kBlitMaterialCount = 9,
};

// The cached material of a built-in blit shader, made on first use; null (with "Unable to blit. Shader is
// not yet initialized!") when the shader is not found.
Material* GetBlitMaterial(int32_t index);

// Draws the passes of the material (every pass of its active sub-shader for pass -1) as a quad over the
// destination (null: the back buffer). A pass out of range reports and draws nothing.
void Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t destinationSlice,
          Material* material, int32_t pass, uint32_t flags, int32_t face, const Vector2f& scale,
          const Vector2f& offset);
// Copies the source into the destination with the blit material the two call for; nothing when they are the
// same.
void BlitWithBuiltinMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                             int32_t sourceSlice, int32_t destinationSlice, const Vector2f& scale,
                             const Vector2f& offset, uint32_t flags);

// The final chain of the stack's current camera without image effects: its intermediate copied into its final
// target. Answers the texture the camera's picture is in now.
RenderTexture* RenderImageEffects(CameraStackRenderingState& state);
} // namespace ImageFilters
