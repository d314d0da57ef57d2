/*
 * Exposes occlusion culling over umbra tomes as one set of overrides. A tome from LoadTome feeds
 * CreateVisibility and CreateGateStates; QueryView can be split into jobCount parts, each with its
 * own visibility, and CombineVisibility then unites them into the one passed first.
 * GetOcclusionBuffer on that result supplies the box and sphere tests, while lights and shadow
 * casters are tested through the visibility itself or a shadow culler filled from it.
 */
#pragma once
// The "Umbra" module: IUmbra on our occlusion kit. Stateless; one instance lives between the module's
// initialisation and clean-up in the GetIUmbra slot.

#include "Runtime/Interfaces/IUmbra.h"

class UmbraModule : public IUmbra
{
public:
    // Null data, a zero size, truncated bytes or a reference to a cell or gate the tome lacks
    // gives null; so does a deprecated version, which also logs a warning.
    const umbra::Tome* LoadTome(const void* data, size_t size) override;
    void UnloadTome(const umbra::Tome* tome) override;
    size_t GetTomeSize(const umbra::Tome* tome) override;
    int32_t GetStaticObjectCount(const umbra::Tome* tome) override;
    int32_t GetObjectUserIndex(const umbra::Tome* tome, int32_t object) override;
    void* CreateShadowCuller() override;
    void DestroyShadowCuller(void* culler) override;
    void* GetOcclusionBuffer(const UmbraVisibility* visibility) override;
    UmbraVisibility* CreateVisibility(const umbra::Tome* tome, int32_t* objectStorage, MemLabelId label) override;
    void DestroyVisibility(UmbraVisibility* visibility, bool freeObjectList, MemLabelId label) override;
    // An index equal to the gate count is refused with a log message and changes no state.
    void SetGateState(const umbra::Tome* tome, uint32_t* gateStates, int32_t gate, bool open) override;
    uint32_t* CreateGateStates(const umbra::Tome* tome) override;
    // Compacts `lights` in place and lowers `count`; surviving flagged lights come first.
    void CullLights(const UmbraLightCullingJob& job, int32_t* lights, int32_t& count) override;
    int32_t CullShadowCasters(const UmbraShadowCasterJob& job, int32_t first, int32_t end) override;
    void CombineVisibility(UmbraVisibility* visibility, const umbra::Tome* tome, UmbraVisibility* const* others,
                           int32_t count) override;
    bool QueryView(const UmbraViewJobData& data, int32_t jobIndex, int32_t jobCount) override;
    void QueryShadowCuller(void* culler, const UmbraVisibility* cameraVisibility, const UmbraShadowQuery& query,
                           const Plane* splitPlanes, int32_t splitPlaneCount) override;
    void CullBounds(const AABB* bounds, const void* occlusionBuffer, IndexList& list) override;
    void CullSpheresToFlags(const Sphere* spheres, const void* occlusionBuffer, int32_t first, int32_t end,
                            uint8_t* flags, uint8_t bit, bool clearWhenHidden) override;
};

// The module's entries: its classes ("OcclusionCullingSettings", "OcclusionCullingData") and its record.
void RegisterUmbraClasses();
void RegisterUmbraModule();
