#pragma once
// The component that names the mesh a game object shows. It keeps the game object's MeshRenderer on the same
// mesh whenever its mesh changes, it loads, or a component is added to its game object, and tells the game
// object "OnMeshFilterChanged" each time. Scripts read and set the shared mesh or ask for a private copy.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

class MeshFilter : public Component
{
    ZORVA_DECLARE_OBJECT(MeshFilter, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void WillDestroyGameObject() override;

    InstanceID GetMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetSharedMesh() const;
    void SetSharedMesh(InstanceID mesh);
    void SetSharedMesh(Mesh* mesh);
    // This filter's own copy of its mesh, made on the first call.
    Mesh* GetInstantiatedMesh();

    // Hands the mesh to the game object's MeshRenderer when it differs, then sends "OnMeshFilterChanged".
    void AssignMeshToRenderer();
    void OnDidAddComponent(Component* component);

private:
    void SendMeshFilterChanged();

    PPtr<Mesh> m_Mesh;
};
