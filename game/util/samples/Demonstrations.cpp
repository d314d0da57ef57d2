/*
 * Plays skeleton animations on timers and key presses. In the timed demonstrations, Start hands a
 * coroutine to the engine, and the coroutine sets an animation on a track, yields for some seconds
 * and goes on: once for the asset loader and the two spawners, endlessly for the others.
 * HitReactionDemo and the walking part of KeyboardBlinkController work from Update instead, once
 * per frame. Where two tracks are in use, track 0 carries the base motion and track 1 an action
 * laid over it. The registrations at the end give the engine the fields and methods by name.
 */
#include "game/util/samples/Demonstrations.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SampleSupport.h"

#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/SkeletonWaits.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MaterialPropertyBlock.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "packages/ui/Core/Text.h"

#include "Tarvik/Registration.h"

#include <limits>
#include <string>

namespace Game::Samples
{
using namespace Zorva::Kits::Skeletons;

namespace
{
// Each call makes a new wait object, so no two yields share one.
ZorvaEngine::WaitForSeconds* Seconds(float seconds)
{
    return Tarvik::New<ZorvaEngine::WaitForSeconds>(seconds);
}

// StartCoroutine is given the interface pointer, so the Start methods below pass the Enumerator of
// their routine through this cast.
Tarvik::IEnumerator* AsRoutine(Tarvik::Enumerator routine)
{
    return static_cast<Tarvik::IEnumerator*>(routine);
}
} // namespace

// Handles one hit per press of Space: the attacker shoots, the target reacts, and the text and
// gauge follow health. GetKeyDown is true only in the frame in which the key goes down, so holding
// the key counts once.
void HitReactionDemo::Update()
{
    if (!ZorvaEngine::Input::GetKeyDown(ZorvaEngine::KeyCode::Space))
        return;
    // From 100, the first press shows "90/100" and the tenth reaches 0. The death branch is taken
    // at exactly 0, which a starting health that is a multiple of 10 arrives at. After that
    // neither branch runs, so the death pose and the empty gauge stay.
    health -= 10;
    Need(healthText)->set_text(Tarvik::String::New(std::to_string(health) + "/" + std::to_string(kFullHealth)));
    AnimationState* attackerState = Need(Need(attacker)->get_AnimationState());
    // The shot goes on track 1 and leaves whatever the attacker plays on track 0 alone. The empty
    // animation queued behind it comes in after a delay of 2 seconds and takes 0.5 seconds to mix
    // the shot out.
    attackerState->SetAnimation(1, Need(shootAnimation)->get_Animation(), false);
    attackerState->AddEmptyAnimation(1, 0.5f, 2);
    if (health > 0)
    {
        AnimationState* targetState = Need(Need(target)->get_AnimationState());
        // The hit takes over track 0 at once. Idle is queued with delay 0, so it follows when the
        // hit ends, and then loops. Another press during the hit starts it afresh, because
        // SetAnimation also drops what was queued on the track.
        targetState->SetAnimation(0, Need(hitAnimation)->get_Animation(), false);
        targetState->AddAnimation(0, Need(idleAnimation)->get_Animation(), true, 0);
        // The casts come before the division: 90 / 100 in integers would give 0, in floats it
        // gives 0.9.
        Need(gauge)->fillPercent = float(health) / float(kFullHealth);
        // The event is optional, and it is raised only for hits that the target survives.
        if (onAttack != nullptr)
            onAttack->Invoke();
    }
    else if (health == 0)
    {
        Need(gauge)->fillPercent = 0;
        // Unlike the hit, the death has no idle queued behind it, so nothing takes the track over
        // when it ends.
        TrackEntry* death =
            Need(Need(target)->get_AnimationState())->SetAnimation(0, Need(deathAnimation)->get_Animation(), false);
        death->set_TrackEnd(std::numeric_limits<float>::infinity()); // the last pose holds
    }
}

void RuntimeAssetLoadDemo::Start()
{
    StartCoroutine(AsRoutine(StartRoutine()));
}

// The atlas has to be made first, because the skeleton data is built against it. Both go into
// fields, where StartRoutine picks them up. No game object is made here; StartRoutine does that
// once the assets have passed its check.
void RuntimeAssetLoadDemo::CreateRuntimeAssetsAndGameObject()
{
    runtimeAtlasAsset = AtlasAsset::CreateRuntimeInstance(atlasText, textures, materialPropertySource, true);
    runtimeSkeletonDataAsset = SkeletonDataAsset::CreateRuntimeInstance(skeletonJson, runtimeAtlasAsset, true, 0.01f);
}

// Builds the assets, pauses for half a second, then makes the skeleton's object and sets it up.
Tarvik::Enumerator RuntimeAssetLoadDemo::StartRoutine()
{
    CreateRuntimeAssetsAndGameObject();
    // A refused atlas or file was reported once where it was read; there is nothing to show.
    if (runtimeSkeletonDataAsset == nullptr || runtimeSkeletonDataAsset->GetSkeletonData(false) == nullptr)
        co_return;
    co_yield Seconds(0.5f);
    runtimeSkeletonAnimation = SkeletonAnimation::NewSkeletonAnimationGameObject(runtimeSkeletonDataAsset);
    // Initialize builds the skeleton and the animation state, so it has to run before either is
    // read below.
    runtimeSkeletonAnimation->Initialize(false);
    Skeleton* skeleton = runtimeSkeletonAnimation->get_Skeleton();
    skeleton->SetSkin(Tarvik::String::New(kBaseSkin));
    // The slots return to the setup pose after the skin is set, so that their setup attachments
    // are looked up in the new skin.
    skeleton->SetSlotsToSetupPose();
    runtimeSkeletonAnimation->get_AnimationState()->SetAnimation(0, Tarvik::String::New(kRunAnimation), true);
    // A higher sorting order draws later, so 10 puts the skeleton in front of renderers with a
    // lower order in the same sorting layer.
    runtimeSkeletonAnimation->GetComponent<ZorvaEngine::MeshRenderer>()->set_sortingOrder(10);
    // Translate is relative: the object moves 2 units down from where it was created.
    runtimeSkeletonAnimation->get_transform()->Translate(0, -2, 0);
}

void SkeletonSpawner::Start()
{
    StartCoroutine(AsRoutine(StartRoutine()));
}

// Makes count skeletons one at a time, an eighth of a second apart, after a first pause of one
// second. With the default of 20 this takes about 1 + 20 * 0.125 = 3.5 seconds. A count of zero or
// less makes none.
Tarvik::Enumerator SkeletonSpawner::StartRoutine()
{
    if (Tarvik::IsNullOrDestroyed(skeletonDataAsset))
        co_return;
    // Asking for the data before the pause gets the loading done ahead of the first spawn.
    SkeletonData* data = skeletonDataAsset->GetSkeletonData(false);
    co_yield Seconds(1);
    // The name is resolved once for the whole batch. A null name gives a null animation, and
    // PlaceSpawned then leaves the skeleton without one.
    Animation* animation = data != nullptr && startingAnimation != nullptr
                               ? data->FindAnimation(Tarvik::Utf8Text(startingAnimation).View())
                               : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        SkeletonAnimation* spawned = SkeletonAnimation::NewSkeletonAnimationGameObject(skeletonDataAsset);
        PlaceSpawned(spawned, animation);
        // The objects are named by index, "0" to "19" for a count of 20.
        spawned->get_gameObject()->set_name(Tarvik::String::New(std::to_string(i)));
        co_yield Seconds(0.125f);
    }
}

// Scatters one skeleton over a disc of radius 6 around the spawner and starts its animation, if
// there is one.
void SkeletonSpawner::PlaceSpawned(SkeletonAnimation* spawned, Animation* animation)
{
    const ZorvaEngine::Vector2 at = ZorvaEngine::Random::get_insideUnitCircle();
    ZorvaEngine::Transform* transform = Need(spawned)->get_transform();
    // The random point lies within a circle of radius 1, so (0.5, -0.25) lands at (3, -1.5).
    transform->set_localPosition(ZorvaEngine::Vector3(at.x * 6, at.y * 6, 0));
    // Passing false keeps the local position as it stands, so the point set above becomes relative
    // to the spawner. With true the world position would be kept, and the disc would centre on the
    // world origin instead.
    transform->SetParent(get_transform(), false);
    if (animation != nullptr)
    {
        // The animation state exists only after Initialize, so this comes before it is read.
        spawned->Initialize(false);
        if (AnimationState* state = spawned->get_AnimationState())
            state->SetAnimation(0, animation, true);
    }
}

// The default skin name is a runtime string object, so each instance makes its own here. A value
// saved for the field can replace it.
SkeletonGraphicSpawner::SkeletonGraphicSpawner() : startingSkin(Tarvik::String::New(kBaseSkin))
{
}

void SkeletonGraphicSpawner::Start()
{
    StartCoroutine(AsRoutine(StartRoutine()));
}

// Makes a single canvas skeleton, already parented to this transform, one second after the start,
// then gives it its skin and a looping animation.
Tarvik::Enumerator SkeletonGraphicSpawner::StartRoutine()
{
    if (Tarvik::IsNullOrDestroyed(skeletonDataAsset))
        co_return;
    // The result is not used. The call loads the data before the pause, so that the creation below
    // finds it ready.
    skeletonDataAsset->GetSkeletonData(false);
    co_yield Seconds(1);
    SkeletonGraphic* graphic =
        SkeletonGraphic::NewSkeletonGraphicGameObject(skeletonDataAsset, get_transform(), skeletonGraphicMaterial);
    graphic->get_gameObject()->set_name(Tarvik::String::New("SkeletonGraphic Instance"));
    graphic->Initialize(false);
    Skeleton* skeleton = graphic->get_Skeleton();
    // Without a skeleton there is nothing to give a skin or an animation to, so the routine ends
    // here and the created object stays.
    if (skeleton == nullptr)
        co_return;
    skeleton->SetSkin(startingSkin);
    // As with any change of skin, the setup attachments are fetched again afterwards, now from
    // startingSkin.
    skeleton->SetSlotsToSetupPose();
    graphic->get_AnimationState()->SetAnimation(0, startingAnimation, true);
}

// Only subscribes to the rebuild event; the blinking itself begins when OnRebuild is called.
void KeyboardBlinkController::Start()
{
    skeletonAnimation = GetComponent<SkeletonAnimation>();
    Need(skeletonAnimation)
        ->add_OnRebuild(SkeletonAnimation::SkeletonHandler::Create(this, &KeyboardBlinkController::OnRebuild));
}

// The routine is started by name, so the text "Blink" has to match the name under which the method
// is registered further down. Rename both together.
void KeyboardBlinkController::OnRebuild(SkeletonAnimation*)
{
    // Each rebuild starts one more blinking routine.
    StartCoroutine(Tarvik::String::New("Blink"));
}

// Tests the keys in a fixed order and the first one held wins: attack, right, left, otherwise
// idle. Attacking therefore stops the walk, and holding both directions walks to the right.
void KeyboardBlinkController::Update()
{
    SkeletonAnimation* component = Need(skeletonAnimation);
    // The speed is per second, which keeps the walk independent of the frame rate: 3 units per
    // second and a frame of 0.02 seconds give a step of 0.06.
    const float step = moveSpeed * ZorvaEngine::Time::get_deltaTime();
    if (ZorvaEngine::Input::GetKey(attackKey))
        component->set_AnimationName(attackAnimation);
    else if (ZorvaEngine::Input::GetKey(rightKey))
    {
        component->set_AnimationName(moveAnimation);
        // The facing is mirrored on the skeleton and not on the transform, so Translate keeps its
        // axis whichever way the character looks.
        Need(component->get_Skeleton())->scaleX = 1;
        get_transform()->Translate(step, 0, 0);
    }
    else if (ZorvaEngine::Input::GetKey(leftKey))
    {
        component->set_AnimationName(moveAnimation);
        Need(component->get_Skeleton())->scaleX = -1;
        get_transform()->Translate(-step, 0, 0);
    }
    else
        component->set_AnimationName(idleAnimation);
}

// Waits a random 0.25 to 3 seconds, shows the blink attachment for blinkDuration, puts the open
// eyes back and begins again.
Tarvik::Enumerator KeyboardBlinkController::Blink()
{
    for (;;)
    {
        co_yield Seconds(ZorvaEngine::Random::Range(0.25f, 3.0f));
        // Skeleton and slot are looked up anew for each blink, since a rebuild between two blinks
        // can replace them. If the slot is not found, the loop keeps its rhythm but changes
        // nothing.
        Skeleton* skeleton = Need(skeletonAnimation)->get_Skeleton();
        Slot* slot = Need(skeleton)->FindSlot(Tarvik::Utf8Text(eyesSlot).View());
        if (slot != nullptr)
            skeleton->SetAttachment(slot, Tarvik::Utf8Text(blinkAttachment).View());
        co_yield Seconds(blinkDuration);
        if (slot != nullptr)
            skeleton->SetAttachment(slot, Tarvik::Utf8Text(eyesOpenAttachment).View());
    }
}

void RandomBlinkPlayer::Start()
{
    StartCoroutine(AsRoutine(StartRoutine()));
}

// Plays the blink on track 1, over the motion on track 0, then waits a random time between the two
// delays. If the wait is shorter than the blink, the next one replaces it on the track.
Tarvik::Enumerator RandomBlinkPlayer::StartRoutine()
{
    SkeletonAnimation* component = GetComponent<SkeletonAnimation>();
    // Checked once, ahead of the endless loop; without a skeleton component or its state the
    // routine ends quietly.
    if (Tarvik::IsNullOrDestroyed(component) || component->get_AnimationState() == nullptr)
        co_return;
    for (;;)
    {
        component->get_AnimationState()->SetAnimation(1, Need(blinkAnimation)->get_Animation(), false);
        co_yield Seconds(ZorvaEngine::Random::Range(minimumDelay, maximumDelay));
    }
}

void RandomTrackAlternator::Start()
{
    skeletonAnimation = GetComponent<SkeletonAnimation>();
    StartCoroutine(AsRoutine(Alternate()));
}

// Loops the base animation on track 0 and lets two actions take turns on track 1, each followed by
// a random pause of 0.5 to 3 seconds. An action longer than its pause is cut short by the next
// one, because both use the same track.
Tarvik::Enumerator RandomTrackAlternator::Alternate()
{
    AnimationState* state = Need(Need(skeletonAnimation)->get_AnimationState());
    state->SetAnimation(0, Need(baseAnimation)->get_Animation(), true);
    co_yield Seconds(ZorvaEngine::Random::Range(0.5f, 3.0f));
    for (;;)
    {
        state->SetAnimation(1, Need(firstAction)->get_Animation(), false);
        co_yield Seconds(ZorvaEngine::Random::Range(0.5f, 3.0f));
        state->SetAnimation(1, Need(secondAction)->get_Animation(), false);
        co_yield Seconds(ZorvaEngine::Random::Range(0.5f, 3.0f));
    }
}

// The state and the skeleton are fetched once, before Cycle starts, and Cycle works with these
// stored pointers from then on.
void ActionCycleDemo::Start()
{
    skeletonAnimation = GetComponent<SkeletonAnimation>();
    animationState = Need(skeletonAnimation)->get_AnimationState();
    skeleton = skeletonAnimation->get_Skeleton();
    StartCoroutine(AsRoutine(Cycle()));
}

// One round takes 2 * loopDuration + 2 seconds, 5 seconds with the default of 1.5: loop B, loop A,
// the action, a turn to the mirrored side and a turn back.
Tarvik::Enumerator ActionCycleDemo::Cycle()
{
    for (;;)
    {
        AnimationState* state = Need(animationState);
        state->SetAnimation(0, loopAnimationB, true);
        co_yield Seconds(loopDuration);
        state->SetAnimation(0, loopAnimationA, true);
        co_yield Seconds(loopDuration);
        state->SetAnimation(0, actionAnimation, false);
        // Idle waits behind the one-shot and fills what is left of the second if the action ends
        // early.
        state->AddAnimation(0, idleAnimation, true, 0);
        co_yield Seconds(1);
        // The flip happens at once, in the same step that starts the turn, so the turn animation
        // already plays mirrored.
        Need(skeleton)->scaleX = -1;
        state->SetAnimation(0, turnAnimation, false);
        state->AddAnimation(0, idleAnimation, true, 0);
        co_yield Seconds(0.5f);
        skeleton->scaleX = 1;
        state->SetAnimation(0, turnAnimation, false);
        state->AddAnimation(0, idleAnimation, true, 0);
        co_yield Seconds(0.5f);
    }
}

void PoleRunDemo::Start()
{
    StartCoroutine(AsRoutine(Loop()));
}

// The position is a local copy, so it has to be written back after the change; y and z stay as
// they were.
void PoleRunDemo::SetXPosition(float x)
{
    ZorvaEngine::Transform* transform = get_transform();
    ZorvaEngine::Vector3 position = transform->get_localPosition();
    position.x = x;
    transform->set_localPosition(position);
}

// Runs from startX to endX, plays the pole animation there to its end, rests for a second and
// jumps back to the start.
Tarvik::Enumerator PoleRunDemo::Loop()
{
    for (;;)
    {
        AnimationState* state = Need(Need(skeletonAnimation)->get_AnimationState());
        SetXPosition(startX);
        // The separator is off during the run and on from the vault until the next round begins.
        Need(separator)->set_enabled(false);
        state->SetAnimation(0, Need(runAnimation)->get_Animation(), true);
        // The time scale belongs to the whole state and nothing here sets it back, so the pole
        // animation plays at 1.5 times its speed too.
        state->set_TimeScale(1.5f);
        // Moves 18 units per second, one step per frame: from 0 to 36 takes about 2 seconds. If
        // startX is not below endX, the body is skipped and the vault starts at once.
        while (get_transform()->get_localPosition().x < endX)
        {
            get_transform()->Translate(18 * ZorvaEngine::Time::get_deltaTime(), 0, 0);
            // Yielding null resumes in the next frame. Without it the whole run would be over
            // within a single frame.
            co_yield nullptr;
        }
        // The last step can carry the object a little past endX, so it is put exactly there before
        // the vault.
        SetXPosition(endX);
        separator->set_enabled(true);
        TrackEntry* pole = state->SetAnimation(0, Need(poleAnimation)->get_Animation(), false);
        // Waiting on the entry itself ties the pause to the animation's own end, so its length
        // need not be known here.
        co_yield WaitForTrackEntryComplete(pole);
        co_yield Seconds(1);
    }
}

// The shader property names are fields with defaults, so a material that uses other names can be
// served without a change to the code.
TintFlashDemo::TintFlashDemo()
    : colorPropertyName(Tarvik::String::New("_Color")), blackPropertyName(Tarvik::String::New("_Black"))
{
}

void TintFlashDemo::Start()
{
    StartCoroutine(AsRoutine(Flash()));
}

// After one second, repeats a round: the first animation, the burst and the flash colours
// flashDelay later, the second animation with plain colours 2 seconds after that, and one more
// second. With the default delay of 0.5 a round lasts about 3.5 seconds.
Tarvik::Enumerator TintFlashDemo::Flash()
{
    // The colours go through a property block, which overrides them for this renderer alone and
    // leaves the material it shares with others unchanged.
    block = Tarvik::New<ZorvaEngine::MaterialPropertyBlock>();
    meshRenderer = GetComponent<ZorvaEngine::MeshRenderer>();
    // The particles burst only when the flash plays them: nothing left over, no loop of their own.
    Need(particles)->Stop(true, ZorvaEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
    particles->Clear(true);
    particles->get_main().set_loop(false);
    AnimationState* state = Need(Need(skeletonAnimation)->get_AnimationState());
    co_yield Seconds(1);
    for (;;)
    {
        state->SetAnimation(0, Need(firstAnimation)->get_Animation(), false);
        co_yield Seconds(flashDelay);
        particles->Play();
        block->SetColor(colorPropertyName, flashColor);
        block->SetColor(blackPropertyName, flashBlackColor);
        // Setting colours in the block does not reach the renderer by itself, so the block is
        // handed over again after each change.
        Need(meshRenderer)->SetPropertyBlock(block);
        co_yield Seconds(2);
        state->SetAnimation(0, Need(secondAnimation)->get_Animation(), true);
        // White for the tint and black for the second colour are the plain look to which each
        // flash returns.
        block->SetColor(colorPropertyName, ZorvaEngine::Color(1, 1, 1, 1));
        block->SetColor(blackPropertyName, ZorvaEngine::Color(0, 0, 0, 1));
        meshRenderer->SetPropertyBlock(block);
        co_yield nullptr;
        co_yield Seconds(1);
    }
}
} // namespace Game::Samples

TARVIK_REGISTER(Game::Samples::FillGauge, Game::kGameImage, "Game.Samples", "FillGauge")
{
    using Game::Samples::FillGauge;
    r.Field("fillPercent", &FillGauge::fillPercent).Attribute<ZorvaEngine::SerializeField>();
}
TARVIK_REGISTER(Game::Samples::HitReactionDemo, Game::kGameImage, "Game.Samples", "HitReactionDemo")
{
    using Game::Samples::HitReactionDemo;
    using ZorvaEngine::SerializeField;
    r.Field("target", &HitReactionDemo::target).Attribute<SerializeField>();
    r.Field("attacker", &HitReactionDemo::attacker).Attribute<SerializeField>();
    r.Field("gauge", &HitReactionDemo::gauge).Attribute<SerializeField>();
    r.Field("healthText", &HitReactionDemo::healthText).Attribute<SerializeField>();
    // A saved value can replace the default here, while kFullHealth stays the divisor for the text
    // and the gauge.
    r.Field("health", &HitReactionDemo::health).Attribute<SerializeField>();
    r.Field("shootAnimation", &HitReactionDemo::shootAnimation).Attribute<SerializeField>();
    r.Field("hitAnimation", &HitReactionDemo::hitAnimation).Attribute<SerializeField>();
    r.Field("idleAnimation", &HitReactionDemo::idleAnimation).Attribute<SerializeField>();
    r.Field("deathAnimation", &HitReactionDemo::deathAnimation).Attribute<SerializeField>();
    r.Field("onAttack", &HitReactionDemo::onAttack).Attribute<SerializeField>();
    r.Method("Update", &HitReactionDemo::Update);
}
// The three runtime fields are left out, because StartRoutine and the method it calls fill them.
TARVIK_REGISTER(Game::Samples::RuntimeAssetLoadDemo, Game::kGameImage, "Game.Samples", "RuntimeAssetLoadDemo")
{
    using Game::Samples::RuntimeAssetLoadDemo;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonJson", &RuntimeAssetLoadDemo::skeletonJson).Attribute<SerializeField>();
    r.Field("atlasText", &RuntimeAssetLoadDemo::atlasText).Attribute<SerializeField>();
    r.Field("textures", &RuntimeAssetLoadDemo::textures).Attribute<SerializeField>();
    r.Field("materialPropertySource", &RuntimeAssetLoadDemo::materialPropertySource).Attribute<SerializeField>();
    r.Method("Start", &RuntimeAssetLoadDemo::Start);
    r.Method("StartRoutine", &RuntimeAssetLoadDemo::StartRoutine);
    r.Method("CreateRuntimeAssetsAndGameObject", &RuntimeAssetLoadDemo::CreateRuntimeAssetsAndGameObject);
}
// PlaceSpawned is left out; StartRoutine calls it directly and nothing here needs it by name.
TARVIK_REGISTER(Game::Samples::SkeletonSpawner, Game::kGameImage, "Game.Samples", "SkeletonSpawner")
{
    using Game::Samples::SkeletonSpawner;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonDataAsset", &SkeletonSpawner::skeletonDataAsset).Attribute<SerializeField>();
    r.Field("count", &SkeletonSpawner::count).Attribute<SerializeField>();
    r.Field("startingAnimation", &SkeletonSpawner::startingAnimation).Attribute<SerializeField>();
    r.Method("Start", &SkeletonSpawner::Start);
    r.Method("StartRoutine", &SkeletonSpawner::StartRoutine);
}
TARVIK_REGISTER(Game::Samples::SkeletonGraphicSpawner, Game::kGameImage, "Game.Samples", "SkeletonGraphicSpawner")
{
    using Game::Samples::SkeletonGraphicSpawner;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonDataAsset", &SkeletonGraphicSpawner::skeletonDataAsset).Attribute<SerializeField>();
    r.Field("startingAnimation", &SkeletonGraphicSpawner::startingAnimation).Attribute<SerializeField>();
    r.Field("startingSkin", &SkeletonGraphicSpawner::startingSkin).Attribute<SerializeField>();
    r.Field("skeletonGraphicMaterial", &SkeletonGraphicSpawner::skeletonGraphicMaterial).Attribute<SerializeField>();
    r.Method("Start", &SkeletonGraphicSpawner::Start);
    r.Method("StartRoutine", &SkeletonGraphicSpawner::StartRoutine);
}
// skeletonAnimation is not listed, since Start looks it up on the same object.
TARVIK_REGISTER(Game::Samples::KeyboardBlinkController, Game::kGameImage, "Game.Samples", "KeyboardBlinkController")
{
    using Game::Samples::KeyboardBlinkController;
    using ZorvaEngine::SerializeField;
    r.Field("idleAnimation", &KeyboardBlinkController::idleAnimation).Attribute<SerializeField>();
    r.Field("attackAnimation", &KeyboardBlinkController::attackAnimation).Attribute<SerializeField>();
    r.Field("moveAnimation", &KeyboardBlinkController::moveAnimation).Attribute<SerializeField>();
    r.Field("eyesSlot", &KeyboardBlinkController::eyesSlot).Attribute<SerializeField>();
    r.Field("eyesOpenAttachment", &KeyboardBlinkController::eyesOpenAttachment).Attribute<SerializeField>();
    r.Field("blinkAttachment", &KeyboardBlinkController::blinkAttachment).Attribute<SerializeField>();
    r.Field("blinkDuration", &KeyboardBlinkController::blinkDuration).Attribute<SerializeField>();
    r.Field("attackKey", &KeyboardBlinkController::attackKey).Attribute<SerializeField>();
    r.Field("rightKey", &KeyboardBlinkController::rightKey).Attribute<SerializeField>();
    r.Field("leftKey", &KeyboardBlinkController::leftKey).Attribute<SerializeField>();
    r.Field("moveSpeed", &KeyboardBlinkController::moveSpeed).Attribute<SerializeField>();
    r.Method("Start", &KeyboardBlinkController::Start);
    r.Method("Update", &KeyboardBlinkController::Update);
    r.Method("OnRebuild", &KeyboardBlinkController::OnRebuild);
    r.Method("Blink", &KeyboardBlinkController::Blink);
}
TARVIK_REGISTER(Game::Samples::RandomBlinkPlayer, Game::kGameImage, "Game.Samples", "RandomBlinkPlayer")
{
    using Game::Samples::RandomBlinkPlayer;
    using ZorvaEngine::SerializeField;
    r.Field("blinkAnimation", &RandomBlinkPlayer::blinkAnimation).Attribute<SerializeField>();
    r.Field("minimumDelay", &RandomBlinkPlayer::minimumDelay).Attribute<SerializeField>();
    r.Field("maximumDelay", &RandomBlinkPlayer::maximumDelay).Attribute<SerializeField>();
    r.Method("Start", &RandomBlinkPlayer::Start);
    r.Method("StartRoutine", &RandomBlinkPlayer::StartRoutine);
}
TARVIK_REGISTER(Game::Samples::RandomTrackAlternator, Game::kGameImage, "Game.Samples", "RandomTrackAlternator")
{
    using Game::Samples::RandomTrackAlternator;
    using ZorvaEngine::SerializeField;
    r.Field("baseAnimation", &RandomTrackAlternator::baseAnimation).Attribute<SerializeField>();
    r.Field("firstAction", &RandomTrackAlternator::firstAction).Attribute<SerializeField>();
    r.Field("secondAction", &RandomTrackAlternator::secondAction).Attribute<SerializeField>();
    r.Method("Start", &RandomTrackAlternator::Start);
    r.Method("Alternate", &RandomTrackAlternator::Alternate);
}
// The three cached pointers are left out, because Start fills them before the cycle begins.
TARVIK_REGISTER(Game::Samples::ActionCycleDemo, Game::kGameImage, "Game.Samples", "ActionCycleDemo")
{
    using Game::Samples::ActionCycleDemo;
    using ZorvaEngine::SerializeField;
    r.Field("loopAnimationA", &ActionCycleDemo::loopAnimationA).Attribute<SerializeField>();
    r.Field("idleAnimation", &ActionCycleDemo::idleAnimation).Attribute<SerializeField>();
    r.Field("loopAnimationB", &ActionCycleDemo::loopAnimationB).Attribute<SerializeField>();
    r.Field("unusedAnimation", &ActionCycleDemo::unusedAnimation).Attribute<SerializeField>();
    r.Field("turnAnimation", &ActionCycleDemo::turnAnimation).Attribute<SerializeField>();
    r.Field("actionAnimation", &ActionCycleDemo::actionAnimation).Attribute<SerializeField>();
    r.Field("loopDuration", &ActionCycleDemo::loopDuration).Attribute<SerializeField>();
    r.Method("Start", &ActionCycleDemo::Start);
    r.Method("Cycle", &ActionCycleDemo::Cycle);
}
// Here skeletonAnimation is a registered setting, unlike in the demonstrations that call
// GetComponent, so it has to be assigned from outside.
TARVIK_REGISTER(Game::Samples::PoleRunDemo, Game::kGameImage, "Game.Samples", "PoleRunDemo")
{
    using Game::Samples::PoleRunDemo;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonAnimation", &PoleRunDemo::skeletonAnimation).Attribute<SerializeField>();
    r.Field("separator", &PoleRunDemo::separator).Attribute<SerializeField>();
    r.Field("runAnimation", &PoleRunDemo::runAnimation).Attribute<SerializeField>();
    r.Field("poleAnimation", &PoleRunDemo::poleAnimation).Attribute<SerializeField>();
    r.Field("startX", &PoleRunDemo::startX).Attribute<SerializeField>();
    r.Field("endX", &PoleRunDemo::endX).Attribute<SerializeField>();
    r.Method("Start", &PoleRunDemo::Start);
    r.Method("Loop", &PoleRunDemo::Loop);
    r.Method("SetXPosition", &PoleRunDemo::SetXPosition);
}
// block and meshRenderer are left out, because Flash sets both before its loop.
TARVIK_REGISTER(Game::Samples::TintFlashDemo, Game::kGameImage, "Game.Samples", "TintFlashDemo")
{
    using Game::Samples::TintFlashDemo;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonAnimation", &TintFlashDemo::skeletonAnimation).Attribute<SerializeField>();
    r.Field("firstAnimation", &TintFlashDemo::firstAnimation).Attribute<SerializeField>();
    r.Field("secondAnimation", &TintFlashDemo::secondAnimation).Attribute<SerializeField>();
    r.Field("flashColor", &TintFlashDemo::flashColor).Attribute<SerializeField>();
    r.Field("flashBlackColor", &TintFlashDemo::flashBlackColor).Attribute<SerializeField>();
    r.Field("particles", &TintFlashDemo::particles).Attribute<SerializeField>();
    r.Field("flashDelay", &TintFlashDemo::flashDelay).Attribute<SerializeField>();
    r.Field("colorPropertyName", &TintFlashDemo::colorPropertyName).Attribute<SerializeField>();
    r.Field("blackPropertyName", &TintFlashDemo::blackPropertyName).Attribute<SerializeField>();
    r.Method("Start", &TintFlashDemo::Start);
    r.Method("Flash", &TintFlashDemo::Flash);
}
