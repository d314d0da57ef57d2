// Sprite renderers driven through their script class: the size taken from the first sprite and kept over a
// replacement, the tint and mask interaction reaching the native renderer, and a destroyed renderer.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Graphics/Tests/ScriptTextureTestSupport.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"

#include <gtest/gtest.h>

namespace
{
// Drives a sprite renderer through its script class and checks the effect on the native renderer
// behind it. SetUp puts a native renderer on a new game object and takes the script object from
// its wrapper, so m_Script and m_Native are two views of one component. The tests call setters on
// the script side and compare both the script getters and the native state. A test that destroys
// the object itself sets m_Object to null, because TearDown destroys whatever is still there.
class SpriteRendererScriptApiTest : public scripttexture::TextureScriptApiTest
{
protected:
    using Rect = ZorvaEngine::Rect;
    using Sprite = ZorvaEngine::Sprite;
    using Vector2 = ZorvaEngine::Vector2;

    void SetUp() override
    {
        TextureScriptApiTest::SetUp();
        m_Object = &NewGameObject("Gem");
        m_Native = &AddComponent<::SpriteRenderer>(*m_Object);
        m_Script =
            ZorvaEngine::FromScriptingObject<ZorvaEngine::SpriteRenderer>(GetOrCreateScriptingWrapper(m_Native));
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyGameObject(*m_Object);
        TextureScriptApiTest::TearDown();
    }
    // The texture is 128 x 128, so a rectangle must fit inside that. A failed creation is recorded
    // and gives null instead of being passed to Kept.
    Sprite* NewSprite(Rect rect, float pixelsPerUnit)
    {
        Sprite* sprite = Sprite::Create(NewTexture(128, 128), rect, Vector2(0.5f, 0.5f), pixelsPerUnit);
        EXPECT_NE(nullptr, sprite);
        return sprite != nullptr ? Kept(sprite) : nullptr;
    }

    GameObject* m_Object = nullptr;
    ::SpriteRenderer* m_Native = nullptr;
    ZorvaEngine::SpriteRenderer* m_Script = nullptr;
};

TEST_F(SpriteRendererScriptApiTest, TheFirstSpriteSizesTheRendererAndAReplacementKeepsTheSize)
{
    ASSERT_NE(nullptr, m_Script);
    EXPECT_EQ(nullptr, m_Script->get_sprite());
    Sprite* wide = NewSprite(Rect(0, 0, 100, 50), 10);
    m_Script->set_sprite(wide);
    EXPECT_EQ(wide, m_Script->get_sprite());
    // 100 x 50 pixels at 10 pixels per unit give 10 x 5 units.
    EXPECT_EQ(Vector2f(10, 5), m_Native->GetSize()) << "rectangle size over pixels per unit";

    // This size differs from the 2 x 2 units the square sprite would give by itself (64 / 32), so
    // an unwanted resize would show.
    m_Script->set_size(Vector2(3, 4));
    EXPECT_EQ(Vector2f(3, 4), m_Native->GetSize());
    Sprite* square = NewSprite(Rect(0, 0, 64, 64), 32);
    m_Script->set_sprite(square);
    EXPECT_EQ(square, m_Script->get_sprite());
    EXPECT_EQ(Vector2f(3, 4), m_Native->GetSize()) << "a replaced sprite keeps the size";

    // Cleared, the renderer has no sprite again, and the next one sizes it anew.
    m_Script->set_sprite(nullptr);
    EXPECT_EQ(nullptr, m_Script->get_sprite());
    m_Script->set_sprite(square);
    EXPECT_EQ(Vector2f(2, 2), m_Native->GetSize());

    // A sprite whose native object is gone reads as none.
    DeleteObjectAndUnregister(static_cast<::Object*>(wide->GetCachedPtr()));
    // The script object of the wide sprite still exists here; just its native half was deleted.
    m_Script->set_sprite(wide);
    EXPECT_EQ(nullptr, m_Script->get_sprite());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SpriteRendererScriptApiTest, ColourAndMaskInteractionReachTheRenderer)
{
    EXPECT_EQ(ZorvaEngine::Color(1, 1, 1, 1), m_Script->get_color());
    m_Script->set_color(ZorvaEngine::Color(1, 0, 0, 0.25f));
    // A quarter shows the difference: as a byte it would be 63.75, rounded to 64, and would read
    // back as about 0.251.
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 0.25f), m_Native->GetColor()) << "stored as given, not rounded to bytes";
    EXPECT_EQ(ZorvaEngine::Color(1, 0, 0, 0.25f), m_Script->get_color());
    m_Script->set_maskInteraction(ZorvaEngine::SpriteMaskInteraction::VisibleOutsideMask);
    EXPECT_EQ(2, m_Native->GetMaskInteraction());

    DestroyGameObject(*m_Object);
    // Stops TearDown from destroying the object a second time. m_Script still points at the script
    // object, whose calls now raise.
    m_Object = nullptr;
    EXPECT_EQ("NullReferenceException", Raised([&] { m_Script->get_color(); }).first);
    EXPECT_EQ("NullReferenceException", Raised([&] { m_Script->set_sprite(nullptr); }).first);
}
} // namespace
