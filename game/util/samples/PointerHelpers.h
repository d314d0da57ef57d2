#pragma once
// Objects and bones moved by the pointer: a bone placed under the pointer, and an object dragged with it.

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

namespace ZorvaEngine
{
class Camera;
}

namespace Zorva::Kits::Skeletons
{
class Bone;
}

namespace Game::Samples
{
class BoneFollowPointer : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BoneFollowPointer, ZorvaEngine::MonoBehaviour)

public:
    BoneFollowPointer() = default;

    void OnValidate();
    void Start();
    void Update();

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    Tarvik::String* boneName = nullptr;
    ZorvaEngine::Camera* camera = nullptr;
    Zorva::Kits::Skeletons::Bone* bone = nullptr;
};

class PointerDragMover : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PointerDragMover, ZorvaEngine::MonoBehaviour)

public:
    PointerDragMover() = default;

    void Start();
    void Update();
    // The engine's press message on the object's collider: the drag starts from where the pointer is now.
    void OnMousePress();
    // The engine's drag message on the object's collider.
    void OnMouseDragging();

    ZorvaEngine::Vector2 lastPointerWorld = ZorvaEngine::Vector2(0, 0);
    ZorvaEngine::Vector2 pointerDelta = ZorvaEngine::Vector2(0, 0);
    ZorvaEngine::Camera* camera = nullptr;

private:
    ZorvaEngine::Vector2 PointerWorld();
};
} // namespace Game::Samples
