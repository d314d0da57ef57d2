#pragma once
// The detail objects of a terrain data asset (grass and small meshes): prototypes, per-patch layer counts
// and the waving-grass settings. Its stored form also carries the tree database's fields.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class Shader;
class TerrainData;
class Texture2D;
class TreeDatabase;

enum DetailRenderMode : int32_t
{
    kDetailBillboard = 0,
    kDetailMeshLit = 1,
    kDetailMeshGrass = 2,
};

struct DetailPatch
{
    DetailPatch() : layerIndices(kMemTerrain), numberOfObjects(kMemTerrain) {}

    AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // Renderers drop their cached meshes of a dirty patch.
    bool dirty = false;
    dynamic_array<uint8_t> layerIndices;
    dynamic_array<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int32_t renderMode = 2;
    int32_t usePrototypeMesh = 0;

    // Run-time geometry the patch generator copies; uvs in atlas space.
    dynamic_array<Vector3f> vertices = dynamic_array<Vector3f>(kMemTerrain);
    dynamic_array<Vector3f> normals = dynamic_array<Vector3f>(kMemTerrain);
    dynamic_array<Vector2f> uvs = dynamic_array<Vector2f>(kMemTerrain);
    dynamic_array<ColorRGBA32> colors = dynamic_array<ColorRGBA32>(kMemTerrain);
    dynamic_array<uint16_t> triangles = dynamic_array<uint16_t>(kMemTerrain);

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    // Main-thread clean-up of the terrain data.
    void DestroyDetailAtlas();
    // Right after the stored fields were read: the atlas may be packed from the preload list.
    void SetDetailPrototypesDirty();
    void RefreshPrototypesNow() { UpdateDetailPrototypes(); }
    void UpdateDetailPrototypesIfDirty()
    {
        if (m_PrototypesDirty)
            UpdateDetailPrototypes();
    }
    // Refuses a stored patch count whose square is not the number of stored patches: the details are
    // removed with an error, since the renderers index the patches by x + z * count.
    void CheckPatchCount();
    // Drops the layers naming a prototype that does not exist, with one error per such index.
    void RemoveInvalidDetailLayers();

    dynamic_array<DetailPatch>& GetPatches() { return m_Patches; }
    const dynamic_array<DetailPatch>& GetPatches() const { return m_Patches; }
    dynamic_array<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    const dynamic_array<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    void SetPatchLayout(int32_t patchCount, int32_t patchSamples)
    {
        m_PatchCount = patchCount;
        m_PatchSamples = patchSamples;
    }
    bool ArePrototypesDirty() const { return m_PrototypesDirty; }
    Texture2D* GetAtlasTexture() const;
    TerrainData* GetOwner() const { return m_Owner; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    // Modes 0, 1 and 2 in this order.
    PPtr<Shader> GetDetailShader(int32_t mode) const
    {
        return mode == kDetailBillboard ? m_DetailBillboardShader
                                        : mode == kDetailMeshLit ? m_DetailMeshLitShader : m_DetailMeshGrassShader;
    }
    void SetDetailShader(int32_t mode, PPtr<Shader> shader)
    {
        (mode == kDetailBillboard ? m_DetailBillboardShader
                                  : mode == kDetailMeshLit ? m_DetailMeshLitShader : m_DetailMeshGrassShader) = shader;
    }
    dynamic_array<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }

    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void UpdateDetailPrototypes();
    // The geometry of every prototype; one texture per prototype (white for the invalid ones).
    void RefreshPrototypes(Texture2D** textures);
    bool PackPrototypeTextures(Texture2D** textures, Rectf* rectangles);
    void RemapPrototypeUVs(const Rectf* rectangles);
    void PrepareAtlasFromPreload();
    // A registered atlas can be destroyed with every other object at shutdown before this data is.
    void ForgetDestroyedAtlas();

    bool m_PrototypesDirty = true;
    TerrainData* m_Owner;
    TreeDatabase* m_TreeDatabase;
    dynamic_array<DetailPatch> m_Patches;
    dynamic_array<DetailPrototype> m_DetailPrototypes;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 32;
    dynamic_array<Vector3f> m_RandomRotations;
    Texture2D* m_AtlasTexture = nullptr;
    // Set once the atlas is registered; an atlas built at load has none until the main thread adopts it.
    InstanceID m_AtlasID = kInstanceIDNone;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    PPtr<Shader> m_DetailBillboardShader;
    PPtr<Shader> m_DetailMeshLitShader;
    PPtr<Shader> m_DetailMeshGrassShader;
    dynamic_array<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    // One rectangle per preload texture while a preloaded atlas waits for the main thread.
    dynamic_array<Rectf> m_PreloadRectangles;
};
