/*
 * Keeps a portal's open flag and its gate in the occlusion data in step. Loading, SetOpen and
 * deactivation all report through WriteGateState, which does nothing until SetPortalIndex has
 * supplied a gate index. Portals join a global list on loading and leave it on deactivation, and
 * ResetPortalIndices walks that list to unbind them.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(OcclusionPortal, 41, kTypeNoFlags)

namespace
{
RuntimeStatic<IntrusiveList<OcclusionPortal>> s_OcclusionPortals(kMemRenderer, 16, "Rendering", "OcclusionPortals");
} // namespace

IntrusiveList<OcclusionPortal>& OcclusionPortal::GetPortalList()
{
    return *s_OcclusionPortals.Get();
}

void OcclusionPortal::ResetPortalIndices()
{
    // Asks for an existing list only, so a reset does not create one just to find it empty.
    IntrusiveList<OcclusionPortal>* list = s_OcclusionPortals.GetIfExists();
    if (list == nullptr)
        return;
    for (IntrusiveList<OcclusionPortal>::Node* node = list->front(); node != nullptr && node != list->end();
         node = node->GetNext())
        node->GetData()->m_PortalIndex = -1;
}

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), m_ListNode(this)
{
}

void OcclusionPortal::Reset()
{
    Super::Reset();
    m_Open = true;
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

template <class TransferFunction> void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    TransferStoredBool(transfer, m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(OcclusionPortal)

bool OcclusionPortal::IsOpen() const
{
    const GameObject* go = GetGameObjectPtr();
    // A portal is closed only if it has an active game object and its own flag is off.
    return go == nullptr || !go->IsActive() || m_Open;
}

void OcclusionPortal::WriteGateState(bool open)
{
    // An unbound portal has no gate to write; its state remains in m_Open.
    if (m_PortalIndex == -1)
        return;
    RendererScene& scene = GetRendererScene();
    IUmbra* umbra = GetIUmbra();
    if (umbra != nullptr && scene.GetOcclusionTome() != nullptr && scene.GetGateStates() != nullptr)
        umbra->SetGateState(scene.GetOcclusionTome(), scene.GetGateStates(), m_PortalIndex, open);
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const GameObject* go = GetGameObjectPtr();
    // The list test keeps a repeated load from inserting the same node twice.
    if (!m_ListNode.IsInList() && go != nullptr && go->IsActive())
        GetPortalList().push_front(m_ListNode);
    WriteGateState(IsOpen());
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    // Writes the effective state, not the argument: closing a portal on an inactive object stores
    // false but leaves the gate open.
    WriteGateState(IsOpen());
}

void OcclusionPortal::Deactivate(int operation)
{
    // Passes true directly because IsOpen could still report closed here, which would leave the
    // gate shut after the portal is gone.
    WriteGateState(true);
    m_ListNode.RemoveFromList();
    Super::Deactivate(operation);
}
