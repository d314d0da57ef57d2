/*
 * Supplies the raycast kind's compile-time facts to the shared descriptor template, which takes
 * the descriptor, the subsystem and the list object as its arguments.
 */
#pragma once
// The raycast kind's descriptor (only the common keys, under "raycasts") and its manifest list object.

#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"
#include "Modules/XR/Subsystems/XRBaseFieldsDescriptor.h"
#include "Modules/XR/XRJsonObject.h"

class XRRaycastJsonObject;

class XRRaycastSubsystemDescriptor
    : public XRBaseFieldsDescriptor<XRRaycastSubsystemDescriptor, XRRaycastSubsystem, XRRaycastJsonObject>
{
public:
    static constexpr const char* kManifestKey = "raycasts";
    static constexpr const char* kElementTypeName = "XRRaycastSubsystemDescriptor";
    static constexpr int32_t kScriptDescriptorPlace = XRScriptingClasses::kPlace_xrRaycastSubsystemDescriptor;
    static constexpr uint64_t kInterfaceIDHigh = kXRRaycastInterfaceIDHigh;
    static constexpr uint64_t kInterfaceIDLow = kXRRaycastInterfaceIDLow;
    // Hands out the address of the static table itself, so every caller gets the same pointer;
    // const is dropped only for the void* type.
    static void* InterfaceTable() { return const_cast<XRRaycastSubsystemInterface*>(&GetXRRaycastInterface()); }
};

// A class of its own rather than an alias, because an alias could not be declared ahead of the
// descriptor.
class XRRaycastJsonObject : public XRJsonObjectOf<XRRaycastSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};
