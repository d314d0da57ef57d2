/*
 * Combines in passes that share one list, the accepted inputs: the first checks inputs, the second
 * measures the result, the third writes vertices and the fourth writes indices. The later passes
 * walk that list in the same order, so the running vertex total of the index pass matches where
 * the vertex pass put each input. The result carries the union of the inputs' channels, and an
 * input without one of them gets a default value there. Checking finishes before the destination
 * is changed, because switching its index format or clearing it discards what it held.
 */
#include "Runtime/Graphics/Mesh/MeshCombiner.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace mesh_combiner
{
// Used for two tests: how a matrix's scale is classed, and the length at or below which a
// transformed direction becomes zero.
constexpr float kScaleTolerance = 1e-5f;

// Exact comparison suits this because (1, 1, 0, 0) is the default in CombineInstance. An identity
// value neither adds a lightmap set to the result nor changes coordinates.
bool IsIdentityScaleOffset(const Vector4f& value)
{
    return value.x == 1.0f && value.y == 1.0f && value.z == 0.0f && value.w == 0.0f;
}

// Weights alone do not make the result skinned; the layout pass also asks for bind poses.
bool HasSkin(const Mesh& mesh)
{
    return mesh.HasBoneWeights();
}

// The mesh that supplies a channel of one input.
const Mesh& SourceOf(const CombineInstance& instance, int channel)
{
    // The choice is made per channel, so one input may take positions from its mesh and colours
    // from the additional streams. The fallback mesh may lack the channel too, so callers test the
    // returned mesh.
    if (instance.additionalStreamsMesh != nullptr &&
        instance.additionalStreamsMesh->GetVertexData().HasChannel(channel))
        return *instance.additionalStreamsMesh;
    return *instance.mesh;
}

// Has to cover the same two meshes as SourceOf, or a channel found there would have no place in
// the result.
uint32_t ChannelsOf(const CombineInstance& instance)
{
    uint32_t mask = instance.mesh->GetAvailableChannels();
    if (instance.additionalStreamsMesh != nullptr)
        mask |= instance.additionalStreamsMesh->GetAvailableChannels();
    return mask;
}

// Zero means the set is absent, which drops out of the maximum taken over the inputs.
int TexCoordDimension(const Mesh& mesh, int set)
{
    const VertexData& data = mesh.GetVertexData();
    const int channel = kVertexChannelTexCoord0 + set;
    return data.HasChannel(channel) ? int(data.GetChannel(channel).GetDimension()) : 0;
}

// Transforms directions the way the matrix's scale asks: unchanged, divided by the uniform scale, or through
// the inverse transpose (normals) or the matrix itself (tangents) and normalised.
struct DirectionTransform
{
    Matrix3x3f matrix;
    bool normalise = false;

    // The flag separates normals (true) from tangents (false); it matters just for non-uniform
    // scale.
    DirectionTransform(const Matrix4x4f& transform, bool inverseTranspose)
    {
        matrix.FromMatrix4x4(transform);
        switch (transform.ComputeScaleClass(kScaleTolerance))
        {
        case kNoScale:
            break;
        case kUniformScale:
        {
            // With uniform scale 2 the X axis has length 2, and scaling by 1/2 leaves a rotation.
            // Unit vectors then stay unit length without a square root per vertex.
            const float scale = Magnitude(transform.GetAxisX());
            matrix.Scale(Vector3f(1.0f / scale, 1.0f / scale, 1.0f / scale));
            break;
        }
        default:
            // Scale (2, 1, 1) takes the tangent (0.71, -0.71, 0) to (0.89, -0.45, 0) once
            // normalised. The normal (0.71, 0.71, 0) must become (0.45, 0.89, 0) to stay
            // perpendicular, which the inverse transpose gives and the matrix itself would not.
            if (inverseTranspose)
                matrix.InvertTranspose();
            normalise = true;
            break;
        }
    }
    Vector3f Apply(const Vector3f& direction) const
    {
        Vector3f result = matrix.MultiplyVector3(direction);
        if (!normalise)
            return result;
        // A direction flattened by the matrix yields a zero vector instead of a division by almost
        // nothing.
        const float length = Magnitude(result);
        return length > kScaleTolerance ? result / length : Vector3f(0, 0, 0);
    }
};

// The vertex number counts from the start of the result, not of the input. The caller's size has
// to match the channel's format there.
void WriteAt(const VertexChannelPointer& pointer, uint32_t vertex, const void* value, size_t size)
{
    if (pointer.data != nullptr)
        std::memcpy(pointer.data + size_t(vertex) * pointer.stride, value, size);
}
} // namespace mesh_combiner
} // namespace

using namespace mesh_combiner;

// An unreadable destination or one listed among its own inputs ends the call with the destination
// as it was. Other bad inputs are skipped and the rest combined; if none remain, the destination
// ends up empty.
void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& destination, bool mergeSubMeshes,
                   bool useMatrices)
{
    if (!destination.IsReadable())
    {
        ErrorStringObject(
            Format("Cannot combine into mesh that does not allow access: %s", destination.GetName()).c_str(),
            destination.GetInstanceID());
        return;
    }
    dynamic_array<const CombineInstance*> accepted(kMemTempAlloc);
    // One 32-bit input, or a destination already set to 32 bits, makes the result 32-bit. The
    // vertex count plays no part, and SetIndices refuses a 16-bit list with a value above 0xFFFF.
    bool wide = destination.GetIndexFormat() == kMeshIndexFormat32;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        Mesh* mesh = instance.mesh;
        if (mesh == nullptr)
        {
            WarningStringMsg("Combine mesh instance %zu is null.", i);
            continue;
        }
        // Clearing the destination later would destroy this input before it is read, so the whole
        // call stops here.
        if (mesh == &destination)
        {
            ErrorStringObject(Format("Cannot combine into a mesh that is also in the CombineInstances input: %s",
                                     destination.GetName())
                                  .c_str(),
                              destination.GetInstanceID());
            return;
        }
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= mesh->GetSubMeshCount())
        {
            WarningStringObject(
                Format("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, mesh->GetName()).c_str(),
                mesh->GetInstanceID());
            continue;
        }
        if (!mesh->IsReadable())
        {
            WarningStringObject(Format("Cannot combine mesh that does not allow access: %s", mesh->GetName()).c_str(),
                                mesh->GetInstanceID());
            continue;
        }
        if (mesh->GetVertexCount() == 0)
            continue;
        // Both meshes are read with the same vertex number, hence the demand for equal counts.
        if (!mesh->HasVertexData() || (instance.additionalStreamsMesh != nullptr &&
                                       instance.additionalStreamsMesh->GetVertexCount() != mesh->GetVertexCount()))
        {
            WarningStringObject(Format("Cannot combine mesh: %s", mesh->GetName()).c_str(), mesh->GetInstanceID());
            continue;
        }
        accepted.push_back(&instance);
        wide |= mesh->GetIndexFormat() == kMeshIndexFormat32;
    }
    // Must come before the indices are written: a change of format drops the index buffer and
    // sub-meshes without converting them.
    destination.SetIndexFormat(wide ? kMeshIndexFormat32 : kMeshIndexFormat16);

    // ---- The result's layout.
    uint32_t vertexCount = 0;
    uint32_t channels = 1u << kVertexChannelPosition;
    int dimensions[8] = {};
    bool skinned = false;
    size_t bindPoseCount = 0;
    for (const CombineInstance* instance : accepted)
    {
        const SubMesh& subMesh = instance->mesh->GetSubMesh(instance->subMeshIndex);
        // Counts just the sub-mesh's vertices, so combining one part of a large mesh does not copy
        // the rest.
        vertexCount += subMesh.vertexCount;
        const uint32_t mask = ChannelsOf(*instance);
        channels |= mask;
        for (int set = 0; set < 8; ++set)
        {
            dimensions[set] = std::max(dimensions[set], TexCoordDimension(*instance->mesh, set));
            if (instance->additionalStreamsMesh != nullptr)
                dimensions[set] = std::max(dimensions[set], TexCoordDimension(*instance->additionalStreamsMesh, set));
        }
        // Lightmapped inputs without their own second (or third) set take it from the first.
        const bool hasSet0 = (mask & (1u << kVertexChannelTexCoord0)) != 0;
        // Entry 0 belongs to set 1 and entry 1 to set 2, hence the set - 1 below.
        const Vector4f* offsets[2] = {&instance->lightmapScaleOffset, &instance->realtimeLightmapScaleOffset};
        for (int set = 1; set <= 2; ++set)
            if (hasSet0 && (mask & (1u << (kVertexChannelTexCoord0 + set))) == 0 &&
                !IsIdentityScaleOffset(*offsets[set - 1]))
            {
                channels |= 1u << (kVertexChannelTexCoord0 + set);
                dimensions[set] = std::max(dimensions[set], TexCoordDimension(*instance->mesh, 0));
            }
        if (HasSkin(*instance->mesh) && !instance->mesh->GetBindPoses().empty())
            skinned = true;
        // Counted for all accepted inputs, skinned or not, since the vertex pass appends their
        // poses alike.
        bindPoseCount += instance->mesh->GetBindPoses().size();
    }
    ChannelFormats formats = DefaultChannelFormats;
    // Dimensions 2, 0, 4 for sets 0 to 2 become 2, 2, 4, and the later sets get 4. A set filled
    // from a lower one therefore has room for its components.
    int lowest = 2;
    for (int set = 0; set < 8; ++set)
    {
        // No set has fewer components than a lower-numbered one.
        lowest = std::max(lowest, dimensions[set]);
        formats.channels[kVertexChannelTexCoord0 + set].dimension = uint8_t(std::min(lowest, 4));
    }
    // Weights without bind poses anywhere would leave bone indices pointing at nothing, so the
    // skin channels are dropped.
    if (!skinned)
        channels &= ~kVertexChannelMaskSkin;

    destination.Clear(true);
    destination.ResizeVertices(vertexCount, channels, channels, destination.GetStreamsLayout(channels), formats);
    dynamic_array<Matrix4x4f> bindPoses(kMemTempAlloc);
    // Filled in place, one hash per bind pose, while the poses gather in a local list and are
    // handed over at the end.
    dynamic_array<uint32_t>& hashes = destination.GetBoneNameHashes();
    if (skinned)
    {
        bindPoses.reserve(bindPoseCount);
        hashes.clear();
        hashes.reserve(bindPoseCount);
    }

    // ---- Vertices, one input after another.
    const VertexData& data = destination.GetVertexData();
    // Zeroed records remain for vertices of inputs that bring no weights.
    dynamic_array<BoneWeights4> weights(kMemTempAlloc);
    if (skinned)
        weights.resize_initialized(vertexCount, BoneWeights4{});
    uint32_t written = 0;
    for (const CombineInstance* instance : accepted)
    {
        const SubMesh& subMesh = instance->mesh->GetSubMesh(instance->subMeshIndex);
        // The sub-mesh's indices are relative to baseVertex and firstVertex is the lowest of its
        // range, so their sum is the first vertex in the source arrays.
        const uint32_t first = subMesh.baseVertex + subMesh.firstVertex;
        const uint32_t count = subMesh.vertexCount;
        const uint32_t sourceCount = instance->mesh->GetVertexCount();
        const auto inRange = [&](uint32_t i) { return first + i < sourceCount; };

        dynamic_array<Vector3f> positions(kMemTempAlloc);
        SourceOf(*instance, kVertexChannelPosition).GetVertices(positions);
        const VertexChannelPointer positionOut = data.GetChannelPointer(kVertexChannelPosition);
        for (uint32_t i = 0; i < count; ++i)
        {
            // A sub-mesh range reaching past the source still fills its slots, with the origin
            // before the matrix applies, so later inputs keep their places.
            Vector3f p = inRange(i) && first + i < positions.size() ? positions[first + i] : Vector3f(0, 0, 0);
            if (useMatrices)
                p = instance->transform.MultiplyPoint3(p);
            WriteAt(positionOut, written + i, &p, 12);
        }

        if (channels & (1u << kVertexChannelNormal))
        {
            const Mesh& source = SourceOf(*instance, kVertexChannelNormal);
            const bool has = source.GetVertexData().HasChannel(kVertexChannelNormal);
            dynamic_array<Vector3f> normals(has ? source.GetVertexCount() : 0, kMemTempAlloc);
            if (has)
                ExtractVertexChannel(source.GetVertexData(), kVertexChannelNormal, kVertexFormatFloat32, 3,
                                     normals.data());
            const DirectionTransform transform(instance->transform, true);
            const VertexChannelPointer out = data.GetChannelPointer(kVertexChannelNormal);
            for (uint32_t i = 0; i < count; ++i)
            {
                // The default up vector is left untransformed; the matrix applies to normals the
                // input really has.
                Vector3f n = has && first + i < normals.size() ? normals[first + i] : Vector3f(0, 1, 0);
                if (has && useMatrices)
                    n = transform.Apply(n);
                WriteAt(out, written + i, &n, 12);
            }
        }
        if (channels & (1u << kVertexChannelTangent))
        {
            const Mesh& source = SourceOf(*instance, kVertexChannelTangent);
            const bool has = source.GetVertexData().HasChannel(kVertexChannelTangent);
            dynamic_array<Vector4f> tangents(has ? source.GetVertexCount() : 0, kMemTempAlloc);
            if (has)
                ExtractVertexChannel(source.GetVertexData(), kVertexChannelTangent, kVertexFormatFloat32, 4,
                                     tangents.data());
            const DirectionTransform transform(instance->transform, false);
            const VertexChannelPointer out = data.GetChannelPointer(kVertexChannelTangent);
            for (uint32_t i = 0; i < count; ++i)
            {
                // W carries the handedness of the bitangent, so it bypasses the matrix and is
                // copied back unchanged.
                Vector4f t = has && first + i < tangents.size() ? tangents[first + i] : Vector4f(1, 0, 0, 1);
                if (has && useMatrices)
                {
                    const Vector3f xyz = transform.Apply(Vector3f(t.x, t.y, t.z));
                    t = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
                }
                WriteAt(out, written + i, &t, 16);
            }
        }
        for (int set = 0; set < 8; ++set)
        {
            const int channel = kVertexChannelTexCoord0 + set;
            if ((channels & (1u << channel)) == 0)
                continue;
            // The input's own set, else its nearest lower one, else set 0; zero without any.
            int from = -1;
            for (int k = set; k >= 1 && from < 0; --k)
                if (SourceOf(*instance, kVertexChannelTexCoord0 + k)
                        .GetVertexData()
                        .HasChannel(kVertexChannelTexCoord0 + k))
                    from = k;
            if (from < 0 &&
                SourceOf(*instance, kVertexChannelTexCoord0).GetVertexData().HasChannel(kVertexChannelTexCoord0))
                from = 0;
            const int dimension = formats.channels[channel].dimension;
            dynamic_array<float> values(kMemTempAlloc);
            int sourceDimension = 0;
            if (from >= 0)
            {
                // Read in the source's own dimension, so the list is packed with that stride, not
                // the result's.
                const Mesh& source = SourceOf(*instance, kVertexChannelTexCoord0 + from);
                sourceDimension = TexCoordDimension(source, from);
                source.GetUVs(from, values, sourceDimension);
            }
            const Vector4f* scaleOffset = set == 1   ? &instance->lightmapScaleOffset
                                          : set == 2 ? &instance->realtimeLightmapScaleOffset
                                                     : nullptr;
            const VertexChannelPointer out = data.GetChannelPointer(channel);
            for (uint32_t i = 0; i < count; ++i)
            {
                float uv[4] = {0, 0, 0, 0};
                // For vertex 10 of a two-component set the floats start at 20. Components the
                // source lacks stay zero.
                const size_t at = size_t(first + i) * size_t(sourceDimension);
                if (sourceDimension > 0 && at + sourceDimension <= values.size())
                    std::copy(values.begin() + at, values.begin() + at + std::min(sourceDimension, dimension), uv);
                // Scale (0.5, 0.5) with offset (0.5, 0) moves (1, 1) to (1, 0.5). This also
                // applies to coordinates borrowed from a lower set, which is how set 0 becomes a
                // lightmap set.
                if (scaleOffset != nullptr && dimension >= 2 && !IsIdentityScaleOffset(*scaleOffset))
                {
                    uv[0] = uv[0] * scaleOffset->x + scaleOffset->z;
                    uv[1] = uv[1] * scaleOffset->y + scaleOffset->w;
                }
                WriteAt(out, written + i, uv, size_t(dimension) * 4);
            }
        }
        if (channels & (1u << kVertexChannelColor))
        {
            const Mesh& source = SourceOf(*instance, kVertexChannelColor);
            const bool has = source.GetVertexData().HasChannel(kVertexChannelColor);
            dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
            if (has)
                source.GetColors32(colors);
            const VertexChannelPointer out = data.GetChannelPointer(kVertexChannelColor);
            for (uint32_t i = 0; i < count; ++i)
            {
                // White is neutral when a shader multiplies by vertex colour.
                const ColorRGBA32 white = {255, 255, 255, 255};
                const ColorRGBA32 c = has && first + i < colors.size() ? colors[first + i] : white;
                WriteAt(out, written + i, &c, 4);
            }
        }
        if (skinned)
        {
            const Mesh& mesh = *instance->mesh;
            // Taken before this input's poses are appended: if earlier inputs brought 20 poses,
            // its bone 3 becomes 23. Poses are not shared, even when one mesh comes twice.
            const int32_t offset = int32_t(bindPoses.size());
            const dynamic_array<Matrix4x4f>& poses = mesh.GetBindPoses();
            for (const Matrix4x4f& pose : poses)
                bindPoses.push_back(pose);
            Mesh& writable = *instance->mesh;
            const dynamic_array<uint32_t>& sourceHashes = writable.GetBoneNameHashes();
            // Hashes that do not pair up with the poses are replaced by zeros, which keeps both
            // result lists the same length.
            for (size_t b = 0; b < poses.size(); ++b)
                hashes.push_back(sourceHashes.size() == poses.size() ? sourceHashes[b] : 0u);
            if (HasSkin(mesh))
            {
                dynamic_array<BoneWeights4> source(kMemTempAlloc);
                mesh.GetBoneWeights(source);
                for (uint32_t i = 0; i < count; ++i)
                {
                    if (first + i >= source.size())
                        continue;
                    BoneWeights4 record = source[first + i];
                    for (int32_t& bone : record.boneIndex)
                        bone += offset;
                    weights[written + i] = record;
                }
            }
        }
        written += count;
    }
    if (skinned)
    {
        destination.SetBindPoses(bindPoses.data(), bindPoses.size());
        destination.SetBoneWeights(weights.data(), uint32_t(weights.size()));
        if (!accepted.empty())
            destination.SetRootBoneNameHash(accepted[0]->mesh->GetRootBoneNameHash());
    }

    // ---- Indices.
    dynamic_array<uint32_t> all(kMemTempAlloc), list(kMemTempAlloc);
    // Sub-mesh j then belongs to accepted input j; skipped inputs leave no gap. Bounds wait until
    // the indices exist.
    if (!mergeSubMeshes)
        destination.SetSubMeshCount(int(accepted.size()), false);
    uint32_t before = 0;
    for (size_t j = 0; j < accepted.size(); ++j)
    {
        const CombineInstance& instance = *accepted[j];
        const SubMesh& subMesh = instance.mesh->GetSubMesh(instance.subMeshIndex);
        // The list is cleared on each call. A sub-mesh of lines or points logs an error and yields
        // no triangles, though its vertices were copied and still count below.
        instance.mesh->GetTriangles(list, instance.subMeshIndex, false);
        // With 100 vertices before it and firstVertex 40, index 42 becomes 102. The base vertex is
        // left out here because the copied vertices no longer follow it.
        for (uint32_t& index : list)
            index = index + before - subMesh.firstVertex;
        // A mirroring matrix turns the winding; reversing the list turns it back.
        Matrix3x3f rotation;
        // A scale of (-1, 1, 1) gives a negative determinant, while mirroring two axes gives a
        // positive one and keeps the winding.
        rotation.FromMatrix4x4(instance.transform);
        if (rotation.GetDeterminant() < 0.0f)
            std::reverse(list.begin(), list.end());
        if (mergeSubMeshes)
        {
            const size_t at = all.size();
            all.resize_uninitialized(at + list.size());
            std::copy(list.begin(), list.end(), all.begin() + at);
        }
        else
            destination.SetIndices(list.data(), uint32_t(list.size()), int(j), kPrimitiveTriangles, 0,
                                   Mesh::kIndicesMarkCollisionDirty | Mesh::kIndicesDontCheckRange);
        before += subMesh.vertexCount;
    }
    if (mergeSubMeshes)
    {
        destination.SetIndices(all.data(), uint32_t(all.size()), 0, kPrimitiveTriangles, 0,
                               Mesh::kIndicesMarkCollisionDirty | Mesh::kIndicesWholeMesh |
                                   Mesh::kIndicesDontRecalculateBounds | Mesh::kIndicesDontCheckRange);
        // The whole-mesh flag copied the mesh's bounds into sub-mesh 0 before they were recomputed
        // from the new vertices, so they are computed here.
        destination.RecalculateSubMeshBounds(0);
    }
    destination.RecalculateBounds();
    // Conversion depends on what the device supports, so without a device the formats stay as
    // built.
    if (HasGfxDevice())
        destination.ConvertToSupportedFormats();
}
