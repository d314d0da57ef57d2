#pragma once
// One fixed-size record per registered LOD group and, per camera, one level-mask byte and one fade float per
// record. Before culling each camera brings moved groups up to date and selects its levels in one linear pass;
// culling shows a renderer whose level mask shares a bit with its group's mask. Record 0 is an all-zero
// placeholder so that group index 0 means "no group". Records leave by swapping the last one in.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class LODGroup;

// Fade parameters of animated cross-fading, as bit patterns of negative floats: the first animated level, and
// a level that may also fade in from the previous one.
constexpr uint32_t kLODFadeAnimatedFirst = 0x80000001u;
constexpr uint32_t kLODFadeAnimated = 0x80000003u;

struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float worldSize;
    float cullDistance;
    uint32_t lodCount;
    float thresholds[8];
    float fadeParameters[8];
    LODGroup* group;
    uint8_t forceMask;
};

struct CameraLODParameters
{
    bool orthographic = false;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
};

struct CameraLODData
{
    int32_t cameraID = 0;
    double lastComputed = 0.0;
    dynamic_array<uint8_t> masks;
    dynamic_array<float> fades;
};

class LODGroupManager
{
public:
    static constexpr uint32_t kMaxRecords = 1u << 28;

    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    uint32_t GetManagerIndex() const { return m_ManagerIndex; }

    // The new group index, or 0 at the record limit (warned).
    uint32_t AddLODGroup(LODGroup& group, const Vector3f& worldPoint, bool registerInterest, float worldSize);
    void RemoveLODGroup(uint32_t index);
    void UpdateLODGroup(uint32_t index, LODGroup& group, const Vector3f& worldPoint, float worldSize);
    void UpdateChangedTransforms();

    // The camera's masks and fades, one per record; a second ask within 1 ms reuses the first answer.
    const CameraLODData& UpdateCameraLODs(int32_t cameraID, const CameraLODParameters& parameters, float deltaTime);
    void PurgeUnusedCameraData();
    void RemoveCameraData(int32_t cameraID);
    size_t GetCameraDataCount() const { return m_Cameras.size(); }

    void Reserve(size_t count) { m_Records.reserve(count); }
    void Clear();

    size_t GetRecordCount() const { return m_Records.size(); }
    const LODGroupRecord& GetRecord(uint32_t index) const { return m_Records[index]; }
    void SetForceMask(uint32_t index, uint8_t mask) { m_Records[index].forceMask = mask; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    float GetCrossFadeAnimationDuration() const { return m_CrossFadeDuration; }

    // Replaces the clock the 1 ms reuse and the purge read (tests).
    void SetTimeSource(double (*source)()) { m_TimeSource = source; }

    static TransformChangeSystemHandle GetPositionRotationSystem();
    static TransformChangeSystemHandle GetScaleSystem();
    static void RegisterTransformSystems();
    static void UnregisterTransformSystems();

private:
    double Now() const;

    uint32_t m_ManagerIndex;
    dynamic_array<LODGroupRecord> m_Records;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_CrossFadeDuration = 0.5f;
    dynamic_array<CameraLODData*> m_Cameras;
    double (*m_TimeSource)() = nullptr;
};

// Selects the levels of one record for one camera. c is the camera factor times the distance (the factor alone
// for orthographic cameras); step is the frame's share of the cross-fade duration.
void SelectLOD(const LODGroupRecord& record, int32_t maximumLevel, uint32_t firstBit, uint8_t& mask, float& fade,
               float c, float step);

// The fade of a renderer in the LOD levels rendererMask of a group whose active levels are groupMask and
// whose fade is groupFade: negative while a single level makes a geometry transition, 0 when the renderer
// is not part of a two-level transition, otherwise its share of the cross-fade.
float ComputeLODFade(uint8_t rendererMask, uint8_t groupMask, float groupFade);

// The main manager (scene LOD groups); null before start-up and after shutdown.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();
// Managers alive (the main one and terrain tree managers).
uint32_t GetLODGroupManagerCount();
