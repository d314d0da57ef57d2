/*
 * Changes bones from inside the skeleton's update, and spins a transform from the engine's Update.
 * Both bone components find their SkeletonAnimation in Start and subscribe a handler to its
 * UpdateLocal event, so their changes are made on each skeleton update and not on their own frame
 * message. The override looks its bone up lazily by name and keeps it, whereas the head turn looks
 * its bone up once in Start. The skin toggle runs apart from that event, on a mouse press, and
 * shares only the skeleton with the head turn.
 */
#include "game/util/samples/BoneHelpers.h"

#include "game/util/GameImage.h"
#include "game/util/samples/FootPlanting.h"
#include "game/util/samples/SampleSupport.h"

#include "Platform/Kits/Skeleton/Skeleton.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

#include <string>
#include <string_view>

namespace Game::Samples
{
using namespace Zorva::Kits::Skeletons;
using ZorvaEngine::Mathf;

void BonePoseOverride::Start()
{
    skeletonComponent = GetComponent<SkeletonAnimation>();
    // Without a skeleton on the same object there is nothing to subscribe to, so the component
    // switches itself off.
    if (skeletonComponent == nullptr)
    {
        set_enabled(false);
        return;
    }
    skeletonComponent->add_UpdateLocal(
        SkeletonAnimation::SkeletonHandler::Create(this, &BonePoseOverride::OverrideLocal));
}

// Blends from the value the bone has at the time of the call towards the set one: x at 2, a target
// of 10 and an alpha of 0.25 give 4. Alpha 1 replaces the animated value, alpha 0 leaves it.
void BonePoseOverride::OverrideLocal(SkeletonAnimation* animated)
{
    // The name may change at run time: a cached bone of another name is looked up again.
    if (bone == nullptr || !Tarvik::String::Equals(bone->get_Name(), boneName))
    {
        // An empty name pauses the override; the bone found earlier stays cached but is not
        // touched.
        if (Tarvik::String::IsNullOrEmpty(boneName))
            return;
        bone = animated == nullptr || animated->get_Skeleton() == nullptr
                   ? nullptr
                   : animated->get_Skeleton()->FindBone(boneName);
        // bone stays null after a failed search, so the search and the log line repeat on every
        // update until the name matches a bone.
        if (bone == nullptr)
        {
            const std::string name(Tarvik::Utf8Text(boneName).View());
            ZorvaEngine::Debug::Log(Tarvik::String::New(("Bone \"" + name + "\" not found to override").c_str()));
            return;
        }
    }
    if (overridePosition)
    {
        bone->x = Mathf::Lerp(bone->x, localPosition.x, alpha);
        bone->y = Mathf::Lerp(bone->y, localPosition.y, alpha);
    }
    // Blended as a plain number of degrees: 350 towards 10 at alpha 0.5 gives 180.
    if (overrideRotation)
        bone->rotation = Mathf::Lerp(bone->rotation, rotation, alpha);
}

void SkinToggleWithHeadTurn::Start()
{
    skeletonAnimation = GetComponent<SkeletonAnimation>();
    Skeleton* skeleton = Need(skeletonAnimation)->get_Skeleton();
    headBone = Need(skeleton)->FindBone(std::string_view(kHeadBoneName));
    skeletonAnimation->add_UpdateLocal(
        SkeletonAnimation::SkeletonHandler::Create(this, &SkinToggleWithHeadTurn::TurnHead));
}

void SkinToggleWithHeadTurn::TurnHead(SkeletonAnimation*)
{
    // Adds to the value found, so it relies on the animations writing the head's rotation afresh
    // before each call; otherwise the extra angle would add up from update to update.
    Need(headBone)->rotation += extraRotation;
}

// toggled picks the look for this press and is then flipped for the next one. Starting from false,
// the first press gives the plain skin with a dagger in the main hand and an empty off hand; the
// second gives the armoured skin with a sword.
void SkinToggleWithHeadTurn::ToggleSkin()
{
    Skeleton* skeleton = Need(Need(skeletonAnimation)->get_Skeleton());
    skeleton->SetSkin(Tarvik::String::New(toggled ? kSecondSkin : kFirstSkin));
    // Has to come before the SetAttachment calls below, because resetting the slots afterwards
    // would undo the items they put in the hands.
    skeleton->SetSlotsToSetupPose();
    const bool wasToggled = toggled;
    toggled = !toggled;
    if (wasToggled)
    {
        // The off hand is left as the setup pose has it.
        skeleton->SetAttachment(Need(skeleton->FindSlot(kMainHandSlot)), kFirstItem);
        return;
    }
    skeleton->SetAttachment(Need(skeleton->FindSlot(kOffHandSlot)), {});
    skeleton->SetAttachment(Need(skeleton->FindSlot(kMainHandSlot)), kSecondItem);
}

void ConstantRotator::Update()
{
    // Frame time makes the rate independent of the frame rate: at a multiplier of 1 a frame of
    // 0.02 seconds turns the default direction by 2 degrees about z. The length of direction
    // scales the rate too.
    get_transform()->Rotate(direction * (speedMultiplier * ZorvaEngine::Time::get_deltaTime() * kDegreesPerSecond));
}
} // namespace Game::Samples

TARVIK_REGISTER(Game::Samples::BonePoseOverride, Game::kGameImage, "Game.Samples", "BonePoseOverride")
{
    using Game::Samples::BonePoseOverride;
    using ZorvaEngine::SerializeField;
    r.Field("boneName", &BonePoseOverride::boneName).Attribute<SerializeField>();
    r.Field("alpha", &BonePoseOverride::alpha).Attribute<SerializeField>();
    r.Field("overridePosition", &BonePoseOverride::overridePosition).Attribute<SerializeField>();
    r.Field("localPosition", &BonePoseOverride::localPosition).Attribute<SerializeField>();
    r.Field("overrideRotation", &BonePoseOverride::overrideRotation).Attribute<SerializeField>();
    r.Field("rotation", &BonePoseOverride::rotation).Attribute<SerializeField>();
    // Found at run time by Start and OverrideLocal, hence no SerializeField on these two.
    r.Field("skeletonComponent", &BonePoseOverride::skeletonComponent);
    r.Field("bone", &BonePoseOverride::bone);
    r.Method("Start", &BonePoseOverride::Start);
    r.Method("OverrideLocal", &BonePoseOverride::OverrideLocal);
}
TARVIK_REGISTER(Game::Samples::SkinToggleWithHeadTurn, Game::kGameImage, "Game.Samples", "SkinToggleWithHeadTurn")
{
    using Game::Samples::SkinToggleWithHeadTurn;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonAnimation", &SkinToggleWithHeadTurn::skeletonAnimation).Attribute<SerializeField>();
    r.Field("headBone", &SkinToggleWithHeadTurn::headBone);
    r.Field("toggled", &SkinToggleWithHeadTurn::toggled);
    r.Field("extraRotation", &SkinToggleWithHeadTurn::extraRotation).Attribute<SerializeField>();
    r.Method("Start", &SkinToggleWithHeadTurn::Start);
    r.Method("TurnHead", &SkinToggleWithHeadTurn::TurnHead);
    r.Method("OnMousePress", &SkinToggleWithHeadTurn::OnMousePress);
}
TARVIK_REGISTER(Game::Samples::ConstantRotator, Game::kGameImage, "Game.Samples", "ConstantRotator")
{
    using Game::Samples::ConstantRotator;
    using ZorvaEngine::SerializeField;
    r.Field("direction", &ConstantRotator::direction).Attribute<SerializeField>();
    r.Field("speedMultiplier", &ConstantRotator::speedMultiplier).Attribute<SerializeField>();
    r.Method("Update", &ConstantRotator::Update);
}
