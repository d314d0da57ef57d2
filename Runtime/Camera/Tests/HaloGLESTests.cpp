// Halos on Mesa: the manager's entries and handles, which halos a camera keeps (whole halo in front of it, in
// its culling mask), 64 halos a batch, the strip geometry and depth fade of one halo, and a light's halo
// brightening the pixels around the light over the opaque geometry behind it.

#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Tests/BuiltinEffectGLESTestSupport.h"
#include "Runtime/Camera/Tests/TransformReplacementTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
const BuiltinEffect kHaloEffect = {kBuiltinShaderLightHalo, "Internal-Halo.shader", &CreateHaloManager,
                                   &DestroyHaloManager, [] { return GetHaloManager().GetHaloMaterial(); }};

class HaloGLESTest : public BuiltinEffectGLESTest
{
protected:
    HaloGLESTest() : BuiltinEffectGLESTest(kHaloEffect) {}
    void SetUp() override
    {
        BuiltinEffectGLESTest::SetUp();
        TexturePropertyKey key(GetPropertyID("_HaloFalloff"));
        GetGlobalPassContext().m_Properties.SetTexture(key, FalloffTexture());
    }
    void TearDown() override
    {
        TexturePropertyKey key(GetPropertyID("_HaloFalloff"));
        GetGlobalPassContext().m_Properties.SetTexture(key, nullptr);
        BuiltinEffectGLESTest::TearDown();
    }

    // The halo falloff: alpha 1 - r * r over the texture, r the distance from the centre in half sizes.
    Texture2D* FalloffTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(64, 64, 4, 0));
        std::vector<ColorRGBA32> texels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const float dx = (float(x - 32) + 0.5f) / 32, dy = (float(y - 32) + 0.5f) / 32;
                texels[size_t(y * 64 + x)] =
                    ColorRGBA32(255, 255, 255, uint8_t((1.0f - std::min(dx * dx + dy * dy, 1.0f)) * 255.0f));
            }
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->SetWrapMode(1);
        texture->UploadTexture();
        return texture;
    }
    GameObject& NewTracked(const char* name, const Vector3f& position, uint32_t layer = 0)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.SetLayer(layer);
        go.GetTransformPtr()->SetPosition(position);
        return go;
    }
    Halo& MakeHalo(const Vector3f& position, float size, uint32_t layer = 0)
    {
        Halo& halo = AddComponent<Halo>(NewTracked("Halo", position, layer));
        halo.SetSize(size);
        return halo;
    }
    // The vertex counts of the batches the camera's halos make this frame.
    std::vector<uint32_t> Batches(Camera& camera)
    {
        CullResults results;
        dynamic_array<uint32_t> batches(kMemTempAlloc);
        m_Device->SetRenderTargets(BackBufferSetup());
        GetHaloManager().RenderHalos(results, camera.GetWorldToCameraMatrix(), camera.GetCullingMask(),
                                     camera.GetGameObject().GetTransformPtr()->GetPosition(), false, &batches);
        return std::vector<uint32_t>(batches.begin(), batches.end());
    }
};

std::vector<int32_t> Handles()
{
    std::vector<int32_t> handles;
    for (const HaloEntry& entry : GetHaloManager().GetEntries())
        handles.push_back(entry.handle);
    return handles;
}

TEST_F(HaloGLESTest, DeletingAMiddleHaloKeepsTheOthersOrderAndHandles)
{
    HaloManager& manager = GetHaloManager();
    for (int i = 0; i < 4; ++i)
        manager.AddHalo(kHaloSystemComponent);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4}), Handles());
    manager.DeleteHalo(2);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4}), Handles());
    // Unknown handles change nothing.
    manager.DeleteHalo(2);
    manager.UpdateHalo(2, nullptr, ColorRGBA32(1, 2, 3, 4), 8, 3.0f);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4}), Handles());
    EXPECT_EQ(5, manager.AddHalo(kHaloSystemLight));
    manager.DeleteHalo(5);
    manager.DeleteHalo(4);
    EXPECT_EQ(4, manager.AddHalo(kHaloSystemComponent)) << "the last entry's handle + 1";

    // A halo component registers while enabled, with its layer's bit.
    Halo& halo = MakeHalo(Vector3f(0, 0, 0), 2.5f, 5);
    ASSERT_NE(0, halo.GetHandle());
    const HaloEntry* entry = manager.FindEntry(halo.GetHandle());
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(1u << 5, entry->layerMask);
    EXPECT_FLOAT_EQ(2.5f, entry->size);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), entry->color);
    const int32_t handle = halo.GetHandle();
    halo.SetEnabled(false);
    EXPECT_EQ(nullptr, manager.FindEntry(handle));
    EXPECT_EQ(0, halo.GetHandle());
}

struct KeepCase
{
    float size;
    uint32_t layer;
    uint32_t cullingMask;
    bool kept;
};

TEST_F(HaloGLESTest, ACameraKeepsWholeHalosInFrontOfItInItsCullingMask)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    // The halo sits 10 in front of the camera.
    const KeepCase cases[] = {
        {10.0f, 0, ~0u, true},
        {10.001f, 0, ~0u, false},
        {1.0f, 3, ~0u, true},
        {1.0f, 3, ~(1u << 3), false},
    };
    for (const KeepCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " layer " << c.layer);
        Halo& halo = MakeHalo(Vector3f(0, 0, 0), c.size, c.layer);
        camera.SetCullingMask(c.cullingMask);
        EXPECT_EQ(c.kept ? std::vector<uint32_t>{21} : std::vector<uint32_t>{}, Batches(camera));
        halo.SetEnabled(false);
    }
    // Sixty-four halos fill one batch; the 65th starts the next.
    camera.SetCullingMask(~0u);
    for (int i = 0; i < 64; ++i)
        MakeHalo(Vector3f(float(i % 8) * 0.1f, float(i / 8) * 0.1f, 0), 0.5f);
    EXPECT_EQ((std::vector<uint32_t>{1344}), Batches(camera));
    MakeHalo(Vector3f(0, 0, 0), 0.5f);
    EXPECT_EQ((std::vector<uint32_t>{1344, 21}), Batches(camera));
    // A halo behind the camera joins no batch.
    MakeHalo(Vector3f(0, 0, -20), 0.5f);
    EXPECT_EQ((std::vector<uint32_t>{1344, 21}), Batches(camera));
}

struct FadeCase
{
    float depth;
    bool linear;
    ColorRGBA32 expected;
};

TEST_F(HaloGLESTest, AHaloFadesOutTowardsItsNearLimitAndIsAStripOfTwentyOneVertices)
{
    const ColorRGBA32 color(200, 100, 255, 255);
    const FadeCase cases[] = {
        {-2.0f, false, color},
        {-4.0f, false, color},
        // Half-way between -2 and -1: g = 129.
        {-1.5f, false, ColorRGBA32(100, 50, 128, 128)},
        {-1.0f, false, ColorRGBA32(0, 0, 0, 0)},
        // Linear space: red, green and blue from sRGB, alpha as it is.
        {-2.0f, true, ColorRGBA32(147, 32, 255, 255)},
    };
    for (const FadeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.depth << (c.linear ? " linear" : ""));
        EXPECT_EQ(c.expected, HaloColorAtDepth(color, c.depth, 1.0f, c.linear));
    }

    HaloEntry halo{};
    halo.viewPosition = Vector3f(1, 2, -10);
    halo.size = 3;
    halo.color = color;
    HaloVertex vertices[kHaloVertexCount];
    BuildHaloVertices(halo, Vector3f(0, 0, 0), false, vertices);
    // Centres at 0, 1, the odd ones and 20, moved towards the camera; ring points W SW S SE E NE N NW W.
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(1, vertices[i].position.x);
        EXPECT_FLOAT_EQ(2, vertices[i].position.y);
        EXPECT_NEAR(-10 + 0.999f, vertices[i].position.z, 1e-5f);
        EXPECT_FLOAT_EQ(0.5f, vertices[i].u);
        EXPECT_FLOAT_EQ(0.5f, vertices[i].v);
    }
    struct RingCase
    {
        int index;
        Vector3f position;
        float u, v;
    };
    const RingCase ring[] = {
        {2, Vector3f(-2, 2, -10), 0, 0.5f},  {4, Vector3f(-2, -1, -10), 0, 0}, {6, Vector3f(1, -1, -10), 0.5f, 0},
        {10, Vector3f(4, 2, -10), 1, 0.5f},  {12, Vector3f(4, 5, -10), 1, 1},  {14, Vector3f(1, 5, -10), 0.5f, 1},
        {18, Vector3f(-2, 2, -10), 0, 0.5f},
    };
    for (const RingCase& c : ring)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.position, vertices[c.index].position);
        EXPECT_FLOAT_EQ(c.u, vertices[c.index].u);
        EXPECT_FLOAT_EQ(c.v, vertices[c.index].v);
        EXPECT_EQ(color, vertices[c.index].color);
    }
}

TEST_F(HaloGLESTest, ALightsHaloBrightensThePixelsAroundTheLightOverTheOpaqueGeometry)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    // Red (pixels 32..47) behind the light on the right, green (16..31) in front of it on the left.
    MakeQuad("Behind", Vector3f(0.25f, 0, 1), {Opaque(ColorRGBAf(1, 0, 0, 1))}, 0.5f);
    MakeQuad("InFront", Vector3f(-0.25f, 0, -1), {Opaque(ColorRGBAf(0, 1, 0, 1))}, 0.5f);
    const std::vector<Pixel> before = Render(camera);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(before, 38, 32));

    Light& light = AddComponent<Light>(NewTracked("Light", Vector3f(0, 0, 0)));
    light.SetRange(1.0f);
    light.SetDrawHalo(true);
    ASSERT_NE(0, light.GetHaloHandle());
    // Strength 0.5: size 0.5 (16 pixels), white times the gamma of 0.5.
    const std::vector<Pixel> pixels = Render(camera);
    const Pixel lit = At(pixels, 38, 32);
    EXPECT_EQ(255, lit[0]);
    EXPECT_NEAR(187 * (1.0f - 0.4f * 0.4f), lit[1], 12);
    EXPECT_EQ(lit[1], lit[2]);
    // Nearer the centre it glows brighter; the green in front hides the halo; outside it nothing changes.
    EXPECT_GT(At(pixels, 33, 32)[1], lit[1]);
    EXPECT_EQ((Pixel{0, 255, 0, 255}), At(pixels, 26, 32));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, 32, 52));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, 52, 32));
    const Pixel above = At(pixels, 32, 44);
    EXPECT_GT(above[0], 0);
    EXPECT_EQ(255, above[2]);

    light.SetDrawHalo(false);
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(Render(camera), 38, 32));
}

TEST_F(HaloGLESTest, AMaterialTheShutdownDestroyedFirstIsLeftAlone)
{
    ExpectTheShutdownLeavesADestroyedMaterialAlone();
}

// The halo component's entry and the light's are watched by their own hierarchy systems; a transform replaced
// under them hands both entries the transform now at its place, and halos elsewhere keep theirs.
TEST_F(HaloGLESTest, EntriesFollowTheTransformThatReplacesTheirs)
{
    using namespace transformreplacement;
    HaloManager& manager = GetHaloManager();
    const int32_t componentSystem = manager.GetHierarchySystem(kHaloSystemComponent);
    const int32_t lightSystem = manager.GetHierarchySystem(kHaloSystemLight);
    ASSERT_GE(componentSystem, 0);
    ASSERT_GE(lightSystem, 0);
    Halo& halo = MakeHalo(Vector3f(0, 0, 0), 1.0f);
    GameObject& go = halo.GetGameObject();
    Light& light = AddComponent<Light>(go);
    light.SetDrawHalo(true);
    Transform& original = *go.GetTransformPtr();
    EXPECT_TRUE(Interested(original, componentSystem));
    EXPECT_TRUE(Interested(original, lightSystem));
    halo.SetEnabled(false);
    EXPECT_FALSE(Interested(original, componentSystem));
    EXPECT_TRUE(Interested(original, lightSystem));
    halo.SetEnabled(true);
    EXPECT_TRUE(Interested(original, componentSystem));

    Halo& elsewhere = MakeHalo(Vector3f(1, 0, 0), 1.0f);
    Transform& replacement = MakeReplacement(go);
    ReportReplaced(original, replacement);
    EXPECT_EQ(replacement.GetInstanceID(), manager.FindEntry(halo.GetHandle())->transform);
    EXPECT_EQ(replacement.GetInstanceID(), manager.FindEntry(light.GetHaloHandle())->transform);
    EXPECT_FALSE(Interested(original, componentSystem));
    EXPECT_EQ(elsewhere.GetGameObject().GetTransformPtr()->GetInstanceID(),
              manager.FindEntry(elsewhere.GetHandle())->transform);
    halo.SetEnabled(false);
    light.SetEnabled(false);
    ReleaseReplacement(replacement);
}
// A stereo camera draws its halos once per eye, facing it in world space, into each eye's texture, each from its
// eye's place.
TEST_F(HaloGLESTest, AStereoCameraDrawsTheHaloIntoBothEyesFromEachEyesPlace)
{
    TestXRDevice xr(32, 32);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeHalo(Vector3f(0, 0, 0), 2.0f);
    ExpectBothEyesDrawItFromTheirPlaces(xr, camera);
}
} // namespace
