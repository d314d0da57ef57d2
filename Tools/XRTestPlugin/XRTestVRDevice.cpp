/*
 * Plays a headset whose answers come from a script and whose incoming calls are logged. At startup
 * a callback is hooked to graphics device creation; when it fires, the device definition is
 * registered with the VR plug-in interface. Initialize then copies the script's settings into the
 * device block and fills its callback slots, through which the engine reaches the remaining
 * functions. Script and record are shared by these callbacks and the accessors at the end, so a
 * test sets the script, lets the engine run, and reads a copy of the record.
 */
#include "Tools/XRTestPlugin/XRTestVRDevice.h"

#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/VR/XRCompositorLayerManager.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <EGL/egl.h>
#ifndef GL_GLES_PROTOTYPES
// Must come before the GL header: with prototypes off, the header declares only types and
// constants, and ReadFirstPixel looks its functions up at run time.
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <cstring>
#include <mutex>

namespace xrtestplugin
{
namespace
{
// Meant for the record, since events can arrive on different threads. It is not recursive, so code
// holding it must not call GetTestHMDRecord or ResetTestHMD.
std::mutex s_RecordLock;

// A function-local static is built on first use, so it is ready even if something asks for it
// during static initialisation.
TestHMDRecord& Record()
{
    static TestHMDRecord record;
    return record;
}

TestHMDScript& Script()
{
    static TestHMDScript script;
    return script;
}

void OnEvent(int32_t code, intptr_t data)
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    // The thread id is stored with the event so that a test can check where it was delivered.
    Record().events.push_back({code, data, std::this_thread::get_id()});
}

void OnRenderThreadEvent(int32_t code, intptr_t data, const PluginRenderHelpers*)
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    Record().renderEvents.push_back({code, data, std::this_thread::get_id()});
}

// Clearing the name first and copying at most size - 1 characters keeps it terminated and leaves
// no remains of a longer earlier name. Position and rotation are both flagged as tracked, so
// callers must supply both.
void FillNode(VRNodeState& record, const char* name, uint32_t id, int32_t type, const Vector3f& position,
              const Quaternionf& rotation)
{
    std::memset(record.name, 0, sizeof(record.name));
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    record.uniqueId = id;
    record.nodeType = type;
    record.trackingFlags = kVRTrackedPosition | kVRTrackedRotation;
    record.position = position;
    record.rotation = rotation;
    record.tracked = 1;
}

// Builds all six poses from the script on each call, so a changed pose shows at the next query.
// The eyes and head share the scripted device id, while the hands have their own ids and fixed
// poses.
void NodeStates(void* records, uint32_t count)
{
    const TestHMDScript& script = Script();
    const Vector3f centre(script.centreEyePosition[0], script.centreEyePosition[1], script.centreEyePosition[2]);
    const Quaternionf rotation(script.centreEyeRotation[0], script.centreEyeRotation[1], script.centreEyeRotation[2],
                               script.centreEyeRotation[3]);
    // Half the eye distance along the head's own x axis, turned with the head. With the defaults
    // this is (0.032, 0, 0), which puts the left eye at x = -0.032 and the right at 0.032, both at
    // height 1.6.
    const Vector3f half = RotateVectorByQuat(rotation, Vector3f(script.eyeSeparation * 0.5f, 0.0f, 0.0f));
    const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
    VRNodeState* nodes = static_cast<VRNodeState*>(records);
    struct Node
    {
        const char* name;
        uint32_t id;
        int32_t type;
        Vector3f position;
        Quaternionf rotation;
    };
    const Node reported[] = {
        {"ZorvaTestHMD Left Eye", script.deviceId, kVRNodeLeftEye, centre - half, rotation},
        {"ZorvaTestHMD Right Eye", script.deviceId, kVRNodeRightEye, centre + half, rotation},
        {"ZorvaTestHMD Center Eye", script.deviceId, kVRNodeCenterEye, centre, rotation},
        {"ZorvaTestHMD Head", script.deviceId, kVRNodeHead, centre, rotation},
        {"ZorvaTestHMD Left Hand", kVRTestLeftHandId, kVRNodeLeftHand, Vector3f(-0.2f, 1.0f, 0.3f), identity},
        {"ZorvaTestHMD Right Hand", kVRTestRightHandId, kVRNodeRightHand, Vector3f(0.2f, 1.0f, 0.3f), identity},
    };
    // Writes the smaller of count and six records. A shorter buffer loses entries from the end of
    // the list, hands first, and records past the sixth are left as they came.
    for (uint32_t i = 0; i < count && i < sizeof(reported) / sizeof(reported[0]); ++i)
        FillNode(nodes[i], reported[i].name, reported[i].id, reported[i].type, reported[i].position,
                 reported[i].rotation);
}

// The right hand's controller: a trigger on axis 0, a stick on axes 2 and 5, buttons 0 and 3.
void ControllerStates(void* records, uint32_t count)
{
    // The code below writes to record 0 without further checks. One controller is reported, so
    // further records stay untouched.
    if (count == 0)
        return;
    const TestHMDScript& script = Script();
    VRControllerState& controller = *static_cast<VRControllerState*>(records);
    std::strncpy(controller.name, kVRTestControllerName, sizeof(controller.name) - 1);
    controller.controllerId = kVRTestControllerId;
    controller.axes[0] = script.trigger;
    // Fixed, distinct values of opposite sign, so that a mix-up of axes 2 and 5 is visible.
    controller.axes[2] = 0.25f;
    controller.axes[5] = -0.5f;
    controller.buttons[0] = script.primaryButton ? 1 : 0;
    controller.buttons[3] = 0;
}

void AddPose(IZorvaXRInputDeviceDefinition& definition)
{
    definition.AddFeatureWithUsage("TrackingState", kXRInputFeatureTypeDiscrete, "TrackingState");
    definition.AddFeatureWithUsage("IsTracked", kXRInputFeatureTypeBinary, "IsTracked");
    definition.AddFeatureWithUsage("Position", kXRInputFeatureTypeAxis3D, "DevicePosition");
    definition.AddFeatureWithUsage("Rotation", kXRInputFeatureTypeRotation, "DeviceRotation");
}

// The controller's features follow its record: axes 0, 2 and 5, then buttons 0 and 3.
void DescribeInputDevice(uint32_t localId, IZorvaXRInputDeviceDefinition* definition)
{
    if (localId == kVRTestControllerId)
    {
        definition->SetRole(kXRInputDeviceRoleRightController);
        definition->AddFeatureWithUsage("Trigger", kXRInputFeatureTypeAxis1D, "Trigger");
        definition->AddFeature("Axis2", kXRInputFeatureTypeAxis1D);
        definition->AddFeature("Axis5", kXRInputFeatureTypeAxis1D);
        definition->AddFeatureWithUsage("Primary", kXRInputFeatureTypeBinary, "PrimaryButton");
        definition->AddFeature("Button3", kXRInputFeatureTypeBinary);
        return;
    }
    // The headset's id comes from the script, so it is compared at run time. The controller is
    // tested first and would win if both ids were equal.
    if (localId == Script().deviceId)
    {
        definition->SetName(kVRDeviceName);
        definition->SetRole(kXRInputDeviceRoleHeadMounted);
        definition->AddFeatureWithUsage("CenterEye - Position", kXRInputFeatureTypeAxis3D, "CenterEyePosition");
        definition->AddFeatureWithUsage("CenterEye - Rotation", kXRInputFeatureTypeRotation, "CenterEyeRotation");
    }
    AddPose(*definition);
}

// The return value is a constant 1, whatever the count.
int32_t LayersRegistered(int32_t count)
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    Record().layerRegistrations.push_back(count);
    return 1;
}

// As a GL plug-in reads a texture it was handed: through a framebuffer of its own on the current context,
// leaving the engine's read binding as it was.
std::array<uint8_t, 4> ReadFirstPixel(void* nativeTexture)
{
    // Each early exit returns these zeros, so a failed read looks the same as a transparent black
    // texel.
    std::array<uint8_t, 4> pixel = {0, 0, 0, 0};
    // Without a current context the GL calls below would have nothing to act on.
    if (nativeTexture == nullptr || eglGetCurrentContext() == EGL_NO_CONTEXT)
        return pixel;
    const auto getInteger = reinterpret_cast<PFNGLGETINTEGERVPROC>(eglGetProcAddress("glGetIntegerv"));
    const auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
    const auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
    const auto attach =
        reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(eglGetProcAddress("glFramebufferTexture2D"));
    const auto readPixels = reinterpret_cast<PFNGLREADPIXELSPROC>(eglGetProcAddress("glReadPixels"));
    const auto deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
    if (getInteger == nullptr || genFramebuffers == nullptr || bindFramebuffer == nullptr || attach == nullptr ||
        readPixels == nullptr || deleteFramebuffers == nullptr)
        return pixel;
    GLint previous = 0;
    // Only the read binding is saved, because only that target is changed below; the draw
    // framebuffer stays as it was.
    getInteger(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // The native pointer carries the GL texture name as its value; it is not an address to
    // dereference.
    attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
           GLuint(reinterpret_cast<uintptr_t>(nativeTexture)), 0);
    // One RGBA pixel of unsigned bytes is four bytes, exactly the size of the array.
    readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    deleteFramebuffers(1, &framebuffer);
    return pixel;
}

// Adds one entry per submit, even an empty one when count is 0, so the number of entries equals
// the number of submits. The pixels are read before the lock is taken, which keeps slow GL
// readbacks from holding up other threads that log events.
void SubmitLayers(const CompositorLayerSubmit* layers, int32_t count)
{
    std::vector<std::array<uint8_t, 4>> pixels;
    for (int32_t i = 0; i < count; ++i)
        pixels.push_back(ReadFirstPixel(layers[i].nativeTexture));
    std::lock_guard<std::mutex> lock(s_RecordLock);
    Record().layerPixels.push_back(pixels);
}

void NodeReset()
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    ++Record().nodeResets;
}

// Just the instance id is kept; the position and rotation passed along are ignored.
void OverrideAdded(int32_t instanceID, const Vector3f*, const Quaternionf*)
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    Record().overrides.push_back(instanceID);
}

void RefreshInfo(VRDeviceBlock* block)
{
    // Taken from its own script field and not from the constant Initialize uses, so a test can set
    // a different ratio and see that a refresh reached the block.
    block->aspectRatio = Script().refreshedAspectRatio;
    std::strncpy(block->modelName, kVRDeviceModel, sizeof(block->modelName) - 1);
    std::lock_guard<std::mutex> lock(s_RecordLock);
    ++Record().refreshes;
}

bool RequestsPause()
{
    return Script().requestsPause;
}

// Nonzero is the answer while the script's quit switch is on.
intptr_t Poll()
{
    return Script().quit ? 1 : 0;
}

int32_t UserPresence()
{
    return Script().userPresence;
}

bool DeviceChanged(bool)
{
    return Script().deviceChanged;
}

void OcclusionMesh(int32_t eye, void** vertices, void** indices, int32_t* count)
{
    // Static because the caller receives pointers to these arrays, which have to outlive the call.
    // The positions are x, y pairs, and both eyes get the same triangle.
    static float positions[6] = {0.25f, 0.25f, 0.75f, 0.25f, 0.5f, 0.75f};
    static int32_t triangle[3] = {0, 1, 2};
    Record().occlusionMeshEyes.push_back(eye);
    *vertices = positions;
    *indices = triangle;
    *count = 3;
}

// The caller supplies the storage: 2 * columns * rows floats in each of positions and coordinates,
// and 6 * (columns - 1) * (rows - 1) indices. A 3 x 2 grid needs 12 floats in each and 12 indices.
void DistortionMesh(int32_t eye, int32_t columns, int32_t rows, float* positions, float* coordinates, int32_t* indices)
{
    {
        std::lock_guard<std::mutex> lock(s_RecordLock);
        Record().distortionMeshes.push_back({eye, columns, rows});
    }
    // A single row or column has no cells and would divide by zero below. The request has been
    // logged by now, but the output arrays are left untouched.
    if (columns < 2 || rows < 2)
        return;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            // Row by row, x varying fastest. In a 3 x 2 grid, vertex 4 is row 1, column 1, at
            // (0.5, 1).
            const size_t i = size_t(row) * size_t(columns) + size_t(column);
            positions[2 * i] = coordinates[2 * i] = float(column) / float(columns - 1);
            positions[2 * i + 1] = coordinates[2 * i + 1] = float(row) / float(rows - 1);
        }
    size_t next = 0;
    for (int32_t row = 0; row + 1 < rows; ++row)
        for (int32_t column = 0; column + 1 < columns; ++column)
        {
            const int32_t corner = row * columns + column, above = corner + columns;
            // Two triangles per cell that share the diagonal from corner to above + 1. In the 3 x
            // 2 grid the first cell gives 0, 1, 4 and 0, 4, 3, the second 1, 2, 5 and 1, 5, 4.
            const int32_t cell[6] = {corner, corner + 1, above + 1, corner, above + 1, above};
            for (const int32_t index : cell)
                indices[next++] = index;
        }
}

bool EyeProjection(int32_t eye, Matrix4x4f* out, float nearPlane, float farPlane)
{
    // A view 90 degrees wide reaches the near distance either side of the axis; each eye takes one half of it,
    // as high as it is wide, and eye 2 (culling) both.
    const float side = nearPlane;
    // With a near plane of 0.1, eye 0 spans -0.1 to 0 and eye 1 spans 0 to 0.1. Both run from
    // -0.05 to 0.05 vertically, so each is 0.1 by 0.1. Eye 2 spans -0.1 to 0.1 at the same height.
    const float left = eye == 1 ? 0.0f : -side, right = eye == 0 ? 0.0f : side;
    out->SetFrustum(left, right, -side * 0.5f, side * 0.5f, nearPlane, farPlane);
    return true;
}

bool DistortionChanged()
{
    return Script().distortionChanged;
}

// Copies the script into the block once. Later script changes do not alter which slots are filled,
// but the callbacks that are filled in still read the script at each call.
bool Initialize(VRDeviceBlock* block)
{
    const TestHMDScript& script = Script();
    {
        std::lock_guard<std::mutex> lock(s_RecordLock);
        ++Record().initializes;
    }
    // The attempt is already counted, so a refused start shows up in the record, and the block is
    // left untouched.
    if (!script.initializes)
        return false;
    block->refreshRate = kVRRefreshRate;
    block->aspectRatio = kVRAspectRatio;
    block->fieldOfView = 90.0f;
    block->providesFieldOfView = script.providesFieldOfView;
    std::strncpy(block->modelName, kVRDeviceModel, sizeof(block->modelName) - 1);
    block->supportedLayouts = script.supportedLayouts;
    block->eyeTextureWidth = script.eyeTextureWidth;
    block->eyeTextureHeight = script.eyeTextureHeight;
    block->eyeTextureSetCount = script.eyeTextureSetCount;
    block->colorFormat = script.colorFormat;
    block->depthFormatKey = script.depthFormatKey;
    block->eyeTextureFlags = script.eyeTextureFlags;
    // A switch that is off leaves a null slot, which tells the engine that the device has no such
    // callback. That differs from a callback that answers false or zero.
    block->occlusionMesh = script.occlusionMeshCallback ? &OcclusionMesh : nullptr;
    block->distortionMesh = script.distortionMeshCallback ? &DistortionMesh : nullptr;
    block->distortionChanged = script.distortionChangedCallback ? &DistortionChanged : nullptr;
    block->distortionMeshColumns = script.distortionColumns;
    block->distortionMeshRows = script.distortionRows;
    block->mirrorBlitMode = script.mirrorBlitMode;
    block->mirrorLetterbox = script.mirrorLetterbox;
    block->eyeProjection = script.eyeProjectionCallback ? &EyeProjection : nullptr;
    block->submitMode = script.submitMode;
    block->alwaysPause = script.alwaysPause;
    block->controlsPause = script.controlsPause;
    block->cannotBeUnloaded = script.cannotBeUnloaded;
    block->pacesFrames = script.pacesFrames;
    block->updateWhenInactive = script.updateWhenInactive;
    block->event = &OnEvent;
    block->renderThreadEvent = &OnRenderThreadEvent;
    block->refreshDeviceInfo = script.refreshInfoCallback ? &RefreshInfo : nullptr;
    block->pauseRequest = script.pauseRequestCallback ? &RequestsPause : nullptr;
    block->poll = script.pollCallback ? &Poll : nullptr;
    block->userPresence = script.userPresenceCallback ? &UserPresence : nullptr;
    block->deviceChanged = script.deviceChangedCallback ? &DeviceChanged : nullptr;
    block->deviceId = script.deviceId;
    block->compositorLayerCount = script.compositorLayers;
    block->compositorLayerBuffers = script.compositorLayerBuffers;
    // With no layers offered, the two layer slots keep whatever the block held on entry; the same
    // goes for the input slots below.
    if (script.compositorLayers > 0)
    {
        block->registerLayers = &LayersRegistered;
        block->submitLayers = &SubmitLayers;
    }
    block->trackedEyePoses = script.trackedEyePoses;
    if (script.inputCallbacks)
    {
        block->getNodeStates = &NodeStates;
        block->getControllerStates = &ControllerStates;
        block->trackerQuery = &NodeReset;
        block->cameraRegistered = &OverrideAdded;
        // Nested under inputCallbacks, so inputDefinitionCallback has no effect by itself.
        block->inputDeviceDefinition = script.inputDefinitionCallback ? &DescribeInputDevice : nullptr;
    }
    return true;
}

void Shutdown()
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    ++Record().shutdowns;
}

// The inner scope releases the lock before the script is read; the lock covers the counter alone.
bool IsPresent()
{
    {
        std::lock_guard<std::mutex> lock(s_RecordLock);
        ++Record().presenceQueries;
    }
    return Script().present;
}

intptr_t GraphicsAdapter(intptr_t argument)
{
    {
        std::lock_guard<std::mutex> lock(s_RecordLock);
        Record().adapterQueries.push_back(argument);
    }
    return Script().adapter;
}

// Returns the script's pointer as it is, null by default. The bytes belong to whoever set it and
// must stay alive while the engine may ask for them.
const uint8_t* AudioOutput()
{
    return Script().audioOutput;
}

const uint8_t* AudioInput()
{
    return Script().audioInput;
}

// A plain function with the signature the callback list takes, so that the same pointer can be
// registered in JoinStartup and removed in LeaveStartup.
void RegisterAtGraphicsStart()
{
    RegisterTestHMD();
}

void JoinStartup(void*)
{
    GetModuleCallbackRecord().gfxDeviceCreated.Register(&RegisterAtGraphicsStart);
}

void LeaveStartup(void*)
{
    GetModuleCallbackRecord().gfxDeviceCreated.Unregister(&RegisterAtGraphicsStart);
}

// As a plug-in linked into the application, ahead of the engine's modules, which join the same list later.
RuntimeInitCallbackRegistration s_Startup(&JoinStartup, &LeaveStartup, 0);
} // namespace

// Hands out the live object, so edits are seen by the callbacks at their next read.
TestHMDScript& GetTestHMDScript()
{
    return Script();
}

// Assigns fresh values into the existing objects, so references from GetTestHMDScript stay valid.
// A block that was already initialised keeps its slots and settings.
void ResetTestHMD()
{
    Script() = TestHMDScript();
    std::lock_guard<std::mutex> lock(s_RecordLock);
    Record() = TestHMDRecord();
}

// Copied while the lock is held, so the caller can walk the vectors while new events are still
// being logged.
TestHMDRecord GetTestHMDRecord()
{
    std::lock_guard<std::mutex> lock(s_RecordLock);
    return Record();
}

VRDeviceDefinition MakeTestHMDDefinition()
{
    VRDeviceDefinition definition;
    // Zeroing leaves unset callbacks null and, with the size - 1 copies below, keeps both names
    // terminated.
    std::memset(&definition, 0, sizeof(definition));
    std::strncpy(definition.deviceName, kVRDeviceName, sizeof(definition.deviceName) - 1);
    std::strncpy(definition.productName, kVRDeviceName, sizeof(definition.productName) - 1);
    definition.initialize = &Initialize;
    definition.shutdown = &Shutdown;
    definition.isPresent = &IsPresent;
    // The adapter and audio switches are read here, when the definition is made, and not in
    // Initialize. They must be set before RegisterTestHMD runs; switching them on later changes
    // nothing in a definition already registered.
    const TestHMDScript& script = Script();
    definition.graphicsAdapter = script.graphicsAdapterCallback ? &GraphicsAdapter : nullptr;
    definition.audioOutputDevice = script.audioCallbacks ? &AudioOutput : nullptr;
    definition.audioInputDevice = script.audioCallbacks ? &AudioInput : nullptr;
    return definition;
}

// Returns without a report if the interface table or the VR interface is missing, so the absence
// of a device is the only sign. Each successful lookup makes a new definition from the current
// script.
void RegisterTestHMD()
{
    const PluginInterfaceTable* plugins = GetPluginInterfaceTable();
    if (plugins == nullptr)
        return;
    const auto* vr = static_cast<const VRPluginInterface*>(
        plugins->FindInterfaceByWords(kVRPluginInterfaceID.high, kVRPluginInterfaceID.low));
    if (vr == nullptr)
        return;
    const VRDeviceDefinition definition = MakeTestHMDDefinition();
    vr->RegisterVRDevice(&definition);
}
} // namespace xrtestplugin
