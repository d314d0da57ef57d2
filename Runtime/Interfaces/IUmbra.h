#pragma once
// The occlusion module's service: the only way to the occlusion kit. It loads baked tomes, makes the
// per-camera visibilities, runs the view queries in culling jobs, keeps the open state of the tome's gates
// (occlusion portals) and tests boxes and spheres of renderers, shadow casters, lights and culling groups
// against a query's occlusion buffer. Reached through GetIUmbra, which answers null without the module:
// every caller then culls as if no occlusion data existed.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct AABB;
struct IndexList;
struct Sphere;
namespace umbra
{
struct Tome;
}

// The result of one query: the seen objects (by tome object index), the seen cells and the occlusion buffer,
// each allocated under the label the visibility was made with.
struct UmbraVisibility
{
    IndexList* objects = nullptr;
    IndexList* clusters = nullptr;
    void* occlusionBuffer = nullptr;
};

// One camera's view query, split over jobs: job i writes visibilities[i].
struct UmbraViewJobData
{
    const umbra::Tome* tome = nullptr;
    const uint32_t* gateStates = nullptr;
    UmbraVisibility** visibilities = nullptr;
    Vector3f position = Vector3f(0, 0, 0);
    Plane planes[6] = {};
    int32_t planeCount = 0;
    int32_t requestValue = 0;
};

// The lights of one camera: positions and ranges by light; flags mark the lights the caller keeps first.
struct UmbraLightCullingJob
{
    const UmbraVisibility* visibility = nullptr;
    const Vector3f* positions = nullptr;
    const float* ranges = nullptr;
    const uint8_t* flagged = nullptr;
};

// What one light's shadow is cast from: the direction light travels (directional) or its position, and how far
// back from a receiver a caster can be.
struct UmbraShadowQuery
{
    Vector3f direction = Vector3f(0, 0, -1);
    Vector3f position = Vector3f(0, 0, 0);
    float range = 0.0f;
    bool directional = true;
};

// The casters of one light: light slot 0 runs the kit's caster query over the range, the others test each box
// against the shadow culler of their slot. Visible caster indices go to `visible`, which holds the range.
struct UmbraShadowCasterJob
{
    int32_t lightSlot = 0;
    const void* const* shadowCullers = nullptr;
    const AABB* bounds = nullptr;
    int32_t* visible = nullptr;
};

class IUmbra
{
public:
    virtual ~IUmbra() = default;

    // Null for null data or size, for data that is not a sound tome, and (with a warning) for deprecated data.
    virtual const umbra::Tome* LoadTome(const void* data, size_t size) = 0;
    virtual void UnloadTome(const umbra::Tome* tome) = 0;
    virtual size_t GetTomeSize(const umbra::Tome* tome) = 0;
    virtual int32_t GetStaticObjectCount(const umbra::Tome* tome) = 0;
    virtual int32_t GetObjectUserIndex(const umbra::Tome* tome, int32_t object) = 0;
    virtual void* CreateShadowCuller() = 0;
    virtual void DestroyShadowCuller(void* culler) = 0;
    virtual void* GetOcclusionBuffer(const UmbraVisibility* visibility) = 0;
    // The object list lives on `objectStorage` (room for the tome's objects) when given, else in temporary job
    // memory.
    virtual UmbraVisibility* CreateVisibility(const umbra::Tome* tome, int32_t* objectStorage, MemLabelId label) = 0;
    virtual void DestroyVisibility(UmbraVisibility* visibility, bool freeObjectList, MemLabelId label) = 0;
    virtual void SetGateState(const umbra::Tome* tome, uint32_t* gateStates, int32_t gate, bool open) = 0;
    // Null without current occlusion data, gates or portals; gives every listed portal its gate index.
    // The buffer is the caller's to free (culling label).
    virtual uint32_t* CreateGateStates(const umbra::Tome* tome) = 0;
    // Keeps the listed lights that pass, flagged ones first; updates the count.
    virtual void CullLights(const UmbraLightCullingJob& job, int32_t* lights, int32_t& count) = 0;
    virtual int32_t CullShadowCasters(const UmbraShadowCasterJob& job, int32_t first, int32_t end) = 0;
    virtual void CombineVisibility(UmbraVisibility* visibility, const umbra::Tome* tome, UmbraVisibility* const* others,
                                   int32_t count) = 0;
    // True when the kit answers code 5: the camera is then culled without occlusion.
    virtual bool QueryView(const UmbraViewJobData& data, int32_t jobIndex, int32_t jobCount) = 0;
    virtual void QueryShadowCuller(void* culler, const UmbraVisibility* cameraVisibility, const UmbraShadowQuery& query,
                                   const Plane* splitPlanes, int32_t splitPlaneCount) = 0;
    virtual void CullBounds(const AABB* bounds, const void* occlusionBuffer, IndexList& list) = 0;
    virtual void CullSpheresToFlags(const Sphere* spheres, const void* occlusionBuffer, int32_t first, int32_t end,
                                    uint8_t* flags, uint8_t bit, bool clearWhenHidden) = 0;
};
