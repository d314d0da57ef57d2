// The player data's sample visual effect on Mesa: its kernels spawn, initialise, age, kill, list and sort particles
// in GPU buffers, and its quads' shader draws them from those buffers through the effect's renderer, read back.
// A test initialisation of the sample's layout puts the particles still on a grid of 8 by 8 cells, another in
// overlapping pairs at two depths; the sample's own initialisation throws them up from the effect in a cone.

#include "Modules/VFX/Public/VFXExpressionContainer.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXRenderer.h"
#include "Modules/VFX/Public/VFXTextureGenerator.h"
#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"
#include "Tools/build-player-data/VFXManagerSource.h"
#include "Tools/build-player-data/VisualEffectSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace vfxsamplepixels
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};

double s_Now = 1000.0;
constexpr uint32_t kSeed = 7;
double FakeClock()
{
    return s_Now;
}

std::string ShaderFolder()
{
    return std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders";
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pixel of cell k's centre on the 64 by 64 target of the orthographic camera of size 1.
int CellPixel(int k)
{
    return 4 + 8 * k;
}

bool Near(const shaderdraw::Pixel& pixel, const ColorRGBAf& color, int tolerance)
{
    const float channels[3] = {color.r, color.g, color.b};
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - int(std::lround(channels[c] * 255.0f))) > tolerance)
            return false;
    return true;
}

std::string Describe(const shaderdraw::Pixel& pixel)
{
    return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]);
}

class VisualEffectSamplePixelsTest : public RenderLoopGLESTest
{
protected:
    // The highest OpenGL ES level, which has compute.
    int32_t Interface() const override { return 6; }
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute);
        std::string error;
        m_Manager = MakeVFXManagerRecord(ShaderFolder(), m_ManagerShaders, error);
        ASSERT_NE(nullptr, m_Manager) << error;
        for (ComputeShader* shader : m_ManagerShaders)
            shader->AwakeFromLoad(kDidLoadFromDisk);
        SetManagerInSlot(ManagerContext::kVFXManager, m_Manager);
        // As the player's awake of the loaded manager does.
        m_Manager->CreateGPUResources();
        ASSERT_TRUE(MakeSampleVisualEffectKernels(ShaderFolder(), m_Kernels, error)) << error;
        ComputeShader* grid = BuildComputeShaderFromFile(std::string(ZORVA_SOURCE_DIR) +
                                                             "/Tools/build-player-data/Tests/VFXGridInit.compute",
                                                         "VFXGridInit.compute", error);
        ASSERT_NE(nullptr, grid) << error;
        m_Kernels.push_back(grid);
        ComputeShader* pairs = BuildComputeShaderFromFile(std::string(ZORVA_SOURCE_DIR) +
                                                              "/Tools/build-player-data/Tests/VFXDepthPairInit.compute",
                                                          "VFXDepthPairInit.compute", error);
        ASSERT_NE(nullptr, pairs) << error;
        m_Kernels.push_back(pairs);
        for (ComputeShader* shader : m_Kernels)
            shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Output = TestShader(ReadText(ShaderFolder() + "/VFX-Sparks.shader"), "content/player/shaders");
        ASSERT_NE(nullptr, m_Output);
        m_CubeShader = TestShader(ReadText(ShaderFolder() + "/Unlit-Color.shader"), "content/player/shaders");
        m_Cube = MakeSampleVisualEffectCube();
        ASSERT_NE(nullptr, m_Cube);
        s_Now = 1000.0;
        TimeManager::SetRealTimeSource(&FakeClock);
        m_Time = CreateObjectFromCode<TimeManager>();
        m_Time->ResetTime(true);
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        // The effects and their buffers go before the manager, the kernels' programs while the device is there.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        for (VisualEffectAsset* asset : m_Assets)
            DestroyObjectHighLevel(asset);
        if (m_Cube != nullptr)
            DestroyObjectHighLevel(m_Cube);
        if (m_Time != nullptr)
        {
            SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
            DeleteObjectAndUnregister(m_Time);
        }
        TimeManager::SetRealTimeSource(nullptr);
        if (m_Manager != nullptr)
        {
            SetManagerInSlot(ManagerContext::kVFXManager, nullptr);
            DestroyObjectHighLevel(m_Manager);
        }
        for (ComputeShader* shader : m_ManagerShaders)
            DeleteObjectAndUnregister(shader);
        for (ComputeShader* shader : m_Kernels)
            DeleteObjectAndUnregister(shader);
        RenderLoopGLESTest::TearDown();
    }

    // The sample's processors; without the cube's shader the mesh system is not made, and only the particles draw.
    SampleVisualEffectProcessors Processors(bool withCube = false) const
    {
        return SampleVisualEffectProcessorsOf({m_Kernels[0], m_Kernels[1], m_Kernels[2]}, m_Output, m_Cube,
                                              withCube ? m_CubeShader : nullptr);
    }
    // The sample effect with its expressions counted, as reading it from the player data leaves it.
    VisualEffectAsset& SampleEffect(const SampleVisualEffectProcessors& processors)
    {
        VisualEffectAsset* asset = MakeSampleVisualEffectAsset(processors);
        m_Assets.push_back(asset);
        asset->GetInfos().m_Expressions.Refresh();
        return *asset;
    }
    // The sample effect bursting `burst` particles at play and none after, without gravity, each placed on the grid
    // and living `lifetime` seconds, with room for `capacity`; they keep their first size (a tenth, 3.2 pixels), so
    // that none shrinks below the pixels.
    VisualEffectAsset& GridEffect(float burst, float lifetime, uint32_t capacity, bool withCube = false)
    {
        SampleVisualEffectProcessors processors = Processors(withCube);
        processors.initialize = m_Kernels[3];
        VisualEffectAsset* asset = &SampleEffect(processors);
        VFXPropertySheetExpressionValues& sheet = asset->GetInfos().m_PropertySheet;
        sheet.m_Float.m_Array[0].m_Value = 0.0f;
        sheet.m_Float.m_Array[1].m_Value = lifetime;
        sheet.m_Vector2f.m_Array[0].m_Value = Vector2f(burst, burst);
        AnimationCurve size;
        size.AddKey(AnimationCurve::Keyframe(0.0f, 0.1f));
        size.AddKey(AnimationCurve::Keyframe(1.0f, 0.1f));
        sheet.m_AnimationCurve.m_Array[0].m_Value = size;
        for (auto& entry : sheet.m_Vector3f.m_Array)
            if (entry.m_Value == Vector3f(0.0f, -2.0f, 0.0f))
                entry.m_Value = Vector3f(0.0f, 0.0f, 0.0f);
        VFXSystemDesc& particles = asset->GetSystemDescs()[1];
        for (VFXGPUBufferDesc& buffer : asset->GetInfos().m_Buffers)
            if (buffer.capacity == particles.capacity)
            {
                buffer.size = buffer.size / particles.capacity * capacity;
                buffer.capacity = capacity;
            }
        particles.capacity = capacity;
        asset->RebuildDefaultAttributeBuffer();
        return *asset;
    }
    // A value expression of the type after the asset's last value word; its index.
    static int32_t AddValue(VisualEffectAsset& asset, int32_t type)
    {
        VFXExpressionContainer& expressions = asset.GetInfos().m_Expressions;
        uint32_t next = 0;
        for (const VFXExpressionContainer::Expression& e : expressions.m_Expressions)
            next = std::max(next, uint32_t(e.valueIndex) + VFXValueContainer::FindValueTypeSize(
                                                               VFXExpressionContainer::FindResultType(e.op, e.data)));
        VFXExpressionContainer::Expression value;
        value.op = kVFXValueOp;
        value.valueIndex = int32_t(next);
        value.data[3] = type;
        expressions.m_Expressions.push_back(value);
        expressions.Refresh();
        return int32_t(expressions.m_Expressions.size()) - 1;
    }
    // The sample effect bursting two particles at play that the pairs' initialisation places side by side, half
    // over each other, at the two depths, the first spawned red and the second green, both at alpha kPairAlpha;
    // still, living a second, quads of side 0.5 (16 pixels).
    VisualEffectAsset& DepthPairEffect(float firstDepth, float secondDepth)
    {
        SampleVisualEffectProcessors processors = Processors();
        processors.initialize = m_Kernels[4];
        VisualEffectAsset& asset = SampleEffect(processors);
        VFXPropertySheetExpressionValues& sheet = asset.GetInfos().m_PropertySheet;
        sheet.m_Float.m_Array[0].m_Value = 0.0f;
        sheet.m_Float.m_Array[1].m_Value = 1.0f;
        sheet.m_Vector2f.m_Array[0].m_Value = Vector2f(2.0f, 2.0f);
        AnimationCurve size;
        size.AddKey(AnimationCurve::Keyframe(0.0f, 0.5f));
        size.AddKey(AnimationCurve::Keyframe(1.0f, 0.5f));
        sheet.m_AnimationCurve.m_Array[0].m_Value = size;
        // Red for the first quarter of a life, green from its half: the second starts there.
        const GradientColorKey colors[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f},
                                           {ColorRGBAf(1, 0, 0, 1), 0.25f},
                                           {ColorRGBAf(0, 1, 0, 1), 0.5f},
                                           {ColorRGBAf(0, 1, 0, 1), 1.0f}};
        const GradientAlphaKey alphas[] = {{kPairAlpha, 0.0f}, {kPairAlpha, 1.0f}};
        sheet.m_Gradient.m_Array[0].m_Value.SetColorKeys(colors, 4);
        sheet.m_Gradient.m_Array[0].m_Value.SetAlphaKeys(alphas, 2);
        for (auto& entry : sheet.m_Vector3f.m_Array)
            if (entry.m_Value == Vector3f(0.0f, -2.0f, 0.0f))
                entry.m_Value = Vector3f(0.0f, 0.0f, 0.0f);
        VFXTaskDesc& initialize = asset.GetSystemDescs()[1].tasks[0];
        const float depths[2] = {firstDepth, secondDepth};
        const char* names[2] = {"firstDepth", "secondDepth"};
        for (int k = 0; k < 2; ++k)
        {
            const int32_t expression = AddValue(asset, kVFXValueFloat);
            sheet.m_Float.m_Array.push_back({depths[k], uint32_t(expression)});
            initialize.values.push_back(VFXMapping::Make(names[k], expression));
        }
        return asset;
    }
    static constexpr float kPairAlpha = 0.75f;
    // `top` blended by its alpha over `below`.
    static ColorRGBAf Over(const ColorRGBAf& top, const ColorRGBAf& below)
    {
        const float a = top.a;
        return ColorRGBAf(top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a),
                          1.0f);
    }
    VisualEffect& Play(VisualEffectAsset& asset, const Vector3f& position)
    {
        GameObject& go = NewGameObject("Effect");
        m_GameObjects.insert(m_GameObjects.begin(), &go);
        go.GetTransformPtr()->SetPosition(position);
        VisualEffect& effect = AddComponent<VisualEffect>(go);
        // One seed for every run.
        effect.SetResetSeedOnPlay(false);
        effect.SetStartSeed(kSeed);
        effect.RebuildFromAsset(&asset);
        return effect;
    }
    // One frame of `seconds`: the effects' update, then every camera, read back.
    std::vector<Pixel> Frame(double seconds = 1.0 / 60.0)
    {
        s_Now += seconds;
        m_Time->Update();
        m_Manager->Update();
        GetRendererScene().ApplyPendingChanges();
        GetRenderManager().RenderCameras(0);
        m_Device->SetRenderTargets(BackBufferSetup());
        return CaptureAll();
    }
    // The gradient's colour at the start of a particle's life, over the blue background by its alpha.
    static ColorRGBAf StartColor(const VisualEffectAsset& asset, float t)
    {
        const ColorRGBAf c =
            VFXTextureGenerator::EvaluateGradient(asset.GetInfos().m_PropertySheet.m_Gradient.m_Array[0].m_Value, t);
        return ColorRGBAf(c.r * c.a, c.g * c.a, c.b * c.a + (1.0f - c.a), 1.0f);
    }
    // Each of the 64 cells shows `color` at its centre and the background at its corner.
    static void ExpectGrid(const std::vector<Pixel>& pixels, const ColorRGBAf& color, const char* what)
    {
        int shown = 0, clear = 0;
        for (int k = 0; k < 64; ++k)
        {
            const Pixel& centre = At(pixels, CellPixel(k % 8), CellPixel(k / 8));
            shown += Near(centre, color, 14) ? 1 : 0;
            clear += At(pixels, 8 * (k % 8), 8 * (k / 8)) == kBlue ? 1 : 0;
            if (!Near(centre, color, 14))
                ADD_FAILURE() << what << ": cell " << k << " shows " << Describe(centre);
        }
        EXPECT_EQ(64, shown) << what;
        EXPECT_EQ(64, clear) << what;
    }

    VFXManager* m_Manager = nullptr;
    std::vector<ComputeShader*> m_ManagerShaders;
    // The sample's three kernels, then the grid's initialisation and the depth pairs'.
    std::vector<ComputeShader*> m_Kernels;
    Shader* m_Output = nullptr;
    Shader* m_CubeShader = nullptr;
    Mesh* m_Cube = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<VisualEffectAsset*> m_Assets;
};

// The first frame finds the effect culled, so the camera first sees it and then draws it from the next update: the
// 64 particles of the burst, sorted and drawn from the arguments the GPU counted, then once more drawn directly
// (all the capacity's quads, the dead ones outside the view).
TEST_F(VisualEffectSamplePixelsTest, ABurstOnTheGridShowsItsQuadsInTheGradientsColourIndirectlyAndDirectly)
{
    for (const bool indirect : {true, false})
    {
        SCOPED_TRACE(indirect ? "indirect" : "direct");
        VisualEffectAsset& asset = GridEffect(64.0f, 1.0f, 128);
        if (!indirect)
        {
            VFXTaskDesc& output = asset.GetSystemDescs()[1].tasks.back();
            output.params.resize_uninitialized(1);
            std::string source = ReadText(ShaderFolder() + "/VFX-Sparks.shader");
            const std::string variant = "variant VFXSparksOutput.glsl";
            source.replace(source.find(variant), variant.size(), variant + " VFX_DIRECT");
            Shader* direct = TestShader(source, "content/player/shaders");
            output.processor = PPtr<NamedObject>(direct);
        }
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        VisualEffect& effect = Play(asset, Vector3f(0, 0, 0));
        ASSERT_NE(nullptr, effect.GetGameObject().QueryComponent<VFXRenderer>());
        std::vector<Pixel> pixels = Frame();
        EXPECT_EQ(64 * 64, CountPixels(pixels, kBlue)) << "drawn while culled";
        pixels = Frame();
        EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
        const float t = 1.0f / 60.0f;
        ExpectGrid(pixels, StartColor(asset, t), indirect ? "indirect" : "direct");
        DestroyGameObject(effect.GetGameObject());
        DestroyGameObject(camera.GetGameObject());
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

// Particles of 0.49 s and a dead list of exactly the burst: they show until their age passes their lifetime, then
// every slot has gone back to the dead list and nothing shows; a second burst takes the same slots and fills the
// grid again.
TEST_F(VisualEffectSamplePixelsTest, QuadsGoWhenTheirLifetimeHasRunAndTheNextBurstReusesTheirSlots)
{
    const float lifetime = 0.49f;
    VisualEffectAsset& asset = GridEffect(64.0f, lifetime, 64);
    MakeCamera(ColorRGBAf(0, 0, 1, 1));
    VisualEffect& effect = Play(asset, Vector3f(0, 0, 0));
    Frame();
    std::vector<Pixel> pixels = Frame();
    const float firstAge = 1.0f / 60.0f;
    ExpectGrid(pixels, StartColor(asset, firstAge / lifetime), "first burst");
    // 28 frames of 1/60 s later they are 29/60 s old, one frame later 0.5 s.
    for (int i = 0; i < 28; ++i)
        pixels = Frame();
    EXPECT_NE(64 * 64, CountPixels(pixels, kBlue)) << "gone too early";
    pixels = Frame();
    EXPECT_EQ(64 * 64, CountPixels(pixels, kBlue)) << "still shown after their lifetime";
    effect.SendEvent(GetVFXOnPlayEventName(), nullptr);
    pixels = Frame();
    ExpectGrid(pixels, StartColor(asset, firstAge / lifetime), "second burst");
}

// The sample itself, as the player data holds it: after a few frames its particles have risen out of the effect
// through the cone, in the gradient's warm colours, and none has fallen below it.
TEST_F(VisualEffectSamplePixelsTest, TheSampleEffectThrowsItsSparksUpThroughTheCone)
{
    VisualEffectAsset* asset = &SampleEffect(Processors());
    // The view from y -1 to 1: the effect at y -0.75 stands on row 8.
    MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Play(*asset, Vector3f(0, -0.75f, 0));
    std::vector<Pixel> pixels;
    for (int i = 0; i < 15; ++i)
        pixels = Frame();
    int risen = 0, below = 0, cold = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const Pixel& pixel = At(pixels, x, y);
            if (pixel == kBlue)
                continue;
            risen += y >= 12 ? 1 : 0;
            below += y < 6 ? 1 : 0;
            cold += pixel[0] <= pixel[2] ? 1 : 0;
        }
    EXPECT_GT(risen, 32);
    EXPECT_EQ(0, below);
    EXPECT_EQ(0, cold);
}
// The sample's mesh system, its particles bursting none: the cube of size 0.5 at (0.5, 0.75) in the effect's space
// of an effect at (0, -0.75) covers x 0.25 to 0.75 and y -0.25 to 0.25 of the view, pixels 40 to 55 and 24 to 39,
// in its flat colour, and nothing else is drawn.
TEST_F(VisualEffectSamplePixelsTest, TheSampleMeshSystemsCubeCoversThePixelsItsTransformPutsItOn)
{
    VisualEffectAsset& asset = GridEffect(0.0f, 1.0f, 64, true);
    MakeCamera(ColorRGBAf(0, 0, 1, 1));
    VisualEffect& effect = Play(asset, Vector3f(0, -0.75f, 0));
    ASSERT_EQ(3u, effect.GetSystems().size());
    ASSERT_NE(nullptr, effect.GetSystems()[2]);
    Frame();
    const std::vector<Pixel> pixels = Frame();
    const ColorRGBAf color(sample_vfx::kCubeColor[0], sample_vfx::kCubeColor[1], sample_vfx::kCubeColor[2], 1.0f);
    int inside = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const bool covered = x >= 40 && x < 56 && y >= 24 && y < 40;
            const Pixel& pixel = At(pixels, x, y);
            (covered ? inside : outside) += covered ? (Near(pixel, color, 2) ? 1 : 0) : (pixel == kBlue ? 1 : 0);
        }
    EXPECT_EQ(16 * 16, inside);
    EXPECT_EQ(64 * 64 - 16 * 16, outside);
}
// The sample's particles drawn as instances of a mesh of three sub-meshes, squares side by side, with the
// sub-mesh mask 0b101: sub-meshes 0 and 2 show in the flat shader's white, 1 does not. Drawn directly and from
// the GPU's arguments, where the second sub-mesh's arguments lie 20 bytes after the first's.
TEST_F(VisualEffectSamplePixelsTest, AMeshOutputDrawsTheSubMeshesItsMaskSelects)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    m_Objects.push_back(mesh);
    std::vector<Vector3f> corners;
    for (int s = 0; s < 3; ++s)
        for (int corner = 0; corner < 4; ++corner)
            corners.emplace_back(-0.875f + 0.625f * float(s) + 0.5f * float(corner & 1),
                                 -0.25f + 0.5f * float(corner >> 1), 0.0f);
    mesh->SetVertices(corners.data(), uint32_t(corners.size()));
    mesh->SetSubMeshCount(3, false);
    for (int s = 0; s < 3; ++s)
    {
        const uint32_t base = uint32_t(4 * s);
        const uint32_t triangles[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
        ASSERT_TRUE(mesh->SetIndices(triangles, 6, s, kPrimitiveTriangles));
    }
    mesh->RecalculateBounds();
    for (const bool indirect : {false, true})
    {
        SCOPED_TRACE(indirect ? "indirect" : "direct");
        VisualEffectAsset& asset = GridEffect(4.0f, 1.0f, 64);
        const int32_t meshExpression = AddValue(asset, kVFXValueMesh);
        const int32_t maskExpression = AddValue(asset, kVFXValueUint32);
        VFXPropertySheetExpressionValues& sheet = asset.GetInfos().m_PropertySheet;
        sheet.m_NamedObject.m_Array.push_back({PPtr<NamedObject>(mesh), uint32_t(meshExpression)});
        sheet.m_Uint.m_Array.push_back({0b101u, uint32_t(maskExpression)});
        VFXTaskDesc& output = asset.GetSystemDescs()[1].tasks.back();
        output.type = 0x40000004;
        output.processor = PPtr<NamedObject>(m_CubeShader);
        output.buffers.clear();
        output.values.clear();
        output.params.clear();
        output.params.push_back(VFXMapping::Make("mesh", meshExpression));
        output.params.push_back(VFXMapping::Make("subMeshMask", maskExpression));
        if (indirect)
            output.params.push_back(VFXMapping::Make("indirectDraw", 1));
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        VisualEffect& effect = Play(asset, Vector3f(0, 0, 0));
        Frame();
        const std::vector<Pixel> pixels = Frame();
        const Pixel kWhite = {255, 255, 255, 255};
        // The squares' centres: x pixels 12, 32 and 52 on row 32.
        EXPECT_EQ(kWhite, At(pixels, 12, 32));
        EXPECT_EQ(kBlue, At(pixels, 32, 32));
        EXPECT_EQ(kWhite, At(pixels, 52, 32));
        EXPECT_EQ(2 * 16 * 16, CountPixels(pixels, kWhite));
        DestroyGameObject(effect.GetGameObject());
        DestroyGameObject(camera.GetGameObject());
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

// Two of the sample's quads half over each other, one at depth -1 and one at 1 before the camera at -10: the camera
// sort lists them farthest first, so that where they overlap the nearer one blends over the farther one (and both
// over the background), whichever of them was spawned first. Without the sort they would draw in spawn order.
TEST_F(VisualEffectSamplePixelsTest, CameraSortedQuadsBlendBackToFrontWhicheverWasSpawnedFirst)
{
    const ColorRGBAf background(0, 0, 1, 1), red(1, 0, 0, kPairAlpha), green(0, 1, 0, kPairAlpha);
    struct Order
    {
        const char* name;
        float firstDepth, secondDepth;
    };
    for (const Order& order : {Order{"first spawned nearer", -1.0f, 1.0f}, Order{"second spawned nearer", 1.0f, -1.0f}})
    {
        SCOPED_TRACE(order.name);
        VisualEffectAsset& asset = DepthPairEffect(order.firstDepth, order.secondDepth);
        Camera& camera = MakeCamera(background);
        VisualEffect& effect = Play(asset, Vector3f(0, 0, 0));
        Frame();
        const std::vector<Pixel> pixels = Frame();
        EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
        const bool firstNearer = order.firstDepth < order.secondDepth;
        // The first covers pixels 20 to 35 of row 32, the second 28 to 43.
        const struct
        {
            int x;
            ColorRGBAf color;
        } expected[] = {{24, Over(red, background)},
                        {32, firstNearer ? Over(red, Over(green, background)) : Over(green, Over(red, background))},
                        {40, Over(green, background)},
                        {12, background}};
        for (const auto& [x, color] : expected)
            EXPECT_TRUE(Near(At(pixels, x, 32), color, 8)) << "pixel " << x << " shows " << Describe(At(pixels, x, 32));
        DestroyGameObject(effect.GetGameObject());
        DestroyGameObject(camera.GetGameObject());
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}
} // namespace vfxsamplepixels
} // namespace
