// Sprite masks driven through the sprite-mask module's script class: the sprite set and read back through the
// native mask, cleared by null and by a sprite whose native object is gone, and a destroyed mask.

#include "Modules/SpriteMask/Private/SpriteMask.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Graphics/Tests/ScriptTextureTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/SpriteMask/SpriteMask.h"

#include <gtest/gtest.h>

namespace
{
class SpriteMaskScriptApiTest : public scripttexture::TextureScriptApiTest
{
protected:
    using Sprite = ZorvaEngine::Sprite;

    void SetUp() override
    {
        TextureScriptApiTest::SetUp();
        // The mask's script class lives in its module's assembly.
        m_Scripts.reset();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Sprite Mask Script Domain", std::initializer_list<const char*>{ZorvaEngine::kSpriteMaskModuleImage});
        m_Object = &NewGameObject("Mask");
        m_Native = &AddComponent<::SpriteMask>(*m_Object);
        m_Script = ZorvaEngine::FromScriptingObject<ZorvaEngine::SpriteMask>(GetOrCreateScriptingWrapper(m_Native));
    }
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyGameObject(*m_Object);
        TextureScriptApiTest::TearDown();
    }
    Sprite* NewSprite()
    {
        using ZorvaEngine::Rect;
        using ZorvaEngine::Vector2;
        Sprite* sprite = Sprite::Create(NewTexture(16, 16), Rect(0, 0, 16, 16), Vector2(0.5f, 0.5f), 16);
        EXPECT_NE(nullptr, sprite);
        return sprite != nullptr ? Kept(sprite) : nullptr;
    }

    GameObject* m_Object = nullptr;
    ::SpriteMask* m_Native = nullptr;
    ZorvaEngine::SpriteMask* m_Script = nullptr;
};

TEST_F(SpriteMaskScriptApiTest, TheSpriteGoesToTheNativeMaskByInstanceID)
{
    ASSERT_NE(nullptr, m_Script);
    EXPECT_EQ(nullptr, m_Script->get_sprite());
    Sprite* first = NewSprite();
    Sprite* second = NewSprite();
    m_Script->set_sprite(first);
    EXPECT_EQ(first, m_Script->get_sprite());
    EXPECT_EQ(static_cast<::Object*>(first->GetCachedPtr())->GetInstanceID(), m_Native->GetSpriteID());
    m_Script->set_sprite(second);
    EXPECT_EQ(second, m_Script->get_sprite());
    // The native mask bound itself to the new sprite.
    EXPECT_EQ(static_cast<::Object*>(second->GetCachedPtr()), m_Native->GetUserSprite());

    m_Script->set_sprite(nullptr);
    EXPECT_EQ(kInstanceIDNone, m_Native->GetSpriteID());
    EXPECT_EQ(nullptr, m_Script->get_sprite());

    // A sprite whose native object is gone sets none.
    m_Script->set_sprite(first);
    DeleteObjectAndUnregister(static_cast<::Object*>(second->GetCachedPtr()));
    m_Script->set_sprite(second);
    EXPECT_EQ(kInstanceIDNone, m_Native->GetSpriteID());
    EXPECT_EQ(nullptr, m_Script->get_sprite());
    EXPECT_TRUE(Errors().empty());

    DestroyGameObject(*m_Object);
    m_Object = nullptr;
    EXPECT_EQ("NullReferenceException", Raised([&] { m_Script->get_sprite(); }).first);
    EXPECT_EQ("NullReferenceException", Raised([&] { m_Script->set_sprite(first); }).first);
}
} // namespace
