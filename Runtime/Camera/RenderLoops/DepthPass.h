#pragma once
// The depth pass: a camera's opaque objects drawn with their "SHADOWCASTER" pass into its depth texture, as
// one graphics job after a sort that groups sub-shaders, batches, coarse depth and materials. Built over the
// whole render-node queue (the camera's depth texture) or over a list of the loop's entries.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Shader;
class SharedMaterialData;
class ShaderPassContext;
struct PreparedRenderData;
struct RenderNode;

struct DepthPassItem
{
    uint64_t key;
    int32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialIndex;
};

class DepthPass : public GfxDeviceAsyncCommand::Arg
{
public:
    // Takes a reference on the prepared render data.
    DepthPass(MemLabelId label, PreparedRenderData& data);
    ~DepthPass() override;

    PreparedRenderData* preparedRenderData;
    dynamic_array<DepthPassItem> items;
    JobFence sortFence;
    Matrix4x4f worldToCamera;
    int32_t shadowProjection = 0;
    bool dynamicBatching = true;
    bool instancing = true;
};

// The sub-mesh a material slot draws: the static batch's first plus the slot, within the batch's sub-meshes.
uint32_t GetMaterialSlotSubMesh(const RenderNode& node, int32_t materialIndex);
// The sort key of one (node, slot): sub-shader, static batch, coarse depth, material and geometry.
uint64_t MakeDepthPassKey(const RenderNode& node, int32_t subShaderIndex, float depth, int32_t materialInstanceID);

// Nothing for an empty queue or list. Shadows-only objects and queues above 2500 are left out of the queue form.
void RenderDepthPassFromQueue(PreparedRenderData& data, const ReplacementPair& replacement, bool noDynamicBatching,
                              ShaderPassContext& passContext, const Matrix4x4f& worldToCamera);
void RenderDepthPassFromList(const dynamic_array<RenderObjectEntry>& list, PreparedRenderData& data,
                             const ReplacementPair& replacement, bool noDynamicBatching, ShaderPassContext& passContext,
                             const Matrix4x4f& worldToCamera);
