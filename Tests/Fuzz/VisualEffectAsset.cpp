// Fuzzes visual-effect assets the way the player takes them, on whatever the file says: a serialized file of the
// input's bytes is opened, the objects its effect names (compute shaders, shaders and meshes) are read and awoken
// first, as the loader reads an asset's dependencies, with references between the file's objects resolving to
// them and references to the built-in resources to the built-in shaders. Its first asset is then read twice, by
// the fast reader and by the tolerant reader through the file's stored tree (each read checks what the asset asks
// for and ends by building the default event attribute buffer), both are awoken and written back, the written
// form read again must write the same bytes, and the asset's attribute buffers are built from every CPU buffer
// description, copied onto each other and themselves, planned between each other and into every GPU buffer
// description, and gathered for the first, the fourth and the last element into the GPU words.
//
// Each asset read then plays its values: they are initialised from its constants, the property sheet that follows
// the asset's fields in its record (read by the fast reader; empty when the record ends with the asset) is applied,
// the expressions are evaluated twice into a baked texture sized for their bakes, and the overrides are written
// back into the sheet.
//
// Each asset read is then played by a component on a game object, on a recording device that takes the OpenGL ES
// kernels the player data holds, with a manager in its slot: built from the asset with the sheet (its buffers and
// systems, particle systems with their kernels and materials included), sent its events (with an attribute laid
// out as the asset's, without one, and under a name it lacks) and a simulation request, run for three frames
// through the manager's three passes (the second culled), written, and let go of as a destroyed asset's effects
// are; then everything read is unloaded. At exit the target prints how many inputs reached the frame step, and
// how many of those with a particle system.
//
// A visual-effect manager record of the file before that is read both ways, awoken, written back and read again,
// then runs frames from its slot, idle without compute shaders, and its time steps of a few frame lengths.
//
// Spawner systems run their blocks in those frames; the effect's exposed properties are bound, read and written
// through the animation binding by name and by every component, and the sheet's paths converted both ways.
//
// Input: byte 0 holds options (bit 0 the file's built-in resources flag); the rest is the file. With an empty
// corpus folder the target seeds it with the player data's sample effect as the data builder writes it (its
// kernels and cube in the file, its two shaders in the built-in resources), the sample alone, an asset whose first
// CPU buffer holds fewer initial words than its elements, one whose layouts reach past their elements, the sample
// with its spawn-count buffer grown to 0x3FFFFFFF elements of 4 words, and the manager's record at its defaults
// and with a fixed step of 0 and a negative maximum delta, and the sample with spawners beside its own that are
// refused for bad buffer names, indices and task types or made with blocks mapping the wrong values.

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/Public/Systems/VFXSystem.h"
#include "Modules/VFX/Public/VFXAttributeBuffer.h"
#include "Modules/VFX/Public/VFXEvaluationContext.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXExposedValues.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXTextureGenerator.h"
#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAnimationBinding.h"
#include "Modules/VFX/Tests/VFXSheetBytes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ComputeShaderTestSupport.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/build-player-data/VisualEffectSource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace vfxfuzz
{
// Lists beyond these counts are legal, but each pairing costs the square of them.
constexpr size_t kMaxBuffers = 8;
constexpr size_t kMaxStagingWords = 1u << 20;
// Objects of the file an effect names that are read before it.
constexpr size_t kMaxParts = 8;
// The OpenGL ES 3.2 level the data builder writes the kernels for.
constexpr int32_t kKernelLevel = 5;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Inputs run, those whose component reached the frame step, and those of them with a particle system; and what
// the input being run has reached.
struct Counts
{
    unsigned long long runs = 0;
    unsigned long long frames = 0;
    unsigned long long particleFrames = 0;
    bool frame = false;
    bool particleFrame = false;
} s_Counts;

void PrintCounts()
{
    std::fprintf(stderr, "visual-effect runs: %llu, reached the frame step: %llu, with a particle system: %llu\n",
                 s_Counts.runs, s_Counts.frames, s_Counts.particleFrames);
}

// The built-in shaders by file ID, loaded once as the player loads its built-in resources.
std::map<int64_t, Shader*> s_Builtins;

// The objects an effect may name: kernels, shaders and meshes.
bool IsEffectPart(const RuntimeType* type)
{
    return type == TypeOf<ComputeShader>() || type == TypeOf<Shader>() || type == TypeOf<Mesh>();
}

// While alive, a reference to the file itself resolves to the part planned for its local identifier, one to the
// built-in resources to the built-in shader of its file ID, any other to none; written references are null.
class PartReferences
{
public:
    explicit PartReferences(const SerializedFile& file) : m_Previous(GetPersistentReferenceConversion())
    {
        State& state = Current();
        state.parts.clear();
        state.builtinFile = -1;
        const dynamic_array<ExternalFileReference>& externals = file.GetExternals();
        for (size_t i = 0; i < externals.size(); ++i)
            if (externals[i].pathName == kDefaultResourcesPath)
                state.builtinFile = int32_t(i + 1);
        SetPersistentReferenceConversion(&kConversion);
    }
    ~PartReferences() { SetPersistentReferenceConversion(m_Previous); }
    PartReferences(const PartReferences&) = delete;
    PartReferences& operator=(const PartReferences&) = delete;

    void Plan(int64_t localID, InstanceID id) { Current().parts[localID] = id; }

private:
    struct State
    {
        std::map<int64_t, InstanceID> parts;
        int32_t builtinFile = -1;
    };
    static State& Current()
    {
        static State state;
        return state;
    }
    static InstanceID Resolve(const LocalSerializedObjectIdentifier& identifier, TransferInstructionFlags)
    {
        const State& state = Current();
        if (identifier.localSerializedFileIndex == 0)
        {
            const auto found = state.parts.find(identifier.localIdentifierInFile);
            return found != state.parts.end() ? found->second : kInstanceIDNone;
        }
        if (identifier.localSerializedFileIndex != state.builtinFile)
            return kInstanceIDNone;
        const auto found = s_Builtins.find(identifier.localIdentifierInFile);
        return found != s_Builtins.end() ? found->second->GetInstanceID() : kInstanceIDNone;
    }
    static void NoLocalIdentifier(InstanceID, LocalSerializedObjectIdentifier& identifier)
    {
        identifier.localSerializedFileIndex = 0;
        identifier.localIdentifierInFile = 0;
    }
    static constexpr PersistentReferenceConversion kConversion = {&NoLocalIdentifier, &Resolve, nullptr};

    const PersistentReferenceConversion* m_Previous;
};

// The parts of the file, read in file order, published and awoken as the loader integrates them; the first
// kMaxParts.
std::vector<Object*> LoadParts(SerializedFile& file, PartReferences& references)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    std::vector<std::pair<int64_t, InstanceID>> planned;
    InstanceID next = 2;
    for (size_t i = 0; i < objects.size() && planned.size() < kMaxParts; ++i)
        if (IsEffectPart(file.GetObjectType(objects[i])))
        {
            planned.emplace_back(objects[i], next);
            references.Plan(objects[i], next);
            next += 2;
        }
    std::vector<Object*> parts;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (const auto& [localID, id] : planned)
        if (Object* part = fuzzserialized::ReadObject(file, localID, id))
        {
            parts.push_back(part);
            queue.Add(*part);
        }
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
    return parts;
}

// The manager's two time settings as a stored layout: no fixed step and a negative maximum delta.
struct StoredTimeSettings
{
    float m_FixedTimeStep = 0.0f;
    float m_MaxDeltaTime = -1.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FixedTimeStep, "m_FixedTimeStep");
        transfer.Transfer(m_MaxDeltaTime, "m_MaxDeltaTime");
    }
};

void WriteSeed(const std::string& path, const SerializedFileWriter& writer)
{
    const std::vector<uint8_t> file = writer.Write();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

VFXLayoutElementDesc Element(const char* name, int32_t type, uint32_t element, uint32_t bucket = 0,
                             uint32_t structure = 1)
{
    return VFXLayoutElementDesc::Make(name, type, bucket, structure, element);
}

template <class T> VFXEntryExposed<T> Override(const char* name, const T& value)
{
    VFXEntryExposed<T> entry;
    entry.m_Value = value;
    entry.m_Name.Init(name);
    entry.m_Overridden = true;
    return entry;
}

VFXTaskDesc SpawnerTask(int32_t type, std::initializer_list<VFXMapping> values)
{
    VFXTaskDesc task;
    task.type = type;
    for (const VFXMapping& value : values)
        task.values.push_back(value);
    return task;
}

// Spawners beside the sample's, each refused for one fault of its description, then one that is made with blocks
// of every kind mapping what they should not: an unknown block, ranges over one-word values and the last value
// word, a set attribute of a matrix and of nothing, a period missing, a script block without a script; its start
// input is a buffer of no element's neighbour and its stop input its own output. An event plays them all and stops
// the last.
void AddFaultySpawners(VisualEffectAsset& asset)
{
    VisualEffectInfo& infos = asset.GetInfos();
    const int32_t expressions = int32_t(infos.m_Expressions.m_Expressions.size());
    const int32_t cpuBuffers = int32_t(infos.m_CPUBuffers.size());
    VFXCPUBufferDesc empty;
    empty.stride = 1;
    empty.layout.push_back(Element("spawnCount", kVFXValueFloat, 0));
    infos.m_CPUBuffers.push_back(empty);
    VFXCPUBufferDesc wide;
    wide.capacity = 2;
    wide.stride = 3;
    wide.layout.push_back(Element("spawnCount", kVFXValueFloat, 0));
    wide.layout.push_back(Element("size", kVFXValueFloat2, 1));
    infos.m_CPUBuffers.push_back(wide);
    VFXExpressionContainer::Expression matrix;
    matrix.op = 1;
    matrix.valueIndex = 100;
    matrix.data[3] = kVFXValueMatrix4x4;
    infos.m_Expressions.m_Expressions.push_back(matrix);
    infos.m_Expressions.Refresh();

    const uint32_t first = uint32_t(asset.GetSystemDescs().size());
    const std::initializer_list<VFXMapping> faults[] = {
        {VFXMapping::Make("spawner_input", cpuBuffers + 1)},
        {VFXMapping::Make("spawner_output", cpuBuffers + 9)},
        {VFXMapping::Make("spawner_output", -4)},
        {VFXMapping::Make("spawner_output", cpuBuffers)},
        {VFXMapping::Make("spawner_input_OnPlay", cpuBuffers + 1)},
        {},
    };
    for (const std::initializer_list<VFXMapping>& buffers : faults)
    {
        VFXSystemDesc system;
        system.type = kVFXSpawnerSystem;
        for (const VFXMapping& buffer : buffers)
            system.buffers.push_back(buffer);
        asset.GetSystemDescs().push_back(system);
    }
    VFXSystemDesc badTask;
    badTask.type = kVFXSpawnerSystem;
    badTask.buffers.push_back(VFXMapping::Make("spawner_output", cpuBuffers + 1));
    badTask.tasks.push_back(SpawnerTask(kVFXInitializeTask, {}));
    asset.GetSystemDescs().push_back(badTask);

    VFXSystemDesc blocks;
    blocks.type = kVFXSpawnerSystem;
    blocks.buffers.push_back(VFXMapping::Make("spawner_output", cpuBuffers + 1));
    blocks.buffers.push_back(VFXMapping::Make("spawner_input_OnPlay", 0));
    blocks.buffers.push_back(VFXMapping::Make("spawner_input_OnStop", cpuBuffers + 1));
    const int32_t last = expressions - 1;
    blocks.tasks.push_back(SpawnerTask(0x10000006, {VFXMapping::Make("Rate", 0)}));
    blocks.tasks.push_back(SpawnerTask(0x10000003, {VFXMapping::Make("nb", 0), VFXMapping::Make("period", last)}));
    blocks.tasks.push_back(SpawnerTask(0x10000002, {VFXMapping::Make("nb", last)}));
    blocks.tasks.push_back(
        SpawnerTask(0x10000001, {VFXMapping::Make("Count", last), VFXMapping::Make("Delay", expressions)}));
    blocks.tasks.push_back(SpawnerTask(0x10000005, {VFXMapping::Make("size", expressions)}));
    blocks.tasks.push_back(SpawnerTask(0x10000005, {VFXMapping::Make("size", 2)}));
    blocks.tasks.push_back(SpawnerTask(0x10000005, {}));
    blocks.tasks.push_back(SpawnerTask(0x10000004, {VFXMapping::Make("Rate", 0)}));
    blocks.tasks.push_back(SpawnerTask(0x10000000, {VFXMapping::Make("Rate", 0), VFXMapping::Make("Rate", last)}));
    asset.GetSystemDescs().push_back(blocks);

    VFXEventDesc event;
    event.name.Init("Spawners");
    for (uint32_t s = first; s < uint32_t(asset.GetSystemDescs().size()); ++s)
        event.playSystems.push_back(s);
    event.stopSystems.push_back(uint32_t(asset.GetSystemDescs().size() - 1));
    infos.m_Events.push_back(event);
}

// The player data's sample effect as the data builder writes it: its kernels and cube beside it in the file, its
// quads' and cube's shaders referred to in the built-in resources; then the same with its spawn-count buffer
// grown from 1 by 1 to 0x3FFFFFFF elements of 4 words.
void WritePlayerDataSeeds(const std::string& folder)
{
    std::vector<ComputeShader*> kernels;
    std::string error;
    if (!MakeSampleVisualEffectKernels(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders", kernels, error))
        std::abort();
    Mesh* cube = MakeSampleVisualEffectCube();
    Shader* output = s_Builtins.at(sample_vfx::kOutputShaderFileID);
    Shader* cubeShader = s_Builtins.at(sample_vfx::kCubeShaderFileID);
    VisualEffectAsset* effect =
        MakeSampleVisualEffectAsset(SampleVisualEffectProcessorsOf(kernels, output, cube, cubeShader));
    std::vector<std::pair<int64_t, Object*>> numbered = {{1, effect}, {2, cube}};
    for (ComputeShader* kernel : kernels)
        numbered.emplace_back(int64_t(numbered.size() + 1), kernel);
    const std::vector<ObjectFileReference> builtins = {
        {kDefaultResourcesPath,
         {{sample_vfx::kOutputShaderFileID, output}, {sample_vfx::kCubeShaderFileID, cubeShader}}}};
    WriteSeed(folder + "/player-data-sample", ObjectFileWriter(numbered, builtins));
    effect->GetInfos().m_CPUBuffers[0].capacity = 0x3FFFFFFF;
    effect->GetInfos().m_CPUBuffers[0].stride = 4;
    WriteSeed(folder + "/player-data-sample-damaged", ObjectFileWriter(numbered, builtins));
    for (const auto& [localID, object] : numbered)
        DestroyObjectHighLevel(object);
}

void WriteSeeds(const std::string& folder)
{
    WritePlayerDataSeeds(folder);
    // The sample alone, its tasks without processors: its particle system is refused and its spawner plays.
    VisualEffectAsset* sample = MakeSampleVisualEffectAsset();
    WriteSeed(folder + "/sample", ObjectFileWriter({{1, sample}}));

    // The sample with a sheet overriding its rate, naming a property it lacks, and giving the rate as a vector.
    {
        VFXPropertySheetExposed sheet;
        sheet.m_Float.m_Array.push_back(Override("Rate", 40.0f));
        sheet.m_Float.m_Array.push_back(Override("Missing", 1.0f));
        sheet.m_Vector4f.m_Array.push_back(Override("Rate", Vector4f(1, 2, 3, 4)));
        ObjectFileWriter writer({{1, sample}});
        const std::vector<uint8_t> tail = vfxtest::SheetBytes(sheet);
        writer.objects[0].bytes.insert(writer.objects[0].bytes.end(), tail.begin(), tail.end());
        WriteSeed(folder + "/sample-with-sheet", writer);
    }

    // Three initial words for four elements of two words.
    VFXCPUBufferDesc shortData;
    shortData.capacity = 4;
    shortData.stride = 2;
    shortData.layout.push_back(Element("spawnCount", kVFXValueFloat, 0));
    shortData.layout.push_back(Element("size", kVFXValueFloat, 1));
    for (uint32_t word : {1u, 2u, 3u})
        shortData.initialData.data.push_back(word);
    sample->GetInfos().m_CPUBuffers.insert(sample->GetInfos().m_CPUBuffers.begin(), shortData);
    WriteSeed(folder + "/short-initial-data", ObjectFileWriter({{1, sample}}));

    // An attribute at offset 7 of stride 2 without elements, and a colour reaching past its element.
    VFXCPUBufferDesc outside;
    outside.capacity = 0;
    outside.stride = 2;
    outside.layout.push_back(Element("spawnCount", kVFXValueFloat, 7));
    outside.layout.push_back(Element("color", kVFXValueFloat4, 1));
    sample->GetInfos().m_CPUBuffers[0] = outside;
    outside.capacity = 3;
    sample->GetInfos().m_CPUBuffers.push_back(outside);
    VFXGPUBufferDesc gpu;
    gpu.capacity = 3;
    gpu.size = 12;
    gpu.layout.push_back(Element("color", kVFXValueFloat4, 3, 1, 4));
    gpu.layout.push_back(Element("spawnCount", kVFXValueFloat, 0, 0, 1));
    sample->GetInfos().m_Buffers.push_back(gpu);
    WriteSeed(folder + "/layouts-outside", ObjectFileWriter({{1, sample}}));
    DestroyObjectHighLevel(sample);

    // Records that name operands and values outside the list, an unknown operation and a bake of a later slot.
    VisualEffectAsset* broken = MakeSampleVisualEffectAsset();
    dynamic_array<VFXExpressionContainer::Expression>& records = broken->GetInfos().m_Expressions.m_Expressions;
    VFXExpressionContainer::Expression record;
    record.op = 25;
    record.valueIndex = 0;
    record.data[0] = 10000;
    record.data[3] = kVFXValueFloat3;
    records.push_back(record);
    record.op = -3;
    records.push_back(record);
    record.op = kVFXBakeCurveOp;
    record.data[0] = 0;
    record.data[3] = 7;
    records.push_back(record);
    record.op = 82;
    record.valueIndex = 0x7FFFFFF0;
    records.push_back(record);
    WriteSeed(folder + "/expressions-outside", ObjectFileWriter({{1, broken}}));
    DestroyObjectHighLevel(broken);

    VisualEffectAsset* spawners = MakeSampleVisualEffectAsset();
    AddFaultySpawners(*spawners);
    WriteSeed(folder + "/spawners", ObjectFileWriter({{1, spawners}}));
    DestroyObjectHighLevel(spawners);

    VFXManager* manager = CreateObjectFromCode<VFXManager>();
    WriteSeed(folder + "/manager", ObjectFileWriter({{1, manager}}));
    StoredTimeSettings times;
    ReadFromStoredLayout(times, *manager, "VFXManager");
    WriteSeed(folder + "/manager-without-steps", ObjectFileWriter({{1, manager}}));
    DestroyObjectHighLevel(manager);
}

std::vector<uint8_t> Written(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(object, bytes, TransferFromSerializedFile);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

template <class T> T* NewObject()
{
    return static_cast<T*>(
        Object::Produce(TypeOf<T>(), TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// A manager record read both ways and written back alike, then each reading in the manager's slot for a few
// frames and time steps.
void RunManager(dynamic_array<uint8_t>& bytes, TypeTreeIterator stored)
{
    VFXManager* fast = NewObject<VFXManager>();
    {
        MemoryCacheReader cache(bytes);
        ReadObjectFast(*fast, cache, 0, bytes.size(), TransferFromSerializedFile);
    }
    VFXManager* tolerant = NewObject<VFXManager>();
    {
        MemoryCacheReader cache(bytes);
        ReadObjectWithTypeTree(*tolerant, cache, 0, bytes.size(), stored, TransferFromSerializedFile);
    }
    for (VFXManager* manager : {fast, tolerant})
    {
        manager->AwakeFromLoad(kDidLoadFromDisk);
        manager->CheckConsistency();
        const std::vector<uint8_t> written = Written(*manager);
        VFXManager* again = NewObject<VFXManager>();
        dynamic_array<uint8_t> copy(kMemTempAlloc);
        copy.assign(written.data(), written.data() + written.size());
        MemoryCacheReader cache(copy);
        if (ReadObjectFast(*again, cache, 0, copy.size(), TransferFromSerializedFile) != copy.size() ||
            Written(*again) != written || again->GetMaxStepCount() != manager->GetMaxStepCount() ||
            manager->GetMaxStepCount() < 1)
            __builtin_trap();
        DestroyObjectHighLevel(again);
        SetManagerInSlot(ManagerContext::kVFXManager, manager);
        for (int frame = 0; frame < 3; ++frame)
        {
            manager->Update();
            manager->ProcessCamera(nullptr);
        }
        for (const float deltaTime : {0.02f, 0.5f, -1.0f, 1e30f, 0.0f})
        {
            const VFXTimeStep step = manager->ComputeTimeStep(deltaTime);
            if (step.deltaTime < 0.0f || step.fixedDeltaTime != step.fixedDeltaTime)
                __builtin_trap();
        }
        SetManagerInSlot(ManagerContext::kVFXManager, nullptr);
    }
    DestroyObjectHighLevel(fast);
    DestroyObjectHighLevel(tolerant);
}

VisualEffectAsset* NewAsset()
{
    return static_cast<VisualEffectAsset*>(Object::Produce(TypeOf<VisualEffectAsset>(), TypeOf<VisualEffectAsset>(),
                                                           kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// The values a component builds from the asset: initialised, the sheet applied, two evaluations with a baked
// texture, the overrides written back.
void PlayValues(const VisualEffectAsset& asset, VFXPropertySheetExposed& sheet)
{
    VFXExposedValues exposed(kMemVFX);
    exposed.Build(&asset);
    exposed.ApplyPropertySheet(sheet);
    VFXExpressionContainer expressions = asset.GetInfos().m_Expressions;
    expressions.Refresh();
    Texture2D* baked = nullptr;
    const uint32_t curves = expressions.GetCurveCount(), gradients = expressions.GetGradientCount();
    if (curves != 0 || gradients != 0)
    {
        baked = NewObject<Texture2D>();
        VFXTextureGenerator::InitTexture(curves, gradients, *baked);
    }
    RandomGenerator random(7);
    VFXEvaluationContext context;
    context.random = &random;
    context.deltaTime = 0.02f;
    VFXCameraInfo camera;
    for (int frame = 0; frame < 2; ++frame)
    {
        exposed.GetValues().RefreshObjects();
        expressions.Evaluate(exposed.GetValues(), context, camera, baked);
        context.totalTime += context.deltaTime;
    }
    exposed.WriteToPropertySheet(sheet);
    if (baked != nullptr)
        DestroyObjectHighLevel(baked);
}

// Curves bound on every exposed property by name and components, their values read and written back changed, the
// enabled flag turned off and on, and sheet paths of each list converted.
void RunAnimationBinding(VisualEffect& effect)
{
    VisualEffectAnimationBinding binding;
    const VFXExposedValues& exposed = effect.GetExposedValues();
    for (size_t i = 0; i < exposed.GetCount() && i < kMaxBuffers; ++i)
    {
        FastPropertyName name;
        name.index = exposed.GetName(i);
        for (const char* prefix : {"float.", "Object."})
            for (const char* suffix : {"", ".y", ".w"})
            {
                const bool pptr = prefix[0] == 'O';
                GenericBinding generic;
                BoundCurve bound;
                bound.targetObject = &effect;
                if (!binding.GenerateBinding(Format("%s%s%s", prefix, name.GetName(), suffix), pptr, generic) ||
                    binding.BindValue(effect, generic, bound) == nullptr)
                    continue;
                binding.SetFloatValue(bound, binding.GetFloatValue(bound) + 0.5f);
                binding.SetPPtrValue(bound, binding.GetPPtrValue(bound));
                binding.CurveAttributeToSerializedPropertyPath(bound);
            }
    }
    GenericBinding enabled;
    enabled.attribute = Crc32Compute("m_Enabled", 9);
    BoundCurve bound;
    bound.targetObject = &effect;
    if (binding.BindValue(effect, enabled, bound) != nullptr)
    {
        binding.SetFloatValue(bound, 0.0f);
        binding.SetFloatValue(bound, 1.0f);
    }
    effect.GetExposedValues().WriteToPropertySheet(effect.GetPropertySheet());
    for (const char* list : {"m_Float", "m_Vector3f", "m_Int", "m_Bool", "m_NamedObject"})
        for (const char* index : {"0", "1", "", "4294967296"})
            binding.SerializedPropertyPathToCurveAttribute(
                effect, Format("m_PropertySheet.%s.m_Array.Array.data[%s].m_Value.y", list, index).c_str());
}

// A component playing the asset as a scene's would, with the sheet as it was read, on the current device.
void PlayComponent(VisualEffectAsset& asset, const VFXPropertySheetExposed& sheet)
{
    VFXManager* manager = CreateObjectFromCode<VFXManager>();
    SetManagerInSlot(ManagerContext::kVFXManager, manager);
    GameObject& gameObject = CreateGameObject("Effect", "Transform", nullptr);
    auto* effect = static_cast<VisualEffect*>(AddComponent(gameObject, TypeOf<VisualEffect>(), nullptr, nullptr));
    effect->GetPropertySheet() = sheet;
    effect->RebuildFromAsset(&asset);
    VFXEventAttribute* attribute = VFXEventAttribute::Create(kMemVFX);
    attribute->InitFromAsset(asset);
    effect->SendEvent(GetVFXOnPlayEventName(), attribute);
    for (size_t e = 0; e < asset.GetEventDescs().size() && e < kMaxBuffers; ++e)
        effect->SendEvent(asset.GetEventDescs()[e].name, e % 2 == 0 ? attribute : nullptr);
    effect->SendEvent(FastPropertyName("NoSuchEvent"), attribute);
    VFXEventAttribute::Destroy(attribute, kMemVFX);
    effect->Simulate(3, 0.02f);
    s_Counts.frame = true;
    for (const VFXSystem* system : effect->GetSystems())
        s_Counts.particleFrame |= asset.GetSystemDescs()[system->GetSystemIndex()].type == kVFXParticleSystem;
    for (int frame = 0; frame < 3; ++frame)
    {
        effect->SetCulled(frame == 1);
        effect->PrepareUpdate();
        effect->Update(1.0f / 60.0f, 0.02f, manager->GetFrameBatch());
        effect->PostUpdate();
    }
    RunAnimationBinding(*effect);
    Written(*effect);
    manager->ResetEffectsUsingAsset(asset);
    if (effect->GetAsset() != nullptr || !effect->GetSystems().empty() || !effect->GetEventQueue().empty())
        __builtin_trap();
    effect->Update(1.0f / 60.0f, 0.02f, manager->GetFrameBatch());
    DestroyObjectHighLevel(&gameObject);
    SetManagerInSlot(ManagerContext::kVFXManager, nullptr);
    DestroyObjectHighLevel(manager);
}

// The sheet in the record's bytes after the asset's; empty when none is left.
void ReadSheet(dynamic_array<uint8_t>& bytes, size_t assetBytes, VFXPropertySheetExposed& sheet)
{
    if (assetBytes >= bytes.size())
        return;
    MemoryCacheReader cache(bytes);
    FastBinaryRead read;
    read.GetCachedReader().InitRead(cache, assetBytes, bytes.size() - assetBytes);
    sheet.Transfer(read);
}

// Every attribute-buffer operation over the asset's descriptions.
void RunAttributeBuffers(const VisualEffectAsset& asset)
{
    const dynamic_array<VFXCPUBufferDesc>& cpu = asset.GetCPUBufferDescs();
    const dynamic_array<VFXGPUBufferDesc>& gpu = asset.GetGPUBufferDescs();
    std::vector<VFXAttributeBuffer> buffers(std::min(cpu.size(), kMaxBuffers));
    for (size_t i = 0; i < buffers.size(); ++i)
        buffers[i].InitFromDesc(cpu[i]);
    buffers.push_back(asset.GetDefaultAttributeBuffer());
    VFXAttributeBuffer copy;
    dynamic_array<VFXAttributeBuffer::CopyStep> steps(kMemTempAlloc);
    for (const VFXAttributeBuffer& a : buffers)
    {
        for (const VFXAttributeBuffer& b : buffers)
        {
            VFXAttributeBuffer::BuildCopyRanges(steps, a, b);
            VFXAttributeBuffer::BuildCopyPlan(steps, a, b);
        }
        copy = a;
        const VFXAttributeBuffer& self = copy;
        copy = self;
        if (copy.GetData().size() != a.GetData().size() || copy.GetLayout().size() != a.GetLayout().size())
            __builtin_trap();
    }
    VFXAttributeBuffer::GatherList list;
    std::vector<uint32_t> staging;
    for (size_t g = 0; g < gpu.size() && g < kMaxBuffers; ++g)
    {
        staging.assign(std::min<size_t>(gpu[g].size, kMaxStagingWords), 0);
        for (const VFXAttributeBuffer& buffer : buffers)
        {
            VFXAttributeBuffer::BuildGpuCopyPlan(list, buffer, gpu[g]);
            const uint32_t last = buffer.GetCapacity() > 0 ? buffer.GetCapacity() - 1 : 0;
            for (const uint32_t element : {0u, 3u, last})
                VFXAttributeBuffer::ApplyGpuCopyPlan(list, buffer, staging.data(), staging.size(), element,
                                                     gpu[g].capacity > 0 ? element % gpu[g].capacity : element);
        }
    }
}
// The first effect asset of the file, read both ways, played and let go of; the file's manager records run in
// their slot on the way.
void RunFile(SerializedFile& file, const uint8_t* data, size_t size)
{
    const dynamic_array<SerializedObjectRecord>& objects = file.GetObjects();
    for (const SerializedObjectRecord& record : objects)
    {
        const SerializedTypeRecord& type = file.GetTypes()[record.typeIndex];
        if (type.type != TypeOf<VisualEffectAsset>() && type.type != TypeOf<VFXManager>())
            continue;
        if (uint64_t(record.byteStart) + record.byteSize > size - 1)
            return;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(data + 1 + record.byteStart, data + 1 + record.byteStart + record.byteSize);
        if (type.type == TypeOf<VFXManager>())
        {
            TypeTree running;
            VFXManager* layout = NewObject<VFXManager>();
            GenerateTypeTree(*layout, running, 0);
            DestroyObjectHighLevel(layout);
            RunManager(bytes, type.typeTree != nullptr ? type.typeTree->Root() : running.Root());
            continue;
        }
        TypeTree running;
        VisualEffectAsset* fast = NewAsset();
        GenerateTypeTree(*fast, running, 0);
        // The fast reader takes the bytes as the running tree lays them out, the tolerant one as the stored tree
        // does.
        const TypeTreeIterator stored = type.typeTree != nullptr ? type.typeTree->Root() : running.Root();
        size_t assetBytes = 0;
        {
            MemoryCacheReader cache(bytes);
            assetBytes = ReadObjectFast(*fast, cache, 0, bytes.size(), TransferFromSerializedFile);
        }
        VFXPropertySheetExposed sheet(kMemVFX);
        ReadSheet(bytes, assetBytes, sheet);
        VisualEffectAsset* tolerant = NewAsset();
        {
            MemoryCacheReader cache(bytes);
            ReadObjectWithTypeTree(*tolerant, cache, 0, bytes.size(), stored, TransferFromSerializedFile);
        }
        for (VisualEffectAsset* asset : {fast, tolerant})
        {
            asset->AwakeFromLoad(kDidLoadFromDisk);
            const std::vector<uint8_t> written = Written(*asset);
            VisualEffectAsset* again = NewAsset();
            dynamic_array<uint8_t> copy(kMemTempAlloc);
            copy.assign(written.data(), written.data() + written.size());
            MemoryCacheReader cache(copy);
            if (ReadObjectFast(*again, cache, 0, copy.size(), TransferFromSerializedFile) != copy.size() ||
                Written(*again) != written)
                __builtin_trap();
            RunAttributeBuffers(*asset);
            RunAttributeBuffers(*again);
            PlayValues(*asset, sheet);
            PlayComponent(*asset, sheet);
            DestroyObjectHighLevel(again);
        }
        DestroyObjectHighLevel(fast);
        DestroyObjectHighLevel(tolerant);
        return;
    }
}
} // namespace vfxfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace vfxfuzz;
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    // Baked textures are half-float RGBA, as on the devices that play effects.
    GetGraphicsCaps()
        .formatUsage[TextureFormatToGraphicsFormat(TextureFormat(VFXTextureGenerator::kTextureFormat), false)] |=
        1u << kUsageSample;
    GetGraphicsCaps().gles.level = kKernelLevel;
    std::vector<int64_t> fileIDs;
    const std::vector<Shader*> builtins = fuzzshaders::LoadStoredBuiltinShaders(&fileIDs);
    for (size_t i = 0; i < builtins.size(); ++i)
        s_Builtins[fileIDs[i]] = builtins[i];
    std::atexit(&PrintCounts);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vfxfuzz;
    if (size < 1)
        return 0;
    ++s_Counts.runs;
    s_Counts.frame = s_Counts.particleFrame = false;
    fuzzserialized::OpenAndLoad(data, size,
                                [&](SerializedFile& file)
                                {
                                    // The kernels the player data holds are OpenGL ES programs.
                                    computetest::ComputeDevice device(kGfxRendererOpenGLES3x);
                                    computetest::ComputeDeviceScope scope(device);
                                    PartReferences references(file);
                                    const std::vector<Object*> parts = LoadParts(file, references);
                                    RunFile(file, data, size);
                                    for (Object* part : parts)
                                        DestroyObjectHighLevel(part);
                                });
    s_Counts.frames += s_Counts.frame ? 1 : 0;
    s_Counts.particleFrames += s_Counts.particleFrame ? 1 : 0;
    return 0;
}
