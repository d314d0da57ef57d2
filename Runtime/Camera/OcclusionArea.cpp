/*
 * Sets the box's defaults, a unit cube at the origin marked as a view volume, and moves its three
 * values to and from storage in a fixed order.
 */
#include "Runtime/Camera/OcclusionArea.h"

#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"

#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(OcclusionArea, 192, kTypeNoFlags)

OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
    m_IsViewVolume = true;
}

template <class TransferFunction> void OcclusionArea::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    // Remapping concerns object references only, and this class adds none to its base, so the
    // plain values are skipped at compile time.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    TransferStoredBool(transfer, m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(OcclusionArea)
