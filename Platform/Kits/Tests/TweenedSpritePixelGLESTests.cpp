// A white sprite moved by the tweening kit, read back from an orthographic camera's frame on Mesa: it stands
// where the tween's timing puts it on the injected clock, and exactly on its end point once the tween is over.

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using shaderdraw::Pixel;
using Zorva::Kits::TweenKit;

// Needs both a render loop and a script domain: the kit moves the script side's Transform, and the
// renderer draws from the engine's own.
class TweenedSpritePixelTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Tweened Sprite Pixel Tests Domain", std::initializer_list<const char*>{Zorva::Kits::kImage});
        m_SpritesDefault = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
        ASSERT_NE(nullptr, m_SpritesDefault);
        m_Objects.insert(m_Objects.begin(), m_SpritesDefault);
        // Fully white, so that CentreColumn can look for one exact pixel value against the black
        // background.
        m_White = UnitSprite(PatternTexture([](int, int) { return ColorRGBA32(255, 255, 255, 255); }));
    }
    void TearDown() override
    {
        // Tweens go first, while the transforms they write to still exist.
        TweenKit::Clear();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        // The script domain is closed only after the objects are destroyed and the scene has taken
        // in their removal.
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    // The columns of row 32 that show the sprite, as their mean: the sprite's centre in pixels.
    static float CentreColumn(const std::vector<Pixel>& pixels, int* count)
    {
        // A pixel's centre lies half a pixel past its index: columns 12 to 19 average to 16.0. No
        // match at all gives -1, a column that cannot occur.
        float sum = 0.0f;
        *count = 0;
        for (int x = 0; x < 64; ++x)
            if (At(pixels, x, 32) == Pixel{255, 255, 255, 255})
            {
                sum += static_cast<float>(x) + 0.5f;
                ++*count;
            }
        return *count == 0 ? -1.0f : sum / static_cast<float>(*count);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    Material* m_SpritesDefault = nullptr;
    Sprite* m_White = nullptr;
};

TEST_F(TweenedSpritePixelTest, ALinearMoveStandsHalfwayAtHalfTimeAndOnItsEndAfterwards)
{
    // Eight units across the 64 pixels, from x = -2 to x = 6: 8 pixels a unit, x = 0 at column 16.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographicSize(4);
    // Centring the view on x = 2 keeps both the start at 0 and the end at 4 inside the frame.
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(2, 0, -10));
    GameObject& go = NewGameObject("Mover");
    m_GameObjects.push_back(&go);
    ::SpriteRenderer& renderer = AddComponent<::SpriteRenderer>(go);
    renderer.SetMaterial(m_SpritesDefault->GetInstanceID(), 0);
    renderer.SetSprite(m_White->GetInstanceID());
    // The tween takes the script wrapper; the final position is read from the engine's transform,
    // which shows that the move went through.
    auto* transform =
        ZorvaEngine::FromScriptingObject<ZorvaEngine::Transform>(GetOrCreateScriptingWrapper(go.GetTransformPtr()));
    ASSERT_NE(nullptr, transform);

    // Undoes the camera's mapping: a centre at column 32 is x = (32 - 16) / 8 = 2.
    auto columnToX = [](float column) { return (column - 16.0f) / 8.0f; };
    int count = 0;
    EXPECT_FLOAT_EQ(0.0f, columnToX(CentreColumn(Render(camera), &count)));
    // The width is checked along with the centre, because a sprite cut off or blurred at an edge
    // would shift the mean.
    EXPECT_EQ(8, count) << "one unit wide";

    TweenKit::Move(transform, ZorvaEngine::Vector3(4.0f, 0.0f, 0.0f), 1.0f)->SetEase(Zorva::Kits::Ease::Linear);
    TweenKit::Update(0.25f, 0.25f);
    // Two quarters of a second make half the move, from 0 to 2.
    TweenKit::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(2.0f, columnToX(CentreColumn(Render(camera), &count)));
    EXPECT_EQ(8, count);
    TweenKit::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(3.0f, columnToX(CentreColumn(Render(camera), &count)));
    // Runs to 1.25 s, past the end, so the step has to be cut to land on 4.
    TweenKit::Update(0.5f, 0.5f);
    EXPECT_EQ(4.0f, go.GetTransformPtr()->GetPosition().x);
    EXPECT_FLOAT_EQ(4.0f, columnToX(CentreColumn(Render(camera), &count)));
    EXPECT_EQ(8, count);
    // The tween is gone by now, so a further second must change nothing.
    TweenKit::Update(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(4.0f, columnToX(CentreColumn(Render(camera), &count))) << "a finished tween moves it no more";
}
} // namespace
