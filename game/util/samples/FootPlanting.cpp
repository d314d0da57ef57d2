/*
 * Keeps two feet planted in world space under a moving body, steps one when the stance becomes
 * unbalanced or too wide, and lets hips, head and face respond. FootPlanter produces the shared
 * value, balance: every local update measures both FootStates against a neutral x, may start a
 * step, advances steps in progress and writes the foot bones. BalanceTilt and BalanceFaceReaction
 * only read that balance through their planter reference. The Start methods look up the bones,
 * slots and attachments that the per-frame methods use, so they have to run first. The
 * registrations at the end expose the types under string names.
 */
#include "game/util/samples/FootPlanting.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SampleSupport.h"

#include "Platform/Kits/Skeleton/Skeleton.h"
#include "Platform/Kits/Skeleton/SkeletonData.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/ContactFilter2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace Game::Samples
{
using namespace Zorva::Kits::Skeletons;
using ZorvaEngine::Mathf;
using ZorvaEngine::Time;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// The sign is kept for the balance sum, where feet on opposite sides cancel out; the absolute
// value only decides which foot is farther out. With neutral at 10, a foot at 8.8 gives -1.2 and
// 1.2.
void FootState::UpdateDistance(float neutralX)
{
    displacementFromNeutral = worldPosition.x - neutralX;
    distanceFromNeutral = std::fabs(displacementFromNeutral);
}

// Only sets up the step: lerp at 0 makes get_IsStepInProgress true, and UpdateStepProgress then
// moves the foot. The hits array needs at least one element, because element 0 is read after a
// hit.
void FootState::StartNewStep(float length, float neutralX, float groundY, float raise, Vector2 size,
                             Tarvik::Array<ZorvaEngine::RaycastHit2D>* hits)
{
    lerp = 0;
    previousPosition = worldPosition;
    // The length takes its sign from the other foot's displacement, so subtracting it lands this
    // foot on the opposite side of neutral. Neutral 10 and length -1.2 aim at 11.2.
    const float x = neutralX - length;
    // No filter: every layer and depth, triggers included.
    ZorvaEngine::ContactFilter2D filter{};
    filter.m_UseTriggers = true;
    // The box starts raise above the body's height and travels down, so ground higher than the
    // body, such as a step up, can still be found.
    const int32_t count =
        ZorvaEngine::Physics2D::BoxCast(Vector2(x, groundY + raise), size, 0, Vector2(0, -1), filter, hits);
    // With no hit the foot still gets a target, at the body's own height.
    nextPosition = count > 0 ? (*hits)[0].get_point() : Vector2(x, groundY);
}

// Advances one step by a frame: x follows the profile's curve between the end points, y is a
// straight blend plus a lift on longer steps. A planted foot returns at once, which is what keeps
// its world position fixed while the body moves on.
void FootState::UpdateStepProgress(float dt, float speed, float shuffleDistance, StepProfile* forward,
                                   StepProfile* backward)
{
    if (!get_IsStepInProgress())
        return;
    lerp += dt * speed;
    const float dx = nextPosition.x - previousPosition.x;
    // Chosen by the direction of travel, whereas GetNewStepLength goes by the side the other foot
    // is on, so the two can pick different profiles. A foot moving from -1 to -0.25 uses forward
    // even when the other foot stands ahead of neutral.
    StepProfile* profile = Need(dx >= 0 ? forward : backward);
    const float x = Mathf::Lerp(previousPosition.x, nextPosition.x, Need(profile->xMoveCurve)->Evaluate(lerp));
    const float baseY = Mathf::Lerp(previousPosition.y, nextPosition.y, lerp);
    float y = baseY;
    if (std::fabs(dx) > shuffleDistance)
    {
        // Half the travel, held between 1 and 2, scales the arc: a travel of 1.2 gives 1, 3 gives
        // 1.5 and 6 gives 2.
        const float lift = Mathf::Clamp(std::fabs(dx) * 0.5f, 1.0f, 2.0f);
        y = baseY + lift * Need(profile->yMoveCurve)->Evaluate(lerp) * profile->maxStepHeight;
    }
    else
    {
        // A shuffle has no lift and finishes sooner.
        lerp += Time::get_deltaTime();
    }
    // At 1 the step counts as finished, and the cap leaves lerp at the same value that Start gives
    // a planted foot.
    lerp = std::min(lerp, 1.0f);
    worldPosition = Vector2(x, y);
}

// The one-element hit buffer is shared by both feet, so a new cast may overwrite the previous
// result; StartNewStep takes the point out immediately and keeps no reference to the array.
FootPlanter::FootPlanter()
    : forward(Tarvik::New<StepProfile>()), backward(Tarvik::New<StepProfile>()), nearFoot(Tarvik::New<FootState>()),
      farFoot(Tarvik::New<FootState>()), hits(Tarvik::Array<ZorvaEngine::RaycastHit2D>::New(1))
{
}

void FootPlanter::Start()
{
    // The time scale is a global setting, so it affects everything that runs on scaled time, not
    // just this character.
    Time::set_timeScale(timeScale);
    const Vector3 p = get_transform()->get_position();
    const std::pair<FootState*, float> feet[] = {{nearFoot, p.x - comfyDistance}, {farFoot, p.x + comfyDistance}};
    for (const auto& [foot, x] : feet)
    {
        // Equal positions and a lerp of 1 make both feet begin planted. With the default values
        // and the body at 0, they stand at -1 and 1 around a neutral of -0.25, so balance is -0.75
        // + 1.25 = 0.5 and the spread is 2, both below their thresholds.
        foot->worldPosition = foot->previousPosition = foot->nextPosition = Vector2(x, p.y);
        foot->lerp = 1;
    }
    SkeletonAnimation* animated = Need(GetComponent<SkeletonAnimation>());
    // Subscribing comes after the feet are placed, so UpdateLocal never works from unset
    // positions.
    animated->add_UpdateLocal(SkeletonAnimation::SkeletonHandler::Create(this, &FootPlanter::UpdateLocal));
    skeleton = Need(animated->get_Skeleton());
    nearFootBone = skeleton->FindBone(nearBoneName);
    farFootBone = skeleton->FindBone(farBoneName);
}

float FootPlanter::GetNewStepLength(StepProfile* forward, StepProfile* backward, float otherDisplacement,
                                    float comfyDistance, float minimumSpaceBetweenFeet, float maxNewStepDisplacement)
{
    // A negative displacement puts the other foot behind neutral, so the moving foot has to land
    // ahead of it, and the forward profile supplies the random range.
    StepProfile* profile = Need(Mathf::Sign(otherDisplacement) < 0 ? forward : backward);
    const float r = ZorvaEngine::Random::Range(profile->minDistanceMultiplier, profile->maxDistanceMultiplier);
    float length = r * otherDisplacement;
    // The fallback keeps the sign and the random factor but swaps the distance for comfyDistance.
    // With a factor of 1 and the defaults, -1.2 is kept, 0.3 is under 0.5 and becomes 1, and 2.5
    // is over 2 and becomes 1.
    if (std::fabs(length) > maxNewStepDisplacement || std::fabs(otherDisplacement) < minimumSpaceBetweenFeet)
        length = r * Mathf::Sign(length) * comfyDistance;
    return length;
}

// The order matters: distances are refreshed before the step decision reads them, a step started
// here already advances in the same call, and the bones are written last from the final foot
// positions.
void FootPlanter::UpdateLocal(SkeletonAnimation*)
{
    const float dt = Time::get_deltaTime();
    ZorvaEngine::Transform* own = get_transform();
    const Vector3 p = own->get_position();
    const float neutral = p.x + centerOfGravityXOffset;
    nearFoot->UpdateDistance(neutral);
    farFoot->UpdateDistance(neutral);
    // The sum is twice the offset of the feet's midpoint from neutral, so it turns negative as the
    // body moves right and leaves the feet behind.
    balance = nearFoot->displacementFromNeutral + farFoot->displacementFromNeutral;
    distanceBetweenFeet = std::fabs(nearFoot->worldPosition.x - farFoot->worldPosition.x);

    // With the defaults, a body that moves from 0 to 1 over its starting stance has displacements
    // of -1.75 and 0.25. The balance of -1.5 passes 1.4, and the near foot, being farther out,
    // steps.
    if (std::fabs(balance) > offBalanceThreshold || distanceBetweenFeet > feetTooFarApartThreshold)
    {
        // On a tie the far foot moves.
        const bool nearMoves = nearFoot->distanceFromNeutral > farFoot->distanceFromNeutral;
        FootState* mover = nearMoves ? nearFoot : farFoot;
        FootState* other = nearMoves ? farFoot : nearFoot;
        // One foot steps at a time: the other must be planted or nearly so.
        if (!mover->get_IsStepInProgress() && other->get_IsPrettyMuchDoneStepping())
        {
            const float length = GetNewStepLength(forward, backward, other->displacementFromNeutral, comfyDistance,
                                                  minimumSpaceBetweenFeet, maxNewStepDisplacement);
            mover->StartNewStep(length, neutral, p.y, footRayRaise, footSize, hits);
        }
    }

    // A larger imbalance makes steps quicker. With the default base of 3.5, a balance of 0.6
    // leaves it unchanged, 1.6 gives 6, and 0 gives 2, a full step in about half a second.
    const float speed = baseLerpSpeed + (std::fabs(balance) - 0.6f) * 2.5f;
    nearFoot->UpdateStepProgress(dt, speed, shuffleDistance, forward, backward);
    farFoot->UpdateStepProgress(dt, speed, shuffleDistance, forward, backward);

    const std::pair<Bone*, FootState*> bones[] = {{nearFootBone, nearFoot}, {farFootBone, farFoot}};
    for (const auto& [bone, foot] : bones)
    {
        // The foot stays put in the world while the transform moves, so its local position has to
        // be worked out again on every update, even for a planted foot.
        const Vector3 local = own->InverseTransformPoint(Vector3(foot->worldPosition.x, foot->worldPosition.y, 0));
        Bone* b = Need(bone);
        b->x = local.x;
        b->y = local.y;
    }
}

BalanceTilt::BalanceTilt() : hipBoneName(Tarvik::String::New("hip")), headBoneName(Tarvik::String::New(kHeadBoneName)) {}

void BalanceTilt::Start()
{
    SkeletonAnimation* animated = Need(GetComponent<SkeletonAnimation>());
    Skeleton* skeleton = Need(animated->get_Skeleton());
    hipBone = skeleton->FindBone(hipBoneName);
    headBone = skeleton->FindBone(headBoneName);
    // Captured before subscribing, because UpdateLocal overwrites the head's rotation and a later
    // reading would already include the tilt.
    baseHeadRotation = Need(headBone)->rotation;
    animated->add_UpdateLocal(SkeletonAnimation::SkeletonHandler::Create(this, &BalanceTilt::UpdateLocal));
}

void BalanceTilt::UpdateLocal(SkeletonAnimation*)
{
    const float balance = Need(planter)->get_Balance();
    targetRotation = balance * rotationFactor;
    // The turn rate grows with the imbalance: by default it is 120 per second at a balance of 1.4
    // and 60 at 0.7, and it falls to nothing at zero balance. The planter's offBalanceThreshold is
    // a divisor and must not be zero.
    const float step = Time::get_deltaTime() * rotationSpeed * std::fabs(2 * balance / planter->offBalanceThreshold);
    currentRotation = Mathf::MoveTowards(currentRotation, targetRotation, step);
    // The hip rotation is replaced outright, while the head turns back from its captured base: a
    // hip at 10 moves the head by -7 with the default factor.
    Need(hipBone)->rotation = currentRotation;
    Need(headBone)->rotation = baseHeadRotation - currentRotation * headCounterFactor;
}

// Resolves slots and attachments once, so Update only swaps pointers. A name changed after this
// has no effect on the running component.
void BalanceFaceReaction::Start()
{
    Skeleton* skeleton = Need(Need(GetComponent<SkeletonAnimation>())->get_Skeleton());
    // A null name becomes an empty string, since a std::string cannot be built from a null
    // pointer.
    auto text = [](Tarvik::String* s) { return std::string(s == nullptr ? "" : Tarvik::Utf8Text(s).View()); };
    const std::string eyes = text(eyeSlotName), mouth = text(mouthSlotName);
    eyeSlot = skeleton->FindSlot(eyes);
    mouthSlot = skeleton->FindSlot(mouth);
    const int32_t eyeIndex = skeleton->get_Data()->FindSlot(eyes);
    const int32_t mouthIndex = skeleton->get_Data()->FindSlot(mouth);
    shockEyesAttachment = skeleton->GetAttachment(eyeIndex, text(shockEyes));
    normalEyesAttachment = skeleton->GetAttachment(eyeIndex, text(normalEyes));
    shockMouthAttachment = skeleton->GetAttachment(mouthIndex, text(shockMouth));
    normalMouthAttachment = skeleton->GetAttachment(mouthIndex, text(normalMouth));
}

void BalanceFaceReaction::Update()
{
    // The timer is refilled on every frame above the threshold, so the shocked face lasts for
    // shockDuration counted from the last such frame, not the first.
    if (std::fabs(Need(planter)->get_Balance()) > balanceThreshold)
        shockTimer = shockDuration;
    if (shockTimer > 0)
        shockTimer -= Time::get_deltaTime();
    const bool shocked = shockTimer > 0;
    // Both slots are written every frame, shocked or not, so whatever else sets these attachments
    // is replaced at the next Update.
    Need(eyeSlot)->attachment = shocked ? shockEyesAttachment : normalEyesAttachment;
    Need(mouthSlot)->attachment = shocked ? shockMouthAttachment : normalMouthAttachment;
}
} // namespace Game::Samples

// Marked serializable because FootPlanter holds its two profiles as serialized fields.
TARVIK_REGISTER(Game::Samples::StepProfile, Game::kGameImage, "Game.Samples", "StepProfile")
{
    using Game::Samples::StepProfile;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("xMoveCurve", &StepProfile::xMoveCurve);
    r.Field("yMoveCurve", &StepProfile::yMoveCurve);
    r.Field("maxStepHeight", &StepProfile::maxStepHeight);
    r.Field("minDistanceMultiplier", &StepProfile::minDistanceMultiplier);
    r.Field("maxDistanceMultiplier", &StepProfile::maxDistanceMultiplier);
}
TARVIK_REGISTER(Game::Samples::FootState, Game::kGameImage, "Game.Samples", "FootState")
{
    using Game::Samples::FootState;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("worldPosition", &FootState::worldPosition);
    r.Field("displacementFromNeutral", &FootState::displacementFromNeutral);
    r.Field("distanceFromNeutral", &FootState::distanceFromNeutral);
    r.Field("lerp", &FootState::lerp);
    r.Field("previousPosition", &FootState::previousPosition);
    r.Field("nextPosition", &FootState::nextPosition);
}
// Bones, skeleton and hit buffer are left out, being created or looked up at run time. The
// balance, spread and foot states are listed although Start and UpdateLocal overwrite them.
TARVIK_REGISTER(Game::Samples::FootPlanter, Game::kGameImage, "Game.Samples", "FootPlanter")
{
    using Game::Samples::FootPlanter;
    using ZorvaEngine::SerializeField;
    r.Field("timeScale", &FootPlanter::timeScale).Attribute<SerializeField>();
    r.Field("nearBoneName", &FootPlanter::nearBoneName).Attribute<SerializeField>();
    r.Field("farBoneName", &FootPlanter::farBoneName).Attribute<SerializeField>();
    r.Field("footSize", &FootPlanter::footSize).Attribute<SerializeField>();
    r.Field("footRayRaise", &FootPlanter::footRayRaise).Attribute<SerializeField>();
    r.Field("comfyDistance", &FootPlanter::comfyDistance).Attribute<SerializeField>();
    r.Field("centerOfGravityXOffset", &FootPlanter::centerOfGravityXOffset).Attribute<SerializeField>();
    r.Field("feetTooFarApartThreshold", &FootPlanter::feetTooFarApartThreshold).Attribute<SerializeField>();
    r.Field("offBalanceThreshold", &FootPlanter::offBalanceThreshold).Attribute<SerializeField>();
    r.Field("minimumSpaceBetweenFeet", &FootPlanter::minimumSpaceBetweenFeet).Attribute<SerializeField>();
    r.Field("maxNewStepDisplacement", &FootPlanter::maxNewStepDisplacement).Attribute<SerializeField>();
    r.Field("shuffleDistance", &FootPlanter::shuffleDistance).Attribute<SerializeField>();
    r.Field("baseLerpSpeed", &FootPlanter::baseLerpSpeed).Attribute<SerializeField>();
    r.Field("forward", &FootPlanter::forward).Attribute<SerializeField>();
    r.Field("backward", &FootPlanter::backward).Attribute<SerializeField>();
    r.Field("balance", &FootPlanter::balance).Attribute<SerializeField>();
    r.Field("distanceBetweenFeet", &FootPlanter::distanceBetweenFeet).Attribute<SerializeField>();
    r.Field("nearFoot", &FootPlanter::nearFoot).Attribute<SerializeField>();
    r.Field("farFoot", &FootPlanter::farFoot).Attribute<SerializeField>();
    r.Method("Start", &FootPlanter::Start);
    r.Method("UpdateLocal", &FootPlanter::UpdateLocal);
    r.Method("get_Balance", &FootPlanter::get_Balance);
}
// The two rotations and the captured head base are registered without SerializeField, unlike the
// tuning values above them.
TARVIK_REGISTER(Game::Samples::BalanceTilt, Game::kGameImage, "Game.Samples", "BalanceTilt")
{
    using Game::Samples::BalanceTilt;
    using ZorvaEngine::SerializeField;
    r.Field("planter", &BalanceTilt::planter).Attribute<SerializeField>();
    r.Field("hipBoneName", &BalanceTilt::hipBoneName).Attribute<SerializeField>();
    r.Field("headBoneName", &BalanceTilt::headBoneName).Attribute<SerializeField>();
    r.Field("rotationFactor", &BalanceTilt::rotationFactor).Attribute<SerializeField>();
    r.Field("headCounterFactor", &BalanceTilt::headCounterFactor).Attribute<SerializeField>();
    r.Field("rotationSpeed", &BalanceTilt::rotationSpeed).Attribute<SerializeField>();
    r.Field("targetRotation", &BalanceTilt::targetRotation);
    r.Field("currentRotation", &BalanceTilt::currentRotation);
    r.Field("baseHeadRotation", &BalanceTilt::baseHeadRotation);
    r.Method("Start", &BalanceTilt::Start);
    r.Method("UpdateLocal", &BalanceTilt::UpdateLocal);
}
// The resolved slots and attachments are not registered; Start derives them again from the
// registered names.
TARVIK_REGISTER(Game::Samples::BalanceFaceReaction, Game::kGameImage, "Game.Samples", "BalanceFaceReaction")
{
    using Game::Samples::BalanceFaceReaction;
    using ZorvaEngine::SerializeField;
    r.Field("planter", &BalanceFaceReaction::planter).Attribute<SerializeField>();
    r.Field("eyeSlotName", &BalanceFaceReaction::eyeSlotName).Attribute<SerializeField>();
    r.Field("mouthSlotName", &BalanceFaceReaction::mouthSlotName).Attribute<SerializeField>();
    r.Field("shockEyes", &BalanceFaceReaction::shockEyes).Attribute<SerializeField>();
    r.Field("normalEyes", &BalanceFaceReaction::normalEyes).Attribute<SerializeField>();
    r.Field("shockMouth", &BalanceFaceReaction::shockMouth).Attribute<SerializeField>();
    r.Field("normalMouth", &BalanceFaceReaction::normalMouth).Attribute<SerializeField>();
    r.Field("balanceThreshold", &BalanceFaceReaction::balanceThreshold).Attribute<SerializeField>();
    r.Field("shockDuration", &BalanceFaceReaction::shockDuration).Attribute<SerializeField>();
    r.Field("shockTimer", &BalanceFaceReaction::shockTimer).Attribute<SerializeField>();
    r.Method("Start", &BalanceFaceReaction::Start);
    r.Method("Update", &BalanceFaceReaction::Update);
}
