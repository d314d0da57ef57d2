/*
 * Copies textures by drawing quads and runs a camera's image filters as a chain. Filters sit in
 * two lists that are sorted as they are added; the opaque and final entry points each hand one
 * list to RenderImageFilters, which passes one filter's output to the next through pooled
 * temporaries and leaves the last result in the destination. The copies draw with materials made
 * on first use and shared afterwards, so a value set for one copy stays on the material until it
 * is replaced. As a destination, a null render texture means the back buffer.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
namespace image_filters
{
// The same index picks the name here and the cached material below, so the order must follow the
// kBlitMaterial constants. BlitRect also tests the depth variants as one range, so they must stay
// next to each other.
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

// Null answers false, so the back buffer never counts as an array here.
bool IsArray(const Texture* texture)
{
    return texture != nullptr &&
           (texture->GetDimension() == kTexDim2DArray || texture->GetDimension() == kTexDimCubeArray);
}

// Unlike IsArray this also accepts 3D textures and needs a texture that is not null; Blit checks
// that first.
bool SliceApplies(const RenderTexture* texture)
{
    const int32_t dimension = texture->GetDimension();
    return dimension == kTexDim3D || dimension == kTexDim2DArray || dimension == kTexDimCubeArray;
}

// The sorting key among filters of one event. A target that is no component, or has no game
// object, gets -1 and so sorts before those that have an index.
int32_t ComponentIndex(const Object* target)
{
    const Component* component = dynamic_cast<const Component*>(target);
    GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->GetComponentIndex(component) : -1;
}

// On a multisampled colour surface, marks colour and depth as kept (4) or not (0) for what follows.
void PrepareEffectTarget(RenderTexture* texture, bool keep)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = texture != nullptr ? texture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    // The colour surface decides for both: with a single-sampled colour surface the depth flags
    // stay as they are too.
    if (color == nullptr || color->samples <= 1)
        return;
    const uint32_t flags = keep ? 4u : 0u;
    device.SetRenderSurfaceFlags(color, flags);
    if (depth != nullptr)
        device.SetRenderSurfaceFlags(depth, flags);
}

// The effect overwrites every pixel: what the target held need not be kept. Never the back buffer's, and
// never the bound target's: discarding a bound surface drops what is stored when it is left, and making it
// active again changes nothing, so the effect's own pixels would be lost.
void DiscardTargetContents(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // A texture not yet created is created now, so that there is a surface to discard; if that
    // fails there is nothing to do.
    if (!texture->IsCreated() && !texture->Create())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = texture->GetColorSurface();
    if (color == nullptr || color->backBuffer != 0)
        return;
    // Every bound colour target is compared, since the texture may be bound at an index other than
    // 0.
    for (int32_t i = 0; i < device.GetActiveRenderTargetCount(); ++i)
        if (device.GetActiveRenderColorSurface(i) == color)
            return;
    device.DiscardContents(color);
}

// Answers null when there is no pool or the pool has nothing to lend. What it lends must go back
// through ReleaseTemporary.
RenderTexture* LendTemporary(RenderTextureDesc desc)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(desc) : nullptr;
    if (texture != nullptr)
    {
        texture->SetName("ImageEffects Temp");
        // Rendered the right way up on this device's targets.
        texture->SetTexelHeightSign(true);
    }
    return texture;
}

// The size of the current camera, no depth, the camera's colour format; two slices for an array source.
RenderTexture* CameraSizedTemporary(bool hdr, bool array)
{
    RenderTextureDesc desc;
    desc.width = 0;
    desc.height = 0;
    desc.depthFormat = kDepthFormatNone;
    desc.colorFormat = GetCameraTargetFormat(hdr);
    desc.flags &= ~uint32_t(kRenderTextureGenerateMips);
    if (array)
    {
        desc.dimension = kTexDim2DArray;
        desc.volumeDepth = 2;
    }
    return LendTemporary(desc);
}

// Shaped after the texture the effect reads (camera-sized for the back buffer), single-sampled, no depth.
RenderTexture* NextTemporary(const RenderTexture* like, bool hdr, bool afterScale)
{
    // A null texture is the back buffer, which has no description to copy.
    if (like == nullptr)
        return CameraSizedTemporary(hdr, false);
    // Size, dimension and the remaining flags carry over, so an array source gives an array
    // temporary. The colour format does not: it follows hdr, which lets the chain drop to a
    // low-range format after a filter that asks for it.
    RenderTextureDesc desc = like->GetRenderTextureDesc();
    desc.antiAliasing = 1;
    desc.depthFormat = kDepthFormatNone;
    desc.colorFormat = GetCameraTargetFormat(hdr);
    // A filter that runs after scaling must not get a target that is itself scaled dynamically.
    if (afterScale)
        desc.flags &= ~uint32_t(kRenderTextureDynamicScale);
    return LendTemporary(desc);
}

void ReleaseTemporary(RenderTexture* texture)
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
}

void Invoke(const ImageFilter& filter, RenderTexture* source, RenderTexture* destination, const ProfilerMarker& marker)
{
    ProfilerMarkerScope scope(marker);
    filter.callback(filter.target, source, destination);
}
} // namespace image_filters
} // namespace

Material* ImageFilters::GetBlitMaterial(int32_t index)
{
    using namespace image_filters;
    if (index < 0 || index >= kBlitMaterialCount)
        return nullptr;
    // Resolving the reference gives null for a material that was never made or is gone, and both
    // cases continue to the creation below.
    if (Material* cached = s_BlitMaterials[index])
        return cached;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBlitShaderNames[index]) : nullptr;
    if (shader == nullptr)
    {
        // Nothing is cached on this path, so a later call looks for the shader again.
        ErrorStringMsg("Unable to blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kBlitMaterialHideFlags);
    s_BlitMaterials[index] = material;
    return material;
}

// Draws one quad over the target for one pass, or for all passes when pass is -1. The shared
// material data is acquired at the start, so every way out after that point has to release it.
void ImageFilters::Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                        int32_t destinationSlice, Material* material, int32_t pass, uint32_t flags, int32_t face,
                        const Vector2f& scale, const Vector2f& offset)
{
    if (material == nullptr)
        return;
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    const int32_t mainTex = GetPropertyID("_MainTex");
    // A material that declares _MainTex gets the source whether or not the caller set the flag;
    // the flag matters for materials that do not declare it.
    if ((flags & kBlitSetMainTexture) == 0 && material->HasProperty(mainTex))
        flags |= kBlitSetMainTexture;

    Shader* shader = material->GetShader();
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    const int32_t passCount = impl != nullptr ? impl->GetActiveSubShader().GetPassCount() : 0;
    // With 3 passes, -1 draws passes 0 to 2, 1 draws pass 1 alone, and 3 or -2 is refused. A
    // material without a usable shader has 0 passes and is refused even for -1.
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
    // Wireframe would draw the outline of the quad instead of filling it; the caller's setting is
    // put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // Single-pass stereo is switched off for the draw and restored after the loop, so both must
    // stay paired.
    const int32_t stereoMode = device.GetSinglePassStereo();
    if (stereoMode != 0)
        device.SetSinglePassStereo(0);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    // View and world are identity, so the 0 to 1 quad drawn below is placed by the projection
    // alone.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    RenderTexture* active = RenderTexture::GetActive(0);
    const bool activeMultisampled = active != nullptr && active->GetAntiAliasing() > 1;
    // A multisampled active target forces the switch even when the caller did not ask for one, so
    // the destination may become active without kBlitSetRenderTarget.
    if ((flags & kBlitSetRenderTarget) != 0 || activeMultisampled)
    {
        // A slice given for a plain 2D texture or the back buffer is replaced by 0.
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
        // Scale comes first, then offset: the shader reads uv * scale + offset. A scale of -1 and
        // an offset of 1 in y turn v = 0.25 into 0.75, which mirrors the picture vertically.
        const float st[4] = {scale.x, scale.y, offset.x, offset.y};
        sheet.SetVector(GetPropertyID("_MainTex_ST"), st);
    }

    for (int32_t p = firstPass; p < endPass; ++p)
    {
        ShaderPass& shaderPass = *impl->GetActiveSubShader().GetPass(p);
        SubProgram* chosen[kShaderProgramSlots] = {};
        const int32_t channels =
            ShaderPass::ApplyPass(shaderPass, data->GetStateHash(), &sheet, context, nullptr, chosen);
        // The pass gave no vertex channels to draw with, so it is skipped and the later ones still
        // get their turn.
        if (channels <= 0)
            continue;
        // Leaves the loop rather than the method, because the stereo mode, wireframe and material
        // data below still have to be restored and released.
        if (!GraphicsHelper::DrawQuadIntoDynamicBuffer(device, flip, 0.0f, 0.0f, 1.0f, 1.0f))
            break;
        GraphicsHelper::DrawQuadChunk(device, uint32_t(channels));
    }

    if (stereoMode != 0)
        device.SetSinglePassStereo(stereoMode);
    device.SetWireframe(wireframe);
    data->Release();
}

// Chooses the built-in material from the kinds of source and destination, then draws all its
// passes through Blit. A negative sourceSlice asks for no particular slice.
void ImageFilters::BlitWithBuiltinMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                                           int32_t sourceSlice, int32_t destinationSlice, const Vector2f& scale,
                                           const Vector2f& offset, uint32_t flags)
{
    using image_filters::IsArray;
    // A texture cannot be read while it is drawn into. Two nulls are equal as well and end here.
    if (source == static_cast<Texture*>(destination))
        return;
    if (source == nullptr)
    {
        // Copying the current target itself needs the grab into a render texture, which this device lacks.
        return;
    }
    // Slice 0 does not count as an array destination: a 2D source going to slice 1 of an array
    // takes the Tex2DToTexArraySlice material, while going to slice 0 it takes the plain copy. A
    // null destination with a slice of 1 or more counts too.
    const bool destinationArray = destinationSlice >= 1 && (destination == nullptr || IsArray(destination));
    const RenderTexture* sourceTexture = dynamic_cast<const RenderTexture*>(source);
    int32_t index = kBlitMaterialCopy;
    // Depth is tested first, so a depth source takes the depth copy even when it or the
    // destination is an array.
    if (sourceTexture != nullptr && sourceTexture->IsDepthTexture())
        index = kBlitMaterialCopyDepth;
    else if (!IsArray(source) && destinationArray)
        index = kBlitMaterialTex2DToTexArraySlice;
    else if ((IsArray(source) && sourceSlice >= 0) || destinationArray)
        index = kBlitMaterialTexArraySlice;
    Material* material = GetBlitMaterial(index);
    if (material == nullptr)
        return;
    // Set on the shared material before each such copy, because the value of the previous one is
    // still there.
    if (index == kBlitMaterialTex2DToTexArraySlice || index == kBlitMaterialTexArraySlice)
        material->SetFloat(GetPropertyID("_ArraySliceIndex"), float(sourceSlice));
    Blit(context, source, destination, destinationSlice, material, -1, flags, -1, scale, offset);
}

// Copies the source rectangle, in texture coordinates, to the position rectangle with the material
// of that index. A negative destinationSlice draws for both eyes at once with stereo instancing;
// otherwise just that slice is the target.
void ImageFilters::BlitRect(Texture* source, const Vector2f& sourceMin, const Vector2f& sourceMax,
                            RenderTexture* destination, const Vector2f& positionMin, const Vector2f& positionMax,
                            int32_t materialIndex, int32_t slice, int32_t destinationSlice)
{
    Material* material = GetBlitMaterial(materialIndex);
    if (material == nullptr || !HasGfxDevice())
        return;
    if (materialIndex == kBlitMaterialTexArraySlice || materialIndex == kBlitMaterialTexArraySliceToDepth ||
        materialIndex == kBlitMaterialTexArraySliceToDepthMSAA)
        material->SetFloat(GetPropertyID("_ArraySliceIndex"), float(slice));
    GfxDevice& device = GetGfxDevice();

    // A source stored upside down is read with its rows exchanged.
    const bool flip = source != nullptr && source->GetTexelSizeY() < 0.0f;
    // The flip exchanges the two v values and leaves the positions alone: for a source range of
    // 0.25 to 0.75, the vertices at positionMin.y read 0.75 and those at positionMax.y read 0.25.
    const float vFirst = flip ? sourceMax.y : sourceMin.y;
    const float vSecond = flip ? sourceMin.y : sourceMax.y;

    RenderTexture::SetActive(destination, 0, -1, destinationSlice < 0 ? 0 : destinationSlice);
    const int32_t mainTex = GetPropertyID("_MainTex");
    const bool setMainTexture = source != nullptr && material->HasProperty(mainTex);
    // The depth blits read a colour target's depth, which it keeps as its secondary texture.
    const bool toDepth = materialIndex >= kBlitMaterialToDepth && materialIndex <= kBlitMaterialTexArraySliceToDepthMSAA;
    if (setMainTexture && toDepth && source->GetSecondaryTextureID() != 0)
        material->SetSecondaryTexture(mainTex, *source);
    else if (setMainTexture)
        material->SetTexture(mainTex, source);
    if (destination != nullptr)
        destination->SetTexelHeightSign(!flip);

    DeviceMatrixScope matrices(device);
    const int32_t stereoMode = device.GetSinglePassStereo();
    ShaderPassContext& context = GetGlobalPassContext();
    const bool bothEyes = destinationSlice < 0;
    // Remembered so that a keyword the caller had already enabled is not disabled at the end.
    const bool instancingWasOn = context.m_Keywords.IsEnabled(kKeywordStereoInstancingOn);
    if (bothEyes)
    {
        device.SetSinglePassStereo(2);
        context.m_Keywords.Enable(kKeywordStereoInstancingOn);
        LoadFullScreenOrthoMatrixStereo(device, -1.0f, 100.0f);
    }
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);

    Shader* shader = material->GetShader();
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // The sub-shader count is checked first, since without one there is no active sub-shader to
    // ask; 0 passes then skip the drawing but not the restoring below.
    const int32_t passCount =
        impl != nullptr && impl->GetSubShaderCount() > 0 ? impl->GetActiveSubShader().GetPassCount() : 0;
    for (int32_t p = 0; p < passCount; ++p)
    {
        const int32_t channels = material->SetPass(p, context, shader->GetActiveSubShaderIndex());
        // Only a negative result skips the pass here. A result of 0 still draws, with 1 as the
        // channel mask.
        if (channels < 0)
            continue;
        device.ImmediateBegin(kDynamicVBOQuads, channels > 0 ? uint32_t(channels) : 1u);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        // The texture coordinate is set before its vertex, because the vertex call emits whatever
        // is current. The corners go round the rectangle: left at min y, left at max y, right at
        // max y, right at min y.
        device.ImmediateTexCoordAll(sourceMin.x, vFirst, 0.0f);
        device.ImmediateVertex(positionMin.x, positionMin.y, 0.1f);
        device.ImmediateTexCoordAll(sourceMin.x, vSecond, 0.0f);
        device.ImmediateVertex(positionMin.x, positionMax.y, 0.1f);
        device.ImmediateTexCoordAll(sourceMax.x, vSecond, 0.0f);
        device.ImmediateVertex(positionMax.x, positionMax.y, 0.1f);
        device.ImmediateTexCoordAll(sourceMax.x, vFirst, 0.0f);
        device.ImmediateVertex(positionMax.x, positionMin.y, 0.1f);
        device.ImmediateEnd();
    }

    if (bothEyes)
    {
        if (!instancingWasOn)
            context.m_Keywords.Disable(kKeywordStereoInstancingOn);
        device.SetSinglePassStereo(stereoMode);
    }
    // The material outlives this call, so it must not keep pointing at a texture that may be
    // destroyed or handed back to a pool.
    if (setMainTexture)
        material->SetTexture(mainTex, nullptr);
}

// Adding the same target and callback again replaces the old record, which also keeps the command
// buffer count right. Opaque filters get their own list; every other event shares the second one.
void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    RemoveImageFilter(filter.target, filter.callback);
    if (filter.usesCommandBuffer)
        ++m_CommandBufferFilterCount;
    dynamic_array<ImageFilter>& list = filter.event == ImageFilter::kEventOpaque ? m_OpaqueFilters : m_Filters;
    const int32_t index = image_filters::ComponentIndex(filter.target);
    // After the last record that sorts before or with the new one, so that equal keys keep their order.
    size_t position = 0;
    // Walks back from the end to the first record that may stay in front. With component indices
    // 0, 2, 2 of one event, a new 1 goes in at position 1 and a new 2 at position 3; when no
    // record qualifies, position stays 0. The indices are compared only now, so moving a component
    // later does not re-sort the list.
    for (size_t i = list.size(); i-- > 0;)
    {
        const ImageFilter& other = list[i];
        if (other.event < filter.event ||
            (other.event == filter.event && image_filters::ComponentIndex(other.target) <= index))
        {
            position = i + 1;
            break;
        }
    }
    list.insert(list.begin() + position, filter);
}

void ImageFilters::RemoveImageFilter(const Object* target, ImageFilterCallback callback)
{
    // Both lists are searched because the caller does not give the event. Going backwards keeps
    // the indices still to be visited valid after an erase.
    for (dynamic_array<ImageFilter>* list : {&m_OpaqueFilters, &m_Filters})
        for (size_t i = list->size(); i-- > 0;)
        {
            const ImageFilter& filter = (*list)[i];
            if (filter.target != target || filter.callback != callback)
                continue;
            if (filter.usesCommandBuffer)
                --m_CommandBufferFilterCount;
            list->erase(list->begin() + i);
        }
}

// Filters the intermediate target in place. Source and destination are the same texture, so a
// single filter renders to a temporary that is copied back, while with two the second one already
// writes straight to the target.
RenderTexture* ImageFilters::RenderOpaqueImageEffects(CameraStackRenderingState& state)
{
    if (Camera* camera = state.GetCurrentCamera())
    {
        RenderTexture* target = state.GetIntermediateTarget();
        RenderImageFilters(state, target, target, camera->GetImageFilters().GetOpaqueFilters());
    }
    return state.GetCurrentTarget();
}

RenderTexture* ImageFilters::RenderImageEffects(CameraStackRenderingState& state)
{
    RenderTexture* source = state.GetIntermediateTarget();
    RenderTexture* destination = state.GetFinalTarget();
    // The destination takes over the source's orientation before any filter or copy looks at it.
    if (source != nullptr && destination != nullptr)
        destination->SetTexelHeightSign(source->IsUpright());
    // The filters are passed by reference, so the case without a camera needs an empty list that
    // stays alive.
    static const dynamic_array<ImageFilter> kNoFilters(kMemRenderer);
    Camera* camera = state.GetCurrentCamera();
    RenderImageFilters(state, source, destination,
                       camera != nullptr ? camera->GetImageFilters().GetFilters() : kNoFilters);
    if (state.IsLastCamera())
        return state.GetLastEffectTarget();
    return state.GetCurrentTarget();
}

// For filters A, B and C the path is source to T1, T1 to T2, T2 to destination. The source belongs
// to the caller and is never released here. The list is read by reference with its count taken
// once, so it must not change while the callbacks run.
void ImageFilters::RenderImageFilters(CameraStackRenderingState& state, RenderTexture* source,
                                      RenderTexture* destination, const dynamic_array<ImageFilter>& filters)
{
    using namespace image_filters;
    if (!HasGfxDevice())
        return;
    static const ProfilerMarker kMarker(kProfilerCategoryRender, "Camera.ImageEffects");
    ProfilerMarkerScope scope(kMarker);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(&kMarker);
    Camera* camera = state.GetCurrentCamera();
    const size_t count = filters.size();
    const Vector2f one(1, 1), zero(0, 0);

    if (count == 0)
    {
        // Without filters there is still a copy to make, unless both are the same texture and the
        // picture is already in place.
        if (source != destination)
        {
            const RectInt savedViewport = device.GetViewport();
            PrepareEffectTarget(destination, true);
            uint32_t flags = kBlitSetRenderTarget;
            if (camera != nullptr && state.IsLastCamera())
            {
                // The camera's place in its final target: the intermediate held only the camera's pixels.
                const RectInt pixels = camera->GetScreenViewportRectInt();
                // A camera over part of its target leaves the rest as the earlier cameras drew it.
                const bool wholeTarget = destination != nullptr && pixels.x <= 0 && pixels.y <= 0 &&
                                         pixels.x + pixels.width >= destination->GetWidth() &&
                                         pixels.y + pixels.height >= destination->GetHeight();
                // This has to come before the target is made active, since bound targets are not
                // discarded.
                if (wholeTarget)
                    DiscardTargetContents(destination);
                RenderTexture::SetActive(destination);
                // The viewport is set after the target and kept by the blit through
                // kBlitKeepViewport, so the quad fills the camera's rectangle and not the whole
                // target.
                device.SetViewport(pixels);
                flags |= kBlitKeepViewport;
            }
            else
                DiscardTargetContents(destination);
            BlitWithBuiltinMaterial(GetGlobalPassContext(), source, destination, -1, IsArray(destination) ? -1 : 0, one,
                                    zero, flags);
            device.SetViewport(savedViewport);
        }
        device.EndProfileEvent(&kMarker);
        return;
    }

    bool hdr = source != nullptr && IsFloatFormat(source->GetCreationColorFormat());
    RenderTexture* current = source;
    // A first filter that runs after scaling reads a camera-sized copy instead of the source. A
    // single in-place filter goes without the copy.
    if (filters[0].event == ImageFilter::kEventAfterScale && !(source == destination && count == 1))
    {
        RenderTexture* copy = CameraSizedTemporary(hdr, IsArray(source));
        DiscardTargetContents(copy);
        BlitWithBuiltinMaterial(GetGlobalPassContext(), source, copy, -1, 0, one, zero, kBlitSetRenderTarget);
        current = copy;
    }
    for (size_t i = 0; i + 1 < count; ++i)
    {
        // Once a filter outputs low range, this stays false for the rest of the chain, even if
        // later filters do not transform.
        hdr = hdr && !filters[i].transformsToLDR;
        // The temporary is shaped for the filter that will read it, hence the look at the next
        // one's event.
        RenderTexture* next = NextTemporary(current, hdr, filters[i + 1].event == ImageFilter::kEventAfterScale);
        DiscardTargetContents(next);
        Invoke(filters[i], current, next, kMarker);
        // The filter has finished reading, so its input can go back to the pool unless it is the
        // caller's source.
        if (current != source)
            ReleaseTemporary(current);
        current = next;
    }

    const ImageFilter& last = filters[count - 1];
    RenderTexture* output = destination;
    // The last filter would read and write the same texture, or the back buffer when both are
    // null. This happens only with one filter and no copy made above, since otherwise current is a
    // temporary.
    const bool outputIsTemporary = destination == current;
    if (outputIsTemporary)
        output = NextTemporary(destination, hdr, last.event == ImageFilter::kEventAfterScale);
    PrepareEffectTarget(output, true);
    // Runs before the callback: discarding afterwards would throw away the filter's result.
    DiscardTargetContents(output);
    Invoke(last, current, output, kMarker);
    if (current != source)
        ReleaseTemporary(current);
    if (outputIsTemporary)
    {
        PrepareEffectTarget(output, true);
        // The filter has read the old picture by now, so the destination's contents can be dropped
        // before the result is copied back over them.
        DiscardTargetContents(destination);
        BlitWithBuiltinMaterial(GetGlobalPassContext(), output, destination, -1, IsArray(destination) ? -1 : 0, one,
                                zero, kBlitSetRenderTarget);
        ReleaseTemporary(output);
    }
    device.EndProfileEvent(&kMarker);
}
