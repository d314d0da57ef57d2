#pragma once
// Skybox and projector drawing on Mesa: a 64 x 64 back buffer that is also the screen, shaders made from
// source with GLSL written beside them, cameras on game objects, a unit quad mesh, and render-node queues
// filled with quad receivers that draw through the mesh-node callback. Everything a test makes goes after it,
// the skybox's shared buffers included, while the device still exists.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/CameraGLESTestSupport.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace projectorskyboxtest
{
using namespace cameraglestest;

// Places the vertices with the world matrix and writes one colour (a GLSL expression).
inline std::string FlatGlsl(const std::string& color)
{
    return "#ifdef VERTEX\n"
           "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
           "void main() { gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "ZORVA_FRAGMENT_OUTPUT\n"
           "void main() { ZORVA_FRAG_COLOR = " +
           color + "; }\n#endif\n";
}

// The sky sphere's texture coordinate is its direction, `dir` in the fragment, which writes a colour expression of it.
inline std::string SkyDirectionGlsl(const std::string& color)
{
    return "#ifdef VERTEX\n"
           "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
           "ZORVA_VERTEX_INPUT highp vec3 in_TEXCOORD0;\n"
           "ZORVA_VARYING_OUT highp vec3 dir;\n"
           "void main() { dir = in_TEXCOORD0;\n"
           "  gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "ZORVA_VARYING_IN highp vec3 dir;\n"
           "ZORVA_FRAGMENT_OUTPUT\n"
           "void main() { ZORVA_FRAG_COLOR = " +
           color + "; }\n#endif\n";
}

// One receiver quad of a queue: its world rectangle (x, y from min to max at z = 0), layer and material.
struct Receiver
{
    float minX, minY, maxX, maxY;
    int32_t layer;
    Material* material;
};

// Writes receiver nodes that draw the quad mesh through the mesh-node callback.
class ReceiverNodes : public ExtraRenderNodeSource
{
public:
    ReceiverNodes(Mesh& mesh, std::vector<Receiver> receivers) : m_Mesh(mesh), m_Receivers(std::move(receivers)) {}
    uint32_t GetRenderNodeCount() const override { return uint32_t(m_Receivers.size()); }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstIndex, PageAllocatorBlock& allocator,
                            const ProbeSamplingContext*) override
    {
        for (size_t i = 0; i < m_Receivers.size(); ++i)
        {
            const Receiver& r = m_Receivers[i];
            RenderNode& node = queue.GetNode(firstIndex + uint32_t(i));
            std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
            Matrix4x4f world;
            world.SetScale(Vector3f(r.maxX - r.minX, r.maxY - r.minY, 1));
            world.Get(0, 3) = r.minX;
            world.Get(1, 3) = r.minY;
            node.transformInfo.worldMatrix = world;
            node.transformInfo.worldAABB = AABB(Vector3f((r.minX + r.maxX) * 0.5f, (r.minY + r.maxY) * 0.5f, 0),
                                                Vector3f((r.maxX - r.minX) * 0.5f, (r.maxY - r.minY) * 0.5f, 0));
            node.layer = r.layer;
            node.materialCount = 1;
            node.materials = static_cast<RenderNodeMaterial*>(allocator.Allocate(sizeof(RenderNodeMaterial)));
            node.materials[0] = RenderNodeMaterial{r.material->AcquireSharedMaterialData(), -1};
            node.perTypeData = new (allocator.Allocate(sizeof(MeshDataRefs))) MeshDataRefs(m_Mesh);
            node.draw = &DrawUtil::DrawMeshNodeCallback;
            node.cleanup = &DrawUtil::ReleaseMeshNodeCallback;
        }
        return firstIndex + uint32_t(m_Receivers.size());
    }

private:
    Mesh& m_Mesh;
    std::vector<Receiver> m_Receivers;
};

class ProjectorSkyboxGLESTest : public CameraGLESTest
{
protected:
    ProjectorSkyboxGLESTest() : CameraGLESTest(64, 64) {}
    void TearDown() override
    {
        // The queue's nodes hold the quad mesh's data and their materials.
        m_Queue.reset();
        CameraGLESTest::TearDown();
    }
    void DestroyAfterGameObjects() override
    {
        if (m_Settings != nullptr)
        {
            SetManagerInSlot(ManagerContext::kRenderSettings, nullptr);
            DestroyObjectHighLevel(m_Settings);
        }
        ReleaseSkyboxGeometry();
    }

    // A shader of one sub-shader from pass blocks; each pass writes its colour expression with its state.
    Shader* PassShader(const std::string& name, const std::vector<std::string>& colors,
                       const std::string& state = "cull 0\nztest 4\nzwrite 0\n", const std::string& tags = "")
    {
        std::string source = "shader " + name + "\nsubshader\n" + tags;
        for (size_t i = 0; i < colors.size(); ++i)
        {
            const std::string file = name.substr(name.find('/') + 1) + std::to_string(i) + ".glsl";
            m_Sources.Glsl(file, FlatGlsl(colors[i]));
            source += "pass\n" + state + "variant " + file + "\n";
        }
        return Load(source);
    }
    // A perspective camera at the origin turned by the rotation, over the whole back buffer.
    Camera& MakeCamera(const Quaternionf& rotation, uint32_t clearFlags = Camera::kSkybox)
    {
        GameObject& go = NewTracked("camera");
        go.GetTransformPtr()->SetRotation(rotation);
        Camera& camera = AddComponent<Camera>(go);
        camera.SetHDR(false);
        camera.SetClearFlags(clearFlags);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        return camera;
    }
    RenderSettings& Settings()
    {
        if (m_Settings == nullptr)
        {
            m_Settings = CreateObjectFromCode<RenderSettings>();
            SetManagerInSlot(ManagerContext::kRenderSettings, m_Settings);
        }
        return *m_Settings;
    }
    // What a render loop does for the skybox: the camera's target and matrices, the clear, then the sky.
    void RenderCameraSky(Camera& camera)
    {
        camera.SetupRender(GetGlobalPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget);
        camera.ClearWithSkybox(false);
        camera.RenderSkybox(GetGlobalPassContext());
    }

    // A quad from (0, 0) to (1, 1) at z = 0, uploaded.
    Mesh& QuadMesh()
    {
        if (m_Mesh == nullptr)
        {
            m_Mesh = Own(CreateObjectFromCode<Mesh>());
            const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
            const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
            m_Mesh->SetVertices(positions, 4);
            m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
            MeshDrawBuffers buffers;
            m_Mesh->GetMeshBuffers(buffers, 1);
        }
        return *m_Mesh;
    }

    // Identity view and projection: x and y in -1..1 cover the back buffer.
    void ClipSpaceView(const ColorRGBAf& clear)
    {
        m_Gles->ClearBackBuffer(clear);
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
    }
    // Builds a queue of the receivers (with projector nodes) and draws each receiver with its material.
    RenderNodeQueue& BuildAndDrawReceivers(const std::vector<Receiver>& receivers)
    {
        m_Receivers = std::make_unique<ReceiverNodes>(QuadMesh(), receivers);
        m_Extra[0] = m_Receivers.get();
        m_Queue = std::make_unique<RenderNodeQueue>(kMemTempJobAlloc);
        m_Queue->Build(m_Culling.Sources(m_Extra, 1), kRenderNodeQueueAppendProjectors);
        for (int32_t i = 0; i < m_Queue->GetNodeCount(); ++i)
        {
            const RenderNode& node = m_Queue->GetNode(uint32_t(i));
            const int32_t channels = receivers[size_t(i)].material->SetPass(0);
            m_Device->SetWorldMatrix(node.transformInfo.worldMatrix);
            node.draw(*m_Queue, uint32_t(i), uint32_t(channels), 0);
        }
        return *m_Queue;
    }

    // The pixel at a clip-space point of the back buffer.
    Pixel ReadAt(float x, float y) { return Read(int32_t((x + 1.0f) * 32.0f), int32_t((y + 1.0f) * 32.0f)); }

    RenderSettings* m_Settings = nullptr;
    Mesh* m_Mesh = nullptr;
    renderertest::TestCulling m_Culling;
    std::unique_ptr<ReceiverNodes> m_Receivers;
    ExtraRenderNodeSource* m_Extra[1] = {};
    std::unique_ptr<RenderNodeQueue> m_Queue;
};
} // namespace projectorskyboxtest
