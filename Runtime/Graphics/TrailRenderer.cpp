/*
 * Records the world positions of a moving transform in a growing ring of time-stamped points and
 * turns them into ribbon geometry for a camera. UpdateTransformData appends points, drops expired
 * ones and refreshes the bounds; PrepareGeometryJobs drops expired points again, then hands the
 * ring and the parameters to BuildTrailJob through one job group. The jobs hold references to both
 * shared objects, so code that changes them calls MakeUnique first. The draw record passed to the
 * group is what AddAsRenderNode and the two node preparation callbacks read afterwards.
 */
#include "Runtime/Graphics/TrailRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TrailRenderer, 96, kTypeNoFlags, &TrailRenderer::InitializeClass, nullptr,
                                      &TrailRenderer::CleanupClass)

namespace
{
constexpr uint32_t kTrailBatchBase = 10;
// -1 means not registered; code that shifts by this handle or passes it to the dispatch checks for
// that first.
TransformChangeSystemHandle s_AddPointSystem = -1;

float CurrentTime()
{
    // Without a time manager the time is 0, so points are still stamped and compared consistently.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}

const LineDrawRecord& TrailRecordOf(const Renderer& renderer)
{
    // The downcast holds because this accessor is passed along with kRendererTrail.
    return static_cast<const TrailRenderer&>(renderer).GetDrawRecord();
}

// The colours of old files: five keys at quarter steps.
struct DeprecatedColors
{
    ColorRGBA32 colors[5];
    static const char* GetTypeString() { return "DeprecatedColors"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};

// Positions newest first from the head, the oldest sliding toward its successor as it expires.
void BuildTrailJob(uint8_t* vertices, const LineRendering::JobInput& input)
{
    constexpr int32_t kStackPositions = 166;
    constexpr int32_t kStackFactors = 499;
    const int32_t p = input.count;
    const int32_t n = p - 1;
    Vector3f stackPositions[kStackPositions];
    float stackFactors[kStackFactors];
    // The two arrays spill to the heap independently: with 200 positions the vectors exceed their
    // 166 slots and are allocated, while the factors still fit on the stack. The frees at the end
    // therefore test each pointer on its own.
    Vector3f* positions = p <= kStackPositions ? stackPositions
                                               : static_cast<Vector3f*>(ZORVA_MALLOC(kMemTempAlloc, sizeof(Vector3f) * size_t(p)));
    float* factors = p <= kStackFactors ? stackFactors
                                        : static_cast<float*>(ZORVA_MALLOC(kMemTempAlloc, sizeof(float) * size_t(p)));
    const dynamic_array<TrailPoint>& ring = input.points->elements;
    const int32_t size = int32_t(ring.size());
    positions[0] = input.head;
    // The head has no stored flag, so it takes the renderer's current emitting state.
    factors[0] = input.emitting ? 1.0f : 0.0f;
    // The newest index is derived from the oldest. With 5 slots, oldest 3 and 4 points it is (3 +
    // 3) % 5 = 1, and the loop then reads slots 1, 0, 4 and 3. Adding size before the modulo keeps
    // the index from going negative.
    const int32_t newest = (input.oldest + n - 1) % size;
    for (int32_t i = 1; i <= n; ++i)
    {
        const TrailPoint& point = ring[size_t((newest - (i - 1) + size) % size)];
        positions[i] = point.position;
        factors[i] = point.emitting != 0 ? 1.0f : 0.0f;
    }
    // Sliding needs two stored points besides the head; a single remaining point stays where it is
    // until it expires.
    if (p >= 3)
    {
        const float oldest = ring[size_t(input.oldest)].time;
        const float second = ring[size_t((input.oldest + 1) % size)].time;
        // The share of the last segment that has already expired. With lifetime 5, stamps 10 and
        // 12 and now 16, t is (16 - 5 - 10) / 2 = 0.5, so the tail sits halfway along. It reaches
        // 1 about when RemoveOldPoints drops the oldest point, so the tail doesn't jump. The 1e-9
        // covers two points with the same stamp, which UpdateTransformData produces when it starts
        // a trail.
        const float t =
            std::clamp((input.now - input.lifetime - oldest) / std::max(second - oldest, 1e-9f), 0.0f, 1.0f);
        positions[p - 1] = positions[p - 1] + (positions[p - 2] - positions[p - 1]) * t;
    }
    LineBuilder::BuildLine(vertices, *input.parameters, input.into, input.out, positions, factors, p, false,
                           input.depthBias);
    if (positions != stackPositions)
        ZORVA_FREE(kMemTempAlloc, positions);
    if (factors != stackFactors)
        ZORVA_FREE(kMemTempAlloc, factors);
}
} // namespace

// The box starts inverted, with minimum +infinity and maximum -infinity, which stands for no
// points: the first point merged into it replaces both corners.
TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererTrail, label, mode), m_Points(SharedLineArray<TrailPoint>::Create(label)),
      m_BoxMin(INFINITY, INFINITY, INFINITY), m_BoxMax(-INFINITY, -INFINITY, -INFINITY),
      m_Parameters(LineParameters::Create(label))
{
    // A zero vertex count keeps the record empty until PrepareGeometryJobs has run.
    std::memset(&m_DrawRecord, 0, sizeof(m_DrawRecord));
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

TrailRenderer::~TrailRenderer()
{
    // Gives up this renderer's own references; jobs already scheduled hold theirs, taken in
    // PrepareGeometryJobs.
    m_Parameters->Release();
    m_Points->Release();
}

int32_t TrailRenderer::GetAddPointSystem()
{
    return s_AddPointSystem;
}

void TrailRenderer::InitializeClass()
{
    using Kinds = TransformChangeDispatch;
    // The system has to be registered before the renderer update below, which is given its bit.
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        s_AddPointSystem = dispatch->RegisterSystem(
            "gTrailRendererAddPointSystem",
            Kinds::KindBit(Kinds::kTranslation) | Kinds::KindBit(Kinds::kRotation) | Kinds::KindBit(Kinds::kScale));
    RegisterRenderNodePrepareCallbacks(kRendererTrail, &TrailRenderer::PrepareMainThread, &TrailRenderer::PrepareJob,
                                       nullptr, nullptr, nullptr);
    // Without a registered system the mask is 0, since shifting by -1 would be undefined.
    ComponentRendererUpdate<TrailRenderer>::Register(kRendererTrail,
                                                     s_AddPointSystem >= 0 ? uint64_t(1) << s_AddPointSystem : 0);
    GetModuleCallbackRecord().willRender[kRendererTrail].Register(&TrailRenderer::PrepareGeometryJobs);
    RegisterTrailWidthAnimationBinding();
}

void TrailRenderer::CleanupClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get(); dispatch != nullptr && s_AddPointSystem >= 0)
        dispatch->UnregisterSystem(s_AddPointSystem);
    // Back to the unregistered state, so later anchor calls and transform updates skip the point
    // system.
    s_AddPointSystem = -1;
    RegisterRenderNodePrepareCallbacks(kRendererTrail, nullptr, nullptr, nullptr, nullptr, nullptr);
    GetModuleCallbackRecord().willRender[kRendererTrail].Unregister(&TrailRenderer::PrepareGeometryJobs);
    UnregisterTrailWidthAnimationBinding();
}

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Reading writes into the parameters in place, so they must not be shared with a job at that
    // moment.
    if (transfer.IsReading())
        LineParameters::MakeUnique(m_Parameters);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Transfer(m_Emitting, "m_Emitting");
    transfer.Align();
    // The conversion of old data below applies to reading alone.
    if (!transfer.IsReading())
        return;
    if (transfer.IsVersionAtMost(1))
    {
        // Starting values for fields the old data may lack: width 1 at both ends and, further
        // down, opaque white.
        float startWidth = 1.0f, endWidth = 1.0f;
        transfer.Transfer(startWidth, "m_StartWidth");
        transfer.Transfer(endWidth, "m_EndWidth");
        ConvertLegacyWidths(startWidth, endWidth, m_Parameters->widthMultiplier, m_Parameters->widthCurve);
        DeprecatedColors old;
        for (ColorRGBA32& color : old.colors)
            color = ColorRGBA32(255, 255, 255, 255);
        transfer.Transfer(old, "m_Colors");
        GradientColorKey colors[5];
        GradientAlphaKey alphas[5];
        for (int i = 0; i < 5; ++i)
        {
            // One old colour feeds both key lists: key i lies at i * 0.25, so the five keys fall
            // at 0, 0.25, 0.5, 0.75 and 1, with alpha stored separately.
            const ColorRGBAf color = LineColorFromBytes(old.colors[i]);
            colors[i] = {color, float(i) * 0.25f};
            alphas[i] = {color.a, float(i) * 0.25f};
        }
        m_Parameters->colorGradient.SetColorKeys(colors, 5);
        m_Parameters->colorGradient.SetAlphaKeys(alphas, 5);
    }
    // Data without autodestruct also disarms the trail; it must show a live point again in
    // RemoveOldPoints before it can destroy its game object.
    if (!m_Autodestruct)
        m_Armed = false;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TrailRenderer)

void TrailRenderer::CheckConsistency()
{
    LineParameters::MakeUnique(m_Parameters)->CheckConsistency();
}

void TrailRenderer::Reset()
{
    Renderer::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    LineParameters::MakeUnique(m_Parameters)->ResetToDefaults();
    Clear();
}

void TrailRenderer::Clear()
{
    // Emptying the ring also brings its size to 0, equal to the point count, so the next AddPoint
    // takes the growing branch and no modulo by zero occurs.
    SharedLineArray<TrailPoint>::MakeUnique(m_Points)->elements.clear();
    m_Newest = m_Oldest = m_PointCount = 0;
    m_BoxMin = Vector3f(INFINITY, INFINITY, INFINITY);
    m_BoxMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
}

void TrailRenderer::AddProbeAnchorReference()
{
    Renderer::AddProbeAnchorReference();
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr || s_AddPointSystem < 0)
        return;
    // Registers interest for this transform, so that its moves, rotations and scalings set the
    // add-point bit that UpdateTransformData tests.
    const TransformAccess access = GetRenderingTransform().GetTransformAccess();
    if (access.hierarchy != nullptr)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_AddPointSystem, true);
}

void TrailRenderer::RemoveProbeAnchorReference()
{
    Renderer::RemoveProbeAnchorReference();
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    // Mirrors AddProbeAnchorReference, but also stops when the game object is already gone, before
    // asking for its transform.
    if (dispatch == nullptr || s_AddPointSystem < 0 || m_GameObject == nullptr)
        return;
    const TransformAccess access = GetRenderingTransform().GetTransformAccess();
    if (access.hierarchy != nullptr)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, s_AddPointSystem, false);
}

// Stores a point without a distance test. The ring grows when full and otherwise reuses slots
// freed by expiry, so it settles at the largest number of points alive at once.
void TrailRenderer::AddPoint(const Vector3f& position, float time)
{
    dynamic_array<TrailPoint>& ring = SharedLineArray<TrailPoint>::MakeUnique(m_Points)->elements;
    const int32_t size = int32_t(ring.size());
    if (m_PointCount == size)
    {
        // Full: the points move to the front in age order and the ring grows by one.
        dynamic_array<TrailPoint> aside(kMemTempAlloc);
        // The copy is needed because source and target slots overlap. With 3 full slots and oldest
        // 1, slots 1, 2 and 0 go to 0, 1 and 2, and the new point lands in slot 3.
        aside.reserve(size_t(size));
        for (int32_t i = 0; i < m_PointCount; ++i)
            aside.push_back(ring[size_t((m_Oldest + i) % size)]);
        TrailPoint zero;
        std::memset(static_cast<void*>(&zero), 0, sizeof(zero));
        ring.push_back(zero);
        for (int32_t i = 0; i < m_PointCount; ++i)
            ring[size_t(i)] = aside[size_t(i)];
        m_Oldest = 0;
        m_Newest = m_PointCount;
    }
    else
        m_Newest = (m_Newest + 1) % size;
    // The first point of an empty ring is its oldest as well.
    if (m_PointCount == 0)
        m_Oldest = m_Newest;
    ++m_PointCount;
    TrailPoint& point = ring[size_t(m_Newest)];
    point.position = position;
    point.time = time;
    point.emitting = m_Emitting ? 1 : 0;
}

void TrailRenderer::AddPointIfFar(const Vector3f& position, float time)
{
    if (m_PointCount > 0)
    {
        const Vector3f delta = position - m_Points->elements[size_t(m_Newest)].position;
        // Compares squares to avoid a root: a distance of 0.1 needs a squared length above 0.01.
        // Exactly the minimum is rejected, and the negated test rejects NaN as well.
        if (!(Dot(delta, delta) > m_MinVertexDistance * m_MinVertexDistance))
            return;
    }
    AddPoint(position, time);
}

// With two or more points the oldest goes when its successor expires, not when it does itself, so
// BuildTrailJob can slide the tail along the last segment. With m_Time 5 and stamps 10 and 12, the
// first point survives at 16 and goes once now passes 17.
void TrailRenderer::RemoveOldPoints(bool fromRendering, float now)
{
    const dynamic_array<TrailPoint>& ring = m_Points->elements;
    for (;;)
    {
        const int32_t size = int32_t(ring.size());
        if (m_PointCount >= 2)
        {
            if (!(ring[size_t((m_Oldest + 1) % size)].time + m_Time < now))
                break;
        }
        else if (m_PointCount == 1)
        {
            if (!(now > ring[size_t(m_Oldest)].time + m_Time))
                break;
        }
        else
        {
            // Armed means an earlier call left at least one live point, so a trail that has not
            // yet recorded anything is not destroyed. Calls from the transform update pass false
            // and never get here.
            if (fromRendering && m_Autodestruct && m_Armed && IsWorldPlaying() && m_GameObject != nullptr)
                DestroyObjectDelayed(m_GameObject, -100.0f);
            return;
        }
        m_Oldest = (m_Oldest + 1) % size;
        --m_PointCount;
        // Removing a point can shrink the box, which extending can't do; the next add-point update
        // recomputes it.
        m_BoundsDirty = true;
    }
    // Reached only when a live point remains, as the empty case returns above.
    m_Armed = true;
}

const TrailPoint& TrailRenderer::GetPoint(int32_t fromNewest) const
{
    const int32_t size = int32_t(m_Points->elements.size());
    // Adding size keeps the left side of the modulo non-negative: with newest 1, fromNewest 3 and
    // size 5 the slot is 3. The ring must not be empty.
    return m_Points->elements[size_t((m_Newest - fromNewest + size) % size)];
}

void TrailRenderer::GetVertexCounts(int32_t& positions, uint32_t& vertices) const
{
    if (m_PointCount == 0)
    {
        positions = 0;
        vertices = 0;
        return;
    }
    // One stored point is enough to draw, as it forms a segment with the head.
    positions = m_PointCount + 1;
    vertices = LineBuilder::CountVertices(positions, m_Parameters->numCornerVertices, m_Parameters->numCapVertices,
                                          false);
}

LineParameters& TrailRenderer::GetWritableParameters()
{
    // Fetch this anew for each change: a reference kept across PrepareGeometryJobs would write
    // into parameters that a job is sharing.
    return *LineParameters::MakeUnique(m_Parameters);
}

float TrailRenderer::GetStartWidth() const
{
    const AnimationCurve& curve = m_Parameters->widthCurve;
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value * m_Parameters->widthMultiplier : 0.0f;
}

void TrailRenderer::SetStartWidth(float width)
{
    LineParameters& parameters = GetWritableParameters();
    // Gives an empty curve a key at time 0, so that GetKey(0) below exists.
    if (parameters.widthCurve.GetKeyCount() == 0)
        parameters.widthCurve.AddKey(Keyframe(0.0f, 0.0f));
    // The curve stores widths relative to the multiplier: width 3 with multiplier 2 is stored as
    // 1.5, and GetStartWidth multiplies it back to 3.
    parameters.widthCurve.GetKey(0).value = width / parameters.widthMultiplier;
    // The key was changed in place behind the curve's back, so cached values would be stale.
    parameters.widthCurve.InvalidateCache();
}

float TrailRenderer::GetEndWidth() const
{
    const AnimationCurve& curve = m_Parameters->widthCurve;
    const int count = curve.GetKeyCount();
    return count > 0 ? curve.GetKey(count - 1).value * m_Parameters->widthMultiplier : 0.0f;
}

void TrailRenderer::SetEndWidth(float width)
{
    LineParameters& parameters = GetWritableParameters();
    AnimationCurve& curve = parameters.widthCurve;
    // With a single key, that key is the start width; a new key at time 1 leaves it untouched
    // instead of overwriting it.
    if (curve.GetKeyCount() >= 2)
    {
        curve.GetKey(curve.GetKeyCount() - 1).value = width / parameters.widthMultiplier;
        curve.InvalidateCache();
    }
    else
        curve.AddKey(Keyframe(1.0f, width / parameters.widthMultiplier));
}

float TrailRenderer::GetWidthMultiplier() const
{
    return GetLineWidthMultiplier(*m_Parameters);
}

void TrailRenderer::SetWidthMultiplier(float value)
{
    SetLineWidthMultiplier(m_Parameters, value);
}

void TrailRenderer::RecomputePointsBox()
{
    // Starts from the inverted box; without points it stays that way, which UpdateTransformData
    // recognises as empty.
    m_BoxMin = Vector3f(INFINITY, INFINITY, INFINITY);
    m_BoxMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    for (int32_t i = 0; i < m_PointCount; ++i)
        ExtendPointsBox(GetPoint(i).position);
}

void TrailRenderer::ExtendPointsBox(const Vector3f& point)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        m_BoxMin[axis] = std::min(m_BoxMin[axis], point[axis]);
        m_BoxMax[axis] = std::max(m_BoxMax[axis], point[axis]);
    }
}

// Works in two stages: the add-point bit drives recording and expiry, then systemBit decides
// whether bounds and matrices are rewritten.
void TrailRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame,
                                        uint64_t changed, uint64_t systemBit)
{
    TransformInfo& info = m_TransformInfo;
    const bool hadUpdate = m_LastUpdateFrame != -1;
    // Must be read before StoreRendererMatrices at the end replaces the matrix; it is where the
    // transform stood at the last update.
    const Vector3f previous = info.worldMatrix.GetPosition();
    const uint64_t addPointBit = s_AddPointSystem >= 0 ? uint64_t(1) << s_AddPointSystem : 0;
    if ((changed & addPointBit) != 0)
    {
        const float now = CurrentTime();
        // A trail that starts now begins at the place the transform left, not where it arrived.
        // Before the first update no such place is known, so it is skipped.
        if (m_PointCount == 0 && hadUpdate)
        {
            AddPoint(previous, now);
            // Two points arrive at once: extending the box with the newest alone would leave this one out.
            m_BoundsDirty = true;
        }
        AddPointIfFar(world.GetPosition(), now);
        RemoveOldPoints(false, now);
        if (m_BoundsDirty)
        {
            RecomputePointsBox();
            m_BoundsDirty = false;
        }
        else if (m_PointCount > 0)
            ExtendPointsBox(GetPoint(0).position);
    }
    // Points are already up to date here. A systemBit of 0 means the rest is done unconditionally.
    if ((changed & systemBit) == 0 && systemBit != 0)
        return;
    Vector3f low = m_BoxMin, high = m_BoxMax;
    const Vector3f position = world.GetPosition();
    const bool empty = (low.x == INFINITY && low.y == INFINITY && low.z == INFINITY) ||
                       (high.x == -INFINITY && high.y == -INFINITY && high.z == -INFINITY);
    if (empty)
        low = high = position;
    // The ribbon reaches to the transform even when no point was stored there. After a move of
    // 0.05 with a minimum distance of 0.1, the head is drawn outside the points' box.
    for (int axis = 0; axis < 3; ++axis)
    {
        low[axis] = std::min(low[axis], position[axis]);
        high[axis] = std::max(high[axis], position[axis]);
    }
    // Half the width lies on each side of the centre line: a multiplier of 0.5 widens the box by
    // 0.25 in each direction.
    const float grow = m_Parameters->widthMultiplier * 0.5f;
    info.worldAABB = AABB((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(grow, grow, grow));
    info.localAABB = LineRendering::WorldToLocalBounds(world, info.worldAABB);
    StoreRendererMatrices(info, m_LastUpdateFrame, world, transformType, frame);
}

void TrailRenderer::PrepareGeometryJobs(BaseRenderer* const* renderers, size_t count,
                                        const WillRenderCameraInfo& camera)
{
    // One group collects the trails of this call and schedules them together at the end.
    LineRendering::JobGroupBuilder group(count, &BuildTrailJob);
    Matrix4x4f cameraToWorld;
    camera.worldToCameraMatrix.InvertAffine(cameraToWorld);
    for (size_t i = 0; i < count; ++i)
    {
        TrailRenderer& trail = *static_cast<TrailRenderer*>(static_cast<Renderer*>(renderers[i]));
        // Cleared before anything can skip the trail, so an empty one doesn't keep the vertex
        // count of an earlier camera.
        trail.m_DrawRecord.vertexCount = 0;
        const float now = CurrentTime();
        // Expiry has to run here too, since a trail whose transform stands still gets no add-point
        // update and would otherwise never fade.
        trail.RemoveOldPoints(true, now);
        int32_t positions = 0;
        uint32_t vertices = 0;
        trail.GetVertexCounts(positions, vertices);
        if (positions == 0)
            continue;
        const LineParameters& parameters = *trail.m_Parameters;
        LineRendering::JobInput input;
        std::memset(static_cast<void*>(&input), 0, sizeof(input));
        input.parameters = trail.m_Parameters;
        input.points = trail.m_Points;
        input.oldest = trail.m_Oldest;
        input.count = positions;
        input.now = now;
        input.lifetime = trail.m_Time;
        input.emitting = trail.m_Emitting;
        input.depthBias = camera.shadowView != 0 ? parameters.shadowBias : 0.0f;
        const Matrix4x4f& world = trail.m_TransformInfo.worldMatrix;
        input.head = world.GetPosition();
        if (parameters.alignment == 0)
        {
            input.into = camera.worldToCameraMatrix;
            input.out = cameraToWorld;
        }
        else
        {
            // Without camera alignment the ribbon is built in a frame taken from the transform's z
            // axis. The offset grows with the points' box: half extents 4, 1 and 2 give z * 5.
            const Vector3f extents = (trail.m_BoxMax - trail.m_BoxMin) * 0.5f;
            const float largest = std::max(extents.x, std::max(extents.y, extents.z));
            const Vector3f z = world.GetAxisZ();
            input.out = LineRendering::AxesFrame(world, z, z * (1.0f + largest));
            input.into = LineRendering::InverseAffineConditioned(input.out);
        }
        // Taken before the job is added, so the ring and the parameters outlive a change or
        // destruction of the trail while the job runs.
        trail.m_Points->AddRef();
        trail.m_Parameters->AddRef();
        group.Add(input, vertices, parameters.generateLightingData, trail.m_DrawRecord);
    }
    group.Schedule();
}

uint32_t TrailRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    return LineRendering::AddAsRenderNode(*this, queue, info, m_DrawRecord, kTrailBatchBase);
}

void TrailRenderer::PrepareMainThread(RenderNodeQueuePrepareContext& context)
{
    // Differs from PrepareJob in the last argument alone; both must use the same batch base as
    // AddAsRenderNode.
    LineRendering::PrepareNodes(context, kRendererTrail, &TrailRecordOf, kTrailBatchBase, false);
}

void TrailRenderer::PrepareJob(RenderNodeQueuePrepareContext& context)
{
    LineRendering::PrepareNodes(context, kRendererTrail, &TrailRecordOf, kTrailBatchBase, true);
}
