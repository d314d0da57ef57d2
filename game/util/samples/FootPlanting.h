#pragma once
// Procedural stepping for a side-view character moved by other means: two feet stay planted in the world,
// the body's drift from them is its balance, and an off-balance or over-spread stance steps the farther foot
// to ground found by a downward box cast. The hips lean with the balance and the face startles at a strong
// imbalance. Bones are written from the local-update notification, so they override the animation.

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "Tarvik/Array.h"

namespace Zorva::Kits::Skeletons
{
class Attachment;
class Bone;
class Skeleton;
class Slot;
} // namespace Zorva::Kits::Skeletons

namespace Game::Samples
{
// The head bone that the balance tilt turns back and the head-turn sample turns.
constexpr const char* kHeadBoneName = "head";

class StepProfile : public Tarvik::Object
{
    TARVIK_CLASS(StepProfile, Tarvik::Object)

public:
    StepProfile() = default;

    ZorvaEngine::AnimationCurve* xMoveCurve = nullptr;
    ZorvaEngine::AnimationCurve* yMoveCurve = nullptr;
    float maxStepHeight = 0;
    float minDistanceMultiplier = 1;
    float maxDistanceMultiplier = 1;
};

class FootState : public Tarvik::Object
{
    TARVIK_CLASS(FootState, Tarvik::Object)

public:
    // Past this much of its own step, the other foot may start one.
    static constexpr float kAlmostDone = 0.7f;

    FootState() = default;

    void UpdateDistance(float neutralX);
    void StartNewStep(float length, float neutralX, float groundY, float raise, ZorvaEngine::Vector2 size,
                      Tarvik::Array<ZorvaEngine::RaycastHit2D>* hits);
    void UpdateStepProgress(float dt, float speed, float shuffleDistance, StepProfile* forward, StepProfile* backward);
    bool get_IsStepInProgress() const { return lerp < 1; }
    bool get_IsPrettyMuchDoneStepping() const { return lerp > kAlmostDone; }

    ZorvaEngine::Vector2 worldPosition = ZorvaEngine::Vector2(0, 0);
    float displacementFromNeutral = 0;
    float distanceFromNeutral = 0;
    float lerp = 1;
    ZorvaEngine::Vector2 previousPosition = ZorvaEngine::Vector2(0, 0);
    ZorvaEngine::Vector2 nextPosition = ZorvaEngine::Vector2(0, 0);
};

class FootPlanter : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(FootPlanter, ZorvaEngine::MonoBehaviour)

public:
    FootPlanter();

    void Start();
    void UpdateLocal(Zorva::Kits::Skeletons::SkeletonAnimation* animated);
    float get_Balance() const { return balance; }
    // Signed; from the other foot's displacement, or the unit length when that is too short or too long.
    static float GetNewStepLength(StepProfile* forward, StepProfile* backward, float otherDisplacement,
                                  float comfyDistance, float minimumSpaceBetweenFeet, float maxNewStepDisplacement);

    float timeScale = 0.5f;
    Tarvik::String* nearBoneName = nullptr;
    Tarvik::String* farBoneName = nullptr;
    ZorvaEngine::Vector2 footSize = ZorvaEngine::Vector2(0, 0);
    float footRayRaise = 2;
    float comfyDistance = 1;
    float centerOfGravityXOffset = -0.25f;
    float feetTooFarApartThreshold = 3;
    float offBalanceThreshold = 1.4f;
    float minimumSpaceBetweenFeet = 0.5f;
    float maxNewStepDisplacement = 2;
    float shuffleDistance = 1;
    float baseLerpSpeed = 3.5f;
    StepProfile* forward;
    StepProfile* backward;
    float balance = 0;
    float distanceBetweenFeet = 0;
    FootState* nearFoot;
    FootState* farFoot;
    Zorva::Kits::Skeletons::Skeleton* skeleton = nullptr;
    Zorva::Kits::Skeletons::Bone* nearFootBone = nullptr;
    Zorva::Kits::Skeletons::Bone* farFootBone = nullptr;
    Tarvik::Array<ZorvaEngine::RaycastHit2D>* hits;
};

class BalanceTilt : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BalanceTilt, ZorvaEngine::MonoBehaviour)

public:
    BalanceTilt();

    void Start();
    void UpdateLocal(Zorva::Kits::Skeletons::SkeletonAnimation* animated);

    FootPlanter* planter = nullptr;
    Tarvik::String* hipBoneName;
    Tarvik::String* headBoneName;
    float rotationFactor = 7;
    float headCounterFactor = 0.7f;
    float rotationSpeed = 60;
    float targetRotation = 0;
    float currentRotation = 0;
    float baseHeadRotation = 0;
    Zorva::Kits::Skeletons::Bone* hipBone = nullptr;
    Zorva::Kits::Skeletons::Bone* headBone = nullptr;
};

class BalanceFaceReaction : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BalanceFaceReaction, ZorvaEngine::MonoBehaviour)

public:
    BalanceFaceReaction() = default;

    void Start();
    void Update();

    FootPlanter* planter = nullptr;
    Tarvik::String* eyeSlotName = nullptr;
    Tarvik::String* mouthSlotName = nullptr;
    Tarvik::String* shockEyes = nullptr;
    Tarvik::String* normalEyes = nullptr;
    Tarvik::String* shockMouth = nullptr;
    Tarvik::String* normalMouth = nullptr;
    Zorva::Kits::Skeletons::Slot* eyeSlot = nullptr;
    Zorva::Kits::Skeletons::Slot* mouthSlot = nullptr;
    Zorva::Kits::Skeletons::Attachment* shockEyesAttachment = nullptr;
    Zorva::Kits::Skeletons::Attachment* normalEyesAttachment = nullptr;
    Zorva::Kits::Skeletons::Attachment* shockMouthAttachment = nullptr;
    Zorva::Kits::Skeletons::Attachment* normalMouthAttachment = nullptr;
    float balanceThreshold = 2.5f;
    float shockDuration = 1;
    float shockTimer = 0;
};
} // namespace Game::Samples
