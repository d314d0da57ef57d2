#pragma once
// Skinned meshes in tests: a strip of two quads along x bound rigidly to two bones (the left quad to bone 0
// at the origin, the right one to bone 1 at the strip's middle), and a blend-shape channel from vertex
// deltas, both filled into a caller's mesh; the job queue skinning runs on; and GPU skinning switched on with
// chosen device capabilities.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

namespace skinnedtest
{
// The global job queue that skinning's geometry jobs run on, for the fixture's lifetime unless one exists.
class ScopedJobQueue
{
public:
    ScopedJobQueue() : m_Own(!JobQueueExists())
    {
        if (m_Own)
            JobQueue::CreateGlobal("Job", "Worker", 2);
    }
    ~ScopedJobQueue()
    {
        if (m_Own)
            JobQueue::DestroyGlobal();
    }
    ScopedJobQueue(const ScopedJobQueue&) = delete;
    ScopedJobQueue& operator=(const ScopedJobQueue&) = delete;

private:
    bool m_Own;
};

// GPU skinning on (the player setting, made when there is none) with the skinning capability bits and the
// compute bits (bit 1: compute may write vertex buffers) of the caller, all put back afterwards.
class ScopedGPUSkinning
{
public:
    ScopedGPUSkinning(uint8_t skinningCaps, uint8_t computeCaps)
    {
        if (GetPlayerSettingsPtr() == nullptr)
        {
            m_Made = CreateObjectFromCode<PlayerSettings>();
            SetManagerInSlot(ManagerContext::kPlayerSettings, m_Made);
        }
        m_SavedSetting = GetPlayerSettingsPtr()->gpuSkinning;
        GetPlayerSettingsPtr()->gpuSkinning = true;
        GraphicsCaps& caps = GetGraphicsCaps();
        m_SavedSkinning = caps.skinningCaps;
        m_SavedCompute = caps.computeBufferCaps;
        caps.skinningCaps = skinningCaps;
        caps.computeBufferCaps = computeCaps;
    }
    ~ScopedGPUSkinning()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.skinningCaps = m_SavedSkinning;
        caps.computeBufferCaps = m_SavedCompute;
        GetPlayerSettingsPtr()->gpuSkinning = m_SavedSetting;
        if (m_Made != nullptr)
        {
            SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
            DestroyObjectHighLevel(m_Made);
        }
    }
    ScopedGPUSkinning(const ScopedGPUSkinning&) = delete;
    ScopedGPUSkinning& operator=(const ScopedGPUSkinning&) = delete;

private:
    PlayerSettings* m_Made = nullptr;
    bool m_SavedSetting = false;
    uint8_t m_SavedSkinning = 0;
    uint8_t m_SavedCompute = 0;
};

// Engine materials made on first use (the default material of an empty slot) go with the test.
inline void DeleteMaterialsBut(Material* keep)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Material>(), materials, true);
    for (Object* made : materials)
        if (made != keep)
            DeleteObjectAndUnregister(made);
}

// Vertices 0-3 the left quad (x -0.6 to 0), 4-7 the right one (0 to 0.6), y -0.1 to 0.1; bone 1 sits at x 0
// with its bind pose undoing that place. Coloured for the coloured shader.
inline void FillTwoBoneStrip(Mesh& mesh, const ColorRGBA32& color)
{
    const Vector3f positions[8] = {{-0.6f, -0.1f, 0}, {0, -0.1f, 0},    {-0.6f, 0.1f, 0}, {0, 0.1f, 0},
                                   {0, -0.1f, 0},     {0.6f, -0.1f, 0}, {0, 0.1f, 0},     {0.6f, 0.1f, 0}};
    mesh.SetVertices(positions, 8);
    ColorRGBA32 colors[8];
    for (ColorRGBA32& c : colors)
        c = color;
    mesh.SetColors32(colors, 8);
    BoneWeights4 weights[8] = {};
    for (int v = 0; v < 8; ++v)
    {
        weights[v].weight[0] = 1.0f;
        weights[v].boneIndex[0] = v < 4 ? 0 : 1;
    }
    mesh.SetBoneWeights(weights, 8);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh.SetBindPoses(poses, 2);
    const uint32_t indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    mesh.SetIndices(indices, 12, 0, kPrimitiveTriangles);
}

// One channel named `name` with frames at the full weights, each frame moving the listed vertices by its
// delta times the frame's number (1, 2, ...).
inline void AddChannel(Mesh& mesh, const char* name, const float* fullWeights, int frames, const uint32_t* vertices,
                       int vertexCount, const Vector3f& delta)
{
    BlendShapeData& data = mesh.GetWriteBlendShapeData();
    MeshBlendShapeChannel channel;
    channel.name.assign(name, kMemDynamicArray);
    channel.nameHash = Crc32Compute(name, std::strlen(name));
    channel.frameIndex = int32_t(data.shapes.size());
    channel.frameCount = frames;
    data.channels.push_back(channel);
    for (int f = 0; f < frames; ++f)
    {
        MeshBlendShape shape;
        shape.firstVertex = uint32_t(data.vertices.size());
        shape.vertexCount = uint32_t(vertexCount);
        data.shapes.push_back(shape);
        data.fullWeights.push_back(fullWeights[f]);
        for (int v = 0; v < vertexCount; ++v)
        {
            BlendShapeVertex vertex;
            vertex.index = vertices[v];
            vertex.vertex = delta * float(f + 1);
            data.vertices.push_back(vertex);
        }
    }
}
} // namespace skinnedtest
