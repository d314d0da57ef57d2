#pragma once
// What a VR device plug-in tells the engine about its device: names, the native libraries it needs, a few flags
// and the callbacks through which the engine initialises and asks it. Plug-ins built on their own hand it over by
// pointer and the engine keeps a copy, so the 856-byte layout is fixed. A null callback means "not provided".

#include <cstddef>
#include <cstdint>

struct VRDeviceBlock;

struct VRDeviceDefinition
{
    // Compared without regard to case.
    char deviceName[64];
    char productName[64];
    char libraryNames[5][64];
    uint32_t libraryCount;
    // XR subsystem kinds to create for the device; the kinds created become its capability bits.
    uint32_t requestedSubsystems;
    uint8_t reserved456[328];
    uint8_t flag0;
    uint8_t flag1;
    uint8_t perEyeFramebuffers;
    uint8_t flag3;
    uint8_t flag4;
    // Zero: the default splash screen follows the head.
    uint8_t splashFixed;
    // Non-zero: the eye textures may not be captured.
    uint8_t captureForbidden;
    uint8_t padding791;
    bool (*initialize)(VRDeviceBlock* block);
    void (*shutdown)();
    bool (*isPresent)();
    intptr_t (*graphicsAdapter)(intptr_t argument);
    // 16-byte device identifiers, null for the default device.
    const uint8_t* (*audioOutputDevice)();
    const uint8_t* (*audioInputDevice)();
    intptr_t (*hook1)(intptr_t a, intptr_t b);
    intptr_t (*hook2)(intptr_t a, intptr_t b);
};

#define ZORVA_VR_DEFINITION_FIELD(field, offset)                                                                       \
    static_assert(offsetof(VRDeviceDefinition, field) == offset, "plug-ins find " #field " at " #offset)
ZORVA_VR_DEFINITION_FIELD(productName, 64);
ZORVA_VR_DEFINITION_FIELD(libraryNames, 128);
ZORVA_VR_DEFINITION_FIELD(libraryCount, 448);
ZORVA_VR_DEFINITION_FIELD(requestedSubsystems, 452);
ZORVA_VR_DEFINITION_FIELD(flag0, 784);
ZORVA_VR_DEFINITION_FIELD(flag1, 785);
ZORVA_VR_DEFINITION_FIELD(perEyeFramebuffers, 786);
ZORVA_VR_DEFINITION_FIELD(splashFixed, 789);
ZORVA_VR_DEFINITION_FIELD(captureForbidden, 790);
ZORVA_VR_DEFINITION_FIELD(initialize, 792);
ZORVA_VR_DEFINITION_FIELD(isPresent, 808);
ZORVA_VR_DEFINITION_FIELD(graphicsAdapter, 816);
ZORVA_VR_DEFINITION_FIELD(audioOutputDevice, 824);
ZORVA_VR_DEFINITION_FIELD(audioInputDevice, 832);
ZORVA_VR_DEFINITION_FIELD(hook1, 840);
ZORVA_VR_DEFINITION_FIELD(hook2, 848);
#undef ZORVA_VR_DEFINITION_FIELD
static_assert(sizeof(VRDeviceDefinition) == 856, "plug-ins are compiled against an 856-byte definition");
