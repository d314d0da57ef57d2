#include "Modules/Terrain/Public/TerrainMaterialSet.h"

#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

#include <algorithm>

namespace
{
// Hidden, never saved, never unloaded with unused assets.
constexpr uint32_t kMaterialHideFlags = 61;
constexpr const char* kDefaultBasemapGenerationShader = "Hidden/TerrainEngine/Splatmap/Standard-BaseGen";

int32_t ShaderQueue(Shader* shader)
{
    ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    return impl != nullptr ? impl->GetQueue() : kDefaultRenderQueue;
}

void Destroy(PPtr<Material>& material)
{
    if (Material* object = material)
        DestroyObjectHighLevel(object);
    material = PPtr<Material>();
}
} // namespace

bool TerrainMaterialSet::ShaderSet::operator==(const ShaderSet& other) const
{
    return firstPass == other.firstPass && addPass == other.addPass && basemap == other.basemap &&
           basemapGeneration == other.basemapGeneration && layersPerPass == other.layersPerPass;
}

TerrainMaterialSet::TerrainMaterialSet() : m_PassMaterials(kMemTerrain) {}

TerrainMaterialSet::~TerrainMaterialSet() { ClearMaterials(); }

TerrainMaterialSet::ShaderSet TerrainMaterialSet::ComputeShaderSet(Shader* shader)
{
    ShaderSet set;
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
    int32_t tagValue = 0;
    const SplatMaterialProperties* ids = GetSplatMaterialProperties();
    if (ShaderImpl* impl = shader->GetShaderImpl(); impl != nullptr && ids != nullptr)
        tagValue = impl->GetActiveSubShader().GetTag(ShaderTagID{ids->tags[0]}).id;
    set.layersPerPass = int(EnsureSplatLayerProperties(tagValue, shader->GetName()));
    return set;
}

void TerrainMaterialSet::ClearMaterials()
{
    for (PPtr<Material>& material : m_PassMaterials)
        Destroy(material);
    m_PassMaterials.clear();
    Destroy(m_BasemapMaterial);
}

Material* TerrainMaterialSet::GetPassMaterial(int pass) const
{
    return pass >= 0 && pass < GetPassCount() ? static_cast<Material*>(m_PassMaterials[pass]) : nullptr;
}

Material* TerrainMaterialSet::GetBasemapMaterial() const { return m_BasemapMaterial; }

void TerrainMaterialSet::Update(TerrainData* data, Shader* shader, Material* templateMaterial, bool drawInstanced)
{
    const ShaderSet shaders = ComputeShaderSet(shader);
    if (!(shaders == m_Shaders))
    {
        ClearMaterials();
        m_Shaders = shaders;
    }
    const bool templateChanged = templateMaterial != m_Template;
    m_Template = templateMaterial;

    const int n = m_Shaders.layersPerPass;
    int passes = 0;
    if (data != nullptr && m_Shaders.firstPass != nullptr)
    {
        const int layers = int(data->GetSplatDatabase().GetTerrainLayers().size());
        passes = m_Shaders.addPass == nullptr ? 1 : std::max(1, (layers + n - 1) / n);
    }
    while (GetPassCount() > passes)
    {
        Destroy(m_PassMaterials.back());
        m_PassMaterials.pop_back();
    }
    for (int i = 0; i < passes; ++i)
    {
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
            material->SetCustomRenderQueue(ShaderQueue(passShader) + i);
            m_PassMaterials[i] = material;
        }
        if (templateMaterial != nullptr && (made || templateChanged))
        {
            const int32_t queue = material->GetCustomRenderQueue();
            material->CopyPropertiesFromMaterial(*templateMaterial);
            material->SetCustomRenderQueue(queue);
        }
        data->GetSplatDatabase().SetSplatMaterialProperties(*material, i * n, n);
    }
    UpdateBasemapMaterial(data, templateMaterial, templateChanged);
    UpdateInstancing(data, drawInstanced);
}

void TerrainMaterialSet::UpdateBasemapMaterial(TerrainData* data, Material* templateMaterial, bool templateChanged)
{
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
    if (basemap != nullptr && templateMaterial != nullptr && (made || templateChanged))
        basemap->CopyPropertiesFromMaterial(*templateMaterial);
}

void TerrainMaterialSet::UpdateInstancing(TerrainData* data, bool drawInstanced)
{
    m_Instanced = drawInstanced && data != nullptr && IsInstancingSupported() &&
                  GetGraphicsCaps().IsFormatSupported(kFormatRG8_UNorm, kUsageRender, kFormatSupportExact);
    Texture* heightmap = nullptr;
    if (m_Instanced)
    {
        data->GetHeightmap().UpdateHeightmapTexture();
        heightmap = data->GetHeightmap().GetHeightmapTexture();
    }
    static const int32_t s_Heightmap = GetPropertyID("_TerrainHeightmapTexture");
    static const int32_t s_Normalmap = GetPropertyID("_TerrainNormalmapTexture");
    auto apply = [&](Material* material) {
        if (material == nullptr)
            return;
        material->SetEnableInstancing(m_Instanced);
        material->SetTexture(s_Heightmap, heightmap);
        // No normal map is made for the instanced patches: the property is cleared.
        material->SetTexture(s_Normalmap, nullptr);
    };
    for (const PPtr<Material>& material : m_PassMaterials)
        apply(material);
    apply(m_BasemapMaterial);
}
