// The off-mesh connections of the navigation mesh: adding, attaching their ends to the polygons under them,
// re-attaching when tiles come, removing, the setters and the end-point queries.
#include "Modules/AI/NavMesh/NavMesh.h"

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Slots 0 to 65534 are accepted; a higher one is handed back in AddOffMeshConnection.
constexpr int32_t kMaxOffMeshConnections = 65535;

// Lengths up to 1e-5 give the zero vector, which avoids dividing by almost nothing; callers must
// cope with a zero direction.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
}
} // namespace

OffMeshConnection* NavMesh::GetOffMeshConnectionMutable(NavMeshPolyRef ref)
{
    return const_cast<OffMeshConnection*>(GetOffMeshConnection(ref));
}

// Resolves a reference in three steps: its kind, its slot within capacity, then salt and inUse.
// Removal advances the salt, so a reference kept from before no longer matches even if the slot is
// reused.
const OffMeshConnection* NavMesh::GetOffMeshConnection(NavMeshPolyRef ref) const
{
    if (!IsOffMeshConnectionRef(ref))
        return nullptr;
    const uint32_t slot = DecodePolyIndex(ref);
    if (slot >= m_OffMeshConnections.Capacity())
        return nullptr;
    const OffMeshConnection& connection = m_OffMeshConnections[slot];
    if (connection.salt != DecodeSalt(ref) || !connection.inUse)
        return nullptr;
    return &connection;
}

// Takes a slot, fills it from params, computes axes and bounds, and attaches both ends at once.
// Returns 0 when no slot is available. An end that finds no polygon is no error: the connection
// stays listed, and ConnectOffMeshConnectionsToTile can attach it when a tile arrives.
NavMeshPolyRef NavMesh::AddOffMeshConnection(const OffMeshConnectionParams& params, float radius, float height)
{
    Wait();
    const int32_t slot = m_OffMeshConnections.Alloc();
    if (slot < 0 || slot >= kMaxOffMeshConnections)
    {
        ErrorStringMsg("Failed to allocate OffMeshLink. Exceeding maximum count of %d.", kMaxOffMeshConnections);
        if (slot >= 0)
            m_OffMeshConnections.Release(slot);
        return 0;
    }
    OffMeshConnection& c = m_OffMeshConnections[uint32_t(slot)];
    // The salt must survive the reset below, since it is what tells this connection's reference
    // from those of the slot's earlier users.
    const uint32_t salt = c.salt;
    c = OffMeshConnection{};
    c.salt = salt;
    c.inUse = true;
    c.next = m_FirstOffMeshConnection;
    m_FirstOffMeshConnection = slot;

    c.ends[0].point = params.start;
    c.ends[1].point = params.end;
    c.up = params.up;
    // Coinciding end points have no direction, so +Z stands in and the axes can still be computed.
    Vector3f dir = NormalizedOrZero(params.end - params.start);
    if (Magnitude(dir) < 1e-5f)
        dir = Vector3f(0, 0, 1);
    // The axis runs across the connection, along its width. With up (0,1,0) and dir (0,0,1) it is
    // (1,0,0), and sideAxis comes out as (0,0,1).
    c.axis = Cross(params.up, dir);
    c.sideAxis = Cross(c.axis, params.up);
    c.width = params.width;
    c.costModifier = params.costModifier;
    c.linkDirection = params.linkDirection;
    c.flags = params.flags;
    c.area = params.area;
    c.linkType = params.linkType;
    c.userId = params.userId;
    c.agentTypeID = params.agentTypeID;

    // Inverted infinite bounds make the first point set both corners without a special case.
    const float inf = std::numeric_limits<float>::infinity();
    c.boundsMin = Vector3f(inf, inf, inf);
    c.boundsMax = Vector3f(-inf, -inf, -inf);
    auto encapsulate = [&c](const Vector3f& p)
    {
        c.boundsMin =
            Vector3f(std::min(c.boundsMin.x, p.x), std::min(c.boundsMin.y, p.y), std::min(c.boundsMin.z, p.z));
        c.boundsMax =
            Vector3f(std::max(c.boundsMax.x, p.x), std::max(c.boundsMax.y, p.y), std::max(c.boundsMax.z, p.z));
    };
    if (c.width > 0.0f)
    {
        // All four corners count for a wide connection. Start (0,0,0), end (0,0,4), axis (1,0,0)
        // and width 2 give bounds from (-1,0,0) to (1,0,4).
        const Vector3f h = NormalizedOrZero(c.axis) * (c.width * 0.5f);
        for (const Vector3f& p : {params.start - h, params.start + h, params.end - h, params.end + h})
            encapsulate(p);
    }
    else
    {
        encapsulate(params.start);
        encapsulate(params.end);
    }
    // The list must be marked empty before connecting, because the wide case begins by walking and
    // releasing the links it finds there.
    c.firstLink = -1;
    ConnectOffMeshConnection(uint32_t(slot), radius, height);
    AdvanceChangeStamp();
    return EncodeOffMeshRef(salt, uint32_t(slot));
}

// Attaches the ends to polygons. A wide connection drops its links and rebuilds them all, while a
// point connection only fills ends that have no connectedRef yet, so repeated calls do not link an
// attached end twice. In the links made here, edge holds the end index, 0 or 1, which the
// end-point queries rely on.
void NavMesh::ConnectOffMeshConnection(uint32_t slot, float radius, float height)
{
    Wait();
    OffMeshConnection& c = m_OffMeshConnections[slot];
    const NavMeshPolyRef self = EncodeOffMeshRef(c.salt, slot);
    const bool bidirectional = (c.linkDirection & 1) != 0;
    if (c.width > 0.0f)
    {
        RemoveOffMeshConnectionLinks(c);
        for (int i = 0; i < 2; ++i)
        {
            OffMeshConnectionEnd& end = c.ends[i];
            Vector3f dir = NormalizedOrZero(c.axis);
            // The second end's segment runs the opposite way. With width 2 and axis (1,0,0), end 0
            // goes from x -1 to 1 and end 1 from x 1 to -1; GetOffMeshConnectionSegmentPoints
            // undoes this with 1 - t.
            if (i == 1)
                dir = -dir;
            end.segmentStart = end.point - dir * (c.width * 0.5f);
            end.segmentEnd = end.point + dir * (c.width * 0.5f);
            NavMeshPolyRef refs[32];
            float ranges[64];
            int count = 0;
            FindPolygonsOverlappingSegment(c.agentTypeID, end.segmentStart, end.segmentEnd, height, refs, ranges,
                                           &count, 32);
            for (int k = 0; k < count; ++k)
            {
                const NavMeshTile* tile;
                const NavMeshPoly* poly;
                if (refs[k] == 0 || NavStatusFailed(GetTileAndPolyByRef(refs[k], &tile, &poly)) || tile == nullptr)
                    continue;
                end.connectedRef = refs[k];
                // The overlap is stored as bytes, rounded down: 0.25 to 0.5 becomes 63 to 127. An
                // overlap that collapses to one value, such as 0.500 to 0.501 (127 and 127), gets
                // no link.
                const int lo = int(ranges[k * 2] * 255.0f);
                const int hi = int(ranges[k * 2 + 1] * 255.0f);
                if (lo >= hi)
                    continue;
                PushLink(&c.firstLink, refs[k], uint8_t(i), kNavMeshLinkInternal, uint8_t(lo), uint8_t(hi));
                // The connection links to the polygons at both ends, but a polygon links back only
                // at end 0 or when bidirectional. A one-way connection can therefore be entered
                // only from its start.
                if (i == 0 || bidirectional)
                    PushLink(&tile->firstLink[DecodePolyIndex(refs[k])], self, uint8_t(i), kNavMeshLinkInternal,
                             uint8_t(lo), uint8_t(hi));
            }
        }
        return;
    }
    const Vector3f extents(radius, height, radius);
    for (int i = 0; i < 2; ++i)
    {
        OffMeshConnectionEnd& end = c.ends[i];
        if (end.connectedRef != 0)
            continue;
        Vector3f found;
        const NavMeshPolyRef ref = FindNearestPoly(c.agentTypeID, end.point, extents, &found);
        if (ref == 0)
            continue;
        // The search volume is a box, so its corners reach beyond radius. With radius 0.5, a point
        // off by 0.4 in both x and z is rejected, as 0.32 exceeds 0.25.
        const float dx = found.x - end.point.x, dz = found.z - end.point.z;
        if (dx * dx + dz * dz > radius * radius || std::fabs(found.y - end.point.y) > height)
            continue;
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        if (NavStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)) || tile == nullptr)
            continue;
        end.segmentStart = found;
        end.segmentEnd = found;
        end.connectedRef = ref;
        // Both segment ends are the same point here, so the 0 to 0 range loses nothing.
        PushLink(&c.firstLink, ref, uint8_t(i), kNavMeshLinkInternal, 0, 0);
        if (i == 0 || bidirectional)
            PushLink(&tile->firstLink[DecodePolyIndex(ref)], self, uint8_t(i), kNavMeshLinkInternal, 0, 0);
    }
}

// Releases the connection's links and removes their counterparts on the polygons. The connection
// must be an element of m_OffMeshConnections, as its slot comes from its address, and must still
// carry the salt its links were made with.
void NavMesh::RemoveOffMeshConnectionLinks(OffMeshConnection& connection)
{
    const NavMeshPolyRef self = EncodeOffMeshRef(connection.salt, uint32_t(&connection - &m_OffMeshConnections[0]));
    for (int32_t l = connection.firstLink; l != -1;)
    {
        // Read the successor before Release gives the entry back to the pool.
        const int32_t next = m_Links[uint32_t(l)].next;
        RemoveLinkBetween(m_Links[uint32_t(l)].ref, self);
        m_Links.Release(l);
        l = next;
    }
    connection.firstLink = -1;
}

// Gives connections near a tile another chance to attach, using the agent radius and climb of the
// tile's surface. Without that surface there are no tolerances to use, so nothing is connected.
void NavMesh::ConnectOffMeshConnectionsToTile(const NavMeshTile& tile)
{
    const NavMeshTileHeader& h = *tile.header;
    Vector3f lo(h.bmin[0], h.bmin[1], h.bmin[2]);
    Vector3f hi(h.bmax[0], h.bmax[1], h.bmax[2]);
    // Header bounds are in tile space while connection bounds are in world space, so a placed
    // tile's box is transformed before comparing.
    if (tile.hasTransform)
    {
        Matrix4x4f m;
        m.SetTR(tile.position, tile.rotation);
        TransformBounds(m, lo, hi);
    }
    const NavMeshSurface* surface = FindSurfaceConst(tile.surfaceId);
    if (surface == nullptr)
        return;
    const float radius = surface->settings.agentRadius;
    const float climb = surface->settings.agentClimb;
    for (int32_t c = m_FirstOffMeshConnection; c != -1; c = m_OffMeshConnections[uint32_t(c)].next)
    {
        const OffMeshConnection& connection = m_OffMeshConnections[uint32_t(c)];
        if (connection.agentTypeID != h.agentTypeID)
            continue;
        // Touching boxes count as overlapping: a tile ending at x 10 meets a connection starting
        // at x 10.
        if (connection.boundsMin.x <= hi.x && connection.boundsMax.x >= lo.x && connection.boundsMin.y <= hi.y &&
            connection.boundsMax.y >= lo.y && connection.boundsMin.z <= hi.z && connection.boundsMax.z >= lo.z)
            ConnectOffMeshConnection(uint32_t(c), radius, climb);
    }
}

// The order matters: links go first, while the old salt still identifies them, then the list entry
// while next is intact, and only then is the salt advanced and the slot released.
NavStatus NavMesh::RemoveOffMeshConnection(NavMeshPolyRef ref)
{
    OffMeshConnection* connection = GetOffMeshConnectionMutable(ref);
    if (connection == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    Wait();
    RemoveOffMeshConnectionLinks(*connection);
    const int32_t slot = int32_t(DecodePolyIndex(ref));
    // Walking the address of each index lets the head and the inner entries be unlinked by the
    // same assignment.
    for (int32_t* at = &m_FirstOffMeshConnection; *at != -1; at = &m_OffMeshConnections[uint32_t(*at)].next)
        if (*at == slot)
        {
            *at = connection->next;
            break;
        }
    connection->salt = NextSalt(connection->salt);
    connection->inUse = false;
    m_OffMeshConnections.Release(slot);
    AdvanceChangeStamp();
    return kNavStatusSuccess;
}

NavStatus NavMesh::SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float costModifier)
{
    OffMeshConnection* connection = GetOffMeshConnectionMutable(ref);
    if (connection == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    Wait();
    // Negative values, and NaN, become exactly -1, which GetUnitCost reads as "use the area cost".
    // Zero is kept and makes the crossing free.
    connection->costModifier = costModifier >= 0.0f ? costModifier : -1.0f;
    AdvanceChangeStamp();
    return kNavStatusSuccess;
}

NavStatus NavMesh::SetOffMeshConnectionFlags(NavMeshPolyRef ref, uint32_t flags)
{
    OffMeshConnection* connection = GetOffMeshConnectionMutable(ref);
    if (connection == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    Wait();
    connection->flags = flags;
    AdvanceChangeStamp();
    return kNavStatusSuccess;
}

NavStatus NavMesh::GetOffMeshConnectionUserId(NavMeshPolyRef ref, int32_t* userId) const
{
    const OffMeshConnection* connection = GetOffMeshConnection(ref);
    if (connection == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    *userId = connection->userId;
    return kNavStatusSuccess;
}

// Starts a walk that runs from newest to oldest, because new connections are put at the head.
const OffMeshConnection* NavMesh::GetFirstOffMeshConnection() const
{
    return m_FirstOffMeshConnection == -1 ? nullptr : &m_OffMeshConnections[uint32_t(m_FirstOffMeshConnection)];
}

const OffMeshConnection* NavMesh::GetNextOffMeshConnection(const OffMeshConnection* connection) const
{
    return connection == nullptr || connection->next == -1 ? nullptr
                                                           : &m_OffMeshConnections[uint32_t(connection->next)];
}

// The link that leads back to previous tells which end was entered. If its edge is 1, start is
// ends[1] and end is ends[0]. Neither output is written on failure.
NavStatus NavMesh::GetOffMeshConnectionEndPoints(NavMeshPolyRef previous, NavMeshPolyRef ref, Vector3f* start,
                                                 Vector3f* end) const
{
    const OffMeshConnection* connection = GetOffMeshConnection(ref);
    if (connection == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    for (int32_t l = connection->firstLink; l != -1; l = m_Links[uint32_t(l)].next)
    {
        const NavMeshLink& link = m_Links[uint32_t(l)];
        if (link.ref != previous)
            continue;
        if (link.edge > 1)
            return kNavStatusFailure;
        *start = connection->ends[link.edge].point;
        *end = connection->ends[1 - link.edge].point;
        return kNavStatusSuccess;
    }
    return kNavStatusFailure;
}

// Picks where an agent enters and leaves when going from previous to next. A point connection
// returns its end points; a wide one projects the agent onto the entry segment and carries that
// position straight across, within the parts the two polygons cover.
NavStatus NavMesh::GetOffMeshConnectionSegmentPoints(NavMeshPolyRef previous, NavMeshPolyRef ref, NavMeshPolyRef next,
                                                     const Vector3f& agentPosition, Vector3f* start,
                                                     Vector3f* end) const
{
    const OffMeshConnection* connection = GetOffMeshConnection(ref);
    if (connection == nullptr)
        return kNavStatusFailure | kNavStatusBadArgument;
    const NavMeshLink* from = nullptr;
    const NavMeshLink* to = nullptr;
    for (int32_t l = connection->firstLink; l != -1; l = m_Links[uint32_t(l)].next)
    {
        const NavMeshLink& link = m_Links[uint32_t(l)];
        if (from == nullptr && link.ref == previous)
            from = &link;
        if (to == nullptr && link.ref == next)
            to = &link;
    }
    if (from == nullptr || to == nullptr)
        return kNavStatusFailure;
    if (connection->width <= 0.0f)
    {
        if (from->edge > 1)
            return kNavStatusFailure;
        *start = connection->ends[from->edge].point;
        *end = connection->ends[1 - from->edge].point;
        return kNavStatusSuccess;
    }
    Vector3f entryStart(0, 0, 0), entryEnd(0, 0, 0), exitStart(0, 0, 0), exitEnd(0, 0, 0);
    if (from->edge <= 1)
    {
        const OffMeshConnectionEnd& entry = connection->ends[from->edge];
        const OffMeshConnectionEnd& exit = connection->ends[1 - from->edge];
        entryStart = entry.segmentStart;
        entryEnd = entry.segmentEnd;
        exitStart = exit.segmentStart;
        exitEnd = exit.segmentEnd;
    }
    const float dx = entryEnd.x - entryStart.x, dz = entryEnd.z - entryStart.z;
    const float d = dx * dx + dz * dz;
    // The projection ignores height. On an entry segment from x -1 to 1, an agent at x -0.5 gives
    // t = 0.5 * 2 / 4 = 0.25. A segment without horizontal length gives 0.
    float t = d > 0.0f ? ((agentPosition.x - entryStart.x) * dx + (agentPosition.z - entryStart.z) * dz) / d : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires.
    const float v =
        std::clamp(t, from->bmin / 255.0f, std::max(from->bmin / 255.0f, std::min(from->bmax / 255.0f, 1.0f)));
    // The exit segment runs the other way, hence 1 - t. For t 0.25 and an exit from x 1 to -1, w
    // is 0.75 and the exit lies at x -0.5, opposite the entry, if next covers that part.
    const float w =
        std::clamp(1.0f - t, to->bmin / 255.0f, std::max(to->bmin / 255.0f, std::min(to->bmax / 255.0f, 1.0f)));
    *start = entryStart + (entryEnd - entryStart) * v;
    *end = exitStart + (exitEnd - exitStart) * w;
    return kNavStatusSuccess;
}
