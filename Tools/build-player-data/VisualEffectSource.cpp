/*
 * Builds a complete visual effect asset in code: expressions with the property sheet that holds
 * their constants, CPU and GPU buffer layouts, and the spawner, particle and mesh systems that
 * refer to both by index. Those indices come from two enums whose order has to match the order in
 * which the fill functions append, so an insertion in one place needs the same in the other.
 * Kernels and cube are made first, gathered into a processors struct and handed to the asset's
 * builder; appending then lists the effect together with those parts.
 */
#include "Tools/build-player-data/VisualEffectSource.h"

#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Tools/DataWriters/BuiltinMeshesSource.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"

#include <algorithm>

namespace
{
namespace vfxsample
{
// Expressions of the sample and their value indices.
enum SampleExpression : int32_t
{
    // Each constant is the position of its expression in m_Expressions, so this order must be the
    // order of the calls in FillExpressions: kRateExpression is 0 and kSizeBakeExpression, added
    // by the seventh call, is 6. FillExpressions ignores the indices AddExpression returns, so a
    // mismatch would go unnoticed there and bind wrong values.
    kRateExpression,
    kLifetimeExpression,
    kBurstCountExpression,
    kBurstDelayExpression,
    kSizeCurveExpression,
    kColorGradientExpression,
    kSizeBakeExpression,
    kColorBakeExpression,
    kBoundsCenterExpression,
    kBoundsSizeExpression,
    kDeltaTimeExpression,
    kLocalToWorldExpression,
    kGravityExpression,
    // Position, angles and scale must stay adjacent and in this order: FillExpressions reaches
    // them as kCubePositionExpression + part, which gives 13, 14 and 15.
    kCubePositionExpression,
    kCubeAnglesExpression,
    kCubeScaleExpression,
    kCubeTransformExpression,
    kCubeMeshExpression,
    kCubeColorExpression,
};
constexpr int32_t kDeltaTimeOp = 6;
constexpr int32_t kLocalToWorldOp = 9;
constexpr int32_t kTransformOp = 33;
constexpr int64_t kBuiltinCubeFileID = 10202;

// Appends one expression and reserves `words` words for its result: valueIndex is where the result
// starts, and nextValue moves on to the first free word. With nextValue at 20 and 4 words, this
// expression gets 20 and the next one 24. The returned number is the position in the list, which
// differs from the value index once an earlier result takes more than one word.
int32_t AddExpression(VFXExpressionContainer& container, int32_t op, int32_t& nextValue, uint32_t words,
                      int32_t data0 = 0, int32_t data3 = 0)
{
    VFXExpressionContainer::Expression expression;
    expression.op = op;
    expression.valueIndex = nextValue;
    expression.data[0] = data0;
    expression.data[3] = data3;
    nextValue += int32_t(words);
    container.m_Expressions.push_back(expression);
    return int32_t(container.m_Expressions.size()) - 1;
}

// Adds a constant, its room sized by its type, which also goes into data[3]. The value itself
// isn't stored here: the caller adds a property sheet entry that carries this expression's index.
int32_t AddValue(VFXExpressionContainer& container, int32_t& nextValue, VFXValueType type)
{
    return AddExpression(container, kVFXValueOp, nextValue, VFXValueContainer::GetValueTypeSize(type), 0, type);
}

// One element of the spawn count, which every buffer a spawner touches starts with.
VFXCPUBufferDesc SpawnCountBuffer()
{
    VFXCPUBufferDesc desc;
    desc.capacity = 1;
    desc.stride = 1;
    desc.layout.push_back(VFXLayoutElementDesc::Make("spawnCount", kVFXValueFloat, 0, 0, 0));
    return desc;
}

// GPU buffer types: raw words, and words with a counter.
constexpr int32_t kRawBuffer = 1;
constexpr int32_t kAppendBuffer = 2;

// The size counts elements of `stride` bytes, here 4, so one word each. Callers that need a
// counter or wider elements change the type or the stride on the returned copy.
VFXGPUBufferDesc GpuBuffer(uint32_t size, uint32_t capacity)
{
    VFXGPUBufferDesc desc;
    desc.type = kRawBuffer;
    desc.size = size;
    desc.capacity = capacity;
    desc.stride = 4;
    return desc;
}

// Each constant takes two steps: AddValue reserves its place, and a sheet entry supplies its
// content under the same enum index. The computed expressions (the two bakes, delta time,
// local-to-world and the cube's matrix) have no sheet entry.
void FillExpressions(VisualEffectInfo& infos, Mesh* cube)
{
    VFXExpressionContainer& expressions = infos.m_Expressions;
    VFXPropertySheetExpressionValues& sheet = infos.m_PropertySheet;
    // The first free value word. It is passed by reference through all the calls below and not
    // reset between them, so that no two results overlap.
    int32_t next = 0;
    AddValue(expressions, next, kVFXValueFloat);
    sheet.m_Float.m_Array.push_back({sample_vfx::kRate, uint32_t(kRateExpression)});
    AddValue(expressions, next, kVFXValueFloat);
    sheet.m_Float.m_Array.push_back({sample_vfx::kLifetime, uint32_t(kLifetimeExpression)});
    // The burst's count and delay are ranges.
    AddValue(expressions, next, kVFXValueFloat2);
    // Both ends of the range are the same number, (8, 8), so the burst's size doesn't vary.
    sheet.m_Vector2f.m_Array.push_back(
        {Vector2f(sample_vfx::kBurstCount, sample_vfx::kBurstCount), uint32_t(kBurstCountExpression)});
    AddValue(expressions, next, kVFXValueFloat2);
    sheet.m_Vector2f.m_Array.push_back({Vector2f(0.0f, 0.0f), uint32_t(kBurstDelayExpression)});
    AddValue(expressions, next, kVFXValueCurve);
    VFXEntryExpressionValue<AnimationCurve> size;
    size.m_ExpressionIndex = kSizeCurveExpression;
    // Keys are (time, value), the time running from 0 at a particle's birth to 1 at its end: the
    // size shrinks from 0.1 to 0.02.
    size.m_Value.AddKey(AnimationCurve::Keyframe(0.0f, 0.1f));
    size.m_Value.AddKey(AnimationCurve::Keyframe(1.0f, 0.02f));
    sheet.m_AnimationCurve.m_Array.push_back(size);
    AddValue(expressions, next, kVFXValueColorGradient);
    VFXEntryExpressionValue<Gradient> color;
    color.m_ExpressionIndex = kColorGradientExpression;
    const GradientColorKey colors[] = {{ColorRGBAf(1.0f, 0.8f, 0.2f, 1.0f), 0.0f},
                                       {ColorRGBAf(0.9f, 0.1f, 0.05f, 1.0f), 1.0f}};
    // Opaque at time 0 and fully transparent at time 1, so particles fade out as they age.
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    color.m_Value.SetColorKeys(colors, 2);
    color.m_Value.SetAlphaKeys(alphas, 2);
    sheet.m_Gradient.m_Array.push_back(color);
    // A curve bakes into four sampling parameters, a gradient into the V of its row.
    AddExpression(expressions, kVFXBakeCurveOp, next, 4, kSizeCurveExpression);
    AddExpression(expressions, kVFXBakeGradientOp, next, 1, kColorGradientExpression);
    AddValue(expressions, next, kVFXValueFloat3);
    // With the size below, the box reaches from y = -1 to y = 3 and from -2 to 2 in x and z.
    sheet.m_Vector3f.m_Array.push_back({Vector3f(0.0f, 1.0f, 0.0f), uint32_t(kBoundsCenterExpression)});
    AddValue(expressions, next, kVFXValueFloat3);
    sheet.m_Vector3f.m_Array.push_back({Vector3f(4.0f, 4.0f, 4.0f), uint32_t(kBoundsSizeExpression)});
    // These two take no operands. The first result is a single word, the second a 4 x 4 matrix of
    // 16.
    AddExpression(expressions, kDeltaTimeOp, next, 1);
    AddExpression(expressions, kLocalToWorldOp, next, 16);
    AddValue(expressions, next, kVFXValueFloat3);
    sheet.m_Vector3f.m_Array.push_back({Vector3f(0.0f, -2.0f, 0.0f), uint32_t(kGravityExpression)});
    // The cube's matrix from its place, turn and size.
    const Vector3f cubeParts[3] = {
        Vector3f(sample_vfx::kCubePosition[0], sample_vfx::kCubePosition[1], sample_vfx::kCubePosition[2]),
        Vector3f(sample_vfx::kCubeAngles[0], sample_vfx::kCubeAngles[1], sample_vfx::kCubeAngles[2]),
        Vector3f(sample_vfx::kCubeSize, sample_vfx::kCubeSize, sample_vfx::kCubeSize)};
    for (int part = 0; part < 3; ++part)
    {
        AddValue(expressions, next, kVFXValueFloat3);
        sheet.m_Vector3f.m_Array.push_back({cubeParts[part], uint32_t(kCubePositionExpression + part)});
    }
    AddExpression(expressions, kTransformOp, next, 16, kCubePositionExpression);
    // AddExpression sets only data[0] and data[3], so the other two operands are written to the
    // entry it has just appended. This has to happen before the next expression is added, while
    // back() is still the transform.
    expressions.m_Expressions.back().data[1] = kCubeAnglesExpression;
    expressions.m_Expressions.back().data[2] = kCubeScaleExpression;
    AddValue(expressions, next, kVFXValueMesh);
    sheet.m_NamedObject.m_Array.push_back({PPtr<NamedObject>(cube), uint32_t(kCubeMeshExpression)});
    AddValue(expressions, next, kVFXValueFloat4);
    sheet.m_Vector4f.m_Array.push_back({Vector4f(sample_vfx::kCubeColor[0], sample_vfx::kCubeColor[1],
                                                 sample_vfx::kCubeColor[2], sample_vfx::kCubeColor[3]),
                                        uint32_t(kCubeColorExpression)});
    // Goes with kLocalToWorldExpression, whose matrix the initialize task takes.
    expressions.m_NeedsLocalToWorld = true;
    // The exposed name points at expression 0, whose sheet entry holds the default of 16.
    infos.m_ExposedExpressions.push_back(VFXMapping::Make(sample_vfx::kExposedRate, kRateExpression));
}

// CPU buffer 0 lays out the event attributes, 1 is the spawner's output; GPU buffers: the particles' attributes
// (position, velocity, age, lifetime and alive in buckets of the capacity), the dead list (with its counter), its
// count, the staging of the spawner's input, the list of living particles (with its counter) that the sort
// rewrites, and the sort's (key, index) pairs with its scratch.
void FillBuffers(VisualEffectInfo& infos)
{
    // The two are alike, so only their position tells them apart: FillSystems refers to the second
    // one as index 1.
    infos.m_CPUBuffers.push_back(SpawnCountBuffer());
    infos.m_CPUBuffers.push_back(SpawnCountBuffer());
    const uint32_t capacity = sample_vfx::kParticleCapacity;
    // Nine words per particle: 3 for position, 3 for velocity, 2 for age and lifetime together, 1
    // for alive. With 1024 particles that makes 9216 words. A new attribute needs a larger factor
    // here as well as a layout entry.
    VFXGPUBufferDesc attributes = GpuBuffer(9 * capacity, capacity);
    attributes.layout.push_back(VFXLayoutElementDesc::Make("position", kVFXValueFloat3, 0, 3, 0));
    attributes.layout.push_back(VFXLayoutElementDesc::Make("velocity", kVFXValueFloat3, 3, 3, 0));
    // Age and lifetime share a bucket of two words per particle, starting at word 6 of the nine;
    // the last argument picks the word within the pair.
    attributes.layout.push_back(VFXLayoutElementDesc::Make("age", kVFXValueFloat, 6, 2, 0));
    attributes.layout.push_back(VFXLayoutElementDesc::Make("lifetime", kVFXValueFloat, 6, 2, 1));
    attributes.layout.push_back(VFXLayoutElementDesc::Make("alive", kVFXValueBoolean, 8, 1, 0));
    infos.m_Buffers.push_back(attributes);
    VFXGPUBufferDesc deadList = GpuBuffer(capacity, capacity);
    deadList.type = kAppendBuffer;
    infos.m_Buffers.push_back(deadList);
    infos.m_Buffers.push_back(GpuBuffer(1, 1));
    VFXGPUBufferDesc source = GpuBuffer(1, 1);
    source.layout.push_back(VFXLayoutElementDesc::Make("spawnCount", kVFXValueFloat, 0, 1, 0));
    infos.m_Buffers.push_back(source);
    VFXGPUBufferDesc alive = GpuBuffer(capacity, capacity);
    alive.type = kAppendBuffer;
    infos.m_Buffers.push_back(alive);
    for (int pair = 0; pair < 2; ++pair)
    {
        VFXGPUBufferDesc sort = GpuBuffer(capacity, capacity);
        // A key and an index make two words, so 8 bytes per element; the size stays at one element
        // per particle.
        sort.stride = 8;
        infos.m_Buffers.push_back(sort);
    }
}

// The GPU buffers of FillBuffers.
enum SampleBuffer : int32_t
{
    // Positions in m_Buffers, so the order has to be that of the push_back calls in FillBuffers:
    // kAliveBuffer is 4 because the living list is the fifth buffer added.
    kAttributeBuffer,
    kDeadListBuffer,
    kDeadListCountBuffer,
    kSourceBuffer,
    kAliveBuffer,
    kSortBufferA,
    kSortBufferB,
};

// Collects one task of a system. `buffers` pairs shader names with buffer indices and `values`
// pairs them with expression indices. The processor may be null, but otherwise must really be a
// NamedObject, as the cast isn't checked.
VFXTaskDesc Task(int32_t type, Object* processor, std::initializer_list<VFXMapping> buffers,
                 std::initializer_list<VFXMapping> values, std::initializer_list<VFXMapping> params = {})
{
    VFXTaskDesc task;
    task.type = type;
    task.processor = PPtr<NamedObject>(static_cast<NamedObject*>(processor));
    for (const VFXMapping& buffer : buffers)
        task.buffers.push_back(buffer);
    for (const VFXMapping& value : values)
        task.values.push_back(value);
    for (const VFXMapping& param : params)
        task.params.push_back(param);
    return task;
}

// Spawner tasks carry neither a processor nor buffers; the type alone says what they do with their
// values.
VFXTaskDesc SpawnerTask(int32_t type, std::initializer_list<VFXMapping> values)
{
    return Task(type, nullptr, {}, values);
}

void FillSystems(VisualEffectAsset& asset, const SampleVisualEffectProcessors& processors)
{
    VFXSystemDesc spawner;
    spawner.type = kVFXSpawnerSystem;
    // Index 1 is a CPU buffer here, not the kDeadListBuffer of the same number. The particle
    // system names the same index as "spawner_input", which is what joins the two systems.
    spawner.buffers.push_back(VFXMapping::Make("spawner_output", 1));
    spawner.tasks.push_back(SpawnerTask(0x10000000, {VFXMapping::Make("Rate", kRateExpression)}));
    spawner.tasks.push_back(SpawnerTask(0x10000001, {VFXMapping::Make("Count", kBurstCountExpression),
                                                     VFXMapping::Make("Delay", kBurstDelayExpression)}));
    asset.GetSystemDescs().push_back(spawner);

    VFXSystemDesc particles;
    particles.type = kVFXParticleSystem;
    // The flags belong with the bindings below: the dead list with its count, and the indirect
    // buffer that the output task draws from.
    particles.flags = kVFXSystemHasDeadList | kVFXSystemHasIndirectDraw;
    particles.capacity = sample_vfx::kParticleCapacity;
    particles.layer = 0;
    const VFXMapping attributes = VFXMapping::Make("attributeBuffer", kAttributeBuffer);
    const VFXMapping deadList = VFXMapping::Make("deadList", kDeadListBuffer);
    const VFXMapping deadListCount = VFXMapping::Make("deadListCount", kDeadListCountBuffer);
    const VFXMapping alive = VFXMapping::Make("indirectBuffer", kAliveBuffer);
    // The system lists all its buffers; each task below then binds just those it needs, under the
    // same names.
    for (const VFXMapping& buffer :
         {attributes, deadList, deadListCount, VFXMapping::Make("sourceAttributeBuffer", kSourceBuffer),
          VFXMapping::Make("spawner_input", 1), alive, VFXMapping::Make("sortBufferA", kSortBufferA),
          VFXMapping::Make("sortBufferB", kSortBufferB)})
        particles.buffers.push_back(buffer);
    particles.values.push_back(VFXMapping::Make("bounds_center", kBoundsCenterExpression));
    particles.values.push_back(VFXMapping::Make("bounds_size", kBoundsSizeExpression));
    particles.tasks.push_back(Task(kVFXInitializeTask, processors.initialize, {attributes, deadList, deadListCount},
                                   {VFXMapping::Make("lifetime", kLifetimeExpression),
                                    VFXMapping::Make("localToWorld", kLocalToWorldExpression)}));
    // Update, sort and output share the living list, in this order: the sort rewrites it by camera
    // distance, and the output then draws from it. With the sort after the output, quads would be
    // drawn in unsorted order.
    particles.tasks.push_back(Task(kVFXUpdateTask, processors.update, {attributes, deadList, alive},
                                   {VFXMapping::Make("deltaTime", kDeltaTimeExpression),
                                    VFXMapping::Make("gravity", kGravityExpression)}));
    particles.tasks.push_back(Task(kVFXCameraSortUpdateTask, processors.cameraSort,
                                   {attributes, alive, deadListCount, VFXMapping::Make("sortBufferA", kSortBufferA)},
                                   {}));
    // The last list holds plain numbers, unlike the values, whose numbers are expression indices.
    particles.tasks.push_back(Task(0x40000002, processors.output, {attributes, alive},
                                   {VFXMapping::Make("colorOverLife", kColorBakeExpression),
                                    VFXMapping::Make("sizeOverLife", kSizeBakeExpression)},
                                   {VFXMapping::Make("sortPriority", 0), VFXMapping::Make("indirectDraw", 1)}));
    asset.GetSystemDescs().push_back(particles);

    // A mesh system needs no buffers or capacity: its matrix and mesh come from expressions, and
    // its single task has the cube's shader as processor.
    VFXSystemDesc cube;
    cube.type = kVFXMeshSystem;
    cube.values.push_back(VFXMapping::Make("transform", kCubeTransformExpression));
    cube.values.push_back(VFXMapping::Make("mesh", kCubeMeshExpression));
    cube.tasks.push_back(
        Task(kVFXOutputTaskFirst, processors.cubeShader, {}, {VFXMapping::Make("_Color", kCubeColorExpression)}));
    asset.GetSystemDescs().push_back(cube);

    VisualEffectInfo& infos = asset.GetInfos();
    VFXEventDesc play;
    play.name = GetVFXOnPlayEventName();
    // System 0 is the spawner, the first one appended above. Both events address it by that
    // position, so a system placed before it would be started and stopped in its stead.
    play.playSystems.push_back(0);
    infos.m_Events.push_back(play);
    VFXEventDesc stop;
    stop.name.Init("OnStop");
    stop.stopSystems.push_back(0);
    infos.m_Events.push_back(stop);
}
} // namespace vfxsample
} // namespace

bool MakeSampleVisualEffectKernels(const std::string& shaderFolder, std::vector<ComputeShader*>& shaders,
                                   std::string& error, bool withMetal)
{
    // The caller's list may already hold shaders. This marks where the new ones begin, so that a
    // failure destroys only those: with 2 on entry and an error in the second file, the shader at
    // index 2 is destroyed and the list shrinks back to 2.
    const size_t first = shaders.size();
    for (const char* file : sample_vfx::kKernelFiles)
    {
        ComputeShader* shader =
            BuildComputeShaderFromFile(shaderFolder + "/" + file, file, error, kInstanceIDNone, withMetal);
        if (shader == nullptr)
        {
            for (size_t i = first; i < shaders.size(); ++i)
                DeleteObjectAndUnregister(shaders[i]);
            shaders.resize(first);
            return false;
        }
        shaders.push_back(shader);
    }
    return true;
}

SampleVisualEffectProcessors SampleVisualEffectProcessorsOf(const std::vector<ComputeShader*>& kernels,
                                                            Shader* output, Mesh* cube, Shader* cubeShader)
{
    SampleVisualEffectProcessors processors;
    // Takes the last three, since the kernels are appended behind whatever the list held: with 5
    // entries they are at 2, 3 and 4. Their roles follow the order of kKernelFiles. With fewer
    // than three, all the kernel pointers stay null.
    if (kernels.size() >= 3)
    {
        const size_t first = kernels.size() - 3;
        processors.initialize = kernels[first];
        processors.update = kernels[first + 1];
        processors.cameraSort = kernels[first + 2];
    }
    processors.output = output;
    processors.cube = cube;
    processors.cubeShader = cubeShader;
    return processors;
}

// Makes the whole set of built-in meshes, keeps the cube and destroys the rest. The result is null
// if no entry has the cube's ID; otherwise it belongs to the caller.
Mesh* MakeSampleVisualEffectCube()
{
    Mesh* cube = nullptr;
    std::vector<std::pair<int64_t, Object*>> meshes = MakeBuiltinMeshes();
    for (std::pair<int64_t, Object*>& entry : meshes)
        if (entry.first == vfxsample::kBuiltinCubeFileID)
        {
            cube = static_cast<Mesh*>(entry.second);
            // Clearing the entry takes the cube out of the set. The erase below then drops the
            // empty entry, so DestroyBuiltinMeshes neither destroys the cube nor meets a null.
            entry.second = nullptr;
        }
    meshes.erase(std::remove_if(meshes.begin(), meshes.end(), [](const auto& entry) { return entry.second == nullptr; }),
                 meshes.end());
    DestroyBuiltinMeshes(meshes);
    if (cube != nullptr)
        cube->SetName("Sparks Cube");
    return cube;
}

// The three fill steps write to one new asset and meet only through the enum indices. Null
// processors are accepted and stored as empty references.
VisualEffectAsset* MakeSampleVisualEffectAsset(const SampleVisualEffectProcessors& processors)
{
    using namespace vfxsample;
    VisualEffectAsset* asset = CreateObjectFromCode<VisualEffectAsset>();
    asset->SetName("Sparks");
    FillExpressions(asset->GetInfos(), processors.cube);
    FillBuffers(asset->GetInfos());
    FillSystems(*asset, processors);
    // Built as a read would leave it.
    asset->RebuildDefaultAttributeBuffer();
    return asset;
}

void AppendSampleVisualEffectAsset(std::vector<GameSettingsAsset>& assets,
                                   const SampleVisualEffectProcessors& processors)
{
    assets.push_back({sample_vfx::kAsset, MakeSampleVisualEffectAsset(processors)});
    // With all processors set this adds four unlisted entries after the effect. Null ones are
    // skipped, so the default processors add none. The two shaders are not appended, although the
    // effect's tasks refer to them.
    for (Object* part : std::initializer_list<Object*>{processors.initialize, processors.update, processors.cameraSort,
                                                       processors.cube})
        if (part != nullptr)
            assets.push_back({std::string(), part, false});
}
