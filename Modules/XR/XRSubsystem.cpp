/*
 * Runs a provider's lifecycle callbacks for one subsystem and keeps a chain of all constructed
 * subsystems. Each base step takes its callback from the descriptor, so the descriptor must be set
 * before Initialize; CallProvider then passes this object's address as the handle. The running
 * flag gates starting and stopping, and shutdown stops a running subsystem first. The chain serves
 * to recognise a handle that a plug-in hands back.
 */
#include "Modules/XR/XRSubsystem.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cstring>

namespace
{
// "xrSubsystemStart" and "xrSubsystemStop" carry the descriptor's id as "subsystem".
void ReportSubsystemEvent(const char* eventName, const XRSubsystemDescriptor* descriptor)
{
    if (GetIAnalytics() == nullptr)
        return;
    core::string id(descriptor != nullptr ? descriptor->id : core::string(), kMemTempAlloc);
    JSONWrite data;
    data.Transfer(id, "subsystem");
    SendAnalyticsEvent(core::string(eventName), data);
}

// Cut to what fits the field with its NUL.
void CopyCut(char* field, size_t capacity, const core::string& text)
{
    // At most capacity - 1 bytes are copied: a 130-byte id in the 128-byte field keeps 127 bytes,
    // with the NUL at index 127.
    const size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(field, text.c_str(), length);
    field[length] = 0;
}
} // namespace

namespace
{
// Main thread only, as subsystems are made and destroyed there.
XRSubsystem* s_FirstExisting = nullptr;
} // namespace

XRSubsystem::XRSubsystem()
{
    // New objects enter at the head and keep a null previous link, which the destructor reads as
    // "this is the head".
    m_NextExisting = s_FirstExisting;
    if (s_FirstExisting != nullptr)
        s_FirstExisting->m_PreviousExisting = this;
    s_FirstExisting = this;
}

bool XRSubsystem::Exists(const void* address)
{
    if (address == nullptr)
        return false;
    // Only addresses are compared, so a stale or foreign pointer is never dereferenced.
    for (const XRSubsystem* subsystem = s_FirstExisting; subsystem != nullptr; subsystem = subsystem->m_NextExisting)
        if (subsystem == address)
            return true;
    return false;
}

// Unlinks and frees, but does not call the provider's Shutdown; for an initialised subsystem the
// owner has to do that before deleting.
XRSubsystem::~XRSubsystem()
{
    if (m_PreviousExisting != nullptr)
        m_PreviousExisting->m_NextExisting = m_NextExisting;
    else
        s_FirstExisting = m_NextExisting;
    if (m_NextExisting != nullptr)
        m_NextExisting->m_PreviousExisting = m_PreviousExisting;
    for (void* block : ownedBlocks)
        ZORVA_FREE(kMemVR, block);
    ownedBlocks.clear_dealloc();
    scriptHandle.Release();
}

// Calls the provider callback with the handle and its data: the user data, or for a descriptor with a managed
// provider a context on this frame holding the manifest path and the id.
template <class Callback> auto XRSubsystem::CallProvider(Callback callback) -> decltype(callback(nullptr, nullptr))
{
    const XRLifecycleProvider& provider = descriptor->lifecycleProvider.provider;
    if (descriptor->supportName.empty())
        return callback(this, provider.userData);
    XRManagedProviderContext context;
    // Zeroing first leaves manifestPath an empty text when the descriptor has no plug-in record.
    std::memset(&context, 0, sizeof(context));
    context.userData = provider.userData;
    if (descriptor->plugin != nullptr)
        CopyCut(context.manifestPath, sizeof(context.manifestPath), descriptor->plugin->manifestPath);
    CopyCut(context.subsystemId, sizeof(context.subsystemId), descriptor->id);
    return callback(this, &context);
}

int32_t XRSubsystem::InitializeProvider()
{
    if (descriptor == nullptr || descriptor->lifecycleProvider.provider.Initialize == nullptr)
        return kXRFailure;
    return CallProvider(descriptor->lifecycleProvider.provider.Initialize);
}

int32_t XRSubsystem::StartProvider()
{
    if (running)
        return kXRSuccess;
    int32_t result = kXRFailure;
    if (descriptor != nullptr && descriptor->lifecycleProvider.provider.Start != nullptr)
        result = CallProvider(descriptor->lifecycleProvider.provider.Start);
    // Set after the callback, so IsRunning is still false inside the provider's Start. A failed
    // start leaves it false and may be tried again.
    running = result == kXRSuccess;
    ReportSubsystemEvent("xrSubsystemStart", descriptor);
    return result;
}

void XRSubsystem::StopProvider()
{
    if (!running)
        return;
    if (descriptor != nullptr && descriptor->lifecycleProvider.provider.Stop != nullptr)
        CallProvider(descriptor->lifecycleProvider.provider.Stop);
    // Cleared after the callback, so the subsystem still counts as running during the provider's
    // Stop.
    running = false;
    ReportSubsystemEvent("xrSubsystemStop", descriptor);
}

void XRSubsystem::ShutdownProvider()
{
    // The virtual Stop, not StopProvider, so that the kind's own stopping work is done before the
    // provider shuts down.
    if (running)
        Stop();
    if (descriptor != nullptr && descriptor->lifecycleProvider.provider.Shutdown != nullptr)
        CallProvider(descriptor->lifecycleProvider.provider.Shutdown);
}

void* XRSubsystem::AllocateOwnedBlock(size_t size)
{
    // The block belongs to the subsystem until its destructor; a caller that freed it would cause
    // a second free there.
    void* block = ZORVA_MALLOC(kMemVR, size);
    ownedBlocks.push_back(block);
    return block;
}
