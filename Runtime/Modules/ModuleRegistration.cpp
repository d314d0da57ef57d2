#include "Runtime/Modules/ModuleRegistration.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"

// First "Core" group.
ZORVA_DECLARE_CLASS_REGISTRATION(LevelGameManager)
ZORVA_DECLARE_CLASS_REGISTRATION(GlobalGameManager)
ZORVA_DECLARE_CLASS_REGISTRATION(ResourceManager)
ZORVA_DECLARE_CLASS_REGISTRATION(GameManager)
ZORVA_DECLARE_CLASS_REGISTRATION(ScriptMapper)
ZORVA_DECLARE_CLASS_REGISTRATION(EditorExtension)
ZORVA_DECLARE_CLASS_REGISTRATION(NamedObject)
ZORVA_DECLARE_CLASS_REGISTRATION(DelayedCallManager)
ZORVA_DECLARE_CLASS_REGISTRATION(CGProgram)
ZORVA_DECLARE_CLASS_REGISTRATION(HaloLayer)
ZORVA_DECLARE_CLASS_REGISTRATION(LightProbeGroup)
ZORVA_DECLARE_CLASS_REGISTRATION(BuildSettings)
ZORVA_DECLARE_CLASS_REGISTRATION(PlayerSettings)
ZORVA_DECLARE_CLASS_REGISTRATION(TagManager)
ZORVA_DECLARE_CLASS_REGISTRATION(InputManager)
ZORVA_DECLARE_CLASS_REGISTRATION(TimeManager)
ZORVA_DECLARE_CLASS_REGISTRATION(Mesh)
ZORVA_DECLARE_CLASS_REGISTRATION(Texture)
ZORVA_DECLARE_CLASS_REGISTRATION(Texture2D)
ZORVA_DECLARE_CLASS_REGISTRATION(SpriteRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(Sprite)
ZORVA_DECLARE_CLASS_REGISTRATION(SortingGroup)
ZORVA_DECLARE_CLASS_REGISTRATION(SpriteAtlas)
ZORVA_DECLARE_CLASS_REGISTRATION(Cubemap)
ZORVA_DECLARE_CLASS_REGISTRATION(CubemapArray)
ZORVA_DECLARE_CLASS_REGISTRATION(Texture3D)
ZORVA_DECLARE_CLASS_REGISTRATION(Texture2DArray)
ZORVA_DECLARE_CLASS_REGISTRATION(SparseTexture)
ZORVA_DECLARE_CLASS_REGISTRATION(RenderTexture)
ZORVA_DECLARE_CLASS_REGISTRATION(CustomRenderTexture)
ZORVA_DECLARE_CLASS_REGISTRATION(LowerResBlitTexture)
ZORVA_DECLARE_CLASS_REGISTRATION(MonoManager)
ZORVA_DECLARE_CLASS_REGISTRATION(RuntimeInitializeOnLoadManager)
// "Core" module list.
ZORVA_DECLARE_CLASS_REGISTRATION(QualitySettings)
ZORVA_DECLARE_CLASS_REGISTRATION(TrailRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(LineRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(Renderer)
ZORVA_DECLARE_CLASS_REGISTRATION(MeshFilter)
ZORVA_DECLARE_CLASS_REGISTRATION(LODGroup)
ZORVA_DECLARE_CLASS_REGISTRATION(BillboardAsset)
ZORVA_DECLARE_CLASS_REGISTRATION(BillboardRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(Halo)
ZORVA_DECLARE_CLASS_REGISTRATION(SkinnedMeshRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(MeshRenderer)
ZORVA_DECLARE_CLASS_REGISTRATION(GraphicsSettings)
ZORVA_DECLARE_CLASS_REGISTRATION(Shader)
ZORVA_DECLARE_CLASS_REGISTRATION(Material)
ZORVA_DECLARE_CLASS_REGISTRATION(OcclusionPortal)
ZORVA_DECLARE_CLASS_REGISTRATION(OcclusionArea)
ZORVA_DECLARE_CLASS_REGISTRATION(GUIElement)
ZORVA_DECLARE_CLASS_REGISTRATION(GUITexture)
ZORVA_DECLARE_CLASS_REGISTRATION(GUILayer)
ZORVA_DECLARE_CLASS_REGISTRATION(Behaviour)
ZORVA_DECLARE_CLASS_REGISTRATION(Component)
ZORVA_DECLARE_CLASS_REGISTRATION(GameObject)
ZORVA_DECLARE_CLASS_REGISTRATION(PreloadData)
ZORVA_DECLARE_CLASS_REGISTRATION(Transform)
ZORVA_DECLARE_CLASS_REGISTRATION(TextAsset)
ZORVA_DECLARE_CLASS_REGISTRATION(ShaderVariantCollection)
ZORVA_DECLARE_CLASS_REGISTRATION(ComputeShader)
ZORVA_DECLARE_CLASS_REGISTRATION(MonoScript)
ZORVA_DECLARE_CLASS_REGISTRATION(MonoBehaviour)
ZORVA_DECLARE_CLASS_REGISTRATION(Camera)
ZORVA_DECLARE_CLASS_REGISTRATION(FlareLayer)
ZORVA_DECLARE_CLASS_REGISTRATION(ReflectionProbe)
ZORVA_DECLARE_CLASS_REGISTRATION(Flare)
ZORVA_DECLARE_CLASS_REGISTRATION(LensFlare)
ZORVA_DECLARE_CLASS_REGISTRATION(Projector)
ZORVA_DECLARE_CLASS_REGISTRATION(Light)
ZORVA_DECLARE_CLASS_REGISTRATION(Skybox)
ZORVA_DECLARE_CLASS_REGISTRATION(LightProbes)
ZORVA_DECLARE_CLASS_REGISTRATION(LightmapSettings)
ZORVA_DECLARE_CLASS_REGISTRATION(LightProbeProxyVolume)
ZORVA_DECLARE_CLASS_REGISTRATION(RenderSettings)
namespace UI
{
ZORVA_DECLARE_CLASS_REGISTRATION(RectTransform)
}

// The "ZorvaConnect" module (Modules/ZorvaConnect): the cloud-service settings.
void RegisterZorvaConnectClasses();
// The "ParticleSystem" module (Modules/ParticleSystem).
void RegisterParticleSystemClasses();
void RegisterParticlesModule();
// The "Umbra" module (Modules/Umbra).
void RegisterUmbraClasses();
void RegisterUmbraModule();
// The "Animation" module (Modules/Animation).
void RegisterAnimationClasses();
void RegisterAnimationModule();
// The "Video" module (Modules/Video).
void RegisterVideoClasses();
void RegisterVideoModule();
// The "VFX" module (Modules/VFX): visual effects.
void RegisterVFXClasses();
void RegisterVFXModule();
// The "Substance" module (Modules/Substance): the removed procedural-material classes, kept so old assets load.
void RegisterSubstanceClasses();
void RegisterSubstanceModule();

// The "Audio" module (Modules/Audio).
void RegisterAudioClasses();
void RegisterAudioModule();
// The "AssetBundle" module (Modules/AssetBundle).
void RegisterAssetBundleModuleClasses();
void InitializeAssetBundleModule();
void CleanupAssetBundleModule();
// The "JSONSerialize" module (Modules/JSONSerialize): no engine classes.
void InitializeJSONSerializeModule();
void CleanupJSONSerializeModule();
// The "ZorvaAnalytics" module (Modules/ZorvaAnalytics): the session and analytics services.
void InitializeZorvaAnalyticsModule();
void CleanupZorvaAnalyticsModule();
// The "CrashReporting" module (Modules/CrashReporting): no engine classes.
void InitializeCrashReportingModule();
void CleanupCrashReportingModule();
// The "PerformanceReporting" module (Modules/PerformanceReporting): no engine classes.
void InitializePerformanceReportingModule();
void CleanupPerformanceReportingModule();
// The "Director" module (Modules/Director): the playable director.
void RegisterDirectorClasses();
// The "Grid" module (Modules/Grid).
void RegisterGridClasses();
// The "Localization" module (Modules/Localization).
void RegisterLocalizationClasses();
// The "AI" module (Modules/AI): navigation data and settings.
void RegisterAIClasses();
// The "Physics" module (Modules/Physics): the 3D physics manager, colliders and physic materials.
void RegisterPhysicsClasses();
// The "Cloth" module (Modules/Cloth): the cloth component and the cloth scene's frame.
void RegisterClothClasses();
void RegisterClothModule();
// The "Physics2D" module (Modules/Physics2D): the 2D physics manager, bodies, colliders, effectors and materials.
void RegisterPhysics2DClasses();
void RegisterPhysics2DModule();
// The "SpriteMask" module (Modules/SpriteMask).
void RegisterSpriteMaskClasses();
// The "SpriteShape" module (Modules/SpriteShape).
void RegisterSpriteShapeClasses();
// The "Terrain" module (Modules/Terrain): the tree wind asset and its wind manager, terrain data and layers.
void RegisterTerrainClasses();
void RegisterTerrainModule();
// The "TerrainPhysics" module (Modules/TerrainPhysics): the terrain collider and its service to the terrain side.
void RegisterTerrainPhysicsClasses();
void RegisterTerrainPhysicsModule();
// The "Vehicles" module (Modules/Vehicles): wheel colliders and the vehicles manager.
void RegisterVehiclesClasses();
void RegisterVehiclesModule();
// The "Wind" module (Modules/Wind): wind zones and the wind manager.
void RegisterWindClasses();
void RegisterWindModule();
// The "Streaming" module (Runtime/Streaming).
void RegisterStreamingClasses();
void RegisterStreamingModule();
// The "TextRendering" module (Modules/TextRendering).
void RegisterTextRenderingClasses();
// The "Tilemap" module (Modules/Tilemap).
void RegisterTilemapClasses();
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
// The "UI" module (Modules/UI).
void RegisterUIClasses();
void InitializeUIModule();
void CleanupUIModule();
// The "IMGUI" module (Modules/IMGUI): no engine classes.
void InitializeIMGUIModule();
void CleanupIMGUIModule();
// The "ScreenCapture" module (Modules/ScreenCapture): no engine classes.
void InitializeScreenCaptureModule();
void CleanupScreenCaptureModule();
// The "Input" module (Modules/Input): no engine classes.
void InitializeInputModule();
void CleanupInputModule();
// The "ZorvaWebRequest" module (Modules/ZorvaWebRequest): no engine classes.
void InitializeZorvaWebRequestModule();
void CleanupZorvaWebRequestModule();
// The "TLS" module (Modules/TLS): no engine classes.
void InitializeTLSModule();
void CleanupTLSModule();
// The "ZNET" module (Modules/ZNET): no engine classes.
void InitializeZNETModule();
void CleanupZNETModule();
// The "XR" module (Modules/XR): no engine classes.
void RegisterXRModule();
// The "VR" module (Modules/VR): no engine classes.
void RegisterVRModule();
// The "GameCenter" module (Runtime/Export/GameCenter, the shell's Game Center layer): no engine classes.
void InitializeGameCenterModule();
void CleanupGameCenterModule();

namespace
{
const char* const kCoreModule = "Core";

// Classes of the core that register before the modules, in this order.
void RegisterFirstCoreGroup()
{
    RegisterClass_LevelGameManager(kCoreModule);
    RegisterClass_GlobalGameManager(kCoreModule);
    RegisterClass_ResourceManager(kCoreModule);
    RegisterClass_GameManager(kCoreModule);
    RegisterClass_ScriptMapper(kCoreModule);
    RegisterClass_EditorExtension(kCoreModule);
    RegisterClass_NamedObject(kCoreModule);
    RegisterClass_DelayedCallManager(kCoreModule);
    RegisterClass_CGProgram(kCoreModule);
    RegisterClass_HaloLayer(kCoreModule);
    RegisterClass_BuildSettings(kCoreModule);
    RegisterClass_RuntimeInitializeOnLoadManager(kCoreModule);
    RegisterClass_MonoScript(kCoreModule);
    RegisterClass_PlayerSettings(kCoreModule);
    RegisterClass_MonoManager(kCoreModule);
    RegisterClass_TagManager(kCoreModule);
    RegisterClass_InputManager(kCoreModule);
    RegisterClass_TimeManager(kCoreModule);
}

// The "Core" entry of the module list, last of all.
void RegisterCoreModuleClasses()
{
    RegisterClass_Camera(kCoreModule);
    RegisterClass_FlareLayer(kCoreModule);
    RegisterClass_ReflectionProbe(kCoreModule);
    RegisterClass_BillboardAsset(kCoreModule);
    RegisterClass_BillboardRenderer(kCoreModule);
    RegisterClass_LightmapSettings(kCoreModule);
    RegisterClass_LightProbes(kCoreModule);
    RegisterClass_QualitySettings(kCoreModule);
    RegisterClass_TrailRenderer(kCoreModule);
    RegisterClass_LineRenderer(kCoreModule);
    RegisterClass_Renderer(kCoreModule);
    RegisterClass_RenderSettings(kCoreModule);
    RegisterClass_Shader(kCoreModule);
    RegisterClass_Material(kCoreModule);
    RegisterClass_OcclusionPortal(kCoreModule);
    RegisterClass_OcclusionArea(kCoreModule);
    RegisterClass_Flare(kCoreModule);
    RegisterClass_LensFlare(kCoreModule);
    RegisterClass_Projector(kCoreModule);
    RegisterClass_Light(kCoreModule);
    RegisterClass_Skybox(kCoreModule);
    RegisterClass_MeshFilter(kCoreModule);
    RegisterClass_Halo(kCoreModule);
    RegisterClass_LightProbeProxyVolume(kCoreModule);
    RegisterClass_SkinnedMeshRenderer(kCoreModule);
    RegisterClass_MeshRenderer(kCoreModule);
    RegisterClass_GraphicsSettings(kCoreModule);
    RegisterClass_LODGroup(kCoreModule);
    RegisterClass_LightProbeGroup(kCoreModule);
    RegisterClass_Mesh(kCoreModule);
    RegisterClass_Texture(kCoreModule);
    RegisterClass_Texture2D(kCoreModule);
    RegisterClass_Cubemap(kCoreModule);
    RegisterClass_Texture3D(kCoreModule);
    RegisterClass_Texture2DArray(kCoreModule);
    RegisterClass_CubemapArray(kCoreModule);
    RegisterClass_SparseTexture(kCoreModule);
    RegisterClass_RenderTexture(kCoreModule);
    RegisterClass_CustomRenderTexture(kCoreModule);
    RegisterClass_GUIElement(kCoreModule);
    RegisterClass_GUITexture(kCoreModule);
    RegisterClass_GUILayer(kCoreModule);
    RegisterClass_Behaviour(kCoreModule);
    RegisterClass_Component(kCoreModule);
    RegisterClass_GameObject(kCoreModule);
    RegisterClass_MonoBehaviour(kCoreModule);
    RegisterClass_TextAsset(kCoreModule);
    RegisterClass_ShaderVariantCollection(kCoreModule);
    RegisterClass_ComputeShader(kCoreModule);
    RegisterClass_LowerResBlitTexture(kCoreModule);
    RegisterClass_PreloadData(kCoreModule);
    UI::RegisterClass_RectTransform(kCoreModule);
    RegisterClass_Transform(kCoreModule);
    RegisterClass_SpriteRenderer(kCoreModule);
    RegisterClass_Sprite(kCoreModule);
    RegisterClass_SortingGroup(kCoreModule);
    RegisterClass_SpriteAtlas(kCoreModule);
}

struct ModuleClassEntry
{
    const char* module;
    void (*registerClasses)();
};

// Class registration order of the modules; a module's function is filled in when the module is part of
// the program. Modules without engine classes have no entry.
const ModuleClassEntry kModuleClassOrder[] = {
    {"ParticleSystem", &RegisterParticleSystemClasses},
    {"Animation", &RegisterAnimationClasses},
    {"UI", &RegisterUIClasses},
    {"AI", &RegisterAIClasses},
    {"AssetBundle", &RegisterAssetBundleModuleClasses},
    {"Audio", &RegisterAudioClasses},
    {"Cloth", &RegisterClothClasses},
    {"Director", &RegisterDirectorClasses},
    {"Grid", &RegisterGridClasses},
    {"Localization", &RegisterLocalizationClasses},
    {"Physics", &RegisterPhysicsClasses},
    {"Physics2D", &RegisterPhysics2DClasses},
    {"SpriteMask", &RegisterSpriteMaskClasses},
    {"SpriteShape", &RegisterSpriteShapeClasses},
    {"Streaming", &RegisterStreamingClasses},
    {"Substance", &RegisterSubstanceClasses},
    {"Terrain", &RegisterTerrainClasses},
    {"TerrainPhysics", &RegisterTerrainPhysicsClasses},
    {"TextRendering", &RegisterTextRenderingClasses},
    {"Tilemap", &RegisterTilemapClasses},
    {"Umbra", &RegisterUmbraClasses},
    {"ZorvaConnect", &RegisterZorvaConnectClasses},
    {"VFX", &RegisterVFXClasses},
    {"Vehicles", &RegisterVehiclesClasses},
    {"Video", &RegisterVideoClasses},
    {"Wind", &RegisterWindClasses},
    {kCoreModule, &RegisterCoreModuleClasses},
};

// The "Core" module: requirement table and module-loaded flag. The repeated pairs belong to the table.
const ComponentRequirement kCoreRequirements[] = {
    {"Camera", "Transform"},
    {"FlareLayer", "Camera"},
    {"BillboardRenderer", "Transform"},
    {"TrailRenderer", "Transform"},
    {"LineRenderer", "Transform"},
    {"Renderer", "Transform"},
    {"Light", "Transform"},
    {"Light", "Transform"},
    {"MeshFilter", "Transform"},
    {"Halo", "Transform"},
    {"SkinnedMeshRenderer", "Transform"},
    {"MeshRenderer", "Transform"},
    {"GUIElement", "Transform"},
    {"GUITexture", "Transform"},
    {"GUILayer", "Camera"},
    {"SpriteRenderer", "Transform"},
    {"SpriteRenderer", "Transform"},
    {"SortingGroup", "Transform"},
};
const ComponentRequirementTable kCoreRequirementTable = {kCoreRequirements,
                                                         sizeof(kCoreRequirements) / sizeof(kCoreRequirements[0])};
bool s_CoreModuleLoaded = false;

void CoreModuleHook() {}

void InitializeCoreModule()
{
    if (!s_CoreModuleLoaded)
        s_CoreModuleLoaded = true;
}

void CleanupCoreModule()
{
    if (s_CoreModuleLoaded)
        s_CoreModuleLoaded = false;
}

struct ModuleEntry
{
    const ComponentRequirementTable* requirements;
    void (*hook)();
    void (*initialize)();
    void (*cleanup)();
};

const ComponentRequirementTable kNoRequirements = {nullptr, 0};

void NoModuleHook() {}

// Module registration order, "Core" first.
const ModuleEntry kModuleOrder[] = {
    {&kCoreRequirementTable, &CoreModuleHook, &InitializeCoreModule, &CleanupCoreModule},
    {&kNoRequirements, &NoModuleHook, &InitializeAssetBundleModule, &CleanupAssetBundleModule},
    {&kNoRequirements, &NoModuleHook, &InitializeJSONSerializeModule, &CleanupJSONSerializeModule},
    {&kNoRequirements, &NoModuleHook, &InitializeZorvaAnalyticsModule, &CleanupZorvaAnalyticsModule},
    {&kNoRequirements, &NoModuleHook, &InitializeCrashReportingModule, &CleanupCrashReportingModule},
    {&kNoRequirements, &NoModuleHook, &InitializePerformanceReportingModule, &CleanupPerformanceReportingModule},
    {&kNoRequirements, &NoModuleHook, &InitializeIMGUIModule, &CleanupIMGUIModule},
    {&kNoRequirements, &NoModuleHook, &InitializeInputModule, &CleanupInputModule},
    {&kNoRequirements, &NoModuleHook, &InitializeTextRenderingModule, &CleanupTextRenderingModule},
    {&kNoRequirements, &NoModuleHook, &InitializeUIModule, &CleanupUIModule},
    {&kNoRequirements, &NoModuleHook, &InitializeScreenCaptureModule, &CleanupScreenCaptureModule},
    {&kNoRequirements, &NoModuleHook, &InitializeZorvaWebRequestModule, &CleanupZorvaWebRequestModule},
    {&kNoRequirements, &NoModuleHook, &InitializeTLSModule, &CleanupTLSModule},
    {&kNoRequirements, &NoModuleHook, &InitializeZNETModule, &CleanupZNETModule},
    {&kNoRequirements, &NoModuleHook, &InitializeGameCenterModule, &CleanupGameCenterModule},
};
} // namespace

void RegisterModules()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    for (const ModuleEntry& module : kModuleOrder)
    {
        events.requirementTables.push_back(module.requirements);
        events.moduleHook.Register(module.hook, nullptr, nullptr);
        events.moduleInitialize.Register(module.initialize, nullptr, nullptr);
        events.moduleCleanup.Register(module.cleanup, nullptr, nullptr);
    }
    // Modules that add their own record.
    RegisterParticlesModule();
    RegisterAnimationModule();
    RegisterStreamingModule();
    RegisterPhysics2DModule();
    RegisterUmbraModule();
    RegisterWindModule();
    RegisterTerrainModule();
    RegisterTerrainPhysicsModule();
    RegisterVehiclesModule();
    RegisterAudioModule();
    RegisterVideoModule();
    RegisterVFXModule();
    RegisterClothModule();
    RegisterSubstanceModule();
    RegisterXRModule();
    RegisterVRModule();
}

void RegisterAllClasses()
{
    NonObjectTypes::RegisterAll();
    RegisterFirstCoreGroup();
    RegisterStaticallyLinkedModuleClasses();
}

void RegisterStaticallyLinkedModuleClasses()
{
    for (const ModuleClassEntry& entry : kModuleClassOrder)
        if (entry.registerClasses != nullptr)
            entry.registerClasses();
}

ComponentRequirementTable GetCoreComponentRequirements()
{
    return kCoreRequirementTable;
}

bool IsCoreModuleLoaded()
{
    return s_CoreModuleLoaded;
}

size_t GetClassRegistrationModuleCount()
{
    return sizeof(kModuleClassOrder) / sizeof(kModuleClassOrder[0]);
}

const char* GetClassRegistrationModuleName(size_t position)
{
    return position < GetClassRegistrationModuleCount() ? kModuleClassOrder[position].module : nullptr;
}
