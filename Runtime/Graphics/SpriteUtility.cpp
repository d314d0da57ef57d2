/*
 * Turns the opaque pixels of a texture rectangle into sprite outlines, a triangle mesh, bounds and
 * a UV transform, and offers helpers that read an outline back from a mesh and write its UVs.
 * Outline generation thresholds alpha into a mask, grows it, traces the borders on a grid of pixel
 * corners, reduces the traced points, then simplifies and rounds them before tessellation.
 * Outlines stay in pixels from the rectangle's lower corner until they are written out; paths then
 * become relative to the origin, and mesh positions are also divided by pixelsToUnits. The UV
 * transform undoes that conversion, so it must come from the same call as the mesh.
 */
#include "Runtime/Graphics/SpriteUtility.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{
namespace sprite_utility
{
// Neighbouring entries are 45 degrees apart and the list is circular, which lets the tracer rotate
// by adding to an index and FindCorners measure turns by index difference. Reordering it breaks
// both.
const int32_t kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

struct Corner
{
    int32_t x, y;
};

// A bit per cell, row-major.
class BitGrid
{
public:
    BitGrid(int32_t width, int32_t height)
        : m_Width(width), m_Height(height), m_Bits(size_t(width) * size_t(height), 0, kMemTempAlloc)
    {
    }
    // Outside the grid every cell reads as clear, so the tracer can probe all eight neighbours of
    // a border corner without its own range checks.
    bool Get(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < m_Width && y < m_Height && m_Bits[size_t(y) * m_Width + x] != 0;
    }
    void Set(int32_t x, int32_t y, bool value)
    {
        if (x >= 0 && y >= 0 && x < m_Width && y < m_Height)
            m_Bits[size_t(y) * m_Width + x] = value ? 1 : 0;
    }
    void Toggle(int32_t x, int32_t y) { Set(x, y, !Get(x, y)); }
    // Row-major scanning returns the set cell with the lowest y and, within that row, the lowest
    // x. TraceOutlines depends on this: the cell to the left of the result is known to be clear.
    bool FindFirst(Corner& out) const
    {
        for (size_t i = m_Scan; i < m_Bits.size(); ++i)
            if (m_Bits[i] != 0)
            {
                out = Corner{int32_t(i % size_t(m_Width)), int32_t(i / size_t(m_Width))};
                return true;
            }
        return false;
    }
    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }

private:
    int32_t m_Width, m_Height;
    dynamic_array<uint8_t> m_Bits;
    size_t m_Scan = 0;
};

// Gives -1 for a zero step or one longer than a neighbour.
int32_t DirectionIndex(int32_t dx, int32_t dy)
{
    for (int32_t d = 0; d < 8; ++d)
        if (kDirections[d][0] == dx && kDirections[d][1] == dy)
            return d;
    return -1;
}

// City-block growth of the solid area by `extrude` pixels.
void GrowMask(dynamic_array<uint8_t>& solid, int32_t w, int32_t h, int32_t extrude)
{
    if (w == 0 || h == 0)
        return;
    // Two sweeps give each pixel its city-block distance to the nearest solid one: the first
    // carries distances from lower y and x, the second from higher y and x. With extrude 1, a lone
    // solid pixel gains its four side neighbours, while the diagonals, at distance 2, stay clear.
    dynamic_array<int32_t> distance(size_t(w) * size_t(h), kMemTempAlloc);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            int32_t& d = distance[size_t(y) * w + x];
            if (solid[size_t(y) * w + x])
            {
                d = 0;
                continue;
            }
            // Larger than any distance inside the rectangle, which is at most w + h - 2, so it
            // serves as "nothing found yet".
            d = w + h;
            if (y > 0)
                d = std::min(d, distance[size_t(y - 1) * w + x] + 1);
            if (x > 0)
                d = std::min(d, distance[size_t(y) * w + x - 1] + 1);
        }
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = w - 1; x >= 0; --x)
        {
            int32_t& d = distance[size_t(y) * w + x];
            if (y + 1 < h)
                d = std::min(d, distance[size_t(y + 1) * w + x] + 1);
            if (x + 1 < w)
                d = std::min(d, distance[size_t(y) * w + x + 1] + 1);
        }
    for (size_t i = 0; i < solid.size(); ++i)
        if (distance[i] <= extrude)
            solid[i] = 1;
}

// Scan-line toggles from the first point's column fill the traced region's inside, then its corners go.
void RemoveTracedRegion(BitGrid& grid, const std::vector<Corner>& path)
{
    // Parity fill: every run of equal y toggles its row between the start column and the run, so
    // cells between two borders flip once and cells outside flip an even number of times. Solid
    // cells inside become clear, and clear cells inside a hole become set, which makes the hole
    // the next thing to trace. For a 3x3 block only row 1, columns 0 and 1, stays toggled;
    // clearing the path's corners removes the rest.
    const int32_t x0 = path[0].x;
    // The row visited before the current run. It starts with the path's last corner because the
    // path is closed.
    int32_t r = path.back().y;
    size_t start = 0;
    while (start < path.size())
    {
        size_t end = start;
        while (end + 1 < path.size() && path[end + 1].y == path[start].y)
            ++end;
        const int32_t y = path[start].y;
        const int32_t first = path[start].x, last = path[end].x;
        int32_t X = first;
        // A run reached from below counts by its right end and one reached from above by its left
        // end, whichever way it is walked. On the counter-clockwise trace this keeps the toggled
        // span within the outline.
        if ((last < first && y < r) || (last > first && y > r))
            X = last;
        const int32_t lo = std::min(x0, X), hi = std::max(x0, X);
        for (int32_t x = lo; x < hi; ++x)
            grid.Toggle(x, y);
        // The path turns back to the row it came from, so this run is a peak or a dip and not a
        // crossing. The second toggle cancels the first.
        if (end + 1 < path.size() && path[end + 1].y == r && y != r)
            for (int32_t x = lo; x < hi; ++x)
                grid.Toggle(x, y);
        r = y;
        start = end + 1;
    }
    for (const Corner& c : path)
        grid.Set(c.x, c.y, false);
}

// Corner indices of a traced outline: where the run of step directions turns by more than one neighbour
// or gathers a third direction.
std::vector<int32_t> FindCorners(const dynamic_array<OutlineVertex>& points)
{
    // Point 0 is always a corner, so there is a range to split even if no turn is found.
    std::vector<int32_t> corners{0};
    const int32_t n = int32_t(points.size());
    int32_t reference = -1;
    bool flags[8] = {};
    int32_t flagCount = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const Vector2f& a = points[size_t(i)].position;
        const Vector2f& b = points[size_t((i + 1) % n)].position;
        const int32_t dx = int32_t(std::lround(a.x - b.x)), dy = int32_t(std::lround(a.y - b.y));
        if (dx == 0 && dy == 0)
            continue;
        const int32_t d = DirectionIndex(dx, dy);
        if (d >= 0 && !flags[d])
        {
            flags[d] = true;
            ++flagCount;
        }
        if (reference < 0)
        {
            reference = d;
            continue;
        }
        // Circular difference of the two directions: indices 7 and 0 are 1 apart, not 7. A step
        // that is not to a neighbour counts as 8 and forces a corner.
        const int32_t apart = d < 0 ? 8 : std::min((d - reference + 8) % 8, (reference - d + 8) % 8);
        if (apart <= 1 && flagCount < 3)
            continue;
        std::fill(std::begin(flags), std::end(flags), false);
        flagCount = 0;
        corners.push_back(i);
        // The next step, not this one, sets the direction of the new run.
        reference = -1;
    }
    return corners;
}

// Recursive chord splitting: a range is replaced by its chord when its points lie close enough,
// else it is split at the farthest point. Only end points are emitted, since the start was already
// emitted as the end of the preceding range, so shared points appear once. Indices wrap, so b may
// be smaller than a.
void SplitRange(const dynamic_array<OutlineVertex>& points, int32_t a, int32_t b, std::vector<int32_t>& emitted)
{
    const int32_t n = int32_t(points.size());
    // Ranges a..b running forward; handled a..s before s..b, so an explicit stack takes them in reverse.
    std::vector<std::pair<int32_t, int32_t>> stack{{a, b}};
    while (!stack.empty())
    {
        const auto [from, to] = stack.back();
        stack.pop_back();
        const int32_t length = (to - from + n) % n;
        if (length <= 1)
        {
            emitted.push_back(to);
            continue;
        }
        const Vector2f& pa = points[size_t(from)].position;
        const Vector2f& pb = points[size_t(to)].position;
        const float dx = pb.x - pa.x, dy = pb.y - pa.y;
        float best = -1.0f;
        int32_t split = from;
        for (int32_t k = 0; k <= length; ++k)
        {
            const int32_t index = (from + k) % n;
            const Vector2f& p = points[size_t(index)].position;
            // The cross product is the distance from the chord times the chord's length, which
            // avoids a square root.
            const float value = std::fabs(dx * (p.y - pa.y) - dy * (p.x - pa.x));
            if (value > best)
            {
                best = value;
                split = index;
            }
        }
        // Allows half a pixel of deviation along the chord's minor axis. For a chord of (4, 2),
        // the limit is 2: an offset of (1, 0) gives 2 and passes, (2, 0) gives 4 and splits. The
        // end points give 0, so a split point lies strictly inside and the ranges keep shrinking.
        if (best <= std::max(std::fabs(dx), std::fabs(dy)) * 0.5f)
        {
            emitted.push_back(to);
            continue;
        }
        stack.push_back({split, to});
        stack.push_back({from, split});
    }
}

// Keeps only the corner and split points, then moves each one pixel along its outward normal to
// make up for the solid pixels the chords cut off. The stored area remains that of the trace.
void RefineOutline(SpriteOutline& outline)
{
    dynamic_array<OutlineVertex>& points = outline.points;
    const int32_t n = int32_t(points.size());
    if (n < 3)
        return;
    const std::vector<int32_t> corners = FindCorners(points);
    std::vector<int32_t> emitted;
    for (size_t c = 0; c < corners.size(); ++c)
        SplitRange(points, corners[c], corners[(c + 1) % corners.size()], emitted);
    dynamic_array<OutlineVertex> rebuilt(kMemTempAlloc);
    rebuilt.reserve(emitted.size());
    for (int32_t index : emitted)
        rebuilt.push_back(points[size_t(index)]);
    points.swap(rebuilt);
    // All normals are taken before any point moves, so none is measured from neighbours that have
    // already shifted.
    std::vector<Vector2f> normals(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        normals[i] = OutlineVertexNormal(points, int32_t(i));
    for (size_t i = 0; i < points.size(); ++i)
        points[i].position = points[i].position + normals[i];
}

void ComputeBounds(SpriteOutline& outline)
{
    if (outline.points.empty())
    {
        outline.xmin = outline.ymin = outline.xmax = outline.ymax = 0;
        return;
    }
    float xmin = outline.points[0].position.x, xmax = xmin;
    float ymin = outline.points[0].position.y, ymax = ymin;
    for (const OutlineVertex& v : outline.points)
    {
        xmin = std::min(xmin, v.position.x);
        xmax = std::max(xmax, v.position.x);
        ymin = std::min(ymin, v.position.y);
        ymax = std::max(ymax, v.position.y);
    }
    // Moving the points outward can take them past the rectangle, for example to x = -1, so the
    // bounds are clamped to it.
    const float w = float(outline.width), h = float(outline.height);
    outline.xmin = std::clamp(xmin, 0.0f, w);
    outline.xmax = std::clamp(xmax, 0.0f, w);
    outline.ymin = std::clamp(ymin, 0.0f, h);
    outline.ymax = std::clamp(ymax, 0.0f, h);
}

// Follows the borders of the solid area along pixel corners. Each traced region is flipped in the
// working grid, which exposes the holes inside it and then any islands inside those, until no cell
// is set.
void TraceOutlines(const dynamic_array<uint8_t>& solid, int32_t w, int32_t h, std::vector<SpriteOutline>& out)
{
    BitGrid reference(w + 1, h + 1);
    for (int32_t y = 0; y <= h; ++y)
        for (int32_t x = 0; x <= w; ++x)
        {
            // A corner is set when any of the four pixels around it is solid, so the grid is one
            // larger each way and a single pixel covers 2x2 corners.
            bool set = false;
            for (int32_t py = y - 1; py <= y && !set; ++py)
                for (int32_t px = x - 1; px <= x && !set; ++px)
                    set = px >= 0 && py >= 0 && px < w && py < h && solid[size_t(py) * w + px] != 0;
            reference.Set(x, y, set);
        }
    BitGrid working = reference;
    // Each trace clears at least its start corner, so the loop ends.
    const size_t stepLimit = size_t(w + 1) * size_t(h + 1) * 8 + 8;
    Corner start;
    while (working.FindFirst(start))
    {
        std::vector<Corner> path{start};
        // The start is the leftmost set corner of its row, so its left neighbour is clear and can
        // stand for the corner the trace came from.
        Corner previous{start.x - 1, start.y};
        Corner current = start;
        for (size_t step = 0; step < stepLimit; ++step)
        {
            const int32_t back = DirectionIndex(previous.x - current.x, previous.y - current.y);
            bool found = false;
            Corner next{};
            // Rotates counter-clockwise from the corner just left and takes the first set one,
            // which keeps the trace on the border. The corner it came from is tried last, so a
            // line one corner wide can be walked back.
            for (int32_t t = 1; t <= 8; ++t)
            {
                const int32_t d = (back + t) % 8;
                const Corner candidate{current.x + kDirections[d][0], current.y + kDirections[d][1]};
                if (working.Get(candidate.x, candidate.y))
                {
                    next = candidate;
                    found = true;
                    break;
                }
            }
            if (!found || (next.x == start.x && next.y == start.y))
                break;
            path.push_back(next);
            previous = current;
            current = next;
        }
        // Shoelace sum, positive for a counter-clockwise path with y pointing up.
        double area = 0;
        for (size_t i = 0; i < path.size(); ++i)
        {
            const Corner& a = path[i];
            const Corner& b = path[(i + 1) % path.size()];
            area += (double(a.x) * b.y - double(b.x) * a.y) * 0.5;
        }
        // The untouched reference grid tells the kinds apart: a start that was set there belongs
        // to solid pixels, while one that was clear became set only through the flip of an
        // enclosing outline.
        const bool outer = reference.Get(start.x, start.y);
        RemoveTracedRegion(working, path);
        // Small regions are dropped after their removal from the working grid, otherwise the
        // search would find them again. A 2x2 pixel block has an area of exactly 4 and is kept.
        if (std::fabs(area) < 4.0)
            continue;
        SpriteOutline outline;
        outline.kind = outer ? SpriteOutline::kOuter : SpriteOutline::kHole;
        outline.width = w;
        outline.height = h;
        // Outer outlines end up counter-clockwise and holes clockwise, so the solid side is on the
        // left of both.
        if ((outer && area < 0) || (!outer && area > 0))
            std::reverse(path.begin(), path.end());
        outline.area = float(std::fabs(area));
        for (const Corner& c : path)
        {
            OutlineVertex v;
            v.position = Vector2f(float(c.x), float(c.y));
            outline.points.push_back(v);
        }
        out.push_back(std::move(outline));
    }
}

bool FiniteRect(const Rectf& r)
{
    // NaN fails these tests too. The 1e8 limit keeps x + width within the range of int32_t for the
    // casts that follow.
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           std::fabs(r.x) < 1e8f && std::fabs(r.y) < 1e8f && std::fabs(r.width) < 1e8f && std::fabs(r.height) < 1e8f;
}
} // namespace sprite_utility
} // namespace

using namespace sprite_utility;

// Paths work both ways: a non-empty list supplies the outlines and the pixels are not read, while
// an empty one receives the generated outlines. Each output pointer may be null. A missing texture
// or a rejected rectangle returns before any output is written. pixelsToUnits must not be zero
// when a mesh is requested.
void GenerateSpriteOutline(PPtr<Texture2D> texturePointer, const Rectf& rect, const Vector2f& offset,
                           int32_t alphaTolerance, bool holeDetection, int32_t extrude, int32_t mode,
                           bool keepFractional, float pixelsToUnits, float detail, Polygon2DPaths* paths,
                           SharedMeshData* mesh, Rectf* bounds, Vector4f* uvTransform)
{
    (void)mode;
    Texture2D* texture = texturePointer.Dereference();
    if (texture == nullptr || !FiniteRect(rect))
        return;
    const int32_t textureWidth = texture->GetDataWidth(), textureHeight = texture->GetDataHeight();
    const int32_t x0 = int32_t(std::floor(rect.x)), y0 = int32_t(std::floor(rect.y));
    const int32_t right = int32_t(std::ceil(rect.x + rect.width)), top = int32_t(std::ceil(rect.y + rect.height));
    // One pixel of overshoot at the far edges is tolerated, as rounding up can cause it, and is
    // then cut to the texture size.
    if (x0 < 0 || y0 < 0 || right > textureWidth + 1 || top > textureHeight + 1)
        return;
    const int32_t x1 = std::min(textureWidth, right), y1 = std::min(textureHeight, top);
    if (x1 < x0 || y1 < y0)
        return;
    const int32_t W = x1 - x0, H = y1 - y0;
    // The origin is measured from the whole-pixel corner (x0, y0), so the fraction lost by
    // rounding down is subtracted. With rect.x 10.25, width 4 and no offset, W is 5 and origin.x
    // is 2.5 - 0.25 = 2.25.
    const Vector2f origin(float(W) * 0.5f + offset.x - (rect.x - float(x0)),
                          float(H) * 0.5f + offset.y - (rect.y - float(y0)));
    if (uvTransform != nullptr)
        *uvTransform = Vector4f(pixelsToUnits, origin.x + rect.x, pixelsToUnits, origin.y + rect.y);

    std::vector<SpriteOutline> outlines;
    const bool custom = paths != nullptr && !paths->empty();
    if (custom)
    {
        for (const Polygon2DPath& path : *paths)
        {
            SpriteOutline outline;
            outline.width = W;
            outline.height = H;
            for (const Vector2f& point : path)
            {
                OutlineVertex v;
                // Supplied points are measured from the centre of the rectangle; the offset plays
                // no part here.
                v.position = Vector2f(point.x + float(W) * 0.5f, point.y + float(H) * 0.5f);
                outline.points.push_back(v);
            }
            ComputeBounds(outline);
            outlines.push_back(std::move(outline));
        }
    }
    else
    {
        dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
        pixels.resize_uninitialized(size_t(textureWidth) * size_t(textureHeight));
        if (!texture->IsReadable() || !texture->GetPixels32(0, pixels.data(), int64_t(pixels.size())))
        {
            ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                        "make the texture readable?");
            return;
        }
        dynamic_array<uint8_t> solid(size_t(W) * size_t(H), 0, kMemTempAlloc);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                solid[size_t(y) * W + x] =
                    int32_t(pixels[size_t(y + y0) * textureWidth + (x + x0)].a) > alphaTolerance ? 1 : 0;
        pixels.clear_dealloc();
        int32_t grow = extrude;
        if (grow == 0)
            grow = 1;
        // The unsigned cast sends negative values to the upper limit as well, so growth lies
        // between 1 and 32 pixels.
        if (uint32_t(grow) > 32u)
            grow = 32;
        GrowMask(solid, W, H, grow);

        std::vector<SpriteOutline> traced;
        TraceOutlines(solid, W, H, traced);
        float netArea = 0.0f;
        for (SpriteOutline& outline : traced)
        {
            const bool hole = outline.kind == SpriteOutline::kHole;
            // With automatic detail (negative), a hole must cover at least a quarter of the
            // rectangle to be kept.
            if (hole && (!holeDetection || (detail < 0 && outline.area < float(W) * float(H) / 4.0f)))
                continue;
            RefineOutline(outline);
            // Must precede SimplifyOutline, which clips outer outlines to these bounds. The saved
            // copy likewise has to hold the refined points that simplification starts from.
            ComputeBounds(outline);
            outline.saved.assign(outline.points.begin(), outline.points.end());
            netArea += hole ? -outline.area : outline.area;
            outlines.push_back(std::move(outline));
        }
        float keep = 1.0f;
        if (detail >= 0)
            keep = std::min(detail, 1.0f);
        else
        {
            // Approximates the triangle count: n - 2 for an outer outline of n points, plus 2 for
            // a hole.
            float count = 0.0f;
            for (const SpriteOutline& outline : outlines)
                count += outline.kind == SpriteOutline::kHole ? 2.0f : float(outline.points.size()) - 2.0f;
            // The more area per triangle, the more vertices are kept. A net area of 10000 over a
            // count of 10 gives v of about 0.593 and keeps about 0.407 of the vertices. A count of
            // zero keeps all.
            const float v = count > 0 ? std::clamp(1.0f - 0.00040690103f * netArea / count, 0.0f, 1.0f) : 0.0f;
            keep = 1.0f - v;
        }
        for (SpriteOutline& outline : outlines)
        {
            SimplifyOutline(outline, keep);
            for (OutlineVertex& v : outline.points)
                v.position = Vector2f(std::floor(v.position.x + 0.5f), std::floor(v.position.y + 0.5f));
        }
        if (paths != nullptr)
            for (const SpriteOutline& outline : outlines)
            {
                Polygon2DPath path(kMemDynamicArray);
                for (const OutlineVertex& v : outline.points)
                    path.push_back(v.position);
                // Only the returned paths lose their collinear points; the mesh below is built
                // from the outlines with them.
                RemoveCollinearPoints(path);
                for (Vector2f& point : path)
                    point = Vector2f(point.x - origin.x, point.y - origin.y);
                paths->push_back(std::move(path));
            }
    }

    if (mesh != nullptr)
    {
        Polygon2DPaths contours(kMemTempAlloc);
        for (const SpriteOutline& outline : outlines)
        {
            Polygon2DPath contour(kMemTempAlloc);
            for (const OutlineVertex& v : outline.points)
                contour.push_back(v.position);
            contours.push_back(std::move(contour));
        }
        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        TessellateOutlines(contours, vertices, indices, !keepFractional);
        if (!indices.empty())
        {
            ResizeSpriteGeometryVertices(*mesh, uint32_t(vertices.size()));
            // Fetched after the resize, which can move the vertex storage.
            const VertexChannelPointer positions = mesh->m_VertexData.GetChannelPointer(kVertexChannelPosition);
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                const Vector3f p((vertices[i].x - origin.x) / pixelsToUnits, (vertices[i].y - origin.y) / pixelsToUnits,
                                 0.0f);
                std::memcpy(positions.data + i * positions.stride, &p, sizeof(p));
            }
            ResizeSpriteGeometryIndices(*mesh, uint32_t(indices.size()));
            // Reversed: the tessellator's winding turned around.
            uint16_t* out = reinterpret_cast<uint16_t*>(mesh->m_IndexBuffer.data());
            // Copying from the end turns (a, b, c), (d, e, f) into (f, e, d), (c, b, a).
            for (size_t i = 0; i < indices.size(); ++i)
                std::memcpy(out + i, &indices[indices.size() - 1 - i], 2);
        }
        // Added even when tessellation gives no triangles; its index count is then 0.
        SubMesh subMesh;
        subMesh.indexCount = uint32_t(indices.size());
        subMesh.topology = kPrimitiveTriangles;
        subMesh.vertexCount = uint32_t(vertices.size());
        mesh->m_SubMeshes.push_back(subMesh);
    }

    if (bounds != nullptr)
    {
        // Without outlines the whole rectangle is the answer. Otherwise it is the union of the
        // bounds taken before simplification and rounding.
        if (outlines.empty())
            *bounds = Rectf(0, 0, float(W), float(H));
        else
        {
            float xmin = outlines[0].xmin, ymin = outlines[0].ymin, xmax = outlines[0].xmax, ymax = outlines[0].ymax;
            for (const SpriteOutline& outline : outlines)
            {
                xmin = std::min(xmin, outline.xmin);
                ymin = std::min(ymin, outline.ymin);
                xmax = std::max(xmax, outline.xmax);
                ymax = std::max(ymax, outline.ymax);
            }
            *bounds = Rectf(xmin, ymin, xmax - xmin, ymax - ymin);
        }
    }
}

// An edge used by exactly one triangle lies on the border. For triangles (0, 1, 2) and (2, 3, 0),
// edge 2-0 is counted twice and drops out, leaving 0-1, 1-2, 2-3 and 3-0. Several loops are
// written one after another into the same path, with no separator.
void GetSpriteMeshOutline(const SharedMeshData& mesh, uint32_t indexCount, Polygon2DPath& path)
{
    struct Edge
    {
        uint32_t from, to;
        uint32_t count;
    };
    const uint32_t vertexCount = mesh.GetVertexCount();
    const size_t available = mesh.m_IndexBuffer.size() / mesh.GetIndexSize();
    // Limits the count to the indices present and to whole triangles: 8 becomes 6.
    indexCount = uint32_t(std::min<size_t>(indexCount, available)) / 3 * 3;
    std::vector<Edge> edges;
    std::unordered_map<uint64_t, size_t> lookup;
    for (uint32_t t = 0; t < indexCount; t += 3)
    {
        const uint32_t corner[3] = {mesh.GetIndex(t), mesh.GetIndex(t + 1), mesh.GetIndex(t + 2)};
        for (int e = 0; e < 3; ++e)
        {
            const uint32_t a = corner[e], b = corner[(e + 1) % 3];
            // The smaller index goes first, so both directions of an edge share a key. The stored
            // edge keeps the direction of the first triangle that used it.
            const uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
            auto found = lookup.find(key);
            if (found == lookup.end())
            {
                lookup.emplace(key, edges.size());
                edges.push_back(Edge{a, b, 1});
            }
            else
                ++edges[found->second].count;
        }
    }
    std::vector<Edge> boundary;
    for (const Edge& edge : edges)
        if (edge.count == 1)
            boundary.push_back(edge);
    // Chains the edges so that each starts where the previous one ended. When no such edge remains
    // the loop is complete, and the edge already at position i begins the next one.
    for (size_t i = 1; i < boundary.size(); ++i)
        for (size_t j = i; j < boundary.size(); ++j)
            if (boundary[j].from == boundary[i - 1].to)
            {
                std::swap(boundary[i], boundary[j]);
                break;
            }
    // Cleared before the format check, so an unsupported position format yields an empty path and
    // not the caller's old points.
    path.clear();
    const ChannelInfo& channel = mesh.m_VertexData.GetChannel(kVertexChannelPosition);
    if (channel.format != kVertexFormatFloat32 || channel.GetDimension() < 2)
        return;
    const VertexChannelPointer positions = mesh.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    for (const Edge& edge : boundary)
    {
        if (positions.data == nullptr || edge.from >= vertexCount)
            continue;
        float xy[2];
        std::memcpy(xy, positions.data + size_t(edge.from) * positions.stride, sizeof(xy));
        path.push_back(Vector2f(xy[0], xy[1]));
    }
}

void GenerateSpriteUVs(uint8_t* uvBegin, const uint8_t* uvEnd, uint32_t uvStride, const uint8_t* positions,
                       uint32_t positionStride, const Texture2D& texture, const Vector2f& pivot,
                       const Rectf& spriteRect, const Vector4f& uvT, const Rectf& textureRect,
                       const Vector2f& textureRectOffset, float downscaleMultiplier, uint32_t packingRotation)
{
    // Other rotation values leave the UVs unwritten, and a zero stride would keep the loop from
    // ever advancing.
    if (packingRotation > 3 || uvStride == 0)
        return;
    const float tw = float(texture.GetDataWidth()), th = float(texture.GetDataHeight());
    // uvT.y is the pivot's place in texture pixels; subtracting the pivot's share of the sprite's
    // width gives the sprite's left edge. Adding the offset and width of the texture rectangle
    // gives its right edge, about which the mirroring below is set up.
    const float X = textureRectOffset.x + textureRect.width + (uvT.y - spriteRect.width * pivot.x);
    const float Y = textureRectOffset.y + textureRect.height + (uvT.w - spriteRect.height * pivot.y);
    const float uHigh = X / tw, uLow = (X - textureRect.width) / tw;
    const float vHigh = Y / th, vLow = (Y - textureRect.height) / th;
    for (uint8_t* out = uvBegin; out < uvEnd; out += uvStride, positions += positionStride)
    {
        float position[2];
        std::memcpy(position, positions, sizeof(position));
        float u = (position[0] * uvT.x + uvT.y) / tw;
        float v = (position[1] * uvT.z + uvT.w) / th;
        // Bit 1 mirrors horizontally and bit 2 vertically, so 3 is a half turn. Mirroring stays
        // within the rectangle: with uLow 0.25 and uHigh 0.5, u = 0.3 becomes 0.45. The downscale
        // comes afterwards because these limits are unscaled.
        if (packingRotation & 1)
            u = uLow + (uHigh - u);
        if (packingRotation & 2)
            v = vLow + (vHigh - v);
        const float uv[2] = {u * downscaleMultiplier, v * downscaleMultiplier};
        std::memcpy(out, uv, sizeof(uv));
    }
}

void MarkAllSpritesForRefresh()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Sprite>(), sprites, false);
    // The cast relies on the search by type returning only Sprite objects.
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->SetRenderDataDirty();
}
