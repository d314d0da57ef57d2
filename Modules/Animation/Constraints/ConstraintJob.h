#pragma once
// The evaluation of constraints off the main thread. On the main thread a set-up function per kind copies
// everything a constraint's evaluation needs into a record (the sources that resolve, their weights and
// offsets, the axis masks); the job then turns each record into a local position, rotation or scale of the
// target, reading the transform blocks as they stand and writing nothing but its results.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AimConstraint;
class IConstraint;
class LookAtConstraint;
class ParentConstraint;
class PositionConstraint;
class RotationConstraint;
class ScaleConstraint;
class Transform;
struct JobRange;

enum ConstraintJobKind : int32_t
{
    kConstraintJobPosition = 1,
    kConstraintJobRotation = 2,
    kConstraintJobScale = 3,
    kConstraintJobParent = 4,
    // Aim and look-at constraints.
    kConstraintJobAim = 6,
};

// How an aim finds the world up; any other value counts as kUpFixedWorldY.
enum ConstraintUpReference : int32_t
{
    kUpFixedWorldY = 0,
    // Toward the up object's world position (the world origin without an up object).
    kUpTowardUpObject = 1,
    // The world-up vector turned by the up object's world rotation (unturned without one).
    kUpObjectRotated = 2,
    kUpFixedVector = 3,
    // No correction about the aim axis.
    kUpNone = 4,
};

// Bits of the written-components word.
enum : int32_t
{
    kConstraintWrotePosition = 1,
    kConstraintWroteRotation = 2,
    kConstraintWroteScale = 4,
};

struct ConstraintJobRecord
{
    // The source arrays take the label: a record kept from frame to frame holds them longer than a frame.
    explicit ConstraintJobRecord(MemLabelId label = kMemTempJobAlloc);
    // Every value as a new record has it, the source arrays emptied and their room kept; the resolution
    // below stays.
    void Reset();

    ConstraintJobKind kind;
    Vector3f translationAtRest;
    // Euler angles in degrees, as are the rotation offsets.
    Vector3f rotationAtRest;
    Vector3f scaleAtRest;
    Vector3f translationOffset;
    Vector3f rotationOffset;
    Vector3f scaleOffset;
    float weight;
    // Driven axes: 1 = x, 2 = y, 4 = z; an undriven axis keeps the target's current local value.
    int32_t translationAxes;
    int32_t rotationAxes;
    int32_t scaleAxes;
    Vector3f aimVector;
    Vector3f upVector;
    Vector3f worldUpVector;
    TransformAccess worldUpObject;
    int32_t upReference;
    // One entry per source that resolved, in the component's order.
    dynamic_array<TransformAccess> sources;
    dynamic_array<float> sourceWeights;
    dynamic_array<Vector3f> sourceTranslationOffsets;
    dynamic_array<Vector3f> sourceRotationOffsets;
    TransformAccess target;

    // Rotations the evaluation made from the at-rest and offset angles, kept with the angles they came from and
    // reused while those stay the same. Only the job evaluating the record writes them; a reset keeps them.
    struct EulerRotation
    {
        Vector3f degrees;
        Quaternionf rotation;
        bool valid = false;
    };
    mutable EulerRotation restRotation;
    mutable EulerRotation offsetRotation;

    // Written by the main thread only, never read by the evaluation (a kept record's set-up in a job reads
    // the source indices): what a set-up resolved for the constraint `resolvedFor` (the target's transform;
    // per source that resolved, its transform and its index in the component's list).
    // A set-up finding reuseResolution set, for the same constraint, takes these instead of resolving the
    // references again, and clears the flag: the caller sets it only while nothing the resolution read (the
    // constraint's game object and its components, the source IDs, the object registry) changed since.
    const IConstraint* resolvedFor = nullptr;
    bool reuseResolution = false;
    // The transforms' structure count when the accesses above were taken: while it reads the same, no block
    // moved or went, and a reused resolution keeps them (only their fences are completed again).
    uint64_t accessesUnder = ~uint64_t(0);
    Transform* targetTransform = nullptr;
    dynamic_array<Transform*> sourceTransforms;
    dynamic_array<uint32_t> sourceIndices;
    // The constraint's value stamp when its values were last copied in (serial 0: none); a kept record whose
    // constraint still shows it is not copied again.
    uint64_t valueSerial = 0;
    uint64_t valueChanges = 0;
};

struct ConstraintJobResult
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
};

// What one batch's job reads and writes: per range, the records [start, start + count).
struct ConstraintJobData
{
    const JobRange* ranges;
    const ConstraintJobRecord* records;
    ConstraintJobResult* results;
    int32_t* writtenComponents;
};

ConstraintJobRecord SetupPositionConstraintJob(PositionConstraint& constraint);
ConstraintJobRecord SetupRotationConstraintJob(RotationConstraint& constraint);
ConstraintJobRecord SetupScaleConstraintJob(ScaleConstraint& constraint);
ConstraintJobRecord SetupParentConstraintJob(ParentConstraint& constraint);
ConstraintJobRecord SetupAimConstraintJob(AimConstraint& constraint);
ConstraintJobRecord SetupLookAtConstraintJob(LookAtConstraint& constraint);
// The same set-ups into a record that may be reused: it is reset first and keeps the room of its arrays.
void SetupPositionConstraintJob(PositionConstraint& constraint, ConstraintJobRecord& record);
void SetupRotationConstraintJob(RotationConstraint& constraint, ConstraintJobRecord& record);
void SetupScaleConstraintJob(ScaleConstraint& constraint, ConstraintJobRecord& record);
void SetupParentConstraintJob(ParentConstraint& constraint, ConstraintJobRecord& record);
void SetupAimConstraintJob(AimConstraint& constraint, ConstraintJobRecord& record);
void SetupLookAtConstraintJob(LookAtConstraint& constraint, ConstraintJobRecord& record);

// Evaluates the records of one range in index order.
void EvaluateConstraintsJob(ConstraintJobData* data, unsigned rangeIndex);
// One record; the written-components word.
int32_t EvaluateConstraintRecord(const ConstraintJobRecord& record, ConstraintJobResult& result);
// Rotation records evaluated together: their steps alternate, so that each one's long chain of dependent steps
// overlaps the others'.
constexpr int kConstraintRotationGroup = 8;
// The rotation records group[0..kConstraintRotationGroup) of the data; their results and written-components
// words as one after the other.
void EvaluateConstraintRotationGroup(const ConstraintJobData& data, const size_t* group);

// Evaluates the records of the data given one at a time, holding rotation records back until a group of them
// has come, which are then evaluated together; records of one batch read nothing another writes, so the
// order changes no result. done(i) runs after record i's evaluation; Flush evaluates those held back.
template <class Done> class ConstraintRecordGrouping
{
public:
    ConstraintRecordGrouping(const ConstraintJobData& data, Done done) : m_Data(data), m_Done(done) {}

    void Evaluate(size_t i)
    {
        if (m_Data.records[i].kind != kConstraintJobRotation)
        {
            EvaluateOne(i);
            return;
        }
        m_Held[m_HeldCount++] = i;
        if (m_HeldCount < kConstraintRotationGroup)
            return;
        EvaluateConstraintRotationGroup(m_Data, m_Held);
        for (int k = 0; k < kConstraintRotationGroup; ++k)
            m_Done(m_Held[k]);
        m_HeldCount = 0;
    }

    void Flush()
    {
        for (int k = 0; k < m_HeldCount; ++k)
            EvaluateOne(m_Held[k]);
        m_HeldCount = 0;
    }

private:
    void EvaluateOne(size_t i)
    {
        m_Data.writtenComponents[i] = EvaluateConstraintRecord(m_Data.records[i], m_Data.results[i]);
        m_Done(i);
    }

    const ConstraintJobData& m_Data;
    Done m_Done;
    size_t m_Held[kConstraintRotationGroup];
    int m_HeldCount = 0;
};

// The set-up of a record whose resolution and transform accesses are kept (the caller knows that nothing they
// read changed since its last full set-up) for a position, rotation, scale or parent constraint: the values
// that may change between frames read again, unless the constraint's value stamp is still the record's. Reads the
// constraint and writes the record alone, so a job may run it while the main thread waits. False, leaving the set-up to
// the main thread, for any other kind or when a block the record names still has a job's fence to complete.
bool RefreshKeptConstraintJob(const IConstraint& constraint, ConstraintJobRecord& record);

// The fast base-2 logarithm of |x| and power of two used by the scale evaluation.
float ConstraintFastLog2(float x);
float ConstraintFastPow2(float y);
