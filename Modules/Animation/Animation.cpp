/*
 * Plays legacy clips on a game object by blending the curves of weighted states into transforms,
 * fields and references. UpdateAnimation is the path of a frame: it advances the states, starts
 * queued ones that are due and calls Sample, which rebinds and re-sorts where needed, writes the
 * blended values and adds the additive states on top. Changes are only noted in m_DirtyFlags and
 * acted on at the next sample. An m_ActiveStateCount of 0 marks the cached masks and sample plan
 * as stale. The component sits in the manager's list only while it is active, has states and is
 * not culled.
 */
#include "Modules/Animation/Animation.h"

#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/TransformBlockWriter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Animation, 111, kTypeNoFlags, &Animation::InitializeClass, nullptr, nullptr)

namespace
{
// Without a time manager the clock reads 0, so states can still be created and started.
double GameTimeNow()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Serves two tests: a state at or below this weight is not sampled, and a weight total at or below
// it is not divided by, which keeps ComputeBlendWeights away from a division by nearly zero.
constexpr float kSampleWeight = 0.0001f;
// Just above the sampling threshold: a state that stopped itself is sampled once more at its end pose.
constexpr float kEndPoseWeight = 0.0001001f;
constexpr float kDegreesToRadians = 0.017453292f;
// Told to objects whose fields the animation wrote.
constexpr AwakeFromLoadMode kAnimationAwakeFromLoad = AwakeFromLoadMode(16);

// Blended and additive states pass the same test and differ only in the mode asked for. A state
// without a clip has nothing to sample, whatever its weight.
bool Samples(const AnimationState& state, int32_t blendMode)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kSampleWeight &&
           state.GetBlendMode() == blendMode;
}

std::string_view NameView(const AnimationState& state)
{
    return std::string_view(state.GetName().c_str(), state.GetName().size());
}

Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees)
{
    // Euler curves hold degrees, while the conversion takes radians.
    return EulerToQuaternion(degrees * kDegreesToRadians, kOrderZXY);
}

// A curve's value at t as its Evaluate gives it: a hit in the curve's own cache is evaluated here, so that the
// value stays in registers.
template <class T> [[gnu::always_inline]] inline T ValueAt(const AnimationCurveTpl<T>& curve, float t)
{
    const typename AnimationCurveTpl<T>::Cache& cache = curve.m_Cache;
    // The cached segment is half open: a time equal to timeEnd belongs to the next segment and
    // takes the full Evaluate. So does a curve with a single key, whatever its cache says.
    if (curve.GetKeyCount() != 1 && cache.time <= t && t < cache.timeEnd)
        return cache.Evaluate(t);
    return curve.Evaluate(t);
}

[[gnu::always_inline]] inline Quaternionf SampleRotation(uint32_t kind, const void* curve, float time)
{
    if (kind == kBindTransformEuler)
        return EulerDegreesToQuaternion(ValueAt(*static_cast<const AnimationCurveVec3*>(curve), time));
    return ValueAt(*static_cast<const AnimationCurveQuat*>(curve), time);
}

// Gives the pose that additive rotation is measured from. The key is returned as stored, so the
// caller normalises it; a curve without keys counts as no rotation.
Quaternionf FirstKeyRotation(uint32_t kind, const void* curve)
{
    if (kind == kBindTransformEuler)
    {
        const AnimationCurveVec3& euler = *static_cast<const AnimationCurveVec3*>(curve);
        return euler.GetKeyCount() > 0 ? EulerDegreesToQuaternion(euler.GetKey(0).value) : Quaternionf(0, 0, 0, 1);
    }
    const AnimationCurveQuat& quat = *static_cast<const AnimationCurveQuat*>(curve);
    return quat.GetKeyCount() > 0 ? quat.GetKey(0).value : Quaternionf(0, 0, 0, 1);
}

inline Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // A sum close to zero has no direction to normalise, so it becomes the identity instead of
    // being divided by its length.
    const float length = Magnitude(q);
    return length < 0.00001f ? Quaternionf(0, 0, 0, 1) : q * (1.0f / length);
}

// One term of a blend: a state's curve (null where the state has none), the state's time and its weight.
struct BlendTerm
{
    // Untyped because the bind kind decides what it points to: a quaternion curve for a rotation,
    // a vector curve for position, scale and Euler angles. A pointer paired with the wrong kind
    // would be read as the wrong curve type.
    const void* curve;
    float time;
    float weight;
};

// The weighted sum of the terms' position or scale values; term(k) gives the k-th term.
template <class Terms> [[gnu::always_inline]] inline Vector3f BlendVectors(size_t count, const Terms& term)
{
    Vector3f sum(0, 0, 0);
    for (size_t k = 0; k < count; ++k)
        if (const BlendTerm t = term(k); t.curve != nullptr)
            sum = sum + ValueAt(*static_cast<const AnimationCurveVec3*>(t.curve), t.time) * t.weight;
    return sum;
}

// The normalised weighted sum of the terms' rotations, each on the sum's side.
template <class Terms>
[[gnu::always_inline]] inline Quaternionf BlendRotations(uint32_t kind, size_t count, const Terms& term)
{
    // The sum starts at zero and not at the identity, so the first rotation has a dot product of 0
    // with it and is taken as it is.
    Quaternionf sum(0, 0, 0, 0);
    for (size_t k = 0; k < count; ++k)
        if (const BlendTerm t = term(k); t.curve != nullptr)
        {
            // A quaternion and its negation are the same rotation, but would cancel in a sum. With
            // w = 1 and w = -1 at weight 0.5 each, the second is flipped and the sum has w = 1
            // instead of 0.
            Quaternionf q = SampleRotation(kind, t.curve, t.time);
            if (Dot(q, sum) < 0.0f)
                q = -q;
            sum = sum + q * t.weight;
        }
    return NormalizedOrIdentity(sum);
}

// The terms of one bound curve: each state's curve of it.
struct StateTerms
{
    // Borrows the caller's arrays, where weights[k] belongs to states[k]. Each state must already
    // have a curve table, since the table is indexed without a null test; the callers pass only
    // states that have this curve.
    size_t curve;
    AnimationState* const* states;
    const float* weights;
    BlendTerm operator()(size_t k) const
    {
        return BlendTerm{states[k]->GetCurves()[curve], states[k]->GetWrappedTime(), weights[k]};
    }
};

// These kinds write plain values into an object, which is then told through AwakeFromLoad.
// BlendCurve uses the test to decide which target is still owed that call.
bool IsFieldKind(uint32_t kind)
{
    return kind == kBindFloat || kind == kBindBool || kind == kBindInt || kind == kBindScriptEnum;
}

// Layer groups: each group gets what the higher groups left, scaled down when its weights sum above 1; the
// results are normalised. A state opens a group when the state before it in the list is on another layer.
void ComputeBlendWeights(AnimationState* const* states, const bool* opensGroup, size_t count, float* out)
{
    // Example: a state of weight 0.25 on the upper layer and two of weight 1 below. The upper one
    // gets 0.25 and leaves 0.75; the lower weights sum to 2, so each gets 0.75 / 2 = 0.375. The
    // total is 1.
    float remaining = 1.0f;
    size_t i = 0;
    while (i < count)
    {
        size_t end = i;
        float sum = 0.0f;
        // The body runs before the test, so each group takes at least one state and the outer loop
        // moves forward.
        do
            sum += states[end++]->GetWeight();
        while (end < count && !opensGroup[end]);
        // A sum below 1 is not scaled up here: the part it leaves goes to the lower layers. The
        // final normalisation fills whatever is still missing after the last group.
        const float factor = remaining / std::max(sum, 1.0f);
        for (size_t k = i; k < end; ++k)
            out[k] = states[k]->GetWeight() * factor;
        // A group whose weights reach 1 leaves nothing below it. The clamp matters when they
        // exceed 1, where the product would turn negative and give the lower layers negative
        // weights.
        remaining = std::max(remaining * (1.0f - sum), 0.0f);
        i = end;
    }
    // A lone state of weight 0.5 ends at 0.5 / 0.5 = 1, so it shows its full pose and not half of
    // it.
    float total = 0.0f;
    for (size_t k = 0; k < count; ++k)
        total += out[k];
    for (size_t k = 0; k < count; ++k)
        out[k] = total <= kSampleWeight ? 0.0f : out[k] / total;
}
} // namespace

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Animations(kMemAnimation), m_States(kMemAnimation), m_Queue(kMemAnimation),
      m_BoundCurves(kMemAnimation), m_CurveMasks(kMemAnimation), m_AffectedTransforms(kMemAnimation),
      m_WatchedTargets(kMemAnimation), m_SampleOrder(kMemAnimation), m_SampleSteps(kMemAnimation),
      m_SampleTerms(kMemAnimation), m_SampleWeightSets(kMemAnimation), m_SampleWeights(kMemAnimation),
      m_CullingRenderers(kMemAnimation), m_SyncedLayers(kMemAnimation), m_OwnedObjects(kMemAnimation),
      m_ManagerNode(this)
{
}

Animation::~Animation()
{
    m_ManagerNode.RemoveFromList();
    // Both kinds of event registration carry this object as their user data, so they have to be
    // removed before it is gone.
    ReleaseBoundTargets();
    ClearCullingRenderers();
    DestroyStates();
}

void Animation::InitializeClass()
{
    // Data saved under the first name is read into the member transferred under the second.
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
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
    // Old data holds a boolean where newer data holds the culling type. It is turned into a type
    // and the function returns, because such data has no m_CullingType to read. Writing does not
    // take this branch.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        bool onlyIfVisible = false;
        transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        transfer.Align();
        m_CullingType = onlyIfVisible ? kCullingBasedOnRenderers : kCullingAlwaysAnimate;
        return;
    }
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    // The two older renderer-based types cull like type 1.
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = kCullingBasedOnRenderers;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Animation)

void Animation::Reset()
{
    Super::Reset();
    Stop();
    m_CullingType = kCullingAlwaysAnimate;
    m_WrapMode = 0;
    m_PlayAutomatically = true;
    m_AnimatePhysics = false;
    m_Animation = PPtr<AnimationClip>();
    m_Animations.clear();
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Other load modes, such as one sent after a property was written, neither gather the
    // renderers again nor restart playback.
    const bool waking = (mode & (1 | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0;
    if (!waking)
        return;
    ClearCullingRenderers();
    // Without states there is nothing to cull yet; BuildStatesIfNeeded gathers the renderers
    // itself once it has made some.
    if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
        CollectCullingRenderers();
    if (m_PlayAutomatically && m_GameObject != nullptr && m_GameObject->IsActive() && IsWorldPlaying())
        PlayDefaultAnimation(kPlayAllLayers);
}

void Animation::Deactivate(int operation)
{
    // This can run in the middle of a sample, when a curve writes the active state of the object.
    // Dropping the bindings sets the rebind flag, so the next sample after activation looks the
    // targets up again.
    Stop();
    ClearBindings();
    Super::Deactivate(operation);
}

void Animation::PrepareDestroy()
{
    DestroyStates();
    m_ManagerNode.RemoveFromList();
    // Owned objects are kept by instance ID, so one that has already been destroyed looks up as
    // null and is skipped.
    for (InstanceID id : m_OwnedObjects)
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectHighLevel(object);
    m_OwnedObjects.clear();
    ClearCullingRenderers();
    ClearBindings();
    Super::PrepareDestroy();
}

void Animation::SetAnimatePhysics(bool physics)
{
    m_AnimatePhysics = physics;
    // A component outside the lists needs no move: the flag is read when it is next added.
    if (m_ManagerNode.IsInList())
        UpdateManagerMembership();
}

void Animation::SetCullingType(int32_t type)
{
    // The type is stored first because the membership test reads it. The last call is needed even
    // after the renderers are collected: RecomputeVisibility returns early when none is visible,
    // and a component that was listed under the old type would otherwise stay listed.
    m_CullingType = type;
    ClearCullingRenderers();
    if (type == kCullingBasedOnRenderers && !m_States.empty())
        CollectCullingRenderers();
    UpdateManagerMembership();
}

void Animation::AddClip(AnimationClip* clip)
{
    m_Animations.push_back(PPtr<AnimationClip>(clip));
    // Made again, with the new clip, on the next need.
    DestroyStates();
    // With no states left the component drops out of the manager's list until BuildStatesIfNeeded
    // makes new ones. State pointers handed out before this call are dead, since the states were
    // deleted.
    UpdateManagerMembership();
}

void Animation::ClearQueue()
{
    // A queued clone that will never start goes with its entry.
    for (const QueuedEntry& entry : m_Queue)
        entry.state->SetFlag(AnimationState::kShouldDestroy, true);
    // The clones are only marked and stay in m_States; the next UpdateAnimation takes them out and
    // deletes them.
    m_Queue.clear();
}

void Animation::DestroyState(AnimationState* state)
{
    ZORVA_DELETE(state, kMemAnimation);
}

void Animation::DestroyStates()
{
    for (AnimationState* state : m_States)
        DestroyState(state);
    m_States.clear();
    m_Queue.clear();
    // m_ActiveStates still holds the deleted pointers, and a count of 0 keeps them from being
    // used. The rebind flag makes the next sample give new states their curve tables.
    m_ActiveStateCount = 0;
    m_DirtyFlags |= AnimationState::kRebindDirty;
}

bool Animation::OwnsState(const AnimationState* state) const
{
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

void Animation::ReportNotAttached(const AnimationState& state) const
{
    const std::string message =
        std::string("The animation state ") + state.GetName().c_str() +
        " could not be played because it is not attached to the animation component!\nYou have to provide an "
        "animation state that is attached to the same animation component.";
    ErrorStringObject(message.c_str(), GetInstanceID());
}

void Animation::BuildStatesIfNeeded()
{
    // States are made on first need, and an existing list is left as it is. A null or non-legacy
    // clip gets no state, so state indices need not match clip indices.
    if (!m_States.empty() || m_Animations.empty())
        return;
    DestroyStates();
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
        // The clip's own wrap mode wins; 0 means it has none and takes the component's. A clip
        // with 0 in a component with 2 gives a state with 2, while a clip with 1 keeps 1.
        state->Init(clip->GetName(), clip, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, false, now);
        m_States.push_back(state);
    }
    if (m_CullingType == kCullingBasedOnRenderers)
    {
        ClearCullingRenderers();
        CollectCullingRenderers();
    }
    // New states have no curve tables yet and stand in clip order, so they need both a rebind and
    // a sort before they can be sampled.
    m_DirtyFlags |= AnimationState::kRebindDirty | AnimationState::kResortDirty;
    UpdateManagerMembership();
}

AnimationState* Animation::GetState(const core::string& name)
{
    BuildStatesIfNeeded();
    // When several states share a name, the first in the current list order is returned. Queued
    // clones are in the list too, under a name with a suffix.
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
    // The index is a place in the current list, which sorting, queueing and removal change, so it
    // does not identify a state over time. An index out of range gives null.
    return index >= 0 && index < int32_t(m_States.size()) ? m_States[size_t(index)] : nullptr;
}

bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_States)
        if (state->IsEnabled())
            return true;
    return false;
}

bool Animation::Play(const core::string& name, int32_t mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        const std::string message = std::string("The animation state ") + name.c_str() +
                                    " could not be played because it couldn't be found!\nPlease attach an animation "
                                    "clip with the name '" +
                                    name.c_str() + "' or call this function only for existing animations.";
        ErrorStringObject(message.c_str(), GetInstanceID());
        return true;
    }
    // A queued play goes through a clone that waits for the others to end. Any other mode starts
    // the state itself at once, without a fade, and drops the queued entries it covers.
    if (mode == kPlayQueued)
        QueueState(*state, kCompleteOthers, mode, 0.0f);
    else
        PlayState(*state, mode, true, 0.0f);
    return true;
}

bool Animation::PlayDefaultAnimation(int32_t mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildStatesIfNeeded();
    // The match is by clip and not by name, so the default clip must also be in m_Animations to be
    // played.
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
        {
            if (mode == kPlayQueued)
                QueueState(*state, kCompleteOthers, mode, 0.0f);
            else
                PlayState(*state, mode, true, 0.0f);
            return true;
        }
    DebugStringToFile("Default clip could not be found in attached animations list.", __FILE__, __LINE__, kLogModeLog,
                      GetInstanceID());
    return false;
}

void Animation::PlayState(AnimationState& target, int32_t mode, bool removeQueued, float fade)
{
    PlayStateAt(target, mode, removeQueued, fade, GameTimeNow());
}

void Animation::PlayStateAt(AnimationState& target, int32_t mode, bool removeQueued, float fade, double now)
{
    // Only a state in m_States is advanced and sampled, so starting a foreign one would have no
    // effect here; it is reported instead.
    if (!OwnsState(&target))
    {
        ReportNotAttached(target);
        return;
    }
    const bool allLayers = (mode & kPlayAllLayers) != 0;
    for (AnimationState* state : m_States)
    {
        if (state == &target)
        {
            state->SetEnabled(true, now);
            // A fade of 0.001 or less is a cut: the target jumps to full weight, and a fade still
            // running on it is cancelled so that it can't pull the weight away again.
            if (fade <= 0.001f)
            {
                state->SetWeight(1.0f);
                state->CancelFade();
            }
            else
                state->Fade(1.0f, fade, false);
            state->SetFlag(AnimationState::kAutoFadeOutStarted, false);
            state->SetFadeOutLength(fade);
        }
        else if (allLayers || state->GetLayer() == target.GetLayer())
        {
            // A cut stops the others and clears their weight in this call. A longer fade lowers
            // them over the same length as the target rises, so the two cross.
            if (fade <= 0.001f)
            {
                state->Stop();
                state->SetWeight(0.0f);
            }
            else
                state->Fade(0.0f, fade, true);
        }
    }
    // ProcessQueue passes false: it is walking m_Queue itself, and the entries behind the one it
    // starts must stay to play in their turn.
    if (!removeQueued)
        return;
    for (size_t i = 0; i < m_Queue.size();)
    {
        AnimationState* queued = m_Queue[i].state;
        if (allLayers || queued->GetLayer() == target.GetLayer())
        {
            // The clone is still in m_States, so it is stopped and marked here and deleted by the
            // next UpdateAnimation. The index stays put after the erase, because the following
            // entry has moved into its place.
            queued->Stop();
            queued->SetFlag(AnimationState::kQueued, true);
            queued->SetFlag(AnimationState::kShouldDestroy, true);
            m_Queue.erase(m_Queue.begin() + i);
        }
        else
            ++i;
    }
}

AnimationState* Animation::QueueState(AnimationState& state, int32_t queueMode, int32_t mode, float fade)
{
    if (!OwnsState(&state))
    {
        ReportNotAttached(state);
        return nullptr;
    }
    // A clone is queued and not the state itself, so the same state can be queued while it plays:
    // the original keeps its own time and weight.
    auto* clone = ZORVA_NEW(AnimationState, kMemAnimation)();
    const core::string name = state.GetName() + " - Queued Clone";
    clone->Init(name, state.GetClip(), state.GetWrapMode(), true, GameTimeNow());
    clone->SetLayer(state.GetLayer());
    clone->SetBlendMode(state.GetBlendMode());
    // The clone uses the curve table of its source, so only a sort is flagged below and no rebind.
    clone->ShareCurves(state);
    clone->SetParentName(state.GetName());
    clone->SetFlag(AnimationState::kQueued, true);
    // The clone must be in the list before it is played, since PlayStateAt refuses a state it does
    // not find there.
    m_States.push_back(clone);
    m_DirtyFlags |= AnimationState::kResortDirty;
    if (queueMode == kPlayNow)
        PlayState(*clone, mode, true, fade);
    else
        m_Queue.push_back(QueuedEntry{mode, fade, clone});
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    ClearQueue();
}

void Animation::SyncLayer(int32_t layer)
{
    // Each layer is listed once, so it is synchronised once per update however often this is
    // called.
    if (std::find(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer) == m_SyncedLayers.end())
        m_SyncedLayers.push_back(layer);
}

void Animation::ProcessQueue(double time, bool& sample)
{
    // The time left is kept between entries and worked out again only when the scope changes: from
    // one layer to another, or between one layer and all of them.
    bool cached = false;
    bool cachedAll = false;
    int32_t cachedLayer = 0;
    double remaining = 0.0;
    for (size_t i = 0; i < m_Queue.size();)
    {
        const QueuedEntry entry = m_Queue[i];
        const bool allLayers = (entry.mode & kPlayAllLayers) != 0;
        const int32_t layer = entry.state->GetLayer();
        if (!cached || cachedAll != allLayers || (!allLayers && cachedLayer != layer))
        {
            // Starts at 0, so an entry with no enabled state in its scope starts at once.
            remaining = 0.0;
            for (const AnimationState* state : m_States)
            {
                if (!state->IsEnabled() || (!allLayers && state->GetLayer() != layer))
                    continue;
                const int32_t wrap = state->GetWrapMode();
                // Other wrap modes have no end to wait for. The infinite time holds the entry back
                // until such a state is stopped or its mode changes.
                if (wrap != AnimationState::kWrapDefault && wrap != AnimationState::kWrapOnce)
                {
                    remaining = std::numeric_limits<double>::infinity();
                    break;
                }
                remaining = std::max(remaining, double(state->GetClipStop()) - state->GetTime());
            }
            cached = true;
            cachedAll = allLayers;
            cachedLayer = layer;
        }
        // The entry starts early enough for its fade to end with the clip. With a stop at 2.0 and
        // a time of 1.75, 0.25 is left: a fade of 0.3 starts now, while a fade of 0 waits for the
        // end.
        if (remaining <= entry.fade)
        {
            m_Queue.erase(m_Queue.begin() + i);
            PlayStateAt(*entry.state, entry.mode, false, entry.fade, time);
            sample = true;
            // The state just started now counts among the enabled ones, so the time left is worked
            // out afresh. Otherwise the next entry would start in the same pass instead of waiting
            // for it.
            cached = false;
        }
        else
            ++i;
    }
}

void Animation::UpdateAnimation(double time)
{
    // The states and the sample plan sit on lines of their own, each read once a frame: ask for them all at
    // once, before the first is needed.
    for (const AnimationState* state : m_States)
        state->PrefetchFrameFields();
    __builtin_prefetch(m_SampleSteps.data());
    __builtin_prefetch(m_SampleTerms.data());
    __builtin_prefetch(m_SampleWeights.data());
    __builtin_prefetch(m_SampleWeightSets.data());
    __builtin_prefetch(m_AffectedTransforms.data());
    for (int32_t layer : m_SyncedLayers)
        AnimationState::SynchronizeLayer(m_States, layer);

    bool sample = false;
    dynamic_array<AnimationState*> stopped(kMemTempAlloc);
    // The index moves on only when nothing was erased, since an erase brings the next state to the
    // same place.
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // A state marked for destruction is left out of the stopped list: it is deleted a few
        // lines below, and the list is used after the loop.
        if (state->IsEnabled() && state->Update(time, this) && !state->HasFlag(AnimationState::kShouldDestroy))
            stopped.push_back(state);
        sample = sample || (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kSampleWeight);
        m_DirtyFlags |= state->TakeChangeBits();
        if (state->HasFlag(AnimationState::kShouldDestroy))
        {
            // Queue entries hold plain pointers, so those to this state go before it is deleted.
            for (size_t q = 0; q < m_Queue.size();)
                q = m_Queue[q].state == state ? (m_Queue.erase(m_Queue.begin() + q), q) : q + 1;
            m_States.erase(m_States.begin() + i);
            DestroyState(state);
            m_DirtyFlags |= AnimationState::kResortDirty;
            // The deleted state may be among m_ActiveStates, so that cache must not be compared or
            // reused.
            m_ActiveStateCount = 0;
        }
        else
            ++i;
    }

    // Runs after the states have advanced, so a clip that ended in this update no longer holds
    // back the entry behind it.
    ProcessQueue(time, sample);

    // The end pose of a state that stopped in this update.
    dynamic_array<float> rewound(kMemTempAlloc);
    for (AnimationState* state : stopped)
    {
        // Weight and wrapped time are borrowed for one sample and put back afterwards. The
        // borrowed weight just passes the test in Samples: alone it is normalised to 1 and shows
        // the whole end pose, while beside a state of weight 1 on its layer it is barely seen.
        state->SetSavedWeight(state->GetWeight());
        rewound.push_back(state->GetWrappedTime());
        state->SetWeight(kEndPoseWeight);
        state->SetWrappedTime(state->GetStoppedWrappedTime());
        state->SetFlag(AnimationState::kEnabled, true);
        sample = true;
    }
    if (sample)
        Sample();
    // rewound runs parallel to stopped, so index i names the same state in both. Without this step
    // the stopped states would be enabled again.
    for (size_t i = 0; i < stopped.size(); ++i)
    {
        stopped[i]->SetWeight(stopped[i]->GetSavedWeight());
        stopped[i]->SetWrappedTime(rewound[i]);
        stopped[i]->SetFlag(AnimationState::kEnabled, false);
    }
}

void Animation::ClearBindings()
{
    ReleaseBoundTargets();
    // The sample order, masks and plan all index or mirror the bound curves, so they are emptied
    // together with them.
    m_SampleOrder.clear();
    m_SampleSteps.clear();
    m_SampleTerms.clear();
    m_BoundCurves.clear();
    m_CurveMasks.clear();
    m_AffectedTransforms.clear();
    m_CurveIDs.clear();
    m_ActiveStateCount = 0;
    m_DirtyFlags |= AnimationState::kRebindDirty;
}

void Animation::RebindIfNeeded()
{
    // Must come before the flag is tested: it drops the pointers to a destroyed target and sets
    // the rebind flag, so that the binding below runs in the same call.
    if (m_BoundTargetLost)
        ClearBindings();
    // The root is found by a component scan: only when a rebind is due.
    Transform* root = (m_DirtyFlags & AnimationState::kRebindDirty) != 0 && m_GameObject != nullptr
                          ? m_GameObject->GetTransformPtr()
                          : nullptr;
    GenericAnimationBindingCache* cache = root != nullptr ? GetGenericAnimationBindingCache() : nullptr;
    if (root != nullptr && cache != nullptr)
    {
        // Binding takes two passes over the clips. The first gathers the distinct curve IDs of all
        // states and binds them to targets; the second gives each state a table with one slot per
        // bound curve, so that one index means the same property in every state.
        m_CurveIDs.clear();
        ReserveCurveIDs(m_CurveIDs);
        // Transform curves carry a path but no attribute, so their IDs are made with these fixed
        // names.
        static const core::string kRotation("m_LocalRotation");
        static const core::string kEuler("m_LocalEuler");
        static const core::string kPosition("m_LocalPosition");
        static const core::string kScale("m_LocalScale");
        const RuntimeType* transformType = TypeOf<Transform>();
        // Each clip's curves in one order, so that a state's table can be filled by walking it again.
        auto visit = [&](const AnimationClip& clip, auto&& each)
        {
            for (const QuaternionCurve& curve : clip.GetRotationCurves())
                each(MakeCurveID(curve.path, transformType, kRotation), &curve.curve, true);
            for (const Vector3Curve& curve : clip.GetEulerCurves())
                each(MakeCurveID(curve.path, transformType, kEuler), &curve.curve, true);
            for (const Vector3Curve& curve : clip.GetPositionCurves())
                each(MakeCurveID(curve.path, transformType, kPosition), &curve.curve, true);
            for (const Vector3Curve& curve : clip.GetScaleCurves())
                each(MakeCurveID(curve.path, transformType, kScale), &curve.curve, true);
            for (const FloatCurve& curve : clip.GetFloatCurves())
                each(MakeCurveID(curve.path, curve.classID, curve.attribute, curve.script.GetInstanceID()),
                     &curve.curve, false);
            for (const PPtrCurve& curve : clip.GetPPtrCurves())
            {
                CurveID id = MakeCurveID(curve.path, curve.classID, curve.attribute, curve.script.GetInstanceID());
                id.reference = true;
                each(id, &curve.curve, false);
            }
        };
        for (AnimationState* state : m_States)
            if (state->GetClip() != nullptr)
                visit(*state->GetClip(), [&](const CurveID& id, const void*, bool) { AddCurveID(m_CurveIDs, id); });
        BindCurves(*cache, m_CurveIDs, *root, m_BoundCurves, m_AffectedTransforms);
        RemoveUnboundCurves(m_CurveIDs, m_BoundCurves);
        for (AnimationState* state : m_States)
        {
            dynamic_array<const void*> table(kMemAnimation);
            // Null stays in the slots of curves that the state's clip does not have, and these are
            // the bits left out of the curve masks.
            table.resize_initialized(m_BoundCurves.size(), nullptr);
            if (state->GetClip() != nullptr)
                visit(*state->GetClip(),
                      [&](const CurveID& id, const void* curve, bool isTransform)
                      {
                          // IDs without a target were removed from the map after binding, so a
                          // miss here means the curve drives nothing.
                          const auto found = m_CurveIDs.find(id);
                          if (found == m_CurveIDs.end())
                              return;
                          const LegacyBoundCurve& bound = m_BoundCurves[size_t(found->second)];
                          // A state limited to certain transforms leaves null in the slots of the
                          // others and so takes no share of the blend there. Only transform curves
                          // are filtered; their targets are transforms, which makes the cast
                          // valid.
                          if (isTransform && state->HasMixingTransforms() &&
                              !state->IsMixingTransform(*static_cast<Transform*>(bound.targetObject), *root))
                              return;
                          // The table points into the clip's own curve arrays. A clip whose curves
                          // change must therefore mark its states, so that the tables are made
                          // again before the next sample.
                          table[size_t(found->second)] = curve;
                      });
            state->SetOwnedCurves(std::move(table));
        }
        m_CurveMasks.resize_initialized(m_BoundCurves.size(), 0);
        WatchBoundTargets();
        OrderSampleByTarget();
        // Cleared only once everything is bound. Without a root transform or a binding cache the
        // flag stays set, and the next sample tries again.
        m_DirtyFlags &= ~AnimationState::kRebindDirty;
        m_ActiveStateCount = 0;
    }
    if ((m_DirtyFlags & AnimationState::kResortDirty) != 0)
    {
        // Higher layers come first, which puts the states of one layer side by side as
        // ComputeBlendWeights expects. Within a layer names run downwards: Run on 0, Aim on 1 and
        // Walk on 0 become Aim, Walk, Run.
        std::stable_sort(m_States.begin(), m_States.end(),
                         [](const AnimationState* a, const AnimationState* b)
                         {
                             if (a->GetLayer() != b->GetLayer())
                                 return a->GetLayer() > b->GetLayer();
                             return NameView(*a) > NameView(*b);
                         });
        m_DirtyFlags &= ~AnimationState::kResortDirty;
        m_ActiveStateCount = 0;
    }
}

// A result of 0 tells the callers to use the plain setters. That is the case when physics is not
// animated and also when there is no change dispatch.
uint64_t Animation::PhysicsChangeMask() const
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    return m_AnimatePhysics && dispatch != nullptr
               ? dispatch->GetChangeKindMask(TransformChangeDispatch::KindBit(TransformChangeDispatch::kAnimation))
               : 0;
}

void Animation::WriteTransform(Transform& transform, uint32_t kind, const Vector3f& vector, const Quaternionf& rotation)
{
    const uint64_t physicsMask = PhysicsChangeMask();
    // Only the value that fits the kind is used, the other is ignored. Both rotation kinds take
    // the default branch, since Euler curves have become quaternions by then.
    switch (kind)
    {
    case kBindTransformPosition:
        physicsMask != 0 ? transform.SetLocalPositionWithExtraKinds(vector, physicsMask)
                         : transform.SetLocalPosition(vector);
        break;
    case kBindTransformScale:
        physicsMask != 0 ? transform.SetLocalScaleWithExtraKinds(vector, physicsMask) : transform.SetLocalScale(vector);
        break;
    default:
        physicsMask != 0 ? transform.SetLocalRotationWithExtraKinds(rotation, physicsMask)
                         : transform.SetLocalRotation(rotation);
        break;
    }
}

void Animation::BlendCurve(size_t curve, AnimationState* const* states, size_t count, const float* weights,
                           Object*& lastTarget)
{
    // A copy: writing the active state can deactivate this component, which drops the bindings.
    const LegacyBoundCurve bound = m_BoundCurves[curve];
    const uint32_t kind = bound.bindType;
    if (kind == kBindTransformPosition || kind == kBindTransformScale)
    {
        WriteTransform(*static_cast<Transform*>(bound.targetObject), kind,
                       BlendVectors(count, StateTerms{curve, states, weights}), Quaternionf());
        return;
    }
    if (kind == kBindTransformRotation || kind == kBindTransformEuler)
    {
        WriteTransform(*static_cast<Transform*>(bound.targetObject), kind, Vector3f(0, 0, 0),
                       BlendRotations(kind, count, StateTerms{curve, states, weights}));
        return;
    }
    if (kind == kBindMaterialReference || kind == kBindSpriteReference)
    {
        // References are not blended: the strongest state's key in force at its time is the object.
        const dynamic_array<PPtrKeyframe>* strongest = nullptr;
        // The comparison is strict, so of two equally strong states the earlier one in the list
        // wins, and a state at or below the sampling threshold can't win.
        float best = kSampleWeight, time = 0.0f;
        for (size_t k = 0; k < count; ++k)
            if (const void* c = states[k]->GetCurves()[curve]; c != nullptr && weights[k] > best)
            {
                best = weights[k];
                strongest = static_cast<const dynamic_array<PPtrKeyframe>*>(c);
                time = states[k]->GetWrappedTime();
            }
        if (strongest != nullptr && !strongest->empty())
        {
            // Starting from the first key covers a time before it. With keys in time order at 0,
            // 0.5 and 1, a time of 0.7 stops at the key of 0.5: a reference holds until the next
            // key is reached.
            const PPtrKeyframe* key = &(*strongest)[0];
            for (const PPtrKeyframe& candidate : *strongest)
                if (candidate.time <= time)
                    key = &candidate;
            SetBoundCurveReference(bound, key->value.GetInstanceID());
        }
        return;
    }
    float value = 0.0f;
    if (kind == kBindScriptEnum)
    {
        // Enumerations take the strongest state's value, unblended.
        float best = kSampleWeight;
        for (size_t k = 0; k < count; ++k)
            if (const void* c = states[k]->GetCurves()[curve])
                if (weights[k] > best)
                {
                    best = weights[k];
                    value = static_cast<const AnimationCurve*>(c)->Evaluate(states[k]->GetWrappedTime());
                }
    }
    else
        for (size_t k = 0; k < count; ++k)
            if (const void* c = states[k]->GetCurves()[curve])
                value += static_cast<const AnimationCurve*>(c)->Evaluate(states[k]->GetWrappedTime()) * weights[k];
    // A target is told once per run of curves and not after each write. For curves on A, A and B,
    // A is told just before B is first written; B is told by Sample after its loop.
    if (IsFieldKind(kind) && lastTarget != nullptr && lastTarget != bound.targetObject)
        lastTarget->AwakeFromLoad(kAnimationAwakeFromLoad);
    SetBoundCurveValue(bound, value);
    lastTarget = IsFieldKind(kind) ? bound.targetObject : lastTarget;
}

void Animation::CollectActiveStates(bool& slowPath)
{
    AnimationState* active[kMaxActiveStates];
    int32_t count = 0;
    slowPath = false;
    for (AnimationState* state : m_States)
    {
        if (!Samples(*state, AnimationState::kBlend))
            continue;
        // One state too many switches the whole sample to the path without masks. The cached
        // states, masks and plan are left as they were.
        if (count == kMaxActiveStates)
        {
            slowPath = true;
            return;
        }
        active[count++] = state;
    }
    // The same states in the same order allow the masks and plan to be reused. An empty set is not
    // treated as unchanged, because 0 also marks a reset cache: returning here would leave old
    // steps in the plan, and SampleByPlan would still run them.
    if (count == m_ActiveStateCount && count != 0 && std::equal(active, active + count, m_ActiveStates))
        return;
    std::copy(active, active + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        uint32_t mask = 0;
        // Bit k stands for the k-th active state: with a curve in states 0 and 2 the mask is 5.
        // The mask has 32 bits, so kMaxActiveStates must not exceed 32.
        for (int32_t k = 0; k < count; ++k)
            if (active[k]->GetCurves() != nullptr && active[k]->GetCurves()[c] != nullptr)
                mask |= 1u << k;
        m_CurveMasks[c] = mask;
    }
    MakeSamplePlan();
}

void Animation::MakeSamplePlan()
{
    m_SampleSteps.clear();
    m_SampleTerms.clear();
    m_SampleWeightSets.clear();
    m_SampleWeights.clear();
    // The order is left empty when a curve of another kind is bound. The plan then stays empty
    // too, and Sample goes through BlendCurve.
    if (m_SampleOrder.size() != m_BoundCurves.size())
        return;
    const Object* writing = nullptr;
    for (const uint32_t c : m_SampleOrder)
    {
        const uint32_t mask = m_CurveMasks[c];
        const LegacyBoundCurve& bound = m_BoundCurves[c];
        if (mask == 0 || bound.bindType == kUnbound)
            continue;
        // Curves driven by the same states have the same weights, so each distinct mask gets one
        // weight set however many curves share it.
        const SampleWeightSet* set = std::find_if(m_SampleWeightSets.begin(), m_SampleWeightSets.end(),
                                                  [mask](const SampleWeightSet& s) { return s.mask == mask; });
        if (set == m_SampleWeightSets.end())
        {
            // The set keeps an offset and not a pointer, because the weight array may move as it
            // grows. Mask 5 takes slots 0 and 1, and a following mask 1 starts at slot 2.
            m_SampleWeightSets.push_back(SampleWeightSet{mask, uint32_t(m_SampleWeights.size())});
            m_SampleWeights.resize_initialized(m_SampleWeights.size() + size_t(std::popcount(mask)), 0.0f);
            set = &m_SampleWeightSets.back();
        }
        SampleStep step{nullptr, bound.bindType, set->first, 0};
        // Set only on the first step of a run with one target, which tells SampleByPlan to begin a
        // new writer. The very first step has it as well.
        if (bound.targetObject != writing)
        {
            writing = bound.targetObject;
            step.newTarget = static_cast<Transform*>(bound.targetObject);
        }
        // The terms follow the order of the bits, as do the weights packed by SampleByPlan, so the
        // k-th term of a step belongs to the k-th weight of its set.
        for (int32_t k = 0; k < m_ActiveStateCount; ++k)
            if ((mask & (1u << k)) != 0)
            {
                m_SampleTerms.push_back(SampleTerm{m_ActiveStates[k]->GetCurves()[c], uint32_t(k)});
                ++step.terms;
            }
        m_SampleSteps.push_back(step);
    }
}

void Animation::SampleByPlan(const bool* opens)
{
    // Each mask's weights as its states' weights stand now.
    for (const SampleWeightSet& set : m_SampleWeightSets)
    {
        AnimationState* states[kMaxActiveStates];
        bool stateOpens[kMaxActiveStates];
        size_t count = 0;
        for (int32_t k = 0; k < m_ActiveStateCount; ++k)
            if ((set.mask & (1u << k)) != 0)
            {
                states[count] = m_ActiveStates[k];
                stateOpens[count++] = opens[k];
            }
        stateOpens[0] = true;
        ComputeBlendWeights(states, stateOpens, count, m_SampleWeights.data() + set.first);
    }
    float times[kMaxActiveStates];
    // Read once per state, since many terms share the same time.
    for (int32_t k = 0; k < m_ActiveStateCount; ++k)
        times[k] = m_ActiveStates[k]->GetWrappedTime();
    const uint64_t physicsMask = PhysicsChangeMask();
    std::optional<TransformBlockWriter> writer;
    const SampleTerm* terms = m_SampleTerms.data();
    for (const SampleStep& step : m_SampleSteps)
    {
        // One writer serves all consecutive steps of a transform. The first step names a target,
        // so the writer exists before anything is written through it.
        if (step.newTarget != nullptr)
        {
            writer.reset();
            writer.emplace(*step.newTarget, physicsMask);
        }
        const float* weights = m_SampleWeights.data() + step.weights;
        const auto term = [terms, weights, &times](size_t k) {
            return BlendTerm{terms[k].curve, times[terms[k].state], weights[k]};
        };
        if (step.kind == kBindTransformPosition)
            writer->Position(BlendVectors(step.terms, term));
        else if (step.kind == kBindTransformScale)
            writer->Scale(BlendVectors(step.terms, term));
        else
            writer->Rotation(BlendRotations(step.kind, step.terms, term));
        // Steps store only how many terms they have, so the pointer must pass over them here for
        // the next step to find its own.
        terms += step.terms;
    }
}

void Animation::Sample()
{
    // A clip changed by an event handler marks its states after their bits were collected.
    for (AnimationState* state : m_States)
        m_DirtyFlags |= state->TakeChangeBits();
    // Comes before the cached pointers are used: this is where lost targets, changed clips and a
    // new order of states take effect.
    RebindIfNeeded();
    if (m_BoundCurves.empty())
        return;
    bool slowPath = false;
    CollectActiveStates(slowPath);

    // A state opens a layer group when the state before it in the list is on another layer.
    auto opensGroup = [this](const AnimationState* state)
    {
        const auto at = std::find(m_States.begin(), m_States.end(), state);
        return at == m_States.begin() || (*(at - 1))->GetLayer() != state->GetLayer();
    };
    Object* lastTarget = nullptr;
    if (!slowPath)
    {
        bool opens[kMaxActiveStates];
        for (int32_t k = 0; k < m_ActiveStateCount; ++k)
            opens[k] = opensGroup(m_ActiveStates[k]);
        // The sizes match only when OrderSampleByTarget accepted the whole binding, that is, when
        // it holds nothing but transform curves and unbound ones.
        if (m_SampleOrder.size() == m_BoundCurves.size())
            SampleByPlan(opens);
        else
        {
            AnimationState* states[kMaxActiveStates];
            bool stateOpens[kMaxActiveStates];
            float weights[kMaxActiveStates];
            size_t count = 0;
            uint32_t previousMask = 0;
            // The size is read on each pass because a write can deactivate the component and empty
            // the bindings, which then ends the loop.
            for (size_t c = 0; c < m_BoundCurves.size(); ++c)
            {
                const uint32_t mask = m_CurveMasks[c];
                if (mask == 0 || m_BoundCurves[c].bindType == kUnbound)
                    continue;
                // Neighbouring curves often have the same states, and then the weights of the
                // previous one still hold. Zero masks are skipped above, so the first curve to get
                // here works out its own.
                if (mask != previousMask)
                {
                    count = 0;
                    for (int32_t k = 0; k < m_ActiveStateCount; ++k)
                        if ((mask & (1u << k)) != 0)
                        {
                            states[count] = m_ActiveStates[k];
                            stateOpens[count++] = opens[k];
                        }
                    stateOpens[0] = true;
                    ComputeBlendWeights(states, stateOpens, count, weights);
                    previousMask = mask;
                }
                BlendCurve(c, states, count, weights, lastTarget);
            }
        }
    }
    else
    {
        // With more states than a mask can hold, the states and weights are gathered anew for each
        // curve. This costs more but has no limit on their number.
        dynamic_array<AnimationState*> states(kMemTempAlloc);
        dynamic_array<float> weights(kMemTempAlloc);
        dynamic_array<uint8_t> opens(kMemTempAlloc);
        for (size_t c = 0; c < m_BoundCurves.size(); ++c)
        {
            if (m_BoundCurves[c].bindType == kUnbound)
                continue;
            states.clear();
            opens.clear();
            for (AnimationState* state : m_States)
                if (Samples(*state, AnimationState::kBlend) && state->GetCurves() != nullptr &&
                    state->GetCurves()[c] != nullptr)
                {
                    states.push_back(state);
                    // Tested after the push, so a size of 1 means the first state of this curve,
                    // which opens a group in any case.
                    opens.push_back(states.size() == 1 || opensGroup(state) ? 1 : 0);
                }
            if (states.empty())
                continue;
            weights.resize_uninitialized(states.size());
            dynamic_array<bool> flags(kMemTempAlloc);
            for (uint8_t open : opens)
                flags.push_back(open != 0);
            ComputeBlendWeights(states.data(), flags.data(), states.size(), weights.data());
            BlendCurve(c, states.data(), states.size(), weights.data(), lastTarget);
        }
    }
    // BlendCurve tells a target only when the next one is written, so the last target is still
    // owed its call.
    if (lastTarget != nullptr)
        lastTarget->AwakeFromLoad(kAnimationAwakeFromLoad);

    // Must follow the blended writes, because it reads the local values from the transforms and
    // adds to them.
    ApplyAdditive();

    // The affected transforms mostly share a block: queueing one again changes nothing.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        // A block's fence is completed once, before it is queued: nothing sets it again in between.
        const TransformHierarchy* queued = nullptr;
        for (Transform* transform : m_AffectedTransforms)
            if (transform->HasHierarchy())
                if (TransformHierarchy* h = transform->GetTransformAccessNoFence().hierarchy; h != queued)
                {
                    CompleteFenceAndClear(*h);
                    dispatch->QueueHierarchy(*h);
                    queued = h;
                }
    }
}

void Animation::ApplyAdditive()
{
    bool any = false;
    for (const AnimationState* state : m_States)
        any = any || Samples(*state, AnimationState::kAdditive);
    if (!any)
        return;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        const LegacyBoundCurve& bound = m_BoundCurves[c];
        const uint32_t kind = bound.bindType;
        // Relies on the four transform kinds standing together in the enumeration. A kind inserted
        // between the two bounds would be cast to a transform here.
        if (kind < kBindTransformPosition || kind > kBindTransformEuler)
            continue;
        Transform& transform = *static_cast<Transform*>(bound.targetObject);
        const bool rotation = kind == kBindTransformRotation || kind == kBindTransformEuler;
        Vector3f vector = kind == kBindTransformPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
        Quaternionf current = transform.GetLocalRotation();
        bool wrote = false;
        for (AnimationState* state : m_States)
        {
            if (!Samples(*state, AnimationState::kAdditive) || state->GetCurves() == nullptr)
                continue;
            const void* curve = state->GetCurves()[c];
            if (curve == nullptr)
                continue;
            // Additive weights are not shared out between layers or normalised; each state adds
            // its own part, from 0 up to the full offset.
            const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
            const float t = state->GetWrappedTime();
            wrote = true;
            if (!rotation)
            {
                const AnimationCurveVec3& keys = *static_cast<const AnimationCurveVec3*>(curve);
                const Vector3f first = keys.GetKeyCount() > 0 ? keys.GetKey(0).value : Vector3f(0, 0, 0);
                // Only the distance from the first key is added, so a clip at its first key
                // changes nothing. From 1 at the first key to 1.5 now, a weight of 0.5 adds 0.25.
                vector = vector + (keys.Evaluate(t) - first) * w;
                continue;
            }
            Quaternionf d =
                Conjugate(NormalizedOrIdentity(FirstKeyRotation(kind, curve))) * SampleRotation(kind, curve, t);
            // The difference is turned to the side of the identity, so that the partial rotation
            // below takes the short way round.
            if (d.w < 0.0f)
                d = -d;
            // Blends from the identity to the difference: weight 0 gives (0, 0, 0, 1) and weight 1
            // the difference itself. The values between are shorter than 1 and are normalised
            // before use; half of a 90 degree turn comes out as 45 degrees.
            const Quaternionf blended(d.x * w, d.y * w, d.z * w, 1.0f + (d.w - 1.0f) * w);
            current = current * NormalizedOrIdentity(blended);
        }
        // A transform property that no additive state drives is not written, so no needless change
        // is raised for it.
        if (wrote)
            WriteTransform(transform, kind, vector, NormalizedOrIdentity(current));
    }
}

void Animation::AddToManager()
{
    UpdateManagerMembership();
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

void Animation::UpdateManagerMembership()
{
    AnimationManager* manager = GetAnimationManagerPtr();
    // All the conditions for being updated stand here, so whoever changes one of them calls this
    // function. Visibility counts only when culling is based on renderers.
    const bool listed = manager != nullptr && IsActiveAndEnabled() && m_GameObject != nullptr &&
                        m_GameObject->IsActive() && (m_CullingType != kCullingBasedOnRenderers || m_Visible) &&
                        !m_States.empty();
    if (!listed)
    {
        m_ManagerNode.RemoveFromList();
        return;
    }
    // Already in its list (or waiting in the walk over it): it keeps its place.
    if (!m_ManagerNode.IsInList() || m_ListedPhysics != m_AnimatePhysics)
    {
        // The flag used for the listing is remembered. Repeated calls then leave the component in
        // its place, while a change of the physics setting leads to a new Add.
        manager->Add(*this, m_AnimatePhysics);
        m_ListedPhysics = m_AnimatePhysics;
    }
}

void Animation::CollectCullingRenderers()
{
    if (m_GameObject == nullptr)
        return;
    // Walks the object and all its descendants with a stack of its own instead of recursion. The
    // callers clear the old list first, otherwise a renderer would be listed and registered twice.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    if (Transform* root = m_GameObject->GetTransformPtr())
        pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>())
        {
            m_CullingRenderers.push_back(renderer);
            Object::AddEvent(renderer, &Animation::OnRendererEvent, this);
        }
        for (Transform* child : transform->GetChildrenInternal())
            pending.push_back(child);
    }
    RecomputeVisibility();
}

void Animation::ClearCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        Object::RemoveEvent(renderer, &Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
    // With no renderers known the component counts as invisible. The manager's list is not touched
    // here; that is left to the caller.
    m_Visible = false;
}

void Animation::RecomputeVisibility()
{
    const bool was = m_Visible;
    const bool wasListed = m_ManagerNode.IsInList();
    m_Visible = false;
    for (const Renderer* renderer : m_CullingRenderers)
        m_Visible = m_Visible || (renderer->IsInScene() && renderer->IsVisible());
    // With visibility unchanged, neither the listing nor the pose needs any work.
    if (was == m_Visible)
        return;
    UpdateManagerMembership();
    // Back in a list: it catches up to the game time at once.
    if (!wasListed && m_ManagerNode.IsInList())
        UpdateAnimation(GameTimeNow());
}

void Animation::OrderSampleByTarget()
{
    m_SampleOrder.clear();
    // Returning with an empty order is the signal for the other path, since Sample compares its
    // size with the number of bound curves.
    for (const LegacyBoundCurve& bound : m_BoundCurves)
        if (bound.bindType != kUnbound && bound.bindType != kBindTransformPosition &&
            bound.bindType != kBindTransformRotation && bound.bindType != kBindTransformEuler &&
            bound.bindType != kBindTransformScale)
            return; // another kind may deactivate the player mid-sample: the binding's order holds
    // Targets in the order of their first curve, each target's curves in binding order.
    dynamic_array<Object*> targets(kMemTempAlloc);
    // For curves on A, B and A the order becomes 0, 2, 1, so each transform is visited once.
    // Unbound curves are kept in it to make the sizes match, and MakeSamplePlan skips them.
    for (const LegacyBoundCurve& bound : m_BoundCurves)
        if (std::find(targets.begin(), targets.end(), bound.targetObject) == targets.end())
            targets.push_back(bound.targetObject);
    for (Object* target : targets)
        for (size_t c = 0; c < m_BoundCurves.size(); ++c)
            if (m_BoundCurves[c].targetObject == target)
                m_SampleOrder.push_back(uint32_t(c));
}

void Animation::WatchBoundTargets()
{
    for (const LegacyBoundCurve& bound : m_BoundCurves)
    {
        Object* target = bound.bindType != kUnbound ? bound.targetObject : nullptr;
        // Position and rotation curves often share a transform; the event test registers each
        // target only once.
        if (target == nullptr || Object::HasEvent(target, &Animation::OnBoundTargetEvent, this))
            continue;
        Object::AddEvent(target, &Animation::OnBoundTargetEvent, this);
        m_WatchedTargets.push_back(target);
    }
}

void Animation::ReleaseBoundTargets()
{
    // Null entries are targets that were destroyed, whose registration the event handler has
    // already removed.
    for (Object* target : m_WatchedTargets)
        if (target != nullptr)
            Object::RemoveEvent(target, &Animation::OnBoundTargetEvent, this);
    m_WatchedTargets.clear();
    m_BoundTargetLost = false;
}

void Animation::OnBoundTargetEvent(void* userData, Object* sender, int eventKind)
{
    if (eventKind != kObjectWillDestroyEvent)
        return;
    Animation& animation = *static_cast<Animation*>(userData);
    // The loss is only noted here. The bound curves still hold the dead pointer until
    // RebindIfNeeded clears them, which happens before the next sample uses any.
    animation.m_BoundTargetLost = true;
    for (Object*& target : animation.m_WatchedTargets)
        if (target == sender)
            target = nullptr;
    Object::RemoveEvent(sender, &Animation::OnBoundTargetEvent, userData);
}

void Animation::OnRendererEvent(void* userData, Object* sender, int eventKind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    if (eventKind == kObjectWillDestroyEvent)
    {
        dynamic_array<Renderer*>& renderers = animation.m_CullingRenderers;
        for (size_t i = 0; i < renderers.size(); ++i)
            if (renderers[i] == sender)
            {
                // The order of the renderers does not matter, so the last one fills the gap. The
                // entry has to go before visibility is worked out below, which would otherwise
                // query a dying renderer.
                renderers[i] = renderers.back();
                renderers.pop_back();
                break;
            }
        Object::RemoveEvent(sender, &Animation::OnRendererEvent, userData);
    }
    else if (eventKind == 0)
    {
        // Became visible.
        if (!animation.m_Visible)
        {
            // One visible renderer is enough, so no other needs to be asked. A component that
            // returns to the list is updated at once and does not show the pose it had when it was
            // culled.
            const bool wasListed = animation.m_ManagerNode.IsInList();
            animation.m_Visible = true;
            animation.UpdateManagerMembership();
            if (!wasListed && animation.m_ManagerNode.IsInList())
                animation.UpdateAnimation(GameTimeNow());
        }
        return;
    }
    // After a renderer is lost or hidden, another may still be visible, so the whole list is
    // checked.
    animation.RecomputeVisibility();
}
