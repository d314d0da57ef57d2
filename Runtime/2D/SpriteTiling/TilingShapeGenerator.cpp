/*
 * Carries a collider outline made for a sprite's old size over to its sliced or tiled new size.
 * For polygons, SplitPathsIntoCells cuts the source along the 9-slice grid on the calling thread,
 * one job for each section maps its cell's pieces into every tile, and CollectSectionPaths adds
 * the results to the output. For boxes, GenerateBoxShape maps the two corners through the same
 * MapCellPaths and builds rectangles from them, all in one job. The shared ShapeJob record is
 * deleted by the last step, and the output polygon must stay alive until then.
 */
#include "Runtime/2D/SpriteTiling/TilingShapeGenerator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
namespace tiling_shape
{
// The first is the distance below which split points are merged; the second is the width at which
// a band of the grid counts as empty.
constexpr float kSplitEpsilon = 1e-5f;
constexpr float kLineEpsilon = 1e-6f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

typedef std::vector<Vector2f> Path;
typedef std::vector<Path> PathList;

float SquaredDistance(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The old size's 9-slice grid: inner lines and the sprite rectangle.
struct Grid
{
    float xL, xR, yB, yT;
    Vector2f low, high;

    explicit Grid(const SpriteTilingProperty& p)
    {
        // All lines are measured from the pivot. An old width of 4, pivot 0.5 and borders of 1
        // give low -2, xL -1, xR 1 and high 2.
        const Vector2f pivot(p.pivot.x * p.oldSize.x, p.pivot.y * p.oldSize.y);
        low = Vector2f(-pivot.x, -pivot.y);
        high = Vector2f(p.oldSize.x - pivot.x, p.oldSize.y - pivot.y);
        xL = p.border.x - pivot.x;
        xR = p.oldSize.x - p.border.z - pivot.x;
        yB = p.border.y - pivot.y;
        yT = p.oldSize.y - p.border.w - pivot.y;
    }
    int32_t Column(float x) const { return x < xL ? 0 : (x < xR ? 1 : 2); }
    int32_t Row(float y) const { return y < yB ? 0 : (y < yT ? 1 : 2); }
    int32_t Cell(const Vector2f& p) const { return Row(p.y) * 3 + Column(p.x); }
    Vector2f Origin(int32_t cell) const
    {
        // Cell-local points start at this corner, so inside the sprite they run from 0 to the
        // source size; points outside it become negative in the low cells or exceed that size in
        // the high ones.
        const float xs[3] = {low.x, xL, xR}, ys[3] = {low.y, yB, yT};
        return Vector2f(xs[cell % 3], ys[cell / 3]);
    }
    // The cell's rectangle; the outer cells reach to infinity on their outer sides.
    Vector2f Clamp(int32_t cell, const Vector2f& p) const
    {
        const float x0[3] = {-kInfinity, xL, xR}, x1[3] = {xL, xR, kInfinity};
        const float y0[3] = {-kInfinity, yB, yT}, y1[3] = {yB, yT, kInfinity};
        const int32_t c = cell % 3, r = cell / 3;
        return Vector2f(std::clamp(p.x, x0[c], x1[c]), std::clamp(p.y, y0[r], y1[r]));
    }
};

// Appends unless the point lies on the path's last or first point.
void AppendDistinct(Path& path, const Vector2f& point)
{
    const float limit = kSplitEpsilon * kSplitEpsilon;
    if (!path.empty() && (SquaredDistance(path.back(), point) <= limit || SquaredDistance(path.front(), point) <= limit))
        return;
    path.push_back(point);
}

// The index is that of the source path, so pieces of different source paths stay apart; paths that
// do not reach the cell leave empty entries, which the mapping skips.
Path& CellPath(PathList& cell, size_t index)
{
    if (cell.size() <= index)
        cell.resize(index + 1);
    return cell[index];
}

void SplitPathsIntoCells(const Grid& grid, const Polygon2D& source, PathList cells[9])
{
    for (size_t i = 0; i < source.GetPathCount(); ++i)
    {
        const Polygon2DPath& points = source.GetPath(i);
        const size_t n = points.size();
        for (size_t k = 0; k < n; ++k)
        {
            // The edge runs from the previous point to this one; for k = 0 that is the last point,
            // which closes the path. Only `a` is stored, since `b` is the start of the next edge.
            const Vector2f a = points[(k + n - 1) % n], b = points[k];
            const int32_t cellA = grid.Cell(a), cellB = grid.Cell(b);
            AppendDistinct(CellPath(cells[cellA], i), a - grid.Origin(cellA));
            if (cellA == cellB)
                continue;
            std::vector<Vector2f> crossings[9];
            const int32_t rowA = cellA / 3, rowB = cellB / 3, columnA = cellA % 3, columnB = cellB % 3;
            const float rowLines[2] = {grid.yB, grid.yT}, columnLines[2] = {grid.xL, grid.xR};
            for (int32_t line = 0; line < 2; ++line)
            {
                // Line `line` separates row (column) line from line + 1.
                Vector2f hit;
                // Passed only when the end points lie on different sides of the line: an edge from
                // row 0 to row 2 crosses both. Each crossing goes to all three columns on both
                // sides of the line, clamped into the cell, so cells the edge does not enter still
                // receive their corner and their piece closes. With xL -1 and xR 1, a hit at x 0
                // gives x -1, 0 and 1.
                if (std::min(rowA, rowB) <= line && std::max(rowA, rowB) > line &&
                    IntersectSegmentLine2D(a, b, Vector2f(0, rowLines[line]), Vector2f(1, rowLines[line]), hit))
                    for (int32_t row = line; row <= line + 1; ++row)
                        for (int32_t column = 0; column < 3; ++column)
                            crossings[row * 3 + column].push_back(grid.Clamp(row * 3 + column, hit));
                if (std::min(columnA, columnB) <= line && std::max(columnA, columnB) > line &&
                    IntersectSegmentLine2D(a, b, Vector2f(columnLines[line], 0), Vector2f(columnLines[line], 1), hit))
                    for (int32_t column = line; column <= line + 1; ++column)
                        for (int32_t row = 0; row < 3; ++row)
                            crossings[row * 3 + column].push_back(grid.Clamp(row * 3 + column, hit));
            }
            for (int32_t cell = 0; cell < 9; ++cell)
            {
                std::vector<Vector2f>& list = crossings[cell];
                if (list.empty())
                    continue;
                // Row crossings were collected before column crossings, so they must be put in
                // order along the edge before they join the path.
                TilingShapeGenerator::SortPointsByDistance(list.data(), list.size(), a);
                Path& path = CellPath(cells[cell], i);
                for (const Vector2f& point : list)
                    AppendDistinct(path, point - grid.Origin(cell));
            }
        }
    }
    for (int32_t index = 0; index < 9; ++index)
    {
        PathList& cell = cells[index];
        // Single points enclose nothing. One path with two points keeps the whole cell; otherwise
        // the list is emptied and MapCellPaths returns at once.
        const bool used = std::any_of(cell.begin(), cell.end(), [](const Path& p) { return p.size() > 1; });
        if (!used)
            cell.clear();
    }
}

// Sections are indexed by their position below sectionCount, but both path arrays by cell index.
// The sections have distinct cells, so the parallel jobs write separate output lists and need no
// lock.
struct ShapeJob
{
    SpriteTilingSection sections[9];
    PathList sourcePaths[9];
    SpriteTilingProperty property;
    Polygon2D* output;
    float tolerance;
    int32_t minimumPoints;
    int32_t sectionCount;
    PathList outputPaths[9];
    bool box;
    // The box's two corners.
    Vector2f minimum, maximum;
};

bool NearAny(const Path& path, const Vector2f& point, float tolerance)
{
    const float limit = tolerance * tolerance;
    return std::any_of(path.begin(), path.end(), [&](const Vector2f& p) { return SquaredDistance(p, point) <= limit; });
}

// One coordinate of a point in a full tile.
float MapFull(float v, float sourceSize, float tileSize, float scale, bool openLow)
{
    // Points beyond the sprite keep their distance from it instead of being scaled: source 1 and
    // tile 2 map 0.5 to 1, but 1.5 to 2.5.
    if (v > sourceSize)
        return tileSize + (v - sourceSize);
    if (v < 0.0f && openLow)
        return v;
    return v * scale;
}

// A point of a cell open to the right or top pulled back over the part of the source the drawn size lacks.
Vector2f PullBack(const Vector2f& p, const SpriteTilingSection& s, float w, float h, bool openRight, bool openTop)
{
    Vector2f q = p;
    // Source 1 drawn at 0.4 moves x 1.2 to 0.6, still 0.2 outside the drawn edge. On a closed side
    // the point is cut off at the tile's edge instead.
    if (openRight && q.x > s.sourceSize.x)
        q.x -= std::max(0.0f, s.sourceSize.x - s.drawnSize.x);
    else if (!openRight && q.x > w)
        q.x = w;
    if (openTop && q.y > s.sourceSize.y)
        q.y -= std::max(0.0f, s.sourceSize.y - s.drawnSize.y);
    else if (!openTop && q.y > h)
        q.y = h;
    return q;
}

// Copies the cell's paths into every tile of the section, rows from the bottom and columns from
// the left. Full tiles only move and scale the points; a cut tile clips each edge to the part that
// is drawn.
void MapCellPaths(ShapeJob& job, int32_t sectionIndex)
{
    const SpriteTilingSection& s = job.sections[sectionIndex];
    const int32_t cell = s.cellIndex;
    const PathList& sources = job.sourcePaths[cell];
    PathList& outputs = job.outputPaths[cell];
    if (sources.empty())
        return;
    const SpriteTilingProperty& p = job.property;
    float countX = 1, countY = 1;
    Vector2f tile;
    SpriteTiling::ComputeTileLayout(s, p.drawMode, p.adaptiveTiling, p.adaptiveTilingThreshold, countX, countY, tile);
    if (!(countY > 0.0f) || !(countX > 0.0f))
        return;
    // Continuous tiles have the source size and scale by 1; sliced and adaptive tiles stretch, so
    // a source of 1 in tiles of 1.25 scales by 1.25.
    const Vector2f scale(s.sourceSize.x > 0 ? tile.x / s.sourceSize.x : 1.0f,
                         s.sourceSize.y > 0 ? tile.y / s.sourceSize.y : 1.0f);
    const bool openLeft = cell % 3 == 0, openRight = cell % 3 == 2;
    const bool openBottom = cell / 3 == 0, openTop = cell / 3 == 2;
    const bool continuous = p.drawMode == SpriteTiling::kDrawModeTiled && !p.adaptiveTiling;
    for (int32_t r = 0; float(r) < countY; ++r)
    {
        const float g = countY - float(r) > 1.0f || !continuous ? 1.0f : countY - float(r);
        for (int32_t c = 0; float(c) < countX; ++c)
        {
            const float q = countX - float(c) > 1.0f || !continuous ? 1.0f : countX - float(c);
            const Vector2f offset(s.position.x + float(c) * tile.x, s.position.y + float(r) * tile.y);
            for (const Path& source : sources)
            {
                if (source.empty())
                    continue;
                Path out;
                if (q >= 1.0f && g >= 1.0f)
                {
                    for (const Vector2f& point : source)
                    {
                        const Vector2f mapped(
                            offset.x + MapFull(point.x, s.sourceSize.x, tile.x, scale.x, openLeft),
                            offset.y + MapFull(point.y, s.sourceSize.y, tile.y, scale.y, openBottom));
                        if (!NearAny(out, mapped, job.tolerance))
                            out.push_back(mapped);
                    }
                }
                else
                {
                    // The last tile covers only w x h of the source (continuous mode: tile = source size).
                    const float w = q * tile.x, h = g * tile.y;
                    for (size_t k = 0; k < source.size(); ++k)
                    {
                        Vector2f point = source[k];
                        Vector2f previous = source[(k + source.size() - 1) % source.size()];
                        if (!openLeft)
                            point.x = std::max(point.x, 0.0f);
                        if (!openBottom)
                            point.y = std::max(point.y, 0.0f);
                        std::vector<Vector2f> candidates;
                        // A point within the cut is kept. Past it, a box corner is clamped to the
                        // cut, a point in an open cell is pulled back, and in a closed cell it is
                        // dropped, leaving the crossings to stand in for it.
                        const bool inside = (point.x <= w || openRight) && (point.y <= h || openTop);
                        if (inside && point.x <= w && point.y <= h)
                            candidates.push_back(point);
                        else if (job.box)
                            candidates.push_back(Vector2f(openRight ? point.x : std::min(point.x, w),
                                                          openTop ? point.y : std::min(point.y, h)));
                        else if (openRight || openTop)
                        {
                            candidates.push_back(PullBack(point, s, w, h, openRight, openTop));
                            previous = PullBack(previous, s, w, h, openRight, openTop);
                        }
                        if (!job.box)
                        {
                            Vector2f hit;
                            // The tile's cut is at x = w, so y is held within 0 and h, unless the
                            // bottom is open and lets it go lower.
                            if (!openRight && IntersectSegmentLine2D(previous, point, Vector2f(w, 0), Vector2f(w, 1), hit))
                                candidates.push_back(Vector2f(w, std::clamp(hit.y, openBottom ? hit.y : 0.0f, h)));
                            if (!openTop && IntersectSegmentLine2D(previous, point, Vector2f(0, h), Vector2f(1, h), hit))
                                candidates.push_back(Vector2f(std::clamp(hit.x, openLeft ? hit.x : 0.0f, w), h));
                        }
                        Path kept;
                        for (const Vector2f& candidate : candidates)
                        {
                            const Vector2f mapped = offset + candidate;
                            if (!NearAny(out, mapped, job.tolerance) && !NearAny(kept, mapped, job.tolerance))
                                kept.push_back(mapped);
                        }
                        // One edge can add its end point and two crossings; nearest to the
                        // previous point first keeps the outline in order.
                        TilingShapeGenerator::SortPointsByDistance(kept.data(), kept.size(), offset + previous);
                        out.insert(out.end(), kept.begin(), kept.end());
                    }
                }
                if (int32_t(out.size()) >= job.minimumPoints)
                    outputs.push_back(std::move(out));
            }
        }
    }
}

void MapSectionJob(void* data, unsigned index)
{
    MapCellPaths(*static_cast<ShapeJob*>(data), int32_t(index));
}

void AppendPath(Polygon2D& output, const Path& path)
{
    Polygon2DPath points(kMemTempJobAlloc);
    points.assign(path.data(), path.data() + path.size());
    const size_t index = output.GetPathCount();
    output.SetPathCount(index + 1);
    output.SetPath(int32_t(index), points);
}

// Runs after the section jobs, on its own, so the output needs no lock and its order follows the
// sections, not the order in which the jobs finish. It also deletes the record, which nothing may
// use afterwards.
void CollectSectionPaths(void* data)
{
    ShapeJob* job = static_cast<ShapeJob*>(data);
    for (int32_t i = 0; i < job->sectionCount; ++i)
        for (const Path& path : job->outputPaths[job->sections[i].cellIndex])
            if (!path.empty())
                AppendPath(*job->output, path);
    ZORVA_DELETE(job, kMemTempJobAlloc);
}

void PrepareSections(ShapeJob& job)
{
    const SpriteTilingProperty& p = job.property;
    const float border[4] = {p.border.x, p.border.y, p.border.z, p.border.w};
    const Vector2f origin(-p.pivot.x * p.newSize.x, -p.pivot.y * p.newSize.y);
    SpriteTiling::ComputeSliceSections(border, origin, p.newSize, p.oldSize, job.sections, job.sectionCount);
}

// One axis of the cell of a box corner: 0 lower band, 1 middle, 2 upper; a band of no width never gets it.
int32_t ClassifyAxis(float v, float lo, float hi, float edgeMin, float edgeMax)
{
    // The upper band exists only if its line is away from the upper edge. For lines -1 and 1 and
    // edges -2 and 2, v of 2 gives band 2; with no border the lines are -2 and 2 and the same v
    // gives band 1.
    if (v >= hi && std::fabs(hi - edgeMax) > kLineEpsilon)
        return 2;
    if (v >= lo && std::fabs(lo - edgeMax) > kLineEpsilon)
        return 1;
    if (lo < edgeMin || std::fabs(lo - edgeMin) <= kLineEpsilon)
        return 1;
    return 0;
}

int32_t ClassifySliceCell(const Vector2f& point, const Grid& grid)
{
    return ClassifyAxis(point.y, grid.yB, grid.yT, grid.low.y, grid.high.y) * 3 +
           ClassifyAxis(point.x, grid.xL, grid.xR, grid.low.x, grid.high.x);
}

// The order of `cells` decides which one wins, not the order of the sections; -1 means none of
// them is drawn.
int32_t FirstSectionOf(const ShapeJob& job, std::initializer_list<int32_t> cells)
{
    for (int32_t cell : cells)
        for (int32_t i = 0; i < job.sectionCount; ++i)
            if (job.sections[i].cellIndex == cell)
                return i;
    return -1;
}

int32_t FallbackSection(const ShapeJob& job, int32_t cell)
{
    // An edge cell turns to the corners at its ends and the centre to the edges around it. A
    // corner cell has no substitute here and gives -1.
    switch (cell)
    {
    case 1: return FirstSectionOf(job, {0, 2});
    case 3: return FirstSectionOf(job, {0, 6});
    case 5: return FirstSectionOf(job, {2, 8});
    case 7: return FirstSectionOf(job, {6, 8});
    case 4: return FirstSectionOf(job, {1, 3, 5, 7});
    default: return -1;
    }
}

struct BoxCorner
{
    Vector2f point;
    int32_t cell;
    int32_t section;
    // Set when the corner lies within the middle band, so in tiled mode it repeats with the tiles
    // instead of staying at the outline's edge.
    bool inset;
    float countX, countY;
};

// The corner's mapped point in every tile of its section, rows from the bottom.
Path MapCorner(ShapeJob& job, BoxCorner& corner, const Grid& grid)
{
    const SpriteTilingSection& s = job.sections[corner.section];
    const int32_t cell = s.cellIndex;
    Vector2f point = corner.point;
    // A corner moved to a middle cell by classification or fallback may lie outside that band, so
    // it is pulled onto the nearest line first.
    if (cell / 3 == 1)
        point.y = std::clamp(point.y, grid.yB, grid.yT);
    if (cell % 3 == 1)
        point.x = std::clamp(point.x, grid.xL, grid.xR);
    Vector2f tile;
    const SpriteTilingProperty& p = job.property;
    SpriteTiling::ComputeTileLayout(s, p.drawMode, p.adaptiveTiling, p.adaptiveTilingThreshold, corner.countX,
                                    corner.countY, tile);
    // The corner goes in as a path of one point, so MapCellPaths gives one point for each tile.
    // Both corners can share a cell, which is why the outputs are cleared before and after.
    job.sourcePaths[cell].assign(1, Path(1, point - grid.Origin(cell)));
    job.outputPaths[cell].clear();
    MapCellPaths(job, corner.section);
    Path points;
    for (const Path& path : job.outputPaths[cell])
        points.insert(points.end(), path.begin(), path.end());
    job.outputPaths[cell].clear();
    return points;
}

Path Rectangle(float left, float bottom, float right, float top)
{
    return Path{Vector2f(left, bottom), Vector2f(left, top), Vector2f(right, top), Vector2f(right, bottom)};
}

void GenerateBoxShape(void* data)
{
    ShapeJob* job = static_cast<ShapeJob*>(data);
    const Grid grid(job->property);
    PrepareSections(*job);
    const Vector2f min = job->minimum, max = job->maximum;
    const bool horizontal = std::fabs(grid.xR - grid.xL) > kLineEpsilon;
    const bool vertical = std::fabs(grid.yT - grid.yB) > kLineEpsilon;
    const bool insetLeft = horizontal && grid.xL < min.x && min.x <= grid.xR;
    const bool insetRight = horizontal && grid.xL <= max.x && max.x < grid.xR;
    const bool insetBottom = vertical && grid.yB < min.y && min.y <= grid.yT;
    const bool insetTop = vertical && grid.yB <= max.y && max.y < grid.yT;
    BoxCorner a = {min, ClassifySliceCell(min, grid), -1, insetLeft || insetBottom, 1, 1};
    BoxCorner b = {max, ClassifySliceCell(max, grid), -1, insetRight || insetTop, 1, 1};
    a.section = FirstSectionOf(*job, {a.cell});
    b.section = FirstSectionOf(*job, {b.cell});
    // One drawn corner is enough; with neither there is no section to map into. From here on the
    // corner without a section can fall back on the other's.
    bool produce = a.section >= 0 || b.section >= 0;
    for (BoxCorner* corner : {&a, &b})
        if (produce && corner->section < 0)
        {
            const BoxCorner& other = corner == &a ? b : a;
            const int32_t found = FallbackSection(*job, corner->cell);
            corner->section = found >= 0 ? found : other.section;
            corner->cell = job->sections[corner->section].cellIndex;
        }
    auto middleRow = [](int32_t cell) { return cell / 3 == 1; };
    auto middleColumn = [](int32_t cell) { return cell % 3 == 1; };
    // Both corners were put in the middle row although the whole box lies below or above it, so no
    // shape is made.
    if (produce && middleRow(a.cell) && middleRow(b.cell) &&
        ((min.y < grid.yB && max.y < grid.yB) || (min.y > grid.yT && max.y > grid.yT)))
        produce = false;
    if (produce && middleColumn(a.cell) && middleColumn(b.cell) &&
        ((min.x < grid.xL && max.x < grid.xL) || (min.x > grid.xR && max.x > grid.xR)))
        produce = false;
    if (produce)
    {
        const bool sliced = job->property.drawMode != SpriteTiling::kDrawModeTiled;
        Path listA = MapCorner(*job, a, grid);
        if (sliced || !a.inset)
        {
            // Points come in rows from the bottom, so the first belongs to the lower left tile,
            // and for the other corner the last belongs to the upper right one.
            listA.resize(std::min<size_t>(listA.size(), 1));
            a.countX = a.countY = 1;
        }
        Path listB = MapCorner(*job, b, grid);
        if (sliced || !b.inset)
        {
            if (!listB.empty())
                listB = Path(1, listB.back());
            b.countX = b.countY = 1;
        }
        if (!listA.empty() && !listB.empty())
        {
            if (sliced || (!a.inset && !b.inset))
                AppendPath(*job->output, Rectangle(listA[0].x, listA[0].y, listB[0].x, listB[0].y));
            else
            {
                const int32_t dx = int32_t(std::ceil(a.countX)), dy = int32_t(std::ceil(a.countY));
                const int32_t fx = int32_t(std::ceil(b.countX)), fy = int32_t(std::ceil(b.countY));
                const SpriteTilingSection& sa = job->sections[a.section];
                const SpriteTilingSection& sb = job->sections[b.section];
                Vector2f tA, tB;
                float unusedX, unusedY;
                const SpriteTilingProperty& p = job->property;
                SpriteTiling::ComputeTileLayout(sa, p.drawMode, p.adaptiveTiling, p.adaptiveTilingThreshold, unusedX,
                                                unusedY, tA);
                SpriteTiling::ComputeTileLayout(sb, p.drawMode, p.adaptiveTiling, p.adaptiveTilingThreshold, unusedX,
                                                unusedY, tB);
                for (int32_t j = 0; j < std::max(dy, fy); ++j)
                    for (int32_t l = 0; l < std::max(dx, fx); ++l)
                    {
                        // Finds the tile in row order: with dx 3, row 1 and column 2 give 5. The
                        // row and column are held at the last one when the other corner has more
                        // tiles.
                        const size_t ai = size_t(std::min(j, dy - 1) * dx + std::min(l, dx - 1));
                        const Vector2f pa = ai < listA.size() ? listA[ai] : listA.back();
                        const float left = l < dx ? pa.x : sb.position.x + float(l) * tB.x;
                        const float bottom = j < dy ? pa.y : sb.position.y + float(j) * tB.y;
                        const size_t bi = size_t(std::min(j, fy - 1) * fx + std::min(l, fx - 1));
                        const Vector2f tileEnd(sa.position.x + float(l + 1) * tA.x,
                                               sa.position.y + float(j + 1) * tA.y);
                        const Vector2f pb = bi < listB.size() ? listB[bi] : tileEnd;
                        // When the right side is not inset, the columns before this corner's last
                        // one run to the end of their tile, so neighbouring rectangles meet.
                        const float right = !insetRight && l < dx - 1 ? tileEnd.x : pb.x;
                        const float top = !insetTop && j < dy - 1 ? tileEnd.y : pb.y;
                        AppendPath(*job->output, Rectangle(left, bottom, right, top));
                    }
            }
        }
    }
    ZORVA_DELETE(job, kMemTempJobAlloc);
}
} // namespace tiling_shape
} // namespace

using namespace tiling_shape;

namespace TilingShapeGenerator
{
void SortPointsByDistance(Vector2f* points, size_t count, const Vector2f& reference)
{
    std::stable_sort(points, points + count, [&](const Vector2f& a, const Vector2f& b) {
        return SquaredDistance(a, reference) < SquaredDistance(b, reference);
    });
}

// The source is read only here, before the job starts, while the output is written by the job and
// must stay alive until the fence completes. New paths are added behind any the output already
// has.
void SchedulePolygonShape(JobFence& fence, const SpriteTilingProperty& property, int32_t minimumPoints,
                          const Polygon2D& source, Polygon2D& output, float tolerance)
{
    ShapeJob* job = ZORVA_NEW(ShapeJob, kMemTempJobAlloc)();
    job->property = property;
    SplitPathsIntoCells(Grid(property), source, job->sourcePaths);
    PrepareSections(*job);
    job->output = &output;
    job->minimumPoints = minimumPoints;
    job->tolerance = tolerance;
    job->box = false;
    // With no section there is nothing to map, but the record must still be deleted, so the
    // collecting step is scheduled alone.
    if (job->sectionCount == 0)
        ScheduleJob(fence, &CollectSectionPaths, job);
    else
        ScheduleJobForEach(fence, &MapSectionJob, job, unsigned(job->sectionCount), &CollectSectionPaths);
}

void ScheduleBoxShape(JobFence& fence, const SpriteTilingProperty& property, const Vector2f& minimum,
                      const Vector2f& maximum, Polygon2D& output, float tolerance)
{
    ShapeJob* job = ZORVA_NEW(ShapeJob, kMemTempJobAlloc)();
    job->property = property;
    job->output = &output;
    // MapCorner passes paths of one point through MapCellPaths; a higher minimum would throw them
    // away.
    job->minimumPoints = 1;
    job->tolerance = tolerance;
    job->box = true;
    job->minimum = minimum;
    job->maximum = maximum;
    ScheduleJob(fence, &GenerateBoxShape, job);
}
} // namespace TilingShapeGenerator
