#pragma once
// The headset library's function table as the application's integration class fills it (14 entries), and the
// distortion-mesh record the engine allocates and the library fills. The engine calls only the entries named
// below and relies only on the results noted; an absent culling entry is allowed.

#include <cstddef>
#include <cstdint>

struct VuforiaDistortionMesh
{
    // Three floats per vertex; x and y are used.
    const float* positions;
    const void* reserved8;
    // Two floats per vertex.
    const float* textureCoordinates;
    const uint16_t* indices;
    uint8_t reserved32[12];
    int32_t indexCount;
};
static_assert(sizeof(VuforiaDistortionMesh) == 48 && offsetof(VuforiaDistortionMesh, textureCoordinates) == 16 &&
                  offsetof(VuforiaDistortionMesh, indices) == 24 && offsetof(VuforiaDistortionMesh, indexCount) == 44,
              "the library fills a 48-byte record");

namespace vuforia
{
typedef bool (*QueryDevicePresence)();
typedef void (*Call)();
typedef int32_t (*HasChanged)();
typedef void (*GetFieldOfView)(float* angles);
typedef void (*GetRenderSize)(int32_t* size);
typedef void (*GetDistortionMeshResolution)(int32_t* columns, int32_t* rows);
typedef void (*GetDistortionMeshes)(VuforiaDistortionMesh* eye0, VuforiaDistortionMesh* eye1);
typedef void (*GetEyePoses)(float* leftPosition, float* leftRotation, float* rightPosition, float* rightRotation);
typedef int32_t (*GetProjectionMatrix)(int32_t eye, float* matrix);
typedef int32_t (*GetCullingMatrices)(float* projection, float* view);
typedef void (*OnDeviceInfoRead)(int32_t value);
} // namespace vuforia

struct VuforiaLibraryTable
{
    vuforia::QueryDevicePresence queryDevicePresence;
    vuforia::Call updateState;
    vuforia::Call endUpdate;
    vuforia::HasChanged hasChanged;
    vuforia::Call onMeshCopied;
    vuforia::GetFieldOfView getFieldOfView;
    vuforia::GetRenderSize getRenderSize;
    vuforia::GetDistortionMeshResolution getDistortionMeshResolution;
    vuforia::GetDistortionMeshes getDistortionMeshes;
    vuforia::GetEyePoses getEyePoses;
    vuforia::GetProjectionMatrix getProjectionMatrix;
    vuforia::GetCullingMatrices getCullingMatrices;
    vuforia::OnDeviceInfoRead onDeviceInfoRead;
    void* reserved13;
};
static_assert(sizeof(VuforiaLibraryTable) == 14 * sizeof(void*), "the library's table has 14 entries");
