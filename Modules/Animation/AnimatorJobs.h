#pragma once
// What one Animator update pass works on: a record per Animator, built on the main thread and read by the
// jobs, with the write groups that keep Animators of one transform hierarchy from writing at the same time.

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Animator;
class AnimationPlayable;
class AnimationOutputTarget;
class AnimationPlayableOutput;
struct AvatarDataSet;
struct ControllerDataSet;
struct EvalConstant;
struct EvalInput;
struct EvalOutput;
namespace kestrane
{
struct ValueArrayMask;
}

enum class AnimatorPass
{
    kRootMotion = 1,
    kPose = 2,
};

struct AnimatorJobOutput
{
    float weight;
    // A script may destroy the source between gathering and evaluation.
    HPlayable source;
    AnimationPlayable* Resolve() const;
};

// The outputs of one record, in evaluation order. Nearly every record has one: it is kept inline, so that
// gathering a frame's records allocates nothing per record.
class AnimatorJobOutputs
{
public:
    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    const AnimatorJobOutput* begin() const { return m_Count <= 1 ? &m_First : m_More.data(); }
    const AnimatorJobOutput* end() const { return begin() + m_Count; }
    const AnimatorJobOutput& operator[](size_t index) const { return begin()[index]; }
    void push_back(const AnimatorJobOutput& output) { Insert(m_Count, output); }
    void push_front(const AnimatorJobOutput& output) { Insert(0, output); }

private:
    void Insert(size_t index, const AnimatorJobOutput& output)
    {
        if (m_Count == 0)
            m_First = output;
        else
        {
            if (m_Count == 1)
                m_More.assign(1, m_First);
            m_More.insert(m_More.begin() + std::ptrdiff_t(index), output);
        }
        ++m_Count;
    }

    AnimatorJobOutput m_First{};
    std::vector<AnimatorJobOutput> m_More;
    size_t m_Count = 0;
};

struct AnimatorJob
{
    TransformAccess transform = TransformAccess::Null();
    // In physics mode the writes also carry the animation change kind, which rigidbodies listen to.
    uint64_t extraChangeBits = 0;
    Animator* animator = nullptr;
    int32_t animatorID = 0;
    AnimatorJobOutputs outputs;
    AvatarDataSet* avatar = nullptr;
    ControllerDataSet* controller = nullptr;
    const EvalConstant* constant = nullptr;
    const EvalInput* input = nullptr;
    // The root-motion pass's delta for this Animator (its update mode picks scaled or unscaled time).
    float deltaTime = 0.0f;
    // This frame's animation events, collected by the root-motion job and fired on the main thread.
    dynamic_array<ClipEventSpan> events{kMemTempAlloc};
    bool rootMotionWanted = false;
    // Only the Animator's own controller output is bound to it.
    bool ownOutputOnly = false;
    // The root-motion job wrote the root's values and changed some: its hierarchy is queued after the jobs.
    bool rootWritten = false;
    // The pose pass's write job finished the Animator's frame: this hierarchy is queued after the jobs.
    TransformHierarchy* finishedHierarchy = nullptr;

    // The object registry's removal count when the record was made for its live Animator: while it stands
    // still, the Animator's ID still names it.
    uint64_t registryRemovals = ~uint64_t(0);

    // Whether the Animator is still the object of its ID.
    bool AnimatorAlive() const;
    // Script callbacks between stages may rebuild or destroy the Animator: its avatar data and its bindings
    // must still be there.
    bool IsLive() const;
};

struct AnimatorWriteGroup
{
    size_t begin;
    size_t count;
};

// The records' places in hierarchy order, kept while the records meet the same hierarchies in the same order:
// the order depends on nothing else, so a frame like the last one sorts nothing.
struct AnimatorHierarchyOrder
{
    // The records' hierarchies in record order, as they stood when the order was made.
    std::vector<const TransformHierarchy*> keys;
    // Record indices by hierarchy.
    std::vector<size_t> places;
    bool distinct = true;
    // Whether places is anything but 0, 1, 2, ...
    bool moved = false;
    // The records' second buffer, to move them into hierarchy order without allocating.
    std::vector<AnimatorJob> spare;

    void Update(const std::vector<AnimatorJob>& records);
};

struct AnimatorJobs
{
    std::vector<AnimatorJob> records;
    // Per record, pass 1 only.
    std::vector<uint8_t> fireEvents;
    std::vector<uint8_t> hasBehaviours;
    // Pass 2 only: the Animators whose avatar has a human.
    std::vector<AnimatorJob> humanoids;
    std::vector<AnimatorWriteGroup> groups;
    std::vector<AnimatorWriteGroup> humanoidGroups;
    AnimatorHierarchyOrder recordOrder;
    AnimatorHierarchyOrder humanoidOrder;
    // Pose pass only, read while the records are made: no record has float, integer or object-reference
    // bindings (which write other objects), and every record plays its own controller alone without stream
    // handles (which read other objects).
    bool transformBindingsOnly = true;
    bool readsOwnObjectsOnly = true;

    // Empties the records and keeps every buffer and order.
    void Clear();
};

// A pass's records for the time of the pass: taken from the calling thread's kept ones (a script in a pass may
// start another), so that a frame's passes allocate nothing once the counts stand.
class KeptAnimatorJobs
{
public:
    KeptAnimatorJobs();
    ~KeptAnimatorJobs();
    KeptAnimatorJobs(const KeptAnimatorJobs&) = delete;
    KeptAnimatorJobs& operator=(const KeptAnimatorJobs&) = delete;
    AnimatorJobs& operator*() const { return *m_Jobs; }
    AnimatorJobs* operator->() const { return m_Jobs; }

private:
    AnimatorJobs* m_Jobs;
};

// The output target's Animator; null for a target of another kind.
Animator* AnimatorOfTarget(AnimationOutputTarget* target);

// Whether no two records write the same transform hierarchy; with an order, the order is brought up to date and
// read.
bool AnimatorHierarchiesDistinct(const std::vector<AnimatorJob>& records, AnimatorHierarchyOrder* order = nullptr);
// Sorts the records by hierarchy and puts those sharing one into a group; with an order, through it.
void PartitionAnimatorWriteGroups(std::vector<AnimatorJob>& records, std::vector<AnimatorWriteGroup>& groups,
                                  AnimatorHierarchyOrder* order = nullptr);

// Records per job asked of the job system: ceil(sqrt(n)), but one more for perfect squares, as the float sum
// rounds up there.
size_t AnimatorMinRecordsPerJob(size_t recordCount);

// The record's outputs evaluated into result: straight for one output of weight 1, else each into a
// temporary and accumulated by weight, later outputs seeing the accumulation so far as their previous result.
// motion picks the root-motion pass over the pose pass.
void EvaluateOutputs(const AnimatorJob& record, const EvalConstant& constant, const EvalInput& input,
                     EvalOutput& result, bool motion);

// The input of one pass: the root-motion pass asks for the root's values and the gravity weight only, the pose
// pass for every other value; the mask is the Animator's and becomes the input's.
void PrepareEvalInputForPass(const EvalConstant& constant, bool rootMotionWanted, bool motion, EvalInput& input,
                             kestrane::ValueArrayMask& mask);

// One step over records, run in parallel ranges of at least AnimatorMinRecordsPerJob records each (one range
// after another without a job system); the caller waits for it. Returns how many ranges ran.
using AnimatorRecordStep = void (*)(AnimatorJob& record, void* userData);
int RunAnimatorRecordJobs(std::vector<AnimatorJob>& records, AnimatorRecordStep step, void* userData);
// Jobs of whole write groups, each writing its groups' records one after another.
void RunAnimatorWriteJobs(std::vector<AnimatorJob>& records, const std::vector<AnimatorWriteGroup>& groups,
                          AnimatorRecordStep step, void* userData);
