/*
 * Keeps navigation tiles grouped into surfaces, links polygons that share an edge or a tile
 * border, and answers spatial queries over them. AddTile checks a blob, enters it in its surface's
 * sorted cell map, then links the tile inside, across its four borders and to off-mesh
 * connections; RemoveTile undoes the links and changes the slot's salt so that old references stop
 * resolving. Queries go from surfaces to tiles to batches of polygons, which a callback receives
 * in the tile's own space. Tiles and links live in pools and refer to each other by index. Adding,
 * removing and surface edits first wait for the registered reader jobs.
 */
#include "Modules/AI/NavMesh/NavMesh.h"

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Shared by all meshes, so ids drawn by different meshes differ until the counter wraps.
int32_t s_NextSurfaceId = 1;

// The most polygons one ProcessPolygons call receives; a larger result arrives in several calls.
constexpr int kBatchSize = 32;
// The two ends of the edge count towards this limit, so at most 14 detail points between them
// remain.
constexpr int kMaxEdgeDetailPoints = 16;

// Coverage fraction of an edge as a byte; NaN (a degenerate edge) covers nothing.
uint8_t EdgeFraction(float t)
{
    if (!(t > 0.0f))
        return 0;
    if (t >= 1.0f)
        return 255;
    // The cast truncates: 0.5 gives 127, and 255 is reached only by a fraction of 1 or more.
    return uint8_t(t * 255.0f);
}

// A floor that stays inside int range whatever the float (cells of broken bounds).
int32_t FloorToCell(float v)
{
    // True only for NaN, which std::clamp could not bring into range.
    if (!(v == v))
        return 0;
    // This is 2^30, well inside int32_t; casting a float beyond the int range would be undefined.
    const float kLimit = 1073741824.0f;
    v = std::clamp(v, -kLimit, kLimit);
    // A cast truncates towards zero, so negative values first move down by almost one: -1.5
    // becomes about -2.5 and gives -2, where a bare cast would give -1.
    return v >= 0.0f ? int32_t(v) : int32_t(v - 0.99999994f);
}

// BV quantisation: the stored nodes are 16-bit, so the clamp keeps every comparison.
int32_t Quantise(float v)
{
    // Written as a negation so that NaN gives 0 as well as negative values.
    if (!(v > 0.0f))
        return 0;
    return v >= 65535.0f ? 65535 : int32_t(v);
}

// Also works from the inverted infinite box of a new surface: the smaller of +infinity and p.x is
// p.x, so the first point becomes both corners.
void Encapsulate(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& p)
{
    boxMin = Vector3f(std::min(boxMin.x, p.x), std::min(boxMin.y, p.y), std::min(boxMin.z, p.z));
    boxMax = Vector3f(std::max(boxMax.x, p.x), std::max(boxMax.y, p.y), std::max(boxMax.z, p.z));
}

// Boxes that merely touch count as overlapping.
bool Overlaps(const Vector3f& aMin, const Vector3f& aMax, const Vector3f& bMin, const Vector3f& bMax)
{
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

const float kInf = std::numeric_limits<float>::infinity();
// A box with this as its minimum and its negative as its maximum is empty: it overlaps nothing
// until a point is added.
const Vector3f kInfinity(kInf, kInf, kInf);

// Every count, index and range of a blob whose size matches its header, checked against the array it names,
// so that no later query reads outside the blob.
bool ValidTileArrays(const NavMeshTile& tile)
{
    const NavMeshTileHeader& h = *tile.header;
    // The two detail counts must agree because the detail of polygon p is read at the same index
    // p.
    if (h.polyCount > 65536 || h.detailMeshCount != h.polyCount)
        return false;
    for (int32_t p = 0; p < h.polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        if (poly.vertCount > kNavMeshMaxVertsPerPoly || poly.area >= kNavMeshAreaCount)
            return false;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (poly.verts[k] >= h.vertCount)
                return false;
            // A neighbour value takes one of three forms. With kNavMeshExtLink set, its low byte
            // is the border side 0, 2, 4 or 6; zero means no neighbour; anything else is the
            // neighbour's index plus one, so 5 means polygon 4 of the same tile.
            const uint16_t nei = poly.neis[k];
            if ((nei & kNavMeshExtLink) != 0)
            {
                const int side = nei & 0xff;
                if (side != 0 && side != 2 && side != 4 && side != 6)
                    return false;
            }
            else if (nei != 0 && int32_t(nei) - 1 >= h.polyCount)
                return false;
        }
        const NavMeshPolyDetail& detail = tile.detailMeshes[p];
        // Base and count are added in 64 bits, so a very large base cannot wrap round and slip
        // under the limit.
        if (uint64_t(detail.vertBase) + detail.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(detail.triBase) + detail.triCount > uint64_t(h.detailTriCount))
            return false;
        // Triangle corners are numbered with the polygon's own vertices first and its detail
        // vertices after them: 4 corners and 3 detail vertices allow 0 to 6. Only the first three
        // of a triangle's four values are indices, so the fourth is not checked.
        const uint32_t cornerCount = uint32_t(poly.vertCount) + detail.vertCount;
        for (uint32_t t = 0; t < detail.triCount; ++t)
        {
            const uint16_t* tri = &tile.detailTris[(size_t(detail.triBase) + t) * 4];
            if (tri[0] >= cornerCount || tri[1] >= cornerCount || tri[2] >= cornerCount)
                return false;
        }
    }
    // Negative values pass, because in an inner node i is a skip distance and not a polygon index.
    for (int32_t n = 0; n < h.bvNodeCount; ++n)
        if (tile.bvTree[n].i >= h.polyCount)
            return false;
    return true;
}

// The arrays follow the header back to back in this fixed order, so each start depends on all the
// counts before it. Nothing is copied: the tile's pointers lead into data, which must outlive the
// tile. ReadTileBlob compares the blob's size with the counts before calling this.
void PointTiles(NavMeshTile& tile, const uint8_t* data)
{
    const NavMeshTileHeader& h = *reinterpret_cast<const NavMeshTileHeader*>(data);
    const uint8_t* at = data + sizeof(NavMeshTileHeader);
    tile.verts = reinterpret_cast<const Vector3f*>(at);
    at += size_t(h.vertCount) * 12;
    tile.polys = reinterpret_cast<const NavMeshPoly*>(at);
    at += size_t(h.polyCount) * 32;
    tile.detailMeshes = reinterpret_cast<const NavMeshPolyDetail*>(at);
    at += size_t(h.detailMeshCount) * 12;
    tile.detailVerts = reinterpret_cast<const Vector3f*>(at);
    at += size_t(h.detailVertCount) * 12;
    tile.detailTris = reinterpret_cast<const uint16_t*>(at);
    // A triangle takes four 16-bit values, hence 8 bytes here and the factor 4 wherever detailTris
    // is indexed.
    at += size_t(h.detailTriCount) * 8;
    // A null tree makes QueryPolygonsInTile test the polygons one by one instead.
    tile.bvTree = h.bvNodeCount > 0 ? reinterpret_cast<const NavMeshBVNode*>(at) : nullptr;
}

// Projection onto a border: (z, y) across sides 0 and 4, (x, y) across 2 and 6, with u increasing.
struct BorderPoint
{
    float u;
    float v;
};

int ProjectOntoBorder(const Vector3f* points, int count, int side, BorderPoint* out)
{
    const bool alongZ = side == 0 || side == 4;
    for (int i = 0; i < count; ++i)
        out[i] = BorderPoint{alongZ ? points[i].z : points[i].x, points[i].y};
    // Edges on the two sides of a border may run in opposite directions, and the interval tests
    // need u to increase. The points come in order along their edge, so comparing the first with
    // the last settles the direction for all.
    if (count > 0 && !(out[0].u < out[count - 1].u))
        std::reverse(out, out + count);
    return count;
}

// Divides by the width of the segment, so a.u and b.u must differ. FindConnectingPolys calls it
// only after its overlap test, which needs both segments to be about 0.02 wide or more.
float LineAt(const BorderPoint& a, const BorderPoint& b, float u)
{
    return a.v + (b.v - a.v) * (u - a.u) / (b.u - a.u);
}

// The nearest polygon of the detail surfaces, by 3D distance.
class NearestQuery final : public NavMeshProcessCallback
{
public:
    explicit NearestQuery(const Vector3f& center) : m_Center(center) {}
    void ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs, const NavMeshPoly** polys,
                         int count) override
    {
        // The centre is in world space and the polygons are in the tile's. The transform only
        // moves and rotates, so squared distances measured in different tiles can be compared
        // directly.
        const Vector3f center = WorldToTile(*tile, m_Center);
        for (int i = 0; i < count; ++i)
        {
            Vector3f closest;
            NavMesh::ClosestPointOnPolyDetail(tile, polys[i], center, &closest);
            const float d = SqrMagnitude(closest - center);
            // The strict comparison keeps the first polygon found when two are equally near.
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_BestRef = refs[i];
                m_BestPoint = closest;
            }
        }
    }
    Vector3f m_Center;
    NavMeshPolyRef m_BestRef = 0;
    float m_BestDistance = FLT_MAX;
    // Held in the space of the tile that owns m_BestRef; FindNearestPoly turns it into a world
    // position.
    Vector3f m_BestPoint = Vector3f(0, 0, 0);
};

// Polygons crossed by a segment, with the parameter range over each.
class OverlapQuery final : public NavMeshProcessCallback
{
public:
    OverlapQuery(const NavMesh& mesh, const Vector3f& start, const Vector3f& end, NavMeshPolyRef* refs, float* ranges,
                 int capacity)
        : m_Mesh(mesh), m_Start(start), m_End(end), m_Refs(refs), m_Ranges(ranges), m_Capacity(capacity)
    {
    }
    void ProcessPolygons(const NavMeshTile* tile, const NavMeshPolyRef* refs, const NavMeshPoly**, int count) override
    {
        const Vector3f start = WorldToTile(*tile, m_Start);
        const Vector3f end = WorldToTile(*tile, m_End);
        for (int i = 0; i < count; ++i)
        {
            Vector3f verts[kNavMeshMaxVertsPerPoly];
            const int n = m_Mesh.GetPolyGeometry(refs[i], verts, nullptr, 0);
            if (n == 0)
                continue;
            float tEnter, tLeave;
            int enterEdge, leaveEdge;
            if (!ClipSegmentToPolygonXZ(tEnter, tLeave, enterEdge, leaveEdge, start, end, verts, n))
                continue;
            tEnter = std::clamp(tEnter, 0.0f, 1.0f);
            tLeave = std::clamp(tLeave, 0.0f, 1.0f);
            // A segment that only touches a corner, or whose range falls wholly outside 0 to 1,
            // has no length left after clamping and is dropped.
            if (!(tLeave > tEnter))
                continue;
            // Once the arrays are full, further polygons are dropped. Results come in the order
            // tiles are visited and not along the segment, so a full array need not hold the
            // polygons nearest the start.
            if (m_Count >= m_Capacity)
                return;
            m_Refs[m_Count] = refs[i];
            m_Ranges[m_Count * 2] = tEnter;
            m_Ranges[m_Count * 2 + 1] = tLeave;
            ++m_Count;
        }
    }
    const NavMesh& m_Mesh;
    Vector3f m_Start, m_End;
    NavMeshPolyRef* m_Refs;
    // Two floats for each reference, entry then exit, so the caller's array must hold twice
    // m_Capacity.
    float* m_Ranges;
    int m_Capacity;
    int m_Count = 0;
};
} // namespace

// FreeList::Grow calls this once when a slot is first made, not on each Alloc, so a salt changed
// later is not reset by reuse. The inverted box overlaps nothing until real bounds are written.
void InitFreeListSlot(OffMeshConnection& connection)
{
    connection.salt = 1;
    connection.boundsMin = kInfinity;
    connection.boundsMax = -kInfinity;
}

Vector3f TileToWorld(const NavMeshTile& tile, const Vector3f& p)
{
    // AddTile clears hasTransform for a surface at the origin without rotation, so such points
    // come back bit for bit and no matrix is built.
    if (!tile.hasTransform)
        return p;
    Matrix4x4f m;
    m.SetTR(tile.position, tile.rotation);
    return m.MultiplyPoint3(p);
}

// Unlike TileToWorld this leaves the translation out, as a direction has no position.
Vector3f TileToWorldDirection(const NavMeshTile& tile, const Vector3f& d)
{
    if (!tile.hasTransform)
        return d;
    Matrix4x4f m;
    m.SetTR(tile.position, tile.rotation);
    return m.MultiplyVector3(d);
}

Vector3f WorldToTile(const NavMeshTile& tile, const Vector3f& p)
{
    if (!tile.hasTransform)
        return p;
    Matrix4x4f m;
    m.SetTRInverse(tile.position, tile.rotation);
    return m.MultiplyPoint3(p);
}

// Resolves the corner numbering that ValidTileArrays checks: with 4 polygon corners, index 5 is
// the detail vertex at vertBase + 1. The reference points into the tile's blob and lasts as long
// as it.
const Vector3f& DetailTriangleVertex(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshPolyDetail& detail,
                                     uint16_t index)
{
    if (index < poly.vertCount)
        return tile.verts[poly.verts[index]];
    return tile.detailVerts[detail.vertBase + (index - poly.vertCount)];
}

// The checks run in an order where each one reads only what earlier ones confirmed: size and
// alignment, then magic and version, then the counts against the size, and only then the arrays. A
// failure late on leaves tile partly filled, so the caller should pass a scratch tile and drop it
// on failure.
NavStatus ReadTileBlob(const uint8_t* data, int32_t dataSize, NavMeshTile& tile)
{
    // The header is read in place, so it must be there and aligned for its words.
    if (data == nullptr || dataSize < int32_t(sizeof(NavMeshTileHeader)) || reinterpret_cast<uintptr_t>(data) % 4 != 0)
        return kNavStatusFailure | kNavStatusBadArgument;
    const NavMeshTileHeader* header = reinterpret_cast<const NavMeshTileHeader*>(data);
    if (header->magic != kNavMeshMagic)
        return kNavStatusFailure | kNavStatusBadMagic;
    if (header->version != kNavMeshVersion)
        return kNavStatusFailure | kNavStatusBadVersion;
    const int64_t expected = NavMeshTileDataSize(*header);
    if (expected < 0)
        return kNavStatusFailure | kNavStatusBadArgument;
    // The size must match exactly; a blob with surplus bytes at the end is refused too.
    if (expected != dataSize)
        return kNavStatusFailure;
    tile.header = header;
    PointTiles(tile, data);
    if (!ValidTileArrays(tile))
        return kNavStatusFailure | kNavStatusBadArgument;
    return kNavStatusSuccess;
}

NavMesh::NavMesh() = default;

NavMesh::~NavMesh()
{
    // Reader jobs may still be walking the tiles, so nothing is freed before they end.
    Wait();
    for (uint32_t i = 0; i < m_Tiles.Capacity(); ++i)
    {
        NavMeshTile& tile = m_Tiles[i];
        // A null header marks a slot that holds no tile.
        if (tile.header == nullptr)
            continue;
        // Without kTileFreeData the blob still belongs to whoever passed it to AddTile, and is
        // left alone.
        if ((tile.flags & kTileFreeData) != 0)
            ZORVA_FREE(kMemAI, const_cast<uint8_t*>(tile.data));
        if (tile.firstLink != nullptr)
            ZORVA_FREE(kMemAI, tile.firstLink);
    }
}

// Blocks until the registered reader jobs have ended, then forgets them. With no fences it returns
// at once, so nested calls, such as the one in ConnectExtLinks during AddTile, cost almost
// nothing.
void NavMesh::Wait()
{
    if (m_Fences.empty())
        return;
    CompleteFences(m_Fences.data(), unsigned(m_Fences.size()));
    m_Fences.clear();
}

// A job that reads the mesh must have its fence registered here before the next change; Wait knows
// of no other readers.
void NavMesh::AddReaderFence(const JobFence& fence)
{
    if (!fence.IsEmpty())
        m_Fences.push_back(fence);
}

void NavMesh::PurgeFinishedFences()
{
    for (size_t i = 0; i < m_Fences.size();)
    {
        if (IsFenceDone(m_Fences[i]))
        {
            // The last fence fills the gap, so i stays where it is and that fence is tested next.
            // The order of the fences has no meaning.
            m_Fences[i] = m_Fences.back();
            m_Fences.pop_back();
        }
        else
            ++i;
    }
}

// Surfaces ------------------------------------------------------------------------------------------------

NavMeshSurface* NavMesh::FindSurface(int32_t surfaceId)
{
    return const_cast<NavMeshSurface*>(FindSurfaceConst(surfaceId));
}

// A binary search that relies on InsertSurface keeping m_Surfaces sorted by id. The pointer leads
// into the array itself, so it must not be kept across an insert or erase.
const NavMeshSurface* NavMesh::FindSurfaceConst(int32_t surfaceId) const
{
    const NavMeshSurface* found =
        std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceId,
                         [](const NavMeshSurface& surface, int32_t id) { return surface.id < id; });
    return found != m_Surfaces.end() && found->id == surfaceId ? found : nullptr;
}

const NavMeshSurface* NavMesh::GetSurface(int32_t surfaceId) const
{
    return FindSurfaceConst(surfaceId);
}

// The id must not be present yet, since a second entry would not be noticed; the callers look it
// up or draw a free one first. The bounds start inverted, so queries skip the surface until
// AddTile widens them.
NavMeshSurface& NavMesh::InsertSurface(int32_t surfaceId)
{
    NavMeshSurface* at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceId,
                                          [](const NavMeshSurface& surface, int32_t id) { return surface.id < id; });
    NavMeshSurface surface;
    surface.id = surfaceId;
    surface.boundsMin = kInfinity;
    surface.boundsMax = -kInfinity;
    surface.rotation = Quaternionf(0, 0, 0, 0);
    surface.position = Vector3f(0, 0, 0);
    return *m_Surfaces.insert(at, surface);
}

// Draws ids upwards and never returns 0. The step after the largest int is written out because
// signed overflow is undefined; it goes to the smallest int, and on reaching 0 it restarts at 1.
// The loop is needed because AddTile and SetSurfaceSettings create surfaces under ids their
// callers choose.
int32_t NavMesh::DrawSurfaceId() const
{
    for (;;)
    {
        int32_t id = s_NextSurfaceId == 0 ? 1 : s_NextSurfaceId;
        s_NextSurfaceId = id == std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::min() : id + 1;
        if (FindSurfaceConst(id) == nullptr)
            return id;
    }
}

// The placement must be settled here, before tiles arrive, as AddTile copies it into the tile. The
// hint only reserves room in the cell map and sets no limit.
int32_t NavMesh::CreateSurface(int32_t tileCountHint, const NavMeshBuildSettings& settings, const Vector3f& position,
                               const Quaternionf& rotation)
{
    Wait();
    const int32_t id = DrawSurfaceId();
    NavMeshSurface& surface = InsertSurface(id);
    surface.settings = settings;
    surface.position = position;
    surface.rotation = rotation;
    if (tileCountHint > 0)
        surface.tileMap.reserve(size_t(tileCountHint));
    return id;
}

// Drops only the surface and its cell map. Tiles already loaded keep their slots and links, and
// RemoveTile still accepts them because it copes with a missing surface.
bool NavMesh::RemoveSurface(int32_t surfaceId)
{
    Wait();
    NavMeshSurface* surface = FindSurface(surfaceId);
    if (surface == nullptr)
        return false;
    m_Surfaces.erase(surface);
    return true;
}

// Creates the surface when the id is unknown, so settings may be given before the first tile.
// Links made earlier are not rebuilt: a new cellSize affects the linking of later tiles, and
// together with tileSize the cells that queries visit.
void NavMesh::SetSurfaceSettings(int32_t surfaceId, const NavMeshBuildSettings& settings)
{
    Wait();
    NavMeshSurface* surface = FindSurface(surfaceId);
    if (surface == nullptr)
        surface = &InsertSurface(surfaceId);
    surface->settings = settings;
}

NavStatus NavMesh::GetSurfaceTransform(int32_t surfaceId, Vector3f& position, Quaternionf& rotation) const
{
    const NavMeshSurface* surface = FindSurfaceConst(surfaceId);
    if (surface == nullptr)
        return kNavStatusFailure;
    position = surface->position;
    rotation = surface->rotation;
    return kNavStatusSuccess;
}

// Entries are sorted by x and then y, the order AddTile keeps when it inserts. The result is a
// position in tileMap, not a tile slot, or -1 for an empty cell.
int32_t NavMesh::FindTileMapEntry(const NavMeshSurface& surface, int32_t x, int32_t y)
{
    const NavMeshTileMapEntry* found =
        std::lower_bound(surface.tileMap.begin(), surface.tileMap.end(), std::make_pair(x, y),
                         [](const NavMeshTileMapEntry& e, const std::pair<int32_t, int32_t>& key)
                         { return e.x < key.first || (e.x == key.first && e.y < key.second); });
    if (found != surface.tileMap.end() && found->x == x && found->y == y)
        return int32_t(found - surface.tileMap.begin());
    return -1;
}

const NavMeshTile* NavMesh::GetTileAt(const NavMeshSurface& surface, int32_t x, int32_t y) const
{
    const int32_t entry = FindTileMapEntry(surface, x, y);
    return entry < 0 ? nullptr : &m_Tiles[uint32_t(surface.tileMap[size_t(entry)].tileIndex)];
}

// Tiles ---------------------------------------------------------------------------------------------------

NavStatus NavMesh::AddTile(const uint8_t* data, int32_t dataSize, uint32_t flags, int32_t surfaceId,
                           NavMeshPolyRef* result)
{
    // The blob is read into a local tile first, so a bad one is refused before any wait and
    // without changing the mesh.
    NavMeshTile probe = {};
    const NavStatus read = ReadTileBlob(data, dataSize, probe);
    if (NavStatusFailed(read))
        return read;
    const NavMeshTileHeader* header = probe.header;

    Wait();
    const int32_t slot = m_Tiles.Alloc();
    if (slot < 0)
        return kNavStatusFailure | kNavStatusNoMemory;
    // A slot number too large for the index bits of a reference could never be addressed, so it is
    // handed back.
    if (uint64_t(slot) > kNavMeshTileIndexMask)
    {
        m_Tiles.Release(slot);
        return kNavStatusFailure | kNavStatusNoMemory;
    }

    NavMeshSurface* surface = FindSurface(surfaceId);
    if (surface == nullptr)
        surface = &InsertSurface(surfaceId);
    // An occupied cell is pointed at the new slot. The earlier tile is not removed: it keeps its
    // slot and links until RemoveTile is called with its reference.
    const int32_t entry = FindTileMapEntry(*surface, header->x, header->y);
    if (entry >= 0)
        surface->tileMap[size_t(entry)].tileIndex = slot;
    else
    {
        NavMeshTileMapEntry* at = std::lower_bound(surface->tileMap.begin(), surface->tileMap.end(), *header,
                                                   [](const NavMeshTileMapEntry& e, const NavMeshTileHeader& h)
                                                   { return e.x < h.x || (e.x == h.x && e.y < h.y); });
        surface->tileMap.insert(at, NavMeshTileMapEntry{header->x, header->y, slot});
    }

    Matrix4x4f placement;
    placement.SetTR(surface->position, surface->rotation);
    Vector3f worldMin(header->bmin[0], header->bmin[1], header->bmin[2]);
    Vector3f worldMax(header->bmax[0], header->bmax[1], header->bmax[2]);
    TransformBounds(placement, worldMin, worldMax);
    // Surface bounds are in world space and only grow; RemoveTile does not shrink them. They serve
    // as a first rejection test, so being too large costs time but loses no polygon.
    Encapsulate(surface->boundsMin, surface->boundsMax, worldMin);
    Encapsulate(surface->boundsMin, surface->boundsMax, worldMax);

    NavMeshTile& tile = m_Tiles[uint32_t(slot)];
    // The salt belongs to the slot and not to the blob, so it is carried over the copy from probe;
    // otherwise the references made below would lose the slot's history.
    const uint32_t salt = tile.salt;
    tile = probe;
    tile.salt = salt;
    tile.surfaceId = surfaceId;
    tile.data = data;
    tile.dataSize = dataSize;
    tile.flags = flags;
    tile.firstLink = nullptr;
    tile.next = 0;

    // A quaternion and its negative describe the same rotation, so closeness to both forms is
    // measured. With w = -1 and the rest 0, toIdentity is 4 but toNegative is 0, and the rotation
    // still counts as none.
    const Quaternionf& q = surface->rotation;
    const float toIdentity = q.x * q.x + q.y * q.y + q.z * q.z + (q.w - 1.0f) * (q.w - 1.0f);
    const float toNegative = q.x * q.x + q.y * q.y + q.z * q.z + (q.w + 1.0f) * (q.w + 1.0f);
    if (SqrMagnitude(surface->position) <= 1e-10f && (toIdentity <= 1e-10f || toNegative <= 1e-10f))
    {
        tile.rotation = Quaternionf::identity();
        tile.position = Vector3f(0, 0, 0);
        tile.hasTransform = 0;
    }
    else
    {
        tile.rotation = q;
        tile.position = surface->position;
        tile.hasTransform = 1;
    }

    // Must come before the border links: it allocates firstLink, whose entries PushLink writes to.
    // It also needs the salt set above, since it builds references to this tile.
    ConnectIntLinks(tile);
    const float cellSize = surface->settings.cellSize;
    // Each row holds a side and the step to the neighbouring cell: side 0 lies towards +x, 2
    // towards +y, 4 towards -x and 6 towards -y. The cell's y runs along the z axis of the
    // surface.
    static const int kSides[4][3] = {{0, 1, 0}, {2, 0, 1}, {4, -1, 0}, {6, 0, -1}};
    for (const int* side : kSides)
    {
        // Added in 64 bits, so a tile at the edge of the int range does not overflow; a neighbour
        // beyond that range is skipped.
        const int64_t x = int64_t(header->x) + side[1], y = int64_t(header->y) + side[2];
        if (x != int32_t(x) || y != int32_t(y))
            continue;
        const NavMeshTile* neighbour = GetTileAt(*surface, int32_t(x), int32_t(y));
        if (neighbour == nullptr || neighbour == &tile)
            continue;
        NavMeshTile& other = m_Tiles[uint32_t(neighbour - &m_Tiles[0])];
        // A link leads one way only, so both tiles get their own. The opposite side is four steps
        // on, modulo 8: 0 pairs with 4, and 6 gives 10 & 7 = 2.
        ConnectExtLinks(tile, other, side[0], cellSize);
        ConnectExtLinks(other, tile, (side[0] + 4) & 7, cellSize);
    }
    ConnectOffMeshConnectionsToTile(tile);
    if (result != nullptr)
        *result = EncodeTileRef(tile.salt, uint32_t(slot));
    return kNavStatusSuccess;
}

NavStatus NavMesh::RemoveTile(NavMeshPolyRef ref, int32_t surfaceId, const uint8_t** data, int32_t* dataSize)
{
    const uint32_t index = DecodeTileIndex(ref);
    // Refuses stale references: once a tile has been removed, its slot carries another salt.
    if (ref == 0 || index >= m_Tiles.Capacity() || m_Tiles[index].salt != DecodeSalt(ref) ||
        m_Tiles[index].header == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    Wait();
    NavMeshTile& tile = m_Tiles[index];
    // Only the cell's own entry goes: a newer tile that replaced this one at the cell stays reachable.
    if (NavMeshSurface* surface = FindSurface(surfaceId))
    {
        const int32_t entry = FindTileMapEntry(*surface, tile.header->x, tile.header->y);
        if (entry >= 0 && surface->tileMap[size_t(entry)].tileIndex == int32_t(index))
            surface->tileMap.erase(surface->tileMap.begin() + entry);
    }

    const NavMeshPolyRef base = EncodeTileRef(tile.salt, index);
    // Takes the links out in pairs: for each link of this tile, the one leading back from the
    // other end goes first, then the link itself.
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPolyRef polyRef = base | NavMeshPolyRef(p);
        for (int32_t link = tile.firstLink[p]; link != -1;)
        {
            // Read before Release, which reuses the next field to chain free slots.
            const int32_t next = m_Links[uint32_t(link)].next;
            RemoveLinkBetween(m_Links[uint32_t(link)].ref, polyRef);
            m_Links.Release(link);
            link = next;
        }
        tile.firstLink[p] = -1;
    }
    // The pass above finds only connections that a polygon of this tile links back to. This one
    // clears the remaining links from connections into the tile and marks those ends as
    // unconnected.
    for (int32_t c = m_FirstOffMeshConnection; c != -1; c = m_OffMeshConnections[uint32_t(c)].next)
    {
        OffMeshConnection& connection = m_OffMeshConnections[uint32_t(c)];
        if (connection.ends[0].connectedRef == 0 && connection.ends[1].connectedRef == 0)
            continue;
        // at holds the address of the index that leads to the current link, so removing the first
        // link and a later one is the same write. After a removal it stays put, as it already
        // leads to the next link.
        for (int32_t* at = &connection.firstLink; *at != -1;)
        {
            NavMeshLink& link = m_Links[uint32_t(*at)];
            if (!IsOffMeshConnectionRef(link.ref) && DecodeTileIndex(link.ref) == index)
            {
                if (link.edge < 2)
                    connection.ends[link.edge].connectedRef = 0;
                const int32_t freed = *at;
                *at = link.next;
                m_Links.Release(freed);
            }
            else
                at = &link.next;
        }
    }

    // A blob the mesh owned is freed and reported as null with size 0; any other blob goes back to
    // the caller, who must release it.
    if ((tile.flags & kTileFreeData) != 0)
    {
        ZORVA_FREE(kMemAI, const_cast<uint8_t*>(tile.data));
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = tile.data;
        if (dataSize != nullptr)
            *dataSize = tile.dataSize;
    }
    ZORVA_FREE(kMemAI, tile.firstLink);
    // The changed salt survives the clearing of the slot, so references to the removed tile do not
    // match a new tile placed here.
    const uint32_t salt = NextSalt(tile.salt);
    const int32_t next = tile.next;
    tile = NavMeshTile{};
    tile.salt = salt;
    tile.next = next;
    m_Tiles.Release(int32_t(index));
    return kNavStatusSuccess;
}

// Links ---------------------------------------------------------------------------------------------------

int32_t NavMesh::AllocLink()
{
    return m_Links.Alloc();
}

// Puts the link at the front of the list. When the pool cannot grow, the link is left out without
// a report. head must not point into m_Links, since allocating may move that array.
void NavMesh::PushLink(int32_t* head, NavMeshPolyRef ref, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    const int32_t index = AllocLink();
    if (index < 0)
        return;
    NavMeshLink& link = m_Links[uint32_t(index)];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = *head;
    *head = index;
}

void NavMesh::ConnectIntLinks(NavMeshTile& tile)
{
    const int32_t polyCount = tile.header->polyCount;
    // Room for at least one entry, so a tile without polygons does not ask for zero bytes.
    tile.firstLink = static_cast<int32_t*>(
        ZORVA_MALLOC_ALIGNED(kMemAI, sizeof(int32_t) * size_t(std::max<int32_t>(polyCount, 1)), 16));
    std::fill(tile.firstLink, tile.firstLink + polyCount, -1);
    const NavMeshPolyRef base = GetTileRef(&tile);
    for (int32_t p = 0; p < polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        // PushLink adds at the front, so going through the edges backwards leaves the internal
        // links in rising edge order.
        for (int k = poly.vertCount - 1; k >= 0; --k)
        {
            // Read as signed, a value with its top bit set is negative and gets no internal link
            // here.
            const int16_t nei = int16_t(poly.neis[k]);
            // A polygon named as its own neighbour gets no link: removing the tile would free that link twice.
            if (nei >= 1 && nei - 1 != p)
                PushLink(&tile.firstLink[p], base | NavMeshPolyRef(nei - 1), uint8_t(k), kNavMeshLinkInternal, 0, 0);
        }
    }
}

// Returns the points along an edge from its first vertex to its second, including detail vertices
// lying on it, so that borders can be compared by their real height profile. A polygon without
// detail vertices gives just the two ends.
int NavMesh::GetEdgeDetailPoints(const NavMeshTile& tile, const NavMeshPoly& poly, int edge, Vector3f* points,
                                 int maxPoints) const
{
    struct Point
    {
        Vector3f p;
        float t;
    };
    Point list[64];
    const Vector3f& a = tile.verts[poly.verts[edge]];
    const Vector3f& b = tile.verts[poly.verts[(edge + 1) % poly.vertCount]];
    int count = 0;
    list[count++] = Point{a, 0.0f};
    const NavMeshPolyDetail& detail = tile.detailMeshes[&poly - tile.polys];
    if (detail.vertCount > 0)
    {
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float g = dx * dx + dz * dz;
        // An edge shorter than 0.01 in the xz plane gives no points, which FindConnectingPolys
        // treats as nothing to connect.
        if (g < 1e-4f)
            return 0;
        const int first = count;
        // Stops at 63 so that the end vertex added after the sort still fits in the 64 entries.
        for (uint32_t i = 0; i < detail.vertCount && count < 63; ++i)
        {
            const Vector3f& p = tile.detailVerts[detail.vertBase + i];
            // t is the vertex's place along the edge, in the xz plane. A vertex is kept when it
            // lies within 0.01 of the edge and not at either end; its height is ignored in this
            // test, because differing heights are what the profile is meant to show.
            const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / g, 0.0f, 1.0f);
            const float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
            if (t >= 1e-4f && t <= 0.9999f && ex * ex + ez * ez <= 1e-4f)
                list[count++] = Point{p, t};
        }
        std::stable_sort(list + first, list + count, [](const Point& l, const Point& r) { return l.t < r.t; });
    }
    list[count++] = Point{b, 1.0f};
    // Removes the inner point that lies nearest the line between its two neighbours, the one whose
    // loss changes the profile least, until the rest fit. The loop never picks the first or last
    // point while inner ones are left.
    while (count > maxPoints)
    {
        int drop = 1;
        float best = FLT_MAX;
        for (int i = 1; i < count - 1; ++i)
        {
            float t;
            const float d = SegmentDistanceSq(t, list[i].p, list[i - 1].p, list[i + 1].p);
            if (d < best)
            {
                best = d;
                drop = i;
            }
        }
        std::copy(list + drop + 1, list + count, list + drop);
        --count;
    }
    for (int i = 0; i < count; ++i)
        points[i] = list[i].p;
    return count;
}

// Finds the target's polygons whose border edges run along the given points. side is the side as
// the target sees it, the opposite of the source edge's. Each match writes a reference and the
// stretch of u both edges cover; matches beyond maxCount are dropped.
int NavMesh::FindConnectingPolys(const Vector3f* points, int pointCount, const NavMeshTile* target, int side,
                                 NavMeshPolyRef* refs, float* ranges, int maxCount, float cellSize) const
{
    if (pointCount < 2 || target == nullptr || target->header == nullptr)
        return 0;
    BorderPoint source[kMaxEdgeDetailPoints];
    const int sourceCount = ProjectOntoBorder(points, std::min(pointCount, kMaxEdgeDetailPoints), side, source);
    const bool alongZ = side == 0 || side == 4;
    const float c = alongZ ? points[0].x : points[0].z;
    const NavMeshPolyRef base = GetTileRef(target);
    int found = 0;
    for (int32_t p = 0; p < target->header->polyCount; ++p)
    {
        const NavMeshPoly& poly = target->polys[p];
        bool connected = false;
        // Stops at the first edge that connects, so a polygon is reported at most once.
        for (int k = 0; k < poly.vertCount && !connected; ++k)
        {
            if (poly.neis[k] != (kNavMeshExtLink | side))
                continue;
            const Vector3f& v = target->verts[poly.verts[k]];
            // The two edges must lie on the same border line, within 0.01.
            if (std::fabs((alongZ ? v.x : v.z) - c) > 0.01f)
                continue;
            Vector3f edgePoints[kMaxEdgeDetailPoints];
            const int n = GetEdgeDetailPoints(*target, poly, k, edgePoints, kMaxEdgeDetailPoints);
            BorderPoint other[kMaxEdgeDetailPoints];
            const int otherCount = ProjectOntoBorder(edgePoints, n, side, other);
            for (int i = 0; i + 1 < sourceCount && !connected; ++i)
            {
                const BorderPoint& a0 = source[i];
                const BorderPoint& a1 = source[i + 1];
                for (int j = 0; j + 1 < otherCount; ++j)
                {
                    const BorderPoint& b0 = other[j];
                    const BorderPoint& b1 = other[j + 1];
                    // Both segments are shortened by 0.01 at each end, so edges that only meet at
                    // a corner do not connect: 0 to 1 against 1 to 2 gives lo = 1.01 and hi =
                    // 0.99.
                    const float lo = std::max(a0.u + 0.01f, b0.u + 0.01f);
                    const float hi = std::min(a1.u - 0.01f, b1.u - 0.01f);
                    if (!(lo <= hi))
                        continue;
                    const float dlo = LineAt(b0, b1, lo) - LineAt(a0, a1, lo);
                    const float dhi = LineAt(b0, b1, hi) - LineAt(a0, a1, hi);
                    // The segments connect when they cross in height or when the gap at either end
                    // is at most cellSize. With a cellSize of 0.2, gaps of 0.5 and 0.1 connect,
                    // 0.5 and 0.3 do not, and 0.5 and -0.3 do because the sign changes.
                    if (dlo * dhi < 0.0f || dlo * dlo <= cellSize * cellSize || dhi * dhi <= cellSize * cellSize)
                    {
                        connected = true;
                        break;
                    }
                }
            }
            if (connected && found < maxCount)
            {
                refs[found] = base | NavMeshPolyRef(p);
                // The range spans the overlap of the two whole edges, not just of the pair of
                // segments that matched.
                ranges[found * 2] = std::max(source[0].u, other[0].u);
                ranges[found * 2 + 1] = std::min(source[sourceCount - 1].u, other[otherCount - 1].u);
                ++found;
            }
        }
    }
    return found;
}

// Links one way only, from tile into target, so AddTile calls it twice with the tiles swapped. A
// side of -1 takes the edges of every border. Tiles of different surfaces are never joined here.
void NavMesh::ConnectExtLinks(NavMeshTile& tile, const NavMeshTile& target, int side, float cellSize)
{
    if (tile.header == nullptr || target.header == nullptr || tile.surfaceId != target.surfaceId)
        return;
    Wait();
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const uint16_t nei = poly.neis[k];
            if ((nei & kNavMeshExtLink) == 0 || (side != -1 && (nei & 0xff) != side))
                continue;
            const int edgeSide = nei & 0xff;
            Vector3f points[kMaxEdgeDetailPoints];
            const int n = GetEdgeDetailPoints(tile, poly, k, points, kMaxEdgeDetailPoints);
            // One edge gets links to at most four polygons of the target; the ranges take two
            // floats for each.
            NavMeshPolyRef refs[4];
            float ranges[8];
            const int found = FindConnectingPolys(points, n, &target, (edgeSide + 4) & 7, refs, ranges, 4, cellSize);
            const bool alongZ = edgeSide == 0 || edgeSide == 4;
            const Vector3f& va = tile.verts[poly.verts[k]];
            const Vector3f& vb = tile.verts[poly.verts[(k + 1) % poly.vertCount]];
            const float a = alongZ ? va.z : va.x;
            const float b = alongZ ? vb.z : vb.x;
            for (int r = 0; r < found; ++r)
            {
                // Turns positions on the border into fractions of this edge. The edge may run
                // towards smaller values, hence the min and max below: from a = 10 to b = 0, the
                // range 2 to 5 gives 0.8 and 0.5, stored as 127 and 204.
                const float t0 = (ranges[r * 2] - a) / (b - a);
                const float t1 = (ranges[r * 2 + 1] - a) / (b - a);
                PushLink(&tile.firstLink[p], refs[r], uint8_t(k), uint8_t(edgeSide), EdgeFraction(std::min(t0, t1)),
                         EdgeFraction(std::max(t0, t1)));
            }
        }
    }
}

// Gives polygons and off-mesh connections one way to reach the head of their link list, so the
// callers need not tell them apart. A stale reference gives null. The address leads into the
// tile's array or the connection itself and must not be kept once either is removed.
int32_t* NavMesh::FirstLinkSlot(NavMeshPolyRef ref)
{
    if (IsOffMeshConnectionRef(ref))
    {
        OffMeshConnection* connection = GetOffMeshConnectionMutable(ref);
        return connection != nullptr ? &connection->firstLink : nullptr;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)) || tile == nullptr || tile->firstLink == nullptr)
        return nullptr;
    return &tile->firstLink[DecodePolyIndex(ref)];
}

// Removes the first link from owner to reached and no more, so RemoveTile calls it once for each
// link it takes out. An owner that no longer resolves is ignored.
void NavMesh::RemoveLinkBetween(NavMeshPolyRef owner, NavMeshPolyRef reached)
{
    Wait();
    int32_t* at = FirstLinkSlot(owner);
    if (at == nullptr)
        return;
    for (; *at != -1; at = &m_Links[uint32_t(*at)].next)
    {
        NavMeshLink& link = m_Links[uint32_t(*at)];
        if (link.ref != reached)
            continue;
        // In a connection's own links, an edge of 0 or 1 names the end that is attached, which now
        // counts as unconnected.
        if (IsOffMeshConnectionRef(owner) && link.edge < 2)
            GetOffMeshConnectionMutable(owner)->ends[link.edge].connectedRef = 0;
        const int32_t freed = *at;
        *at = link.next;
        m_Links.Release(freed);
        return;
    }
}

// Look-ups ------------------------------------------------------------------------------------------------

NavMeshPolyRef NavMesh::GetTileRef(const NavMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    // The index comes from the distance to the first slot, so tile must be an element of m_Tiles
    // and not a copy.
    return EncodeTileRef(tile->salt, uint32_t(tile - &m_Tiles[0]));
}

// Checks index and salt but not whether the slot holds a tile, so the header may be null;
// GetTileAndPolyByRef checks that too.
const NavMeshTile* NavMesh::GetTileByRef(NavMeshPolyRef ref) const
{
    const uint32_t index = DecodeTileIndex(ref);
    if (ref == 0 || index >= m_Tiles.Capacity() || m_Tiles[index].salt != DecodeSalt(ref))
        return nullptr;
    return &m_Tiles[index];
}

// An off-mesh reference succeeds with both pointers null and without a check that the connection
// exists. Callers must handle these references beforehand or test for null.
NavStatus NavMesh::GetTileAndPolyByRef(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const
{
    if (ref == 0)
        return kNavStatusFailure;
    if (IsOffMeshConnectionRef(ref))
    {
        *tile = nullptr;
        *poly = nullptr;
        return kNavStatusSuccess;
    }
    const uint32_t index = DecodeTileIndex(ref);
    if (index >= m_Tiles.Capacity() || m_Tiles[index].salt != DecodeSalt(ref) || m_Tiles[index].header == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    const NavMeshTile& found = m_Tiles[index];
    const uint32_t p = DecodePolyIndex(ref);
    if (p >= uint32_t(found.header->polyCount))
        return kNavStatusFailure | kNavStatusBadArgument;
    *tile = &found;
    *poly = &found.polys[p];
    return kNavStatusSuccess;
}

bool NavMesh::IsValidPolyRef(NavMeshPolyRef ref) const
{
    // Looked up separately, because GetTileAndPolyByRef would accept any off-mesh reference.
    if (IsOffMeshConnectionRef(ref))
        return GetOffMeshConnection(ref) != nullptr;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    return !NavStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly));
}

// Both outputs are optional and are set to 0 first, so a reference that does not resolve reads as
// no flags and area 0.
void NavMesh::GetPolyFlagsAndArea(NavMeshPolyRef ref, uint32_t* flags, uint8_t* area) const
{
    if (flags != nullptr)
        *flags = 0;
    if (area != nullptr)
        *area = 0;
    if (IsOffMeshConnectionRef(ref))
    {
        if (const OffMeshConnection* connection = GetOffMeshConnection(ref))
        {
            if (flags != nullptr)
                *flags = connection->flags;
            if (area != nullptr)
                *area = connection->area;
        }
        return;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (NavStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)))
        return;
    if (flags != nullptr)
        *flags = poly->flags;
    if (area != nullptr)
        *area = poly->area;
}

uint32_t NavMesh::GetPolyFlags(NavMeshPolyRef ref) const
{
    // Needs no initial value, since GetPolyFlagsAndArea writes 0 before anything can fail.
    uint32_t flags;
    GetPolyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t NavMesh::GetPolyArea(NavMeshPolyRef ref) const
{
    uint8_t area;
    GetPolyFlagsAndArea(ref, nullptr, &area);
    return area;
}

// Returns the vertex count, or 0 for off-mesh and stale references; the vertices are in the tile's
// space. neighbours must hold n slots for each edge, with edge k starting at k * n: for n = 2,
// edge 3 uses slots 6 and 7. Slots left over are 0, and links beyond n on an edge are dropped.
int NavMesh::GetPolyGeometry(NavMeshPolyRef ref, Vector3f* verts, NavMeshPolyRef* neighbours, int n) const
{
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    if (IsOffMeshConnectionRef(ref) || NavStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    if (verts != nullptr)
        for (int k = 0; k < poly->vertCount; ++k)
            verts[k] = tile->verts[poly->verts[k]];
    if (neighbours != nullptr && n > 0)
    {
        std::fill(neighbours, neighbours + size_t(n) * poly->vertCount, NavMeshPolyRef(0));
        for (int32_t l = tile->firstLink[DecodePolyIndex(ref)]; l != -1; l = m_Links[uint32_t(l)].next)
        {
            const NavMeshLink& link = m_Links[uint32_t(l)];
            if (IsOffMeshConnectionRef(link.ref) || link.edge >= poly->vertCount)
                continue;
            NavMeshPolyRef* slots = neighbours + size_t(link.edge) * size_t(n);
            for (int s = 0; s < n; ++s)
                if (slots[s] == 0)
                {
                    slots[s] = link.ref;
                    break;
                }
        }
    }
    return poly->vertCount;
}

// Null means either no links or a reference that does not resolve. The const_cast only borrows
// FirstLinkSlot; nothing is written.
const NavMeshLink* NavMesh::GetFirstLink(NavMeshPolyRef ref) const
{
    int32_t* head = const_cast<NavMesh*>(this)->FirstLinkSlot(ref);
    return head == nullptr || *head == -1 ? nullptr : &m_Links[uint32_t(*head)];
}

// Polygon queries -----------------------------------------------------------------------------------------

void NavMesh::QueryPolygons(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents,
                            NavMeshProcessCallback* callback) const
{
    const Vector3f boxMin = center - extents;
    const Vector3f boxMax = center + extents;
    for (const NavMeshSurface& surface : m_Surfaces)
    {
        // An agentTypeID of -1 matches surfaces of any type.
        if (agentTypeID != -1 && surface.settings.agentTypeID != agentTypeID)
            continue;
        // Cutting the box down to the surface's bounds keeps the range of cells small even for a
        // huge query. A surface without tiles has inverted bounds and fails the test below.
        const Vector3f lo(std::max(boxMin.x, surface.boundsMin.x), std::max(boxMin.y, surface.boundsMin.y),
                          std::max(boxMin.z, surface.boundsMin.z));
        const Vector3f hi(std::min(boxMax.x, surface.boundsMax.x), std::min(boxMax.y, surface.boundsMax.y),
                          std::min(boxMax.z, surface.boundsMax.z));
        if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z))
            continue;
        Matrix4x4f inverse;
        inverse.SetTRInverse(surface.position, surface.rotation);
        Vector3f localMin = lo, localMax = hi;
        // From here the box is in the surface's space, which is also that of its tiles. A rotated
        // box is enclosed by an upright one, so polygons slightly outside the requested box may be
        // reported.
        TransformBounds(inverse, localMin, localMax);
        // Converts distance to cells: with a cellSize of 0.25 and a tileSize of 64 a tile is 16
        // wide, so x = 40 gives 2.5 and falls in cell 2.
        const float inv = 1.0f / (surface.settings.cellSize * float(surface.settings.tileSize));
        const int32_t minX = FloorToCell(localMin.x * inv), maxX = FloorToCell(localMax.x * inv);
        const int32_t minY = FloorToCell(localMin.z * inv), maxY = FloorToCell(localMax.z * inv);
        // FloorToCell keeps values within 2^30 either way, so each span is at most about 2^31 and
        // the product fits in 64 bits.
        const int64_t cells = (int64_t(maxX) - minX + 1) * (int64_t(maxY) - minY + 1);
        if (cells <= int64_t(surface.tileMap.size()))
        {
            for (int32_t x = minX; x <= maxX; ++x)
                for (int32_t y = minY; y <= maxY; ++y)
                    if (const NavMeshTile* tile = GetTileAt(surface, x, y))
                        QueryPolygonsInTile(*tile, localMin, localMax, callback);
        }
        else
        {
            // More cells than tiles: the sorted map visits the same cells in the same order.
            for (const NavMeshTileMapEntry& e : surface.tileMap)
                if (e.x >= minX && e.x <= maxX && e.y >= minY && e.y <= maxY)
                    QueryPolygonsInTile(m_Tiles[uint32_t(e.tileIndex)], localMin, localMax, callback);
        }
    }
}

void NavMesh::QueryPolygonsInTile(const NavMeshTile& tile, const Vector3f& boxMin, const Vector3f& boxMax,
                                  NavMeshProcessCallback* callback) const
{
    NavMeshPolyRef refs[kBatchSize];
    const NavMeshPoly* polys[kBatchSize];
    int count = 0;
    const NavMeshPolyRef base = GetTileRef(&tile);
    // Hands over a full batch before adding to it; whatever remains at the end is sent after the
    // search.
    auto add = [&](int32_t p)
    {
        if (count == kBatchSize)
        {
            callback->ProcessPolygons(&tile, refs, polys, count);
            count = 0;
        }
        refs[count] = base | NavMeshPolyRef(p);
        polys[count] = &tile.polys[p];
        ++count;
    };
    const NavMeshTileHeader& h = *tile.header;
    if (tile.bvTree != nullptr)
    {
        // The box is cut to the tile and scaled to the integer grid of the tree. The minimum is
        // rounded down to even and the maximum up to odd, so the box never shrinks: with a factor
        // of 10, 0.57 gives 5 and then 4, and 1.23 gives 13.
        int32_t qmin[3], qmax[3];
        for (int a = 0; a < 3; ++a)
        {
            // Not std::clamp: stored bounds may come inverted.
            const float lo = std::min(std::max(boxMin[a], h.bmin[a]), h.bmax[a]);
            const float hi = std::min(std::max(boxMax[a], h.bmin[a]), h.bmax[a]);
            qmin[a] = Quantise(h.bvQuantFactor * (lo - h.bmin[a])) & 0xfffe;
            qmax[a] = Quantise(h.bvQuantFactor * (hi - h.bmin[a]) + 1.0f) | 1;
        }
        // The last stored node is never visited.
        const int64_t end = int64_t(h.bvNodeCount) - 1;
        for (int64_t n = 0; n < end;)
        {
            const NavMeshBVNode& node = tile.bvTree[n];
            const bool overlap = qmin[0] <= node.bmax[0] && qmax[0] >= node.bmin[0] && qmin[1] <= node.bmax[1] &&
                                 qmax[1] >= node.bmin[1] && qmin[2] <= node.bmax[2] && qmax[2] >= node.bmin[2];
            // Nodes are stored parent first, so no stack is needed. A leaf holds a polygon index;
            // an inner node holds minus the number of nodes to step over when its box is missed.
            // An inner node at 3 with i = -5 leads to node 4 on a hit and to node 8 on a miss.
            // Each step moves forward, so the walk ends.
            const bool leaf = node.i >= 0;
            if (leaf && overlap)
                add(node.i);
            if (overlap || leaf)
                ++n;
            else
                n += -int64_t(node.i);
        }
    }
    else
    {
        for (int32_t p = 0; p < h.polyCount; ++p)
        {
            const NavMeshPoly& poly = tile.polys[p];
            if (poly.vertCount == 0)
                continue;
            // The box covers the polygon's corners only; heights of detail vertices are not
            // counted.
            Vector3f lo = tile.verts[poly.verts[0]], hi = lo;
            for (int k = 1; k < poly.vertCount; ++k)
                Encapsulate(lo, hi, tile.verts[poly.verts[k]]);
            if (Overlaps(boxMin, boxMax, lo, hi))
                add(p);
        }
    }
    if (count > 0)
        callback->ProcessPolygons(&tile, refs, polys, count);
}

// Considers only polygons whose boxes meet the search box, though the point found on one may
// itself lie outside it. With no candidate it returns 0 and leaves nearestPoint untouched.
NavMeshPolyRef NavMesh::FindNearestPoly(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents,
                                        Vector3f* nearestPoint) const
{
    NearestQuery query(center);
    QueryPolygons(agentTypeID, center, extents, &query);
    if (query.m_BestRef != 0 && nearestPoint != nullptr)
    {
        const NavMeshTile* tile = GetTileByRef(query.m_BestRef);
        *nearestPoint = tile != nullptr ? TileToWorld(*tile, query.m_BestPoint) : query.m_BestPoint;
    }
    return query.m_BestRef;
}

void NavMesh::FindPolygonsOverlappingSegment(int32_t agentTypeID, const Vector3f& start, const Vector3f& end,
                                             float height, NavMeshPolyRef* refs, float* ranges, int* count,
                                             int maxCount) const
{
    // height widens the search box up and down only; the crossing test itself is made in the xz
    // plane.
    const Vector3f lo(std::min(start.x, end.x), std::min(start.y, end.y) - height, std::min(start.z, end.z));
    const Vector3f hi(std::max(start.x, end.x), std::max(start.y, end.y) + height, std::max(start.z, end.z));
    OverlapQuery query(*this, start, end, refs, ranges, maxCount);
    QueryPolygons(agentTypeID, (lo + hi) * 0.5f, (hi - lo) * 0.5f, &query);
    *count = query.m_Count;
}

void NavMesh::ClosestPointOnPolyDetail(const NavMeshTile* tile, const NavMeshPoly* poly, const Vector3f& pos,
                                       Vector3f* closest)
{
    // The polygon's index comes from its address, so poly must point into the tile's own array.
    // pos and the result are in the tile's space, and the result stays equal to pos when the
    // polygon has no detail triangles.
    const NavMeshPolyDetail& detail = tile->detailMeshes[poly - tile->polys];
    float best = FLT_MAX;
    *closest = pos;
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const uint16_t* tri = &tile->detailTris[(size_t(detail.triBase) + t) * 4];
        const Vector3f p = ClosestPointOnTriangle(pos, DetailTriangleVertex(*tile, *poly, detail, tri[0]),
                                                  DetailTriangleVertex(*tile, *poly, detail, tri[1]),
                                                  DetailTriangleVertex(*tile, *poly, detail, tri[2]));
        const float d = SqrMagnitude(p - pos);
        if (d < best)
        {
            best = d;
            *closest = p;
        }
    }
}
