#pragma once
// A side-view platformer character: input axes and the jump button move a character controller with its
// own velocity and gravity, the state it lands in (idle, walk, run, crouch, rise, fall) plays through the
// animation state handle, and jumps and landings raise events that hooks hand to effects. A camera follows
// a target inside a box.

#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
class CharacterController;
class ParticleSystem;
class Transform;
} // namespace ZorvaEngine

namespace Game::Samples
{
class AnimationStateHandle;

enum class CharacterState : int32_t
{
    None = 0,
    Idle = 1,
    Walk = 2,
    Run = 3,
    Crouch = 4,
    Rise = 5,
    Fall = 6,
    Attack = 7,
};

// The state names the handle's table must carry; null for None.
const char* StateName(CharacterState state);

class PlatformerController : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PlatformerController, ZorvaEngine::MonoBehaviour)

public:
    using Callback = ZorvaEngine::Events::EventCallback;

    // Above this |input.x| the character runs; at or below it walks.
    static constexpr float kRunThreshold = 0.6f;

    PlatformerController();

    void Update();
    void HandleStateChanged();
    void add_OnJump(Callback* c) { OnJump = Combine(OnJump, c); }
    void remove_OnJump(Callback* c) { OnJump = Remove(OnJump, c); }
    void add_OnLand(Callback* c) { OnLand = Combine(OnLand, c); }
    void remove_OnLand(Callback* c) { OnLand = Remove(OnLand, c); }
    void add_OnHardLand(Callback* c) { OnHardLand = Combine(OnHardLand, c); }
    void remove_OnHardLand(Callback* c) { OnHardLand = Remove(OnHardLand, c); }

    ZorvaEngine::CharacterController* characterController = nullptr;
    Tarvik::String* XAxis;
    Tarvik::String* YAxis;
    Tarvik::String* JumpButton;
    float walkSpeed = 1.5f;
    float runSpeed = 7;
    float gravityScale = 6.6f;
    float jumpSpeed = 25;
    float minimumJumpDuration = 0.5f;
    float jumpInterruptFactor = 0.5f;
    float forceCrouchVelocity = 25;
    float forceCrouchDuration = 0.5f;
    AnimationStateHandle* animationHandle = nullptr;
    Callback* OnJump = nullptr;
    Callback* OnLand = nullptr;
    Callback* OnHardLand = nullptr;
    ZorvaEngine::Vector2 input = ZorvaEngine::Vector2(0, 0);
    ZorvaEngine::Vector3 velocity = ZorvaEngine::Vector3(0, 0, 0);
    float minimumJumpEndTime = 0;
    float forceCrouchEndTime = 0;
    bool wasGrounded = false;
    CharacterState previousState = CharacterState::None;
    CharacterState currentState = CharacterState::None;

private:
    static Callback* Combine(Callback* a, Callback* b);
    static Callback* Remove(Callback* a, Callback* b);
};

// Plays an effect on each of the controller's events.
class PlatformerEventHooks : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PlatformerEventHooks, ZorvaEngine::MonoBehaviour)

public:
    PlatformerEventHooks() = default;

    void Start();

    PlatformerController* controller = nullptr;
    ZorvaEngine::ParticleSystem* jumpEffect = nullptr;
    ZorvaEngine::ParticleSystem* landEffect = nullptr;
    ZorvaEngine::ParticleSystem* hardLandEffect = nullptr;
};

class ConstrainedFollowCamera : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ConstrainedFollowCamera, ZorvaEngine::MonoBehaviour)

public:
    ConstrainedFollowCamera() = default;

    void Update();

    ZorvaEngine::Transform* target = nullptr;
    ZorvaEngine::Vector3 offset = ZorvaEngine::Vector3(0, 0, 0);
    ZorvaEngine::Vector3 minPosition = ZorvaEngine::Vector3(0, 0, 0);
    ZorvaEngine::Vector3 maxPosition = ZorvaEngine::Vector3(0, 0, 0);
    float followSpeed = 5;
};
} // namespace Game::Samples

TARVIK_DECLARE_ENUM(Game::Samples::CharacterState)
