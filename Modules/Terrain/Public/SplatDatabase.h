#pragma once
// The texture layers of a terrain data asset and their blend maps. Data stored before terrain layers were
// assets keeps its layers as plain records, which the run-time splat setup turns into layer assets. The
// database also writes each layer's textures and settings into splat materials.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Material;
class RenderTexture;
class Shader;
class TerrainData;
class TerrainLayer;
class Texture2D;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);
    Vector4f specularMetallic = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float smoothness = 0.0f;

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One base map a generation shader's pass renders: the material property it fills, its graphics format
// and its size as a factor of the base-map resolution.
struct BasemapDescription
{
    int32_t propertyID = -1;
    uint8_t graphicsFormat = 8;
    float sizeFactor = 1.0f;
    int32_t pass = 0;
    PPtr<RenderTexture> texture;
};

// The base maps of one (generation shader, template material) pair in use by material sets.
struct BasemapEntry
{
    Material* templateMaterial = nullptr;
    Shader* shader = nullptr;
    PPtr<Material> generationMaterial;
    int32_t referenceCount = 0;
    int32_t layersPerPass = 4;
    std::vector<BasemapDescription> basemaps;
    bool dirty = true;
};

class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData* owner);

    // After loading: older layer records become layer assets and missing alphamaps are made.
    void PostLoad();
    void ConvertLegacySplats();
    // One alphamap per four layers; missing ones are made, the first all on layer 0, the others empty.
    void EnsureAlphamapTextures();
    // A missing first alphamap weighs everything on layer 0, a missing later one nothing.
    Texture2D* GetAlphamapTexture(int index) const;
    // A material set's use of the base maps of a pair; the last release destroys what the entry made (its
    // place is taken by the last entry).
    void AddBasemapReference(Shader* shader, Material* templateMaterial);
    void RemoveBasemapReference(Shader* shader, Material* templateMaterial);
    const std::vector<BasemapEntry>& GetBasemapEntries() const { return m_BasemapEntries; }
    // Renders the pair's base maps (all layers blended, a pass per layers-per-pass, the later ones added) unless
    // they are up to date for the layers, the colour space and the device; null without such an entry.
    const std::vector<BasemapDescription>* GenerateBasemaps(Shader* shader, Material* templateMaterial, bool force);
    // Destroys the generation materials and base maps of every entry; the terrain data's clean-up calls it.
    void MainThreadCleanup();
    // Layers first .. first + count - 1 into the material's splat properties and keywords.
    void SetSplatMaterialProperties(Material& material, int firstLayer, int layerCount) const;

    dynamic_array<PPtr<TerrainLayer>>& GetTerrainLayers() { return m_TerrainLayers; }
    dynamic_array<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    // Layers read from data stored as plain records, waiting to become layer assets.
    const dynamic_array<SplatPrototype>& GetStoredSplatPrototypes() const { return m_StoredSplats; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int resolution) { m_AlphamapResolution = resolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    Texture2D* CreateAlphamapTexture(bool firstLayer);
    void MarkBasemapsDirty();
    RenderTexture* PrepareBasemapTexture(const BasemapEntry& entry, BasemapDescription& description);

    TerrainData* m_Owner;
    dynamic_array<PPtr<TerrainLayer>> m_TerrainLayers;
    dynamic_array<PPtr<Texture2D>> m_AlphaTextures;
    dynamic_array<SplatPrototype> m_StoredSplats;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    std::vector<BasemapEntry> m_BasemapEntries;
    int32_t m_BasemapColorSpace = -1;
};
