/*
 * Works out how eye images are placed and draws the special passes the eye-texture code needs. The
 * two calculations, rectangle fitting and frustum scaling, touch no device state, so their results
 * depend on the arguments alone. The two drawing functions go through the graphics device: one
 * draws occlusion triangles into whatever target is bound when it is called, the other picks a
 * depth material and hands the copy to ImageFilters. Rectangles come in as x, y, width, height and
 * leave as minimum and maximum corners.
 */
#include "Modules/VR/VRDrawingHelpers.h"

#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>

namespace
{
ProfilerMarker s_BlitDepthMarker(22, "XR.BlitDepth", 8);
}

VREyeBlitRects FitEyeRects(float sourceWidth, float sourceHeight, const float sourceRect[4], float destinationWidth,
                           float destinationHeight, const float destinationRegion[4], bool fit)
{
    const float sourceAspect = (sourceWidth * sourceRect[2]) / (sourceHeight * sourceRect[3]);
    const float destinationAspect =
        (destinationWidth * destinationRegion[2]) / (destinationHeight * destinationRegion[3]);
    // Above 1 the source is the wider shape, otherwise the taller or an equal one. A whole
    // 2000x1000 image in a whole 1000x1000 target gives 2 / 1 = 2: fit halves the region's height,
    // so it spans 0.25 to 0.75, while filling halves the source width to the same span. The
    // heights on both sides must not be zero.
    const float ratio = sourceAspect / destinationAspect;
    float rectWidth = sourceRect[2], rectHeight = sourceRect[3];
    float regionWidth = destinationRegion[2], regionHeight = destinationRegion[3];
    if (ratio > 1.0f)
    {
        if (fit)
            regionHeight /= ratio;
        else
            rectWidth /= ratio;
    }
    else
    {
        if (fit)
            regionWidth *= ratio;
        else
            rectHeight *= ratio;
    }
    // The centres come from the rectangles as passed in, not the shrunk sizes, which is what keeps
    // the result centred.
    const float sourceCentreX = sourceRect[0] + sourceRect[2] * 0.5f;
    const float sourceCentreY = sourceRect[1] + sourceRect[3] * 0.5f;
    const float regionCentreX = destinationRegion[0] + destinationRegion[2] * 0.5f;
    const float regionCentreY = destinationRegion[1] + destinationRegion[3] * 0.5f;
    VREyeBlitRects rects;
    rects.sourceMin = Vector2f(sourceCentreX - rectWidth * 0.5f, sourceCentreY - rectHeight * 0.5f);
    rects.sourceMax = Vector2f(rects.sourceMin.x + rectWidth, rects.sourceMin.y + rectHeight);
    rects.destinationMin = Vector2f(regionCentreX - regionWidth * 0.5f, regionCentreY - regionHeight * 0.5f);
    rects.destinationMax = Vector2f(rects.destinationMin.x + regionWidth, rects.destinationMin.y + regionHeight);
    return rects;
}

void ScaleFrustumSides(float& left, float& right, float& top, float& bottom, float nearPlane, float factor)
{
    // The angle is scaled, not the distance, and atan2 keeps the sign of a side left of or below
    // the axis. With near 1, side -1 and factor 0.5, -45 degrees becomes -22.5 and the side about
    // -0.414. A scaled angle must stay below 90 degrees, where the tangent flips sign.
    left = nearPlane * std::tan(std::atan2(left, nearPlane) * factor);
    right = nearPlane * std::tan(std::atan2(right, nearPlane) * factor);
    top = nearPlane * std::tan(std::atan2(top, nearPlane) * factor);
    bottom = nearPlane * std::tan(std::atan2(bottom, nearPlane) * factor);
}

void DrawOcclusionGeometry(const float* positions, const int32_t* indices, int32_t indexCount, float scale)
{
    if (indexCount <= 0 || positions == nullptr || indices == nullptr || !HasGfxDevice())
        return;
    Shader* shader = Shader::GetClearShader();
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // Pass 7 writes colour, depth and stencil.
    if (impl == nullptr || impl->GetActiveSubShader().GetPassCount() < 8)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMatrixScope matrices(device);
    // The near and far range of -1 to 100 has to contain the depth of 0.1 given to the vertices
    // below.
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const ColorRGBAf black(0.0f, 0.0f, 0.0f, 0.0f);
    ShaderPropertySheet values(kMemTempAlloc);
    values.SetVector(GetPropertyID("_Color"), black.GetPtr());
    values.SetFloat(GetPropertyID("_Stencil"), 0.0f);
    ShaderPassContext& context = GetGlobalPassContext();
    // The pass is applied before ImmediateBegin because its return value tells which vertex
    // channels the shader reads; at least one channel is requested even when it reports none.
    const int32_t channels =
        ShaderPass::ApplyPass(*impl->GetActiveSubShader().GetPass(7), 0, &values, context, nullptr, nullptr);
    // Shifts the scaled mesh back so that 0.5 stays in place. With scale 1.2 the offset is 0.1, so
    // 0 goes to -0.1, 0.5 stays and 1 goes to 1.1.
    const double offset = (double(scale) - 1.0) / 2.0;
    device.ImmediateBegin(kDynamicVBOTriangles, channels > 0 ? uint32_t(channels) : 1u);
    device.ImmediateColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < indexCount; ++i)
    {
        const int32_t index = indices[i];
        const float x = positions[size_t(index) * 2], y = positions[size_t(index) * 2 + 1];
        device.ImmediateVertex(float(double(x * scale) - offset), float(double(y * scale) - offset), 0.1f);
    }
    device.ImmediateEnd();
}

void BlitDepth(Texture* source, const Vector2f& sourceMin, const Vector2f& sourceMax, RenderTexture* destination,
               const Vector2f& destinationMin, const Vector2f& destinationMax, int32_t sourceSlice,
               int32_t destinationSlice)
{
    if (source == nullptr)
        return;
    ProfilerMarkerScope marker(s_BlitDepthMarker);
    const bool array = source->GetDimension() == kTexDim2DArray;
    // Null for a texture that is not a render texture, which is then read as single-sampled.
    const RenderTexture* target = dynamic_cast<const RenderTexture*>(source);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Arrays and plain textures have separate capabilities, so the one matching the source must be
    // asked; with an implicit resolve the ordinary material can read a multisampled source.
    const bool implicitResolve = array ? caps.hasMultiviewMultiSampleAutoResolve : caps.hasMultiSampleAutoResolve;
    const bool multisampled = target != nullptr && target->GetAntiAliasing() > 1 && !implicitResolve;
    const int32_t material = array ? (multisampled ? ImageFilters::kBlitMaterialTexArraySliceToDepthMSAA
                                                   : ImageFilters::kBlitMaterialTexArraySliceToDepth)
                                   : (multisampled ? ImageFilters::kBlitMaterialToDepthMSAA
                                                   : ImageFilters::kBlitMaterialToDepth);
    ImageFilters::BlitRect(source, sourceMin, sourceMax, destination, destinationMin, destinationMax, material,
                           sourceSlice, destinationSlice);
}
