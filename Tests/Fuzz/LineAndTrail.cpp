// Fuzzes stored lines, trails and sprite renderers the way a player takes them: the input is opened as a
// serialized file from memory; its line, trail and sprite renderers and materials are produced and read by the
// file (the tolerant pass when a stored tree differs from the running one, so older stored versions of the line
// parameters and the trail are converted, else the fast pass). Each renderer goes on an active game object of
// its own with the file's first material; sprite renderers get the target's bordered sprite, as the loader
// would resolve their reference to a loaded one. Then everything is published, repaired and awakened. The
// frame moves the trails, brings matrices and bounds up to date, lets a fixed camera's will-render lists
// schedule the geometry jobs into a per-frame vertex buffer, builds a render-node queue over the renderers
// (sliced and tiled sprite geometry is filled then) and draws every node that has a draw operation through its
// material's first pass on Mesa's headless OpenGL ES device; then all is unloaded.
//
// Input: byte 0 holds the options (bit 0 the file's built-in resources flag); the rest is the file. With an
// empty corpus folder the target seeds it with a looped line with corners and caps, an emitting trail and a
// sliced sprite renderer.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TrailRenderer.h"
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

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace linefuzz
{
GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;
Sprite* s_Sprite = nullptr;

// A 32 x 32 texel sprite with 8-texel borders.
void MakeSprite()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture->InitTexture(32, 32, 4, 0))
        std::abort();
    std::vector<ColorRGBA32> texels(32 * 32, ColorRGBA32(255, 128, 0, 255));
    texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
    texture->UploadTexture();
    s_Sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32, 0, Sprite::kMeshFullRect,
                                    Vector4f(8, 8, 8, 8), false);
    if (s_Sprite == nullptr)
        std::abort();
}

const size_t kMaxObjectsOfAKind = 8;
// Stored lines may hold many points; the frame draws at most this many of them.
const size_t kMaxPositions = 256;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Loaded
{
    std::vector<Material*> materials;
    std::vector<Renderer*> renderers;
    std::vector<GameObject*> gameObjects;
};

void LoadObjects(SerializedFile& file, Loaded& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    InstanceID nextID = 2;
    size_t lines = 0, trails = 0, sprites = 0;
    for (size_t i = 0; i < objects.size() && i < 64; ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        const bool wanted = (type == TypeOf<Material>() && loaded.materials.size() < kMaxObjectsOfAKind) ||
                            (type == TypeOf<LineRenderer>() && lines < kMaxObjectsOfAKind) ||
                            (type == TypeOf<TrailRenderer>() && trails < kMaxObjectsOfAKind) ||
                            (type == TypeOf<SpriteRenderer>() && sprites < kMaxObjectsOfAKind);
        if (!wanted)
            continue;
        Object* object = fuzzserialized::ReadObject(file, objects[i], nextID);
        nextID += 2;
        if (object == nullptr)
            continue;
        if (type == TypeOf<Material>())
            loaded.materials.push_back(static_cast<Material*>(object));
        else
        {
            (type == TypeOf<LineRenderer>() ? lines : type == TypeOf<TrailRenderer>() ? trails : sprites) += 1;
            loaded.renderers.push_back(static_cast<Renderer*>(object));
        }
    }
}

void Assemble(Loaded& loaded)
{
    for (Renderer* renderer : loaded.renderers)
    {
        GameObject& gameObject = CreateGameObject("Drawn", "Transform", static_cast<const char*>(nullptr));
        renderer->SetGameObjectInternal(nullptr);
        if (renderer->GetMaterialCount() > 4)
            renderer->SetMaterialCount(4);
        for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            renderer->SetMaterial(loaded.materials.empty() ? kInstanceIDNone : loaded.materials[0]->GetInstanceID(),
                                  slot);
        renderer->SetProbeAnchor(kInstanceIDNone);
        renderer->SetStaticBatchRoot(kInstanceIDNone);
        renderer->SetLightProbeVolumeOverride(kInstanceIDNone);
        if (renderer->Is<LineRenderer>())
        {
            LineRenderer& line = static_cast<LineRenderer&>(*renderer);
            if (line.GetPositionCount() > kMaxPositions)
                line.SetPositionCount(int32_t(kMaxPositions));
        }
        gameObject.AppendComponentNoSetup(renderer);
        renderer->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
        if (renderer->Is<SpriteRenderer>())
            static_cast<SpriteRenderer*>(renderer)->SetSprite(s_Sprite->GetInstanceID());
    }
    for (Material* material : loaded.materials)
        if (material->GetShaderPPtr().Dereference() == nullptr)
            material->SetShader(s_Shader);
}

WillRenderCameraInfo FixedCamera(bool shadowView)
{
    WillRenderCameraInfo camera;
    std::memset(static_cast<void*>(&camera), 0, sizeof(camera));
    camera.viewMatrix.SetTranslate(Vector3f(0, 0, -5));
    camera.worldToCameraMatrix = camera.viewMatrix;
    camera.cullingMatrix.SetIdentity();
    camera.shadowView = shadowView ? 1 : 0;
    return camera;
}

void DrawFrame(Loaded& loaded)
{
    // A few moves for the trails to record.
    for (int step = 0; step < 3; ++step)
    {
        for (GameObject* gameObject : loaded.gameObjects)
            gameObject->GetTransformPtr()->SetPosition(Vector3f(float(step) * 0.4f - 0.5f, float(step % 2) * 0.3f, 0));
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    }
    std::vector<BaseRenderer*> lines, trails;
    renderertest::TestCulling culling;
    for (Renderer* renderer : loaded.renderers)
        if (renderer->IsInScene())
        {
            if (renderer->Is<LineRenderer>())
                lines.push_back(renderer);
            else if (renderer->Is<TrailRenderer>())
                trails.push_back(renderer);
            culling.Add(kSceneRangeDynamic, *renderer);
        }
    for (bool shadow : {true, false})
    {
        BaseRenderer::InvokeWillRenderCallbacks(kRendererLine, lines.data(), lines.size(), FixedCamera(shadow));
        BaseRenderer::InvokeWillRenderCallbacks(kRendererTrail, trails.data(), trails.size(), FixedCamera(shadow));
    }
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
    Matrix4x4f projection;
    projection.SetOrtho(-2, 2, -2, 2, 0.1f, 100.0f);
    s_Device->SetProjectionMatrix(projection);
    s_Device->SetViewMatrix(FixedCamera(false).viewMatrix);
    for (int32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        if (node.draw == nullptr || node.renderer == nullptr || node.materialCount < 1)
            continue;
        Renderer* renderer = static_cast<Renderer*>(node.renderer);
        Material* material = static_cast<Material*>(Object::IDToPointer(renderer->GetMaterial(0)));
        if (material == nullptr)
            continue;
        const int32_t channels =
            material->SetPass(0, GetGlobalPassContext(), material->GetShader()->GetActiveSubShaderIndex());
        if (channels < 0)
            continue;
        s_Device->SetWorldMatrix(Matrix4x4f::identity);
        node.draw(queue, uint32_t(n), uint32_t(channels), 0);
    }
    queue.Clear(false);
    s_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
    RecycleStandaloneDynamicBuffers();
    GetRendererScene().EndFrame();
}

void WriteSeeds(const std::string& folder)
{
    Material* material = Material::CreateMaterial(s_Shader, 0);
    material->SetFloat(GetPropertyID("_Cull"), 0.0f);
    GameObject& gameObject = CreateGameObject("Seed", "Transform", "LineRenderer", static_cast<const char*>(nullptr));
    LineRenderer* line = gameObject.QueryComponent<LineRenderer>();
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0.5f}, {-1, 1, 0}};
    line->SetPositions(positions, 4);
    line->SetLoop(true);
    LineParameters& parameters = line->GetWritableParameters();
    parameters.numCornerVertices = 3;
    parameters.numCapVertices = 2;
    parameters.textureMode = 1;
    parameters.generateLightingData = true;
    line->SetMaterial(material->GetInstanceID(), 0);
    GameObject& moving = CreateGameObject("SeedTrail", "Transform", "TrailRenderer", static_cast<const char*>(nullptr));
    TrailRenderer* trail = moving.QueryComponent<TrailRenderer>();
    trail->SetMaterial(material->GetInstanceID(), 0);
    trail->GetWritableParameters().alignment = 1;
    GameObject& shown = CreateGameObject("SeedSprite", "Transform", "SpriteRenderer", static_cast<const char*>(nullptr));
    SpriteRenderer* sprite = shown.QueryComponent<SpriteRenderer>();
    sprite->SetMaterial(material->GetInstanceID(), 0);
    sprite->SetSprite(s_Sprite->GetInstanceID());
    sprite->SetDrawMode(1);
    sprite->SetSize(Vector2f(3, 2));
    const std::vector<uint8_t> file = ObjectFileWriter({{1, material},
                                                        {2, line},
                                                        {3, &gameObject},
                                                        {4, trail},
                                                        {5, &moving},
                                                        {6, sprite},
                                                        {7, &shown}})
                                          .Write();
    DestroyObjectHighLevel(&shown);
    std::ofstream out(folder + "/seed-line-and-trail", std::ios::binary);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    DestroyObjectHighLevel(&moving);
    DestroyObjectHighLevel(&gameObject);
    DeleteObjectAndUnregister(material);
}
} // namespace linefuzz
} // namespace

using namespace linefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    JobQueue::CreateGlobal("Job", "Worker", 1);
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
        std::abort();
    ResolveStaticMeshVertexFormats();
    CreateGlobalPassContext();
    s_Device->BeginFrame();
    s_Shader = fuzzshaders::LoadStoredBuiltinShader("Hidden/Internal-Colored");
    MakeSprite();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Loaded loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadObjects(file, loaded); });

    Assemble(loaded);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Material* material : loaded.materials)
        queue.Add(*material);
    for (Renderer* renderer : loaded.renderers)
        queue.Add(*renderer);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);

    DrawFrame(loaded);

    for (GameObject* gameObject : loaded.gameObjects)
        DestroyObjectHighLevel(gameObject);
    for (Material* material : loaded.materials)
        DeleteObjectAndUnregister(material);
    return 0;
}
