/*
 * Passes a set of cameras to the script side of the render pipeline and answers questions about
 * the pipeline asset. RenderCameras marks a render as running, stores the callback in the context,
 * calls the set invoker or InvokeScriptPipeline, and then clears the cameras' intermediate
 * renderer lists. The asset is resolved afresh from the graphics settings on each query, so
 * nothing here has to be told when it changes. The running flag, the blit material and the invoker
 * are shared by all contexts and have no locking. The instancing layout check stands apart and
 * uses none of that state.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"

#include <cstring>

namespace
{
namespace srp
{
// One member of the standard instancing structure. A program's member earns the bit only when both
// its name and its offset agree.
struct StandardMember
{
    const char* name;
    int32_t offset;
    uint32_t bit;
};
// The offsets step by 64 bytes, the size of one 4x4 float matrix, so the four matrices lie back to
// back in 256 bytes.
const StandardMember kStandardMembers[] = {{"zorva_ObjectToWorldArray", 0, kInstancingObjectToWorld},
                                           {"zorva_WorldToObjectArray", 64, kInstancingWorldToObject},
                                           {"zorva_PreviousMatrixArray", 128, kInstancingPreviousMatrix},
                                           {"zorva_PreviousMatrixIArray", 192, kInstancingPreviousMatrixInverse}};

const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// True from the moment the outermost RenderCameras enters the pipeline until that same call comes
// back.
bool s_Rendering = false;
// Records that the lookup was made, not that it succeeded. After a failure later contexts neither
// search nor log again until ReleaseBlitMaterial resets it.
bool s_BlitLookedUp = false;
PPtr<Material> s_BlitMaterial;
ScriptableRenderContext::PipelineInvoker s_Invoker = nullptr;

// Indexed by the kind given to GetRenderPipelineDefaultMaterial, so the order is part of its
// contract: kind 4 calls get_defaultUIMaterial. A change in length needs the range check there
// changed too.
const char* const kDefaultMaterialGetters[] = {"get_defaultMaterial",
                                               "get_defaultParticleMaterial",
                                               "get_defaultLineMaterial",
                                               "get_defaultTerrainMaterial",
                                               "get_defaultUIMaterial",
                                               "get_defaultUIOverdrawMaterial",
                                               "get_defaultUIETC1SupportedMaterial",
                                               "get_default2DMaterial"};
// Indexed by the kind given to GetRenderPipelineDefaultShader, 0 to 2.
const char* const kDefaultShaderGetters[] = {"get_defaultShader", "get_defaultSpeedTree7Shader",
                                             "get_defaultSpeedTree8Shader"};

// The render and shadow loops' markers, declared with the engine.
const ProfilerMarker kMarkers[] = {
    {kProfilerCategoryRender, "Shadows.Sort", 8},
    {kProfilerCategoryRender, "Shadows.SplitAndSortCasters", 8},
    {kProfilerCategoryRender, "Shadows.ExtractCasters", 8},
    {kProfilerCategoryRender, "Shadows.Draw", 8},
    {kProfilerCategoryRender, "ShadowLoopNewBatcher.Draw", 8},
    {kProfilerCategoryRender, "Shadows.PrepareDrawShadows", 8},
    {kProfilerCategoryRender, "Shadows.ExecuteDrawShadows", 8},
    {kProfilerCategoryRender, "Shadows.ScheduleRenderJobs", 8},
    {kProfilerCategoryRender, "Shadows.ExtractShaderPassContext", 8},
    {kProfilerCategoryRender, "StdShadow.ApplyShader", 8},
    {kProfilerCategoryRender, "SRPBShadow.ApplyShader", 8},
    {kProfilerCategoryRender, "RenderLoop.Prepare", 8},
    {kProfilerCategoryRender, "RenderLoop.Sort", 8},
    {kProfilerCategoryRender, "RenderLoop.Draw", 8},
    {kProfilerCategoryRender, "RenderLoopNewBatcher.Draw", 8},
    {kProfilerCategoryRender, "RenderLoop.ScheduleDraw", 8},
    {kProfilerCategoryRender, "StdRender.ApplyShader", 8},
    {kProfilerCategoryRender, "SRPBRender.ApplyShader", 8},
};

// The asset as a script behaviour, or null without graphics settings or a scripting manager. The
// cast also gives null when the referenced object is not loaded or is of another type.
MonoBehaviour* PipelineAsset()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr || GetMonoManager() == nullptr)
        return nullptr;
    return dynamic_cast<MonoBehaviour*>(Object::IDToPointer(settings->GetCustomRenderPipeline()));
}

// The script call of the scripting bridge: the pipeline manager's render loop with the asset, the cameras'
// wrappers and the native context.
void InvokeScriptPipeline(ScriptingObjectPtr asset, const dynamic_array<Camera*>& cameras,
                          ScriptableRenderContext& context)
{
    static ScriptingMethodPtr s_Method = nullptr;
    // Kept apart from the method pointer so that a method that was not found is not searched for
    // again on every render.
    static bool s_LookedUp = false;
    if (!s_LookedUp)
    {
        s_Method = FindMethod("ZorvaEngine.CoreModule.dll", "ZorvaEngine.Rendering", "RenderPipelineManager",
                              "DoRenderLoop_Internal");
        s_LookedUp = true;
    }
    ScriptingClassPtr cameraClass =
        ScriptingClassFromName(ScriptingImageFromFileName("ZorvaEngine.CoreModule.dll"), "ZorvaEngine", "Camera");
    // Without the method or the camera class the script is not called and nothing is reported.
    if (s_Method == nullptr || cameraClass == nullptr)
        return;
    // The script receives a managed array with one wrapper per camera, in the order of the native
    // list.
    ScriptingArrayPtr array = ScriptingArrayNew(cameraClass, sizeof(ScriptingObjectPtr), int64_t(cameras.size()));
    for (size_t i = 0; i < cameras.size(); ++i)
        ScriptingObjectRef::Store(
            static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(array, sizeof(ScriptingObjectPtr), int64_t(i))),
            GetOrCreateScriptingWrapper(cameras[i]));
    ScriptingInvocation invocation(s_Method);
    // The arguments go by position: asset, cameras, context. The context travels as a raw pointer
    // and is valid only as long as the caller keeps the native object alive.
    invocation.AddObject(asset);
    invocation.AddArray(array);
    invocation.AddIntPtr(&context);
    invocation.Invoke();
}

// The native object behind the asset's getter's result.
Object* CallAssetGetter(const char* getter)
{
    // Each step may end in null: no asset, no script object, no getter of that name on its class,
    // or a getter that returns null. Callers see one answer for all of these.
    MonoBehaviour* asset = PipelineAsset();
    ScriptingObjectPtr instance = asset != nullptr ? asset->GetInstance() : nullptr;
    if (instance == nullptr)
        return nullptr;
    ScriptingMethodPtr method = FindMethod(ScriptingObjectGetClass(instance), getter);
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(instance, method);
    ScriptingObjectPtr result = invocation.Invoke();
    // The cast takes the cached pointer to be an engine Object; the callers then check the actual
    // type with dynamic_cast.
    return result != nullptr ? static_cast<Object*>(ScriptingObjectGetCachedPtr(result)) : nullptr;
}
} // namespace srp
} // namespace

ScriptableRenderContext::ScriptableRenderContext() : m_Commands(kMemTempJobAlloc), m_CommandObjects(kMemTempJobAlloc)
{
    m_Commands.reserve(128);
    if (!srp::s_BlitLookedUp)
    {
        // Set before the search, so the first context makes the only attempt whatever its outcome.
        srp::s_BlitLookedUp = true;
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopyWithDepth") : nullptr;
        if (shader == nullptr)
            ErrorString("Unable to use Blit. Shader is not yet initialized!");
        else
            srp::s_BlitMaterial = PPtr<Material>(Material::CreateMaterial(shader, 61));
    }
}

ScriptableRenderContext::~ScriptableRenderContext() = default;

Material* ScriptableRenderContext::GetBlitMaterial()
{
    return srp::s_BlitMaterial;
}

// Clears the lookup flag along with the material, so the next context constructed finds the shader
// and makes a new material.
void ScriptableRenderContext::ReleaseBlitMaterial()
{
    if (Material* material = srp::s_BlitMaterial)
        DestroyObjectHighLevel(material);
    srp::s_BlitMaterial = PPtr<Material>();
    srp::s_BlitLookedUp = false;
}

// Null brings back InvokeScriptPipeline.
void ScriptableRenderContext::SetPipelineInvoker(PipelineInvoker invoker)
{
    srp::s_Invoker = invoker;
}

bool ScriptableRenderContext::IsRendering()
{
    return srp::s_Rendering;
}

// Runs the pipeline for the cameras, then clears their draw request lists. The clearing happens
// even without a scripting manager, when no pipeline call is made, so requests do not pile up.
// Null entries in the camera list are skipped there.
void ScriptableRenderContext::RenderCameras(ScriptableRenderContext& context, const dynamic_array<Camera*>& cameras,
                                            RenderCallback callback, void* userData)
{
    // A nested render is reported but still carried out.
    if (srp::s_Rendering)
        LogStringOnce("Recursive rendering is not supported in SRP (are you calling Camera.Render from within a "
                      "render pipeline?).",
                      kLogModeError);
    if (GetMonoManager() != nullptr)
    {
        // A nested render keeps the outer one's flag.
        const bool outer = !srp::s_Rendering;
        // If a nested call reset the flag on its way out, IsRendering would answer false for the
        // rest of the outer render.
        srp::s_Rendering = true;
        // Stored before the call, so code reached from the pipeline can read both through the
        // context's getters.
        context.m_Callback = callback;
        context.m_CallbackData = userData;
        // May be null, and is passed to the invoker as it is.
        ScriptingObjectPtr asset = GetRenderPipelineAsset();
        (srp::s_Invoker != nullptr ? srp::s_Invoker : &srp::InvokeScriptPipeline)(asset, cameras, context);
        if (outer)
            srp::s_Rendering = false;
    }
    // Draw requests made for these cameras were for this render only, as after a built-in render.
    if (IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr())
        for (Camera* camera : cameras)
            if (camera != nullptr)
                manager->ClearList(camera->GetInstanceID());
}

bool IsScriptableRenderPipelineActive()
{
    return GetRenderPipelineAsset() != nullptr;
}

ScriptingObjectPtr GetRenderPipelineAsset()
{
    MonoBehaviour* asset = srp::PipelineAsset();
    return asset != nullptr ? asset->GetInstance() : nullptr;
}

// Compares the buffer's one structure with the standard members and collects their bits.
// ObjectToWorld at 0 and WorldToObject at 64 give 1 | 2 = 3. The same two with WorldToObject at
// 128 give 1 and kInstancingNonStandard together.
uint32_t GetInstancingPerDrawLayout(const ConstantBuffer& buffer, int32_t& stride)
{
    stride = 0;
    if (std::strcmp(srp::NameOf(buffer.name), "ZorvaInstancing_PerDraw0") != 0)
        return 0;
    // Loose values beside the structure also count as non-standard. The stride is still 0 on this
    // path.
    if (buffer.structs.size() != 1 || !buffer.values.empty())
        return kInstancingNonStandard;
    const StructParameter& structure = buffer.structs[0];
    stride = structure.stride;
    uint32_t mask = 0;
    for (const StructMember& member : structure.members)
    {
        // A member is non-standard until a table entry matches. Since the bit is added to those of
        // the matching members, test for it with a mask, not by equality.
        uint32_t bit = kInstancingNonStandard;
        const char* name = srp::NameOf(member.name);
        for (const srp::StandardMember& standard : srp::kStandardMembers)
            if (member.index == standard.offset && std::strcmp(name, standard.name) == 0)
                bit = standard.bit;
        mask |= bit;
    }
    return mask;
}

Material* GetRenderPipelineDefaultMaterial(int32_t kind)
{
    if (kind < 0 || kind > 7)
        return nullptr;
    // A getter result that is not a material becomes null here, as does a null result.
    return dynamic_cast<Material*>(srp::CallAssetGetter(srp::kDefaultMaterialGetters[kind]));
}

Shader* GetRenderPipelineDefaultShader(int32_t kind)
{
    // The bounds keep the index inside the three-entry getter table.
    if (kind < 0 || kind > 2)
        return nullptr;
    return dynamic_cast<Shader*>(srp::CallAssetGetter(srp::kDefaultShaderGetters[kind]));
}
