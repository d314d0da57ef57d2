/*
 * Turns a terrain's splat shader, optional template material and layer list into pass materials, a
 * basemap material and, when instancing, a normal map. Update drives it all: it resolves the
 * shader set, drops materials that no longer fit, resizes the pass list, then runs the basemap,
 * instancing and legacy specular steps, which write into the materials made before them. Changes
 * are found by comparing stored state: the last shader set, the template pointer with a hash of
 * its properties, and a dirty flag for the normal map. The reference on generated base maps is
 * tracked apart, as its own shader and template pair.
 */
#include "Modules/Terrain/Public/TerrainMaterialSet.h"

#include "Modules/Terrain/Public/ChangedPropertyWriter.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

#include <algorithm>

namespace
{
// Hidden, never saved, never unloaded with unused assets.
constexpr uint32_t kMaterialHideFlags = 61;
// Used by ComputeShaderSet when the splat shader names no "BaseMapGenShader" dependency of its
// own.
constexpr const char* kDefaultBasemapGenerationShader = "Hidden/TerrainEngine/Splatmap/Standard-BaseGen";

// A missing shader or implementation yields the default queue, so Update can add the pass index to
// the result without a null test.
int32_t ShaderQueue(Shader* shader)
{
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    return impl != nullptr ? impl->GetQueue() : kDefaultRenderQueue;
}

// The handle is cleared whether or not it still resolves to an object, so a later null test on it
// makes Update create a new material.
void Destroy(PPtr<Material>& material)
{
    if (Material* object = material)
        DestroyObjectHighLevel(object);
    material = PPtr<Material>();
}
} // namespace

// Shaders are compared by pointer. Update takes any difference, including a changed layer count
// per pass, as the reason to throw away all pass and basemap materials.
bool TerrainMaterialSet::ShaderSet::operator==(const ShaderSet& other) const
{
    return firstPass == other.firstPass && addPass == other.addPass && basemap == other.basemap &&
           basemapGeneration == other.basemapGeneration && layersPerPass == other.layersPerPass;
}

TerrainMaterialSet::TerrainMaterialSet() : m_PassMaterials(kMemTerrain) {}

// ClearMaterials leaves the normal map and its generation material alone, so both are destroyed
// here. The base map reference is not given back, because that needs the terrain data: a
// registered user has to call UnregisterBasemapUser beforehand.
TerrainMaterialSet::~TerrainMaterialSet()
{
    ClearMaterials();
    DestroyNormalMap();
    if (Material* material = m_NormalMapMaterial)
        DestroyObjectHighLevel(material);
}

RenderTexture* TerrainMaterialSet::GetNormalMap() const { return m_NormalMap; }

// Does not touch m_NormalMapDirty: UpdateInstancing sets the flag itself when it switches
// instancing off, and UpdateNormalMap calls this just before it makes a replacement.
void TerrainMaterialSet::DestroyNormalMap()
{
    if (RenderTexture* texture = m_NormalMap)
        DestroyObjectHighLevel(texture);
    m_NormalMap = PPtr<RenderTexture>();
}

TerrainMaterialSet::ShaderSet TerrainMaterialSet::ComputeShaderSet(Shader* shader)
{
    ShaderSet set;
    // Without a shader addPass stays null, which makes Update settle on exactly one pass however
    // many layers the terrain has.
    if (shader == nullptr)
    {
        set.firstPass = set.basemap = Shader::GetErrorShader();
        set.layersPerPass = int(EnsureSplatLayerProperties(0, ""));
        return set;
    }
    set.firstPass = shader;
    set.addPass = shader->GetDependency("AddPassShader");
    set.basemap = shader->GetDependency("BaseMapShader");
    set.basemapGeneration = shader->GetDependency("BaseMapGenShader");
    if (set.basemapGeneration == nullptr && GetScriptMapperPtr() != nullptr)
        set.basemapGeneration = GetScriptMapperPtr()->FindShader(kDefaultBasemapGenerationShader);
    // The first splat tag of the active subshader is passed on to find the layers per pass. It
    // stays 0 when the shader has no implementation or the splat property table is not there.
    int32_t tagValue = 0;
    const SplatMaterialProperties* ids = GetSplatMaterialProperties();
    if (ShaderImpl* impl = shader->GetShaderImpl(); impl != nullptr && ids != nullptr)
        tagValue = impl->GetActiveSubShader().GetTag(ShaderTagID{ids->tags[0]}).id;
    set.layersPerPass = int(EnsureSplatLayerProperties(tagValue, shader->GetName()));
    return set;
}

// Leaves m_Shaders and the template state as they are. The next Update then finds empty slots and
// fills them, copying the template into each new material even though the template itself has not
// changed.
void TerrainMaterialSet::ClearMaterials()
{
    for (PPtr<Material>& material : m_PassMaterials)
        Destroy(material);
    m_PassMaterials.clear();
    Destroy(m_BasemapMaterial);
}

// Null for an index out of range, and also for a pass whose material could not be created, since
// Update keeps an empty slot for it.
Material* TerrainMaterialSet::GetPassMaterial(int pass) const
{
    return pass >= 0 && pass < GetPassCount() ? static_cast<Material*>(m_PassMaterials[pass]) : nullptr;
}

Material* TerrainMaterialSet::GetBasemapMaterial() const { return m_BasemapMaterial; }

void TerrainMaterialSet::Update(TerrainData* data, Shader* shader, Material* templateMaterial, bool drawInstanced,
                                const TerrainNeighbourTile* neighbourhood, ColorRGBA32 legacySpecular,
                                float legacyShininess)
{
    // Both comparisons have to be made before m_Shaders and m_Template are overwritten further
    // down. A null m_BasemapUserShader means that no pair is kept, so there is nothing to move.
    const ShaderSet shaders = ComputeShaderSet(shader);
    const bool newShaders = !(shaders == m_Shaders);
    // The kept base maps belong to the old generation shader and template: the new pair is kept instead.
    const bool moveBasemapUser =
        data != nullptr && m_BasemapUserShader != nullptr && (newShaders || templateMaterial != m_Template);
    if (moveBasemapUser)
        UnregisterBasemapUser(*data);
    // Resetting the hash to -1 makes templateChanged true below even for the same template, so
    // that UpdatePropertyFlags runs again for the new shaders.
    if (newShaders)
    {
        ClearMaterials();
        m_Shaders = shaders;
        m_TemplateHash = -1;
    }
    // The hash catches a template edited in place, where the pointer stays the same. The shared
    // data is acquired for the reading and has to be released again.
    int64_t templateHash = 0;
    if (templateMaterial != nullptr)
    {
        SharedMaterialData* shared = templateMaterial->AcquireSharedMaterialData();
        templateHash = shared != nullptr ? int64_t(shared->GetProperties().HashContents()) : 0;
        if (shared != nullptr)
            shared->Release();
    }
    const bool templateChanged = templateMaterial != m_Template || templateHash != m_TemplateHash;
    if (templateChanged)
    {
        m_Template = templateMaterial;
        m_TemplateHash = templateHash;
        UpdatePropertyFlags(templateMaterial);
    }
    // Runs after m_Shaders and m_Template hold their new values, because RegisterBasemapUser reads
    // the pair from them.
    if (moveBasemapUser)
        RegisterBasemapUser(*data);

    // Rounds up to whole passes: 9 layers at 4 per pass give (9 + 3) / 4 = 3 passes. With 0 layers
    // the division gives 0 and the maximum keeps one pass. Without terrain data there are 0
    // passes, which is why the loop below can use data without a test.
    const int n = m_Shaders.layersPerPass;
    int passes = 0;
    if (data != nullptr && m_Shaders.firstPass != nullptr)
    {
        const int layers = int(data->GetSplatDatabase().GetTerrainLayers().size());
        passes = m_Shaders.addPass == nullptr ? 1 : std::max(1, (layers + n - 1) / n);
    }
    // Surplus passes go from the end, so the remaining ones keep their index and with it their
    // shader, queue and layer range.
    while (GetPassCount() > passes)
    {
        Destroy(m_PassMaterials.back());
        m_PassMaterials.pop_back();
    }
    for (int i = 0; i < passes; ++i)
    {
        // The slot is added before the material exists. If creation fails it stays null, index i
        // still means pass i, and the next update tries again.
        if (i >= GetPassCount())
            m_PassMaterials.push_back(PPtr<Material>());
        Material* material = m_PassMaterials[i];
        const bool made = material == nullptr;
        if (made)
        {
            Shader* passShader = i == 0 ? m_Shaders.firstPass : m_Shaders.addPass;
            material = Material::CreateMaterial(passShader, kMaterialHideFlags);
            if (material == nullptr)
                continue;
            // The offset keeps later passes behind earlier ones of the same shader: an add-pass
            // shader with queue 2000 gives pass 2 the queue 2002.
            material->SetCustomRenderQueue(ShaderQueue(passShader) + i);
            m_PassMaterials[i] = material;
        }
        if (templateMaterial != nullptr && (made || templateChanged))
        {
            // The queue is saved and put back around the copy, so the passes keep their drawing
            // order whatever queue the template has.
            const int32_t queue = material->GetCustomRenderQueue();
            material->CopyPropertiesFromMaterial(*templateMaterial);
            material->SetCustomRenderQueue(queue);
        }
        // Pass i takes the layers from i * n onwards, so with 4 per pass, pass 2 starts at layer
        // 8. This follows the template copy, which could otherwise overwrite the layer values.
        data->GetSplatDatabase().SetSplatMaterialProperties(*material, i * n, n);
    }
    // The pass materials must exist by now, as the basemap step may write "_MainTex" into them,
    // and the basemap material must exist before instancing is applied to it.
    UpdateBasemapMaterial(data, templateMaterial, templateChanged);
    UpdateInstancing(data, drawInstanced, neighbourhood);
    if (templateMaterial == nullptr)
        ApplyLegacySpecular(legacySpecular, legacyShininess);
}

namespace
{
// Looks in the shader's default property sheet. A missing shader, implementation or sheet counts
// as not declared, so callers can pass an absent add pass.
bool ShaderDeclares(Shader* shader, int32_t name)
{
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    const ShaderPropertySheet* defaults = impl != nullptr ? impl->GetDefaultProperties() : nullptr;
    return defaults != nullptr && defaults->HasProperty(name);
}

// The function-local static looks the ID up at the first call instead of during program start-up,
// and keeps it from then on. The two functions below work the same way.
const int32_t& MainTexID()
{
    static const int32_t s_ID = GetPropertyID("_MainTex");
    return s_ID;
}
const int32_t& SpecColorID()
{
    static const int32_t s_ID = GetPropertyID("_SpecColor");
    return s_ID;
}
const int32_t& ShininessID()
{
    static const int32_t s_ID = GetPropertyID("_Shininess");
    return s_ID;
}
} // namespace

// Called from Update when the template or the shader set changed. A property on the template
// counts for the passes and the basemap alike. The add pass is asked about "_MainTex" but not
// about the specular properties, which go by the first pass.
void TerrainMaterialSet::UpdatePropertyFlags(Material* templateMaterial)
{
    auto templateHas = [&](int32_t name) { return templateMaterial != nullptr && templateMaterial->HasProperty(name); };
    uint32_t flags = 0;
    if (ShaderDeclares(m_Shaders.firstPass, MainTexID()) || ShaderDeclares(m_Shaders.addPass, MainTexID()) ||
        templateHas(MainTexID()))
        flags |= kPassMainTex;
    const bool templateSpec = templateHas(SpecColorID()), templateShininess = templateHas(ShininessID());
    if (ShaderDeclares(m_Shaders.firstPass, SpecColorID()) || templateSpec)
        flags |= kPassSpecColor;
    if (ShaderDeclares(m_Shaders.firstPass, ShininessID()) || templateShininess)
        flags |= kPassShininess;
    if (ShaderDeclares(m_Shaders.basemap, SpecColorID()) || templateSpec)
        flags |= kBasemapSpecColor;
    if (ShaderDeclares(m_Shaders.basemap, ShininessID()) || templateShininess)
        flags |= kBasemapShininess;
    m_PropertyFlags = flags;
}

// Channels go from bytes to 0..1, so 127 becomes about 0.498. Update calls this only without a
// template, whose own specular values would otherwise be replaced.
void TerrainMaterialSet::ApplyLegacySpecular(ColorRGBA32 colour, float shininess)
{
    const ColorRGBAf specular(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    auto apply = [&](Material* material, uint32_t specFlag, uint32_t shininessFlag) {
        if (material == nullptr)
            return;
        ChangedPropertyWriter writer(*material);
        if ((m_PropertyFlags & specFlag) != 0)
            writer.SetColor(SpecColorID(), specular);
        if ((m_PropertyFlags & shininessFlag) != 0)
            writer.SetFloat(ShininessID(), shininess);
    };
    for (const PPtr<Material>& material : m_PassMaterials)
        apply(material, kPassSpecColor, kPassShininess);
    apply(m_BasemapMaterial, kBasemapSpecColor, kBasemapShininess);
}

void TerrainMaterialSet::UpdateBasemapMaterial(TerrainData* data, Material* templateMaterial, bool templateChanged)
{
    // Without data or a basemap shader a material from an earlier update is destroyed, so
    // GetBasemapMaterial then returns null.
    if (data == nullptr || m_Shaders.basemap == nullptr)
    {
        Destroy(m_BasemapMaterial);
        return;
    }
    Material* basemap = m_BasemapMaterial;
    const bool made = basemap == nullptr;
    if (made)
    {
        basemap = Material::CreateMaterial(m_Shaders.basemap, kMaterialHideFlags);
        m_BasemapMaterial = basemap;
    }
    if (basemap == nullptr)
        return;
    if (templateMaterial != nullptr && (made || templateChanged))
        basemap->CopyPropertiesFromMaterial(*templateMaterial);
    // When nothing is returned, the textures set by an earlier update stay on the material.
    const std::vector<BasemapDescription>* generated =
        data->GetSplatDatabase().GenerateBasemaps(m_Shaders.basemapGeneration, templateMaterial, false);
    if (generated == nullptr)
        return;
    for (const BasemapDescription& description : *generated)
    {
        Texture* texture = static_cast<RenderTexture*>(description.texture);
        if (basemap->GetTexture(description.propertyID) != texture)
            basemap->SetTexture(description.propertyID, texture);
        // The base map also goes to the splat passes when the first pass, the add pass or the
        // template has "_MainTex". Empty pass slots are skipped.
        if (description.propertyID == MainTexID() && (m_PropertyFlags & kPassMainTex) != 0)
            for (const PPtr<Material>& pass : m_PassMaterials)
                if (Material* material = pass)
                    ChangedPropertyWriter(*material).SetTexture(MainTexID(), texture);
    }
}

void TerrainMaterialSet::RegisterBasemapUser(TerrainData& data)
{
    // The old pair is given back first, because UnregisterBasemapUser reads the stored pair that
    // the next lines overwrite.
    UnregisterBasemapUser(data);
    m_BasemapUserShader = m_Shaders.basemapGeneration;
    m_BasemapUserTemplate = m_Template;
    data.GetSplatDatabase().AddBasemapReference(m_BasemapUserShader, m_BasemapUserTemplate);
}

// Releases by the remembered pair, not by m_Shaders and m_Template, which may have changed since
// the reference was taken. Clearing the pair makes a second call do nothing.
void TerrainMaterialSet::UnregisterBasemapUser(TerrainData& data)
{
    if (m_BasemapUserShader != nullptr)
        data.GetSplatDatabase().RemoveBasemapReference(m_BasemapUserShader, m_BasemapUserTemplate);
    m_BasemapUserShader = nullptr;
    m_BasemapUserTemplate = nullptr;
}

void TerrainMaterialSet::UpdateInstancing(TerrainData* data, bool drawInstanced,
                                          const TerrainNeighbourTile* neighbourhood)
{
    m_Instanced = drawInstanced && data != nullptr && IsInstancingSupported() &&
                  GetGraphicsCaps().IsFormatSupported(kFormatRG8_UNorm, kUsageRender, kFormatSupportExact);
    Texture* heightmap = nullptr;
    if (m_Instanced)
    {
        // The heightmap texture is brought up to date first, since the normal map is rendered from
        // it.
        data->GetHeightmap().UpdateHeightmapTexture();
        heightmap = data->GetHeightmap().GetHeightmapTexture();
        UpdateNormalMap(*data, neighbourhood);
    }
    else
    {
        // The flag makes the normal map come back when instancing is switched on again.
        DestroyNormalMap();
        m_NormalMapDirty = true;
    }
    static const int32_t s_Heightmap = GetPropertyID("_TerrainHeightmapTexture");
    static const int32_t s_Normalmap = GetPropertyID("_TerrainNormalmapTexture");
    // Read only now, after the map was remade or destroyed, so the materials do not get the
    // previous texture. Without instancing both textures are null, which removes them from the
    // materials.
    RenderTexture* normalmap = m_NormalMap;
    auto apply = [&](Material* material) {
        if (material == nullptr)
            return;
        ChangedPropertyWriter writer(*material);
        writer.SetEnableInstancing(m_Instanced);
        writer.SetTexture(s_Heightmap, heightmap);
        writer.SetTexture(s_Normalmap, normalmap);
    };
    for (const PPtr<Material>& material : m_PassMaterials)
        apply(material);
    apply(m_BasemapMaterial);
}

namespace
{
// 65535 / 32766: from stored 16-bit heights to the full height range.
constexpr float kStoredHeightScale = 2.0000916f;
constexpr uint32_t kNormalMapHideFlags = 125;

// A neighbour's heightmap texture when it has one of the centre's size; the centre's otherwise.
Texture* NeighbourHeights(const TerrainNeighbourTile& tile, const Heightmap& centre, bool& own)
{
    // `own` tells the caller which source coordinates fit the returned texture: the centre's own
    // edge, or the neighbour's texels beyond it. Sizes must match because those coordinates are
    // worked out from the centre's size.
    own = true;
    if (tile.data == nullptr || &tile.data->GetHeightmap() == &centre)
        return centre.GetHeightmapTexture();
    Heightmap& heightmap = tile.data->GetHeightmap();
    if (heightmap.GetWidth() != centre.GetWidth() || heightmap.GetHeight() != centre.GetHeight())
        return centre.GetHeightmapTexture();
    // The neighbour's texture may be behind its heights at this point, so it is updated before it
    // is read.
    heightmap.UpdateHeightmapTexture();
    if (heightmap.GetHeightmapTexture() == nullptr)
        return centre.GetHeightmapTexture();
    own = false;
    return heightmap.GetHeightmapTexture();
}
} // namespace

void TerrainMaterialSet::UpdateNormalMap(TerrainData& data, const TerrainNeighbourTile* neighbourhood)
{
    Heightmap& heightmap = data.GetHeightmap();
    const int w = heightmap.GetWidth(), h = heightmap.GetHeight();
    RenderTexture* existing = m_NormalMap;
    // A change of heights at the same size is not noticed here; it takes MarkNormalMapDirty to
    // have the map rendered again.
    if (!m_NormalMapDirty && existing != nullptr && existing->IsCreated() && existing->GetWidth() == w &&
        existing->GetHeight() == h)
        return;
    // Made once and then reused by later updates until the destructor.
    if (m_NormalMapMaterial.IsNull())
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/TerrainEngine/GenerateNormalmap") : nullptr;
        if (shader != nullptr)
            m_NormalMapMaterial = Material::CreateMaterial(shader, kMaterialHideFlags);
    }
    Material* generation = m_NormalMapMaterial;
    Texture* heights = heightmap.GetHeightmapTexture();
    // Leaves the old map and the dirty flag in place, so the next instanced update tries again.
    if (generation == nullptr || heights == nullptr || w <= 0 || h <= 0)
        return;
    DestroyNormalMap();
    RenderTexture* normalmap = CreateObjectFromCode<RenderTexture>();
    if (normalmap == nullptr)
        return;
    normalmap->SetHideFlags(kNormalMapHideFlags);
    normalmap->SetName("TerrainNormalMap");
    normalmap->SetWidth(w);
    normalmap->SetHeight(h);
    normalmap->SetColorFormat(kFormatRGB10A2_UNorm);
    normalmap->SetDepthFormat(kDepthFormatNone);
    // The texels are directions, not colours, so no sRGB conversion may be applied. Automatic mips
    // are off because GenerateMips is called once after the blit.
    normalmap->SetSRGBReadWrite(false);
    normalmap->SetMipMap(true);
    normalmap->SetAutoGenerateMips(false);
    // Stored before Create, so that the object has an owner and is destroyed later even if
    // creation fails. In that case the map stays dirty.
    m_NormalMap = normalmap;
    if (!normalmap->Create())
        return;

    const Vector3f scale = heightmap.GetScale();
    static const int32_t s_GenSize = GetPropertyID("_TerrainNormalmapGenSize");
    static const int32_t s_Tiles = GetPropertyID("_TerrainTilesScaleOffsets");
    generation->SetVector(s_GenSize, Vector4f(1.0f / w, 1.0f / h, 1.0f / scale.x, 1.0f / scale.z));
    const TerrainNeighbourTile* grid = neighbourhood;
    // Only the four direct neighbours count (1 bottom, 3 left, 5 right, 7 top). With diagonal ones
    // alone the heightmap is used without a border.
    const bool anyEdge = grid != nullptr && (grid[1].data != nullptr || grid[3].data != nullptr ||
                                             grid[5].data != nullptr || grid[7].data != nullptr);
    Vector4f tiles[9];
    RenderTexture* previous = RenderTexture::GetActive(0);
    if (!anyEdge)
    {
        // A stored height of 32766 is read as 32766 / 65535, and this factor turns it into
        // scale.y. All nine tiles are equal and have no offset, as no other terrain takes part.
        for (Vector4f& tile : tiles)
            tile = Vector4f(scale.y * kStoredHeightScale, 0.0f, 0.0f, 0.0f);
        generation->SetVectorArray(s_Tiles, tiles, 9);
        ImageFilters::Blit(GetGlobalPassContext(), heights, normalmap, 0, generation, -1,
                           ImageFilters::kBlitSetRenderTarget, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    else
    {
        const TerrainNeighbourTile& centre = grid[4];
        // Each tile brings its own height scale and vertical position, so terrains at different
        // heights meet correctly. A missing neighbour takes the centre's values, matching the
        // centre's texels that are copied for it.
        for (int i = 0; i < 9; ++i)
            tiles[i] = grid[i].data != nullptr
                           ? Vector4f(grid[i].data->GetHeightmap().GetScale().y * kStoredHeightScale,
                                      grid[i].positionY, 0.0f, 0.0f)
                           : Vector4f(scale.y * kStoredHeightScale, centre.positionY, 0.0f, 0.0f);
        generation->SetVectorArray(s_Tiles, tiles, 9);
        RenderTexture* bordered = GetRenderBufferManager().GetTempBuffer(
            w + 2, h + 2, kDepthFormatNone, Heightmap::GetHeightmapTextureFormat(), 0, 1, 0);
        if (bordered != nullptr)
        {
            // The centre goes to (1, 1), which leaves a one-texel frame for the copies below.
            CopyTexture(heights, 0, 0, 0, 0, w, h, bordered, 0, 0, 1, 1);
            // Per side: the neighbour's texels beyond the shared edge, or the centre's own edge repeated.
            struct Copy
            {
                int tile;
                int ownX, ownY, otherX, otherY, width, height, toX, toY;
            };
            // Adjacent terrains share their edge row, so the first new row is the neighbour's
            // second. With h = 513, the top copies the neighbour's row 1, or its own row 512, to
            // row 514; the bottom copies the neighbour's row 511, or its own row 0, to row 0.
            const Copy copies[] = {
                {7, 0, h - 1, 0, 1, w, 1, 1, h + 1},         // top
                {1, 0, 0, 0, h - 2, w, 1, 1, 0},             // bottom
                {3, 0, 0, w - 2, 0, 1, h, 0, 1},             // left
                {5, w - 1, 0, 1, 0, 1, h, w + 1, 1},         // right
                {0, 0, 0, w - 2, h - 2, 1, 1, 0, 0},         // bottom-left
                {2, w - 1, 0, 1, h - 2, 1, 1, w + 1, 0},     // bottom-right
                {6, 0, h - 1, w - 2, 1, 1, 1, 0, h + 1},     // top-left
                {8, w - 1, h - 1, 1, 1, 1, 1, w + 1, h + 1}, // top-right
            };
            for (const Copy& copy : copies)
            {
                bool own = true;
                Texture* source = NeighbourHeights(grid[copy.tile], heightmap, own);
                CopyTexture(source, 0, 0, own ? copy.ownX : copy.otherX, own ? copy.ownY : copy.otherY, copy.width,
                            copy.height, bordered, 0, 0, copy.toX, copy.toY);
            }
            // Scale and offset leave the frame out of the output while the shader can still sample
            // it. With w = 513, the centre of output texel 0 maps to 0.5 / 515 + 1 / 515 = 1.5 /
            // 515, the centre of bordered texel 1.
            ImageFilters::Blit(GetGlobalPassContext(), bordered, normalmap, 0, generation, -1,
                               ImageFilters::kBlitSetRenderTarget, -1,
                               Vector2f(float(w) / float(w + 2), float(h) / float(h + 2)),
                               Vector2f(1.0f / float(w + 2), 1.0f / float(h + 2)));
            GetRenderBufferManager().ReleaseTempBuffer(bordered);
        }
    }
    normalmap->GenerateMips();
    // The blit changed the active render texture, so the caller's is put back.
    RenderTexture::SetActive(previous);
    m_NormalMapDirty = false;
}
