#pragma once
// The base of every 2D collider. A collider's fixtures hang on one body: the nearest active Rigidbody2D on
// its game object or an ancestor, else its scene's static ground body. The whole transform from the
// collider to that body is baked into the shapes, so any change of geometry, body or placement rebuilds
// them; derived classes only supply their shapes.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class b2Shape;
struct b2Vec2;

namespace zorva2d
{
class b2Body;
class b2Fixture;
} // namespace zorva2d

namespace ClipperLib
{
struct IntPoint;
} // namespace ClipperLib

class Collider2D;
class CompositeCollider2D;
class PhysicsMaterial2D;
struct AABB;
class PhysicsScene2D;
class Rigidbody2D;

// The filter of 2D queries, laid out as scripts hand it over. Queries work on a normalised copy.
struct ContactFilter
{
    bool useTriggers;
    bool useLayerMask;
    bool useDepth;
    bool useOutsideDepth;
    bool useNormalAngle;
    bool useOutsideNormalAngle;
    int32_t layerMask;
    float minDepth;
    float maxDepth;
    float minNormalAngle;
    float maxNormalAngle;

    static constexpr float kNormalAngleUpperLimit = 359.9999f;

    // Endless depths become the largest finite ones, angles come within 0 to 359.9999, and each pair of
    // bounds is ordered.
    void Normalise();
    // Triggers (which also need the settings' m_QueriesHitTriggers), the layer mask and the depth: the
    // world z of the collider's transform.
    bool IsFiltered(const Collider2D& collider, bool isTrigger) const;
    bool IsFilteringNormalAngle(const Vector2f& normal) const;
};
static_assert(sizeof(ContactFilter) == 28, "scripts hand over 28-byte filters");

// Temporary shapes in the body's frame, from the scene world's block allocator.
typedef dynamic_array<b2Shape*> ColliderShapes2D;
// Outlines in integer units (10,000,000 per world unit), as Clipper takes them.
typedef std::vector<std::vector<ClipperLib::IntPoint>> ClipperPaths2D;

enum ColliderBuildStatus2D
{
    kColliderBuilt = 0,
    kColliderNothingToBuild = 1,
    kColliderPiecesRejected = 2,
};

enum ColliderDestroyMode2D
{
    kDestroyRebuildInPlace = 0,
    kDestroyLeave = 1,
    kDestroyDisable = 2,
    kDestroyMoveBody = 3,
};

class Collider2D : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Collider2D, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Collider2D(MemLabelId label, ObjectCreationMode mode);
    // Pairs a disabled collider left for the next report go with it.
    ~Collider2D() override;

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    void SetEnabled(bool enabled) override;

    const Vector2f& GetOffset() const { return m_Offset; }
    virtual void SetOffset(const Vector2f& offset);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    float GetDensity() const { return m_Density; }
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicsMaterial2D> material);
    bool GetUsedByComposite() const { return m_UsedByComposite; }
    // Rebuilds when the value changes: the geometry moves to or from the composite.
    void SetUsedByComposite(bool used);
    // The composite collider that merges this one, or would once "m_UsedByComposite" is set.
    CompositeCollider2D* GetComposite() const;

    // 0 never merged by a composite, 1 merged through its shapes, 2 through its paths.
    virtual int GetCompositeUsage() const = 0;
    // Appends the collider's shapes, mapped by `matrix` into the body's frame; false when nothing was made.
    virtual bool BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix) = 0;
    // The outlines a composite merges, in integer units of the body's frame; false when there are none.
    virtual bool GetCompositePaths(ClipperPaths2D& paths, const Matrix4x4f& matrix);
    // The "OnSetPolygon2D" handler; only colliders made of points take a polygon.
    virtual void SetPolygon(const Polygon2D& polygon) { (void)polygon; }

    // Builds the fixtures on the nearest body that is not `excluded`.
    bool CreateShapes(Rigidbody2D* excluded);
    virtual void DestroyShapes(int mode, bool sendMessages);
    // Destroys and builds again; `excluded` names a body that is going away.
    virtual void Recreate(Rigidbody2D* excluded);
    // Appends one fixture per shape on the body the fixtures hang on (the nearest one when there are none yet),
    // with CreateShapes' settings; the body's mass is reset only when asked, so a batch of edits resets it once.
    void AddShapesAsFixtures(const ColliderShapes2D& shapes, bool resetMass);
    // Destroys fixtures `first` to `last` (inclusive) and closes the gap; out-of-range indices do nothing.
    void RemoveFixtureRange(size_t first, size_t last, bool resetMass);
    // Moves to the nearest body when it is no longer the one the fixtures hang on.
    void ReattachToRigidbody();
    // A Rigidbody2D created above or on the collider's game object takes it.
    void AttachToRigidbody(Rigidbody2D& body);
    // Re-evaluates the contacts of every fixture (layers changed).
    void RefilterShapes();
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used) { m_UsedByEffector = used; }
    // Friction and bounciness again, without a rebuild.
    void RefreshMaterial();
    void WakeTouchingBodies();
    // Rebuilds when the transform moved the collider against its body since the last build.
    void RefreshPlacement();

    // The body the fixtures hang on; with `search`, else the nearest one found walking up (no active test).
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    zorva2d::b2Body* GetBody() const;
    int GetBuildStatus() const { return m_BuildStatus; }
    const dynamic_array<zorva2d::b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetColliderToBodyMatrix() const { return m_ColliderToBody; }
    const Vector3f& GetBodyScale() const { return m_BodyScale; }
    PhysicsScene2D* GetPhysicsScene() const { return m_Scene; }
    // Friction and bounciness: the collider's material, its body's, the settings' default, else 0.4 and 0.
    void ResolveMaterial(float& friction, float& bounciness) const;
    // The local bounds of the game object's renderer; false when it has no renderer or they are empty.
    bool GetRendererLocalBounds(AABB& bounds) const;

    // ---- Messages of a composite on the same body
    void OnCompositeColliderAdded(CompositeCollider2D* composite);
    void OnCompositeColliderRemoved(CompositeCollider2D* composite);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    void SetBuildStatus(int status) { m_BuildStatus = status; }
    // Older data kept the offset as "m_Center".
    template <class TransferFunction> void TransferLegacyCenter(TransferFunction& transfer);
    // The scene's default contact offset: the skin polygons and chains carry.
    static float GetDefaultContactOffset();
    // A box or capsule size: (1, 1) when not finite, each side at least 0.0001.
    static Vector2f SanitisedSize(Vector2f size);
    // Stores a sanitised size into `stored` and rebuilds, unless the squared change is 1e-10 or less.
    void ChangeSize(Vector2f& stored, const Vector2f& size);
    // An edge radius: 0 when not finite or negative, at most 1000000.
    static float SanitisedEdgeRadius(float radius);

    float m_Density = 1.0f;
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    bool m_UsedByEffector = false;
    bool m_UsedByComposite = false;
    Vector2f m_Offset{0.0f, 0.0f};

    // The body and the collider-to-body matrix; the rigid body is null for the ground body.
    zorva2d::b2Body* FindBodyAndMatrix(Rigidbody2D* excluded, Rigidbody2D*& rigidbody, Matrix4x4f& matrix) const;
    // Whether the composite takes this collider's geometry; `listed` also asks that it holds an entry for it.
    bool IsMerged(bool listed) const;
    void SetComposite(CompositeCollider2D* composite);

private:
    // The fixtures, the contact pairs and the stored placement; the composite's entry is left alone.
    void DestroyOwnShapes(int mode, bool sendMessages);
    void AppendFixtures(zorva2d::b2Body& body, Rigidbody2D* rigidbody, const ColliderShapes2D& shapes, bool resetMass);

    int m_BuildStatus = kColliderBuilt;
    dynamic_array<zorva2d::b2Fixture*> m_Fixtures;
    Matrix4x4f m_ColliderToBody = Matrix4x4f::identity;
    Vector3f m_BodyScale{0.0f, 0.0f, 0.0f};
    PhysicsScene2D* m_Scene = nullptr;
    // By instance ID: a composite destroyed without telling its colliders leaves nothing dangling.
    PPtr<CompositeCollider2D> m_Composite;
};

template <class TransferFunction> void Collider2D::TransferLegacyCenter(TransferFunction& transfer)
{
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        transfer.Transfer(m_Offset, "m_Center");
        if (!(m_Offset.x - m_Offset.x == 0.0f && m_Offset.y - m_Offset.y == 0.0f))
            m_Offset = Vector2f(0.0f, 0.0f);
    }
}

// Whether the points make a convex polygon the world accepts: 3 to 8 corners once points within
// `weldSquared` of an earlier one merge, a hull of at most 8 corners, no edge too short and an area above
// float epsilon.
bool ValidatePolygon(const b2Vec2* points, int count, float weldSquared);

// Paths into convex polygons of at most 8 corners by the odd winding rule: every point moved by `offset`
// then `matrix`, points within `weld` of the one kept before dropped. Pieces that fail ValidatePolygon are
// skipped with build status 2. False when no shape was made (the status is left for the caller then).
bool TriangulatePaths(PhysicsScene2D& scene, ColliderShapes2D& shapes, const Polygon2DPaths& paths,
                      const Matrix4x4f& matrix, const Vector2f& offset, int& buildStatus, float weld);
