/*
 * Decides which scene nodes a camera or a shadow map keeps, working on lists of node indices.
 * Range functions append passing indices to a list, while filters shrink an existing list in
 * place, so they can be chained in any order that suits the cost. The plane culls regroup the
 * planes once per call and pick a loop specialised for the plane count, layer-distance mode and
 * LOD use. The shadow filters share one caster test and add a sphere or six planes to it.
 * Appending does not check capacity: the caller's index arrays must have room for every index that
 * could pass.
 */
#include "Runtime/Camera/Culling/SceneNodeCulling.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/ShadowCullData.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Planes regrouped four at a time (normals' x, y, z, their absolute values and the distances); the last
// group repeats the last plane.
struct PlaneGroups
{
    // Three groups of four lanes: room for twelve planes.
    float nx[3][4], ny[3][4], nz[3][4], ax[3][4], ay[3][4], az[3][4], d[3][4];
    int count = 0;

    // Needs at least one plane. Its users return early on a count of zero, which would otherwise
    // leave no group to select a variant by.
    explicit PlaneGroups(const CullingParameters& parameters)
    {
        const int planes =
            parameters.cullingPlaneCount < kMaxCullingPlanes ? parameters.cullingPlaneCount : kMaxCullingPlanes;
        // Rounds up to whole groups: 6 planes give (6 + 3) / 4 = 2 groups, and lanes 6 and 7
        // repeat plane 5. A repeated plane cannot change the result, since a box is rejected when
        // any lane puts it outside.
        count = (planes + 3) / 4;
        for (int i = 0; i < count * 4; ++i)
        {
            const Plane& p = parameters.cullingPlanes[i < planes ? i : planes - 1];
            nx[i / 4][i % 4] = p.normal.x;
            ny[i / 4][i % 4] = p.normal.y;
            nz[i / 4][i % 4] = p.normal.z;
            ax[i / 4][i % 4] = std::fabs(p.normal.x);
            ay[i / 4][i % 4] = std::fabs(p.normal.y);
            az[i / 4][i % 4] = std::fabs(p.normal.z);
            d[i / 4][i % 4] = p.distance;
        }
    }
};

// A box is outside a plane when its centre's signed distance plus its extent projected on the
// normal is below zero. For normal (1, 0, 0) and distance 0, a centre at x = -3 with extent 2
// gives -1 and is rejected; extent 3 gives 0 and stays. The test is conservative: a box near a
// frustum corner can pass though it lies outside, because no single plane has it wholly behind.
template <int Groups> inline bool InsideGroups(const PlaneGroups& g, const AABB& box)
{
#if defined(__SSE2__)
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    __m128 outside = _mm_setzero_ps();
    for (int k = 0; k < Groups; ++k)
    {
        __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(g.nx[k]), cx), _mm_loadu_ps(g.d[k]));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(g.ny[k]), cy));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(g.nz[k]), cz));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(g.ax[k]), ex));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(g.ay[k]), ey));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_loadu_ps(g.az[k]), ez));
        // Failures are gathered over the groups without an early exit, which keeps the loop free
        // of branches that depend on the box.
        outside = _mm_or_ps(outside, _mm_cmplt_ps(v, _mm_setzero_ps()));
    }
    return _mm_movemask_ps(outside) == 0;
#else
    bool outside = false;
    for (int k = 0; k < Groups; ++k)
        for (int lane = 0; lane < 4; ++lane)
            outside |= g.nx[k][lane] * box.m_Center.x + g.ny[k][lane] * box.m_Center.y +
                           g.nz[k][lane] * box.m_Center.z + g.d[k][lane] + g.ax[k][lane] * box.m_Extent.x +
                           g.ay[k][lane] * box.m_Extent.y + g.az[k][lane] * box.m_Extent.z <
                       0.0f;
    return !outside;
#endif
}

// The distance comes apart from the normal, so a caller can move a plane along its normal, as the
// layer tests do with the far plane.
inline bool OutsidePlane(const AABB& box, const Vector3f& normal, float distance)
{
    return Dot(normal, box.m_Center) + distance + std::fabs(normal.x) * box.m_Extent.x +
               std::fabs(normal.y) * box.m_Extent.y + std::fabs(normal.z) * box.m_Extent.z <
           0.0f;
}

// The spherical mode measures to the box's centre and takes 0 as no limit. The planar mode uses
// the layer's value in place of the far plane's own distance, so it is a plane constant rather
// than a length, and 0 has no special meaning there.
template <int Mode> inline bool PassesLayerTest(const AABB& box, uint32_t layer, const CullingParameters& parameters)
{
    const float distance = parameters.layerCullDistances[layer & (kLayerCount - 1)];
    if constexpr (Mode == kLayerCullSpherical)
        return distance == 0.0f || SqrMagnitude(box.m_Center - parameters.position) <= distance * distance;
    else if constexpr (Mode == kLayerCullPlanar)
        return !OutsidePlane(box, parameters.cullingPlanes[kCullingPlaneFar].normal, distance);
    else
        return true;
}

// One of the nine variants: plane groups by count and the layer-distance mode, fixed at compile time so that
// the inner loop does not branch on either. The node loop starts a cache line: where it straddles one, the cull
// of a large scene runs a fifth slower, and where it falls moves with any change to the code around it. Clang
// has no such attribute; the release player is built with GCC.
#if defined(__clang__)
#define CULL_LOOP_ALIGNED
#else
#define CULL_LOOP_ALIGNED __attribute__((optimize("align-loops=64")))
#endif
// Appends the passing indices of first..end-1 in ascending order. The node test comes before the
// tests that read the bounds, so a node rejected by layer or LOD costs no bounds access.
template <int Groups, int Mode, bool SkipShadowsOnly, bool KeepGroups>
CULL_LOOP_ALIGNED void CullRange(const AABB* bounds, const SceneNode* nodes, size_t first, size_t end,
                                 const CullingParameters& parameters, const PlaneGroups& groups, IndexList& out)
{
    // The list's pointer and size are kept in locals: a store of an index could otherwise alias
    // the size and force a reload for each node. The size is written back once, after the loop.
    int32_t* indices = out.indices;
    int32_t size = out.size;
    // One test object serves the whole range, because it remembers the last LOD selection from
    // node to node.
    CullingNodeTest test(parameters);
    for (size_t i = first; i < end; ++i)
    {
        const SceneNode& node = nodes[i];
        if (!test.Passes<KeepGroups>(node))
            continue;
        // The casting mode sits in the top two bits of the flags, so one unsigned compare finds
        // mode 3, "shadows only", whatever the lower bits hold.
        if (SkipShadowsOnly && node.flags >= 0xC0000000u)
            continue;
        if (!PassesLayerTest<Mode>(bounds[i], node.layer, parameters))
            continue;
        if (!InsideGroups<Groups>(groups, bounds[i]))
            continue;
        indices[size++] = int32_t(i);
    }
    out.size = size;
}
#undef CULL_LOOP_ALIGNED

template <bool SkipShadowsOnly>
void CullByPlanesDispatch(const AABB* bounds, const SceneNode* nodes, size_t first, size_t end,
                          const CullingParameters& parameters, IndexList& out)
{
    // Besides leaving the list unchanged, this keeps the plane-group index below from becoming -1.
    if (parameters.cullingPlaneCount <= 0)
        return;
    const PlaneGroups planeGroups(parameters);
    typedef void (*Variant)(const AABB*, const SceneNode*, size_t, size_t, const CullingParameters&, const PlaneGroups&,
                            IndexList&);
    // Indexed by group keeping, plane groups minus one, and layer mode. The last index is also the
    // Mode argument of the entry, so the order within each row must match the mode constants.
    static const Variant kVariants[2][3][3] = {
        {{&CullRange<1, 0, SkipShadowsOnly, false>, &CullRange<1, 1, SkipShadowsOnly, false>,
          &CullRange<1, 2, SkipShadowsOnly, false>},
         {&CullRange<2, 0, SkipShadowsOnly, false>, &CullRange<2, 1, SkipShadowsOnly, false>,
          &CullRange<2, 2, SkipShadowsOnly, false>},
         {&CullRange<3, 0, SkipShadowsOnly, false>, &CullRange<3, 1, SkipShadowsOnly, false>,
          &CullRange<3, 2, SkipShadowsOnly, false>}},
        {{&CullRange<1, 0, SkipShadowsOnly, true>, &CullRange<1, 1, SkipShadowsOnly, true>,
          &CullRange<1, 2, SkipShadowsOnly, true>},
         {&CullRange<2, 0, SkipShadowsOnly, true>, &CullRange<2, 1, SkipShadowsOnly, true>,
          &CullRange<2, 2, SkipShadowsOnly, true>},
         {&CullRange<3, 0, SkipShadowsOnly, true>, &CullRange<3, 1, SkipShadowsOnly, true>,
          &CullRange<3, 2, SkipShadowsOnly, true>}}};
    // Only a selection with groups has a group to keep: elsewhere the group compare would be one more test a node
    // for nothing.
    bool groups = false;
    // Group 0 means that a node has no LOD group, so a record with a count of 1 holds no real
    // group.
    for (int32_t i = 0; i < parameters.lodDataCount && !groups; ++i)
        groups = parameters.lodData[i].count > 1;
    // An unknown mode falls back to 0, so the table is not read out of its bounds.
    int mode = parameters.layerCull >= 0 && parameters.layerCull <= 2 ? parameters.layerCull : 0;
    // Planar distances that all sit on the far plane repeat its test: the planes make it already.
    if (mode == kLayerCullPlanar && parameters.cullingPlaneCount > kCullingPlaneFar)
    {
        // Exact equality is intended: with the same normal and the same distance the layer test
        // gives the same answer as the far plane. One layer that differs keeps the planar mode.
        const float far = parameters.cullingPlanes[kCullingPlaneFar].distance;
        bool onFarPlane = true;
        for (int i = 0; i < kLayerCount; ++i)
            onFarPlane = onFarPlane && parameters.layerCullDistances[i] == far;
        if (onFarPlane)
            mode = kLayerCullNone;
    }
    kVariants[groups ? 1 : 0][planeGroups.count - 1][mode](bounds, nodes, first, end, parameters, planeGroups, out);
}

// Shrinks the list in place and keeps its order. The write position never passes the read
// position, so no unread index is overwritten: {4, 7, 9} with 7 rejected becomes {4, 9} and size
// 2.
template <class Keep> void Compact(IndexList& list, Keep keep)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        if (keep(list.indices[i]))
            list.indices[kept++] = list.indices[i];
    }
    list.size = kept;
}
} // namespace

void BuildCandidateList(const SceneNode* nodes, size_t first, size_t end, const CullingParameters& parameters,
                        IndexList& out)
{
    for (size_t i = first; i < end; ++i)
    {
        // The flags compare drops "shadows only" nodes, as in the range loop.
        if (nodes[i].flags < 0xC0000000u && CullingNodePasses(nodes[i], parameters))
            out.indices[out.size++] = int32_t(i);
    }
}

// The run-time form of the layer test for callers that hold the mode as data; a mode other than
// the two named passes everything.
bool PassesLayerCullDistance(const AABB& bounds, uint32_t layer, const CullingParameters& parameters)
{
    switch (parameters.layerCull)
    {
    case kLayerCullSpherical:
        return PassesLayerTest<kLayerCullSpherical>(bounds, layer, parameters);
    case kLayerCullPlanar:
        return PassesLayerTest<kLayerCullPlanar>(bounds, layer, parameters);
    default:
        return true;
    }
}

void FilterByLayerCullDistance(const AABB* bounds, const SceneNode* nodes, const CullingParameters& parameters,
                               IndexList& list)
{
    if (parameters.layerCull == kLayerCullNone)
        return;
    Compact(list, [&](int32_t i) { return PassesLayerCullDistance(bounds[i], nodes[i].layer, parameters); });
}

void FilterVisibleNodes(const AABB* bounds, const SceneNode* nodes, const CullingParameters& parameters,
                        IndexList& list)
{
    Compact(list,
            [&](int32_t i)
            {
                // Each call builds a fresh node test, so unlike the range loop no LOD selection is
                // carried from one node to the next.
                return nodes[i].flags < 0xC0000000u && CullingNodePasses(nodes[i], parameters) &&
                       PassesLayerCullDistance(bounds[i], nodes[i].layer, parameters);
            });
}

void FilterCastingNodes(const AABB* bounds, const SceneNode* nodes, const CullingParameters& parameters,
                        IndexList& list)
{
    Compact(list,
            [&](int32_t i) {
                return CullingNodePasses(nodes[i], parameters) &&
                       PassesLayerCullDistance(bounds[i], nodes[i].layer, parameters);
            });
}

void FilterByPlanes(const AABB* bounds, const CullingParameters& parameters, IndexList& list)
{
    if (parameters.cullingPlaneCount <= 0)
        return;
    const PlaneGroups groups(parameters);
    switch (groups.count)
    {
    case 1:
        Compact(list, [&](int32_t i) { return InsideGroups<1>(groups, bounds[i]); });
        break;
    case 2:
        Compact(list, [&](int32_t i) { return InsideGroups<2>(groups, bounds[i]); });
        break;
    // Three groups, the most that the regrouped arrays hold.
    default:
        Compact(list, [&](int32_t i) { return InsideGroups<3>(groups, bounds[i]); });
        break;
    }
}

void CullNodesByPlanes(const AABB* bounds, const SceneNode* nodes, size_t first, size_t end,
                       const CullingParameters& parameters, IndexList& out)
{
    CullByPlanesDispatch<false>(bounds, nodes, first, end, parameters, out);
}

void CullVisibleNodesByPlanes(const AABB* bounds, const SceneNode* nodes, size_t first, size_t end,
                              const CullingParameters& parameters, IndexList& out)
{
    CullByPlanesDispatch<true>(bounds, nodes, first, end, parameters, out);
}

// Both lists keep their order: {2, 5, 8} with 5 not dynamic leaves {2, 8} and appends 5 to the
// other. The two must not share an index array, since one is compacted while the other grows.
void SplitByDynamicOccludee(const SceneNode* nodes, IndexList& list, IndexList& other)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (nodes[index].dynamicOccludee != 0)
            list.indices[kept++] = index;
        else
            other.indices[other.size++] = index;
    }
    list.size = kept;
}

MinMaxAABB ComputeBoundsUnion(const AABB* bounds, const IndexList& list)
{
    // Starting from inverted infinities lets the first box set both corners without a special
    // case.
    const float inf = std::numeric_limits<float>::infinity();
    MinMaxAABB result(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    for (int32_t i = 0; i < list.size; ++i)
    {
        const AABB& box = bounds[list.indices[i]];
        result.Encapsulate(box.GetMin());
        result.Encapsulate(box.GetMax());
    }
    return result;
}

namespace
{
// The squared distance from the sphere's centre to the box.
float SqrDistanceToBox(const AABB& box, const Vector3f& point)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Negative when the point lies between the box's two faces on this axis, which then adds
        // nothing. For a box at the origin with extents 1 and the point (3, 0, 2), the excesses 2,
        // -1 and 1 give 4 + 1 = 5; a point inside gives 0.
        const float excess = std::fabs(point[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

// Tests the local box as the world matrix places it. The radius is the box's reach along the
// plane's normal, summed over the matrix axes. For a rotated object this can reject a caster whose
// larger axis-aligned world box still crosses the plane.
bool OrientedBoxOutsidePlane(const TransformInfo& transform, const Plane& plane)
{
    const Matrix4x4f& m = transform.worldMatrix;
    const Vector3f centre = m.MultiplyPoint3(transform.localAABB.m_Center);
    const Vector3f& e = transform.localAABB.m_Extent;
    const float radius = std::fabs(Dot(plane.normal, m.GetAxisX())) * e.x +
                         std::fabs(Dot(plane.normal, m.GetAxisY())) * e.y +
                         std::fabs(Dot(plane.normal, m.GetAxisZ())) * e.z;
    return Dot(plane.normal, centre) + plane.distance + radius < 0.0f;
}
} // namespace

bool ShadowCasterPasses(const ShadowCasterCullingContext& context, const SceneNode& node, const AABB& bounds)
{
    // The renderer check must come first: the lightmap test below reads through the pointer, and
    // the plane filter relies on it after this function passes.
    if (node.GetShadowCastingMode() == 0 || node.renderer == nullptr)
        return false;
    if (context.excludeLightmapped && node.renderer->GetRendererData().lightmapIndex != BaseRenderer::kNoLightmap)
        return false;
    if ((context.layerMask & (1u << (node.layer & (kLayerCount - 1)))) == 0)
        return false;
    const float distance = context.layerCullDistances[node.layer & (kLayerCount - 1)];
    // Here 0 lifts the limit for both the spherical and the planar mode, as the return comes
    // before the choice between them.
    if (distance == 0.0f)
        return true;
    const ShadowCullData& data = *context.cullData;
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - data.cameraPosition) <= distance * distance;
    // The offset turns the layer's distance into the constant of a plane parallel to the
    // shadow-range plane.
    return !OutsidePlane(bounds, data.shadowCullingPlanes[kCullingPlaneFar].normal,
                         distance + data.layerCullPlaneOffset);
}

void FilterShadowCasters(const AABB* bounds, const SceneNode* nodes, const ShadowCasterCullingContext& context,
                         IndexList& list)
{
    Compact(list, [&](int32_t i) { return ShadowCasterPasses(context, nodes[i], bounds[i]); });
}

void FilterShadowCastersBySphere(const AABB* bounds, const SceneNode* nodes, const ShadowCasterCullingContext& context,
                                 const Vector3f& centre, float radius, IndexList& list)
{
    Compact(list,
            [&](int32_t i) {
                // The compare is strict, so a box that just touches the sphere is dropped, and a
                // radius of 0 keeps nothing.
                return ShadowCasterPasses(context, nodes[i], bounds[i]) &&
                       SqrDistanceToBox(bounds[i], centre) < radius * radius;
            });
}

void FilterShadowCastersByPlanes(const AABB* bounds, const SceneNode* nodes, const ShadowCasterCullingContext& context,
                                 const Plane planes[6], IndexList& list)
{
    Compact(list,
            [&](int32_t i)
            {
                if (!ShadowCasterPasses(context, nodes[i], bounds[i]))
                    return false;
                // May be read only after the caster test, which has ruled out a null renderer.
                const TransformInfo& transform = nodes[i].renderer->GetTransformInfo();
                // Both boxes enclose the caster, so either one lying wholly behind a plane is
                // enough to reject it.
                for (int p = 0; p < 6; ++p)
                    if (OutsidePlane(bounds[i], planes[p].normal, planes[p].distance) ||
                        OrientedBoxOutsidePlane(transform, planes[p]))
                        return false;
                return true;
            });
}

bool IsInShadowRange(const AABB& box, const ShadowCullData& data)
{
    if (!data.useFadeSphere)
    {
        const Plane& range = data.shadowCullingPlanes[kCullingPlaneFar];
        return !OutsidePlane(box, range.normal, range.distance);
    }
    // A cheap accept: the box is never farther from the sphere's centre than its own centre is.
    // The distance to the box decides the rest, such as a large box whose centre is outside but
    // whose side reaches in.
    if (SqrMagnitude(box.m_Center - data.fadeSphereCentre) < data.fadeSphereRadiusSqr)
        return true;
    return SqrDistanceToBox(box, data.fadeSphereCentre) < data.fadeSphereRadiusSqr;
}
