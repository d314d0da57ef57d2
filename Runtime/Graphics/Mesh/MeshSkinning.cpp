/*
 * Deforms vertex stream 0 on the CPU, and builds the weight and blend-shape buffers that the
 * device uses. A SkinMeshJob is allocated with its matrices and shape weights behind it, filled by
 * its maker, and run by SkinMeshJobFunc, which hands it to DeformSkinnedMesh. That function waits
 * for the skin matrices, adds blend-shape deltas to a temporary copy, then moves the vertices by
 * their bones, trying the vector routine before the scalar one. Bone weights come from
 * GetBoneWeights in the layout that both routines index by vertex number. Records and matrix
 * outputs own their trailing storage, so their fences are completed before the memory is freed.
 */
#include "Runtime/Graphics/Mesh/MeshSkinning.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Simd/VertexRoutines.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// RunVector casts the untyped boneWeights pointer to the vector records, while the scalar path
// reads the same bytes as BoneWeights2 or BoneWeights4. The asserts compare sizes only, so a
// change to the field order of either type has to be mirrored in the other by hand.
static_assert(sizeof(BoneWeights2) == sizeof(SkinInfluence2), "two-bone weights are the vector routine's records");
static_assert(sizeof(BoneWeights4) == sizeof(SkinInfluence4), "four-bone weights are the vector routine's records");

namespace
{
// A 16-bit influence weight as a fraction: 0xFFFF is about 1.
constexpr float kInfluenceWeightScale = 65537.0f / 4294967296.0f;
// Above this the last frame of a segment gets no share of the segment's lower frame.
constexpr float kFrameWeightUpper = 0.99999899f;
// At or below this, the upper frame's share, or the magnitude of a lone frame's weight, counts as
// zero and the frame is not listed, which saves a pass over its deltas.
constexpr float kFrameWeightLower = 1e-6f;

size_t AlignUp64(size_t size)
{
    // Rounds up to the next multiple of 64: 1 gives 64, 64 stays 64, 65 gives 128.
    return (size + 63) & ~size_t(63);
}

// Whether the blend channels already hold the class's records, so the vertex data is used in place.
const void* InPlaceBoneWeights(const Mesh& mesh, int bonesPerVertex)
{
    const VertexData& data = mesh.GetVertexData();
    if (data.GetData() == nullptr)
        return nullptr;
    const ChannelInfo& indices = data.GetChannel(kVertexChannelBlendIndices);
    const VertexStream& stream = data.GetStream(indices.stream);
    if (bonesPerVertex == 1)
    {
        // The one-bone reader walks a plain int32 array, so the indices must be alone in their
        // stream with a stride of 4. Any other channel in the stream would put foreign bytes
        // between them.
        const bool alone = stream.channelMask == (1u << kVertexChannelBlendIndices) && stream.stride == 4;
        return alone && indices.format == kVertexFormatUInt32 && indices.GetDimension() == 1 && indices.offset == 0
                   ? data.GetData() + stream.offset
                   : nullptr;
    }
    const ChannelInfo& weights = data.GetChannel(kVertexChannelBlendWeights);
    const uint32_t dimension = uint32_t(bonesPerVertex);
    // A record is the weights followed by the indices, 8 bytes per influence: a stride of 16 with
    // indices at offset 8 for two bones, 32 with indices at 16 for four. Both channels must share
    // a stream that holds nothing else, or the records would not be contiguous.
    const bool pair = stream.channelMask == kVertexChannelMaskSkin && weights.stream == indices.stream &&
                      stream.stride == dimension * 8;
    const bool layout = weights.offset == 0 && weights.format == kVertexFormatFloat32 &&
                        weights.GetDimension() == dimension && indices.format == kVertexFormatUInt32 &&
                        indices.GetDimension() == dimension && indices.offset == dimension * 4;
    return pair && layout ? data.GetData() + stream.offset : nullptr;
}

void TransformPoint(const Matrix4x4f& m, const float* in, float* out)
{
    // Only the top three rows are used and there is no divide by w. Since out is written while in
    // is still being read, the two must not overlap.
    for (int row = 0; row < 3; ++row)
        out[row] = m.Get(row, 0) * in[0] + m.Get(row, 1) * in[1] + m.Get(row, 2) * in[2] + m.Get(row, 3);
}

void TransformDirection(const Matrix4x4f& m, const float* in, float* out)
{
    // Leaves out the translation column, and the result is not brought back to unit length.
    for (int row = 0; row < 3; ++row)
        out[row] = m.Get(row, 0) * in[0] + m.Get(row, 1) * in[1] + m.Get(row, 2) * in[2];
}

void ZeroMatrix(Matrix4x4f& m)
{
    std::memset(m.m_Data, 0, sizeof(m.m_Data));
}

void AddWeighted(Matrix4x4f& sum, const Matrix4x4f& m, float weight)
{
    // Sums all 16 elements, so the target has to be zeroed before the first influence is added.
    for (int i = 0; i < 16; ++i)
        sum.m_Data[i] += m.m_Data[i] * weight;
}

// The blend of a fixed number of influences a vertex.
template <class Record, int kBones> struct BlendFixed
{
    const Matrix4x4f* poses;
    const void* records;
    void operator()(int v, Matrix4x4f& m) const
    {
        // The weights are used as stored, without normalising. If they sum to 0.5, the blended
        // matrix is half size and the vertex is drawn halfway to the origin.
        const Record& record = static_cast<const Record*>(records)[v];
        ZeroMatrix(m);
        for (int k = 0; k < kBones; ++k)
            AddWeighted(m, poses[record.boneIndex[k]], record.weight[k]);
    }
};

// Every vertex of the stream moved by its blended matrix; bytes past position, normal and tangent are copied.
template <class BlendMatrix>
void SkinEachVertex(const SkinMeshJob& job, const uint8_t* source, uint8_t* destination, BlendMatrix&& blend)
{
    const size_t stride = size_t(job.stride);
    const bool normals = job.hasNormals != 0;
    const bool tangents = job.hasTangents != 0;
    // Without normals the tangent follows the position.
    const int tangentWord = normals ? 6 : 3;
    for (int v = 0; v < job.vertexCount; ++v)
    {
        const uint8_t* in = source + size_t(v) * stride;
        uint8_t* out = destination + size_t(v) * stride;
        // Copying the whole vertex first keeps what the later, shorter write does not cover, such
        // as the fourth tangent float. The source and destination ranges must not overlap.
        std::memcpy(out, in, stride);
        float vertex[10];
        // Strides are not always 40 bytes, so the read stops at the vertex's end. With a stride of
        // 12 just the first three floats are filled, and only those are used afterwards.
        std::memcpy(vertex, in, std::min<size_t>(stride, sizeof(vertex)));
        Matrix4x4f m;
        blend(v, m);
        float result[10];
        std::memcpy(result, vertex, sizeof(result));
        TransformPoint(m, vertex, result);
        if (normals)
            TransformDirection(m, vertex + 3, result + 3);
        if (tangents)
            TransformDirection(m, vertex + tangentWord, result + tangentWord);
        // Counts the floats to write back: 3 for a position, 6 with a normal or with a tangent
        // alone, 9 with both. The stride must have room for them.
        const size_t words = size_t(tangents ? tangentWord + 3 : (normals ? 6 : 3));
        std::memcpy(out, result, words * sizeof(float));
    }
}

template <int kBones, VertexChannels kChannels>
void RunVector(const SkinMeshJob& job, const uint8_t* source, uint8_t* destination)
{
    using Influence = typename SkinInfluenceOf<kBones>::Type;
    const float* begin = reinterpret_cast<const float*>(source);
    // The vector routine takes an end pointer instead of a count, and it is computed in bytes: 100
    // vertices of stride 24 end 2400 bytes after the start.
    const float* end = reinterpret_cast<const float*>(source + size_t(job.vertexCount) * size_t(job.stride));
    SkinVertices<kBones, kChannels>(job.cachedPose, begin, end, static_cast<const Influence*>(job.boneWeights),
                                    reinterpret_cast<float*>(destination));
}

template <int kBones> bool RunVectorForChannels(const SkinMeshJob& job, const uint8_t* source, uint8_t* destination)
{
    // The strides must match exactly: 12 is three floats, 24 is six, and 40 is ten, the tangent
    // having four. Tangents without normals, or extra bytes in the vertex, return false before
    // anything is written, so the caller can still run the scalar routine.
    if (!job.hasNormals && !job.hasTangents && job.stride == 12)
        RunVector<kBones, VertexChannels::kXYZ>(job, source, destination);
    else if (job.hasNormals && !job.hasTangents && job.stride == 24)
        RunVector<kBones, VertexChannels::kXYZN>(job, source, destination);
    else if (job.hasNormals && job.hasTangents && job.stride == 40)
        RunVector<kBones, VertexChannels::kXYZNT>(job, source, destination);
    else
        return false;
    return true;
}

void ApplyFrame(const SkinMeshJob& job, const MeshBlendShape& shape, const BlendShapeVertex* deltas, size_t deltaCount,
                float weight, uint8_t* vertices)
{
    const size_t stride = size_t(job.stride);
    // Normals change only if both the stream and the shape have them. Tangents additionally need
    // normals, which is why their deltas can go at the fixed float index 6 below.
    const bool normals = job.hasNormals != 0 && shape.hasNormals;
    const bool tangents = normals && job.hasTangents != 0 && shape.hasTangents;
    for (size_t i = 0; i < deltaCount; ++i)
    {
        const BlendShapeVertex& delta = deltas[i];
        // Deltas of vertices the stream does not have are skipped.
        if (delta.index >= uint32_t(job.vertexCount))
            continue;
        float vertex[10];
        uint8_t* at = vertices + size_t(delta.index) * stride;
        const size_t words = tangents ? 9 : (normals ? 6 : 3);
        // Goes through a local array with memcpy, so the vertex bytes need no float alignment. The
        // fourth tangent float is neither read nor changed.
        std::memcpy(vertex, at, words * sizeof(float));
        for (int k = 0; k < 3; ++k)
        {
            vertex[k] += weight * delta.vertex[k];
            if (normals)
                vertex[3 + k] += weight * delta.normal[k];
            if (tangents)
                vertex[6 + k] += weight * delta.tangent[k];
        }
        std::memcpy(at, vertex, words * sizeof(float));
    }
}

// The delta records of a shape that lie inside the data; none for a shape past the end.
const BlendShapeVertex* ShapeDeltas(const BlendShapeData& data, int32_t shape, size_t& count)
{
    count = 0;
    if (shape < 0 || size_t(shape) >= data.shapes.size())
        return nullptr;
    const MeshBlendShape& frame = data.shapes[size_t(shape)];
    if (frame.firstVertex >= data.vertices.size())
        return nullptr;
    // Clamps the run to the records that exist: a shape starting at 90 with 20 records, in data of
    // 100, yields 10.
    count = std::min<size_t>(frame.vertexCount, data.vertices.size() - frame.firstVertex);
    return data.vertices.data() + frame.firstVertex;
}
} // namespace

// ---- Bone weights

bool AreVariableBoneWeightsValid(const uint32_t* words, size_t wordCount, uint32_t vertexCount)
{
    // The size test comes first so that words[0] is read only if the table is there. For 3
    // vertices the table fills words 0 to 3, so the first run may start at 4 at the earliest.
    if (wordCount < size_t(vertexCount) + 1 || words[0] < vertexCount + 1u)
        return false;
    // Equal neighbours are allowed and mean a vertex without influences. Non-descending starts,
    // with the last one checked against wordCount, keep all runs inside the array.
    for (uint32_t v = 0; v < vertexCount; ++v)
        if (words[v + 1] < words[v])
            return false;
    return words[vertexCount] <= wordCount;
}

const void* GetBoneWeights(Mesh& mesh, int bonesPerVertex, uint32_t& byteSize)
{
    // Set before any early return, so a null result comes with a size of 0.
    byteSize = 0;
    const SharedMeshData& shared = mesh.GetSharedMeshData();
    const dynamic_array<uint32_t>& variable = shared.m_VariableBoneCountWeights;
    if (bonesPerVertex == 255)
    {
        if (variable.empty() || !AreVariableBoneWeightsValid(variable.data(), variable.size(), mesh.GetVertexCount()))
            return nullptr;
        byteSize = uint32_t(variable.size() * sizeof(uint32_t));
        return variable.data();
    }
    if (!mesh.HasBoneWeights())
        return nullptr;
    if (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4)
    {
        ErrorString("Unknown bonesPerVertex in GetBoneWeights()");
        return nullptr;
    }
    const uint32_t vertexCount = mesh.GetVertexCount();
    const uint32_t recordSize = bonesPerVertex == 1 ? 4u : (bonesPerVertex == 2 ? 16u : 32u);
    // The vertex data is used directly only if the mesh has no variable weights. Otherwise the
    // fixed classes are taken from the mesh's own getters below.
    if (variable.empty())
    {
        if (const void* inPlace = InPlaceBoneWeights(mesh, bonesPerVertex))
        {
            byteSize = vertexCount * recordSize;
            return inPlace;
        }
    }
    const void* cached = nullptr;
    size_t count = 0;
    if (bonesPerVertex == 1)
    {
        const dynamic_array<int32_t>& one = mesh.GetOneBoneWeights();
        cached = one.data();
        count = one.size();
    }
    else if (bonesPerVertex == 2)
    {
        const dynamic_array<BoneWeights2>& two = mesh.GetTwoBoneWeights();
        cached = two.data();
        count = two.size();
    }
    else
    {
        const dynamic_array<BoneWeights4>& four = mesh.GetFourBoneWeights();
        cached = four.data();
        count = four.size();
    }
    // The skinning loops index the records by vertex number, so an array of another length is
    // refused as a whole and not passed on partly usable.
    if (count != vertexCount || count == 0)
        return nullptr;
    byteSize = vertexCount * recordSize;
    return cached;
}

// ---- Device buffers

void DeleteSkinningBuffer(GfxBuffer*& buffer)
{
    if (buffer == nullptr)
        return;
    // The identifier has to be read before DeleteBuffer, since the description belongs to the
    // buffer.
    const uint32_t id = buffer->GetDesc().fenceID;
    if (HasGfxDevice())
        GetGfxDevice().DeleteBuffer(buffer);
    if (id != 0)
        if (GfxDevice* real = GetUncheckedRealGfxDevice())
            real->ReleaseAsyncFence(id);
    // The argument is a reference, so this clears the caller's own pointer and a second call does
    // nothing.
    buffer = nullptr;
}

GfxBuffer* Mesh::GetBlendShapeBuffer()
{
    const BlendShapeData& shapes = GetBlendShapeData();
    // An existing buffer is returned as it is, without comparing it with the current shape data.
    // With no deltas or no device the member is still null, and that is the result.
    if (m_BlendShapeBuffer != nullptr || shapes.vertices.empty() || !HasGfxDevice())
        return m_BlendShapeBuffer;
    GfxBufferDesc desc;
    desc.size = uint32_t(shapes.vertices.size() * sizeof(BlendShapeVertex));
    desc.target = kGfxBufferTargetStructured;
    desc.stride = sizeof(BlendShapeVertex);
    // The description must carry the identifier when the buffer is created, so it is obtained
    // first and handed back below if creation fails.
    desc.fenceID = GetRealGfxDevice().CreateAsyncFence();
    GfxDevice& device = GetGfxDevice();
    m_BlendShapeBuffer = device.CreateBuffer(desc);
    if (m_BlendShapeBuffer == nullptr)
    {
        GetRealGfxDevice().ReleaseAsyncFence(desc.fenceID);
        return nullptr;
    }
    device.InitializeBuffer(m_BlendShapeBuffer, shapes.vertices.data(), 0);
    return m_BlendShapeBuffer;
}

GfxBuffer* Mesh::GetSkinBuffer(int bonesPerVertex, uint32_t& stride)
{
    static const int kForms[4] = {1, 2, 4, 255};
    static const uint32_t kStrides[4] = {4, 16, 32, 4};
    // The position in kForms also selects the stride and the slot in m_SkinBuffers, so the three
    // must keep the same order. Class 255 gives 3 and thus a stride of 4; an unknown class gives 4
    // and is refused with a stride of 0.
    const int form = int(std::find(kForms, kForms + 4, bonesPerVertex) - kForms);
    stride = 0;
    if (form == 4)
        return nullptr;
    stride = kStrides[form];
    // A reference to the slot, so the buffer created below is stored in the mesh and found by the
    // next call. For a known class the stride is set even if no buffer can be returned.
    GfxBuffer*& buffer = m_SkinBuffers[form];
    if (buffer != nullptr || !HasGfxDevice())
        return buffer;
    uint32_t size = 0;
    const void* weights = ::GetBoneWeights(*this, bonesPerVertex, size);
    if (weights == nullptr || size == 0)
        return nullptr;
    GfxBufferDesc desc;
    desc.size = size;
    desc.stride = stride;
    desc.target = kGfxBufferTargetVertex;
    // Variable weights depend on a different capability bit than the fixed classes. Without the
    // bit the buffer is a plain vertex buffer and no identifier is created for it.
    const uint8_t computeBit = bonesPerVertex == 255 ? 0x40 : 0x20;
    if ((GetGraphicsCaps().skinningCaps & computeBit) != 0)
    {
        desc.target |= kGfxBufferTargetStructured;
        desc.fenceID = GetRealGfxDevice().CreateAsyncFence();
    }
    GfxDevice& device = GetGfxDevice();
    buffer = device.CreateBuffer(desc);
    if (buffer == nullptr)
    {
        if (desc.fenceID != 0)
            GetRealGfxDevice().ReleaseAsyncFence(desc.fenceID);
        return nullptr;
    }
    device.InitializeBuffer(buffer, weights, 0);
    return buffer;
}

// ---- Records

SkinMeshJob* SkinMeshJob::Create(int boneCount, int blendShapeCount)
{
    // At least one matrix is reserved even for a boneless job, because DeformSkinnedMesh reads
    // cachedPose[0] in that case.
    const size_t poses = size_t(std::max(boneCount, 1));
    const size_t weights = size_t(std::max(blendShapeCount, 0));
    // One block holds the record padded to 64 bytes, then the matrices, then the weights. Freeing
    // the record therefore frees all three, and neither array may be released on its own.
    const size_t size = AlignUp64(sizeof(SkinMeshJob)) + poses * sizeof(Matrix4x4f) + weights * sizeof(float);
    void* memory = ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, size, 64);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(SkinMeshJob));
    // The empty parentheses zero the members not set below, so source, destination and
    // sharedMeshData start as null, which the later checks rely on. The matrices and weights
    // behind the record are not initialised and must be filled before the job runs.
    SkinMeshJob* job = new (memory) SkinMeshJob();
    uint8_t* storage = static_cast<uint8_t*>(memory) + AlignUp64(sizeof(SkinMeshJob));
    if ((reinterpret_cast<uintptr_t>(storage) & 63) != 0)
        ErrorString("cachedPose should be cache line aligned");
    job->header = GeometryJobData{nullptr, nullptr, 0, 0};
    job->cachedPose = reinterpret_cast<Matrix4x4f*>(storage);
    job->blendShapeWeights = weights != 0 ? reinterpret_cast<float*>(storage + poses * sizeof(Matrix4x4f)) : nullptr;
    job->weightRangeMin = 0.0f;
    job->weightRangeMax = 1.0f;
    // By default the geometry job uses up the single reference set below. Whoever needs the record
    // afterwards must call Retain before scheduling, or clear this flag and release it themselves.
    job->releaseAfterJob = 1;
    job->refCount.store(1, std::memory_order_relaxed);
    return job;
}

void SkinMeshJob::Release(SkinMeshJob* job)
{
    // fetch_sub returns the old count, so 1 marks the last holder. The acquire-release order makes
    // the other holders' writes visible before the record is torn down.
    if (job == nullptr || job->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The job behind this fence may still be writing matrices into this same block, so it has to
    // finish before the memory is freed.
    if (!job->skinMatricesFence.IsEmpty())
        CompleteFence(job->skinMatricesFence);
    if (job->sharedMeshData != nullptr)
        job->sharedMeshData->Release();
    // The record was built by placement new in allocator memory, so its destructor is called by
    // hand and the block goes back under the label it was allocated with.
    job->~SkinMeshJob();
    ZORVA_FREE(kMemTempJobAlloc, job);
}

MatrixArrayJobOutput* MatrixArrayJobOutput::Create(uint32_t count, MemLabelId label)
{
    // The matrices follow the padded header in the same block and are left uninitialised. A count
    // of 0 gives an output with no matrix to read.
    const size_t size = AlignUp64(sizeof(MatrixArrayJobOutput)) + size_t(count) * sizeof(Matrix4x4f);
    void* memory = ZORVA_MALLOC_ALIGNED(label, size, 64);
    if (memory == nullptr)
        return nullptr;
    MatrixArrayJobOutput* output = new (memory) MatrixArrayJobOutput(label);
    output->matrices =
        reinterpret_cast<Matrix4x4f*>(static_cast<uint8_t*>(memory) + AlignUp64(sizeof(MatrixArrayJobOutput)));
    output->count = count;
    return output;
}

MatrixArrayJobOutput::~MatrixArrayJobOutput()
{
    // The matrices lie behind this object, so a job still writing them must end before the storage
    // goes away.
    if (!fence.IsEmpty())
        CompleteFence(fence);
}

AnimatorSkinningJobData* AnimatorSkinningJobData::Create()
{
    void* memory = ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(AnimatorSkinningJobData), 16);
    if (memory == nullptr)
        return nullptr;
    // The braces zero all fields, so Free can be called on a record that was only partly filled.
    return new (memory) AnimatorSkinningJobData{};
}

void AnimatorSkinningJobData::Free(AnimatorSkinningJobData* data)
{
    if (data == nullptr)
        return;
    // Only the mesh data reference belongs to the record. The skeleton indices and the output are
    // not freed here and stay with whoever supplied them.
    if (data->sharedMeshData != nullptr)
        data->sharedMeshData->Release();
    ZORVA_FREE(kMemTempJobAlloc, data);
}

// ---- Blend shapes

void BuildActiveBlendShapeFrames(const float* weights, int weightCount, const BlendShapeData& data, float rangeMin,
                                 float rangeMax, dynamic_array<ActiveBlendShapeFrame>& out)
{
    out.clear();
    // Weights without a channel, and channels without a weight, are ignored.
    const int channels = std::min(weightCount, int(data.channels.size()));
    for (int c = 0; c < channels; ++c)
    {
        const MeshBlendShapeChannel& channel = data.channels[size_t(c)];
        const int32_t first = channel.frameIndex;
        const int32_t frames = channel.frameCount;
        // Channels whose frames lie outside the shapes or their full weights are left out.
        if (frames <= 0 || first < 0 || size_t(first) + size_t(frames) > data.shapes.size() ||
            size_t(first) + size_t(frames) > data.fullWeights.size())
            continue;
        const float* full = data.fullWeights.data() + first;
        // Only the lower bound is applied here, because w is in full-weight units, which may run
        // to 100, while rangeMax limits the resulting fraction.
        const float w = std::max(weights[c], rangeMin);
        if (w < full[0] || frames == 1)
        {
            // Below the first full weight, or with a single frame, the first frame is scaled from
            // nothing: a weight of 20 against a full weight of 50 gives 0.4. Negative results
            // survive only if rangeMin is below 0.
            const float v = std::clamp(w / full[0], rangeMin, rangeMax);
            if (std::fabs(v) > kFrameWeightLower)
                out.push_back(ActiveBlendShapeFrame{first, v});
            continue;
        }
        // Starts at the last segment so that a weight beyond the last full weight still finds one.
        // The search takes the first segment whose upper end reaches w, which needs ascending full
        // weights.
        int j = frames - 2;
        for (int k = 0; k <= frames - 2; ++k)
            if (full[k + 1] >= w)
            {
                j = k;
                break;
            }
        // With full weights 50 and 100, a weight of 75 gives t = 0.5 and both frames get 0.5. A
        // weight of 50 gives t = 0 and the lower frame alone; 150 gives t = 2, so the lower frame
        // is dropped and the upper one is limited to rangeMax.
        const float t = (w - full[j]) / (full[j + 1] - full[j]);
        if (t < kFrameWeightUpper)
            out.push_back(ActiveBlendShapeFrame{first + j, 1.0f - t});
        if (t > kFrameWeightLower)
            out.push_back(ActiveBlendShapeFrame{first + j + 1, std::min(t, rangeMax)});
    }
}

void ApplyBlendShapes(const SkinMeshJob& job, uint8_t* vertices)
{
    if (job.blendShapes == nullptr || job.blendShapeWeights == nullptr || job.blendShapeWeightCount <= 0)
        return;
    dynamic_array<ActiveBlendShapeFrame> frames(kMemTempAlloc);
    BuildActiveBlendShapeFrames(job.blendShapeWeights, job.blendShapeWeightCount, *job.blendShapes, job.weightRangeMin,
                                job.weightRangeMax, frames);
    // Deltas add up, so two frames of one channel interpolate between their shapes and different
    // channels stack. Normals and tangents are not renormalised afterwards.
    for (const ActiveBlendShapeFrame& frame : frames)
    {
        size_t count = 0;
        const BlendShapeVertex* deltas = ShapeDeltas(*job.blendShapes, frame.shape, count);
        if (deltas != nullptr)
            ApplyFrame(job, job.blendShapes->shapes[size_t(frame.shape)], deltas, count, frame.weight, vertices);
    }
}

void ApplyBlendShapesToFourVertices(const SkinMeshJob& job, const int32_t vertexIndices[4], float positions[12],
                                    float normals[12])
{
    if (job.blendShapes == nullptr || job.blendShapeWeights == nullptr || job.blendShapeWeightCount <= 0)
        return;
    dynamic_array<ActiveBlendShapeFrame> frames(kMemTempAlloc);
    BuildActiveBlendShapeFrames(job.blendShapeWeights, job.blendShapeWeightCount, *job.blendShapes, job.weightRangeMin,
                                job.weightRangeMax, frames);
    for (const ActiveBlendShapeFrame& frame : frames)
    {
        size_t count = 0;
        const BlendShapeVertex* deltas = ShapeDeltas(*job.blendShapes, frame.shape, count);
        if (deltas == nullptr)
            continue;
        // If either the stream or the shape lacks normals, the normals array is left untouched for
        // this frame.
        const bool shapeNormals = job.hasNormals != 0 && job.blendShapes->shapes[size_t(frame.shape)].hasNormals;
        for (int i = 0; i < 4; ++i)
        {
            const uint32_t index = uint32_t(vertexIndices[i]);
            // The binary search needs the shape's deltas sorted by vertex index. It uses only the
            // first record of an index, whereas ApplyFrame adds every record, so the two agree
            // only if an index occurs once per shape.
            const BlendShapeVertex* found = std::lower_bound(
                deltas, deltas + count, index, [](const BlendShapeVertex& d, uint32_t key) { return d.index < key; });
            if (found == deltas + count || found->index != index)
                continue;
            for (int k = 0; k < 3; ++k)
            {
                // The rows hold one component for all four vertices: y of vertex 2 is at 1 * 4 + 2
                // = 6.
                positions[k * 4 + i] += frame.weight * found->vertex[k];
                if (shapeNormals)
                    normals[k * 4 + i] += frame.weight * found->normal[k];
            }
        }
    }
}

// ---- Skinning routines

namespace meshskinning
{
void SkinVerticesScalar(const SkinMeshJob& job, const uint8_t* source, uint8_t* destination)
{
    const Matrix4x4f* poses = job.cachedPose;
    switch (job.bonesPerVertex)
    {
    case 1:
    {
        const int32_t* bones = static_cast<const int32_t*>(job.boneWeights);
        // A single influence counts in full, so the bone's matrix is taken as it is. The stored
        // index must be below the number of matrices in cachedPose.
        SkinEachVertex(job, source, destination, [&](int v, Matrix4x4f& m) { m = poses[bones[v]]; });
        break;
    }
    case 2:
        SkinEachVertex(job, source, destination, BlendFixed<BoneWeights2, 2>{poses, job.boneWeights});
        break;
    case 4:
        SkinEachVertex(job, source, destination, BlendFixed<BoneWeights4, 4>{poses, job.boneWeights});
        break;
    case 255:
    {
        // A vertex owns the words from its run start up to the next vertex's; one without influences sums
        // nothing and collapses to the origin, as the converted classes give it.
        const uint32_t* words = static_cast<const uint32_t*>(job.boneWeights);
        SkinEachVertex(job, source, destination,
                       [&](int v, Matrix4x4f& m)
                       {
                           // A word holds the bone in its low 16 bits and the weight in its high
                           // 16: 0x80000003 is bone 3 at about 0.5. Run starts count from the
                           // beginning of the array, not from the end of the table, so words[v] is
                           // used directly as an index.
                           ZeroMatrix(m);
                           for (uint32_t k = words[v]; k < words[v + 1]; ++k)
                               AddWeighted(m, poses[words[k] & 0xFFFFu], float(words[k] >> 16) * kInfluenceWeightScale);
                       });
        break;
    }
    default:
        break;
    }
}

bool SkinVerticesVector(const SkinMeshJob& job, const uint8_t* source, uint8_t* destination)
{
    switch (job.bonesPerVertex)
    {
    case 1:
        return RunVectorForChannels<1>(job, source, destination);
    case 2:
        return RunVectorForChannels<2>(job, source, destination);
    case 4:
        return RunVectorForChannels<4>(job, source, destination);
    // Variable weights end up here, and returning false sends them to the scalar routine.
    default:
        return false;
    }
}
} // namespace meshskinning

// ---- Deformation

void DeformSkinnedMesh(SkinMeshJob& job)
{
    // Must come before any use of cachedPose, which the job behind the fence fills.
    if (!job.skinMatricesFence.IsEmpty())
        CompleteFence(job.skinMatricesFence);
    if (job.destination == nullptr || job.source == nullptr || job.vertexCount <= 0 || job.stride <= 0)
        return;
    const size_t bytes = size_t(job.vertexCount) * size_t(job.stride);
    const bool blend = job.blendShapes != nullptr && job.blendShapeWeights != nullptr && job.blendShapeWeightCount > 0;
    const bool bones = job.boneCount > 0 && job.bonesPerVertex != 0 && job.cachedPose != nullptr;
    // Bone data whose weights could not be had: nothing is written.
    if (bones && job.boneWeights == nullptr)
        return;
    if (!bones && !blend)
    {
        std::memcpy(job.destination, job.source, bytes);
        // A job without bones has its positions multiplied by the upper 3x3 part of the first
        // matrix. Translation is left out, and normals and tangents stay as copied. A job that has
        // bones but no influences per vertex is copied unchanged.
        if (job.boneCount == 0 && job.cachedPose != nullptr)
        {
            const Matrix4x4f& m = job.cachedPose[0];
            for (int v = 0; v < job.vertexCount; ++v)
            {
                uint8_t* at = job.destination + size_t(v) * size_t(job.stride);
                float position[3];
                float moved[3];
                std::memcpy(position, at, sizeof(position));
                TransformDirection(m, position, moved);
                std::memcpy(at, moved, sizeof(moved));
            }
        }
        return;
    }
    const uint8_t* source = job.source;
    uint8_t* blended = nullptr;
    if (blend)
    {
        // The source is read-only, so the deltas go into a temporary copy, which then serves as
        // the source for the bones. Blending has to come first because the deltas are added to the
        // undeformed vertices.
        blended = static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempAlloc, bytes));
        std::memcpy(blended, job.source, bytes);
        ApplyBlendShapes(job, blended);
        if (!bones)
        {
            std::memcpy(job.destination, blended, bytes);
            ZORVA_FREE(kMemTempAlloc, blended);
            return;
        }
        source = blended;
    }
    // The vector routine declines before writing anything, so the scalar one can start from the
    // same source.
    if (!meshskinning::SkinVerticesVector(job, source, job.destination))
        meshskinning::SkinVerticesScalar(job, source, job.destination);
    if (blended != nullptr)
        ZORVA_FREE(kMemTempAlloc, blended);
}

void SkinMeshJobFunc(void* data)
{
    SkinMeshJob* job = static_cast<SkinMeshJob*>(data);
    // A null pointer here, as Create leaves it, keeps the destination the maker has set, so the
    // function can also run outside a geometry job.
    if (job->header.vertexData != nullptr)
        job->destination = static_cast<uint8_t*>(job->header.vertexData);
    DeformSkinnedMesh(*job);
    // This may free the record, so nothing may touch it afterwards.
    if (job->releaseAfterJob)
        SkinMeshJob::Release(job);
}

void ScheduleCPUSkinningGeometryJobs(SkinMeshJob* const* jobs, SkinnedMeshRenderer* const* renderers, int count)
{
    if (count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<GeometryJobInstruction> instructions(kMemTempAlloc);
    instructions.reserve(size_t(count));
    // The arrays run in parallel: jobs[i] must hold the work for renderers[i].
    for (int i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        renderer.EnsureSkinnedVertexBuffer(0);
        GfxBuffer* buffer = renderer.GetSkinnedVertexBuffer();
        if (buffer == nullptr)
        {
            // No geometry job will run for this record, so the reference handed over by the caller
            // is dropped here.
            SkinMeshJob::Release(jobs[i]);
            continue;
        }
        // The same number goes to the renderer and into the instruction, which ties the renderer's
        // buffer to the job that fills it.
        const int32_t fence = int32_t(AllocateGeometryJobFenceNumber());
        renderer.SetGeometryJobFence(fence);
        GeometryJobInstruction instruction = {};
        instruction.fence = fence;
        instruction.jobData = jobs[i];
        instruction.vertexBuffer = buffer;
        instruction.vertexOffset = 0;
        // The size in bytes that the job writes from the start of the buffer: 100 vertices of
        // stride 40 make 4000.
        instruction.vertexSize = uint32_t(size_t(jobs[i]->vertexCount) * size_t(jobs[i]->stride));
        instructions.push_back(instruction);
    }
    if (!instructions.empty())
        device.ScheduleGeometryJobs(&SkinMeshJobFunc, instructions.data(), int32_t(instructions.size()));
}
