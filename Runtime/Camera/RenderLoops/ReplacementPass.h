#pragma once
// The replacement pass: a camera's objects, shadows-only ones too, drawn with every pass of the replacement
// shader's sub-shader that matches each material by a tag (the camera's depth-normals texture, rendering
// with a replacement shader), as one graphics job after a sort by sorting layer and draw key.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Shader;
class ShaderPassContext;
struct PreparedRenderData;

struct ReplacementPassItem
{
    uint64_t key;
    int32_t nodeIndex;
    int32_t subShaderIndex;
    Shader* shader;
    int32_t materialIndex;
    float lodFade;
    uint32_t sortingKey;
    uint32_t sortingGroupWord;
    uint16_t reserved;
};

class ReplacementPass : public GfxDeviceAsyncCommand::Arg
{
public:
    // Takes a reference on the prepared render data.
    ReplacementPass(MemLabelId label, PreparedRenderData& data);
    ~ReplacementPass() override;

    PreparedRenderData* preparedRenderData;
    dynamic_array<ReplacementPassItem> items;
    JobFence sortFence;
    Matrix4x4f worldToCamera;
    bool dynamicBatching = true;
};

// Objects whose material has no sub-shader of the replacement for the tag are not drawn; an empty tag name
// draws every object with the replacement's first sub-shader. Nothing for an empty queue or list.
void RenderReplacementPassFromQueue(PreparedRenderData& data, Shader& replacement, const char* tagName,
                                    ShaderPassContext& passContext, const Matrix4x4f& worldToCamera);
void RenderReplacementPassFromList(const dynamic_array<RenderObjectEntry>& list, PreparedRenderData& data,
                                   Shader& replacement, const char* tagName, ShaderPassContext& passContext,
                                   const Matrix4x4f& worldToCamera);
