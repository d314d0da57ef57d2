// Spawner systems: the descriptions they refuse and why, the blocks their tasks make, the spawn count consumers
// read frame by frame with its fraction carried, and the start and stop inputs fed by other spawners.
#include "Modules/VFX/Tests/VFXSpawnerTestSupport.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
namespace vfxspawnersystemtests
{
using namespace vfxtest;

constexpr int32_t kConstantRate = 0x10000000;
constexpr int32_t kBurst = 0x10000001;

// Tests the mode as a bit mask, so an error is found whatever other bits its entry carries, and
// plain messages don't disturb the expected counts.
std::vector<LogCapture::Entry> Errors(const LogCapture& log)
{
    std::vector<LogCapture::Entry> errors;
    for (const LogCapture::Entry& entry : log.Entries())
        if ((entry.mode & kLogModeError) != 0)
            errors.push_back(entry);
    return errors;
}

// Stands in for a feeding spawner by writing the value's bits over the first word of the effect's
// own buffer, which is where Buffer() places spawnCount. The index must name a buffer that holds
// at least one element.
void SetFirstFloat(VisualEffect& effect, uint32_t buffer, float value)
{
    std::memcpy(effect.GetCPUBuffers()[buffer].GetData().data(), &value, sizeof(value));
}

// A change made to system 0 of an otherwise valid asset, and the outcome expected from it.
struct ValidationCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs after the shared setup: system 0 already has task 0 and an output mapping, and buffers
    // 0 to 2 exist. A buffer pushed here is therefore number 3.
    std::function<void(SpawnerAssetBuilder&)> build;
    // The error the spawner is refused with, or null when it is created.
    const char* message;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ValidationCase& c, std::ostream* out)
{
    *out << c.name;
}

// The parameter comes in through WithParamInterface because the fixture already derives from a
// test class; TestWithParam would bring in a second one.
class VFXSpawnerValidationTest : public VFXSpawnerTest, public ::testing::WithParamInterface<ValidationCase>
{
};

// Three CPU buffers holding a spawn count, a second system that is a spawner too.
TEST_P(VFXSpawnerValidationTest, RefusesWithOneErrorAndTheOtherSystemsAreMade)
{
    const ValidationCase& c = GetParam();
    SpawnerAssetBuilder builder = Build();
    for (int i = 0; i < 3; ++i)
        builder.Buffer();
    builder.Map("spawner_output", 0);
    builder.Task(kConstantRate, {VFXMapping::Make("Rate", builder.Float(1.0f))});
    // This is system 1, writing to buffer 1. The cases change system 0 alone, so its presence
    // after Play shows that one refusal doesn't end the creation of the rest.
    const uint32_t other = builder.AddSpawner();
    builder.Map("spawner_output", 1, other);
    c.build(builder);
    LogCapture log;
    VisualEffect& effect = Play(builder.GetAsset());
    EXPECT_NE(nullptr, effect.FindSystem(other)) << "the component's other systems are made";
    const std::vector<LogCapture::Entry> errors = Errors(log);
    if (c.message == nullptr)
    {
        EXPECT_NE(nullptr, effect.FindSystem(0));
        EXPECT_TRUE(errors.empty()) << log.Console();
        return;
    }
    EXPECT_EQ(nullptr, effect.FindSystem(0));
    // Must be an ASSERT: with an empty list the accesses to errors[0] below would be out of
    // bounds.
    ASSERT_EQ(1u, errors.size()) << log.Console();
    EXPECT_EQ(c.message, errors[0].message);
    EXPECT_EQ("Modules/VFX/Public/Systems/VFXSpawnerSystem", errors[0].file);
}

// The rows rely on the shared setup for everything they don't change. In the negative row,
// uint32_t(-1) is turned back into int32_t by Map, which is why the message shows -1 and not a
// huge number.
const ValidationCase kValidationCases[] = {
    {"Valid", [](SpawnerAssetBuilder&) {}, nullptr},
    {"InitializeTaskAtIndex2",
     [](SpawnerAssetBuilder& b)
     {
         // The shared setup made task 0, so this one is task 1 and the initialize task lands at
         // index 2, the number in the message. The valid task in between shows that the index
         // reported is that of the offending task.
         b.Task(kConstantRate);
         b.Task(kVFXInitializeTask);
     },
     "Unexpected task in spawner at : 2"},
    {"ParticleInputName", [](SpawnerAssetBuilder& b) { b.Map("spawner_input", 1); },
     "Unexpected buffer output : spawner_input"},
    {"BufferIndex5Of3", [](SpawnerAssetBuilder& b) { b.Map("spawner_input_OnPlay", 5); },
     "BufferMapping is out of range : 5 (max 3)"},
    {"NegativeBufferIndex", [](SpawnerAssetBuilder& b) { b.Map("spawner_input_OnStop", uint32_t(-1)); },
     "BufferMapping is out of range : -1 (max 3)"},
    {"IntSpawnCount",
     [](SpawnerAssetBuilder& b)
     {
         // Name and offset are right here and only the value type is wrong, so a check by name
         // alone would let it through.
         b.GetAsset().GetInfos().m_CPUBuffers.push_back(CPUDesc(1, 1, {Element("spawnCount", kVFXValueInt32, 0)}));
         b.Map("spawner_input_OnPlay", 3);
     },
     "VFXCPUBuffer except a spawnCount in the layout"},
    {"SpawnCountAtOffset1",
     [](SpawnerAssetBuilder& b)
     {
         // Name and type are right, but the element starts at word 1; the stride of 2 makes room
         // for it.
         b.GetAsset().GetInfos().m_CPUBuffers.push_back(CPUDesc(1, 2, {Element("spawnCount", kVFXValueFloat, 1)}));
         b.Map("spawner_input_OnPlay", 3);
     },
     "VFXCPUBuffer except a spawnCount in the layout"},
    // A buffer of no element keeps its layout but holds no word to read or write.
    {"OutputOfCapacity0",
     [](SpawnerAssetBuilder& b)
     {
         // Drops the valid mapping to buffer 0, which leaves the empty buffer as the system's sole
         // output.
         b.System().buffers.clear();
         b.GetAsset().GetInfos().m_CPUBuffers.push_back(CPUDesc(0, 1, {Element("spawnCount", kVFXValueFloat, 0)}));
         b.Map("spawner_output", 3);
     },
     "VFXCPUBuffer except a spawnCount in the layout"},
    {"OnlyAStartInput",
     [](SpawnerAssetBuilder& b)
     {
         // The start input maps a valid buffer, so the absence of an output is all that remains to
         // be refused.
         b.System().buffers.clear();
         b.Map("spawner_input_OnPlay", 1);
     },
     "Unable to retrieve expected spawner_output"},
    {"NoBuffers", [](SpawnerAssetBuilder& b) { b.System().buffers.clear(); },
     "Unable to retrieve expected spawner_output"},
};
INSTANTIATE_TEST_SUITE_P(Table, VFXSpawnerValidationTest, ::testing::ValuesIn(kValidationCases),
                         [](const ::testing::TestParamInfo<ValidationCase>& info)
                         { return std::string(info.param.name); });

// The factory picks the spawner by type 0; made directly, another type is refused.
TEST_F(VFXSpawnerTest, CreatedDirectlyForAnotherTypeItIsRefused)
{
    SpawnerAssetBuilder builder = Build();
    builder.Map("spawner_output", builder.Buffer());
    VisualEffect& effect = Play(builder.GetAsset());
    // Changed after Play, which needed the spawner type to make the system. The direct call below
    // then meets a description of another type at the same index.
    builder.System().type = kVFXParticleSystem;
    // Opened after Play, so that it holds the messages of the direct call alone.
    LogCapture log;
    EXPECT_EQ(nullptr, VFXSpawnerSystem::Create(effect, 0));
    const std::vector<LogCapture::Entry> errors = Errors(log);
    ASSERT_EQ(1u, errors.size()) << log.Console();
    EXPECT_EQ("Unexpected base type for VFXSpawnerSystem", errors[0].message);
}

TEST_F(VFXSpawnerTest, AnUnknownBlockTypeIsLeftOutAtResetAndTheOthersRun)
{
    SpawnerAssetBuilder builder = Build();
    builder.Map("spawner_output", builder.Buffer());
    builder.Task(kConstantRate, {VFXMapping::Make("Rate", builder.Float(4.0f))});
    // Placed between two known types, so the test also sees that a task after the failed one still
    // gets its block: three tasks, two blocks.
    builder.Task(0x10000006);
    // Equal ends leave the random draw no choice: the count is 2 and the delay 0 whatever the
    // seed.
    builder.Task(kBurst,
                 {VFXMapping::Make("Count", builder.Range(2, 2)), VFXMapping::Make("Delay", builder.Range(0, 0))});
    LogCapture log;
    VisualEffect& effect = Play(builder.GetAsset());
    ASSERT_NE(nullptr, Spawner(effect));
    EXPECT_EQ(1, log.Count("Failed to create spawner task")) << log.Console();
    EXPECT_EQ(2u, Spawner(effect)->GetBlocks().size());
    Frame(effect, 0.5f);
    EXPECT_FLOAT_EQ(4.0f * 0.5f + 2.0f, FirstFloat(effect, 0));
}

// Consumers read the count after the spawner's update; they spawn its integer part.
TEST_F(VFXSpawnerTest, AConstantRateCarriesItsFractionFromFrameToFrame)
{
    SpawnerAssetBuilder builder = Build();
    builder.Map("spawner_output", builder.Buffer());
    builder.Task(kConstantRate, {VFXMapping::Make("Rate", builder.Float(10.0f))});
    VisualEffect& effect = Play(builder.GetAsset());
    std::vector<float> read;
    std::vector<int> spawned;
    // A frame adds 10 * 0.25 = 2.5. The first shows 2.5 and carries 0.5, the second shows 0.5 +
    // 2.5 = 3.0 and carries nothing, so the pair repeats. The integer parts add up to 15 in 1.5
    // seconds, exactly the rate of 10 per second.
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame(effect, 0.25f);
        read.push_back(FirstFloat(effect, 0));
        spawned.push_back(int(read.back()));
    }
    EXPECT_EQ((std::vector<float>{2.5f, 3.0f, 2.5f, 3.0f, 2.5f, 3.0f}), read);
    EXPECT_EQ((std::vector<int>{2, 3, 2, 3, 2, 3}), spawned);
}

TEST_F(VFXSpawnerTest, AFreshSpawnerIsStoppedUntilItsFirstPlay)
{
    SpawnerAssetBuilder builder = Build();
    // Empties the whole event list, so it has to come before the Event calls or it would remove
    // them too.
    builder.NoStartEvent();
    builder.Event("Go", {0}, {});
    builder.Event("Halt", {}, {0});
    builder.Map("spawner_output", builder.Buffer());
    builder.Task(kConstantRate, {VFXMapping::Make("Rate", builder.Float(10.0f))});
    VisualEffect& effect = Play(builder.GetAsset());
    Frame(effect, 0.5f);
    EXPECT_EQ(0.0f, FirstFloat(effect, 0));
    EXPECT_FALSE(Spawner(effect)->GetState().IsPlaying());
    effect.SendEvent(FastPropertyName("Go"), nullptr);
    Frame(effect, 0.5f);
    EXPECT_EQ(5.0f, FirstFloat(effect, 0));
    effect.SendEvent(FastPropertyName("Halt"), nullptr);
    Frame(effect, 0.5f);
    // The 5.0 of the frame before left no fraction, so a stopped spawner shows exactly 0 here.
    EXPECT_EQ(0.0f, FirstFloat(effect, 0));
}

// Spawner 1 feeds spawner 0's start input from its output: 0.99 does not start it, 1.0 does.
TEST_F(VFXSpawnerTest, AStartInputPlaysOnceItsSpawnerSpawnsAtLeastOne)
{
    for (const auto& [rate, plays] : {std::pair<float, bool>{0.99f, false}, {1.0f, true}})
    {
        SCOPED_TRACE(rate);
        SpawnerAssetBuilder builder = Build();
        builder.NoStartEvent();
        const uint32_t target = builder.Buffer();
        const uint32_t feeder = builder.Buffer();
        builder.Map("spawner_output", target);
        builder.Map("spawner_input_OnPlay", feeder);
        builder.Task(kConstantRate, {VFXMapping::Make("Rate", builder.Float(8.0f))});
        const uint32_t second = builder.AddSpawner();
        builder.Map("spawner_output", feeder, second);
        builder.Task(kConstantRate, {VFXMapping::Make("Rate", builder.Float(rate))}, second);
        // The start event names the feeder alone; spawner 0 can begin to play only through its
        // input.
        builder.Event(GetVFXOnPlayEventName().GetName(), {second}, {});
        VisualEffect& effect = Play(builder.GetAsset());
        // Frame 1: spawner 0 runs before the feeder has spawned; frame 2 sees its count.
        Frame(effect, 1.0f);
        // Two frames are the limit for the 0.99 case: the feeder now carries 0.99 and adds 0.2475,
        // so its count passes 1 and a third frame would start spawner 0 as well.
        Frame(effect, 0.25f);
        EXPECT_EQ(plays, Spawner(effect)->GetState().IsPlaying());
        // Spawner 0 already runs its blocks in the frame that starts it: 8 * 0.25 = 2.
        EXPECT_EQ(plays ? 2.0f : 0.0f, FirstFloat(effect, target));
    }
}

// A play from an input in the middle of accumulating leaves the count alone; a stop from an input comes after
// the frame's blocks, whose count stays.
TEST_F(VFXSpawnerTest, InputsKeepTheCountBeingAccumulatedAndStopsComeAfterTheBlocks)
{
    SpawnerAssetBuilder builder = Build();
    const uint32_t target = builder.Buffer();
    // No spawner writes to this buffer or the next, so values set by the test stay until it
    // changes them.
    const uint32_t starter = builder.Buffer();
    const uint32_t stopper = builder.Buffer();
    builder.Map("spawner_output", target);
    builder.Map("spawner_input_OnPlay", starter);
    builder.Map("spawner_input_OnStop", stopper);
    builder.Task(kConstantRate, {VFXMapping::Make("Rate", builder.Float(10.0f))});
    builder.NoStartEvent();
    builder.Event("Go", {0}, {});
    VisualEffect& effect = Play(builder.GetAsset());
    effect.SendEvent(FastPropertyName("Go"), nullptr);
    Frame(effect, 0.25f);
    ASSERT_EQ(2.5f, FirstFloat(effect, target));

    // The start input says 1 spawned: the state plays again and its time restarts, the fraction carries.
    SetFirstFloat(effect, starter, 1.0f);
    Frame(effect, 0.25f);
    // The 0.5 left over from 2.5 plus this frame's 2.5. Had the play cleared the count, this would
    // read 2.5.
    EXPECT_EQ(3.0f, FirstFloat(effect, target));
    EXPECT_EQ(0.25f, Spawner(effect)->GetState().TotalTime());

    // The input is read again in later frames, so it is cleared to keep it from playing the
    // spawner once more beside the stop.
    SetFirstFloat(effect, starter, 0.0f);
    SetFirstFloat(effect, stopper, 3.0f);
    Frame(effect, 0.25f);
    EXPECT_EQ(2.5f, FirstFloat(effect, target)) << "the frame's blocks ran before the stop";
    EXPECT_FALSE(Spawner(effect)->GetState().IsPlaying());
    // Stopped now, so the blocks add nothing and the 2.5 of the last frame is cut down to its
    // fraction.
    Frame(effect, 0.25f);
    EXPECT_EQ(0.5f, FirstFloat(effect, target)) << "only the fraction is left";
}

// The spawner's output attributes come from the event's payload through the state's plans.
TEST_F(VFXSpawnerTest, AnEventPayloadReachesTheOutputAndPlayRestartsTheTime)
{
    SpawnerAssetBuilder builder = Build();
    builder.NoStartEvent();
    builder.Event("Go", {0}, {});
    VisualEffectInfo& infos = builder.GetAsset().GetInfos();
    // Buffer 0, mapped by no system here; the output made next is buffer 1. In both, color starts
    // at word 1, after the spawn count.
    infos.m_CPUBuffers.push_back(
        CPUDesc(1, 4, {Element("spawnCount", kVFXValueFloat, 0), Element("color", kVFXValueFloat3, 1)}));
    builder.Map("spawner_output", builder.Buffer({Element("color", kVFXValueFloat3, 1)}));
    VisualEffect& effect = Play(builder.GetAsset());
    VFXEventAttribute* payload = VFXEventAttribute::Create(kMemVFX);
    payload->InitFromAsset(builder.GetAsset());
    const float color[3] = {0.25f, 0.5f, 0.75f};
    std::memcpy(payload->GetBuffer()->GetData().data() + 1, color, sizeof(color));
    effect.SendEvent(FastPropertyName("Go"), payload);
    // Gone before the first frame, so the color checked at the end cannot be read from the payload
    // itself.
    VFXEventAttribute::Destroy(payload, kMemVFX);
    Frame(effect, 0.5f);
    Frame(effect, 0.5f);
    EXPECT_EQ(1.0f, Spawner(effect)->GetState().TotalTime());
    float written[3];
    std::memcpy(written, effect.GetCPUBuffers()[1].GetData().data() + 1, sizeof(written));
    EXPECT_EQ(std::vector<float>(color, color + 3), std::vector<float>(written, written + 3));
}

TEST_F(VFXSpawnerTest, ResetBuildsTheBlocksAgainAndStopsTheSpawner)
{
    SpawnerAssetBuilder builder = Build();
    const uint32_t output = builder.Buffer();
    builder.Map("spawner_output", output);
    builder.Map("spawner_input_OnPlay", builder.Buffer());
    builder.Map("spawner_input_OnStop", builder.Buffer());
    builder.Task(kConstantRate, {VFXMapping::Make("Rate", builder.Float(10.0f))});
    VisualEffect& effect = Play(builder.GetAsset());
    Frame(effect, 0.25f);
    VFXSpawnerSystem& spawner = *Spawner(effect);
    ASSERT_TRUE(spawner.GetState().IsPlaying());
    spawner.Reset();
    // The second call shows that lists are rebuilt and not appended to: blocks, outputs and inputs
    // must still number one apiece.
    spawner.Reset();
    EXPECT_FALSE(spawner.GetState().IsPlaying());
    EXPECT_EQ(1u, spawner.GetBlocks().size());
    EXPECT_EQ((std::vector<uint32_t>{output}),
              std::vector<uint32_t>(spawner.GetOutputs().begin(), spawner.GetOutputs().end()));
    EXPECT_EQ(1u, spawner.GetPlayInputs().size());
    EXPECT_EQ(1u, spawner.GetStopInputs().size());
    // Event payloads, the start input and the stop input: one plan for the three equal layouts.
    EXPECT_EQ(3u, spawner.GetState().GetSlotPlans().size());
}
} // namespace vfxspawnersystemtests
} // namespace
