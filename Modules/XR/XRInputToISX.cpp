/*
 * Mirrors XR devices into the new input system. Each mirrored device reports itself with a JSON
 * description and keeps one ready-made state event, whose payload doubles as the record of the
 * bytes last sent; an update queues the event only when the live state differs from it. Commands
 * come back through IOCTL, which answers two itself and passes the rest to the registry by XR
 * device id. XRInputToISX owns the device objects and deletes them at disconnection or in its
 * destructor.
 */
#include "Modules/XR/XRInputToISX.h"

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Modules/XR/XRInputSubsystemRegistry.h"
#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

namespace
{
RuntimeStatic<XRInputToISX> s_InputToISX(kMemVR, 16, "VR", "XRInputToISX");

// Offset of the state bytes in the event; the header and the state format code lie before it.
constexpr uint32_t kStateHeadSize = 24;

// Missing player settings count as disabled.
bool NativeBackendsEnabled()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem;
}

void WriteString(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* key, const core::string& value)
{
    writer.Key(key);
    // The length is passed explicitly, so a value with a zero byte inside is still written whole.
    writer.String(value.c_str(), rapidjson::SizeType(value.size()));
}
} // namespace

core::string WriteXRInputCapabilitiesJSON(const ZorvaXRInputDeviceDefinition& definition)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    WriteString(writer, "deviceName", definition.deviceName);
    WriteString(writer, "manufacturer", definition.manufacturer);
    WriteString(writer, "serialNumber", definition.serialNumber);
    writer.Key("deviceRole");
    writer.Int(definition.deviceRole);
    writer.Key("deviceId");
    writer.Uint64(definition.deviceId);
    writer.Key("inputFeatures");
    writer.StartArray();
    // Features and their usages keep the definition's order, so a feature's position in the array
    // equals its feature index.
    for (const XRInputFeatureDefinition& feature : definition.inputFeatures)
    {
        writer.StartObject();
        WriteString(writer, "name", feature.name);
        writer.Key("usageHints");
        writer.StartArray();
        for (const XRInputUsage& usage : feature.usageHints)
        {
            writer.StartObject();
            WriteString(writer, "content", usage.name);
            writer.Key("id");
            writer.Uint(usage.hash);
            writer.EndObject();
        }
        writer.EndArray();
        writer.Key("featureType");
        writer.Int(feature.featureType);
        writer.Key("customSize");
        writer.Uint(feature.customSize);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    // Copies the text out, because the buffer dies with this function.
    return core::string(text.GetString(), text.GetSize(), kMemVR);
}

XRToISXDevice::XRToISXDevice(const ZorvaXRInputDeviceDefinition& definition)
    : m_XRDeviceId(definition.deviceId), m_Definition(&definition)
{
    // An own copy, compared together with the device id to recognise the device later.
    m_SerialNumber = definition.serialNumber;
    const uint32_t stateSize = definition.state.bufferSize;
    // The event's size is fixed here: a state of 100 bytes gives 124. The payload starts as zeros,
    // so a state of all zeros is not sent until it changes.
    m_Event.resize_initialized(stateSize + kStateHeadSize, 0, true);
    InputEventHeader header = {};
    header.type = kInputEventState;
    // The new input system splits a state past its event size; the size field only has 16 bits.
    header.sizeInBytes = uint16_t(stateSize + kStateHeadSize);
    std::memcpy(m_Event.data(), &header, sizeof(header));
    std::memcpy(m_Event.data() + sizeof(header), &kXRInputStateFormat, sizeof(kXRInputStateFormat));
    if (IInput* input = GetIInput())
    {
        // Needs a named variable: the fields hold bare pointers, so the text must live until the
        // report below returns.
        const core::string capabilities = WriteXRInputCapabilitiesJSON(definition);
        InputDeviceDescriptionFields fields;
        fields.interfaceName = "XRInputV1";
        fields.type = "";
        fields.product = definition.deviceName.c_str();
        fields.manufacturer = definition.manufacturer.c_str();
        fields.serial = definition.serialNumber.c_str();
        fields.version = "";
        fields.capabilities = capabilities.c_str();
        // Hands out this object's address, so the object must not move; the owner therefore holds
        // devices by pointer, and its array can grow freely.
        m_InputDeviceId = input->ReportNewInputDeviceWithCapabilities(fields, this);
    }
    // Filled in only now because the report assigns the id; the event header has 16 bits for it.
    const uint16_t id = uint16_t(m_InputDeviceId);
    std::memcpy(m_Event.data() + offsetof(InputEventHeader, deviceId), &id, sizeof(id));
}

XRToISXDevice::~XRToISXDevice()
{
    // With no input interface there is nothing to withdraw from.
    if (IInput* input = GetIInput())
        input->RemoveDevice(m_InputDeviceId, input->GetInputTime());
}

void XRToISXDevice::QueueStateEvent()
{
    IInput* input = GetIInput();
    if (input == nullptr)
        return;
    const double time = input->GetInputTime();
    // Stamped in the stored event right before queueing, so a resend of old bytes carries a new
    // time.
    std::memcpy(m_Event.data() + offsetof(InputEventHeader, time), &time, sizeof(time));
    input->QueueEvent(reinterpret_cast<const InputEventHeader*>(m_Event.data()));
}

void XRToISXDevice::SendStateIfChanged()
{
    const XRInputDeviceState& state = m_Definition->state;
    // A state whose size has changed since construction no longer fits the event: with room for
    // 100 bytes, a state of 104 gives 128 against 124 and is skipped. The 64-bit sum cannot wrap
    // for huge sizes.
    if (uint64_t(state.bufferSize) + kStateHeadSize != m_Event.size())
        return;
    uint8_t* sent = m_Event.data() + kStateHeadSize;
    // The size is tested first, so memcmp is not reached with an empty state's buffer.
    if (state.bufferSize == 0 || std::memcmp(sent, state.buffer, state.bufferSize) == 0)
        return;
    // Copied before queueing, so the event carries the new bytes and the next comparison runs
    // against them.
    std::memcpy(sent, state.buffer, state.bufferSize);
    QueueStateEvent();
}

// Answers 1 for success and -1 for failure.
long XRToISXDevice::IOCTL(uint32_t command, void* buffer, int size)
{
    switch (command)
    {
    case kXRInputCommandQueryRIB:
        // The answer is a single byte, so any other buffer size is refused.
        if (size != 1 || buffer == nullptr)
            return -1;
        *static_cast<uint8_t*>(buffer) = 1;
        return 1;
    case kXRInputCommandSync:
        // The bytes last sent, stamped anew.
        QueueStateEvent();
        return 1;
    default:
        // A negative size is passed on as 0, as the conversion to unsigned would make it huge.
        return XRInputSubsystemRegistry::Get().SendDeviceCommand(command, m_XRDeviceId, buffer,
                                                                 size > 0 ? uint32_t(size) : 0)
                   ? 1
                   : -1;
    }
}

XRInputToISX& XRInputToISX::Get()
{
    return *s_InputToISX.Get();
}

XRInputToISX::XRInputToISX()
{
    // Joining may create devices at once, through the replay of those already connected.
    JoinRegistry();
}

XRInputToISX::~XRInputToISX()
{
    // Runs before the base destructor leaves the registry, so the listener is still registered
    // while its devices are withdrawn.
    for (XRToISXDevice* device : m_Devices)
        ZORVA_DELETE(device, kMemVR);
    m_Devices.clear_dealloc();
}

void XRInputToISX::OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition)
{
    // Read at connection only: a device that connects while the setting is off is not picked up
    // when it is turned on later.
    if (!NativeBackendsEnabled())
        return;
    // Id and serial number must both match for a device to count as already mirrored.
    for (const XRToISXDevice* device : m_Devices)
        if (device->GetXRDeviceId() == definition.deviceId && device->GetSerialNumber() == definition.serialNumber)
            return;
    m_Devices.push_back(ZORVA_NEW(XRToISXDevice, kMemVR)(definition));
}

void XRInputToISX::OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition)
{
    for (size_t i = 0; i < m_Devices.size(); ++i)
    {
        XRToISXDevice* device = m_Devices[i];
        if (device->GetXRDeviceId() != definition.deviceId || !(device->GetSerialNumber() == definition.serialNumber))
            continue;
        // Taken out of the array before deletion, since the destructor calls into the input system
        // and the array should not hold a dying device meanwhile.
        m_Devices.erase(m_Devices.begin() + i);
        ZORVA_DELETE(device, kMemVR);
        return;
    }
}

// Ignores the update type, so both the frame-start and the frame update send. The second queues
// nothing for a device whose bytes stayed the same.
void XRInputToISX::OnUpdate(int32_t)
{
    for (XRToISXDevice* device : m_Devices)
        device->SendStateIfChanged();
}
