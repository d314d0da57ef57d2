#pragma once
// Merges the geometry of the colliders on its Rigidbody2D that are marked "m_UsedByComposite" into one set of
// outlines, and builds its own fixtures from that union: closed chains around each outline, or convex polygons.
// Each sub-collider's integer paths and the union are stored, so a loaded composite builds without clipping.

#include "Modules/Physics2D/Public/Collider2D.h"

#include <polyclipping/clipper.hpp>

#include <cstdint>

class Transform;

extern MessageIdentifier kCompositeColliderAdded;
extern MessageIdentifier kCompositeColliderRemoved;

// Integer units per world unit of the paths Clipper works on.
constexpr float kClipperUnitsPerWorldUnit = 10000000.0f;
constexpr float kClipperWorldUnitsPerUnit = 0.0000001f;

// One integer path per float path: each point moved by `offset`, mapped by `matrix`, scaled and truncated toward
// zero in single precision. A path with a point that is not finite or does not fit 64 bits becomes an empty one.
void ConvertPathsToClipper(const Polygon2DPaths& paths, ClipperPaths2D& out, const Matrix4x4f& matrix,
                           const Vector2f& offset);
// The union of `paths` (non-zero fill), cleaned with a distance of 1.415 integer units.
void UnionClipperPaths(const ClipperPaths2D& paths, ClipperPaths2D& out);
// Each point back to float, times `scale`; `out` is resized to the path count.
void ConvertClipperPathsToFloat(const ClipperPaths2D& paths, Polygon2DPaths& out, float scale);
// Runs one Clipper operation on closed subject and clip paths with one fill rule for both. Paths of fewer than 3
// points, or with a point outside Clipper's range, are left out. False (and `out` empty) when Clipper fails.
bool ClipClipperPaths(ClipperLib::ClipType operation, const ClipperPaths2D& subject, const ClipperPaths2D& clip,
                      ClipperLib::PolyFillType fill, ClipperPaths2D& out);

// A merged collider's paths in the body's frame, by the collider's instance ID.
struct CompositeSubCollider
{
    PPtr<Collider2D> collider;
    ClipperPaths2D paths;

    static const char* GetTypeString() { return "SubCollider"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class CompositeCollider2D final : public Collider2D
{
    ZORVA_DECLARE_OBJECT(CompositeCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum GeometryType
    {
        kOutlines = 0,
        kPolygons = 1,
    };
    enum GenerationType
    {
        kSynchronous = 0,
        kManual = 1,
    };
    static constexpr float kMinimumVertexDistance = 0.0005f;

    CompositeCollider2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int operation) override;
    // A composite is never left switched off.
    bool GetEnabled() const override { return true; }
    // Manual generation waits for the composite's next own build.
    void Recreate(Rigidbody2D* excluded) override;
    void SetOffset(const Vector2f& offset) override;
    int GetCompositeUsage() const override { return 0; }
    bool BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix) override;

    int GetGeometryType() const { return m_GeometryType; }
    void SetGeometryType(int type);
    int GetGenerationType() const { return m_GenerationType; }
    void SetGenerationType(int type);
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);
    float GetVertexDistance() const { return m_VertexDistance; }
    void SetVertexDistance(float distance);
    const Polygon2DPaths& GetCompositePathsStored() const { return m_CompositePaths; }
    const std::vector<CompositeSubCollider>& GetSubColliders() const { return m_ColliderPaths; }
    bool IsRegenerationNeeded() const { return m_RegenerationNeeded; }

    // ---- The sub-colliders' side
    // The composite that would merge `collider`: the one on its body (`body`, else its attached Rigidbody2D).
    static CompositeCollider2D* FindCompositeCollider(const Collider2D& collider, Rigidbody2D* body);
    const CompositeSubCollider* FindSubCollider(const Collider2D& collider) const;
    // A kind-1 collider's polygons, united into its entry.
    void AddColliderShapes(const Collider2D& collider, const ColliderShapes2D& shapes);
    // A kind-2 collider's integer paths become its entry.
    void AddColliderPaths(const Collider2D& collider, const ClipperPaths2D& paths);
    void RemoveCollider(const Collider2D& collider);
    // Set while the composite tells its colliders or one rebuilds for it: changes then wait for one rebuild.
    bool IsNotifying() const { return m_Notifying; }
    void SetNotifying(bool notifying) { m_Notifying = notifying; }

private:
    CompositeSubCollider& EntryFor(const Collider2D& collider);
    // Marks the union stale and, unless notifying, rebuilds.
    void ColliderChanged();
    void CollectSubColliders(Transform& transform);
    void Broadcast(MessageIdentifier& message);
    bool BuildOutlines(ColliderShapes2D& shapes);

    int32_t m_GeometryType = kOutlines;
    int32_t m_GenerationType = kSynchronous;
    float m_EdgeRadius = 0.0f;
    std::vector<CompositeSubCollider> m_ColliderPaths;
    Polygon2DPaths m_CompositePaths;
    float m_VertexDistance = kMinimumVertexDistance;
    bool m_RegenerationNeeded = false;
    bool m_Notifying = false;
};
