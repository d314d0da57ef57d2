#pragma once
// The built-in headset device "Vuforia": the library the application links and hands over as a function table
// (VuforiaLibraryTable.h) answers eye poses, device information, projections, culling matrices and distortion
// meshes; the engine renders into its own eye textures. Main thread, but for a render-thread event that only
// brackets an empty plug-in render.

#include "Modules/VR/VRDeviceDefinition.h"
#include "Modules/VR/Vuforia/VuforiaLibraryTable.h"

#include <cstdint>

class Matrix4x4f;
struct PluginRenderHelpers;
struct VRDeviceBlock;

constexpr const char* kVuforiaDeviceName = "Vuforia";

class VuforiaIntegration
{
public:
    explicit VuforiaIntegration(VRDeviceBlock* block);
    ~VuforiaIntegration();
    VuforiaIntegration(const VuforiaIntegration&) = delete;
    VuforiaIntegration& operator=(const VuforiaIntegration&) = delete;

    bool Initialize();
    bool IsPresent() const;
    void GetNodeStates(void* records, uint32_t count);
    bool RefreshDeviceInfo(VRDeviceBlock* block);
    bool GetEyeProjection(int32_t eye, Matrix4x4f* out);
    bool GetCullingMatrices(Matrix4x4f* view, Matrix4x4f* projection);
    bool GetDistortionMesh(int32_t eye, int32_t columns, int32_t rows, float* positions, float* textureCoordinates,
                           int32_t* indices);
    bool PollDistortionChanged();

    VuforiaLibraryTable& GetTable() { return m_Table; }
    bool IsLoaded() const { return m_Loaded; }
    const VuforiaDistortionMesh* GetMesh(int32_t eye) const { return m_Meshes[eye == 0 ? 0 : 1]; }

private:
    void FreeMeshes();

    VRDeviceBlock* m_Block;
    VuforiaLibraryTable m_Table;
    bool m_Loaded = false;
    VuforiaDistortionMesh* m_Meshes[2] = {nullptr, nullptr};
    // The grid the library last reported; 0 before it did.
    int32_t m_LibraryColumns = 0;
    int32_t m_LibraryRows = 0;
};

// The definition the built-in registration hands over: "Vuforia", flag bytes 784 and 785, its callbacks.
VRDeviceDefinition MakeVuforiaDefinition();
// Registers it through the VR plug-in interface; the device name.
const char* RegisterVuforiaDevice();
// The integration from initialise until the device's shutdown event or a failed initialise; null otherwise.
VuforiaIntegration* GetVuforiaIntegration();
