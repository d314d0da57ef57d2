/*
 * Connects the engine's VR device callbacks to one VuforiaIntegration held in s_Vuforia.
 * Registration hands over a definition whose initialize callback creates that object, loads the
 * library's function table and fills the device block with default sizes and function pointers.
 * The engine then calls free functions in this block, which forward to the object and return false
 * or log an error when it is null. RefreshDeviceInfo and PollDistortionChanged do their library
 * reads between updateState and endUpdate. The poll fetches the distortion meshes, and
 * GetDistortionMesh later copies them into the engine's arrays.
 */
#include "Modules/VR/Vuforia/VRVuforia.h"

#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRInputRecords.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kVuforiaGridSize = 20;
constexpr uint32_t kVuforiaEyeSize = 1024;
constexpr double kVuforiaRadiansToDegrees = 180.0 / 3.14159265358979323846;

// The block's callbacks carry no context argument, so they find the integration through this
// pointer. InitializeVuforia sets it and FreeVuforia clears it, which is why each callback tests
// it first.
VuforiaIntegration* s_Vuforia = nullptr;

void FreeVuforia()
{
    if (s_Vuforia == nullptr)
        return;
    ZORVA_DELETE(s_Vuforia, kMemVR);
    s_Vuforia = nullptr;
}

void VuforiaEvent(int32_t code, intptr_t)
{
    if (code == kVRDeviceEventShutdown)
        FreeVuforia();
}

// Runs on the render thread, so it stays away from s_Vuforia, which the main-thread event frees
// without a lock. Either helper may be null and is then skipped.
void VuforiaRenderThreadEvent(int32_t code, intptr_t, const PluginRenderHelpers* helpers)
{
    if (code != kVRRenderThreadEventShutdown || helpers == nullptr)
        return;
    if (helpers->beforePluginRender != nullptr)
        helpers->beforePluginRender();
    if (helpers->afterPluginRender != nullptr)
        helpers->afterPluginRender();
}

const char* const kVuforiaTrackingFailed = "VRVuforia: Update tracking failed, can't update tracking from VRVuforia.";
const char* const kVuforiaDeviceInfoFailed =
    "VRVuforia: Update device info failed, can't update device info from VRVuforia.";
const char* const kVuforiaDistortionMeshFailed =
    "VRVuforia: Get distortion mesh failed, can't get distortion mesh from VRVuforia.";

void VuforiaNodeStates(void* records, uint32_t count)
{
    if (s_Vuforia != nullptr)
        s_Vuforia->GetNodeStates(records, count);
    else
        ErrorString(kVuforiaTrackingFailed);
}

void VuforiaDeviceInfo(VRDeviceBlock* block)
{
    if (s_Vuforia != nullptr)
        s_Vuforia->RefreshDeviceInfo(block);
    else
        ErrorString(kVuforiaDeviceInfoFailed);
}

// The two trailing floats are ignored: the library's matrix is handed on as it comes.
bool VuforiaEyeProjection(int32_t eye, Matrix4x4f* out, float, float)
{
    return s_Vuforia != nullptr && s_Vuforia->GetEyeProjection(eye, out);
}

bool VuforiaCullingMatrices(Matrix4x4f* view, Matrix4x4f* projection)
{
    return s_Vuforia != nullptr && s_Vuforia->GetCullingMatrices(view, projection);
}

void VuforiaDistortionMeshRequest(int32_t eye, int32_t columns, int32_t rows, float* positions,
                                  float* textureCoordinates, int32_t* indices)
{
    if (s_Vuforia != nullptr)
        s_Vuforia->GetDistortionMesh(eye, columns, rows, positions, textureCoordinates, indices);
    else
        ErrorString(kVuforiaDistortionMeshFailed);
}

bool VuforiaDistortionPoll()
{
    return s_Vuforia != nullptr && s_Vuforia->PollDistortionChanged();
}

bool InitializeVuforia(VRDeviceBlock* block)
{
    // A second initialise replaces the earlier object instead of leaking it.
    FreeVuforia();
    s_Vuforia = ZORVA_NEW(VuforiaIntegration, kMemVR)(block);
    if (s_Vuforia->Initialize())
        return true;
    // A failed object is deleted at once, so GetVuforiaIntegration and the callbacks see null and
    // not a half-initialised integration.
    FreeVuforia();
    return false;
}

bool VuforiaPresent()
{
    return s_Vuforia != nullptr && s_Vuforia->IsPresent();
}

void WriteVuforiaPose(VRNodeState& record, const char* name, int32_t node, const float* position, const float* rotation)
{
    // Clears fields that are not set below, so the caller's old record contents don't show
    // through. The name is cut to fit its array and stays terminated.
    std::memset(&record, 0, sizeof(record));
    std::snprintf(record.name, sizeof(record.name), "%s", name);
    record.nodeType = node;
    record.uniqueId = uint32_t(node);
    record.position = Vector3f(position[0], position[1], position[2]);
    record.rotation = Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]);
    record.trackingFlags = kVRTrackedPosition | kVRTrackedRotation;
    record.tracked = 1;
}
} // namespace

VuforiaIntegration::VuforiaIntegration(VRDeviceBlock* block) : m_Block(block)
{
    // Null entries let the checks on optional functions work before a library has filled the
    // table.
    std::memset(&m_Table, 0, sizeof(m_Table));
}

VuforiaIntegration::~VuforiaIntegration()
{
    FreeMeshes();
}

// Deletes only the mesh records. The arrays they point to are not freed here. The loop takes each
// pointer by reference so that the member itself becomes null and a repeated call does nothing.
void VuforiaIntegration::FreeMeshes()
{
    for (VuforiaDistortionMesh*& mesh : m_Meshes)
        if (mesh != nullptr)
        {
            ZORVA_DELETE(mesh, kMemVR);
            mesh = nullptr;
        }
}

bool VuforiaIntegration::Initialize()
{
    // The block is written only after the load succeeds, so a failure leaves it as it was.
    if (!ShellLoadVRIntegrationPlugin(ShellVRIntegration::Vuforia, &m_Table, "VuforiaWrapper"))
    {
        ErrorString("VRVuforia: Loading Vuforia Plugin failed.");
        ErrorString("VRVuforia: Initialization failed, can't initialize VRVuforia.");
        return false;
    }
    VRDeviceBlock& block = *m_Block;
    // Starting values: RefreshDeviceInfo overwrites the grid and the eye texture size with what
    // the library reports.
    block.distortionMeshColumns = kVuforiaGridSize;
    block.distortionMeshRows = kVuforiaGridSize;
    block.supportedLayouts = 1;
    block.eyeTextureWidth = kVuforiaEyeSize;
    block.eyeTextureHeight = kVuforiaEyeSize;
    block.eyeTextureSetCount = 1;
    block.eyeTextureFlags = 0;
    block.mirrorBlitMode = 5;
    block.mirrorModeLocked = false;
    block.submitMode = 2;
    block.skyboxInsideFarPlane = true;
    block.invertEyeOffset = false;
    block.trackedEyePoses = true;
    block.providesFieldOfView = true;
    block.providesAspectRatio = true;
    block.providesStereoSeparation = true;
    block.providesMirrorRects = false;
    block.alwaysPause = false;
    block.cannotBeUnloaded = false;
    block.nativePointer = nullptr;
    block.event = &VuforiaEvent;
    block.renderThreadEvent = &VuforiaRenderThreadEvent;
    block.getNodeStates = &VuforiaNodeStates;
    block.refreshDeviceInfo = &VuforiaDeviceInfo;
    block.eyeProjection = &VuforiaEyeProjection;
    block.cullingMatrices = &VuforiaCullingMatrices;
    block.distortionMesh = &VuforiaDistortionMeshRequest;
    block.distortionChanged = &VuforiaDistortionPoll;
    // Set last. The other methods test this flag before they call into the table.
    m_Loaded = true;
    return true;
}

bool VuforiaIntegration::IsPresent() const
{
    return m_Loaded && m_Table.queryDevicePresence != nullptr && m_Table.queryDevicePresence();
}

// Fills at most three records, in the order left eye, right eye, centre eye; a larger count leaves
// the rest untouched. The index doubles as node type and unique id.
void VuforiaIntegration::GetNodeStates(void* records, uint32_t count)
{
    if (records == nullptr)
        return;
    VRNodeState* nodes = static_cast<VRNodeState*>(records);
    const char* const names[3] = {"Left Eye", "Right Eye", "Center Eye"};
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 3); ++i)
    {
        if (!m_Loaded || m_Table.getEyePoses == nullptr)
        {
            ErrorString(kVuforiaTrackingFailed);
            return;
        }
        // Each row holds one eye: position in elements 0 to 2, rotation in 3 to 6. The library
        // writes both eyes on every call, and the call is repeated for each record.
        float poses[2][7] = {};
        m_Table.getEyePoses(poses[0], poses[0] + 3, poses[1], poses[1] + 3);
        // The library reports no centre pose, so record 2 gets the origin with an identity
        // rotation and is still marked as tracked.
        const float centre[7] = {0, 0, 0, 0, 0, 0, 1};
        const float* pose = i < 2 ? poses[i] : centre;
        WriteVuforiaPose(nodes[i], names[i], int32_t(i), pose, pose + 3);
    }
}

// Writes to the block passed in, which need not be the one given to the constructor. The library
// is asked for size, field of view and mesh grid before endUpdate, and is told of the read
// afterwards.
bool VuforiaIntegration::RefreshDeviceInfo(VRDeviceBlock* block)
{
    if (!m_Loaded || block == nullptr)
    {
        ErrorString(kVuforiaDeviceInfoFailed);
        return false;
    }
    std::snprintf(block->modelName, sizeof(block->modelName), "%s", "Vuforia");
    m_Table.updateState();
    int32_t size[2] = {0, 0};
    m_Table.getRenderSize(size);
    // A zero height gives aspect 0, which also skips the field of view below and so avoids a
    // division by zero.
    const float aspect = size[1] != 0 ? float(size[0]) / float(size[1]) : 0.0f;
    block->aspectRatio = aspect;
    float angles[2] = {0.0f, 0.0f};
    m_Table.getFieldOfView(angles);
    // The two angles are in radians; half their sum is turned from the horizontal to the vertical
    // half angle by dividing its tangent by the aspect, then doubled and converted to degrees.
    // With both angles at 0.7854 and aspect 2, tan is 1, atan(0.5) is 26.57 degrees, and the
    // result is about 53.13.
    if (aspect > 0.0f)
        block->fieldOfView =
            float(kVuforiaRadiansToDegrees * 2.0 * std::atan(std::tan((angles[0] + angles[1]) / 2.0) / double(aspect)));
    int32_t columns = 0, rows = 0;
    m_Table.getDistortionMeshResolution(&columns, &rows);
    block->distortionMeshColumns = columns;
    block->distortionMeshRows = rows;
    // Kept so that GetDistortionMesh can limit its copy to the library's own grid.
    m_LibraryColumns = columns;
    m_LibraryRows = rows;
    block->supportedLayouts = 1;
    // A negative size becomes 0 here; a bare cast would turn -1 into 4294967295.
    block->eyeTextureWidth = uint32_t(std::max(0, size[0]));
    block->eyeTextureHeight = uint32_t(std::max(0, size[1]));
    m_Table.endUpdate();
    m_Table.onDeviceInfoRead(1);
    block->eyeTextureSetCount = 1;
    block->eyeTextureFlags = 0;
    return true;
}

bool VuforiaIntegration::GetEyeProjection(int32_t eye, Matrix4x4f* out)
{
    if (eye < 0 || eye > 1 || !m_Loaded || out == nullptr)
        return false;
    Matrix4x4f matrix;
    // The library writes into a local matrix, so the caller's matrix stays unchanged when the
    // answer is 0.
    const int32_t answer = m_Table.getProjectionMatrix(eye, matrix.GetPtr());
    if (answer != 0)
        *out = matrix;
    return answer != 0;
}

bool VuforiaIntegration::GetCullingMatrices(Matrix4x4f* view, Matrix4x4f* projection)
{
    // A library without the entry has nothing to say about culling: the engine keeps its own matrices.
    if (!m_Loaded || m_Table.getCullingMatrices == nullptr || view == nullptr || projection == nullptr)
        return false;
    Matrix4x4f a, b;
    // The library's first output is the projection and its second the view, so a ends up in
    // *projection and b goes into the view product.
    if (m_Table.getCullingMatrices(a.GetPtr(), b.GetPtr()) == 0)
        return false;
    // The library's view is multiplied by the engine's incoming view, so *view is both input and
    // output. The order matters because matrix products don't commute.
    Matrix4x4f combined = b;
    combined *= *view;
    *view = combined;
    *projection = a;
    return true;
}

// Copies the mesh fetched by the last successful poll into the caller's arrays. Having no mesh
// yet, or an empty grid, still counts as success but copies nothing and does not call
// onMeshCopied.
bool VuforiaIntegration::GetDistortionMesh(int32_t eye, int32_t columns, int32_t rows, float* positions,
                                           float* textureCoordinates, int32_t* indices)
{
    if (!m_Loaded)
    {
        ErrorString(kVuforiaDistortionMeshFailed);
        return false;
    }
    const VuforiaDistortionMesh* mesh = m_Meshes[eye == 0 ? 0 : 1];
    if (mesh == nullptr || columns < 1 || rows < 1)
        return true;
    // The engine's arrays hold a grid of columns x rows; the library's mesh holds its own grid, when it said.
    size_t vertices = size_t(columns) * size_t(rows);
    // Taking the smaller grid keeps the copy inside both sides: a 20 x 20 request against a 10 x
    // 10 library grid copies 100 vertices, not 400.
    if (m_LibraryColumns > 0 && m_LibraryRows > 0)
        vertices = std::min(vertices, size_t(m_LibraryColumns) * size_t(m_LibraryRows));
    if (mesh->positions != nullptr && mesh->textureCoordinates != nullptr && positions != nullptr &&
        textureCoordinates != nullptr)
        for (size_t k = 0; k < vertices; ++k)
        {
            textureCoordinates[2 * k] = mesh->textureCoordinates[2 * k];
            textureCoordinates[2 * k + 1] = mesh->textureCoordinates[2 * k + 1];
            // Maps positions from the -1 to 1 range to 0 to 1, so -1 becomes 0 and 0 becomes 0.5.
            // The source has three floats per vertex and the target two, hence the different
            // strides; z is dropped.
            positions[2 * k] = float(double(mesh->positions[3 * k]) * 0.5 + 0.5);
            positions[2 * k + 1] = float(double(mesh->positions[3 * k + 1]) * 0.5 + 0.5);
        }
    if (mesh->indexCount >= 6 && mesh->indices != nullptr && indices != nullptr)
    {
        // Each grid cell takes six indices, two triangles. A 20 x 20 grid has 19 x 19 = 361 cells,
        // so at most 2166 indices are written. Only whole groups are copied: an indexCount of 20
        // gives 3 groups, 18 indices.
        const size_t cells = size_t(columns - 1) * size_t(rows - 1);
        const size_t groups = std::min(size_t(mesh->indexCount) / 6, cells);
        for (size_t i = 0; i < groups * 6; ++i)
            indices[i] = int32_t(mesh->indices[i]);
    }
    m_Table.onMeshCopied();
    return true;
}

// Returns true only when new meshes were fetched. The old records are deleted on the way, so a
// pointer obtained from GetMesh earlier must not be used after that.
bool VuforiaIntegration::PollDistortionChanged()
{
    // The loaded test comes first because hasChanged is null until the library has filled the
    // table.
    if (!m_Loaded || m_Table.hasChanged() == 0)
        return false;
    m_Table.updateState();
    FreeMeshes();
    for (VuforiaDistortionMesh*& mesh : m_Meshes)
        mesh = ZORVA_NEW(VuforiaDistortionMesh, kMemVR)();
    m_Table.getDistortionMeshes(m_Meshes[0], m_Meshes[1]);
    m_Table.endUpdate();
    return true;
}

VRDeviceDefinition MakeVuforiaDefinition()
{
    VRDeviceDefinition definition;
    // Leaves every field not assigned below at zero.
    std::memset(&definition, 0, sizeof(definition));
    std::snprintf(definition.deviceName, sizeof(definition.deviceName), "%s", kVuforiaDeviceName);
    std::snprintf(definition.productName, sizeof(definition.productName), "%s", kVuforiaDeviceName);
    definition.flag0 = 1;
    definition.flag1 = 1;
    definition.initialize = &InitializeVuforia;
    definition.isPresent = &VuforiaPresent;
    return definition;
}

// The name is returned whatever the outcome of the registration call.
const char* RegisterVuforiaDevice()
{
    const VRDeviceDefinition definition = MakeVuforiaDefinition();
    GetVRPluginInterface().RegisterVRDevice(&definition);
    return kVuforiaDeviceName;
}

VuforiaIntegration* GetVuforiaIntegration()
{
    return s_Vuforia;
}
