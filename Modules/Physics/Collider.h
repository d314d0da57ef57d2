#pragma once
// The base of every 3D collider. A collider owns at most one exclusive kit shape, on the actor of the nearest
// active body on its game object or above it, else on a static actor of its own. It writes the shape's four
// filter words and flags, follows its transform, enabled flag, activation, layer, trigger and material, and
// answers bounds and single-collider raycasts. Derived colliders supply the geometry.

#include "PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MessageIdentifier;
class PhysicMaterial;
class PhysicsBody;
class PhysicsScene;
class Transform;

// Sent by a body whose kinematic state changed: its colliders build their shapes again.
extern MessageIdentifier kForceRecreateCollider;

// What a single-collider raycast reports.
struct ColliderRaycastHit
{
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    int32_t faceIndex = -1;
    class Collider* collider = nullptr;
};

class Collider : public Component
{
    ZORVA_DECLARE_OBJECT(Collider, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Collider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    // Leaves every ignored collider's set.
    void PrepareDestroy() override;
    // Activation: the shape follows the game object's activity and the enabled flag.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(int operation) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    // Enabling an enabled collider does nothing; any change builds the shape again.
    void SetEnabled(bool enabled) override;

    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // The material's kit material, else the kit's first (default) material.
    physx::PxMaterial* ResolveKitMaterial() const;
    // The kit material of the collider's own material; null when it has none.
    physx::PxMaterial* GetKitMaterial() const;

    physx::PxShape* GetShape() const { return m_Shape; }
    PhysicsScene* GetPhysicsScene() const { return m_PhysicsScene; }
    // The body whose actor carries the shape; null for a static actor or without a shape.
    virtual PhysicsBody* GetAttachedRigidbody() const;
    // World bounds of the shape; the transform's position with no extent without one.
    AABB GetBounds();
    virtual AABB GetBoundsAtTransform(Transform& transform);

    // Destroys an existing shape, builds the kit geometry and attaches it.
    virtual void Create(PhysicsBody* ignoredBody) = 0;
    virtual void DestroyShape();
    void RecreateShape();
    virtual void CreateIfNeeded();
    // Builds again when the body the shape hangs on is no longer the one to hang on; true when it did.
    virtual bool RefreshAttachment();
    virtual void ApplyScale() {}
    virtual void ApplyPose(bool refreshMass) { (void)refreshMass; }
    void TransformChanged(bool poseChanged, bool scaleChanged, bool refreshMass);
    // The shape's world pose without scale.
    virtual Matrix4x4f GetShapeWorldMatrix(Transform& transform) const;
    virtual void UpdateStaticActorPose();
    // The texture coordinate of a raycast hit at a world point, for colliders whose coordinate depends on the
    // point alone (terrains); (0, 0) for the others.
    virtual Vector2f HitTextureCoordinate(const Vector3f& point) const
    {
        (void)point;
        return Vector2f(0.0f, 0.0f);
    }

    PhysicsBody* FindAttachedRigidbody(PhysicsBody* ignoredBody) const;
    void RefreshBodyMass();
    void IgnoreCollisionWith(Collider& other, bool ignore);
    bool IsIgnoring(const Collider& other) const;
    size_t GetIgnoredCount() const { return m_IgnoredColliders.size(); }
    static Collider* ColliderFromFilterWords(uint32_t low, uint32_t high);
    static void ColliderToFilterWords(const Collider* collider, uint32_t& low, uint32_t& high);
    void SetContinuousMode(int mode);
    void SetCollisionDetectionOff(bool off);
    // The "OnLayersChanged" handler.
    void RefreshLayer();
    // The "ForceRecreateCollider" handler.
    void ForceRecreate();
    // Builds again away from a body that is going away.
    void RecreateIgnoring(PhysicsBody& body);
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, ColliderRaycastHit& hit);
    // The shape's pose against its body (or another frame, as a terrain's trees take their prefabs' colliders);
    // false (and an error) when the result is not finite.
    bool ComputeLocalPoseToBody(Transform& bodyTransform, Matrix4x4f& out) const;

    // The report bits of filter word 0 for a game object's message mask.
    static uint32_t ReportFlagsForMask(uint32_t mask);
    // Whether a game object's message mask holds the message.
    static bool MaskHandles(uint32_t mask, const MessageIdentifier& message);

protected:
    // For a collider whose shape the kit made along with an actor of its own (a character controller's).
    void SetKitShape(physx::PxShape* shape, PhysicsScene* scene)
    {
        m_Shape = shape;
        m_PhysicsScene = scene;
    }
    // For a collider without a shape of its own (a wheel's), which still belongs to a scene.
    void SetPhysicsScene(PhysicsScene* scene) { m_PhysicsScene = scene; }
    // The enabled field itself, for a collider that transfers it in its own place.
    bool& EnabledField() { return m_Enabled; }
    void CreateShapeAndAttach(const physx::PxGeometry& geometry, PhysicsBody* ignoredBody);
    // The pose rule of the primitive colliders.
    void ApplyPoseToShape(bool refreshMass);
    // Wakes a moving body when `wake` is set.
    void SetShapeLocalPose(const Matrix4x4f& matrix, bool wake);
    // The static actor's pose = the transform's rotation at the world position of `centre`.
    void SetStaticPoseFromCenter(const Vector3f& centre);
    void SetStaticPose(const Vector3f& position, const Quaternionf& rotation);
    // The kit's box around the geometry at the pose.
    static AABB KitBounds(const physx::PxGeometry& geometry, const physx::PxTransform& pose);
    Transform* GetTransformPtr() const;
    void CompletePendingJobs() const;
    // The local bounds of the game object's renderer; false without a renderer or with empty bounds.
    bool GetRendererLocalBounds(AABB& bounds) const;
    // Bounds of the geometry at the transform's position and rotation turned by `turn`, centred on the world
    // position of `centre`; the position with no extent without a shape.
    AABB BoundsAroundCentre(Transform& transform, const Vector3f& centre, const Quaternionf& turn);
    // The transform's rotation turned by `turn`, at the world position of `centre`.
    static Matrix4x4f CentredWorldMatrix(Transform& transform, const Vector3f& centre, const Quaternionf& turn);

private:
    void CreateShapeOnActor(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int continuousMode,
                            bool detectionOff);
    physx::PxShapeFlags ShapeFlagsFor(physx::PxShapeFlags current) const;
    void Register(bool on);
    uint32_t GameObjectMessageMask() const;

    PhysicsScene* m_PhysicsScene = nullptr;
    PPtr<PhysicMaterial> m_Material;
    physx::PxShape* m_Shape = nullptr;
    // Sorted by address, no duplicates: the filter shader bisects it for every candidate pair.
    dynamic_array<Collider*> m_IgnoredColliders;
    float m_ContactOffset = 0.0f;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    bool m_Registered = false;
};

// Every collider drops its shape (the kit shuts down).
void ReleaseAllColliderShapes();

// Whether the pair is excluded through either collider's ignored set; both addresses come from filter words.
bool CollidersIgnoreEachOther(const Collider* a, const Collider* b);
