// The pointer helpers under the fixture's camera: a bone put under the pointer in the flipped skeleton's
// space, and an object dragged by the pointer's movement in the world.

#include "game/util/samples/PointerHelpers.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "Platform/Kits/Skeleton/Skeleton.h"
#include "ScriptAPI/Core/Camera.h"

#include "Tarvik/Exception.h"

#include <cstdint>
#include <string_view>

namespace
{
using namespace samplestest;
using namespace Game::Samples;

// The engine's built-in tag of the main camera.
constexpr uint16_t kMainCameraTag = 5;

class PointerHelperTest : public SampleSceneTest
{
protected:
    ZorvaEngine::Camera* Eye()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
        camera.GetGameObject().SetTag(kMainCameraTag);
        return ScriptOf<ZorvaEngine::Camera>(camera);
    }
    // The world point under the pixel, on the plane 10 in front of the camera (z 0).
    static ZorvaEngine::Vector3 WorldAt(ZorvaEngine::Camera* eye, float x, float y)
    {
        return eye->ScreenToWorldPoint(ZorvaEngine::Vector3(x, y, 10));
    }
    void Pointer(float x, float y) { m_Input->SetMousePosition(Vector2f(x, y)); }
};

TEST_F(PointerHelperTest, TheBoneFollowsThePointerInTheFlippedSkeletonsSpace)
{
    ZorvaEngine::Camera* eye = Eye();
    SkeletonAnimation* hero = HeroObject("Pointed", ZorvaEngine::Vector3(0.25f, 0, 0));
    hero->get_Skeleton()->scaleX = -1;
    auto* follow = hero->get_gameObject()->AddComponent<BoneFollowPointer>();
    follow->OnValidate();
    EXPECT_EQ(hero, follow->skeletonAnimation);
    follow->boneName = S("root");
    follow->camera = eye;
    Pointer(48, 40);
    Frame();
    const ZorvaEngine::Vector3 world = WorldAt(eye, 48, 40);
    ASSERT_GT(world.x, 0.3f) << "the pointer lies right of the hero";
    Bone* root = hero->get_Skeleton()->FindBone(std::string_view("root"));
    EXPECT_NEAR(-(world.x - 0.25f), root->x, 1e-4f);
    EXPECT_NEAR(world.y, root->y, 1e-4f);

    follow->camera = nullptr;
    EXPECT_THROW(follow->Update(), Tarvik::ThrownException);
}

TEST_F(PointerHelperTest, DraggingMovesTheObjectByThePointersWorldMovement)
{
    ZorvaEngine::Camera* eye = Eye();
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Dragged"));
    go->get_transform()->set_position(ZorvaEngine::Vector3(0.5f, 0.5f, 0));
    auto* mover = go->AddComponent<PointerDragMover>();
    Pointer(32, 32);
    Frame();
    EXPECT_EQ(eye, mover->camera) << "the main camera";
    Pointer(40, 20);
    Frame();
    const ZorvaEngine::Vector3 from = WorldAt(eye, 32, 32), to = WorldAt(eye, 40, 20);
    EXPECT_NEAR(to.x - from.x, mover->pointerDelta.x, 1e-4f);
    EXPECT_NEAR(to.y - from.y, mover->pointerDelta.y, 1e-4f);
    mover->OnMouseDragging();
    const ZorvaEngine::Vector3 p = go->get_transform()->get_position();
    EXPECT_NEAR(0.5f + to.x - from.x, p.x, 1e-4f);
    EXPECT_NEAR(0.5f + to.y - from.y, p.y, 1e-4f);
    EXPECT_NE(from.x, to.x);
    // Still: nothing more to drag by.
    Frame();
    EXPECT_EQ(0, mover->pointerDelta.x);
    EXPECT_EQ(0, mover->pointerDelta.y);

    // A finger coming down elsewhere jumps the pointer there: the press starts the drag from that point, so the
    // drag in that frame and the next update move nothing.
    Pointer(10, 50);
    mover->OnMousePress();
    mover->OnMouseDragging();
    Frame();
    mover->OnMouseDragging();
    EXPECT_NEAR(0.5f + to.x - from.x, go->get_transform()->get_position().x, 1e-4f);
    EXPECT_NEAR(0.5f + to.y - from.y, go->get_transform()->get_position().y, 1e-4f);
}
} // namespace
