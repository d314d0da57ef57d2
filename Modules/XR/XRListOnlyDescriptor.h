#pragma once
// The descriptor of a kind whose subsystem the engine does not build yet: its manifest list is read (the
// common keys) and listed, its descriptors get script objects and analytics like any other, but it publishes
// no provider interface and makes no subsystem, so creating one answers null. Each kind, once built, names
// its own prototype in its row.

#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <cstdint>

// What the list-only descriptors of one kind share.
struct XRListOnlyKind
{
    const char* manifestKey;
    const char* descriptorClassName;
    // The kind's script descriptor class, by its place in the XR module's script table.
    int32_t scriptDescriptorPlace;
    uint32_t legacyVRRoles;
    // A built kind's own prototype, made in this row's place; null while the kind only lists.
    XRSubsystemDescriptor* (*newPrototype)() = nullptr;
};

class XRListOnlyDescriptor : public XRSubsystemDescriptor
{
public:
    XRListOnlyDescriptor() = default;
    explicit XRListOnlyDescriptor(const XRListOnlyKind& kind) : m_Kind(&kind) {}

    XRSubsystem* CreateSubsystemObject() const override { return nullptr; }
    XRJsonObject* ReadManifestList(const char* manifestText) const override;
    ScriptingClassPtr GetScriptDescriptorClass() const override;
    void RegisterProviderInterface() const override {}
    const char* GetManifestKey() const override { return m_Kind->manifestKey; }
    uint32_t GetLegacyVRRoles() const override { return m_Kind->legacyVRRoles; }

    void ReadManifestEntry(JSONRead& reader) { ReadCommonKeys(reader); }
    void SetKind(const XRListOnlyKind& kind) { m_Kind = &kind; }

private:
    const XRListOnlyKind* m_Kind = nullptr;
};

// The kinds after the example one that list only, in registration order (camera to meshing).
const XRListOnlyKind* GetXRListOnlyKinds(size_t& count);
