#pragma once
// Bones and objects moved by fixed values instead of by animation: one bone blended towards a set local
// position and rotation after every animation update, a head turned by a fixed angle on a character whose tap
// switches between two skins with their hand items, and an object spun at a constant rate.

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

class SkinToggleWithHeadTurn : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkinToggleWithHeadTurn, ZorvaEngine::MonoBehaviour)

public:
    // The two skins, the hand slots and their items.
    static constexpr const char* kFirstSkin = "plain";
    static constexpr const char* kSecondSkin = "armoured";
    static constexpr const char* kMainHandSlot = "hand";
    static constexpr const char* kOffHandSlot = "offhand";
    static constexpr const char* kFirstItem = "sword";
    static constexpr const char* kSecondItem = "dagger";

    SkinToggleWithHeadTurn() = default;

    void Start();
    // Turns the head on top of whatever the animations set.
    void TurnHead(Zorva::Kits::Skeletons::SkeletonAnimation* animated);
    // The engine's mouse message on the character's collider.
    void ToggleSkin();
    void OnMousePress() { ToggleSkin(); }

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    Zorva::Kits::Skeletons::Bone* headBone = nullptr;
    bool toggled = false;
    float extraRotation = 0;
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
