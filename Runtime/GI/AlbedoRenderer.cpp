/*
 * Draws the meta pass of mesh renderers and terrains into an atlas target and delivers its albedo
 * or emission for global illumination. Both the immediate and the asynchronous route go through
 * RenderMetaPassToTexture, which sets up the device, runs RenderMetaPass filled and in wireframe,
 * and returns the target still active. The immediate route reads the pixels back, releases the
 * target and post-processes them into the output. The asynchronous route leaves the target in the
 * caller's set and only requests the readback. The meta pass switches are global shader
 * properties, cleared after each run.
 */
#include "Runtime/GI/AlbedoRenderer.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GI/TextureOperations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncGPUReadbackRequest.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

namespace
{
namespace albedo_renderer
{
// The row copies further down count four bytes a texel for the albedo image and eight for the
// emission image, so a change of either format must change them as well.
constexpr TextureFormat kImageARGB32 = 5;
constexpr TextureFormat kImageRGBAHalf = 17;
constexpr int32_t kBuiltinVectorLightmapST = 66;
constexpr int32_t kBuiltinVectorDynamicLightmapST = 67;
constexpr float kMaxOutputValue = 0.97f;
// Material GI flags.
constexpr uint32_t kRealtimeEmissive = 1;
constexpr uint32_t kBakedEmissive = 2;
constexpr uint32_t kEmissiveIsBlack = 4;

// The three properties whose ids are fixed at start-up.
const FastPropertyName kOneOverOutputBoost("zorva_OneOverOutputBoost");
const FastPropertyName kMaxOutputValueName("zorva_MaxOutputValue");
const FastPropertyName kUseLinearSpace("zorva_UseLinearSpace");

bool HasUsableDevice()
{
    // A null renderer counts as no device, because it exists but draws nothing.
    return HasGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull;
}

bool ReportNoDevice()
{
    // Returns false every time, so that an entry point can log and fail in one return statement.
    ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
    return false;
}

void SetGlobalVector(ShaderPropertySheet& sheet, int32_t name, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    sheet.SetVector(name, value);
}

// Objects are drawn only when the instance is exactly a mesh renderer or a terrain.
MeshRenderer* ToMeshRenderer(Object* object)
{
    return object != nullptr && object->GetType() == TypeOf<MeshRenderer>() ? static_cast<MeshRenderer*>(object)
                                                                            : nullptr;
}

const char* NameOr(const Object* object)
{
    return object != nullptr && object->GetName()[0] != '\0' ? object->GetName() : "N/A";
}

// The material's meta pass and its sub-shader; false when it has none.
bool FindMetaPass(Material* material, int32_t& pass, int32_t& subShader)
{
    if (material == nullptr)
        return false;
    const Shader* shader = material->GetShader();
    // The pass index counts within the active sub-shader, so the two values belong together. On
    // failure subShader is not written and pass may not be either, which is why callers initialise
    // both.
    pass = GetMetaPassIndex(shader);
    if (pass < 0)
        return false;
    subShader = shader->GetActiveSubShaderIndex();
    return true;
}

bool DrawsEmission(int32_t flags, uint32_t giFlags)
{
    // The black flag wins over the others: flags 5 (realtime and black) draw nothing. Otherwise a
    // requested kind must match the material's: flags 2 (baked) draw for a baked request but not
    // for one that is realtime only.
    if ((giFlags & kEmissiveIsBlack) != 0)
        return false;
    return ((flags & kMetaPassRealtimeEmission) != 0 && (giFlags & kRealtimeEmissive) != 0) ||
           ((flags & kMetaPassBakedEmission) != 0 && (giFlags & kBakedEmissive) != 0);
}

// Reads the whole active target into the image, rows bottom-up as the atlas keeps them.
void ReadTarget(GfxDevice& device, ImageReference& image)
{
    device.ReadbackImage(image, RectInt(0, 0, image.GetWidth(), image.GetHeight()), 0, 0);
    // Metal targets keep their first row at the top.
    if (device.GetRenderer() == kGfxRendererMetal)
        image.FlipVertically();
}

bool RenderImmediate(bool hdr, int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                     uint8_t* output, int32_t downsampleSteps, int32_t dilationPasses, int32_t flags, bool dilate,
                     const uint32_t* chartMask)
{
    // Checked before any device work, so a refused call leaves the device and the active target as
    // they were.
    if (width <= 0 || height <= 0 || output == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool emission = (flags & (kMetaPassRealtimeEmission | kMetaPassBakedEmission)) != 0;
    // The pixel layout follows the emission bits in flags, not hdr, and so does the choice of
    // post-processing below. Without downsampling the output needs eight bytes a texel when either
    // bit is set, four otherwise.
    Image image(width, height, emission ? kImageRGBAHalf : kImageARGB32, kMemTempAlloc);
    bool beganFrame = false;
    RenderTexture* target = RenderMetaPassToTexture(device, hdr, width, height, renderers, flags, beganFrame);
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    // Must come before the release, after which the temporary buffer may be handed to another user
    // and overwritten.
    ReadTarget(device, image);
    GetRenderBufferManager().ReleaseTempBuffer(target);
    // Ends only a frame that was begun for this call; a frame the caller had open stays open.
    if (beganFrame)
        device.EndFrame();
    RenderTexture::SetActive(nullptr);
    if (emission)
        ProcessEmissiveReadback(image, output, downsampleSteps, dilationPasses, dilate, chartMask);
    else
    {
        // Reorders the channels in place first, since the steps that follow take the texels as
        // RGBA.
        ConvertARGBToRGBA(image.GetImageData(), width, height);
        ProcessAlbedoReadback(image, output, downsampleSteps, dilationPasses, dilate, chartMask);
    }
    return true;
}
bool RenderAsync(bool hdr, int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                 AlbedoReadbackSet& set, int32_t flags)
{
    // The hdr switch picks one half of the set, here the request and below the texture. A missing
    // request fails the call before anything is drawn.
    AsyncGPUReadbackRequest* request = hdr ? set.emission : set.albedo;
    if (width <= 0 || height <= 0 || request == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    RenderTexture* target = RenderMetaPassToTexture(device, hdr, width, height, renderers, flags, beganFrame);
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    (hdr ? set.emissionTexture : set.albedoTexture) = target;
    // The target is not released here, unlike in the immediate route, because the GPU may copy
    // from it later. It is already stored in the set, even if the request turns out invalid, so
    // whoever owns the set has to release it.
    const int32_t status = request->RequestTexture(target, 0);
    if (beganFrame)
        device.EndFrame();
    RenderTexture::SetActive(nullptr);
    // True means that the readback was accepted, not that the pixels have arrived.
    return status != kAsyncReadbackInvalid;
}
} // namespace albedo_renderer
} // namespace

int32_t GetMetaPassIndex(const Shader* shader)
{
    // A null shader, one without an implementation and one without sub-shaders all give -1, which
    // FindMetaPass takes as having no meta pass.
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || impl->GetSubShaderCount() == 0)
        return -1;
    const SubShader& subShader = impl->GetActiveSubShader();
    // Searched from the end, so the last of several meta passes wins: with meta passes at 1 and 3
    // the result is 3.
    for (int32_t i = subShader.GetPassCount() - 1; i >= 0; --i)
        if (subShader.GetPass(i)->GetPassType() == kPassMeta)
            return i;
    return -1;
}

bool RenderAlbedoImmediate(int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                           uint8_t* output, int32_t downsampleSteps, int32_t dilationPasses, int32_t flags,
                           bool dilate, const uint32_t* chartMask)
{
    if (!albedo_renderer::HasUsableDevice())
        return albedo_renderer::ReportNoDevice();
    return albedo_renderer::RenderImmediate(false, width, height, renderers, output, downsampleSteps, dilationPasses,
                                            flags, dilate, chartMask);
}

bool RenderEmissiveImmediate(int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                             uint8_t* output, int32_t downsampleSteps, int32_t dilationPasses, int32_t flags,
                             bool dilate, const uint32_t* chartMask)
{
    // Without a device there is nothing to draw with.
    if (!HasGfxDevice())
        return false;
    return albedo_renderer::RenderImmediate(true, width, height, renderers, output, downsampleSteps, dilationPasses,
                                            flags, dilate, chartMask);
}

bool RenderAlbedoAsync(int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                       AlbedoReadbackSet& set, int32_t flags)
{
    if (!albedo_renderer::HasUsableDevice())
        return albedo_renderer::ReportNoDevice();
    return albedo_renderer::RenderAsync(false, width, height, renderers, set, flags);
}

bool RenderEmissiveAsync(int32_t width, int32_t height, const dynamic_array<MetaPassRendererInfo>& renderers,
                         AlbedoReadbackSet& set, int32_t flags)
{
    // Fails without a message, like the immediate emissive call; only the albedo calls log an
    // error.
    if (!HasGfxDevice())
        return false;
    return albedo_renderer::RenderAsync(true, width, height, renderers, set, flags);
}

void ProcessAlbedoReadback(const ImageReference& image, uint8_t* output, int32_t downsampleSteps,
                           int32_t dilationPasses, bool dilate, const uint32_t* chartMask)
{
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    // Without dilation the downsample steps, the pass count and the chart mask are ignored, and
    // the output must hold the full image: 64 by 32 texels take 8192 bytes.
    if (dilate)
    {
        DilateAndDownsample8(image.GetImageData(), width, height, downsampleSteps, dilationPasses, output, chartMask);
        return;
    }
    // Copied row by row because the image may pad its rows while the output is packed. In an image
    // 16 texels wide, output row 2 starts at byte 128. The casts widen the factors before they are
    // multiplied.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(output + size_t(y) * size_t(width) * 4, image.GetRowPtr(y), size_t(width) * 4);
}

void ProcessEmissiveReadback(const ImageReference& image, uint8_t* output, int32_t downsampleSteps,
                             int32_t dilationPasses, bool dilate, const uint32_t* chartMask)
{
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (dilate)
    {
        DilateAndDownsampleHalf(reinterpret_cast<const uint16_t*>(image.GetImageData()), width, height,
                                downsampleSteps, dilationPasses, reinterpret_cast<uint16_t*>(output), chartMask);
        return;
    }
    // Four half-float channels take eight bytes a texel, so a packed row of 16 texels is 128 bytes
    // long.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(output + size_t(y) * size_t(width) * 8, image.GetRowPtr(y), size_t(width) * 8);
}

RenderTexture* RenderMetaPassToTexture(GfxDevice& device, bool hdr, int32_t width, int32_t height,
                                       const dynamic_array<MetaPassRendererInfo>& renderers, int32_t flags,
                                       bool& beganFrame)
{
    // Set before the first exit, so that a caller who gets null back does not end a frame that was
    // never begun.
    beganFrame = false;
    // Emission goes to a half-float target, which can hold values above 1; albedo uses the
    // device's default low-range format.
    const uint32_t format = hdr ? uint32_t(kFormatRGBA16_SFloat) : GetGraphicsCaps().GetDefaultFormat(kDefaultFormatLDR);
    RenderTexture* target = GetRenderBufferManager().GetTempBuffer(width, height, kDepthFormatNone, format, 0, 1, 0);
    // No device state has been touched yet, so there is nothing to restore.
    if (target == nullptr)
        return nullptr;
    // A frame begun here stays open on return, because the caller still has to read or copy the
    // target within it. The flag passes on the duty to end it.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        beganFrame = true;
    }
    const bool savedSRGB = device.GetSRGBWrite();
    // Encoding on write is turned on only for an albedo target in an sRGB format; the float target
    // keeps linear values.
    device.SetSRGBWrite(!hdr && IsSRGBFormat(format));
    RenderTexture::SetActive(target);
    device.Clear(kGfxClearAll, hdr ? ColorRGBAf(0, 0, 0, 1) : ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    // All three matrices are saved, since RenderMetaPass also sets the world matrix for each draw
    // and the caller's own rendering must go on unchanged.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    Matrix4x4f projection;
    // Maps the unit square onto the whole target, so atlas coordinates can serve as positions:
    // (0.25, 0.5) lands at texel (64, 64) of a 256 by 128 target.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    RenderMetaPass(flags, renderers, hdr);
    // Again in wireframe, so that triangles thinner than a texel still leave their edges in the atlas.
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(true);
    // A complete second run over the renderers, so a material without a usable meta pass is also
    // reported a second time.
    RenderMetaPass(flags, renderers, hdr);
    device.SetWireframe(savedWireframe);

    device.SetSRGBWrite(savedSRGB);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    // Still the active target, which the readback relies on. The caller resets the active target
    // when it is finished.
    return target;
}

void RenderMetaPass(int32_t flags, const dynamic_array<MetaPassRendererInfo>& renderers, bool hdr)
{
    using namespace albedo_renderer;
    Material* fallback = Material::GetDefaultPipelineMaterial();
    int32_t fallbackPass = -1, fallbackSubShader = 0;
    // The fallback stands in for materials without a meta pass. The render pipeline's default
    // material is preferred, and the built-in one is tried only when the first is missing or has
    // no meta pass itself.
    if (!FindMetaPass(fallback, fallbackPass, fallbackSubShader))
    {
        fallback = Material::GetDefaultMaterial();
        // Marks the fallback as unusable instead of returning, because materials with a meta pass
        // of their own can still be drawn.
        if (!FindMetaPass(fallback, fallbackPass, fallbackSubShader))
            fallbackPass = -1;
    }
    if (fallback == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetGlobalPassContext();
    ShaderPropertySheet& globals = context.m_Properties;
    const int32_t vertexControl = GetPropertyID("zorva_MetaVertexControl");
    const int32_t fragmentControl = GetPropertyID("zorva_MetaFragmentControl");
    const bool staticUVs = (flags & kMetaPassStaticLightmapUVs) != 0;
    // Exactly one of the first two components is 1: x selects the static lightmap UVs, y the
    // dynamic ones.
    SetGlobalVector(globals, vertexControl, staticUVs ? 1.0f : 0.0f, staticUVs ? 0.0f : 1.0f, 0.0f, 0.0f);
    // A target that is not hdr gets albedo even without the flag. Flags of 0 without hdr give (1,
    // 0, 0, 0), while realtime emission alone with hdr gives (0, 1, 0, 0).
    const bool albedo = (flags & kMetaPassAlbedo) != 0 || !hdr;
    const bool emission = (flags & (kMetaPassRealtimeEmission | kMetaPassBakedEmission)) != 0;
    SetGlobalVector(globals, fragmentControl, albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0.0f, 0.0f);
    const float boost = GetGISettings().m_AlbedoBoost;
    // A boost of 2 is passed on as 0.5; a boost of 0 would divide by zero and is passed on as 1,
    // meaning no change.
    globals.SetFloat(kOneOverOutputBoost.index, boost != 0.0f ? 1.0f / boost : 1.0f);
    globals.SetFloat(kMaxOutputValueName.index, kMaxOutputValue);
    globals.SetFloat(kUseLinearSpace.index, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);

    ITerrainManager* terrains = GetITerrainManager();
    for (const MetaPassRendererInfo& info : renderers)
    {
        // The list carries instance ids, not pointers, so an object destroyed since it was built
        // comes back null and is skipped.
        Object* object = Object::IDToPointer(info.instanceID);
        if (object == nullptr)
            continue;
        Matrix4x4f objectToWorld = Matrix4x4f::identity;
        dynamic_array<std::pair<Material*, int32_t>> pairs(kMemTempAlloc);
        Mesh* mesh = nullptr;
        Mesh* additional = nullptr;
        const ShaderPropertySheet* perObject = nullptr;
        Material* terrainMaterial = nullptr;
        if (MeshRenderer* renderer = ToMeshRenderer(object))
        {
            if (GameObject* go = renderer->GetGameObjectPtr())
                if (Transform* transform = go->GetTransformPtr())
                    objectToWorld = transform->GetLocalToWorldMatrix();
            const StaticBatchInfo& batch = renderer->GetRendererData().staticBatchInfo;
            for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
            {
                int32_t subMesh = i;
                // With more materials than sub-meshes, the extra ones draw the last sub-mesh
                // again. A batch that starts at sub-mesh 5 and has two of them, with three
                // materials, gives 5, 6 and 6. A count of 0 leaves the index unclamped.
                if (batch.subMeshCount != 0 && subMesh > int32_t(batch.subMeshCount) - 1)
                    subMesh = int32_t(batch.subMeshCount) - 1;
                // A missing material is kept as null rather than dropped, so that the fallback can
                // still draw its sub-mesh.
                pairs.push_back({dynamic_cast<Material*>(Object::IDToPointer(renderer->GetMaterial(i))),
                                 subMesh + int32_t(batch.firstSubMesh)});
            }
            mesh = renderer->GetCachedMesh();
            additional = renderer->GetAdditionalVertexStreamsMesh();
            perObject = renderer->GetCustomProperties();
        }
        else if (Terrain* terrain = terrains != nullptr ? terrains->ToTerrain(object) : nullptr)
        {
            // A terrain is a component: its transform places it.
            if (GameObject* go = static_cast<Component*>(object)->GetGameObjectPtr())
                if (Transform* transform = go->GetTransformPtr())
                    objectToWorld = transform->GetLocalToWorldMatrix();
            terrainMaterial = terrains->GetTerrainBasemapMaterial(terrain);
            if (terrainMaterial != nullptr)
            {
                const int32_t mainTexture = *terrains->GetMainTexturePropertyID();
                // Changes the basemap material itself, so that the quad shows only this entry's
                // part of the terrain: scale 0.5 with offset 0.25 covers the texture from 0.25 to
                // 0.75.
                terrainMaterial->SetTextureScaleAndOffset(
                    mainTexture, Vector2f(info.terrainScaleOffset.x, info.terrainScaleOffset.y),
                    Vector2f(info.terrainScaleOffset.z, info.terrainScaleOffset.w));
                pairs.push_back({terrainMaterial, 0});
            }
            mesh = terrains->GetTerrainQuadMesh(terrain);
        }
        if (mesh == nullptr || pairs.empty())
            continue;

        BuiltinParamsScope scope(device);
        // The scale and offset place this renderer in its own region of the atlas. Both slots get
        // the same value, so the placement holds whichever UV set the vertex control selects.
        scope.SetVectorParam(kBuiltinVectorLightmapST, info.lightmapScaleOffset);
        scope.SetVectorParam(kBuiltinVectorDynamicLightmapST, info.lightmapScaleOffset);
        for (const auto& pair : pairs)
        {
            Material* material = pair.first;
            int32_t pass = -1, subShader = 0;
            if (!FindMetaPass(material, pass, subShader))
            {
                // The fallback brings its own pass and sub-shader, because the indices of one
                // shader mean nothing in another.
                material = fallbackPass >= 0 ? fallback : nullptr;
                pass = fallbackPass;
                subShader = fallbackSubShader;
            }
            // By now material may already have been replaced, so the message takes the name from
            // the original pair.
            if (material == nullptr || pass < 0)
            {
                PrintConsole("GI: material '%s' does not have Meta pass, and could not find default material. "
                             "Object '%s' will not be affecting GI.\n",
                             NameOr(pair.first), NameOr(object));
                continue;
            }
            // Tests the material that will really be drawn, which may be the fallback. A skipped
            // sub-mesh adds nothing over the black the target was cleared to. Albedo has no such
            // test.
            if (hdr && !DrawsEmission(flags, material->GetLightmapFlags()))
                continue;
            // Gives the vertex channels the shader needs, which the draw below passes on; a
            // negative value means the pass could not be set up.
            const int32_t channels = material->SetPass(pass, context, subShader);
            if (channels < 0)
            {
                ErrorStringObject(Format("GI: Setting up material '%s' failed. Does your shader have compilation "
                                         "errors? Object '%s' will not be affecting GI.",
                                         NameOr(material), NameOr(object))
                                      .c_str(),
                                  object->GetInstanceID());
                continue;
            }
            // Stays null for terrains, which have no property sheet of their own here.
            if (perObject != nullptr)
                device.SetShaderPropertiesCopied(perObject);
            device.SetWorldMatrix(objectToWorld);
            DrawUtil::DrawMeshRaw(uint32_t(channels), *mesh, pair.second, additional);
        }
        if (terrainMaterial != nullptr)
        {
            // Sets scale 1 and offset 0 again once the draws are issued, so that this entry's tile
            // does not carry over to the next use of the shared basemap material.
            const int32_t mainTexture = *terrains->GetMainTexturePropertyID();
            terrainMaterial->SetTextureScaleAndOffset(mainTexture, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
    }
    // The property sheet is global, so both switches go back to zero; otherwise shaders drawn
    // later would still see the meta pass settings. The boost, maximum and colour space values
    // stay set.
    SetGlobalVector(globals, vertexControl, 0.0f, 0.0f, 0.0f, 0.0f);
    SetGlobalVector(globals, fragmentControl, 0.0f, 0.0f, 0.0f, 0.0f);
}
