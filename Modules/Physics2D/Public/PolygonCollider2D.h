#pragma once
// A polygon collider: closed paths (holes allowed, by the odd rule) split into convex pieces, or with
// auto-tiling the outlines its sprite renderer's tiling lays the paths out as.

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"

class PolygonCollider2D final : public Collider2D, public ColliderTilingExtension
{
    ZORVA_DECLARE_OBJECT(PolygonCollider2D, Collider2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void CheckConsistency() override;
    void Reset() override;
    // Added to a game object: its sprite's outline, else a pentagon about the renderer's bounds.
    void ResetAfterAdd() override;

    const Polygon2D& GetPoints() const { return m_Points; }
    // Empty point lists are ignored; a path index past the paths is logged by the path set.
    void SetPath(int32_t index, const Polygon2DPath& points);
    void SetPolygon(const Polygon2D& polygon) override;

    int GetCompositeUsage() const override { return 2; }
    bool BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix) override;
    bool GetCompositePaths(ClipperPaths2D& paths, const Matrix4x4f& matrix) override;
    void RebuildForTiling() override { Recreate(nullptr); }

private:
    // The sprite-tiled outlines of the points, united; false (build status 1) when nothing is left.
    bool BuildTiledOutlines(Polygon2DPaths& outlines);

    Polygon2D m_Points;
};
