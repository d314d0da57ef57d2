#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
namespace image_filters
{
const char* const kBlitShaderNames[ImageFilters::kBlitMaterialCount] = {
    "Hidden/BlitCopy",
    "Hidden/VR/BlitTexArraySlice",
    "Hidden/BlitCopyDepth",
    "Hidden/ConvertTexture",
    "Hidden/BlitToDepth",
    "Hidden/BlitToDepth_MSAA",
    "Hidden/VR/BlitTexArraySliceToDepth",
    "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
    "Hidden/VR/BlitFromTex2DToTexArraySlice",
};
constexpr uint32_t kBlitMaterialHideFlags = 61;

// By reference: a material destroyed elsewhere no longer resolves and is made again.
PPtr<Material> s_BlitMaterials[ImageFilters::kBlitMaterialCount];

bool IsArray(const Texture* texture)
{
    return texture != nullptr &&
           (texture->GetDimension() == kTexDim2DArray || texture->GetDimension() == kTexDimCubeArray);
}

bool SliceApplies(const RenderTexture* texture)
{
    const int32_t dimension = texture->GetDimension();
    return dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
}
} // namespace image_filters
} // namespace

namespace ImageFilters
{
Material* GetBlitMaterial(int32_t index)
{
    using namespace image_filters;
    if (index < 0 || index >= kBlitMaterialCount)
        return nullptr;
    if (Material* cached = s_BlitMaterials[index])
        return cached;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBlitShaderNames[index]) : nullptr;
    if (shader == nullptr)
    {
        ErrorStringMsg("Unable to blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kBlitMaterialHideFlags);
    s_BlitMaterials[index] = material;
    return material;
}

void Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t destinationSlice,
          Material* material, int32_t pass, uint32_t flags, int32_t face, const Vector2f& scale, const Vector2f& offset)
{
    if (material == nullptr)
        return;
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    const int32_t mainTex = GetPropertyID("_MainTex");
    if ((flags & kBlitSetMainTexture) == 0 && material->HasProperty(mainTex))
        flags |= kBlitSetMainTexture;

    Shader* shader = material->GetShader();
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    const int32_t passCount = impl != nullptr ? impl->GetActiveSubShader().GetPassCount() : 0;
    if (pass < -1 || pass >= passCount || passCount == 0)
    {
        ErrorStringMsg("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                       material->GetName(), passCount);
        data->Release();
        return;
    }
    const int32_t firstPass = pass == -1 ? 0 : pass;
    const int32_t endPass = pass == -1 ? passCount : pass + 1;

    GfxDevice& device = GetGfxDevice();
    DeviceMatrixScope matrices(device);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const int32_t stereoMode = device.GetSinglePassStereo();
    if (stereoMode != 0)
        device.SetSinglePassStereo(0);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    RenderTexture* active = RenderTexture::GetActive(0);
    const bool activeMultisampled = active != nullptr && active->GetAntiAliasing() > 1;
    if ((flags & kBlitSetRenderTarget) != 0 || activeMultisampled)
    {
        const int32_t slice = destination != nullptr && image_filters::SliceApplies(destination) ? destinationSlice : 0;
        const uint32_t targetFlags = ((flags & kBlitKeepViewport) != 0 ? 1u : 0u) | (activeMultisampled ? 2u : 0u);
        RenderTexture::SetActive(destination, 0, face, slice, targetFlags);
    }

    // A source stored upside down is read with its rows exchanged.
    const bool flip = source != nullptr && source->GetTexelSizeY() < 0.0f;

    // The material's values with the source over them; its own tiling does not apply during a blit.
    ShaderPropertySheet sheet(kMemTempAlloc, data->GetProperties());
    if ((flags & kBlitSetMainTexture) != 0)
    {
        SetTextureWithDefaultScaleOffset(sheet, mainTex, source);
        const float st[4] = {scale.x, scale.y, offset.x, offset.y};
        sheet.SetVector(GetPropertyID("_MainTex_ST"), st);
    }

    for (int32_t p = firstPass; p < endPass; ++p)
    {
        ShaderPass& shaderPass = *impl->GetActiveSubShader().GetPass(p);
        SubProgram* chosen[kShaderProgramSlots] = {};
        const int32_t channels =
            ShaderPass::ApplyPass(shaderPass, data->GetStateHash(), &sheet, context, nullptr, chosen);
        if (channels <= 0)
            continue;
        if (!GraphicsHelper::DrawQuadIntoDynamicBuffer(device, flip, 0.0f, 0.0f, 1.0f, 1.0f))
            break;
        GraphicsHelper::DrawQuadChunk(device, uint32_t(channels));
    }

    if (stereoMode != 0)
        device.SetSinglePassStereo(stereoMode);
    device.SetWireframe(wireframe);
    data->Release();
}

void BlitWithBuiltinMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                             int32_t sourceSlice, int32_t destinationSlice, const Vector2f& scale,
                             const Vector2f& offset, uint32_t flags)
{
    using image_filters::IsArray;
    if (source == static_cast<Texture*>(destination))
        return;
    if (source == nullptr)
    {
        // Copying the current target itself needs the grab into a render texture, which this device lacks.
        return;
    }
    const bool destinationArray = destinationSlice >= 1 && (destination == nullptr || IsArray(destination));
    const RenderTexture* sourceTexture = dynamic_cast<const RenderTexture*>(source);
    int32_t index = kBlitMaterialCopy;
    if (sourceTexture != nullptr && sourceTexture->IsDepthTexture())
        index = kBlitMaterialCopyDepth;
    else if (!IsArray(source) && destinationArray)
        index = kBlitMaterialTex2DToTexArraySlice;
    else if ((IsArray(source) && sourceSlice >= 0) || destinationArray)
        index = kBlitMaterialTexArraySlice;
    Material* material = GetBlitMaterial(index);
    if (material == nullptr)
        return;
    if (index == kBlitMaterialTex2DToTexArraySlice || index == kBlitMaterialTexArraySlice)
        material->SetFloat(GetPropertyID("_ArraySliceIndex"), float(sourceSlice));
    Blit(context, source, destination, destinationSlice, material, -1, flags, -1, scale, offset);
}

RenderTexture* RenderImageEffects(CameraStackRenderingState& state)
{
    RenderTexture* source = state.GetIntermediateTarget();
    RenderTexture* destination = state.GetFinalTarget();
    Camera* camera = state.GetCurrentCamera();
    if (source != destination && HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        const RectInt savedViewport = device.GetViewport();
        uint32_t flags = kBlitSetRenderTarget;
        if (destination != nullptr && camera != nullptr && state.IsLastCamera())
        {
            RenderTexture::SetActive(destination);
            const Rectf r = camera->GetCameraRect();
            const int32_t x0 = int32_t(std::floor(r.x + 0.5f)), y0 = int32_t(std::floor(r.y + 0.5f));
            device.SetViewport(
                RectInt(x0, y0, int32_t(r.x + r.width + 0.5f) - x0, int32_t(r.y + r.height + 0.5f) - y0));
            flags |= kBlitKeepViewport;
        }
        const int32_t destinationSlice = image_filters::IsArray(destination) ? -1 : 0;
        BlitWithBuiltinMaterial(GetGlobalPassContext(), source, destination, -1, destinationSlice, Vector2f(1, 1),
                                Vector2f(0, 0), flags);
        device.SetViewport(savedViewport);
    }
    if (state.IsLastCamera())
        return state.GetLastEffectTarget();
    return state.GetCurrentTarget();
}
} // namespace ImageFilters
