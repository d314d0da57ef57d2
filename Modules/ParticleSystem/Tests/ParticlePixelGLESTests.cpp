// Particles drawn on Mesa through their render node: the camera's will-render list copies the live particles
// into a geometry job that writes camera-facing quads into a per-frame vertex buffer, the render-node queue
// fills the node from the draw record, and the node's draw operation draws the quads after the material's
// pass. Each particle shows as a square of its size and colour at its position. The last tests go through a
// whole camera frame (culling, will-render list, render loop), whose view matrix mirrors z.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{
struct KnownParticle
{
    Vector3f position;
    float size;
    uint32_t color; // RGBA32, red in the low byte
};

class ParticlePixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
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
            if (made != m_DefaultMaterial && std::find(m_Objects.begin(), m_Objects.end(), made) == m_Objects.end())
                DeleteObjectAndUnregister(made);
        m_Jobs.reset();
        RenderLoopGLESTest::TearDown();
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
            buffer.randomSeed[i] = 0x9E3779B9u * uint32_t(i + 1);
            // Bounds around every particle, for a camera's culling.
            for (int axis = 0; axis < 3; ++axis)
            {
                const float low = particles[i].position[axis] - particles[i].size;
                const float high = particles[i].position[axis] + particles[i].size;
                state.boundsMin[axis] = i == 0 ? low : std::min(state.boundsMin[axis], low);
                state.boundsMax[axis] = i == 0 ? high : std::max(state.boundsMax[axis], high);
            }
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

    void Draw(ParticleSystemRenderer& renderer, Material& material,
              const WillRenderCameraInfo& camera = IdentityCamera(), uint32_t stencil = 0)
    {
        BaseRenderer* renderers[1] = {&renderer};
        BaseRenderer::InvokeWillRenderCallbacks(kRendererParticleSystem, renderers, 1, camera);
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(1, queue.GetNodeCount());
        const RenderNode& node = queue.GetNode(0);
        ASSERT_NE(nullptr, node.draw);
        ClearTarget(ColorRGBAf(0, 0, 0, 1), 1.0f, stencil);
        const int32_t channels = ApplyPassWithIdentityView(material);
        ASSERT_GE(channels, 0);
        // The node draws world-space vertices whatever matrix the loop left.
        Matrix4x4f elsewhere;
        elsewhere.SetTranslate(Vector3f(5, 5, 0));
        m_Device->SetWorldMatrix(elsewhere);
        node.draw(queue, 0, uint32_t(channels), 0);
        queue.Clear(false);
        m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
    }

    ParticleSystemRenderer& RendererWith(const std::vector<KnownParticle>& particles, Material*& material)
    {
        ParticleSystem& system = SystemWith(particles);
        ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
        renderer.SetMaterial(material->GetInstanceID(), 0);
        return renderer;
    }

    // Particles of one size that stay where the enabled shape of that type starts them.
    static ShapeModule& StillShapedParticles(ParticleSystem& system, int32_t type, float size)
    {
        InitialModule& main = system.GetModules().initial;
        main.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        main.startLifetime.Reset(MinMaxCurveMode::Scalar, 5.0f);
        main.startSize.Reset(MinMaxCurveMode::Scalar, size);
        ShapeModule& shape = system.GetModules().shape;
        shape.enabled = true;
        shape.type = type;
        return shape;
    }

    // Width in pixels of the coloured run through the row of a coordinate.
    static int RunWidth(const std::vector<Pixel>& frame, int row)
    {
        int width = 0;
        for (int column = 0; column < 64; ++column)
        {
            const Pixel& p = frame[size_t(row * 64 + column)];
            width += p[0] + p[1] + p[2] != 0 ? 1 : 0;
        }
        return width;
    }
    static bool Lit(const std::vector<Pixel>& frame, int column, int row)
    {
        const Pixel& p = frame[size_t(row * 64 + column)];
        return p[0] + p[1] + p[2] != 0;
    }

    // Column or row of a coordinate in -1..1 on the 64-pixel target.
    static int PixelOf(float x) { return int(std::floor((x + 1.0f) * 32.0f)); }

    // Left half red, right half green: which way round the quad shows.
    Material* HalvesMaterial()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(2, 1, 4, 0));
        const ColorRGBA32 texels[2] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
        texture->SetPixels32(0, texels, 2);
        texture->SetFilterMode(0);
        texture->UploadTexture();
        Material* material = Material::CreateMaterial(LoadPlayerDataShader("Particles-AlphaBlended.shader"), 0);
        m_Objects.insert(m_Objects.begin(), material);
        material->SetTexture(GetPropertyID("_MainTex"), texture);
        return material;
    }
    // A material of a player shader whose texture is one white texel: the particles show their own colour.
    Material* WhiteTextureMaterial(const char* shader)
    {
        Material* material = Material::CreateMaterial(LoadPlayerDataShader(shader), 0);
        m_Objects.insert(m_Objects.begin(), material);
        Texture2D* white = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), white);
        EXPECT_TRUE(white->InitTexture(1, 1, 4, 0));
        const ColorRGBA32 texel = {255, 255, 255, 255};
        white->SetPixels32(0, &texel, 1);
        white->UploadTexture();
        material->SetTexture(GetPropertyID("_MainTex"), white);
        return material;
    }
    // A playing system of one white particle that the camera's culling finds.
    ParticleSystemRenderer& OneParticle(const Vector3f& position, float size, Material& material)
    {
        ParticleSystem& system = SystemWith({{position, size, 0xFFFFFFFFu}});
        ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        renderer.SetMaterial(material.GetInstanceID(), 0);
        renderer.SetSystemActive(true, &system);
        return renderer;
    }
    // Draws the camera's frame and takes the system away again.
    std::vector<Pixel> RenderOnce(Camera& camera)
    {
        const std::vector<Pixel> pixels = Render(camera);
        m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
        GetRendererScene().ApplyPendingChanges();
        return pixels;
    }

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
            EXPECT_NEAR(expected[c], centre[c], 2)
                << "particle at " << particle.position.x << ", " << particle.position.y << " channel " << c;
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

// Births spread over the shape's rectangle; its texture, opaque on the right half only, clips the left half's
// births away at a threshold of one half, and nothing is drawn there.
TEST_F(ParticlePixelTest, TheShapesClipTextureLeavesTheClippedHalfWithoutParticles)
{
    Texture2D* mask = CreateObjectFromCode<Texture2D>();
    m_Objects.insert(m_Objects.begin(), mask);
    ASSERT_TRUE(mask->InitTexture(2, 1, 4, 0));
    const ColorRGBA32 texels[2] = {{255, 255, 255, 0}, {255, 255, 255, 255}};
    mask->SetIsReadable(true);
    mask->SetPixels32(0, texels, 2);
    Material* material = nullptr;
    ParticleSystemRenderer& renderer = RendererWith({}, material);
    ParticleSystem& system = *m_GameObject->QueryComponent<ParticleSystem>();
    ShapeModule& shape = StillShapedParticles(system, kShapeRectangle, 0.1f);
    shape.scale = Vector3f(1.6f, 1.6f, 1.0f);
    shape.texture = PPtr<Texture2D>(mask);
    for (float threshold : {0.0f, 0.5f})
    {
        system.Clear();
        shape.textureClipThreshold = threshold;
        system.EmitCount(300);
        Draw(renderer, *material);
        const std::vector<Pixel> frame = CaptureAll();
        int left = 0, right = 0;
        for (int row = 0; row < 64; ++row)
            for (int column = 0; column < 64; ++column)
                if (column < 30 || column > 33)
                    (column < 32 ? left : right) += Lit(frame, column, row) ? 1 : 0;
        EXPECT_GT(right, 400) << threshold;
        if (threshold > 0.0f)
            EXPECT_EQ(0, left) << "the clipped half";
        else
            EXPECT_GT(left, 400) << "nothing clipped";
    }
}

// A circle walked in even steps puts a burst of four at its compass points; the shape's scale of a quarter brings
// its radius of 2 into the view.
TEST_F(ParticlePixelTest, AnEvenlySpreadCircleDrawsABurstOfFourAtItsCompassPoints)
{
    Material* material = nullptr;
    ParticleSystemRenderer& renderer = RendererWith({}, material);
    ParticleSystem& system = *m_GameObject->QueryComponent<ParticleSystem>();
    ShapeModule& shape = StillShapedParticles(system, kShapeCircle, 0.2f);
    shape.radius.value = 2.0f;
    shape.radiusThickness = 0.0f;
    shape.arc.value = 360.0f;
    shape.arc.mode = kMultiModeEvenSpread;
    shape.scale = Vector3f(0.25f, 0.25f, 0.25f);
    system.EmitCount(4);
    ASSERT_EQ(4u, system.GetParticles().GetCount());
    Draw(renderer, *material);
    const std::vector<Pixel> frame = CaptureAll();
    int total = 0;
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column)
            total += Lit(frame, column, row) ? 1 : 0;
    for (auto [x, y] : {std::pair{0.5f, 0.0f}, std::pair{0.0f, 0.5f}, std::pair{-0.5f, 0.0f}, std::pair{0.0f, -0.5f}})
        EXPECT_TRUE(Lit(frame, PixelOf(x), PixelOf(y))) << x << ", " << y;
    for (auto [x, y] : {std::pair{0.35f, 0.35f}, std::pair{-0.35f, 0.35f}, std::pair{-0.35f, -0.35f},
                        std::pair{0.35f, -0.35f}, std::pair{0.0f, 0.0f}})
        EXPECT_FALSE(Lit(frame, PixelOf(x), PixelOf(y))) << x << ", " << y;
    // Four quads of about 6 pixels a side, and nothing else.
    EXPECT_GE(total, 4 * 25);
    EXPECT_LE(total, 4 * 64);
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

TEST_F(ParticlePixelTest, SizeLimitsClampParticlesToAShareOfTheView)
{
    // An orthographic view 2 wide: a maximum of an eighth of it is 0.25 and a minimum of an eighth as well.
    WillRenderCameraInfo camera = IdentityCamera();
    camera.orthographic = 1;
    camera.farPlaneWidth = 2.0f;
    camera.farPlane = 10.0f;
    struct Case
    {
        const char* name;
        float size, minSize, maxSize;
        int width;
    };
    const Case cases[] = {
        {"large particle under a maximum", 1.5f, 0.0f, 0.125f, 8},
        {"small particle over a minimum", 0.05f, 0.125f, 0.5f, 8},
        {"within the limits", 0.5f, 0.0f, 0.5f, 16},
    };
    for (const Case& c : cases)
    {
        Material* material = nullptr;
        ParticleSystemRenderer& renderer = RendererWith({{{0.0f, 0.0f, -1.0f}, c.size, 0xFF0000FFu}}, material);
        renderer.SetParticleSizeLimits(c.minSize, c.maxSize);
        Draw(renderer, *material, camera);
        const std::vector<Pixel> frame = CaptureAll();
        EXPECT_NEAR(c.width, RunWidth(frame, 32), 1) << c.name;
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
    }
}

TEST_F(ParticlePixelTest, QuadsHeldAgainstRollTurnByTheCameraRoll)
{
    // The camera record says the view rolls by an eighth of a turn while the view itself draws unrolled, so
    // a quad that holds against the roll shows as a diamond.
    WillRenderCameraInfo camera = IdentityCamera();
    const float half = float(M_PI) / 8.0f;
    camera.rotation = Quaternionf(0, 0, std::sin(half), std::cos(half));
    for (bool allowRoll : {true, false})
    {
        Material* material = nullptr;
        ParticleSystemRenderer& renderer = RendererWith({{{0.0f, 0.0f, -1.0f}, 0.75f, 0xFF00FF00u}}, material);
        renderer.SetAllowRoll(allowRoll);
        Draw(renderer, *material, camera);
        const std::vector<Pixel> frame = CaptureAll();
        // Near a corner of the square, and along the axis beyond its half size within the diagonal.
        const int corner = PixelOf(0.33f), beyond = PixelOf(0.45f), middle = PixelOf(0.0f);
        EXPECT_EQ(allowRoll, Lit(frame, corner, corner)) << allowRoll;
        EXPECT_EQ(!allowRoll, Lit(frame, beyond, middle)) << allowRoll;
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
    }
}

TEST_F(ParticlePixelTest, LocalSimulationSpaceDrawsAtTheSystemsPlace)
{
    Material* material = nullptr;
    ParticleSystemRenderer& renderer = RendererWith({{{0.0f, 0.0f, -1.0f}, 0.25f, 0xFFFF0000u}}, material);
    ParticleSystemState& state = m_GameObject->QueryComponent<ParticleSystem>()->GetState();
    state.simulationMatrix.SetTranslate(Vector3f(0.5f, -0.5f, 0.0f));
    state.simulationMatrix.InvertAffine(state.inverseSimulationMatrix);
    Draw(renderer, *material);
    const std::vector<Pixel> frame = CaptureAll();
    EXPECT_TRUE(Lit(frame, PixelOf(0.5f), PixelOf(-0.5f)));
    EXPECT_FALSE(Lit(frame, PixelOf(0.0f), PixelOf(0.0f)));
}

TEST_F(ParticlePixelTest, MaskInteractionDrawsInsideOrOutsideTheMask)
{
    // The sprite mask marks the stencil with 1: inside the mask everywhere, or nowhere.
    struct Case
    {
        int32_t mask;
        uint32_t stencil;
        bool drawn;
    };
    const Case cases[] = {
        {0, 0, true}, {0, 1, true}, {1, 1, true}, {1, 0, false}, {2, 1, false}, {2, 0, true},
    };
    for (const Case& c : cases)
    {
        Material* material = nullptr;
        ParticleSystemRenderer& renderer = RendererWith({{{0.0f, 0.0f, -1.0f}, 0.5f, 0xFF0000FFu}}, material);
        renderer.SetMaskInteraction(c.mask);
        Draw(renderer, *material, IdentityCamera(), c.stencil);
        EXPECT_EQ(c.drawn, Lit(CaptureAll(), 32, 32)) << "mask " << c.mask << " stencil " << c.stencil;
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
    }
}

TEST_F(ParticlePixelTest, FlipMirrorsTheParticleTexture)
{
    // Left half red, right half green, bottom half dimmer, drawn through the particle shader.
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Objects.insert(m_Objects.begin(), texture);
    ASSERT_TRUE(texture->InitTexture(2, 2, 4, 0));
    const ColorRGBA32 texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {128, 0, 0, 255}, {0, 128, 0, 255}};
    // Rows from the bottom: the dim row first.
    const ColorRGBA32 rows[4] = {texels[2], texels[3], texels[0], texels[1]};
    texture->SetPixels32(0, rows, 4);
    texture->SetFilterMode(0);
    texture->UploadTexture();
    Material* material = Material::CreateMaterial(LoadPlayerDataShader("Particles-AlphaBlended.shader"), 0);
    m_Objects.insert(m_Objects.begin(), material);
    material->SetTexture(GetPropertyID("_MainTex"), texture);
    struct Case
    {
        Vector3f flip;
        Pixel leftTop, rightBottom;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), {255, 0, 0, 255}, {0, 128, 0, 255}},
        {Vector3f(1, 0, 0), {0, 255, 0, 255}, {128, 0, 0, 255}},
        {Vector3f(0, 1, 0), {128, 0, 0, 255}, {0, 255, 0, 255}},
        {Vector3f(1, 1, 0), {0, 128, 0, 255}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = SystemWith({{{0.0f, 0.0f, -1.0f}, 1.0f, 0xFFFFFFFFu}});
        ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        renderer.SetMaterial(material->GetInstanceID(), 0);
        renderer.SetFlip(c.flip);
        Draw(renderer, *material);
        const std::vector<Pixel> frame = CaptureAll();
        const Pixel& leftTop = frame[size_t(PixelOf(0.25f) * 64 + PixelOf(-0.25f))];
        const Pixel& rightBottom = frame[size_t(PixelOf(-0.25f) * 64 + PixelOf(0.25f))];
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(c.leftTop[channel], leftTop[channel], 2) << c.flip.x << "," << c.flip.y;
            EXPECT_NEAR(c.rightBottom[channel], rightBottom[channel], 2) << c.flip.x << "," << c.flip.y;
        }
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
    }
}

TEST_F(ParticlePixelTest, CameraFrameDrawsParticlesTheRightWayRound)
{
    // The camera looks along +z from z = -10, two units wide: a unit particle covers the middle half.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* material = HalvesMaterial();
    const int32_t alignments[] = {ParticleSystemRenderer::kAlignView, ParticleSystemRenderer::kAlignFacing};
    for (int32_t alignment : alignments)
    {
        ParticleSystemRenderer& renderer = OneParticle(Vector3f(0, 0, 0), 1.0f, *material);
        renderer.SetRenderAlignment(alignment);
        const std::vector<Pixel> pixels = RenderOnce(camera);
        EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 24, 32)) << "left, alignment " << alignment;
        EXPECT_EQ((Pixel{0, 255, 0, 255}), At(pixels, 40, 32)) << "right, alignment " << alignment;
        EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, 8, 32)) << "outside, alignment " << alignment;
        EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, 32, 56)) << "above, alignment " << alignment;
    }
}

// Lit pixels of the frame's row or column through the middle, and in all; the background is blue.
struct Coverage
{
    int width, height, total;
};
Coverage CoverageOf(const std::vector<shaderdraw::Pixel>& pixels)
{
    Coverage c = {0, 0, 0};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const shaderdraw::Pixel& p = pixels[size_t(y * 64 + x)];
            const bool lit = p[2] != 255 || p[0] != 0 || p[1] != 0;
            c.total += lit ? 1 : 0;
            c.width += lit && y == 32 ? 1 : 0;
            c.height += lit && x == 32 ? 1 : 0;
        }
    return c;
}

TEST_F(ParticlePixelTest, VelocityQuadsFaceTheirMotion)
{
    // The camera looks along +z: a unit particle facing it covers the middle 32 x 32 pixels. A Velocity quad's
    // normal is the particle's motion: moving along the view it faces the camera, moving across it shows its
    // edge, moving half-way it is foreshortened by cos 45 degrees along the motion.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* material = HalvesMaterial();
    struct Case
    {
        const char* name;
        int32_t alignment;
        Vector3f velocity;
        int width, height;
    };
    const int kNone = -1;
    const Case cases[] = {
        {"view, moving along the view", ParticleSystemRenderer::kAlignView, {0, 0, 4}, 32, 32},
        {"view, moving across", ParticleSystemRenderer::kAlignView, {4, 0, 0}, 32, 32},
        {"velocity, moving along the view", ParticleSystemRenderer::kAlignVelocity, {0, 0, 4}, 32, 32},
        {"velocity, moving away along the view", ParticleSystemRenderer::kAlignVelocity, {0, 0, -4}, 32, 32},
        {"velocity, moving half-way", ParticleSystemRenderer::kAlignVelocity, {3, 0, 3}, 23, 32},
        {"velocity, moving across", ParticleSystemRenderer::kAlignVelocity, {4, 0, 0}, kNone, kNone},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& renderer = OneParticle(Vector3f(0, 0, 0), 1.0f, *material);
        renderer.SetRenderAlignment(c.alignment);
        ParticleBuffer& buffer = m_GameObject->QueryComponent<ParticleSystem>()->GetParticles();
        for (int axis = 0; axis < 3; ++axis)
            buffer.velocity[axis][0] = c.velocity[axis];
        const Coverage covered = CoverageOf(RenderOnce(camera));
        if (c.width == kNone)
        {
            // Edge-on: a line at most.
            EXPECT_LE(covered.total, 64) << c.name;
            continue;
        }
        EXPECT_NEAR(c.width, covered.width, 1) << c.name;
        EXPECT_NEAR(c.height, covered.height, 1) << c.name;
    }
}

TEST_F(ParticlePixelTest, AStretchedParticleMovingRightDrawsAHorizontalBar)
{
    // Head at x = 0.25 moving right at 1 with velocity scale 1: a bar one unit long (32 pixels) back to
    // x = -0.75, as wide as the particle (a quarter unit, 8 pixels).
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* material = WhiteTextureMaterial("Particles-AlphaBlended.shader");
    ParticleSystemRenderer& renderer = OneParticle(Vector3f(0.25f, 0, 0), 0.25f, *material);
    renderer.SetRenderMode(ParticleSystemRenderer::kStretchedBillboard);
    renderer.SetStretching(1.0f, 0.0f);
    m_GameObject->QueryComponent<ParticleSystem>()->GetParticles().velocity[0][0] = 1.0f;
    const std::vector<Pixel> pixels = RenderOnce(camera);
    const Coverage covered = CoverageOf(pixels);
    EXPECT_NEAR(32, covered.width, 1);
    EXPECT_NEAR(8, covered.height, 1);
    EXPECT_NEAR(32 * 8, covered.total, 16);
    const Pixel background = {0, 0, 255, 255};
    EXPECT_NE(background, At(pixels, PixelOf(-0.7f), 32)) << "tail";
    EXPECT_NE(background, At(pixels, PixelOf(0.2f), 32)) << "head";
    EXPECT_EQ(background, At(pixels, PixelOf(0.3f), 32)) << "before the head";
    EXPECT_EQ(background, At(pixels, PixelOf(-0.8f), 32)) << "behind the tail";
}

TEST_F(ParticlePixelTest, FlatParticlesSeenFromStraightAbove)
{
    // The camera looks down from y = 10 with the world's -z up the screen. A horizontal particle of size 2
    // lies on the ground as a square of side sqrt 2 (45 of the 64 pixels); a vertical one stands on its edge
    // and draws nothing.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Transform& view = *camera.GetGameObject().GetTransformPtr();
    view.SetPosition(Vector3f(0, 10, 0));
    view.SetRotation(Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)));
    Material* material = WhiteTextureMaterial("Particles-AlphaBlended.shader");
    struct Case
    {
        uint16_t mode;
        int side;
    };
    const Case cases[] = {{ParticleSystemRenderer::kHorizontalBillboard, 45},
                          {ParticleSystemRenderer::kVerticalBillboard, 0}};
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& renderer = OneParticle(Vector3f(0, 0, 0), 2.0f, *material);
        renderer.SetRenderMode(c.mode);
        // Larger than the default limit of half the view.
        renderer.SetParticleSizeLimits(0.0f, 2.0f);
        const Coverage covered = CoverageOf(RenderOnce(camera));
        EXPECT_NEAR(c.side, covered.width, 1) << c.mode;
        EXPECT_NEAR(c.side, covered.height, 1) << c.mode;
        EXPECT_NEAR(c.side * c.side, covered.total, 2 * c.side + 1) << c.mode;
    }
}

TEST_F(ParticlePixelTest, AParticleLeavesATrailOverItsPastPositionsColouredAlongIt)
{
    // The particle crossed the view from the left and now stands at x = 0.5; its points lie behind it back to
    // x = -0.75. The trail, a quarter unit wide, runs green at the particle to red at its oldest point.
    // A renderer of mode None draws the trail alone.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* particles = WhiteTextureMaterial("Particles-AlphaBlended.shader");
    Material* trails = WhiteTextureMaterial("Particles-Trail.shader");
    for (const uint16_t mode : {ParticleSystemRenderer::kBillboard, ParticleSystemRenderer::kNone})
    {
        ParticleSystemRenderer& renderer = OneParticle(Vector3f(0.5f, 0, 0), 0.25f, *particles);
        renderer.SetRenderMode(mode);
        renderer.SetMaterialCount(2);
        renderer.SetMaterial(trails->GetInstanceID(), 1);
        ParticleSystem& system = *m_GameObject->QueryComponent<ParticleSystem>();
        TrailModule& trail = system.GetModules().trail;
        trail.enabled = true;
        trail.inheritParticleColor = false;
        trail.lifetime.Reset(MinMaxCurveMode::Scalar, 100.0f);
        trail.trailClock = 10.0f;
        trail.colorOverTrail.SetMode(MinMaxGradientMode::SingleGradient);
        const GradientColorKey colors[2] = {GradientColorKey{ColorRGBAf(0, 1, 0, 1), 0.0f},
                                            GradientColorKey{ColorRGBAf(1, 0, 0, 1), 1.0f}};
        const GradientAlphaKey alphas[2] = {GradientAlphaKey{1.0f, 0.0f}, GradientAlphaKey{1.0f, 1.0f}};
        trail.colorOverTrail.GetMaxGradient().SetColorKeys(colors, 2);
        trail.colorOverTrail.GetMaxGradient().SetAlphaKeys(alphas, 2);
        ParticleBuffer& buffer = system.GetParticles();
        buffer.EnsureTrails(8);
        const float past[] = {-0.75f, -0.5f, -0.25f, 0.0f, 0.25f};
        for (size_t k = 0; k < 5; ++k)
            buffer.trails.Point(0, k) = Vector4f(past[k], 0, 0, 5.0f + float(k));
        buffer.trails.start[0] = 0;
        buffer.trails.head[0] = 4;
        buffer.trails.count[0] = 5;
        buffer.trailVertexCount = 2 * 5 + 4;
        // The system's bounds take in the trail, for the camera's culling.
        system.GetState().boundsMin.x = -1.0f;
        const std::vector<Pixel> pixels = RenderOnce(camera);
        const Pixel tail = At(pixels, PixelOf(-0.7f), 32), middle = At(pixels, PixelOf(-0.125f), 32);
        const Pixel nearHead = At(pixels, PixelOf(0.3f), 32);
        EXPECT_GT(tail[0], 200) << "red at the oldest point";
        EXPECT_LT(tail[1], 55);
        EXPECT_GT(nearHead[1], 170) << "green near the particle";
        EXPECT_LT(nearHead[0], 85);
        EXPECT_NEAR(middle[0], middle[1], 40) << "half-way between";
        EXPECT_EQ(0, middle[2]);
        // A quarter unit wide, and nothing behind the oldest point.
        int height = 0;
        for (int row = 0; row < 64; ++row)
            height += At(pixels, PixelOf(-0.4f), row)[2] != 255 ? 1 : 0;
        EXPECT_NEAR(8, height, 1);
        EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, PixelOf(-0.85f), 32));
        // The trail ends at the particle; the particle itself shows white ahead of it, or not at all in mode None.
        const Pixel head = At(pixels, PixelOf(0.45f), 32);
        EXPECT_TRUE(head[1] > 200 && head[0] < 40 && head[2] == 0) << int(head[0]) << " " << int(head[1]);
        const Pixel ahead = At(pixels, PixelOf(0.58f), 32);
        EXPECT_EQ(mode == ParticleSystemRenderer::kBillboard ? (Pixel{255, 255, 255, 255}) : (Pixel{0, 0, 255, 255}),
                  ahead);
    }
}

// A unit cube of 24 vertices (four a face) with its texture coordinates, centred on the origin.
Mesh* MakeCube(float scale = 1.0f)
{
    Mesh* cube = CreateObjectFromCode<Mesh>();
    std::vector<Vector3f> positions;
    std::vector<float> uvs;
    std::vector<uint32_t> indices;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f})
        {
            const uint32_t first = uint32_t(positions.size());
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int corner = 0; corner < 4; ++corner)
            {
                Vector3f p(0, 0, 0);
                p[axis] = side;
                p[u] = corner == 1 || corner == 2 ? 0.5f : -0.5f;
                p[v] = corner >= 2 ? 0.5f : -0.5f;
                positions.push_back(p);
                uvs.push_back(p[u] + 0.5f);
                uvs.push_back(p[v] + 0.5f);
            }
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(first + k);
        }
    for (Vector3f& p : positions)
        p *= scale;
    cube->SetVertices(positions.data(), uint32_t(positions.size()));
    cube->SetUVs(0, uvs.data(), 2, uint32_t(positions.size()));
    cube->SetSubMeshCount(1, true);
    cube->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return cube;
}

TEST_F(ParticlePixelTest, CubeParticlesDrawAsTheirMeshPlacedAndSized)
{
    // Cubes of size 0.5 facing the camera show as squares 16 pixels wide; turned an eighth about the view
    // axis, as diamonds 16 x sqrt 2 pixels across.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* material = WhiteTextureMaterial("Particles-AlphaBlended.shader");
    Mesh* cube = MakeCube();
    m_Objects.insert(m_Objects.begin(), cube);
    struct Case
    {
        float angle;
        int width;
    };
    for (const Case& c : {Case{0.0f, 16}, Case{float(M_PI) * 0.25f, 23}})
    {
        ParticleSystemRenderer& renderer = OneParticle(Vector3f(0, 0, 0), 0.5f, *material);
        renderer.SetRenderMode(ParticleSystemRenderer::kMesh);
        renderer.SetRenderAlignment(ParticleSystemRenderer::kAlignWorld);
        renderer.SetMesh(0, cube->GetInstanceID());
        renderer.UpdateCachedMeshes();
        m_GameObject->QueryComponent<ParticleSystem>()->GetParticles().rotation[2][0] = c.angle;
        const Coverage covered = CoverageOf(RenderOnce(camera));
        EXPECT_NEAR(c.width, covered.width, 1) << c.angle;
        EXPECT_NEAR(c.width, covered.height, 1) << c.angle;
        EXPECT_NEAR(256, covered.total, 24) << c.angle;
    }
}

// Instancing reads its records from storage buffers: the device at its highest OpenGL ES level.
class ParticleInstancingPixelTest : public ParticlePixelTest
{
protected:
    int32_t Interface() const override { return 6; }
    void SetUp() override
    {
        ParticlePixelTest::SetUp();
        ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute);
    }
};

TEST_F(ParticleInstancingPixelTest, InstancedMeshParticlesDrawWhereTheirCopiesDraw)
{
    // Six particles in four colours over two meshes (a cube and one of half its size), drawn once from vertex
    // copies and once from instance records: the same pixels, so each particle got its own mesh, place and
    // colour from its run of records.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* material = WhiteTextureMaterial("Particles-AlphaBlended.shader");
    Mesh* big = MakeCube();
    Mesh* small = MakeCube(0.5f);
    m_Objects.insert(m_Objects.begin(), big);
    m_Objects.insert(m_Objects.begin(), small);
    const std::vector<KnownParticle> particles = {
        {{-0.6f, -0.6f, 0.0f}, 0.5f, 0xFF0000FFu}, {{0.0f, -0.6f, 0.0f}, 0.5f, 0xFF00FF00u},
        {{0.6f, -0.6f, 0.0f}, 0.5f, 0xFFFFFF00u},  {{-0.6f, 0.6f, 0.0f}, 0.5f, 0xFF00FFFFu},
        {{0.0f, 0.6f, 0.0f}, 0.5f, 0xFF0000FFu},   {{0.6f, 0.6f, 0.0f}, 0.5f, 0xFF00FF00u},
    };
    std::vector<Pixel> frames[2];
    for (int instanced = 0; instanced < 2; ++instanced)
    {
        ParticleSystem& system = SystemWith(particles);
        ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        renderer.SetMaterial(material->GetInstanceID(), 0);
        renderer.SetSystemActive(true, &system);
        renderer.SetRenderMode(ParticleSystemRenderer::kMesh);
        renderer.SetRenderAlignment(ParticleSystemRenderer::kAlignWorld);
        renderer.SetMesh(0, big->GetInstanceID());
        renderer.SetMesh(1, small->GetInstanceID());
        renderer.UpdateCachedMeshes();
        renderer.SetEnableGPUInstancing(instanced == 1);
        frames[instanced] = Render(camera);
        const ParticleDrawRecord& record = renderer.GetDrawRecord();
        EXPECT_EQ(instanced, record.instanced);
        if (instanced == 1)
        {
            // Both meshes drawn, their runs adding up to the particles.
            EXPECT_EQ(2u, record.instances.meshCount);
            EXPECT_NE(0u, record.instances.instanceCounts[0]);
            EXPECT_NE(0u, record.instances.instanceCounts[1]);
            EXPECT_EQ(6u, record.instances.instanceCounts[0] + record.instances.instanceCounts[1]);
        }
        m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
        GetRendererScene().ApplyPendingChanges();
    }
    int lit = 0, differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i)
    {
        lit += frames[0][i] != Pixel{0, 0, 255, 255} ? 1 : 0;
        differing += frames[0][i] != frames[1][i] ? 1 : 0;
    }
    // Six cubes' faces of 16 or 8 pixels a side.
    EXPECT_GT(lit, 6 * 8 * 8);
    // Edge pixels may round apart between the two transforms.
    EXPECT_LE(differing, 12);
}

TEST_F(ParticlePixelTest, MeshNodesWith32BitIndicesDrawAlone)
{
    Material* material = WhiteTextureMaterial("Particles-AlphaBlended.shader");
    for (const bool wide : {false, true})
    {
        Mesh* cube = MakeCube();
        m_Objects.insert(m_Objects.begin(), cube);
        if (wide)
        {
            // The same triangles, stored 32-bit.
            std::vector<uint32_t> indices;
            for (int k = 0; k < 36; ++k)
                indices.push_back(cube->GetSharedMeshData().GetIndex(size_t(k)));
            cube->SetIndexFormat(kMeshIndexFormat32);
            cube->SetIndices(indices.data(), 36, 0, kPrimitiveTriangles);
        }
        ParticleSystemRenderer& renderer = OneParticle(Vector3f(0, 0, -1), 0.5f, *material);
        renderer.SetRenderMode(ParticleSystemRenderer::kMesh);
        renderer.SetMesh(0, cube->GetInstanceID());
        renderer.UpdateCachedMeshes();
        BaseRenderer* renderers[1] = {&renderer};
        BaseRenderer::InvokeWillRenderCallbacks(kRendererParticleSystem, renderers, 1, IdentityCamera());
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(1, queue.GetNodeCount());
        EXPECT_EQ(wide ? 0u : 1u, queue.GetNode(0).batchFlags) << wide;
        EXPECT_EQ(wide ? 1 : 0, renderer.GetDrawRecord().indexFormat) << wide;
        queue.Clear(false);
        m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
    }
}

TEST_F(ParticlePixelTest, ParticlesAlignedToTheirDirectionDrawInTheSystemsAxes)
{
    // The system is turned a quarter about y: a quad in its own axes is edge-on to the camera, which looks along
    // +z, while a View quad faces it whole.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* material = HalvesMaterial();
    struct Case
    {
        bool shapeEnabled, align, edgeOn;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    const float half = 0.70710678f;
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& renderer = OneParticle(Vector3f(0, 0, 0), 1.0f, *material);
        renderer.SetRenderAlignment(ParticleSystemRenderer::kAlignView);
        ParticleSystem& system = *m_GameObject->QueryComponent<ParticleSystem>();
        system.GetReadOnlyState().moveWithTransform = 1;
        m_GameObject->GetTransformPtr()->SetLocalRotation(Quaternionf(0.0f, half, 0.0f, half));
        system.GetState().emitterRotation = Quaternionf(0.0f, half, 0.0f, half);
        system.GetModules().shape.enabled = c.shapeEnabled;
        system.GetModules().shape.alignToDirection = c.align;
        const Coverage covered = CoverageOf(RenderOnce(camera));
        const std::string name = std::string(c.shapeEnabled ? "shape" : "no shape") + (c.align ? ", aligned" : "");
        if (c.edgeOn)
        {
            EXPECT_LE(covered.total, 64) << name;
            continue;
        }
        EXPECT_NEAR(32, covered.width, 1) << name;
        EXPECT_NEAR(32, covered.height, 1) << name;
    }
}

TEST_F(ParticlePixelTest, LinearColourSpaceDrawsParticleColoursConvertedFromGamma)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    settings->m_ActiveColorSpace = 1;
    SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    for (bool apply : {true, false})
    {
        Material* material = nullptr;
        ParticleSystemRenderer& renderer = RendererWith({{{0.0f, 0.0f, -1.0f}, 0.5f, 0xFF808080u}}, material);
        renderer.SetApplyActiveColorSpace(apply);
        Draw(renderer, *material);
        const Pixel centre = CaptureAll()[32 * 64 + 32];
        // 128 of 255 decodes to 0.216, 55 of 255.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(apply ? 55 : 128, centre[channel], 1) << "applied " << apply << " channel " << channel;
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
    }
    SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
    DeleteObjectAndUnregister(settings);
}

TEST_F(ParticlePixelTest, SortingFudgesOrderSystemsAtOneDepth)
{
    // Two overlapping systems at the same place: the one whose fudge pushes it farther is drawn first, behind.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* material = WhiteTextureMaterial("Particles-AlphaBlended.shader");
    for (const bool redBehind : {true, false})
    {
        ParticleSystemRenderer& red = OneParticle(Vector3f(0, 0, 0), 1.0f, *material);
        m_GameObject->QueryComponent<ParticleSystem>()->GetParticles().color[0] = 0xFF0000FFu;
        GameObject* first = m_GameObject;
        ParticleSystemRenderer& green = OneParticle(Vector3f(0, 0, 0), 1.0f, *material);
        m_GameObject->QueryComponent<ParticleSystem>()->GetParticles().color[0] = 0xFF00FF00u;
        red.SetSortingFudge(redBehind ? 10.0f : 0.0f);
        green.SetSortingFudge(redBehind ? 0.0f : 10.0f);
        const Pixel centre = RenderOnce(camera)[32 * 64 + 32];
        DestroyGameObject(*first);
        EXPECT_EQ(redBehind ? 0 : 255, centre[0]) << "red behind " << redBehind;
        EXPECT_EQ(redBehind ? 255 : 0, centre[1]) << "red behind " << redBehind;
    }
}

TEST_F(ParticlePixelTest, CameraSizeLimitClampsANearParticle)
{
    // A perspective camera: the same particle near the camera is held to a tenth of the view's width.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    camera.SetOrthographic(false);
    camera.SetFieldOfView(90.0f);
    Material* material = HalvesMaterial();
    for (float maxSize : {0.5f, 0.1f})
    {
        // 2 units in front of the camera the view is 4 wide: a 2-unit particle covers half of it.
        ParticleSystemRenderer& renderer = OneParticle(Vector3f(0, 0, -8), 2.0f, *material);
        renderer.SetParticleSizeLimits(0.0f, maxSize);
        const std::vector<Pixel> pixels = RenderOnce(camera);
        int width = 0;
        for (int x = 0; x < 64; ++x)
            width += At(pixels, x, 32)[2] != 255 ? 1 : 0;
        EXPECT_NEAR(maxSize == 0.5f ? 32 : 6, width, 1) << "maximum " << maxSize;
    }
}

TEST_F(ParticlePixelTest, CustomStreamsCarryCustomDataToTheShader)
{
    // Position, Color, UV and Custom1XYZW: the shader tints each particle by its custom data.
    Material* material = WhiteTextureMaterial("Particles-CustomData.shader");
    ParticleSystem& system =
        SystemWith({{{-0.5f, 0.0f, -1.0f}, 0.5f, 0xFFFFFFFFu}, {{0.5f, 0.0f, -1.0f}, 0.5f, 0xFFFFFFFFu}});
    ParticleBuffer& buffer = system.GetParticles();
    buffer.EnsureCustomData(0);
    const float custom[2][4] = {{1.0f, 0.5f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    for (size_t p = 0; p < 2; ++p)
        for (int c = 0; c < 4; ++c)
            buffer.customData[0][c][p] = custom[p][c];
    ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    renderer.SetMaterial(material->GetInstanceID(), 0);
    const uint8_t streams[] = {ParticleGeometry::kStreamPosition, ParticleGeometry::kStreamColor,
                               ParticleGeometry::kStreamUV, ParticleGeometry::kStreamCustom1X + 3};
    renderer.SetVertexStreams(streams, 4, true);
    Draw(renderer, *material);
    EXPECT_EQ(40u, renderer.GetDrawRecord().stride);
    const std::vector<Pixel> frame = CaptureAll();
    const Pixel& left = frame[size_t(32 * 64 + PixelOf(-0.5f))];
    const Pixel& right = frame[size_t(32 * 64 + PixelOf(0.5f))];
    EXPECT_NEAR(255, left[0], 2);
    EXPECT_NEAR(128, left[1], 2);
    EXPECT_NEAR(0, left[2], 2);
    EXPECT_NEAR(0, right[0], 2);
    EXPECT_NEAR(255, right[2], 2);
    // The default streams give the shader no custom data: the particles go dark.
    renderer.SetVertexStreams(streams, 4, false);
    Draw(renderer, *material);
    EXPECT_EQ(36u, renderer.GetDrawRecord().stride);
    EXPECT_GT(250, CaptureAll()[size_t(32 * 64 + PixelOf(-0.5f))][0]);
}

TEST_F(ParticlePixelTest, ManyParticlesDrawInRangesOfTheSharedQuadIndices)
{
    // 40000 particles: three ranges of 16384, 16384 and 7232 with consecutive base vertices.
    DrawRange ranges[4];
    ASSERT_EQ(3u, ParticleGeometry::FillDrawRanges(40000, 10, ranges, 4));
    const uint32_t particles[3] = {16384, 16384, 7232};
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ(particles[r] * 6, ranges[r].indexCount);
        EXPECT_EQ(particles[r] * 4, ranges[r].vertexCount);
        EXPECT_EQ(10u + uint32_t(r) * 65536u, ranges[r].baseVertex);
        EXPECT_EQ(0u, ranges[r].firstIndexByte);
    }
    // On screen: a particle of each later range where it belongs, the rest out of view.
    std::vector<KnownParticle> many(40000, KnownParticle{{-5.0f, -5.0f, -1.0f}, 0.01f, 0xFFFFFFFFu});
    many[20000] = {{-0.5f, -0.5f, -1.0f}, 0.25f, 0xFF00FF00u};
    many[39999] = {{0.5f, 0.5f, -1.0f}, 0.25f, 0xFF0000FFu};
    Material* material = nullptr;
    ParticleSystemRenderer& renderer = RendererWith(many, material);
    Draw(renderer, *material);
    EXPECT_EQ(40000u, renderer.GetDrawRecord().particleCount);
    const std::vector<Pixel> frame = CaptureAll();
    const Pixel& second = frame[size_t(PixelOf(-0.5f) * 64 + PixelOf(-0.5f))];
    const Pixel& third = frame[size_t(PixelOf(0.5f) * 64 + PixelOf(0.5f))];
    EXPECT_GT(second[1], 250);
    EXPECT_GT(third[0], 250);
    EXPECT_FALSE(Lit(frame, 32, 32));
}

TEST_F(ParticlePixelTest, SpriteSheetsDrawTheirFramesWithTheSpritesTexture)
{
    // Two one-texel sprites of a red and green texture; the material has no texture of its own.
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Objects.insert(m_Objects.begin(), texture);
    ASSERT_TRUE(texture->InitTexture(2, 1, 4, 0));
    const ColorRGBA32 texels[2] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    texture->SetPixels32(0, texels, 2);
    texture->SetFilterMode(0);
    texture->UploadTexture();
    Sprite* sprites[2];
    for (int i = 0; i < 2; ++i)
    {
        sprites[i] = Sprite::CreateSprite(texture, Rectf(float(i), 0, 1, 1), Vector2f(0.5f, 0.5f), 100.0f, 0, 0,
                                          Vector4f(0, 0, 0, 0), false);
        ASSERT_NE(nullptr, sprites[i]);
        m_Objects.insert(m_Objects.begin(), sprites[i]);
    }
    Material* material = Material::CreateMaterial(LoadPlayerDataShader("Particles-AlphaBlended.shader"), 0);
    m_Objects.insert(m_Objects.begin(), material);
    for (float startFrame : {0.0f, 0.5f})
    {
        ParticleSystem& system = SystemWith({{{0.0f, 0.0f, -1.0f}, 0.5f, 0xFFFFFFFFu}});
        UVModule& uv = system.GetModules().uv;
        uv.enabled = true;
        uv.mode = UVModule::kModeSprites;
        uv.frameOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        uv.startFrame.Reset(MinMaxCurveMode::Scalar, startFrame);
        uv.sprites.resize_initialized(2, SpriteData(), true);
        for (int i = 0; i < 2; ++i)
            uv.sprites[size_t(i)].sprite.SetInstanceID(sprites[i]->GetInstanceID());
        ParticleSystemRenderer& renderer = *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        renderer.SetMaterial(material->GetInstanceID(), 0);
        Draw(renderer, *material);
        EXPECT_EQ(texture->GetTextureID(), renderer.GetDrawRecord().mainTextureOverride);
        const Pixel centre = CaptureAll()[32 * 64 + 32];
        EXPECT_NEAR(startFrame == 0.0f ? 255 : 0, centre[0], 2) << "start frame " << startFrame;
        EXPECT_NEAR(startFrame == 0.0f ? 0 : 255, centre[1], 2) << "start frame " << startFrame;
        DestroyGameObject(*m_GameObject);
        m_GameObject = nullptr;
    }
}
} // namespace

// The pools on Mesa, whose GLES device keeps buffers mapped (GL_EXT_buffer_storage). Each case runs its steps
// on fresh pools: 'A' asks for a buffer of a kind and size and expects it served or refused, 'M' runs the
// device callback with an event.
TEST_F(ParticlePixelTest, GeometryBufferPoolsGrowFromTheirMisses)
{
    ASSERT_TRUE(GetGraphicsCaps().hasPersistentGeometryBuffers);
    struct Step
    {
        char op;
        uint32_t kind;
        uint64_t value;
        bool served;
    };
    const uint32_t V = kDynamicBufferVertex, I = kDynamicBufferIndex;
    // The first request makes the pools and is refused: their buffers come with the next maintenance.
    const Step M1 = {'M', 0, 1, false}, M0 = {'M', 0, 0, false}, first = {'A', V, 100, false};
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        uint64_t vertexSize, vertexCount;
        size_t vertexEntries;
        uint64_t indexSize;
        uint32_t acquisitionSlot, maintenanceSlot;
    };
    const Case cases[] = {
        {"a buffer not mapped yet is skipped", {{'A', V, 100, false}}, 32768, 1, 1, 8192, 0, 0},
        {"a larger request grows every vertex buffer to the next power of 1.5",
         {M1, {'A', V, 100000, false}, M1, {'A', V, 100000, true}},
         127834,
         1,
         1,
         8192,
         0,
         0},
        {"a second request in a frame adds a buffer",
         {first, M1, {'A', V, 100, true}, {'A', V, 100, false}, M1, {'A', V, 100, true}},
         32768,
         2,
         2,
         8192,
         0,
         0},
        {"event 0 only flips the acquisition slot",
         {first, M1, {'A', V, 100, true}, M0, {'A', V, 100, true}, {'A', V, 100, false}},
         32768,
         2,
         1,
         8192,
         1,
         1},
        {"one request a frame keeps one buffer",
         {first, M1, {'A', V, 100, true}, M0, M1, {'A', V, 100, true}, M0, M1, {'A', V, 100, true}},
         32768,
         1,
         1,
         8192,
         0,
         1},
        {"index requests grow only the index pool",
         {{'A', I, 9000, false}, M1, {'A', I, 9000, true}, {'A', V, 100, true}},
         32768,
         1,
         1,
         11222,
         0,
         1},
    };
    GfxDevice& device = GetGfxDevice();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleGeometryBufferPools pools;
        struct Released
        {
            ParticleGeometryBufferPools& pools;
            GfxDevice& device;
            ~Released() { pools.Release(device); }
        } released{pools, device};
        size_t maintenances = 0;
        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            const Step& step = c.steps[s];
            if (step.op == 'M')
            {
                pools.Maintain(device, int32_t(step.value));
                maintenances += step.value != 0 ? 1 : 0;
                continue;
            }
            const DynamicBufferHandle handle = pools.Acquire(device, step.kind, step.value);
            EXPECT_EQ(step.served, handle.buffer != nullptr) << "step " << s;
            if (handle.buffer != nullptr)
            {
                EXPECT_EQ(step.kind, handle.kind);
                EXPECT_GE(handle.buffer->GetSize(), step.value);
                ASSERT_NE(nullptr, handle.mapped);
                // The mapping takes the whole request.
                std::memset(handle.mapped, 0xA5, size_t(step.value));
            }
        }
        const ParticleGeometryBufferPools::Pool& vertices = pools.GetPool(ParticleGeometryBufferPools::kVertexPool);
        const ParticleGeometryBufferPools::Pool& indices = pools.GetPool(ParticleGeometryBufferPools::kIndexPool);
        EXPECT_EQ(c.vertexSize, vertices.wantedSize);
        EXPECT_EQ(c.vertexCount, vertices.wantedCount);
        ASSERT_EQ(c.vertexEntries, vertices.entries.size());
        EXPECT_EQ(c.indexSize, indices.wantedSize);
        if (maintenances > 0)
        {
            for (const ParticleGeometryBufferPools::Entry& entry : vertices.entries)
            {
                ASSERT_NE(nullptr, entry.buffer);
                EXPECT_EQ(c.vertexSize, entry.buffer->GetSize());
                EXPECT_NE(nullptr, entry.write);
            }
            EXPECT_EQ(c.indexSize, indices.entries[0].buffer->GetSize());
        }
        EXPECT_EQ(c.acquisitionSlot, pools.GetAcquisitionSlot());
        EXPECT_EQ(c.maintenanceSlot, pools.GetMaintenanceSlot());
    }
}

TEST_F(ParticlePixelTest, GeometryBufferPoolsRefuseDevicesWithoutPersistentBuffers)
{
    const uint64_t sizes[][2] = {{1, 1}, {432, 437}, {32768, 37876}, {100000, 127834}};
    for (const auto& size : sizes)
        EXPECT_EQ(size[1], ParticleGeometryBufferPools::GrownSize(size[0])) << size[0];

    GraphicsCaps& caps = GetGraphicsCaps();
    const bool persistent = caps.hasPersistentGeometryBuffers;
    caps.hasPersistentGeometryBuffers = false;
    ParticleGeometryBufferPools pools;
    GfxDevice& device = GetGfxDevice();
    pools.Maintain(device, 1);
    EXPECT_EQ(nullptr, pools.Acquire(device, kDynamicBufferVertex, 100).buffer);
    EXPECT_FALSE(pools.IsCreated());
    // Particles keep drawing from the frame's own buffer.
    Material* material = nullptr;
    ParticleSystemRenderer& renderer = RendererWith({{{0.0f, 0.0f, -1.0f}, 0.5f, 0xFF00FF00u}}, material);
    Draw(renderer, *material);
    device.InvokeDeviceCallbacks();
    Draw(renderer, *material);
    caps.hasPersistentGeometryBuffers = persistent;
    EXPECT_EQ(nullptr, renderer.GetDrawRecord().buffer.mapped);
    EXPECT_GT(CaptureAll()[size_t(32 * 64 + 32)][1], 250);
}

// Particles written into a persistent pool buffer draw the same pixels as from the frame's own buffer, and the
// next frame rewrites that buffer in place.
TEST_F(ParticlePixelTest, PooledBuffersDrawTheSamePixelsAsFrameBuffers)
{
    ASSERT_TRUE(GetGraphicsCaps().hasPersistentGeometryBuffers);
    const std::vector<KnownParticle> particles = {
        {{-0.5f, -0.5f, -1.0f}, 0.5f, 0xFF0000FFu},
        {{0.5f, 0.5f, -1.0f}, 0.25f, 0xFF00FF00u},
        {{0.5f, -0.5f, -1.0f}, 0.5f, 0xFFFF0000u},
    };
    Material* material = nullptr;
    ParticleSystemRenderer& renderer = RendererWith(particles, material);
    GfxDevice& device = GetGfxDevice();
    // The first request meets pools whose buffers the device has not mapped yet.
    Draw(renderer, *material);
    EXPECT_EQ(nullptr, renderer.GetDrawRecord().buffer.mapped);
    const std::vector<Pixel> fromFrameBuffer = CaptureAll();
    EXPECT_GT(fromFrameBuffer[size_t(PixelOf(-0.5f) * 64 + PixelOf(-0.5f))][0], 250);

    device.InvokeDeviceCallbacks();
    Draw(renderer, *material);
    const DynamicBufferHandle pooled = renderer.GetDrawRecord().buffer;
    ASSERT_NE(nullptr, pooled.mapped);
    EXPECT_EQ(fromFrameBuffer, CaptureAll());

    // Next frame, the first particle moved: the same buffer shows it at its new place only.
    ParticleBuffer& buffer = renderer.GetGameObject().QueryComponent<ParticleSystem>()->GetParticles();
    buffer.position[0][0] = 0.0f;
    buffer.position[1][0] = 0.5f;
    device.InvokeDeviceCallbacks();
    Draw(renderer, *material);
    EXPECT_EQ(pooled.buffer, renderer.GetDrawRecord().buffer.buffer);
    const std::vector<Pixel> moved = CaptureAll();
    EXPECT_FALSE(Lit(moved, PixelOf(-0.5f), PixelOf(-0.5f)));
    EXPECT_GT(moved[size_t(PixelOf(0.5f) * 64 + PixelOf(0.0f))][0], 250);
    EXPECT_GT(moved[size_t(PixelOf(0.5f) * 64 + PixelOf(0.5f))][1], 250);
}
