#pragma once
// The VR device's input tracker: every frame it has the plug-in fill the tracked-node and controller records,
// answers node poses, eye view matrices and the eye separation from them, and remembers the untracked local pose
// of every transform head tracking moves so that the pose can be put back. Main thread only.

#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRDeviceDefinition.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/XR/XRInputTrackingFacade.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class VRInput;
class VRHaptics;

// The XR input layer's source of tracking while no XR input plug-in answers; it asks the current VR device.
class VRInputTracking : public IXRInputBackupTrackingProvider
{
public:
    bool Recenter();
    Vector3f GetLocalPosition(int32_t node) override;
    Quaternionf GetLocalRotation(int32_t node) override;
    uint32_t GetUpdateCount() const { return m_UpdateCount; }
    void GetNodeStates(dynamic_array<VRNodeState>& out);
    bool IsPositionalTrackingDisabled();
    void SetPositionalTrackingDisabled(bool disabled);

private:
    friend class VRInput;
    uint32_t m_UpdateCount = 0;
};

struct TrackingOverride
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

class VRInput
{
public:
    static constexpr uint32_t kNodeRecordCount = 20;
    static constexpr uint32_t kControllerRecordCount = 12;

    VRInput(const VRDeviceDefinition* definition, VRDeviceBlock* block);
    ~VRInput();
    VRInput(const VRInput&) = delete;
    VRInput& operator=(const VRInput&) = delete;

    void UpdateNodeStates();
    void UpdateControllers();
    void Resync();

    void AddTrackingOverride(int32_t instanceID);
    void RemoveTrackingOverride(int32_t instanceID);
    TrackingOverride GetOverride(int32_t instanceID) const;
    bool HasOverride(int32_t instanceID) const { return m_Overrides.count(instanceID) != 0; }
    size_t GetOverrideCount() const { return m_Overrides.size(); }

    Vector3f GetNodeLocalPosition(int32_t nodeType, int32_t instanceID) const;
    Quaternionf GetNodeLocalRotation(int32_t nodeType, int32_t instanceID) const;
    // Appends every filled record, in record order.
    void GetNodeStates(dynamic_array<VRNodeState>& out) const;
    Matrix4x4f GetEyeViewMatrix(int32_t eye, int32_t instanceID) const;
    float GetEyeSeparation() const;

    void UpdateHaptics();
    VRHaptics* GetHaptics() const { return m_Haptics; }
    VRInputTracking& GetTracking() { return m_Tracking; }
    const dynamic_array<core::string>& GetActiveControllerNames() const { return m_ControllerNames; }

private:
    const VRNodeState* FindFirstNode(int32_t nodeType) const;
    const VRNodeState* FindLastNode(int32_t nodeType) const;

    VRDeviceBlock* m_Block;
    std::map<int32_t, TrackingOverride> m_Overrides;
    dynamic_array<VRNodeState> m_NodeStates;
    const VRNodeState* m_FirstNode = nullptr;
    const VRNodeState* m_SecondNode = nullptr;
    dynamic_array<core::string> m_ControllerNames;
    VRHaptics* m_Haptics = nullptr;
    VRInputTracking m_Tracking;
};
