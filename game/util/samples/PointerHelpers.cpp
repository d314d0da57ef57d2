/*
 * Moves things with the pointer in two ways, both by turning the screen position into world space
 * through a camera. The bone follower resolves its bone once in Start, then writes the pointer's
 * place into that bone at every Update. The drag mover measures the pointer's step between Updates
 * and shifts its object by that step on a drag message; a press zeroes the measurement first.
 */
#include "game/util/samples/PointerHelpers.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SampleSupport.h"

#include "Platform/Kits/Skeleton/Skeleton.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

namespace Game::Samples
{
using namespace Zorva::Kits::Skeletons;
using ZorvaEngine::Vector3;

void BoneFollowPointer::OnValidate()
{
    // A component already assigned is kept; only an empty reference is filled from the same
    // object.
    if (skeletonAnimation == nullptr)
        skeletonAnimation = GetComponent<SkeletonAnimation>();
}

void BoneFollowPointer::Start()
{
    // The name is resolved once, so a later change of `boneName` has no effect until Start runs
    // again.
    bone = Need(Need(skeletonAnimation)->get_Skeleton())->FindBone(boneName);
}

void BoneFollowPointer::Update()
{
    const Vector3 world = Need(camera)->ScreenToWorldPoint(ZorvaEngine::Input::get_mousePosition());
    Vector3 local = get_transform()->InverseTransformPoint(world);
    Skeleton* skeleton = Need(Need(skeletonAnimation)->get_Skeleton());
    // A skeleton flipped with scaleX -1 mirrors its bones, so a pointer at local x 2 is written as
    // -2 to appear under the pointer.
    local.x *= skeleton->scaleX;
    local.y *= skeleton->scaleY;
    Bone* b = Need(bone);
    b->x = local.x;
    b->y = local.y;
}

void PointerDragMover::Start()
{
    camera = ZorvaEngine::Camera::get_main();
}

ZorvaEngine::Vector2 PointerDragMover::PointerWorld()
{
    ZorvaEngine::Camera* eye = Need(camera);
    const Vector3 pointer = ZorvaEngine::Input::get_mousePosition();
    // The depth passed is the camera's distance from the plane z = 0: a camera at z -10 gives 10.
    const Vector3 world =
        eye->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, -eye->get_transform()->get_position().z));
    return ZorvaEngine::Vector2(world.x, world.y);
}

void PointerDragMover::Update()
{
    const ZorvaEngine::Vector2 world = PointerWorld();
    // The old position must be read before it is replaced below: from (1, 1) to (3, 2) the step is
    // (2, 1).
    pointerDelta = ZorvaEngine::Vector2(world.x - lastPointerWorld.x, world.y - lastPointerWorld.y);
    lastPointerWorld = world;
}

void PointerDragMover::OnMousePress()
{
    // A finger comes down anywhere: its jump there is no drag.
    lastPointerWorld = PointerWorld();
    pointerDelta = ZorvaEngine::Vector2(0, 0);
}

void PointerDragMover::OnMouseDragging()
{
    get_transform()->Translate(Vector3(pointerDelta.x, pointerDelta.y, 0));
}
} // namespace Game::Samples

TARVIK_REGISTER(Game::Samples::BoneFollowPointer, Game::kGameImage, "Game.Samples", "BoneFollowPointer")
{
    using Game::Samples::BoneFollowPointer;
    using ZorvaEngine::SerializeField;
    // `bone` is not registered as a field; Start derives it from the name.
    r.Field("skeletonAnimation", &BoneFollowPointer::skeletonAnimation).Attribute<SerializeField>();
    r.Field("boneName", &BoneFollowPointer::boneName).Attribute<SerializeField>();
    r.Field("camera", &BoneFollowPointer::camera).Attribute<SerializeField>();
    r.Method("OnValidate", &BoneFollowPointer::OnValidate);
    r.Method("Start", &BoneFollowPointer::Start);
    r.Method("Update", &BoneFollowPointer::Update);
}
TARVIK_REGISTER(Game::Samples::PointerDragMover, Game::kGameImage, "Game.Samples", "PointerDragMover")
{
    using Game::Samples::PointerDragMover;
    r.Field("lastPointerWorld", &PointerDragMover::lastPointerWorld);
    r.Field("pointerDelta", &PointerDragMover::pointerDelta);
    r.Field("camera", &PointerDragMover::camera);
    r.Method("Start", &PointerDragMover::Start);
    r.Method("Update", &PointerDragMover::Update);
    r.Method("OnMousePress", &PointerDragMover::OnMousePress);
    r.Method("OnMouseDragging", &PointerDragMover::OnMouseDragging);
}
