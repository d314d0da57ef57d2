#pragma once
// The descriptor of a kind whose manifest entries hold only the common keys: it makes the kind's subsystem,
// reads its list into the kind's list object and publishes the kind's one interface table. A kind names
// what differs as members of its descriptor class (Self):
//
//     static constexpr const char* kManifestKey = "planes";
//     static constexpr const char* kElementTypeName = "XRPlaneSubsystemDescriptor";
//     static constexpr int32_t kScriptDescriptorPlace = XRScriptingClasses::kPlace_xrPlaneSubsystemDescriptor;
//     static constexpr uint64_t kInterfaceIDHigh = ..., kInterfaceIDLow = ...;
//     static void* InterfaceTable();

#include "Modules/XR/XRManifestListReader.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

template <class Self, class Subsystem, class JsonObject> class XRBaseFieldsDescriptor : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystemObject() const override { return ZORVA_NEW(Subsystem, kMemVR)(); }
    XRJsonObject* ReadManifestList(const char* manifestText) const override
    {
        return ReadManifestListOf<JsonObject>(manifestText, Self::kManifestKey, Self::kElementTypeName);
    }
    ScriptingClassPtr GetScriptDescriptorClass() const override
    {
        return XRScriptingClasses::Get().ClassAt(Self::kScriptDescriptorPlace);
    }
    // The registry keeps the table for the rest of the process.
    void RegisterProviderInterface() const override
    {
        if (const PluginInterfaceTable* registry = GetPluginInterfaceTable())
            registry->AddInterfaceByWords(Self::kInterfaceIDHigh, Self::kInterfaceIDLow, Self::InterfaceTable());
    }
    const char* GetManifestKey() const override { return Self::kManifestKey; }

    void ReadManifestEntry(JSONRead& reader) { ReadCommonKeys(reader); }
};
