/*
 * Gives the shared descriptor template what it needs to know of the session kind: its manifest
 * key, type name, script class place, interface id and function table.
 */
#pragma once
// The session kind's descriptor (only the common keys, under "sessions") and its manifest list object.

#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"
#include "Modules/XR/Subsystems/XRBaseFieldsDescriptor.h"
#include "Modules/XR/XRJsonObject.h"

class XRSessionJsonObject;

class XRSessionSubsystemDescriptor
    : public XRBaseFieldsDescriptor<XRSessionSubsystemDescriptor, XRSessionSubsystem, XRSessionJsonObject>
{
public:
    static constexpr const char* kManifestKey = "sessions";
    static constexpr const char* kElementTypeName = "XRSessionSubsystemDescriptor";
    static constexpr int32_t kScriptDescriptorPlace = XRScriptingClasses::kPlace_xrSessionSubsystemDescriptor;
    // Both halves of the id come from the interface header, so it is defined in one place.
    static constexpr uint64_t kInterfaceIDHigh = kXRSessionInterfaceIDHigh;
    static constexpr uint64_t kInterfaceIDLow = kXRSessionInterfaceIDLow;
    // Returns the one static table, not a copy; callers must treat it as read-only.
    static void* InterfaceTable() { return const_cast<XRSessionSubsystemInterface*>(&GetXRSessionInterface()); }
};

// Only takes over the base's constructors.
class XRSessionJsonObject : public XRJsonObjectOf<XRSessionSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};
