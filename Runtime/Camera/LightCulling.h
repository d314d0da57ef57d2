#pragma once
// Which lights affect one camera's view: directional lights always stay (the brightest, shadowed ones counted 16
// times, first); spot, point and rectangle lights are tested by bounding sphere against the culling planes in
// jobs, lights just outside go to a fading list, and every kept local light gets its screen rectangle. The
// results are the camera's visible lights, in the order directional, then spot, point and rectangle lights on
// screen, then the fading ones.

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Light;
struct CameraCullingParameters;
struct CullingOutput;

struct VisibleLight
{
    // Holds a reference on the light's shared record while the results live.
    SharedLightData* light = nullptr;
    LightBakingOutput bakingOutput;
    int32_t shadowSlot = -1;
    bool shadowsPossible = false;
    bool onScreen = false;
    int32_t lightMode = 0;
    uint32_t cullingMask = 0;
    bool touchesNearPlane = false;
    bool touchesFarPlane = false;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    float screenRects[2][4] = {};
    bool twoEyes = false;
    bool hasCookie = false;
    TextureID cookie = 0;
    int32_t renderMode = 0;
    int32_t lightType = 0;
    Vector3f sphereCentre = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    Vector3f position = Vector3f(0, 0, 0);
    float range = 0.0f;
    float luminance = 0.0f;
    bool fading = false;
    float fade = 1.0f;
};

// What the render loops read: the visible lights and their counts by kind.
struct VisibleLightSet
{
    VisibleLightSet() = default;
    VisibleLightSet(const VisibleLightSet&) = delete;
    VisibleLightSet& operator=(const VisibleLightSet&) = delete;
    ~VisibleLightSet() { Clear(); }
    // Drops every record's light reference.
    void Clear();

    dynamic_array<VisibleLight> lights{kMemTempJobAlloc};
    int32_t directionalCount = 0;
    // Spot, point, rectangle: on screen, then fading.
    int32_t visibleCounts[3] = {};
    int32_t fadingCounts[3] = {};
    bool hasMainLight = false;
    bool hasDirectionalShadows = false;
    bool hasShadowMaskLight = false;
};

// The visible lights that modules add to a camera's light culling for one light type (the light-culling
// callbacks); the records' shared data is borrowed and gets its reference when the results take it.
struct ExtraVisibleLights
{
    dynamic_array<VisibleLight> lights{kMemTempJobAlloc};
};

// The record of a visible light, from its shared data (on which it takes a reference); the culling-specific
// fields keep their defaults.
VisibleLight MakeVisibleLight(SharedLightData& light, bool realtimeAreaLights);
// Intensity times the colour's luminance.
float GetLightLuminance(const SharedLightData& light);
// The culling sphere of a spot, point or rectangle light (with its bounding-sphere override when set).
void GetLightCullingSphere(const SharedLightData& light, Vector3f& centre, float& radius);
// The index of the main directional light among `count` records, or -1.
int32_t FindMainDirectionalLight(const SharedLightData* const* lights, int32_t count);
// The eye's screen rectangle (x, y, width, height in 0..1) of a local light; false, with a zero rectangle, when
// nothing of its bounding geometry lies in the view.
bool ComputeLightScreenRect(const SharedLightData& light, const Vector3f& centre, float radius,
                            const Matrix4x4f& worldToClip, float rect[4]);

struct LightCullingState;

// The whole light culling of one camera: candidates from the light manager, the directional lights, the local
// lights' sphere tests in jobs of at least 16 lights, then their records. cullingMask and sceneMask are the
// camera's; `planes` its culling planes.
class LightCulling
{
public:
    LightCulling(const CameraCullingParameters& camera, const Plane* planes, int32_t planeCount, uint64_t sceneMask);
    ~LightCulling();
    LightCulling(const LightCulling&) = delete;
    LightCulling& operator=(const LightCulling&) = delete;

    // Main thread: brings the lights' data up to date, collects the candidates, adds the directional lights and
    // asks the light-culling callbacks for their spot and point lights.
    void CollectAndAddDirectional(VisibleLightSet& out);
    // The camera's culling output: while its occlusion view query stands, the lights on screen are also tested
    // against its occlusion buffer (shadowed ones more closely). The jobs then wait for the query's fence.
    void SetOcclusion(const CullingOutput& output);
    // Schedules the sphere tests after `dependency`; the fence completes when they are done.
    void ScheduleJobs(JobFence& fence, JobFence dependency = JobFence());
    // After the fence: the records of the local lights.
    void Finish(VisibleLightSet& out);

    int32_t GetLocalCandidateCount() const;

private:
    LightCullingState* m_State;
};
