#pragma once
// The test plug-in's VR device, "ZorvaTestHMD": registered through the engine's VR plug-in interface when the
// graphics device is about to be made (the build settings are read by then; a build that does not enable the
// name keeps nothing). Its block asks for one separate set of eye textures, mirrored side by side. What its
// callbacks answer, and which of the switchable ones it fills in, is a script tests set before the device
// initialises; every main-thread and render-thread event it receives is recorded.

#include "Modules/VR/VRDeviceDefinition.h"

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace xrtestplugin
{
constexpr const char* kVRDeviceName = "ZorvaTestHMD";
constexpr const char* kVRDeviceModel = "ZorvaTestHMD 1";
constexpr float kVRRefreshRate = 60.0f;
constexpr float kVRAspectRatio = 0.9f;
constexpr uint32_t kVRTestHMDDeviceId = 7;
constexpr uint32_t kVRTestLeftHandId = 101;
constexpr uint32_t kVRTestRightHandId = 102;
constexpr uint32_t kVRTestControllerId = 103;
constexpr const char* kVRTestControllerName = "ZorvaTestHMD Controller";
// The separate layout.
constexpr uint32_t kVRTestHMDLayouts = 1;

struct TestHMDScript
{
    bool present = true;
    bool initializes = true;
    // Switchable callbacks: filled into the block at initialise only when set.
    bool pauseRequestCallback = false;
    bool pollCallback = true;
    bool refreshInfoCallback = true;
    bool userPresenceCallback = false;
    bool deviceChangedCallback = false;
    bool graphicsAdapterCallback = false;
    bool audioCallbacks = false;
    // Their answers, read at each call.
    bool requestsPause = false;
    bool quit = false;
    float refreshedAspectRatio = kVRAspectRatio;
    int32_t userPresence = 1;
    bool deviceChanged = false;
    intptr_t adapter = 0;
    const uint8_t* audioOutput = nullptr;
    const uint8_t* audioInput = nullptr;
    // Block settings written at initialise.
    // With it the headset gives cameras its field of view, 90 degrees.
    bool providesFieldOfView = false;
    uint32_t submitMode = 0;
    bool alwaysPause = false;
    bool controlsPause = false;
    bool cannotBeUnloaded = false;
    bool pacesFrames = false;
    bool updateWhenInactive = false;
    // Eye textures: one separate set of 64 x 64 eyes; a layout of 0 renders to the frame buffer.
    uint32_t supportedLayouts = kVRTestHMDLayouts;
    // Tracking: with input callbacks the plug-in reports its eyes, head and two hands (the headset's nodes under
    // the block's device id) and one controller.
    bool inputCallbacks = false;
    bool trackedEyePoses = false;
    uint32_t deviceId = kVRTestHMDDeviceId;
    float centreEyePosition[3] = {0.0f, 1.6f, 0.0f};
    float centreEyeRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float eyeSeparation = 0.064f;
    float trigger = 0.5f;
    bool primaryButton = true;
    // With it the plug-in describes its input devices itself: the controller as a right hand with a "Trigger".
    bool inputDefinitionCallback = false;
    // Compositor layers the block offers (0: none), each of this many buffers.
    int32_t compositorLayers = 0;
    int32_t compositorLayerBuffers = 2;
    uint32_t eyeTextureWidth = 64;
    uint32_t eyeTextureHeight = 64;
    int32_t eyeTextureSetCount = 1;
    uint32_t colorFormat = 0;
    uint32_t depthFormatKey = 0;
    uint32_t eyeTextureFlags = 0;
    // An occlusion mesh: per eye a triangle about the middle of the viewport, (0.25, 0.25), (0.75, 0.25), (0.5, 0.75).
    bool occlusionMeshCallback = false;
    // The lens-distortion grid: identity (positions and texture coordinates both the grid's place in 0..1) over
    // the block's columns and rows (0 meaning the engine's default). The changed poll answers `distortionChanged`.
    bool distortionMeshCallback = true;
    int32_t distortionColumns = 0;
    int32_t distortionRows = 0;
    bool distortionChangedCallback = false;
    bool distortionChanged = false;
    // Both eyes side by side on the screen, each whole (letterboxed where its shape differs from its half).
    int32_t mirrorBlitMode = 3;
    uint32_t mirrorLetterbox = 1;
    // Per-eye projections: each eye sees its half of a view 90 degrees wide, the left eye the left half, the
    // right eye the right half (eye 2, for culling, the whole view), square per eye.
    bool eyeProjectionCallback = true;
};

struct TestHMDEvent
{
    int32_t code;
    intptr_t data;
    std::thread::id thread;
};

struct TestHMDRecord
{
    std::vector<TestHMDEvent> events;
    std::vector<TestHMDEvent> renderEvents;
    int initializes = 0;
    int shutdowns = 0;
    int refreshes = 0;
    int presenceQueries = 0;
    // The argument of every adapter query, in order.
    std::vector<intptr_t> adapterQueries;
    int nodeResets = 0;
    // Transforms the tracker started to move, by instance ID.
    std::vector<int32_t> overrides;
    // What each submitted layer's texture read back as at its first pixel (RGBA8), per submit, in layer order;
    // zero when there was no GL context to read it with.
    std::vector<std::vector<std::array<uint8_t, 4>>> layerPixels;
    std::vector<int32_t> layerRegistrations;
    std::vector<int32_t> occlusionMeshEyes;
    // The eye of every distortion grid asked for, with its columns and rows.
    std::vector<std::array<int32_t, 3>> distortionMeshes;
};

// The script the callbacks answer from; ResetTestHMD puts back the defaults and clears the record.
TestHMDScript& GetTestHMDScript();
void ResetTestHMD();
// A copy of the record (render events arrive on the render thread in threaded mode).
TestHMDRecord GetTestHMDRecord();
// The definition the plug-in registers.
VRDeviceDefinition MakeTestHMDDefinition();
// Registers it through the interface found in the plug-in interface registry.
void RegisterTestHMD();
} // namespace xrtestplugin
