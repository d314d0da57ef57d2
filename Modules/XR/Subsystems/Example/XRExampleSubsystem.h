#pragma once
// The example kind: XRExampleSubsystem with its descriptor (four bools of its manifest entry) and list object.
// Its subsystem has only the base lifecycle; its provider and fields are for plug-ins to set and print.

#include "Modules/XR/Subsystems/Example/XRExampleInterface.h"
#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <cstdint>

class XRExampleSubsystem : public XRSubsystem
{
public:
    XRExampleSubsystem();

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // The interface entries' work.
    int32_t RegisterExampleProvider(const XRExampleProvider& provider);
    void PrintExample(const char* text) const;
    void PrintExampleBool(bool value) const;

    // Starts with null user data and callbacks that do nothing and answer 0.
    XRExampleProvider provider;
    int32_t theBool = 0;
    float theFloat = 0.0f;
    const char* theString = nullptr;
    double theDouble = 0.0;
};

class XRExampleSubsystemDescriptor : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystemObject() const override;
    XRJsonObject* ReadManifestList(const char* manifestText) const override;
    ScriptingClassPtr GetScriptDescriptorClass() const override;
    void RegisterProviderInterface() const override;
    const char* GetManifestKey() const override { return "examples"; }
    uint32_t GetLegacyVRRoles() const override { return kXRLegacyVRRoleExample; }

    void ReadManifestEntry(JSONRead& reader);

    bool supportsEditorMode = false;
    bool disableBackbufferMSAA = false;
    bool stereoscopicBackbuffer = false;
    bool usePBufferEGL = false;
};

class XRExampleJsonObject : public XRJsonObjectOf<XRExampleSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};

// The current table, as registered.
const XRExampleInterface& GetXRExampleInterface();
// The live example subsystem a plug-in's handle names; null for anything else.
XRExampleSubsystem* FindXRExampleSubsystem(XRSubsystemHandle handle);
