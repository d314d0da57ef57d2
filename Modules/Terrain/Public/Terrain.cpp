#include "Modules/Terrain/Public/Terrain.h"

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainMaterialSet.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Runtime/Utilities/Word.h"

#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(Terrain, 218, kTypeNoFlags)

namespace
{
constexpr uint16_t kNoLightmapIndex = 0xFFFF;
constexpr uint32_t kMaxLightmapIndex = 65535;
const Vector4f kIdentityScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);

Terrain* Resolve(const PPtr<Terrain>& terrain)
{
    return terrain.Dereference();
}
} // namespace

const char* GetDefaultTerrainShaderName(int materialType)
{
    switch (materialType)
    {
    case Terrain::kMaterialBuiltinStandard: return "Nature/Terrain/Standard";
    case Terrain::kMaterialBuiltinDiffuse: return "Nature/Terrain/Diffuse";
    case Terrain::kMaterialBuiltinSpecular: return "Nature/Terrain/Specular";
    default: return nullptr;
    }
}

template <class TransferFunction> void Terrain::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    constexpr bool kTolerant = std::is_same_v<TransferFunction, SafeBinaryRead>;
    PPtr<TerrainData> data = m_TerrainData;
    transfer.Transfer(data, "m_TerrainData");
    // The remapping pass visits it but never replaces it.
    if (transfer.IsReading())
    {
        bool stored = true;
        if constexpr (kTolerant)
            stored = transfer.DidReadLastProperty();
        if (stored)
            SetTerrainData(data);
    }
    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_ShadowCastingMode, "m_ShadowCastingMode");
    // Older data had an on/off switch for shadows.
    if constexpr (kTolerant)
        if (transfer.IsVersionAtMost(3))
        {
            bool castShadows = m_ShadowCastingMode != 0;
            transfer.Transfer(castShadows, "m_CastShadows");
            m_ShadowCastingMode = castShadows ? 2 : 0;
        }
    transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(m_DrawInstanced, "m_DrawInstanced");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    transfer.Transfer(m_LegacySpecular, "m_LegacySpecular");
    transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");
    transfer.Transfer(m_MaterialTemplate, "m_MaterialTemplate");
    // Older data chose custom materials by having a template.
    if constexpr (kTolerant)
        if (transfer.IsVersionAtMost(2))
            m_MaterialType = m_MaterialTemplate.GetInstanceID() != kInstanceIDNone ? kMaterialCustom
                                                                                   : kMaterialBuiltinDiffuse;
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", MetaHideInEditor | MetaReferenceMember);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", MetaHideInEditor | MetaReferenceMember);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset");
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic");
    transfer.Transfer(m_ExplicitProbeSetHash, "m_ExplicitProbeSetHash", MetaHideInEditor | MetaReferenceMember);
    transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    transfer.Transfer(m_PreserveTreePrototypeLayers, "m_PreserveTreePrototypeLayers");
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST");
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST");
    transfer.Align();
    transfer.Transfer(m_GroupingID, "m_GroupingID");
    transfer.Transfer(m_AllowAutoConnect, "m_AllowAutoConnect");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Terrain)

Terrain::Terrain(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_RendererSets(kMemDynamicArray)
{
    Reset();
}

Terrain::~Terrain()
{
    DestroyRenderers();
    MainThreadCleanup();
}

void Terrain::Reset()
{
    Super::Reset();
    m_HeightmapPixelError = 5.0f;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000.0f;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_ShadowCastingMode = 2;
    m_ReflectionProbeUsage = 1;
    m_DrawHeightmap = true;
    m_DrawInstanced = false;
    m_DrawTreesAndFoliage = true;
    m_GroupingID = 0;
    m_MaterialType = kMaterialBuiltinStandard;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_LightmapTilingOffset = kIdentityScaleOffset;
    m_LightmapTilingOffsetDynamic = kIdentityScaleOffset;
    m_LightmapIndex = kNoLightmapIndex;
    m_LightmapIndexDynamic = kNoLightmapIndex;
    m_DynamicUVST = kIdentityScaleOffset;
    m_ChunkDynamicUVST = kIdentityScaleOffset;
    m_BakeLightProbesForTrees = true;
    m_PreserveTreePrototypeLayers = false;
    m_AllowAutoConnect = false;
    DestroyUnitQuadMesh();
}

void Terrain::DestroyUnitQuadMesh()
{
    if (m_UnitQuadMesh != nullptr)
        DestroyObjectHighLevel(m_UnitQuadMesh);
    m_UnitQuadMesh = nullptr;
}

void Terrain::MainThreadCleanup()
{
    m_PatchGeometry.Release();
    DestroyUnitQuadMesh();
}

// ---- Life cycle

void Terrain::AddToManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddActiveTerrain(this);
    m_Registered = true;
    if (m_MaterialSet == nullptr)
        m_MaterialSet = ZORVA_NEW(TerrainMaterialSet, kMemTerrain)();
    UpdateMaterials();
    if (TerrainData* data = GetTerrainData())
        data->AddUser(this);
}

void Terrain::RemoveFromManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveActiveTerrain(this);
    m_Registered = false;
    if (TerrainData* data = GetTerrainData())
    {
        data->RemoveUser(this);
        if (m_MaterialSet != nullptr)
            m_MaterialSet->UnregisterBasemapUser(*data);
    }
    ZORVA_DELETE(m_MaterialSet, kMemTerrain);
    m_MaterialSet = nullptr;
    DestroyRenderers();
}

// ---- Settings

void Terrain::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    if (m_Registered)
    {
        if (TerrainData* old = GetTerrainData())
        {
            old->RemoveUser(this);
            if (m_MaterialSet != nullptr)
                m_MaterialSet->UnregisterBasemapUser(*old);
        }
        if (TerrainData* now = data.Dereference())
        {
            now->AddUser(this);
            if (m_MaterialSet != nullptr)
                m_MaterialSet->RegisterBasemapUser(*now);
        }
    }
    m_TerrainData = data;
    DestroyRenderers();
}

TerrainData* Terrain::GetTerrainData() const
{
    return m_TerrainData.Dereference();
}

void Terrain::SetMaterialTemplate(PPtr<Material> material)
{
    if (material == m_MaterialTemplate)
        return;
    m_MaterialTemplate = material;
    UpdateMaterials();
}

void Terrain::SetMaterialType(int type)
{
    if (type == m_MaterialType)
        return;
    m_MaterialType = type;
    UpdateMaterials();
}

void Terrain::SetDrawInstanced(bool instanced)
{
    if (instanced == m_DrawInstanced)
        return;
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    for (TerrainDataUser* user : GetActiveTerrainList())
    {
        Terrain* terrain = static_cast<Terrain*>(user);
        terrain->m_DrawInstanced = instanced;
        terrain->UpdateMaterials();
    }
    data->NotifyUsers(kTerrainChangedDelayedHeightmapUpdate);
    m_DrawInstanced = instanced;
}

void Terrain::SetAllowAutoConnect(bool allow)
{
    m_AllowAutoConnect = allow;
    if (ITerrainManager* manager = GetITerrainManager())
        manager->SetAutoConnectDirty();
}

void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    const PPtr<Terrain> next[4] = {PPtr<Terrain>(left), PPtr<Terrain>(top), PPtr<Terrain>(right),
                                   PPtr<Terrain>(bottom)};
    PPtr<Terrain>* fields[4] = {&m_LeftNeighbor, &m_TopNeighbor, &m_RightNeighbor, &m_BottomNeighbor};
    bool changed = false;
    for (int i = 0; i < 4; ++i)
        if (*fields[i] != next[i])
        {
            *fields[i] = next[i];
            changed = true;
        }
    if (changed)
        MarkNeighbourhoodNormalMapsDirty();
}

Terrain* Terrain::GetLeftNeighbor() const { return Resolve(m_LeftNeighbor); }
Terrain* Terrain::GetTopNeighbor() const { return Resolve(m_TopNeighbor); }
Terrain* Terrain::GetRightNeighbor() const { return Resolve(m_RightNeighbor); }
Terrain* Terrain::GetBottomNeighbor() const { return Resolve(m_BottomNeighbor); }

void Terrain::SetLightmapIndex(uint32_t index, int which)
{
    uint16_t stored = kNoLightmapIndex;
    if (index == 0xFFFFFFFFu)
        stored = kNoLightmapIndex;
    else if (index <= kMaxLightmapIndex)
        stored = uint16_t(index);
    else
        ErrorStringObject(Format("Lightmap index must be less than %d", int(kMaxLightmapIndex)).c_str(),
                          GetInstanceID());
    uint32_t packed = GetPackedLightmapIndex();
    if (which == 0)
        packed = (packed & 0xFFFF0000u) | stored;
    else
        packed = (packed & 0xFFFFu) | uint32_t(stored) << 16;
    SetPackedLightmapIndex(packed);
}

void Terrain::SetPackedLightmapIndex(uint32_t packed)
{
    m_LightmapIndex = uint16_t(packed & 0xFFFFu);
    m_LightmapIndexDynamic = uint16_t(packed >> 16);
    for (RendererSet& set : m_RendererSets)
    {
        set.terrain->lightmapIndex = int16_t(m_LightmapIndex);
        set.terrain->dynamicLightmapIndex = int16_t(m_LightmapIndexDynamic);
        set.details->lightmapIndices[0] = m_LightmapIndex;
        set.details->lightmapIndices[1] = m_LightmapIndexDynamic;
    }
}

void Terrain::SetLightmapScaleOffset(const Vector4f& scaleOffset, int which)
{
    Vector4f& field = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (field == scaleOffset)
        return;
    field = scaleOffset;
    const Vector4f value = GetRendererLightmapScaleOffset(which);
    for (RendererSet& set : m_RendererSets)
    {
        (which == 0 ? set.terrain->lightmapST : set.terrain->dynamicLightmapST) = value;
        set.details->lightmapScaleOffsets[which == 0 ? 0 : 1] = value;
    }
}

Vector4f Terrain::GetRendererLightmapScaleOffset(int which) const
{
    if (which == 0)
        return m_LightmapTilingOffset;
    const Vector4f& s = m_LightmapTilingOffsetDynamic;
    const Vector4f& u = m_DynamicUVST;
    return Vector4f(s.x * u.x, s.y * u.y, s.x * u.z + s.z, s.y * u.w + s.w);
}

// ---- Queries

Vector3f Terrain::GetPosition() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

AABB Terrain::GetLocalBounds() const
{
    const TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    const Heightmap& heightmap = data->GetHeightmap();
    return heightmap.GetPatchBounds(0, 0, heightmap.GetLevels());
}

AABB Terrain::GetWorldBounds() const
{
    if (GetTerrainData() == nullptr)
        return GetLocalBounds();
    const AABB local = GetLocalBounds();
    return AABB(local.m_Center + GetPosition(), local.m_Extent);
}

Material* Terrain::GetBasemapMaterial() const
{
    return m_MaterialSet != nullptr ? m_MaterialSet->GetBasemapMaterial() : nullptr;
}

Mesh* Terrain::GetUnitQuadMesh()
{
    if (m_UnitQuadMesh != nullptr)
        return m_UnitQuadMesh;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kHideAndDontSave);
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetUVs(0, uvs, 2, 4);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0, Mesh::kIndicesSource16Bit);
    m_UnitQuadMesh = mesh;
    return mesh;
}

// ---- Per frame

void Terrain::SetRendererPositions(const Vector3f& position)
{
    for (RendererSet& set : m_RendererSets)
    {
        set.terrain->SetPosition(position);
        set.trees->SetPosition(position);
        set.details->position = position;
    }
}

void Terrain::ReleaseRendererSet(size_t index)
{
    ZORVA_DELETE(m_RendererSets[index].terrain, kMemTerrain);
    ZORVA_DELETE(m_RendererSets[index].trees, kMemTerrain);
    ZORVA_DELETE(m_RendererSets[index].details, kMemTerrain);
    m_RendererSets[index] = m_RendererSets.back();
    m_RendererSets.pop_back();
}

void Terrain::ReleaseUnusedRenderers()
{
    const TimeManager* time = GetTimeManagerPtr();
    const uint32_t frame = time != nullptr ? uint32_t(time->GetFrameCount()) : 0u;
    for (size_t i = 0; i < m_RendererSets.size();)
    {
        const RendererSet& set = m_RendererSets[i];
        // The moved-in last set is looked at next.
        if (frame - set.lastUsedFrame > kUnusedFramesBeforeRelease || Object::IDToPointer(set.camera) == nullptr)
            ReleaseRendererSet(i);
        else
            ++i;
    }
}

void Terrain::FlushChanges()
{
    if (GetTerrainData() == nullptr)
        DestroyRenderers();
    const uint32_t flags = m_PendingChanges;
    for (RendererSet& set : m_RendererSets)
    {
        if ((flags & kTerrainChangedHeightmap) != 0)
            set.terrain->RebuildTree();
        if ((flags & kTerrainChangedDelayedHeightmapUpdate) != 0)
            set.terrain->ReloadErrors();
        if ((flags & kTerrainChangedTreeInstances) != 0)
            set.trees->RebuildTrees();
        if ((flags & kTerrainChangedHeightmap) != 0)
            set.details->ReloadAllDetails();
    }
    if ((flags & (kTerrainChangedHeightmap | kTerrainChangedDelayedHeightmapUpdate)) != 0)
        MarkNeighbourhoodNormalMapsDirty();
    m_PendingChanges = 0;
}

void Terrain::UpdateMaterials()
{
    if (m_MaterialSet == nullptr)
        return;
    Shader* shader = nullptr;
    Material* templateMaterial = nullptr;
    if (m_MaterialType == kMaterialCustom)
    {
        templateMaterial = m_MaterialTemplate.Dereference();
        shader = templateMaterial != nullptr ? templateMaterial->GetShader() : nullptr;
    }
    else
    {
        const char* name = GetDefaultTerrainShaderName(m_MaterialType);
        ScriptMapper* mapper = GetScriptMapperPtr();
        shader = name != nullptr && mapper != nullptr ? mapper->FindShader(name) : nullptr;
        // Once for all terrains, not once per terrain. Without a script mapper (a tool writing the terrain into
        // its data) no shader is looked up at all.
        if (shader == nullptr && mapper != nullptr)
            LogStringOnce("Missing default terrain shader.", kLogModeError);
    }
    // The neighbourhood in the material set's order: rows from -z to +z, columns from -x to +x.
    Terrain* around[9];
    CollectNeighbourhood(around);
    static const int kGridOrder[9] = {7, 4, 8, 1, 0, 3, 5, 2, 6};
    TerrainNeighbourTile grid[9];
    for (int i = 0; i < 9; ++i)
        if (Terrain* terrain = around[kGridOrder[i]])
            grid[i] = TerrainNeighbourTile{terrain->GetTerrainData(), terrain->GetPosition().y};
    TerrainData* data = GetTerrainData();
    m_MaterialSet->Update(data, shader, templateMaterial, m_DrawInstanced, grid, m_LegacySpecular,
                          m_LegacyShininess);
    if (m_Registered && data != nullptr && !m_MaterialSet->IsBasemapUserCurrent())
    {
        // The first use of the data's base maps (the set moves a kept pair itself): taken by a second update.
        m_MaterialSet->RegisterBasemapUser(*data);
        m_MaterialSet->Update(data, shader, templateMaterial, m_DrawInstanced, grid, m_LegacySpecular,
                              m_LegacyShininess);
    }
}

Terrain::RendererSet* Terrain::FindRenderers(InstanceID camera)
{
    for (RendererSet& set : m_RendererSets)
        if (set.camera == camera)
            return &set;
    return nullptr;
}

Terrain::RendererSet* Terrain::GetRenderers(InstanceID camera)
{
    const TimeManager* time = GetTimeManagerPtr();
    const uint32_t frame = time != nullptr ? uint32_t(time->GetFrameCount()) : 0u;
    if (RendererSet* set = FindRenderers(camera))
    {
        set->lastUsedFrame = frame;
        return set;
    }
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return nullptr;
    TerrainRenderer* renderer = ZORVA_NEW(TerrainRenderer, kMemTerrain)(data->GetInstanceID(), GetPosition());
    renderer->SetCamera(camera);
    renderer->lightmapIndex = int16_t(m_LightmapIndex);
    renderer->dynamicLightmapIndex = int16_t(m_LightmapIndexDynamic);
    renderer->lightmapST = GetRendererLightmapScaleOffset(0);
    renderer->dynamicLightmapST = GetRendererLightmapScaleOffset(1);
    TreeRenderer* trees = ZORVA_NEW(TreeRenderer, kMemTerrain)(data->GetTreeDatabase(), GetPosition());
    DetailRenderer* details = ZORVA_NEW(DetailRenderer, kMemTerrain)(PPtr<TerrainData>(data), GetPosition());
    details->lightmapIndices[0] = m_LightmapIndex;
    details->lightmapIndices[1] = m_LightmapIndexDynamic;
    details->lightmapScaleOffsets[0] = GetRendererLightmapScaleOffset(0);
    details->lightmapScaleOffsets[1] = GetRendererLightmapScaleOffset(1);
    m_RendererSets.push_back(RendererSet{camera, renderer, frame, trees, details});
    return &m_RendererSets.back();
}

void Terrain::DestroyRenderers()
{
    for (RendererSet& set : m_RendererSets)
    {
        ZORVA_DELETE(set.terrain, kMemTerrain);
        ZORVA_DELETE(set.trees, kMemTerrain);
        ZORVA_DELETE(set.details, kMemTerrain);
    }
    m_RendererSets.clear();
    m_RendererSets.shrink_to_fit();
    m_PendingChanges = 0;
}

void Terrain::HandleTerrainChanged(uint32_t flags)
{
    if ((flags & kTerrainChangedFlushEverythingImmediately) != 0)
    {
        DestroyRenderers();
        return;
    }
    if ((flags & kTerrainChangedHeightmapResolution) != 0)
        for (RendererSet& set : m_RendererSets)
            set.terrain->RebuildTree();
    else if ((flags & kTerrainChangedRemoveDirtyDetailsImmediately) != 0)
        for (RendererSet& set : m_RendererSets)
            set.details->RemoveDirtyDetails();
    m_PendingChanges |= flags;
}

void Terrain::CollectNeighbourhood(Terrain* out[9]) const
{
    Terrain* left = GetLeftNeighbor();
    Terrain* top = GetTopNeighbor();
    Terrain* right = GetRightNeighbor();
    Terrain* bottom = GetBottomNeighbor();
    // A diagonal is reached through either of its two sides.
    auto diagonal = [](Terrain* first, Terrain* (Terrain::*firstSide)() const, Terrain* second,
                       Terrain* (Terrain::*secondSide)() const) -> Terrain* {
        Terrain* found = first != nullptr ? (first->*firstSide)() : nullptr;
        if (found == nullptr && second != nullptr)
            found = (second->*secondSide)();
        return found;
    };
    out[0] = const_cast<Terrain*>(this);
    out[1] = left;
    out[2] = top;
    out[3] = right;
    out[4] = bottom;
    out[5] = diagonal(top, &Terrain::GetLeftNeighbor, left, &Terrain::GetTopNeighbor);
    out[6] = diagonal(top, &Terrain::GetRightNeighbor, right, &Terrain::GetTopNeighbor);
    out[7] = diagonal(bottom, &Terrain::GetLeftNeighbor, left, &Terrain::GetBottomNeighbor);
    out[8] = diagonal(bottom, &Terrain::GetRightNeighbor, right, &Terrain::GetBottomNeighbor);
}

void Terrain::MarkNeighbourhoodNormalMapsDirty()
{
    Terrain* neighbourhood[9];
    CollectNeighbourhood(neighbourhood);
    for (Terrain* terrain : neighbourhood)
        if (terrain != nullptr && terrain->m_MaterialSet != nullptr)
            terrain->m_MaterialSet->MarkNormalMapDirty();
}
