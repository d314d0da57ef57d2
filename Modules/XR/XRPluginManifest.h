#pragma once
// One provider plug-in as its manifest ("ZorvaSubsystemsManifest.json") describes it: name, version, native
// library, whether its descriptors are managed providers, and its free properties. The subsystem manager keeps
// one record per accepted manifest and points every accepted descriptor at it.

#include "Modules/XR/XRLibrary.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <utility>

class JSONRead;

// A manifest property: text, a 32-bit integer, a number or a boolean. A new one is empty text.
struct XRManifestProperty
{
    enum Kind : int32_t
    {
        kText = 0,
        kInteger = 1,
        kNumber = 2,
        kBoolean = 3,
    };

    int32_t kind = kText;
    core::string text{kMemVR};
    // One cell for every kind: read as int32 for kInteger, double for kNumber, byte 0/1 for kBoolean.
    union
    {
        int32_t integer;
        double number;
        uint8_t boolean;
        uint64_t bits = 0;
    } value;
};

struct XRPluginManifest
{
    typedef std::map<core::string, XRManifestProperty, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, XRManifestProperty>, kMemVRId>>
        PropertyMap;

    core::string name{kMemVR};
    core::string version{kMemVR};
    core::string libraryName{kMemVR};
    // The manifest file that was read.
    core::string manifestPath{kMemVR};
    bool supportsManagedProviders = false;
    PropertyMap properties;
    XRLibrary library;

    // The manifest's top-level keys from the reader's root; absent keys leave their fields as they are.
    void Read(JSONRead& reader);
};
