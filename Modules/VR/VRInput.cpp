/*
 * Keeps the plug-in's node records in one fixed array that UpdateNodeStates refreshes in place;
 * the pose, eye matrix and separation queries read that array, so their answers are as old as the
 * last update. Controller records live only as long as UpdateControllers runs, which passes them
 * on and keeps just the names. Transforms are held by instance id with the local pose they had
 * before tracking; node poses are composed on top of it, and Resync or RemoveTrackingOverride
 * writes it back. VRInputTracking stores no poses and asks the current device on each call.
 */
#include "Modules/VR/VRInput.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRHaptics.h"
#include "Modules/VR/VRInputSubsystem.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

namespace
{
Transform* ResolveTransform(int32_t instanceID)
{
    return instanceID != 0 ? object_cast<Transform>(Object::IDToPointer(instanceID)) : nullptr;
}

void Restore(int32_t instanceID, const TrackingOverride& pose)
{
    if (Transform* transform = ResolveTransform(instanceID))
    {
        transform->SetLocalPosition(pose.position);
        transform->SetLocalRotation(pose.rotation);
    }
}

// Type and rotation need setting after the zero fill: node type 0 is the left eye, and an all-zero
// quaternion is no rotation.
VRNodeState EmptyNodeRecord()
{
    VRNodeState record;
    std::memset(&record, 0, sizeof(record));
    record.nodeType = kVRNodeNone;
    record.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return record;
}

// Zero would read as an axis at rest or a released button, so parts the plug-in leaves alone carry
// the absent marks.
VRControllerState EmptyControllerRecord()
{
    VRControllerState record;
    std::memset(&record, 0, sizeof(record));
    for (float& axis : record.axes)
        axis = kVRControllerAbsentAxis;
    std::memset(record.buttons, kVRControllerAbsentButton, sizeof(record.buttons));
    return record;
}

// The conjugate equals the inverse only for unit quaternions, so the plug-in's rotations have to
// be normalised.
Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q);
}
} // namespace

VRInput::VRInput(const VRDeviceDefinition* definition, VRDeviceBlock* block)
    : m_Block(block), m_NodeStates(kMemDynamicArray), m_ControllerNames(kMemVR)
{
    (void)definition;
    Resync();
    m_Haptics = ZORVA_NEW(VRHaptics, kMemVR)(block);
    XRInputTrackingFacade::Get().SetBackupProvider(&m_Tracking);
    GetVRInputSubsystem().Initialize(block, m_Haptics);
}

VRInput::~VRInput()
{
    // The subsystem was given m_Haptics, so it is shut down before that object is deleted.
    GetVRInputSubsystem().Shutdown();
    XRInputTrackingFacade::Get().ClearBackupProvider(&m_Tracking);
    ZORVA_DELETE(m_Haptics, kMemVR);
    m_Overrides.clear();
    m_NodeStates.clear_dealloc();
    m_ControllerNames.clear_dealloc();
}

void VRInput::UpdateNodeStates()
{
    if (m_Block == nullptr || m_Block->getNodeStates == nullptr)
        return;
    // A slot the plug-in does not write must not repeat last frame's node; with this type, lookups
    // pass it over.
    for (VRNodeState& record : m_NodeStates)
        record.nodeType = kVRNodeNone;
    m_Block->getNodeStates(m_NodeStates.data(), uint32_t(m_NodeStates.size()));
    GetVRInputSubsystem().UpdateTrackedNodes(m_NodeStates.data(), uint32_t(m_NodeStates.size()));
    ++m_Tracking.m_UpdateCount;
    m_FirstNode = m_NodeStates.size() > 0 ? &m_NodeStates[0] : nullptr;
    m_SecondNode = m_NodeStates.size() > 1 ? &m_NodeStates[1] : nullptr;
}

void VRInput::UpdateControllers()
{
    if (m_Block == nullptr || m_Block->getControllerStates == nullptr)
        return;
    VRControllerState records[kControllerRecordCount];
    for (VRControllerState& record : records)
        record = EmptyControllerRecord();
    m_Block->getControllerStates(records, kControllerRecordCount);
    GetVRInputSubsystem().UpdateControllers(records, kControllerRecordCount);

    // The names of the records the plug-in filled, in record order; a change is reported once.
    dynamic_array<core::string> names(kMemVR);
    for (const VRControllerState& record : records)
        if (const size_t length = VRRecordNameLength(record.name))
            names.push_back(core::string(record.name, length));
    // Order counts: the same two controllers in swapped slots are a change. With no names before
    // and none now, nothing is sent.
    bool same = names.size() == m_ControllerNames.size();
    for (size_t i = 0; same && i < names.size(); ++i)
        same = names[i] == m_ControllerNames[i];
    if (same)
        return;
    m_ControllerNames = names;
    JSONWrite data;
    data.Transfer(names, "vr_active_controllers");
    SendAnalyticsEvent(core::string("deviceStatus"), data);
}

void VRInput::UpdateHaptics()
{
    if (m_Haptics != nullptr)
        m_Haptics->Update();
}

void VRInput::Resync()
{
    for (const auto& entry : m_Overrides)
        Restore(entry.first, entry.second);
    m_Overrides.clear();
    // Cleared first because a resize to the same count would leave the old records as they are;
    // this way all 20 are rebuilt empty.
    m_NodeStates.clear();
    m_NodeStates.resize_initialized(kNodeRecordCount, EmptyNodeRecord());
    m_FirstNode = &m_NodeStates[0];
    m_SecondNode = &m_NodeStates[1];
    if (m_Block != nullptr && m_Block->trackerQuery != nullptr)
        m_Block->trackerQuery();
}

// A second call for the same id keeps the first pose: tracking may have moved the transform since,
// and the untracked pose would be lost.
void VRInput::AddTrackingOverride(int32_t instanceID)
{
    Transform* transform = ResolveTransform(instanceID);
    if (transform == nullptr || m_Overrides.count(instanceID) != 0)
        return;
    TrackingOverride pose;
    pose.position = transform->GetLocalPosition();
    pose.rotation = transform->GetLocalRotation();
    m_Overrides[instanceID] = pose;
    if (m_Block != nullptr && m_Block->cameraRegistered != nullptr)
        m_Block->cameraRegistered(instanceID, &pose.position, &pose.rotation);
}

void VRInput::RemoveTrackingOverride(int32_t instanceID)
{
    if (ResolveTransform(instanceID) == nullptr)
        return;
    auto found = m_Overrides.find(instanceID);
    if (found == m_Overrides.end())
        return;
    Restore(instanceID, found->second);
    m_Overrides.erase(found);
}

// An id without an entry gets the origin and the identity rotation, which leave a node pose
// unchanged when composed with it.
TrackingOverride VRInput::GetOverride(int32_t instanceID) const
{
    auto found = m_Overrides.find(instanceID);
    return found != m_Overrides.end() ? found->second : TrackingOverride();
}

const VRNodeState* VRInput::FindFirstNode(int32_t nodeType) const
{
    for (const VRNodeState& record : m_NodeStates)
        if (record.nodeType == nodeType)
            return &record;
    return nullptr;
}

// Differs from FindFirstNode only when a type occurs more than once: the eye matrix takes the last
// record, the local pose getters the first.
const VRNodeState* VRInput::FindLastNode(int32_t nodeType) const
{
    const VRNodeState* last = nullptr;
    for (const VRNodeState& record : m_NodeStates)
        if (record.nodeType == nodeType)
            last = &record;
    return last;
}

Vector3f VRInput::GetNodeLocalPosition(int32_t nodeType, int32_t instanceID) const
{
    // This also keeps out kVRNodeNone, 9, which would otherwise match an unfilled slot.
    if (nodeType >= kVRNodeFirstNonSingleton)
    {
        WarningString("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use "
                      "InputTracking.GetNodeStates to retrieve variable quantity XRNode types.");
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    const VRNodeState* record = FindFirstNode(nodeType);
    if (record == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (ResolveTransform(instanceID) == nullptr)
        return record->position;
    const TrackingOverride pose = GetOverride(instanceID);
    // The node is treated as a child of the stored pose: with (0, 1, 0) and half a turn about y
    // stored, a node at (0, 0, 1) comes out at (0, 1, -1).
    return pose.position + RotateVectorByQuat(pose.rotation, record->position);
}

Quaternionf VRInput::GetNodeLocalRotation(int32_t nodeType, int32_t instanceID) const
{
    if (nodeType >= kVRNodeFirstNonSingleton)
    {
        WarningString("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node.  Please use "
                      "InputTracking.GetNodeStates to retrieve variable quantity XRNode types.");
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const VRNodeState* record = FindFirstNode(nodeType);
    if (record == nullptr)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    if (ResolveTransform(instanceID) == nullptr)
        return record->rotation;
    return GetOverride(instanceID).rotation * record->rotation;
}

void VRInput::GetNodeStates(dynamic_array<VRNodeState>& out) const
{
    for (const VRNodeState& record : m_NodeStates)
        if (record.nodeType != kVRNodeNone)
            out.push_back(record);
}

Matrix4x4f VRInput::GetEyeViewMatrix(int32_t eye, int32_t instanceID) const
{
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    const VRNodeState* eyeRecord = FindLastNode(eye);
    const VRNodeState* centre = FindLastNode(kVRNodeCenterEye);
    // The eye index serves as the node type, 0 left and 1 right. Without both records the eye sits
    // exactly at the transform.
    if (eyeRecord != nullptr && centre != nullptr)
    {
        const Quaternionf toCentre = Inverse(centre->rotation);
        rotation = toCentre * eyeRecord->rotation;
        // With an unrotated centre at (0, 1.7, 0) and the eye at (-0.03, 1.7, 0) this is (-0.03,
        // 0, 0); head movement drops out and has to come from the transform.
        position = RotateVectorByQuat(toCentre, eyeRecord->position - centre->position);
    }
    // The eye as a child of the transform, taken to world space one level at a time.
    for (Transform* level = ResolveTransform(instanceID); level != nullptr; level = level->GetParent())
    {
        // Scale, then rotation, then translation, as a parent applies to its child. Scale moves
        // the eye but never enters the rotation.
        position = level->GetLocalPosition() + RotateVectorByQuat(level->GetLocalRotation(), Scale(level->GetLocalScale(), position));
        rotation = level->GetLocalRotation() * rotation;
    }
    Matrix4x4f view;
    view.SetTRInverse(position, rotation);
    // Negating the third row makes the view look down -z: a point 5 units ahead of the eye gets z
    // = -5.
    for (int column = 0; column < 4; ++column)
        view.Get(2, column) = -view.Get(2, column);
    return view;
}

// Each position is turned into its own eye's frame, so the distance stays on x when the head
// turns: -0.03 and 0.03 give 0.06. The first two records are taken as the eyes, whatever their
// type, and the absolute value makes their order irrelevant.
float VRInput::GetEyeSeparation() const
{
    const auto eyeX = [](const VRNodeState* record) {
        return record != nullptr ? RotateVectorByQuat(Inverse(record->rotation), record->position).x : 0.0f;
    };
    return std::fabs(eyeX(m_SecondNode) - eyeX(m_FirstNode));
}

// True says only that the event was sent, not what the plug-in made of it.
bool VRInputTracking::Recenter()
{
    VRDevice* device = GetLegacyVRDevice();
    if (device == nullptr || !device->IsActive() || device->GetBlock().event == nullptr)
        return false;
    device->GetBlock().event(kVRDeviceEventRecenter, 0);
    return true;
}

Vector3f VRInputTracking::GetLocalPosition(int32_t node)
{
    VRDevice* device = GetLegacyVRDevice();
    return device != nullptr ? device->GetNodePosition(node) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf VRInputTracking::GetLocalRotation(int32_t node)
{
    VRDevice* device = GetLegacyVRDevice();
    return device != nullptr ? device->GetNodeRotation(node) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

// Without a device or tracker, out is left as it was.
void VRInputTracking::GetNodeStates(dynamic_array<VRNodeState>& out)
{
    VRDevice* device = GetLegacyVRDevice();
    if (device != nullptr && device->GetInputTracker() != nullptr)
        device->GetInputTracker()->GetNodeStates(out);
}

bool VRInputTracking::IsPositionalTrackingDisabled()
{
    VRDevice* device = GetLegacyVRDevice();
    return device != nullptr && device->IsPositionalTrackingDisabled();
}

void VRInputTracking::SetPositionalTrackingDisabled(bool disabled)
{
    if (VRDevice* device = GetLegacyVRDevice())
        device->SetPositionalTrackingDisabled(disabled);
}
