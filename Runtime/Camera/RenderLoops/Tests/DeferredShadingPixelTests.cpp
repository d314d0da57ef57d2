// Deferred shading and the light pre-pass through the camera on Mesa: three lit cubes under a directional and a
// point light read the colours of the forward path; an object without a deferred pass is drawn forward
// afterwards; a camera without opaque objects still runs the G-buffer, reflections, lighting and final pass
// events; without lights nothing is lit; the prepare step's split of the objects as a table; and each eye of a
// stereo camera on both paths, with the full-screen quads of single-pass stereo.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Tools/DataWriters/BuiltinMeshesSource.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class DeferredShadingPixelTest : public DeferredGLESTest
{
protected:
    void SetUp() override
    {
        DeferredGLESTest::SetUp();
        SetBuiltinShader(kBuiltinShaderDeferredReflections,
                         LoadPlayerDataShader("Internal-DeferredReflections.shader"));
    }
    // A unit cube with a normal per face.
    Mesh& CubeMesh()
    {
        if (m_Cube != nullptr)
            return *m_Cube;
        m_Cube = Track(CreateObjectFromCode<Mesh>());
        std::vector<Vector3f> positions, normals;
        std::vector<uint32_t> indices;
        const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f})
            {
                const Vector3f n = axes[axis] * sign;
                const Vector3f u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
                const uint32_t base = uint32_t(positions.size());
                for (const Vector3f& corner : {n * 0.5f - u - v, n * 0.5f + u - v, n * 0.5f + u + v, n * 0.5f - u + v})
                {
                    positions.push_back(corner);
                    normals.push_back(n);
                }
                for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                    indices.push_back(base + i);
            }
        m_Cube->SetVertices(positions.data(), int32_t(positions.size()));
        m_Cube->SetNormals(normals.data(), int32_t(normals.size()));
        EXPECT_TRUE(m_Cube->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles));
        m_Cube->RecalculateBounds();
        return *m_Cube;
    }
    MeshRenderer& MakeCube(const Vector3f& position, const Quaternionf& rotation, Material* material)
    {
        MeshRenderer& renderer = MakeQuad("Cube", position, {material}, 1.0f, rotation);
        renderer.GetGameObject().GetTransformPtr()->SetLocalScale(Vector3f(1, 1, 1));
        renderer.SetMeshID(CubeMesh().GetInstanceID());
        return renderer;
    }
    static Quaternionf AxisAngle(const Vector3f& axis, float degrees)
    {
        const float half = 0.5f * degrees * 3.14159265f / 180.0f;
        const float s = std::sin(half);
        return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    }
    // Three cubes turned differently, a sun from the upper left and a reddish point light in front; the far plane
    // lies within the point light's range.
    Camera& MakeLitScene()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0.2f, 1));
        camera.SetOrthographic(false);
        camera.SetFar(20);
        camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -3.5f));
        Material* white = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(0.9f, 0.9f, 0.9f, 1));
        Material* green = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(0.3f, 0.8f, 0.4f, 1));
        MakeCube(Vector3f(-1.6f, 0, 0), AxisAngle(Vector3f(0, 1, 0), 35), white);
        MakeCube(Vector3f(0, 0, 0), AxisAngle(Normalize(Vector3f(1, 1, 0)), 40), green);
        MakeCube(Vector3f(1.6f, 0, 0), AxisAngle(Vector3f(1, 0, 0), -30), white);
        MakeLight(kLightDirectional, ColorRGBAf(0.7f, 0.7f, 0.6f, 1), Vector3f(0, 3, -3),
                  AxisAngle(Normalize(Vector3f(1, 0.4f, 0)), 50), 10);
        MakeLight(kLightPoint, ColorRGBAf(0.4f, 0.2f, 0.1f, 1), Vector3f(-0.5f, 1.5f, -3), Quaternionf::identity(), 40);
        return camera;
    }
    // The camera draws into a texture of its own (its stack's target), read back from there.
    std::vector<Pixel> RenderIntoTarget(Camera& camera)
    {
        if (m_Target == nullptr)
        {
            m_Target = CreateObjectFromCode<RenderTexture>();
            m_Objects.push_back(m_Target);
            RenderTextureDesc desc;
            desc.width = desc.height = 64;
            desc.flags = kRenderTextureAllowVerticalFlip;
            m_Target->SetRenderTextureDesc(desc);
            EXPECT_TRUE(m_Target->Create());
            camera.SetTargetTexture(m_Target);
        }
        // Magenta left from before would show through anything a path does not draw.
        RenderTexture::SetActive(m_Target);
        GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(1, 0, 1, 1), 1.0f, 0, GetGlobalPassContext());
        GetRendererScene().ApplyPendingChanges();
        camera.StandaloneRenderDefault(Camera::kRenderFlagSetRenderTarget, nullptr, nullptr);
        RenderTexture::SetActive(m_Target);
        return CaptureAll();
    }
    // Sampled pixels (every fourth) of an image that differ from the other by more than the tolerance in a colour
    // channel; the first few are reported.
    static int CountUnlikePixels(const std::vector<Pixel>& expected, const std::vector<Pixel>& image,
                                 const std::string& label, int tolerance = 2)
    {
        int failures = 0;
        for (int y = 4; y < 64; y += 4)
            for (int x = 4; x < 64; x += 4)
            {
                const Pixel& f = expected[size_t(y * 64 + x)];
                const Pixel& d = image[size_t(y * 64 + x)];
                int difference = 0;
                for (int c = 0; c < 3; ++c)
                    difference = std::max(difference, std::abs(int(f[c]) - int(d[c])));
                if (difference > tolerance && ++failures <= 5)
                    ADD_FAILURE() << label << " at " << x << ", " << y << ": expected " << int(f[0]) << " " << int(f[1])
                                  << " " << int(f[2]) << ", got " << int(d[0]) << " " << int(d[1]) << " " << int(d[2]);
            }
        return failures;
    }
    RenderTexture* m_Target = nullptr;
    Mesh* m_Cube = nullptr;
};

// Deferred shading (3) and the light pre-pass (2) against the forward path, every fourth pixel.
TEST_F(DeferredShadingPixelTest, LitCubesReadTheForwardPathsColoursOnBothDeferredPaths)
{
    Camera& camera = MakeLitScene();
    // Each path from a cleared target, the deferred ones first.
    std::vector<Pixel> images[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        camera.SetRenderingPath(i == 0 ? 3 : 2);
        ASSERT_EQ(i == 0 ? 3 : 2, camera.GetRenderingPath());
        images[i] = RenderIntoTarget(camera);
    }
    camera.SetRenderingPath(1);
    const std::vector<Pixel> forward = RenderIntoTarget(camera);
    int lit = 0;
    for (int y = 4; y < 64; y += 4)
        for (int x = 4; x < 64; x += 4)
            lit += At(forward, x, y)[0] > 25 ? 1 : 0;
    EXPECT_GT(lit, 20) << "the cubes are lit";
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(0, CountUnlikePixels(forward, images[i], "path " + std::to_string(i == 0 ? 3 : 2)));
}
} // namespace

namespace
{
// An object whose shader has no deferred pass goes to the leftovers and is drawn by the forward loop after the
// lights: its flat colour shows beside a lit cube. Without the deferred shading material nothing opaque is
// drawn at all, not even forward.
TEST_F(DeferredShadingPixelTest, ObjectsWithoutADeferredPassAreDrawnForwardAndNothingWithoutTheMaterial)
{
    Camera& camera = MakeLitScene();
    MakeQuad("Flat", Vector3f(0, -1.2f, -1), {Opaque(ColorRGBAf(0, 1, 0, 1))}, 0.8f);
    camera.SetRenderingPath(3);
    std::vector<Pixel> pixels = RenderIntoTarget(camera);
    int flat = 0, lit = 0;
    for (const Pixel& p : pixels)
    {
        flat += p[0] == 0 && p[1] == 255 && p[2] == 0 ? 1 : 0;
        lit += p[0] > 25 && p[1] < 200 ? 1 : 0;
    }
    EXPECT_GT(flat, 50) << "the unlit quad, drawn forward";
    EXPECT_GT(lit, 50) << "the cubes, lit deferred";

    GetGraphicsSettingsPtr()->GetBuiltinShaderSettings(kBuiltinShaderDeferredShading).m_Mode = 0;
    pixels = RenderIntoTarget(camera);
    int objects = 0;
    for (const Pixel& p : pixels)
        objects += p[0] != 0 || p[1] != 0 || p[2] != 51 ? 1 : 0;
    EXPECT_EQ(0, objects) << "only the background";
}

// With no opaque object at all every step still runs: the G-buffer, reflections, lighting and final-pass
// events each fire once.
TEST_F(DeferredShadingPixelTest, ACameraWithoutOpaqueObjectsStillRunsEveryStep)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0.2f, 1));
    camera.SetOrthographic(false);
    camera.SetRenderingPath(3);
    const int32_t events[] = {kCameraEventBeforeGBuffer, kCameraEventAfterGBuffer, kCameraEventBeforeReflections,
                              kCameraEventBeforeLighting, kCameraEventAfterLighting, kCameraEventBeforeFinalPass,
                              kCameraEventAfterFinalPass};
    std::vector<RenderingCommandBuffer*> buffers;
    for (int32_t event : events)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemTempAlloc, "Step");
        buffer->AddSetGlobalFloat(GetPropertyID(("_Step" + std::to_string(event)).c_str()), 1.0f);
        camera.GetRenderingEvents().AddCommandBuffer(event, buffer, ~0u);
        buffers.push_back(buffer);
    }
    RenderIntoTarget(camera);
    const ShaderPropertySheet& globals = GetGlobalPassContext().m_Properties;
    for (int32_t event : events)
        EXPECT_GE(globals.FindPropertyIndex(GetPropertyID(("_Step" + std::to_string(event)).c_str()), kShaderPropFloat),
                  0)
            << "event " << event;
    camera.GetRenderingEvents().RemoveAllCommandBuffers();
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->Release();
}
} // namespace

namespace
{
// Without lights the light pre-pass draws no light buffer: the fake one stands in, cleared to white, which the
// LDR encoding reads as no light (black would read as the brightest), so the cube is as black as deferred
// shading leaves it without emission.
TEST_F(DeferredShadingPixelTest, WithoutLightsThePrePassFakeLightBufferLightsNothing)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0.2f, 1));
    camera.SetOrthographic(false);
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -3.5f));
    MakeCube(Vector3f(0, 0, 0), Quaternionf::identity(),
             ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(0.6f, 0.8f, 0.4f, 1)));
    for (int32_t path : {2, 3})
    {
        camera.SetRenderingPath(path);
        const std::vector<Pixel> pixels = RenderIntoTarget(camera);
        EXPECT_EQ((Pixel{0, 0, 0, 255}), At(pixels, 32, 32)) << "path " << path;
        EXPECT_EQ((Pixel{0, 0, 51, 255}), At(pixels, 4, 4)) << "path " << path;
    }
}
} // namespace

namespace
{
// The prepare step's split: objects without a deferred pass, lightmapped objects when the G-buffer cannot carry
// the shadow mask (mode 2) or under a mixed main light, go back to the forward loop; the others stay, and only
// their layers that some light excludes get stencil bits.
TEST_F(DeferredShadingPixelTest, PrepareHandsBackWhatTheGBufferCannotCarry)
{
    Material* lit = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
    Material* flat = Opaque(ColorRGBAf(1, 1, 1, 1));
    struct Case
    {
        Material* material;
        uint16_t lightmapIndex;
        int32_t shadowmaskMode;
        bool mixedMainLight;
        bool leftover;
    } cases[] = {
        {flat, 0xFFFF, kDeferredShadowmaskNone, false, true},
        {lit, 0xFFFF, kDeferredShadowmaskNone, false, false},
        {lit, 3, kDeferredShadowmaskForward, false, true},
        {lit, 0xFFFE, kDeferredShadowmaskForward, false, true},
        {lit, 3, kDeferredShadowmaskTarget4, false, false},
        {lit, 3, kDeferredShadowmaskNone, true, true},
        {lit, 0xFFFF, kDeferredShadowmaskNone, true, false},
    };
    for (const Case& c : cases)
    {
        renderlooptest::RecordingNodes source({0, 0});
        SharedMaterialData* shared = c.material->AcquireSharedMaterialData();
        source.SetMaterial(shared);
        RenderNodeQueue queue(kMemTempAlloc);
        source.Build(queue);
        shared->Release();
        for (uint32_t n = 0; n < 2; ++n)
        {
            queue.GetNode(n).rendererData.lightmapIndex = c.lightmapIndex;
            queue.GetNode(n).layer = n == 0 ? 4 : 6;
        }
        RenderLoopContext* context = ZORVA_NEW(RenderLoopContext, kMemTempAlloc)(kMemTempAlloc);
        context->queue = &queue;
        context->worldToCamera.SetIdentity();
        dynamic_array<RenderObjectEntry> leftovers(kMemTempAlloc);
        DeferredRenderLoop* loop =
            SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<DeferredRenderLoop>(kMemTempAlloc);
        loop->context = context;
        loop->leftovers = &leftovers;
        loop->shadowmaskMode = c.shadowmaskMode;
        loop->mainLightMixed = c.mixedMainLight;
        // Layers 4 and 9 are left out by some light; only 4 has a deferred object.
        loop->excludedLayers = (1u << 4) | (1u << 9);
        for (uint32_t n = 0; n < 2; ++n)
        {
            RenderObjectEntry entry = {};
            entry.shader = c.material->GetShader();
            entry.nodeIndex = n;
            entry.subShaderIndex = -1;
            loop->objects.push_back(entry);
        }
        PrepareDeferredObjects(*loop);
        EXPECT_EQ(c.leftover ? 2u : 0u, leftovers.size()) << c.lightmapIndex << " " << c.shadowmaskMode;
        EXPECT_EQ(c.leftover ? 0 : 1, loop->lightLayers.layerCount) << c.lightmapIndex;
        EXPECT_EQ(c.leftover ? -1 : 3, loop->lightLayers.bitOfLayer[4]);
        EXPECT_EQ(-1, loop->lightLayers.bitOfLayer[6]);
        loop->Release();
        context->queue = nullptr;
        context->Release();
    }
}
} // namespace

namespace
{
// An HDR camera draws into a half-float target, which is deferred shading's light buffer: the lights add into
// it and the final pass only runs its command buffers. Read back, the cubes show the forward path's colours.
TEST_F(DeferredShadingPixelTest, AnHDRCameraLightsIntoItsOwnTargetAsTheForwardPathDoes)
{
    Camera& camera = MakeLitScene();
    camera.SetHDR(true);
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    m_Objects.push_back(target);
    RenderTextureDesc desc;
    desc.width = desc.height = 64;
    desc.colorFormat = kFormatRGBA16_SFloat;
    desc.flags = kRenderTextureAllowVerticalFlip;
    target->SetRenderTextureDesc(desc);
    ASSERT_TRUE(target->Create());
    camera.SetTargetTexture(target);
    auto renderAndRead = [&](int32_t path)
    {
        camera.SetRenderingPath(path);
        GetRendererScene().ApplyPendingChanges();
        camera.StandaloneRenderDefault(Camera::kRenderFlagSetRenderTarget, nullptr, nullptr);
        RenderTexture::SetActive(target);
        return CaptureAll();
    };
    const std::vector<Pixel> deferred = renderAndRead(3);
    const std::vector<Pixel> forward = renderAndRead(1);
    int lit = 0, failures = 0;
    for (int y = 4; y < 64; y += 4)
        for (int x = 4; x < 64; x += 4)
        {
            const Pixel& f = At(forward, x, y);
            const Pixel& d = At(deferred, x, y);
            lit += f[0] > 25 ? 1 : 0;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(f[c]) - int(d[c])) > 2 && ++failures <= 5)
                    ADD_FAILURE() << "at " << x << ", " << y << ": forward " << int(f[0]) << " " << int(f[1]) << " "
                                  << int(f[2]) << ", deferred " << int(d[0]) << " " << int(d[1]) << " " << int(d[2]);
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(0, failures);
}
} // namespace

namespace
{
// The light shapes of the built-in resource file, written by the data builder's mesh code and loaded as the
// player loads that file; the stencil-marking shader found by name. A wall of the built-in quad fills the view
// of a camera five units before it. The lit shader has no falloff, so a light lights exactly what its volume
// lets through: the forward path lights the whole wall alike.
class DeferredLightShapePixelTest : public DeferredShadingPixelTest
{
protected:
    void SetUp() override
    {
        DeferredShadingPixelTest::SetUp();
        // The meshes beside the error shader (file ID 17), which materials fall back to once the file is there.
        BuiltShader error;
        std::string message;
        ASSERT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) +
                                            "/content/player/shaders/Internal-ErrorShader.shader",
                                        shadertest::Es3Targets(), error, message))
            << message;
        std::vector<std::pair<int64_t, Object*>> objects = MakeBuiltinMeshes();
        objects.emplace_back(17, error.shader);
        ObjectFileWriter writer(objects);
        writer.objects.back().bytes = SpliceShaderBlobSection(*error.shader, writer.objects.back().bytes, error.blobs);
        const std::vector<uint8_t> bytes = writer.Write();
        DeleteObjectAndUnregister(error.shader);
        objects.pop_back();
        DestroyBuiltinMeshes(objects);
        m_Folder.MakeFolder("Library");
        m_Folder.WriteFile("Library/zorva default resources", std::string(bytes.begin(), bytes.end()));
        InitBuiltinResources();
        AddMappedShader("Internal-StencilWrite.shader");
    }
    void TearDown() override
    {
        // The stencil-marking material is made on first use and kept; it goes with this test's shader.
        if (Material* marker = Material::GetStencilWriteMaterial())
            DestroyObjectHighLevel(marker);
        DeferredShadingPixelTest::TearDown();
    }
    Camera& MakeWallScene()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0.2f, 1));
        camera.SetOrthographic(false);
        camera.SetFieldOfView(60);
        camera.SetNear(0.3f);
        camera.SetFar(20);
        camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
        Mesh* quad = GetBuiltinResourceStore().GetResource<Mesh>("Quad.fbx");
        EXPECT_NE(nullptr, quad);
        MeshRenderer& wall =
            MakeQuad("Wall", Vector3f(0, 0, 0), {ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(0.9f, 0.9f, 0.9f, 1))}, 8);
        if (quad != nullptr)
            wall.SetMeshID(quad->GetInstanceID());
        return camera;
    }
    // The wall's point under the centre of pixel (x, y).
    static Vector3f WallPoint(int x, int y)
    {
        const float t = std::tan(30.0f * 3.14159265f / 180.0f);
        return Vector3f(5 * t * ((x + 0.5f) / 32 - 1), 5 * t * ((y + 0.5f) / 32 - 1), 0);
    }
    static int Difference(const Pixel& a, const Pixel& b)
    {
        int difference = 0;
        for (int c = 0; c < 3; ++c)
            difference = std::max(difference, std::abs(int(a[c]) - int(b[c])));
        return difference;
    }
    static int Brightest(const Pixel& p) { return std::max(int(p[0]), std::max(int(p[1]), int(p[2]))); }
};

// Where a shape lights, on both deferred paths: inside the light's reach every pixel of the wall reads as the
// forward path lights it (within 2), and beyond the shape's volume none is lit. A small point light draws the
// icosahedron, a large one the icosphere; a point light around the camera crosses the near plane and draws
// the sphere's back faces behind the wall (front faces culled, depth test Greater); spot lights draw the
// pyramid, whose square holds the cone.
TEST_F(DeferredLightShapePixelTest, EachLightShapeLightsItsReachAndNothingBeyondItsVolume)
{
    struct Case
    {
        const char* name;
        int32_t type;
        Vector3f position;
        float yawDegrees;
        float range;
        float spotAngle;
        // How far past the range a sphere's corners reach.
        float corners;
    } cases[] = {
        {"small point light", kLightPoint, {1.2f, 0, -0.3f}, 0, 0.8f, 0, 1.27f},
        {"large point light", kLightPoint, {-0.8f, 0, -1}, 0, 2, 0, 1.03f},
        {"point light crossing the near plane", kLightPoint, {0.3f, 0, -4.6f}, 0, 5, 0, 1.03f},
        {"spot light", kLightSpot, {0.5f, 0, -3}, 0, 4, 50, 1},
        {"turned spot light", kLightSpot, {-0.6f, 0, -2.5f}, 25, 4, 40, 1},
    };
    const float margin = 0.12f; // more than a pixel on the wall
    for (const Case& c : cases)
    {
        Camera& camera = MakeWallScene();
        const Quaternionf rotation = AxisAngle(Vector3f(0, 1, 0), c.yawDegrees);
        Light& light = MakeLight(c.type, ColorRGBAf(0.8f, 0.6f, 0.4f, 1), c.position, rotation, c.range);
        if (c.type == kLightSpot)
            light.SetSpotAngle(c.spotAngle);
        Matrix4x4f lightToWorld, worldToLight;
        lightToWorld.SetTRS(c.position, rotation, Vector3f(1, 1, 1));
        lightToWorld.InvertAffine(worldToLight);
        const float slope = std::tan(0.5f * c.spotAngle * 3.14159265f / 180.0f);
        // Inside the reach: within the range and, for a spot, within its cone; outside the volume: beyond
        // the sphere's corners (the icosahedron's reach 1.26 times the range, the icosphere's 1.01 times), or
        // outside the spot's pyramid.
        auto reached = [&](const Vector3f& point)
        {
            const Vector3f local = worldToLight.MultiplyPoint3(point);
            const float distance = Magnitude(local);
            if (distance > c.range - margin)
                return false;
            return c.type == kLightPoint ||
                   std::sqrt(local.x * local.x + local.y * local.y) < local.z * slope - margin;
        };
        auto outside = [&](const Vector3f& point)
        {
            const Vector3f local = worldToLight.MultiplyPoint3(point);
            if (c.type == kLightPoint)
                return Magnitude(local) > c.corners * c.range + margin;
            return local.z > c.range + margin || std::abs(local.x) > local.z * slope + margin ||
                   std::abs(local.y) > local.z * slope + margin;
        };
        std::vector<Pixel> images[3];
        for (int32_t i = 0; i < 3; ++i)
        {
            camera.SetRenderingPath(i == 0 ? 3 : i == 1 ? 2 : 1);
            images[i] = RenderIntoTarget(camera);
        }
        const std::vector<Pixel>& forward = images[2];
        int inside = 0, beyond = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const Vector3f point = WallPoint(x, y);
                const bool in = reached(point), out = outside(point);
                inside += in ? 1 : 0;
                beyond += out ? 1 : 0;
                if (in)
                {
                    EXPECT_GT(Brightest(At(forward, x, y)), 25) << c.name << " at " << x << ", " << y;
                }
                for (int32_t i = 0; i < 2; ++i)
                {
                    const Pixel& d = At(images[i], x, y);
                    if (in && Difference(d, At(forward, x, y)) > 2)
                    {
                        ADD_FAILURE() << c.name << ", path " << (i == 0 ? 3 : 2) << " at " << x << ", " << y
                                      << ": unlit inside the reach (" << int(d[0]) << " " << int(d[1]) << " "
                                      << int(d[2]) << ")";
                        return;
                    }
                    if (out && Brightest(d) > 2)
                    {
                        ADD_FAILURE() << c.name << ", path " << (i == 0 ? 3 : 2) << " at " << x << ", " << y
                                      << ": lit beyond the volume (" << int(d[0]) << " " << int(d[1]) << " "
                                      << int(d[2]) << ")";
                        return;
                    }
                }
            }
        EXPECT_GT(inside, 40) << c.name;
        EXPECT_GT(beyond, 200) << c.name;
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        m_Target = nullptr;
    }
}

// A point light floating between an object and the wall behind it, its volume touching neither: the volume's
// front faces pass the depth test over the wall, and only the two-pass stencil keeps them from lighting it;
// the object before the light is in front of the volume. Nothing is lit, as on the forward path. Reaching the
// wall, the same light lights it.
TEST_F(DeferredLightShapePixelTest, ALightOutOfReachOfTheSurfacesBehindAndBeforeItLightsNothing)
{
    Camera& camera = MakeWallScene();
    MakeCube(Vector3f(0.6f, 0, -3), Quaternionf::identity(),
             ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(0.9f, 0.9f, 0.9f, 1)));
    Light& light = MakeLight(kLightPoint, ColorRGBAf(0.8f, 0.6f, 0.4f, 1), Vector3f(0, 0, -1.5f),
                             Quaternionf::identity(), 0.6f);
    for (float range : {0.6f, 1.7f})
    {
        light.SetRange(range);
        std::vector<Pixel> images[3];
        for (int32_t i = 0; i < 3; ++i)
        {
            camera.SetRenderingPath(i == 0 ? 3 : i == 1 ? 2 : 1);
            images[i] = RenderIntoTarget(camera);
        }
        int lit = 0, failures = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int32_t i = 0; i < 3; ++i)
                {
                    const int brightest = Brightest(At(images[i], x, y));
                    lit += i == 0 && brightest > 25 ? 1 : 0;
                    if (range < 1 && brightest > 2 && ++failures <= 3)
                        ADD_FAILURE() << "path " << (i == 0 ? 3 : i == 1 ? 2 : 1) << " lit at " << x << ", " << y;
                }
        if (range < 1)
            EXPECT_EQ(0, failures);
        else
            EXPECT_GT(lit, 100) << "the light reaching the wall";
    }
}
} // namespace

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/TestXRDevice.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace
{
// Stereo cameras: the stack's last blit carries a per-eye target into the device's eye texture.
class DeferredStereoPixelTest : public DeferredShadingPixelTest
{
protected:
    // The shift s (in pixels, within 16) for which a(x) best matches b(x - s) over the middle rows.
    static int HorizontalShift(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
    {
        int best = 0;
        double bestError = -1;
        for (int shift = -16; shift <= 16; ++shift)
        {
            double error = 0;
            int count = 0;
            for (int y = 8; y < 56; ++y)
                for (int x = std::max(0, shift); x < std::min(64, 64 + shift); ++x)
                {
                    const Pixel& p = a[size_t(y * 64 + x)];
                    const Pixel& q = b[size_t(y * 64 + x - shift)];
                    for (int c = 0; c < 3; ++c)
                        error += std::abs(int(p[c]) - int(q[c]));
                    ++count;
                }
            error /= count;
            if (bestError < 0 || error < bestError)
            {
                bestError = error;
                best = shift;
            }
        }
        return best;
    }
    void SetUp() override
    {
        DeferredShadingPixelTest::SetUp();
        // The blit's quad.
        ResolveStaticMeshVertexFormats();
        AddMappedShader("BlitCopy.shader");
    }
    void TearDown() override
    {
        // The blit material is made on first use and kept; it goes with this test's shader.
        if (Material* blit = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy))
            DestroyObjectHighLevel(blit);
        ClearStaticMeshVertexFormats();
        DeferredShadingPixelTest::TearDown();
    }
};

// A stereo camera drawing its eyes one after the other: on both deferred paths each eye texture holds that eye's
// view of the lit cubes as the forward path draws it, though the deferred eyes reach the device through the
// stack's per-eye target. The left eye, to the left, sees the cubes further right than the right eye does. With
// multisampling the forward eyes are resolved by the device from the stack's multisampled targets.
TEST_F(DeferredStereoPixelTest, EachEyeOfAStereoCameraSeesItsOwnViewOnEveryPath)
{
    TestXRDevice xr(64, 64);
    xr.separation = 0.8f;
    // Without multisampling forward draws straight into the eye textures.
    CurrentQuality().antiAliasing = 0;
    Camera& camera = MakeLitScene();
    camera.SetTargetEye(3);
    ASSERT_TRUE(camera.IsStereoEnabled());
    const auto renderEyes = [&](int32_t path)
    {
        camera.SetRenderingPath(path);
        EXPECT_EQ(path, camera.GetRenderingPath());
        // Magenta would show through anything the path does not draw.
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            RenderTexture::SetActive(xr.GetEyeTexture(eye));
            GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(1, 0, 1, 1), 1.0f, 0, GetGlobalPassContext());
        }
        xr.calls.clear();
        GetRendererScene().ApplyPendingChanges();
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ((std::vector<int32_t>{0, 1}), xr.EyesBegun()) << path;
        std::array<std::vector<Pixel>, 2> eyes;
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            RenderTexture::SetActive(xr.GetEyeTexture(eye));
            eyes[size_t(eye)] = CaptureAll();
        }
        EXPECT_GT(HorizontalShift(eyes[0], eyes[1]), 0) << "path " << path;
        return eyes;
    };
    const std::array<std::vector<Pixel>, 2> deferred = renderEyes(3), prePass = renderEyes(2), forward = renderEyes(1);
    CurrentQuality().antiAliasing = 4;
    const std::array<std::vector<Pixel>, 2> resolved = renderEyes(1);
    ASSERT_FALSE(xr.calls.empty());
    EXPECT_EQ(1u, xr.calls[xr.calls.size() - 3].mask) << "the hand-over asks for a resolve";
    RenderTexture::SetActive(nullptr);
    camera.SetEnabled(false);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        int lit = 0;
        for (int y = 4; y < 64; y += 4)
            for (int x = 4; x < 64; x += 4)
                lit += At(forward[size_t(eye)], x, y)[0] > 25 ? 1 : 0;
        EXPECT_GT(lit, 20) << "the cubes are lit in eye " << eye;
        const std::string which = " eye " + std::to_string(eye);
        EXPECT_EQ(0, CountUnlikePixels(forward[size_t(eye)], deferred[size_t(eye)], "path 3" + which));
        // The pre-pass keeps its light in an 8-bit exponential buffer: a step of it is worth up to 3 here.
        EXPECT_EQ(0, CountUnlikePixels(forward[size_t(eye)], prePass[size_t(eye)], "path 2" + which, 3));
        // Multisampling moves only the cubes' edges.
        int unlike = 0;
        for (size_t i = 0; i < forward[size_t(eye)].size(); ++i)
            unlike += forward[size_t(eye)][i] != resolved[size_t(eye)][i] ? 1 : 0;
        EXPECT_LT(unlike, 64 * 64 / 8) << "resolved" << which;
    }
    // The eyes differ in more than a few pixels.
    int apart = 0;
    for (size_t i = 0; i < forward[0].size(); ++i)
        apart += forward[0][i] != forward[1][i] ? 1 : 0;
    EXPECT_GT(apart, 100);
}

// What a full-screen quad hands the device in each single-pass stereo mode: one quad for a mono camera or
// without single-pass stereo; else one per eye, drawn alone with its own rectangle and world points and with the
// full-screen projection and identity view as that eye's stereo matrices, all of which are put back after.
TEST_F(DeferredShadingPixelTest, AFullScreenQuadIsDrawnOncePerEyeInSinglePassStereo)
{
    TestXRDevice xr(64, 64);
    xr.separation = 0.8f;
    Camera& camera = MakeLitScene();
    const Rectf rects[2] = {Rectf(0, 0, 0.5f, 1), Rectf(0.25f, 0.5f, 0.75f, 0.5f)};
    const float depth = 0.5f;
    struct Case
    {
        int32_t mode;
        int32_t targetEye;
        bool perEye;
    };
    const Case cases[] = {{0, 3, false}, {1, 0, false}, {1, 3, true}, {2, 3, true}, {3, 3, true}};
    Matrix4x4f sentinel;
    sentinel.SetScale(Vector3f(2, 3, 4));
    for (const Case& c : cases)
    {
        camera.SetTargetEye(c.targetEye);
        RecordingGfxDevice device;
        device.AttachStereoRecorder();
        device.SetSinglePassStereo(c.mode);
        for (int32_t eye = 0; eye < 2; ++eye)
            device.SetStereoMatrix(eye, kStereoMatrixProjection, sentinel);
        device.SetStereoActiveEye(3);
        const StereoGlobals before = *device.GetStereoSupport().GetGlobals(1);
        device.ClearCalls();
        DrawFullScreenQuadPerEye(device, camera, 1, rects, depth);

        const int32_t quads = c.perEye ? 2 : 1;
        const std::string label = "mode " + std::to_string(c.mode) + " eye " + std::to_string(c.targetEye);
        ASSERT_EQ(size_t(quads), device.CountCalls(kGfxOpImmediateBegin)) << label;
        EXPECT_EQ(size_t(4 * quads), device.CountCalls(kGfxOpImmediateNormal)) << label;
        // Each eye's projection and view are replaced and put back.
        EXPECT_EQ(size_t(c.perEye ? 8 : 0), device.CountCalls(kGfxOpSetStereoMatrix)) << label;
        // The eye active while each quad is drawn, the corners it has, the world points under them.
        int32_t quad = -1, corner = 0;
        uint32_t activeEye = 3;
        for (const RecordingGfxDevice::Call& call : device.GetCalls())
        {
            float x = 0, y = 0, z = 0;
            if (call.operation == kGfxOpSetStereoActiveEye)
                activeEye = uint32_t(std::stoul(call.arguments));
            else if (call.operation == kGfxOpImmediateBegin)
            {
                ++quad;
                corner = 0;
                EXPECT_EQ(c.perEye ? 1u << quad : 3u, activeEye) << label;
            }
            else if (call.operation == kGfxOpImmediateVertex || call.operation == kGfxOpImmediateNormal)
            {
                ASSERT_EQ(3, std::sscanf(call.arguments.c_str(), "%f, %f, %f", &x, &y, &z)) << call.arguments;
                const Rectf& r = rects[quad];
                const float corners[4][2] = {
                    {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
                const Vector3f viewport(corners[corner][0], corners[corner][1], depth);
                if (call.operation == kGfxOpImmediateVertex)
                {
                    EXPECT_NEAR(viewport.x, x, 1e-5f) << label;
                    EXPECT_NEAR(viewport.y, y, 1e-5f) << label;
                    ++corner;
                    continue;
                }
                const Vector3f world =
                    camera.ViewportToWorldPoint(viewport, c.perEye ? quad : int32_t(Camera::kEyeMono));
                EXPECT_NEAR(world.x, x, 1e-4f) << label << " quad " << quad << " corner " << corner;
                EXPECT_NEAR(world.y, y, 1e-4f) << label;
                EXPECT_NEAR(world.z, z, 1e-4f) << label;
            }
            else if (call.operation == kGfxOpSetStereoMatrix && c.perEye)
            {
                // Only the drawing eye's own matrices change, while it is the active one.
                ASSERT_NE(3u, activeEye) << label;
                EXPECT_EQ(0u, call.arguments.find(activeEye == 2 ? "1, " : "0, ")) << call.arguments;
            }
        }
        EXPECT_EQ(3u, device.GetStereoActiveEye()) << label;
        for (int32_t eye = 0; eye < 2; ++eye)
            EXPECT_EQ(0, std::memcmp(sentinel.GetPtr(), device.GetStereoMatrix(eye, kStereoMatrixProjection).GetPtr(),
                                     sizeof(float) * 16))
                << label << " eye " << eye;
        EXPECT_EQ(0, std::memcmp(&before, device.GetStereoSupport().GetGlobals(1), sizeof(before))) << label;
        // The two eyes of a stereo camera see the quad from two places.
        if (c.perEye)
        {
            EXPECT_NE(camera.ViewportToWorldPoint(Vector3f(0, 0, depth), 0),
                      camera.ViewportToWorldPoint(Vector3f(0, 0, depth), 1));
        }
        device.SetSinglePassStereo(0);
    }
    camera.SetEnabled(false);
}
} // namespace
