/*
 * Describes the reference-point kind to the shared descriptor template through static members, so
 * the class adds no data to its objects. The descriptor and its list object name each other as
 * template arguments, which is why one is declared ahead.
 */
#pragma once
// The reference-point kind's descriptor (only the common keys, under "referencePoints") and its manifest list
// object.

#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/Subsystems/XRBaseFieldsDescriptor.h"
#include "Modules/XR/XRJsonObject.h"

class XRReferencePointJsonObject;

class XRReferencePointSubsystemDescriptor
    : public XRBaseFieldsDescriptor<XRReferencePointSubsystemDescriptor, XRReferencePointSubsystem,
                                    XRReferencePointJsonObject>
{
public:
    static constexpr const char* kManifestKey = "referencePoints";
    static constexpr const char* kElementTypeName = "XRReferencePointSubsystemDescriptor";
    // The place of the descriptor's script class, distinct from the subsystem's place used in
    // GetScriptSubsystemClass.
    static constexpr int32_t kScriptDescriptorPlace = XRScriptingClasses::kPlace_xrReferencePointSubsystemDescriptor;
    static constexpr uint64_t kInterfaceIDHigh = kXRReferencePointInterfaceIDHigh;
    static constexpr uint64_t kInterfaceIDLow = kXRReferencePointInterfaceIDLow;
    static void* InterfaceTable()
    {
        // The table is const, so the pointer is for reading only.
        return const_cast<XRReferencePointSubsystemInterface*>(&GetXRReferencePointInterface());
    }
};

class XRReferencePointJsonObject : public XRJsonObjectOf<XRReferencePointSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};
