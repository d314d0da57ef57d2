#pragma once
// Writes the local values of one transform straight into its hierarchy block, as the Transform's local setters
// do: the block is looked up once for all of them, and the change marks of the values written are set on the
// transform and its descendants in one walk when the writer goes.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstdint>

class TransformBlockWriter
{
public:
    // The hierarchy is not queued for the change visits, as with the setters that take extra change kinds: the
    // writer's caller queues the blocks it wrote.
    TransformBlockWriter(Transform& transform, uint64_t extraChanges) : m_Extra(extraChanges)
    {
        const TransformAccess access = transform.GetTransformAccess();
        m_Hierarchy = access.hierarchy;
        m_Index = access.index;
    }
    ~TransformBlockWriter()
    {
        if (m_Changed)
            MarkSelfAndDescendants(*m_Hierarchy, m_Index, m_Self, m_Below);
    }
    TransformBlockWriter(const TransformBlockWriter&) = delete;
    TransformBlockWriter& operator=(const TransformBlockWriter&) = delete;

    void Position(const Vector3f& position)
    {
        TransformTRS& trs = m_Hierarchy->localTRS[m_Index];
        const bool changed = !(trs.t == position);
        trs.t = position;
        if (changed)
            Mark(m_Hierarchy->systemOwnChangeMask | m_Hierarchy->systemTranslationMask,
                 m_Hierarchy->systemTranslationMask);
    }

    void Rotation(const Quaternionf& rotation)
    {
        TransformTRS& trs = m_Hierarchy->localTRS[m_Index];
        // Normalised as the setter does.
        const float n =
            rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
        const Quaternionf q = n > 1e-30f ? rotation * (1.0f / std::sqrt(n)) : Quaternionf::identity();
        const bool changed = !(trs.q == q);
        trs.q = q;
        if (changed)
            Mark(m_Hierarchy->systemOwnChangeMask | m_Hierarchy->systemRotationMask,
                 m_Hierarchy->systemTranslationMask | m_Hierarchy->systemRotationMask);
    }

    void Scale(const Vector3f& scale)
    {
        TransformTRS& trs = m_Hierarchy->localTRS[m_Index];
        const bool changed = !(trs.s == scale);
        trs.s = scale;
        if (!changed)
            return;
        m_Hierarchy->transformType[m_Index] = TransformHierarchy::ComputeTransformType(scale);
        Mark(m_Hierarchy->systemOwnChangeMask | m_Hierarchy->systemScaleMask,
             m_Hierarchy->systemTranslationMask | m_Hierarchy->systemRotationMask | m_Hierarchy->systemScaleMask);
    }

    // Whether any written value differs from the one it replaced.
    bool Changed() const { return m_Changed; }

private:
    void Mark(uint64_t self, uint64_t below)
    {
        m_Changed = true;
        m_Self |= self | m_Extra;
        m_Below |= below | m_Extra;
    }

    uint64_t m_Extra;
    TransformHierarchy* m_Hierarchy = nullptr;
    uint32_t m_Index = 0;
    uint64_t m_Self = 0;
    uint64_t m_Below = 0;
    bool m_Changed = false;
};
