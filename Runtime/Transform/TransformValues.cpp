// Value reads and writes of Transform: local values live in the block; world values are recomputed by
// walking parent indices on every call. Writes compare, store, leave change marks and queue the block.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Simd/QuaternionToEulerSimd.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// Scales smaller in magnitude than this count as zero when inverted, so 1e-10 gives 0 instead of
// 1e10.
const float kInverseScaleEpsilon = 1e-9f;
const float kDegreesToRadians = 0.017453292f;
const float kRadiansToDegrees = 57.29578f;

Quaternionf NormalizeSafe(const Quaternionf& q)
{
    // n is the squared length, so the limit below stands for a length of about 1e-15. A NaN
    // component fails that comparison too and yields identity.
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n > 1e-30f)
        return q * (1.0f / std::sqrt(n));
    return Quaternionf::identity();
}

float InverseScale(float s)
{
    // A flattened axis has no inverse; returning 0 keeps infinities out of the inverse walks.
    return std::fabs(s) < kInverseScaleEpsilon ? 0.0f : 1.0f / s;
}

Vector3f InverseScale(const Vector3f& s)
{
    return Vector3f(InverseScale(s.x), InverseScale(s.y), InverseScale(s.z));
}

float Sign(float v)
{
    // signbit treats -0 as negative and the result is never 0, so multiplying by it cannot wipe
    // out a quaternion component.
    return std::signbit(v) ? -1.0f : 1.0f;
}

// The child rotation as seen through a parent whose scale mirrors some axes.
Quaternionf MirrorByScale(const Quaternionf& q, const Vector3f& s)
{
    // Scale (-1, 1, 1) gives sx = -1, which keeps x and w and negates y and z. With all three axes
    // negative each product holds two minus signs and q is unchanged. Mirroring twice returns q,
    // which InverseRotation relies on.
    const float sx = Sign(s.x), sy = Sign(s.y), sz = Sign(s.z);
    return Quaternionf(q.x * sy * sz, q.y * sx * sz, q.z * sx * sy, q.w);
}

Vector3f FlipByScaleSign(const Vector3f& d, const Vector3f& s)
{
    // Only the signs of the scale act, so the length of d is kept, and flipping twice restores d.
    return Vector3f(std::signbit(s.x) ? -d.x : d.x, std::signbit(s.y) ? -d.y : d.y, std::signbit(s.z) ? -d.z : d.z);
}

// Equality under float comparison: +0 equals -0, NaN equals nothing.
bool SameValue(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool SameValue(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

Matrix4x4f TRSMatrix(const TransformTRS& trs)
{
    Matrix4x4f m;
    m.SetTRS(trs.t, trs.q, trs.s);
    return m;
}

// S^-1 * R^-1 * T^-1 of one level.
Matrix4x4f InverseTRSMatrix(const TransformTRS& trs)
{
    // The rigid part is undone first and the scale last, so S^-1 stands on the left. An axis with
    // zero scale yields a row of zeros.
    Matrix4x4f rt;
    rt.SetTRInverse(trs.t, trs.q);
    Matrix4x4f s;
    s.SetScale(InverseScale(trs.s));
    Matrix4x4f out;
    MultiplyAffineMatrices(s, rt, out);
    return out;
}

Matrix3x3f RSMatrix(const TransformTRS& trs)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(trs.q, m);
    m.Scale(trs.s);
    return m;
}

// The element and its ancestors, root last; small chains stay on the stack.
class AncestorChain
{
public:
    AncestorChain(const TransformHierarchy& h, uint32_t index) : m_Data(m_Stack), m_Size(0), m_Capacity(kStack)
    {
        // Parent links only lead upward, so entry 0 is the element and the last entry the root;
        // callers that need the root first walk the chain backwards. The 65th entry is the first
        // to need the heap.
        for (int32_t i = static_cast<int32_t>(index); i >= 0; i = h.parentIndices[i])
        {
            if (m_Size == m_Capacity)
                Grow();
            m_Data[m_Size++] = i;
        }
    }
    ~AncestorChain()
    {
        // m_Data points at the member array until the first Grow(), and that array must not be
        // freed.
        if (m_Data != m_Stack)
            ZORVA_FREE(kMemTempAlloc, m_Data);
    }
    // A copied m_Data would point into the other object's array or lead to a second free of one
    // heap block.
    AncestorChain(const AncestorChain&) = delete;
    AncestorChain& operator=(const AncestorChain&) = delete;
    uint32_t size() const { return m_Size; }
    int32_t operator[](uint32_t i) const { return m_Data[i]; }

private:
    enum
    {
        kStack = 64
    };
    void Grow()
    {
        int32_t* data = static_cast<int32_t*>(ZORVA_MALLOC(kMemTempAlloc, sizeof(int32_t) * m_Capacity * 2));
        std::copy(m_Data, m_Data + m_Size, data);
        if (m_Data != m_Stack)
            ZORVA_FREE(kMemTempAlloc, m_Data);
        m_Data = data;
        m_Capacity *= 2;
    }
    int32_t m_Stack[kStack];
    int32_t* m_Data;
    uint32_t m_Size;
    uint32_t m_Capacity;
};

} // namespace

namespace transformhierarchy
{
Vector3f WorldPosition(const TransformHierarchy& h, uint32_t index)
{
    // p starts in the parent's space and each turn lifts it one level: scale, rotate, translate.
    // The element's own rotation and scale have no part. With t = (1, 0, 0) under an unrotated
    // root at x = 5 with scale 2, x becomes 5 + 2 * 1 = 7.
    Vector3f p = h.localTRS[index].t;
    for (int32_t a = h.parentIndices[index]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& trs = h.localTRS[a];
        p = trs.t + RotateVectorByQuat(trs.q, Scale(trs.s, p));
    }
    return p;
}

Quaternionf WorldRotation(const TransformHierarchy& h, uint32_t index)
{
    // Each ancestor's rotation goes on the left, after the rotation so far has been mirrored by
    // the signs of that ancestor's scale. The element's own scale is not used.
    Quaternionf q = h.localTRS[index].q;
    for (int32_t a = h.parentIndices[index]; a >= 0; a = h.parentIndices[a])
        q = h.localTRS[a].q * MirrorByScale(q, h.localTRS[a].s);
    return q;
}

// A world point in the space of the element (root down to it).
Vector3f InversePoint(const TransformHierarchy& h, uint32_t index, Vector3f p)
{
    // Writes under a root are the common case: one level, no chain.
    if (h.parentIndices[index] < 0)
    {
        const TransformTRS& trs = h.localTRS[index];
        return Scale(RotateVectorByQuat(Conjugate(trs.q), p - trs.t), InverseScale(trs.s));
    }
    AncestorChain chain(h, index);
    // The test comes before the decrement, so the body sees k from size - 1 down to 0: the root is
    // undone first, because p starts in world space.
    for (uint32_t k = chain.size(); k-- > 0;)
    {
        const TransformTRS& trs = h.localTRS[chain[k]];
        // The steps of WorldPosition in reverse: for a root at x = 5 with scale 2, 7 becomes (7 -
        // 5) * 0.5 = 1. The conjugate is the inverse only of a unit quaternion; the rotation
        // setters normalize before storing.
        p = Scale(RotateVectorByQuat(Conjugate(trs.q), p - trs.t), InverseScale(trs.s));
    }
    return p;
}

// A world rotation in the space of the element (the inverse of WorldRotation's rule).
Quaternionf InverseRotation(const TransformHierarchy& h, uint32_t index, Quaternionf q)
{
    AncestorChain chain(h, index);
    for (uint32_t k = chain.size(); k-- > 0;)
    {
        const TransformTRS& trs = h.localTRS[chain[k]];
        // WorldRotation builds parent * mirror(child). Multiplying by the conjugate leaves
        // mirror(child), and mirroring again gives the child, so the mirror has to come after the
        // product.
        q = MirrorByScale(Conjugate(trs.q) * q, trs.s);
    }
    return q;
}
} // namespace transformhierarchy

// Reads ------------------------------------------------------------------------------------------------------

Vector3f Transform::GetLocalPosition()
{
    const TransformAccess a = GetTransformAccess();
    return a.hierarchy->localTRS[a.index].t;
}

Quaternionf Transform::GetLocalRotation()
{
    const TransformAccess a = GetTransformAccess();
    return a.hierarchy->localTRS[a.index].q;
}

Vector3f Transform::GetLocalScale()
{
    const TransformAccess a = GetTransformAccess();
    return a.hierarchy->localTRS[a.index].s;
}

Vector3f Transform::GetPosition()
{
    const TransformAccess a = GetTransformAccess();
    return transformhierarchy::WorldPosition(*a.hierarchy, a.index);
}

Quaternionf Transform::GetRotation()
{
    const TransformAccess a = GetTransformAccess();
    return transformhierarchy::WorldRotation(*a.hierarchy, a.index);
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation)
{
    const TransformAccess a = GetTransformAccess();
    const TransformHierarchy& h = *a.hierarchy;
    // One walk carries both values up, with the same steps as WorldPosition and WorldRotation; a
    // change to either rule has to be made here too.
    Vector3f p = h.localTRS[a.index].t;
    Quaternionf q = h.localTRS[a.index].q;
    for (int32_t i = h.parentIndices[a.index]; i >= 0; i = h.parentIndices[i])
    {
        const TransformTRS& trs = h.localTRS[i];
        p = trs.t + RotateVectorByQuat(trs.q, Scale(trs.s, p));
        q = trs.q * MirrorByScale(q, trs.s);
    }
    position = p;
    rotation = q;
}

void CalculateLocalToWorldMatrix(const TransformHierarchy& h, uint32_t index, Matrix4x4f& out)
{
    // Each ancestor's matrix is multiplied on the left, so after every turn out maps from the
    // element's space to the space above the last level handled.
    out = TRSMatrix(h.localTRS[index]);
    for (int32_t i = h.parentIndices[index]; i >= 0; i = h.parentIndices[i])
    {
        const Matrix4x4f level = TRSMatrix(h.localTRS[i]);
        Matrix4x4f product;
        MultiplyAffineMatrices(level, out, product);
        out = product;
    }
    // Indices 3, 7, 11 and 15 are the bottom row in column-major storage; writing them makes the
    // row exactly 0, 0, 0, 1 whatever the products left there.
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

uint8_t CalculateTransformType(const TransformHierarchy& h, uint32_t index)
{
    // The stored flags describe the element's own scale, so those of the ancestors are folded in
    // here, ancestor as first argument and accumulated type as second.
    uint8_t type = h.transformType[index];
    for (int32_t i = h.parentIndices[index]; i >= 0; i = h.parentIndices[i])
        type = TransformHierarchy::CombineScaleFlags(h.transformType[i], type);
    return type;
}

void Transform::GetLocalToWorldMatrix(Matrix4x4f& out)
{
    const TransformAccess a = GetTransformAccess();
    CalculateLocalToWorldMatrix(*a.hierarchy, a.index, out);
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix()
{
    const TransformAccess a = GetTransformAccess();
    const TransformHierarchy& h = *a.hierarchy;
    // Each level is inverted by itself and multiplied on the right: element^-1 * parent^-1 up to
    // root^-1. With no general matrix inversion, a zero scale gives zeros rather than a failed
    // inverse.
    Matrix4x4f out = InverseTRSMatrix(h.localTRS[a.index]);
    for (int32_t i = h.parentIndices[a.index]; i >= 0; i = h.parentIndices[i])
    {
        const Matrix4x4f level = InverseTRSMatrix(h.localTRS[i]);
        Matrix4x4f product;
        MultiplyAffineMatrices(out, level, product);
        out = product;
    }
    return out;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale()
{
    // Ancestor scales still shape the position and can mirror the rotation; only the scaling of
    // the axes is left out of the matrix.
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTR(p, q);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale()
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTRInverse(p, q);
    return m;
}

Matrix3x3f Transform::GetWorldScaleMatrix()
{
    const TransformAccess a = GetTransformAccess();
    const TransformHierarchy& h = *a.hierarchy;
    // product grows into the rotation and scale of the whole chain, root on the left. Taking the
    // world rotation off the left leaves the scale, with skew in the off-diagonal entries when a
    // rotated child sits under a non-uniform scale.
    Matrix3x3f product = RSMatrix(h.localTRS[a.index]);
    for (int32_t i = h.parentIndices[a.index]; i >= 0; i = h.parentIndices[i])
        product = RSMatrix(h.localTRS[i]) * product;
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(transformhierarchy::WorldRotation(h, a.index), inverseRotation);
    inverseRotation.Transpose();
    return inverseRotation * product;
}

Vector3f Transform::GetLossyScale()
{
    // Only the diagonal is kept, so skew is lost. A parent scale of (2, 1, 1) over an unscaled
    // child turned 90 degrees about z reads (1, 2, 1), because the child's y axis lies along the
    // parent's x.
    const Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Vector3f Transform::TransformPoint(const Vector3f& point)
{
    const TransformAccess a = GetTransformAccess();
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f p = point;
    // The walk starts at the element itself, not at its parent, so its own scale and rotation
    // apply too; the point (0, 0, 0) gives GetPosition().
    for (int32_t i = static_cast<int32_t>(a.index); i >= 0; i = h.parentIndices[i])
    {
        const TransformTRS& trs = h.localTRS[i];
        p = trs.t + RotateVectorByQuat(trs.q, Scale(trs.s, p));
    }
    return p;
}

Vector3f Transform::TransformVector(const Vector3f& vector)
{
    const TransformAccess a = GetTransformAccess();
    const TransformHierarchy& h = *a.hierarchy;
    Vector3f v = vector;
    // Translations are left out, but scales do change the length of the vector.
    for (int32_t i = static_cast<int32_t>(a.index); i >= 0; i = h.parentIndices[i])
        v = RotateVectorByQuat(h.localTRS[i].q, Scale(h.localTRS[i].s, v));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction)
{
    const TransformAccess a = GetTransformAccess();
    const TransformHierarchy& h = *a.hierarchy;
    // The element's own scale is skipped, signs included, and ancestors contribute only their
    // signs. Unit rotations therefore keep the length of the direction.
    Vector3f d = RotateVectorByQuat(h.localTRS[a.index].q, direction);
    for (int32_t i = h.parentIndices[a.index]; i >= 0; i = h.parentIndices[i])
        d = RotateVectorByQuat(h.localTRS[i].q, FlipByScaleSign(d, h.localTRS[i].s));
    return d;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point)
{
    const TransformAccess a = GetTransformAccess();
    return transformhierarchy::InversePoint(*a.hierarchy, a.index, point);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction)
{
    const TransformAccess a = GetTransformAccess();
    const TransformHierarchy& h = *a.hierarchy;
    AncestorChain chain(h, a.index);
    Vector3f d = direction;
    // The loop ends at k = 1, because entry 0 is the element, whose scale must stay out as in
    // TransformDirection. For a root the body does not run and only the last rotation applies.
    for (uint32_t k = chain.size(); k-- > 1;)
    {
        const TransformTRS& trs = h.localTRS[chain[k]];
        d = FlipByScaleSign(RotateVectorByQuat(Conjugate(trs.q), d), trs.s);
    }
    return RotateVectorByQuat(Conjugate(h.localTRS[a.index].q), d);
}

Vector3f Transform::GetLocalEulerAngles(int order)
{
    // Angles leave the converter in radians. Writing them back with SetLocalEulerAngles() needs
    // the same order value.
    const Vector4f e = QuaternionToEulerSimd(GetLocalRotation(), order);
    return Vector3f(e.x, e.y, e.z) * kRadiansToDegrees;
}

uint8_t Transform::GetTransformType()
{
    const TransformAccess a = GetTransformAccess();
    return CalculateTransformType(*a.hierarchy, a.index);
}

// Writes -------------------------------------------------------------------------------------------------------

Vector3f Transform::WorldToParentPosition(const Vector3f& position)
{
    const TransformHierarchy& h = *m_Hierarchy;
    const int32_t parent = h.parentIndices[m_Index];
    // The parent space of a root is world space, so the value passes through. InversePoint gets
    // the parent's index, so the element's own transform is not undone.
    return parent < 0 ? position : transformhierarchy::InversePoint(h, static_cast<uint32_t>(parent), position);
}

Quaternionf Transform::WorldToParentRotation(const Quaternionf& rotation)
{
    const TransformHierarchy& h = *m_Hierarchy;
    const int32_t parent = h.parentIndices[m_Index];
    // The result is not normalized here; the callers' paths do that before comparing and storing.
    return parent < 0 ? rotation : transformhierarchy::InverseRotation(h, static_cast<uint32_t>(parent), rotation);
}

namespace
{
// A local value changed: mark the transform and its subtree, and queue the tree for the change visits.
void MarkAndQueue(TransformHierarchy& h, uint32_t index, uint64_t selfMask, uint64_t belowMask, bool queue)
{
    // Marks are set before the queue call, and also when queue is false or there is no dispatcher.
    MarkSelfAndDescendants(h, index, selfMask, belowMask);
    if (queue && TransformChangeDispatch::Get() != nullptr)
        TransformChangeDispatch::Get()->QueueHierarchy(h);
}
} // namespace

void Transform::SetLocalPositionInternal(const Vector3f& position, uint64_t selfMask, uint64_t belowMask, bool queue)
{
    const TransformAccess a = GetTransformAccess();
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& trs = h.localTRS[a.index];
    // Compared before the store overwrites the old value. The store itself is unconditional, so -0
    // replaces +0 without leaving a mark.
    const bool changed = !SameValue(trs.t, position);
    trs.t = position;
    if (!changed)
        return;
    MarkAndQueue(h, a.index, selfMask, belowMask, queue);
}

void Transform::SetLocalRotationInternal(const Quaternionf& rotation, uint64_t selfMask, uint64_t belowMask, bool queue)
{
    const TransformAccess a = GetTransformAccess();
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& trs = h.localTRS[a.index];
    // Normalizing first makes (0, 0, 0, 2) over a stored identity no change. The negated
    // quaternion is the same rotation but does count as a change.
    const Quaternionf q = NormalizeSafe(rotation);
    const bool changed = !SameValue(trs.q, q);
    trs.q = q;
    if (!changed)
        return;
    MarkAndQueue(h, a.index, selfMask, belowMask, queue);
}

void Transform::SetLocalScaleInternal(const Vector3f& scale, uint64_t selfMask, uint64_t belowMask, bool queue)
{
    const TransformAccess a = GetTransformAccess();
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& trs = h.localTRS[a.index];
    const bool changed = !SameValue(trs.s, scale);
    trs.s = scale;
    if (!changed)
        return;
    // The flags derive from the scale and must be refreshed with it, since
    // CalculateTransformType() reads them without looking at the scale.
    h.transformType[a.index] = TransformHierarchy::ComputeTransformType(scale);
    MarkAndQueue(h, a.index, selfMask, belowMask, queue);
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    // Descendants move in the world while their local values stay as they are, so they get the
    // translation kinds but not the own-change kinds.
    SetLocalPositionInternal(position, h.systemOwnChangeMask | h.systemTranslationMask, h.systemTranslationMask, true);
}

void Transform::SetPosition(const Vector3f& position)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    // The change test compares local values: a world position that maps to the stored local one
    // leaves no marks.
    SetLocalPositionInternal(WorldToParentPosition(position), h.systemOwnChangeMask | h.systemTranslationMask,
                             h.systemTranslationMask, true);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    // Descendants swing around this transform, so their world positions change along with their
    // rotations; its own position does not, and translation is not added to its mask.
    SetLocalRotationInternal(rotation, h.systemOwnChangeMask | h.systemRotationMask,
                             h.systemTranslationMask | h.systemRotationMask, true);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    SetLocalRotationInternal(WorldToParentRotation(rotation), h.systemOwnChangeMask | h.systemRotationMask,
                             h.systemTranslationMask | h.systemRotationMask, true);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, int order)
{
    SetLocalRotation(EulerToQuaternion(degrees * kDegreesToRadians, order));
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    const float lengthSquared = SqrMagnitude(worldAxis);
    Quaternionf q = Quaternionf::identity();
    // The angle is in radians. A near-zero axis or an angle of 0 leaves q as identity. Axis (0, 0,
    // 2) with angle pi has lengthSquared 4, is scaled to (0, 0, 1) and gives q of about (0, 0, 1,
    // 0).
    if (lengthSquared > 1e-30f && angle != 0.0f)
    {
        const Vector3f axis = worldAxis * (1.0f / std::sqrt(lengthSquared));
        const float s = std::sin(angle * 0.5f);
        q = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    }
    // With q on the left the turn is about a world axis; on the right the axis would be read in
    // the transform's own space. The position is not touched.
    SetRotation(q * GetRotation());
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    // A new scale moves the descendants, can mirror their rotations and rescales them, so they get
    // all three kinds.
    SetLocalScaleInternal(scale, h.systemOwnChangeMask | h.systemScaleMask,
                          h.systemTranslationMask | h.systemRotationMask | h.systemScaleMask, true);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const TransformAccess a = GetTransformAccess();
    TransformHierarchy& h = *a.hierarchy;
    // Setting both values here marks the subtree once and queues once, where SetPosition()
    // followed by SetRotation() could do each twice.
    const Vector3f localPosition = WorldToParentPosition(position);
    const Quaternionf localRotation = NormalizeSafe(WorldToParentRotation(rotation));
    TransformTRS& trs = h.localTRS[a.index];
    const bool positionChanged = !SameValue(trs.t, localPosition);
    const bool rotationChanged = !SameValue(trs.q, localRotation);
    trs.t = localPosition;
    trs.q = localRotation;
    if (!positionChanged && !rotationChanged)
        return;
    // The masks follow what really changed: a pure move gives descendants the translation kinds,
    // while a turn gives them translation and rotation.
    uint64_t self = h.systemOwnChangeMask, below = 0;
    if (positionChanged)
    {
        self |= h.systemTranslationMask;
        below |= h.systemTranslationMask;
    }
    if (rotationChanged)
    {
        self |= h.systemRotationMask;
        below |= h.systemTranslationMask | h.systemRotationMask;
    }
    MarkSelfAndDescendants(h, a.index, self, below);
    if (TransformChangeDispatch::Get() != nullptr)
        TransformChangeDispatch::Get()->QueueHierarchy(h);
}

void Transform::SetWorldPose(const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale)
{
    const TransformAccess a = GetTransformAccess();
    TransformHierarchy& h = *a.hierarchy;
    const Vector3f localPosition = WorldToParentPosition(position);
    const Quaternionf localRotation = NormalizeSafe(WorldToParentRotation(rotation));
    TransformTRS& trs = h.localTRS[a.index];
    const bool positionChanged = !SameValue(trs.t, localPosition);
    const bool rotationChanged = !SameValue(trs.q, localRotation);
    trs.t = localPosition;
    trs.q = localRotation;

    // Local scale: diag(R(local)^-1 * P^-1 * R(world) * W), P^-1 the parent chain's S^-1 * R^-1 levels.
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    // worldScale has the form GetWorldScaleMatrix() returns, with the world rotation taken off;
    // multiplying it back on the left restores the rotation and scale of the whole chain.
    m = m * worldScale;
    // P^-1 = (S^-1 R^-1)(parent) * (S^-1 R^-1)(grandparent) * ... ; applied to R(world) * W on the right.
    Matrix3x3f chain = Matrix3x3f::identity;
    // For a root the loop does not run and chain stays identity.
    for (int32_t i = h.parentIndices[a.index]; i >= 0; i = h.parentIndices[i])
    {
        Matrix3x3f inverseRotation;
        QuaternionToMatrix3x3(h.localTRS[i].q, inverseRotation);
        inverseRotation.Transpose();
        Matrix3x3f inverseScale = Matrix3x3f::identity;
        inverseScale.Scale(InverseScale(h.localTRS[i].s));
        chain = chain * (inverseScale * inverseRotation);
    }
    Matrix3x3f localInverseRotation;
    QuaternionToMatrix3x3(localRotation, localInverseRotation);
    localInverseRotation.Transpose();
    // With the parents and the local rotation undone, the diagonal is the local scale and any skew
    // is dropped. A world scale of 6 under an unrotated parent of scale 2 gives 0.5 * 6 = 3.
    const Matrix3x3f local = localInverseRotation * (chain * m);
    const Vector3f scale(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    // Compared bit by bit, unlike position and rotation: -0 over +0 is a change, a NaN with the
    // same bits is not.
    const bool scaleChanged = std::memcmp(&trs.s, &scale, sizeof(Vector3f)) != 0;

    uint64_t self = 0, below = 0;
    if (positionChanged || rotationChanged || scaleChanged)
        self |= h.systemOwnChangeMask;
    if (positionChanged)
    {
        self |= h.systemTranslationMask;
        below |= h.systemTranslationMask;
    }
    if (rotationChanged)
    {
        self |= h.systemRotationMask;
        below |= h.systemTranslationMask | h.systemRotationMask;
    }
    if (scaleChanged)
    {
        trs.s = scale;
        h.transformType[a.index] = TransformHierarchy::ComputeTransformType(scale);
        self |= h.systemScaleMask;
        below |= h.systemTranslationMask | h.systemRotationMask | h.systemScaleMask;
    }
    // This path leaves marks but does not queue the hierarchy, unlike SetPositionAndRotation().
    if (self != 0)
        MarkSelfAndDescendants(h, a.index, self, below);
}

void Transform::SetLocalPositionWithExtraKinds(const Vector3f& position, uint64_t extra)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    // The extra kinds reach the descendants too, but an equal position leaves no marks at all,
    // extra ones included. The hierarchy is not queued.
    SetLocalPositionInternal(position, h.systemOwnChangeMask | h.systemTranslationMask | extra,
                             h.systemTranslationMask | extra, false);
}

void Transform::SetLocalPositionExcluding(const Vector3f& position, uint64_t excluded)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    // Excluded kinds are dropped from both masks while the value is stored all the same. If
    // own-change were 1, translation 2 and excluded 2, self would get 1 and descendants 0.
    SetLocalPositionInternal(position, (h.systemOwnChangeMask | h.systemTranslationMask) & ~excluded,
                             h.systemTranslationMask & ~excluded, false);
}

void Transform::SetLocalRotationWithExtraKinds(const Quaternionf& rotation, uint64_t extra)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    SetLocalRotationInternal(rotation, h.systemOwnChangeMask | h.systemRotationMask | extra,
                             h.systemTranslationMask | h.systemRotationMask | extra, false);
}

void Transform::SetLocalScaleWithExtraKinds(const Vector3f& scale, uint64_t extra)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    // The type flags are still refreshed on a change, since this goes through the same internal
    // setter as SetLocalScale().
    SetLocalScaleInternal(scale, h.systemOwnChangeMask | h.systemScaleMask | extra,
                          h.systemTranslationMask | h.systemRotationMask | h.systemScaleMask | extra, false);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    // Only the queue call is left out; the marks are the same as those of SetPosition().
    SetLocalPositionInternal(WorldToParentPosition(position), h.systemOwnChangeMask | h.systemTranslationMask,
                             h.systemTranslationMask, false);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    const TransformHierarchy& h = *GetTransformAccess().hierarchy;
    SetLocalRotationInternal(WorldToParentRotation(rotation), h.systemOwnChangeMask | h.systemRotationMask,
                             h.systemTranslationMask | h.systemRotationMask, false);
}
