#include "Runtime/GI/GIHelpers.h"

#include "Platform/Enlighten/EnlightenData.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace gi_helpers
{
constexpr int32_t kFormatRGBA32 = 4;
constexpr int32_t kFormatARGB32 = 5;
constexpr int32_t kFormatRGBAHalf = 17;
constexpr int32_t kFormatRGB9e5 = 22;


struct TextureTypeInfo
{
    const char* suffix;
    int32_t format;
    int32_t colorSpace;
    int32_t lightmapFormat;
    bool point;
    int32_t flags;
};

bool DeviceSamplesRGB9e5()
{
    return ChooseEnlightenIrradianceTextureFormat() == kFormatRGB9e5;
}

bool Describe(int32_t type, TextureTypeInfo& info)
{
    switch (type)
    {
    case kGITextureCharting: info = {" Charting", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureAlbedo: info = {" Albedo", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureEmissive: info = {" Emissive fp16", kFormatRGBAHalf, 0, 0, true, 0}; return true;
    case kGITextureIrradiance:
        info = DeviceSamplesRGB9e5() ? TextureTypeInfo{" Irradiance RGB9e5", kFormatRGB9e5, 0, 0, false, 0}
                                     : TextureTypeInfo{" Irradiance RGBM", kFormatRGBA32, 0, 9, false, 0};
        return true;
    case kGITextureDirectionality: info = {" Realtime Directionality", kFormatRGBA32, 0, 0, false, 0}; return true;
    case kGITextureBaked: info = {" Baked", kFormatRGBA32, 1, 2, false, 32}; return true;
    case kGITextureBakedDirectionality: info = {" Baked Dir", kFormatRGBA32, 1, 0, false, 32}; return true;
    case kGITextureInputWorkspace: info = {" Input Workspace", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureBakedAlbedo: info = {" Baked Albedo", kFormatARGB32, 1, 0, true, 0}; return true;
    case kGITextureBakedEmissive: info = {" Baked Emissive fp16", kFormatRGBAHalf, 0, 0, true, 0}; return true;
    case kGITextureBakedCharting: info = {" Baked Charting", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureBakedTexelValidity: info = {" Baked Texel Validity", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureBakedUVOverlap: info = {" Baked UV Overlap", kFormatRGBA32, 1, 0, true, 0}; return true;
    case kGITextureBakedLightmapCulling:
        info = {" Baked Lightmap Culling", kFormatRGBA32, 1, 0, true, 0};
        return true;
    default: info = {"", kFormatRGBA32, 1, 0, false, 0}; return false;
    }
}

// Rows of `rowBytes` from `source` (rows `sourceStride` apart) into the texture's pixels, packed.
bool CopyRows(Texture2D& texture, const uint8_t* source, size_t sourceStride, size_t rowBytes, int32_t rows)
{
    ImageReference image;
    if (!texture.GetWritableImageData(image) || size_t(image.GetRowBytes()) < rowBytes || image.GetHeight() < rows)
        return false;
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(image.GetRowPtr(y), source + size_t(y) * sourceStride, rowBytes);
    return true;
}
// Debug materials, made once from their shaders and kept; made again when the shader found by that name changed.
Material* DebugMaterial(PPtr<Material>& cache, const char* shaderName)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    Material* material = dynamic_cast<Material*>(Object::IDToPointer(cache.GetInstanceID()));
    if (material != nullptr && material->GetShader() == shader && shader != nullptr)
        return material;
    if (material != nullptr)
        DestroyObjectHighLevel(material);
    cache = PPtr<Material>();
    if (shader == nullptr)
        return nullptr;
    material = Material::CreateMaterial(shader, kHideAndDontSave);
    cache = PPtr<Material>(material);
    return material;
}
PPtr<Material> s_ColorMaterial;
PPtr<Material> s_TextureUVMaterial;
PPtr<Material> s_UV1sMaterial;

// The views of baked data read the static lightmap coordinates; the others the realtime ones.
bool ReadsStaticUVs(int32_t type)
{
    return type == kGITextureBaked || type == kGITextureBakedDirectionality ||
           (type >= 8 && type <= kGITextureBakedLightmapCulling);
}

void DrawQuad(GfxDevice& device, int32_t channels)
{
    device.ImmediateBegin(kDynamicVBOQuads, uint32_t(channels > 0 ? channels : 1));
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}
} // namespace gi_helpers
} // namespace

Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type, const MemLabelId* label)
{
    using namespace gi_helpers;
    TextureTypeInfo info;
    if (!Describe(type, info))
        ErrorString("Explicitly handle all the GI texture types in BuildSystemTexture.");
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad,
                                                         label != nullptr ? *label : kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kHideAndDontSave);
    // With a label the pixels are not the texture's own block but one made under that label.
    const int32_t flags = info.flags | (label != nullptr ? int32_t(Texture2D::kExternalTexture) : 0);
    if (width <= 0 || height <= 0 || !texture->InitTexture(width, height, info.format, flags))
    {
        DestroyObjectHighLevel(texture);
        return nullptr;
    }
    texture->SetName(Format("Zorva GI (%dx%d)%s", width, height, info.suffix).c_str());
    texture->SetUsageMode(info.lightmapFormat);
    texture->SetWrapMode(kTexWrapClamp);
    texture->SetColorSpace(info.colorSpace);
    texture->SetFilterMode(info.point ? kTexFilterNearest : kTexFilterBilinear);
    texture->SetIsReadable(true);
    if (label != nullptr)
    {
        const TextureFormat format = TextureFormat(info.format);
        SharedTextureData* block =
            SharedTextureData::Create(*label, width, height, format, GetTextureLevelSize(width, height, format), 1, 1,
                                      SharedTextureData::kAllocate);
        const bool set = block != nullptr && texture->SetSharedTextureData(block);
        if (block != nullptr)
            block->Release();
        if (!set)
        {
            DestroyObjectHighLevel(texture);
            return nullptr;
        }
    }
    ImageReference image;
    if (texture->GetWritableImageData(image))
        std::memset(image.GetImageData(), 0, size_t(image.GetRowBytes()) * size_t(image.GetHeight()));
    texture->UploadTexture();
    return texture;
}

bool GetInputWorkspaceTextureSize(int32_t pointCount, int32_t& width, int32_t& height)
{
    if (pointCount < 1)
        return false;
    width = std::max(1, int32_t(std::sqrt(double(pointCount))));
    height = int32_t(pointCount / width + 1);
    return true;
}

void GetChunkedSystemTextureSize(int32_t type, int32_t chunksX, int32_t chunksY, int32_t& width, int32_t& height)
{
    if (type == kGITextureIrradiance || type == kGITextureDirectionality)
    {
        width = chunksX * (width - 1) + 1;
        height = chunksY * (height - 1) + 1;
        return;
    }
    width *= chunksX;
    height *= chunksY;
}

bool GetSystemTextureSize(EnlightenRuntimeManager& manager, const Hash128& systemHash, int32_t type, int32_t& width,
                          int32_t& height)
{
    const RadiosityData* data = manager.GetDataStore().FindSystem(systemHash);
    if (data == nullptr || data->systemCore == nullptr)
        return false;
    switch (type)
    {
    case kGITextureAlbedo:
    case kGITextureEmissive:
        if ((type == kGITextureAlbedo ? data->albedoTextureData : data->emissiveTextureData) == nullptr)
            return false;
        return Enlighten::GetTextureSize(data->systemCore, 1, width, height);
    case kGITextureCharting:
    case kGITextureIrradiance:
    case kGITextureDirectionality:
        width = data->systemCore->m_MetaData.m_OutputWidth;
        height = data->systemCore->m_MetaData.m_OutputHeight;
        return width > 0 && height > 0;
    case kGITextureInputWorkspace:
        return data->inputWorkspace != nullptr &&
               GetInputWorkspaceTextureSize(Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace), width,
                                            height);
    default:
        return false;
    }
}

Texture2D* CreateEnlightenRuntimeTexture(EnlightenRuntimeManager& manager, const Hash128& systemHash, int32_t type)
{
    using namespace gi_helpers;
    const LightmapSettings* settings = GetLightmapSettings();
    const EnlightenSystemInformation* system = nullptr;
    if (settings != nullptr)
        for (const EnlightenSystemInformation& info : settings->GetEnlightenSceneMapping().GetSystems())
            if (info.radiositySystemHash == systemHash)
                system = &info;
    int32_t width = 0, height = 0;
    if (system == nullptr || !GetSystemTextureSize(manager, systemHash, type, width, height))
        return nullptr;
    const RadiosityData* data = manager.GetDataStore().FindSystem(systemHash);
    Texture2D* texture = BuildSystemTexture(width, height, type);
    if (texture == nullptr)
        return nullptr;
    bool filled = false;
    switch (type)
    {
    case kGITextureAlbedo:
        filled = CopyRows(*texture, data->albedoTextureData, size_t(width) * 4, size_t(width) * 4, height);
        break;
    case kGITextureEmissive:
        if (DeviceSamplesRGB9e5())
            filled = CopyRows(*texture, data->emissiveTextureData, size_t(width) * 8, size_t(width) * 8, height);
        else
        {
            // Eight bits a channel, clamped, as colours of 8-bit channels would show it.
            dynamic_array<uint16_t> halves(kMemTempAlloc);
            halves.resize_uninitialized(size_t(width) * size_t(height) * 4);
            const uint16_t* source = reinterpret_cast<const uint16_t*>(data->emissiveTextureData);
            for (size_t i = 0; i < halves.size(); ++i)
            {
                const float value = HalfToFloat(source[i]);
                const float clamped = std::isfinite(value) ? std::min(std::max(value, 0.0f), 1.0f) : 0.0f;
                halves[i] = FloatToHalf(std::round(clamped * 255.0f) / 255.0f);
            }
            filled = CopyRows(*texture, reinterpret_cast<const uint8_t*>(halves.data()), size_t(width) * 8,
                              size_t(width) * 8, height);
        }
        break;
    case kGITextureIrradiance:
    case kGITextureDirectionality:
    {
        // The system's rectangle of its atlas output, texel for texel.
        Texture2D* output = manager.GetSystemTexture(systemHash, type == kGITextureIrradiance ? 0 : 1);
        ImageReference atlas;
        if (output != nullptr && output->GetTextureFormat() == uint32_t(texture->GetTextureFormat()) &&
            output->GetWritableImageData(atlas) && system->atlasOffsetX >= 0 && system->atlasOffsetY >= 0 &&
            system->atlasOffsetX + width <= atlas.GetWidth() && system->atlasOffsetY + height <= atlas.GetHeight())
            filled = CopyRows(*texture, atlas.GetRowPtr(system->atlasOffsetY) + size_t(system->atlasOffsetX) * 4,
                              size_t(atlas.GetRowBytes()), size_t(width) * 4, height);
        break;
    }
    default:
        break;
    }
    if (!filled)
    {
        DestroyObjectHighLevel(texture);
        return nullptr;
    }
    texture->UploadTexture();
    return texture;
}

void ComputeTextureOverlaySize(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight,
                               float scale, int32_t& width, int32_t& height)
{
    if (scale <= 0.0f || textureWidth <= 0 || textureHeight <= 0)
    {
        width = textureWidth;
        height = textureHeight;
        return;
    }
    const int32_t widthLimit = int32_t((float(screenWidth - 10) + 0.5f) * scale);
    const int32_t heightLimit = int32_t((float(screenHeight - 10) + 0.5f) * scale);
    height = std::min(int32_t(int64_t(widthLimit) * textureHeight / textureWidth), heightLimit);
    const float aspect = float(textureHeight) / float(textureWidth);
    width = int32_t(float(height) / aspect);
}

void SetLightmapSTBuiltins(const float scaleOffset[4])
{
    BuiltinParamsScope scope(GetGfxDevice());
    const Vector4f value(scaleOffset[0], scaleOffset[1], scaleOffset[2], scaleOffset[3]);
    scope.SetVectorParam(66, value);
    scope.SetVectorParam(67, value);
}

void DrawTextureOverlay(Texture2D* texture, Object* selected, int32_t type, float scale)
{
    using namespace gi_helpers;
    if (texture == nullptr || !HasGfxDevice())
        return;
    Material* border = DebugMaterial(s_ColorMaterial, "Unlit/Color");
    Material* view = DebugMaterial(s_TextureUVMaterial, "Hidden/GIDebug/TextureUV");
    if (border == nullptr || view == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const ScreenManager* screen = GetScreenManagerPtr();
    const RectInt viewport = device.GetViewport();
    const int32_t screenWidth = screen != nullptr ? screen->GetWidth() : viewport.width;
    const int32_t screenHeight = screen != nullptr ? screen->GetHeight() : viewport.height;
    int32_t width = 0, height = 0;
    ComputeTextureOverlaySize(screenWidth, screenHeight, texture->GetDataWidth(), texture->GetDataHeight(), scale,
                              width, height);
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    static const int32_t kColor = GetPropertyID("_Color");
    border->SetColor(kColor, scale > 0.0f ? ColorRGBAf(1, 1, 1, 1)
                                          : ColorRGBAf(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f));
    device.SetViewport(RectInt(4, 4, width + 2, height + 2));
    const int32_t borderChannels = border->SetPass(0);
    if (borderChannels >= 0)
        DrawQuad(device, borderChannels);

    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kDecode = GetPropertyID("_Decode_HDR");
    static const int32_t kToLinear = GetPropertyID("_ConvertToLinearSpace");
    static const int32_t kExposure = GetPropertyID("_Exposure");
    static const int32_t kStaticUV1 = GetPropertyID("_StaticUV1");
    const float identity[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    SetLightmapSTBuiltins(identity);
    view->SetTexture(kMainTex, texture);
    view->SetFloat(kExposure, 0.0f);
    const bool rgbm = type == kGITextureIrradiance && !DeviceSamplesRGB9e5();
    view->SetColor(kDecode, ColorRGBAf(rgbm ? 5.0f : -1.0f, 1.0f, 0.0f, 0.0f));
    const bool hdr = type == kGITextureEmissive || type == kGITextureIrradiance;
    view->SetFloat(kToLinear, hdr && GetActiveColorSpace() == 0 ? 1.0f : 0.0f);
    view->SetFloat(kStaticUV1, ReadsStaticUVs(type) ? 1.0f : 0.0f);
    device.SetViewport(RectInt(5, 5, width, height));
    const int32_t viewChannels = view->SetPass(0);
    if (viewChannels >= 0)
    {
        DrawQuad(device, viewChannels);
        ITerrainManager* terrains = GetITerrainManager();
        Terrain* terrain = terrains != nullptr && selected != nullptr ? terrains->ToTerrain(selected) : nullptr;
        if (scale > 0.0f && terrain != nullptr)
            DrawUV1sAsPositions(type, terrain, true);
    }

    device.SetViewport(viewport);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawUV1sAsPositions(int32_t type, Terrain* terrain, bool secondColour)
{
    using namespace gi_helpers;
    ITerrainManager* terrains = GetITerrainManager();
    if (terrain == nullptr || terrains == nullptr || !HasGfxDevice())
        return;
    Mesh* mesh = terrains->GetTerrainQuadMesh(terrain);
    Material* material = DebugMaterial(s_UV1sMaterial, "Hidden/GIDebug/UV1sAsPositions");
    if (mesh == nullptr || material == nullptr)
        return;
    const bool staticSet = ReadsStaticUVs(type);
    Vector4f st = terrain->GetRendererLightmapScaleOffset(staticSet ? 0 : 1);
    if (!staticSet)
    {
        const LightmapSettings* settings = GetLightmapSettings();
        const EnlightenRendererInformation* record =
            settings != nullptr ? settings->GetEnlightenSceneMapping().FindRendererInformation(terrain->GetInstanceID())
                                : nullptr;
        if (record != nullptr)
            st = EnlightenSceneMapping::GetRealtimeLightmapST(&st, *record);
    }
    static const int32_t kColor = GetPropertyID("_Color");
    static const int32_t kStaticUV1 = GetPropertyID("_StaticUV1");
    material->SetColor(kColor, secondColour ? ColorRGBAf(250.0f / 255.0f, 250.0f / 255.0f, 0.0f, 95.0f / 255.0f)
                                            : ColorRGBAf(51.0f / 255.0f, 111.0f / 255.0f, 244.0f / 255.0f,
                                                         95.0f / 255.0f));
    material->SetFloat(kStaticUV1, staticSet ? 1.0f : 0.0f);
    const float scaleOffset[4] = {st.x, st.y, st.z, st.w};
    SetLightmapSTBuiltins(scaleOffset);
    const int32_t channels = material->SetPass(0);
    if (channels < 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWireframe(true);
    DrawUtil::DrawMeshRaw(uint32_t(channels), *mesh, 0);
    device.SetWireframe(false);
}

void ReleaseGIDebugMaterials()
{
    using namespace gi_helpers;
    for (PPtr<Material>* cache : {&s_ColorMaterial, &s_TextureUVMaterial, &s_UV1sMaterial})
    {
        if (Material* material = dynamic_cast<Material*>(Object::IDToPointer(cache->GetInstanceID())))
            DestroyObjectHighLevel(material);
        *cache = PPtr<Material>();
    }
}

void DrawBoundsWireframe(const Vector3f& centre, const Vector3f& extents)
{
    using namespace gi_helpers;
    Material* material = HasGfxDevice() ? DebugMaterial(s_ColorMaterial, "Unlit/Color") : nullptr;
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f::identity);
    static const int32_t kColor = GetPropertyID("_Color");
    material->SetColor(kColor, ColorRGBAf(51.0f / 255.0f, 111.0f / 255.0f, 244.0f / 255.0f, 95.0f / 255.0f));
    const int32_t channels = material->SetPass(0);
    if (channels >= 0)
    {
        const Vector3f e = extents * 1.01f;
        Vector3f corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = centre + Vector3f(i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z);
        // The bottom face, the top face and the four uprights.
        const int edges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {2, 3}, {3, 7}, {7, 6}, {6, 2},
                                  {0, 2}, {1, 3}, {5, 7}, {4, 6}};
        device.ImmediateBegin(kDynamicVBOLines, uint32_t(channels > 0 ? channels : 1));
        for (const auto& edge : edges)
            for (int end = 0; end < 2; ++end)
            {
                const Vector3f& p = corners[edge[end]];
                device.ImmediateVertex(p.x, p.y, p.z);
            }
        device.ImmediateEnd();
    }
    device.SetWorldMatrix(savedWorld);
}
