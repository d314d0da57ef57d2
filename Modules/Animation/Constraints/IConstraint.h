#pragma once
// The base of the six constraint components: each moves its own game object's transform (the target) from
// a weighted list of source transforms. The source list, the overall weight, the active switch and the
// manager link are kept here once for every kind; each kind adds its at-rest values, offsets and axis
// flags, and its serialized form, which places these shared fields among its own.

#include "Modules/Animation/Constraints/ConstraintSource.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;

// Three driven-axis flags, read and written as a mask (1 = x, 2 = y, 4 = z).
struct ConstraintAxes
{
    bool x = true, y = true, z = true;

    int32_t GetMask() const { return (x ? 1 : 0) | (y ? 2 : 0) | (z ? 4 : 0); }
    void SetMask(int32_t mask)
    {
        x = (mask & 1) != 0;
        y = (mask & 2) != 0;
        z = (mask & 4) != 0;
    }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, const char* xName, const char* yName, const char* zName)
    {
        transfer.Transfer(x, xName);
        transfer.Transfer(y, yName);
        transfer.Transfer(z, zName);
    }
};

class IConstraint : public Behaviour
{
    ZORVA_DECLARE_OBJECT(IConstraint, Behaviour)
public:
    IConstraint(MemLabelId label, ObjectCreationMode mode);
    ~IConstraint() override;

    // The base's manager update, then, for objects created from code (mode flag 4), the at-rest values
    // taken from the target's current local values.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    // Clamps the weight into [0, 1].
    void CheckConsistency() override;
    // The kind's construction defaults; the sources stay.
    void Reset() override = 0;

    virtual float GetWeight() const { return m_Weight; }
    // Stored as given; only CheckConsistency and the evaluation clamp it.
    virtual void SetWeight(float weight)
    {
        NoteValueChange();
        m_Weight = weight;
    }
    virtual bool GetActive() const { return m_IsContraintActive; }
    virtual void SetActive(bool active);
    virtual bool AppliesRestAndOffsets() const { return true; }
    virtual void SetTransientFlag(bool flag) { m_TransientFlag = flag; }
    bool GetTransientFlag() const { return m_TransientFlag; }
    // The list as a caller may change it: counts as a change of the order's inputs.
    virtual dynamic_array<ConstraintSource>& GetSources()
    {
        NoteOrderChange();
        NoteValueChange();
        return m_Sources;
    }
    const dynamic_array<ConstraintSource>& GetSources() const { return m_Sources; }
    // An index outside [0, count) is ignored. The order does not depend on weights.
    void SetSourceWeight(int32_t index, float weight)
    {
        NoteValueChange();
        if (IsValidSourceIndex(index))
            m_Sources[size_t(index)].weight = weight;
    }
    virtual void SetSources(const dynamic_array<ConstraintSource>& sources);
    // The new entry's index.
    virtual int32_t AddSource(const ConstraintSource& source);
    // An index outside [0, count) is ignored.
    virtual void RemoveSource(int32_t index);
    // Outside [0, count): a source with no transform and weight 0.
    virtual ConstraintSource GetSource(int32_t index) const;
    // Outside [0, count): nothing.
    virtual void SetSource(int32_t index, const ConstraintSource& source);
    virtual int32_t GetEvaluationMode() const { return 0; }

    BehaviourListNode& GetManagerNode() { return m_ManagerNode; }

    // The source's transform, as its reference gives it; the one found last for the same ID stands while the
    // object registry removed nothing since (main thread only).
    Transform* ResolveSourceTransform(const ConstraintSource& source, size_t index);

    // The manager's marks while it orders the constraints (main thread only): the pass in which the
    // constraint was last collected and its item then, and the last dependency gathering that met it.
    uint64_t m_OrderPass = 0;
    int32_t m_OrderItem = -1;
    uint64_t m_GatherMark = 0;

    // Local Euler angles in degrees, in the engine's rotation order.
    static Vector3f EulerDegrees(const Quaternionf& rotation);

    // Moves on every change of what the manager's order reads of any constraint (its link into the manager,
    // active flag, sources, activation, loading, destruction), from any thread.
    static uint64_t GetOrderChangeCount();
    static void NoteOrderChange();

    // Moves on every change of a value the evaluation copies from this constraint (weights, sources, at-rest
    // values, offsets, axes, up settings), through a setter, a mutable list, a reset or a transfer. With the
    // serial, unique to this object, it names the values as they stand: a record holding the same pair
    // holds them still.
    struct ValueStamp
    {
        uint64_t serial;
        uint64_t changes;
    };
    ValueStamp GetValueStamp() const { return ValueStamp{m_ValueSerial, m_ValueChanges}; }
    void NoteValueChange() { ++m_ValueChanges; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

    virtual void CaptureAtRest(Transform& target) = 0;
    // Weight 1, inactive, transient flag clear.
    void ResetShared();
    bool IsValidSourceIndex(int32_t index) const { return index >= 0 && size_t(index) < m_Sources.size(); }

    template <class TransferFunction> void TransferWeight(TransferFunction& transfer)
    {
        NoteValueChange();
        transfer.Transfer(m_Weight, "m_Weight");
    }
    template <class TransferFunction> void TransferActiveAndSources(TransferFunction& transfer)
    {
        NoteOrderChange();
        NoteValueChange();
        transfer.Transfer(m_IsContraintActive, "m_IsContraintActive");
        transfer.Align();
        transfer.Transfer(m_Sources, "m_Sources");
        transfer.Align();
    }

private:
    BehaviourListNode m_ManagerNode;
    dynamic_array<ConstraintSource> m_Sources;
    float m_Weight;
    bool m_IsContraintActive;
    // Kept in memory only: never transferred and read by nothing here.
    bool m_TransientFlag;
    // The transforms the sources' references last gave, by source, and the registry's removals then.
    struct ResolvedSource
    {
        InstanceID id;
        Transform* transform;
    };
    dynamic_array<ResolvedSource> m_ResolvedSources;
    uint64_t m_ResolvedRemovals = ~uint64_t(0);
    uint64_t m_ValueSerial;
    uint64_t m_ValueChanges = 0;
};
