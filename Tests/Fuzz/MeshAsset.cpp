// Fuzzes mesh assets the way the player takes them: the stored bytes of one mesh (plain or compressed) are
// read by the fast or the tolerant reader, its streamed vertex bytes (when asked) read from a resource file
// through the asynchronous upload, the mesh is awoken and uploaded to Mesa's headless OpenGL ES device, one
// sub-mesh is drawn through a material of the built-in coloured shader, a few of the script-side changes
// are made, and the mesh is written, read again and destroyed.
//
// Input: byte 0 holds the options: bit 0 the tolerant reader, bit 1 streamed vertex data (the stream path
// points at a file of the input's bytes; the stored offset and size stand), bits 2 and 3 the sub-mesh drawn,
// bit 4 edits (bounds, normals, a sub-mesh count, triangles, combining), bit 5 a non-readable mesh, bit 6 a
// compressed write and read; the rest is the mesh's bytes. With an empty corpus folder the target seeds it
// with plain and compressed meshes of several layouts.

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshSubMeshDraw.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tools/DataWriters/EngineBringUp.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace meshfuzz
{
GfxDeviceGLES* s_Device = nullptr;
TypeTree* s_Tree = nullptr;
Shader* s_Shader = nullptr;
Material* s_Material = nullptr;
std::string s_StreamPath;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

Mesh* ProduceMesh()
{
    return static_cast<Mesh*>(
        Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// The built-in coloured shader, as the loader loads it; the other built-in shaders go again.
void LoadShader()
{
    for (Shader* shader : fuzzshaders::LoadStoredBuiltinShaders())
    {
        if (s_Shader == nullptr && std::strcmp(shader->GetName(), "Hidden/Internal-Colored") == 0)
            s_Shader = shader;
        else
            DeleteObjectAndUnregister(shader);
    }
    if (s_Shader == nullptr)
        std::abort();
    s_Material = Material::CreateMaterial(s_Shader, 0);
    s_Material->SetFloat(GetPropertyID("_Cull"), 0.0f);
}

// Seeds of several layouts: a coloured quad, a skinned strip with blend shapes and bind poses, quads in a
// second sub-mesh with 32-bit indices; each plain and at the three compression levels.
void WriteSeeds(const std::string& folder)
{
    std::vector<Mesh*> meshes;
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
        mesh->SetVertices(positions, 4);
        const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        mesh->SetColors32(colors, 4);
        const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        mesh->SetUVs(0, uvs, 2, 4);
        const uint32_t indices[6] = {0, 3, 1, 3, 0, 2};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateNormals();
        meshes.push_back(mesh);
    }
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        const Vector3f positions[5] = {{-1, -1, 0}, {-0.5f, 1, 0}, {0, -1, 0}, {0.5f, 1, 0}, {1, -1, 0}};
        mesh->SetVertices(positions, 5);
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetTranslate(Vector3f(0, 1, 0));
        mesh->SetBindPoses(poses, 2);
        BoneWeights4 weights[5] = {};
        for (int v = 0; v < 5; ++v)
        {
            weights[v].weight[0] = 0.75f;
            weights[v].weight[1] = 0.25f;
            weights[v].boneIndex[1] = 1;
        }
        mesh->SetBoneWeights(weights, 5);
        BlendShapeData& shapes = mesh->GetWriteBlendShapeData();
        BlendShapeVertex moved;
        moved.index = 2;
        moved.vertex = Vector3f(0, 0.5f, 0);
        shapes.vertices.push_back(moved);
        MeshBlendShape frame;
        frame.vertexCount = 1;
        shapes.shapes.push_back(frame);
        MeshBlendShapeChannel channel;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
        const uint32_t strip[5] = {0, 1, 2, 3, 4};
        mesh->SetIndices(strip, 5, 0, kPrimitiveTriangleStrip);
        mesh->RecalculateBounds();
        meshes.push_back(mesh);
    }
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetIndexFormat(kMeshIndexFormat32);
        const Vector3f positions[6] = {{-1, -1, 0}, {0, -1, 0}, {0, 0, 0}, {-1, 0, 0}, {1, 1, 0}, {1, 0, 0}};
        mesh->SetVertices(positions, 6);
        const Vector4f tangents[6] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, -1},
                                      {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
        mesh->SetTangents(tangents, 6);
        mesh->SetSubMeshCount(2, false);
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        const uint32_t quads[8] = {0, 1, 2, 3, 2, 5, 4, 3};
        mesh->SetIndices(quads, 8, 1, kPrimitiveQuads);
        meshes.push_back(mesh);
    }
    int number = 0;
    for (Mesh* mesh : meshes)
    {
        for (uint8_t level = 0; level <= 3; ++level)
        {
            mesh->SetMeshCompression(level);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            WriteObjectToArray(*mesh, bytes);
            for (uint8_t options : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x04), uint8_t(0x30), uint8_t(0x51)})
            {
                std::ofstream out(folder + "/seed-" + std::to_string(number++), std::ios::binary);
                out.put(char(options));
                out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
        }
        DeleteObjectAndUnregister(mesh);
    }
}

void Draw(Mesh& mesh, int subMesh)
{
    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = s_Device->GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = s_Device->GetBackBufferDepthSurface();
    setup.cubemapFace = -1;
    setup.flags = 0x10;
    s_Device->SetRenderTargets(setup);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    const int32_t channels = s_Material->SetPass(0, GetGlobalPassContext(), s_Shader->GetActiveSubShaderIndex());
    if (channels < 0)
        return;
    DrawMeshSubMesh(*s_Device, mesh, uint32_t(channels), subMesh);
}

void Edit(Mesh& mesh)
{
    mesh.RecalculateBounds();
    mesh.RecalculateNormals();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    mesh.GetVertices(positions);
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetAllTriangles(triangles);
    uint32_t out[3];
    mesh.GetTriangle(0, out);
    mesh.GetPrimitiveCount();
    mesh.GetMaxBoneIndex();
    mesh.GetCachedBonesAABB();
    mesh.GetTwoBoneWeights();
    Mesh* combined = CreateObjectFromCode<Mesh>();
    dynamic_array<CombineInstance> inputs(kMemTempAlloc);
    for (int i = 0; i < mesh.GetSubMeshCount() && i < 3; ++i)
    {
        CombineInstance input;
        input.mesh = &mesh;
        input.subMeshIndex = i;
        input.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
        inputs.push_back(input);
    }
    CombineMeshes(inputs, *combined, (positions.size() & 1) != 0, true);
    Draw(*combined, 0);
    DeleteObjectAndUnregister(combined);
    mesh.SetSubMeshCount(mesh.GetSubMeshCount() + 1, true);
    mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), mesh.GetSubMeshCount() - 1, kPrimitiveTriangles);
}
} // namespace meshfuzz
} // namespace

using namespace meshfuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    CreateVirtualFileSystem();
    CreateAsyncReadManager();
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
        std::abort();
    CreateGlobalPassContext();
    s_Device->BeginFrame();
    LoadShader();
    // The stored layout the tolerant reader walks: the running class's own.
    Mesh* layout = ProduceMesh();
    s_Tree = new TypeTree(kMemTempAlloc);
    GenerateTypeTree(*layout, *s_Tree, 0);
    DeleteObjectAndUnregister(layout);
    s_StreamPath = "/tmp/zorva-fuzz-mesh-" + std::to_string(getpid()) + ".resS";
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    Mesh* mesh = ProduceMesh();
    {
        MemoryCacheReader cache(bytes);
        if ((options & 1) != 0)
            ReadObjectWithTypeTree(*mesh, cache, 0, bytes.size(), s_Tree->Root(), kNoTransferInstructionFlags);
        else
            ReadObjectFast(*mesh, cache, 0, bytes.size());
    }
    if ((options & 2) != 0)
    {
        WriteBytesToFile(data, size, s_StreamPath.c_str());
        mesh->GetStreamData().path = s_StreamPath.c_str();
    }
    else
        mesh->GetStreamData().path.clear();
    if ((options & 0x20) != 0)
        mesh->SetIsReadable(false);
    mesh->PostRead();
    mesh->AwakeFromLoad(kDidLoadFromDisk);
    Draw(*mesh, (options >> 2) & 3);
    if ((options & 0x10) != 0 && mesh->IsReadable())
    {
        Edit(*mesh);
        Draw(*mesh, (options >> 2) & 3);
    }

    // Written and read again, compressed when asked.
    mesh->GetStreamData().path.clear();
    if ((options & 0x40) != 0)
        mesh->SetMeshCompression(uint8_t(1 + (options >> 7)));
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToArray(*mesh, written);
    Mesh* again = ProduceMesh();
    MemoryCacheReader againCache(written);
    if (ReadObjectFast(*again, againCache, 0, written.size()) != written.size())
        __builtin_trap();
    again->PostRead();
    again->AwakeFromLoad(kDidLoadFromDisk);
    Draw(*again, 0);
    DeleteObjectAndUnregister(again);
    DeleteObjectAndUnregister(mesh);
    return 0;
}
