/*
 * Decides which lights matter to one camera and writes them out as ordered records. The main
 * thread first collects candidates into parallel arrays in LightCullingState, where one index
 * means the same light in each array; jobs then write a verdict, fade and screen rectangle at
 * their own indices, and Finish turns those into records. The calls must run in the order
 * CollectAndAddDirectional, SetOcclusion if occlusion is wanted, ScheduleJobs, then Finish once
 * the fence has completed. Candidates hold a reference until the LightCulling object dies, and
 * each record added to the results takes its own.
 */
#include "Runtime/Camera/LightCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kDegToRad = 0.017453292f;
constexpr size_t kMinLightsPerJob = 16;

// The outcome for one local light. Only kVisible lights go through the occlusion test, and Finish
// can still turn a visible light into a fading one.
enum CullVerdict : uint8_t
{
    kCulled = 0,
    kVisible = 1,
    kFading = 2,
};

bool IsLocalType(int32_t type)
{
    return type == kLightSpot || type == kLightPoint || type == kLightRectangle;
}

// Gives the index used for visibleCounts, fadingCounts and the record order. Whatever is neither
// spot nor point lands in slot 2, so callers must have filtered with IsLocalType first.
int32_t LocalTypeSlot(int32_t type)
{
    return type == kLightSpot ? 0 : type == kLightPoint ? 1 : 2;
}

// Without graphics settings the answer is false.
bool RealtimeAreaLights()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetRealtimeAreaLights();
}

bool IsShadowMaskLight(const SharedLightData& light)
{
    return light.bakingOutput.lightmapBakeMode.lightmapBakeType == kLightmapMixed &&
           light.bakingOutput.lightmapBakeMode.mixedLightingMode == 2;
}

// The spot light's pyramid: the apex at the light, then the four far corners.
void SpotPyramid(const SharedLightData& light, Vector3f points[5])
{
    const Matrix4x4f& m = light.localToWorld;
    const Vector3f apex = m.GetPosition();
    const Vector3f forward = m.MultiplyVector3(Vector3f(0, 0, 1));
    const Vector3f right = m.MultiplyVector3(Vector3f(1, 0, 0));
    const Vector3f up = m.MultiplyVector3(Vector3f(0, 1, 0));
    // Half the width of the far square. With range 10 and a 90 degree angle it is 10 * tan(45) =
    // 10, so the square is 20 wide and encloses the cone's round end.
    const float side = light.range * std::tan(light.spotAngle * 0.5f * kDegToRad);
    const Vector3f far = apex + forward * light.range;
    // The corners run round the square in order, which the edge list in ComputeLightScreenRect
    // relies on: joining neighbours 1-2, 2-3, 3-4 and 4-1 gives its sides and no diagonals.
    points[0] = apex;
    points[1] = far + right * side + up * side;
    points[2] = far - right * side + up * side;
    points[3] = far - right * side - up * side;
    points[4] = far + right * side - up * side;
}

// Clips the clip-space segment to the view volume (w ± x, w ± y, w ± z at least 0) and grows the NDC box by
// what is left.
void AddClippedEdge(const float a[4], const float b[4], float box[4], bool& any)
{
    // The part of the segment still inside, as fractions of the way from a to b; each plane can
    // only shrink it.
    float t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
        {
            // Signed distances of both ends to one of the six planes. They change linearly along
            // the segment, so the crossing lies at da / (da - db): with da = -1 and db = 3 it is
            // at 0.25, and t0 moves up to there. The signs differ in both branches below, so the
            // divisor is never zero.
            const float da = a[3] + sign * a[axis], db = b[3] + sign * b[axis];
            if (da < 0.0f && db < 0.0f)
                return;
            if (da < 0.0f)
                t0 = std::max(t0, da / (da - db));
            else if (db < 0.0f)
                t1 = std::min(t1, da / (da - db));
        }
    // The segment enters one plane only after it has left another, so it misses the view volume
    // altogether.
    if (t0 > t1)
        return;
    for (float t : {t0, t1})
    {
        float p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = a[k] + t * (b[k] - a[k]);
        // Clipping leaves w at 0 or above; this keeps a point with w = 0 out of the divisions
        // below.
        if (p[3] <= 0.0f)
            continue;
        const float x = p[0] / p[3], y = p[1] / p[3];
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
        any = true;
    }
}

// Stops before the divide by w. Clipping has to see the raw w, since dividing a point behind the
// eye would mirror it onto the screen.
void ToClip(const Matrix4x4f& m, const Vector3f& p, float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
}
} // namespace

// The weights add up to 1, so a white light scores exactly its intensity.
float GetLightLuminance(const SharedLightData& light)
{
    return light.intensity * (0.3f * light.color.r + 0.59f * light.color.g + 0.11f * light.color.b);
}

void GetLightCullingSphere(const SharedLightData& light, Vector3f& centre, float& radius)
{
    if (light.useBoundingSphereOverride)
    {
        // The override's centre is in the light's own space and follows its transform; its radius
        // is used as it stands.
        const Vector4f& o = light.boundingSphereOverride;
        centre = light.localToWorld.MultiplyPoint3(Vector3f(o.x, o.y, o.z));
        radius = o.w;
        return;
    }
    centre = light.localToWorld.GetPosition();
    radius = light.type == kLightRectangle ? light.areaRange : light.range;
    // A spot's far rim lies farther from the apex than the range, which is measured along the
    // axis, so a sphere of just the range would miss it.
    if (light.type == kLightSpot)
        radius *= light.spotInverseCosine;
}

int32_t FindMainDirectionalLight(const SharedLightData* const* lights, int32_t count)
{
    int32_t best = -1;
    // Starts below zero so that a black light, scoring 0, can still be chosen. The strict
    // comparison below lets the earlier light win a tie.
    float bestScore = -1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        // Lights in this render mode never become the main light; if all are in it, the result is
        // -1.
        if (light.renderMode == 2)
            continue;
        // A shadowed light of luminance 1 scores 16 and beats an unshadowed one of luminance 10.
        const float score = GetLightLuminance(light) * (light.shadows.m_Type != 0 ? 16.0f : 1.0f);
        if (score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Bounds the light with a simple shape, clips the shape's edges to the view and takes the box
// round what remains. A spot without an override uses its pyramid of 8 edges; other lights use the
// axis-aligned cube round their sphere, with 12 edges.
bool ComputeLightScreenRect(const SharedLightData& light, const Vector3f& centre, float radius,
                            const Matrix4x4f& worldToClip, float rect[4])
{
    Vector3f points[8];
    int edges[12][2];
    int edgeCount = 0;
    if (light.type == kLightSpot && !light.useBoundingSphereOverride)
    {
        SpotPyramid(light, points);
        const int pyramid[8][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};
        for (const auto& e : pyramid)
        {
            edges[edgeCount][0] = e[0];
            edges[edgeCount++][1] = e[1];
        }
    }
    else
    {
        for (int i = 0; i < 8; ++i)
            points[i] =
                centre + Vector3f((i & 1) ? radius : -radius, (i & 2) ? radius : -radius, (i & 4) ? radius : -radius);
        // Bits 0, 1 and 2 of a corner's index choose its x, y and z side. Joining each corner to
        // those with one more bit set yields every edge once: corner 0 goes to 1, 2 and 4, corner
        // 7 to none.
        for (int i = 0; i < 8; ++i)
            for (int bit = 1; bit < 8; bit <<= 1)
                if ((i & bit) == 0)
                {
                    edges[edgeCount][0] = i;
                    edges[edgeCount++][1] = i | bit;
                }
    }
    float clip[8][4];
    for (int i = 0; i < 8; ++i)
        ToClip(worldToClip, points[i], clip[i]);
    const float inf = std::numeric_limits<float>::infinity();
    // An inside-out box, so the first point added sets all four sides.
    float box[4] = {inf, inf, -inf, -inf};
    bool any = false;
    for (int e = 0; e < edgeCount; ++e)
        AddClippedEdge(clip[edges[e][0]], clip[edges[e][1]], box, any);
    // Corners of the view volume inside the light's box belong to the lit region too: a box round the whole
    // view has no edge on screen, yet lights all of it.
    Matrix4x4f clipToWorld;
    // Twelve edges mark the cube shape. If the matrix can't be inverted, the result rests on the
    // clipped edges alone.
    if (edgeCount == 12 && worldToClip.InvertFull(clipToWorld))
        for (int i = 0; i < 8; ++i)
        {
            // A corner of the view volume in normalized device coordinates, taken back to world
            // space below to be compared with the cube.
            const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f, z = (i & 4) ? 1.0f : -1.0f;
            float p[4];
            for (int row = 0; row < 4; ++row)
                p[row] = clipToWorld.Get(row, 0) * x + clipToWorld.Get(row, 1) * y + clipToWorld.Get(row, 2) * z +
                         clipToWorld.Get(row, 3);
            if (std::fabs(p[3]) <= 1e-7f)
                continue;
            const Vector3f corner(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
            const Vector3f offset = corner - centre;
            if (std::fabs(offset.x) <= radius && std::fabs(offset.y) <= radius && std::fabs(offset.z) <= radius)
            {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
                any = true;
            }
        }
    if (!any)
    {
        rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
        return false;
    }
    // Maps -1..1 to 0..1. A box from -0.5 to 1 in x becomes x = 0.25 with width 0.75; sizes are
    // only halved, without the offset.
    rect[0] = (box[0] + 1.0f) * 0.5f;
    rect[1] = (box[1] + 1.0f) * 0.5f;
    rect[2] = (box[2] - box[0]) * 0.5f;
    rect[3] = (box[3] - box[1]) * 0.5f;
    return true;
}

// Releases the references before the array forgets them. A second call finds no records and does
// nothing more, so clearing by hand before the destructor is fine.
void VisibleLightSet::Clear()
{
    for (VisibleLight& light : lights)
        if (light.light != nullptr)
            light.light->Release();
    lights.clear();
    directionalCount = 0;
    for (int k = 0; k < 3; ++k)
        visibleCounts[k] = fadingCounts[k] = 0;
    hasMainLight = hasDirectionalShadows = hasShadowMaskLight = false;
}

// The working data of one LightCulling, shared with its jobs. The arrays get their final size
// before the jobs start and must not grow while they run; each job writes only within its own
// range.
struct LightCullingState
{
    LightCullingState() = default;

    Plane planes[16];
    int32_t planeCount = 0;
    uint32_t cullingMask = 0;
    Matrix4x4f worldToClip;
    bool oblique = false;
    Vector3f cameraPosition;
    Vector3f viewDirection;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float shadowDistance = 0.0f;
    bool realtimeAreaLights = false;

    dynamic_array<SharedLightData*> candidates{kMemTempJobAlloc};
    dynamic_array<Vector3f> centres{kMemTempJobAlloc};
    dynamic_array<float> radii{kMemTempJobAlloc};
    // 1 for spot and point lights whose shadows are at full strength; handed to the occlusion test
    // as its flags.
    dynamic_array<uint8_t> shadowBytes{kMemTempJobAlloc};
    dynamic_array<uint8_t> verdicts{kMemTempJobAlloc};
    dynamic_array<float> fades{kMemTempJobAlloc};
    dynamic_array<float> rects{kMemTempJobAlloc};
    // Bit 0 is set when the light has a screen rectangle; 0 sends a visible light to the fading
    // list in Finish.
    dynamic_array<uint8_t> eyeMasks{kMemTempJobAlloc};
    JobRange ranges[kMaxJobRanges];
    int32_t rangeCount = 0;
    // Borrowed: the camera's parameters must outlive CollectAndAddDirectional, which passes them
    // to the callbacks.
    const CameraCullingParameters* camera = nullptr;
    // Set while the camera culls with occlusion; the flag is read when the jobs run.
    IUmbra* umbra = nullptr;
    const UmbraVisibility* occlusionVisibility = nullptr;
    const bool* occlusionActive = nullptr;
    // Room for each job's lights on screen, at the job's own range.
    dynamic_array<int32_t> occlusionLists{kMemTempJobAlloc};
    // The callbacks' spot and point lights.
    ExtraVisibleLights extras[2];
};

namespace
{
// Tests one range of candidates: planes first, then the screen rectangle, then occlusion for those
// still visible. It runs on worker threads, or on the calling thread when there is no job queue.
void CullRange(LightCullingState& s, size_t first, size_t count)
{
    for (size_t j = first; j < first + count; ++j)
    {
        s.eyeMasks[j] = 0;
        const Vector3f& c = s.centres[j];
        const float radius = s.radii[j];
        // The smallest violation decides: the distance to the nearest plane the centre lies outside of.
        float d = 0.0f;
        bool outside = false;
        for (int32_t p = 0; p < s.planeCount; ++p)
        {
            const float distance = s.planes[p].GetDistanceToPoint(c);
            if (distance < 0.0f)
            {
                // A centre 3 units behind one plane and 5 behind another gives d = 3; a centre
                // inside all planes leaves d at 0.
                d = outside ? std::min(d, -distance) : -distance;
                outside = true;
            }
        }
        float* rect = &s.rects[j * 4];
        // Strictly less, so a light with radius 0 is culled even when its centre is in view.
        if (d < radius)
        {
            s.verdicts[j] = kVisible;
            // An oblique camera takes the whole screen as the rectangle without projecting, so
            // Finish never moves its visible lights to the fading list.
            if (s.oblique)
            {
                rect[0] = rect[1] = 0.0f;
                rect[2] = rect[3] = 1.0f;
                s.eyeMasks[j] = 1;
            }
            else if (ComputeLightScreenRect(*s.candidates[j], c, radius, s.worldToClip, rect))
                s.eyeMasks[j] = 1;
        }
        else if (d < 2.0f * radius)
        {
            s.verdicts[j] = kFading;
            // Falls from 1 where the sphere just touches the plane to 0 one radius farther out:
            // with radius 10 and d = 15 it is 0.5. The radius is above zero here, or neither
            // comparison could have held.
            s.fades[j] = 1.0f - (d - radius) / radius;
        }
        else
            s.verdicts[j] = kCulled;
    }
    // The flag is read through its pointer at this point, after the jobs' dependency, so it shows
    // how the occlusion query turned out.
    if (s.umbra == nullptr || !*s.occlusionActive)
        return;
    // The range's lights on screen go through the occlusion buffer; those it drops are culled.
    int32_t* visible = s.occlusionLists.data() + first;
    // The scratch list starts at the range's own first index, so jobs running side by side never
    // write the same slots. It holds candidate indices, which also address the whole arrays given
    // to the occlusion job.
    int32_t before = 0;
    for (size_t j = first; j < first + count; ++j)
        if (s.verdicts[j] == kVisible)
            visible[before++] = int32_t(j);
    if (before == 0)
        return;
    UmbraLightCullingJob job;
    job.visibility = s.occlusionVisibility;
    job.positions = s.centres.data();
    job.ranges = s.radii.data();
    job.flagged = s.shadowBytes.data();
    int32_t kept = before;
    s.umbra->CullLights(job, visible, kept);
    for (int32_t i = 0; i < before; ++i)
        s.verdicts[size_t(visible[i])] = kCulled;
    for (int32_t i = 0; i < kept; ++i)
        s.verdicts[size_t(visible[i])] = kVisible;
}

// Each job index stands for one range prepared by ScheduleJobs.
void CullJob(void* data, unsigned index)
{
    LightCullingState& s = *static_cast<LightCullingState*>(data);
    CullRange(s, s.ranges[index].startIndex, s.ranges[index].count);
}

} // namespace

// The reference taken here belongs to the record, but copying a record does not take another.
// Exactly one copy should therefore end up in a VisibleLightSet, whose Clear releases it.
VisibleLight MakeVisibleLight(SharedLightData& light, bool realtimeAreaLights)
{
    VisibleLight record;
    light.AddRef();
    record.light = &light;
    record.bakingOutput = light.bakingOutput;
    record.lightMode = GetLightBakeState(light, realtimeAreaLights);
    record.cullingMask = light.cullingMask;
    record.hasCookie = light.hasCookie;
    record.cookie = light.cookieTexture;
    record.renderMode = light.renderMode;
    record.lightType = light.type;
    record.luminance = GetLightLuminance(light);
    return record;
}

// Copies the planes, at most 16, and the camera values that the jobs and Finish need. The
// area-light setting is read once, so collecting and record making judge bake states alike.
LightCulling::LightCulling(const CameraCullingParameters& camera, const Plane* planes, int32_t planeCount, uint64_t)
    : m_State(ZORVA_NEW(LightCullingState, kMemTempJobAlloc)())
{
    LightCullingState& s = *m_State;
    s.planeCount = std::min<int32_t>(planeCount, 16);
    for (int32_t i = 0; i < s.planeCount; ++i)
        s.planes[i] = planes[i];
    s.cullingMask = camera.cullingMask;
    s.worldToClip = camera.cullingViewProjection;
    s.oblique = camera.oblique;
    s.cameraPosition = camera.position;
    s.viewDirection = camera.viewDirection;
    s.nearPlane = camera.nearPlane;
    s.farPlane = camera.farPlane;
    s.shadowDistance = camera.shadowDistance;
    s.realtimeAreaLights = RealtimeAreaLights();
    s.camera = &camera;
}

// Drops the candidates' references; records in the results keep theirs. The jobs must have
// finished, since they work directly on the state deleted here.
LightCulling::~LightCulling()
{
    for (SharedLightData* light : m_State->candidates)
        light->Release();
    ZORVA_DELETE(m_State, kMemTempJobAlloc);
}

int32_t LightCulling::GetLocalCandidateCount() const
{
    return int32_t(m_State->candidates.size());
}

// The results must be empty on entry: directionalCount is later used as the index of the first
// local record. Without a light manager nothing is added and the callbacks are not asked.
void LightCulling::CollectAndAddDirectional(VisibleLightSet& out)
{
    LightCullingState& s = *m_State;
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<SharedLightData*> directional(kMemTempAlloc);
    for (Light* light = manager->GetFirstLight(); light != nullptr; light = LightManager::GetNextLight(*light))
    {
        // Must come before the shared data is fetched, because a change may replace the record
        // with a private copy and a pointer taken earlier would show the old transform.
        light->FlushTransformChanges();
        SharedLightData& data = *light->GetSharedLightData();
        // A light must pass all four tests: its bake state, a layer shared with the camera, an
        // intensity of at least 0.001 and being renderable.
        const bool candidate = GetLightBakeState(data, s.realtimeAreaLights) != 2 &&
                               (data.cullingMask & s.cullingMask) != 0 && data.intensity >= 0.001f &&
                               IsLightRenderable(data);
        if (!candidate)
            continue;
        if (data.type == kLightDirectional)
        {
            // Borrowed without a reference, as the list is used up within this call.
            directional.push_back(&data);
            continue;
        }
        if (!IsLocalType(data.type))
        {
            ErrorStringObject("Unsupported light type", light->GetInstanceID());
            continue;
        }
        Vector3f centre;
        float radius;
        GetLightCullingSphere(data, centre, radius);
        // Keeps this snapshot alive for the jobs. A later change to the light then goes to a copy,
        // so type and transform stay as they were collected.
        data.AddRef();
        // These four appends belong together; skipping one would shift the indices of all later
        // lights.
        s.candidates.push_back(&data);
        s.centres.push_back(centre);
        s.radii.push_back(radius);
        s.shadowBytes.push_back(
            data.type != kLightRectangle && data.shadows.m_Type != 0 && data.shadows.m_Strength >= 1.0f ? 1 : 0);
    }
    // The main light first, then the others in list order.
    const int32_t main = FindMainDirectionalLight(directional.data(), int32_t(directional.size()));
    out.hasDirectionalShadows = false;
    out.hasShadowMaskLight = false;
    // The first pass takes only the main light and the second only the rest: with main = 2 of
    // three lights the order is 2, 0, 1. With main = -1 the first pass adds nothing and the second
    // adds all.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < int32_t(directional.size()); ++i)
        {
            if ((pass == 0) != (i == main))
                continue;
            SharedLightData& data = *directional[size_t(i)];
            VisibleLight record = MakeVisibleLight(data, s.realtimeAreaLights);
            record.shadowsPossible = true;
            record.onScreen = true;
            // Directional lights reach everywhere, so their bounds are infinite and their
            // rectangles cover the whole screen.
            record.bounds = AABB(Vector3f(0, 0, 0), Vector3f(std::numeric_limits<float>::infinity(),
                                                             std::numeric_limits<float>::infinity(),
                                                             std::numeric_limits<float>::infinity()));
            for (float* rect : record.screenRects)
            {
                rect[0] = rect[1] = 0.0f;
                rect[2] = rect[3] = 1.0f;
            }
            out.hasDirectionalShadows = out.hasDirectionalShadows || data.shadows.m_Type != 0;
            out.hasShadowMaskLight = out.hasShadowMaskLight || IsShadowMaskLight(data);
            out.lights.push_back(record);
        }
    out.directionalCount = int32_t(directional.size());
    out.hasMainLight = main >= 0;

    CallbackArray<int32_t, const CameraCullingParameters&, ExtraVisibleLights&>& callbacks =
        GetModuleCallbackRecord().lightCulling;
    // The index into extras equals the light's slot, 0 for spot and 1 for point, which Finish
    // relies on.
    callbacks.Invoke(int32_t(kLightSpot), *s.camera, s.extras[0]);
    callbacks.Invoke(int32_t(kLightPoint), *s.camera, s.extras[1]);
}

// Has to be called before ScheduleJobs, which sizes the scratch lists only when occlusion is set.
// Without the occlusion module or a visibility result the lights keep their plane test alone.
void LightCulling::SetOcclusion(const CullingOutput& output)
{
    LightCullingState& s = *m_State;
    IUmbra* umbra = GetIUmbra();
    if (umbra == nullptr || output.occlusionVisibility == nullptr)
        return;
    s.umbra = umbra;
    s.occlusionVisibility = static_cast<const UmbraVisibility*>(output.occlusionVisibility);
    // Keeps the flag's address, not its value, because the query may still change it before the
    // jobs run. The culling output must therefore stay alive until they are done.
    s.occlusionActive = &output.useOcclusionCulling;
}

void LightCulling::ScheduleJobs(JobFence& fence, JobFence dependency)
{
    LightCullingState& s = *m_State;
    const size_t n = s.candidates.size();
    // With no local lights the fence is left as it was and the dependency is not waited for.
    if (n == 0)
        return;
    s.verdicts.resize_initialized(n, kCulled);
    s.fades.resize_initialized(n, 0.0f);
    s.rects.resize_initialized(n * 4, 0.0f);
    s.eyeMasks.resize_initialized(n, 0);
    if (s.umbra != nullptr)
        s.occlusionLists.resize_uninitialized(n);
    s.rangeCount = ConfigureJobRanges(s.ranges, n, kMinLightsPerJob);
    // Without a job queue the work runs here at once, so the dependency has to be completed first;
    // the fence stays untouched.
    if (!JobQueueExists())
    {
        CompleteFence(dependency);
        CullRange(s, 0, n);
        return;
    }
    JobKickBatch kick;
    kick.ScheduleJobForEachDepends(fence, &CullJob, m_State, unsigned(s.rangeCount), nullptr, dependency);
}

// Runs on the results of the finished jobs. Visible lights are handled before fading ones because
// the first loop can move lights into the second.
void LightCulling::Finish(VisibleLightSet& out)
{
    LightCullingState& s = *m_State;
    const size_t n = s.candidates.size();
    // On screen, by type; a light whose rectangle is empty in every eye fades in fully instead.
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        int32_t count = 0;
        for (size_t j = 0; j < n; ++j)
        {
            SharedLightData& data = *s.candidates[j];
            if (s.verdicts[j] != kVisible || LocalTypeSlot(data.type) != slot)
                continue;
            if (s.eyeMasks[j] == 0)
            {
                // The fading loop further down picks the light up through this changed verdict, so
                // it is kept at full strength but not counted as visible.
                s.verdicts[j] = kFading;
                s.fades[j] = 1.0f;
                continue;
            }
            VisibleLight record = MakeVisibleLight(data, s.realtimeAreaLights);
            record.onScreen = true;
            record.sphereCentre = s.centres[j];
            record.sphereRadius = s.radii[j];
            record.position = data.localToWorld.GetPosition();
            record.range = data.type == kLightRectangle ? data.areaRange : data.range;
            // One rectangle was computed, and both eyes receive it.
            for (int k = 0; k < 4; ++k)
                record.screenRects[0][k] = record.screenRects[1][k] = s.rects[j * 4 + size_t(k)];
            out.hasShadowMaskLight = out.hasShadowMaskLight || IsShadowMaskLight(data);
            out.lights.push_back(record);
            ++count;
        }
        if (slot < 2)
            for (const VisibleLight& extra : s.extras[slot].lights)
            {
                // The callbacks' records only borrowed their light; this reference balances the
                // release in Clear.
                extra.light->AddRef();
                out.lights.push_back(extra);
                ++count;
            }
        out.visibleCounts[slot] = count;
    }
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        int32_t count = 0;
        for (size_t j = 0; j < n; ++j)
        {
            SharedLightData& data = *s.candidates[j];
            if (s.verdicts[j] != kFading || LocalTypeSlot(data.type) != slot)
                continue;
            // onScreen keeps its default of false, which also rules out shadows for fading lights
            // in the last loop.
            VisibleLight record = MakeVisibleLight(data, s.realtimeAreaLights);
            record.fading = true;
            record.fade = s.fades[j];
            record.sphereCentre = s.centres[j];
            record.sphereRadius = s.radii[j];
            record.position = data.localToWorld.GetPosition();
            record.range = data.type == kLightRectangle ? data.areaRange : data.range;
            out.lights.push_back(record);
            ++count;
        }
        out.fadingCounts[slot] = count;
    }
    // The near and far tests, bounds and shadow possibility of every local record.
    for (size_t i = size_t(out.directionalCount); i < out.lights.size(); ++i)
    {
        VisibleLight& record = out.lights[i];
        const SharedLightData& data = *record.light;
        const Vector3f& c = record.sphereCentre;
        const float radius = record.sphereRadius;
        // The sphere centre's depth along the view direction, measured from the camera.
        const float s0 = Dot(s.viewDirection, c - s.cameraPosition);
        float nearest;
        if (data.type == kLightSpot)
        {
            Vector3f points[5];
            SpotPyramid(data, points);
            // Nearest and farthest depth of the pyramid's points, starting inside out so the first
            // point sets both.
            float a = std::numeric_limits<float>::infinity(), b = -a;
            MinMaxAABB box(points[0], points[0]);
            for (const Vector3f& p : points)
            {
                const float along = Dot(s.viewDirection, p - s.cameraPosition);
                a = std::min(a, along);
                b = std::max(b, along);
                box.Encapsulate(p);
            }
            // The factor adds a 0.1 percent margin: a near plane at 0.3 counts as touched by
            // anything from depth 0.3003 inwards.
            record.touchesNearPlane = s.nearPlane * 1.001f >= a;
            record.touchesFarPlane = s.farPlane * 0.999f <= b;
            // Sphere and pyramid both enclose the light, so the later of their two fronts is the
            // tighter bound: with s0 = 20, radius 12 and a = 10 it is max(8, 10) = 10.
            nearest = std::max(s0 - radius, a);
            // Wholly behind the far plane. The record only loses its screen state and stays in the
            // list, so the counts by type still match the order.
            if (nearest > s.farPlane)
            {
                record.onScreen = false;
                for (float* rect : record.screenRects)
                    rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
            }
            record.bounds = AABB(box.GetCenter(), box.GetExtent());
        }
        else
        {
            record.bounds = AABB(c, Vector3f(radius, radius, radius));
            // The sphere is widened to 1.27 times its radius for both plane tests: at depth 15
            // with radius 10 its front counts as 2.3, not 5.
            record.touchesNearPlane = s.nearPlane * 1.001f >= s0 - 1.27f * radius;
            record.touchesFarPlane = s.farPlane * 0.999f <= s0 + 1.27f * radius;
            nearest = s0 - radius;
        }
        // Shadows need the light on screen, its nearest depth inside the shadow distance, and a
        // shadow distance beyond the near plane. A light starting at depth 60 gets none with a
        // distance of 50.
        record.shadowsPossible = record.onScreen && nearest < s.shadowDistance && s.shadowDistance > s.nearPlane;
    }
    // Real-time GI lights the scene with what cameras see too.
    if (IEnlighten* enlighten = GetIEnlighten())
    {
        // Directional and fading lights are included. The array lives only until the end of this
        // block, and its pointers stay valid through the references held by the results.
        dynamic_array<const SharedLightData*> visible(kMemTempAlloc);
        visible.reserve(out.lights.size());
        for (const VisibleLight& record : out.lights)
            visible.push_back(record.light);
        enlighten->SetVisibleLights(visible.data(), visible.size());
    }
}
