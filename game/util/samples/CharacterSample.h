#pragma once
// A character in three parts with one-way dependencies: the input turns engine input into requests on the
// model; the model keeps the logical state (idle, running, jumping), facing, speed and the shooting cadence,
// and moves its own transform during a jump; the view watches the model every frame and shows it with the
// skeleton (track 0 for the body, track 1 for shots, facing by the skeleton's horizontal scale), sounds and
// a muzzle effect. The view hears of shots through the model's event and of footsteps through the
// skeleton's animation events.

#include "Platform/Kits/Skeleton/ReferenceAssets.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

namespace ZorvaEngine
{
class AudioSource;
class ParticleSystem;
} // namespace ZorvaEngine

namespace Game::Samples
{
enum class BodyState : int32_t
{
    Idle = 0,
    Running = 1,
    Jumping = 2,
};

class CharacterModel : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CharacterModel, ZorvaEngine::MonoBehaviour)

public:
    using ShootHandler = Tarvik::Action<>;

    CharacterModel() = default;

    void TryMove(float speed);
    void TryShoot();
    void TryJump();
    Tarvik::Enumerator JumpRoutine();
    void add_ShootEvent(ShootHandler* handler);
    void remove_ShootEvent(ShootHandler* handler);

    BodyState state = BodyState::Idle;
    bool facingLeft = false;
    float currentSpeed = 0;
    float shootInterval = 0.12f;
    float lastShootTime = 0;
    ShootHandler* ShootEvent = nullptr;
};

class CharacterInput : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CharacterInput, ZorvaEngine::MonoBehaviour)

public:
    CharacterInput();

    void OnValidate();
    void Update();

    Tarvik::String* horizontalAxis = nullptr;
    Tarvik::String* attackButton = nullptr;
    Tarvik::String* jumpButton = nullptr;
    CharacterModel* model = nullptr;
};

class CharacterView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(CharacterView, ZorvaEngine::MonoBehaviour)

public:
    CharacterView() = default;

    void Start();
    void Update();
    void HandleEvent(Zorva::Kits::Skeletons::TrackEntry* entry, Zorva::Kits::Skeletons::Event* event);
    void PlayNewStableAnimation();
    void PlayFootstepSound();
    void PlayShoot();
    void Turn(bool facingLeft);
    static float GetRandomPitch(float maxOffset);
    // Logs the entries of tracks 0 and 1.
    void LogTracks();

    CharacterModel* model = nullptr;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    Zorva::Kits::Skeletons::AnimationReferenceAsset *run = nullptr, *idle = nullptr, *shoot = nullptr, *jump = nullptr;
    Zorva::Kits::Skeletons::EventDataReferenceAsset* footstepEvent = nullptr;
    float footstepPitchOffset = 0.2f;
    float gunsoundPitchOffset = 0.13f;
    ZorvaEngine::AudioSource *footstepSource = nullptr, *gunSource = nullptr, *jumpSource = nullptr;
    ZorvaEngine::ParticleSystem* gunParticles = nullptr;
    BodyState previousViewState = BodyState::Idle;
};
} // namespace Game::Samples

TARVIK_DECLARE_ENUM(Game::Samples::BodyState)
