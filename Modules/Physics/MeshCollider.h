#pragma once
// A mesh collider: a mesh asset as a kit convex hull or as an exact triangle surface. It shares the cooked meshes
// the mesh keeps when the transform's scale can ride on the shape, and cooks a private copy with the scale
// baked in otherwise (a convex hull under a negative scale, a rotated non-uniform scale, or options other than
// the default). Concave triggers and concave shapes on non-kinematic bodies are refused: the first request is
// ignored with an error, the second leaves the collider without a shape and an error at the next step.

#include "Modules/Physics/Collider.h"
#include "Runtime/BaseClasses/IntrusiveList.h"

class Mesh;

namespace physx
{
class PxBase;
}

class MeshCollider final : public Collider
{
    ZORVA_DECLARE_OBJECT(MeshCollider, Collider)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void PrepareDestroy() override;
    void SetIsTrigger(bool trigger) override;
    void Create(PhysicsBody* ignoredBody) override;
    void DestroyShape() override;
    void ApplyScale() override;
    void ApplyPose(bool refreshMass) override;

    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    int32_t GetCookingOptions() const { return m_CookingOptions; }
    void SetCookingOptions(int32_t options) { m_CookingOptions = options; }
    // Whether the shape uses the mesh's own cooked mesh rather than a private copy.
    bool UsesSharedMesh() const { return m_SharedMeshUsed; }

private:
    struct CookedMesh
    {
        physx::PxBase* mesh = nullptr;
        Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
        bool shared = false;
    };
    bool GetCookedMesh(CookedMesh& out);
    void CreateWithMesh(const CookedMesh& cooked, PhysicsBody* ignoredBody);
    void ReleasePrivateMesh();
    // "OnDidModifyMesh" and "OnDidModifyMeshDelete".
    void OnDidModifyMesh() { m_NeedsRebuild = true; }
    void OnDidDeleteMesh(Mesh* mesh);

    bool m_SharedMeshUsed = false;
    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;
    int32_t m_BuiltMesh = 0;
    IntrusiveListNode<Object> m_MeshNode;
    // In the list of the body whose kinematic change builds a concave collider again.
    IntrusiveListNode<Object> m_BodyNode;
    bool m_NeedsRebuild = true;
    int32_t m_CookingOptions = 14;
    int32_t m_BuiltCookingOptions = 14;
    // The private cooked copy the shape is built on; null while the shared mesh is used.
    physx::PxBase* m_PrivateMesh = nullptr;
};
