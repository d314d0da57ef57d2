#pragma once
// The scriptable render pipeline's side of the engine. When the graphics settings name a pipeline asset (a
// script object), the camera loop hands its cameras to the pipeline's script code through a render context
// instead of rendering them itself; the entry guards against a camera rendered from inside that call. Here too:
// the pipeline's default materials and shaders (read through the asset's script getters), the check of a
// program's per-instance constant buffer for the standard instancing layout, and the render and shadow loop
// profiler markers.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Material;
class Shader;
struct ConstantBuffer;

// The native side of one pipeline render: made and destroyed by the camera loop around the call.
class ScriptableRenderContext
{
public:
    typedef void (*RenderCallback)(void* userData);
    // The pipeline's render method on the script side, with its asset, the cameras and this context.
    typedef void (*PipelineInvoker)(ScriptingObjectPtr asset, const dynamic_array<Camera*>& cameras,
                                    ScriptableRenderContext& context);

    ScriptableRenderContext();
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    // The pipeline entry: the cameras go to the pipeline's script code in one call.
    static void RenderCameras(ScriptableRenderContext& context, const dynamic_array<Camera*>& cameras,
                              RenderCallback callback = nullptr, void* userData = nullptr);
    // Whether a pipeline render is running.
    static bool IsRendering();
    // The blit material of "Hidden/BlitCopyWithDepth", made with the first context; null without the shader.
    static Material* GetBlitMaterial();
    // The script call the entry makes; the scripting bridge's method when none is set.
    static void SetPipelineInvoker(PipelineInvoker invoker);
    static void ReleaseBlitMaterial();

    RenderCallback GetRenderCallback() const { return m_Callback; }
    void* GetRenderCallbackData() const { return m_CallbackData; }

private:
    // 16-byte command records and reference-counted command objects; no operation records into them yet.
    struct Command
    {
        uint32_t kind;
        uint32_t size;
        uint64_t data;
    };
    dynamic_array<Command> m_Commands;
    dynamic_array<void*> m_CommandObjects;
    RenderCallback m_Callback = nullptr;
    void* m_CallbackData = nullptr;
};

// A scripting manager exists, the graphics settings reference a pipeline asset that is loaded and the asset has
// a script object.
bool IsScriptableRenderPipelineActive();
// The asset's script object, or null.
ScriptingObjectPtr GetRenderPipelineAsset();

enum : uint32_t
{
    kInstancingObjectToWorld = 1u << 0,
    kInstancingWorldToObject = 1u << 1,
    kInstancingPreviousMatrix = 1u << 2,
    kInstancingPreviousMatrixInverse = 1u << 3,
    // A layout other than the standard one.
    kInstancingNonStandard = 1u << 31,
};

// 0 with stride 0 for a buffer not named "ZorvaInstancing_PerDraw0"; kInstancingNonStandard unless it holds
// exactly one structure array; otherwise the structure's stride and the OR of its members' bits. Any thread.
uint32_t GetInstancingPerDrawLayout(const ConstantBuffer& buffer, int32_t& stride);

// The active pipeline's default material of a kind (0 to 7), or none; kinds past 7 do not reach the asset.
Material* GetRenderPipelineDefaultMaterial(int32_t kind);
// The active pipeline's default shader of a kind (0 to 2), or none.
Shader* GetRenderPipelineDefaultShader(int32_t kind);
