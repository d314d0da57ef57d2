/*
 * Each frame the controller turns input into a velocity, moves the character, derives an animation
 * state from the result and then raises its callbacks, so listeners run after the move and the
 * state change. The grounded reading and the velocity kept from the previous frame decide what
 * counts as a landing, a jump or a walk off a ledge. The event hooks attach effects to those
 * callbacks once, in Start, while the camera works on its own from a target transform. The
 * registrations at the end give the type system the names, fields and methods.
 */
#include "game/util/samples/Platformer.h"

#include "game/util/GameImage.h"
#include "game/util/samples/AnimationStates.h"
#include "game/util/samples/SampleSupport.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/Physics/CharacterController.h"
#include "ScriptAPI/Physics/Physics.h"

#include "Tarvik/Registration.h"

#include <cmath>

namespace Game::Samples
{
using ZorvaEngine::Input;
using ZorvaEngine::Time;
using ZorvaEngine::Vector3;

// There is no default case, so a compiler can warn when a new enumerator is left out. None and
// values outside the enum reach the final return and give null, which HandleStateChanged takes as
// nothing to play.
const char* StateName(CharacterState state)
{
    switch (state)
    {
    case CharacterState::Idle:
        return "Idle";
    case CharacterState::Walk:
        return "Walk";
    case CharacterState::Run:
        return "Run";
    case CharacterState::Crouch:
        return "Crouch";
    case CharacterState::Rise:
        return "Rise";
    case CharacterState::Fall:
        return "Fall";
    case CharacterState::Attack:
        return "Attack";
    case CharacterState::None:
        break;
    }
    return nullptr;
}

PlatformerController::PlatformerController()
    : XAxis(Tarvik::String::New("Horizontal")), YAxis(Tarvik::String::New("Vertical")),
      JumpButton(Tarvik::String::New("Jump"))
{
}

// The base call works on untyped delegates, hence the cast back to Callback. The result has to be
// stored in the event field, as the add_ and remove_ methods do; the field is null until the first
// listener is added.
PlatformerController::Callback* PlatformerController::Combine(Callback* a, Callback* b)
{
    return Tarvik::Cast<Callback>(Tarvik::DelegateBase::Combine(a, b));
}

PlatformerController::Callback* PlatformerController::Remove(Callback* a, Callback* b)
{
    return Tarvik::Cast<Callback>(Tarvik::DelegateBase::Remove(a, b));
}

void PlatformerController::Update()
{
    const float dt = Time::get_deltaTime();
    const float now = Time::get_time();
    // Read once before the move and used for the whole frame, so every decision below sees the
    // same ground contact even though Move may change it.
    const bool grounded = Need(characterController)->get_isGrounded();
    input.x = Input::GetAxis(XAxis);
    input.y = Input::GetAxis(YAxis);
    const bool jumpReleased = Input::GetButtonUp(JumpButton);
    const bool jumpPressed = Input::GetButtonDown(JumpButton);

    // The forced part has no ground test, so it also holds in the air until its time runs out. An
    // axis value of exactly -0.5 does not crouch.
    bool crouch = (grounded && input.y < -0.5f) || now < forceCrouchEndTime;
    // wasGrounded starts false, so a character that begins on the ground counts as landing in its
    // first Update and raises OnLand.
    const bool justLanded = grounded && !wasGrounded;
    bool hardLand = false, doJump = false, jumpCut = false;
    // velocity.y still holds the speed of the last airborne frame, because nothing clears it on
    // landing. With the default limit of 25, landing at -30 is hard and landing at exactly -25 is
    // not.
    if (justLanded && velocity.y < -forceCrouchVelocity)
    {
        hardLand = true;
        // Set by hand, because crouch was worked out above with the old end time.
        crouch = true;
        forceCrouchEndTime = now + forceCrouchDuration;
    }
    else if (!crouch)
    {
        // A crouching character gets here with neither flag set, so it can neither start a jump
        // nor cut one short. On the ground only a press matters, in the air only a release within
        // the minimum jump time.
        if (grounded)
            doJump = jumpPressed;
        else
            jumpCut = jumpReleased && now < minimumJumpEndTime;
    }

    // With a gravity of -10, the default scale of 6.6 and a frame of 0.02 s, this changes the
    // vertical speed by -1.32.
    const Vector3 gravityStep = ZorvaEngine::Physics::get_gravity() * gravityScale * dt;
    if (doJump)
    {
        velocity.y = jumpSpeed;
        minimumJumpEndTime = now + minimumJumpDuration;
    }
    else if (jumpCut && velocity.y > 0)
    {
        // A release while rising at 20 leaves 10 with the default factor of 0.5. The test for
        // upward speed keeps a release from slowing a fall.
        velocity.y *= jumpInterruptFactor;
    }

    // Horizontal speed is rebuilt from the axis each frame, in the air too, so there is no
    // momentum. An axis of 0.6 walks at 1.5, 0.61 runs at 7, and crouching stops the character.
    velocity.x = 0;
    if (!crouch && input.x != 0)
        velocity.x = (std::fabs(input.x) > kRunThreshold ? runSpeed : walkSpeed) * (input.x >= 0 ? 1.0f : -1.0f);

    // Gravity starts with the second airborne frame. On the first one an upward jump speed is kept
    // whole. While grounded the downward speed stays as it was, which keeps the character pressed
    // to the ground.
    if (!grounded)
    {
        // Walking off a ledge starts the fall from rest rather than from the ground's pressing speed.
        if (wasGrounded)
        {
            if (velocity.y < 0)
                velocity.y = 0;
        }
        else
        {
            velocity = velocity + gravityStep;
        }
    }

    characterController->Move(velocity * dt);
    // Stores the reading taken before Move, so the next frame compares two readings taken at the
    // same point of Update.
    wasGrounded = grounded;

    // The frame that starts a jump still counts as grounded, so Rise shows one frame later at the
    // earliest. A vertical speed of exactly 0 in the air is Fall, which covers the first frame off
    // a ledge.
    CharacterState state;
    if (!grounded)
        state = velocity.y > 0 ? CharacterState::Rise : CharacterState::Fall;
    else if (crouch)
        state = CharacterState::Crouch;
    else if (input.x == 0)
        state = CharacterState::Idle;
    else
        state = std::fabs(input.x) > kRunThreshold ? CharacterState::Run : CharacterState::Walk;

    // Compare before assigning, since the next line makes both fields equal. previousState starts
    // as None, which is not chosen above, so the first Update always plays an animation.
    const bool changed = state != previousState;
    previousState = currentState = state;
    if (changed)
        HandleStateChanged();
    // With no horizontal input the last facing is kept.
    if (input.x != 0)
        Need(animationHandle)->SetFlip(input.x);

    // A jump pressed in the frame of a soft landing raises OnJump first and OnLand after it.
    if (doJump && OnJump != nullptr)
        OnJump->Invoke();
    if (justLanded)
    {
        // A hard landing raises OnHardLand in place of OnLand, so a listener that wants both kinds
        // must add itself to both.
        Callback* landing = hardLand ? OnHardLand : OnLand;
        if (landing != nullptr)
            landing->Invoke();
    }
}

void PlatformerController::HandleStateChanged()
{
    // Reads currentState, so Update has to assign it before calling here.
    if (const char* name = StateName(currentState))
        Need(animationHandle)->PlayAnimationForState(Tarvik::String::New(name), 0);
}

void PlatformerEventHooks::Start()
{
    if (Tarvik::IsNullOrDestroyed(controller))
        return;
    using Callback = PlatformerController::Callback;
    // The cast picks the overload of Play that takes no arguments, matching what the controller's
    // Invoke passes.
    auto play = [](ZorvaEngine::ParticleSystem* effect)
    {
        return Callback::Create<Callback>(
            Need(effect), static_cast<void (ZorvaEngine::ParticleSystem::*)()>(&ZorvaEngine::ParticleSystem::Play));
    };
    controller->add_OnLand(play(landEffect));
    controller->add_OnJump(play(jumpEffect));
    controller->add_OnHardLand(play(hardLandEffect));
}

void ConstrainedFollowCamera::Update()
{
    // The offset is added before clamping, so the box limits the camera's own position and not the
    // target's. With the default limits, all 0, the goal stays at the origin.
    Vector3 goal = Need(target)->get_position() + offset;
    goal.x = ZorvaEngine::Mathf::Clamp(goal.x, minPosition.x, maxPosition.x);
    goal.y = ZorvaEngine::Mathf::Clamp(goal.y, minPosition.y, maxPosition.y);
    goal.z = ZorvaEngine::Mathf::Clamp(goal.z, minPosition.z, maxPosition.z);
    ZorvaEngine::Transform* own = get_transform();
    // Moves a share of the remaining distance: at a follow speed of 5 and a frame of 0.02 s that
    // is a tenth, so the camera slows as it nears the goal.
    own->set_position(Vector3::Lerp(own->get_position(), goal, followSpeed * Time::get_deltaTime()));
}
} // namespace Game::Samples

TARVIK_REGISTER_ENUM(Game::Samples::CharacterState, Game::kGameImage, "Game.Samples", "CharacterState");

TARVIK_REGISTER(Game::Samples::PlatformerController, Game::kGameImage, "Game.Samples", "PlatformerController")
{
    using Game::Samples::PlatformerController;
    using ZorvaEngine::SerializeField;
    r.Field("characterController", &PlatformerController::characterController).Attribute<SerializeField>();
    r.Field("XAxis", &PlatformerController::XAxis).Attribute<SerializeField>();
    r.Field("YAxis", &PlatformerController::YAxis).Attribute<SerializeField>();
    r.Field("JumpButton", &PlatformerController::JumpButton).Attribute<SerializeField>();
    r.Field("walkSpeed", &PlatformerController::walkSpeed).Attribute<SerializeField>();
    r.Field("runSpeed", &PlatformerController::runSpeed).Attribute<SerializeField>();
    r.Field("gravityScale", &PlatformerController::gravityScale).Attribute<SerializeField>();
    r.Field("jumpSpeed", &PlatformerController::jumpSpeed).Attribute<SerializeField>();
    r.Field("minimumJumpDuration", &PlatformerController::minimumJumpDuration).Attribute<SerializeField>();
    r.Field("jumpInterruptFactor", &PlatformerController::jumpInterruptFactor).Attribute<SerializeField>();
    r.Field("forceCrouchVelocity", &PlatformerController::forceCrouchVelocity).Attribute<SerializeField>();
    r.Field("forceCrouchDuration", &PlatformerController::forceCrouchDuration).Attribute<SerializeField>();
    r.Field("animationHandle", &PlatformerController::animationHandle).Attribute<SerializeField>();
    // From here on the fields are working state that Update rewrites, so they carry no
    // SerializeField, unlike the settings above.
    r.Field("input", &PlatformerController::input);
    r.Field("velocity", &PlatformerController::velocity);
    r.Field("minimumJumpEndTime", &PlatformerController::minimumJumpEndTime);
    r.Field("forceCrouchEndTime", &PlatformerController::forceCrouchEndTime);
    r.Field("wasGrounded", &PlatformerController::wasGrounded);
    r.Field("previousState", &PlatformerController::previousState);
    r.Field("currentState", &PlatformerController::currentState);
    r.Method("Update", &PlatformerController::Update);
    r.Method("HandleStateChanged", &PlatformerController::HandleStateChanged);
}
TARVIK_REGISTER(Game::Samples::PlatformerEventHooks, Game::kGameImage, "Game.Samples", "PlatformerEventHooks")
{
    using Game::Samples::PlatformerEventHooks;
    using ZorvaEngine::SerializeField;
    r.Field("controller", &PlatformerEventHooks::controller).Attribute<SerializeField>();
    r.Field("jumpEffect", &PlatformerEventHooks::jumpEffect).Attribute<SerializeField>();
    r.Field("landEffect", &PlatformerEventHooks::landEffect).Attribute<SerializeField>();
    r.Field("hardLandEffect", &PlatformerEventHooks::hardLandEffect).Attribute<SerializeField>();
    r.Method("Start", &PlatformerEventHooks::Start);
}
TARVIK_REGISTER(Game::Samples::ConstrainedFollowCamera, Game::kGameImage, "Game.Samples", "ConstrainedFollowCamera")
{
    using Game::Samples::ConstrainedFollowCamera;
    using ZorvaEngine::SerializeField;
    r.Field("target", &ConstrainedFollowCamera::target).Attribute<SerializeField>();
    r.Field("offset", &ConstrainedFollowCamera::offset).Attribute<SerializeField>();
    r.Field("minPosition", &ConstrainedFollowCamera::minPosition).Attribute<SerializeField>();
    r.Field("maxPosition", &ConstrainedFollowCamera::maxPosition).Attribute<SerializeField>();
    r.Field("followSpeed", &ConstrainedFollowCamera::followSpeed).Attribute<SerializeField>();
    r.Method("Update", &ConstrainedFollowCamera::Update);
}
