// Outlines traced from sprite pixels (growth, holes, detail, rectangles at the texture's edge, unreadable
// textures, custom outlines), mesh outlines, sprite texture coordinates, and the simplification of outlines.

#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Runtime/Graphics/SpriteUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>

namespace
{
using namespace spritetest;

// Traces outlines from generated textures, turns them into meshes, computes sprite texture
// coordinates and simplifies outlines. Trace wraps GenerateSpriteOutline for tests that need only
// paths and bounds; the others call it directly and pass null for outputs they do not want. The
// simplification tests at the end use no fixture. There OutlineOf fills the `saved` list,
// SimplifyOutline leaves its result in `points`, and IsSimple can check either list for crossings.
class SpriteOutlineTest : public SpriteTest
{
protected:
    // Outline paths of the whole texture (origin at the rect centre) and their bounds.
    Polygon2DPaths Trace(Texture2D* texture, const Rectf& rect, int32_t extrude, float detail, Rectf* bounds = nullptr)
    {
        Polygon2DPaths paths(kMemTempAlloc);
        // The `true` before the extrusion turns hole detection on, and 100 is the pixels per unit.
        // Paths come back in the local array, while bounds may be null when the caller has no use
        // for them.
        GenerateSpriteOutline(PPtr<Texture2D>(texture), rect, Vector2f(0, 0), 0, true, extrude, 1, true, 100, detail,
                              &paths, nullptr, bounds, nullptr);
        return paths;
    }
    Texture2D* WithHole(int32_t size, int32_t hole)
    {
        // Centres the hole with integer division: 40 and 10 give 15, so pixels 15 to 24 are
        // transparent; 40 and 5 give 17, so 17 to 21 are.
        const int32_t from = (size - hole) / 2;
        return NewTexture(size, size,
                          [=](int32_t x, int32_t y)
                          { return uint8_t(x >= from && x < from + hole && y >= from && y < from + hole ? 0 : 255); });
    }
};

TEST_F(SpriteOutlineTest, AnOpaqueRectGivesOneOutlineOnWholePixelsWithItsBounds)
{
    Texture2D* texture = NewOpaqueTexture(4, 4);
    SpriteRenderData rd;
    SharedMeshData* mesh = rd.GetWritableSharedData();
    Polygon2DPaths paths(kMemTempAlloc);
    // Starts with values the trace cannot produce for this rect, so the comparison below shows
    // that the bounds were written.
    Rectf bounds(9, 9, 9, 9);
    Vector4f uvTransform(0, 0, 0, 0);
    GenerateSpriteOutline(PPtr<Texture2D>(texture), Rectf(0, 0, 4, 4), Vector2f(0, 0), 0, true, 1, 1, false, 4, 0.5f,
                          &paths, mesh, &bounds, &uvTransform);
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(Rectf(0, 0, 4, 4), bounds);
    // x is the pixels per unit, 4, and y is the rect's centre in pixels, 2. A position of -0.5
    // maps to -0.5 * 4 + 2, which is 0, the left edge.
    EXPECT_EQ(4.0f, uvTransform.x);
    EXPECT_EQ(2.0f, uvTransform.y);
    ASSERT_GE(mesh->GetVertexCount(), 3u);
    for (const Vector3f& p : Positions(*mesh))
    {
        // Rounding leaves only whole numbers unchanged: 2 stays 2, but 1.5 becomes 2 and fails.
        EXPECT_EQ(std::floor(p.x * 4 + 0.5f), p.x * 4) << "whole pixels";
        // The rect is 4 pixels at 4 per unit, one unit wide, so half a unit is its edge. The
        // extrusion of 1 must not carry vertices past it.
        EXPECT_LE(std::fabs(p.x), 0.5f);
        EXPECT_LE(std::fabs(p.y), 0.5f);
    }
    ASSERT_EQ(1u, mesh->m_SubMeshes.size());
    // The index buffer is counted in bytes, two for each index.
    EXPECT_EQ(mesh->m_IndexBuffer.size() / 2, mesh->m_SubMeshes[0].indexCount);
    // GetWritableSharedData hands the caller a reference of its own, which has to be given back;
    // rd keeps the record.
    mesh->Release();
}

TEST_F(SpriteOutlineTest, HolesNeedHoleDetectionAndExplicitDetailOrAQuarterOfTheRect)
{
    struct Case
    {
        int32_t hole;
        float detail;
        size_t outlines;
    };
    // The same 10 pixel hole is kept at an explicit detail and dropped at the negative one, where
    // the rect's size sets the limit. Holes of 5 and 6 pixels lie on either side of the smallest
    // one kept at detail 0.5.
    const Case cases[] = {{10, 0.5f, 2}, {10, -1.0f, 1}, {5, 0.5f, 1}, {6, 0.5f, 2}};
    for (const Case& c : cases)
    {
        Texture2D* texture = WithHole(40, c.hole);
        EXPECT_EQ(c.outlines, Trace(texture, Rectf(0, 0, 40, 40), 1, c.detail).size())
            << c.hole << " pixel hole, detail " << c.detail;
    }
    Polygon2DPaths noHoles(kMemTempAlloc);
    // The hole that gave two outlines above gives one here, because the argument for hole
    // detection is false.
    GenerateSpriteOutline(PPtr<Texture2D>(WithHole(40, 10)), Rectf(0, 0, 40, 40), Vector2f(0, 0), 0, false, 1, 1, true,
                          100, 0.5f, &noHoles, nullptr, nullptr, nullptr);
    EXPECT_EQ(1u, noHoles.size());
}

TEST_F(SpriteOutlineTest, ExtrudeZeroActsAsOneAndLargeOrNegativeValuesAsThirtyTwo)
{
    // One opaque pixel near the middle leaves room for the largest growth: 40 - 32 is 8 and 40 +
    // 32 is 72, both inside the 80 pixels, so the rect does not cut the widths compared below.
    Texture2D* texture = NewTexture(80, 80, [](int32_t x, int32_t y) { return uint8_t(x == 40 && y == 40 ? 255 : 0); });
    const auto width = [&](int32_t extrude)
    {
        Rectf bounds;
        Trace(texture, Rectf(0, 0, 80, 80), extrude, 1.0f, &bounds);
        return bounds.width;
    };
    EXPECT_EQ(width(1), width(0));
    EXPECT_EQ(width(32), width(100));
    EXPECT_EQ(width(32), width(-5));
    // By plain count, a pixel grown by 32 on both sides is 65 wide and one grown by 1 is 3 wide.
    // The margin of 40 allows for how the outline is fitted.
    EXPECT_GT(width(32), width(1) + 40);
}

TEST_F(SpriteOutlineTest, ARectMayOverhangTheTextureByLessThanOnePixel)
{
    Texture2D* texture = NewOpaqueTexture(4, 4);
    Rectf bounds(7, 7, 7, 7);
    // An overhang of half a pixel is accepted and trimmed. The rect 6 wide overhangs by two pixels
    // and the one starting at -1 by exactly one, and both are refused.
    EXPECT_EQ(1u, Trace(texture, Rectf(0, 0, 4.5f, 4), 1, 1.0f, &bounds).size());
    EXPECT_EQ(Rectf(0, 0, 4, 4), bounds) << "cut to the texture";
    // Set again because the accepted trace overwrote it; the marker must survive the refused one.
    bounds = Rectf(7, 7, 7, 7);
    EXPECT_TRUE(Trace(texture, Rectf(0, 0, 6, 4), 1, 1.0f, &bounds).empty());
    EXPECT_EQ(Rectf(7, 7, 7, 7), bounds) << "nothing written";
    EXPECT_TRUE(Trace(texture, Rectf(-1, 0, 4, 4), 1, 1.0f).empty());
}

TEST_F(SpriteOutlineTest, AnUnreadableTextureLogsAndGivesNothingButTheUVTransform)
{
    // Created before the trace, so that it is listening when the message is logged.
    LogCapture log;
    Texture2D* texture = NewOpaqueTexture(8, 8, false);
    Polygon2DPaths paths(kMemTempAlloc);
    Vector4f uvTransform(0, 0, 0, 0);
    GenerateSpriteOutline(PPtr<Texture2D>(texture), Rectf(0, 0, 8, 8), Vector2f(0, 0), 0, true, 1, 1, true, 8, 1.0f,
                          &paths, nullptr, nullptr, &uvTransform);
    EXPECT_EQ(1, log.Count("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                           "make the texture readable?"));
    EXPECT_TRUE(paths.empty());
    // The transform depends on the rect and the pixels per unit, not on the pixels, so it is
    // filled in even though the read fails.
    EXPECT_EQ(8.0f, uvTransform.x);
}

TEST_F(SpriteOutlineTest, CustomOutlinesAreTessellatedUnchangedAroundTheRectCentre)
{
    Texture2D* texture = NewOpaqueTexture(16, 16);
    // Paths that are not empty on entry serve as input and replace the trace. The points are in
    // pixels from the rect's centre, so at 4 pixels per unit (-4, -4) becomes (-1, -1).
    Polygon2DPaths custom(kMemTempAlloc);
    custom.push_back(Polygon2DPath(kMemTempAlloc));
    for (const Vector2f& p : {Vector2f(-4, -4), Vector2f(4, -4), Vector2f(0, 4)})
        custom[0].push_back(p);
    const Polygon2DPaths before = custom;
    SpriteRenderData rd;
    SharedMeshData* mesh = rd.GetWritableSharedData();
    GenerateSpriteOutline(PPtr<Texture2D>(texture), Rectf(0, 0, 16, 16), Vector2f(0, 0), 0, true, 1, 1, true, 4, 1.0f,
                          &custom, mesh, nullptr, nullptr);
    EXPECT_EQ(before, custom);
    std::vector<Vector3f> positions = Positions(*mesh);
    ASSERT_EQ(3u, positions.size());
    // The tessellator may emit the corners in any order, so each vertex is checked against all
    // three.
    for (const Vector3f& p : positions)
        EXPECT_TRUE(p == Vector3f(-1, -1, 0) || p == Vector3f(1, -1, 0) || p == Vector3f(0, 1, 0));
    mesh->Release();

    // The boundary of a two-triangle square.
    SpriteRenderData square;
    SharedMeshData* quad = square.GetWritableSharedData();
    ResizeSpriteGeometryVertices(*quad, 4);
    ResizeSpriteGeometryIndices(*quad, 6);
    const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Taken after both resizes, since a resize can move the vertex storage. Vertices are
    // interleaved, so each copy of 12 bytes, three floats, steps by the stride.
    const VertexChannelPointer p = quad->m_VertexData.GetChannelPointer(kVertexChannelPosition);
    for (int i = 0; i < 4; ++i)
        std::memcpy(p.data + i * p.stride, &corners[i], 12);
    // Both triangles use the edge between 0 and 2, so it is interior. The edges used once, 0-1,
    // 1-2, 2-3 and 3-0, form the outline.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(quad->m_IndexBuffer.data(), indices, sizeof(indices));
    Polygon2DPath outline(kMemTempAlloc);
    GetSpriteMeshOutline(*quad, 6, outline);
    ASSERT_EQ(4u, outline.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Vector2f(corners[(i) % 4].x, corners[i % 4].y), outline[i]) << i;
    quad->Release();
}

TEST_F(SpriteOutlineTest, PackingRotationMirrorsTextureCoordinatesWithinTheTextureRect)
{
    Texture2D* texture = NewOpaqueTexture(4, 2);
    const float positions[3][3] = {{0, 0, 0}, {1, 0.5f, 0}, {4, 2, 0}};
    struct Case
    {
        uint32_t rotation;
        Vector2f expected[3];
    };
    // On the 4 by 2 texture, (1, 0.5) gives (0.25, 0.25). Rotation 3 mirrors both axes to (0.75,
    // 0.75), and rotation 1 mirrors u alone, giving (0.75, 0.25).
    const Case cases[] = {{0, {{0, 0}, {0.25f, 0.25f}, {1, 1}}},
                          {3, {{1, 1}, {0.75f, 0.75f}, {0, 0}}},
                          {1, {{1, 0}, {0.75f, 0.25f}, {0, 1}}}};
    for (const Case& c : cases)
    {
        float uvs[3][2] = {};
        // The output is a start, an end and a stride: 8 bytes for each coordinate pair, 12 for
        // each position read.
        GenerateSpriteUVs(reinterpret_cast<uint8_t*>(uvs), reinterpret_cast<uint8_t*>(uvs) + sizeof(uvs), 8,
                          reinterpret_cast<const uint8_t*>(positions), 12, *texture, Vector2f(0, 0), Rectf(0, 0, 4, 2),
                          Vector4f(1, 0, 1, 0), Rectf(0, 0, 4, 2), Vector2f(0, 0), 1.0f, c.rotation);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(c.expected[i].x, uvs[i][0]) << c.rotation << " " << i;
            EXPECT_FLOAT_EQ(c.expected[i].y, uvs[i][1]) << c.rotation << " " << i;
        }
    }
    float untouched[2] = {7, 7};
    GenerateSpriteUVs(reinterpret_cast<uint8_t*>(untouched), reinterpret_cast<uint8_t*>(untouched) + 8, 8,
                      reinterpret_cast<const uint8_t*>(positions), 12, *texture, Vector2f(0, 0), Rectf(0, 0, 4, 2),
                      Vector4f(1, 0, 1, 0), Rectf(0, 0, 4, 2), Vector2f(0, 0), 1.0f, 4);
    EXPECT_EQ(7.0f, untouched[0]) << "rotations above 3 write nothing";
}

// ---- Simplification

SpriteOutline OutlineOf(const std::vector<Vector2f>& points, float w, float h)
{
    SpriteOutline outline;
    outline.width = int32_t(w);
    outline.height = int32_t(h);
    for (const Vector2f& p : points)
    {
        OutlineVertex v;
        v.position = p;
        outline.saved.push_back(v);
    }
    // The bounds come from the given size and not from the points, so a test can place points
    // outside them to see the clipping.
    outline.xmin = outline.ymin = 0;
    outline.xmax = w;
    outline.ymax = h;
    return outline;
}

// True only for a proper crossing, where each segment's ends lie strictly on opposite sides of the
// other. For (0,0)-(2,2) and (0,2)-(2,0) the sides are 4, -4, -4 and 4, so they cross. A zero,
// from touching or collinear points, does not count.
bool SegmentsCross(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d)
{
    const auto side = [](const Vector2f& p, const Vector2f& q, const Vector2f& r)
    { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const float d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool IsSimple(const dynamic_array<OutlineVertex>& points)
{
    const size_t n = points.size();
    // Compares each edge with those from two further on, since neighbouring edges share a point.
    // An outline of n points has n edges, the last leading back to point 0.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
        {
            // The closing edge and the first one meet at point 0, so they are neighbours too.
            if (i == 0 && j == n - 1)
                continue;
            if (SegmentsCross(points[i].position, points[(i + 1) % n].position, points[j].position,
                              points[(j + 1) % n].position))
                return false;
        }
    return true;
}

TEST(OutlineSimplificationTest, KeepFractionsSetTheTargetAndSmallOutlinesAreOnlyClipped)
{
    // A square whose top edge carries 36 more points: each removal succeeds.
    std::vector<Vector2f> square40{{0, 0}, {40, 0}, {40, 40}};
    // Runs from x = 38 down to 3 to keep the outline's direction; with the three corners before
    // and the one after, that makes 40 points.
    for (int i = 0; i < 36; ++i)
        square40.push_back(Vector2f(float(38 - i), 40));
    square40.push_back(Vector2f(0, 40));
    ASSERT_EQ(40u, square40.size());
    SpriteOutline outline = OutlineOf(square40, 100, 100);
    SimplifyOutline(outline, 0.0f);
    EXPECT_EQ(4u, outline.points.size()) << "target 5, and the pass that reaches it removes one more";

    // The corners of a convex outline go only while the neighbours' normals leave room to push.
    std::vector<Vector2f> circle;
    for (int i = 0; i < 40; ++i)
    {
        const float angle = 6.2831855f * float(i) / 40.0f;
        circle.push_back(Vector2f(50 + 20 * std::cos(angle), 50 + 20 * std::sin(angle)));
    }
    SpriteOutline round = OutlineOf(circle, 100, 100);
    SimplifyOutline(round, 0.0f);
    EXPECT_LT(round.points.size(), 10u);
    EXPECT_GT(round.points.size(), 4u);
    // Removing a corner pushes its neighbours outwards, so no point may end up nearer the centre
    // than the radius of 20. The 0.01 allows for float rounding.
    for (const OutlineVertex& v : round.points)
        EXPECT_GE(std::hypot(v.position.x - 50, v.position.y - 50), 19.99f) << "area is only ever added";

    std::vector<Vector2f> twelve(12);
    for (size_t i = 0; i < 12; ++i)
    {
        const float angle = 6.2831855f * float(i) / 12.0f;
        twelve[i] = Vector2f(50 + 20 * std::cos(angle), 50 + 20 * std::sin(angle));
    }
    SpriteOutline full = OutlineOf(twelve, 100, 100);
    SimplifyOutline(full, 1.0f);
    EXPECT_EQ(11u, full.points.size()) << "the first pass always runs";

    // Four points are not simplified; an outer one is still clipped to its bounds.
    SpriteOutline square = OutlineOf({{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}, 4, 4);
    SimplifyOutline(square, 0.0f);
    ASSERT_EQ(4u, square.points.size());
    const Vector2f clipped[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Searched for in any order, since clipping need not keep the starting point.
    for (const Vector2f& corner : clipped)
    {
        bool found = false;
        for (const OutlineVertex& v : square.points)
            found |= v.position == corner;
        EXPECT_TRUE(found) << corner.x << ", " << corner.y;
    }
    // An outline inside its bounds keeps its points and their order.
    SpriteOutline inside = OutlineOf({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 4, 4);
    SimplifyOutline(inside, 0.0f);
    ASSERT_EQ(4u, inside.points.size());
    EXPECT_EQ(Vector2f(1, 1), inside.points[0].position);
    EXPECT_EQ(Vector2f(1, 3), inside.points[3].position);
}

TEST(OutlineSimplificationTest, RemovalsThatWouldMakeTheOutlineCrossItselfAreRefused)
{
    // A comb: narrow teeth whose cheapest removals would cut across their neighbours.
    std::vector<Vector2f> comb{{0, 0}, {40, 0}, {40, 4}};
    // Teeth run from right to left, so the outline carries on from (40, 4) back to (0, 4) without
    // crossing. Each is 2 wide and 26 high with a gap of 2 to the next, for example 37 to 39 and
    // then 33 to 35.
    for (int tooth = 9; tooth >= 0; --tooth)
    {
        const float x = float(tooth) * 4;
        comb.push_back(Vector2f(x + 3, 4));
        comb.push_back(Vector2f(x + 3, 30));
        comb.push_back(Vector2f(x + 1, 30));
        comb.push_back(Vector2f(x + 1, 4));
    }
    comb.push_back(Vector2f(0, 4));
    SpriteOutline outline = OutlineOf(comb, 40, 30);
    // The check at the end means something only if the input does not cross itself.
    ASSERT_TRUE(IsSimple(outline.saved));
    SimplifyOutline(outline, 0.0f);
    // Shows that some points did go; an outline returned unchanged would pass the crossing check
    // as well.
    EXPECT_LT(outline.points.size(), comb.size());
    EXPECT_TRUE(IsSimple(outline.points));
}
} // namespace
