#pragma once
// The texture layers of a terrain data asset and their blend maps. Data stored before terrain layers were
// assets keeps its layers as plain records, which the run-time splat setup turns into layer assets.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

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

class SplatDatabase
{
public:
    SplatDatabase();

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
    dynamic_array<PPtr<TerrainLayer>> m_TerrainLayers;
    dynamic_array<PPtr<Texture2D>> m_AlphaTextures;
    dynamic_array<SplatPrototype> m_StoredSplats;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
};
