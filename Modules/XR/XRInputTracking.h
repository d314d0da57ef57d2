#pragma once
// Tracked nodes of the XR input devices: each device whose role and usages match rows of the node table
// becomes one node per matched row (a head-mounted device its eyes, centre eye and head; controllers their
// hands), with the feature indices of its pose. Node events (added, removed, tracking acquired and lost)
// queue up and go to the script side's InputTracking.InvokeTrackingEvent at each update once tracking
// events are enabled; position and rotation queries read the first node of a type.
//
// Main thread only. One instance, built at start-up.

#include "Modules/XR/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum XRNode : int32_t
{
    kXRNodeLeftEye = 0,
    kXRNodeRightEye = 1,
    kXRNodeCenterEye = 2,
    kXRNodeHead = 3,
    kXRNodeLeftHand = 4,
    kXRNodeRightHand = 5,
    kXRNodeGamepad = 6,
    kXRNodeTrackingBase = 7,
    kXRNodeTracker = 8,
};
// Nodes below this occur at most once.
constexpr int32_t kXRNodeSingletonCount = 6;

enum XRTrackingEventType : int32_t
{
    kXRTrackingEventNodeAdded = 0,
    kXRTrackingEventNodeRemoved = 1,
    kXRTrackingEventTrackingAcquired = 2,
    kXRTrackingEventTrackingLost = 3,
};

struct XRTrackingEvent
{
    int32_t eventType;
    int32_t nodeType;
    XRInputDeviceId deviceId;
    bool tracked;
};

enum XRTrackedFeature : int32_t
{
    kXRTrackedPosition,
    kXRTrackedRotation,
    kXRTrackedVelocity,
    kXRTrackedAngularVelocity,
    kXRTrackedAcceleration,
    kXRTrackedAngularAcceleration,
    kXRTrackedTrackingState,
    kXRTrackedIsTracked,
    kXRTrackedFeatureCount,
};

struct XRTrackedNode
{
    // "<device> - <node>" for the eyes and the head, the device name for the others.
    core::string name{kMemString};
    int32_t nodeType = 0;
    XRInputDeviceId deviceId = 0;
    const ZorvaXRInputDeviceDefinition* definition = nullptr;
    // Feature indices by XRTrackedFeature; -1 when the device lacks the usage.
    int32_t features[kXRTrackedFeatureCount];
    bool tracked = false;
};

class XRInputTracking : public IXRInputSubsystemListener
{
public:
    static XRInputTracking& Get();
    static XRInputTracking* GetIfExists();

    XRInputTracking();
    ~XRInputTracking() override;

    void Reset() override {}
    void OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition) override;
    void OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition) override;
    // Tracking changes queued, then every queued event sent, while tracking events are enabled.
    void OnUpdate(int32_t updateType) override;

    // The first node of the type, when tracked and its tracking state says the value is valid.
    bool TryGetNodePosition(int32_t node, Vector3f& position) const;
    bool TryGetNodeRotation(int32_t node, Quaternionf& rotation) const;

    const dynamic_array<XRTrackedNode>& GetNodes() const { return nodes; }
    const dynamic_array<XRTrackingEvent>& GetPendingEvents() const { return pendingEvents; }

    // Set by engine notifications (scripts ready, a scene loaded; scripts reloaded) and never cleared, but the
    // stale flag by the next resolve.
    static bool s_TrackingEventsEnabled;
    static bool s_ScriptMethodStale;

private:
    void QueueEvent(int32_t type, const XRTrackedNode& node, bool tracked);
    void SendPendingEvents();

    ScriptingClassPtr inputTrackingClass = nullptr;
    ScriptingMethodPtr invokeTrackingEvent = nullptr;
    dynamic_array<XRTrackedNode> nodes{kMemVR};
    dynamic_array<XRTrackingEvent> pendingEvents{kMemVR};
};

// s / sqrt(s) for each component; (0, 0, 0, 1) for a rotation of (almost) no length.
Quaternionf NormalizeTrackedRotation(const float (&value)[4]);
