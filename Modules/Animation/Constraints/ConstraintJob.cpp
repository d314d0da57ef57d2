#include "Modules/Animation/Constraints/ConstraintJob.h"

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Modules/Animation/kestrane/math/FastTrig.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Simd/QuaternionToEulerSimd.h"
#include "Runtime/Math/Simd/SimdMath.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

ConstraintJobRecord::ConstraintJobRecord(MemLabelId label)
    : sources(label), sourceWeights(label), sourceTranslationOffsets(label), sourceRotationOffsets(label),
      sourceTransforms(label), sourceIndices(label)
{
    Reset();
}

void ConstraintJobRecord::Reset()
{
    kind = kConstraintJobPosition;
    translationAtRest = Vector3f(0, 0, 0);
    rotationAtRest = Vector3f(0, 0, 0);
    scaleAtRest = Vector3f(1, 1, 1);
    translationOffset = Vector3f(0, 0, 0);
    rotationOffset = Vector3f(0, 0, 0);
    scaleOffset = Vector3f(1, 1, 1);
    weight = 0.0f;
    translationAxes = rotationAxes = scaleAxes = 0;
    aimVector = Vector3f(0, 0, 1);
    upVector = Vector3f(0, 1, 0);
    worldUpVector = Vector3f(0, 1, 0);
    worldUpObject = TransformAccess::Null();
    upReference = kUpFixedWorldY;
    sources.clear();
    sourceWeights.clear();
    sourceTranslationOffsets.clear();
    sourceRotationOffsets.clear();
    target = TransformAccess::Null();
}

// Set-up -----------------------------------------------------------------------------------------------------

namespace constraintjob
{
const Vector3f kZero(0.0f, 0.0f, 0.0f);

// Maps NaN to 0.
float Clamp01(float value)
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

TransformAccess AccessOf(Transform* transform)
{
    return transform != nullptr ? transform->GetTransformAccess() : TransformAccess::Null();
}

// The target's transform and the sources' that resolve, with their indices in the component's list.
void Resolve(ConstraintJobRecord& record, IConstraint& constraint, const dynamic_array<ConstraintSource>& sources)
{
    GameObject* gameObject = constraint.GetGameObjectPtr();
    record.targetTransform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    record.sourceTransforms.clear();
    record.sourceIndices.clear();
    for (size_t i = 0; i < sources.size(); ++i)
        if (Transform* source = constraint.ResolveSourceTransform(sources[i], i))
        {
            record.sourceTransforms.push_back(source);
            record.sourceIndices.push_back(uint32_t(i));
        }
    record.resolvedFor = &constraint;
}

void CompleteFenceOf(const TransformAccess& access)
{
    if (access.hierarchy != nullptr && !access.hierarchy->fence.IsEmpty())
        CompleteFenceAndClear(*access.hierarchy);
}

// The target, the sources that resolve with their weights, and per kept source the offsets at its index in
// the component's list (zero where the lists are shorter, as a stored file may leave them). The transforms'
// fences complete here every time; their blocks are read again whenever a block may have moved.
// What may change from one frame to the next under a kept resolution: the weight, and per kept source its
// weight and offsets. Reads the constraint and writes the record alone (a job may run it).
void CopyPerFrameValues(ConstraintJobRecord& record, const IConstraint& constraint,
                        const dynamic_array<Vector3f>* translationOffsets,
                        const dynamic_array<Vector3f>* rotationOffsets)
{
    // Taken first: the kind's values copied after this, in the same set-up, stand under the same stamp.
    const IConstraint::ValueStamp stamp = constraint.GetValueStamp();
    record.valueSerial = stamp.serial;
    record.valueChanges = stamp.changes;
    record.weight = Clamp01(constraint.GetWeight());
    const dynamic_array<ConstraintSource>& sources = constraint.GetSources();
    const size_t count = record.sourceIndices.size();
    const size_t translations = translationOffsets != nullptr ? translationOffsets->size() : 0;
    const size_t rotations = rotationOffsets != nullptr ? rotationOffsets->size() : 0;
    for (size_t k = 0; k < count; ++k)
    {
        const uint32_t i = record.sourceIndices[k];
        record.sourceWeights[k] = sources[i].weight;
        record.sourceTranslationOffsets[k] = i < translations ? (*translationOffsets)[i] : kZero;
        record.sourceRotationOffsets[k] = i < rotations ? (*rotationOffsets)[i] : kZero;
    }
}

void BeginRecord(ConstraintJobRecord& record, IConstraint& constraint, ConstraintJobKind kind,
                 const dynamic_array<Vector3f>* translationOffsets = nullptr,
                 const dynamic_array<Vector3f>* rotationOffsets = nullptr)
{
    const uint64_t structure = Transform::GetStructureChangeCount();
    const bool reuse = record.reuseResolution && record.resolvedFor == &constraint;
    record.reuseResolution = false;
    const dynamic_array<ConstraintSource>& sources = static_cast<const IConstraint&>(constraint).GetSources();
    // The same constraint, resolved alike, its transforms where they were: the record as the last set-up left
    // it but for what may change between frames (weights and offsets, which follow).
    const bool keepAccesses = reuse && record.kind == kind && record.accessesUnder == structure;
    const size_t kept = record.sourceTransforms.size();
    if (keepAccesses)
    {
        CompleteFenceOf(record.target);
        for (size_t k = 0; k < kept; ++k)
            CompleteFenceOf(record.sources[k]);
    }
    else
    {
        record.Reset();
        record.kind = kind;
        if (!reuse)
            Resolve(record, constraint, sources);
        record.accessesUnder = structure;
        record.target = AccessOf(record.targetTransform);
        const size_t resolved = record.sourceTransforms.size();
        record.sources.resize_uninitialized(resolved);
        record.sourceWeights.resize_uninitialized(resolved);
        record.sourceTranslationOffsets.resize_uninitialized(resolved);
        record.sourceRotationOffsets.resize_uninitialized(resolved);
        for (size_t k = 0; k < resolved; ++k)
            record.sources[k] = record.sourceTransforms[k]->GetTransformAccess();
    }
    CopyPerFrameValues(record, constraint, translationOffsets, rotationOffsets);
}

// A fresh record of the set-up.
template <class C> ConstraintJobRecord NewRecord(C& constraint, void (*setup)(C&, ConstraintJobRecord&))
{
    ConstraintJobRecord record;
    setup(constraint, record);
    return record;
}

// Each kind's own values, read afresh at every set-up.
void KindValues(const PositionConstraint& constraint, ConstraintJobRecord& record)
{
    record.translationAtRest = constraint.GetTranslationAtRest();
    record.translationOffset = constraint.GetTranslationOffset();
    record.translationAxes = constraint.GetTranslationAxes();
}

void KindValues(const RotationConstraint& constraint, ConstraintJobRecord& record)
{
    record.rotationAtRest = constraint.GetRotationAtRest();
    record.rotationOffset = constraint.GetRotationOffset();
    record.rotationAxes = constraint.GetRotationAxes();
}

void KindValues(const ScaleConstraint& constraint, ConstraintJobRecord& record)
{
    record.scaleAtRest = constraint.GetScaleAtRest();
    record.scaleOffset = constraint.GetScaleOffset();
    record.scaleAxes = constraint.GetScalingAxes();
}

void KindValues(const ParentConstraint& constraint, ConstraintJobRecord& record)
{
    record.translationAtRest = constraint.GetTranslationAtRest();
    record.rotationAtRest = constraint.GetRotationAtRest();
    record.translationAxes = constraint.GetTranslationAxes();
    record.rotationAxes = constraint.GetRotationAxes();
}

bool FenceClear(const TransformAccess& access)
{
    return access.hierarchy == nullptr || access.hierarchy->fence.IsEmpty();
}

template <class C>
bool RefreshAs(const IConstraint& constraint, ConstraintJobKind kind, ConstraintJobRecord& record,
               const dynamic_array<Vector3f>* translationOffsets = nullptr,
               const dynamic_array<Vector3f>* rotationOffsets = nullptr)
{
    if (record.kind != kind)
        return false;
    CopyPerFrameValues(record, constraint, translationOffsets, rotationOffsets);
    KindValues(static_cast<const C&>(constraint), record);
    return true;
}
} // namespace constraintjob

bool RefreshKeptConstraintJob(const IConstraint& constraint, ConstraintJobRecord& record)
{
    using namespace constraintjob;
    if (!FenceClear(record.target))
        return false;
    for (const TransformAccess& source : record.sources)
        if (!FenceClear(source))
            return false;
    // Nothing the record copied has changed since: it stands as it is.
    const IConstraint::ValueStamp stamp = constraint.GetValueStamp();
    if (record.valueSerial == stamp.serial && record.valueChanges == stamp.changes && record.kind != kConstraintJobAim)
        return true;
    if (constraint.Is<PositionConstraint>())
        return RefreshAs<PositionConstraint>(constraint, kConstraintJobPosition, record);
    if (constraint.Is<RotationConstraint>())
        return RefreshAs<RotationConstraint>(constraint, kConstraintJobRotation, record);
    if (constraint.Is<ScaleConstraint>())
        return RefreshAs<ScaleConstraint>(constraint, kConstraintJobScale, record);
    if (constraint.Is<ParentConstraint>())
    {
        const ParentConstraint& parent = static_cast<const ParentConstraint&>(constraint);
        return RefreshAs<ParentConstraint>(constraint, kConstraintJobParent, record, &parent.GetTranslationOffsets(),
                                           &parent.GetRotationOffsets());
    }
    return false;
}

void SetupPositionConstraintJob(PositionConstraint& constraint, ConstraintJobRecord& record)
{
    constraintjob::BeginRecord(record, constraint, kConstraintJobPosition);
    constraintjob::KindValues(constraint, record);
}

ConstraintJobRecord SetupPositionConstraintJob(PositionConstraint& constraint)
{
    return constraintjob::NewRecord(constraint, &SetupPositionConstraintJob);
}

void SetupRotationConstraintJob(RotationConstraint& constraint, ConstraintJobRecord& record)
{
    constraintjob::BeginRecord(record, constraint, kConstraintJobRotation);
    constraintjob::KindValues(constraint, record);
}

ConstraintJobRecord SetupRotationConstraintJob(RotationConstraint& constraint)
{
    return constraintjob::NewRecord(constraint, &SetupRotationConstraintJob);
}

void SetupScaleConstraintJob(ScaleConstraint& constraint, ConstraintJobRecord& record)
{
    constraintjob::BeginRecord(record, constraint, kConstraintJobScale);
    constraintjob::KindValues(constraint, record);
}

ConstraintJobRecord SetupScaleConstraintJob(ScaleConstraint& constraint)
{
    return constraintjob::NewRecord(constraint, &SetupScaleConstraintJob);
}

void SetupParentConstraintJob(ParentConstraint& constraint, ConstraintJobRecord& record)
{
    constraintjob::BeginRecord(record, constraint, kConstraintJobParent, &constraint.GetTranslationOffsets(),
                               &constraint.GetRotationOffsets());
    constraintjob::KindValues(constraint, record);
}

ConstraintJobRecord SetupParentConstraintJob(ParentConstraint& constraint)
{
    return constraintjob::NewRecord(constraint, &SetupParentConstraintJob);
}

void SetupAimConstraintJob(AimConstraint& constraint, ConstraintJobRecord& record)
{
    constraintjob::BeginRecord(record, constraint, kConstraintJobAim);
    record.rotationAtRest = constraint.GetRotationAtRest();
    record.rotationOffset = constraint.GetRotationOffset();
    record.rotationAxes = constraint.GetRotationAxes();
    record.aimVector = constraint.GetAimVector();
    record.upVector = constraint.GetUpVector();
    record.worldUpVector = constraint.GetWorldUpVector();
    record.worldUpObject = constraintjob::AccessOf(constraint.GetWorldUpObject());
    record.upReference = constraint.GetUpType();
}

ConstraintJobRecord SetupAimConstraintJob(AimConstraint& constraint)
{
    return constraintjob::NewRecord(constraint, &SetupAimConstraintJob);
}

void SetupLookAtConstraintJob(LookAtConstraint& constraint, ConstraintJobRecord& record)
{
    constraintjob::BeginRecord(record, constraint, kConstraintJobAim);
    // A look-at blends by its weight as stored.
    record.weight = constraint.GetWeight();
    record.rotationAtRest = constraint.GetRotationAtRest();
    record.rotationOffset = constraint.GetRotationOffset();
    record.rotationAxes = 7;
    record.aimVector = Vector3f(0.0f, 0.0f, 1.0f);
    record.upVector = constraint.GetRolledUpVector();
    record.worldUpObject = constraintjob::AccessOf(constraint.GetWorldUpObject());
    record.upReference = constraint.GetUseUpObject() ? kUpTowardUpObject : kUpFixedWorldY;
}

ConstraintJobRecord SetupLookAtConstraintJob(LookAtConstraint& constraint)
{
    return constraintjob::NewRecord(constraint, &SetupLookAtConstraintJob);
}

// Fast base-2 functions --------------------------------------------------------------------------------------

float ConstraintFastLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7fffffffu;
    const int32_t exponent = int32_t(bits >> 23);
    const uint32_t mantissaBits = (bits & 0x7fffffu) | 0x3f800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    m -= 1.0f;
    return float(exponent - 127) + 1.4379071f * m + m * m * (0.19438113f * m - 0.6322882f);
}

float ConstraintFastPow2(float y)
{
    if (std::isnan(y))
        return y;
    y = std::max(y, -127.0f);
    float whole = std::floor(y);
    const float f = y - whole;
    const float p = 1.0f + 0.6822701f * f + 0.31772992f * f * f;
    // An exponent field of 255 is infinity; anything larger would spill into the sign.
    whole = std::min(whole, 128.0f);
    const uint32_t bits = uint32_t(int32_t(whole) + 127) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof power);
    return p * power;
}

// Evaluation -------------------------------------------------------------------------------------------------

namespace constraintjob
{
using transformhierarchy::InversePoint;
using transformhierarchy::InverseRotation;

const float kDegreesToRadians = 0.017453292f;

// The small quaternion helpers are inlined: a call passes and returns a quaternion in two halves, which the
// caller stores and loads again as one, and the load waits for both stores to retire.
#define CONSTRAINT_INLINE [[gnu::always_inline]] inline

// A root's world values are its local ones, read in place: the call's return in two halves would hold up the
// loads that follow it.
CONSTRAINT_INLINE Vector3f WorldPosition(const TransformHierarchy& h, uint32_t index)
{
    return h.parentIndices[index] < 0 ? h.localTRS[index].t : transformhierarchy::WorldPosition(h, index);
}

CONSTRAINT_INLINE Quaternionf WorldRotation(const TransformHierarchy& h, uint32_t index)
{
    return h.parentIndices[index] < 0 ? h.localTRS[index].q : transformhierarchy::WorldRotation(h, index);
}

CONSTRAINT_INLINE Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float n = Dot(q, q);
    return n > 1e-30f ? q * (1.0f / std::sqrt(n)) : Quaternionf::identity();
}

Vector3f NormalizeSafe(const Vector3f& v)
{
    const float n = SqrMagnitude(v);
    return n > 1e-30f ? v * (1.0f / std::sqrt(n)) : kZero;
}

// The rotation applying z first, then x, then y, from the polynomial sine and cosine of the half angles.
CONSTRAINT_INLINE Quaternionf EulerRadiansToQuaternion(const Vector3f& radians)
{
    const __m128 half = _mm_mul_ps(_mm_set_ps(0.0f, radians.z, radians.y, radians.x), _mm_set1_ps(0.5f));
    float s[4], c[4];
    _mm_storeu_ps(s, kestrane::math::FastSin(half));
    _mm_storeu_ps(c, kestrane::math::FastCos(half));
    const float sx = s[0], sy = s[1], sz = s[2], cx = c[0], cy = c[1], cz = c[2];
    return Quaternionf(cz * sx * cy + sy * cx * sz, -sx * sz * cy + sy * cx * cz, cx * sz * cy - sy * cz * sx,
                       cx * cz * cy + sy * sx * sz);
}

Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees)
{
    return EulerRadiansToQuaternion(degrees * kDegreesToRadians);
}

// The conversion of angles that stay the same from frame to frame, kept beside the angles it was made from:
// the same angles, bit for bit, give the kept rotation.
Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees, ConstraintJobRecord::EulerRotation& kept)
{
    if (!kept.valid || std::memcmp(&kept.degrees, &degrees, sizeof degrees) != 0)
    {
        kept.rotation = EulerDegreesToQuaternion(degrees);
        kept.degrees = degrees;
        kept.valid = true;
    }
    return kept.rotation;
}

CONSTRAINT_INLINE Vector3f QuaternionToEulerRadians(const Quaternionf& q)
{
    const Vector4f e = QuaternionToEulerSimd<kOrderZXY>(q);
    return Vector3f(e.x, e.y, e.z);
}

// Shortest path from a toward b.
CONSTRAINT_INLINE Quaternionf BlendTowards(const Quaternionf& a, const Quaternionf& to, float t)
{
    const Quaternionf b = Dot(a, to) < 0.0f ? -to : to;
    const Quaternionf r = a + (b - a) * t;
    return r * RsqrtRefined(Dot(r, r));
}

Quaternionf RotationBetweenVectors(const Vector3f& fromIn, const Vector3f& toIn)
{
    // A zero vector gives NaN here, which the caller's last normalisation turns into the identity.
    const Vector3f from = fromIn * RsqrtRefined(SqrMagnitude(fromIn));
    const Vector3f to = toIn * RsqrtRefined(SqrMagnitude(toIn));
    const float d = Dot(from, to);
    if (d >= 1.0f)
        return Quaternionf::identity();
    if (d <= -0.999999f)
    {
        Vector3f axis = Cross(Vector3f(1.0f, 0.0f, 0.0f), from);
        if (SqrMagnitude(axis) <= 1e-6f)
            axis = Cross(Vector3f(0.0f, 1.0f, 0.0f), from);
        const float n = SqrMagnitude(axis);
        if (!(n > 1e-30f))
            return Quaternionf::identity();
        axis = axis * (1.0f / std::sqrt(n));
        return Quaternionf(axis.x, axis.y, axis.z, 0.0f);
    }
    const Vector3f c = Cross(from, to);
    return NormalizeSafe(Quaternionf(c.x, c.y, c.z, d + std::sqrt(SqrMagnitude(from) * SqrMagnitude(to))));
}

CONSTRAINT_INLINE Vector3f SelectAxes(const Vector3f& driven, const Vector3f& current, int32_t mask)
{
    return Vector3f((mask & 1) ? driven.x : current.x, (mask & 2) ? driven.y : current.y,
                    (mask & 4) ? driven.z : current.z);
}

// Selection on Euler angles, also with every axis driven: the driven rotation comes as its angles.
CONSTRAINT_INLINE Quaternionf SelectAngles(const Vector3f& angles, const Quaternionf& current, int32_t mask)
{
    // With every axis driven the current angles are not read.
    if ((mask & 7) == 7)
        return EulerRadiansToQuaternion(angles);
    return EulerRadiansToQuaternion(SelectAxes(angles, QuaternionToEulerRadians(current), mask));
}

float SignOf(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    return m;
}

// The world rotation taken out of the product of every level's rotation and scale leaves the lossy scale on
// the diagonal.
Vector3f LossyScale(const TransformHierarchy& h, uint32_t index)
{
    Matrix3x3f m = RotationMatrix(h.localTRS[index].q);
    m.Scale(h.localTRS[index].s);
    for (int32_t a = h.parentIndices[index]; a >= 0; a = h.parentIndices[a])
    {
        Matrix3x3f level = RotationMatrix(h.localTRS[a].q);
        level.Scale(h.localTRS[a].s);
        m = level * m;
    }
    const Matrix3x3f d = RotationMatrix(Conjugate(WorldRotation(h, index))) * m;
    return Vector3f(d.Get(0, 0), d.Get(1, 1), d.Get(2, 2));
}

Quaternionf MatrixToQuaternionFourBranch(const Matrix3x3f& m)
{
    const float m00 = m.Get(0, 0), m01 = m.Get(0, 1), m02 = m.Get(0, 2);
    const float m10 = m.Get(1, 0), m11 = m.Get(1, 1), m12 = m.Get(1, 2);
    const float m20 = m.Get(2, 0), m21 = m.Get(2, 1), m22 = m.Get(2, 2);
    Quaternionf q;
    if (m00 >= 0.0f)
        q = m11 + m22 >= 0.0f ? Quaternionf(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22)
                              : Quaternionf(1.0f + m00 - m11 - m22, m10 + m01, m20 + m02, m21 - m12);
    else
        q = m11 - m22 < 0.0f ? Quaternionf(m20 + m02, m21 + m12, 1.0f - m00 - m11 + m22, m10 - m01)
                             : Quaternionf(m10 + m01, 1.0f - m00 + m11 - m22, m21 + m12, m02 - m20);
    return NormalizeSafe(q);
}

// Incremental blend of the rotations whose normalised weight reaches 1e-6: the first counts fully, each
// later one pulls by its weight.
template <class RotationOf>
CONSTRAINT_INLINE Quaternionf BlendSourceRotations(const float* weights, size_t count, RotationOf rotationOf)
{
    Quaternionf q = Quaternionf::identity();
    bool first = true;
    for (size_t i = 0; i < count; ++i)
    {
        if (!(weights[i] >= 1e-6f))
            continue;
        q = BlendTowards(q, rotationOf(i), first ? 1.0f : weights[i]);
        first = false;
    }
    return NormalizeSafe(q);
}

// Divides by every ancestor's local scale, root first; an axis whose ancestor scale is about 0 becomes 0.
Vector3f ScaleIntoParentSpace(const TransformHierarchy& h, int32_t parent, Vector3f s)
{
    int32_t depth = 0;
    for (int32_t a = parent; a >= 0; a = h.parentIndices[a])
        ++depth;
    // Chains are short; walking up again per level keeps the job free of allocations.
    for (int32_t level = depth; level-- > 0;)
    {
        int32_t a = parent;
        for (int32_t k = 0; k < level; ++k)
            a = h.parentIndices[a];
        const Vector3f& ancestor = h.localTRS[a].s;
        for (int c = 0; c < 3; ++c)
            s[c] = std::fabs(ancestor[c]) < 1e-9f ? 0.0f : s[c] / ancestor[c];
    }
    return s;
}

struct RecordContext
{
    const ConstraintJobRecord& record;
    const TransformHierarchy& h;
    uint32_t index;
    int32_t parent;
    const TransformTRS& current;
    const float* weights;
    size_t count;
    float rawSum;
};

CONSTRAINT_INLINE Vector3f WeightedSourcePosition(const RecordContext& c)
{
    Vector3f p = kZero;
    for (size_t i = 0; i < c.count; ++i)
        p += WorldPosition(*c.record.sources[i].hierarchy, c.record.sources[i].index) * c.weights[i];
    return p;
}

CONSTRAINT_INLINE Vector3f PositionIntoParent(const RecordContext& c, const Vector3f& p)
{
    return c.parent >= 0 ? InversePoint(c.h, uint32_t(c.parent), p) : p;
}

Quaternionf RotationIntoParent(const RecordContext& c, const Quaternionf& q)
{
    return c.parent >= 0 ? InverseRotation(c.h, uint32_t(c.parent), q) : q;
}

// The weight blend from the at-rest position, then the axis selection.
CONSTRAINT_INLINE Vector3f FinishPosition(const RecordContext& c, const Vector3f& p)
{
    const Vector3f rest = c.record.translationAtRest;
    return SelectAxes(rest + (p - rest) * c.record.weight, c.current.t, c.record.translationAxes);
}

// Four quaternions, one a lane: x, y, z and w each hold that component of the four.
struct QuaternionLanes
{
    __m128 x, y, z, w;
};

CONSTRAINT_INLINE QuaternionLanes ToLanes(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c,
                                          const Quaternionf& d)
{
    __m128 x = _mm_loadu_ps(&a.x), y = _mm_loadu_ps(&b.x), z = _mm_loadu_ps(&c.x), w = _mm_loadu_ps(&d.x);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    return QuaternionLanes{x, y, z, w};
}

CONSTRAINT_INLINE void FromLanes(QuaternionLanes l, Quaternionf* q)
{
    _MM_TRANSPOSE4_PS(l.x, l.y, l.z, l.w);
    _mm_storeu_ps(&q[0].x, l.x);
    _mm_storeu_ps(&q[1].x, l.y);
    _mm_storeu_ps(&q[2].x, l.z);
    _mm_storeu_ps(&q[3].x, l.w);
}

// The lane forms below take each lane through the operations of the one-quaternion helpers above in their
// order, so that every lane has the bits its quaternion has there.
CONSTRAINT_INLINE __m128 DotLanes(const QuaternionLanes& a, const QuaternionLanes& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// BlendTowards of each lane.
CONSTRAINT_INLINE QuaternionLanes BlendTowardsLanes(const QuaternionLanes& a, const QuaternionLanes& to, __m128 t)
{
    const __m128 flip = _mm_cmplt_ps(DotLanes(a, to), _mm_setzero_ps());
    const QuaternionLanes b{_mm_blendv_ps(to.x, -to.x, flip), _mm_blendv_ps(to.y, -to.y, flip),
                            _mm_blendv_ps(to.z, -to.z, flip), _mm_blendv_ps(to.w, -to.w, flip)};
    QuaternionLanes r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    const __m128 scale = RsqrtRefined(DotLanes(r, r));
    return QuaternionLanes{r.x * scale, r.y * scale, r.z * scale, r.w * scale};
}

// EulerRadiansToQuaternion of each lane's angles.
CONSTRAINT_INLINE QuaternionLanes EulerRadiansToQuaternionLanes(const __m128* radians)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 hx = radians[0] * half, hy = radians[1] * half, hz = radians[2] * half;
    const __m128 sx = kestrane::math::FastSin(hx), sy = kestrane::math::FastSin(hy), sz = kestrane::math::FastSin(hz);
    const __m128 cx = kestrane::math::FastCos(hx), cy = kestrane::math::FastCos(hy), cz = kestrane::math::FastCos(hz);
    return QuaternionLanes{cz * sx * cy + sy * cx * sz, -sx * sz * cy + sy * cx * cz, cx * sz * cy - sy * cz * sx,
                           cx * cz * cy + sy * sx * sz};
}

// FinishRotations of four records with their quaternions as lanes: the blend, the conversion to angles and, with
// every axis driven in all four, the conversion back. Records that keep an axis take their angles through the
// one-record selection.
CONSTRAINT_INLINE void FinishFourRotations(const RecordContext* const* c, const QuaternionLanes& in, Quaternionf* q)
{
    const Quaternionf rest[4] = {
        EulerDegreesToQuaternion(c[0]->record.rotationAtRest, c[0]->record.restRotation),
        EulerDegreesToQuaternion(c[1]->record.rotationAtRest, c[1]->record.restRotation),
        EulerDegreesToQuaternion(c[2]->record.rotationAtRest, c[2]->record.restRotation),
        EulerDegreesToQuaternion(c[3]->record.rotationAtRest, c[3]->record.restRotation),
    };
    const __m128 weights =
        _mm_setr_ps(c[0]->record.weight, c[1]->record.weight, c[2]->record.weight, c[3]->record.weight);
    const QuaternionLanes blended = BlendTowardsLanes(ToLanes(rest[0], rest[1], rest[2], rest[3]), in, weights);
    __m128 angles[3];
    QuaternionToEulerSimd<kOrderZXY>(blended.x, blended.y, blended.z, blended.w, angles);
    if ((c[0]->record.rotationAxes & c[1]->record.rotationAxes & c[2]->record.rotationAxes & c[3]->record.rotationAxes &
         7) == 7)
    {
        FromLanes(EulerRadiansToQuaternionLanes(angles), q);
        return;
    }
    alignas(16) float lanes[3][4];
    for (int axis = 0; axis < 3; ++axis)
        _mm_store_ps(lanes[axis], angles[axis]);
    for (int k = 0; k < 4; ++k)
        q[k] =
            SelectAngles(Vector3f(lanes[0][k], lanes[1][k], lanes[2][k]), c[k]->current.q, c[k]->record.rotationAxes);
}

// The weight blend from the at-rest rotation, then the axis selection, of N records step by step: each step of
// one record is independent of the others', so their long chains of dependent steps overlap.
template <int N> CONSTRAINT_INLINE void FinishRotations(const RecordContext* const* c, Quaternionf* q)
{
    if constexpr (N % 4 == 0)
    {
        for (int k = 0; k < N; k += 4)
            FinishFourRotations(c + k, ToLanes(q[k], q[k + 1], q[k + 2], q[k + 3]), q + k);
        return;
    }
    Quaternionf blended[N];
    for (int k = 0; k < N; ++k)
        blended[k] = BlendTowards(EulerDegreesToQuaternion(c[k]->record.rotationAtRest, c[k]->record.restRotation),
                                  q[k], c[k]->record.weight);
    Vector3f angles[N];
    for (int k = 0; k < N; ++k)
        angles[k] = QuaternionToEulerRadians(blended[k]);
    for (int k = 0; k < N; ++k)
        q[k] = SelectAngles(angles[k], c[k]->current.q, c[k]->record.rotationAxes);
}

Quaternionf FinishRotation(const RecordContext& c, const Quaternionf& q)
{
    const RecordContext* contexts[1] = {&c};
    Quaternionf rotations[1] = {q};
    FinishRotations<1>(contexts, rotations);
    return rotations[0];
}

CONSTRAINT_INLINE Vector3f EvaluatePosition(const RecordContext& c)
{
    const Vector3f p = PositionIntoParent(c, WeightedSourcePosition(c));
    return FinishPosition(c, p + c.record.translationOffset);
}

// N rotation records step by step, as FinishRotations.
// BlendSourceRotations of four records with as many sources each, their rotations as lanes: a lane whose
// source weighs too little keeps its rotation, and its first source that counts blends in fully.
CONSTRAINT_INLINE QuaternionLanes BlendFourSourceRotations(const RecordContext* const* c)
{
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    QuaternionLanes q{zero, zero, zero, one};
    __m128 first = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (size_t i = 0; i < c[0]->count; ++i)
    {
        Quaternionf from[4];
        for (int k = 0; k < 4; ++k)
        {
            const TransformAccess& source = c[k]->record.sources[i];
            from[k] = WorldRotation(*source.hierarchy, source.index);
        }
        const __m128 weight = _mm_setr_ps(c[0]->weights[i], c[1]->weights[i], c[2]->weights[i], c[3]->weights[i]);
        const __m128 counts = _mm_cmpge_ps(weight, _mm_set1_ps(1e-6f));
        const QuaternionLanes blended =
            BlendTowardsLanes(q, ToLanes(from[0], from[1], from[2], from[3]), _mm_blendv_ps(weight, one, first));
        q = QuaternionLanes{_mm_blendv_ps(q.x, blended.x, counts), _mm_blendv_ps(q.y, blended.y, counts),
                            _mm_blendv_ps(q.z, blended.z, counts), _mm_blendv_ps(q.w, blended.w, counts)};
        first = _mm_andnot_ps(counts, first);
    }
    // NormalizeSafe of each lane.
    const __m128 n = DotLanes(q, q);
    const __m128 scale = one / _mm_sqrt_ps(n);
    const __m128 ok = _mm_cmpgt_ps(n, _mm_set1_ps(1e-30f));
    return QuaternionLanes{_mm_and_ps(q.x * scale, ok), _mm_and_ps(q.y * scale, ok), _mm_and_ps(q.z * scale, ok),
                           _mm_blendv_ps(one, q.w * scale, ok)};
}

// The Hamilton product of each lane, as operator*.
CONSTRAINT_INLINE QuaternionLanes MultiplyLanes(const QuaternionLanes& a, const QuaternionLanes& b)
{
    return QuaternionLanes{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                           a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// EvaluateRotations of four records, their rotations as lanes from the blend of their sources on (the blend one
// record at a time where their source counts differ).
CONSTRAINT_INLINE void EvaluateFourRotations(const RecordContext* const* c, Quaternionf* q)
{
    QuaternionLanes blended;
    if (c[0]->count == c[1]->count && c[0]->count == c[2]->count && c[0]->count == c[3]->count)
        blended = BlendFourSourceRotations(c);
    else
    {
        for (int k = 0; k < 4; ++k)
        {
            const ConstraintJobRecord& r = c[k]->record;
            q[k] = BlendSourceRotations(c[k]->weights, c[k]->count,
                                        [&](size_t i)
                                        { return WorldRotation(*r.sources[i].hierarchy, r.sources[i].index); });
        }
        blended = ToLanes(q[0], q[1], q[2], q[3]);
    }
    if (c[0]->parent >= 0 || c[1]->parent >= 0 || c[2]->parent >= 0 || c[3]->parent >= 0)
    {
        FromLanes(blended, q);
        for (int k = 0; k < 4; ++k)
            q[k] = RotationIntoParent(*c[k], q[k]);
        blended = ToLanes(q[0], q[1], q[2], q[3]);
    }
    const Quaternionf offsets[4] = {
        EulerDegreesToQuaternion(c[0]->record.rotationOffset, c[0]->record.offsetRotation),
        EulerDegreesToQuaternion(c[1]->record.rotationOffset, c[1]->record.offsetRotation),
        EulerDegreesToQuaternion(c[2]->record.rotationOffset, c[2]->record.offsetRotation),
        EulerDegreesToQuaternion(c[3]->record.rotationOffset, c[3]->record.offsetRotation),
    };
    FinishFourRotations(c, MultiplyLanes(blended, ToLanes(offsets[0], offsets[1], offsets[2], offsets[3])), q);
}

template <int N> CONSTRAINT_INLINE void EvaluateRotations(const RecordContext* const* c, Quaternionf* q)
{
    if constexpr (N % 4 == 0)
    {
        for (int k = 0; k < N; k += 4)
            EvaluateFourRotations(c + k, q + k);
        return;
    }
    for (int k = 0; k < N; ++k)
    {
        const ConstraintJobRecord& r = c[k]->record;
        q[k] =
            BlendSourceRotations(c[k]->weights, c[k]->count,
                                 [&](size_t i) { return WorldRotation(*r.sources[i].hierarchy, r.sources[i].index); });
    }
    for (int k = 0; k < N; ++k)
        q[k] = RotationIntoParent(*c[k], q[k]) *
               EulerDegreesToQuaternion(c[k]->record.rotationOffset, c[k]->record.offsetRotation);
    FinishRotations<N>(c, q);
}

Vector3f EvaluateScale(const RecordContext& c)
{
    const ConstraintJobRecord& r = c.record;
    Vector3f s(1.0f, 1.0f, 1.0f);
    for (size_t i = 0; i < c.count; ++i)
    {
        const Vector3f lossy = LossyScale(*r.sources[i].hierarchy, r.sources[i].index);
        // Raw weight over the raw sum: a single source counts fully whatever its weight.
        const float exponent = r.sourceWeights[i] / c.rawSum;
        for (int a = 0; a < 3; ++a)
            s[a] *= SignOf(lossy[a]) * ConstraintFastPow2(exponent * ConstraintFastLog2(lossy[a]));
    }
    if (c.parent >= 0)
        s = ScaleIntoParentSpace(c.h, c.parent, s);
    const float n = float(c.count);
    for (int a = 0; a < 3; ++a)
    {
        s[a] *= ConstraintFastPow2(n / c.rawSum * ConstraintFastLog2(r.scaleOffset[a]));
        if ((c.count & 1) != 0)
            s[a] *= SignOf(r.scaleOffset[a]);
        if (!std::isfinite(s[a]))
            s[a] = 1.0f;
    }
    const Vector3f rest = r.scaleAtRest;
    return SelectAxes(rest + (s - rest) * r.weight, c.current.s, r.scaleAxes);
}

void EvaluateParent(const RecordContext& c, Vector3f& outPosition, Quaternionf& outRotation)
{
    const ConstraintJobRecord& r = c.record;
    dynamic_array<Matrix3x3f> matrices(c.count, kMemTempJobAlloc);
    dynamic_array<Quaternionf> rotations(c.count, kMemTempJobAlloc);
    Vector3f p = kZero;
    for (size_t i = 0; i < c.count; ++i)
    {
        const TransformHierarchy& h = *r.sources[i].hierarchy;
        const uint32_t index = r.sources[i].index;
        matrices[i] = RotationMatrix(WorldRotation(h, index));
        const Quaternionf offset = NormalizeSafe(EulerDegreesToQuaternion(r.sourceRotationOffsets[i]));
        const Vector3f pose = WorldPosition(h, index) + matrices[i].MultiplyVector3(r.sourceTranslationOffsets[i]);
        rotations[i] = MatrixToQuaternionFourBranch(matrices[i]) * offset;
        p += pose * c.weights[i];
    }
    const Quaternionf q = BlendSourceRotations(c.weights, c.count, [&](size_t i) { return rotations[i]; });
    outPosition = FinishPosition(c, PositionIntoParent(c, p));
    outRotation = FinishRotation(c, RotationIntoParent(c, q));
}

Vector3f WorldUp(const RecordContext& c, const Vector3f& targetPosition)
{
    const ConstraintJobRecord& r = c.record;
    const TransformAccess& up = r.worldUpObject;
    switch (r.upReference)
    {
    case kUpTowardUpObject:
        return (up.hierarchy != nullptr ? WorldPosition(*up.hierarchy, up.index) : kZero) - targetPosition;
    case kUpObjectRotated:
        return up.hierarchy != nullptr ? RotateVectorByQuat(WorldRotation(*up.hierarchy, up.index), r.worldUpVector)
                                       : r.worldUpVector;
    case kUpFixedVector:
        return r.worldUpVector;
    case kUpNone:
        return kZero;
    default:
        return Vector3f(0.0f, 1.0f, 0.0f);
    }
}

Quaternionf EvaluateAim(const RecordContext& c)
{
    const ConstraintJobRecord& r = c.record;
    const Vector3f origin = WorldPosition(c.h, c.index);
    const Vector3f d = NormalizeSafe(WeightedSourcePosition(c) - origin);
    const Vector3f a = NormalizeSafe(r.aimVector);
    const Vector3f u = NormalizeSafe(r.upVector);
    const Vector3f worldUp = NormalizeSafe(WorldUp(c, origin));

    const Quaternionf q1 = RotationBetweenVectors(a, d);
    Vector3f turnedUp = RotateVectorByQuat(q1, u);
    turnedUp = turnedUp * RsqrtRefined(SqrMagnitude(turnedUp));
    // Both up directions with their parts along the aim direction removed.
    const Vector3f upPlane = NormalizeSafe(Cross(NormalizeSafe(Cross(worldUp, d)), d));
    const Vector3f turnedPlane = NormalizeSafe(Cross(NormalizeSafe(Cross(turnedUp, d)), d));
    Quaternionf q2 = Quaternionf::identity();
    if (SqrMagnitude(upPlane) > 1e-12f)
        q2 = RotationBetweenVectors(turnedPlane, upPlane);
    if (std::fabs(q2.w) <= 1e-6f)
    {
        // A half turn about the aim direction.
        q2.x = d.x;
        q2.y = d.y;
        q2.z = d.z;
    }
    Quaternionf q = NormalizeSafe(q2 * q1);
    q = NormalizeSafe(RotationIntoParent(c, q) * EulerDegreesToQuaternion(r.rotationOffset, r.offsetRotation));
    return FinishRotation(c, q);
}

// The value of the kind with no effective source, whatever the weight and the axes.
int32_t EvaluateAtRest(const ConstraintJobRecord& r, ConstraintJobResult& out)
{
    switch (r.kind)
    {
    case kConstraintJobPosition:
        out.position = r.translationAtRest;
        return kConstraintWrotePosition;
    case kConstraintJobRotation:
    case kConstraintJobAim:
        out.rotation = EulerDegreesToQuaternion(r.rotationAtRest, r.restRotation);
        return kConstraintWroteRotation;
    case kConstraintJobScale:
        out.scale = r.scaleAtRest;
        return kConstraintWroteScale;
    case kConstraintJobParent:
        out.position = r.translationAtRest;
        out.rotation = EulerDegreesToQuaternion(r.rotationAtRest, r.restRotation);
        return kConstraintWrotePosition | kConstraintWroteRotation;
    }
    return 0;
}

// Each source's weight over the sum of them, for one record's evaluation; few sources have theirs on the stack.
struct RecordWeights
{
    static constexpr size_t kStack = 16;
    float stack[kStack];
    dynamic_array<float> heap{kMemTempJobAlloc};
    const float* weights = nullptr;
    size_t count = 0;
    float sum = 0.0f;
};

// The steps every kind begins with. False when they finished the record (no target: nothing written; no
// effective source: the value at rest), with the written-components word in `written`.
CONSTRAINT_INLINE bool StartEvaluation(const ConstraintJobRecord& r, ConstraintJobResult& out, RecordWeights& w,
                                       int32_t& written)
{
    written = 0;
    if (r.target.hierarchy == nullptr)
        return false;
    const size_t count = std::min(r.sources.size(), r.sourceWeights.size());
    float sum = 0.0f;
    for (size_t i = 0; i < r.sourceWeights.size(); ++i)
        sum += r.sourceWeights[i];
    if (count == 0 || sum == 0.0f)
    {
        written = EvaluateAtRest(r, out);
        return false;
    }
    float* weights = w.stack;
    if (count > RecordWeights::kStack)
    {
        w.heap.resize_uninitialized(count);
        weights = w.heap.data();
    }
    for (size_t i = 0; i < count; ++i)
        weights[i] = std::isnan(sum) ? 0.0f : r.sourceWeights[i] / sum;
    w.weights = weights;
    w.count = count;
    w.sum = sum;
    return true;
}

CONSTRAINT_INLINE RecordContext ContextOf(const ConstraintJobRecord& r, const RecordWeights& w)
{
    const TransformHierarchy& h = *r.target.hierarchy;
    return RecordContext{
        r, h, r.target.index, h.parentIndices[r.target.index], h.localTRS[r.target.index], w.weights, w.count, w.sum};
}

int32_t EvaluateKind(const RecordContext& c, ConstraintJobResult& out)
{
    switch (c.record.kind)
    {
    case kConstraintJobPosition:
        out.position = EvaluatePosition(c);
        return kConstraintWrotePosition;
    case kConstraintJobRotation:
    {
        const RecordContext* contexts[1] = {&c};
        EvaluateRotations<1>(contexts, &out.rotation);
        return kConstraintWroteRotation;
    }
    case kConstraintJobScale:
        out.scale = EvaluateScale(c);
        return kConstraintWroteScale;
    case kConstraintJobParent:
        EvaluateParent(c, out.position, out.rotation);
        return kConstraintWrotePosition | kConstraintWroteRotation;
    case kConstraintJobAim:
        out.rotation = EvaluateAim(c);
        return kConstraintWroteRotation;
    }
    return 0;
}

int32_t EvaluateRecord(const ConstraintJobRecord& r, ConstraintJobResult& out)
{
    RecordWeights w;
    int32_t written;
    if (!StartEvaluation(r, out, w, written))
        return written;
    return EvaluateKind(ContextOf(r, w), out);
}

// Rotation records `group` of the data, step by step together when each gets past the first steps.
template <int N> void EvaluateRotationGroup(const ConstraintJobData& data, const size_t* group)
{
    RecordWeights weights[N];
    bool all = true;
    for (int k = 0; k < N; ++k)
    {
        const size_t i = group[k];
        all &= StartEvaluation(data.records[i], data.results[i], weights[k], data.writtenComponents[i]);
    }
    if (all)
    {
        std::optional<RecordContext> made[N];
        const RecordContext* contexts[N];
        for (int k = 0; k < N; ++k)
            contexts[k] = &made[k].emplace(ContextOf(data.records[group[k]], weights[k]));
        Quaternionf rotations[N];
        EvaluateRotations<N>(contexts, rotations);
        for (int k = 0; k < N; ++k)
        {
            data.results[group[k]].rotation = rotations[k];
            data.writtenComponents[group[k]] = kConstraintWroteRotation;
        }
        return;
    }
    // Those past the first steps one by one; the others were finished by them.
    for (int k = 0; k < N; ++k)
        if (weights[k].weights != nullptr)
        {
            const size_t i = group[k];
            data.writtenComponents[i] = EvaluateKind(ContextOf(data.records[i], weights[k]), data.results[i]);
        }
}
} // namespace constraintjob

#undef CONSTRAINT_INLINE

void EvaluateConstraintsJob(ConstraintJobData* data, unsigned rangeIndex)
{
    const JobRange& range = data->ranges[rangeIndex];
    ConstraintRecordGrouping grouping(*data, [](size_t) {});
    for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
        grouping.Evaluate(i);
    grouping.Flush();
}

void EvaluateConstraintRotationGroup(const ConstraintJobData& data, const size_t* group)
{
    constraintjob::EvaluateRotationGroup<kConstraintRotationGroup>(data, group);
}

int32_t EvaluateConstraintRecord(const ConstraintJobRecord& record, ConstraintJobResult& result)
{
    return constraintjob::EvaluateRecord(record, result);
}
