// Particle systems: what they count from their spawners, the keyed work they queue each frame, which
// descriptions they refuse and how many primitives their draws ask for.

#include "Modules/VFX/Public/Systems/VFXParticleSystem.h"
#include "Modules/VFX/Public/VFXExpressionContainer.h"
#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Tests/VFXManagerTestSupport.h"
#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vfxtest
{
namespace
{
// GPU buffers of the sample description, by index.
enum : int32_t
{
    // These double as indices into the effect's GPU buffers, so their order has to match the order
    // in which ParticleAsset pushes the buffers and lists their names.
    kAttributes,
    kDeadList,
    kDeadListCount,
    kIndirect,
    kSource,
    kSortA,
    kSortB,
};

// CPU buffers hold plain 32-bit words, so a float goes in as its bit pattern: 1.0f becomes
// 0x3F800000.
uint32_t Bits(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

class VFXParticleSystemTest : public VFXManagerTest
{
protected:
    void SetUp() override
    {
        VFXManagerTest::SetUp();
        Manager();
        // One compute shader serves the initialisation and the updates. The unqualified Shader is
        // a helper of the fixture here, which is why the class has to be written as ::Shader.
        m_Kernel = Shader({{"Init", {}}, {"Update", {}}}, nullptr);
        m_Objects.push_back(CreateObjectFromCode<::Shader>());
        m_Output = static_cast<::Shader*>(m_Objects.back());
    }

    // Fills in a buffer description. The layout and capacity matter just for the source buffer, so
    // the others leave them at their defaults.
    static VFXGPUBufferDesc Gpu(uint32_t size, uint32_t stride, int32_t type,
                                std::initializer_list<VFXLayoutElementDesc> layout = {}, uint32_t capacity = 0)
    {
        VFXGPUBufferDesc desc;
        desc.size = size;
        desc.stride = stride;
        desc.type = type;
        desc.capacity = capacity;
        for (const VFXLayoutElementDesc& element : layout)
            desc.layout.push_back(element);
        return desc;
    }
    // Output types, from kVFXOutputTaskFirst up, run the render shader, and lower types run the
    // compute shader.
    VFXTaskDesc Task(int32_t type) const
    {
        VFXTaskDesc task;
        task.type = type;
        if (type >= kVFXOutputTaskFirst)
            task.processor = PPtr<NamedObject>(m_Output);
        else
            task.processor = PPtr<NamedObject>(m_Kernel);
        return task;
    }
    // Capacity 100 with the given flags; one spawner input per count; an initialisation, the updates and one
    // output of the type. Every buffer is mapped.
    VisualEffectAsset& ParticleAsset(int32_t flags, std::vector<float> inputs, std::vector<int32_t> updates,
                                     int32_t output = 0x40000002, bool indirectOutput = false)
    {
        VisualEffectAsset& asset = Asset();
        VisualEffectInfo& infos = asset.GetInfos();
        // The pushes follow the order of the enum above. The sizes of 100 match the system's
        // capacity, and the 64 words of the attribute buffer are what the reset test expects to
        // see zeroed.
        infos.m_Buffers.push_back(Gpu(64, 4, 1));
        infos.m_Buffers.push_back(Gpu(100, 4, 2));
        infos.m_Buffers.push_back(Gpu(1, 4, 1));
        infos.m_Buffers.push_back(Gpu(100, 4, 2));
        // Two elements: "value" in bucket 0, "other" in bucket 1 right after them.
        infos.m_Buffers.push_back(
            Gpu(2, 8, 1, {Element("value", kVFXValueFloat, 0, 0, 1), Element("other", kVFXValueFloat, 0, 1, 1)}, 2));
        infos.m_Buffers.push_back(Gpu(100, 8, 1));
        infos.m_Buffers.push_back(Gpu(100, 8, 1));
        VFXSystemDesc system;
        system.type = kVFXParticleSystem;
        system.flags = flags;
        system.capacity = 100;
        const char* names[] = {"attributeBuffer",       "deadList",    "deadListCount", "indirectBuffer",
                               "sourceAttributeBuffer", "sortBufferA", "sortBufferB"};
        for (int32_t i = 0; i < 7; ++i)
            system.buffers.push_back(VFXMapping::Make(names[i], i));
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            // One element of three words: the spawn count as float bits, then the raw markers 10 +
            // i and 20 + i. Input 1 thus carries 11 and 21, and a gathered word can be traced to
            // its input and attribute.
            infos.m_CPUBuffers.push_back(
                CPUDesc(1, 3,
                        {Element("spawnCount", kVFXValueFloat, 0), Element("value", kVFXValueFloat, 1),
                         Element("other", kVFXValueFloat, 2)},
                        {Bits(inputs[i]), uint32_t(10 + i), uint32_t(20 + i)}));
            // All inputs share one name and differ by index. That index counts CPU buffers, so
            // input 0 doesn't clash with GPU buffer 0.
            system.buffers.push_back(VFXMapping::Make("spawner_input", int32_t(i)));
        }
        // Task 0 is the initialisation, the updates follow and the output comes last. With a
        // single update the output is task 2, the index that the tests use for tasks[2] and
        // GetRenderCallback.
        system.tasks.push_back(Task(kVFXInitializeTask));
        for (int32_t type : updates)
            system.tasks.push_back(Task(type));
        VFXTaskDesc out = Task(output);
        // Needs kVFXSystemHasIndirectDraw among the flags; the table of refused descriptions has a
        // case without it.
        if (indirectOutput)
            out.params.push_back(VFXMapping::Make("indirectDraw", 1));
        system.tasks.push_back(out);
        asset.GetSystemDescs().push_back(system);
        infos.m_CullingFlags = 0;
        return asset;
    }
    // Null when the description was refused. The cast relies on the sample asset describing a
    // single system, a particle system.
    static VFXParticleSystem* Particles(VisualEffect& effect)
    {
        return effect.GetSystems().empty() ? nullptr : static_cast<VFXParticleSystem*>(effect.GetSystems()[0]);
    }
    // One update into a fresh batch; the update list's keys in run order.
    std::vector<uint32_t> UpdateKeys(VFXParticleSystem& system, bool culled, VFXFrameBatch& batch)
    {
        // Drops what an earlier frame queued, so the keys returned belong to this update alone.
        // The batch comes from the caller, who can look at its lists and indirect arguments
        // afterwards.
        batch.Reset(nullptr);
        VFXEvaluationContext context;
        context.culled = culled;
        system.Update(context, batch);
        VFXCommandList& list = batch.GetUpdateList();
        // Commands are queued in whatever order the system reaches them, and sorting by key gives
        // the order in which they run. Commands that share a key each show up, so a key can appear
        // twice in the result.
        list.Sort();
        std::vector<uint32_t> keys;
        for (size_t i = 0; i < list.GetCommandCount(); ++i)
            keys.push_back(list.GetKey(i));
        return keys;
    }
    void SetInput(VisualEffect& effect, size_t input, float count)
    {
        effect.GetCPUBuffers()[input].GetData()[0] = Bits(count);
    }

    ComputeShader* m_Kernel = nullptr;
    ::Shader* m_Output = nullptr;
};

TEST_F(VFXParticleSystemTest, SpawnsAreTruncatedPerInputAndCappedByTheCapacityWithoutADeadList)
{
    VisualEffect& effect = Effect(&ParticleAsset(0, {60}, {kVFXUpdateTask}));
    VFXParticleSystem* system = Particles(effect);
    ASSERT_NE(nullptr, system);
    VFXFrameBatch batch(kMemTempAlloc);
    // The capacity is 100 and without a dead list no slot is given back. The first frame takes 60,
    // the second the 40 that are left, and the third gets nothing.
    const uint32_t expected[] = {60, 40, 0};
    for (uint32_t spawned : expected)
    {
        UpdateKeys(*system, false, batch);
        EXPECT_EQ(spawned, system->GetSpawnedCount());
    }
    EXPECT_EQ(100u, system->GetMaxCount()) << "without a dead list the kernels see the spawned total";
    system->Reset();
    UpdateKeys(*system, false, batch);
    EXPECT_EQ(60u, system->GetSpawnedCount()) << "a reset starts over";

    // Each input is truncated before adding, so 2 + 2 = 4. Truncating the sum of 5.8 would give 5.
    VisualEffect& two = Effect(&ParticleAsset(0, {2.9f, 2.9f}, {kVFXUpdateTask}));
    UpdateKeys(*Particles(two), false, batch);
    EXPECT_EQ(4u, Particles(two)->GetSpawnedCount());

    VisualEffect& dead = Effect(&ParticleAsset(kVFXSystemHasDeadList, {7}, {kVFXUpdateTask}));
    UpdateKeys(*Particles(dead), false, batch);
    // Freed slots can lie anywhere in the buffer, so the whole capacity is reported although just
    // 7 were spawned.
    EXPECT_EQ(100u, Particles(dead)->GetMaxCount()) << "with a dead list the kernels see the capacity";
}

TEST_F(VFXParticleSystemTest, ResetFillsTheDeadListAndItsCountAndZeroesTheAttributes)
{
    VisualEffect& effect = Effect(&ParticleAsset(kVFXSystemHasDeadList, {1}, {kVFXUpdateTask}));
    VFXParticleSystem* system = Particles(effect);
    ASSERT_NE(nullptr, system);
    // Forgets the uploads and dispatches made while the effect was created, so those found below
    // come from this Reset.
    m_Device.Clear();
    system->Reset();
    const std::vector<VFXComputeDevice::Upload> count = m_Device.UploadsTo(*effect.GetGPUBuffers()[kDeadListCount]);
    ASSERT_FALSE(count.empty());
    // After a reset all 100 slots are free, so the count equals the capacity.
    EXPECT_EQ(std::vector<uint32_t>{100}, count.back().words);
    EXPECT_EQ(size_t(1), DispatchesOf("CSVFXInitDeadListBuffer").size()) << "the dead list is filled";
    const std::vector<VFXComputeDevice::Upload> zero = m_Device.UploadsTo(*effect.GetGPUBuffers()[kAttributes]);
    ASSERT_FALSE(zero.empty());
    // The whole attribute buffer is cleared, 64 words by the sample's description. The last upload
    // is the one that counts, since it decides what the buffer holds.
    EXPECT_EQ(std::vector<uint32_t>(64, 0u), zero.back().words);
    EXPECT_EQ(0u, system->GetSpawnIndex());
}

TEST_F(VFXParticleSystemTest, AFrameQueuesItsStepsInKeyOrderAndACulledFrameSkipsTheOutputs)
{
    // Two updates show that each takes a key of its own, 4 and 5, and pushes the later steps back:
    // the output set-up to 6 and the copies to 7.
    VisualEffect& effect = Effect(&ParticleAsset(kVFXSystemHasDeadList | kVFXSystemHasIndirectDraw, {5},
                                                 {kVFXUpdateTask, kVFXUpdateTask}, 0x40000002, true));
    VFXParticleSystem* system = Particles(effect);
    ASSERT_NE(nullptr, system);
    VFXFrameBatch batch(kMemTempAlloc);
    // Reset, spawn upload, init, two updates, output set-up, dead-list copy before the output's counter copy.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 3, 4, 5, 6, 7, 7}), UpdateKeys(*system, false, batch));
    VFXCommandList& list = batch.GetUpdateList();
    // The single indirect output adds one item of indirect arguments.
    EXPECT_EQ(size_t(1), size_t(batch.GetIndirectArgs().GetCount()));
    const uint32_t* entry = static_cast<const uint32_t*>(batch.GetIndirectArgs().GetEntry(0));
    EXPECT_EQ(2u, entry[0]) << "a quad output's arguments";
    (void)list;

    // The dead-list copy remains on a culled frame, since spawning goes on and needs the number of
    // free slots. The 6 and one of the two 7s are gone.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 3, 4, 5, 7}), UpdateKeys(*system, true, batch))
        << "culled: spawned, initialised and updated, but no output set-up and no counter copy";
    // UpdateKeys has reset the batch, so a count of 0 means that the culled frame added no item.
    EXPECT_EQ(0u, batch.GetIndirectArgs().GetCount());
}

TEST_F(VFXParticleSystemTest, EachEventOutputBufferChainsAnArgumentsItemOntoItsHead)
{
    VisualEffectAsset& asset = ParticleAsset(0, {2}, {kVFXUpdateTask});
    // Gives the update an event list, with sort buffer A standing in for it. The asset has to be
    // changed before Effect() makes the effect.
    asset.GetSystemDescs()[0].tasks[1].buffers.push_back(VFXMapping::Make("eventListOutHit", kSortA));
    VisualEffect& effect = Effect(&asset);
    VFXParticleSystem* system = Particles(effect);
    ASSERT_NE(nullptr, system);
    VFXFrameBatch batch(kMemTempAlloc);
    batch.Reset(nullptr);
    VFXEvaluationContext context;
    // Culled on purpose, as this leaves no output items among the arguments and shows that events
    // are still handled.
    context.culled = true;
    // Calls Update directly because UpdateKeys would reset the batch. Both items have to end up in
    // the same batch for the second to link to the first.
    for (int frame = 0; frame < 2; ++frame)
        system->Update(context, batch);
    ASSERT_EQ(2u, batch.GetIndirectArgs().GetCount());
    const uint32_t* second = static_cast<const uint32_t*>(batch.GetIndirectArgs().GetEntry(1));
    EXPECT_EQ(0xFFFFFFFFu, second[0]);
    // An item's second word holds the index of the item that was the head before it. The chain
    // runs from newest to oldest: the buffer's entry gives 1, and item 1 leads to item 0.
    EXPECT_EQ(0u, second[1]) << "the head before it: the first item";
    EXPECT_EQ(1, effect.GetGPUBufferEntries()[kSortA]) << "the new item is the head";
    VFXCommandList& list = batch.GetUpdateList();
    list.Sort();
    EXPECT_EQ(0u, list.GetKey(0)) << "the counters are reset first, even culled";
    // One update puts the output set-up at 5 and the dead-list copy at 6; the event counts come
    // one step after that.
    EXPECT_EQ(7u, list.GetKey(list.GetCommandCount() - 1)) << "the event counts are copied last";
}

TEST_F(VFXParticleSystemTest, ACameraSortingUpdateGoesOnTheRenderListBeforeItsSort)
{
    VisualEffect& effect = Effect(&ParticleAsset(kVFXSystemHasDeadList | kVFXSystemHasIndirectDraw, {5},
                                                 {kVFXCameraSortUpdateTask}, 0x40000002, true));
    VFXParticleSystem* system = Particles(effect);
    ASSERT_NE(nullptr, system);
    VFXFrameBatch batch(kMemTempAlloc);
    const std::vector<uint32_t> keys = UpdateKeys(*system, false, batch);
    // The sorting update still uses up key 4, although its command sits on the render list. The
    // output set-up therefore stays at 5 and the two copies at 6, as with an ordinary update.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 3, 5, 6, 6}), keys) << "no update step on the update list";
    VFXCommandList& render = batch.GetRenderList();
    render.Sort();
    ASSERT_GE(render.GetCommandCount(), size_t(2));
    // Key 0 is the update that prepares the sort and key 1 the sort itself, which needs the
    // update's results.
    EXPECT_EQ(0u, render.GetKey(0));
    EXPECT_EQ(1u, render.GetKey(1));
    // Empties the render list explicitly, so that commands of the visible frame can't be counted
    // for the culled one.
    batch.GetRenderList().Reset();
    UpdateKeys(*system, true, batch);
    EXPECT_EQ(size_t(0), batch.GetRenderList().GetCommandCount()) << "a culled frame sorts nothing";
}

TEST_F(VFXParticleSystemTest, InputsBeyondTheSourceBuffersElementsAreNotGathered)
{
    // Three inputs for a source buffer with room for two elements. Input 2 carries 12 and 22; its
    // first word would land on word 2, where the 20 of input 0 belongs.
    VisualEffect& effect = Effect(&ParticleAsset(0, {1, 1, 1}, {kVFXUpdateTask}));
    VFXParticleSystem* system = Particles(effect);
    ASSERT_NE(nullptr, system);
    VFXFrameBatch batch(kMemTempAlloc);
    UpdateKeys(*system, false, batch);
    // value of inputs 0 and 1, then other of inputs 0 and 1; input 2 would have written over other 0.
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 20, 21}),
              std::vector<uint32_t>(system->GetSourceStaging().begin(), system->GetSourceStaging().end()));
}

// One way to break a description that is otherwise accepted. The name becomes part of the test's
// name, so it has to be a valid identifier and unique in the table.
struct RefusedCase
{
    const char* name;
    std::function<void(VFXSystemDesc&)> change;
};

class VFXParticleValidationTest : public VFXParticleSystemTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(VFXParticleValidationTest, CreatesNoSystem)
{
    // The unchanged description comes first, to prove that it makes a system. Without that, a
    // sample that was refused for some other reason would let all the cases pass.
    VisualEffectAsset& asset = ParticleAsset(kVFXSystemHasIndirectDraw, {1}, {kVFXUpdateTask}, 0x40000002, true);
    VisualEffect& valid = Effect(&asset);
    ASSERT_NE(nullptr, Particles(valid)) << "the unchanged description makes a system";
    VisualEffectAsset& changed = ParticleAsset(kVFXSystemHasIndirectDraw, {1}, {kVFXUpdateTask}, 0x40000002, true);
    // Changes a second asset of its own and does so before its effect is made, since the
    // description is judged when the system is created.
    GetParam().change(changed.GetSystemDescs()[0]);
    VisualEffect& effect = Effect(&changed);
    EXPECT_TRUE(effect.GetSystems().empty());
}

// Renames the mapping rather than erasing it, so the other mappings keep their places. Each
// mapping of that name is renamed, and a name that isn't there changes nothing.
void Unmap(VFXSystemDesc& desc, const char* name)
{
    for (VFXMapping& mapping : desc.buffers)
        if (std::strcmp(mapping.nameId.GetName(), name) == 0)
            mapping.nameId.Init("unused");
}

// The changes count on the sample's task order: tasks[0] is the initialisation, tasks[1] the
// update and tasks[2] the output. Each case should break one rule, so that a pass points at that
// rule.
INSTANTIATE_TEST_SUITE_P(
    Table, VFXParticleValidationTest,
    ::testing::Values(
        RefusedCase{"InitialisationAfterAnUpdate", [](VFXSystemDesc& d) { std::swap(d.tasks[0], d.tasks[1]); }},
        RefusedCase{"IndirectDrawWithoutTheFlag", [](VFXSystemDesc& d) { d.flags = 0; }},
        RefusedCase{"MeshOutputWithoutAMesh", [](VFXSystemDesc& d) { d.tasks[2].type = 0x40000004; }},
        RefusedCase{"NoAttributeBuffer", [](VFXSystemDesc& d) { Unmap(d, "attributeBuffer"); }},
        RefusedCase{"DeadListFlagWithoutADeadList",
                    [](VFXSystemDesc& d)
                    {
                        // The sample in this test is built without the dead-list flag, so the case
                        // has to add it; without the flag the missing buffer would not matter.
                        d.flags |= kVFXSystemHasDeadList;
                        Unmap(d, "deadList");
                    }},
        RefusedCase{"GpuEventsWithoutAnEventList", [](VFXSystemDesc& d) { d.flags |= kVFXSystemHasGpuEvents; }},
        RefusedCase{"CameraSortWithoutSortBuffers",
                    [](VFXSystemDesc& d)
                    {
                        d.tasks[1].type = kVFXCameraSortUpdateTask;
                        // Sort buffer B stays mapped, so one missing buffer of the pair is enough
                        // for a refusal.
                        Unmap(d, "sortBufferA");
                    }},
        RefusedCase{"CameraSortWithoutAnIndirectBuffer",
                    [](VFXSystemDesc& d)
                    {
                        d.tasks[1].type = kVFXCameraSortUpdateTask;
                        // An indirect output would need the indirect buffer as well. Taking out
                        // its parameter and the flag leaves the camera sort as the one user of the
                        // buffer, so the refusal can be put down to it.
                        d.tasks[2].params.clear();
                        d.flags = 0;
                        Unmap(d, "indirectBuffer");
                    }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Expression 0 the sub-mesh mask (word 0), expression 1 the mesh (words 2 and 3).
TEST_F(VFXParticleSystemTest, MeshOutputsDrawTheMaskedSubMeshesOnlyWithInstancing)
{
    VisualEffectAsset& asset = ParticleAsset(0, {3}, {kVFXUpdateTask}, 0x40000004);
    VisualEffectInfo& infos = asset.GetInfos();
    const int32_t types[2] = {kVFXValueUint32, kVFXValueMesh};
    // The mesh is an object and takes two words, 2 and 3. The same offsets are used below when the
    // values are written.
    const int32_t words[2] = {0, 2};
    for (int i = 0; i < 2; ++i)
    {
        VFXExpressionContainer::Expression expression;
        expression.op = kVFXValueOp;
        expression.valueIndex = words[i];
        expression.data[3] = types[i];
        infos.m_Expressions.m_Expressions.push_back(expression);
    }
    infos.m_Expressions.Refresh();
    // Task 2 is the output, as the sample has one update. The mappings are added before Effect(),
    // since a mesh output without a mesh is refused.
    VFXTaskDesc& output = asset.GetSystemDescs()[0].tasks[2];
    // Maps to expression 0 on purpose: index 0 is a valid expression and must not be mistaken for
    // a missing mapping.
    output.params.push_back(VFXMapping::Make("subMeshMask", 0));
    output.params.push_back(VFXMapping::Make("mesh", 1));
    VisualEffect& effect = Effect(&asset);
    VFXParticleSystem* system = Particles(effect);
    ASSERT_NE(nullptr, system);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    m_Objects.push_back(mesh);
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    mesh->SetSubMeshCount(3, false);
    const uint32_t indices[3] = {0, 1, 2};
    for (int s = 0; s < 3; ++s)
        mesh->SetIndices(indices, 3, s, kPrimitiveTriangles);
    VFXValueContainer& values = effect.GetValueContainer();
    values.SetObject(2, mesh->GetInstanceID());
    values.GetWords()[0] = 0;
    EXPECT_EQ(nullptr, system->GetRenderCallback(nullptr, 2).draw) << "mask 0 draws nothing";
    // Bits 0 and 2 pick the first and third of the three sub-meshes.
    values.GetWords()[0] = 0b101;
    const VFXRenderCallback callback = system->GetRenderCallback(nullptr, 2);
    ASSERT_NE(nullptr, callback.draw) << "a mask mapped to expression 0 reads that expression";

    // The capabilities are global, so they are saved here and put back right after the draws. No
    // assertion stands in between, as a failing ASSERT would return and leave the changed value to
    // later tests.
    const uint32_t caps = GetGraphicsCaps().shaderCaps;
    GetGraphicsCaps().shaderCaps &= ~uint32_t(kShaderRequireInstancing);
    LogCapture log;
    m_Device.ClearCalls();
    callback.draw(callback.userData, 1u);
    // Draws a second time to show that the error is logged for each refused draw, and not just
    // once.
    callback.draw(callback.userData, 1u);
    GetGraphicsCaps().shaderCaps = caps;
    EXPECT_EQ(2, log.Count("VFXMesh rendering requires instancing"));
    EXPECT_EQ(size_t(0), m_Device.CountCalls(kGfxOpDrawBuffers));
}

// One direct draw: the output type, the number of particles spawned, and the indices per instance
// and instances that the draw should ask for.
struct DrawCase
{
    const char* name;
    int32_t output;
    float spawned;
    int32_t indices;
    int32_t instances;
};

class VFXParticleDrawTest : public VFXParticleSystemTest, public ::testing::WithParamInterface<DrawCase>
{
};

TEST_P(VFXParticleDrawTest, DirectDrawsBatchLargeCounts)
{
    const DrawCase& c = GetParam();
    VisualEffect& effect = Effect(&ParticleAsset(0, {c.spawned}, {kVFXUpdateTask}, c.output));
    VFXParticleSystem* system = Particles(effect);
    ASSERT_NE(nullptr, system);
    // A larger capacity than the sample's 100.
    const_cast<VFXSystemDesc&>(effect.GetAsset()->GetSystemDescs()[0]).capacity = 20000;
    VFXFrameBatch batch(kMemTempAlloc);
    UpdateKeys(*system, false, batch);
    // Confirms that the raised capacity was used. With the sample's 100 the spawned total would
    // stop there, and the large draws below would never be reached.
    ASSERT_EQ(uint32_t(c.spawned), system->GetMaxCount());
    const VFXRenderCallback callback = system->GetRenderCallback(nullptr, 2);
    ASSERT_NE(nullptr, callback.draw);
    // Removes what the update sent to the device, so the one indexed draw counted below is the
    // callback's.
    m_Device.Clear();
    // The batches above one instance need instancing.
    const uint32_t caps = GetGraphicsCaps().shaderCaps;
    // Set by hand so that the result doesn't depend on the machine running the test, and put back
    // straight after the draw.
    GetGraphicsCaps().shaderCaps |= kShaderRequireInstancing;
    callback.draw(callback.userData, 0);
    GetGraphicsCaps().shaderCaps = caps;
    ASSERT_EQ(size_t(1), m_Device.indexedDraws.size());
    EXPECT_EQ(c.indices, m_Device.indexedDraws[0].first);
    EXPECT_EQ(c.instances, m_Device.indexedDraws[0].second);
}

// A quad takes 6 indices and a hexahedron 36, so 16384 quads give 98304 indices in one instance.
// One particle more switches to batches: 12288 / 6 = 2048 quads per instance, and 16385 need 9 of
// them, as 8 hold just 16384. For hexahedra 36864 / 36 = 1024 per instance, and 8193 again need 9.
// Each pair of cases sits on both sides of its limit.
INSTANTIATE_TEST_SUITE_P(Table, VFXParticleDrawTest,
                         ::testing::Values(DrawCase{"Quads16384", 0x40000002, 16384, 98304, 1},
                                           DrawCase{"Quads16385", 0x40000002, 16385, 12288, 9},
                                           DrawCase{"Hexahedra8192", 0x40000003, 8192, 8192 * 36, 1},
                                           DrawCase{"Hexahedra8193", 0x40000003, 8193, 36864, 9}),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });
} // namespace
} // namespace vfxtest
