/*
 * Builds animation objects in code instead of loading them: a show clip attached to a window's
 * root, two sample clips, a controller with two states over one clip, a humanoid avatar and an
 * avatar mask. Each maker creates its object, names it, fills it and hands back a pointer, while
 * the window clip is also entered in the caller's object lists. The controller and the avatar go
 * through a constant block that is built first and then set on the object together with a table of
 * names.
 */
#include "Tools/build-player-data/AnimationClipSource.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/AvatarMask.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tools/DataWriters/HumanoidRigObjects.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <cstring>

// Returns false with a reason in error when the window, its root or the component is not to be
// had; the lists are untouched in those cases. On success objects gains the component and the
// clip, and made gains the clip alone.
bool AddWindowShowClip(GameObject& canvas, const char* windowName, std::vector<Object*>& objects,
                       std::vector<Object*>& made, std::string& error)
{
    using namespace window_clip;
    // Looks at direct children only and takes the first one whose name matches exactly, so a
    // window nested deeper is not found.
    const auto child = [](GameObject& parent, const char* name) -> GameObject*
    {
        Transform& transform = *parent.QueryComponent<Transform>();
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            if (std::strcmp(transform.GetChild(i)->GetGameObject().GetName(), name) == 0)
                return &transform.GetChild(i)->GetGameObject();
        return nullptr;
    };
    GameObject* window = child(canvas, windowName);
    // The show switches the root on, and switching it on plays its Animation's default clip from the start.
    GameObject* root = window != nullptr ? child(*window, kRootName) : nullptr;
    if (root == nullptr)
    {
        error = std::string("no window ") + windowName + " with a root for its show clip";
        return false;
    }
    auto* animation = static_cast<Animation*>(AddComponent(*root, TypeOf<Animation>(), nullptr, nullptr));
    if (animation == nullptr)
    {
        error = std::string("cannot add the animation of ") + windowName;
        return false;
    }
    objects.push_back(animation);

    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName(kClipName);
    clip->SetLegacy(true);
    clip->SetWrapMode(kWrapOnce);
    // One whole-vector scale curve on the root itself: its depth stays 1.
    AnimationCurveVec3 scale;
    scale.AddKey(KeyframeVec3(0.0f, Vector3f(kStartScale, kStartScale, 1.0f)));
    scale.AddKey(KeyframeVec3(kShowLength, Vector3f(1.0f, 1.0f, 1.0f)));
    clip->AddScaleCurve(scale, "");
    objects.push_back(clip);
    made.push_back(clip);
    // The clip is set as the component's default and also added to its list of clips.
    animation->SetClip(clip);
    animation->AddClip(clip);
    return true;
}

AnimationClip* MakeBounceClip()
{
    using namespace sample_clips;
    AnimationClip* bounce = CreateObjectFromCode<AnimationClip>();
    bounce->SetName(kBounceName);
    bounce->SetLegacy(true);
    bounce->SetWrapMode(kWrapLoop);
    AnimationCurveVec3 height;
    height.AddKey(KeyframeVec3(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
    height.AddKey(KeyframeVec3(0.5f, Vector3f(0.0f, 1.0f, 0.0f)));
    // The last key repeats the first, so the loop starts over without a jump in height.
    height.AddKey(KeyframeVec3(1.0f, Vector3f(0.0f, 0.0f, 0.0f)));
    bounce->AddPositionCurve(height, "");
    AnimationEvent landing;
    // The event sits on the middle key, where the height is 1; the float handed to the receiver
    // follows this time, so moving the event changes both.
    landing.time = 0.5f;
    landing.functionName = kBounceEvent;
    // The receiver hears where in the clip it fired.
    landing.floatParameter = landing.time;
    bounce->AddEvent(landing);
    return bounce;
}

// The order of the result is fixed: the slide first, the bounce second.
std::vector<AnimationClip*> MakeSampleClips()
{
    using namespace sample_clips;
    AnimationClip* slide = CreateObjectFromCode<AnimationClip>();
    slide->SetName(kSlideName);
    AnimationCurveVec3 position;
    position.AddKey(KeyframeVec3(0.0f, Vector3f(-2.0f, 0.0f, 0.0f)));
    position.AddKey(KeyframeVec3(1.0f, Vector3f(2.0f, 0.0f, 0.0f)));
    slide->AddPositionCurve(position, "");
    AnimationCurve speed;
    speed.AddKey(Keyframe(0.0f, 0.0f));
    speed.AddKey(Keyframe(1.0f, 90.0f));
    slide->AddFloatCurve(speed, "", TypeOf<MonoBehaviour>(), kSlideScriptField);
    // The slide, unlike the bounce, is not marked legacy. This call comes after both curves are
    // added, so that they are there when the muscle clip is made.
    slide->EnsureMuscleClip();

    AnimationClip* bounce = MakeBounceClip();
    return {slide, bounce};
}

AnimatorController* MakeSampleController(AnimationClip& slide)
{
    using namespace controllerwriter;
    ControllerDescription description;
    // States, transitions and conditions refer to parameters by these texts, so a renamed
    // parameter has to be renamed below as well.
    description.parameters = {{"Speed", kestrane::kFloatType, 1.0f}, {"Again", kestrane::kTriggerType, 0.0f}};
    MotionDescription clip;
    clip.kind = MotionDescription::kClip;
    StateDescription forward;
    forward.name = sample_clips::kSlideName;
    forward.motion = clip;
    forward.speedParameter = "Speed";
    TransitionDescription again;
    // Must equal the name of the second state, which is described further down.
    again.destination = "Back";
    again.conditions = {{kestrane::kConditionIf, "Again", 0.0f}};
    forward.transitions.push_back(again);
    StateDescription back;
    back.name = "Back";
    back.motion = clip;
    // The same clip played backwards: where the first state moves from the clip's start to its
    // end, this one moves from its end to its start.
    back.speed = -1.0f;
    LayerDescription layer;
    layer.name = "Base Layer";
    // The states are copied here, so the transition had to be added to the first one before this
    // line.
    layer.states = {forward, back};
    description.layers.push_back(layer);

    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    controller->SetName(sample_clips::kControllerName);
    AnimatorController::TOSMap names;
    // The block is built with the controller's own allocator, so the controller has to exist
    // first. The call also fills names, which is handed over with the block below.
    kestrane::ControllerConstant* constant =
        WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
    RuntimeAnimatorController::AnimationClipVector clips(kMemAnimation);
    // Both states share one motion, so the list needs just this one clip.
    clips.push_back(PPtr<AnimationClip>(&slide));
    controller->SetControllerData(constant, 0, clips, names);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return controller;
}

namespace
{
// Path texts by hash, as the builder hashes them: names joined with "/" below the root.
void CollectPaths(Transform& transform, const std::string& path, Avatar::TOSMap& names)
{
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = *transform.GetChild(i);
        const std::string childPath = path.empty() ? child.GetName() : path + "/" + child.GetName();
        // A child "Spine" under "Hips" is entered as the hash of "Hips/Spine". The starting
        // transform gets no entry of its own, and siblings with the same name share one.
        names[Crc32Compute(childPath.data(), childPath.size())] = core::string(childPath.c_str());
        CollectPaths(child, childPath, names);
    }
}
} // namespace

Avatar* MakeSampleAvatar()
{
    humanoidrig::RigObjects rig = humanoidrig::MakeRig(humanoidrig::kHumanoid, humanoidrig::kHumanoidBodyCount, true);
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    avatar->SetName(sample_clips::kAvatarName);
    humanoidrig::DescribeHumanoid(avatar->GetHumanDescription(), true);
    // The builder treats an avatar as humanoid by its block: a one-node human marks it so until the build.
    RuntimeBaseAllocator& allocator = avatar->GetAllocatorForBuilding();
    kestrane::Human* marker = kestrane::CreateHuman(kestrane::CreateSkeleton(1, 0, allocator),
                                                    kestrane::CreateSkeletonPose(1u, allocator), allocator);
    // This block is a placeholder with no names, replaced by the built one at the end.
    avatar->SetAvatarData(kestrane::CreateAvatarConstant(nullptr, nullptr, nullptr, marker, nullptr, -1,
                                                         kestrane::xform(), allocator),
                          0, {});
    kestrane::AvatarConstant* constant = BuildAvatarConstant(avatar, *rig.root, allocator);
    Avatar::TOSMap names;
    // The paths are read from the rig's live transforms, so this must come before the rig is
    // destroyed.
    CollectPaths(*rig.transforms[0], std::string(), names);
    // Done ahead of the null check, so the rig is released whether or not the build succeeded.
    humanoidrig::DestroyRig(rig);
    if (constant == nullptr)
    {
        // A failed build leaves nothing behind: the half-made avatar is destroyed and the caller
        // gets null.
        DestroyObjectHighLevel(avatar);
        return nullptr;
    }
    // The block is written out only to learn its size in bytes; the avatar is given the block
    // itself, and this buffer ends with the function.
    dynamic_array<uint8_t> image(kMemTempAlloc);
    kestrane::WriteBlobImage(*constant, image);
    avatar->SetAvatarData(constant, (uint32_t)image.size(), names);
    return avatar;
}

AvatarMask* MakeSampleAvatarMask()
{
    AvatarMask* mask = CreateObjectFromCode<AvatarMask>();
    mask->SetName(sample_clips::kMaskName);
    // Body part 12 stays out of the layer.
    mask->GetMask()[12] = 0;
    // Elements are named by path from the top, in the same "/" form as the avatar's name table,
    // with the parent entered before its child. Here the child has half the parent's weight.
    mask->GetElements().push_back(TransformMaskElement{core::string("Hips"), 1.0f});
    mask->GetElements().push_back(TransformMaskElement{core::string("Hips/Spine"), 0.5f});
    return mask;
}
