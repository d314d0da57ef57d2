#pragma once
// Bones and objects moved by fixed values instead of by animation: one bone blended towards a set local
// position and rotation after every animation update, and an object spun at a constant rate.

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Zorva::Kits::Skeletons
{
class Bone;
}

namespace Game::Samples
{
class BonePoseOverride : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BonePoseOverride, ZorvaEngine::MonoBehaviour)

public:
    BonePoseOverride() = default;

    void Start();
    // After the animations posed the bones and before their world transforms.
    void OverrideLocal(Zorva::Kits::Skeletons::SkeletonAnimation* animated);

    Tarvik::String* boneName = nullptr;
    float alpha = 1;
    bool overridePosition = true;
    ZorvaEngine::Vector2 localPosition = ZorvaEngine::Vector2(0, 0);
    bool overrideRotation = true;
    float rotation = 0;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonComponent = nullptr;
    Zorva::Kits::Skeletons::Bone* bone = nullptr;
};

class ConstantRotator : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ConstantRotator, ZorvaEngine::MonoBehaviour)

public:
    // Degrees a second at a multiplier of 1.
    static constexpr float kDegreesPerSecond = 100;

    ConstantRotator() = default;

    void Update();

    ZorvaEngine::Vector3 direction = ZorvaEngine::Vector3(0, 0, 1);
    float speedMultiplier = 1;
};
} // namespace Game::Samples
