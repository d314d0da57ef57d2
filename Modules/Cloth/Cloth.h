#pragma once
// Makes the mesh of the skinned renderer on its game object simulate as cloth: the mesh's vertices are welded
// into particles, a fabric is cooked from its triangles and a kit cloth joins the cloth module's scene. Each
// particle may leave its skinned position by its coefficient's maximum distance (0 pins it); chosen sphere and
// capsule colliders push it away. Every frame the renderer hands over its skinned vertices, the module steps,
// and the simulated positions and recomputed normals are written back into the renderer's buffers.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class CapsuleCollider;
class SkinnedMeshRenderer;
class SphereCollider;
class Transform;

namespace physx
{
class PxCloth;
class PxScene;
} // namespace physx

struct ClothConstrainCoefficients
{
    float maxDistance = 0.0f;
    float collisionSphereDistance = 0.0f;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

struct ClothSphereColliderPair
{
    PPtr<SphereCollider> first;
    PPtr<SphereCollider> second;

    static const char* GetTypeString() { return "ClothSphereColliderPair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

namespace Zorva
{
class Cloth final : public ::Behaviour
{
    ZORVA_DECLARE_OBJECT(Cloth, ::Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Cloth(MemLabelId label, ObjectCreationMode mode);
    ~Cloth() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void WillDestroyGameObject() override;
    void Deactivate(int operation) override;
    void SetEnabled(bool enabled) override;
    void LateUpdate() override;

    // ---- the kit cloth
    void SetupCloth();
    void ReleaseCloth();
    void ReleaseClothLocked();
    void ApplyClothSettings();
    void SetupColliders();
    void UpdateColliders();
    void ComputeParticleNormals();
    bool CheckMeshChanged(SkinnedMeshRenderer& renderer);

    // ---- the module's frame (on the cloth job's worker, or at once after a mesh change)
    // The root's pose from the renderer's pre-skin of this frame; forgotten at the next pre-skin.
    void ForgetRootPose() { m_HasRootPose = false; }
    void TakeRootPose(SkinnedMeshRenderer& renderer);
    void HandOverSkinnedData(const void* positions, const void* normals, int32_t stride, int32_t vertexCount);
    // The renderer's buffers are going away: nothing is written into them until the next hand-over.
    void ForgetWriteBackTargets() { m_PositionsTarget = m_NormalsTarget = nullptr; }
    void WriteBackCloth();
    AABB GetWorldBounds() const;

    // A triangle naming one particle twice gives its place to the last triangle.
    static void RemoveDegenerateTriangles(dynamic_array<uint32_t>& indices);
    // The component's random generator starts again from its seed.
    static void ResetRandomGenerator();

    // ---- settings; ApplyClothSettings clamps the stored values
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetStretchingStiffness(float value) { m_StretchingStiffness = value; }
    void SetBendingStiffness(float value) { m_BendingStiffness = value; }
    void SetUseTethers(bool value) { m_UseTethers = value; }
    void SetUseGravity(bool value) { m_UseGravity = value; }
    void SetDamping(float value) { m_Damping = value; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    void SetFriction(float value) { m_Friction = value; }
    void SetCollisionMassScale(float value) { m_CollisionMassScale = value; }
    float GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSolverFrequency(float value) { m_SolverFrequency = value; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float value) { m_SleepThreshold = value; }
    void SetSelfCollisionDistance(float value) { m_SelfCollisionDistance = value; }
    void SetSelfCollisionStiffness(float value) { m_SelfCollisionStiffness = value; }
    dynamic_array<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }
    dynamic_array<PPtr<CapsuleCollider>>& GetCapsuleColliders() { return m_CapsuleColliders; }
    dynamic_array<ClothSphereColliderPair>& GetSphereColliders() { return m_SphereColliders; }
    dynamic_array<uint32_t>& GetSelfAndInterCollisionIndices() { return m_SelfAndInterCollisionIndices; }

    // ---- state
    physx::PxCloth* GetKitCloth() const { return m_KitCloth; }
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    const dynamic_array<uint32_t>& GetTriangles() const { return m_Triangles; }
    const dynamic_array<Vector3f>& GetParticleNormals() const { return m_Normals; }
    float GetBlendWeight() const { return m_BlendWeight; }
    bool HasPinnedParticles() const { return m_HasPinnedParticles; }
    bool GetTeleportAtNextFrame() const { return m_TeleportAtNextFrame; }
    bool IsPutToSleep() const { return m_PutToSleep; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    SkinnedMeshRenderer* GetRenderer() const;
    Transform* GetRootTransform(SkinnedMeshRenderer& renderer) const;
    void RequestSleep(bool wanted);
    void SetTargetsAndConstraints(const uint8_t* positions, const uint8_t* normals, int32_t stride);
    float MeanRootScale() const;

    float m_StretchingStiffness = 1.0f;
    float m_BendingStiffness = 0.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    Vector3f m_ExternalAcceleration = Vector3f(0, 0, 0);
    Vector3f m_RandomAcceleration = Vector3f(0, 0, 0);
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = true;
    bool m_UseVirtualParticles = true;
    float m_SolverFrequency = 120.0f;
    float m_SleepThreshold = 0.1f;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders;
    dynamic_array<ClothSphereColliderPair> m_SphereColliders;
    float m_SelfCollisionDistance = 0.0f;
    float m_SelfCollisionStiffness = 1.0f;
    dynamic_array<uint32_t> m_SelfAndInterCollisionIndices;
    dynamic_array<Vector3f> m_VirtualParticleWeights;
    dynamic_array<uint32_t> m_VirtualParticleIndices;
    float m_StiffnessFrequency = 10.0f;

    physx::PxCloth* m_KitCloth = nullptr;
    physx::PxScene* m_KitScene = nullptr;
    int32_t m_Mesh = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_ParticleCount = 0;
    dynamic_array<Vector3f> m_Particles;
    dynamic_array<uint32_t> m_Triangles;
    dynamic_array<uint32_t> m_VertexRemap;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<int32_t> m_CollisionSphereColliders;
    Vector3f m_LocalCenter = Vector3f(0, 0, 0);
    Vector3f m_LocalExtent = Vector3f(0, 0, 0);
    Vector3f m_PreviousPosition = Vector3f(0, 0, 0);
    uint8_t* m_PositionsTarget = nullptr;
    uint8_t* m_NormalsTarget = nullptr;
    int32_t m_VertexStride = 0;
    float m_BlendWeight = 1.0f;
    float m_TargetBlendWeight = 1.0f;
    float m_BlendTime = 0.0f;
    int32_t m_SleepRequests = 0;
    bool m_PutToSleep = false;
    bool m_WakeAtNextLateUpdate = false;
    bool m_TeleportAtNextFrame = true;
    bool m_HasPinnedParticles = false;

    // The renderer's root pose of this frame's pre-skin.
    bool m_HasRootPose = false;
    Vector3f m_RootPosition = Vector3f(0, 0, 0);
    Quaternionf m_RootRotation = Quaternionf::identity();
    Vector3f m_RootScale = Vector3f(1, 1, 1);

    BehaviourListNode m_LateUpdateNode;
};
} // namespace Zorva
