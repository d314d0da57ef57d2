// The device matrix helpers: viewports from rectangles, projection of points, frustum planes, the matrix
// scopes on a recording device, and on Mesa a quad placed in pixels by the pixel matrix, drawn once directly
// and once from the render node of a renderer.

#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/UnitQuadGLES.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace renderertest;
using namespace materialtest;

// Checks the matrix helpers in two stages: plain arithmetic and a recording device first, then
// pixels read back from a GLES device. The early tests compare results with values worked out by
// hand, and the scope test nests saved matrices and expects them back bit for bit. The
// PixelMatrixTest fixture then owns a small render target, a quad and materials. Its tests clear
// the target, load a pixel matrix, apply a shader pass and draw, in that order, then compare the
// exact set of coloured pixels.
TEST(DeviceMatrixHelpers, RectanglesBecomeViewports)
{
    struct Case
    {
        Rectf rect;
        RectInt viewport;
    };
    // Both edges are moved by a half before rounding, and the width is the difference of the
    // rounded edges. For x -0.6 and width 1, the near edge is floor(-0.1) = -1 and the far edge is
    // 0.9 cut to 0, so the width is 1. For x 1.2 and width 0.2 both edges land on 1, which leaves
    // an empty viewport.
    const Case cases[] = {
        {Rectf(0.5f, 0.5f, 10, 10), RectInt(1, 1, 10, 10)},
        {Rectf(-0.6f, 0, 1, 1), RectInt(-1, 0, 1, 1)}, // floor for the near edge, truncation for the far one
        {Rectf(0.4f, 1.49f, 2.2f, 0.02f), RectInt(0, 1, 3, 1)},
        {Rectf(1.2f, 0, 0.2f, 1), RectInt(1, 0, 0, 1)},
        {Rectf(0, 0, 640, 480), RectInt(0, 0, 640, 480)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.viewport, RectToViewport(c.rect)) << c.rect.x << " " << c.rect.width;
}

TEST(DeviceMatrixHelpers, PointsBetweenWorldAndScreen)
{
    // A camera at the origin looking down -z.
    Matrix4x4f projection;
    projection.SetPerspective(90, 2, 1, 100);
    const Vector3f position(0, 0, 0), forward(0, 0, -1);
    const RectInt viewport(10, 20, 200, 100);
    Vector3f screen;
    // A point straight ahead lands on the viewport's centre, 10 + 200 / 2 = 110 and 20 + 100 / 2 =
    // 70. The z result is the distance along forward in world units, not a depth buffer value.
    ASSERT_TRUE(WorldToScreenPoint(Vector3f(0, 0, -10), position, forward, projection, viewport, screen));
    EXPECT_NEAR(110.0f, screen.x, 1e-3f);
    EXPECT_NEAR(70.0f, screen.y, 1e-3f);
    EXPECT_NEAR(10.0f, screen.z, 1e-5f);

    // A point on the camera plane has w = 0.
    screen = Vector3f(9, 9, 9);
    EXPECT_FALSE(WorldToScreenPoint(Vector3f(3, 1, 0), position, forward, projection, viewport, screen));
    EXPECT_EQ(Vector3f(0, 0, 0), screen);

    // And back, perspective and orthographic.
    Matrix4x4f inverse;
    ASSERT_TRUE(projection.InvertFull(inverse));
    Vector3f world;
    // Screen (160, 95) is 0.5 of the way from the centre to the edge on both axes. At distance 4,
    // with a 90 degree field of view and aspect 2, that is the world point (4, 2, -4).
    ASSERT_TRUE(ScreenToWorldPoint(Vector3f(160, 95, 4), position, forward, inverse, viewport, world));
    ASSERT_TRUE(WorldToScreenPoint(world, position, forward, projection, viewport, screen));
    EXPECT_NEAR(160.0f, screen.x, 1e-2f);
    EXPECT_NEAR(95.0f, screen.y, 1e-2f);
    EXPECT_NEAR(4.0f, screen.z, 1e-4f);

    Matrix4x4f ortho;
    ortho.SetOrtho(-4, 4, -2, 2, 0.1f, 50);
    ASSERT_TRUE(ortho.InvertFull(inverse));
    // Screen (60, 45) is a quarter of the way across the viewport, so -0.5 in clip space on both
    // axes. Half extents of 4 and 2 turn that into -2 and -1, whatever the distance.
    ASSERT_TRUE(ScreenToWorldPoint(Vector3f(60, 45, 7), position, forward, inverse, viewport, world));
    EXPECT_NEAR(-2.0f, world.x, 1e-4f);
    EXPECT_NEAR(-1.0f, world.y, 1e-4f);
    EXPECT_NEAR(-7.0f, world.z, 1e-4f);
}

TEST(DeviceMatrixHelpers, FrustumPlanesOfAMatrix)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 3, -2, 2, 1, 9);
    Plane planes[6];
    ExtractProjectionPlanes(ortho, planes);
    // Each plane holds the box x -1..3, y -2..2, z -1..-9 on its inner side.
    const Vector3f inside(1, 0, -5);
    // The order matches the plane indices: left, right, bottom, top, near, far. Each point breaks
    // just the plane of its own index, so swapped planes fail as well as flipped ones.
    const Vector3f outside[6] = {Vector3f(-1.5f, 0, -5), Vector3f(3.5f, 0, -5), Vector3f(1, -2.5f, -5),
                                 Vector3f(1, 2.5f, -5),  Vector3f(1, 0, -0.5f), Vector3f(1, 0, -9.5f)};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(1.0f, Magnitude(planes[i].normal), 1e-5f) << i;
        EXPECT_GT(planes[i].GetDistanceToPoint(inside), 0.0f) << i;
        EXPECT_LT(planes[i].GetDistanceToPoint(outside[i]), 0.0f) << i;
    }

    // An infinite far plane: the plain extraction divides by zero, the safe one keeps the plane.
    Matrix4x4f infinite;
    infinite.SetPerspective(60, 1, 1, 10);
    // These two values make the third row (0, 0, -1, -2), while the fourth stays (0, 0, -1, 0).
    // The far plane is fourth minus third, (0, 0, 0, 2): its normal has no length to divide by, so
    // the distance stays at 2. The near plane is their sum and still normalizes.
    infinite.Get(2, 2) = -1.0f;
    infinite.Get(2, 3) = -2.0f;
    ExtractProjectionPlanesSafe(infinite, planes);
    EXPECT_EQ(Vector3f(0, 0, 0), planes[5].normal);
    EXPECT_FLOAT_EQ(2.0f, planes[5].distance);
    EXPECT_NEAR(1.0f, Magnitude(planes[4].normal), 1e-5f);
}

// Compares the bytes rather than using a tolerance, so a matrix that was recomputed instead of
// saved and restored would fail on the smallest rounding difference.
void ExpectSameMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    EXPECT_EQ(0, std::memcmp(expected.m_Data, actual.m_Data, sizeof(expected.m_Data)));
}

TEST(DeviceMatrixHelpers, NestedScopesRestoreTheOuterMatricesExactly)
{
    RecordingGfxDevice device;
    Matrix4x4f world, view, projection;
    world.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 2, 2));
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetPerspective(70, 1.5f, 0.3f, 1000);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    {
        DeviceMatrixScope outer(device);
        LoadFullScreenOrthoMatrix(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        {
            DeviceMatrixScope inner(device);
            LoadPixelMatrix(Rectf(0, 0, 8, 8), device, true);
            // Any matrix other than identity serves here: it lets the check after the inner scope
            // show that the outer scope's identity came back.
            device.SetWorldMatrix(view);
        }
        Matrix4x4f expected;
        expected.SetOrtho(0, 1, 0, 1, -1, 100);
        ExpectSameMatrix(expected, device.GetProjectionMatrix());
        ExpectSameMatrix(Matrix4x4f::identity, device.GetWorldMatrix());
    }
    ExpectSameMatrix(projection, device.GetProjectionMatrix());
    ExpectSameMatrix(view, device.GetViewMatrix());
    ExpectSameMatrix(world, device.GetWorldMatrix());

    // The frustum-plane constants follow the restored matrices.
    Matrix4x4f viewProjection = projection;
    viewProjection *= view;
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    // Entry 4 is the near plane. The view moves the world by -5, so the plane faces -z with
    // distance 5 - 0.3 = 4.7; constants left over from another view or projection would not match.
    const float* nearPlane = device.GetBuiltinParamValues().vectors[90 + 4];
    EXPECT_FLOAT_EQ(planes[4].normal.z, nearPlane[2]);
    EXPECT_FLOAT_EQ(planes[4].distance, nearPlane[3]);

    // A device that does not render in stereo keeps no stereo state in the scope.
    StereoMatrixScope stereo(device);
}

typedef std::array<uint8_t, 4> Pixel;

class PixelMatrixTest : public MaterialTest
{
protected:
    static constexpr int kSize = 8;

    // The fatal assertion leaves SetUp early when no device could be made. GoogleTest still runs
    // TearDown then, which is why that method tests m_Device for null.
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(kSize, kSize);
        ASSERT_TRUE(m_Gles->IsValid());
        m_Device = &m_Gles->Device();
        CreateWhiteColoredQuadGLES(*m_Device, m_Vertices, m_Declaration);
        // The helper creates positions along with the indices, but the quad draws with the
        // coloured vertices made above. Only the index buffer is kept.
        GfxBuffer* positionsOnly = nullptr;
        VertexDeclaration* positionsDeclaration = nullptr;
        CreateUnitQuadGLES(*m_Device, positionsOnly, m_Indices, positionsDeclaration);
        m_Device->DeleteBuffer(positionsOnly);
    }
    void TearDown() override
    {
        // Materials and shaders go while the device that made their programs exists.
        DestroyMaterialsAndShaders();
        if (m_Device != nullptr)
        {
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
        }
        m_Gles.reset();
        MaterialTest::TearDown();
    }
    Material* ColoredMaterial(const ColorRGBAf& color)
    {
        Material* material = New(LoadPlayerDataShader("Internal-Colored.shader"));
        material->SetFloat(ID("_Cull"), 0.0f);
        material->SetColor(ID("_Color"), color);
        return material;
    }
    // Sets nothing but the world matrix, so the caller must already have loaded the projection and
    // applied a shader pass.
    void DrawQuad(const Matrix4x4f& world)
    {
        m_Device->SetWorldMatrix(world);
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {16};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
    }
    // The pixels drawn in the given colour, each as y * kSize + x.
    std::vector<int> PixelsOf(const Pixel& color)
    {
        const std::vector<uint8_t> pixels = m_Gles->ReadBackBuffer();
        EXPECT_EQ(size_t(kSize * kSize * 4), pixels.size());
        std::vector<int> found;
        for (int i = 0; i * 4 < int(pixels.size()); ++i)
        {
            if (Pixel{pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2], pixels[4 * i + 3]} == color)
                found.push_back(i);
        }
        return found;
    }
    // Square(2, 2, 4) begins with 2 * 8 + 2 = 18 and ends with 5 * 8 + 5 = 45.
    static std::vector<int> Square(int x, int y, int size)
    {
        std::vector<int> square;
        for (int row = y; row < y + size; ++row)
            for (int column = x; column < x + size; ++column)
                square.push_back(row * kSize + column);
        return square;
    }
    static Matrix4x4f PixelRect(float x, float y, float size)
    {
        Matrix4x4f world;
        world.SetTRS(Vector3f(x, y, 0), Quaternionf(0, 0, 0, 1), Vector3f(size, size, 1));
        return world;
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    // Borrowed from m_Gles, so it must not be used once that is reset.
    GfxDeviceGLES* m_Device = nullptr;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};

TEST_F(PixelMatrixTest, AQuadOfPixelRectangle2244CoversExactlyThose16Pixels)
{
    Material* material = ColoredMaterial(ColorRGBAf(1, 0, 0, 1));
    m_Gles->ClearBackBuffer(ColorRGBAf(0, 0, 1, 1));
    // Starts from a one pixel viewport, so the full square can only appear if the next call really
    // replaces it.
    m_Device->SetViewport(RectInt(0, 0, 1, 1));
    SetViewportFromRect(*m_Device, Rectf(0.4f, -0.3f, 7.7f, 8.1f)); // rounds to the whole target
    {
        DeviceMatrixScope scope(*m_Device);
        LoadPixelMatrix(Rectf(0, 0, kSize, kSize), *m_Device, true);
        material->SetPass(0, GetGlobalPassContext(), material->GetShader()->GetActiveSubShaderIndex());
        DrawQuad(PixelRect(2, 2, 4));
    }
    EXPECT_EQ(Square(2, 2, 4), PixelsOf(Pixel{255, 0, 0, 255}));
    // The other 64 - 16 pixels must keep the clear colour, which rules out blended or stray edges.
    EXPECT_EQ(48u, PixelsOf(Pixel{0, 0, 255, 255}).size());
}

TEST_F(PixelMatrixTest, ARenderNodeDrawsWhereItsRendererStandsWithItsMaterial)
{
    Material* material = ColoredMaterial(ColorRGBAf(0, 1, 0, 1));
    TestRenderer renderer(kRendererBillboard);
    renderer.SetMaterials({material->GetInstanceID()});
    renderer.GetTransformInfo().worldMatrix = PixelRect(1, 3, 3);
    TestCulling culling;
    culling.Add(kSceneRangeDynamic, renderer);
    RenderNodeQueue queue(kMemTempJobAlloc);
    const RenderNodeQueueSources sources = culling.Sources();
    ASSERT_TRUE(queue.Build(sources, 0));
    ASSERT_EQ(1, queue.GetNodeCount());

    // The node alone carries what the draw needs: matrix and material data.
    material->SetColor(ID("_Color"), ColorRGBAf(1, 1, 1, 1)); // a later change does not reach the node
    // Had the node referred to the live transform, the quad would now fill the whole target
    // instead of nine pixels.
    renderer.GetTransformInfo().worldMatrix = PixelRect(0, 0, 8);
    const RenderNode& node = queue.GetNode(0);
    m_Gles->ClearBackBuffer(ColorRGBAf(0, 0, 1, 1));
    LoadPixelMatrix(Rectf(0, 0, kSize, kSize), *m_Device, true);
    ShaderPass& pass = *material->GetShader()->GetShaderImpl()->GetActiveSubShader().GetPass(0);
    // Properties come from the node's shared data and not from the material, which is white by
    // now; green pixels prove the copy was taken when the queue was built.
    ShaderPass::ApplyWithMaterialData(*node.materials[0].sharedMaterialData, GetGlobalPassContext(), pass, nullptr);
    DrawQuad(node.transformInfo.worldMatrix);
    EXPECT_EQ(Square(1, 3, 3), PixelsOf(Pixel{0, 255, 0, 255}));
    EXPECT_EQ(55u, PixelsOf(Pixel{0, 0, 255, 255}).size());
}
} // namespace
