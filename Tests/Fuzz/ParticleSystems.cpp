// Fuzzes serialized particle systems the way a player takes them: the input is opened as a serialized file
// from memory; every particle system in it is produced and read by the file (the tolerant pass when its stored
// tree differs from the running one, else the fast pass), written and read again through the fast pass, put on
// an active game object of its own, then published, repaired and awakened (which plays a system that plays on
// awake, pre-warm included). The frame then simulates every system: the settings' curves and colours
// evaluated, one update of a frame and one of a long frame, the render-time colours, a script emit and the
// particles read and written back as script records, a restarted simulation of a quarter second, a stop
// and one more update; then all are unloaded with their game objects.
// Only particle systems are taken from the file: the game objects they name are not loaded.
//
// Seeds are written at start-up into a folder added after the corpus folders given: the data builder's
// sample systems, a system with out-of-range values, and a system stored by an older build (version 1).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Support/EngineBringUp.h"
#include "Tests/Support/ObjectFileWriter.h"
#include "Tools/build-player-data/ParticleSystemsSource.h"

namespace
{
std::string s_Seeds;
std::vector<std::string> s_Arguments;
std::vector<char*> s_ArgumentPointers;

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
    for (const MinMaxCurve* curve : std::initializer_list<const MinMaxCurve*>{
             &main.startLifetime, &main.startSpeed, &main.startSize, &main.startSizeY, &main.startSizeZ,
             &main.startRotationX, &main.startRotationY, &main.startRotation, &main.gravityModifier,
             &emission.rateOverTime, &settings.startDelay})
        EvaluateMinMaxCurve4(*curve, times, randoms, values);
    uint32_t colors[4];
    EvaluateMinMaxGradient4(main.startColor, times, randoms, colors);
    SampledGradient baked[2];
    main.startColor.Bake(baked);
    for (const MinMaxCurve* curve : {&main.startSize, &emission.rateOverDistance})
    {
        curve->IntegralRange();
        curve->SecondIntegralRange();
    }

    // The update of this frame and of a long one, and what drawing reads of the particles.
    system.UpdateNow(0, 16, dt);
    system.UpdateNow(0, 16, 0.75f);
    ParticleBuffer& buffer = system.GetParticles();
    std::vector<uint32_t> drawn(RoundUpToGroup(buffer.GetCount()) + 4);
    ParticleSystem::UpdateModulesRenderTime(modules, buffer, drawn.data(), nullptr, true, 0);

    // A script emit, then every particle read and written back as script records.
    ParticleSystemUpdateJobData job;
    job.system = &system;
    job.settings = &system.GetReadOnlyState();
    job.state = &system.GetState();
    ParticleSystem::EmitParticles(job, buffer, 0, 5, system.GetState().systemTime, 0.0f, 0.0f);
    std::vector<ParticleSystemParticle> records(buffer.GetCount());
    buffer.ReadScriptParticles(records.data(), records.size(), 0);
    buffer.WriteScriptParticles(records.data(), records.size(), 0);

    system.Simulate(ParticleSystem::kSimulateFixedStep | ParticleSystem::kSimulateRestart, 0.25f);
    system.Play();
    system.Stop(ParticleSystem::kStopEmitting);
    system.UpdateNow(0, 16, dt);
    system.IsAlive();
}

// The file's particle systems, read as the persistent manager reads them, each then through the fast pass.
void LoadParticleSystems(SerializedFile& file, std::vector<ParticleSystem*>& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    InstanceID nextID = 2;
    for (size_t i = 0; i < objects.size() && loaded.size() < 16; ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        if (type != TypeOf<ParticleSystem>())
            continue;
        Object* object = Object::Produce(type, type, nextID, kMemBaseObject, kCreateObjectFromNonMainThread);
        nextID += 2;
        if (object == nullptr)
            continue;
        ParticleSystem* system = static_cast<ParticleSystem*>(object);
        TypeTree* tree = nullptr;
        bool tolerant = false;
        file.ReadObjectData(objects[i], 1, true, tree, tolerant, *system);
        system->SetGameObjectInternal(nullptr);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*system, bytes, kNoTransferInstructionFlags);
        ReadObjectFromVector(*system, bytes, kNoTransferInstructionFlags);
        system->SetGameObjectInternal(nullptr);
        loaded.push_back(system);
    }
}

// An active game object of its own for each system, as the scene would give it.
void AttachToGameObjects(const std::vector<ParticleSystem*>& systems, std::vector<GameObject*>& gameObjects)
{
    for (ParticleSystem* system : systems)
    {
        GameObject& gameObject = CreateGameObject("Particles", "Transform", nullptr);
        gameObject.AppendComponentNoSetup(system);
        system->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        gameObjects.push_back(&gameObject);
    }
}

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
    }
};

std::vector<uint8_t> OldSystemFile()
{
    StoredVersion1System stored;
    TypeTree tree;
    TypeTreeBuilder builder(tree, 0);
    builder.BeginTransfer("Base", "ParticleSystem", nullptr, kNoTransferFlags);
    stored.Transfer(builder);
    builder.EndTransfer();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    stored.Transfer(write);
    write.GetCachedWriter().FinishWriting();

    SerializedFileWriter writer;
    SerializedFileWriter::Type type;
    type.classID = TypeOf<ParticleSystem>()->persistentTypeID;
    type.tree = &tree;
    writer.types.push_back(type);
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
    ok = ok && WriteFile(folder + "/old-system", OldSystemFile());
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
    const uint32_t options = (data[0] & 1) != 0 ? static_cast<uint32_t>(TransferBuiltinResources) : 0u;
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    std::vector<ParticleSystem*> loaded;
    if (file->OpenFromMemory(data + 1, size - 1, "fuzz.assets", options) == SerializedFile::kOpenSucceeded)
        LoadParticleSystems(*file, loaded);
    file->Release();

    std::vector<GameObject*> gameObjects;
    AttachToGameObjects(loaded, gameObjects);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (ParticleSystem* system : loaded)
        queue.Add(*system);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
    for (ParticleSystem* system : loaded)
        RunParticleFrame(*system, 1.0f / 30.0f);
    for (GameObject* gameObject : gameObjects)
        DestroyObjectHighLevel(gameObject);
    return 0;
}
