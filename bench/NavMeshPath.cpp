// 1,000 path searches across the test floor's plan scaled to 100 x 100 polygons (squares of 0.2 over 20 x 20
// units in 2 x 2 tiles, the wall x 9..11, z 4..16 left out) with NavMeshQuery, against a plain A* over the same
// polygon graph held in adjacency arrays: the same portals, first-visit node positions, unit costs and
// heuristic (0.999 x the distance to the polygon's nearest point), a binary heap of (total, node) pairs with
// stale entries skipped, and arrays made once. Both run the same start and goal pairs; each prints the
// polygons on its paths and the nodes it took, so a reader sees both did the same work (the nodes within a
// thousandth of a percent: the two heaps break ties between equal totals differently).

#include "bench/BenchmarkMain.h"
#include "bench/NavMeshBenchFloor.h"

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using navmeshbench::Floor;
using navmeshbench::TheFloor;

// The start and goal pairs searched per iteration: all 1,000, or in a brief run (CI's) the first 200, the same on
// both sides.
std::vector<std::pair<int, int>> Searched(const Floor& floor)
{
    const size_t count = BenchBriefRun() ? std::min<size_t>(200, floor.pairs.size()) : floor.pairs.size();
    return std::vector<std::pair<int, int>>(floor.pairs.begin(), floor.pairs.begin() + std::ptrdiff_t(count));
}

void BM_NavMeshQueryPath(benchmark::State& state)
{
    const Floor& floor = TheFloor();
    NavMeshQuery query(&floor.mesh, 16384);
    QueryFilter filter;
    const std::vector<std::pair<int, int>> searched = Searched(floor);
    std::vector<NavMeshPolyRef> path(4096);
    int64_t polygons = 0, nodes = 0, searches = 0;
    for (auto _ : state)
        for (const auto& [from, to] : searched)
        {
            query.BeginPathSearch(floor.polys[size_t(from)], floor.polys[size_t(to)], floor.Centre(from),
                                  floor.Centre(to), &filter);
            NavStatus status;
            do
            {
                int done = 0;
                status = query.ContinuePathSearch(1 << 20, &done);
                nodes += done;
            } while (status & kNavStatusInProgress);
            int count = 0;
            query.FinishPathSearch(&count);
            query.TakePath(path.data(), &count, int(path.size()));
            polygons += count;
            ++searches;
        }
    Keep(polygons);
    state.SetItemsProcessed(searches);
    state.counters["polygons"] = double(floor.polys.size());
    state.counters["path_polys"] = double(polygons) / double(searches);
    state.counters["nodes_taken"] = double(nodes) / double(searches);
}

// The same graph as flat arrays: per polygon its nearest-point box and a range of edges, per edge the
// neighbour and the portal's end points.
class PlainAStar
{
public:
    explicit PlainAStar(const Floor& floor)
    {
        const NavMesh& mesh = floor.mesh;
        std::unordered_map<NavMeshPolyRef, int> index;
        for (size_t i = 0; i < floor.polys.size(); ++i)
            index[floor.polys[i]] = int(i);
        NavMeshQuery portals(&mesh);
        for (size_t i = 0; i < floor.polys.size(); ++i)
        {
            Vector3f verts[kNavMeshMaxVertsPerPoly];
            const int n = mesh.GetPolyGeometry(floor.polys[i], verts, nullptr, 0);
            Box box{verts[0], verts[0]};
            for (int k = 1; k < n; ++k)
            {
                box.lo = Vector3f(std::min(box.lo.x, verts[k].x), 0, std::min(box.lo.z, verts[k].z));
                box.hi = Vector3f(std::max(box.hi.x, verts[k].x), 0, std::max(box.hi.z, verts[k].z));
            }
            m_Boxes.push_back(box);
            m_FirstEdge.push_back(int(m_Edges.size()));
            for (const NavMeshLink* link = mesh.GetFirstLink(floor.polys[i]); link != nullptr;
                 link = link->next == -1 ? nullptr : &mesh.GetLink(link->next))
            {
                Edge edge;
                edge.to = index.at(link->ref);
                portals.GetCrossingSegment(floor.polys[i], link->ref, &edge.left, &edge.right);
                m_Edges.push_back(edge);
            }
        }
        m_FirstEdge.push_back(int(m_Edges.size()));
        const size_t n = floor.polys.size();
        m_Pos.resize(n);
        m_Cost.resize(n);
        m_Total.resize(n);
        m_Parent.resize(n);
        m_State.resize(n);
        m_Stamp.resize(n, 0);
        m_Heap.reserve(n * 8);
        m_Path.resize(n);
    }

    // The number of polygons on the path; nodes taken added to taken.
    int FindPath(int start, int goal, const Vector3f& startPos, const Vector3f& endPos, int64_t& taken)
    {
        ++m_Search;
        m_Heap.clear();
        Visit(start);
        m_Pos[size_t(start)] = startPos;
        m_Cost[size_t(start)] = 0;
        int best = start;
        float bestHeuristic = Heuristic(start, endPos);
        m_Total[size_t(start)] = bestHeuristic;
        m_Parent[size_t(start)] = -1;
        m_State[size_t(start)] = kOpen;
        Push(start);
        while (!m_Heap.empty())
        {
            std::pop_heap(m_Heap.begin(), m_Heap.end(), Later);
            const Entry top = m_Heap.back();
            m_Heap.pop_back();
            const size_t cur = size_t(top.node);
            if (m_State[cur] != kOpen || top.total != m_Total[cur])
                continue;
            m_State[cur] = kClosed;
            ++taken;
            if (top.node == goal)
            {
                best = goal;
                break;
            }
            const int parent = m_Parent[cur];
            for (int e = m_FirstEdge[cur]; e < m_FirstEdge[cur + 1]; ++e)
            {
                const Edge& edge = m_Edges[size_t(e)];
                const size_t nb = size_t(edge.to);
                if (edge.to == parent)
                    continue;
                if (Visit(edge.to))
                {
                    const Vector3f d = edge.right - edge.left;
                    const float t = std::clamp(Dot(d, m_Pos[cur] - edge.left) / SqrMagnitude(d), 0.05f, 0.95f);
                    m_Pos[nb] = edge.left + d * t;
                }
                float cost = m_Cost[cur] + Magnitude(m_Pos[cur] - m_Pos[nb]);
                float heuristic = 0.0f;
                if (edge.to == goal)
                    cost += Magnitude(m_Pos[nb] - endPos);
                else
                    heuristic = Heuristic(edge.to, endPos);
                if (heuristic < bestHeuristic)
                {
                    bestHeuristic = heuristic;
                    best = edge.to;
                }
                const float total = cost + heuristic;
                if (m_State[nb] != kNew && total >= m_Total[nb])
                    continue;
                m_Cost[nb] = cost;
                m_Total[nb] = total;
                m_Parent[nb] = top.node;
                m_State[nb] = kOpen;
                Push(edge.to);
            }
        }
        int n = 0;
        for (int at = best; at != -1; at = m_Parent[size_t(at)])
            m_Path[size_t(n++)] = at;
        std::reverse(m_Path.begin(), m_Path.begin() + n);
        return n;
    }

private:
    struct Box
    {
        Vector3f lo, hi;
    };
    struct Edge
    {
        int to;
        Vector3f left, right;
    };
    struct Entry
    {
        float total;
        int node;
    };
    enum : uint8_t
    {
        kNew,
        kOpen,
        kClosed
    };
    static bool Later(const Entry& a, const Entry& b) { return a.total > b.total; }

    // True on the first visit of this search.
    bool Visit(int node)
    {
        if (m_Stamp[size_t(node)] == m_Search)
            return false;
        m_Stamp[size_t(node)] = m_Search;
        m_State[size_t(node)] = kNew;
        return true;
    }
    float Heuristic(int node, const Vector3f& endPos) const
    {
        const Box& b = m_Boxes[size_t(node)];
        const Vector3f nearest(std::clamp(endPos.x, b.lo.x, b.hi.x), endPos.y, std::clamp(endPos.z, b.lo.z, b.hi.z));
        return Magnitude(endPos - nearest) * 0.999f;
    }
    void Push(int node)
    {
        m_Heap.push_back(Entry{m_Total[size_t(node)], node});
        std::push_heap(m_Heap.begin(), m_Heap.end(), Later);
    }

    std::vector<Box> m_Boxes;
    std::vector<int> m_FirstEdge;
    std::vector<Edge> m_Edges;
    std::vector<Vector3f> m_Pos;
    std::vector<float> m_Cost, m_Total;
    std::vector<int> m_Parent;
    std::vector<uint8_t> m_State;
    std::vector<uint32_t> m_Stamp;
    uint32_t m_Search = 0;
    std::vector<Entry> m_Heap;
    std::vector<int> m_Path;
};

void BM_PlainAStarPath(benchmark::State& state)
{
    const Floor& floor = TheFloor();
    PlainAStar search(floor);
    const std::vector<std::pair<int, int>> searched = Searched(floor);
    int64_t polygons = 0, nodes = 0, searches = 0;
    for (auto _ : state)
        for (const auto& [from, to] : searched)
        {
            polygons += search.FindPath(from, to, floor.Centre(from), floor.Centre(to), nodes);
            ++searches;
        }
    Keep(polygons);
    state.SetItemsProcessed(searches);
    state.counters["polygons"] = double(floor.polys.size());
    state.counters["path_polys"] = double(polygons) / double(searches);
    state.counters["nodes_taken"] = double(nodes) / double(searches);
}
} // namespace

BENCHMARK(BM_PlainAStarPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshQueryPath)->Unit(benchmark::kMillisecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainAStarPath", "BM_NavMeshQueryPath"}},
                     .same = {{"nodes_taken", 1e-5}, "path_polys", "polygons", "items"})
