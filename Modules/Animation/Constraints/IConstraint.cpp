/*
 * Holds what constraints share and signals when copies of it go stale. Two counters carry that
 * signal: a process-wide one for whatever the evaluation order depends on, and one per object for
 * values that evaluation copies. Mutators move the matching counter and then write the field, so a
 * holder compares numbers instead of contents. Sources are resolved through a per-index cache that
 * lasts until the object registry removes something.
 */
#include "Modules/Animation/Constraints/IConstraint.h"

#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistryRemovals.h"
#include "Runtime/Math/Simd/QuaternionToEulerSimd.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <atomic>

namespace
{
// Relaxed ordering is enough, since readers only ask whether the number differs and no other data
// is published through it.
std::atomic<uint64_t> s_OrderChanges{0};
// The constructor adds 1 to the old value, so the first serial is 1 and 0 is never handed out at
// start. A constraint built at a freed one's address still gets a different serial.
std::atomic<uint64_t> s_ValueSerials{0};
} // namespace

uint64_t IConstraint::GetOrderChangeCount()
{
    return s_OrderChanges.load(std::memory_order_relaxed);
}

void IConstraint::NoteOrderChange()
{
    s_OrderChanges.fetch_add(1, std::memory_order_relaxed);
}

ZORVA_IMPLEMENT_OBJECT(IConstraint, 285090594, kTypeIsAbstract)

template <class TransferFunction> void IConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(IConstraint)

IConstraint::IConstraint(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ManagerNode(this), m_Sources(kMemDynamicArray), m_Weight(1.0f),
      m_IsContraintActive(false), m_TransientFlag(false), m_ResolvedSources(kMemAnimation),
      m_ValueSerial(s_ValueSerials.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

IConstraint::~IConstraint()
{
    // The manager's kept order holds raw pointers, so destruction has to move the count.
    NoteOrderChange();
}

void IConstraint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NoteOrderChange();
    NoteValueChange();
    Super::AwakeFromLoad(mode);
    // Constraints loaded any other way keep the at-rest values they already have.
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) == 0 || m_GameObject == nullptr)
        return;
    if (Transform* target = m_GameObject->GetTransformPtr())
        CaptureAtRest(*target);
}

void IConstraint::Deactivate(int operation)
{
    NoteOrderChange();
    Super::Deactivate(operation);
}

void IConstraint::SetActive(bool active)
{
    // Setting the same value leaves the count still, which spares the manager a comparison of its
    // whole record.
    if (active != m_IsContraintActive)
        NoteOrderChange();
    m_IsContraintActive = active;
}

void IConstraint::CheckConsistency()
{
    Super::CheckConsistency();
    NoteValueChange();
    if (m_Weight < 0.0f)
        m_Weight = 0.0f;
    else if (m_Weight > 1.0f)
        m_Weight = 1.0f;
}

Transform* IConstraint::ResolveSourceTransform(const ConstraintSource& source, size_t index)
{
    const uint64_t removals = GetObjectRegistryRemovalCount();
    if (removals != m_ResolvedRemovals)
    {
        // A removed object may be one of the cached transforms, so the entries are dropped before
        // any pointer is read. The initial count of all ones forces this on first use.
        m_ResolvedSources.clear();
        m_ResolvedRemovals = removals;
    }
    const InstanceID id = source.sourceTransform.GetInstanceID();
    // Only a found transform is kept: an ID that named nothing may name an object registered since.
    if (index < m_ResolvedSources.size() && m_ResolvedSources[index].id == id && m_ResolvedSources[index].transform)
        return m_ResolvedSources[index].transform;
    Transform* transform = source.sourceTransform;
    // Index 3 on an empty cache makes four entries; 0 to 2 hold a null transform and so count as
    // misses.
    if (index >= m_ResolvedSources.size())
        m_ResolvedSources.resize_initialized(index + 1, ResolvedSource{kInstanceIDNone, nullptr});
    m_ResolvedSources[index] = ResolvedSource{id, transform};
    return transform;
}

void IConstraint::ResetShared()
{
    NoteOrderChange();
    NoteValueChange();
    m_Weight = 1.0f;
    m_IsContraintActive = false;
    m_TransientFlag = false;
}

void IConstraint::SetSources(const dynamic_array<ConstraintSource>& sources)
{
    NoteOrderChange();
    NoteValueChange();
    // The mutable GetSources returns this very list, so a caller may pass it back after editing it
    // in place.
    if (&sources != &m_Sources)
        m_Sources = sources;
}

int32_t IConstraint::AddSource(const ConstraintSource& source)
{
    NoteOrderChange();
    NoteValueChange();
    m_Sources.push_back(source);
    return int32_t(m_Sources.size() - 1);
}

void IConstraint::RemoveSource(int32_t index)
{
    NoteOrderChange();
    NoteValueChange();
    if (IsValidSourceIndex(index))
        m_Sources.erase(m_Sources.begin() + index);
}

ConstraintSource IConstraint::GetSource(int32_t index) const
{
    return IsValidSourceIndex(index) ? m_Sources[size_t(index)] : ConstraintSource();
}

void IConstraint::SetSource(int32_t index, const ConstraintSource& source)
{
    // The new entry may name another transform, so the order is marked too, unlike in
    // SetSourceWeight.
    NoteOrderChange();
    NoteValueChange();
    if (IsValidSourceIndex(index))
        m_Sources[size_t(index)] = source;
}

void IConstraint::AddToManager()
{
    NoteOrderChange();
    if (ConstraintManager* manager = GetConstraintManager())
        manager->LinkIntoOrderList(m_ManagerNode, -1);
}

void IConstraint::RemoveFromManager()
{
    NoteOrderChange();
    m_ManagerNode.RemoveFromList();
}

Vector3f IConstraint::EulerDegrees(const Quaternionf& rotation)
{
    const Vector4f e = QuaternionToEulerSimd(rotation, kOrderZXY);
    // The factor is 180/π: 1.5708 radians becomes about 90 degrees.
    return Vector3f(e.x, e.y, e.z) * 57.29578f;
}
