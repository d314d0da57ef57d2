#pragma once
// The trees of a terrain data asset: the kinds of tree (prototypes) and the placed instances, positioned in
// normalised terrain coordinates, and, built from each prototype's prefab when the data loads, what the tree
// renderer draws of it. Stored inside the detail database's stored form.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class Material;
class Matrix4x4f;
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

enum TreePrototypeKind : int32_t
{
    kTreePrototypeUnusable = 0,
    kTreePrototypeMesh = 1,
    kTreePrototypeLODGroup = 2,
};

// What the renderers read of one prototype. The billboard measures are of the unscaled tree; the bounds
// are scaled by `scale`.
struct TreePrototypeRenderData
{
    InstanceID prefab = kInstanceIDNone;
    int32_t kind = kTreePrototypeUnusable;
    InstanceID lodGroup = kInstanceIDNone;
    InstanceID billboardRenderer = kInstanceIDNone;
    InstanceID mesh = kInstanceIDNone;
    Vector3f boundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsExtent = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
    // One entry per material of the prefab's renderer; the materials are copies the database owns.
    dynamic_array<float> halfOverCutoff;
    dynamic_array<PPtr<Material>> materials;
    dynamic_array<ColorRGBAf> colors;
    dynamic_array<PPtr<Material>> billboardMaterials;
    float billboardHeight = 1.0f;
    float billboardTop = 1.0f;
    float billboardWidth = 1.0f;
    float billboardAspect = 1.0f;
    float bendFactor = 0.0f;

    TreePrototypeRenderData();
    bool IsUsable() const { return kind != kTreePrototypeUnusable; }
};

class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData* owner);
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    dynamic_array<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const dynamic_array<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    dynamic_array<TreeInstance>& GetTreeInstances() { return m_TreeInstances; }
    const dynamic_array<TreeInstance>& GetTreeInstances() const { return m_TreeInstances; }
    const dynamic_array<TreePrototypeRenderData>& GetRenderData() const { return m_RenderData; }
    dynamic_array<TreePrototypeRenderData>& GetRenderData() { return m_RenderData; }
    bool HasUsablePrototype() const;
    bool GetLegacyScale() const { return m_LegacyScale; }
    void SetLegacyScale(bool legacy) { m_LegacyScale = legacy; }
    TerrainData* GetOwner() const { return m_Owner; }

    // Rebuilds the render data of every prototype from its prefab, then tells the users (flag 8).
    void RefreshPrototypes();
    static void BuildPrototypeRenderData(TreePrototypeRenderData& record, PPtr<GameObject> prefab,
                                         bool legacyScale, float bendFactor);
    // Warns with the prefab's name and false for an empty list or a missing material.
    static bool CheckPrototypeMaterials(const dynamic_array<InstanceID>& materials, PPtr<GameObject> prefab);
    // False when the material's shader has no billboard shader: its billboard material stays a plain copy.
    static bool SetupPrototypeMaterial(TreePrototypeRenderData& record, size_t index, Material& source);
    static void ReleasePrototypeMaterials(TreePrototypeRenderData& record);
    void ReleaseAllPrototypeMaterials();

    // Clamps positions into 0..1 and removes instances of unknown prototypes, one error per index.
    void ValidateTrees();
    // Puts every tree on the ground, then validates.
    void RecalculateTreePositions();

    // The instance's matrix at a world position: rotated about the up axis for LOD-group trees only, scaled
    // by the instance's and the prototype's scales.
    static Matrix4x4f GetInstanceMatrix(const TreePrototypeRenderData& record, const Vector3f& position,
                                        const TreeInstance& instance);
    static Matrix4x4f GetInstanceMatrixWithoutRotation(const TreePrototypeRenderData& record,
                                                       const Vector3f& position, const TreeInstance& instance);

private:
    TerrainData* m_Owner;
    dynamic_array<TreePrototype> m_TreePrototypes;
    dynamic_array<TreeInstance> m_TreeInstances;
    dynamic_array<TreePrototypeRenderData> m_RenderData;
    bool m_LegacyScale = false;
};
