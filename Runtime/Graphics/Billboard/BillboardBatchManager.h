#pragma once
// Draws billboard render nodes: every instance is expanded on the CPU into its asset's 2D shape, one vertex per
// asset vertex carrying the instance's position, scale and yaw, and the vertex shader turns it to the camera.
// A single node goes through a chunk of the device's dynamic buffer; a batch is grouped by asset (at most 65535
// vertices a group, for 16-bit indices) and written by geometry jobs of at least 512 instances, one draw a
// group. Per camera, and per shadow view, the camera-dependent parameters go into the device's built-in
// vectors with the keyword "BILLBOARD_FACE_CAMERA_POS".

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class RenderNodeQueue;
class ShaderKeywordSet;
class ShaderPropertySheet;
class SharedBillboardData;
struct BuiltinShaderParamValues;
struct RenderNode;
struct RenderNodeBatch;

// What a billboard node carries: one reference on the asset's data and the values of the renderer's update.
struct BillboardNodeData
{
    SharedBillboardData* data;
    float scaleX;
    float scaleY;
    float angle;
    float fourth;
};

// The 36-byte vertex: world position, the asset vertex, and (scale x, scale y, yaw, 0).
struct BillboardVertex
{
    float position[3];
    float corner[2];
    float instance[4];
};
static_assert(sizeof(BillboardVertex) == 36);

struct BillboardInstance
{
    SharedBillboardData* data;
    Vector3f position;
    float scaleX;
    float scaleY;
    float angle;
    float fourth;
};

// The instances of one batch draw; each geometry job holds a reference, the draw the first.
struct BillboardInstanceArray
{
    BillboardInstanceArray();
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release frees the array.
    void Release();

    std::atomic<int32_t> refCount{1};
    dynamic_array<BillboardInstance> records;
};

// A run of instances of one asset, drawn at once and written by `jobCount` jobs.
struct BillboardGroup
{
    uint32_t first;
    uint32_t count;
    uint32_t jobCount;
};

namespace BillboardBatchManager
{
constexpr uint32_t kMaxGroupVertices = 65535;
constexpr uint32_t kInstancesPerJob = 512;

void WriteGeometry(BillboardVertex* vertices, uint16_t* indices, const SharedBillboardData& data,
                   const BillboardInstance* instances, uint32_t first, uint32_t end, uint32_t vertexBase);
// Reorders the records so that each group's instances of one asset lie together, in the order of the first
// record of each asset; a group closes at 65535 / vertex count instances.
void FormGroups(BillboardInstance* records, uint32_t count, dynamic_array<BillboardGroup>& groups);
uint32_t JobCountFor(uint32_t instances);

void DrawSingle(const RenderNode& node, uint32_t channels);
void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);

// The node callbacks a billboard renderer gives its nodes.
void DrawNodeCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
void DrawBatchCallback(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
void CleanupNodeCallback(RenderNodeQueue& queue, uint32_t nodeIndex);

// "zorva_BillboardInfo", "zorva_BillboardSize" and "zorva_BillboardImageTexCoords" of the asset.
void SetBillboardProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data);
} // namespace BillboardBatchManager

// The keyword, and the tangent, normal and camera parameters from the view's rows and the camera position.
void SetBillboardCameraParameters(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values, bool faceCameraPosition,
                                  const Matrix4x4f& view, const Vector3f& cameraPosition);

// Overrides the camera parameters for a while (a shadow view) and puts back the remembered ones when it ends.
class BillboardCameraParametersScope
{
public:
    BillboardCameraParametersScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values);
    ~BillboardCameraParametersScope();
    BillboardCameraParametersScope(const BillboardCameraParametersScope&) = delete;
    BillboardCameraParametersScope& operator=(const BillboardCameraParametersScope&) = delete;

    void Override(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinShaderParamValues& m_Values;
    bool m_Keyword = false;
    float m_Saved[3][4] = {};
    bool m_Changed = false;
};

// The index of "BILLBOARD_FACE_CAMERA_POS" in the global keyword map; -1 without one.
int32_t GetBillboardFaceCameraKeyword();
