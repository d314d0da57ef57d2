/*
 * Turns the records of tracked nodes and controllers into XR input devices and passes haptic and
 * recenter commands back to the VR device. Initialize takes a slot in the XR input registry, and
 * its index goes into the ids of the devices defined here, so it has to run before any record is
 * applied. UpdateTrackedNodes and UpdateControllers then create a device for a record that matches
 * none, write its features and mark it updated. The node pass also arms a sweep, which the next
 * controller pass runs to drop the devices that neither of them marked.
 */
#include "Modules/VR/VRInputSubsystem.h"

#include "Modules/VR/VRHaptics.h"
#include "Modules/XR/XRInputSubsystemRegistry.h"
#include "Modules/XR/Subsystems/Input/XRInputUsage.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
VRInputSubsystem* s_Instance = nullptr;

void CreateAtStartup(void*)
{
    GetVRInputSubsystem();
}

void DestroyAtShutdown(void*)
{
    // The global is cleared before the delete, so nothing that runs in the destructor can reach
    // the dying instance through it.
    VRInputSubsystem* instance = s_Instance;
    s_Instance = nullptr;
    if (instance != nullptr)
        ZORVA_DELETE(instance, kMemVR);
}

// After the XR input registry (-1), which it registers with.
RuntimeInitCallbackRegistration s_Lifetime(&CreateAtStartup, &DestroyAtShutdown, 0);

// The order is a contract: entry n has its type in kPoseTypes[n], its value in values[n] of
// WritePose, its index in PoseFeatureIndices and its valid bit at 1 << n in trackingFlags. A
// change here has to be made in all of them.
const char* const kPoseParts[6] = {"Position",        "Rotation",     "Velocity",
                                   "AngularVelocity", "Acceleration", "AngularAcceleration"};
const int32_t kPoseTypes[6] = {kXRInputFeatureTypeAxis3D, kXRInputFeatureTypeRotation, kXRInputFeatureTypeAxis3D,
                               kXRInputFeatureTypeAxis3D, kXRInputFeatureTypeAxis3D,    kXRInputFeatureTypeAxis3D};

// "<prefix> - <part>" named features with "<prefix><part>" usages, for the six parts of a pose.
void AddPoseFeatures(IZorvaXRInputDeviceDefinition& definition, const char* namePrefix, const char* usagePrefix)
{
    char name[128];
    char usage[128];
    for (int part = 0; part < 6; ++part)
    {
        // An empty name prefix drops the separator too: a controller's first part is named
        // "Position", while its usage is still "DevicePosition".
        if (namePrefix[0] != '\0')
            std::snprintf(name, sizeof(name), "%s - %s", namePrefix, kPoseParts[part]);
        else
            std::snprintf(name, sizeof(name), "%s", kPoseParts[part]);
        std::snprintf(usage, sizeof(usage), "%s%s", usagePrefix, kPoseParts[part]);
        definition.AddFeatureWithUsage(name, kPoseTypes[part], usage);
    }
}

void AddTrackingFeatures(IZorvaXRInputDeviceDefinition& definition)
{
    definition.AddFeatureWithUsage("TrackingState", kXRInputFeatureTypeDiscrete, "TrackingState");
    definition.AddFeatureWithUsage("IsTracked", kXRInputFeatureTypeBinary, "IsTracked");
}

void BuildHMDDefinition(IZorvaXRInputDeviceDefinition& definition)
{
    definition.SetName("HMD");
    definition.SetRole(1);
    AddTrackingFeatures(definition);
    AddPoseFeatures(definition, "Device", "Device");
    AddPoseFeatures(definition, "LeftEye", "LeftEye");
    AddPoseFeatures(definition, "RightEye", "RightEye");
    AddPoseFeatures(definition, "CenterEye", "CenterEye");
}

void BuildNodeDefinition(IZorvaXRInputDeviceDefinition& definition)
{
    AddTrackingFeatures(definition);
    AddPoseFeatures(definition, "Device", "Device");
}

// Axes come first and buttons second because ApplyController walks the features from index 0 in
// that same order. With axes 0 and 2 and button 5 present, the list starts Axis0, Axis2, Button5,
// and a later record fills features 0, 1 and 2. The first record fixes the list, so the mapping
// holds while later records mark the same axes and buttons absent.
void BuildControllerDefinition(IZorvaXRInputDeviceDefinition& definition, const VRControllerState& record)
{
    char name[128];
    for (int axis = 0; axis < kVRControllerAxisCount; ++axis)
        if (record.axes[axis] < kVRControllerAbsentAxis)
        {
            std::snprintf(name, sizeof(name), "Axis%d", axis);
            definition.AddFeature(name, kXRInputFeatureTypeAxis1D);
        }
    for (int button = 0; button < kVRControllerButtonCount; ++button)
        if (record.buttons[button] != kVRControllerAbsentButton)
        {
            std::snprintf(name, sizeof(name), "Button%d", button);
            definition.AddFeature(name, kXRInputFeatureTypeBinary);
        }
    AddPoseFeatures(definition, "", "Device");
    AddTrackingFeatures(definition);
}

// Looks the parts up by usage rather than by position, so it also works on a definition filled in
// by the device's own callback, whatever its order. A part that is not there ends up as a negative
// index, which WriteFeature ignores.
PoseFeatureIndices ResolvePose(const ZorvaXRInputDeviceDefinition& definition, const char* usagePrefix)
{
    PoseFeatureIndices indices;
    char usage[128];
    for (int part = 0; part < 6; ++part)
    {
        std::snprintf(usage, sizeof(usage), "%s%s", usagePrefix, kPoseParts[part]);
        indices.index[part] = FindFeatureByUsage(definition, XRInputUsage(usage));
    }
    return indices;
}

// A value reaches a feature only when the feature exists and its slot holds the whole value.
void WriteFeature(ZorvaXRInputDeviceDefinition& device, int32_t feature, const void* value, uint32_t typeSize,
                  uint32_t writtenSize)
{
    if (feature < 0)
        return;
    const uint32_t space = device.state.GetSpace(uint32_t(feature));
    // The slot is checked against the full width even when fewer bytes are written: a three-axis
    // feature that starts at the last axis passes typeSize 12 and writtenSize 4, and still needs a
    // slot of 12 bytes.
    if (space == 0 || space < typeSize)
        return;
    device.state.Write(uint32_t(feature), value, writtenSize);
}

void WritePose(ZorvaXRInputDeviceDefinition& device, const PoseFeatureIndices& indices, const VRNodeState& record)
{
    const void* values[6] = {&record.position,     &record.rotation,     &record.velocity,
                             &record.angularVelocity, &record.acceleration, &record.angularAcceleration};
    // Parts whose bit is clear are not written, so their slots keep the earlier value. Flags of 3
    // update position and rotation alone.
    for (int part = 0; part < 6; ++part)
        if ((record.trackingFlags & (1u << part)) != 0)
        {
            // Rotation is the one part with four floats; the other five have three.
            const uint32_t size = part == 1 ? 16u : 12u;
            WriteFeature(device, indices.index[part], values[part], size, size);
        }
}

void ApplyController(VRInputDevice& device, const VRControllerState& record)
{
    ZorvaXRInputDeviceDefinition& definition = *device.state;
    // One cursor runs through axes and buttons. Absent entries must not move it, since they were
    // given no feature when the definition was built.
    uint32_t feature = 0;
    for (int axis = 0; axis < kVRControllerAxisCount; ++axis)
    {
        if (record.axes[axis] >= kVRControllerAbsentAxis)
            continue;
        int32_t type = GetFeatureType(definition, feature);
        // Custom features take nothing from the record, so the cursor steps over them without
        // using up an axis.
        while (type == kXRInputFeatureTypeCustom)
            type = GetFeatureType(definition, ++feature);
        int32_t width = 0;
        if (type == kXRInputFeatureTypeAxis1D)
            width = 1;
        else if (type == kXRInputFeatureTypeAxis2D)
            width = 2;
        else if (type == kXRInputFeatureTypeAxis3D)
            width = 3;
        // A feature that is no axis, such as the first button, holds the cursor where it is. The
        // remaining axes are then dropped, and the button loop starts at the right feature.
        if (width == 0)
            continue;
        // A wide feature near the last slot takes only the slots there are.
        const int32_t present = std::min(width, kVRControllerAxisCount - axis);
        WriteFeature(definition, int32_t(feature), &record.axes[axis], uint32_t(width) * 4u, uint32_t(present) * 4u);
        ++feature;
        // The loop's own increment counts the last axis of the feature. A two-axis feature at axis
        // 0 takes axes 0 and 1, adds 1 here, and the next turn starts at axis 2.
        axis += width - 1;
    }
    for (int button = 0; button < kVRControllerButtonCount; ++button)
    {
        if (record.buttons[button] == kVRControllerAbsentButton)
            continue;
        while (GetFeatureType(definition, feature) == kXRInputFeatureTypeCustom)
            ++feature;
        // The absent marker was ruled out above, so any other nonzero value counts as pressed and
        // is stored as 1.
        const uint8_t pressed = record.buttons[button] != 0 ? 1 : 0;
        WriteFeature(definition, int32_t(feature), &pressed, 1, 1);
        ++feature;
    }
    // Keeps the device through the sweep at the end of UpdateControllers.
    device.updated = true;
}

// Both lengths are capped at 128 bytes, so a device name of 130 bytes still matches a record that
// holds its first 128.
bool SameName(const core::string& deviceName, const VRControllerState& record)
{
    const size_t length = std::min<size_t>(VRRecordNameLength(record.name), 128);
    const size_t own = std::min<size_t>(deviceName.size(), 128);
    return own == length && std::memcmp(deviceName.c_str(), record.name, length) == 0;
}

// The size has to match exactly, and it is separate from sizeof(T) so that T can be just the front
// of a larger buffer: the haptic buffer command expects 1032 bytes and reads an 8-byte header.
// Copying avoids any demand on the buffer's alignment.
template <class T> bool ReadCommand(void* buffer, uint32_t size, uint32_t expected, T& out)
{
    if (buffer == nullptr || size != expected)
        return false;
    std::memcpy(&out, buffer, sizeof(T));
    return true;
}
} // namespace

// The first caller creates the instance, so code that runs ahead of the start-up callback gets it
// as well.
VRInputSubsystem& GetVRInputSubsystem()
{
    if (s_Instance == nullptr)
        s_Instance = ZORVA_NEW(VRInputSubsystem, kMemVR)();
    return *s_Instance;
}

// The feature indices are resolved once, against the device's own copy, which spares the per-frame
// writes a lookup by string. They stay valid only while the feature list of that copy does not
// change.
VRInputDevice::VRInputDevice(const ZorvaXRInputDeviceDefinition& definition)
    : localId(GetDeviceProviderId(definition.deviceId)), state(CreateDefinitionWithState(definition))
{
    device = ResolvePose(*state, "Device");
    leftEye = ResolvePose(*state, "LeftEye");
    rightEye = ResolvePose(*state, "RightEye");
    centerEye = ResolvePose(*state, "CenterEye");
    trackingState = FindFeatureByUsage(*state, XRInputUsage("TrackingState"));
    isTracked = FindFeatureByUsage(*state, XRInputUsage("IsTracked"));
}

VRInputDevice::~VRInputDevice()
{
    ZORVA_DELETE(state, kMemVR);
}

VRInputSubsystem::~VRInputSubsystem()
{
    // Releases the array of pointers; the devices behind them are destroyed by Shutdown.
    m_Devices.clear_dealloc();
}

void VRInputSubsystem::Announce(VRInputDevice& device, bool connect)
{
    XRInputSubsystemRegistry& registry = XRInputSubsystemRegistry::Get();
    if (connect)
        registry.OnDeviceConnected(*device.state);
    else
        registry.OnDeviceDisconnected(*device.state);
}

VRInputDevice* VRInputSubsystem::AddDevice(const ZorvaXRInputDeviceDefinition& definition)
{
    VRInputDevice* device = ZORVA_NEW(VRInputDevice, kMemVR)(definition);
    // The device is in the list before it is announced, so a listener that looks it up by id finds
    // it. While disconnected it is only stored, and SyncDeviceConnections announces it later.
    m_Devices.push_back(device);
    if (m_Connected)
        Announce(*device, true);
    return device;
}

// Leaves the pointer in m_Devices, so the caller must drop that entry itself. The disconnect goes
// out first because it passes on the state that the delete frees.
void VRInputSubsystem::DestroyDevice(VRInputDevice* device)
{
    if (m_Connected)
        Announce(*device, false);
    ZORVA_DELETE(device, kMemVR);
}

void VRInputSubsystem::Initialize(VRDeviceBlock* block, VRHaptics* haptics)
{
    m_Block = block;
    m_SubsystemIndex = XRInputSubsystemRegistry::Get().AddInputSubsystem(this);
    m_Haptics = haptics;
    // Brings m_Connected, which starts as true, in line with the registry before the first device
    // is added. With devices disabled it turns false here, and AddDevice then makes no
    // announcement.
    SyncDeviceConnections();
    const uint32_t localId = block != nullptr ? block->deviceId : 0;
    ZorvaXRInputDeviceDefinition definition;
    definition.deviceId = MakeDeviceId(uint32_t(m_SubsystemIndex), localId);
    // The VR device may describe its own features; otherwise the built-in headset layout is used,
    // as it is for a null block, with local id 0.
    if (block != nullptr && block->inputDeviceDefinition != nullptr)
        block->inputDeviceDefinition(localId, &definition);
    else
        BuildHMDDefinition(definition);
    AddDevice(definition);
}

void VRInputSubsystem::Shutdown()
{
    m_Block = nullptr;
    // The devices go before the registry slot is given up, so their disconnects are sent while the
    // index in their ids is still registered.
    for (VRInputDevice* device : m_Devices)
        DestroyDevice(device);
    m_Devices.clear_dealloc();
    // An index of -1 means no slot is held, so a repeated Shutdown has nothing to remove. The
    // registry itself may already be gone.
    if (m_SubsystemIndex >= 0)
        if (XRInputSubsystemRegistry* registry = XRInputSubsystemRegistry::GetIfExists())
            registry->RemoveInputSubsystem(uint32_t(m_SubsystemIndex));
    m_SubsystemIndex = -1;
    m_Haptics = nullptr;
}

VRInputDevice* VRInputSubsystem::CreateNodeDevice(const VRNodeState& record)
{
    ZorvaXRInputDeviceDefinition definition;
    definition.deviceId = MakeDeviceId(uint32_t(m_SubsystemIndex), record.uniqueId);
    definition.SetName(core::string(record.name, VRRecordNameLength(record.name)).c_str());
    if (m_Block != nullptr && m_Block->inputDeviceDefinition != nullptr)
        m_Block->inputDeviceDefinition(record.uniqueId, &definition);
    else
        BuildNodeDefinition(definition);
    // Haptics are queried before AddDevice, so this has happened by the time the registry hears of
    // the device.
    if (m_Haptics != nullptr)
        m_Haptics->QueryDevice(record.uniqueId);
    return AddDevice(definition);
}

VRInputDevice* VRInputSubsystem::CreateControllerDevice(const VRControllerState& record)
{
    ZorvaXRInputDeviceDefinition definition;
    definition.deviceId = MakeDeviceId(uint32_t(m_SubsystemIndex), record.controllerId);
    definition.SetName(core::string(record.name, VRRecordNameLength(record.name)).c_str());
    if (m_Block != nullptr && m_Block->inputDeviceDefinition != nullptr)
        m_Block->inputDeviceDefinition(record.controllerId, &definition);
    else
        BuildControllerDefinition(definition, record);
    if (m_Haptics != nullptr)
        m_Haptics->QueryDevice(record.controllerId);
    return AddDevice(definition);
}

void VRInputSubsystem::UpdateTrackedNodes(const VRNodeState* records, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const VRNodeState& record = records[i];
        if (record.nodeType == kVRNodeNone)
            continue;
        VRInputDevice* device = nullptr;
        // Nodes match on id alone. Eye nodes that share the headset's id therefore land on one
        // device, each in its own pose, and a controller device with a node's id can get its pose
        // here.
        for (VRInputDevice* candidate : m_Devices)
            if (candidate->localId == record.uniqueId)
            {
                device = candidate;
                break;
            }
        if (device == nullptr)
            device = CreateNodeDevice(record);
        ZorvaXRInputDeviceDefinition& state = *device->state;
        switch (record.nodeType)
        {
        case kVRNodeLeftEye:
            WritePose(state, device->leftEye, record);
            break;
        case kVRNodeRightEye:
            WritePose(state, device->rightEye, record);
            break;
        case kVRNodeCenterEye:
            WritePose(state, device->centerEye, record);
            break;
        default:
            // This continue belongs to the record loop: a node type out of range writes nothing
            // and does not mark the device as updated.
            if (record.nodeType < kVRNodeLeftEye || record.nodeType > 8)
                continue;
            WritePose(state, device->device, record);
            // The tracked flag and the tracking bits come from non-eye nodes only; the eye cases
            // leave both as they were.
            WriteFeature(state, device->isTracked, &record.tracked, 1, 1);
            WriteFeature(state, device->trackingState, &record.trackingFlags, 4, 4);
            break;
        }
        device->updated = true;
    }
    // Set even when count is 0, so an empty node pass still lets devices that are no longer
    // reported be dropped.
    m_SweepPending = true;
}

void VRInputSubsystem::UpdateControllers(const VRControllerState* records, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const VRControllerState& record = records[i];
        if (VRRecordNameLength(record.name) == 0)
            continue;
        VRInputDevice* device = nullptr;
        for (VRInputDevice* candidate : m_Devices)
            if (candidate->localId == record.controllerId && SameName(candidate->state->deviceName, record))
            {
                device = candidate;
                break;
            }
        if (device == nullptr)
            device = CreateControllerDevice(record);
        ApplyController(*device, record);
    }
    // Without this guard, two controller passes in a row would destroy the headset: the first
    // sweep clears its mark, and only a node pass sets it again.
    if (!m_SweepPending)
        return;
    size_t kept = 0;
    // Compacts the list in place. With A and C marked and B not, A stays at 0, B is destroyed, C
    // moves to 1 and kept ends as 2. The write position never passes the read position, so no
    // unread entry is overwritten.
    for (VRInputDevice* device : m_Devices)
    {
        if (device->updated)
        {
            device->updated = false;
            m_Devices[kept++] = device;
        }
        else
            DestroyDevice(device);
    }
    m_Devices.resize_uninitialized(kept);
    m_SweepPending = false;
}

void VRInputSubsystem::SyncDeviceConnections()
{
    const bool enabled = XRInputSubsystemRegistry::Get().devicesEnabled;
    if (enabled == m_Connected)
        return;
    // Existing devices are announced only on a change of the flag. AddDevice and DestroyDevice
    // read the same flag, which keeps connects and disconnects paired.
    for (VRInputDevice* device : m_Devices)
        Announce(*device, enabled);
    m_Connected = enabled;
}

void VRInputSubsystem::Update(int32_t)
{
    SyncDeviceConnections();
}

// The buffer carries both request and reply. A false result means the command was unknown, its
// size was wrong, or no haptics could answer it.
bool VRInputSubsystem::SendDeviceCommand(uint32_t command, XRInputDeviceId id, void* buffer, uint32_t size)
{
    const uint32_t localId = GetDeviceProviderId(id);
    switch (command)
    {
    case kVRCommandHapticCapabilities:
    {
        HapticCapabilities caps;
        if (buffer == nullptr || size != sizeof(caps) || m_Haptics == nullptr || !m_Haptics->GetCapabilities(localId, &caps))
            return false;
        std::memcpy(buffer, &caps, sizeof(caps));
        return true;
    }
    case kVRCommandHapticImpulse:
    {
        struct
        {
            uint32_t channel;
            float amplitude;
            float duration;
        } impulse;
        if (!ReadCommand(buffer, size, 12, impulse) || m_Haptics == nullptr)
            return false;
        HapticCapabilities caps;
        // A device without impulse support ignores the request, yet the command still counts as
        // handled.
        if (m_Haptics->GetCapabilities(localId, &caps) && caps.supportsImpulse)
            m_Haptics->SendImpulse(localId, int32_t(impulse.channel), impulse.amplitude, impulse.duration);
        return true;
    }
    case kVRCommandHapticState:
    {
        uint32_t words[3];
        if (!ReadCommand(buffer, size, 12, words) || m_Haptics == nullptr)
            return false;
        HapticChannelState state;
        if (!m_Haptics->GetChannelState(localId, int32_t(words[0]), &state))
            return false;
        // Word 0 goes back as the channel the caller asked for; the other two are replaced by the
        // reply.
        words[1] = state.sent;
        words[2] = uint32_t(state.samples.size());
        std::memcpy(buffer, words, sizeof(words));
        return true;
    }
    case kVRCommandHapticStop:
        if (m_Haptics == nullptr)
            return false;
        m_Haptics->Stop(localId);
        return true;
    case kVRCommandHapticBuffer:
    {
        uint32_t header[2];
        // The layout is fixed: channel, length, then 1024 data bytes, 1032 in all whatever the
        // length. A length of 100 sends bytes 8 to 107.
        if (!ReadCommand(buffer, size, 8 + kVRHapticBufferBytes, header) || m_Haptics == nullptr)
            return false;
        // The length names bytes of the 1024 the buffer carries, no more.
        if (header[1] == 0 || header[1] > kVRHapticBufferBytes)
            return false;
        HapticCapabilities caps;
        if (!m_Haptics->GetCapabilities(localId, &caps) || !caps.supportsBuffer)
            return false;
        return m_Haptics->SendBuffer(localId, int32_t(header[0]), static_cast<const uint8_t*>(buffer) + 8, header[1]);
    }
    case kVRCommandRecenter:
        // Recentering uses no buffer and reports success even when the device has no event
        // handler.
        if (m_Block != nullptr && m_Block->event != nullptr)
            m_Block->event(kVRDeviceEventRecenter, intptr_t(id));
        return true;
    default:
        return false;
    }
}

// The state belongs to the device, so the pointer is good only until a sweep or Shutdown destroys
// that device. An unknown id gives null.
ZorvaXRInputDeviceDefinition* VRInputSubsystem::GetDeviceStateByLocalId(uint32_t localId)
{
    for (VRInputDevice* device : m_Devices)
        if (device->localId == localId)
            return device->state;
    return nullptr;
}

ZorvaXRInputDeviceDefinition* VRInputSubsystem::GetOwnedDevice(XRInputDeviceId id)
{
    return GetDeviceStateByLocalId(GetDeviceProviderId(id));
}

ZorvaXRInputDeviceDefinition* VRInputSubsystem::FindDevice(XRInputDeviceId id)
{
    return GetDeviceStateByLocalId(GetDeviceProviderId(id));
}

dynamic_array<XRInputDeviceId>* VRInputSubsystem::GetDeviceIds()
{
    // Nothing here keeps the array, so the caller has to free it. The ids in it hold the local
    // part only, without the subsystem index.
    dynamic_array<XRInputDeviceId>* ids = ZORVA_NEW(dynamic_array<XRInputDeviceId>, kMemVR)(kMemDynamicArray);
    for (const VRInputDevice* device : m_Devices)
        ids->push_back(XRInputDeviceId(device->localId));
    return ids;
}
