/*
 * Walks a transform hierarchy once, hashing each path, and turns the entries into one of two
 * records: a per-node table of transforms with a default pose, or a list of direct children that
 * follow a skeleton node. Both binders share the walk and differ in the lookup they ask of it.
 * Each stored transform carries a destroy event whose user data is the record itself, so the
 * record has to stay at its address until its destroy function has removed those events. That
 * function needs the allocator the record was built with.
 */
#include "Modules/Animation/SkeletonTransformBindings.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

namespace
{
namespace skeletonbindings
{
// Marks a node that needs a transform while the slots are filled.
Transform* const kNeedsTransform = reinterpret_cast<Transform*>(~uintptr_t(0));

int32_t NameTableIndex(const kestrane::AvatarConstant& avatar, uint32_t hash)
{
    // The lowest index wins among duplicates: for the IDs 5, 9, 9 the hash 9 gives 1, and the hash
    // 7 gives -1.
    for (uint32_t i = 0; i < avatar.m_SkeletonNameIDCount; ++i)
        if (avatar.m_SkeletonNameIDArray[i] == hash)
            return int32_t(i);
    return -1;
}

void OnTransformEvent(void* userData, Object* sender, int eventKind)
{
    if (eventKind != kObjectWillDestroyEvent)
        return;
    SkeletonTransformBindings& bindings = *static_cast<SkeletonTransformBindings*>(userData);
    // Both arrays are scanned to the end, since a transform may fill more than one slot. Counts
    // and node indices stay as they are, so readers of either array have to expect null
    // transforms.
    for (uint64_t i = 0; i < bindings.nodeCount; ++i)
        if (bindings.transforms[i] == sender)
            bindings.transforms[i] = nullptr;
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
        if (bindings.exposed[i].transform == sender)
            bindings.exposed[i].transform = nullptr;
}

void Protect(Transform* transform, SkeletonTransformBindings& bindings)
{
    // The check keeps a transform met twice from registering the callback twice for the same
    // record.
    if (transform != nullptr && !Object::HasEvent(transform, &OnTransformEvent, &bindings))
        Object::AddEvent(transform, &OnTransformEvent, &bindings);
}

void Unprotect(Transform* transform, SkeletonTransformBindings& bindings)
{
    if (transform != nullptr)
        Object::RemoveEvent(transform, &OnTransformEvent, &bindings);
}
} // namespace skeletonbindings
} // namespace

void CollectTransformPaths(Transform& transform, const uint32_t* crc, dynamic_array<TransformPathEntry>& entries,
                           const kestrane::AvatarConstant& avatar, TransformPathLookup lookup)
{
    // The entry takes the inverted register, while the children continue from the register itself,
    // so no path is hashed from its start again. For root, "Hips" and its child "Spine" the hashed
    // paths are "", "Hips" and "Hips/Spine".
    const uint32_t hash = ~*crc;
    TransformPathEntry entry;
    entry.pathHash = hash;
    entry.transform = &transform;
    if (lookup == kLookupSkeletonNode)
        entry.nodeIndex = avatar.m_AvatarSkeleton.IsNull() ? -1 : kestrane::FindSkeletonNode(avatar.m_AvatarSkeleton.Get(), hash);
    else
        entry.nodeIndex = skeletonbindings::NameTableIndex(avatar, hash);
    entries.push_back(entry);
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        Transform& child = *transform.GetChild(c);
        uint32_t register_ = *crc;
        // A register with all bits set means that nothing has been hashed yet, so the root's
        // direct children get no leading slash.
        if (register_ != ~uint32_t(0))
            register_ = Crc32Append(register_, "/", 1);
        const char* name = child.GetName();
        register_ = Crc32Append(register_, name, std::strlen(name));
        CollectTransformPaths(child, &register_, entries, avatar, lookup);
    }
}

SkeletonTransformBindings* BindSkeletonTransforms(Transform& root, const kestrane::AvatarConstant& avatar,
                                                  RuntimeBaseAllocator& allocator)
{
    using namespace skeletonbindings;
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    const uint32_t start = Crc32Begin();
    CollectTransformPaths(root, &start, entries, avatar, kLookupSkeletonNode);

    SkeletonTransformBindings* bindings = kestrane::CreateRecord<SkeletonTransformBindings>(allocator, 8);
    // Null is returned only here. An empty skeleton or a failed transform array still gives a
    // record, with a node count of zero.
    if (bindings == nullptr)
        return nullptr;
    bindings->ownerInstanceID = root.GetGameObjectPtr() != nullptr ? root.GetGameObject().GetInstanceID() : 0;
    const kestrane::Skeleton* skeleton = avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
    if (skeleton == nullptr || skeleton->m_Count == 0)
        return bindings;
    const uint32_t n = skeleton->m_Count;
    bindings->transforms = kestrane::AllocateArray<Transform*>(allocator, n, 8);
    bindings->defaultPose = kestrane::CreateSkeletonPose(n, allocator);
    if (bindings->transforms == nullptr)
        return bindings;
    // Set only once the array exists, because the loops over nodeCount index the array without
    // testing it.
    bindings->nodeCount = n;
    for (uint32_t i = 0; i < n; ++i)
        bindings->transforms[i] = nullptr;

    if (avatar.m_HumanSkeletonIndexCount > 0)
    {
        // Climbs from the first human node to the skeleton root, so the ancestors get transforms
        // even when no human bone maps to them. With parents -1, 0, 1 and first human node 2, it
        // marks 2, 1 and 0, then stops at -1.
        for (int32_t node = avatar.m_HumanSkeletonIndexArray[0]; node >= 0 && uint32_t(node) < n;
             node = skeleton->m_Node[node].m_ParentId)
            bindings->transforms[node] = kNeedsTransform;
        for (uint32_t i = 0; i < avatar.m_HumanSkeletonIndexCount; ++i)
        {
            const int32_t node = avatar.m_HumanSkeletonIndexArray[i];
            // Entries that are negative or beyond the skeleton mark nothing.
            if (node >= 0 && uint32_t(node) < n)
                bindings->transforms[node] = kNeedsTransform;
        }
    }
    // The first match replaces the marker, so a later transform with the same path no longer fits
    // and the first in pre-order wins. Nodes that were not marked stay null.
    for (const TransformPathEntry& entry : entries)
        if (entry.nodeIndex >= 0 && bindings->transforms[entry.nodeIndex] == kNeedsTransform)
            bindings->transforms[entry.nodeIndex] = entry.transform;
    // Markers left over belong to nodes without a transform. They have to go before the pose is
    // read and events are added, as both steps test for null only and would use the marker as an
    // object.
    for (uint32_t i = 0; i < n; ++i)
        if (bindings->transforms[i] == kNeedsTransform)
            bindings->transforms[i] = nullptr;
    if (bindings->defaultPose != nullptr)
        ReadDefaultPoseFromTransforms(*bindings, *bindings->defaultPose);
    for (uint32_t i = 0; i < n; ++i)
        Protect(bindings->transforms[i], *bindings);
    return bindings;
}

SkeletonTransformBindings* BindExposedTransforms(Transform& root, const kestrane::AvatarConstant& avatar,
                                                 RuntimeBaseAllocator& allocator)
{
    using namespace skeletonbindings;
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    const uint32_t start = Crc32Begin();
    CollectTransformPaths(root, &start, entries, avatar, kLookupNameTable);
    const kestrane::Skeleton* skeleton = avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();

    dynamic_array<ExposedTransform> kept(kMemTempAlloc);
    for (const TransformPathEntry& entry : entries)
    {
        // The walk covers the whole hierarchy, but deeper transforms and the root itself are
        // dropped here.
        if (entry.transform->GetParent() != &root)
            continue;
        // The followed node starts as the child's own name entry, and the root bone of a skinned
        // mesh overrides it when the skeleton has that bone. A child with name entry 4 whose root
        // bone is node 2 keeps nameNode 4 and follows 2.
        ExposedTransform exposed{entry.transform, entry.nodeIndex, entry.nodeIndex};
        if (entry.transform->GetGameObjectPtr() != nullptr && skeleton != nullptr)
            if (SkinnedMeshRenderer* skin = entry.transform->GetGameObject().QueryComponent<SkinnedMeshRenderer>())
                if (Mesh* mesh = skin->GetMesh(); mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
                    if (const int32_t node = kestrane::FindSkeletonNode(skeleton, mesh->GetRootBoneNameHash()); node >= 0)
                        exposed.followedNode = node;
        // A child without a name entry is still kept if its mesh supplied a node.
        if (exposed.followedNode != -1)
            kept.push_back(exposed);
    }

    SkeletonTransformBindings* bindings = kestrane::CreateRecord<SkeletonTransformBindings>(allocator, 8);
    if (bindings == nullptr)
        return nullptr;
    bindings->exposed = kestrane::AllocateArray<ExposedTransform>(allocator, uint32_t(kept.size()), 8);
    if (bindings->exposed == nullptr)
        return bindings;
    bindings->exposedCount = kept.size();
    for (size_t i = 0; i < kept.size(); ++i)
    {
        bindings->exposed[i] = kept[i];
        Protect(kept[i].transform, *bindings);
    }
    return bindings;
}

void ReadDefaultPoseFromTransforms(const SkeletonTransformBindings& bindings, kestrane::SkeletonPose& pose)
{
    // The smaller count bounds the loop. Null slots leave the pose's present values, and scale is
    // not read at all.
    for (uint64_t i = 0; i < bindings.nodeCount && i < pose.m_Count; ++i)
    {
        Transform* transform = bindings.transforms[i];
        if (transform == nullptr)
            continue;
        const Vector3f t = transform->GetLocalPosition();
        const Quaternionf q = transform->GetLocalRotation();
        pose.m_X[i].t = kestrane::float3(t.x, t.y, t.z);
        pose.m_X[i].q = kestrane::float4(q.x, q.y, q.z, q.w);
    }
}

void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, RuntimeBaseAllocator& allocator)
{
    using namespace skeletonbindings;
    if (bindings == nullptr)
        return;
    // Events are removed while the slots can still tell which transforms carry them, and before
    // the record they point to is freed.
    for (uint64_t i = 0; i < bindings->nodeCount; ++i)
        Unprotect(bindings->transforms[i], *bindings);
    for (uint64_t i = 0; i < bindings->exposedCount; ++i)
        Unprotect(bindings->exposed[i].transform, *bindings);
    if (bindings->transforms != nullptr)
        allocator.Deallocate(bindings->transforms);
    if (bindings->exposed != nullptr)
        allocator.Deallocate(bindings->exposed);
    kestrane::DestroySkeletonPose(bindings->defaultPose, allocator);
    allocator.Deallocate(bindings);
}
