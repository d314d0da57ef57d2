/*
 * Plug-in calls come in through a static function table whose entries turn an opaque handle or
 * definition into an object and forward to it. Connection reports wait in a queue until a frame
 * update drains it, adding or removing device definitions and telling the input registry, after
 * which the provider fills the state of the devices that remain. The two queues are what reporting
 * threads share with the main thread. Initialize has to take a registry slot before devices
 * connect, because their ids are built from its index. The descriptor publishes the table and
 * decides whether starting turns legacy input off.
 */
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"

#include "Modules/XR/Subsystems/Input/LegacyInterface/XRInputLegacyInterface.h"
#include "Modules/XR/XRInputSubsystemRegistry.h"
#include "Modules/XR/XRManifestListReader.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

namespace
{
// Stored as a plain 32-bit value in the queued record. Update acts on these two values and drops a
// record holding anything else.
enum ConnectionKind : uint32_t
{
    kConnect = 0,
    kDisconnect = 1,
};

// What a queued report carries (by pointer, in the node's first payload word).
struct ConnectionRecord
{
    uint32_t providerId;
    uint32_t kind;
};
static_assert(sizeof(ConnectionRecord) == 8, "a report is 8 bytes");

void OnFrameDoesNothing(XRSubsystemHandle, void*) {}

// Succeeds without filling anything in, so a device reported while no plug-in is registered is
// still added, with its id but no features.
int32_t DescribeDeviceDoesNothing(XRSubsystemHandle, void*, uint32_t, IZorvaXRInputDeviceDefinition*)
{
    return kXRSuccess;
}

int32_t WriteDeviceStateFails(XRSubsystemHandle, void*, uint64_t, int32_t, XRInputDeviceState*)
{
    return kXRFailure;
}

int32_t OnDeviceCommandFails(XRSubsystemHandle, void*, uint32_t, uint64_t, void*, uint32_t)
{
    return kXRFailure;
}

// In force until a plug-in registers, and again after a refused registration. Because no callback
// in it is null, Update, ConnectDevice and SendDeviceCommand can call through the provider without
// checking.
const XRInputProvider kDefaultProvider = {nullptr, &OnFrameDoesNothing, &DescribeDeviceDoesNothing,
                                          &WriteDeviceStateFails, &OnDeviceCommandFails};

// The handle a plug-in was given; anything that is not an input subsystem is refused.
XRInputSubsystem* InputSubsystemOf(XRSubsystemHandle handle)
{
    // GetHandle gives out the XRSubsystem base pointer, so the handle must go back through that
    // same type before dynamic_cast can check the kind. Casting straight to XRInputSubsystem would
    // skip that check and accept a handle of another subsystem kind.
    return handle != nullptr ? dynamic_cast<XRInputSubsystem*>(static_cast<XRSubsystem*>(handle)) : nullptr;
}

// Each node owns the record in its first payload word, so the record is freed before the node that
// points to it. Nothing may still be enqueuing or dequeuing when this runs.
void FreeQueue(AtomicQueue* queue)
{
    while (AtomicNode* node = queue->Dequeue())
    {
        ZORVA_FREE(kMemVR, node->Data(0));
        ZORVA_FREE(kMemVR, node);
    }
    AtomicQueue::Destroy(queue, kMemVR);
}

// ---- the table's entries

int32_t InputRegisterProvider(XRSubsystemHandle handle, const XRInputProvider* provider)
{
    XRInputSubsystem* subsystem = InputSubsystemOf(handle);
    return subsystem != nullptr ? subsystem->RegisterInputProvider(provider) : kXRInvalidArguments;
}

int32_t InputReportConnected(XRSubsystemHandle handle, uint32_t deviceId)
{
    XRInputSubsystem* subsystem = InputSubsystemOf(handle);
    return subsystem != nullptr ? subsystem->ReportDeviceConnected(deviceId) : kXRInvalidArguments;
}

int32_t InputReportDisconnected(XRSubsystemHandle handle, uint32_t deviceId)
{
    XRInputSubsystem* subsystem = InputSubsystemOf(handle);
    return subsystem != nullptr ? subsystem->ReportDeviceDisconnected(deviceId) : kXRInvalidArguments;
}

int32_t InputGetVRDevicePointer(XRSubsystemHandle handle, void** pointer)
{
    const XRInputSubsystem* subsystem = InputSubsystemOf(handle);
    return subsystem != nullptr ? subsystem->GetVRDevicePointer(pointer) : kXRInvalidArguments;
}

int32_t InputSetName(IZorvaXRInputDeviceDefinition* definition, const char* text)
{
    return definition != nullptr ? definition->SetName(text) : kXRInvalidArguments;
}

int32_t InputSetRole(IZorvaXRInputDeviceDefinition* definition, int32_t role)
{
    return definition != nullptr ? definition->SetRole(role) : kXRInvalidArguments;
}

int32_t InputSetManufacturer(IZorvaXRInputDeviceDefinition* definition, const char* text)
{
    return definition != nullptr ? definition->SetManufacturer(text) : kXRInvalidArguments;
}

int32_t InputSetSerialNumber(IZorvaXRInputDeviceDefinition* definition, const char* text)
{
    return definition != nullptr ? definition->SetSerialNumber(text) : kXRInvalidArguments;
}

// The three additions return an index rather than a result code, so a null definition has to give
// the invalid index: kXRInvalidArguments is 2 and would read as the third feature.
uint32_t InputAddFeature(IZorvaXRInputDeviceDefinition* definition, const char* name, int32_t type)
{
    return definition != nullptr ? definition->AddFeature(name, type) : kXRInputInvalidFeatureIndex;
}

uint32_t InputAddCustomFeature(IZorvaXRInputDeviceDefinition* definition, const char* name, uint32_t size)
{
    return definition != nullptr ? definition->AddCustomFeature(name, size) : kXRInputInvalidFeatureIndex;
}

uint32_t InputAddFeatureWithUsage(IZorvaXRInputDeviceDefinition* definition, const char* name, int32_t type,
                                  const char* usage)
{
    return definition != nullptr ? definition->AddFeatureWithUsage(name, type, usage) : kXRInputInvalidFeatureIndex;
}

int32_t InputAddFeatureUsage(IZorvaXRInputDeviceDefinition* definition, uint32_t index, const char* usage)
{
    return definition != nullptr ? definition->AddFeatureUsage(index, usage) : kXRInvalidArguments;
}

// Filled by position, so the order must match XRInputInterface exactly. Several neighbours share a
// signature, such as the manufacturer and serial number setters, and the compiler would not notice
// if two of those were swapped.
const XRInputInterface s_InputInterface = {&XRRegisterLifecycleProvider,
                                           &InputRegisterProvider,
                                           &InputReportConnected,
                                           &InputReportDisconnected,
                                           &InputGetVRDevicePointer,
                                           &InputSetName,
                                           &InputSetRole,
                                           &InputSetManufacturer,
                                           &InputSetSerialNumber,
                                           &InputAddFeature,
                                           &InputAddCustomFeature,
                                           &InputAddFeatureWithUsage,
                                           &InputAddFeatureUsage,
                                           &XRInputWriteCustom,
                                           &XRInputWriteBinary,
                                           &XRInputWriteDiscrete,
                                           &XRInputWriteAxis1D,
                                           &XRInputWriteAxis2D,
                                           &XRInputWriteAxis3D,
                                           &XRInputWriteRotation,
                                           &XRInputWriteBone,
                                           &XRInputWriteHand,
                                           &XRInputWriteEyes};
} // namespace

const XRInputInterface& GetXRInputInterface()
{
    return s_InputInterface;
}

XRInputSubsystem::XRInputSubsystem()
    : provider(kDefaultProvider), pendingConnections(AtomicQueue::Create(kMemVR)),
      freeNodes(AtomicQueue::Create(kMemVR))
{
}

// Both queues are emptied because a record travels with its node: recycled nodes in freeNodes
// still own theirs, just as the pending ones do.
XRInputSubsystem::~XRInputSubsystem()
{
    FreeQueue(pendingConnections);
    FreeQueue(freeNodes);
    for (ZorvaXRInputDeviceDefinition* definition : devices)
        ZORVA_DELETE(definition, kMemVR);
    devices.clear_dealloc();
}

// The slot is taken only once the provider has initialized, so after a failure subsystemIndex
// stays -1 and the registry does not know this subsystem.
int32_t XRInputSubsystem::Initialize()
{
    const int32_t result = InitializeProvider();
    if (result == kXRSuccess)
        subsystemIndex = XRInputSubsystemRegistry::Get().AddInputSubsystem(this);
    return result;
}

int32_t XRInputSubsystem::Start()
{
    // The legacy flag is touched only after the provider has started, so a failed start leaves
    // legacy input as it was.
    const int32_t result = StartProvider();
    if (result != kXRSuccess)
        return result;
    if (const auto* input = dynamic_cast<const XRInputSubsystemDescriptor*>(descriptor))
        if (input->disablesLegacyInput)
            XRInputSubsystemRegistry::Get().legacyInputEnabled = false;
    return kXRSuccess;
}

void XRInputSubsystem::Stop()
{
    // Uses GetIfExists where Start uses Get, so that stopping late in engine shutdown does not
    // depend on the registry still being there.
    if (const auto* input = dynamic_cast<const XRInputSubsystemDescriptor*>(descriptor))
        if (XRInputSubsystemRegistry* registry = XRInputSubsystemRegistry::GetIfExists();
            registry != nullptr && input->disablesLegacyInput)
            registry->legacyInputEnabled = true;
    StopProvider();
}

void XRInputSubsystem::Shutdown()
{
    // At engine shutdown the registry may be gone before the subsystems: there is nobody left to tell.
    XRInputSubsystemRegistry* registry = XRInputSubsystemRegistry::GetIfExists();
    // Each device is announced before its definition is deleted, since the registry is handed a
    // reference to it. The definitions are freed even when there is no registry.
    for (ZorvaXRInputDeviceDefinition* definition : devices)
    {
        if (registry != nullptr)
            registry->OnDeviceDisconnected(*definition);
        ZORVA_DELETE(definition, kMemVR);
    }
    devices.clear();
    if (registry != nullptr)
        registry->RemoveInputSubsystem(uint32_t(subsystemIndex));
    subsystemIndex = -1;
    // Comes last, so the devices are gone and the slot is given back before the provider itself
    // shuts down.
    ShutdownProvider();
}

ScriptingClassPtr XRInputSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrInputSubsystem);
}

// OnFrame is the one optional callback. A refused record also drops a provider registered earlier,
// because the defaults replace it.
int32_t XRInputSubsystem::RegisterInputProvider(const XRInputProvider* given)
{
    if (given == nullptr || given->DescribeDevice == nullptr || given->WriteDeviceState == nullptr ||
        given->OnDeviceCommand == nullptr)
    {
        provider = kDefaultProvider;
        return kXRInvalidArguments;
    }
    // The record is copied, so the plug-in need not keep its own alive; what userData points to is
    // not copied and must stay valid while callbacks can run.
    provider = *given;
    if (provider.OnFrame == nullptr)
        provider.OnFrame = &OnFrameDoesNothing;
    return kXRSuccess;
}

int32_t XRInputSubsystem::QueueReport(uint32_t providerId, uint32_t kind)
{
    if (providerId == kXRInputInvalidProviderId)
        return kXRInvalidArguments;
    // Recycled nodes first: steady traffic allocates nothing once warm.
    AtomicNode* node = freeNodes->Dequeue();
    ConnectionRecord* record = nullptr;
    // A recycled node still has its record attached, so both allocations are saved. The payload
    // words are set only when the node is first made.
    if (node != nullptr)
        record = static_cast<ConnectionRecord*>(node->Data(0));
    else
    {
        node = static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(kMemVR, sizeof(AtomicNode), 8));
        record = static_cast<ConnectionRecord*>(ZORVA_MALLOC(kMemVR, sizeof(ConnectionRecord)));
        node->SetData(0, record);
        node->SetData(1, nullptr);
        node->SetData(2, nullptr);
    }
    // The record must be complete before Enqueue, because from then on the main thread may read it
    // and pass the node on for reuse.
    record->providerId = providerId;
    record->kind = kind;
    pendingConnections->Enqueue(node);
    return kXRSuccess;
}

int32_t XRInputSubsystem::ReportDeviceConnected(uint32_t providerId)
{
    return QueueReport(providerId, kConnect);
}

int32_t XRInputSubsystem::ReportDeviceDisconnected(uint32_t providerId)
{
    return QueueReport(providerId, kDisconnect);
}

int32_t XRInputSubsystem::GetVRDevicePointer(void** pointer) const
{
    // When the call fails, the caller's pointer is left unwritten.
    if (pointer == nullptr)
        return kXRInvalidArguments;
    // The engine's VR device interface hands out no native pointer, so there is never one to give.
    return kXRFailure;
}

void XRInputSubsystem::ConnectDevice(uint32_t providerId)
{
    // A second connect report for a device already listed is ignored: it is neither described nor
    // announced again. This keeps provider ids unique in the list, which FindDevice and
    // DisconnectDevice rely on.
    for (const ZorvaXRInputDeviceDefinition* device : devices)
        if (GetDeviceProviderId(device->deviceId) == providerId)
            return;
    // The provider describes into a stack object first, because the state can be laid out only
    // when all features are known. The lasting definition is then built from it and owned by the
    // device list.
    ZorvaXRInputDeviceDefinition scratch;
    scratch.deviceId = MakeDeviceId(uint32_t(subsystemIndex), providerId);
    provider.DescribeDevice(GetHandle(), provider.userData, providerId, &scratch);
    ZorvaXRInputDeviceDefinition* definition = CreateDefinitionWithState(scratch);
    devices.push_back(definition);
    XRInputSubsystemRegistry::Get().OnDeviceConnected(*definition);
}

// An id that is not listed is ignored. The registry hears of the removal while the definition is
// still alive, and the loop returns at once, so erasing cannot upset the iteration.
void XRInputSubsystem::DisconnectDevice(uint32_t providerId)
{
    for (size_t i = 0; i < devices.size(); ++i)
    {
        ZorvaXRInputDeviceDefinition* definition = devices[i];
        if (GetDeviceProviderId(definition->deviceId) != providerId)
            continue;
        XRInputSubsystemRegistry::Get().OnDeviceDisconnected(*definition);
        devices.erase(devices.begin() + i);
        ZORVA_DELETE(definition, kMemVR);
        return;
    }
}

void XRInputSubsystem::Update(int32_t updateType)
{
    if (updateType == kXRInputUpdateFrame)
    {
        // Runs before the queue is drained, so a device reported from inside OnFrame is connected
        // and has its state written in this same update.
        provider.OnFrame(GetHandle(), provider.userData);
        while (AtomicNode* node = pendingConnections->Dequeue())
        {
            // The record is copied before the node is recycled, since a reporting thread may take
            // the node at once and overwrite it. Connecting 7 and then disconnecting 7 in one
            // frame announces both, in that order.
            const ConnectionRecord record = *static_cast<const ConnectionRecord*>(node->Data(0));
            freeNodes->Enqueue(node);
            if (record.kind == kConnect)
                ConnectDevice(record.providerId);
            else if (record.kind == kDisconnect)
                DisconnectDevice(record.providerId);
        }
    }
    for (ZorvaXRInputDeviceDefinition* definition : devices)
        provider.WriteDeviceState(GetHandle(), provider.userData, definition->deviceId, updateType, &definition->state);
}

bool XRInputSubsystem::SendDeviceCommand(uint32_t command, XRInputDeviceId id, void* buffer, uint32_t size)
{
    // The provider's result codes collapse to a bool, so callers cannot tell why a command failed.
    // The default provider refuses every command.
    return provider.OnDeviceCommand(GetHandle(), provider.userData, command, id, buffer, size) == kXRSuccess;
}

ZorvaXRInputDeviceDefinition* XRInputSubsystem::GetOwnedDevice(XRInputDeviceId id)
{
    // Both sides are widened to 64 bits so that an unset index of -1 cannot match an unsigned
    // 0xFFFFFFFF taken from an id, which becomes 4294967295.
    return int64_t(GetDeviceSubsystemIndex(id)) == int64_t(subsystemIndex) ? FindDevice(id) : nullptr;
}

// Returns a newly allocated snapshot that is not kept here, so the caller has to free it. Later
// connections do not change it.
dynamic_array<XRInputDeviceId>* XRInputSubsystem::GetDeviceIds()
{
    dynamic_array<XRInputDeviceId>* ids = ZORVA_NEW(dynamic_array<XRInputDeviceId>, kMemVR)(kMemDynamicArray);
    for (const ZorvaXRInputDeviceDefinition* definition : devices)
        ids->push_back(definition->deviceId);
    return ids;
}

// Compares only the plug-in's part of the id, so an id from another subsystem can match here.
// GetOwnedDevice checks the subsystem index first for that reason.
ZorvaXRInputDeviceDefinition* XRInputSubsystem::FindDevice(XRInputDeviceId id)
{
    for (ZorvaXRInputDeviceDefinition* definition : devices)
        if (GetDeviceProviderId(definition->deviceId) == GetDeviceProviderId(id))
            return definition;
    return nullptr;
}

XRSubsystem* XRInputSubsystemDescriptor::CreateSubsystemObject() const
{
    return ZORVA_NEW(XRInputSubsystem, kMemVR)();
}

XRJsonObject* XRInputSubsystemDescriptor::ReadManifestList(const char* manifestText) const
{
    return ReadManifestListOf<XRInputJsonObject>(manifestText, GetManifestKey(), "XRInputSubsystemDescriptor");
}

ScriptingClassPtr XRInputSubsystemDescriptor::GetScriptDescriptorClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrInputSubsystemDescriptor);
}

void XRInputSubsystemDescriptor::RegisterProviderInterface() const
{
    const PluginInterfaceTable* registry = GetPluginInterfaceTable();
    if (registry == nullptr)
        return;
    // The table is passed by address and must outlive its users, which its static storage ensures.
    // The const_cast only satisfies the parameter type.
    registry->AddInterfaceByWords(kXRInputInterfaceIDHigh, kXRInputInterfaceIDLow,
                                  const_cast<XRInputInterface*>(&s_InputInterface));
    RegisterXRInputLegacyInterface(*registry);
}

void XRInputSubsystemDescriptor::ReadManifestEntry(JSONRead& reader)
{
    ReadCommonKeys(reader);
    // Start and Stop read this flag to decide whether to switch the registry's legacy input off
    // and on.
    reader.Transfer(disablesLegacyInput, "disablesLegacyInput");
}
