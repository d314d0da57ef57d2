// The player-data folder holds "Data/globalgamemanagers" (the global managers that exist),
// "Data/globalgamemanagers.assets" (their preload data and the script assets of the component and
// settings-asset classes of the sample, the kits and the game, which the scripting manager lists),
// "Data/resources.assets" (the game's settings assets, which the resource manager lists by path),
// "Data/zorva default resources" (the built-in shaders, meshes, textures and font), "Data/level0" (the first
// scene's game objects with their transforms, rect transforms and script components), "Data/sharedassets0.assets"
// (the scene's assets), "Data/boot.config", the sample asset bundle "Data/Raw/sample.bundle" and the localisation table
// "Data/Raw/localization.txt", the log viewer's "Data/Raw/build_info.txt", the content shipped in the application package below "Data/Raw/content"
// (from "<content>/game/app-package"); beside "Data", the bundle's information property list "Info.plist" and its
// launch image. Objects are made by the engine and written through its own transfer
// functions, so the player reads exactly what the engine writes; references into another file go through
// that file's external entry.

#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "Tools/build-player-data/AnimationSampleSceneSource.h"
#include "Tools/build-player-data/AnimatorDummySampleSceneSource.h"
#include "Tools/build-player-data/CharacterControllerSampleSceneSource.h"
#include "Tools/build-player-data/VehiclesSampleSceneSource.h"
#include "Tools/build-player-data/ClothSampleSceneSource.h"
#include "Tools/build-player-data/Physics2DSampleSceneSource.h"
#include "Tools/build-player-data/RealtimeGISampleSceneSource.h"
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/SocialSampleSceneSource.h"
#include "Tools/build-player-data/SkeletonCharacterScenesSource.h"
#include "Tools/build-player-data/RagdollSampleSceneSource.h"
#include "Tools/build-player-data/TerrainSampleSceneSource.h"
#include "Tools/build-player-data/TilemapSampleSceneSource.h"
#include "Tools/build-player-data/BattleSceneSource.h"
#include "Tools/build-player-data/BuiltinComputeShadersSource.h"
#include "Tools/build-player-data/DeveloperSceneSource.h"
#include "Tools/build-player-data/EffectsSampleSceneSource.h"
#include "Tools/build-player-data/EquipmentSampleSceneSource.h"
#include "Tools/build-player-data/LightmapSampleSceneSource.h"
#include "Tools/build-player-data/ReflectionProbeSampleSceneSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ShowcaseSceneSource.h"
#include "Tools/build-player-data/SkinSampleSceneSource.h"
#include "Tools/build-player-data/SpriteMaskSampleSource.h"

#include "Modules/AI/Public/NavMeshProjectSettings.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXRenderer.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarMask.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManifest.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioMixerGroup.h"
#include "Modules/Audio/Public/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Video/Public/VideoClip.h"
#include "Modules/Video/Public/VideoPlayer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Streaming/StreamingManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Tools/DataWriters/AssetBundleWriter.h"
#include "Tools/DataWriters/BuiltinMeshesSource.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/build-player-data/AnimationClipSource.h"
#include "Tools/build-player-data/AnimatorsSampleSceneSource.h"
#include "Tools/build-player-data/NavigationSampleSceneSource.h"
#include "Tools/build-player-data/AppPackageSource.h"
#include "Tools/build-player-data/AudioClipsSource.h"
#include "Tools/build-player-data/AudioSampleSceneSource.h"
#include "Tools/build-player-data/AudioDatabaseSource.h"
#include "Tools/build-player-data/BoardSpritesSource.h"
#include "Tools/build-player-data/BoardViewSource.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"
#include "Tools/build-player-data/BuiltinSkinSource.h"
#include "Tools/build-player-data/BuiltinTexturesSource.h"
#include "Tools/build-player-data/FlareSamplesSource.h"
#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/GameUiSource.h"
#include "Tools/build-player-data/MapPrefabsSource.h"
#include "Tools/build-player-data/ParticleSystemsSource.h"
#include "Tools/build-player-data/PlayerSettingsSource.h"
#include "Tools/build-player-data/SampleUiSource.h"
#include "Tools/build-player-data/ScriptFieldsSource.h"
#include "Tools/build-player-data/ScriptManagersSource.h"
#include "Tools/build-player-data/StreamingSampleSceneSource.h"
#include "Tools/build-player-data/CrunchedSampleSceneSource.h"
#include "Tools/build-player-data/VideoSampleSceneSource.h"
#include "Tools/build-player-data/TextPackageSource.h"
#include "Tools/build-player-data/VideoClipSource.h"
#include "Tools/build-player-data/XRStereoSampleSceneSource.h"
#include "Tools/build-player-data/VFXManagerSource.h"
#include "Tools/build-player-data/VisualEffectSource.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"

#include "Tarvik/GC.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
const char* const kGlobalManagersAssets = "globalgamemanagers.assets";
const char* const kResourcesAssets = "resources.assets";
// The scene's mesh tiles' flat-colour shader in the built-in resources ("shaders.txt"), and their colour.
constexpr int64_t kTileShaderFileID = 7005;
// The canvas's default shader, "UI/Default".
constexpr int64_t kUIShaderFileID = 7003;
// The lit tiles' diffuse shader, and their grey.
constexpr int64_t kLitTileShaderFileID = 7007;
const ColorRGBAf kLitTileColor(0.3f, 0.3f, 0.3f, 1.0f);
// Sprite renderers' default material in the built-in resources, over the "Sprites/Default" shader there.
constexpr int64_t kSpriteShaderFileID = 7008;
constexpr int64_t kSpritesDefaultMaterialFileID = 10754;
// The sample particles' shader in the built-in resources.
constexpr int64_t kParticleShaderFileID = 7009;
constexpr int64_t kParticleTrailShaderFileID = 8352;
// The sprite masks' shader, and the one that draws sprites only inside masks (the board's pieces).
constexpr int64_t kSpriteMaskShaderFileID = 7300;
constexpr int64_t kInsideMaskShaderFileID = 7301;
const ColorRGBAf kTileColor(0.95f, 0.65f, 0.2f, 1.0f);
// The quality levels' mip-streaming budget: the game's own textures stay far below it.
constexpr float kStreamingBudgetMegabytes = 256.0f;

// Serializes objects into one file under the given local identifiers, each with the type tree of its class.
bool WriteNumberedObjects(const std::vector<std::pair<int64_t, Object*>>& numbered, const std::string& path,
                          const std::vector<ObjectFileReference>& files = {})
{
    const ObjectFileWriter writer(numbered, files);
    const std::vector<uint8_t> data = writer.Write();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// Numbered 1, 2, ... in list order.
bool WriteObjects(const std::vector<Object*>& objects, const std::string& path,
                  const std::vector<ObjectFileReference>& files = {})
{
    std::vector<std::pair<int64_t, Object*>> numbered;
    for (size_t i = 0; i < objects.size(); ++i)
        numbered.emplace_back(static_cast<int64_t>(i + 1), objects[i]);
    return WriteNumberedObjects(numbered, path, files);
}

// Lines of a source file without blank lines and "#" comments.
std::vector<std::string> ReadSourceLines(const std::string& path, bool& ok)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    ok = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        lines.push_back(line.substr(start));
    }
    return lines;
}

// Metal programs are written only where the build lists Metal (interface 16): the override list, or else
// "graphicsapis.txt".
bool BuildListsMetal(const std::string& content, const std::vector<int32_t>& interfacesOverride)
{
    constexpr int32_t kMetalInterface = 16;
    if (!interfacesOverride.empty())
        return std::find(interfacesOverride.begin(), interfacesOverride.end(), kMetalInterface) !=
               interfacesOverride.end();
    bool listed = false;
    for (const std::string& line : ReadSourceLines(content + "/graphicsapis.txt", listed))
        if (std::atoi(line.c_str()) == kMetalInterface)
            return true;
    return false;
}

bool ReadPlayerSettings(const std::string& path, const std::string& settingsOverride, PlayerSettings& settings)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !ApplyPlayerSettingsSource(text.str(), settings, error))
    {
        std::fprintf(stderr, "zorva-build-player-data: %s: %s\n", path.c_str(), in ? error.c_str() : "cannot read");
        return false;
    }
    if (!ApplyPlayerSettingsSource(settingsOverride, settings, error))
    {
        std::fprintf(stderr, "zorva-build-player-data: settings override: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The script assets of the managers' asset file, under local identifiers 2 and up (the preload data is 1).
typedef std::vector<std::pair<int64_t, Object*>> NumberedObjects;

// One script asset per component and settings-asset class of the sample's, the kits', the game's and the UI
// and text packages' script assemblies, named after its class.
NumberedObjects MakeSampleScripts()
{
    NumberedObjects scripts;
    ScriptingClassPtr component = reinterpret_cast<ScriptingClassPtr>(ZorvaEngine::MonoBehaviour::StaticClass());
    ScriptingClassPtr asset = reinterpret_cast<ScriptingClassPtr>(ZorvaEngine::ScriptableObject::StaticClass());
    for (const char* assembly :
         {"SampleScripts.dll", "Zorva.Kits.dll", "Game.dll", "ZorvaEngine.UI.dll", "Zorva.Text.dll"})
    {
        ScriptingImagePtr image = ScriptingImageFromFileName(assembly);
        for (int c = 0; image != nullptr && c < ScriptingImageGetClassCount(image); ++c)
        {
            ScriptingClassPtr klass = ScriptingImageGetClassAt(image, c);
            if ((!ScriptingClassIsSubclassOf(klass, component) && !ScriptingClassIsSubclassOf(klass, asset)) ||
                ScriptingClassIsAbstract(klass))
                continue;
            MonoScript* script = CreateObjectFromCode<MonoScript>();
            script->Init(core::string(), ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass), assembly);
            script->SetName(ScriptingClassGetName(klass));
            scripts.emplace_back(static_cast<int64_t>(scripts.size() + 2), script);
        }
    }
    return scripts;
}

// The settings assets of the resources file, numbered 1, 2, ... in list order.
NumberedObjects NumberSettings(const std::vector<GameSettingsAsset>& settings)
{
    NumberedObjects numbered;
    for (const GameSettingsAsset& entry : settings)
        numbered.emplace_back(static_cast<int64_t>(numbered.size() + 1), entry.asset);
    return numbered;
}

bool BuildGlobalManagers(const std::string& content, const std::string& path, const NumberedObjects& scripts,
                         const std::vector<GameSettingsAsset>& settings, const NumberedObjects& builtinShaders,
                         Material* spritesDefault, const std::string& settingsOverride,
                         const std::vector<int32_t>& interfacesOverride, bool vrTestData, bool xrTestData)
{
    bool ok = false;
    const std::vector<std::string> scenes = ReadSourceLines(content + "/scenes.txt", ok);
    if (!ok || scenes.empty())
    {
        std::fprintf(stderr, "zorva-build-player-data: no scene in %s/scenes.txt\n", content.c_str());
        return false;
    }
    // The visual-effect settings with the shaders of their kernels, which the managers' asset file holds after the
    // scripts.
    std::vector<ComputeShader*> vfxShaders;
    std::string vfxError;
    VFXManager* vfx =
        MakeVFXManagerRecord(content + "/shaders", vfxShaders, vfxError, BuildListsMetal(content, interfacesOverride));
    if (vfx == nullptr)
    {
        std::fprintf(stderr, "zorva-build-player-data: %s\n", vfxError.c_str());
        return false;
    }
    NumberedObjects managerAssets = scripts;
    for (ComputeShader* shader : vfxShaders)
        managerAssets.emplace_back(static_cast<int64_t>(managerAssets.size() + 2), shader);
    PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
    if (!ReadPlayerSettings(content + "/settings.txt", settingsOverride, *player))
    {
        DestroyObjectHighLevel(player);
        DestroyObjectHighLevel(vfx);
        for (ComputeShader* shader : vfxShaders)
            DeleteObjectAndUnregister(shader);
        return false;
    }
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    for (const std::string& scene : scenes)
        build->scenes.push_back(core::string(scene.c_str()));
    // On the XR test data the display plug-in's device comes first: the player starts the XR display through it.
    if (vrTestData && xrTestData)
        build->enabledVRDevices.push_back(core::string(xrtestplugin::kDisplayId));
    if (vrTestData)
        build->enabledVRDevices.push_back(core::string(xrtestplugin::kVRDeviceName));
    // The graphics interfaces of the build in order of preference; without the file the list stays empty.
    bool hasInterfaces = false;
    const std::vector<std::string> interfaceLines =
        interfacesOverride.empty() ? ReadSourceLines(content + "/graphicsapis.txt", hasInterfaces)
                                   : std::vector<std::string>();
    for (int32_t code : interfacesOverride)
        build->m_GraphicsAPIs.push_back(code);
    for (const std::string& line : interfaceLines)
    {
        char* end = nullptr;
        const long code = std::strtol(line.c_str(), &end, 10);
        if (end == line.c_str() || (*end != 0 && *end != ' ' && *end != '\t' && *end != '\r') || code < 0 ||
            code > INT32_MAX)
        {
            std::fprintf(stderr, "zorva-build-player-data: %s/graphicsapis.txt: not an interface code: %s\n",
                         content.c_str(), line.c_str());
            DestroyObjectHighLevel(player);
            DestroyObjectHighLevel(build);
            return false;
        }
        build->m_GraphicsAPIs.push_back(int32_t(code));
    }
    // The engine version that wrote the data; the player refuses build settings older than it accepts.
    build->m_Version = SerializedFileWriter().engineVersion.c_str();
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    // The default axes of a new input manager.
    InputManager* input = CreateObjectFromCode<InputManager>();
    TagManager* tags = CreateObjectFromCode<TagManager>();
    AddBattleSortingLayers(*tags);
    DelayedCallManager* delayed = CreateObjectFromCode<DelayedCallManager>();
    // The game's settings assets, by their resource paths.
    ResourceManager* resources = CreateObjectFromCode<ResourceManager>();
    for (const GameSettingsAsset& entry : settings)
        if (entry.listed)
            resources->AddResource(entry.resourcePath.c_str(), PPtr<Object>(entry.asset));
    // A prefab's objects (the unlisted entries after its root, in the order they were made) are loaded before its
    // root: script fields that name another component of the prefab find it read.
    ResourceManager::Dependencies dependencies;
    for (size_t i = 0; i < settings.size(); ++i)
    {
        if (!settings[i].listed || i + 1 == settings.size() || settings[i + 1].listed)
            continue;
        ResourceManagerDependency record;
        record.m_Object = PPtr<Object>(settings[i].asset);
        for (size_t part = i + 1; part < settings.size() && !settings[part].listed; ++part)
            record.m_Dependencies.push_back(PPtr<Object>(settings[part].asset));
        dependencies.push_back(record);
    }
    resources->SetDependentAssets(dependencies);
    // The player's script manager is data here: awakened, it would build a second set of class tables over
    // the builder's own.
    MonoManager* assemblies = ProduceScriptManagerWithAssemblies();
    for (const auto& script : scripts)
        assemblies->InsertScript(script.second->GetInstanceID());
    RuntimeInitializeOnLoadManager* initializeOnLoad = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    CollectInitializeOnLoadMethods(*assemblies, *initializeOnLoad);
    // Shaders by name: the built-in ones, in the built-in resources file.
    ScriptMapper* shaderNames = CreateObjectFromCode<ScriptMapper>();
    for (const auto& shader : builtinShaders)
        shaderNames->AddShader(*static_cast<Shader*>(shader.second));
    // The built-in quality levels, "Ultra" in force. Every level streams the mips of the textures marked for it
    // within a budget.
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    for (QualitySetting& level : quality->GetLevels())
    {
        level.streamingMipmapsActive = true;
        level.streamingMipmapsMemoryBudget = kStreamingBudgetMegabytes;
        level.streamingMipmapsMaxLevelReduction = streaming_sample_scene::kInitialLevel;
    }
    // Gathers the streaming controllers' cameras and, as the levels ask, every other camera.
    StreamingManager* streamingCameras = CreateObjectFromCode<StreamingManager>();
    // The audio settings at their defaults; made unawakened, so that the builder opens no sound output.
    auto* audio = static_cast<AudioManager*>(
        Object::Produce(TypeOf<AudioManager>(), TypeOf<AudioManager>(), kInstanceIDNone, kMemBaseObject,
                        kCreateObjectDefault));
    audio->Reset();
    // The 2D physics settings at their defaults, unawakened: awake, they would retune the builder's own world.
    auto* physics2D = static_cast<Physics2DSettings*>(
        Object::Produce(TypeOf<Physics2DSettings>(), TypeOf<Physics2DSettings>(), kInstanceIDNone, kMemBaseObject,
                        kCreateObjectDefault));
    physics2D->Reset();
    // The 3D physics settings at their defaults, unawakened, as the 2D ones.
    auto* physics3D = static_cast<PhysicsManager*>(
        Object::Produce(TypeOf<PhysicsManager>(), TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject,
                        kCreateObjectDefault));
    physics3D->Reset();
    // The cloud services off, with no addresses.
    auto* connect = static_cast<ZorvaConnectSettings*>(
        Object::Produce(TypeOf<ZorvaConnectSettings>(), TypeOf<ZorvaConnectSettings>(), kInstanceIDNone,
                        kMemBaseObject, kCreateObjectDefault));
    connect->Reset();
    // The navigation areas and the one agent type ("Humanoid") at their defaults.
    auto* navigation = static_cast<NavMeshProjectSettings*>(
        Object::Produce(TypeOf<NavMeshProjectSettings>(), TypeOf<NavMeshProjectSettings>(), kInstanceIDNone,
                        kMemBaseObject, kCreateObjectDefault));
    navigation->Reset();
    // Forward rendering with HDR cameras in every tier; the blit shaders always in the build.
    GraphicsSettings* graphics = CreateObjectFromCode<GraphicsSettings>();
    for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        graphics->GetTierSettings(tier).renderingPath = 1;
        graphics->GetTierSettings(tier).useHDR = true;
    }
    for (const auto& shader : builtinShaders)
    {
        const std::string name = static_cast<Shader*>(shader.second)->GetName();
        if (name.rfind("Hidden/Blit", 0) == 0 || name.rfind("Hidden/VR/Blit", 0) == 0 ||
            name == "Hidden/ConvertTexture")
            graphics->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(static_cast<Shader*>(shader.second)));
        // The halos and lens flares draw with the built-in shaders of their kinds.
        if (name == "Hidden/Internal-Halo")
            graphics->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = PPtr<Shader>(
                static_cast<Shader*>(shader.second));
        if (name == "Hidden/Internal-Flare")
            graphics->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader = PPtr<Shader>(
                static_cast<Shader*>(shader.second));
        // Cascaded shadows of directional lights are collected in screen space by their built-in shader.
        if (name == "Hidden/Internal-ScreenSpaceShadows")
            graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader =
                PPtr<Shader>(static_cast<Shader*>(shader.second));
        if (name == "Hidden/Internal-DepthNormalsTexture")
            graphics->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader =
                PPtr<Shader>(static_cast<Shader*>(shader.second));
        // Deferred shading lights and reflects in screen space with these.
        if (name == "Hidden/Internal-DeferredShading")
            graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferredShading).m_Shader =
                PPtr<Shader>(static_cast<Shader*>(shader.second));
        if (name == "Hidden/Internal-DeferredReflections")
            graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Shader =
                PPtr<Shader>(static_cast<Shader*>(shader.second));
        if (name == "Hidden/Internal-MotionVectors")
            graphics->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Shader =
                PPtr<Shader>(static_cast<Shader*>(shader.second));
        if (name == "Hidden/Internal-PrePassLighting")
            graphics->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferredLighting).m_Shader =
                PPtr<Shader>(static_cast<Shader*>(shader.second));
    }
    graphics->SetSpritesDefaultMaterial(spritesDefault);
    // The built-in resources the managers refer to: the shaders and the default sprite material.
    NumberedObjects builtins = builtinShaders;
    builtins.emplace_back(kSpritesDefaultMaterialFileID, spritesDefault);
    // The player finds each global manager under local identifier slot + 1.
    const std::vector<std::pair<int64_t, Object*>> managers = {
        {ManagerContext::kPlayerSettings + 1, player},
        {ManagerContext::kInputManager + 1, input},
        {ManagerContext::kBuildSettings + 1, build},
        {ManagerContext::kTimeManager + 1, time},
        {ManagerContext::kTagManager + 1, tags},
        {ManagerContext::kScriptMapper + 1, shaderNames},
        {ManagerContext::kDelayedCallManager + 1, delayed},
        {ManagerContext::kResourceManager + 1, resources},
        {ManagerContext::kMonoManager + 1, assemblies},
        {ManagerContext::kGraphicsSettings + 1, graphics},
        {ManagerContext::kQualitySettings + 1, quality},
        {ManagerContext::kRuntimeInitializeOnLoadManager + 1, initializeOnLoad},
        {ManagerContext::kStreamingManager + 1, streamingCameras},
        {ManagerContext::kAudioManager + 1, audio},
        {ManagerContext::kPhysics2DSettings + 1, physics2D},
        {ManagerContext::kPhysicsManager + 1, physics3D},
        {ManagerContext::kZorvaConnectSettings + 1, connect},
        {ManagerContext::kNavMeshProjectSettings + 1, navigation},
        {ManagerContext::kVFXManager + 1, vfx}};
    bool written = WriteNumberedObjects(managers, path,
                                        {{kGlobalManagersAssets, managerAssets},
                                         {kResourcesAssets, NumberSettings(settings)},
                                         {kDefaultResourcesPath, builtins}});
    for (const auto& manager : managers)
        DestroyObjectHighLevel(manager.second);
    // The managers' asset file: the preload data, listing the assets the managers refer to, then those.
    PreloadData* preload = CreateObjectFromCode<PreloadData>();
    NumberedObjects assets = {{1, preload}};
    for (const auto& asset : managerAssets)
    {
        preload->m_Assets.push_back(PPtr<Object>(asset.second));
        assets.push_back(asset);
    }
    written = written && WriteNumberedObjects(assets, path + ".assets");
    DestroyObjectHighLevel(preload);
    for (ComputeShader* shader : vfxShaders)
        DeleteObjectAndUnregister(shader);
    return written;
}

// The sub-emitter event of a scene line's "<event>=<name>" word, or -1.
int32_t SubEmitterTypeByName(const std::string& name)
{
    static const char* const kNames[] = {"birth", "collision", "death", "trigger"};
    for (int32_t type = 0; type < int32_t(sizeof(kNames) / sizeof(kNames[0])); ++type)
        if (name == kNames[type])
            return type;
    return -1;
}

// A particle system of a scene line that lists the particle system of another line as a sub-emitter.
struct SubEmitterLink
{
    std::string owner;
    int32_t type;
    std::string emitter;
};

// A particle system and the line whose light its lights module copies.
struct ParticleLightLink
{
    std::string owner;
    std::string light;
};

// The listed script asset of a class named "Namespace.Class", or null.
MonoScript* FindSampleScript(const NumberedObjects& scripts, const std::string& name)
{
    for (const auto& entry : scripts)
    {
        MonoScript* script = static_cast<MonoScript*>(entry.second);
        if (name == script->GetFullClassName().c_str())
            return script;
    }
    return nullptr;
}

// What the builder adds to a scene's lines.
enum class SceneAdditions
{
    kNone,
    // The game's windows on their own canvas (Tools/build-player-data/GameUiSource.h).
    kGame,
    // The engine-feature objects of the showcase (Tools/build-player-data/ShowcaseSceneSource.h).
    kShowcase,
};

// The scene's assets file at its build index: its preload data lists the objects of the resources that the scene
// draws with, so that they are loaded with it.
bool WriteScenePreload(const std::vector<Object*>& preloaded, const std::string& data, size_t index,
                       const std::vector<GameSettingsAsset>& settings)
{
    PreloadData* preload = CreateObjectFromCode<PreloadData>();
    for (Object* asset : preloaded)
        preload->m_Assets.push_back(PPtr<Object>(asset));
    const bool written = WriteNumberedObjects({{1, preload}}, data + "/sharedassets" + std::to_string(index) + ".assets",
                                              {{kResourcesAssets, NumberSettings(settings)}});
    DestroyObjectHighLevel(preload);
    return written;
}

// A scene made from the lines of "<content>/<source>" (see level0.txt) and the additions, written as
// "<data>/level<index>" beside "<data>/sharedassets<index>.assets", whose preload data lists the assets of the
// resources its objects use, which are loaded before the scene. Its tiles refer to built-in shaders, its sprites
// to the resources and the default sprite material, its texts to the built-in font.
bool BuildLinedScene(const std::string& content, const char* source, size_t index, SceneAdditions additions,
                     const std::string& data, const NumberedObjects& scripts,
                     const std::vector<BuiltinShaderSource>& shaders, const std::vector<GameSettingsAsset>& settings,
                     Material* spritesDefault, Object* builtinFont, bool withMetal)
{
    bool ok = false;
    const std::vector<std::string> lines = ReadSourceLines(content + "/" + source, ok);
    if (!ok)
    {
        std::fprintf(stderr, "zorva-build-player-data: cannot read %s/%s\n", content.c_str(), source);
        return false;
    }
    // Made before the objects, gone after them: what the additions keep until the scene is written.
    ShowcaseObjects showcase;
    SampleSkeleton gameArt;
    GameUiScreen gameUi;
    std::vector<Object*> preloaded;
    std::map<std::string, GameObject*> byName;
    std::vector<Object*> objects;
    std::vector<SubEmitterLink> links;
    std::vector<ParticleLightLink> lightLinks;
    // The mesh tiles' mesh, a square of 0.9 in the scene itself, and their flat-colour material, made for the
    // first "mesh" line; the lit tiles' material for the first "mesh lit" line.
    Mesh* tileMesh = nullptr;
    Material* tileMaterial = nullptr;
    Material* litTileMaterial = nullptr;
    Material* particleMaterial = nullptr;
    Material* trailMaterial = nullptr;
    Texture2D* particleShapeTexture = nullptr;
    VisualEffectAsset* sampleEffect = nullptr;
    std::vector<ComputeShader*> sampleEffectKernels;
    Mesh* sampleEffectCube = nullptr;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        std::string name, parent, kind;
        float x = 0, y = 0, z = 0;
        Vector2f anchorMin, anchorMax, anchored, sizeDelta;
        bool ok = static_cast<bool>(fields >> name >> parent >> kind);
        const bool rect = ok && kind == "rect";
        if (rect)
            ok = static_cast<bool>(fields >> anchorMin.x >> anchorMin.y >> anchorMax.x >> anchorMax.y >> anchored.x >>
                                   anchored.y >> sizeDelta.x >> sizeDelta.y);
        else if (ok)
        {
            std::istringstream first(kind);
            ok = static_cast<bool>(first >> x) && static_cast<bool>(fields >> y >> z);
        }
        // A trailing "script Namespace.Class" adds a script component of that listed class; "name=value"
        // words after it set its serialized fields. A trailing "particles <kind>" adds a sample particle system;
        // "<event>=<name>" words after it list the particle system of line <name> as its sub-emitter for that
        // event (birth, collision, death, trigger), and a "script" part may follow them.
        std::string keyword, scriptName, particleKind;
        MonoScript* script = nullptr;
        std::vector<std::string> values;
        std::vector<std::pair<MonoScript*, std::vector<std::string>>> more;
        bool camera = false, light = false, mesh = false, group = false, hasSprite = false, collider = false;
        bool pointLight = false, litMesh = false, visualEffect = false;
        float lightRange = 0;
        Vector2f colliderSize(1, 1);
        int32_t groupOrder = 0;
        SceneSpriteLine sprite;
        if (ok && fields >> keyword)
        {
            // A "camera" word adds the sample camera: orthographic, size 5, a solid-colour clear.
            if (keyword == "camera")
            {
                camera = true;
                keyword.clear();
                fields >> keyword;
            }
            // A "light" word adds the sample light: directional, without shadows. "light point <range>" adds
            // a switched-off point light instead: a template that lights nothing of its own.
            if (keyword == "light")
            {
                light = true;
                keyword.clear();
                fields >> keyword;
                if (keyword == "point")
                {
                    ok = pointLight = static_cast<bool>(fields >> lightRange);
                    keyword.clear();
                    fields >> keyword;
                }
            }
            // A "mesh" word adds a mesh filter with the tile mesh and a mesh renderer; "mesh lit" draws it grey
            // with the lit diffuse shader.
            if (keyword == "mesh")
            {
                mesh = true;
                keyword.clear();
                fields >> keyword;
                if (keyword == "lit")
                {
                    litMesh = true;
                    keyword.clear();
                    fields >> keyword;
                }
            }
            // "group <order>" adds a sorting group; "sprite <resource path> ..." a sprite renderer (see
            // Tools/build-player-data/BoardSpritesSource.h).
            if (ok && keyword == "group")
            {
                ok = group = static_cast<bool>(fields >> groupOrder);
                keyword.clear();
                fields >> keyword;
            }
            if (ok && keyword == "sprite")
                ok = hasSprite = ReadSceneSpriteLine(fields, sprite, keyword);
            // "collider <width> <height>" adds a 2D box collider of that size: what presses hit.
            if (ok && keyword == "collider")
            {
                ok = collider = static_cast<bool>(fields >> colliderSize.x >> colliderSize.y);
                keyword.clear();
                fields >> keyword;
            }
            if (ok && keyword == "particles")
            {
                ok = static_cast<bool>(fields >> particleKind);
                keyword.clear();
                for (std::string word; ok && fields >> word;)
                {
                    if (word == "script")
                    {
                        keyword = word;
                        break;
                    }
                    // "light=<name>": the light of line <name> is the template of the system's lights module.
                    if (word.compare(0, 6, "light=") == 0 && word.size() > 6)
                    {
                        lightLinks.push_back(ParticleLightLink{name, word.substr(6)});
                        continue;
                    }
                    const size_t equals = word.find('=');
                    const int32_t type =
                        equals != std::string::npos ? SubEmitterTypeByName(word.substr(0, equals)) : -1;
                    ok = type >= 0 && equals + 1 < word.size();
                    if (ok)
                        links.push_back(SubEmitterLink{name, type, word.substr(equals + 1)});
                }
            }
            // A "vfx" word adds a visual effect playing the sample effect, simulated also while culled.
            if (ok && keyword == "vfx")
            {
                visualEffect = true;
                keyword.clear();
                fields >> keyword;
            }
            if (ok && keyword == "script")
            {
                script = fields >> scriptName ? FindSampleScript(scripts, scriptName) : nullptr;
                ok = script != nullptr;
            }
            else if (ok && !keyword.empty())
                ok = false;
            // A further "script Namespace.Class" adds one more component to the same object, with the words
            // after it as its fields.
            for (std::string word; ok && fields >> word;)
            {
                if (word != "script")
                {
                    (more.empty() ? values : more.back().second).push_back(word);
                    continue;
                }
                MonoScript* next = fields >> word ? FindSampleScript(scripts, word) : nullptr;
                ok = next != nullptr;
                more.emplace_back(next, std::vector<std::string>());
            }
        }
        if (!ok)
        {
            std::fprintf(stderr, "zorva-build-player-data: bad scene line \"%s\"\n", line.c_str());
            return false;
        }
        GameObject& gameObject = CreateGameObject(name.c_str(), rect ? "RectTransform" : "Transform", nullptr);
        Transform& transform = *gameObject.QueryComponent<Transform>();
        if (parent != "-")
        {
            const auto found = byName.find(parent);
            if (found == byName.end())
            {
                std::fprintf(stderr, "zorva-build-player-data: unknown parent \"%s\"\n", parent.c_str());
                return false;
            }
            transform.SetParent(&*found->second->QueryComponent<Transform>());
        }
        if (rect)
        {
            UI::RectTransform& layout = static_cast<UI::RectTransform&>(transform);
            layout.SetAnchorMin(anchorMin);
            layout.SetAnchorMax(anchorMax);
            layout.SetAnchoredPosition(anchored);
            layout.SetSizeDelta(sizeDelta);
        }
        else
            transform.SetLocalPosition(Vector3f(x, y, z));
        byName[name] = &gameObject;
        objects.push_back(&gameObject);
        objects.push_back(&transform);
        if (camera)
        {
            Camera* view = static_cast<Camera*>(AddComponent(gameObject, TypeOf<Camera>(), nullptr, nullptr));
            if (view == nullptr)
                return false;
            // The built-in tag "MainCamera": scripts find it as the main camera.
            gameObject.SetTag(5);
            view->SetOrthographic(true);
            view->SetOrthographicSize(5.0f);
            view->SetClearFlags(Camera::kSolidColor);
            view->SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
            objects.push_back(view);
        }
        if (light)
        {
            Light* sun = static_cast<Light*>(AddComponent(gameObject, TypeOf<Light>(), nullptr, nullptr));
            if (sun == nullptr)
                return false;
            if (pointLight)
            {
                sun->GetSharedLightData()->type = kLightPoint;
                sun->GetSharedLightData()->range = lightRange;
                sun->SetEnabled(false);
            }
            else
            {
                sun->GetSharedLightData()->type = kLightDirectional;
                // Soft shadows, for whatever the scene draws with lit materials.
                sun->GetSharedLightData()->shadows.m_Type = 2;
            }
            sun->CheckConsistency();
            objects.push_back(sun);
        }
        if (mesh)
        {
            if (tileMesh == nullptr)
            {
                tileMesh = CreateObjectFromCode<Mesh>();
                tileMesh->SetName("Tile");
                const Vector3f corners[4] = {
                    {-0.45f, -0.45f, 0}, {0.45f, -0.45f, 0}, {0.45f, 0.45f, 0}, {-0.45f, 0.45f, 0}};
                const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
                // Facing the sample camera, for the lit tiles.
                const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
                tileMesh->SetVertices(corners, 4);
                tileMesh->SetNormals(normals, 4);
                tileMesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
                tileMesh->RecalculateBounds();
            }
            MeshFilter* filter =
                static_cast<MeshFilter*>(AddComponent(gameObject, TypeOf<MeshFilter>(), nullptr, nullptr));
            Component* renderer = AddComponent(gameObject, TypeOf<MeshRenderer>(), nullptr, nullptr);
            if (filter == nullptr || renderer == nullptr)
                return false;
            filter->SetSharedMesh(tileMesh);
            Material*& material = litMesh ? litTileMaterial : tileMaterial;
            if (material == nullptr)
            {
                Shader* shader = FindBuiltinShader(shaders, litMesh ? kLitTileShaderFileID : kTileShaderFileID);
                if (shader == nullptr)
                {
                    std::fprintf(stderr, "zorva-build-player-data: no %stile shader in the built-in shaders\n",
                                 litMesh ? "lit " : "");
                    return false;
                }
                material = Material::CreateMaterial(shader, 0);
                material->SetName(litMesh ? "LitTile" : "Tile");
                // The shader is not parsed here: the colour goes into the saved properties directly.
                material->GetSavedProperties().m_Colors[GetPropertyID("_Color")] = litMesh ? kLitTileColor : kTileColor;
            }
            Renderer& tileRenderer = *static_cast<Renderer*>(renderer);
            tileRenderer.SetMaterialCount(1);
            tileRenderer.SetMaterial(material->GetInstanceID(), 0);
            objects.push_back(filter);
            objects.push_back(renderer);
        }
        if (collider)
        {
            auto* box =
                static_cast<BoxCollider2D*>(AddComponent(gameObject, TypeOf<BoxCollider2D>(), nullptr, nullptr));
            if (box == nullptr)
                return false;
            box->SetSize(colliderSize);
            objects.push_back(box);
        }
        std::string spriteError;
        if ((group && !AddSceneSortingGroup(gameObject, groupOrder, objects)) ||
            (hasSprite &&
             !AddSceneSprite(gameObject, sprite, settings, spritesDefault, objects, preloaded, spriteError)))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s on scene line \"%s\"\n",
                         spriteError.empty() ? "cannot add a sorting group" : spriteError.c_str(), line.c_str());
            return false;
        }
        if (visualEffect)
        {
            if (sampleEffect == nullptr)
            {
                std::string kernelError;
                if (!MakeSampleVisualEffectKernels(content + "/shaders", sampleEffectKernels, kernelError, withMetal))
                {
                    std::fprintf(stderr, "zorva-build-player-data: %s\n", kernelError.c_str());
                    return false;
                }
                sampleEffectCube = MakeSampleVisualEffectCube();
                sampleEffect = MakeSampleVisualEffectAsset(SampleVisualEffectProcessorsOf(
                    sampleEffectKernels, FindBuiltinShader(shaders, sample_vfx::kOutputShaderFileID),
                    sampleEffectCube, FindBuiltinShader(shaders, sample_vfx::kCubeShaderFileID)));
            }
            auto* effect =
                static_cast<VisualEffect*>(AddComponent(gameObject, TypeOf<VisualEffect>(), nullptr, nullptr));
            if (effect == nullptr)
                return false;
            effect->RebuildFromAsset(sampleEffect);
            objects.push_back(effect);
            // The effect gave itself its renderer, which the game object lists: the scene holds it too.
            if (VFXRenderer* renderer = gameObject.QueryComponent<VFXRenderer>())
                objects.push_back(renderer);
        }
        if (!particleKind.empty())
        {
            Component* particles = AddComponent(gameObject, TypeOf<ParticleSystem>(), nullptr, nullptr);
            if (particleShapeTexture == nullptr && SampleParticleSystemNeedsShapeTexture(particleKind))
                particleShapeTexture = MakeSampleShapeTexture();
            if (particles == nullptr || (script == nullptr && !values.empty()) ||
                !ConfigureSampleParticleSystem(*static_cast<ParticleSystem*>(particles), particleKind,
                                               particleShapeTexture))
            {
                std::fprintf(stderr, "zorva-build-player-data: bad particle system on scene line \"%s\"\n",
                             line.c_str());
                return false;
            }
            objects.push_back(particles);
            // The system brought its renderer with it; every sample system draws with the one particle material.
            if (ParticleSystemRenderer* renderer = gameObject.QueryComponent<ParticleSystemRenderer>())
            {
                if (particleMaterial == nullptr)
                {
                    Shader* shader = FindBuiltinShader(shaders, kParticleShaderFileID);
                    if (shader == nullptr)
                    {
                        std::fprintf(stderr, "zorva-build-player-data: no particle shader in the built-in shaders\n");
                        return false;
                    }
                    particleMaterial = Material::CreateMaterial(shader, 0);
                    particleMaterial->SetName("Particle");
                }
                renderer->SetMaterialCount(std::max(renderer->GetMaterialCount(), 1));
                renderer->SetMaterial(particleMaterial->GetInstanceID(), 0);
                // Trails draw with the second material.
                if (static_cast<ParticleSystem*>(particles)->GetModules().trail.enabled)
                {
                    if (trailMaterial == nullptr)
                    {
                        Shader* shader = FindBuiltinShader(shaders, kParticleTrailShaderFileID);
                        if (shader == nullptr)
                        {
                            std::fprintf(stderr, "zorva-build-player-data: no trail shader in the built-in shaders\n");
                            return false;
                        }
                        trailMaterial = Material::CreateMaterial(shader, 0);
                        trailMaterial->SetName("ParticleTrail");
                    }
                    renderer->SetMaterialCount(std::max(renderer->GetMaterialCount(), 2));
                    renderer->SetMaterial(trailMaterial->GetInstanceID(), 1);
                }
                objects.push_back(renderer);
            }
        }
        if (script != nullptr)
            more.insert(more.begin(), {script, values});
        for (auto& [scriptAsset, fieldWords] : more)
        {
            Component* behaviour = AddComponent(gameObject, TypeOf<MonoBehaviour>(), nullptr, nullptr);
            if (behaviour == nullptr)
                return false;
            MonoBehaviour& host = *static_cast<MonoBehaviour*>(behaviour);
            host.GetManagedMonoReference().SetScriptInstanceIDInternal(scriptAsset->GetInstanceID());
            // The instance carries the line's field values into the written component; it runs no message.
            // The script asset was made before the assemblies were open: its class is looked up now.
            scriptAsset->Rebuild();
            ScriptingClassPtr klass = scriptAsset->GetScriptClass();
            ScriptingObjectPtr instance = klass != nullptr ? NewObjectConstructedLogged(klass) : nullptr;
            std::string error;
            if (instance == nullptr)
                error = "no script class";
            else
            {
                host.GetManagedMonoReference().RebuildInstanceBase(host, klass, instance);
                ApplyScriptFieldValues(
                    instance, fieldWords,
                    [&byName, &settings, &preloaded](const std::string& objectName) -> Object*
                    {
                        const auto found = byName.find(objectName);
                        if (found != byName.end())
                            return found->second;
                        // A listed asset of the resources, by its path: loaded before the scene.
                        for (const GameSettingsAsset& entry : settings)
                            if (entry.listed && entry.resourcePath == objectName)
                            {
                                if (std::find(preloaded.begin(), preloaded.end(), entry.asset) == preloaded.end())
                                    preloaded.push_back(entry.asset);
                                return entry.asset;
                            }
                        return nullptr;
                    },
                    error);
            }
            if (!error.empty())
            {
                std::fprintf(stderr, "zorva-build-player-data: %s on scene line \"%s\"\n", error.c_str(), line.c_str());
                return false;
            }
            objects.push_back(behaviour);
        }
    }
    for (const SubEmitterLink& link : links)
    {
        const auto emitter = byName.find(link.emitter);
        ParticleSystem* sub = emitter != byName.end() ? emitter->second->QueryComponent<ParticleSystem>() : nullptr;
        if (sub == nullptr)
        {
            std::fprintf(stderr,
                         "zorva-build-player-data: \"%s\" has no particle system to be a sub-emitter of \"%s\"\n",
                         link.emitter.c_str(), link.owner.c_str());
            return false;
        }
        SubModule& module = byName[link.owner]->QueryComponent<ParticleSystem>()->GetModules().sub;
        module.enabled = true;
        SubEmitterData entry;
        entry.emitter = sub;
        entry.type = link.type;
        module.subEmitters.push_back(entry);
    }
    for (const ParticleLightLink& link : lightLinks)
    {
        const auto source = byName.find(link.light);
        Light* light = source != byName.end() ? source->second->QueryComponent<Light>() : nullptr;
        if (light == nullptr)
        {
            std::fprintf(stderr, "zorva-build-player-data: \"%s\" has no light for the particles of \"%s\"\n",
                         link.light.c_str(), link.owner.c_str());
            return false;
        }
        byName[link.owner]->QueryComponent<ParticleSystem>()->GetModules().lights.light = light;
    }
    if (additions == SceneAdditions::kShowcase)
    {
        const auto row = byName.find("Row0");
        std::string error = row == byName.end() ? "the showcase has no first board row (Row0)" : "";
        if (!error.empty() || !showcase.Add(content, scripts, shaders, FindBuiltinShader(shaders, kSpriteShaderFileID),
                                            FindBuiltinShader(shaders, kSpriteMaskShaderFileID), builtinFont,
                                            *row->second->QueryComponent<Transform>(), objects, error))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            return false;
        }
    }
    if (tileMesh != nullptr)
        objects.push_back(tileMesh);
    if (tileMaterial != nullptr)
        objects.push_back(tileMaterial);
    if (litTileMaterial != nullptr)
        objects.push_back(litTileMaterial);
    if (particleMaterial != nullptr)
        objects.push_back(particleMaterial);
    if (trailMaterial != nullptr)
        objects.push_back(trailMaterial);
    if (particleShapeTexture != nullptr)
        objects.push_back(particleShapeTexture);
    if (sampleEffect != nullptr)
        objects.push_back(sampleEffect);
    for (ComputeShader* kernel : sampleEffectKernels)
        objects.push_back(kernel);
    if (sampleEffectCube != nullptr)
        objects.push_back(sampleEffectCube);
    // The game's windows on their own canvas, the booster views with their art.
    if (additions == SceneAdditions::kGame)
    {
        std::string uiError;
        Shader* spriteShader = FindBuiltinShader(shaders, kSpriteShaderFileID);
        Zorva::Kits::Skeletons::SkeletonDataAsset* boosterArt =
            gameArt.MakeAsset(content, "booster", spriteShader, scripts, objects, uiError);
        Zorva::Kits::Skeletons::SkeletonDataAsset* rewardArt =
            boosterArt != nullptr ? gameArt.MakeAsset(content, "reward", spriteShader, scripts, objects, uiError)
                                  : nullptr;
        Zorva::Kits::Skeletons::SkeletonDataAsset* downloadCharacter =
            rewardArt != nullptr
                ? gameArt.MakeAsset(content, game_ui::kDownloadSkeleton, spriteShader, scripts, objects, uiError)
                : nullptr;
        if (downloadCharacter == nullptr ||
            !gameUi.Add(content + "/localization.txt", scripts, builtinFont, boosterArt, rewardArt, downloadCharacter,
                        FindAvatarCatalogue(settings), FindValueTable(settings), objects, uiError))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", uiError.c_str());
            return false;
        }
    }
    // The scene's lighting environment, after the scene's objects: fog off, a flat ambient colour.
    RenderSettings* lighting = CreateObjectFromCode<RenderSettings>();
    lighting->SetAmbientMode(RenderSettings::kAmbientFlat);
    objects.push_back(lighting);
    std::vector<std::pair<int64_t, Object*>> numbered;
    for (size_t i = 0; i < objects.size(); ++i)
        numbered.emplace_back(static_cast<int64_t>(i + 1), objects[i]);
    // The sprites come from the resources, their default material from the built-in resources.
    NumberedObjects builtins = NumberBuiltinShaders(shaders);
    if (spritesDefault != nullptr)
        builtins.emplace_back(kSpritesDefaultMaterialFileID, spritesDefault);
    // The screen's texts use the built-in font.
    builtins.emplace_back(kBuiltinFontFileID, builtinFont);
    bool written = WriteNumberedObjects(numbered, data + "/level" + std::to_string(index),
                                        {{kGlobalManagersAssets, scripts},
                                         {kDefaultResourcesPath, builtins},
                                         {kResourcesAssets, NumberSettings(settings)}});
    objects.pop_back();
    DestroyObjectHighLevel(lighting);
    // Roots only: destroying a root takes its children along.
    std::vector<InstanceID> roots;
    for (Object* object : objects)
        if (GameObject* gameObject = object_cast<GameObject>(object))
            if (gameObject->QueryComponent<Transform>()->GetParent() == nullptr)
                roots.push_back(gameObject->GetInstanceID());
    for (InstanceID root : roots)
        DestroyObjectHighLevel(Object::IDToPointer(root));
    if (tileMesh != nullptr)
        DestroyObjectHighLevel(tileMesh);
    if (tileMaterial != nullptr)
        DestroyObjectHighLevel(tileMaterial);
    if (particleMaterial != nullptr)
        DestroyObjectHighLevel(particleMaterial);
    if (trailMaterial != nullptr)
        DestroyObjectHighLevel(trailMaterial);
    if (particleShapeTexture != nullptr)
        DestroyObjectHighLevel(particleShapeTexture);
    if (sampleEffect != nullptr)
        DestroyObjectHighLevel(sampleEffect);
    for (ComputeShader* kernel : sampleEffectKernels)
        DeleteObjectAndUnregister(kernel);
    if (sampleEffectCube != nullptr)
        DestroyObjectHighLevel(sampleEffectCube);
    written = written && WriteScenePreload(preloaded, data, index, settings);
    return written;
}

// The scenes made from lines, each with its source in "<content>/player" and its additions; the first scene has
// no name.
struct LinedScene
{
    const char* name;
    const char* source;
    SceneAdditions additions;
};
const LinedScene kLinedScenes[] = {
    {nullptr, "level0.txt", SceneAdditions::kGame},
    {showcase_scene::kSceneName, showcase_scene::kSourceFile, SceneAdditions::kShowcase},
    {"IMGUI", "imgui.txt", SceneAdditions::kNone},
    {"Web", "web.txt", SceneAdditions::kNone},
};

size_t SceneIndex(const std::string& content, const char* name);

bool IsLinedScene(const std::string& content, size_t index)
{
    for (const LinedScene& scene : kLinedScenes)
        if (scene.name != nullptr && SceneIndex(content, scene.name) == index)
            return true;
    return false;
}

// The sample bundle: an AssetBundle (local identifier 1) whose container names each prefab and the
// manifest, with each prefab's game objects and transforms as its preload slice; one serialized-file node
// in an LZ4 archive.
bool BuildSampleBundle(const std::string& content, const std::string& path)
{
    bool ok = false;
    const std::vector<std::string> lines = ReadSourceLines(content + "/bundle.txt", ok);
    if (!ok)
    {
        std::fprintf(stderr, "zorva-build-player-data: cannot read %s/bundle.txt\n", content.c_str());
        return false;
    }
    AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
    AssetBundleManifest* manifest = CreateObjectFromCode<AssetBundleManifest>();
    std::vector<std::pair<int64_t, Object*>> objects = {{1, bundle}, {2, manifest}};
    std::vector<GameObject*> roots;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        std::string keyword, name, child;
        fields >> keyword >> name;
        if (keyword == "name" && !name.empty())
        {
            bundle->m_AssetBundleName = name.c_str();
            continue;
        }
        if (keyword != "prefab" || name.empty() || !(fields >> child))
        {
            std::fprintf(stderr, "zorva-build-player-data: bad bundle line \"%s\"\n", line.c_str());
            ok = false;
            break;
        }
        GameObject& root = CreateGameObject(name.c_str(), "Transform", nullptr);
        roots.push_back(&root);
        std::vector<GameObject*> parts = {&root};
        if (child != "-")
        {
            GameObject& part = CreateGameObject(child.c_str(), "Transform", nullptr);
            part.QueryComponent<Transform>()->SetParent(root.QueryComponent<Transform>());
            parts.push_back(&part);
        }
        AssetInfo info;
        info.preloadIndex = static_cast<int32_t>(bundle->m_PreloadTable.size());
        info.asset = PPtr<Object>(&root);
        for (GameObject* part : parts)
            for (Object* object : {static_cast<Object*>(part), static_cast<Object*>(part->QueryComponent<Transform>())})
            {
                bundle->m_PreloadTable.push_back(PPtr<Object>(object));
                objects.emplace_back(static_cast<int64_t>(objects.size() + 1), object);
            }
        info.preloadSize = static_cast<int32_t>(bundle->m_PreloadTable.size()) - info.preloadIndex;
        std::string key = "assets/prefabs/" + name + ".prefab";
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bundle->m_Container.emplace(key.c_str(), info);
    }
    const std::vector<AnimationClip*> clips = MakeSampleClips();
    for (AnimationClip* clip : clips)
    {
        AssetInfo info;
        info.asset = PPtr<Object>(clip);
        objects.emplace_back(static_cast<int64_t>(objects.size() + 1), clip);
        std::string key = "assets/animations/" + std::string(clip->GetName()) + ".anim";
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bundle->m_Container.emplace(key.c_str(), info);
    }
    AnimatorController* controller = MakeSampleController(*clips[0]);
    AssetInfo controllerInfo;
    controllerInfo.asset = PPtr<Object>(controller);
    objects.emplace_back(static_cast<int64_t>(objects.size() + 1), controller);
    bundle->m_Container.emplace("assets/animations/samplecontroller.controller", controllerInfo);
    Avatar* avatar = MakeSampleAvatar();
    AvatarMask* mask = MakeSampleAvatarMask();
    ok = ok && avatar != nullptr;
    for (Object* asset : {static_cast<Object*>(avatar), static_cast<Object*>(mask)})
        if (asset != nullptr)
        {
            AssetInfo info;
            info.asset = PPtr<Object>(asset);
            objects.emplace_back(static_cast<int64_t>(objects.size() + 1), asset);
            std::string key = "assets/animations/" + std::string(asset->GetName()) +
                              (asset == mask ? ".mask" : ".asset");
            for (char& c : key)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            bundle->m_Container.emplace(key.c_str(), info);
        }
    AssetInfo manifestInfo;
    manifestInfo.asset = PPtr<Object>(manifest);
    bundle->m_Container.emplace("assetbundlemanifest", manifestInfo);
    manifest->m_AssetBundleNames.push_back({0, bundle->m_AssetBundleName});

    const std::string cab = "CAB-" + std::string(bundle->m_AssetBundleName.c_str());
    uint32_t crc = 0;
    ok = ok && WriteBundleArchive(path, {BundleNode{cab, WriteSerializedObjects(objects), kArchiveNodeSerializedFile}},
                                  kCompressionKindLz4, crc);
    for (GameObject* root : roots)
        DestroyObjectHighLevel(root);
    DestroyObjectHighLevel(controller);
    if (avatar != nullptr)
        DestroyObjectHighLevel(avatar);
    DestroyObjectHighLevel(mask);
    for (AnimationClip* clip : clips)
        DestroyObjectHighLevel(clip);
    DeleteObjectAndUnregister(manifest);
    DeleteObjectAndUnregister(bundle);
    return ok;
}

// The build index of the named scene in the content's scene list; 0 (the first scene's) when it has none.
size_t SceneIndex(const std::string& content, const char* name)
{
    bool listed = false;
    const std::vector<std::string> scenes = ReadSourceLines(content + "/scenes.txt", listed);
    const std::string file = std::string("/") + name + ".zorva";
    for (size_t i = 1; i < scenes.size(); ++i)
        if (scenes[i].size() >= file.size() && scenes[i].compare(scenes[i].size() - file.size(), file.size(), file) == 0)
            return i;
    return 0;
}

size_t BattleSceneIndex(const std::string& content)
{
    return SceneIndex(content, battle_scene::kSceneName);
}

// Destroys the game objects among a written scene's objects; destroying one takes its components and children
// along, so the objects are found by identifier first.
void DestroyRoots(const std::vector<Object*>& objects)
{
    std::vector<InstanceID> roots;
    for (Object* object : objects)
        if (GameObject* gameObject = object_cast<GameObject>(object))
            roots.push_back(gameObject->GetInstanceID());
    for (InstanceID id : roots)
        if (Object* root = Object::IDToPointer(id))
            DestroyObjectHighLevel(root);
}

// A skeleton sample scene's maker (MakeSkinSampleScene, MakeAnimationSampleScene, MakeEquipmentSampleScene).
using SampleSceneMaker = bool (*)(const std::string&, Shader*, const std::vector<std::pair<int64_t, Object*>>&,
                                  SampleSkeleton&, std::vector<Object*>&, std::vector<Object*>&, std::string&);

// A made sample scene's objects written at its build index, referring to the scripts and built-in shaders, then
// destroyed with what was made for them; false (with `error` printed) when making it failed.
bool WriteSampleScene(bool madeScene, const std::string& error, const std::vector<Object*>& objects,
                      const std::vector<Object*>& made, const std::string& data, size_t index,
                      const NumberedObjects& scripts, const std::vector<BuiltinShaderSource>& shaders)
{
    if (!madeScene)
        std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
    const bool written = madeScene && WriteObjects(objects, data + "/level" + std::to_string(index),
                                                   {{kGlobalManagersAssets, scripts},
                                                    {kDefaultResourcesPath, NumberBuiltinShaders(shaders)}});
    DestroyRoots(objects);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectHighLevel(*it);
    return written;
}

// A skeleton sample scene at its build index, its scripts in the global managers' assets and its shader in the
// built-in resources; nothing to do when the scene list has none.
bool BuildSampleScene(const char* name, SampleSceneMaker make, const std::string& content, const std::string& data,
                      const NumberedObjects& scripts, const std::vector<BuiltinShaderSource>& shaders,
                      int64_t shaderFileID = kSpriteShaderFileID)
{
    const size_t index = SceneIndex(content, name);
    if (index == 0)
        return true;
    SampleSkeleton skeletons;
    std::vector<Object*> objects;
    std::vector<Object*> made;
    std::string error;
    const bool madeScene =
        make(content, FindBuiltinShader(shaders, shaderFileID), scripts, skeletons, objects, made, error);
    return WriteSampleScene(madeScene, error, objects, made, data, index, scripts, shaders);
}

// A scene of the build that `make` fills, at its build index, its scripts in the global managers' assets;
// nothing to do when the scene list has none.
bool BuildListedScene(const std::string& content, const std::string& data, const NumberedObjects& scripts,
                      const char* name, bool (*make)(const NumberedObjects&, std::vector<Object*>&, std::string&))
{
    const size_t index = SceneIndex(content, name);
    if (index == 0)
        return true;
    std::vector<Object*> objects;
    std::string error;
    bool written = make(scripts, objects, error);
    if (!written)
        std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
    written = written && WriteObjects(objects, data + "/level" + std::to_string(index),
                                      {{kGlobalManagersAssets, scripts}});
    DestroyRoots(objects);
    return written;
}

// The audio sample scene at its build index, its sources playing clips of the resources, which its assets preload;
// nothing to do when the scene list has none.
bool BuildAudioSampleScene(const std::string& content, const std::string& data, const NumberedObjects& scripts,
                           const std::vector<GameSettingsAsset>& settings)
{
    const size_t index = SceneIndex(content, audio_sample_scene::kSceneName);
    if (index == 0)
        return true;
    std::vector<Object*> objects;
    std::string error;
    bool written = MakeAudioSampleScene(settings, scripts, objects, error);
    if (!written)
        std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
    written = written && WriteObjects(objects, data + "/level" + std::to_string(index),
                                      {{kResourcesAssets, NumberSettings(settings)}, {kGlobalManagersAssets, scripts}});
    PreloadData* preload = CreateObjectFromCode<PreloadData>();
    for (Object* object : objects)
        if (AudioSource* source = object_cast<AudioSource>(object); source != nullptr && source->GetAudioClip() != nullptr)
            preload->m_Assets.push_back(PPtr<Object>(source->GetAudioClip()));
    written = written && WriteNumberedObjects({{1, preload}}, data + "/sharedassets" + std::to_string(index) + ".assets",
                                              {{kResourcesAssets, NumberSettings(settings)}});
    DestroyObjectHighLevel(preload);
    // The scene's mixer assets belong to no game object.
    std::vector<InstanceID> mixerAssets;
    for (Object* object : objects)
        if (object_cast<AudioMixer>(object) != nullptr || object_cast<AudioMixerGroup>(object) != nullptr ||
            object_cast<AudioMixerSnapshot>(object) != nullptr)
            mixerAssets.push_back(object->GetInstanceID());
    DestroyRoots(objects);
    for (InstanceID id : mixerAssets)
        if (Object* asset = Object::IDToPointer(id))
            DestroyObjectHighLevel(asset);
    return written;
}

// The effects sample scene at its build index: its copies of the board's effect prefabs draw sprites of the resources,
// which its assets preload, with the default sprite material; its texts use the built-in font. Nothing to
// do when the scene list has none.
bool BuildEffectsSampleScene(const std::string& content, const std::string& data, const NumberedObjects& scripts,
                             const std::vector<BuiltinShaderSource>& shaders,
                             const std::vector<GameSettingsAsset>& settings, Material* spritesDefault,
                             Object* builtinFont)
{
    const size_t index = SceneIndex(content, effects_sample_scene::kSceneName);
    if (index == 0)
        return true;
    std::vector<Object*> objects, made, preloaded;
    std::string error;
    const EffectsSampleSceneInputs inputs{scripts,
                                          settings,
                                          FindBuiltinShader(shaders, kTileShaderFileID),
                                          FindBuiltinShader(shaders, kParticleShaderFileID),
                                          FindBuiltinShader(shaders, kUIShaderFileID),
                                          builtinFont};
    bool written = MakeEffectsSampleScene(inputs, objects, made, preloaded, error);
    if (!written)
        std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
    NumberedObjects builtins = NumberBuiltinShaders(shaders);
    if (spritesDefault != nullptr)
        builtins.emplace_back(kSpritesDefaultMaterialFileID, spritesDefault);
    builtins.emplace_back(kBuiltinFontFileID, builtinFont);
    written = written && WriteObjects(objects, data + "/level" + std::to_string(index),
                                      {{kGlobalManagersAssets, scripts},
                                       {kDefaultResourcesPath, builtins},
                                       {kResourcesAssets, NumberSettings(settings)}});
    written = written && WriteScenePreload(preloaded, data, index, settings);
    DestroyRoots(objects);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectHighLevel(*it);
    return written;
}

// A sample scene at its build index, made by `make` from the built-in shaders and referring to them in the
// built-in resources; the objects `make` lists as made are destroyed after. Nothing to do when the scene list has
// none.
template <class Make>
bool BuildBuiltinShaderSampleScene(const std::string& content, const std::string& data, const char* sceneName,
                                   const std::vector<BuiltinShaderSource>& shaders, Make make)
{
    const size_t index = SceneIndex(content, sceneName);
    if (index == 0)
        return true;
    std::vector<Object*> objects;
    std::vector<Object*> made;
    std::string error;
    bool written = make(objects, made, error);
    if (!written)
        std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
    written = written && WriteObjects(objects, data + "/level" + std::to_string(index),
                                      {{kDefaultResourcesPath, NumberBuiltinShaders(shaders)}});
    DestroyRoots(objects);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectHighLevel(*it);
    return written;
}

// The baked-lighting sample, its shader in the built-in resources.
bool BuildLightmapSampleScene(const std::string& content, const std::string& data,
                              const std::vector<BuiltinShaderSource>& shaders)
{
    using namespace lightmap_sample_scene;
    return BuildBuiltinShaderSampleScene(
        content, data, kSceneName, shaders,
        [&](std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
        { return MakeLightmapSampleScene(FindBuiltinShader(shaders, kShaderFileID), objects, made, error); });
}

// The real-time GI sample, its shader in the built-in resources and its GI data files under the player data.
bool BuildRealtimeGISampleScene(const std::string& content, const std::string& data, const NumberedObjects& scripts,
                                const std::vector<BuiltinShaderSource>& shaders)
{
    using namespace realtime_gi_sample_scene;
    const size_t index = SceneIndex(content, kSceneName);
    if (index == 0)
        return true;
    std::vector<Object*> objects;
    std::vector<Object*> made;
    gi_data_source::SceneData giData;
    std::string error;
    const bool madeScene =
        MakeRealtimeGISampleScene(FindBuiltinShader(shaders, kShaderFileID), scripts, objects, made, giData, error) &&
        gi_data_source::WriteSceneData(giData, data, error);
    return WriteSampleScene(madeScene, error, objects, made, data, index, scripts, shaders);
}

// The realtime reflection-probe sample, its shaders in the built-in resources.
bool BuildReflectionProbeSampleScene(const std::string& content, const std::string& data,
                                     const std::vector<BuiltinShaderSource>& shaders)
{
    using namespace reflection_probe_sample_scene;
    return BuildBuiltinShaderSampleScene(
        content, data, kSceneName, shaders,
        [&](std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
        {
            return MakeReflectionProbeSampleScene(FindBuiltinShader(shaders, kReflectiveShaderFileID),
                                                  FindBuiltinShader(shaders, kBlockShaderFileID), objects, made, error);
        });
}

// The mip-streaming sample, its shader in the built-in resources and its texture's levels in the scene's stream
// file.
bool BuildStreamingSampleScene(const std::string& content, const std::string& data,
                               const std::vector<BuiltinShaderSource>& shaders)
{
    using namespace streaming_sample_scene;
    const std::string streamFile = "sharedassets" + std::to_string(SceneIndex(content, kSceneName)) + ".assets.resS";
    return BuildBuiltinShaderSampleScene(
        content, data, kSceneName, shaders,
        [&](std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
        {
            Texture2D* texture = nullptr;
            if (!MakeStreamingSampleScene(FindBuiltinShader(shaders, kShaderFileID), streamFile, objects, made,
                                          texture, error))
                return false;
            const SharedTextureData* pixels = texture->GetSharedTextureData();
            std::ofstream stream(data + "/" + streamFile, std::ios::binary);
            stream.write(reinterpret_cast<const char*>(pixels->GetData()), std::streamsize(pixels->GetDataSize()));
            if (!stream)
                error = "cannot write " + data + "/" + streamFile;
            return static_cast<bool>(stream);
        });
}

// The crunched-texture sample, its shader in the built-in resources and its texture crunched from the content's
// image.
bool BuildCrunchedSampleScene(const std::string& content, const std::string& data,
                              const std::vector<BuiltinShaderSource>& shaders)
{
    using namespace crunched_sample_scene;
    return BuildBuiltinShaderSampleScene(
        content, data, kSceneName, shaders,
        [&](std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
        { return MakeCrunchedSampleScene(FindBuiltinShader(shaders, kShaderFileID), content, objects, made, error); });
}

// The video sample: its clip in resources.assets (preloaded with the scene), its quad's shader in the built-in
// resources.
bool BuildVideoSampleScene(const std::string& content, const std::string& data,
                           const std::vector<GameSettingsAsset>& settings, const std::vector<BuiltinShaderSource>& shaders)
{
    using namespace video_sample_scene;
    const size_t index = SceneIndex(content, kSceneName);
    if (index == 0)
        return true;
    std::vector<Object*> objects;
    std::vector<Object*> made;
    std::string error;
    bool written = MakeVideoSampleScene(settings, FindBuiltinShader(shaders, kQuadShaderFileID), objects, made, error);
    if (!written)
        std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
    written = written && WriteObjects(objects, data + "/level" + std::to_string(index),
                                      {{kResourcesAssets, NumberSettings(settings)},
                                       {kDefaultResourcesPath, NumberBuiltinShaders(shaders)}});
    PreloadData* preload = CreateObjectFromCode<PreloadData>();
    for (Object* object : objects)
        if (VideoPlayer* player = object_cast<VideoPlayer>(object))
            preload->m_Assets.push_back(PPtr<Object>(static_cast<VideoClip*>(player->m_VideoClip)));
    written = written && WriteNumberedObjects({{1, preload}}, data + "/sharedassets" + std::to_string(index) + ".assets",
                                              {{kResourcesAssets, NumberSettings(settings)}});
    DestroyObjectHighLevel(preload);
    DestroyRoots(objects);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DestroyObjectHighLevel(*it);
    return written;
}

bool BuildBattleScene(const std::string& content, const std::string& data, const NumberedObjects& scripts)
{
    return BuildListedScene(content, data, scripts, battle_scene::kSceneName, &MakeBattleScene);
}

bool BuildBoardViewsScene(const std::string& content, const std::string& data, const NumberedObjects& scripts)
{
    return BuildListedScene(content, data, scripts, board_views_scene::kSceneName, &MakeBoardViewsScene);
}

bool BuildDeveloperScene(const std::string& content, const std::string& data, const NumberedObjects& scripts)
{
    return BuildListedScene(content, data, scripts, developer_scene::kSceneName, &MakeDeveloperScene);
}

bool BuildSocialSampleScene(const std::string& content, const std::string& data, const NumberedObjects& scripts)
{
    return BuildListedScene(content, data, scripts, social_sample_scene::kSceneName, &MakeSocialSampleScene);
}

} // namespace

size_t PlayerDataSceneIndex(const std::string& contentFolder, const char* name)
{
    return SceneIndex(contentFolder + "/player", name);
}

bool WriteXRTestData(const std::string& contentFolder, const std::string& dataFolder)
{
    const std::string root = dataFolder + "/ZorvaSubsystems";
    mkdir(root.c_str(), 0755);
    mkdir((root + "/ZorvaTestXR").c_str(), 0755);
    return CopyFileBytes(contentFolder + "/player/xr/ZorvaSubsystemsManifest.json",
                         root + "/ZorvaTestXR/ZorvaSubsystemsManifest.json");
}

bool WritePlayerData(const std::string& contentFolder, const std::string& outputFolder,
                     const std::string& settingsOverride, const std::vector<int32_t>& interfacesOverride,
                     bool xrTestData, bool vrTestData)
{
    const std::string content = contentFolder + "/player";
    const std::string data = outputFolder + "/Data";
    mkdir(outputFolder.c_str(), 0755);
    mkdir(data.c_str(), 0755);
    // Script objects need the collector; the scripts live until every file that refers to them is written.
    Tarvik::InitializeRuntime();
    const NumberedObjects scripts = MakeSampleScripts();
    bool ok = false;
    {
        const SampleScriptWorld world;
        // The battle enemy's and the avatars' skeleton data, kept until the resources are written.
        SampleSkeleton battleSkeleton;
        // The settings assets are made first: the resource manager of the global managers refers to them.
        std::vector<GameSettingsAsset> settings;
        std::string error;
        ok = MakeGameSettingsAssets(contentFolder + "/game/settings", scripts, settings, error);
        // The board's sprites and their sheet are listed with them.
        ok = ok && MakeBoardSprites(settings, error);
        // The shop's pictures by name, with their artwork.
        ok = ok && MakeShopSprites(scripts, settings, error);
        ok = ok && MakeValueTable(scripts, settings, error);
        if (!ok)
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
        // The built-in shaders, which the global managers' script mapper names, and the built-in font: the text
        // package's assets in the resources refer to both.
        std::vector<BuiltinShaderSource> shaders;
        const bool withMetal = BuildListsMetal(content, interfacesOverride);
        if (ok && !MakeBuiltinShaders(content + "/shaders", shaders, error, withMetal))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        std::vector<std::pair<int64_t, Object*>> font;
        if (ok)
            font = MakeBuiltinFont(kBuiltinFontDataPath, error, FindBuiltinShader(shaders, kBuiltinFontShaderFileID));
        if (ok && font.empty())
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        if (ok && !MakeTextPackageAssets(contentFolder + "/game/settings", scripts, settings,
                                         static_cast<TextRendering::Font*>(font.front().second),
                                         FindBuiltinShader(shaders, kTextDistanceFieldShaderFileID),
                                         FindBuiltinShader(shaders, kTextSpriteShaderFileID), error))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        AudioResourceFile audioResources;
        if (ok && !MakeAudioDatabaseAssets(contentFolder + "/game/audio", scripts, audioResources, settings, error))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        // Sprite renderers' default material, over the sprite shader of the built-in resources.
        Material* spritesDefault = nullptr;
        if (ok)
        {
            Shader* spriteShader = FindBuiltinShader(shaders, kSpriteShaderFileID);
            if (spriteShader == nullptr)
            {
                std::fprintf(stderr, "zorva-build-player-data: no sprite shader in the built-in shaders\n");
                ok = false;
            }
            else
            {
                spritesDefault = Material::CreateMaterial(spriteShader, 0);
                spritesDefault->SetName("Sprites-Default");
            }
        }
        // The battle's view prefabs draw the board's sprites and the battle's art with that material.
        const BattleShaders battleShaders{FindBuiltinShader(shaders, kSpriteShaderFileID),
                                          FindBuiltinShader(shaders, kSpriteMaskShaderFileID),
                                          FindBuiltinShader(shaders, kInsideMaskShaderFileID)};
        if (ok && !MakeBattlePrefabs(scripts, spritesDefault, battleShaders, content, battleSkeleton, settings, error))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        // The chapter maps and their buttons, marker and chest parts, and the avatars.
        if (ok && (!MakeAvatarCatalogue(scripts, FindBuiltinShader(shaders, kSpriteShaderFileID), content,
                                        battleSkeleton, settings, error) ||
                   !MakeMapPrefabs(scripts, font.empty() ? nullptr : font.front().second,
                                   FindBuiltinShader(shaders, kParticleShaderFileID), settings, error)))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        // Sample lens flares of the four texture layouts, last so that the other assets keep their numbers.
        if (ok && !MakeFlareSamples(settings, error))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        // The sample clips, after them for the same reason; their banks share the file of the database's clips.
        if (ok && (!MakeSampleClipAssets(audioResources, settings, error) ||
                   !WriteAudioResourceFile(audioResources, data, error)))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        // The sample controller, after them for the same reason; Slide comes along as its dependency, loaded
        // before it, so that it builds its binding over the clip.
        AnimationClip* controllerClip = nullptr;
        if (ok)
        {
            const std::vector<AnimationClip*> animationClips = MakeSampleClips();
            controllerClip = animationClips[0];
            settings.push_back({sample_clips::kControllerResource, MakeSampleController(*controllerClip)});
            settings.push_back({std::string(), controllerClip, false});
            DestroyObjectHighLevel(animationClips[1]);
        }
        // The sample video clip, last for the same reason.
        if (ok && !MakeSampleVideoClipAsset(data, settings, error))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        // The sample visual effect, after it for the same reason.
        std::vector<ComputeShader*> sampleEffectKernels;
        if (ok && !MakeSampleVisualEffectKernels(content + "/shaders", sampleEffectKernels, error, withMetal))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        Mesh* sampleEffectCube = ok ? MakeSampleVisualEffectCube() : nullptr;
        if (ok)
            AppendSampleVisualEffectAsset(
                settings, SampleVisualEffectProcessorsOf(sampleEffectKernels,
                                                         FindBuiltinShader(shaders, sample_vfx::kOutputShaderFileID),
                                                         sampleEffectCube,
                                                         FindBuiltinShader(shaders, sample_vfx::kCubeShaderFileID)));
        NumberedObjects builtinObjects = NumberBuiltinShaders(shaders);
        builtinObjects.insert(builtinObjects.end(), font.begin(), font.end());
        if (spritesDefault != nullptr)
            builtinObjects.emplace_back(kSpritesDefaultMaterialFileID, spritesDefault);
        ok = ok && WriteNumberedObjects(NumberSettings(settings), data + "/" + kResourcesAssets,
                                        {{kGlobalManagersAssets, scripts}, {kDefaultResourcesPath, builtinObjects}});
        // The content shipped in the application package, in the streaming-assets folder.
        mkdir((data + "/Raw").c_str(), 0755);
        if (ok &&
            !WriteAppPackage(contentFolder + "/game", data + "/Raw/content", scripts, kGlobalManagersAssets, error))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        // The scenes made from lines: the game's first scene, the showcase and the immediate-mode GUI sample.
        Object* builtinFont = font.empty() ? nullptr : font.front().second;
        for (const LinedScene& scene : kLinedScenes)
        {
            const size_t index = scene.name != nullptr ? SceneIndex(content, scene.name) : 0;
            // Nothing to do for a sample scene the list does not have.
            ok = ok && ((scene.name != nullptr && index == 0) ||
                        BuildLinedScene(content, scene.source, index, scene.additions, data, scripts, shaders, settings,
                                        spritesDefault, builtinFont, withMetal));
        }
        ok = ok && BuildBattleScene(content, data, scripts);
        ok = ok && BuildSampleScene(skin_sample_scene::kSceneName, &MakeSkinSampleScene, content, data, scripts, shaders);
        ok = ok && BuildSampleScene(animation_sample_scene::kSceneName, &MakeAnimationSampleScene, content, data, scripts,
                                    shaders);
        ok = ok && BuildSampleScene(equipment_sample_scene::kSceneName, &MakeEquipmentSampleScene, content, data, scripts,
                                    shaders);
        ok = ok && BuildSampleScene(physics2d_sample_scene::kSceneName, &MakePhysics2DSampleScene, content, data,
                                    scripts, shaders);
        ok = ok && BuildSampleScene(physics_sample_scene::kSceneName, &MakePhysicsSampleScene, content, data, scripts,
                                    shaders, physics_sample_scene::kFlatShaderFileID);
        ok = ok && BuildSampleScene(character_controller_sample_scene::kSceneName, &MakeCharacterControllerSampleScene,
                                    content, data, scripts, shaders, character_controller_sample_scene::kFlatShaderFileID);
        ok = ok && BuildSampleScene(vehicles_sample_scene::kSceneName, &MakeVehiclesSampleScene, content, data, scripts,
                                    shaders, vehicles_sample_scene::kFlatShaderFileID);
        ok = ok && BuildSampleScene(tilemap_sample_scene::kSceneName, &MakeTilemapSampleScene, content, data, scripts,
                                    shaders);
        ok = ok && BuildSampleScene(animators_sample_scene::kSceneName, &MakeAnimatorsSampleScene, content, data,
                                    scripts, shaders, animators_sample_scene::kFlatShaderFileID);
        ok = ok && BuildSampleScene(navigation_sample_scene::kSceneName, &MakeNavigationSampleScene, content, data,
                                    scripts, shaders, navigation_sample_scene::kFlatShaderFileID);
        SetTerrainSampleTreeShaders(FindBuiltinShader(shaders, terrain_sample_scene::kTreeShaderFileID),
                                    FindBuiltinShader(shaders, terrain_sample_scene::kWindTreeShaderFileID),
                                    FindBuiltinShader(shaders, terrain_sample_scene::kBillboardShaderFileID));
        SetTerrainSampleDetailShaders(FindBuiltinShader(shaders, terrain_sample_scene::kDetailShaderFileIDs[0]),
                                      FindBuiltinShader(shaders, terrain_sample_scene::kDetailShaderFileIDs[1]),
                                      FindBuiltinShader(shaders, terrain_sample_scene::kDetailShaderFileIDs[2]));
        ok = ok && BuildSampleScene(terrain_sample_scene::kSceneName, &MakeTerrainSampleScene, content, data, scripts,
                                    shaders, terrain_sample_scene::kFlatShaderFileID);
        ok = ok && BuildSampleScene(ragdoll_sample_scene::kSceneName, &MakeRagdollSampleScene, content, data, scripts,
                                    shaders, ragdoll_sample_scene::kFlatShaderFileID);
        ok = ok && BuildSampleScene(cloth_sample_scene::kSceneName, &MakeClothSampleScene, content, data, scripts,
                                    shaders, cloth_sample_scene::kFlatShaderFileID);
        ok = ok && BuildSampleScene(ragdoll2d_sample_scene::kSceneName, &MakeRagdoll2DSampleScene, content, data,
                                    scripts, shaders);
        ok = ok && BuildSampleScene(foot_planting_sample_scene::kSceneName, &MakeFootPlantingSampleScene, content, data,
                                    scripts, shaders);
        ok = ok && BuildSampleScene(platformer_sample_scene::kSceneName, &MakePlatformerSampleScene, content, data,
                                    scripts, shaders);
        ok = ok && BuildSampleScene(animator_dummy_sample_scene::kSceneName, &MakeAnimatorDummySampleScene, content,
                                    data, scripts, shaders);
        ok = ok && BuildSampleScene(xr_stereo_sample_scene::kSceneName, &MakeXRStereoSampleScene, content, data,
                                    scripts, shaders, xr_stereo_sample_scene::kFlatShaderFileID);
        ok = ok && BuildAudioSampleScene(content, data, scripts, settings);
        ok = ok && BuildEffectsSampleScene(content, data, scripts, shaders, settings, spritesDefault, builtinFont);
        ok = ok && BuildDeveloperScene(content, data, scripts);
        ok = ok && BuildSocialSampleScene(content, data, scripts);
        ok = ok && BuildBoardViewsScene(content, data, scripts);
        ok = ok && BuildLightmapSampleScene(content, data, shaders);
        ok = ok && BuildStreamingSampleScene(content, data, shaders);
        ok = ok && BuildCrunchedSampleScene(content, data, shaders);
        ok = ok && BuildVideoSampleScene(content, data, settings, shaders);
        ok = ok && BuildReflectionProbeSampleScene(content, data, shaders);
        ok = ok && BuildRealtimeGISampleScene(content, data, scripts, shaders);
        std::vector<std::pair<int64_t, Object*>> meshes = MakeBuiltinMeshes();
        std::vector<std::pair<int64_t, Object*>> textures;
        if (ok && !MakeBuiltinTextures(content, textures, error))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        std::vector<std::pair<int64_t, Object*>> computeShaders;
        if (ok && !MakeBuiltinComputeShaders(content + "/shaders", computeShaders, error, withMetal))
        {
            std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
            ok = false;
        }
        // The GUI's built-in skin draws with the built-in font.
        std::vector<std::pair<int64_t, Object*>> skin;
        if (ok)
        {
            skin = MakeBuiltinSkin(font.empty() ? nullptr : font.front().second, error);
            if (skin.empty())
            {
                std::fprintf(stderr, "zorva-build-player-data: %s\n", error.c_str());
                ok = false;
            }
        }
        meshes.insert(meshes.end(), font.begin(), font.end());
        std::vector<std::pair<int64_t, Object*>> resources = meshes;
        resources.insert(resources.end(), textures.begin(), textures.end());
        resources.insert(resources.end(), skin.begin(), skin.end());
        resources.insert(resources.end(), computeShaders.begin(), computeShaders.end());
        if (spritesDefault != nullptr)
            resources.emplace_back(kSpritesDefaultMaterialFileID, spritesDefault);
        ok = ok && WriteBuiltinResources(shaders, resources, data + "/zorva default resources");
        DestroyBuiltinSkin(skin);
        DestroyBuiltinComputeShaders(computeShaders);
        DestroyBuiltinTextures(textures);
        DestroyBuiltinMeshes(meshes);
        // Last in the world: the global managers' own script manager leaves no scripting manager behind.
        ok = ok && BuildGlobalManagers(content, data + "/globalgamemanagers", scripts, settings,
                                       NumberBuiltinShaders(shaders), spritesDefault, settingsOverride,
                                       interfacesOverride, vrTestData, xrTestData);
        if (spritesDefault != nullptr)
            DestroyObjectHighLevel(spritesDefault);
        DestroyBuiltinShaders(shaders);
        for (const GameSettingsAsset& entry : settings)
            if (entry.listed)
                DestroyObjectHighLevel(entry.asset);
        if (controllerClip != nullptr)
            DestroyObjectHighLevel(controllerClip);
        for (ComputeShader* kernel : sampleEffectKernels)
            DeleteObjectAndUnregister(kernel);
        if (sampleEffectCube != nullptr)
            DestroyObjectHighLevel(sampleEffectCube);
    }
    for (const auto& script : scripts)
        DestroyObjectHighLevel(script.second);
    // The other scenes of the build, empty so far, each with its (empty) assets; the scenes made from lines have
    // written their own.
    bool listed = false;
    const std::vector<std::string> scenes = ReadSourceLines(content + "/scenes.txt", listed);
    for (size_t i = 1; ok && i < scenes.size(); ++i)
        ok = IsLinedScene(content, i) || SceneIndex(content, audio_sample_scene::kSceneName) == i ||
             SceneIndex(content, video_sample_scene::kSceneName) == i ||
             ((BattleSceneIndex(content) == i || SceneIndex(content, skin_sample_scene::kSceneName) == i ||
               SceneIndex(content, animation_sample_scene::kSceneName) == i ||
               SceneIndex(content, equipment_sample_scene::kSceneName) == i ||
               SceneIndex(content, developer_scene::kSceneName) == i ||
               SceneIndex(content, social_sample_scene::kSceneName) == i ||
               SceneIndex(content, board_views_scene::kSceneName) == i ||
               SceneIndex(content, lightmap_sample_scene::kSceneName) == i ||
               SceneIndex(content, streaming_sample_scene::kSceneName) == i ||
               SceneIndex(content, crunched_sample_scene::kSceneName) == i ||
               SceneIndex(content, realtime_gi_sample_scene::kSceneName) == i ||
               SceneIndex(content, reflection_probe_sample_scene::kSceneName) == i ||
               SceneIndex(content, physics2d_sample_scene::kSceneName) == i ||
               SceneIndex(content, physics_sample_scene::kSceneName) == i ||
               SceneIndex(content, tilemap_sample_scene::kSceneName) == i ||
               SceneIndex(content, animators_sample_scene::kSceneName) == i ||
               SceneIndex(content, navigation_sample_scene::kSceneName) == i ||
               SceneIndex(content, terrain_sample_scene::kSceneName) == i ||
               SceneIndex(content, ragdoll_sample_scene::kSceneName) == i ||
               SceneIndex(content, character_controller_sample_scene::kSceneName) == i ||
               SceneIndex(content, vehicles_sample_scene::kSceneName) == i ||
               SceneIndex(content, cloth_sample_scene::kSceneName) == i ||
               SceneIndex(content, ragdoll2d_sample_scene::kSceneName) == i ||
               SceneIndex(content, foot_planting_sample_scene::kSceneName) == i ||
               SceneIndex(content, platformer_sample_scene::kSceneName) == i ||
               SceneIndex(content, animator_dummy_sample_scene::kSceneName) == i ||
               SceneIndex(content, xr_stereo_sample_scene::kSceneName) == i ||
               SceneIndex(content, effects_sample_scene::kSceneName) == i ||
               WriteObjects({}, data + "/level" + std::to_string(i))) &&
              WriteObjects({}, data + "/sharedassets" + std::to_string(i) + ".assets"));
    ok = ok && CopyFileBytes(content + "/boot.config", data + "/boot.config");
    mkdir((data + "/Raw").c_str(), 0755);
    ok = ok && BuildSampleBundle(content, data + "/Raw/sample.bundle");
    ok = ok && CopyFileBytes(content + "/localization.txt", data + "/Raw/localization.txt");
    // The log viewer's build information, shown on its information page.
    ok = ok && CopyFileBytes(content + "/build_info.txt", data + "/Raw/build_info.txt");
    ok = ok && CopyFileBytes(content + "/Info.plist", outputFolder + "/Info.plist");
    ok = ok && CopyFileBytes(content + "/LaunchImage-800-667h@2x.png", outputFolder + "/LaunchImage-800-667h@2x.png");
    ok = ok && (!xrTestData || WriteXRTestData(contentFolder, data));
    return ok;
}
