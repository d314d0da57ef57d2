// Fuzzes serialized particle systems the way a player takes them: the input is opened as a serialized file
// from memory; every particle system in it is produced and read by the file (the tolerant pass when its stored
// tree differs from the running one, else the fast pass), written and read again through the fast pass, put on
// an active game object of its own, then published, repaired and awakened (which plays a system that plays on
// awake, pre-warm included). References between the file's systems (sub-emitter lists) resolve to the systems
// loaded; references to anything else name no object. The frame then simulates every system: the settings'
// curves and colours evaluated, one update of a frame and one of a long frame, the render-time colours, the
// script emits and the particles read and written back as script records, a restarted simulation of a quarter
// second, a stop and one more update; then three frames of the player loop's particle systems run every system
// through the manager on the job system (sub-emitter trees, retirement, stop actions), the hierarchy-wide play,
// alive test, stop and clear run on the first system, and the delayed calls run. The file's particle system
// renderers are read the same way and put on the systems' game objects in order (a renderer beyond the last
// system gets a game object of its own, with no system); each draws with one material of the target's over a
// built-in shader. Once the systems have run, a fixed camera's will-render lists schedule the particles'
// geometry jobs, a render-node queue is built over the renderers and every node with a draw operation draws on
// Mesa's headless OpenGL ES device, and a camera's light culling takes the lights the particles carry. The
// file's lights, each on a game object of its own, are the templates the lights modules copy: they are destroyed
// after that first frame, so that the frames after it run with their templates gone, and the camera's light
// culling runs once more. Then all are unloaded with their game objects.
// Only particle systems, their renderers, lights and force fields, and the meshes and textures their shape
// modules emit from are taken from the file: the game objects they name are not loaded. The meshes and textures
// are read the same way and awakened before the systems, so that a shape module resolves its mesh and texture
// to them.
//
// Seeds are written at start-up into a folder added after the corpus folders given: the data builder's
// sample systems, a system with out-of-range values, two systems moved by the velocity, inherit velocity,
// force, limit velocity and noise modules in mixed curve modes, systems whose sub-emitter lists refer to themselves, to
// each other in a cycle and to objects of another file, a system stored by an older build (version 1,
// with the legacy sub-emitter references), and systems with their renderers in each render mode, sort mode
// and alignment, one with vertex streams past the end of the list and a mask interaction out of range; shape
// modules of every type with dangling sources and an unreadable texture, shape modules as each older build
// stored them, systems emitting from a quad mesh in each placement and from one whose indices run past its
// vertices, the data builder's cone emitting through its readable shape texture, force fields of every
// shape with values out of range taken by two systems' external forces through layers and dangling lists, and
// lights modules with values out of range whose templates are lights of every type in the file, a light of
// another file and an object that is no light.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tests/Support/TestParticlePhysics.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/build-player-data/ParticleSystemsSource.h"

namespace
{
std::string s_Seeds;
std::vector<std::string> s_Arguments;
std::vector<char*> s_ArgumentPointers;
TimeManager* s_Time = nullptr;
DelayedCallManager* s_Calls = nullptr;
GfxDeviceGLES* s_Device = nullptr;
Material* s_Material = nullptr;
double s_Clock = 0.0;
// The physics the particles collide with and are tested against: a floor, a ball on a body and a wall.
testphysics::TestPhysicsWorld s_PhysicsWorld;
// The instance each particle system of the file being loaded gets, by its local identifier.
std::map<int64_t, InstanceID> s_LoadedIDs;
// What a reference to an object that is not loaded resolves to: an instance naming no object.
const InstanceID kUnloadedInstanceID = 2000000001;

double FuzzClock()
{
    return s_Clock;
}

InstanceID LoadedInstanceID(const LocalSerializedObjectIdentifier& identifier, TransferInstructionFlags)
{
    if (identifier.localIdentifierInFile == 0)
        return kInstanceIDNone;
    const auto found = s_LoadedIDs.find(identifier.localIdentifierInFile);
    return identifier.localSerializedFileIndex == 0 && found != s_LoadedIDs.end() ? found->second : kUnloadedInstanceID;
}

void NoLocalIdentifier(InstanceID, LocalSerializedObjectIdentifier& identifier)
{
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = 0;
}

const PersistentReferenceConversion kLoadConversion = {&NoLocalIdentifier, &LoadedInstanceID, nullptr};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// One frame of what the particle code does with a system.
void RunParticleFrame(ParticleSystem& system, float dt)
{
    const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    const ParticleSystemModuleSet& modules = system.GetModules();
    const ParticleSystemEmissionData& emission = modules.emission.data;

    // The settings' values at four times, as the kernels evaluate them.
    const InitialModule& main = modules.initial;
    const float u = system.GetState().systemTime / settings.lengthInSec;
    const float times[4] = {u, u * 0.5f, 0.0f, 1.0f};
    const uint32_t seeds[4] = {1u, 2u, 3u, static_cast<uint32_t>(settings.randomSeed)};
    float randoms[4], values[4];
    PropertyRandom(seeds, 0x9E3779B9u, 1, randoms);
    for (const MinMaxCurve* curve : std::initializer_list<const MinMaxCurve*>{&main.startLifetime,
                                                                              &main.startSpeed,
                                                                              &main.startSize,
                                                                              &main.startSizeY,
                                                                              &main.startSizeZ,
                                                                              &main.startRotationX,
                                                                              &main.startRotationY,
                                                                              &main.startRotation,
                                                                              &main.gravityModifier,
                                                                              &emission.rateOverTime,
                                                                              &settings.startDelay,
                                                                              &modules.velocity.x,
                                                                              &modules.velocity.radial,
                                                                              &modules.velocity.speedModifier,
                                                                              &modules.inheritVelocity.curve,
                                                                              &modules.force.x,
                                                                              &modules.clampVelocity.magnitude,
                                                                              &modules.clampVelocity.drag,
                                                                              &modules.noise.strength,
                                                                              &modules.noise.remap,
                                                                              &modules.noise.sizeAmount})
        EvaluateMinMaxCurve4(*curve, times, randoms, values);
    uint32_t colors[4];
    EvaluateMinMaxGradient4(main.startColor, times, randoms, colors);
    SampledGradient baked[2];
    main.startColor.Bake(baked);
    for (const MinMaxCurve* curve : {&main.startSize, &emission.rateOverDistance, &modules.force.y})
    {
        curve->IntegralRange();
        curve->SecondIntegralRange();
    }

    // The update of this frame and of a long one, and what drawing reads of the particles.
    system.UpdateNow(0, 16, dt);
    system.UpdateNow(0, 16, 0.75f);
    ParticleBuffer& buffer = system.GetParticles();
    std::vector<uint32_t> drawn(RoundUpToGroup(buffer.GetCount()) + 4);
    std::vector<float> frames(RoundUpToGroup(buffer.GetCount()) + 4);
    ParticleSystem::UpdateModulesRenderTime(modules, buffer, drawn.data(), nullptr, true, 0);
    for (int meshCount : {0, 3})
        ParticleSystem::UpdateModulesRenderTime(modules, buffer, drawn.data(), frames.data(), false, meshCount);

    // The script emits, then every particle read and written back as script records.
    system.EmitCount(5);
    ParticleSystemEmitParams params = {};
    params.particle.velocity = Vector3f(0.0f, 1.0f, 0.0f);
    params.particle.angularVelocity = Vector3f(0.0f, 0.0f, 2.0f);
    params.particle.flags = ParticleSystemParticle::kFlag3DSize;
    params.velocitySet = true;
    system.EmitWithParams(params, 3);
    std::vector<ParticleSystemParticle> records(buffer.GetCount());
    if (!records.empty())
    {
        system.GetParticles(records.data(), records.size(), 0);
        system.EmitParticleRecord(records[0]);
    }
    records.resize(buffer.GetCount());
    buffer.ReadScriptParticles(records.data(), records.size(), 0);
    buffer.WriteScriptParticles(records.data(), records.size(), 0);

    system.Simulate(ParticleSystem::kSimulateFixedStep | ParticleSystem::kSimulateRestart, 0.25f);
    system.Play();
    system.Stop(ParticleSystem::kStopEmitting);
    system.UpdateNow(0, 16, dt);
    system.IsAlive();
    Vector3f centre, extents;
    ParticleSystem::GetBoundsCenterExtents(settings, system.GetState(), centre, extents);
}

// Frames of the player loop's two particle systems: a short one, a long one, a short one.
void RunManagerFrames()
{
    for (const double dt : {1.0 / 30.0, 0.5, 1.0 / 30.0})
    {
        s_Clock += dt;
        s_Time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
}

struct Loaded
{
    std::vector<ParticleSystem*> systems;
    std::vector<ParticleSystemRenderer*> renderers;
    // Force fields, each on an active game object of its own, so that the systems' external forces take them.
    std::vector<ParticleSystemForceField*> fields;
    // Lights, each on an active game object of its own: the lights modules' templates.
    std::vector<Light*> lights;
    // The shape modules' meshes and textures.
    std::vector<Object*> assets;
};

bool IsShapeAsset(const RuntimeType* type)
{
    return type == TypeOf<Mesh>() || type == TypeOf<Texture2D>();
}

const size_t kMaxObjectsOfAKind = 16;

// The file's particle systems and their renderers, read as the persistent manager reads them, each then
// through the fast pass.
void LoadParticleObjects(SerializedFile& file, Loaded& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    // The instances are known before the first read, so that references between the systems resolve.
    s_LoadedIDs.clear();
    InstanceID plannedID = 2;
    size_t systemCount = 0, assetCount = 0, fieldCount = 0, lightCount = 0;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        size_t* count = type == TypeOf<ParticleSystem>()             ? &systemCount
                        : type == TypeOf<ParticleSystemForceField>() ? &fieldCount
                        : type == TypeOf<Light>()                    ? &lightCount
                        : IsShapeAsset(type)                         ? &assetCount
                                                                     : nullptr;
        if (count != nullptr && *count < kMaxObjectsOfAKind)
        {
            ++*count;
            s_LoadedIDs[objects[i]] = plannedID;
            plannedID += 2;
        }
    }
    const PersistentReferenceConversion* previous = GetPersistentReferenceConversion();
    SetPersistentReferenceConversion(&kLoadConversion);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        const auto planned = s_LoadedIDs.find(objects[i]);
        InstanceID id;
        if ((type == TypeOf<ParticleSystem>() || type == TypeOf<ParticleSystemForceField>() ||
             type == TypeOf<Light>() || IsShapeAsset(type)) &&
            planned != s_LoadedIDs.end())
            id = planned->second;
        else if (type == TypeOf<ParticleSystemRenderer>() && loaded.renderers.size() < kMaxObjectsOfAKind)
        {
            id = plannedID;
            plannedID += 2;
        }
        else
            continue;
        Object* object = fuzzserialized::ReadObject(file, objects[i], id);
        if (object == nullptr)
            continue;
        if (IsShapeAsset(type))
        {
            loaded.assets.push_back(object);
            continue;
        }
        Component* component = static_cast<Component*>(object);
        component->SetGameObjectInternal(nullptr);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*object, bytes, kNoTransferInstructionFlags);
        ReadObjectFromVector(*object, bytes, kNoTransferInstructionFlags);
        component->SetGameObjectInternal(nullptr);
        if (type == TypeOf<ParticleSystem>())
            loaded.systems.push_back(static_cast<ParticleSystem*>(object));
        else if (type == TypeOf<ParticleSystemForceField>())
            loaded.fields.push_back(static_cast<ParticleSystemForceField*>(object));
        else if (type == TypeOf<Light>())
            loaded.lights.push_back(static_cast<Light*>(object));
        else
            loaded.renderers.push_back(static_cast<ParticleSystemRenderer*>(object));
    }
    SetPersistentReferenceConversion(previous);
}

// An active game object of its own for each system, as the scene would give it; the second lies below the
// first, so that the hierarchy-wide calls have a child to walk. Renderers join the systems' objects in order.
void AttachToGameObjects(const Loaded& loaded, std::vector<InstanceID>& gameObjects,
                         std::vector<InstanceID>& lightObjects)
{
    const std::vector<ParticleSystem*>& systems = loaded.systems;
    for (size_t i = 0; i < std::max(systems.size(), loaded.renderers.size()); ++i)
    {
        GameObject& gameObject = CreateGameObject("Particles", "Transform", nullptr);
        if (i < systems.size())
        {
            gameObject.AppendComponentNoSetup(systems[i]);
            systems[i]->SetGameObjectInternal(&gameObject);
        }
        if (i < loaded.renderers.size())
        {
            ParticleSystemRenderer* renderer = loaded.renderers[i];
            // Stored references name nothing loaded: the renderer draws with the target's material.
            if (renderer->GetMaterialCount() > 4)
                renderer->SetMaterialCount(4);
            for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
                renderer->SetMaterial(s_Material->GetInstanceID(), slot);
            renderer->SetProbeAnchor(kInstanceIDNone);
            renderer->SetStaticBatchRoot(kInstanceIDNone);
            renderer->SetLightProbeVolumeOverride(kInstanceIDNone);
            gameObject.AppendComponentNoSetup(renderer);
            renderer->SetGameObjectInternal(&gameObject);
        }
        gameObject.UpdateSupportedMessages();
        if (i == 1 && !systems.empty())
            gameObject.GetTransformPtr()->SetParent(systems[0]->GetGameObject().GetTransformPtr());
        gameObjects.push_back(gameObject.GetInstanceID());
    }
    const auto alone = [](Component& component, const char* name)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObject.AppendComponentNoSetup(&component);
        component.SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        return gameObject.GetInstanceID();
    };
    for (ParticleSystemForceField* field : loaded.fields)
        gameObjects.push_back(alone(*field, "Field"));
    for (Light* light : loaded.lights)
        lightObjects.push_back(alone(*light, "Light"));
}

// A camera's light culling, as a frame runs it: the scene's lights and those the light-culling callbacks add
// (the particles' lights), tested against a box around the systems. The results then drop their references.
void CullCameraLights()
{
    const Plane planes[6] = {Plane(1, 0, 0, 100),  Plane(-1, 0, 0, 100), Plane(0, 1, 0, 100),
                             Plane(0, -1, 0, 100), Plane(0, 0, 1, 50),   Plane(0, 0, -1, 100)};
    CameraCullingParameters camera;
    for (int i = 0; i < 6; ++i)
        camera.cullingPlanes[i] = planes[i];
    camera.cullingMask = ~0u;
    camera.viewDirection = Vector3f(0, 0, 1);
    camera.position = Vector3f(0, 0, -50);
    camera.nearPlane = 0.3f;
    camera.farPlane = 150.0f;
    camera.shadowDistance = 50.0f;
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    camera.cullingViewProjection.SetOrtho(-100, 100, -100, 100, -50, 100);
    camera.cullingViewProjection *= flip;
    VisibleLightSet visible;
    LightCulling culling(camera, planes, 6, ~uint64_t(0));
    culling.CollectAndAddDirectional(visible);
    JobFence fence;
    culling.ScheduleJobs(fence);
    CompleteFence(fence);
    culling.Finish(visible);
}

WillRenderCameraInfo FixedCamera()
{
    WillRenderCameraInfo camera;
    std::memset(static_cast<void*>(&camera), 0, sizeof(camera));
    camera.viewMatrix.SetTranslate(Vector3f(0, 0, -10));
    camera.worldToCameraMatrix = camera.viewMatrix;
    camera.cullingMatrix.SetIdentity();
    // Rolled a little, orthographic 16 wide: roll and size limits take part.
    camera.rotation = Quaternionf(0, 0, 0.1f, 0.995f);
    camera.orthographic = 1;
    camera.farPlaneWidth = 16.0f;
    camera.farPlane = 100.0f;
    return camera;
}

// What a camera's frame does with the renderers: the will-render lists, the node queue and every draw.
void DrawFrame(const std::vector<InstanceID>& rendererIDs)
{
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    std::vector<BaseRenderer*> drawn;
    renderertest::TestCulling culling;
    for (InstanceID id : rendererIDs)
        if (ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(Object::IDToPointer(id)))
            if (renderer->IsInScene())
            {
                drawn.push_back(renderer);
                culling.Add(kSceneRangeDynamic, *renderer);
            }
    // A shadow view's jobs first; the camera's then rewrite the draw records.
    WillRenderCameraInfo shadow = FixedCamera();
    shadow.shadowView = 1;
    shadow.orthographic = 0;
    BaseRenderer::InvokeWillRenderCallbacks(kRendererParticleSystem, drawn.data(), drawn.size(), shadow);
    BaseRenderer::InvokeWillRenderCallbacks(kRendererParticleSystem, drawn.data(), drawn.size(), FixedCamera());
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
    projection.SetOrtho(-8, 8, -8, 8, 0.1f, 100.0f);
    s_Device->SetProjectionMatrix(projection);
    s_Device->SetViewMatrix(FixedCamera().viewMatrix);
    const int32_t channels =
        s_Material->SetPass(0, GetGlobalPassContext(), s_Material->GetShader()->GetActiveSubShaderIndex());
    for (int32_t n = 0; n < queue.GetNodeCount() && channels >= 0; ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        if (node.draw == nullptr)
            continue;
        s_Device->SetWorldMatrix(Matrix4x4f::identity);
        node.draw(queue, uint32_t(n), uint32_t(channels), 0);
    }
    queue.Clear(false);
    s_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
    RecycleStandaloneDynamicBuffers();
    GetRendererScene().EndFrame();
}

// A reference as stored: the file (0 for this one) and the local identifier.
struct StoredReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    static const char* GetTypeString() { return "PPtr<ParticleSystem>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

// The sub-emitters as a version-1 build stored them: references per event; the system itself as its birth
// sub-emitter, an object of another file as its second death sub-emitter, the other fields absent.
struct StoredVersion1SubModule
{
    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        StoredReference self, elsewhere;
        self.pathID = 1;
        elsewhere.fileID = 1;
        elsewhere.pathID = 5;
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(self, "subEmitterBirth");
        transfer.Transfer(elsewhere, "subEmitterDeath1");
    }
};

// A system as a version-1 build stored it: a float start delay and gravity, the seed without its automatic
// flag, the legacy inherited velocity, one emission rate with its type and bursts as counts.
struct StoredVersion1Main
{
    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true, flag = false;
        float inherit = 0.3f, gravity = 0.25f;
        MinMaxCurve lifetime(kMemParticles);
        lifetime.Reset(MinMaxCurveMode::Curve, 3.0f);
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(lifetime, "startLifetime");
        transfer.Transfer(flag, "rotation3D");
        transfer.Align();
        transfer.Transfer(inherit, "inheritVelocity");
        transfer.Transfer(gravity, "gravityModifier");
    }
};

struct StoredVersion1Emission
{
    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        int32_t type = 0, count = 5, maxCount = 9;
        float time = 0.5f;
        MinMaxCurve rate(kMemParticles);
        rate.Reset(MinMaxCurveMode::Scalar, 15.0f);
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        transfer.Transfer(count, "cnt0");
        transfer.Transfer(maxCount, "cntmax0");
        transfer.Transfer(time, "time0");
    }
};

struct StoredVersion1System
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        PPtr<Object> gameObject;
        float length = 4.0f, delay = 0.5f;
        int32_t seed = 77;
        bool flag = true;
        StoredVersion1Main main;
        StoredVersion1Emission emission;
        StoredVersion1SubModule sub;
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(length, "lengthInSec");
        transfer.Transfer(flag, "looping");
        transfer.Align();
        transfer.Transfer(delay, "startDelay");
        transfer.Transfer(flag, "moveWithTransform");
        transfer.Align();
        transfer.Transfer(seed, "randomSeed");
        transfer.Transfer(main, "InitialModule");
        transfer.Transfer(emission, "EmissionModule");
        transfer.Transfer(sub, "SubModule");
    }
};

struct StoredTextureReference : StoredReference
{
    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
};

struct StoredMeshReference : StoredReference
{
    static const char* GetTypeString() { return "PPtr<Mesh>"; }
};

// A shape module as an older build stored it, by version: the first knew only the rectangle and stored no type;
// up to the third, radius and arc were plain amounts (here a radius of 0 and an arc past a turn); the second
// kept a random-direction flag; up to the fourth, boxes stored three sizes, meshes one scale and the shell types
// had types of their own; the fifth reset a sphere's arc. Its texture and mesh name objects of another file.
struct StoredOldShapeModule
{
    int32_t version = 1;
    int32_t type = 0;
    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true, flag = true;
        float angle = 25.0f, length = -5.0f, thickness = 2.0f, amount = 0.5f, size = 2.0f;
        Vector3f scale(2.0f, 0.5f, 1e30f);
        int32_t clipChannel = 9, uvChannel = 9;
        StoredTextureReference texture;
        texture.fileID = 1;
        texture.pathID = 4;
        StoredMeshReference mesh;
        mesh.fileID = 1;
        mesh.pathID = 3;
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        if (version >= 2)
            transfer.Transfer(type, "type");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(thickness, "radiusThickness");
        transfer.Transfer(scale, "m_Scale");
        transfer.Transfer(mesh, "m_Mesh");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(clipChannel, "m_TextureClipChannel");
        transfer.Transfer(amount, "m_TextureClipThreshold");
        transfer.Transfer(uvChannel, "m_TextureUVChannel");
        transfer.Transfer(amount, "randomDirectionAmount");
        if (version <= 4)
        {
            transfer.Transfer(size, "m_MeshScale");
            transfer.Transfer(size, "boxX");
            transfer.Transfer(amount, "boxY");
            transfer.Transfer(length, "boxZ");
        }
        if (version <= 3)
        {
            float radius = 0.0f, arc = 500.0f;
            transfer.Transfer(radius, "radius");
            transfer.Transfer(arc, "arc");
        }
        if (version == 2)
        {
            transfer.Transfer(flag, "randomDirection");
            transfer.Align();
        }
    }
};

struct StoredShapeSystem
{
    StoredOldShapeModule shape;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        PPtr<Object> gameObject;
        float length = 2.0f;
        bool looping = true;
        transfer.SetVersion(6);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(length, "lengthInSec");
        transfer.Transfer(looping, "looping");
        transfer.Align();
        transfer.Transfer(shape, "ShapeModule");
    }
};

// A renderer as a version-2 build stored it: the vertex streams as a bit mask, a mask interaction past its
// range.
struct StoredVersion2Renderer
{
    uint16_t renderMode = 1;
    int32_t alignment = 0;
    Vector3f pivot = Vector3f(2, 4, 6);
    int32_t streamMask = 0x7FFFFFFF;
    int32_t maskInteraction = 9;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(alignment, "m_RenderAlignment");
        transfer.Transfer(pivot, "m_Pivot");
        transfer.Transfer(streamMask, "m_VertexStreamMask");
        transfer.Transfer(maskInteraction, "m_MaskInteraction");
    }
};

// A renderer whose custom stream list is longer than the list holds, with codes past the last stream.
struct StoredLongStreamRenderer
{
    uint8_t custom = 1;
    dynamic_array<uint8_t> streams = dynamic_array<uint8_t>(kMemTempAlloc);
    StoredLongStreamRenderer()
    {
        for (int i = 0; i < 60; ++i)
            streams.push_back(uint8_t(i == 7 ? 50 : (i * 7) % 48));
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(6);
        transfer.TransferWithTypeString(custom, "m_UseCustomVertexStreams", "bool");
        transfer.Align();
        transfer.Transfer(streams, "m_VertexStreams");
        transfer.Align();
    }
};

template <class Stored>
std::vector<uint8_t> StoredLayoutFile(Stored& stored, const char* className, const RuntimeType* type)
{
    TypeTree tree;
    TypeTreeBuilder builder(tree, 0);
    builder.BeginTransfer("Base", className, nullptr, kNoTransferFlags);
    stored.Transfer(builder);
    builder.EndTransfer();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    stored.Transfer(write);
    write.GetCachedWriter().FinishWriting();

    SerializedFileWriter writer;
    SerializedFileWriter::Type stored_type;
    stored_type.classID = type->persistentTypeID;
    stored_type.tree = &tree;
    writer.types.push_back(stored_type);
    SerializedFileWriter::Object object;
    object.localIdentifier = 1;
    object.bytes.assign(bytes.begin(), bytes.end());
    writer.objects.push_back(object);
    return writer.Write();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    bool ok = true;
    std::vector<ParticleSystem*> systems;
    for (const char* kind : {"looping", "bursts"})
    {
        ParticleSystem* system = CreateObjectFromCode<ParticleSystem>();
        ok = ok && ConfigureSampleParticleSystem(*system, kind);
        systems.push_back(system);
    }
    // Values outside their ranges, as no writer of ours stores them.
    ParticleSystem* wild = CreateObjectFromCode<ParticleSystem>();
    wild->GetReadOnlyState().lengthInSec = 0.0f;
    wild->GetReadOnlyState().ringBufferLoopRange = Vector2f(-0.5f, 2.0f);
    wild->GetModules().initial.maxNumParticles = -5;
    wild->GetModules().emission.data.m_BurstCount = 8;
    wild->GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::CurvePair, 1e9f);
    systems.push_back(wild);
    for (size_t i = 0; i < systems.size(); ++i)
    {
        const ObjectFileWriter writer({{1, systems[i]}});
        ok = ok && WriteFile(folder + "/system" + std::to_string(i), writer.Write());
    }
    const ObjectFileWriter all({{1, systems[0]}, {2, systems[1]}, {3, systems[2]}});
    ok = ok && WriteFile(folder + "/systems", all.Write());
    // The motion modules with their vector settings in mixed modes and values outside their ranges, once in
    // local space (closed form allowed) and once in world space with noise and limits.
    for (int world = 0; world < 2; ++world)
    {
        ParticleSystem* moving = CreateObjectFromCode<ParticleSystem>();
        ok = ok && ConfigureSampleParticleSystem(*moving, "looping");
        moving->GetReadOnlyState().moveWithTransform = world;
        ParticleSystemModuleSet& modules = moving->GetModules();
        VelocityModule& velocity = modules.velocity;
        velocity.enabled = true;
        velocity.inWorldSpace = world == 0;
        velocity.x.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
        velocity.y.Reset(MinMaxCurveMode::ScalarPair, -1.0f);
        velocity.z.Reset(MinMaxCurveMode::ScalarPair, 1e9f);
        velocity.orbitalX.Reset(MinMaxCurveMode::Curve, 3.0f);
        velocity.orbitalY.Reset(MinMaxCurveMode::ScalarPair, 1.0f);
        velocity.orbitalOffsetX.Reset(MinMaxCurveMode::CurvePair, 0.5f);
        velocity.orbitalOffsetY.Reset(MinMaxCurveMode::Curve, 0.5f);
        velocity.radial.Reset(MinMaxCurveMode::CurvePair, -4.0f);
        velocity.speedModifier.Reset(MinMaxCurveMode::Curve, 2.0f);
        InheritVelocityModule& inherit = modules.inheritVelocity;
        inherit.enabled = true;
        inherit.mode = world != 0 ? 7 : 0;
        inherit.curve.Reset(MinMaxCurveMode::Curve, 200000.0f);
        ForceModule& force = modules.force;
        force.enabled = true;
        force.inWorldSpace = world != 0;
        force.randomizePerFrame = world != 0;
        force.x.Reset(MinMaxCurveMode::CurvePair, 1.0f);
        force.y.Reset(MinMaxCurveMode::Curve, -2.0f);
        force.z.Reset(MinMaxCurveMode::Scalar, 3.0f);
        if (world != 0)
        {
            ClampVelocityModule& limit = modules.clampVelocity;
            limit.enabled = true;
            limit.separateAxis = true;
            limit.dampen = 4.0f;
            limit.x.Reset(MinMaxCurveMode::CurvePair, -1.0f);
            limit.y.Reset(MinMaxCurveMode::Curve, 2.0f);
            limit.drag.Reset(MinMaxCurveMode::ScalarPair, 1e7f);
            NoiseModule& noise = modules.noise;
            noise.enabled = true;
            noise.separateAxes = true;
            noise.octaves = 9;
            noise.quality = 7;
            noise.frequency = -3.0f;
            noise.octaveScale = 0.0f;
            noise.remapEnabled = true;
            noise.remapY.Reset(MinMaxCurveMode::ScalarPair, 3.0f);
            noise.strength.Reset(MinMaxCurveMode::CurvePair, 250000.0f);
            noise.rotationAmount.Reset(MinMaxCurveMode::Curve, 2.0f);
            noise.sizeAmount.Reset(MinMaxCurveMode::ScalarPair, 4.0f);
            noise.scrollSpeed.Reset(MinMaxCurveMode::Curve, -1.0f);
        }
        const ObjectFileWriter writer({{1, moving}});
        ok = ok && WriteFile(folder + "/moving" + std::to_string(world), writer.Write());
        DeleteObjectAndUnregister(moving);
    }
    // The appearance modules with modes, tiles, rows and sprite lists outside their ranges.
    for (int variant = 0; variant < 2; ++variant)
    {
        ParticleSystem* looks = CreateObjectFromCode<ParticleSystem>();
        ok = ok && ConfigureSampleParticleSystem(*looks, "looping");
        ParticleSystemModuleSet& modules = looks->GetModules();
        modules.size.enabled = modules.sizeBySpeed.enabled = true;
        modules.size.separateAxes = variant != 0;
        modules.size.curve.Reset(MinMaxCurveMode::CurvePair, -2.0f);
        modules.sizeBySpeed.range = Vector2f(-1.0f, 1e30f);
        modules.rotation.enabled = true;
        modules.rotation.separateAxes = true;
        modules.rotation.x.Reset(MinMaxCurveMode::Curve, 1e20f);
        modules.rotationBySpeed.enabled = variant != 0;
        modules.color.enabled = modules.colorBySpeed.enabled = true;
        modules.color.gradient.Reset(MinMaxGradientMode::GradientPair);
        modules.colorBySpeed.gradient.Reset(uint16_t(variant != 0 ? 9 : MinMaxGradientMode::RandomFromGradient));
        modules.colorBySpeed.range = Vector2f(3.0f, 3.0f);
        CustomDataModule& custom = modules.customData;
        custom.enabled = true;
        custom.mode[0] = variant != 0 ? 7 : CustomDataModule::kModeVector;
        custom.vectorComponentCount[0] = 12;
        custom.mode[1] = CustomDataModule::kModeColor;
        custom.vectors[0][3].Reset(MinMaxCurveMode::CurvePair, 5.0f);
        UVModule& sheet = modules.uv;
        sheet.enabled = true;
        sheet.mode = variant != 0 ? 4 : UVModule::kModeGrid;
        sheet.timeMode = variant != 0 ? 9 : UVModule::kTimeSpeed;
        sheet.animationType = UVModule::kSingleRow;
        sheet.rowMode = variant != 0 ? -4 : UVModule::kRowFromMesh;
        sheet.rowIndex = 1000;
        sheet.tilesX = variant != 0 ? 0 : 65536;
        sheet.tilesY = variant != 0 ? -7 : 65536;
        sheet.fps = 1e12f;
        sheet.startFrame.Reset(MinMaxCurveMode::CurvePair, 3.0f);
        sheet.sprites.resize_initialized(3, SpriteData(), true);
        sheet.sprites[1].sprite.SetInstanceID(looks->GetInstanceID());
        const ObjectFileWriter writer({{1, looks}});
        ok = ok && WriteFile(folder + "/appearance" + std::to_string(variant), writer.Write());
        DeleteObjectAndUnregister(looks);
    }
    // Every shape type and one past them, with dangling sources, an unreadable texture, walked arcs and
    // values outside their ranges.
    Texture2D* unreadable = CreateObjectFromCode<Texture2D>();
    unreadable->InitTexture(2, 2, 4, 0);
    unreadable->SetIsReadable(false);
    for (int32_t type = 0; type <= kShapeSpriteRenderer + 1; ++type)
    {
        ParticleSystem* shaped = CreateObjectFromCode<ParticleSystem>();
        ok = ok && ConfigureSampleParticleSystem(*shaped, "looping");
        ShapeModule& shape = shaped->GetModules().shape;
        shape.enabled = true;
        shape.type = type;
        shape.arc.mode = type % 5;
        shape.arc.value = type % 3 == 0 ? 0.0f : 720.0f;
        shape.arc.spread = type % 2 == 0 ? 0.25f : -1.0f;
        shape.arc.speed.Reset(MinMaxCurveMode::Curve, -3.0f);
        shape.radius.mode = (type + 1) % 5;
        shape.radius.value = type % 4 == 0 ? -1.0f : 1e20f;
        shape.radiusThickness = 2.0f;
        shape.boxThickness = Vector3f(-1.0f, 0.5f, 3.0f);
        shape.angle = 120.0f;
        shape.length = -4.0f;
        shape.donutRadius = -1.0f;
        shape.scale = Vector3f(0.0f, -2.0f, 1e30f);
        shape.rotation = Vector3f(1e9f, 90.0f, -45.0f);
        shape.randomDirectionAmount = 2.0f;
        shape.sphericalDirectionAmount = -1.0f;
        shape.randomPositionAmount = 1e30f;
        shape.alignToDirection = type % 2 != 0;
        shape.placementMode = 9;
        shape.meshMaterialIndex = -3;
        shape.textureClipChannel = 7;
        shape.textureClipThreshold = 0.5f;
        shape.textureUVChannel = 12;
        shape.textureBilinearFiltering = true;
        shape.texture = PPtr<Texture2D>(unreadable);
        shape.mesh = PPtr<Mesh>::FromInstanceID(shaped->GetInstanceID());
        shape.sprite = PPtr<Sprite>::FromInstanceID(987654);
        const ObjectFileWriter writer({{1, shaped}, {2, unreadable}});
        ok = ok && WriteFile(folder + "/shape" + std::to_string(type), writer.Write());
        DeleteObjectAndUnregister(shaped);
    }
    DeleteObjectAndUnregister(unreadable);
    // Shape modules as older builds stored them, each version with the types its upgrades treat apart.
    for (int32_t version = 1; version <= 5; ++version)
        for (int32_t type : {int32_t(kShapeSphere), 1, int32_t(kShapeBox), int32_t(kShapeMesh), 11})
        {
            StoredShapeSystem old;
            old.shape.version = version;
            old.shape.type = type;
            ok = ok && WriteFile(folder + "/old-shape" + std::to_string(version) + "-" + std::to_string(type),
                                 StoredLayoutFile(old, "ParticleSystem", TypeOf<ParticleSystem>()));
        }
    // Systems emitting from a readable quad mesh in each placement (vertices, edges, triangles), with the mesh's
    // colours, and from one whose indices run past its vertices.
    const Vector3f corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    const uint32_t broken[6] = {0, 1, 2, 0, 7, 4000000000u};
    for (int variant = 0; variant < 4; ++variant)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetVertices(corners, 4);
        const ColorRGBA32 colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {255, 255, 255, 255}};
        mesh->SetColors32(colours, 4);
        mesh->SetIndices(variant == 3 ? broken : quad, 6, 0, kPrimitiveTriangles, 0,
                         Mesh::kIndicesDontCheckRange | Mesh::kIndicesDontRecalculateBounds);
        ParticleSystem* system = CreateObjectFromCode<ParticleSystem>();
        ok = ok && ConfigureSampleParticleSystem(*system, "looping");
        ShapeModule& shape = system->GetModules().shape;
        shape.enabled = true;
        shape.type = kShapeMesh;
        shape.placementMode = variant % 3;
        shape.useMeshColors = true;
        shape.meshNormalOffset = 0.1f;
        shape.meshSpawn.mode = variant;
        shape.mesh = PPtr<Mesh>(mesh);
        const ObjectFileWriter writer({{1, system}, {2, mesh}});
        ok = ok && WriteFile(folder + "/mesh-shape" + std::to_string(variant), writer.Write());
        DeleteObjectAndUnregister(system);
        DeleteObjectAndUnregister(mesh);
    }
    // The data builder's cone, emitting through its readable shape texture.
    {
        Texture2D* mask = MakeSampleShapeTexture();
        ParticleSystem* cone = CreateObjectFromCode<ParticleSystem>();
        ok = ok && ConfigureSampleParticleSystem(*cone, "cone", mask);
        const ObjectFileWriter writer({{1, cone}, {2, mask}});
        ok = ok && WriteFile(folder + "/cone", writer.Write());
        DeleteObjectAndUnregister(cone);
        DeleteObjectAndUnregister(mask);
    }
    // Sub-emitter lists: the first lists itself and the second, which lists the first back (a cycle); the
    // third lists an object of another file, a null entry and the first twice; the births emit over time.
    ParticleSystem* elsewhere = CreateObjectFromCode<ParticleSystem>();
    const int32_t types[3] = {kSubEmitterBirth, kSubEmitterDeath, kSubEmitterBirth};
    for (int i = 0; i < 3; ++i)
    {
        SubModule& sub = systems[size_t(i)]->GetModules().sub;
        sub.enabled = true;
        sub.subEmitters.clear();
        ParticleSystem* targets[3][3] = {
            {systems[0], systems[1], nullptr}, {systems[0], nullptr, nullptr}, {elsewhere, nullptr, systems[0]}};
        for (ParticleSystem* target : targets[i])
        {
            SubEmitterData entry;
            entry.emitter = target;
            entry.type = types[sub.subEmitters.size() % 3];
            entry.properties = 31;
            entry.emitProbability = 0.75f;
            sub.subEmitters.push_back(entry);
        }
    }
    systems[1]->GetReadOnlyState().stopAction = 2;
    systems[2]->GetReadOnlyState().stopAction = 3;
    const ObjectFileWriter linked({{1, systems[0]}, {2, systems[1]}, {3, systems[2]}},
                                  {ObjectFileReference{"other.assets", {{5, elsewhere}}}});
    ok = ok && WriteFile(folder + "/sub-emitters", linked.Write());
    // External forces: fields of every shape, and one past the last, with every term on and values outside
    // their ranges; two systems (local and world space) take them by layer and by list, the list naming a field
    // twice, a field of another file and a null entry.
    {
        std::vector<ParticleSystemForceField*> fields;
        for (int shape = 0; shape < 5; ++shape)
        {
            ParticleSystemForceField* field = CreateObjectFromCode<ParticleSystemForceField>();
            ParticleSystemForceFieldParameters& p = field->UnshareParameters();
            p.m_Shape = shape == 4 ? 9 : shape;
            p.m_StartRange = shape == 1 ? 3.0f : -1.0f;
            p.m_EndRange = shape == 2 ? 0.0f : shape == 3 ? 1e30f : 2.0f;
            p.m_Length = shape == 2 ? -4.0f : 4.0f;
            p.m_GravityFocus = 2.0f;
            p.m_RotationRandomness = Vector2f(0.5f, 3.0f);
            p.m_DirectionCurveX.Reset(MinMaxCurveMode::CurvePair, 2.0f);
            p.m_DirectionCurveY.Reset(MinMaxCurveMode::Scalar, -1.0f);
            p.m_DirectionCurveZ.Reset(MinMaxCurveMode::Curve, 1e9f);
            p.m_GravityCurve.Reset(MinMaxCurveMode::CurvePair, 5.0f);
            p.m_RotationSpeedCurve.Reset(MinMaxCurveMode::Curve, 3.0f);
            p.m_RotationAttractionCurve.Reset(MinMaxCurveMode::ScalarPair, 4.0f);
            p.m_DragCurve.Reset(MinMaxCurveMode::Curve, 2.0f);
            p.m_VectorFieldAttractionCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
            p.m_MultiplyDragByParticleSize = shape % 2 == 0;
            fields.push_back(field);
        }
        ParticleSystemForceField* far = CreateObjectFromCode<ParticleSystemForceField>();
        std::vector<std::pair<int64_t, Object*>> objects;
        for (int world = 0; world < 2; ++world)
        {
            ParticleSystem* pushed = CreateObjectFromCode<ParticleSystem>();
            ok = ok && ConfigureSampleParticleSystem(*pushed, "looping");
            pushed->GetReadOnlyState().moveWithTransform = world;
            ExternalForcesModule& forces = pushed->GetModules().externalForces;
            forces.enabled = true;
            forces.influenceFilter = world != 0 ? 9 : 1;
            forces.influenceMask.m_Bits = world != 0 ? 0x5u : ~0u;
            forces.multiplierCurve.Reset(world != 0 ? MinMaxCurveMode::CurvePair : MinMaxCurveMode::Curve, 3.0f);
            for (ParticleSystemForceField* listed : {fields[0], fields[2], fields[2], far, fields[4]})
                forces.influenceList.push_back(PPtr<ParticleSystemForceField>(listed));
            forces.influenceList.push_back(PPtr<ParticleSystemForceField>());
            objects.push_back({int64_t(world + 1), pushed});
        }
        for (size_t i = 0; i < fields.size(); ++i)
            objects.push_back({int64_t(i + 3), fields[i]});
        const ObjectFileWriter pushedFile(objects, {ObjectFileReference{"other.assets", {{7, far}}}});
        ok = ok && WriteFile(folder + "/external-forces", pushedFile.Write());
        for (const auto& entry : objects)
            DeleteObjectAndUnregister(entry.second);
        DeleteObjectAndUnregister(far);
    }
    // Collisions, triggers and trails: planes from another file and none, world queries in 3D and 2D at every
    // quality, values outside their ranges, trigger references to a component without a collider and to another
    // file's object, and trails of both modes.
    {
        Transform* farPlane = CreateObjectFromCode<Transform>();
        std::vector<std::pair<int64_t, Object*>> objects;
        for (int variant = 0; variant < 3; ++variant)
        {
            ParticleSystem* colliding = CreateObjectFromCode<ParticleSystem>();
            ok = ok && ConfigureSampleParticleSystem(*colliding, "looping");
            colliding->GetReadOnlyState().moveWithTransform = variant == 1 ? 1 : 0;
            CollisionModule& collision = colliding->GetModules().collision;
            collision.enabled = true;
            collision.type = variant == 0 ? 0 : 3;
            collision.collisionMode = variant == 2 ? 5 : 0;
            collision.quality = variant == 0 ? 0 : variant == 1 ? 7 : -2;
            collision.planes[0] = farPlane;
            collision.radiusScale = variant == 2 ? 0.0f : -1.0f;
            collision.voxelSize = variant == 1 ? 0.0f : 1e30f;
            collision.maxCollisionShapes = variant == 2 ? -5 : 3;
            collision.colliderForce = variant == 0 ? -1.0f : 50.0f;
            collision.multiplyColliderForceByParticleSize = true;
            collision.multiplyColliderForceByParticleSpeed = true;
            collision.dampen.Reset(MinMaxCurveMode::CurvePair, 3.0f);
            collision.bounce.Reset(MinMaxCurveMode::ScalarPair, -1.0f);
            collision.energyLossOnCollision.Reset(MinMaxCurveMode::Curve, 2.0f);
            collision.minKillSpeed = -1.0f;
            collision.maxKillSpeed = variant == 1 ? 0.5f : 1e30f;
            collision.collisionMessages = true;
            TriggerModule& trigger = colliding->GetModules().trigger;
            trigger.enabled = variant != 0;
            trigger.inside = 5;
            trigger.outside = -2;
            trigger.enter = variant == 1 ? 2 : 1;
            trigger.exit = variant == 2 ? 1 : 2;
            trigger.radiusScale = 0.0f;
            trigger.collisionShapes[0] = PPtr<Component>(colliding);
            trigger.collisionShapes[3] = PPtr<Component>(elsewhere);
            // Trails in particle mode (held dead particles, world-space points, sizes on the lifetime) and in
            // ribbon mode, with settings outside their ranges.
            TrailModule& trail = colliding->GetModules().trail;
            trail.enabled = true;
            trail.mode = variant == 1 ? 7 : 0;
            trail.ratio = variant == 0 ? 2.0f : 0.5f;
            trail.minVertexDistance = variant == 2 ? 1e30f : -1.0f;
            trail.lifetime.Reset(variant == 0 ? MinMaxCurveMode::CurvePair : MinMaxCurveMode::Scalar, 3.0f);
            trail.dieWithParticles = variant != 0;
            trail.worldSpace = variant != 1;
            trail.sizeAffectsLifetime = true;
            trail.splitSubEmitterRibbons = variant == 1;
            trail.textureMode = 9;
            trail.ribbonCount = -4;
            objects.push_back({int64_t(variant + 1), colliding});
        }
        const ObjectFileWriter collidingFile(objects,
                                             {ObjectFileReference{"other.assets", {{5, elsewhere}, {9, farPlane}}}});
        ok = ok && WriteFile(folder + "/collisions", collidingFile.Write());
        for (const auto& entry : objects)
            DeleteObjectAndUnregister(entry.second);
        DeleteObjectAndUnregister(farPlane);
    }
    // Lights modules, each system with its renderer: stored ratio 2 and maxLights -5 on a counting share,
    // curves out of range, templates of every light type in the file (a point one switched off, as the data
    // builder's is), a light of another file and the system itself, which is no light; the last system's
    // lights, of a plain point light, reach the camera.
    {
        Light* farLight = CreateObjectFromCode<Light>();
        std::vector<std::pair<int64_t, Object*>> objects;
        for (int variant = 0; variant < 7; ++variant)
        {
            ParticleSystem* lit = CreateObjectFromCode<ParticleSystem>();
            // The one-shots are still playing when the camera culls.
            const bool oneShot = variant % 2 != 0 || variant == 6;
            ok = ok && ConfigureSampleParticleSystem(*lit, oneShot ? "bursts" : "looping");
            lit->GetReadOnlyState().moveWithTransform = oneShot ? 1 : 0;
            LightsModule& lights = lit->GetModules().lights;
            lights.enabled = true;
            lights.ratio = variant == 0 ? 2.0f : variant == 1 ? -1.0f : 0.5f;
            lights.maxLights = variant == 0 ? -5 : variant == 2 ? 0 : 3;
            lights.randomDistribution = variant % 3 != 0;
            lights.useParticleColor = variant % 2 == 0;
            lights.sizeAffectsRange = variant != 3;
            lights.alphaAffectsIntensity = variant != 4;
            lights.rangeCurve.Reset(variant == 1 ? MinMaxCurveMode::CurvePair : MinMaxCurveMode::ScalarPair,
                                    variant == 3 ? -2.0f : 1e30f);
            lights.intensityCurve.Reset(MinMaxCurveMode::Curve, variant == 2 ? -1.0f : 5.0f);
            if (variant == 6)
            {
                lights.rangeCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
                lights.sizeAffectsRange = false;
            }
            Object* templateObject = lit;
            if (variant < 4 || variant == 6)
            {
                Light* light = CreateObjectFromCode<Light>();
                SharedLightData& data = *light->GetSharedLightData();
                data.type = variant == 0 || variant == 6 ? kLightPoint
                            : variant == 1               ? kLightSpot
                            : variant == 2               ? 1
                                                         : 4;
                data.range = variant == 1 ? -3.0f : 2.0f;
                data.spotAngle = 400.0f;
                data.intensity = variant == 2 ? 0.0f : 1.5f;
                if (variant == 0)
                    light->SetEnabled(false);
                templateObject = light;
                objects.push_back({int64_t(100 + variant), light});
            }
            else if (variant == 4)
                templateObject = farLight;
            lights.light = PPtr<Light>::FromInstanceID(templateObject->GetInstanceID());
            objects.push_back({int64_t(variant + 1), lit});
            // Cameras ask only the systems that draw.
            objects.push_back({int64_t(50 + variant), CreateObjectFromCode<ParticleSystemRenderer>()});
        }
        const ObjectFileWriter litFile(objects, {ObjectFileReference{"other.assets", {{11, farLight}}}});
        ok = ok && WriteFile(folder + "/lights", litFile.Write());
        for (const auto& entry : objects)
            DeleteObjectAndUnregister(entry.second);
        DeleteObjectAndUnregister(farLight);
    }
    DeleteObjectAndUnregister(elsewhere);
    StoredVersion1System oldSystem;
    ok = ok &&
         WriteFile(folder + "/old-system", StoredLayoutFile(oldSystem, "ParticleSystem", TypeOf<ParticleSystem>()));
    StoredVersion2Renderer oldRenderer;
    ok = ok && WriteFile(folder + "/old-renderer",
                         StoredLayoutFile(oldRenderer, "ParticleSystemRenderer", TypeOf<ParticleSystemRenderer>()));
    StoredLongStreamRenderer longStreams;
    ok = ok && WriteFile(folder + "/long-streams",
                         StoredLayoutFile(longStreams, "ParticleSystemRenderer", TypeOf<ParticleSystemRenderer>()));
    // Renderers with their systems in every render mode, sort mode and alignment and values past each range;
    // the last file holds a renderer with no system to go with it.
    const struct
    {
        uint16_t renderMode, sortMode;
        int32_t alignment;
        Vector3f pivot;
    } kRendererSeeds[] = {
        {ParticleSystemRenderer::kBillboard, 0, ParticleSystemRenderer::kAlignView, {0, 0, 0}},
        {ParticleSystemRenderer::kStretchedBillboard, 1, ParticleSystemRenderer::kAlignWorld, {0.5f, 0, 0}},
        {ParticleSystemRenderer::kHorizontalBillboard, 2, ParticleSystemRenderer::kAlignLocal, {0, -1, 0}},
        {ParticleSystemRenderer::kVerticalBillboard, 3, ParticleSystemRenderer::kAlignFacing, {0, 0, 2}},
        {ParticleSystemRenderer::kMesh, 2, ParticleSystemRenderer::kAlignVelocity, {0, 0, 0}},
        {ParticleSystemRenderer::kNone, 0, ParticleSystemRenderer::kAlignView, {0, 0, 0}},
        {9, 7, 8, {1e30f, -1e30f, 0}},
    };
    for (size_t i = 0; i < sizeof(kRendererSeeds) / sizeof(kRendererSeeds[0]); ++i)
    {
        ParticleSystem* system = CreateObjectFromCode<ParticleSystem>();
        ok = ok && ConfigureSampleParticleSystem(*system, i % 2 == 0 ? "looping" : "bursts");
        ParticleSystemRenderer* renderer = CreateObjectFromCode<ParticleSystemRenderer>();
        renderer->SetRenderMode(kRendererSeeds[i].renderMode);
        renderer->SetSortMode(kRendererSeeds[i].sortMode);
        renderer->SetRenderAlignment(kRendererSeeds[i].alignment);
        renderer->SetPivot(kRendererSeeds[i].pivot);
        renderer->SetStretching(i == 1 ? 2.0f : 0.0f, i == 1 ? 3.0f : 2.0f);
        // Flips, size limits, roll held off, shadow bias and mask interactions, some past their ranges.
        renderer->SetFlip(i % 3 == 0 ? Vector3f(0, 0, 0) : Vector3f(0.5f, float(i % 2), -3.0f));
        renderer->SetParticleSizeLimits(i == 2 ? 0.2f : 0.0f, i == 3 ? 0.05f : (i == 6 ? -1.0f : 0.5f));
        renderer->SetAllowRoll(i % 2 == 0);
        renderer->SetShadowBias(float(i) * 0.25f);
        renderer->SetMaskInteraction(int32_t(i % 3));
        // Custom streams: every stream once (and one past the last) on some, a short list on others.
        uint8_t streams[ParticleSystemRenderer::kMaxVertexStreams];
        for (int code = 0; code < ParticleSystemRenderer::kMaxVertexStreams; ++code)
            streams[code] = uint8_t(code == 45 && i == 3 ? 50 : code);
        renderer->SetVertexStreams(streams, i % 2 == 1 ? ParticleSystemRenderer::kMaxVertexStreams : 4, i != 0);
        const ObjectFileWriter writer({{1, system}, {2, renderer}});
        ok = ok && WriteFile(folder + "/renderer" + std::to_string(i), writer.Write());
        if (i + 1 == sizeof(kRendererSeeds) / sizeof(kRendererSeeds[0]))
        {
            const ObjectFileWriter alone({{2, renderer}});
            ok = ok && WriteFile(folder + "/renderer-alone", alone.Write());
        }
        DeleteObjectAndUnregister(renderer);
        DeleteObjectAndUnregister(system);
    }
    // Mesh particles: no mesh, a strip, two sub-meshes beside a second mesh, and indices past the vertices;
    // trails in both modes behind them.
    for (int variant = 0; variant < 4; ++variant)
    {
        ParticleSystem* system = CreateObjectFromCode<ParticleSystem>();
        ok = ok && ConfigureSampleParticleSystem(*system, "looping");
        ParticleSystemRenderer* renderer = CreateObjectFromCode<ParticleSystemRenderer>();
        renderer->SetRenderMode(ParticleSystemRenderer::kMesh);
        renderer->SetRenderAlignment(variant);
        renderer->SetPivot(Vector3f(0.5f, 0, variant == 2 ? 1.0f : 0.0f));
        renderer->SetFlip(Vector3f(0.5f, 0, 1));
        std::vector<std::pair<int64_t, Object*>> objects = {{1, system}, {2, renderer}};
        const Vector3f corners[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
        const uint32_t strip[4] = {0, 1, 2, 3};
        const uint32_t twice[3] = {0, 1, 2};
        const uint32_t broken[6] = {0, 1, 2, 3, 9, 70000};
        for (int slot = 0; slot < (variant == 2 ? 2 : 1) && variant != 0; ++slot)
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            mesh->SetVertices(corners, 4);
            if (variant == 1)
                mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip);
            else if (variant == 2)
            {
                mesh->SetSubMeshCount(2, true);
                mesh->SetIndices(twice, 3, 0, kPrimitiveTriangles);
                mesh->SetIndices(twice, 3, 1, kPrimitiveTriangles);
            }
            else
                mesh->SetIndices(broken, 6, 0, kPrimitiveTriangles, 0,
                                 Mesh::kIndicesDontCheckRange | Mesh::kIndicesDontRecalculateBounds);
            renderer->SetMesh(slot, mesh->GetInstanceID());
            objects.push_back({int64_t(3 + slot), mesh});
        }
        TrailModule& trail = system->GetModules().trail;
        trail.enabled = variant != 0;
        trail.mode = variant == 3 ? TrailModule::kRibbons : TrailModule::kEachParticle;
        trail.minVertexDistance = 0.0f;
        trail.ribbonCount = variant == 3 ? 3 : 1;
        trail.attachRibbonsToTransform = variant == 3;
        trail.splitSubEmitterRibbons = variant == 3;
        trail.generateLightingData = variant == 2;
        trail.textureMode = variant;
        const ObjectFileWriter writer(objects);
        ok = ok && WriteFile(folder + "/mesh-renderer" + std::to_string(variant), writer.Write());
        for (const auto& entry : objects)
            DeleteObjectAndUnregister(entry.second);
    }
    for (ParticleSystem* system : systems)
        DeleteObjectAndUnregister(system);
    return ok;
}

// The seed folder joins the corpus folders after those given; a run of single input files is left alone.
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
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    // The manager's frames run on the job system, with a clock of the fuzzer's own and the delayed calls that
    // destroy a finished system's game object.
    SetJobQueueProcessorCountOverride(3);
    CreateJobSystem();
    SetJobQueueProcessorCountOverride(0);
    TimeManager::SetRealTimeSource(&FuzzClock);
    s_Time = CreateObjectFromCode<TimeManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, s_Time);
    s_Calls = CreateObjectFromCode<DelayedCallManager>();
    SetManagerInSlot(ManagerContext::kDelayedCallManager, s_Calls);
    // The cameras' light culling walks the manager's lights.
    CreateLightManager();
    s_Time->ResetTime(true);
    s_PhysicsWorld.shapes = {testphysics::TestShape::Plane(Vector3f(0.0f, 1.0f, 0.0f), 1.0f, -11),
                             testphysics::TestShape::Sphere(Vector3f(0.0f, 2.0f, 0.0f), 1.0f, -13, -15),
                             testphysics::TestShape::Box(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 5.0f, 5.0f), -17)};
    static testphysics::TestRaycast raycast(s_PhysicsWorld);
    static testphysics::TestPhysics2D physics2D(s_PhysicsWorld);
    // Renderers draw on Mesa's OpenGL ES device with one material over a built-in shader.
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
    {
        std::fprintf(stderr, "fuzz_ParticleSystems: no OpenGL ES device\n");
        std::abort();
    }
    ResolveStaticMeshVertexFormats();
    CreateGlobalPassContext();
    s_Device->BeginFrame();
    s_Material = Material::CreateMaterial(fuzzshaders::LoadStoredBuiltinShader("Hidden/Internal-Colored"), 0);
    s_Seeds = fuzzsandbox::Make("zorva-fuzz-particles") + "/seeds";
    if (!WriteSeeds(s_Seeds))
    {
        std::fprintf(stderr, "fuzz_ParticleSystems: the seeds could not be written\n");
        std::abort();
    }
    AddCorpusFolder(argc, argv, s_Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Loaded loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadParticleObjects(file, loaded); });

    std::vector<InstanceID> gameObjects, lightObjects;
    AttachToGameObjects(loaded, gameObjects, lightObjects);
    std::vector<InstanceID> rendererIDs;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Object* asset : loaded.assets)
        queue.Add(*asset);
    for (ParticleSystemForceField* field : loaded.fields)
        queue.Add(*field);
    for (Light* light : loaded.lights)
        queue.Add(*light);
    for (ParticleSystem* system : loaded.systems)
        queue.Add(*system);
    for (ParticleSystemRenderer* renderer : loaded.renderers)
    {
        queue.Add(*renderer);
        rendererIDs.push_back(renderer->GetInstanceID());
    }
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
    for (ParticleSystem* system : loaded.systems)
        RunParticleFrame(*system, 1.0f / 30.0f);
    if (!loaded.systems.empty())
    {
        ParticleSystem& first = *loaded.systems[0];
        first.PlayWithChildren(true);
        RunManagerFrames();
        DrawFrame(rendererIDs);
        CullCameraLights();
        // The templates go while their copies are pooled, and some still held by no one but the modules.
        for (InstanceID id : lightObjects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectHighLevel(gameObject);
        first.IsAliveWithChildren(true);
        first.StopWithChildren(true, ParticleSystem::kStopEmitting);
        RunManagerFrames();
        CullCameraLights();
        first.StopWithChildren(true, ParticleSystem::kStopEmittingAndClear);
        first.ClearWithChildren(true);
    }
    else
        DrawFrame(rendererIDs);
    // A finished system's stop action may have queued the destruction of its game object.
    s_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    for (const std::vector<InstanceID>* objects : {&gameObjects, &lightObjects})
        for (InstanceID id : *objects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectHighLevel(gameObject);
    for (Object* asset : loaded.assets)
        DestroyObjectHighLevel(asset);
    s_PhysicsWorld.queries.clear();
    s_PhysicsWorld.forces3D.clear();
    s_PhysicsWorld.forces2D.clear();
    s_PhysicsWorld.triggerRadii.clear();
    return 0;
}
