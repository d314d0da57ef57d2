#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(MeshUserComponent, 980001, kTypeNoFlags, &MeshUserComponent::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(MeshUserComponent)

void MeshUserComponent::InitializeClass()
{
    RegisterMessageCallback<&MeshUserComponent::OnModified>(kDidModifyMesh);
    RegisterMessageCallback<&MeshUserComponent::OnBounds>(kDidModifyMeshBounds);
    RegisterMessageCallback<&MeshUserComponent::OnDeleted>(kDidDeleteMesh);
}
