// Lightmapped quads through the forward loop on Mesa: the object's lightmap is bound with "LIGHTMAP_ON" and
// multiplies its albedo; an additively loaded scene's quad reads its own appended lightmap, and after that
// scene unloads the first scene's quad still reads its own; passes that need soft vegetation follow the
// quality level; a shadow-mask light reads the object's mask through its channel.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapBinding.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Tests/Support/BuiltinTextureCleanup.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test its own LightmapSettings in the manager slot, so lightmap indices start from an
// empty list. The shader, texture and material helpers register what they make in m_Objects, and
// the tests then compare pixels of quads drawn with those materials.
class ForwardLightmapPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Previous = GetManagerBySlot(ManagerContext::kLightmapSettings);
        m_Settings = CreateObjectFromCode<LightmapSettings>();
        // Settings go to the back of m_Objects while the helpers insert textures and materials at
        // the front, so whatever the settings refer to stays ahead of them in the list.
        m_Objects.push_back(m_Settings);
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Settings);
    }
    void TearDown() override
    {
        // The slot gets its former manager back before the base fixture tears down, so it no
        // longer points at m_Settings from here on.
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Previous);
        RenderLoopGLESTest::TearDown();
    }
    // Makes a 4 by 4 texture of one colour. Since every texel is equal, the lightmap coordinates
    // of a quad cannot change the value it reads.
    Texture2D* Lightmap(ColorRGBA32 colour)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, 4, 0));
        // 16 texels fill the 4 by 4 level exactly; a change of size has to change both.
        std::vector<ColorRGBA32> texels(16, colour);
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->UploadTexture();
        return texture;
    }
    // Wraps each texture in an entry that sets the baked lightmap alone, in argument order, so a
    // texture's position is its lightmap index. A null texture still takes up an entry.
    static dynamic_array<LightmapData> Entries(std::initializer_list<Texture2D*> textures)
    {
        dynamic_array<LightmapData> entries(kMemTempAlloc);
        for (Texture2D* texture : textures)
        {
            LightmapData entry;
            entry.m_Lightmap = texture;
            entries.push_back(entry);
        }
        return entries;
    }
    // A material of a test shader whose name and sub-shader the source gives; the fixture destroys both.
    Material* TestMaterial(const char* nameAndSubShader)
    {
        // The argument continues the "shader " line, so its first line must be the name and the
        // following lines the body.
        Shader* shader = TestShader(std::string("shader ") + nameAndSubShader);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    // Both variants use the same source and differ just by LIGHTMAP_ON, so the pixel colour tells
    // which one the loop picked.
    Material* Tinted(const ColorRGBAf& albedo)
    {
        Material* material = TestMaterial("Test/Lightmap Tint\n"
                                          "common ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                                          "property _Color color 1 1 1 1\n"
                                          "subshader\npass\nzwrite 1\nztest 4\ncull 0\n"
                                          "variant LightmapTint.glsl\n"
                                          "variant LightmapTint.glsl LIGHTMAP_ON\n");
        material->SetColor(GetPropertyID("_Color"), albedo);
        return material;
    }

    // The manager found in the slot at SetUp; kept just to be put back, not owned here.
    Object* m_Previous = nullptr;
    LightmapSettings* m_Settings = nullptr;
};

TEST_F(ForwardLightmapPixelTest, ALightmappedQuadReadsItsLightmapTimesItsAlbedo)
{
    m_Settings->SetLightmaps(Entries({Lightmap(ColorRGBA32(255, 128, 64, 255))}));
    // Null references read the built-in black texture.
    InitializeBuiltinTextures();
    // Entry 0 holds the real lightmap, so the appended null entry is read back at index 1 below.
    m_Settings->AppendLightmaps(1, Entries({nullptr}));
    EXPECT_NE(0u, GetBlackTextureID());
    for (TextureID id : m_Settings->GetSharedData().GetBaked(1).ids)
        EXPECT_EQ(GetBlackTextureID(), id);
    EXPECT_FALSE(m_Settings->GetSharedData().hasShadowMask);
    DestroyBuiltinTextures();
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Material* tint = Tinted(ColorRGBAf(0.5f, 1, 1, 1));
    MakeQuad("Lit", Vector3f(-0.5f, 0, 0), {tint}).SetLightmapIndex(0, 0);
    MakeQuad("Unlit", Vector3f(0.5f, 0, 0), {tint});
    const std::vector<Pixel> pixels = Render(camera);
    const Pixel lit = At(pixels, 16, 32);
    // Lightmap times albedo per channel: 255 * 0.5 is about 128, 128 * 1 = 128, 64 * 1 = 64.
    EXPECT_NEAR(128, lit[0], 2);
    EXPECT_NEAR(128, lit[1], 2);
    EXPECT_NEAR(64, lit[2], 2);
    // This quad has the same material but no lightmap index. The albedo alone would read about
    // (128, 255, 255), so magenta marks the variant without LIGHTMAP_ON.
    EXPECT_EQ((Pixel{255, 0, 255, 255}), At(pixels, 48, 32));
}

TEST_F(ForwardLightmapPixelTest, AfterTheAddedSceneUnloadsTheFirstScenesQuadReadsItsOwnLightmap)
{
    m_Settings->SetLightmaps(Entries({Lightmap(ColorRGBA32(255, 0, 0, 255))}));
    LightmapSettings* added = CreateObjectFromCode<LightmapSettings>();
    m_Objects.push_back(added);
    // Two entries, with the quad using the second: had its index stayed 1 after merging, it would
    // read green, the entry now at that place, instead of blue.
    added->SetLightmaps(Entries({Lightmap(ColorRGBA32(0, 255, 0, 255)), Lightmap(ColorRGBA32(0, 0, 255, 255))}));
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    Material* white = Tinted(ColorRGBAf(1, 1, 1, 1));
    MakeQuad("First", Vector3f(-0.5f, 0, 0), {white}).SetLightmapIndex(0, 0);
    MeshRenderer& second = MakeQuad("Added", Vector3f(0.5f, 0, 0), {white});
    second.SetLightmapIndex(1, 0);

    ZorvaScene* scene = ZORVA_NEW(ZorvaScene, kMemDefault)(kMemDefault, "Assets/Added.zorva", "", GUID(), 1);
    {
        // The callback receives the added scene's settings and renderer through this queue, so
        // both must be in it before the call for the lightmaps to be appended and the renderer's
        // index moved.
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(*added);
        queue.Add(second);
        GetModuleCallbackRecord().beforeLoadedSceneAwake.Invoke(scene, &queue, 1);
    }
    // One lightmap was already present, so the scene's index 1 becomes 1 + 1 = 2 in the merged
    // list of red, green, blue.
    EXPECT_EQ(2, second.GetRendererData().lightmapIndex);
    std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 16, 32));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, 48, 32));

    DestroyGameObject(second.GetGameObject());
    // The added quad was made last, so this drops its entry; otherwise the list would keep a
    // pointer to a destroyed object.
    m_GameObjects.pop_back();
    // Uses the same scene pointer as the load callback, and so has to come before the Release.
    GetModuleCallbackRecord().sceneUnloaded.Invoke(scene);
    scene->Release();
    // The scene's two entries are gone from the three, leaving the red one. It sits at index 0,
    // before the removed ones, so the first quad's index needs no change.
    EXPECT_EQ(1u, m_Settings->GetLightmaps().size());
    pixels = Render(camera);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 16, 32));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(pixels, 48, 32));
}
} // namespace

namespace
{
// Asks the pass check directly, without drawing. Pass 0 carries the SOFTVEGETATION requirement and
// follows the quality level, pass 1 has no such tag and is allowed either way.
TEST_F(ForwardLightmapPixelTest, SoftVegetationPassesDrawOnlyWhileTheQualityLevelHasIt)
{
    Material* material = TestMaterial("Test/Soft Vegetation\n"
                                      "common ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                                      "property _Color color 1 1 1 1\n"
                                      "subshader\npass\ntag REQUIREOPTIONS SOFTVEGETATION\nzwrite 1\nztest 4\ncull 0\n"
                                      "variant LightmapTint.glsl\n"
                                      "pass\nzwrite 1\nztest 4\ncull 0\nvariant LightmapTint.glsl\n");
    for (bool soft : {false, true})
    {
        CurrentQuality().softVegetation = soft;
        EXPECT_EQ(soft, GetSoftVegetation());
        EXPECT_EQ(soft, PassAllowedBySoftVegetation(0, *material));
        EXPECT_TRUE(PassAllowedBySoftVegetation(1, *material));
        // The sub-shader has passes 0 and 1, so index 2 is past the end and must be refused at
        // both quality levels.
        EXPECT_FALSE(PassAllowedBySoftVegetation(2, *material));
    }
}
} // namespace

namespace
{
TEST_F(ForwardLightmapPixelTest, AShadowMaskLightReadsTheObjectsMaskThroughItsChannel)
{
    dynamic_array<LightmapData> entries = Entries({Lightmap(ColorRGBA32(255, 255, 255, 255))});
    // Each channel has a different value, so reading a wrong one shows: channel 1 gives 128, while
    // the others would give 255, 0 or 64.
    entries[0].m_ShadowMask = Lightmap(ColorRGBA32(255, 128, 0, 64));
    m_Settings->SetLightmaps(entries);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    GameObject& sun = NewGameObject("Sun");
    m_GameObjects.push_back(&sun);
    Light& light = AddComponent<Light>(sun);
    // The light stays disabled while its shared data is written directly, and is enabled again
    // once type and baking output are complete, so it joins the scene with the final values.
    light.SetEnabled(false);
    light.GetSharedLightData()->type = kLightDirectional;
    // With shadows off on the light itself, the attenuation checked below can come just from the
    // baked mask.
    light.GetSharedLightData()->shadows.m_Type = 0;
    light.CheckConsistency();
    // A mixed light of mixed lighting mode 2 whose baked occlusion sits in the mask's second channel.
    LightBakingOutput& baking = light.GetSharedLightData()->bakingOutput;
    baking.isBaked = true;
    baking.lightmapBakeMode = {kLightmapMixed, 2};
    // Channels count from 0, so 1 is the mask's green.
    baking.occlusionMaskChannel = 1;
    light.SetEnabled(true);

    // The ForwardBase tag makes this the main light's pass; the two variants differ by
    // SHADOWS_SHADOWMASK, which the loop has to choose per object.
    Material* material = TestMaterial("Test/Shadow Mask\n"
                                      "common ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                                      "subshader\npass\ntag LightMode ForwardBase\nzwrite 1\nztest 4\ncull 0\n"
                                      "variant ShadowMaskTint.glsl\n"
                                      "variant ShadowMaskTint.glsl SHADOWS_SHADOWMASK\n");
    MakeQuad("Masked", Vector3f(-0.5f, 0, 0), {material}).SetLightmapIndex(0, 0);
    // No baked lightmap: the mask is not in use.
    MakeQuad("Unbaked", Vector3f(0.5f, 0, 0), {material});
    const std::vector<Pixel> pixels = Render(camera);
    const Pixel masked = At(pixels, 16, 32);
    EXPECT_NEAR(128, masked[0], 2);
    EXPECT_NEAR(128, masked[2], 2);
    // Same light and material, but without a lightmap index the quad gets the variant without
    // SHADOWS_SHADOWMASK, seen as magenta.
    EXPECT_EQ((Pixel{255, 0, 255, 255}), At(pixels, 48, 32));
}
} // namespace
