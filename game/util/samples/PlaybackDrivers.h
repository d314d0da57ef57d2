#pragma once
// Components that take over or extend how a skeleton is advanced: in fixed steps of a low frame rate, as one
// character made of several skeletons (the one owning the requested animation shows), posed at a set time of
// one animation, and from key presses on numbered tracks with the bindings listed on screen.

#include "Platform/Kits/Skeleton/ReferenceAssets.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/KeyCode.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

namespace ZorvaEngine::UI
{
class Text;
}

namespace Game::Samples
{
class FixedStepSkeletonUpdater : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(FixedStepSkeletonUpdater, ZorvaEngine::MonoBehaviour)

public:
    // Steps taken in one display frame at most; the time of further steps stays in the accumulator.
    static constexpr int32_t kDefaultMaxFrameSkip = 4;

    FixedStepSkeletonUpdater() = default;

    void OnValidate();
    void Start();
    void Update();
    void LateUpdate();

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    float frameDeltaTime = 1.0f / 15.0f;
    int32_t maxFrameSkip = kDefaultMaxFrameSkip;
    bool frameskipMeshUpdate = true;
    float timeOffset = 0;
    float accumulatedTime = 0;
    bool requiresNewMesh = false;
};

class MultiSkeletonAnimation : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(MultiSkeletonAnimation, ZorvaEngine::MonoBehaviour)

public:
    MultiSkeletonAnimation();

    void Start();
    void Initialize(bool overwrite);
    void Clear();
    void SetActiveSkeleton(Zorva::Kits::Skeletons::SkeletonAnimation* active);
    Zorva::Kits::Skeletons::Animation* GetAnimation(Tarvik::String* animationName);
    Zorva::Kits::Skeletons::TrackEntry* PlayAnimation(Tarvik::String* animationName, bool loop);
    Zorva::Kits::Skeletons::TrackEntry* PlayAnimation(Zorva::Kits::Skeletons::Animation* animation, bool loop);
    void SetEmptyAnimation(float mixDuration);
    void ClearAnimation();
    Zorva::Kits::Skeletons::TrackEntry* GetCurrent();

    bool initialFlipX = false, initialFlipY = false;
    Tarvik::String* initialAnimation = nullptr;
    bool initialLoop = true;
    Tarvik::List<Zorva::Kits::Skeletons::SkeletonDataAsset*>* skeletonDataAssets;
    // The mesh-generator settings given to every skeleton made.
    bool singleSubmesh = false;
    Tarvik::List<Zorva::Kits::Skeletons::SkeletonAnimation*>* skeletonAnimations;
    Tarvik::Dictionary<Tarvik::String*, Zorva::Kits::Skeletons::Animation*>* animationNameTable;
    Tarvik::Dictionary<Zorva::Kits::Skeletons::Animation*, Zorva::Kits::Skeletons::SkeletonAnimation*>*
        animationSkeletonTable;
    Zorva::Kits::Skeletons::SkeletonAnimation* currentSkeletonAnimation = nullptr;
};

class AnimationPoseScrubber : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AnimationPoseScrubber, ZorvaEngine::MonoBehaviour)

public:
    AnimationPoseScrubber() = default;

    void Start();
    void Update();
    void ApplyTime(float seconds);

    float time = 0;
    Zorva::Kits::Skeletons::AnimationReferenceAsset* animation = nullptr;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonRenderer = nullptr;
};

struct AnimationControl
{
    TARVIK_STRUCT(AnimationControl)

    Tarvik::String* animationName = nullptr; // empty: the empty animation
    bool loop = false;
    ZorvaEngine::KeyCode key = ZorvaEngine::KeyCode::None;
    bool useCustomMixDuration = false;
    float mixDuration = 0;
};

class TesterTrack : public Tarvik::Object
{
    TARVIK_CLASS(TesterTrack, Tarvik::Object)

public:
    TesterTrack();

    Tarvik::List<AnimationControl>* animationControls;
};

class AnimationTesterPanel : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AnimationTesterPanel, ZorvaEngine::MonoBehaviour)

public:
    AnimationTesterPanel();

    void Start();
    void Update();
    void ApplyDefaultMix();
    Zorva::Kits::Skeletons::SkeletonDataAsset* get_SkeletonDataAsset();

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    bool useOverrideDefaultMix = false;
    float defaultMix = 0.2f;
    bool useOverrideAttachmentThreshold = true;
    float attachmentThreshold = 0.5f;
    bool useOverrideDrawOrderThreshold = false;
    float drawOrderThreshold = 0.5f;
    Tarvik::List<TesterTrack*>* tracks;
    ZorvaEngine::UI::Text* controlsText = nullptr;
    ZorvaEngine::UI::Text* titleText = nullptr;
};
} // namespace Game::Samples
