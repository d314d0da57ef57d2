// Fuzzes the way a player takes a scene file: the input is the file of one of the game's own scenes (the
// battle scene, "Data/level2"), which the game loads additively and makes the active scene; it is opened,
// loaded, published, repaired and awakened, one player-loop step runs, and it is unloaded with the objects it
// owns and the scenes its scripts loaded. The engine starts once, as the player starts it, on sample data
// written at start-up whose first scene holds only the game's start (scene context, splash, bootstrap, log
// viewer); the game is run to its menu before the first input, as a player's game is when it loads a scene.
//
// Each input leaves the engine as it found it: before it, what the running game dropped is collected and its
// unused assets unloaded; after its unload the script garbage it made is collected and finalized (so that the
// leak check after each input sees what is really lost), and the objects still loaded must be those loaded
// before it. The Game Center layer's one local user lives for the whole run, made by a sign-in before the first
// input; its picture is replaced at every sign-in (without Game Center, by a new blank one), and every picture it
// has held counts as the running game's.
//
// The frame renders the scene's cameras on the OpenGL ES device (Mesa), as a player's frame would outside batch
// mode, to a small view the shell reports; the cameras seed renders once before the first input, so that the
// built-in materials a first render keeps count as loaded before it. It also renders into the scene's render
// textures as cameras would: each is made, bound at its last mip, cleared, resolved and grabbed into, then the
// back buffer is bound again.
//
// A scene that brings lightmaps is loaded a second time beside itself once it is active, so that the second
// copy's lightmaps and indices go behind the first's; the first copy unloads before the second, which moves
// the second's down again.
//
// Seeds: the sample first scene without the bootstrap (a scene with one starts a second game on every input),
// the baked-lighting sample scene (two lightmaps over two quads), the mip-streaming sample scene (a streaming
// controller's camera over a quad whose texture streams from the data folder's stream file), a scene of render
// textures of odd sizes, formats, dimensions and sample counts, a scene of cameras with extreme planes, viewports
// and sensors on every rendering path, of shadowed lights of every type and of quads with and without deferred
// passes before them, and a scene of streaming controllers, light-probe groups and lightmap settings with odd GI
// records, the 2D physics sample scene (bodies falling and sleeping over a static ground), the 3D physics sample
// scene (bodies, colliders and a hinged door), the navigation sample scene (agents on a baked mesh) and a scene
// of nested rigid bodies with out-of-range types and modes beside a 2D material, a scene of every 2D collider
// kind with odd paths, points and sizes, the audio sample scene (a listener and two looping sources), the terrain sample
// scene (the hill with its collider and a falling sphere) and a scene of
// listeners and sources with odd distances, pitches, curves and routing, and a scene of 2D effectors of every kind
// and constant forces with out-of-range fields, and a scene of 2D joints of every class with out-of-range fields,
// self-connections and dangling connections, and a scene of sources that output into mixers (the audio sample's
// mixer, copies with broken constant data, mixers feeding broken and intact ones), the video sample scene and a scene
// of video players of every render mode with odd track counts whose clips' bytes are WebM inside the scene file
// itself (two frames run when a scene brings players), written at start-up and added after the corpus folders
// given. More seeds can be given with
// ZORVA_FUZZ_SEEDS. ZORVA_FUZZ_LOG prints the game's log.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Classes/RenderingAPISelection.h"
#include "Platform/Tarvik/GC.h"
#include "Platform/iOS/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Streaming/StreamingController.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Fuzz/FuzzCameraSeeds.h"
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"
#include "ScriptAPI/GameCenter/SocialUserProfile.h"
#include "ScriptAPI/Core/Texture.h"
#include "FMOD/FMODHost.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioBuiltInFilters.h"
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/VideoClip.h"
#include "Modules/Video/Public/VideoManager.h"
#include "Modules/Video/Public/VideoPlayer.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CapsuleCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/ConstantForce2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Effector2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Tools/build-player-data/AudioSampleSceneSource.h"
#include "Tests/Fuzz/AudioMixerSeeds.h"
#include "Tools/build-player-data/NavigationSampleSceneSource.h"
#include "Tools/build-player-data/Physics2DSampleSceneSource.h"
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/TerrainSampleSceneSource.h"
#include "Tests/Fuzz/FuzzPlayerData.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tests/Support/StoredLayout.h"
#include "Modules/Audio/Tests/OlderStoredAudioSource.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"
#include "Tools/build-player-data/LightmapSampleSceneSource.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "Tools/build-player-data/ShowcaseSceneSource.h"
#include "Tools/build-player-data/StreamingSampleSceneSource.h"
#include "Tools/build-player-data/VideoSampleSceneSource.h"
#include "Tools/make-webm/WebmClipWriter.h"

namespace
{
// The game's battle scene: its build index and the file the player reads it from.
constexpr int32_t kSceneIndex = 2;
constexpr const char* kSceneFile = "/Data/level2";
// Time the booted game gets to reach its menu before the first input.
constexpr int kBootSeconds = 20;
// The view the frame's cameras render to (landscape).
constexpr uint32_t kViewWidth = 96;
constexpr uint32_t kViewHeight = 64;
constexpr int32_t kViewOrientation = 3;
// Frames the booted game runs, collecting its garbage, before the first input.
constexpr int kSettleFrames = 10;
// "Lit-Diffuse.shader" (deferred and pre-pass passes) and "Unlit-Color.shader" (forward only) in the built-in
// resources.
constexpr int64_t kSeedLitShaderFileID = 7007;
constexpr int64_t kSeedUnlitShaderFileID = 7005;

std::string s_Bundle;
std::string s_SceneFile;
std::vector<std::string> s_Arguments;
std::vector<char*> s_ArgumentPointers;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// A fuzz run would spend its time printing the game's log; a replay with ZORVA_FUZZ_LOG set shows it (the load
// repairs' lines among it) on standard error.
bool LogToStandardError(LogType, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return false;
}

// The engine starts once per process: sample data is written by a child of its own.
using fuzzplayerdata::InChild;

// Player data built from a copy of the sample sources whose first scene keeps the object lines `keep` accepts.
bool WriteData(const std::string& sandbox, const std::string& output,
               const std::function<bool(const std::string&)>& keep)
{
    namespace fs = std::filesystem;
    const std::string content = sandbox + "/content-copy";
    std::error_code failed;
    fs::remove_all(content, failed);
    fs::copy(std::string(ZORVA_SOURCE_DIR) + "/content", content, fs::copy_options::recursive, failed);
    if (failed)
        return false;
    const std::string scene = content + "/player/level0.txt";
    std::ifstream in(scene);
    std::string text, line;
    while (std::getline(in, line))
        if (line.empty() || line[0] == '#' || keep(line))
            text += line + "\n";
    in.close();
    std::ofstream(scene, std::ios::trunc) << text;
    const bool written = InChild([&] { return WritePlayerData(content, output); });
    fs::remove_all(content, failed);
    return written;
}

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// A scene of render textures, one of each kind a frame must cope with: odd and invalid sizes, colour, depth and
// shadow-map formats, every dimension, anti-aliasing with and without a depth buffer.
bool WriteRenderTextureSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            struct Kind
            {
                int32_t width, height, depth, dimension, samples, depthFormat;
                uint32_t format, flags;
            };
            const uint32_t mips = kRenderTextureMipMap,
                           manualMips = kRenderTextureMipMap | kRenderTextureAllowVerticalFlip;
            const Kind kinds[] = {
                {37, 5, 1, kTexDim2D, 1, kDepthFormat24Stencil, kFormatRGBA8_UNorm, mips | kRenderTextureGenerateMips},
                {64, 64, 1, kTexDimCube, 1, kDepthFormat16, kFormatRGBA16_SFloat, manualMips},
                {16, 16, 4, kTexDim3D, 1, kDepthFormatNone, kFormatR8_UNorm, 0},
                {32, 32, 3, kTexDim2DArray, 1, kDepthFormat24Stencil, kFormatRGBA8_SRGB, kRenderTextureSRGB},
                {33, 17, 1, kTexDim2D, 4, kDepthFormat24Stencil, kFormatRGBA8_UNorm, 0},
                {24, 24, 1, kTexDim2D, 8, kDepthFormatNone, kFormatRGB10A2_UNorm, kRenderTextureBindMS},
                {8, 8, 1, kTexDim2D, 1, kDepthFormatNone, kFormatDepthAuto, 0},
                {128, 64, 1, kTexDim2D, 1, kDepthFormat16, kFormatShadowAuto, 0},
                {16, 16, 2, kTexDimCubeArray, 1, kDepthFormat24Stencil, kFormatRGBA8_UNorm, 0},
                {0, 16, 1, kTexDim2D, 1, kDepthFormat24Stencil, kFormatRGBA8_UNorm, 0},
                {48, 32, 1, kTexDimCube, 1, kDepthFormatNone, kFormatRGBA_DXT5_UNorm, 0},
            };
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (const Kind& kind : kinds)
            {
                RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
                RenderTextureDesc desc;
                desc.width = kind.width;
                desc.height = kind.height;
                desc.volumeDepth = kind.depth;
                desc.dimension = kind.dimension;
                desc.antiAliasing = kind.samples;
                desc.depthFormat = kind.depthFormat;
                desc.colorFormat = kind.format;
                desc.flags = kind.flags;
                texture->SetRenderTextureDesc(desc);
                numbered.emplace_back(int64_t(numbered.size() + 1), texture);
            }
            const std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            for (const auto& entry : numbered)
                DeleteObjectAndUnregister(entry.second);
            std::ofstream out(seeds + "/render-textures", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// Quads before three cameras on the deferred paths, for those paths to split: lit ones with G-buffer and pre-pass
// passes (one marked lightmapped, one forced to draw its motion), an unlit one without (a leftover drawn forward),
// and one with a material of each kind. The shaders are the built-in ones, referred to in the built-in resources.
std::vector<Object*> MakeDeferredSeedObjects(Shader* lit, Shader* unlit, std::vector<GameObject*>& gameObjects,
                                           std::vector<Object*>& assets)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const uint32_t indices[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    Material* litMaterial = Material::CreateMaterial(lit, 0);
    Material* unlitMaterial = Material::CreateMaterial(unlit, 0);
    assets = {mesh, litMaterial, unlitMaterial};
    struct SeedQuad
    {
        Vector3f position;
        std::vector<Material*> materials;
        int32_t lightmapIndex;
        uint32_t motion;
    };
    const SeedQuad quads[] = {
        {Vector3f(0, 0, 4), {litMaterial}, -1, 1},
        {Vector3f(1.5f, 0, 5), {litMaterial}, 0, 2},
        {Vector3f(-1.5f, 0, 5), {unlitMaterial}, -1, 2},
        {Vector3f(0, 1.5f, 3), {litMaterial, unlitMaterial}, 0xFFFE, 0},
    };
    std::vector<Object*> objects(assets.begin(), assets.end());
    for (const SeedQuad& quad : quads)
    {
        GameObject& go =
            CreateGameObject("DeferredSeedQuad", "Transform", "MeshFilter", "MeshRenderer", static_cast<const char*>(nullptr));
        gameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(quad.position);
        MeshFilter* filter = go.QueryComponent<MeshFilter>();
        MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
        filter->SetSharedMesh(mesh);
        renderer->SetMaterialCount(int32_t(quad.materials.size()));
        for (size_t slot = 0; slot < quad.materials.size(); ++slot)
            renderer->SetMaterial(quad.materials[slot]->GetInstanceID(), int32_t(slot));
        renderer->SetLightmapIndex(quad.lightmapIndex, 0);
        renderer->SetMotionVectorGenerationMode(quad.motion);
        for (Object* object : std::initializer_list<Object*>{&go, go.GetTransformPtr(), filter, renderer})
            objects.push_back(object);
    }
    // The extreme cameras fall back to forward (orthographic, oblique or not numbers): plain perspective ones take
    // the deferred paths, one of them without HDR (its G-buffer lights into a target 3 of its own and the final
    // pass draws). What they ask of the depth pass is not stored: the frame asks it.
    struct SeedViewer
    {
        int32_t path;
        bool hdr;
    };
    const SeedViewer viewers[] = {{3, true}, {2, true}, {3, false}};
    for (const SeedViewer& viewer : viewers)
    {
        GameObject& go = CreateGameObject("DeferredSeedCamera", "Transform", nullptr);
        gameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(Vector3f(0, 0, -2));
        Camera* camera = static_cast<Camera*>(AddComponent(go, TypeOf<Camera>(), nullptr, nullptr));
        if (camera == nullptr)
            continue;
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetRenderingPath(viewer.path);
        camera->SetHDR(viewer.hdr);
        camera->SetForceIntoRT(viewer.path == 2);
        for (Object* object : std::initializer_list<Object*>{&go, go.GetTransformPtr(), camera})
            objects.push_back(object);
    }
    return objects;
}

// A scene of cameras with extreme planes, viewports, sensors and orthographic sizes on every rendering path, shadowed
// lights of every type with odd map resolutions, biases and near planes, and quads with and without deferred passes.
bool WriteCameraSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<BuiltinShaderSource> shaders;
            std::string error;
            if (!MakeBuiltinShaders(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders", shaders, error))
                return false;
            std::vector<GameObject*> gameObjects;
            std::vector<Object*> objects = fuzzcameras::MakeExtremeCameras(gameObjects);
            for (Object* object : fuzzcameras::MakeShadowedLights(gameObjects))
                objects.push_back(object);
            std::vector<Object*> assets;
            for (Object* object : MakeDeferredSeedObjects(FindBuiltinShader(shaders, kSeedLitShaderFileID),
                                                        FindBuiltinShader(shaders, kSeedUnlitShaderFileID),
                                                        gameObjects, assets))
                objects.push_back(object);
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* object : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), object);
            const std::vector<uint8_t> data =
                ObjectFileWriter(numbered, {{kDefaultResourcesPath, NumberBuiltinShaders(shaders)}}).Write();
            for (GameObject* go : gameObjects)
                DestroyObjectHighLevel(go);
            for (Object* asset : assets)
                DestroyObjectHighLevel(asset);
            DestroyBuiltinShaders(shaders);
            std::ofstream out(seeds + "/cameras", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// Streaming controllers beside enabled and disabled cameras and on bare objects, with odd biases; light-probe
// groups enabled and not; lightmap settings whose GI record asks for every lighting mode with odd scales.
bool WriteStreamingControllerSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<GameObject*> gameObjects;
            std::vector<Object*> objects;
            const float biases[] = {0.0f, -30.0f, 2.5f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
            for (size_t i = 0; i < std::size(biases); ++i)
            {
                GameObject& go = CreateGameObject(("Streaming" + std::to_string(i)).c_str(), "Transform", nullptr);
                gameObjects.push_back(&go);
                objects.push_back(&go);
                objects.push_back(go.QueryComponent<Transform>());
                go.QueryComponent<Transform>()->SetLocalPosition(Vector3f(float(i) * 1e6f, 0.0f, -float(i)));
                if (i % 2 == 1)
                {
                    auto* camera = static_cast<Camera*>(AddComponent(go, TypeOf<Camera>(), nullptr, nullptr));
                    camera->SetEnabled(i != 3);
                    objects.push_back(camera);
                }
                // Unchecked: a controller without a camera only comes from data, and the seed keeps one.
                auto* controller = static_cast<StreamingController*>(
                    AddComponentUnchecked(go, TypeOf<StreamingController>(), nullptr, nullptr));
                controller->SetStreamingMipmapBias(biases[i]);
                controller->SetEnabled(i != 4);
                objects.push_back(controller);
                auto* group = static_cast<LightProbeGroup*>(AddComponent(go, TypeOf<LightProbeGroup>(), nullptr, nullptr));
                group->SetEnabled(i % 2 == 0);
                objects.push_back(group);
            }
            LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
            GISettings& gi = settings->GetGISettingsForWriting();
            gi.m_EnvironmentLightingMode = 7;
            gi.m_BounceScale = -1.0f;
            gi.m_AlbedoBoost = 1e30f;
            gi.m_IndirectOutputScale = std::numeric_limits<float>::infinity();
            gi.m_EnableBakedLightmaps = false;
            objects.push_back(settings);
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* object : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), object);
            const std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            for (GameObject* go : gameObjects)
                DestroyObjectHighLevel(go);
            DestroyObjectHighLevel(settings);
            std::ofstream out(seeds + "/streaming-controllers", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// Rigid bodies nested three deep under a kinematic root, of types, sleeping and interpolation modes and
// constraint bits out of range, one on an inactive object, far from the origin, beside a 2D material.
bool WriteRigidbody2DSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<Object*> objects;
            GameObject* root = nullptr;
            Transform* parent = nullptr;
            const int types[] = {1, 7, 0, 3, 0};
            for (size_t i = 0; i < std::size(types); ++i)
            {
                GameObject& go = CreateGameObject(("Body" + std::to_string(i)).c_str(), "Transform", nullptr);
                Transform& transform = *go.QueryComponent<Transform>();
                if (parent != nullptr && i < 4)
                    transform.SetParent(parent);
                transform.SetLocalPosition(Vector3f(float(i) * 1e5f, -float(i), 0.0f));
                if (root == nullptr)
                    root = &go;
                parent = &transform;
                objects.push_back(&go);
                objects.push_back(&transform);
                auto* body = static_cast<Rigidbody2D*>(AddComponent(go, TypeOf<Rigidbody2D>(), nullptr, nullptr));
                body->SetBodyType(types[i]);
                body->SetSleepMode(int(i) * 3);
                body->SetInterpolation(int(i) + 1);
                body->SetConstraints(i == 2 ? 255 : int(i));
                body->SetMass(i == 3 ? 1e30f : -1.0f);
                body->SetGravityScale(i == 1 ? -1e30f : 1.0f);
                objects.push_back(body);
                if (i == 4)
                    go.SetActive(false);
            }
            PhysicsMaterial2D* material = CreateObjectFromCode<PhysicsMaterial2D>();
            objects.push_back(material);
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* object : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), object);
            const std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            std::ofstream out(seeds + "/rigidbodies2d", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// A seed scene's game object with its transform, both listed in `objects`.
GameObject* SeedObject(std::vector<Object*>& objects, const char* name, const Vector3f& position, const Vector3f& scale,
                       Transform* parent)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    if (parent != nullptr)
        transform.SetParent(parent);
    transform.SetLocalPosition(position);
    transform.SetLocalScale(scale);
    objects.push_back(&go);
    objects.push_back(&transform);
    return &go;
}

// Every 2D collider kind, on the ground and under bodies, with paths and points of odd counts, huge and tiny
// coordinates, zero and huge sizes, auto-tiling on, under a mirrored and a flattened transform.
bool WriteCollider2DSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<Object*> objects;
            const auto object = [&](const char* name, Vector3f position, Vector3f scale, Transform* parent)
            { return SeedObject(objects, name, position, scale, parent); };
            const auto add = [&](GameObject* go, const RuntimeType* type)
            {
                Component* component = AddComponent(*go, type, nullptr, nullptr);
                objects.push_back(component);
                return component;
            };
            GameObject* root = object("Body", Vector3f(0, 5, 0), Vector3f(1, 1, 1), nullptr);
            static_cast<Rigidbody2D*>(add(root, TypeOf<Rigidbody2D>()))->SetUseAutoMass(true);
            Transform* rootTransform = root->QueryComponent<Transform>();
            auto* box = static_cast<BoxCollider2D*>(add(root, TypeOf<BoxCollider2D>()));
            box->SetSize(Vector2f(0, 1e7f));
            box->SetEdgeRadius(0.5f);
            box->SetAutoTiling(true);
            auto* circle = static_cast<CircleCollider2D*>(
                add(object("Circle", Vector3f(1e6f, 0, 0), Vector3f(2, -3, 1), rootTransform),
                    TypeOf<CircleCollider2D>()));
            circle->SetRadius(1e9f);
            circle->SetOffset(Vector2f(-1e30f, 2));
            auto* capsule = static_cast<CapsuleCollider2D*>(
                add(object("Capsule", Vector3f(0, 1, 0), Vector3f(0, 1, 1), rootTransform), TypeOf<CapsuleCollider2D>()));
            capsule->SetDirection(1);
            capsule->SetSize(Vector2f(0.004f, 3));
            GameObject* ground = object("Ground", Vector3f(0, -3, 0), Vector3f(1, 1, 1), nullptr);
            auto* edge = static_cast<EdgeCollider2D*>(add(ground, TypeOf<EdgeCollider2D>()));
            const Vector2f points[] = {{-5, 0}, {-4.999f, 0}, {0, 1e20f}, {5, 0}, {5, 0.0001f}};
            edge->SetPoints(points, std::size(points));
            auto* polygon = static_cast<PolygonCollider2D*>(add(ground, TypeOf<PolygonCollider2D>()));
            Polygon2DPath path(kMemTempAlloc);
            for (const Vector2f& p : {Vector2f(0, 0), Vector2f(4, 0), Vector2f(4, 1), Vector2f(1, 1), Vector2f(1, 4),
                                      Vector2f(0, 4), Vector2f(0.001f, 4), Vector2f(2, 2), Vector2f(3e12f, -1)})
                path.push_back(p);
            polygon->SetPath(0, path);
            polygon->SetAutoTiling(true);
            auto* thin = static_cast<PolygonCollider2D*>(
                add(object("Thin", Vector3f(2, 2, 0), Vector3f(1, 0, 1), nullptr), TypeOf<PolygonCollider2D>()));
            path.resize_uninitialized(2);
            thin->SetPath(0, path);
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* o : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), o);
            const std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            std::ofstream out(seeds + "/colliders2d", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// The frame's sound: the sources the step started are mixed for one block on the kit's capture, and dropped.
void MixOneBlock()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || audio->GetFMODSystem() == nullptr)
        return;
    FMOD::Host::StepCapture(audio->GetFMODSystem(), 1);
    FMOD::Host::ClearCaptured(audio->GetFMODSystem());
}

// Listeners (one disabled, one under a collapsed transform) and sources of every rolloff mode and odd settings:
// distances of zero and huge, a maximum below the minimum, infinite pitch and level, empty and one-key curves,
// spatialized and bypassing, without a clip, fast moving parents; one inactive. The six filters, every field out
// of range, sit beside the first source and the listener.
bool WriteAudioSourceSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<Object*> objects;
            const auto object = [&](const char* name, Vector3f position, Vector3f scale, Transform* parent)
            { return SeedObject(objects, name, position, scale, parent); };
            GameObject* ear = object("Ear", Vector3f(0, 0, 0), Vector3f(1, 1, 1), nullptr);
            objects.push_back(AddComponent(*ear, TypeOf<AudioListener>(), nullptr, nullptr));
            GameObject* flat = object("FlatEar", Vector3f(1e30f, 0, 0), Vector3f(0, 0, 0), nullptr);
            auto* second = static_cast<AudioListener*>(AddComponent(*flat, TypeOf<AudioListener>(), nullptr, nullptr));
            second->SetEnabled(false);
            objects.push_back(second);
            struct Odd
            {
                int rolloff;
                float minDistance, maxDistance, pitch, doppler, blend, mix;
                bool spatialize, bypass;
            };
            const Odd odd[] = {
                {0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.1f, false, false},
                {1, 5.0f, 2.0f, -3.0f, 5.0f, 0.5f, 0.0f, true, true},
                {2, 1.0f, 1e30f, 3.0f, 0.0f, 1.0f, 2.0f, false, true},
                {7, -1.0f, 500.0f, 1e-7f, 1e9f, -1.0f, -1.0f, true, false},
            };
            const auto addFilters = [&](GameObject& go)
            {
                const auto add = [&](const RuntimeType* type) { return AddComponent(go, type, nullptr, nullptr); };
                auto* chorus = static_cast<AudioChorusFilter*>(add(TypeOf<AudioChorusFilter>()));
                chorus->m_Delay = 0.0f;
                chorus->m_Rate = 1e9f;
                chorus->m_DryMix = -4.0f;
                auto* reverb = static_cast<AudioReverbFilter*>(add(TypeOf<AudioReverbFilter>()));
                reverb->m_ReflectionsDelay = 1e9f;
                reverb->m_LFReference = 1e7f;
                reverb->m_DecayTime = -1.0f;
                reverb->m_ReverbPreset = 1;
                auto* highPass = static_cast<AudioHighPassFilter*>(add(TypeOf<AudioHighPassFilter>()));
                highPass->m_CutoffFrequency = -1.0f;
                highPass->m_HighpassResonanceQ = 1e9f;
                auto* lowPass = static_cast<AudioLowPassFilter*>(add(TypeOf<AudioLowPassFilter>()));
                lowPass->lowpassLevelCustomCurve = AnimationCurve();
                lowPass->m_LowpassResonanceQ = -3.0f;
                auto* distortion = static_cast<AudioDistortionFilter*>(add(TypeOf<AudioDistortionFilter>()));
                distortion->m_DistortionLevel = 1.5f;
                auto* echo = static_cast<AudioEchoFilter*>(add(TypeOf<AudioEchoFilter>()));
                echo->m_Delay = 0xFFFFFFFFu;
                echo->m_DecayRatio = 2.0f;
                for (Object* filter : std::initializer_list<Object*>{chorus, reverb, highPass, lowPass, distortion, echo})
                    objects.push_back(filter);
            };
            addFilters(*ear);
            // Rooms around the listener: user values out of every range, radii out of order, and an environment
            // of huge extent; the sources below pass through them.
            const auto addZone = [&](GameObject& go, int preset, float minDistance, float maxDistance)
            {
                auto* zone = static_cast<AudioReverbZone*>(AddComponent(go, TypeOf<AudioReverbZone>(), nullptr, nullptr));
                zone->m_ReverbPreset = preset;
                zone->m_MinDistance = minDistance;
                zone->m_MaxDistance = maxDistance;
                zone->m_Room = 5000;
                zone->m_RoomLF = -20000;
                zone->m_DecayTime = 1e9f;
                zone->m_ReflectionsDelay = -1.0f;
                zone->m_ReverbDelay = 1e9f;
                zone->m_HFReference = 500.0f;
                zone->m_LFReference = 5000.0f;
                zone->m_Diffusion = std::nanf("");
                objects.push_back(zone);
            };
            addZone(*ear, 99, -2.0f, -5.0f);
            addZone(*object("Room", Vector3f(2, 0, 0), Vector3f(1, 1, 1), nullptr), 7, 8.0f, 1e30f);
            Transform* parent = nullptr;
            for (size_t i = 0; i < std::size(odd); ++i)
            {
                GameObject* go = object(("Source" + std::to_string(i)).c_str(), Vector3f(float(i) * 3.0f, 0, 1e5f * float(i)),
                                        Vector3f(1, 1, 1), parent);
                parent = go->QueryComponent<Transform>();
                auto* source = static_cast<AudioSource*>(AddComponent(*go, TypeOf<AudioSource>(), nullptr, nullptr));
                source->SetRolloffMode(odd[i].rolloff);
                source->SetMinDistance(odd[i].minDistance);
                source->SetMaxDistance(odd[i].maxDistance);
                source->SetPitch(odd[i].pitch);
                source->SetDopplerLevel(odd[i].doppler);
                source->SetSpatialBlend(odd[i].blend);
                source->SetReverbZoneMix(odd[i].mix);
                source->SetSpatialize(odd[i].spatialize);
                source->SetBypassEffects(odd[i].bypass);
                source->SetBypassListenerEffects(!odd[i].bypass);
                source->SetLoop(i % 2 == 0);
                if (i == 2)
                    source->GetRolloffCurve() = AnimationCurve();
                objects.push_back(source);
                if (i == 0)
                    addFilters(*go);
                if (i == 3)
                    go->SetActive(false);
            }
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* o : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), o);
            const std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            std::ofstream out(seeds + "/audio-sources", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// Video players of every render mode (and some beyond), with odd track counts and settings, playing clips whose
// bytes lie in the scene file itself: each clip's resource is the input's own file, its range the WebM bytes
// kept as the clip's original path, so the fuzzer mutates the video the players decode.
bool HasVideoPlayers()
{
    VideoManager* manager = GetVideoManager();
    return manager != nullptr && !manager->GetPlayers().empty();
}

bool WriteVideoPlayerSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<Object*> objects;
            struct Odd
            {
                int32_t renderMode, aspect, audioMode, source;
                uint16_t tracks;
                bool looping, frameReady;
            };
            const Odd odd[] = {
                {kVideoRenderFarPlane, kVideoAspectFitWithin, kVideoAudioThroughAudioSource, kVideoSourceClip, 1, true, true},
                {kVideoRenderNearPlane, kVideoAspectFitCovering, kVideoAudioDirect, kVideoSourceClip, 3, false, false},
                {kVideoRenderTargetTexture, kVideoAspectNativeSize, kVideoAudioProviderOnly, kVideoSourceClip, 0, true, true},
                {kVideoRenderMaterialProperty, kVideoAspectStretch, kVideoAudioNone, kVideoSourceClip, 65535, false, true},
                {kVideoRenderOutputOnly, 9, 7, kVideoSourceUrl, 100, true, false},
                {kVideoRenderNone, -1, kVideoAudioThroughAudioSource, 5, 7, false, false},
            };
            webm_clip::ClipDescription description;
            description.width = 32;
            description.height = 16;
            description.frameCount = 6;
            description.audio.push_back({});
            const std::vector<uint8_t> webm = webm_clip::WriteClip(description);
            RenderTexture* target = CreateObjectFromCode<RenderTexture>();
            target->SetWidth(24);
            target->SetHeight(24);
            objects.push_back(target);
            RenderTexture* cube = CreateObjectFromCode<RenderTexture>();
            cube->SetWidth(8);
            cube->SetHeight(8);
            cube->SetDimension(kTexDimCube);
            objects.push_back(cube);
            std::vector<VideoClip*> clips;
            for (size_t i = 0; i < std::size(odd); ++i)
            {
                GameObject* go = SeedObject(objects, ("Video" + std::to_string(i)).c_str(), Vector3f(float(i), 0, 0),
                                            Vector3f(1, 1, 1), nullptr);
                auto* camera = static_cast<Camera*>(AddComponent(*go, TypeOf<Camera>(), nullptr, nullptr));
                auto* source = static_cast<AudioSource*>(AddComponent(*go, TypeOf<AudioSource>(), nullptr, nullptr));
                auto* player = static_cast<VideoPlayer*>(AddComponent(*go, TypeOf<VideoPlayer>(), nullptr, nullptr));
                objects.push_back(camera);
                objects.push_back(source);
                objects.push_back(player);
                VideoClip* clip = CreateObjectFromCode<VideoClip>();
                clip->m_OriginalPath = core::string(reinterpret_cast<const char*>(webm.data()), webm.size());
                clip->m_Format = i == 5 ? 0 : 4;
                clip->m_HasSplitAlpha = i == 3;
                clip->m_ExternalResources.m_Source = "level2";
                for (uint16_t track = 0; track < std::min<uint16_t>(odd[i].tracks, 3); ++track)
                    clip->m_AudioChannelCount.push_back(uint16_t(track + 1));
                objects.push_back(clip);
                clips.push_back(clip);
                player->m_VideoClip = clip;
                player->m_RenderMode = odd[i].renderMode;
                player->m_AspectRatio = odd[i].aspect;
                player->m_AudioOutputMode = odd[i].audioMode;
                player->m_DataSource = odd[i].source;
                player->m_Url = odd[i].source == kVideoSourceUrl ? " \tlevel2 " : "";
                player->m_ControlledAudioTrackCount = odd[i].tracks;
                player->m_Looping = odd[i].looping;
                player->m_FrameReadyEventEnabled = odd[i].frameReady;
                player->m_PlaybackSpeed = i == 1 ? -2.0f : i == 2 ? 1e9f : 1.0f;
                player->m_TimeReference = int32_t(i % 4);
                player->m_TargetCamera3DLayout = int32_t(i % 4);
                player->m_TargetCamera = camera;
                player->m_TargetTexture = i == 2 ? cube : target;
                player->m_TargetMaterialProperty = GetPropertyID("_MainTex");
                for (uint16_t track = 0; track < std::min<uint16_t>(odd[i].tracks, 4); ++track)
                {
                    player->m_EnabledAudioTracks.push_back(track != 1);
                    player->m_TargetAudioSources.push_back(PPtr<AudioSource>(source));
                    player->m_DirectAudioVolumes.push_back(track == 2 ? -1.0f : 1.0f);
                    player->m_DirectAudioMutes.push_back(track == 3);
                }
            }
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* o : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), o);
            // Each clip's range is where its bytes land in the file: found once written, then written again with it
            // (the fixed-size range leaves every position as it was).
            std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            size_t from = 0;
            for (VideoClip* clip : clips)
            {
                const auto at = std::search(data.begin() + std::ptrdiff_t(from), data.end(), webm.begin(), webm.end());
                if (at == data.end())
                    return false;
                from = size_t(at - data.begin()) + webm.size();
                clip->m_ExternalResources.m_Offset = uint64_t(at - data.begin());
                clip->m_ExternalResources.m_Size = webm.size();
            }
            data = ObjectFileWriter(numbered).Write();
            std::ofstream out(seeds + "/video-players", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// A listener and sources that output into mixers: the audio sample's mixer, copies of it with every kind of
// broken constant data, one that outputs into a broken mixer and one into the intact mixer.
bool WriteAudioMixerSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<Object*> objects;
            GameObject* ear = SeedObject(objects, "Ear", Vector3f(0, 0, 0), Vector3f(1, 1, 1), nullptr);
            objects.push_back(AddComponent(*ear, TypeOf<AudioListener>(), nullptr, nullptr));
            std::vector<AudioMixerGroup*> outputs;
            fuzzmixer::AddSeedMixers(objects, outputs);
            for (size_t i = 0; i < outputs.size(); ++i)
            {
                GameObject* go = SeedObject(objects, ("Into" + std::to_string(i)).c_str(), Vector3f(float(i), 0, 1),
                                            Vector3f(1, 1, 1), nullptr);
                auto* source = static_cast<AudioSource*>(AddComponent(*go, TypeOf<AudioSource>(), nullptr, nullptr));
                source->SetOutputAudioMixerGroup(outputs[i]);
                source->SetPlayOnAwake(true);
                objects.push_back(source);
            }
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* o : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), o);
            const std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            std::ofstream out(seeds + "/audio-mixers", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// A scene of a listener and a source of each older stored version, one file per version (a file holds one layout
// per class), so that the reader's conversions of older data run on every input made from them.
bool WriteOlderAudioSourceSeeds(const std::string& seeds)
{
    for (int version = 1; version <= 3; ++version)
    {
        const bool written = InChild(
            [&]
            {
                std::vector<Object*> objects;
                GameObject* ear = SeedObject(objects, "Ear", Vector3f(0, 0, 0), Vector3f(1, 1, 1), nullptr);
                objects.push_back(AddComponent(*ear, TypeOf<AudioListener>(), nullptr, nullptr));
                GameObject* go = SeedObject(objects, "Older", Vector3f(4, 0, 1), Vector3f(1, 1, 1), nullptr);
                Component* source = AddComponent(*go, TypeOf<AudioSource>(), nullptr, nullptr);
                objects.push_back(source);
                std::vector<std::pair<int64_t, Object*>> numbered;
                std::map<InstanceID, int64_t> identifiers;
                for (Object* o : objects)
                {
                    numbered.emplace_back(int64_t(numbered.size() + 1), o);
                    identifiers[o->GetInstanceID()] = numbered.back().first;
                }
                ObjectFileWriter writer(numbered);
                OlderStoredAudioSource stored;
                stored.version = version;
                stored.gameObject = go;
                // A maximum volume under the minimum, a huge rolloff factor, a minimum distance of 0 and the
                // custom rolloff.
                stored.minVolume = 0.5f;
                stored.maxVolume = 0.1f;
                stored.rolloffFactor = 1e9f;
                stored.loop = 1;
                stored.minDistance = 0.0f;
                stored.maxDistance = 20.0f;
                stored.rolloffMode = 2;
                // Keys past "MaxDistance" (moved by version 2's scaling), a one-key pan curve and a falling spread.
                const Keyframe rolloffKeys[] = {Keyframe(0.0f, 1.0f), Keyframe(10.0f, 0.5f), Keyframe(40.0f, -1.0f)};
                stored.rolloff.Assign(std::begin(rolloffKeys), std::end(rolloffKeys));
                const Keyframe pan(0.0f, version == 3 ? 0.0f : 2.0f);
                stored.panLevel.Assign(&pan, &pan + 1);
                const Keyframe spreadKeys[] = {Keyframe(0.0f, 1.0f), Keyframe(1e30f, -5.0f)};
                stored.spread.Assign(std::begin(spreadKeys), std::end(spreadKeys));
                TypeTree tree;
                dynamic_array<uint8_t> bytes(kMemTempAlloc);
                {
                    ScopedLocalIdentifierWrites writes(identifiers);
                    WriteStoredLayout(stored, "AudioSource", tree, bytes);
                }
                for (SerializedFileWriter::Type& type : writer.types)
                    if (type.classID == TypeOf<AudioSource>()->persistentTypeID)
                        type.tree = &tree;
                for (SerializedFileWriter::Object& object : writer.objects)
                    if (object.localIdentifier == identifiers[source->GetInstanceID()])
                        object.bytes.assign(bytes.begin(), bytes.end());
                const std::vector<uint8_t> data = writer.Write();
                std::ofstream out(seeds + "/audio-sources-v" + std::to_string(version), std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
                return static_cast<bool>(out);
            });
        if (!written)
            return false;
    }
    return true;
}

// Effectors of every kind with fields out of range around a falling body that carries a constant force of
// huge values, and a collider used by an effector on an object without one.
bool WriteEffector2DSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<Object*> objects;
            const auto object = [&](const char* name, Vector3f position)
            { return SeedObject(objects, name, position, Vector3f(1, 1, 1), nullptr); };
            const auto add = [&](GameObject* go, const RuntimeType* type)
            {
                Component* component = AddComponent(*go, type, nullptr, nullptr);
                objects.push_back(component);
                return component;
            };
            const auto zone = [&](const char* name, float x, const RuntimeType* type, bool trigger)
            {
                GameObject* go = object(name, Vector3f(x, 0, 0));
                auto* box = static_cast<BoxCollider2D*>(add(go, TypeOf<BoxCollider2D>()));
                box->SetSize(Vector2f(4, 4));
                box->SetUsedByEffector(true);
                box->SetIsTrigger(trigger);
                return add(go, type);
            };
            auto* area = static_cast<AreaEffector2D*>(zone("Area", 0, TypeOf<AreaEffector2D>(), true));
            area->m_ForceAngle = 1e9f;
            area->m_ForceMagnitude = -1e30f;
            area->m_ForceTarget = 9;
            area->m_Drag = -5;
            auto* point = static_cast<PointEffector2D*>(zone("Point", 1, TypeOf<PointEffector2D>(), true));
            point->m_DistanceScale = 0;
            point->m_ForceMode = 99;
            point->m_ForceSource = -3;
            point->m_ForceMagnitude = 1e30f;
            auto* surface = static_cast<SurfaceEffector2D*>(zone("Surface", 2, TypeOf<SurfaceEffector2D>(), false));
            surface->m_ForceScale = 50;
            surface->m_Speed = -1e30f;
            surface->m_UseFriction = false;
            static_cast<Effector2D*>(surface)->SetColliderMask(0);
            GameObject* orphan = object("Orphan", Vector3f(0, -1, 0));
            static_cast<BoxCollider2D*>(add(orphan, TypeOf<BoxCollider2D>()))->SetUsedByEffector(true);
            GameObject* faller = object("Faller", Vector3f(0.5f, 0.5f, 0));
            add(faller, TypeOf<Rigidbody2D>());
            add(faller, TypeOf<CircleCollider2D>());
            auto* push = static_cast<ConstantForce2D*>(add(faller, TypeOf<ConstantForce2D>()));
            push->SetForce(Vector2f(1e30f, -1e30f));
            push->SetRelativeForce(Vector2f(-1e38f, 3));
            push->SetTorque(1e38f);
            auto* loose = static_cast<ConstantForce2D*>(add(object("Loose", Vector3f(9, 9, 0)), TypeOf<ConstantForce2D>()));
            loose->SetTorque(90);
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* o : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), o);
            const std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            std::ofstream out(seeds + "/effectors2d", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// Every 2D joint class between two bodies, on the ground body, connected to itself and to a body left out of the
// file, with fields out of range and not finite.
bool WriteJoint2DSeed(const std::string& seeds)
{
    return InChild(
        [&]
        {
            std::vector<Object*> objects;
            const float nan = std::numeric_limits<float>::quiet_NaN();
            const float huge = 1e30f;
            const auto add = [&](GameObject* go, const RuntimeType* type)
            {
                Component* component = AddComponent(*go, type, nullptr, nullptr);
                objects.push_back(component);
                return component;
            };
            GameObject* a = SeedObject(objects, "JointA", Vector3f(0, 2, 0), Vector3f(1, 1, 1), nullptr);
            GameObject* b = SeedObject(objects, "JointB", Vector3f(1, 2, 0), Vector3f(-1, 0, 1), nullptr);
            auto* bodyA = static_cast<Rigidbody2D*>(add(a, TypeOf<Rigidbody2D>()));
            auto* bodyB = static_cast<Rigidbody2D*>(add(b, TypeOf<Rigidbody2D>()));
            add(a, TypeOf<BoxCollider2D>());
            add(b, TypeOf<CircleCollider2D>());
            // Left out of the file: its joints' connection dangles.
            GameObject& outside = CreateGameObject("Outside", "Transform", nullptr);
            auto* dangling = static_cast<Rigidbody2D*>(AddComponent(outside, TypeOf<Rigidbody2D>(), nullptr, nullptr));

            auto* hinge = static_cast<HingeJoint2D*>(add(a, TypeOf<HingeJoint2D>()));
            hinge->SetConnectedBody(bodyB->GetInstanceID());
            JointAngleLimits2D angles;
            angles.m_LowerAngle = huge;
            angles.m_UpperAngle = nan;
            hinge->SetLimits(angles);
            JointMotor2D motor;
            motor.m_MotorSpeed = -huge;
            motor.m_MaximumMotorForce = nan;
            hinge->SetMotor(motor);
            hinge->SetBreakForce(-1.0f);
            auto* self = static_cast<HingeJoint2D*>(add(b, TypeOf<HingeJoint2D>()));
            self->SetConnectedBody(bodyB->GetInstanceID());
            auto* spring = static_cast<SpringJoint2D*>(add(a, TypeOf<SpringJoint2D>()));
            spring->SetAnchor(Vector2f(nan, 1));
            spring->SetDistance(-huge);
            spring->SetFrequency(huge);
            spring->SetDampingRatio(nan);
            auto* distance = static_cast<DistanceJoint2D*>(add(b, TypeOf<DistanceJoint2D>()));
            distance->SetConnectedBody(dangling->GetInstanceID());
            distance->SetMaxDistanceOnly(true);
            distance->SetDistance(nan);
            auto* friction = static_cast<FrictionJoint2D*>(add(a, TypeOf<FrictionJoint2D>()));
            friction->SetMaxForce(-huge);
            friction->SetMaxTorque(nan);
            friction->SetBreakTorque(nan);
            auto* fixed = static_cast<FixedJoint2D*>(add(b, TypeOf<FixedJoint2D>()));
            fixed->SetConnectedBody(bodyA->GetInstanceID());
            fixed->SetFrequency(-1.0f);
            fixed->SetDampingRatio(huge);
            auto* slider = static_cast<SliderJoint2D*>(add(a, TypeOf<SliderJoint2D>()));
            slider->SetConnectedBody(bodyA->GetInstanceID());
            slider->SetAngle(nan);
            JointTranslationLimits2D translations;
            translations.m_LowerTranslation = huge;
            translations.m_UpperTranslation = -huge;
            slider->SetLimits(translations);
            auto* relative = static_cast<RelativeJoint2D*>(add(b, TypeOf<RelativeJoint2D>()));
            relative->SetConnectedBody(bodyA->GetInstanceID());
            relative->SetAutoConfigureOffset(false);
            relative->SetLinearOffset(Vector2f(huge, nan));
            relative->SetAngularOffset(huge);
            relative->SetCorrectionScale(-3.0f);
            auto* target = static_cast<TargetJoint2D*>(add(a, TypeOf<TargetJoint2D>()));
            target->SetAutoConfigureTarget(false);
            target->SetTarget(Vector2f(huge, -huge));
            target->SetAnchor(Vector2f(nan, nan));
            target->SetFrequency(0.0f);
            auto* wheel = static_cast<WheelJoint2D*>(add(b, TypeOf<WheelJoint2D>()));
            wheel->SetConnectedBody(bodyA->GetInstanceID());
            JointSuspension2D suspension;
            suspension.m_Angle = nan;
            suspension.m_Frequency = -huge;
            wheel->SetSuspension(suspension);
            std::vector<std::pair<int64_t, Object*>> numbered;
            for (Object* o : objects)
                numbered.emplace_back(int64_t(numbered.size() + 1), o);
            const std::vector<uint8_t> data = ObjectFileWriter(numbered).Write();
            std::ofstream out(seeds + "/joints2d", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
            return static_cast<bool>(out);
        });
}

// The player's first scene keeps only the game's start and its log viewer, so that what an input's scripts look
// for and change is in the input's own scene; the seed is the sample scene without the bootstrap. The viewer
// outlives scenes, as a player's does: an input's own viewer then finds it and goes, instead of staying for good.
bool WriteSampleData(const std::string& sandbox, const std::string& seeds)
{
    namespace fs = std::filesystem;
    const bool player = WriteData(sandbox, sandbox,
                                  [](const std::string& line) {
                                      return StartsWith(line, "SceneContext ") || StartsWith(line, "Splash ") ||
                                             StartsWith(line, "GameBootstrap ") || StartsWith(line, "LogViewer ");
                                  });
    const std::string data = sandbox + "/seed-data";
    if (!player ||
        !WriteData(sandbox, data, [](const std::string& line) { return !StartsWith(line, "GameBootstrap "); }))
        return false;
    std::error_code failed;
    fs::create_directories(seeds, failed);
    fs::copy_file(data + "/Data/level0", seeds + "/level0", fs::copy_options::overwrite_existing, failed);
    const std::string lightmaps =
        "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                      lightmap_sample_scene::kSceneName));
    if (!failed)
        fs::copy_file(data + "/Data/" + lightmaps, seeds + "/lightmaps", fs::copy_options::overwrite_existing, failed);
    // The engine's samples of the first scene's kind: sprites, particles, script components, a UI screen.
    const std::string showcase =
        "level" +
        std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content", showcase_scene::kSceneName));
    if (!failed)
        fs::copy_file(data + "/Data/" + showcase, seeds + "/showcase", fs::copy_options::overwrite_existing, failed);
    // Its texture names its stream file in the data folder, which the player's data holds too.
    const std::string streaming =
        "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                      streaming_sample_scene::kSceneName));
    if (!failed)
        fs::copy_file(data + "/Data/" + streaming, seeds + "/streaming", fs::copy_options::overwrite_existing, failed);
    // Bodies falling beside a sleeping one over a static ground, stepped by the 2D physics manager.
    const std::string physics2D =
        "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                      physics2d_sample_scene::kSceneName));
    if (!failed)
        fs::copy_file(data + "/Data/" + physics2D, seeds + "/physics2d", fs::copy_options::overwrite_existing, failed);
    // Its listener and its two looping sources, whose clips the player data's resources hold.
    const std::string audio = "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                                            audio_sample_scene::kSceneName));
    if (!failed)
        fs::copy_file(data + "/Data/" + audio, seeds + "/audio", fs::copy_options::overwrite_existing, failed);
    // The hill with its layers, alphamap and collider, and the sphere that falls onto it.
    const std::string terrain = "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                                              terrain_sample_scene::kSceneName));
    if (!failed)
        fs::copy_file(data + "/Data/" + terrain, seeds + "/terrain", fs::copy_options::overwrite_existing, failed);
    // The 3D physics sample (bodies, mesh and box colliders, the hinged door with its motor and limits) and the
    // navigation sample (agents on a baked mesh): a damaged copy of either reaches the colliders, joints and
    // agents that the consistency repair puts back.
    for (const auto& [name, seed] : {std::pair<const char*, const char*>{physics_sample_scene::kSceneName, "physics3d"},
                                     {navigation_sample_scene::kSceneName, "navigation"}})
    {
        const std::string level =
            "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content", name));
        if (!failed)
            fs::copy_file(data + "/Data/" + level, seeds + "/" + seed, fs::copy_options::overwrite_existing, failed);
    }
    // The sample clip on the camera's far plane and on a quad, from the player data's resources.
    const std::string video = "level" + std::to_string(PlayerDataSceneIndex(std::string(ZORVA_SOURCE_DIR) + "/content",
                                                                            video_sample_scene::kSceneName));
    if (!failed)
        fs::copy_file(data + "/Data/" + video, seeds + "/video", fs::copy_options::overwrite_existing, failed);
    fs::remove_all(data, failed);
    return !failed && WriteVideoPlayerSeed(seeds) && WriteRenderTextureSeed(seeds) && WriteCameraSeed(seeds) && WriteStreamingControllerSeed(seeds) &&
           WriteRigidbody2DSeed(seeds) && WriteCollider2DSeed(seeds) && WriteAudioSourceSeed(seeds) &&
           WriteOlderAudioSourceSeeds(seeds) && WriteAudioMixerSeed(seeds) && WriteEffector2DSeed(seeds) && WriteJoint2DSeed(seeds);
}

// Sides, slices and bytes past which the frame leaves a render texture unmade: the device would allocate it.
constexpr int32_t kMaxFrameTextureSide = 2048;
constexpr int32_t kMaxFrameTextureSlices = 64;
constexpr uint64_t kMaxFrameTextureBytes = 16u << 20;

bool FitsTheFrame(const RenderTexture& texture)
{
    const RenderTextureDesc& desc = texture.GetRenderTextureDesc();
    if (desc.width > kMaxFrameTextureSide || desc.height > kMaxFrameTextureSide ||
        desc.volumeDepth > kMaxFrameTextureSlices)
        return false;
    return uint64_t(RenderTexture::ComputeRenderTextureMemorySize(desc)) * uint64_t(std::max(desc.antiAliasing, 1)) <=
           kMaxFrameTextureBytes;
}

// As cameras render into the scene's render textures: made, bound at their last mip (first face and slice),
// cleared, resolved, grabbed into from the back buffer, their mips made when they ask to make them, released.
void RenderIntoSceneTextures(ZorvaScene& scene)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const dynamic_array<InstanceID> owned = scene.GetOwnedObjects();
    for (InstanceID id : owned)
    {
        RenderTexture* texture = object_cast<RenderTexture>(Object::IDToPointer(id));
        if (texture == nullptr || !FitsTheFrame(*texture))
            continue;
        const int32_t face = texture->GetDimension() == kTexDimCube ? 0 : -1;
        RenderTexture::SetActive(texture, texture->CountMipmaps() - 1, face, 0, 0);
        device.Clear(kGfxClearAll, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
        RenderTexture::SetActive(nullptr);
        texture->ResolveAntiAliasedSurface();
        texture->GrabPixels(-4, 2, 16, 16);
        if (texture->GetMipMap() && !texture->GetAutoGenerateMips())
            texture->GenerateMips();
        texture->Release();
    }
}

// Cameras the frame renders of one input, past which the rest stay dark; the side of its cube targets.
constexpr size_t kMaxFrameCameras = 16;
constexpr int32_t kMaxFrameCubeSide = 512;

// As the player's frame renders the input scene's cameras (in batch mode it renders none): each enabled one is
// culled and, when its culling leaves it enabled, rendered into its target or the back buffer. A camera whose
// target texture the frame would not make stays dark. A scene file does not store what its cameras ask of the
// depth pass, so they ask in turn for each mix of depth, depth-normals and motion vectors, as image effects
// would; with `everything`, each asks for all three (the warm-up's, so that it makes every pass material). The
// temporaries the frame lent go when it ends, as a scene load collects them, so that the next input starts from
// an empty pool.
void RenderSceneCameras(ZorvaScene& scene, bool everything)
{
    if (!HasGfxDevice())
        return;
    dynamic_array<InstanceID> cameras(kMemTempAlloc);
    std::vector<Transform*> pending;
    IntrusiveList<Transform>& roots = scene.GetRoots();
    for (IntrusiveListNode<Transform>* node = roots.front(); node != nullptr && node != roots.end();
         node = node->GetNext())
        pending.push_back(node->GetData());
    while (!pending.empty() && cameras.size() < kMaxFrameCameras)
    {
        Transform* transform = pending.back();
        pending.pop_back();
        for (int child = 0; child < transform->GetChildrenCount(); ++child)
            pending.push_back(transform->GetChild(child));
        if (const GameObject* go = transform->GetGameObjectPtr())
            for (int i = 0; i < go->GetComponentCount(); ++i)
                if (Camera* camera = object_cast<Camera>(&go->GetComponentAtIndex(i)))
                {
                    const RenderTexture* target = camera->GetTargetTexture();
                    if (target != nullptr && !FitsTheFrame(*target))
                        continue;
                    camera->SetDepthTextureMode(everything ? 7u : uint32_t(cameras.size() % 8));
                    cameras.push_back(camera->GetInstanceID());
                }
    }
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || cameras.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // Shadow maps take the device's largest targets for custom resolutions: the frame's device offers smaller.
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t deviceTargetSide = caps.maxRenderTextureSize, deviceCubeSide = caps.maxCubeMapSize;
    caps.maxRenderTextureSize = std::min(caps.maxRenderTextureSize, kMaxFrameTextureSide);
    caps.maxCubeMapSize = std::min(caps.maxCubeMapSize, kMaxFrameCubeSide);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    if (!device.GetFrameStats().IsInsideFrame())
        device.BeginFrame();
    if (manager->HasCameraWithMotionVectors())
        manager->UpdatePreviousViewProjectionMatrices();
    // In stacks by target, as the render manager walks its lists; each camera resolved again before it renders
    // (the one before may have destroyed it in its scripts' render callbacks).
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(cameras, stacks);
    for (size_t i = 0; i < stacks.size(); ++i)
    {
        CameraStackRenderingState state;
        manager->SetCurrentCameraStack(&state);
        state.BeginStack(stacks[i], i == 0);
        for (const PPtr<Camera>& reference : stacks[i].cameras)
        {
            Camera* camera = reference;
            // A stereo camera draws only through an active XR device, which the frame has not.
            if (camera == nullptr || !camera->IsActiveAndEnabled() || camera->IsStereoEnabled())
                continue;
            GetRendererScene().ApplyPendingChanges();
            state.SetCurrentCamera(camera);
            manager->SetCurrentCamera(camera);
            CullResults results;
            camera->Cull(results);
            if (!camera->GetEnabled())
                continue;
            camera->UpdateVelocity();
            camera->Render(results, GetCameraRenderPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget,
                           Camera::DefaultPerformRenderFunction::Instance());
        }
        state.EndStereo();
        state.ReleaseTemporaries();
        manager->SetCurrentCameraStack(nullptr);
    }
    manager->SetCurrentCamera(nullptr);
    SyncGraphicsJobsAtPoint(kGraphicsJobsSyncEndOfFrame);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    device.EndFrame();
    GetRendererScene().EndFrame();
    if (RenderBufferManager* temporaries = GetRenderBufferManagerPtr())
        temporaries->GarbageCollect(0);
    caps.maxRenderTextureSize = deviceTargetSide;
    caps.maxCubeMapSize = deviceCubeSide;
}

bool WriteSceneFile(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(s_SceneFile.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The seed folder joins the corpus folders after those given; with none given it takes the new inputs. A run of
// single input files is left alone.
void AddCorpusFolder(int* argc, char*** argv, const std::string& folder)
{
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-' && !std::filesystem::is_directory((*argv)[i]))
            return;
    for (int i = 0; i < *argc; ++i)
        s_Arguments.emplace_back((*argv)[i]);
    s_Arguments.push_back(folder);
    for (std::string& argument : s_Arguments)
        s_ArgumentPointers.push_back(argument.data());
    s_ArgumentPointers.push_back(nullptr);
    *argc = static_cast<int>(s_Arguments.size());
    *argv = s_ArgumentPointers.data();
}

// The scenes listed now, to tell the ones an input's scripts load from those of the running game.
std::vector<ZorvaScene*> ListedScenes()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    std::vector<ZorvaScene*> listed;
    for (size_t i = 0; i < scenes.GetSceneCount(); ++i)
        listed.push_back(scenes.GetSceneAt(i));
    return listed;
}

// The objects in memory: scene objects by instance ID, and the assets (persistent objects) by instance ID.
struct LoadedObjects
{
    std::vector<InstanceID> sceneObjects;
    std::vector<InstanceID> assets;
    // Class and name of each, to name what goes missing.
    std::map<InstanceID, std::string> names;
};

LoadedObjects ListLoadedObjects()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Object>(), objects, true);
    LoadedObjects loaded;
    for (Object* object : objects)
    {
        (object->IsPersistent() ? loaded.assets : loaded.sceneObjects).push_back(object->GetInstanceID());
        loaded.names[object->GetInstanceID()] = std::string(object->GetClassName()) + " \"" + object->GetName() + "\"";
    }
    return loaded;
}

void PrintObjects(const char* what, const std::vector<InstanceID>& ids)
{
    std::fprintf(stderr, "fuzz_ScenePath: %zu %s\n", ids.size(), what);
    size_t shown = 0;
    for (InstanceID id : ids)
        if (Object* object = Object::IDToPointer(id); object != nullptr && shown++ < 20)
        {
            const Transform* transform = object_cast<Transform>(object);
            const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            std::fprintf(stderr, "  %d %s \"%s\"", static_cast<int>(id), object->GetClassName(), object->GetName());
            if (parent != nullptr)
                std::fprintf(stderr, " under %d %s\"%s\"", static_cast<int>(parent->GetInstanceID()),
                             parent->IsPersistent() ? "(asset) " : "", parent->GetName());
            std::fprintf(stderr, "\n");
        }
}

// An input leaves the engine as it found it: the scene objects still loaded after its unload are exactly those
// loaded before it, and none of the assets loaded before it is gone (an asset the input loaded stays cached).
// A fault that would only show on a later input is reported on the input that causes it.
// The pictures the Game Center layer's local user has held: kept (the last one) or dropped by the layer itself.
std::set<InstanceID> s_LocalUserPictures;

void NoteLocalUserPicture()
{
    using ZorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
    if (GameCenterPlatform::s_LocalPlayer != nullptr && GameCenterPlatform::s_LocalPlayer->get_image() != nullptr)
        s_LocalUserPictures.insert(GameCenterPlatform::s_LocalPlayer->get_image()->GetInstanceID());
}

void CheckNothingLeftBehind(const LoadedObjects& before)
{
    NoteLocalUserPicture();
    const LoadedObjects after = ListLoadedObjects();
    std::vector<InstanceID> added, gone, assetsGone;
    std::set_difference(after.sceneObjects.begin(), after.sceneObjects.end(), before.sceneObjects.begin(),
                        before.sceneObjects.end(), std::back_inserter(added));
    std::set_difference(before.sceneObjects.begin(), before.sceneObjects.end(), after.sceneObjects.begin(),
                        after.sceneObjects.end(), std::back_inserter(gone));
    for (std::vector<InstanceID>* ids : {&added, &gone})
        ids->erase(
            std::remove_if(ids->begin(), ids->end(), [](InstanceID id) { return s_LocalUserPictures.count(id) != 0; }),
            ids->end());
    std::set_difference(before.assets.begin(), before.assets.end(), after.assets.begin(), after.assets.end(),
                        std::back_inserter(assetsGone));
    if (added.empty() && gone.empty() && assetsGone.empty())
        return;
    PrintObjects("scene objects left behind by the input:", added);
    std::fprintf(stderr, "fuzz_ScenePath: %zu scene objects of the running game gone, %zu assets gone\n", gone.size(),
                 assetsGone.size());
    for (const std::vector<InstanceID>* ids : {&gone, &assetsGone})
        for (size_t i = 0; i < ids->size() && i < 20; ++i)
            std::fprintf(stderr, "  %d %s\n", static_cast<int>((*ids)[i]), before.names.at((*ids)[i]).c_str());
    std::abort();
}

// Script objects that are garbage are collected and finalized, so that the native memory they own is given
// back within the input that dropped them (the leak check after each input would name it).
void ReleaseScriptGarbage()
{
    Tarvik::GC::Collect();
    Tarvik::GC::RunPendingFinalizers();
}

// Before an input's objects are listed, what the running game no longer uses goes, as a script's unload of
// unused assets would take it: an input whose scripts ask for that unload is not charged with it.
void SettleRunningGame()
{
    ReleaseScriptGarbage();
    UnloadUnusedAssetsImmediate(true, false);
    ReleaseScriptGarbage();
}

// Whether the active lightmap settings hold a run of lightmaps of the scene.
bool BroughtLightmaps(const ZorvaScene& scene)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const LightmapSceneRanges& ranges = settings->GetLightmapSceneRanges();
    const int32_t found = FindSceneRange(ranges, scene.GetHandle());
    return found >= 0 && ranges[found].lengthA > 0;
}

void Unload(ZorvaScene& scene)
{
    if (UnloadSceneOperation* operation = GetSceneManager().UnloadSceneAsync(scene, 1))
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        operation->Release();
    }
}

// One scene file through the player's path: loaded additively and made active (a second time beside itself when it
// brings lightmaps), one player step with its cameras' frame, unloaded with the scenes its scripts loaded; with
// `check`, it must leave the engine as it found it (without, it is the warm-up).
void RunSceneFile(bool check)
{
    SettleRunningGame();
    NoteLocalUserPicture();
    const LoadedObjects objectsBefore = ListLoadedObjects();
    const std::vector<ZorvaScene*> before = ListedScenes();
    LoadSceneParameters parameters;
    parameters.loadSceneMode = RuntimeSceneManager::kLoadAdditive;
    // As the game's scene loader: an additive load, followed to its end.
    ZorvaScene* scene = nullptr;
    if (LoadSceneOperation* operation = GetSceneManager().LoadSceneAsync("", kSceneIndex, parameters, false))
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        const int32_t handle = operation->GetScene().GetHandle();
        operation->Release();
        scene = GetSceneManager().GetSceneByHandle(handle);
    }
    // The game makes the scene it loaded the active one, so what its scripts make goes with it.
    ZorvaScene* const wasActive = GetSceneManager().GetActiveScene();
    const int32_t activeHandle = wasActive != nullptr ? wasActive->GetHandle() : -1;
    if (scene != nullptr)
        GetSceneManager().SetActiveScene(*scene);
    ZorvaScene* copy = nullptr;
    if (scene != nullptr && BroughtLightmaps(*scene))
        if (LoadSceneOperation* operation = GetSceneManager().LoadSceneAsync("", kSceneIndex, parameters, false))
        {
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            const int32_t handle = operation->GetScene().GetHandle();
            operation->Release();
            copy = GetSceneManager().GetSceneByHandle(handle);
        }
    ZorvaRunPlayerLoopStep();
    // Video players prepare in their first frame and present from the next.
    if (scene != nullptr && HasVideoPlayers())
        ZorvaRunPlayerLoopStep();
    MixOneBlock();
    if (scene != nullptr)
    {
        RenderSceneCameras(*scene, !check);
        RenderIntoSceneTextures(*scene);
    }
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    if (ZorvaScene* active = GetSceneManager().GetSceneByHandle(activeHandle))
        GetSceneManager().SetActiveScene(*active);
    // The copy goes with the scenes the input's scripts loaded, after the first copy.
    if (copy != nullptr)
    {
        Unload(*scene);
        scene = nullptr;
    }
    // Scenes the input's scripts loaded go with the input's scene, so that inputs do not pile scenes up.
    for (ZorvaScene* loaded : ListedScenes())
        if (loaded != scene && std::find(before.begin(), before.end(), loaded) == before.end())
            Unload(*loaded);
    const bool video = HasVideoPlayers();
    if (scene != nullptr)
        Unload(*scene);
    // Released video playbacks end on jobs and go in a later frame, their textures with them; the manager's end
    // waits for them. Their output textures went back to the pool, which keeps free textures for reuse.
    if (video)
    {
        ShutdownVideoPlaybacks();
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
    }
    ReleaseScriptGarbage();
    if (check)
        CheckNothingLeftBehind(objectsBefore);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    s_Bundle = fuzzsandbox::Make("zorva-fuzz-scene");
    if (!WriteSampleData(s_Bundle, s_Bundle + "/seeds"))
    {
        std::fprintf(stderr, "fuzz_ScenePath: the sample player data could not be written\n");
        std::abort();
    }
    AddCorpusFolder(argc, argv, s_Bundle + "/seeds");
    s_SceneFile = s_Bundle + kSceneFile;

    SetConsoleLogCallback(std::getenv("ZORVA_FUZZ_LOG") != nullptr ? &LogToStandardError : &Quiet);
    // The game the first scene boots keeps its files beside the data, never in the working folder.
    static const std::string documents = s_Bundle + "/Documents", library = s_Bundle + "/Library";
    std::error_code made;
    std::filesystem::create_directories(documents, made);
    std::filesystem::create_directories(library, made);
    // The preferences live in the library folder too, never in the user's own: a run must not depend on what
    // the user's own game stored, and the consent a first start asks for is kept there, as a returning player's is.
    const std::string preferences = library + "/Preferences/com.zorva.player.prefs";
    std::filesystem::create_directories(library + "/Preferences", made);
    std::ofstream(preferences) << "ni\tconsent.given\t1\n";
    ios::UserDefaults::SetStandardPath(preferences);
    HostFolders folders;
    folders.bundle = s_Bundle.c_str();
    folders.documents = documents.c_str();
    folders.library = library.c_str();
    SetHostFolders(folders);
    char program[] = "fuzz_ScenePath";
    char* arguments[] = {program, nullptr};
    ZorvaPrepareRuntime(1, arguments);
    SetIsBatchmode(true);
    ZorvaShellHandlers handlers;
    handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
    ZorvaSetShellHandlers(handlers);
    // The sound mixes on the kit's capture, a block per input.
    FMOD::Host::SetAutomaticOutput(FMOD_OUTPUTTYPE_CAPTURE);
    ZorvaStartEngineNoGraphics(s_Bundle.c_str());
    ZorvaSelectRenderingAPI();
    ZorvaStartEngineGraphics();
    // The view the shell reports, small: the cameras of an input render at its size.
    ZorvaReportViewSize(kViewWidth, kViewHeight, kViewOrientation);
    ZorvaLoadFirstScene();
    // The start-up waits on the clock: frames run until the menu scene is the active one, or for long enough.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBootSeconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        ZorvaRunPlayerLoopStep();
        ZorvaScene* active = GetSceneManager().GetActiveScene();
        if (active != nullptr && active->GetName() == "Menu")
            break;
    }
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // What the start-up dropped (its load operations, their preload data) is given back before the first
    // input, which would otherwise be charged with it.
    for (int frame = 0; frame < kSettleFrames; ++frame)
    {
        ZorvaRunPlayerLoopStep();
        SettleRunningGame();
    }
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // A first render makes the built-in materials the render loops keep for good (the error shader's, the deferred
    // passes'): the cameras seed renders once before the first input, so that they count as loaded before it.
    std::error_code copied;
    std::filesystem::copy_file(s_Bundle + "/seeds/cameras", s_SceneFile, std::filesystem::copy_options::overwrite_existing,
                               copied);
    if (copied)
    {
        std::fprintf(stderr, "fuzz_ScenePath: the warm-up scene could not be written\n");
        std::abort();
    }
    RunSceneFile(false);
    // The video passes' two materials live from the first player to shutdown, as the built-in ones above.
    WarmUpVideoDecode();
    // So does the Game Center layer's one local user, made by the first sign-in; the picture it was made with,
    // replaced at the sign-in, goes with the settling.
    {
        using namespace ZorvaEngine::SocialPlatforms;
        auto* platform = Tarvik::New<GameCenter::GameCenterPlatform>();
        platform->Authenticate(platform->GetLocalPlayer(), static_cast<SocialAuthenticateCallback*>(nullptr));
        NoteLocalUserPicture();
        SettleRunningGame();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (WriteSceneFile(data, size))
        RunSceneFile(true);
    return 0;
}
