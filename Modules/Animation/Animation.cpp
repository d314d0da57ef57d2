#include "Modules/Animation/Animation.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>
#include <vector>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Animation, 111, kTypeNoFlags, &Animation::InitializeClass, nullptr,
                                      &Animation::CleanupClass)

namespace
{
// The manager's frame list.
std::vector<Animation*>& PlayingAnimations()
{
    static std::vector<Animation*> list;
    return list;
}

double GameTimeNow()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

constexpr float kSampleWeight = 0.0001f;
// Just above the sampling threshold: a state that stopped itself is sampled once more at its end pose.
constexpr float kEndPoseWeight = 0.0001001f;
} // namespace

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Animations(kMemAnimation), m_States(kMemAnimation)
{
}

Animation::~Animation()
{
    if (m_Listed)
    {
        std::vector<Animation*>& list = PlayingAnimations();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    DestroyStates();
}

void Animation::InitializeClass()
{
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate] = &Animation::UpdateAll;
}

void Animation::CleanupClass()
{
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate] = nullptr;
}

template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation");
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Align();
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Animation)

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool waking = (mode & (1 | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0;
    if (waking && m_PlayAutomatically && m_GameObject != nullptr && m_GameObject->IsActive() && IsWorldPlaying())
        PlayDefaultAnimation(kPlayAllLayers);
}

void Animation::Deactivate(int operation)
{
    Stop();
    Super::Deactivate(operation);
}

void Animation::AddClip(AnimationClip* clip)
{
    m_Animations.push_back(PPtr<AnimationClip>(clip));
    // Made again, with the new clip, on the next need.
    DestroyStates();
    UpdateManagerMembership();
}

void Animation::DestroyStates()
{
    for (AnimationState* state : m_States)
        ZORVA_DELETE(state, kMemAnimation);
    m_States.clear();
}

void Animation::BuildStatesIfNeeded()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    const double now = GameTimeNow();
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            const std::string message = std::string("The AnimationClip '") + clip->GetName() +
                                        "' used by the Animation component '" + GetName() +
                                        "' must be marked as Legacy.";
            WarningStringObject(message.c_str(), GetInstanceID());
            continue;
        }
        auto* state = ZORVA_NEW(AnimationState, kMemAnimation)();
        state->Init(clip->GetName(), clip, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, now);
        m_States.push_back(state);
    }
    UpdateManagerMembership();
}

AnimationState* Animation::GetState(const core::string& name)
{
    BuildStatesIfNeeded();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

int32_t Animation::GetStateCount()
{
    BuildStatesIfNeeded();
    return int32_t(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int32_t index)
{
    BuildStatesIfNeeded();
    return index >= 0 && index < int32_t(m_States.size()) ? m_States[size_t(index)] : nullptr;
}

bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_States)
        if (state->IsEnabled())
            return true;
    return false;
}

bool Animation::PlayDefaultAnimation(int32_t mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildStatesIfNeeded();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
        {
            PlayState(*state, mode);
            return true;
        }
    DebugStringToFile("Default clip could not be found in attached animations list.", __FILE__, __LINE__, kLogModeLog,
                      GetInstanceID());
    return false;
}

void Animation::PlayState(AnimationState& target, int32_t mode)
{
    // One layer: every state is on the target's, whatever the mode.
    (void)mode;
    const double now = GameTimeNow();
    for (AnimationState* state : m_States)
    {
        if (state == &target)
        {
            state->SetEnabled(true, now);
            state->SetWeight(1.0f);
        }
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
}

void Animation::UpdateAnimation(double time)
{
    std::vector<AnimationState*> stopped;
    bool sample = false;
    for (AnimationState* state : m_States)
    {
        if (state->IsEnabled() && state->Update(time))
            stopped.push_back(state);
        sample = sample || (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kSampleWeight);
    }
    // The end pose of a state that stopped in this update.
    for (AnimationState* state : stopped)
    {
        state->SetWeight(kEndPoseWeight);
        state->SetWrappedTime(state->GetStoppedWrappedTime());
        state->SetEnabled(true, time);
        sample = true;
    }
    if (sample)
        Sample();
    for (AnimationState* state : stopped)
    {
        state->SetWeight(0.0f);
        state->Stop();
    }
}

void Animation::Sample()
{
    Transform* root = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    if (root == nullptr)
        return;
    std::vector<AnimationState*> active;
    for (AnimationState* state : m_States)
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kSampleWeight)
            active.push_back(state);

    // Each transform property is the weighted sum over the states whose clip drives it, their weights
    // normalised among those states.
    enum Kind
    {
        kPosition,
        kRotation,
        kScale
    };
    struct Blend
    {
        Kind kind;
        const core::string* path;
        float weight;
        Vector3f vector;
        Quaternionf rotation;
    };
    std::vector<Blend> blends;
    auto find = [&blends](Kind kind, const core::string& path) -> Blend&
    {
        for (Blend& blend : blends)
            if (blend.kind == kind && *blend.path == path)
                return blend;
        blends.push_back(Blend{kind, &path, 0.0f, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 0)});
        return blends.back();
    };
    for (AnimationState* state : active)
    {
        AnimationClip& clip = *state->GetClip();
        const float t = state->GetWrappedTime();
        const float w = state->GetWeight();
        for (const Vector3Curve& curve : clip.GetPositionCurves())
        {
            Blend& blend = find(kPosition, curve.path);
            blend.vector = blend.vector + curve.curve.Evaluate(t) * w;
            blend.weight += w;
        }
        for (const Vector3Curve& curve : clip.GetScaleCurves())
        {
            Blend& blend = find(kScale, curve.path);
            blend.vector = blend.vector + curve.curve.Evaluate(t) * w;
            blend.weight += w;
        }
        for (const QuaternionCurve& curve : clip.GetRotationCurves())
        {
            Blend& blend = find(kRotation, curve.path);
            Quaternionf q = curve.curve.Evaluate(t);
            if (Dot(q, blend.rotation) < 0.0f)
                q = -q;
            blend.rotation = blend.rotation + q * w;
            blend.weight += w;
        }
    }
    for (const Blend& blend : blends)
    {
        Transform* target = Transform::FindRelativeTransformWithPath(*root, blend.path->c_str(), false);
        if (target == nullptr || blend.weight <= kSampleWeight)
            continue;
        if (blend.kind == kRotation)
        {
            const float length = Magnitude(blend.rotation);
            target->SetLocalRotation(length < 0.00001f ? Quaternionf(0, 0, 0, 1) : blend.rotation * (1.0f / length));
        }
        else if (blend.kind == kPosition)
            target->SetLocalPosition(blend.vector * (1.0f / blend.weight));
        else
            target->SetLocalScale(blend.vector * (1.0f / blend.weight));
    }
}

void Animation::AddToManager()
{
    UpdateManagerMembership();
}

void Animation::RemoveFromManager()
{
    UpdateManagerMembership();
}

void Animation::UpdateManagerMembership()
{
    const bool listed = IsActiveAndEnabled() && !m_States.empty();
    if (listed == m_Listed)
        return;
    m_Listed = listed;
    std::vector<Animation*>& list = PlayingAnimations();
    if (listed)
        list.push_back(this);
    else
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Animation::UpdateAll()
{
    const double now = GameTimeNow();
    // A state's update can wake or destroy objects; the list is walked as it stood.
    const std::vector<Animation*> animations = PlayingAnimations();
    for (Animation* animation : animations)
    {
        std::vector<Animation*>& list = PlayingAnimations();
        if (std::find(list.begin(), list.end(), animation) != list.end())
            animation->UpdateAnimation(now);
    }
}
