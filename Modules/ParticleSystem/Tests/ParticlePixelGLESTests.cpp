// Particles drawn on Mesa through their render node: the camera's will-render list copies the live particles
// into a geometry job that writes camera-facing quads into a per-frame vertex buffer, the render-node queue
// fills the node from the draw record, and the node's draw operation draws the quads after the material's
// pass. Each particle shows as a square of its size and colour at its position.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Transform/Transform.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
struct KnownParticle
{
    Vector3f position;
    float size;
    uint32_t color; // RGBA32, red in the low byte
};

class ParticlePixelTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
            m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
        if (m_GameObject != nullptr)
            DestroyGameObject(*m_GameObject);
        // Materials the renderer made of its own.
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        for (Object* made : materials)
            if (std::find(m_Objects.begin(), m_Objects.end(), made) == m_Objects.end())
                DeleteObjectAndUnregister(made);
        m_Jobs.reset();
        MeshDrawGLESTest::TearDown();
    }

    // A stopped system in world space holding exactly the given particles.
    ParticleSystem& SystemWith(const std::vector<KnownParticle>& particles)
    {
        m_GameObject = &NewGameObject("Particles");
        ParticleSystem& system = AddComponent<ParticleSystem>(*m_GameObject);
        system.Stop(ParticleSystem::kStopEmittingAndClear);
        ParticleSystemState& state = system.GetState();
        state.simulationMatrix.SetIdentity();
        state.inverseSimulationMatrix.SetIdentity();
        state.emitterMatrix.SetIdentity();
        ParticleBuffer& buffer = system.GetParticles();
        buffer.SetCount(particles.size());
        for (size_t i = 0; i < particles.size(); ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
                buffer.position[axis][i] = particles[i].position[axis];
            buffer.startSize[0][i] = particles[i].size;
            buffer.color[i] = particles[i].color;
            buffer.rotation[2][i] = 0.0f;
            // Older particles first in the buffer.
            buffer.agePercent[i] = 0.5f - 0.1f * float(i);
            buffer.invStartLifetime[i] = 1.0f;
        }
        return system;
    }

    // The camera looks down -z from the origin with identity matrices: x and y in -1..1 cover the target.
    static WillRenderCameraInfo IdentityCamera()
    {
        WillRenderCameraInfo camera;
        std::memset(static_cast<void*>(&camera), 0, sizeof(camera));
        camera.viewMatrix.SetIdentity();
        camera.worldToCameraMatrix.SetIdentity();
        camera.cullingMatrix.SetIdentity();
        return camera;
    }

    void Draw(ParticleSystemRenderer& renderer, Material& material)
    {
        BaseRenderer* renderers[1] = {&renderer};
        BaseRenderer::InvokeWillRenderCallbacks(kRendererParticleSystem, renderers, 1, IdentityCamera());
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(1, queue.GetNodeCount());
        const RenderNode& node = queue.GetNode(0);
        ASSERT_NE(nullptr, node.draw);
        ClearTarget(ColorRGBAf(0, 0, 0, 1));
        const int32_t channels = ApplyPassWithIdentityView(material);
        ASSERT_GE(channels, 0);
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        node.draw(queue, 0, uint32_t(channels), 0);
        queue.Clear(false);
    }

    // Column or row of a coordinate in -1..1 on the 64-pixel target.
    static int PixelOf(float x) { return int(std::floor((x + 1.0f) * 32.0f)); }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    GameObject* m_GameObject = nullptr;
};

TEST_F(ParticlePixelTest, KnownParticlesShowAsSquaresOfTheirSizeAndColour)
{
    const std::vector<KnownParticle> particles = {
        {{-0.5f, -0.5f, -1.0f}, 0.5f, 0xFF0000FFu},
        {{0.5f, 0.5f, -1.0f}, 0.25f, 0xFF00FF00u},
        {{0.5f, -0.5f, -1.0f}, 0.5f, 0xFFFF0000u},
    };
    ParticleSystem& system = SystemWith(particles);
    ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    renderer.SetMaterial(material->GetInstanceID(), 0);
    Draw(renderer, *material);
    ASSERT_EQ(3u, renderer.GetDrawRecord().particleCount);

    const std::vector<Pixel> frame = CaptureAll();
    for (const KnownParticle& particle : particles)
    {
        const float half = particle.size * 0.5f;
        const Pixel expected = {uint8_t(particle.color & 0xFF), uint8_t((particle.color >> 8) & 0xFF),
                                uint8_t((particle.color >> 16) & 0xFF), 255};
        const int column = PixelOf(particle.position.x), row = PixelOf(particle.position.y);
        const Pixel& centre = frame[size_t(row * 64 + column)];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c], centre[c], 2) << "particle at " << particle.position.x << ", "
                                                   << particle.position.y << " channel " << c;
        // Just inside and just outside each edge.
        const int inside = int(half * 32.0f) - 1, outside = int(half * 32.0f) + 1;
        for (int d : {-1, 1})
        {
            const Pixel& edge = frame[size_t(row * 64 + column + d * inside)];
            EXPECT_NE(0, edge[0] + edge[1] + edge[2]) << "column " << column + d * inside;
            const Pixel& beyond = frame[size_t(row * 64 + column + d * outside)];
            EXPECT_EQ(0, beyond[0] + beyond[1] + beyond[2]) << "column " << column + d * outside;
            const Pixel& above = frame[size_t((row + d * outside) * 64 + column)];
            EXPECT_EQ(0, above[0] + above[1] + above[2]) << "row " << row + d * outside;
        }
    }
    EXPECT_EQ(0, frame[32 * 64 + 32][0] + frame[32 * 64 + 32][1] + frame[32 * 64 + 32][2]);
}

TEST_F(ParticlePixelTest, DistanceSortingDrawsTheNearerParticleInFront)
{
    // Two overlapping particles: the nearer (red) comes first in the buffer and must still end on top.
    const std::vector<KnownParticle> particles = {
        {{0.0f, 0.0f, -0.5f}, 0.5f, 0xFF0000FFu},
        {{0.1f, 0.0f, -2.0f}, 1.0f, 0xFFFF0000u},
    };
    ParticleSystem& system = SystemWith(particles);
    ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    renderer.SetMaterial(material->GetInstanceID(), 0);
    for (uint16_t mode : {ParticleGeometry::kSortNone, ParticleGeometry::kSortByDistance})
    {
        renderer.SetSortMode(mode);
        Draw(renderer, *material);
        const Pixel centre = CaptureAll()[32 * 64 + 32];
        if (mode == ParticleGeometry::kSortByDistance)
        {
            EXPECT_GT(centre[0], 250);
            EXPECT_EQ(0, centre[2]);
        }
        else
        {
            // Unsorted, the buffer order draws the far one last.
            EXPECT_GT(centre[2], 250);
            EXPECT_EQ(0, centre[0]);
        }
        m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
    }
}
} // namespace
