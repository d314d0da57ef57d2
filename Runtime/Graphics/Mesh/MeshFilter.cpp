/*
 * Pushes a serialized mesh reference into the MeshRenderer of the same game object. Loading and
 * the added-component message go through AssignMeshToRenderer, which skips a renderer that already
 * holds the ID, while the setters pass the ID on without comparing. Both then send the changed
 * message, after the renderer has been updated. Without a game object a setter stores the
 * reference and does nothing more.
 */
#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(MeshFilter, 33, kTypeNoFlags, &MeshFilter::InitializeClass, nullptr, nullptr)

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(MeshFilter)

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

void MeshFilter::InitializeClass()
{
    // Data saved with the name m_LodMesh is read into m_Mesh, so this pair must stay registered
    // for such data to keep its mesh.
    RegisterAllowNameConversion(GetClassStringStatic(), "m_LodMesh", "m_Mesh");
    RegisterMessageCallback<&MeshFilter::OnDidAddComponent>(kDidAddComponent);
}

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SendMeshFilterChanged()
{
    MessageData data;
    m_GameObject->SendMessage(kMeshFilterChanged, data);
}

Mesh* MeshFilter::GetSharedMesh() const
{
    return m_Mesh.Dereference();
}

void MeshFilter::SetSharedMesh(InstanceID mesh)
{
    m_Mesh.SetInstanceID(mesh);
    if (m_GameObject == nullptr)
        return;
    if (MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>())
        renderer->SetMeshID(mesh);
    SendMeshFilterChanged();
}

void MeshFilter::SetSharedMesh(Mesh* mesh)
{
    SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : kInstanceIDNone);
}

void MeshFilter::AssignMeshToRenderer()
{
    if (m_GameObject == nullptr)
        return;
    MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>();
    if (renderer != nullptr && renderer->GetMeshID() != m_Mesh.GetInstanceID())
        renderer->SetMeshID(m_Mesh.GetInstanceID());
    SendMeshFilterChanged();
}

void MeshFilter::OnDidAddComponent(Component*)
{
    AssignMeshToRenderer();
}

void MeshFilter::WillDestroyGameObject()
{
    if (m_GameObject == nullptr)
        return;
    MeshRenderer* renderer = m_GameObject->QueryComponent<MeshRenderer>();
    // The test is on the resolved mesh, not on the ID, so a renderer whose ID resolved to nothing
    // is left as it is.
    if (renderer != nullptr && renderer->GetCachedMesh() != nullptr)
        renderer->SetMeshID(kInstanceIDNone);
    SendMeshFilterChanged();
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = Mesh::InstantiateForOwner(m_Mesh.Dereference(), *this);
    if (mesh == nullptr || mesh->GetInstanceID() == m_Mesh.GetInstanceID())
        return mesh;
    MeshRenderer* renderer = m_GameObject != nullptr ? m_GameObject->QueryComponent<MeshRenderer>() : nullptr;
    if (renderer == nullptr)
    {
        SetSharedMesh(mesh);
        return mesh;
    }
    // The change of mesh keeps the renderer's static-batch range.
    const StaticBatchInfo range = renderer->GetRendererData().staticBatchInfo;
    // This call makes the renderer drop its range once the resolved mesh differs, so the range is
    // copied before it and put back after it. A range of first 2 and count 3 is again 2 and 3 on
    // the new mesh.
    SetSharedMesh(mesh);
    renderer->SetStaticBatchInfo(range.firstSubMesh, range.subMeshCount);
    return mesh;
}
