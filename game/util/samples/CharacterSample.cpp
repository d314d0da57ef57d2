/*
 * Each frame the input component passes the raw axis to TryMove, then a held attack button to
 * TryShoot and a fresh jump press to TryJump. These requests change the model's fields, which the
 * view polls in its own Update and compares with the skeleton's present scale and with the state
 * it last showed, so that it acts only on a change. Shots skip the polling and reach the view
 * through ShootEvent as they happen. While a jump runs, the JumpRoutine coroutine owns the state
 * and hands it back as Idle.
 */
#include "game/util/samples/CharacterSample.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SampleSupport.h"

#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game::Samples
{
using namespace Zorva::Kits::Skeletons;

// A speed of 0 keeps the last facing, so a character that stops goes on looking the way it ran.
void CharacterModel::TryMove(float speed)
{
    currentSpeed = speed;
    if (speed != 0)
        facingLeft = speed < 0;
    // JumpRoutine tests this state to refuse a second jump, so overwriting it here would let one
    // start in mid-air.
    if (state != BodyState::Jumping)
        state = speed == 0 ? BodyState::Idle : BodyState::Running;
}

// Can be called on every frame of a held button; the interval sets the cadence. With 0.12 and a
// shot at 1.00, a call at 1.10 is dropped and one at 1.13 fires.
void CharacterModel::TryShoot()
{
    const float now = ZorvaEngine::Time::get_time();
    if (now - lastShootTime <= shootInterval)
        return;
    // Stamped before the event is raised, and also when nobody listens.
    lastShootTime = now;
    if (ShootEvent != nullptr)
        ShootEvent->Invoke();
}

// The test for a running jump sits in the routine, so a request in mid-air starts a coroutine that
// ends at once.
void CharacterModel::TryJump()
{
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(JumpRoutine()));
}

Tarvik::Enumerator CharacterModel::JumpRoutine()
{
    if (state == BodyState::Jumping)
        co_return;
    state = BodyState::Jumping;
    ZorvaEngine::Transform* transform = get_transform();
    // Holds the whole local position, so putting it back at the end also undoes any sideways shift
    // made during the jump.
    const ZorvaEngine::Vector3 start = transform->get_localPosition();
    constexpr float kPhase = 0.6f, kPush = 20.0f;
    float t = 0;
    // 12 is kPhase * kPush, the speed the rising formula below has at t = 0, so the first frame
    // joins the rest smoothly.
    transform->Translate(0, 12.0f * ZorvaEngine::Time::get_deltaTime(), 0);
    co_yield nullptr;
    // Rising, slower towards the top.
    for (;;)
    {
        const float dt = ZorvaEngine::Time::get_deltaTime();
        t += dt;
        // Leaving before the move keeps kPhase - t above zero, so the rise never turns into a
        // descent.
        if (t >= kPhase)
            break;
        // The speed shrinks evenly with time: 6 units a second at t = 0.3 and close to 0 near 0.6.
        transform->Translate(0, (kPhase - t) * kPush * dt, 0);
        co_yield nullptr;
    }
    // Falling, faster towards the ground; its first frame moves by nothing.
    t = 0;
    co_yield nullptr;
    for (;;)
    {
        const float dt = ZorvaEngine::Time::get_deltaTime();
        t += dt;
        if (t >= kPhase)
            break;
        // The mirror image of the rise: the speed grows from 0 to almost 12 units a second.
        transform->Translate(0, -t * kPush * dt, 0);
        co_yield nullptr;
    }
    // Whatever the frame times summed to, the jump ends where it began.
    transform->set_localPosition(start);
    // Set even while a direction is held; the next TryMove with a speed other than 0 makes it
    // Running.
    state = BodyState::Idle;
}

void CharacterModel::add_ShootEvent(ShootHandler* handler)
{
    // The combined delegate is a result, not a change in place, so it has to be stored back. A
    // null field stands for no listeners, which TryShoot checks for.
    ShootEvent = Tarvik::Cast<ShootHandler>(Tarvik::DelegateBase::Combine(ShootEvent, handler));
}

void CharacterModel::remove_ShootEvent(ShootHandler* handler)
{
    ShootEvent = Tarvik::Cast<ShootHandler>(Tarvik::DelegateBase::Remove(ShootEvent, handler));
}

CharacterInput::CharacterInput()
    : horizontalAxis(Tarvik::String::New("Horizontal")), attackButton(Tarvik::String::New("Fire1")),
      jumpButton(Tarvik::String::New("Jump"))
{
}

void CharacterInput::OnValidate()
{
    // Fills the reference only when it is empty or destroyed, so a model assigned by hand is kept.
    if (Tarvik::IsNullOrDestroyed(model))
        model = GetComponent<CharacterModel>();
}

void CharacterInput::Update()
{
    if (Tarvik::IsNullOrDestroyed(model))
        return;
    // Sent at 0 as well, since that call is what brings a running model back to Idle.
    model->TryMove(ZorvaEngine::Input::GetAxisRaw(horizontalAxis));
    if (ZorvaEngine::Input::GetButton(attackButton))
        model->TryShoot();
    if (ZorvaEngine::Input::GetButtonDown(jumpButton))
        model->TryJump();
}

void CharacterView::Start()
{
    // Returning here also skips the shot subscription, so PlayShoot is not called by the model
    // when there is no skeleton.
    if (Tarvik::IsNullOrDestroyed(skeletonAnimation))
        return;
    Need(model)->add_ShootEvent(CharacterModel::ShootHandler::Create(this, &CharacterView::PlayShoot));
    if (AnimationState* state = skeletonAnimation->get_AnimationState())
        state->add_Event(AnimationState::EventHandler::Create(this, &CharacterView::HandleEvent));
}

void CharacterView::Update()
{
    if (Tarvik::IsNullOrDestroyed(skeletonAnimation) || Tarvik::IsNullOrDestroyed(model))
        return;
    Skeleton* skeleton = Need(skeletonAnimation->get_Skeleton());
    // Facing left is a negative scale: with scaleX at 1 and facingLeft true the two sides differ,
    // and Turn sets -1.
    if ((skeleton->scaleX < 0) != model->facingLeft)
        Turn(model->facingLeft);
    // previousViewState starts as Idle, so a model that is idle from the beginning triggers no
    // SetAnimation here.
    if (model->state != previousViewState)
        PlayNewStableAnimation();
    // Stored only after the call above, which needs the old state to recognise a landing.
    previousViewState = model->state;
}

void CharacterView::HandleEvent(TrackEntry*, Zorva::Kits::Skeletons::Event* event)
{
    // Events are told apart by their data and not by name; others on the skeleton are ignored.
    if (event != nullptr && event->get_Data() == Need(footstepEvent)->get_EventData())
        PlayFootstepSound();
}

// Runs once per change of state, with the model's state as the new one and previousViewState as
// the old. Leaving Jumping for either other state counts as landing and plays a footstep.
void CharacterView::PlayNewStableAnimation()
{
    const BodyState next = model->state;
    if (next != BodyState::Jumping && previousViewState == BodyState::Jumping)
        PlayFootstepSound(); // landing
    AnimationReferenceAsset* animation = nullptr;
    if (next == BodyState::Running)
        animation = Need(run);
    else if (next == BodyState::Jumping)
    {
        Need(jumpSource)->Play();
        animation = Need(jump);
    }
    else
        animation = Need(idle);
    Need(skeletonAnimation->get_AnimationState())->SetAnimation(0, animation->get_Animation(), true);
}

void CharacterView::PlayFootstepSound()
{
    ZorvaEngine::AudioSource* source = Need(footstepSource);
    source->Play();
    // Takes effect from the next step's sound.
    source->set_pitch(GetRandomPitch(footstepPitchOffset));
}

void CharacterView::PlayShoot()
{
    AnimationState* state = Need(Need(skeletonAnimation)->get_AnimationState());
    // Track 1 lies over the body's track 0, so running or jumping goes on beneath the shot. It
    // plays once, and the zero mix below shows it without a blend.
    TrackEntry* entry = state->SetAnimation(1, Need(shoot)->get_Animation(), false);
    entry->set_AttachmentThreshold(1);
    entry->set_MixDuration(0);
    // The empty animation queued behind the shot fades track 1 out, so the body's own pose shows
    // again.
    TrackEntry* fade = state->AddEmptyAnimation(1, 0.5f, 0.1f);
    fade->set_AttachmentThreshold(1);
    ZorvaEngine::AudioSource* source = Need(gunSource);
    // Set before Play, so this very shot has the new pitch.
    source->set_pitch(GetRandomPitch(gunsoundPitchOffset));
    source->Play();
    Need(gunParticles)->Play();
}

void CharacterView::Turn(bool left)
{
    // Writes a full -1 or 1, so any other horizontal size set on the skeleton is lost on a turn.
    Need(Need(skeletonAnimation)->get_Skeleton())->scaleX = left ? -1.0f : 1.0f;
}

// Spreads evenly around the normal pitch of 1: an offset of 0.2 gives values from 0.8 to 1.2.
float CharacterView::GetRandomPitch(float maxOffset)
{
    return 1 + ZorvaEngine::Random::Range(-maxOffset, maxOffset);
}

void CharacterView::LogTracks()
{
    AnimationState* state = Need(Need(skeletonAnimation)->get_AnimationState());
    for (int32_t track = 0; track < 2; ++track)
    {
        // A track with nothing playing gives null and is logged as none.
        TrackEntry* entry = state->GetCurrent(track);
        const std::string line = "Track " + std::to_string(track) + ": " +
                                 (entry != nullptr ? std::string(entry->animation->name.data(), entry->animation->name.size())
                                                   : std::string("none"));
        ZorvaEngine::Debug::Log(Tarvik::String::New(line));
    }
}
} // namespace Game::Samples

TARVIK_REGISTER_ENUM(Game::Samples::BodyState, Game::kGameImage, "Game.Samples", "BodyState");

TARVIK_REGISTER(Game::Samples::CharacterModel, Game::kGameImage, "Game.Samples", "CharacterModel")
{
    using Game::Samples::CharacterModel;
    using ZorvaEngine::SerializeField;
    r.Field("state", &CharacterModel::state).Attribute<SerializeField>();
    r.Field("facingLeft", &CharacterModel::facingLeft).Attribute<SerializeField>();
    r.Field("currentSpeed", &CharacterModel::currentSpeed).Attribute<SerializeField>();
    r.Field("shootInterval", &CharacterModel::shootInterval).Attribute<SerializeField>();
    r.Field("lastShootTime", &CharacterModel::lastShootTime).Attribute<SerializeField>();
    r.Method("TryMove", &CharacterModel::TryMove);
    r.Method("TryShoot", &CharacterModel::TryShoot);
    r.Method("TryJump", &CharacterModel::TryJump);
    r.Method("JumpRoutine", &CharacterModel::JumpRoutine);
    r.Method("add_ShootEvent", &CharacterModel::add_ShootEvent);
    r.Method("remove_ShootEvent", &CharacterModel::remove_ShootEvent);
}
TARVIK_REGISTER(Game::Samples::CharacterInput, Game::kGameImage, "Game.Samples", "CharacterInput")
{
    using Game::Samples::CharacterInput;
    using ZorvaEngine::SerializeField;
    r.Field("horizontalAxis", &CharacterInput::horizontalAxis).Attribute<SerializeField>();
    r.Field("attackButton", &CharacterInput::attackButton).Attribute<SerializeField>();
    r.Field("jumpButton", &CharacterInput::jumpButton).Attribute<SerializeField>();
    r.Field("model", &CharacterInput::model).Attribute<SerializeField>();
    r.Method("OnValidate", &CharacterInput::OnValidate);
    r.Method("Update", &CharacterInput::Update);
}
TARVIK_REGISTER(Game::Samples::CharacterView, Game::kGameImage, "Game.Samples", "CharacterView")
{
    using Game::Samples::CharacterView;
    using ZorvaEngine::SerializeField;
    r.Field("model", &CharacterView::model).Attribute<SerializeField>();
    r.Field("skeletonAnimation", &CharacterView::skeletonAnimation).Attribute<SerializeField>();
    r.Field("run", &CharacterView::run).Attribute<SerializeField>();
    r.Field("idle", &CharacterView::idle).Attribute<SerializeField>();
    r.Field("shoot", &CharacterView::shoot).Attribute<SerializeField>();
    r.Field("jump", &CharacterView::jump).Attribute<SerializeField>();
    r.Field("footstepEvent", &CharacterView::footstepEvent).Attribute<SerializeField>();
    r.Field("footstepPitchOffset", &CharacterView::footstepPitchOffset).Attribute<SerializeField>();
    r.Field("gunsoundPitchOffset", &CharacterView::gunsoundPitchOffset).Attribute<SerializeField>();
    r.Field("footstepSource", &CharacterView::footstepSource).Attribute<SerializeField>();
    r.Field("gunSource", &CharacterView::gunSource).Attribute<SerializeField>();
    r.Field("jumpSource", &CharacterView::jumpSource).Attribute<SerializeField>();
    r.Field("gunParticles", &CharacterView::gunParticles).Attribute<SerializeField>();
    // Serialized like the settings, although Update overwrites it after each comparison.
    r.Field("previousViewState", &CharacterView::previousViewState).Attribute<SerializeField>();
    r.Method("Start", &CharacterView::Start);
    r.Method("Update", &CharacterView::Update);
    r.Method("HandleEvent", &CharacterView::HandleEvent);
    r.Method("PlayNewStableAnimation", &CharacterView::PlayNewStableAnimation);
    r.Method("PlayFootstepSound", &CharacterView::PlayFootstepSound);
    r.Method("PlayShoot", &CharacterView::PlayShoot);
    r.Method("Turn", &CharacterView::Turn);
    r.Method("GetRandomPitch", &CharacterView::GetRandomPitch);
    r.Method("LogTracks", &CharacterView::LogTracks);
}
