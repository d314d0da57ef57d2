/*
 * Binds the plane kind to the shared descriptor template at compile time. The base receives this
 * class as a template argument and so can read its constants and its static function without
 * virtual calls.
 */
#pragma once
// The plane kind's descriptor (only the common keys, under "planes") and its manifest list object.

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/XRBaseFieldsDescriptor.h"
#include "Modules/XR/XRJsonObject.h"

// Declared ahead because the descriptor's base names it, while its own base names the descriptor.
class XRPlaneJsonObject;

class XRPlaneSubsystemDescriptor
    : public XRBaseFieldsDescriptor<XRPlaneSubsystemDescriptor, XRPlaneSubsystem, XRPlaneJsonObject>
{
public:
    static constexpr const char* kManifestKey = "planes";
    static constexpr const char* kElementTypeName = "XRPlaneSubsystemDescriptor";
    static constexpr int32_t kScriptDescriptorPlace = XRScriptingClasses::kPlace_xrPlaneSubsystemDescriptor;
    static constexpr uint64_t kInterfaceIDHigh = kXRPlaneInterfaceIDHigh;
    static constexpr uint64_t kInterfaceIDLow = kXRPlaneInterfaceIDLow;
    // The cast only fits the void* result: the table is a const object and must not be written
    // through it.
    static void* InterfaceTable() { return const_cast<XRPlaneSubsystemInterface*>(&GetXRPlaneInterface()); }
};

class XRPlaneJsonObject : public XRJsonObjectOf<XRPlaneSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};
