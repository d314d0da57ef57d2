// Renderer colours set by scripts, read back from a camera's frame on Mesa: sprite renderers over a white
// sprite with the player's default sprite material ("Sprites-Default" over "Sprites/Default"), driven only
// through their script classes. The renderer colour set from script, a material instance's colour and a
// property block's colour each reach the pixels of their own renderer and of no other.

#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using shaderdraw::Pixel;
const Pixel kBlack = {0, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};

class ScriptRendererColourPixelTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Script Renderer Colour Pixel Tests Domain");
        m_SpritesDefault = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
        ASSERT_NE(nullptr, m_SpritesDefault);
        m_Objects.insert(m_Objects.begin(), m_SpritesDefault);
        m_White = UnitSprite(PatternTexture([](int, int) { return ColorRGBA32(255, 255, 255, 255); }));
    }
    void TearDown() override
    {
        // The renderers and the materials scripts made go while the script runtime is up.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        for (::Object* made : m_Made)
            DestroyObjectHighLevel(made);
        m_Made.clear();
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    // A half-unit white sprite at x with the default sprite material, as its script class.
    ZorvaEngine::SpriteRenderer* ScriptSprite(const char* name, float x)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(Vector3f(x, 0, 0));
        go.GetTransformPtr()->SetLocalScale(Vector3f(0.5f, 0.5f, 1));
        ::SpriteRenderer& renderer = AddComponent<::SpriteRenderer>(go);
        renderer.SetMaterial(m_SpritesDefault->GetInstanceID(), 0);
        renderer.SetSprite(m_White->GetInstanceID());
        return ZorvaEngine::FromScriptingObject<ZorvaEngine::SpriteRenderer>(GetOrCreateScriptingWrapper(&renderer));
    }
    static ::SpriteRenderer* NativeOf(ZorvaEngine::SpriteRenderer* script)
    {
        return static_cast<::SpriteRenderer*>(script->GetCachedPtr());
    }
    static Tarvik::String* Text(const char* text) { return Tarvik::String::New(text); }
    // The 64 x 64 frame shows two units across: a half-unit sprite at x covers 16 pixels around 32 + 32 x.
    static Pixel Centre(const std::vector<Pixel>& pixels, float x) { return At(pixels, int(32 + 32 * x), 32); }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    Material* m_SpritesDefault = nullptr;
    Sprite* m_White = nullptr;
    std::vector<::Object*> m_Made;
};

TEST_F(ScriptRendererColourPixelTest, TheColourAScriptGivesASpriteRendererReachesItsPixelsAlone)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    ZorvaEngine::SpriteRenderer* tinted = ScriptSprite("Tinted", -0.5f);
    ScriptSprite("Plain", 0.5f);
    ASSERT_NE(nullptr, tinted);
    const std::vector<Pixel> white = Render(camera);
    EXPECT_EQ(kWhite, Centre(white, -0.5f));
    EXPECT_EQ(kWhite, Centre(white, 0.5f));

    tinted->set_color(ZorvaEngine::Color(1, 0, 0, 1));
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), NativeOf(tinted)->GetColor());
    const std::vector<Pixel> red = Render(camera);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), Centre(red, -0.5f));
    EXPECT_EQ(kWhite, Centre(red, 0.5f)) << "the other renderer keeps its own colour";
    EXPECT_EQ(kBlack, Centre(red, 0));

    // Half transparent green over the black background: alpha blended.
    tinted->set_color(ZorvaEngine::Color(0, 1, 0, 0.5f));
    const Pixel half = Centre(Render(camera), -0.5f);
    EXPECT_EQ(0, half[0]);
    EXPECT_NEAR(128, half[1], 2);
    EXPECT_EQ(0, half[2]);
}

TEST_F(ScriptRendererColourPixelTest, AMaterialInstanceAndAPropertyBlockColourOnlyTheRendererAScriptGaveThemTo)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    ZorvaEngine::SpriteRenderer* instanced = ScriptSprite("Instanced", -0.625f);
    ScriptSprite("Shared", 0);
    ZorvaEngine::SpriteRenderer* blocked = ScriptSprite("Blocked", 0.625f);

    // The renderer's own material: an instance of the shared one, green; the sprite sharing the original
    // stays white.
    ZorvaEngine::Material* instance = instanced->get_material();
    ASSERT_NE(nullptr, instance);
    m_Made.push_back(static_cast<::Object*>(instance->GetCachedPtr()));
    EXPECT_NE(m_SpritesDefault->GetInstanceID(), NativeOf(instanced)->GetMaterial(0));
    instance->SetColor(Text("_Color"), ZorvaEngine::Color(0, 1, 0, 1));

    // A property block's colour on the third renderer, times its renderer colour: (1, 0, 1) x (1, 1, 0) is red.
    auto* block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
    block->SetColor(Text("_Color"), ZorvaEngine::Color(1, 0, 1, 1));
    blocked->SetPropertyBlock(block);
    blocked->set_color(ZorvaEngine::Color(1, 1, 0, 1));

    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ((Pixel{0, 255, 0, 255}), Centre(pixels, -0.625f));
    EXPECT_EQ(kWhite, Centre(pixels, 0));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), Centre(pixels, 0.625f));

    // Cleared, the block gives the renderer back the material's white times its yellow.
    blocked->SetPropertyBlock(nullptr);
    EXPECT_EQ((Pixel{255, 255, 0, 255}), Centre(Render(camera), 0.625f));
}
} // namespace
