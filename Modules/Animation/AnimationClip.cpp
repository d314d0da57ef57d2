/*
 * Holds an animation clip's editable curves and events beside a compact muscle block, and moves
 * both through one transfer routine. Speed, length and looping queries read the block and fall
 * back to zero or false while there is none; EnsureMuscleClip builds it on demand. Loading and
 * clearing reset the cached time range, then tell the clip's users through motion notifications
 * and a single process-wide callback. Event firing first collects the events a frame passed over,
 * then sends them one by one.
 */
#include "Modules/Animation/AnimationClip.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/KestraneClipBuilder.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/clip/ClipMuscle.h"
#include "Modules/Animation/kestrane/human/MuscleCurves.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
void RegisterNameConversions()
{
    // Transfer uses the name m_Compressed, so this pair lets data stored under the other name fill
    // the same field.
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

// Marks an empty range as first = +infinity and second = -infinity, so the first real keys replace
// both ends when widened.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The meta flag that the clip's stored switches carry in type trees.
constexpr TransferMetaFlags kMetaStoredFlag = 0x10;

// Grows the range to cover the keys and never shrinks it: {0, 1} widened by {-0.5, 0.5} gives
// {-0.5, 1}. An empty key range of {+infinity, -infinity} changes nothing.
void Widen(std::pair<float, float>& range, std::pair<float, float> keys)
{
    range.first = std::min(range.first, keys.first);
    range.second = std::max(range.second, keys.second);
}

// One callback serves all clips and may be null, so calls go through CallClipChanged, which tests
// it.
AnimationClipChangedCallback s_ClipChanged = nullptr;

// The muscle curve index of an attribute text; -1 for none.
int32_t MuscleCurveIndexOf(const core::string& attribute)
{
    return kestrane::FindMuscleCurveIndex(Crc32Compute(attribute.c_str(), attribute.size()));
}

// Matches the exact type pointer: a curve of a class derived from Animator does not count, nor
// does one without a class.
bool IsAnimatorCurve(const FloatCurve& curve)
{
    return curve.classID != nullptr && curve.classID == TypeOf<Animator>();
}
} // namespace

void SetClipChangedCallback(AnimationClipChangedCallback callback)
{
    s_ClipChanged = callback;
}

// The list is circular with head as its sentinel, so linking before head appends at the tail and
// needs no special case for an empty list.
void AnimationClipUserList::Add(AnimationClipUser& user)
{
    // Unlinking first keeps a user in one list at a time. It works for a user held by another
    // clip's list as well, since Remove touches only the neighbours. Adding a user again moves it
    // to the tail.
    Remove(user);
    user.previous = head.previous;
    user.next = &head;
    // head.previous is still the old tail here, so this must come before head.previous is
    // overwritten. In an empty list the old tail is head itself, which sets head.next.
    head.previous->next = &user;
    head.previous = &user;
}

// Does nothing for an unlinked user, so it can be called twice. Both links end up null, the same
// state Clear leaves behind.
void AnimationClipUserList::Remove(AnimationClipUser& user)
{
    if (!user.IsLinked())
        return;
    user.previous->next = user.next;
    user.next->previous = user.previous;
    user.previous = user.next = nullptr;
}

// Unlinks every user but does not delete any; the list does not own its nodes.
void AnimationClipUserList::Clear()
{
    AnimationClipUser* node = head.next;
    while (node != &head)
    {
        // Read before the links are nulled, or the walk would lose its way to the rest of the
        // list.
        AnimationClipUser* next = node->next;
        node->previous = node->next = nullptr;
        node = next;
    }
    // An empty list is a head that points to itself, not to null; Add dereferences head.previous
    // and relies on this.
    head.previous = head.next = &head;
}

template <class TransferFunction>
void SerializeTraits<GenericBinding>::Transfer(GenericBinding& data, TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(data.path, "path");
    transfer.Transfer(data.attribute, "attribute");
    // The field is a bare instance ID. Wrapping it in a PPtr makes the transfer handle it as an
    // object reference, and taking the ID back afterwards keeps whatever the transfer read or
    // remapped.
    PPtr<Object> script;
    script.SetInstanceID(data.script);
    transfer.Transfer(script, "script");
    data.script = script.GetInstanceID();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        if (transfer.IsVersionAtMost(1))
        {
            // The class by its persistent ID, checked against the registry: one it does not know is none.
            int32_t id = -1;
            transfer.TransferWithTypeString(id, "classID", "Type*");
            const RuntimeType* type = id != -1 ? FindTypeByPersistentID(id) : nullptr;
            data.typeID = type != nullptr && type->GetPersistentTypeID() == id ? id : -1;
        }
        else
            transfer.Transfer(data.typeID, "typeID");
    else
        transfer.Transfer(data.typeID, "typeID");
    transfer.Transfer(data.customType, "customType");
    transfer.Transfer(data.isPPtrCurve, "isPPtrCurve");
    transfer.Align();
}

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AnimationClip, 74, kTypeNoFlags, &RegisterNameConversions, nullptr, nullptr)

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Motion(label, mode), m_ClipAllocator(4096, label), m_RotationCurves(kMemAnimation),
      m_EulerCurves(kMemAnimation), m_PositionCurves(kMemAnimation), m_ScaleCurves(kMemAnimation),
      m_FloatCurves(kMemAnimation), m_PPtrCurves(kMemAnimation), m_Events(kMemAnimation)
{
}

AnimationClip::~AnimationClip()
{
    ClearClipData();
}

// Passes the user list along with the clip. A null clip means that this one is going away, as in
// PrepareDestroy; loading and clearing pass the clip itself.
void AnimationClip::CallClipChanged(AnimationClip* clip)
{
    if (s_ClipChanged != nullptr)
        s_ClipChanged(clip, m_ClipUsers);
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NotifyUsers(kDidModifyMotion);
    // The loaded curves may span other times, so the range goes back to empty and the next
    // GetRange works it out anew.
    m_CachedRange = {kInfinity, -kInfinity};
    CallClipChanged(this);
}

void AnimationClip::PrepareDestroy()
{
    // Must run before the list is cleared, since the callback receives the users still linked.
    // Clearing then leaves no user pointing at a head that is about to disappear.
    CallClipChanged(nullptr);
    m_ClipUsers.Clear();
    NotifyUsers(kDidDeleteMotion);
    Super::PrepareDestroy();
}

void AnimationClip::SetName(const char* name)
{
    // A copy, because the name is replaced on the next line. Setting the same name again therefore
    // notifies nobody.
    const core::string old = GetName();
    Super::SetName(name);
    if (old != GetName())
        NotifyUsers(kDidModifyMotion);
}

// The block's stop time less its start time: 0.5 to 2 gives 1.5. Curves and events are not
// consulted, so a clip without a block has length 0 even if GetRange reports more.
float AnimationClip::GetLength()
{
    const kestrane::ClipMuscleConstant* block = GetMuscleClip();
    return block != nullptr ? block->m_StopTime - block->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    const kestrane::ClipMuscleConstant* block = GetMuscleClip();
    return block != nullptr ? block->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    const kestrane::ClipMuscleConstant* block = GetMuscleClip();
    if (block == nullptr)
        return Vector3f(0, 0, 0);
    return Vector3f(block->m_AverageSpeed.x, block->m_AverageSpeed.y, block->m_AverageSpeed.z);
}

// Scales the average speed by 1 + (angular speed / 2) squared. A velocity of (3, 0, 4) has length
// 5; with an angular speed of 2 the factor is 2 and the result 10. A clip that only turns in place
// yields 0.
float AnimationClip::GetApparentSpeed()
{
    const Vector3f speed = GetAverageSpeed();
    const double turn = 0.5 * (double)GetAverageAngularSpeed();
    const double length = std::sqrt((double)speed.x * speed.x + (double)speed.y * speed.y + (double)speed.z * speed.z);
    return (float)(length * (1.0 + turn * turn));
}

// A built block decides alone: any used entry from kGoalCurveIndex upwards makes the motion human,
// -1 being an unused one. The Animator float curves are examined only when there is no block, with
// the same lower limit.
bool AnimationClip::IsHumanMotion()
{
    if (const kestrane::ClipMuscleConstant* block = GetMuscleClip())
    {
        for (uint32_t i = kestrane::kGoalCurveIndex; i < kestrane::kClipIndexArrayCount; ++i)
            if (block->m_IndexArray[i] != -1)
                return true;
        return false;
    }
    for (const FloatCurve& curve : m_FloatCurves)
        if (IsAnimatorCurve(curve) && MuscleCurveIndexOf(curve.attribute) >= kestrane::kGoalCurveIndex)
            return true;
    return false;
}

bool AnimationClip::IsLooping()
{
    const kestrane::ClipMuscleConstant* block = GetMuscleClip();
    return block != nullptr && block->m_LoopTime;
}

dynamic_array<PPtr<AnimationClip>> AnimationClip::GetAnimationClips()
{
    dynamic_array<PPtr<AnimationClip>> clips(kMemDynamicArray);
    clips.push_back(PPtr<AnimationClip>(this));
    return clips;
}

// Keeps an existing block as it is; a rebuild from changed curves needs ClearClipData first.
void AnimationClip::EnsureMuscleClip()
{
    if (m_MuscleClip == nullptr)
        BuildMuscleClip(*this);
}

void AnimationClip::ClearClipData()
{
    // Goes first so that linked listeners are called while the block and its bindings still exist.
    GetCallbackLinks().NotifyAll(0);
    // The pointer is dropped before the allocator that backs the block is reset, so it never
    // refers to released memory.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

// Removes the curves, the block and its bindings, but not the events. GetRange afterwards rests on
// the events alone, or gives {0, 1} if there are none with a finite time.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear_dealloc();
    m_EulerCurves.clear_dealloc();
    m_PositionCurves.clear_dealloc();
    m_ScaleCurves.clear_dealloc();
    m_FloatCurves.clear_dealloc();
    m_PPtrCurves.clear_dealloc();
    ClearClipData();
    NotifyUsers(kDidModifyMotion);
    m_CachedRange = {kInfinity, -kInfinity};
    CallClipChanged(this);
}

// The two tables run in parallel: "MotionQ.w" at index 6 becomes "RootQ.w". Curves of classes
// other than Animator keep their attribute even if the text matches.
void AnimationClip::RenameMotionCurvesToRoot()
{
    static const char* const kMotion[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x",
                                          "MotionQ.y", "MotionQ.z", "MotionQ.w"};
    static const char* const kRoot[] = {"RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w"};
    for (FloatCurve& curve : m_FloatCurves)
        if (IsAnimatorCurve(curve))
            for (size_t i = 0; i < 7; ++i)
                if (curve.attribute == kMotion[i])
                {
                    curve.attribute = kRoot[i];
                    break;
                }
}

void CollectPassedEvents(const dynamic_array<AnimationEvent>& events, float length, bool looping,
                         const AnimationEventFiring& firing, dynamic_array<PassedAnimationEvent>& passed)
{
    // The frame covers times after p up to and including c when playing forward, and from c up to
    // but excluding p when playing backward. The events must be sorted by time, because the walks
    // stop at the first one out of reach.
    const float c = firing.time, p = firing.previousTime;
    if (c == p || events.empty())
        return;
    const bool forward = p < c;
    // Time that moved forward under a negative speed fires nothing; signbit also catches -0.0.
    if (forward && std::signbit(firing.speed))
        return;
    // Counts the loops begun by the current time: with length 1 and c = 2.5 a looping clip has
    // floor(2.5) + 1 = 3. A clip that does not loop, or has length 0, is walked once.
    double passes = 1.0;
    if (c >= length && length != 0.0f && looping)
        passes = std::floor((double)c / length) + 1.0;
    // Written as a negation so that NaN, as from an infinite time over an infinite length, returns
    // too.
    if (!(passes >= 1.0))
        return;
    // Passes that lie wholly before the previous time (forward) or after the current one (backward) fire
    // nothing and are not walked; a frame that spans more loops than this fires its first ones only.
    constexpr double kMaxWalkedPasses = 4096.0;
    const float latest = events.back().time;
    // The first pass that can still matter. With p = 5.2, length 1 and the latest event at 0.5,
    // floor(4.7) = 4: passes 0 to 3 end their events by 3.5, before p.
    double first = 0.0;
    if (forward && length != 0.0f && std::isfinite(latest))
        first = std::max(0.0, std::floor(((double)p - latest) / length));
    // Keeps at least one pass to walk; for a clip that does not loop this forces the start back to
    // 0.
    first = std::min(first, passes - 1.0);
    const double last = std::min(passes, first + kMaxWalkedPasses);
    for (double pass = first; pass < last; pass += 1.0)
    {
        const float offset = length * (float)pass;
        if (forward)
        {
            // The pass that holds the current time, provided a loop was completed. An event at
            // time 0 there falls on the loop start and fires only if asked for: with length 1, p =
            // 1.9 and c = 2.3, it would fire at 2.0.
            const bool lastOfSeveral = pass == passes - 1.0 && passes > 1.0;
            for (uint32_t e = 0; e < events.size(); ++e)
            {
                if (lastOfSeveral && events[e].time == 0.0f && !firing.fireLoopStartEvents)
                    continue;
                const float t = offset + events[e].time;
                if (t > c)
                    break;
                // Strict, so an event exactly at the previous time, already passed by the frame
                // that ended there, does not fire twice.
                if (p < t)
                    passed.push_back(PassedAnimationEvent{e, t});
            }
        }
        else
        {
            // Every later pass lies below the current time too.
            if (latest - offset < c)
                break;
            // Walks from the last event down, so events are listed in the order backward play
            // meets them. Testing before the decrement lets the unsigned index stop at 0 without
            // wrapping.
            for (uint32_t e = (uint32_t)events.size(); e-- > 0;)
            {
                const float t = events[e].time - offset;
                if (c <= t && t < p)
                    passed.push_back(PassedAnimationEvent{e, t});
                if (t <= c)
                    break;
            }
        }
    }
}

void AnimationClip::FireAnimationEvents(AnimationEventFiring& firing, Component& target)
{
    // Collecting finishes before anything fires, and entries hold indices rather than pointers, so
    // a receiver that alters m_Events cannot disturb the walk or leave a dangling reference.
    dynamic_array<PassedAnimationEvent> passed(kMemTempAlloc);
    CollectPassedEvents(m_Events, GetLength(), IsLooping(), firing, passed);
    for (const PassedAnimationEvent& at : passed)
        // A receiver may change the events; those gone since are not fired.
        if (at.index < m_Events.size())
            FireEvent(m_Events[at.index], target, nullptr, firing.stateInfo, firing.clipInfo);
}

void AnimationClip::Reset()
{
    Super::Reset();
    m_WrapMode = 0;
}

// Returns the cached range once either end has left its empty value; otherwise it merges the
// block, curves and events and caches the result. An empty clip is cached as well, as {0, 1}.
std::pair<float, float> AnimationClip::GetRange() const
{
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    // A legacy clip, and any clip without a sampled data block, starts from an empty range.
    std::pair<float, float> range{kInfinity, -kInfinity};
    if (const kestrane::ClipMuscleConstant* block = GetMuscleClip(); block != nullptr && !m_Legacy)
        range = {block->m_StartTime, block->m_StopTime};
    for (const QuaternionCurve& curve : m_RotationCurves)
        Widen(range, curve.curve.GetRange());
    for (const dynamic_array<Vector3Curve>* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& curve : *curves)
            Widen(range, curve.curve.GetRange());
    for (const FloatCurve& curve : m_FloatCurves)
        Widen(range, curve.curve.GetRange());
    // An object reference holds its last value for one sample.
    for (const PPtrCurve& curve : m_PPtrCurves)
        if (!curve.curve.empty())
            Widen(range, {curve.curve.front().time, curve.curve.back().time + 1.0f / m_SampleRate});
    // Only the first and last events are looked at, which relies on their time order. Infinite or
    // NaN times are left out, since they would spoil the range.
    if (!m_Events.empty())
    {
        if (std::isfinite(m_Events.front().time))
            range.first = std::min(range.first, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            range.second = std::max(range.second, m_Events.back().time);
    }
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

// Appends without looking for an existing entry, so a second curve for the same path stands beside
// the first instead of replacing it. The other Add functions do the same.
void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const char* path)
{
    QuaternionCurve& added = m_RotationCurves.emplace_back();
    added.curve = curve;
    added.path = path;
}

void AnimationClip::AddEulerCurve(const AnimationCurveVec3& curve, const char* path)
{
    Vector3Curve& added = m_EulerCurves.emplace_back();
    added.curve = curve;
    added.path = path;
}

void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const char* path)
{
    Vector3Curve& added = m_PositionCurves.emplace_back();
    added.curve = curve;
    added.path = path;
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const char* path)
{
    Vector3Curve& added = m_ScaleCurves.emplace_back();
    added.curve = curve;
    added.path = path;
}

// The type pointer is what IsAnimatorCurve compares later, so an Animator type with a suitable
// muscle attribute can turn a clip without a block into human motion.
void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const char* path, const RuntimeType* type,
                                  const char* attribute, PPtr<MonoScript> script)
{
    FloatCurve& added = m_FloatCurves.emplace_back();
    added.curve = curve;
    added.path = path;
    added.classID = type;
    added.attribute = attribute;
    added.script = script;
}

// Keys must come in time order, as GetRange takes the first and last of them for the curve's
// extent.
void AnimationClip::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const char* path, const RuntimeType* type,
                                 const char* attribute, PPtr<MonoScript> script)
{
    PPtrCurve& added = m_PPtrCurves.emplace_back();
    added.curve.assign(keys.begin(), keys.end());
    added.path = path;
    added.classID = type;
    added.attribute = attribute;
    added.script = script;
}

// Writes one record per rotation curve at the same index. Negative times are reported at most once
// per call and do not stop the compression.
void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const
{
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // Looks at the first key only, with a little tolerance for rounding: -0.000001 passes
        // silently, -0.5 is reported.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            DebugStringToFile(Format("Animation Clip %s contains negative time keys. This may cause your animation to "
                                     "look wrong, as negative time keys are not supported in compressed animation "
                                     "clips!",
                                     GetName())
                                  .c_str(),
                              __FILE__, __LINE__, kLogModeLog, GetInstanceID());
        }
        compressed[i].CompressQuaternionCurve(m_RotationCurves[i]);
    }
}

// Replaces all rotation curves, one for each record. A damaged record becomes a curve with its
// path but no keys, and the others still load.
void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        const CompressedAnimationCurve& record = compressed[i];
        // Every key stores 32 bits of value and at most eight slopes: counts beyond what the stored values
        // cover are damaged data, and unpacking them would allocate for keys that are not there.
        const uint64_t keys = record.m_Times.GetItemCount();
        // The 64-bit count keeps keys * 8 from overflowing. Three keys allow up to 24 slopes; a
        // record with 25 is rejected.
        if (!record.m_Values.CoversItems(0, keys) || record.m_Slopes.GetItemCount() > keys * 8)
        {
            // Resizing may have kept an earlier curve in this slot, so it is reset explicitly.
            m_RotationCurves[i] = QuaternionCurve();
            m_RotationCurves[i].path = record.m_Path;
            continue;
        }
        record.DecompressQuaternionCurve(m_RotationCurves[i]);
    }
}

template <class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    // Neither form holds an object reference.
    if (transfer.IsRemapPPtrTransfer())
        return;
    // Stands in for the plain curves of a compressed clip: an empty array is written, and anything
    // read is discarded, so the field stays in the layout either way.
    dynamic_array<QuaternionCurve> dropped(kMemTempAlloc);
    transfer.Transfer(m_Compressed ? dropped : m_RotationCurves, "m_RotationCurves", MetaHideInEditor);
    transfer.Align();
    // With this flag a compressed clip stores neither form of its rotations, and reading leaves
    // the current curves untouched.
    if (m_Compressed && (transfer.GetFlags() & kTransferWithoutCompressedRotations) != 0)
        return;
    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    if (m_Compressed && transfer.IsWriting())
        CompressRotationCurves(compressed);
    transfer.Transfer(compressed, "m_CompressedRotationCurves", MetaHideInEditor);
    // Data that lacks the compressed curves leaves the clip's rotation curves as they are.
    bool stored = true;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        stored = transfer.DidReadLastProperty();
    transfer.Align();
    // An uncompressed clip still reads the compressed array to stay in step with the data, but
    // does not use it.
    if (m_Compressed && transfer.IsReading() && stored)
        DecompressRotationCurves(compressed);
}

template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this sequence, so the order of the calls is the stored layout;
    // moving, adding or removing one changes the format.
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    // Has to come before TransferRotationCurves, which chooses the stored form by this switch.
    transfer.Transfer(m_Compressed, "m_Compressed", kMetaStoredFlag);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaStoredFlag);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_EulerCurves, "m_EulerCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    // Goes through a local so that the stored value is 32 bits wide whatever type the member has.
    int32_t wrapMode = m_WrapMode;
    transfer.Transfer(wrapMode, "m_WrapMode");
    m_WrapMode = wrapMode;
    transfer.Transfer(m_Bounds, "m_Bounds");
    // Before version 5 the motion curves of generic clips were their root curves.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        if (transfer.IsVersionAtMost(4) && !IsHumanMotion())
            RenameMotionCurvesToRoot();
    // Before version 6 the kind of clip was a number of its own; 1 was the legacy kind.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        if (transfer.IsVersionAtMost(5))
        {
            // Starts at 1 so that old data without the field counts as legacy; a stored 2 makes
            // the clip non-legacy.
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    // Set before the block is transferred, so its memory comes from the clip's own allocator and a
    // single Reset gives it all back.
    transfer.SetTransferAllocator(&m_ClipAllocator);
    TransferMuscleClip(transfer, m_MuscleClipSize, m_MuscleClip, m_ClipAllocator);
    if constexpr (kestrane::kIsReadingPass<TransferFunction>)
        if (m_MuscleClip != nullptr && !kestrane::ValidateClipMuscleConstant(m_MuscleClip))
        {
            ErrorStringObject(Format("The animation data of clip '%s' is damaged and is not used.", GetName()).c_str(),
                              GetInstanceID());
            // Without the block the queries return their defaults and EnsureMuscleClip can build a
            // new one from the curves. The transfer carries on, so the bindings and events after
            // it are still read.
            m_MuscleClip = nullptr;
            m_MuscleClipSize = 0;
            m_ClipAllocator.Reset();
        }
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_HasGenericRootTransform, "m_HasGenericRootTransform", kMetaStoredFlag);
    transfer.Transfer(m_HasMotionFloatCurves, "m_HasMotionFloatCurves", kMetaStoredFlag);
    transfer.Align();
    transfer.Transfer(m_Events, "m_Events", MetaHideInEditor);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AnimationClip)
