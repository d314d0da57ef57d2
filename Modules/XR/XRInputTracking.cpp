/*
 * Turns connected XR devices into tracked nodes and tells scripts when nodes come, go, gain or
 * lose tracking. A connect matches the device against a fixed table of roles and usage names and
 * stores feature indices in each node. Updates compare each node's current tracking with the flag
 * it holds, queue the differences behind the connect and disconnect events, and send the whole
 * queue in order. Pose queries bypass the queue and read the device through the node's definition
 * pointer, whether or not events are enabled.
 */
#include "Modules/XR/XRInputTracking.h"

#include "Modules/XR/XRInputSubsystemRegistry.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <xmmintrin.h>

bool XRInputTracking::s_TrackingEventsEnabled = false;
bool XRInputTracking::s_ScriptMethodStale = false;

namespace
{
RuntimeStatic<XRInputTracking> s_InputTracking(kMemVR, 16, "VR", "XRInputTracking");

struct NodeRow
{
    int32_t role;
    const char* prefix;
    int32_t node;
};

// A device gets a node for each row that has its role and whose rotation usage it offers, in row
// order. CenterEye must stay before Camera: a headset with both gets two centre eye nodes, and
// pose queries look only at the first.
const NodeRow kNodeRows[] = {
    {kXRInputDeviceRoleHeadMounted, "LeftEye", kXRNodeLeftEye},
    {kXRInputDeviceRoleHeadMounted, "RightEye", kXRNodeRightEye},
    {kXRInputDeviceRoleHeadMounted, "CenterEye", kXRNodeCenterEye},
    {kXRInputDeviceRoleHeadMounted, "Camera", kXRNodeCenterEye},
    {kXRInputDeviceRoleHeadMounted, "Device", kXRNodeHead},
    {kXRInputDeviceRoleLeftController, "Device", kXRNodeLeftHand},
    {kXRInputDeviceRoleRightController, "Device", kXRNodeRightHand},
    {kXRInputDeviceRoleGamepad, "Device", kXRNodeGamepad},
    {kXRInputDeviceRoleTrackingBase, "Device", kXRNodeTrackingBase},
    {kXRInputDeviceRoleTracker, "Device", kXRNodeTracker},
};
constexpr size_t kNodeRowCount = sizeof(kNodeRows) / sizeof(kNodeRows[0]);
// In XRTrackedFeature order.
const char* const kPoseSuffixes[] = {"Position",        "Rotation",     "Velocity",
                                     "AngularVelocity", "Acceleration", "AngularAcceleration"};
constexpr int kPoseUsageCount = 6;
const char* const kNodeDisplayNames[] = {"Left Eye", "Right Eye", "Center Eye", "Head"};

// Built once: the rows' usages and the two tracking usages.
struct NodeUsages
{
    NodeUsages()
    {
        for (size_t row = 0; row < kNodeRowCount; ++row)
            for (int i = 0; i < kPoseUsageCount; ++i)
            {
                // Each name is the row's prefix plus a suffix, so "LeftEye" and "Position" give
                // "LeftEyePosition"; ten rows of six make 60 usages.
                core::string name(kNodeRows[row].prefix, kMemTempAlloc);
                name.append(kPoseSuffixes[i]);
                pose[row][i] = XRInputUsage(name.c_str());
            }
    }
    XRInputUsage pose[kNodeRowCount][kPoseUsageCount];
    XRInputUsage trackingState{"TrackingState"};
    XRInputUsage isTracked{"IsTracked"};
};

const NodeUsages& GetNodeUsages()
{
    static const NodeUsages usages;
    return usages;
}

// Six bits: every value valid.
constexpr uint32_t kAllTrackingStateBits = 63;
constexpr uint32_t kPositionValid = 1;
constexpr uint32_t kRotationValid = 2;

// A device without the usage counts as tracked; one that has it but cannot be read counts as
// untracked.
bool IsNodeTracked(const XRTrackedNode& node)
{
    if (node.features[kXRTrackedIsTracked] < 0)
        return true;
    bool tracked = false;
    return ReadBinary(*node.definition, uint32_t(node.features[kXRTrackedIsTracked]), tracked) && tracked;
}

// A missing usage means every value is valid (63), but a failed read means none is (0), so pose
// queries on the node then fail.
uint32_t NodeTrackingState(const XRTrackedNode& node)
{
    if (node.features[kXRTrackedTrackingState] < 0)
        return kAllTrackingStateBits;
    uint32_t state = 0;
    return ReadDiscrete(*node.definition, uint32_t(node.features[kXRTrackedTrackingState]), state) ? state : 0;
}

// The first node of the type decides alone: if it is unusable the answer is null, even when a
// later node of that type would qualify. With state 2, a rotation query passes (2 & 2) and a
// position query does not (2 & 1).
const XRTrackedNode* FirstUsableNode(const dynamic_array<XRTrackedNode>& nodes, int32_t type, uint32_t validBit)
{
    for (const XRTrackedNode& node : nodes)
        if (node.nodeType == type)
            return IsNodeTracked(node) && (NodeTrackingState(node) & validBit) != 0 ? &node : nullptr;
    return nullptr;
}

void EnableTrackingEvents()
{
    XRInputTracking::s_TrackingEventsEnabled = true;
}

void MarkScriptMethodStale()
{
    XRInputTracking::s_ScriptMethodStale = true;
}
} // namespace

XRInputTracking& XRInputTracking::Get()
{
    return *s_InputTracking.Get();
}

XRInputTracking* XRInputTracking::GetIfExists()
{
    return s_InputTracking.GetIfExists();
}

XRInputTracking::XRInputTracking()
{
    GlobalCallbacks& engine = GetModuleCallbackRecord();
    engine.scriptAssembliesLoaded.Register(&MarkScriptMethodStale);
    engine.beforeFirstSceneLoad.Register(&EnableTrackingEvents);
    engine.levelLoaded.Register(&EnableTrackingEvents);
    JoinRegistry();
}

XRInputTracking::~XRInputTracking()
{
    GlobalCallbacks& engine = GetModuleCallbackRecord();
    engine.scriptAssembliesLoaded.Unregister(&MarkScriptMethodStale);
    engine.beforeFirstSceneLoad.Unregister(&EnableTrackingEvents);
    engine.levelLoaded.Unregister(&EnableTrackingEvents);
}

void XRInputTracking::QueueEvent(int32_t type, const XRTrackedNode& node, bool tracked)
{
    pendingEvents.push_back(XRTrackingEvent{type, node.nodeType, node.deviceId, tracked});
}

void XRInputTracking::OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition)
{
    const NodeUsages& usages = GetNodeUsages();
    for (size_t row = 0; row < kNodeRowCount; ++row)
    {
        if (kNodeRows[row].role != definition.deviceRole)
            continue;
        // Without a rotation there is no node: a position alone does not make one.
        if (FindFeatureByUsage(definition, usages.pose[row][kXRTrackedRotation]) < 0)
            continue;
        XRTrackedNode& node = nodes.emplace_back();
        const int32_t type = kNodeRows[row].node;
        if (type <= kXRNodeHead)
            node.name.assign(Format("%s - %s", definition.deviceName.c_str(), kNodeDisplayNames[type]).c_str());
        else
            node.name.assign(definition.deviceName.c_str());
        node.nodeType = type;
        node.deviceId = definition.deviceId;
        // Kept as a pointer and read at updates and queries, so the definition must live until
        // OnDeviceDisconnected drops the node.
        node.definition = &definition;
        for (int i = 0; i < kPoseUsageCount; ++i)
            node.features[i] = FindFeatureByUsage(definition, usages.pose[row][i]);
        node.features[kXRTrackedTrackingState] = FindFeatureByUsage(definition, usages.trackingState);
        node.features[kXRTrackedIsTracked] = FindFeatureByUsage(definition, usages.isTracked);
        // Starting untracked makes the first enabled update queue an acquired event for a device
        // that is already tracking.
        node.tracked = false;
        QueueEvent(kXRTrackingEventNodeAdded, node, false);
    }
}

void XRInputTracking::OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition)
{
    for (size_t i = 0; i < nodes.size();)
    {
        const XRTrackedNode& node = nodes[i];
        if (node.deviceId != definition.deviceId)
        {
            ++i;
            continue;
        }
        if (node.tracked)
            QueueEvent(kXRTrackingEventTrackingLost, node, true);
        QueueEvent(kXRTrackingEventNodeRemoved, node, node.tracked);
        nodes.erase(nodes.begin() + i);
    }
}

void XRInputTracking::OnUpdate(int32_t)
{
    // Until events are enabled nothing is compared or sent: connect and disconnect events pile up
    // in pendingEvents and go, in order, with the first enabled update.
    if (!s_TrackingEventsEnabled)
        return;
    for (XRTrackedNode& node : nodes)
    {
        const bool tracked = IsNodeTracked(node);
        if (tracked == node.tracked)
            continue;
        QueueEvent(tracked ? kXRTrackingEventTrackingAcquired : kXRTrackingEventTrackingLost, node, tracked);
        node.tracked = tracked;
    }
    SendPendingEvents();
}

void XRInputTracking::SendPendingEvents()
{
    // Events queued while these are sent wait for the next update.
    dynamic_array<XRTrackingEvent> events(kMemVR);
    events.swap(pendingEvents);
    // Without the script side there is nobody to tell: the events go.
    if (events.empty() || !IsXRScriptingAvailable())
        return;
    // The class and method are kept between sends and looked up again once script assemblies have
    // loaded anew. While the class stays null, each send looks again.
    if (s_ScriptMethodStale || inputTrackingClass == nullptr)
    {
        const XRScriptingClasses& table = XRScriptingClasses::Get();
        inputTrackingClass = table.inputTracking;
        invokeTrackingEvent = table.inputTracking_InvokeTrackingEvent;
        s_ScriptMethodStale = false;
    }
    // The events were already swapped out, so without the method they are dropped, not kept for
    // later.
    if (invokeTrackingEvent == nullptr)
        return;
    for (const XRTrackingEvent& event : events)
    {
        ScriptingInvocation invocation(invokeTrackingEvent);
        invocation.AddEnum(event.eventType);
        invocation.AddEnum(event.nodeType);
        invocation.AddUInt64(event.deviceId);
        invocation.AddBoolean(event.tracked);
        // A script exception is logged; the other events still go.
        RunManagedCallback(invocation, nullptr);
    }
}

bool XRInputTracking::TryGetNodePosition(int32_t type, Vector3f& position) const
{
    const XRTrackedNode* node = FirstUsableNode(nodes, type, kPositionValid);
    float value[3];
    if (node == nullptr || !ReadAxis3D(*node->definition, uint32_t(node->features[kXRTrackedPosition]), value))
        return false;
    position = Vector3f(value[0], value[1], value[2]);
    return true;
}

bool XRInputTracking::TryGetNodeRotation(int32_t type, Quaternionf& rotation) const
{
    const XRTrackedNode* node = FirstUsableNode(nodes, type, kRotationValid);
    float value[4];
    // The rotation index is never -1 here, because OnDeviceConnected makes no node without a
    // rotation; the cast to unsigned relies on that.
    if (node == nullptr || !ReadRotation(*node->definition, uint32_t(node->features[kXRTrackedRotation]), value))
        return false;
    rotation = NormalizeTrackedRotation(value);
    return true;
}

Quaternionf NormalizeTrackedRotation(const float (&value)[4])
{
    const float s = value[0] * value[0] + value[1] * value[1] + value[2] * value[2] + value[3] * value[3];
    // s is the squared length, so 1e-30 stands for a length of about 1e-15. The negated test also
    // sends NaN to the identity, which s <= 1e-30f would let through.
    if (!(s > 1e-30f))
        return Quaternionf::identity();
    // The estimate's 12 bits, refined twice by Newton's step, reach full float precision.
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
    // With s = 4 and a rough r of 0.49, one step gives 0.49 * (1.5 - 0.4802), about 0.4997,
    // against the exact 0.5.
    r = r * (1.5f - 0.5f * s * r * r);
    r = r * (1.5f - 0.5f * s * r * r);
    // s * r is the length, as s / sqrt(s) = sqrt(s). For (0, 0, 0, 2), s is 4, r about 0.5 and
    // length about 2, which gives (0, 0, 0, 1).
    const float length = s * r;
    return Quaternionf(value[0] / length, value[1] / length, value[2] / length, value[3] / length);
}
