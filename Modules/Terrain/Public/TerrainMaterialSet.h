#pragma once
// The materials a terrain's height field draws with: one per splat pass (the first pass, then add passes for
// every further group of layers, render queues q, q + 1, ...) and the basemap material used beyond the
// basemap distance. All come from one shader, the terrain's own or its custom material's, whose dependencies
// name the add-pass and basemap shaders; a new shader drops them all, and each update writes the layers of
// the terrain data into its pass.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;
class RenderTexture;
class Shader;
class TerrainData;

// One entry of a terrain's 3 x 3 neighbourhood as the normal map needs it: rows from -z to +z, columns from
// -x to +x, entry 4 the terrain itself; no data for a missing neighbour.
struct TerrainNeighbourTile
{
    TerrainData* data = nullptr;
    float positionY = 0.0f;
};

class TerrainMaterialSet
{
public:
    struct ShaderSet
    {
        Shader* firstPass = nullptr;
        Shader* addPass = nullptr;
        Shader* basemap = nullptr;
        Shader* basemapGeneration = nullptr;
        int layersPerPass = 4;
        bool operator==(const ShaderSet& other) const;
    };

    TerrainMaterialSet();
    ~TerrainMaterialSet();
    TerrainMaterialSet(const TerrainMaterialSet&) = delete;
    TerrainMaterialSet& operator=(const TerrainMaterialSet&) = delete;

    // The shaders a splat shader names; without one the error shader draws the first pass and the basemap.
    static ShaderSet ComputeShaderSet(Shader* shader);
    void ClearMaterials();
    // With `drawInstanced` (and a device that instances and takes the two-channel heightmap format), every
    // material gets the heightmap texture, the normal map (bordered by the neighbours of `neighbourhood`, nine
    // entries, when given) and instancing on. Without a template material, shaders that take "_SpecColor" and
    // "_Shininess" get the terrain's legacy specular colour and shininess.
    void Update(TerrainData* data, Shader* shader, Material* templateMaterial, bool drawInstanced = false,
                const TerrainNeighbourTile* neighbourhood = nullptr,
                ColorRGBA32 legacySpecular = ColorRGBA32(127, 127, 127, 255), float legacyShininess = 0.078125f);
    bool IsInstanced() const { return m_Instanced; }
    // Neighbours changed: the normal map's borders are made again.
    void MarkNormalMapDirty() { m_NormalMapDirty = true; }
    bool IsNormalMapDirty() const { return m_NormalMapDirty; }
    // "TerrainNormalMap" while instancing is on and the generation shader exists.
    RenderTexture* GetNormalMap() const;

    // Keeps (or releases) the data's generated base maps for the set's generation shader and template; the
    // release goes to the pair that was kept.
    void RegisterBasemapUser(TerrainData& data);
    void UnregisterBasemapUser(TerrainData& data);
    // Whether the kept pair is the set's current generation shader and template.
    bool IsBasemapUserCurrent() const
    {
        return m_BasemapUserShader == m_Shaders.basemapGeneration && m_BasemapUserTemplate == m_Template;
    }

    // Which of the set's shaders and template take the base map and the legacy specular values.
    enum PropertyFlags : uint32_t
    {
        kPassMainTex = 1u << 0,
        kPassSpecColor = 1u << 1,
        kPassShininess = 1u << 2,
        kBasemapSpecColor = 1u << 3,
        kBasemapShininess = 1u << 4,
    };
    uint32_t GetPropertyFlags() const { return m_PropertyFlags; }

    int GetPassCount() const { return int(m_PassMaterials.size()); }
    Material* GetPassMaterial(int pass) const;
    Material* GetBasemapMaterial() const;
    const ShaderSet& GetShaderSet() const { return m_Shaders; }

private:
    ShaderSet m_Shaders;
    Material* m_Template = nullptr;
    // Of the template's properties; -1 until known, 0 without a template.
    int64_t m_TemplateHash = -1;
    uint32_t m_PropertyFlags = 0;
    dynamic_array<PPtr<Material>> m_PassMaterials;
    PPtr<Material> m_BasemapMaterial;
    bool m_Instanced = false;
    bool m_NormalMapDirty = true;
    PPtr<RenderTexture> m_NormalMap;
    PPtr<Material> m_NormalMapMaterial;
    Shader* m_BasemapUserShader = nullptr;
    Material* m_BasemapUserTemplate = nullptr;

    void UpdatePropertyFlags(Material* templateMaterial);
    void UpdateBasemapMaterial(TerrainData* data, Material* templateMaterial, bool templateChanged);
    void ApplyLegacySpecular(ColorRGBA32 colour, float shininess);
    void UpdateInstancing(TerrainData* data, bool drawInstanced, const TerrainNeighbourTile* neighbourhood);
    void UpdateNormalMap(TerrainData& data, const TerrainNeighbourTile* neighbourhood);
    void DestroyNormalMap();
};
