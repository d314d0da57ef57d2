#pragma once
// CPU deformation of a skinned renderer's vertex stream 0 (position, then normal and tangent when present):
// blend shapes first, then one, two, four or a variable number of bone influences per vertex. One counted
// SkinMeshJob record carries a renderer's work to a geometry job that writes straight into its vertex buffer;
// MatrixArrayJobOutput carries skin matrices to the device for GPU skinning.

#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxSharedObjects.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class Mesh;
class Object;
struct TransformHierarchy;
class SharedMeshData;
class SkinnedMeshRenderer;
struct BlendShapeData;

// The bone weights of a bonesPerVertex class (1: int32 index, 2: BoneWeights2, 4: BoneWeights4, 255: the
// variable-weights words) with their size in bytes; null when the mesh has none of that class. Classes 1, 2
// and 4 point into the vertex data when its blend channels already have that layout, else into the mesh's
// caches. Main thread (the caches are filled on first use).
const void* GetBoneWeights(Mesh& mesh, int bonesPerVertex, uint32_t& byteSize);

// Deletes a device buffer and returns its compute-buffer identifier (when it has one) to the real device.
void DeleteSkinningBuffer(GfxBuffer*& buffer);

// Whether variable weights are well formed for the vertex count: vertexCount + 1 ascending run starts
// inside the array, the first after the run table.
bool AreVariableBoneWeightsValid(const uint32_t* words, size_t wordCount, uint32_t vertexCount);

// One renderer's skinning. Created with room for its matrices and blend-shape weights behind it, on a cache
// line; counted, released by whoever drops the last reference.
struct alignas(64) SkinMeshJob
{
    // Filled by the device when the record runs as a geometry job.
    GeometryJobData header;
    const uint8_t* source;
    uint8_t* destination;
    int32_t stride;
    const void* boneWeights;
    int32_t bonesPerVertex;
    int32_t boneCount;
    int32_t vertexCount;
    uint8_t hasNormals;
    uint8_t hasTangents;
    Matrix4x4f* cachedPose;
    float* blendShapeWeights;
    int32_t blendShapeWeightCount;
    const BlendShapeData* blendShapes;
    float weightRangeMin;
    float weightRangeMax;
    JobFence skinMatricesFence;
    uint8_t releaseAfterJob;
    SharedMeshData* sharedMeshData;
    std::atomic<int32_t> refCount;

    static SkinMeshJob* Create(int boneCount, int blendShapeCount);
    static void Release(SkinMeshJob* job);
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
};

// Skin matrices for the device: the pose data it uploads, 64-byte aligned behind the record. The holder
// that drops the last reference completes the fence of the job writing them.
class MatrixArrayJobOutput : public SkinPoseData
{
public:
    static MatrixArrayJobOutput* Create(uint32_t count, MemLabelId label);
    ~MatrixArrayJobOutput() override;
    Matrix4x4f* GetMatrices() { return const_cast<Matrix4x4f*>(matrices); }

private:
    explicit MatrixArrayJobOutput(MemLabelId label) : SkinPoseData(label) {}
};

// What the animation module's skin-matrix job reads and writes: count matrices from the Animator's skeleton
// pose, in world space, or relative to the root with the bind poses of the referenced mesh data. Made under
// label 3; the job frees it when asked (Free), else its maker does.
struct AnimatorSkinningJobData
{
    Object* animator;
    // One 16-bit skeleton index per mesh bone.
    const uint16_t* skeletonIndices;
    int32_t rootIndex;
    int32_t count;
    // Counted; null when no bind poses are applied.
    SharedMeshData* sharedMeshData;
    uint8_t worldSpace;
    TransformHierarchy* animatorHierarchy;
    uint32_t animatorIndex;
    uint8_t freeWhenDone;
    // 16-byte aligned.
    Matrix4x4f* output;

    static AnimatorSkinningJobData* Create();
    static void Free(AnimatorSkinningJobData* data);
};

// One blend-shape frame to apply: the shape (frame) index and its weight.
struct ActiveBlendShapeFrame
{
    int32_t shape;
    float weight;
};

// The frames the channel weights select, channel by channel; weights are in the channels' full-weight units.
void BuildActiveBlendShapeFrames(const float* weights, int weightCount, const BlendShapeData& data, float rangeMin,
                                 float rangeMax, dynamic_array<ActiveBlendShapeFrame>& out);

// Adds the active frames' deltas to a stream-0 copy of vertexCount vertices.
void ApplyBlendShapes(const SkinMeshJob& job, uint8_t* vertices);

// Blend shapes for four sampled vertices; positions and normals are rows of four x, then y, then z.
void ApplyBlendShapesToFourVertices(const SkinMeshJob& job, const int32_t vertexIndices[4], float positions[12],
                                    float normals[12]);

// Deforms job.source into job.destination (waits for the skin matrices first).
void DeformSkinnedMesh(SkinMeshJob& job);
// The geometry-job entry: the mapped buffer becomes the destination.
void SkinMeshJobFunc(void* job);

// One geometry job per renderer, each writing its renderer's output buffer; the records are handed over.
void ScheduleCPUSkinningGeometryJobs(SkinMeshJob* const* jobs, SkinnedMeshRenderer* const* renderers, int count);

namespace meshskinning
{
// The scalar routine for any class and stride, positions and (when present) normals and tangents; bytes of a
// vertex past its channels are copied.
void SkinVerticesScalar(const SkinMeshJob& job, const uint8_t* source, uint8_t* destination);
// The vector routine for packed 12-, 24- and 40-byte strides of classes 1, 2 and 4; false when the job's
// stream or class needs the scalar routine.
bool SkinVerticesVector(const SkinMeshJob& job, const uint8_t* source, uint8_t* destination);
} // namespace meshskinning
