/*
 * Collects, for each terrain tree prototype, the asset pointers and per-renderer data that
 * instance renderers are made from, and later finds which of those assets have been swapped. The
 * build walks a LOD group level by level and folds its renderers into records; the refresh goes
 * back to the live renderers through their stored IDs and reports differences as change bits. The
 * refresh leaves level bits, flags and relative matrices as built, so a change to the group's
 * renderer list needs a new build.
 */
#include "Modules/Terrain/Public/TreePrototypeCache.h"

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The matrix from the renderer's space to the root's, going through world space. Without a root,
// the renderer's world position and rotation are used with its local scale; a renderer with no
// transform gets the identity.
Matrix4x4f RelativeMatrix(Transform* root, Renderer& renderer)
{
    Transform* own = renderer.GetGameObject().QueryComponent<Transform>();
    if (own == nullptr)
        return Matrix4x4f::identity;
    if (root != nullptr)
    {
        Matrix4x4f relative = root->GetWorldToLocalMatrix();
        MultiplyMatrices4x4InPlace(relative, own->GetLocalToWorldMatrix());
        return relative;
    }
    Matrix4x4f trs;
    trs.SetTRS(own->GetPosition(), own->GetRotation(), own->GetLocalScale());
    return trs;
}

// The asset a LOD renderer draws: its billboard asset or its mesh filter's mesh.
Object* CurrentAsset(Renderer& renderer)
{
    if (renderer.Is<BillboardRenderer>())
        return static_cast<BillboardRenderer&>(renderer).GetBillboard();
    MeshFilter* filter = renderer.GetGameObject().QueryComponent<MeshFilter>();
    return filter != nullptr ? filter->GetSharedMesh() : nullptr;
}

SpeedTreeWindAsset* CurrentWind(Renderer& renderer)
{
    Tree* tree = renderer.GetGameObject().QueryComponent<Tree>();
    return tree != nullptr ? tree->GetWindAsset() : nullptr;
}

void BuildLODRecords(TreePrototypeCacheRecord& record, LODGroup& group, Transform* root)
{
    const int levels = group.GetLODCount();
    // The level mask is the low eight bits of the flags, so a ninth level would spill into
    // kDynamicOccludee.
    for (int level = 0; level < levels && level < 8; ++level)
    {
        for (const LODRenderer& entry : group.GetLOD(level).renderers)
        {
            const InstanceID id = entry.renderer.GetInstanceID();
            TreeLODRendererRecord* found = nullptr;
            for (TreeLODRendererRecord& existing : record.lodRenderers)
                if (existing.renderer == id)
                    found = &existing;
            Renderer* renderer = entry.renderer;
            // A renderer listed again only adds its level's bit: listed in levels 0 and 2 it ends
            // with mask 1 | 4 = 5. Its other flags stay as the first listing set them. An entry
            // whose renderer no longer resolves is skipped.
            if (found != nullptr || renderer == nullptr)
            {
                if (found != nullptr)
                    found->flags |= uint16_t(1u << level);
                continue;
            }
            TreeLODRendererRecord lod;
            lod.renderer = id;
            lod.flags = uint16_t(1u << level);
            if (renderer->GetDynamicOccludee())
                lod.flags |= TreeLODRendererRecord::kDynamicOccludee;
            if (renderer->Is<BillboardRenderer>())
                lod.flags |= TreeLODRendererRecord::kBillboard;
            else if (level == levels - 1 && group.GetLastLODIsBillboard())
                lod.flags |= TreeLODRendererRecord::kLastLODBillboardMesh;
            lod.resolved = CurrentAsset(*renderer);
            lod.asset = lod.resolved != nullptr ? lod.resolved->GetInstanceID() : kInstanceIDNone;
            lod.relative = RelativeMatrix(root, *renderer);
            if (lod.IsBillboardLike())
                record.hasBillboardLevels = true;
            else
                record.hasMeshLevels = true;
            // The first wind asset met in record order serves the whole prototype; the refresh
            // searches in the same order, so that an unchanged group gives the same answer.
            if (record.windAsset == kInstanceIDNone)
                if (SpeedTreeWindAsset* wind = CurrentWind(*renderer))
                {
                    record.windAsset = wind->GetInstanceID();
                    record.windAssetObject = wind;
                }
            record.lodRenderers.push_back(lod);
        }
    }
}
} // namespace

void BuildTreePrototypeCache(const dynamic_array<TreePrototypeRenderData>& renderData,
                             dynamic_array<TreePrototypeCacheRecord>& cache)
{
    cache.clear();
    // Sized before the loop, so each prototype has a default record at its own index, even when
    // its kind or LOD group gives nothing to store.
    cache.resize_initialized(renderData.size(), TreePrototypeCacheRecord());
    for (size_t i = 0; i < renderData.size(); ++i)
    {
        const TreePrototypeRenderData& data = renderData[i];
        TreePrototypeCacheRecord& record = cache[i];
        if (data.kind == kTreePrototypeMesh)
        {
            record.legacyMesh = data.mesh;
            record.legacyMeshObject = PPtr<Mesh>::FromInstanceID(data.mesh);
        }
        else if (data.kind == kTreePrototypeLODGroup)
        {
            record.isLODGroup = true;
            LODGroup* group = PPtr<LODGroup>::FromInstanceID(data.lodGroup);
            GameObject* prefab = PPtr<GameObject>::FromInstanceID(data.prefab);
            if (group != nullptr)
                BuildLODRecords(record, *group, prefab ? prefab->QueryComponent<Transform>() : nullptr);
        }
    }
}

uint8_t RefreshTreePrototypeCacheRecord(TreePrototypeCacheRecord& record)
{
    if (!record.isLODGroup)
        return 0;
    uint8_t changes = 0;
    SpeedTreeWindAsset* wind = nullptr;
    for (TreeLODRendererRecord& lod : record.lodRenderers)
    {
        Renderer* renderer = PPtr<Renderer>::FromInstanceID(lod.renderer);
        if (renderer == nullptr)
            continue;
        Object* asset = CurrentAsset(*renderer);
        const InstanceID id = asset != nullptr ? asset->GetInstanceID() : kInstanceIDNone;
        // The pointer is compared as well as the ID, because an object loaded again under the same
        // ID would otherwise leave a stale pointer in the record.
        if (id != lod.asset || asset != lod.resolved)
        {
            lod.asset = id;
            lod.resolved = asset;
            changes |= kTreeCacheLODAssetsChanged;
        }
        if (wind == nullptr)
            wind = CurrentWind(*renderer);
    }
    // When no remaining renderer has wind this is kInstanceIDNone, so removing wind is reported as
    // a change too.
    const InstanceID windID = wind != nullptr ? wind->GetInstanceID() : kInstanceIDNone;
    if (windID != record.windAsset || wind != record.windAssetObject)
    {
        record.windAsset = windID;
        record.windAssetObject = wind;
        changes |= kTreeCacheWindChanged;
    }
    return changes;
}
