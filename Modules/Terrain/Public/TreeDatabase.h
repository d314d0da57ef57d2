#pragma once
// The trees of a terrain data asset: the kinds of tree (prototypes) and the placed instances, positioned in
// normalised terrain coordinates. Stored inside the detail database's stored form.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class TerrainData;

struct TreePrototype
{
    PPtr<GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TreeInstance
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    float rotation = 0.0f;
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 lightmapColor = ColorRGBA32(0, 0, 0, 0);
    int32_t index = 0;
    // Not stored: the tree renderer's squared camera distance.
    float sortDistance = 0.0f;

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData* owner);

    dynamic_array<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    dynamic_array<TreeInstance>& GetTreeInstances() { return m_TreeInstances; }
    bool GetLegacyScale() const { return m_LegacyScale; }
    void SetLegacyScale(bool legacy) { m_LegacyScale = legacy; }

    // Clamps positions into 0..1 and removes instances of unknown prototypes, one error per index.
    void ValidateTrees();
    // Puts every tree on the ground, then validates.
    void RecalculateTreePositions();

private:
    TerrainData* m_Owner;
    dynamic_array<TreePrototype> m_TreePrototypes;
    dynamic_array<TreeInstance> m_TreeInstances;
    bool m_LegacyScale = false;
};
