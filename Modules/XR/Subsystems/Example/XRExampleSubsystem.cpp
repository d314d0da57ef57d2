/*
 * Gives plug-ins a table of entry points to the example subsystem and gives the descriptor what it
 * needs to create, register and read that kind. Each entry of its own turns the handle into a live
 * subsystem, refuses null arguments, then calls the matching method of the object.
 * RegisterProviderInterface publishes the table in the plug-in registry; until that has run,
 * plug-ins cannot find it there. The provider held by a subsystem starts with do-nothing callbacks
 * and is overwritten piecemeal, so its two callbacks are never null after construction or
 * registration.
 */
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"

#include "Modules/XR/Subsystems/Example/LegacyInterface/XRExampleLegacyInterface.h"
#include "Modules/XR/XRManifestListReader.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

namespace
{
// Default for Callback1, so that a provider that leaves it null still has something callable. It
// leaves the record unwritten.
int32_t ExampleCallback1DoesNothing(XRSubsystemHandle, void*, XRExampleRecord*)
{
    return kXRSuccess;
}

int32_t ExampleCallback2DoesNothing(XRSubsystemHandle, void*, void*)
{
    return kXRSuccess;
}

// The provider is dereferenced only after the null check, and its fields are copied out, so the
// plug-in's record need not outlive this call. What userData points to is not copied.
int32_t ExampleRegisterProvider(XRSubsystemHandle handle, const XRExampleProvider* provider)
{
    XRExampleSubsystem* subsystem = FindXRExampleSubsystem(handle);
    if (subsystem == nullptr || provider == nullptr)
        return kXRInvalidArguments;
    return subsystem->RegisterExampleProvider(*provider);
}

int32_t ExamplePrint(XRSubsystemHandle handle, const char* text)
{
    // The lookup runs on each call and no pointer is kept between calls, so a handle that no
    // longer resolves gets kXRInvalidArguments here.
    const XRExampleSubsystem* subsystem = FindXRExampleSubsystem(handle);
    if (subsystem == nullptr || text == nullptr)
        return kXRInvalidArguments;
    subsystem->PrintExample(text);
    return kXRSuccess;
}

int32_t ExamplePrintBool(XRSubsystemHandle handle, const bool* value)
{
    const XRExampleSubsystem* subsystem = FindXRExampleSubsystem(handle);
    // The pointer is checked so that a missing value is refused rather than read as false.
    if (subsystem == nullptr || value == nullptr)
        return kXRInvalidArguments;
    subsystem->PrintExampleBool(*value);
    return kXRSuccess;
}

// Filled by position, so the order must follow the members of XRExampleInterface. Plug-ins get the
// address of this object, which is why it has static storage.
const XRExampleInterface s_ExampleInterface = {&XRRegisterLifecycleProvider, &ExampleRegisterProvider, &ExamplePrint,
                                               &ExamplePrintBool};
} // namespace

const XRExampleInterface& GetXRExampleInterface()
{
    return s_ExampleInterface;
}

XRExampleSubsystem* FindXRExampleSubsystem(XRSubsystemHandle handle)
{
    return FindLiveXRSubsystem<XRExampleSubsystem>(handle);
}

// Both callbacks get a real function here because RegisterExampleProvider skips null ones and
// would otherwise leave them null.
XRExampleSubsystem::XRExampleSubsystem() : provider{nullptr, &ExampleCallback1DoesNothing, &ExampleCallback2DoesNothing}
{
}

// The four lifecycle overrides add no step of their own: each passes to the matching provider
// call, and Initialize and Start hand its result code back unchanged.
int32_t XRExampleSubsystem::Initialize()
{
    return InitializeProvider();
}

int32_t XRExampleSubsystem::Start()
{
    return StartProvider();
}

void XRExampleSubsystem::Stop()
{
    StopProvider();
}

void XRExampleSubsystem::Shutdown()
{
    ShutdownProvider();
}

ScriptingClassPtr XRExampleSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrExampleSubsystem);
}

int32_t XRExampleSubsystem::RegisterExampleProvider(const XRExampleProvider& given)
{
    // The user data is replaced even by null, while a null callback keeps the earlier one. If a
    // second provider sets only Callback2, the first provider's Callback1 stays and is now paired
    // with the second's user data.
    provider.userData = given.userData;
    if (given.Callback1 != nullptr)
        provider.Callback1 = given.Callback1;
    if (given.Callback2 != nullptr)
        provider.Callback2 = given.Callback2;
    return kXRSuccess;
}

void XRExampleSubsystem::PrintExample(const char* text) const
{
    // Null strings are printed as empty, since passing null for %s is undefined. The descriptor
    // may be null too, and then the name is empty.
    PrintConsole("[%s] name: %s\ntheBool:%d\ntheFloat:%f\ntheString:%s\ntheDouble:%f\n\n", text,
                 descriptor != nullptr ? descriptor->id.c_str() : "", theBool, double(theFloat),
                 theString != nullptr ? theString : "", theDouble);
}

void XRExampleSubsystem::PrintExampleBool(bool value) const
{
    // Prints the value passed in; the field theBool is neither read nor changed.
    PrintConsole("name: %s\ntheBool:%d\n\n", descriptor != nullptr ? descriptor->id.c_str() : "", value ? 1 : 0);
}

XRSubsystem* XRExampleSubsystemDescriptor::CreateSubsystemObject() const
{
    return ZORVA_NEW(XRExampleSubsystem, kMemVR)();
}

XRJsonObject* XRExampleSubsystemDescriptor::ReadManifestList(const char* manifestText) const
{
    return ReadManifestListOf<XRExampleJsonObject>(manifestText, GetManifestKey(), "XRExampleSubsystemDescriptor");
}

ScriptingClassPtr XRExampleSubsystemDescriptor::GetScriptDescriptorClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrExampleSubsystemDescriptor);
}

void XRExampleSubsystemDescriptor::RegisterProviderInterface() const
{
    // Without a registry neither the current table nor the older ones are registered, and the
    // caller is not told.
    const PluginInterfaceTable* registry = GetPluginInterfaceTable();
    if (registry == nullptr)
        return;
    // The cast only fits the registry's parameter type. The table is a const object, so writing
    // through the registered pointer would be undefined behaviour.
    registry->AddInterfaceByWords(kXRExampleInterfaceIDHigh, kXRExampleInterfaceIDLow,
                                  const_cast<XRExampleInterface*>(&s_ExampleInterface));
    RegisterXRExampleLegacyInterfaces(*registry);
}

void XRExampleSubsystemDescriptor::ReadManifestEntry(JSONRead& reader)
{
    ReadCommonKeys(reader);
    // The quoted names are the manifest's keys, so renaming a field must leave them as they are.
    reader.Transfer(supportsEditorMode, "supportsEditorMode");
    reader.Transfer(disableBackbufferMSAA, "disableBackbufferMSAA");
    reader.Transfer(stereoscopicBackbuffer, "stereoscopicBackbuffer");
    reader.Transfer(usePBufferEGL, "usePBufferEGL");
}
