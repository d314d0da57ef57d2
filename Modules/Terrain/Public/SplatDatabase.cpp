/*
 * Keeps a terrain's layers, the alphamaps with their weights, and the basemaps that a shader's
 * passes draw from both. Loading turns old splat records into layers, makes absent alphamaps and
 * marks the basemaps for redrawing. A shader and template material must first be registered
 * through AddBasemapReference, which reads the basemap descriptions from the pass tags.
 * GenerateBasemaps then draws the layers in groups, each set up by SetSplatMaterialProperties, and
 * reuses the result while nothing relevant has changed. Removing the last reference destroys what
 * was made for the pair.
 */
#include "Modules/Terrain/Public/SplatDatabase.h"

#include "Modules/Terrain/Public/ChangedPropertyWriter.h"

#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kTextureFormatARGB32 = 5;
constexpr int32_t kWrapClamp = 1;
// The largest alphamap the terrain settings offer; a stored resolution beyond it is refused.
constexpr int32_t kMaxAlphamapResolution = 4096;
// Limits the edge after the size factor is applied: a resolution of 2048 with factor 4 gives 8192
// and passes, while factor 8 gives 16384 and gets no texture.
constexpr int32_t kMaxBasemapSize = 8192;

bool Differs(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return std::fabs(a.r - b.r) > 1e-6f || std::fabs(a.g - b.g) > 1e-6f || std::fabs(a.b - b.b) > 1e-6f ||
           std::fabs(a.a - b.a) > 1e-6f;
}

Vector4f Minus(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}

// Clamping first keeps values outside 0 to 1 from wrapping in the byte; 0.5 becomes 127.5 and
// rounds to 128.
uint8_t ToByte(float value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}
} // namespace

void SplatDatabase::PostLoad()
{
    // Conversion has to come first: the number of alphamaps follows from the number of layers,
    // which is not final until the old splats have become layers.
    ConvertLegacySplats();
    EnsureAlphamapTextures();
    MarkBasemapsDirty();
}

void SplatDatabase::MarkBasemapsDirty()
{
    for (BasemapEntry& entry : m_BasemapEntries)
        entry.dirty = true;
}

void SplatDatabase::ConvertLegacySplats()
{
    if (m_StoredSplats.empty())
        return;
    m_TerrainLayers.resize_initialized(m_StoredSplats.size(), PPtr<TerrainLayer>());
    for (size_t i = 0; i < m_StoredSplats.size(); ++i)
    {
        const SplatPrototype& splat = m_StoredSplats[i];
        TerrainLayer* layer = CreateObjectFromCode<TerrainLayer>();
        // A layer that cannot be created still keeps its slot, so the later ones hold on to the
        // index that ties them to an alphamap channel.
        if (layer == nullptr)
            continue;
        if (layer->m_DiffuseTexture != splat.texture)
            layer->m_DiffuseTexture = splat.texture;
        if (layer->m_NormalMapTexture != splat.normalMap)
            layer->m_NormalMapTexture = splat.normalMap;
        layer->m_MaskMapTexture = PPtr<Texture2D>();
        layer->m_TileSize = splat.tileSize;
        layer->m_TileOffset = splat.tileOffset;
        // The old record packs the specular colour in x, y and z and the metallic value in w, so
        // alpha is zero rather than w.
        const ColorRGBAf specular(splat.specularMetallic.x, splat.specularMetallic.y, splat.specularMetallic.z, 0.0f);
        if (Differs(layer->m_Specular, specular))
            layer->m_Specular = specular;
        layer->m_Metallic = splat.specularMetallic.w;
        layer->m_Smoothness = splat.smoothness;
        layer->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_TerrainLayers[i] = layer;
    }
    // With the list empty a second call returns at once and cannot overwrite layers edited since.
    m_StoredSplats.clear();
}

void SplatDatabase::EnsureAlphamapTextures()
{
    // Layers past the most any splat shader takes get no alphamap.
    const size_t layers = std::min<size_t>(m_TerrainLayers.size(), kMaxSplatLayers);
    // Four layers share a texture, one per channel, rounded up: 5 layers need (5 + 3) / 4 = 2
    // textures, and no layers need none. The list only grows here; surplus textures stay.
    const size_t needed = (layers + 3) / 4;
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize_initialized(needed, PPtr<Texture2D>());
    for (size_t i = 0; i < needed; ++i)
    {
        if (static_cast<Texture2D*>(m_AlphaTextures[i]) != nullptr)
            continue;
        if (Texture2D* made = CreateAlphamapTexture(i == 0))
        {
            m_AlphaTextures[i] = made;
            MarkBasemapsDirty();
        }
    }
}

namespace
{
ShaderTagID PassTag(const ShaderPass& pass, int32_t tag)
{
    return pass.GetTag(ShaderTagID{tag});
}

// "n" gives n, "1/n" gives 1 / n (a part that is not a number counts as 1); anything else is refused.
bool ParseSizeFactor(const core::string& text, float& factor)
{
    dynamic_array<core::string> parts(kMemTempAlloc);
    SplitString(text, '/', parts);
    auto number = [](const core::string& part) {
        const int value = StringToInt(part.c_str(), part.size());
        return value > 0 ? value : 1;
    };
    // Set before parsing, so a refused text leaves the factor at 1. "2" gives 2 and "1/4" gives
    // 0.25, but "3/4" is refused because the part before the slash must be exactly "1".
    factor = 1.0f;
    if (parts.size() == 1)
        factor = float(number(parts[0]));
    else if (parts.size() == 2 && parts[0] == "1")
        factor = 1.0f / float(number(parts[1]));
    else
        return false;
    return true;
}

uint8_t ParseFormat(const core::string& text, const char* property)
{
    if (text == "R8")
        return 5;
    if (text == "RG16")
        return 6;
    if (text == "A2R10G10B10")
        return 75;
    if (text != "RGBA32" && text != "ARGB32")
        WarningString(Format("Unrecognized basemap ('%s') format string: Default to RGBA32.", property).c_str());
    return 8;
}
} // namespace

// Each pair of shader and template has one entry that counts its users, so every call needs a
// matching RemoveBasemapReference. A null template is a valid part of the key; a null shader is
// ignored.
void SplatDatabase::AddBasemapReference(Shader* shader, Material* templateMaterial)
{
    if (shader == nullptr)
        return;
    for (BasemapEntry& entry : m_BasemapEntries)
        if (entry.shader == shader && entry.templateMaterial == templateMaterial)
        {
            ++entry.referenceCount;
            return;
        }
    BasemapEntry& entry = m_BasemapEntries.emplace_back();
    entry.shader = shader;
    entry.templateMaterial = templateMaterial;
    entry.referenceCount = 1;
    const SplatMaterialProperties* ids = GetSplatMaterialProperties();
    ShaderImpl* impl = shader->GetShaderImpl();
    // The entry stays even if the shader cannot be examined: its count must still balance, and its
    // empty basemap list makes GenerateBasemaps return null.
    if (ids == nullptr || impl == nullptr)
        return;
    const SubShader& subShader = impl->GetActiveSubShader();
    entry.layersPerPass = int32_t(EnsureSplatLayerProperties(subShader.GetTag(ShaderTagID{ids->tags[0]}).id,
                                                             shader->GetName()));
    for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
    {
        const ShaderPass& pass = *subShader.GetPass(i);
        const ShaderTagID nameTag = PassTag(pass, ids->tags[1]);
        // A pass without a name tag counts as _MainTex, so of two untagged passes the second is a
        // duplicate and is ignored.
        const core::string name = nameTag.id != 0 ? GetShaderTagName(nameTag) : core::string("_MainTex");
        const int32_t property = GetPropertyID(name.c_str());
        if (std::any_of(entry.basemaps.begin(), entry.basemaps.end(),
                        [property](const BasemapDescription& made) { return made.propertyID == property; }))
        {
            WarningString(Format("Duplicate basemap name: '%s'. Ignoring.", name.c_str()).c_str());
            continue;
        }
        if (name == "_NormalMap")
            continue;
        BasemapDescription description;
        description.propertyID = property;
        const ShaderTagID formatTag = PassTag(pass, ids->tags[2]);
        description.graphicsFormat =
            ParseFormat(formatTag.id != 0 ? GetShaderTagName(formatTag) : core::string("RGBA32"), name.c_str());
        const ShaderTagID sizeTag = PassTag(pass, ids->tags[3]);
        if (!ParseSizeFactor(sizeTag.id != 0 ? GetShaderTagName(sizeTag) : core::string("1"), description.sizeFactor))
            WarningString(
                Format("Invalid basemap ('%s') size string: Must be either n or 1/n. Default to 1.", name.c_str())
                    .c_str());
        // The pass number is stored because skipped passes shift the list: if only pass 1 is left
        // out, element 1 holds pass 2.
        description.pass = i;
        entry.basemaps.push_back(description);
    }
    entry.dirty = true;
}

namespace
{
constexpr uint32_t kBasemapHideFlags = 125;
constexpr uint32_t kGenerationMaterialHideFlags = 61;

// Destroys what was made for the entry, its generation material and textures; the shader and
// template were passed in and are left alone. The references are reset so that the entry does not
// point at destroyed objects.
void DestroyEntryObjects(BasemapEntry& entry)
{
    if (Material* material = entry.generationMaterial)
        DestroyObjectHighLevel(material);
    entry.generationMaterial = PPtr<Material>();
    for (BasemapDescription& description : entry.basemaps)
    {
        if (RenderTexture* texture = description.texture)
            DestroyObjectHighLevel(texture);
        description.texture = PPtr<RenderTexture>();
    }
}
} // namespace

void SplatDatabase::RemoveBasemapReference(Shader* shader, Material* templateMaterial)
{
    for (size_t i = 0; i < m_BasemapEntries.size(); ++i)
    {
        BasemapEntry& entry = m_BasemapEntries[i];
        if (entry.shader != shader || entry.templateMaterial != templateMaterial)
            continue;
        if (--entry.referenceCount > 0)
            return;
        DestroyEntryObjects(entry);
        // The last entry fills the gap, so the order of entries is not kept. The test avoids
        // moving an entry onto itself when it is already the last.
        if (i + 1 != m_BasemapEntries.size())
            entry = std::move(m_BasemapEntries.back());
        m_BasemapEntries.pop_back();
        return;
    }
}


// Drops entries whatever their count; a RemoveBasemapReference that comes later finds no match and
// does nothing.
void SplatDatabase::MainThreadCleanup()
{
    for (BasemapEntry& entry : m_BasemapEntries)
        DestroyEntryObjects(entry);
    m_BasemapEntries.clear();
}

// Keeps a texture whose width already fits and replaces any other. A resolution of 1024 with
// factor 0.25 asks for 256 by 256. Null means that the size was refused or the object could not be
// created.
RenderTexture* SplatDatabase::PrepareBasemapTexture(const BasemapEntry& entry, BasemapDescription& description)
{
    const float width = description.sizeFactor * float(m_BaseMapResolution);
    RenderTexture* texture = description.texture;
    if (texture != nullptr && std::fabs(float(texture->GetWidth()) - width) <= 1e-6f)
        return texture;
    if (texture != nullptr)
        DestroyObjectHighLevel(texture);
    // Cleared before the size check, so that an early return leaves null rather than a reference
    // to the destroyed texture.
    description.texture = PPtr<RenderTexture>();
    const int32_t size = int32_t(width);
    // The resolution is stored data: a damaged one must not ask for an absurd texture.
    if (size < 1 || size > kMaxBasemapSize)
        return nullptr;
    texture = CreateObjectFromCode<RenderTexture>();
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBasemapHideFlags);
    FastPropertyName property;
    property.index = description.propertyID;
    texture->SetName(Format("BaseMap-%s-%s", entry.shader->GetName(), property.GetName()).c_str());
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetAntiAliasing(1);
    texture->SetVolumeDepth(1);
    texture->SetColorFormat(description.graphicsFormat);
    texture->SetDepthFormat(kDepthFormatNone);
    texture->SetShadowSamplingMode(2);
    // The mip levels exist but are not filled automatically: GenerateBasemaps does it once, after
    // all layer passes have been added up in the top level.
    texture->SetMipMap(true);
    texture->SetAutoGenerateMips(false);
    description.texture = texture;
    texture->Create();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

// Returns null if the pair is unknown, has no basemaps or gets no material. The list belongs to
// the entry, so the pointer must not be kept across calls that add or remove references. Single
// descriptions may have a null texture.
const std::vector<BasemapDescription>* SplatDatabase::GenerateBasemaps(Shader* shader, Material* templateMaterial,
                                                                       bool force)
{
    if (shader == nullptr)
        return nullptr;
    auto found = std::find_if(m_BasemapEntries.begin(), m_BasemapEntries.end(), [&](const BasemapEntry& entry) {
        return entry.shader == shader && entry.templateMaterial == templateMaterial;
    });
    if (found == m_BasemapEntries.end() || found->basemaps.empty())
        return nullptr;
    BasemapEntry& entry = *found;
    const int32_t colorSpace = GetActiveColorSpace();
    // The colour space counts because SetSplatMaterialProperties converts specular and metallic by
    // it, so the same layers draw differently under another one.
    if (!force && m_BasemapColorSpace == colorSpace && !entry.dirty &&
        std::all_of(entry.basemaps.begin(), entry.basemaps.end(), [](const BasemapDescription& description) {
            const RenderTexture* texture = description.texture;
            return texture != nullptr && texture->IsCreated();
        }))
        return &entry.basemaps;

    for (BasemapDescription& description : entry.basemaps)
        PrepareBasemapTexture(entry, description);

    Material* generation = entry.generationMaterial;
    if (generation == nullptr)
    {
        generation = Material::CreateMaterial(shader, kGenerationMaterialHideFlags);
        entry.generationMaterial = generation;
    }
    if (generation == nullptr)
        return nullptr;
    // Copied at each redraw, so changes to the template arrive, and before the splat properties
    // are set, so the layers' values win over the template's.
    if (templateMaterial != nullptr)
        generation->CopyPropertiesFromMaterial(*templateMaterial);

    static const int32_t s_DstBlend = GetPropertyID("_DstBlend");
    // Terrain without layers counts as having one, so it still gets a pass with the default
    // textures. Six layers at four per pass need (6 + 4 - 1) / 4 = 2 passes; a per-pass count of
    // zero gives no passes instead of a division by zero.
    const int layers = std::max(1, int(m_TerrainLayers.size()));
    const int perPass = entry.layersPerPass;
    const int passes = perPass > 0 ? (layers + perPass - 1) / perPass : 0;
    // Remembered because the loop changes the active target; it is put back afterwards so that the
    // caller goes on drawing where it was.
    RenderTexture* previous = RenderTexture::GetActive(0);
    for (BasemapDescription& description : entry.basemaps)
    {
        RenderTexture* texture = description.texture;
        if (texture == nullptr || !texture->IsCreated())
            continue;
        RenderTexture::SetActive(texture);
        for (int l = 0; l < passes; ++l)
        {
            SetSplatMaterialProperties(*generation, l * perPass, perPass);
            // The first pass overwrites, the later ones add their layers' share.
            generation->SetFloat(s_DstBlend, l == 0 ? 0.0f : 1.0f);
            ImageFilters::Blit(GetGlobalPassContext(), nullptr, texture, 0, generation, description.pass,
                               ImageFilters::kBlitSetRenderTarget, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
        texture->GenerateMips();
    }
    RenderTexture::SetActive(previous);
    m_BasemapColorSpace = colorSpace;
    entry.dirty = false;
    return &entry.basemaps;
}

Texture2D* SplatDatabase::CreateAlphamapTexture(bool firstLayer)
{
    const InstanceID owner = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    if (m_AlphamapResolution < 1 || m_AlphamapResolution > kMaxAlphamapResolution)
    {
        // A damaged or hostile resolution would ask for an absurd texture.
        ErrorStringObject(Format("Terrain data '%s' has an invalid alphamap resolution %d; no alphamap is made.",
                                 m_Owner != nullptr ? m_Owner->GetName() : "", m_AlphamapResolution)
                              .c_str(),
                          owner);
        return nullptr;
    }
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(m_AlphamapResolution, m_AlphamapResolution, kTextureFormatARGB32, Texture2D::kMipmapFlag))
    {
        // The object exists by now although its storage could not be set up, so it has to be
        // destroyed or it would leak.
        DestroyObjectHighLevel(texture);
        return nullptr;
    }
    texture->SetWrapMode(kWrapClamp);
    texture->SetName(Format("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
    ImageReference image;
    if (!texture->GetWritableImageData(image, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", texture->GetInstanceID());
        return texture;
    }
    const ColorRGBAf fill = firstLayer ? ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    // ARGB32 keeps alpha first, so each pixel of the first texture is 0, 255, 0, 0: full weight in
    // red, the channel of layer 0. Later textures start with no weight at all.
    const uint8_t bytes[4] = {ToByte(fill.a), ToByte(fill.r), ToByte(fill.g), ToByte(fill.b)};
    for (int32_t y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            std::copy(bytes, bytes + 4, row + 4 * x);
    }
    texture->UploadTexture();
    return texture;
}

// A missing first alphamap is replaced by red, which gives layer 0 full weight just as a new
// alphamap does. Any other missing index, negative ones included, gets black and so adds no
// weight.
Texture2D* SplatDatabase::GetAlphamapTexture(int index) const
{
    if (index >= 0 && size_t(index) < m_AlphaTextures.size())
        if (Texture2D* texture = m_AlphaTextures[index])
            return texture;
    return index == 0 ? GetRedTexture() : GetBlackTexture();
}

// Sets up the layers from first to first + count - 1. Slots past the last layer are written too,
// with defaults, so a material reused for a smaller group keeps nothing of the group before.
void SplatDatabase::SetSplatMaterialProperties(Material& target, int first, int count) const
{
    ChangedPropertyWriter material(target);
    const SplatMaterialProperties* ids = GetSplatMaterialProperties();
    if (ids == nullptr || first < 0 || count <= 0 || size_t(count) > ids->splats.size())
        return;
    const int layerCount = int(m_TerrainLayers.size());
    // With 6 layers, first 4 and count 4, two slots are used and one control texture is enough. A
    // first beyond the last layer gives zero, not a negative number.
    const int used = std::max(0, std::min(count, layerCount - first));
    const int controlsNeeded = (used + 3) / 4;

    material.SetTexture(ids->control, GetAlphamapTexture(first / 4));
    const int controls = (first + count) / 4 - first / 4;
    for (int k = 0; k < controls && size_t(k) < ids->controls.size(); ++k)
    {
        material.SetTexture(ids->controls[k], GetAlphamapTexture(first / 4 + k));
        if (k >= 1)
        {
            // Each keyword is written as on or off, so an outdated one does not linger. With first
            // 0 and count 8, six layers need two controls and turn _TERRAIN_8_LAYERS on, while
            // four layers need one and turn it off.
            const core::string keyword = Format("_TERRAIN_%d_LAYERS", 4 * (k + 1));
            material.SetKeyword(keyword.c_str(), controlsNeeded == k + 1);
        }
    }
    bool normalMaps = false, maskMaps = false;

    Vector2f size(1.0f, 1.0f);
    if (m_Owner != nullptr)
    {
        const Heightmap& heightmap = m_Owner->GetHeightmap();
        // A side of 513 samples has 512 gaps, so a spacing of 2 makes it 1024 long. The vector's y
        // holds the length along z.
        size = Vector2f(heightmap.GetScale().x * (heightmap.GetWidth() - 1),
                        heightmap.GetScale().z * (heightmap.GetHeight() - 1));
    }
    const bool linear = GetActiveColorSpace() == 1;
    for (int j = 0; j < count; ++j)
    {
        const int index = first + j;
        const TerrainLayer* layer = index < layerCount ? static_cast<const TerrainLayer*>(m_TerrainLayers[index]) : nullptr;
        const Vector2f tile = layer != nullptr ? layer->m_TileSize : Vector2f(2.0f, 2.0f);
        const Vector2f offset = layer != nullptr ? layer->m_TileOffset : Vector2f(0.0f, 0.0f);
        Texture2D* diffuse = layer != nullptr ? static_cast<Texture2D*>(layer->m_DiffuseTexture) : nullptr;
        material.SetTexture(ids->splats[j], diffuse != nullptr ? diffuse : GetWhiteTexture());
        // The scale is the number of repeats across the terrain: a length of 1024 with a tile of
        // 16 gives 64. The offset is divided by the tile size as well, which turns it into a
        // fraction of a tile.
        material.SetTextureScaleAndOffset(ids->splats[j], Vector2f(size.x / tile.x, size.y / tile.y),
                                          Vector2f(offset.x / tile.x, offset.y / tile.y));

        Texture2D* normal = layer != nullptr ? static_cast<Texture2D*>(layer->m_NormalMapTexture) : nullptr;
        // One normal map switches the keyword on for the whole group, which is why layers without
        // one are given a default texture.
        normalMaps |= normal != nullptr;
        material.SetTexture(ids->normals[j], normal != nullptr ? normal : GetNormalMapTexture());
        material.SetFloat(ids->normalScales[j], layer != nullptr ? layer->m_NormalScale : 1.0f);
        Texture2D* mask = layer != nullptr ? static_cast<Texture2D*>(layer->m_MaskMapTexture) : nullptr;
        maskMaps |= mask != nullptr;
        material.SetTexture(ids->masks[j], mask != nullptr ? mask : GetBlackTexture());

        const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f), one(1.0f, 1.0f, 1.0f, 1.0f);
        // The offset is the minimum and the scale the span, so 0 maps to the minimum and 1 to the
        // maximum: 0.2 and 0.8 give offset 0.2 and scale 0.6. Without a layer, 0 and 1 change
        // nothing.
        material.SetVector(ids->diffuseRemapOffsets[j], layer != nullptr ? layer->m_DiffuseRemapMin : zero);
        material.SetVector(ids->diffuseRemapScales[j],
                           layer != nullptr ? Minus(layer->m_DiffuseRemapMax, layer->m_DiffuseRemapMin) : one);
        material.SetVector(ids->maskMapRemapOffsets[j], layer != nullptr ? layer->m_MaskMapRemapMin : zero);
        material.SetVector(ids->maskMapRemapScales[j],
                           layer != nullptr ? Minus(layer->m_MaskMapRemapMax, layer->m_MaskMapRemapMin) : one);

        ColorRGBAf specular = layer != nullptr ? layer->m_Specular : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        float metallic = layer != nullptr ? layer->m_Metallic : 0.0f;
        // Only the local copies are converted; the layer keeps its stored values, so repeated
        // calls do not convert twice.
        if (linear)
        {
            specular.r = GammaToLinearSpace(specular.r);
            specular.g = GammaToLinearSpace(specular.g);
            specular.b = GammaToLinearSpace(specular.b);
            metallic = GammaToLinearSpace(metallic);
        }
        material.SetColor(ids->speculars[j], ColorRGBAf(specular.r, specular.g, specular.b, 0.0f));
        material.SetFloat(ids->metallics[j], metallic);
        // A diffuse texture reporting format zero is treated as ARGB32, which has alpha, so its
        // smoothness becomes 1. The layer's own smoothness is used only when the diffuse texture
        // is absent or has no alpha.
        const int32_t format = diffuse != nullptr && diffuse->GetTextureFormat() != 0 ? diffuse->GetTextureFormat()
                                                                                      : kTextureFormatARGB32;
        material.SetFloat(ids->smoothnesses[j],
                          diffuse != nullptr && HasAlphaTextureFormat(TextureFormat(format))
                              ? 1.0f
                              : (layer != nullptr ? layer->m_Smoothness : 0.0f));
    }
    // Written after the loop because the answer depends on all slots of the group, and also when
    // false, to clear what an earlier group switched on.
    material.SetKeyword("_NORMALMAP", normalMaps);
    material.SetKeyword("_MASKMAP", maskMaps);
}
