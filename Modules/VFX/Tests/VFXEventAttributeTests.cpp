// Event attributes laid out as their asset's, and spawner states: plans shared between equal layouts, merged
// where contiguous, attributes the source lacks kept, times through play and stop, and copies into and out of
// buffers without elements.
#include "Modules/VFX/Public/VFXBindings.h"
#include "Modules/VFX/Public/VFXSpawnerState.h"
#include "Modules/VFX/Tests/VisualEffectTestSupport.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

namespace
{
namespace vfxeventattributetests
{
using namespace vfxtest;

// The attribute first takes the layout of a playing asset's buffer, so the zero stride and empty
// data below can only come from InitFromAsset clearing it, not from a freshly created buffer.
TEST_F(VisualEffectTest, AttributesOfAnAssetWithoutCPUBuffersAreEmpty)
{
    VisualEffectAsset& bare = Asset();
    VFXEventAttribute* attribute = VFXEventAttribute::Create(kMemVFX);
    attribute->GetBuffer()->InitFromDesc(PlayingAsset().GetCPUBufferDescs()[0]);
    attribute->InitFromAsset(bare);
    EXPECT_EQ(0u, attribute->GetBuffer()->GetStride());
    EXPECT_EQ(0u, attribute->GetBuffer()->GetCapacity());
    EXPECT_TRUE(attribute->GetBuffer()->GetLayout().empty());
    EXPECT_TRUE(attribute->GetBuffer()->GetData().empty());
    VFXEventAttribute::Destroy(attribute, kMemVFX);
    // Destroying null has to be a no-op; the step has no expectation and passes by returning.
    VFXEventAttribute_CUSTOM_Internal_Destroy(nullptr);
}

class VFXSpawnerStateTest : public VisualEffectTest
{
protected:
    // CPU buffers: 0 the event layout (spawnCount, color), 1 the same layout, 2 color and "extra" only, 3 the
    // event layout without elements. The output: spawnCount, color, then "size" at word 4, holding 9.
    VisualEffect& Effect4()
    {
        // The tests read these buffers through effect.GetCPUBuffers() and pass their indices to
        // BuildPlans, so a new descriptor belongs at the end, before the effect is created.
        VisualEffectAsset& asset = PlayingAsset();
        dynamic_array<VFXCPUBufferDesc>& cpu = asset.GetInfos().m_CPUBuffers;
        cpu.push_back(CPUDesc(1, 4, {Element("spawnCount", kVFXValueFloat, 0), Element("color", kVFXValueFloat3, 1)},
                              {1, 2, 3, 4}));
        // Color sits at word 0 here but at word 1 in the output, so copying it needs a plan of its
        // own.
        cpu.push_back(
            CPUDesc(1, 4, {Element("color", kVFXValueFloat3, 0), Element("extra", kVFXValueFloat, 3)}, {5, 6, 7, 8}));
        cpu.push_back(CPUDesc(0, 4, {Element("spawnCount", kVFXValueFloat, 0), Element("color", kVFXValueFloat3, 1)}));
        asset.RebuildDefaultAttributeBuffer();
        return Effect(&asset);
    }
    // Whoever passes the result to BuildPlans gives it to the state, which destroys it along with
    // itself. It is allocated under kMemVFX, so the state has to use that label too.
    VFXEventAttribute* Output(uint32_t capacity = 1)
    {
        VFXEventAttribute* output = VFXEventAttribute::Create(kMemVFX);
        output->GetBuffer()->InitFromDesc(
            CPUDesc(capacity, 5,
                    {Element("spawnCount", kVFXValueFloat, 0), Element("color", kVFXValueFloat3, 1),
                     Element("size", kVFXValueFloat, 4)},
                    {0, 0, 0, 0, 9}));
        return output;
    }
    static dynamic_array<uint32_t> List(std::initializer_list<uint32_t> values)
    {
        dynamic_array<uint32_t> list(kMemTempAlloc);
        for (uint32_t value : values)
            list.push_back(value);
        return list;
    }
};

TEST_F(VFXSpawnerStateTest, EqualLayoutsShareOnePlanOfOneStepAndMissingAttributesKeepTheirValue)
{
    VisualEffect& effect = Effect4();
    VFXSpawnerState* state = ZORVA_NEW(VFXSpawnerState, kMemVFX)(kMemVFX);
    state->BuildPlans(effect, Output(), List({1, 2}), List({1}));
    ASSERT_EQ(2u, state->GetCopyPlans().size());
    // Slot 0 stands for the event layout of buffer 0, then come the indices of the first list and
    // those of the second. Buffers 0, 1, 2 and 1 thus give plans 0, 0, 1, 0.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 1, 0}),
              std::vector<uint32_t>(state->GetSlotPlans().begin(), state->GetSlotPlans().end()));
    // A step is a word count, a source word and a destination word. One word of spawnCount and
    // three of color adjoin in both layouts, so they merge into 4 words from 0 to 0.
    EXPECT_EQ((std::vector<uint32_t>{4, 0, 0}), Steps(state->GetCopyPlans()[0])) << "contiguous on both sides";
    EXPECT_EQ((std::vector<uint32_t>{3, 0, 1}), Steps(state->GetCopyPlans()[1]));

    const dynamic_array<uint32_t>& out = state->Attribute()->GetBuffer()->GetData();
    state->Play(effect.GetCPUBuffers()[1], 1);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 9}), std::vector<uint32_t>(out.begin(), out.end()));
    // Slot 2 uses the step {3, 0, 1}: 5, 6, 7 land in words 1 to 3. The 8 of "extra" has no place
    // in the output and is dropped, and word 0 keeps the 1 that Play wrote.
    state->Stop(effect.GetCPUBuffers()[2], 2);
    EXPECT_EQ((std::vector<uint32_t>{1, 5, 6, 7, 9}), std::vector<uint32_t>(out.begin(), out.end()))
        << "spawnCount and size are not in the source";
    VFXSpawnerState::Destroy(state, kMemVFX);
}

TEST_F(VFXSpawnerStateTest, StopKeepsTheTimeAndPlayRestartsIt)
{
    VisualEffect& effect = Effect4();
    // State and attribute are both made under kMemDefault because the script-side destroy call at
    // the end frees them under that label.
    VFXSpawnerState* state = ZORVA_NEW(VFXSpawnerState, kMemDefault)(kMemDefault);
    VFXEventAttribute* output = VFXEventAttribute::Create(kMemDefault);
    output->GetBuffer()->InitFromDesc(effect.GetAsset()->GetCPUBufferDescs()[0]);
    // With both lists empty only slot 0 remains, which pairs with the asset's default attribute
    // buffer.
    state->BuildPlans(effect, output, List({}), List({}));
    EXPECT_FALSE(state->IsPlaying());
    state->Play(effect.GetAsset()->GetDefaultAttributeBuffer(), 0);
    EXPECT_TRUE(state->IsPlaying());
    ASSERT_NE(nullptr, state->SpawnCount());
    state->BeginFrame(0.5f);
    EXPECT_EQ(0.0f, *state->SpawnCount());
    // Each call adds the 0.5 given to BeginFrame, so the total is exactly 1 when Stop leaves it
    // alone, and 0 after the next Play.
    state->AdvanceTime();
    state->AdvanceTime();
    state->Stop(effect.GetAsset()->GetDefaultAttributeBuffer(), 0);
    EXPECT_FALSE(state->IsPlaying());
    EXPECT_EQ(1.0f, state->TotalTime());
    state->Play(effect.GetAsset()->GetDefaultAttributeBuffer(), 0);
    EXPECT_EQ(0.0f, state->TotalTime());
    // The script side's destruction: the state and the attribute it owns, under the default label.
    VFXSpawnerState_CUSTOM_Internal_Destroy(state);
}

// A buffer of capacity 0 keeps its layout but holds no word: a plan made while both held one copies nothing
// into it or out of it.
TEST_F(VFXSpawnerStateTest, BuffersWithoutElementsTakeAndGiveNothing)
{
    VisualEffect& effect = Effect4();
    VFXSpawnerState* state = ZORVA_NEW(VFXSpawnerState, kMemVFX)(kMemVFX);
    state->BuildPlans(effect, Output(), List({1}), List({}));
    ASSERT_EQ((std::vector<uint32_t>{4, 0, 0}), Steps(state->GetCopyPlans()[state->GetSlotPlans()[1]]));
    VFXAttributeBuffer& out = *state->Attribute()->GetBuffer();
    // Slot 1 was planned for buffer 1 and still asks for 4 words, while buffer 3 has the same
    // layout and no data. The copy must check the real size, not just the plan.
    state->Play(effect.GetCPUBuffers()[3], 1);
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 9}), Words(out)) << "a source without elements";

    // Reinitialising the output after BuildPlans leaves the plans as they were, so now the
    // destination is the side without words.
    out.InitFromDesc(CPUDesc(0, 5, {Element("spawnCount", kVFXValueFloat, 0), Element("color", kVFXValueFloat3, 1)}));
    // The layout still names spawnCount, so the null SpawnCount below comes from the missing
    // element. BeginFrame has to cope with that null as well.
    ASSERT_FALSE(out.GetLayout().empty());
    state->Play(effect.GetCPUBuffers()[1], 1);
    state->Stop(effect.GetCPUBuffers()[1], 1);
    state->BeginFrame(0.1f);
    EXPECT_EQ(nullptr, state->SpawnCount());
    EXPECT_TRUE(out.GetData().empty());
    VFXSpawnerState::Destroy(state, kMemVFX);
}
TEST(VFXInternalCalls, TheDestroyCallsAreRegisteredUnderTheirScriptNames)
{
    // Names resolve only after registration. Each is the full script type name, two colons and the
    // method, so renaming the script type or method must be matched in the registration.
    RegisterAllInternalCalls();
    EXPECT_EQ(reinterpret_cast<Tarvik::NativeFunction>(&VFXEventAttribute_CUSTOM_Internal_Destroy),
              Tarvik::ResolveInternalCall("ZorvaEngine.Experimental.VFX.VFXEventAttribute::Internal_Destroy"));
    EXPECT_EQ(reinterpret_cast<Tarvik::NativeFunction>(&VFXSpawnerState_CUSTOM_Internal_Destroy),
              Tarvik::ResolveInternalCall("ZorvaEngine.Experimental.VFX.VFXSpawnerState::Internal_Destroy"));
}
} // namespace vfxeventattributetests
} // namespace
