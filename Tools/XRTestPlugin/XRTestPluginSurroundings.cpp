// The test plug-in's camera, depth and meshing providers. Each registers its lifecycle callbacks under its id;
// its Initialize hands the kind's provider to the engine, as a device plug-in would once it is ready.

#include "Modules/XR/Subsystems/Camera/XRCameraSubsystemInterface.h"
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystemInterface.h"
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystemInterface.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"

#include <GLES3/gl32.h>

#include <cstring>

namespace xrtestplugin
{
namespace
{
// Supplies the engine with canned camera frames, a fixed point cloud and a single cube mesh, and
// counts what was delivered so that callers can check it. RegisterSurroundingsProviders looks up
// the three interfaces, keeps them here and registers lifecycle callbacks for each one it found.
// The Initialize callbacks later use these pointers to hand over the provider functions, which
// then answer the engine's requests. The setters at the end change shared state that the providers
// read on their next call.
const XRCameraInterface* s_Camera = nullptr;
const XRDepthInterface* s_Depth = nullptr;
const XRMeshSubsystemInterface* s_Mesh = nullptr;

CameraColor s_CameraColor = kCameraGreen;
// Indexed by CameraColor, so its values have to stay below 2. Zero means not created yet, since GL
// does not hand out 0 as a texture name.
uint32_t s_CameraTextures[2] = {0, 0};
bool s_OwnArrays = false;

// ---- Camera: two GL textures made on the first frame, on the thread that owns the context.

template <class F> F GL(const char* name)
{
    return reinterpret_cast<F>(GetGLProcAddress(name));
}

// Returns 0 when a GL entry point can't be resolved, which GetCameraFrame turns into a failed
// frame. Needs a current context on the calling thread.
uint32_t MakeFilledTexture(uint8_t red, uint8_t green)
{
    auto genTextures = GL<PFNGLGENTEXTURESPROC>("glGenTextures");
    auto bindTexture = GL<PFNGLBINDTEXTUREPROC>("glBindTexture");
    auto texImage = GL<PFNGLTEXIMAGE2DPROC>("glTexImage2D");
    auto getInteger = GL<PFNGLGETINTEGERVPROC>("glGetIntegerv");
    if (genTextures == nullptr || bindTexture == nullptr || texImage == nullptr || getInteger == nullptr)
        return 0;
    uint8_t texels[kCameraTextureSize * kCameraTextureSize * 4];
    for (uint32_t i = 0; i < kCameraTextureSize * kCameraTextureSize; ++i)
    {
        texels[i * 4 + 0] = red;
        texels[i * 4 + 1] = green;
        texels[i * 4 + 2] = 0;
        texels[i * 4 + 3] = 255;
    }
    // The engine keeps its own record of what is bound: put its binding back.
    GLint previous = 0;
    // This reads the binding of the active texture unit, the same one that the bind below changes,
    // so restoring it needs no unit switch.
    getInteger(GL_TEXTURE_BINDING_2D, &previous);
    GLuint name = 0;
    genTextures(1, &name);
    bindTexture(GL_TEXTURE_2D, name);
    texImage(GL_TEXTURE_2D, 0, GL_RGBA8, kCameraTextureSize, kCameraTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    bindTexture(GL_TEXTURE_2D, GLuint(previous));
    return name;
}

// Green stands for the pair: while it is 0, each call tries to make both textures again. After
// that the call just picks one by the current colour, so a colour change needs no upload.
int32_t GetCameraFrame(XRSubsystemHandle, void*, const XRCameraFrameParams*, XRCameraFrame* frame)
{
    if (s_CameraTextures[kCameraGreen] == 0)
    {
        s_CameraTextures[kCameraGreen] = MakeFilledTexture(0, 255);
        s_CameraTextures[kCameraRed] = MakeFilledTexture(255, 0);
    }
    if (s_CameraTextures[s_CameraColor] == 0)
        return kXRFailure;
    // Counted after the failure exit, so the count covers delivered frames only. The same number
    // serves as the timestamp below: the first delivered frame carries 1, the second 2, if the
    // count began at zero.
    ++GetCounts().cameraFrames;
    XRCameraTextureDesc& desc = frame->textures[0];
    desc.nativeTexture = reinterpret_cast<void*>(uintptr_t(s_CameraTextures[s_CameraColor]));
    desc.width = kCameraTextureSize;
    desc.height = kCameraTextureSize;
    desc.graphicsFormat = kFormatRGBA8_UNorm;
    std::strncpy(desc.propertyName, kCameraTextureProperty, sizeof(desc.propertyName) - 1);
    frame->textureCount = 1;
    frame->timestamp = GetCounts().cameraFrames;
    frame->flags = kXRCameraFrameTimestamp;
    return kXRSuccess;
}

int32_t CameraFunction3(XRSubsystemHandle, void*)
{
    return kXRSuccess;
}

// Uses s_Camera unchecked: this callback is registered only when the camera interface was found.
int32_t InitializeCamera(XRSubsystemHandle handle, void*)
{
    const XRCameraProvider provider = {nullptr, &GetCameraFrame, nullptr, &CameraFunction3};
    return s_Camera->SetCameraProvider(handle, &provider);
}

// Clearing the names matters as much as deleting them: GetCameraFrame takes a zero as the signal
// to make new textures after a restart.
void ShutdownCamera(XRSubsystemHandle, void*)
{
    auto deleteTextures = GL<PFNGLDELETETEXTURESPROC>("glDeleteTextures");
    if (deleteTextures != nullptr && s_CameraTextures[0] != 0)
        deleteTextures(2, s_CameraTextures);
    s_CameraTextures[0] = s_CameraTextures[1] = 0;
}

// ---- Depth: known points, on the engine's job worker.

int32_t GetPointCloud(XRSubsystemHandle, void*, XRPointCloudBuffersHandle buffers)
{
    // The resize comes before the arrays are fetched, so that they have room for the kPointCount
    // entries written below. A failed resize leaves the count of clouds unchanged.
    if (s_Depth->ResizePointCloud(buffers, kPointCount) != kXRSuccess)
        return kXRFailure;
    Vector3f* points = s_Depth->GetPointCloudPoints(buffers);
    float* confidences = s_Depth->GetPointCloudConfidences(buffers);
    for (uint32_t i = 0; i < kPointCount; ++i)
    {
        points[i] = Vector3f(PointCoordinate(i, 0), PointCoordinate(i, 1), PointCoordinate(i, 2));
        confidences[i] = PointConfidence(i);
    }
    ++GetCounts().pointClouds;
    return kXRSuccess;
}

int32_t InitializeDepth(XRSubsystemHandle handle, void*)
{
    const XRDepthProvider provider = {nullptr, &GetPointCloud};
    return s_Depth->SetDepthProvider(handle, &provider);
}

// ---- Meshing: one cube, 8 corners and 12 triangles, coloured by corner.

const Vector3f kCubeCorners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                  {0.5f, 0.5f, -0.5f},   {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                  {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};
// A corner's index encodes its position: bit 0 picks the sign of x, bit 1 of y, bit 2 of z, so
// corner 5 (binary 101) is (0.5, -0.5, 0.5). Each run of six indices is one face, in the order -z,
// +z, -y, +y, -x, +x. For each triangle a, b, c, the cross product (b - a) x (c - a) points out of
// the cube; keep that winding when editing.
const uint16_t kCubeIndices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
// Opaque white, as the engine reads 32-bit colours (r, g, b, a bytes).
const uint32_t kCubeColors[8] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// Reports the same id as added on each call, with no memory of earlier ones. GenerateCube accepts
// only this id.
int32_t GetMeshInfos(XRSubsystemHandle, void*, XRMeshInfosHandle infos)
{
    MeshInfo* info = s_Mesh->AllocateMeshInfos(infos, 1);
    if (info == nullptr)
        return kXRFailure;
    info->meshId.first = kCubeMeshIdFirst;
    info->meshId.second = kCubeMeshIdSecond;
    info->changeState = kXRMeshAdded;
    return kXRSuccess;
}

int32_t GenerateCube(XRSubsystemHandle, void*, const TrackableId* meshId, ZorvaXRMeshDataAllocator* allocator)
{
    if (meshId->first != kCubeMeshIdFirst || meshId->second != kCubeMeshIdSecond)
        return kXRFailure;
    // Two ways to deliver the same cube: point the engine at the plug-in's arrays, or fill arrays
    // the engine allocates.
    if (s_OwnArrays)
    {
        MeshDescription description = {};
        // The casts only satisfy the description's non-const fields; the arrays are const and must
        // not be written through. They have static storage, so the pointers stay valid after this
        // call returns. Attributes not set here stay null from the empty initialiser.
        description.positions = const_cast<Vector3f*>(kCubeCorners);
        description.colors = const_cast<uint32_t*>(kCubeColors);
        description.indices = const_cast<uint16_t*>(kCubeIndices);
        description.vertexCount = 8;
        description.indexCount = 36;
        description.indexFormat = kXRMeshIndexFormat16;
        s_Mesh->SetMesh(allocator, &description);
    }
    else
    {
        MeshDescription* description =
            s_Mesh->AllocateMesh(allocator, 8, 36, kXRMeshIndexFormat16, kXRMeshAttributeColors, 0);
        if (description == nullptr)
            return kXRFailure;
        std::memcpy(description->positions, kCubeCorners, sizeof(kCubeCorners));
        // The colour array may be absent even though it was requested, so it is copied only when
        // present.
        if (description->colors != nullptr)
            std::memcpy(description->colors, kCubeColors, sizeof(kCubeColors));
        std::memcpy(description->indices, kCubeIndices, sizeof(kCubeIndices));
    }
    s_Mesh->SetMeshUserValue(allocator, kCubeUserValue);
    ++GetCounts().meshesGenerated;
    return kXRSuccess;
}

// Keeps the user value of the latest release, which can be compared with the kCubeUserValue
// attached in GenerateCube.
int32_t ReleaseCube(XRSubsystemHandle, void*, const TrackableId*, uint64_t userValue)
{
    ++GetCounts().meshesReleased;
    GetCounts().lastReleasedValue = userValue;
    return kXRSuccess;
}

int32_t InitializeMeshing(XRSubsystemHandle handle, void*)
{
    const MeshProvider provider = {nullptr, &GetMeshInfos, &GenerateCube, &ReleaseCube};
    s_Mesh->RegisterMeshProvider(handle, &provider);
    return kXRSuccess;
}

int32_t Succeed(XRSubsystemHandle, void*)
{
    return kXRSuccess;
}

void DoNothing(XRSubsystemHandle, void*) {}
} // namespace

void SetCameraColor(CameraColor color)
{
    s_CameraColor = color;
}

// Gives 0 before the first camera frame and again after ShutdownCamera.
uint32_t GetCameraTextureName(CameraColor color)
{
    return s_CameraTextures[color];
}

// Gives each coordinate its own value, so swapped points or axes show up: point 2, axis 1 gives 2
// * 3 + 1 + 1 = 8. GetPointCloud fills its points from here, so expected values can come from the
// same formula.
float PointCoordinate(uint32_t point, uint32_t axis)
{
    return float(point * 3 + axis + 1);
}

// Rises in quarters: point 0 gives 0.25 and point 3 gives 1.0. A fifth point would go above 1.
float PointConfidence(uint32_t point)
{
    return float(point + 1) / 4.0f;
}

void SetMeshUsesOwnArrays(bool own)
{
    s_OwnArrays = own;
}

// The pointers must be stored before any registration, because the Initialize callbacks
// dereference them. A missing interface skips just its own provider.
void RegisterSurroundingsProviders(const PluginInterfaceTable& registry)
{
    s_Camera = static_cast<const XRCameraInterface*>(
        registry.FindInterfaceByWords(kXRCameraInterfaceIDHigh, kXRCameraInterfaceIDLow));
    s_Depth = static_cast<const XRDepthInterface*>(
        registry.FindInterfaceByWords(kXRDepthInterfaceIDHigh, kXRDepthInterfaceIDLow));
    s_Mesh = static_cast<const XRMeshSubsystemInterface*>(
        registry.FindInterfaceByWords(kXRMeshInterfaceIDHigh, kXRMeshInterfaceIDLow));
    if (s_Camera != nullptr)
    {
        const XRLifecycleProvider camera = {nullptr, &InitializeCamera, &Succeed, &DoNothing, &ShutdownCamera};
        s_Camera->RegisterLifecycleProvider(kPluginName, kCameraId, &camera);
    }
    if (s_Depth != nullptr)
    {
        const XRLifecycleProvider depth = {nullptr, &InitializeDepth, &Succeed, &DoNothing, &DoNothing};
        s_Depth->RegisterLifecycleProvider(kPluginName, kDepthId, &depth);
    }
    if (s_Mesh != nullptr)
    {
        const XRLifecycleProvider meshing = {nullptr, &InitializeMeshing, &Succeed, &DoNothing, &DoNothing};
        s_Mesh->RegisterLifecycleProvider(kPluginName, kMeshingId, &meshing);
    }
}
} // namespace xrtestplugin
