#pragma once
// A script's set of bounding spheres that cameras cull for it: per sphere a state byte (bit 7 visible from
// the target camera, bits 0..6 the distance band around a reference point) and the byte last reported, so
// that only changes reach the script's "SendEvents". The sphere array belongs to the script side; the group
// keeps its own state arrays and culls no further than they reach.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;

// One state change handed to the script side (the layout its event records read).
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t reserved[2];
};
static_assert(sizeof(CullingGroupEvent) == 8);

constexpr uint8_t kCullingGroupVisibleBit = 0x80;
constexpr uint8_t kCullingGroupBandMask = 0x7f;

class CullingGroup
{
public:
    // Listed in the manager at once; the handle on the script object is weak, so that the object can be
    // collected (and its finaliser report an undisposed group).
    explicit CullingGroup(ScriptingObjectPtr scriptObject);
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // The spheres stay owned by the caller. The state arrays take the given length, cleared.
    void SetBoundingSpheres(const Sphere* spheres, int32_t length);
    // The count alone; it may exceed the state arrays, which then bound culling and events.
    void SetBoundingSphereCount(int32_t count);
    void SetTargetCamera(InstanceID camera) { m_TargetCamera = camera; }
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetReferenceTransform(Transform* transform);
    // Thresholds are distances, increasing; they are kept squared, as the band test compares squares.
    void SetDistances(const float* distances, int32_t count);
    void SetKeepBeyondLastBand(bool keep) { m_KeepBeyondLastBand = keep; }

    InstanceID GetTargetCamera() const { return m_TargetCamera; }
    const Sphere* GetSpheres() const { return m_Spheres; }
    int32_t GetSphereCount() const { return m_SphereCount; }
    // Spheres that culling and events cover: never past the state arrays.
    int32_t GetCulledCount() const;
    const dynamic_array<Vector4f>& GetThresholds() const { return m_Thresholds; }
    bool GetKeepBeyondLastBand() const { return m_KeepBeyondLastBand; }
    // The reference transform's position when it resolves, else the fixed point.
    Vector3f GetReferencePosition() const;
    uint8_t* GetStates() { return m_States.data(); }
    uint8_t GetState(int32_t index) const { return m_States[size_t(index)]; }
    uint8_t GetPreviousState(int32_t index) const { return m_PreviousStates[size_t(index)]; }
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }

    int32_t GetIndex() const { return m_Index; }
    void SetIndex(int32_t index) { m_Index = index; }

    // Reports the spheres now visible whose state changed, then every other change; each call reaches
    // "SendEvents" also when it has nothing to report.
    void SendVisibleChanges();
    void SendAllChanges();

private:
    void SendChanges(bool visibleOnly);

    ScriptingGCHandle m_ScriptObject;
    int32_t m_Index = -1;
    InstanceID m_TargetCamera = 0;
    const Sphere* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint = Vector3f(0, 0, 0);
    PPtr<Transform> m_ReferenceTransform;
    // Each threshold in all four lanes.
    dynamic_array<Vector4f> m_Thresholds;
    bool m_KeepBeyondLastBand = false;
};
