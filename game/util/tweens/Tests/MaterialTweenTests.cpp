// The material tween shortcuts on the player's default sprite material, built from its shader source as the
// player data holds it: a texture property the material lacks makes no tween (with the kit's warning when its
// log level asks for it); one it has moves its offset and leaves its tiling alone.

#include "game/util/GameImage.h"
#include "game/util/tweens/TweenShortcuts.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Shader.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Zorva::Kits::TweenKit;

// Runs on the sprite render loop fixture, which supplies the shader loader and the object lists
// used below.
class MaterialTweenTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Material Tween Tests Domain", std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage});
        m_Native = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
        ASSERT_NE(nullptr, m_Native);
        // The material joins the base fixture's object list rather than being destroyed by this
        // class.
        m_Objects.insert(m_Objects.begin(), m_Native);
        m_Material = ZorvaEngine::FromScriptingObject<ZorvaEngine::Material>(GetOrCreateScriptingWrapper(m_Native));
    }
    void TearDown() override
    {
        // The order matters: tweens stop before their material's script object goes, then the game
        // objects are destroyed, and the renderer scene takes in their removal before the script
        // domain and the base fixture are torn down.
        TweenKit::Clear();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        // Emptied so that the list holds no pointers to destroyed objects when the base fixture
        // tears down.
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    Material* m_Native = nullptr;
    ZorvaEngine::Material* m_Material = nullptr;
};

TEST_F(MaterialTweenTest, AMissingTexturePropertyMakesNoTweenAndAPresentOneMovesOnlyItsOffset)
{
    // Property ids are made from names, so an id exists even for a property that the material does
    // not have.
    const int32_t missing = ZorvaEngine::Shader::PropertyToID(Tarvik::String::New("_NoSuchTex"));
    const int32_t mainTex = ZorvaEngine::Shader::PropertyToID(Tarvik::String::New("_MainTex"));
    {
        // The capture lives in its own block, so it covers just the two refused tweens.
        LogCapture log;
        // At level 0 the refusal is silent, yet the result is still null.
        TweenKit::set_LogLevel(0);
        EXPECT_EQ(nullptr,
                  Game::MaterialTweens::TweenTextureOffset(m_Material, ZorvaEngine::Vector2(1, 1), missing, 1));
        EXPECT_EQ(0, log.Count("the material has no property with id"));
        // At level 1 the same refusal logs one warning that carries the id. Tiling is used here so
        // that both shortcuts are seen to refuse.
        TweenKit::set_LogLevel(1);
        EXPECT_EQ(nullptr,
                  Game::MaterialTweens::TweenTextureTiling(m_Material, ZorvaEngine::Vector2(1, 1), missing, 1));
        EXPECT_EQ(1, log.Count("the material has no property with id " + std::to_string(missing)));
    }

    // A tiling of (3, 2) differs in x and y and from the tween's end, so a tween that wrote the
    // tiling by mistake would show.
    m_Material->SetTextureScale(mainTex, ZorvaEngine::Vector2(3, 2));
    Zorva::Kits::Tweener* tween =
        Game::MaterialTweens::TweenTextureOffset(m_Material, ZorvaEngine::Vector2(0.5f, 0), mainTex, 1.0f);
    ASSERT_NE(nullptr, tween);
    EXPECT_EQ(m_Material, tween->get_Target());
    tween->SetEase(Zorva::Kits::Ease::Linear);
    TweenKit::Update(0.5f, 0.5f);
    // The offset starts at 0, so half of the way to 0.5 is 0.25.
    EXPECT_NEAR(0.25f, m_Material->GetTextureOffset(mainTex).x, 1e-6f);
    TweenKit::Update(0.5f, 0.5f);
    EXPECT_EQ(0.5f, m_Material->GetTextureOffset(mainTex).x);
    EXPECT_EQ(3.0f, m_Material->GetTextureScale(mainTex).x) << "the tiling is left alone";
    EXPECT_EQ(2.0f, m_Material->GetTextureScale(mainTex).y);
}
} // namespace
