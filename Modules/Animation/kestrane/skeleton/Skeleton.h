#pragma once
// Skeletons and poses. A skeleton lists its nodes with their parents (every parent before its children, node 0
// the root) and the identifier by which other skeletons and bindings find each node; a humanoid joint also
// has axes. A pose holds one transform per node, in local space (relative to the parent) or in global space
// (relative to the skeleton's root). The operations here create, copy and look up, and convert poses between
// the two spaces for the whole skeleton or for one chain of nodes; they allocate nothing but what they create.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Modules/Animation/kestrane/math/xform.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

namespace kestrane
{
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;

    static const char* GetTypeString() { return "Node"; }
    static constexpr size_t kStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ParentId, "m_ParentId");
        transfer.Transfer(m_AxesId, "m_AxesId");
    }
};

// A minimum above the maximum marks an axis without limits.
struct alignas(16) Limit
{
    float3 m_Min = float3(1.0f, 1.0f, 1.0f, 1.0f);
    float3 m_Max = float3(-1.0f, -1.0f, -1.0f, -1.0f);

    static const char* GetTypeString() { return "Limit"; }
    static constexpr size_t kStoredSize = 24;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// The frame and limits of a humanoid joint.
struct alignas(16) Axes
{
    float4 m_PreQ = float4(0.0f, 0.0f, 0.0f, 1.0f);
    float4 m_PostQ = float4(0.0f, 0.0f, 0.0f, 1.0f);
    float3 m_Sgn = float3(1.0f, 1.0f, 1.0f, 1.0f);
    Limit m_Limit;
    float m_Length = 1.0f;
    uint32_t m_Type = 3;

    static const char* GetTypeString() { return "Axes"; }
    static constexpr size_t kStoredSize = 76;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};

// m_Node and m_ID share the node count.
struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// An affine matrix as four columns: the rotation's axes each times its scale, then the translation.
struct alignas(16) float4x4
{
    float4 m_Col[4];
};

struct SkeletonMatrixPose
{
    uint32_t m_Count = 0;
    OffsetPtr<float4x4> m_X;
};

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    static constexpr size_t kStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Every node (-1, -1), every identifier 0, every axes at its defaults; counts of 0 leave the arrays null.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator);
void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator);
// Into a destination whose arrays already have room.
void CopySkeleton(const Skeleton* source, Skeleton* destination);

// count identity transforms.
SkeletonPose* CreateSkeletonPose(uint32_t count, RuntimeBaseAllocator& allocator);
// As many as the skeleton (or pose) has nodes.
template <class Counted> SkeletonPose* CreateSkeletonPose(const Counted* source, RuntimeBaseAllocator& allocator)
{
    return CreateSkeletonPose(source != nullptr ? source->m_Count : 0, allocator);
}
void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator);
SkeletonMatrixPose* CreateSkeletonMatrixPose(uint32_t count, RuntimeBaseAllocator& allocator);
template <class Counted>
SkeletonMatrixPose* CreateSkeletonMatrixPose(const Counted* source, RuntimeBaseAllocator& allocator)
{
    return CreateSkeletonMatrixPose(source != nullptr ? source->m_Count : 0, allocator);
}
void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator);
// The elements are a byte copy of the source's.
SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, RuntimeBaseAllocator& allocator);

// The first min(source count, destination count) entries.
void CopyPose(const SkeletonPose* source, SkeletonPose* destination);
// For i below count with map[i] != -1: destination[map[i]] = source[i].
void CopyPoseByIndexMap(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* map);
// Each source node's entry goes to the first destination node with its identifier.
void CopyPoseByNodeID(const Skeleton* sourceSkeleton, const SkeletonPose* sourcePose,
                      const Skeleton* destinationSkeleton, SkeletonPose* destination);
void PoseToMatrices(const SkeletonPose* pose, SkeletonMatrixPose* matrices);

// The first node with the identifier, or -1.
int32_t FindSkeletonNode(const Skeleton* skeleton, uint32_t id);
// output[i] = the first to-node with from-node i's identifier, or -1.
void BuildSkeletonIndexMap(int32_t* output, const Skeleton* from, const Skeleton* to);
// output[map[i]] = i, a later i winning; -1 where nothing maps.
void BuildSkeletonReverseIndexMap(int32_t* output, const int32_t* map, const Skeleton* from, const Skeleton* to);

// Whole-skeleton conversions. Local to global may run in place; global to local must not.
void LocalToGlobalPose(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
void LocalToGlobalMatrices(const Skeleton* skeleton, const SkeletonMatrixPose* local, SkeletonMatrixPose* global);
void GlobalToLocalPose(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);

// The nodes from node up to the stop node (or the root) recomputed; the stop node's parent must already hold
// its global value.
void LocalToGlobalChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node,
                        int32_t stop);
// Node first, then its ancestors up to and including the stop node (or the root).
void GlobalToLocalChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node,
                        int32_t stop);
void LocalToGlobalRotationChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node,
                                int32_t stop);
void GlobalToLocalRotationChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node,
                                int32_t stop);
// One node's global rotation from a local pose, mirrored by the ancestors' negative scales; not normalised.
float4 GlobalRotationOfNode(const Skeleton* skeleton, const SkeletonPose* local, int32_t node);
} // namespace kestrane
