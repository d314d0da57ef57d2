#pragma once
// Blits: textures copied into render targets by drawing a material's passes as a full-target quad, with the
// built-in blit materials made on first use, and textured rectangles drawn into a target. And each camera's
// image effects: script components that receive the rendered picture and write a processed one, run in a
// chain through pooled temporaries after the opaque geometry (opaque effects) and at the end (the others).

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CameraStackRenderingState;
class Material;
class Object;
class RenderTexture;
class ShaderPassContext;
class Texture;

// Runs one effect: reads `source` and writes `destination` (null: the back buffer).
typedef void (*ImageFilterCallback)(Object* target, RenderTexture* source, RenderTexture* destination);

// One registered effect; two records are the same effect when target and callback are equal.
struct ImageFilter
{
    enum Event : int32_t
    {
        kEventOpaque = 0,
        kEventDefault = 1,
        kEventAfterScale = 2,
    };
    Object* target = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool usesCommandBuffer = false;
    int32_t event = kEventDefault;

    bool IsSame(const ImageFilter& other) const { return target == other.target && callback == other.callback; }
};

class ImageFilters
{
public:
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
    static Material* GetBlitMaterial(int32_t index);

    // Draws the passes of the material (every pass of its active sub-shader for pass -1) as a quad over the
    // destination (null: the back buffer). A pass out of range reports and draws nothing.
    static void Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t destinationSlice,
                     Material* material, int32_t pass, uint32_t flags, int32_t face, const Vector2f& scale,
                     const Vector2f& offset);
    // Copies the source into the destination with the blit material the two call for; nothing when they are the
    // same.
    static void BlitWithBuiltinMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                                        int32_t sourceSlice, int32_t destinationSlice, const Vector2f& scale,
                                        const Vector2f& offset, uint32_t flags);

    // Draws the source's UV rectangle over the destination's rectangle (both in 0..1) with a blit material;
    // indices 4 to 7 write depth. A negative destination slice draws both eyes of an array target.
    static void BlitRect(Texture* source, const Vector2f& sourceMin, const Vector2f& sourceMax,
                         RenderTexture* destination, const Vector2f& positionMin, const Vector2f& positionMax,
                         int32_t materialIndex, int32_t slice, int32_t destinationSlice);

    // Registration: an equal record is removed first; records are kept in event, then component order.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const Object* target, ImageFilterCallback callback);
    bool HasImageFilters() const { return !m_OpaqueFilters.empty() || !m_Filters.empty(); }
    int32_t GetCommandBufferFilterCount() const { return m_CommandBufferFilterCount; }
    const dynamic_array<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const dynamic_array<ImageFilter>& GetFilters() const { return m_Filters; }

    // The opaque effects of the stack's current camera, in place on the stack's intermediate; answers the
    // stack's current target.
    static RenderTexture* RenderOpaqueImageEffects(CameraStackRenderingState& state);
    // The final chain of the stack's current camera: from its intermediate into its final target through its
    // effects (a plain copy without any). Answers the texture the camera's picture is in now.
    static RenderTexture* RenderImageEffects(CameraStackRenderingState& state);
    // The chain over `filters` from source to destination (null: the back buffer).
    static void RenderImageFilters(CameraStackRenderingState& state, RenderTexture* source, RenderTexture* destination,
                                   const dynamic_array<ImageFilter>& filters);

private:
    dynamic_array<ImageFilter> m_OpaqueFilters{kMemRenderer};
    dynamic_array<ImageFilter> m_Filters{kMemRenderer};
    int32_t m_CommandBufferFilterCount = 0;
};
