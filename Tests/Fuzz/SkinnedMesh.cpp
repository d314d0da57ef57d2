// Fuzzes scene data of skinned meshes the way a player takes it: the input is opened as a serialized file
// from memory; its meshes and skinned mesh renderers are produced and read by the file (the tolerant pass when
// a stored tree differs from the running one, else the fast pass), as the persistent manager reads them. Each
// renderer is put on an active game object of its own with a chain of bone transforms below it, as many as it
// stores bone references (at most 32), and the file's first mesh, as the scene's loader would resolve its
// references to the loaded objects; the first bone becomes its root bone when it stored one. Everything is
// then published, repaired and awakened. The frame brings the renderers' bounds up to date (from the bones
// when updated off screen), skins every renderer in the per-frame pass and again at render-node time by
// geometry jobs into their vertex buffers on Mesa's headless OpenGL ES device, and draws every node through
// the coloured shader; then all is unloaded.
//
// Input: byte 0 holds the options (bit 0 the file's built-in resources flag, bit 1 bend the bones); the rest
// is the file. With an empty corpus folder the target seeds it with a skinned two-bone strip.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace skinnedmeshfuzz
{
GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;
Material* s_Material = nullptr;

const size_t kMaxObjectsOfAKind = 8;
const size_t kMaxBones = 32;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void LoadShader()
{
    for (Shader* shader : fuzzshaders::LoadStoredBuiltinShaders())
    {
        if (s_Shader == nullptr && std::strcmp(shader->GetName(), "Hidden/Internal-Colored") == 0)
            s_Shader = shader;
        else
            DeleteObjectAndUnregister(shader);
    }
    if (s_Shader == nullptr)
        std::abort();
    s_Material = Material::CreateMaterial(s_Shader, 0);
    s_Material->SetFloat(GetPropertyID("_Cull"), 0.0f);
}

struct Loaded
{
    std::vector<Mesh*> meshes;
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<GameObject*> gameObjects;
};

void LoadObjects(SerializedFile& file, Loaded& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    InstanceID nextID = 2;
    for (size_t i = 0; i < objects.size() && i < 64; ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        const bool wanted = (type == TypeOf<Mesh>() && loaded.meshes.size() < kMaxObjectsOfAKind) ||
                            (type == TypeOf<SkinnedMeshRenderer>() && loaded.renderers.size() < kMaxObjectsOfAKind);
        if (!wanted)
            continue;
        Object* object = fuzzserialized::ReadObject(file, objects[i], nextID);
        nextID += 2;
        if (object == nullptr)
            continue;
        if (type == TypeOf<Mesh>())
            loaded.meshes.push_back(static_cast<Mesh*>(object));
        else
            loaded.renderers.push_back(static_cast<SkinnedMeshRenderer*>(object));
    }
}

// Each renderer on an active game object with its bone chain, the first mesh and the material.
void Assemble(Loaded& loaded, bool bend)
{
    const InstanceID mesh = loaded.meshes.empty() ? kInstanceIDNone : loaded.meshes[0]->GetInstanceID();
    for (SkinnedMeshRenderer* renderer : loaded.renderers)
    {
        GameObject& gameObject = CreateGameObject("Skinned", "Transform", static_cast<const char*>(nullptr));
        gameObject.GetTransformPtr()->SetLocalScale(Vector3f(0.5f, 0.5f, 1));
        renderer->SetGameObjectInternal(nullptr);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_Material->GetInstanceID(), 0);
        renderer->SetProbeAnchor(kInstanceIDNone);
        renderer->SetStaticBatchRoot(kInstanceIDNone);
        renderer->SetLightProbeVolumeOverride(kInstanceIDNone);
        const bool hadRoot = renderer->HasRootBone();
        const size_t boneCount = std::min(renderer->GetBones().size(), kMaxBones);
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        Transform* parent = gameObject.GetTransformPtr();
        for (size_t b = 0; b < boneCount; ++b)
        {
            GameObject& bone = CreateGameObject("Bone", "Transform", static_cast<const char*>(nullptr));
            bone.GetTransformPtr()->SetParent(parent);
            bone.GetTransformPtr()->SetLocalPosition(Vector3f(b == 0 ? 0.0f : 0.25f, 0, 0));
            if (bend)
                bone.GetTransformPtr()->SetLocalRotation(Quaternionf(0, 0, std::sin(0.3f), std::cos(0.3f)));
            bones.push_back(PPtr<Transform>(bone.GetTransformPtr()));
            parent = bone.GetTransformPtr();
        }
        renderer->SetBones(bones);
        renderer->SetRootBone(hadRoot && !bones.empty() ? &*bones[0] : nullptr);
        renderer->SetMeshID(mesh);
        gameObject.AppendComponentNoSetup(renderer);
        renderer->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
}

void DrawFrame(Loaded& loaded)
{
    GetRendererUpdateManagerPtr()->RunPreUpdateHooks(GetRendererScene());
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    for (SkinnedMeshRenderer* renderer : loaded.renderers)
        if (renderer->IsInScene())
        {
            renderer->BecameVisible();
            culling.Add(kSceneRangeDynamic, *renderer);
        }
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->UpdateAllSkinnedMeshes(SkinnedMeshRendererManager::kSkinWithoutCloth, nullptr);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);

    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = s_Device->GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = s_Device->GetBackBufferDepthSurface();
    setup.cubemapFace = -1;
    setup.flags = 0x10;
    s_Device->SetRenderTargets(setup);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    const int32_t channels = s_Material->SetPass(0, GetGlobalPassContext(), s_Shader->GetActiveSubShaderIndex());
    for (int32_t n = 0; n < queue.GetNodeCount() && channels >= 0; ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        s_Device->SetWorldMatrix(node.transformInfo.worldMatrix);
        if (node.draw != nullptr)
            node.draw(queue, uint32_t(n), uint32_t(channels), 0);
        if (node.secondDraw != nullptr)
            node.secondDraw(queue, uint32_t(n), uint32_t(channels), 0);
    }
    queue.Clear(false);
    for (SkinnedMeshRenderer* renderer : loaded.renderers)
        renderer->BecameInvisible();
    GetRendererScene().EndFrame();
}

// A two-bone strip with a blend-shape channel, kept current off screen, with a root bone.
void WriteSeeds(const std::string& folder)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    skinnedtest::FillTwoBoneStrip(*mesh, ColorRGBA32(255, 128, 64, 255));
    const float full[2] = {50, 100};
    const uint32_t moved[2] = {5, 7};
    skinnedtest::AddChannel(*mesh, "Lift", full, 2, moved, 2, Vector3f(0, 0.2f, 0));
    GameObject& gameObject = CreateGameObject("Seed", "Transform", static_cast<const char*>(nullptr));
    GameObject& bone0 = CreateGameObject("Bone0", "Transform", static_cast<const char*>(nullptr));
    GameObject& bone1 = CreateGameObject("Bone1", "Transform", static_cast<const char*>(nullptr));
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponent(gameObject, TypeOf<SkinnedMeshRenderer>(), nullptr, nullptr));
    renderer->SetMesh(mesh);
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(bone0.GetTransformPtr()));
    bones.push_back(PPtr<Transform>(bone1.GetTransformPtr()));
    renderer->SetBones(bones);
    renderer->SetRootBone(bone0.GetTransformPtr());
    renderer->SetUpdateWhenOffscreen(true);
    renderer->SetBlendShapeWeight(0, 75.0f);
    const std::vector<uint8_t> file = ObjectFileWriter({{1, mesh}, {2, renderer}}).Write();
    std::ofstream out(folder + "/seed-strip", std::ios::binary);
    out.put('\2');
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    DestroyObjectHighLevel(&gameObject);
    DestroyObjectHighLevel(&bone0);
    DestroyObjectHighLevel(&bone1);
    DeleteObjectAndUnregister(mesh);
}
} // namespace skinnedmeshfuzz
} // namespace

using namespace skinnedmeshfuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    JobQueue::CreateGlobal("Job", "Worker", 2);
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
        std::abort();
    CreateGlobalPassContext();
    s_Device->BeginFrame();
    LoadShader();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Loaded loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadObjects(file, loaded); });

    Assemble(loaded, (data[0] & 2) != 0);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Mesh* mesh : loaded.meshes)
        queue.Add(*mesh);
    for (SkinnedMeshRenderer* renderer : loaded.renderers)
        queue.Add(*renderer);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);

    DrawFrame(loaded);

    for (GameObject* gameObject : loaded.gameObjects)
        DestroyObjectHighLevel(gameObject);
    for (Mesh* mesh : loaded.meshes)
        DeleteObjectAndUnregister(mesh);
    return 0;
}
