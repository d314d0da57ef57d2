/*
 * Checks the input state, its IInput adapter and the module start-up by playing the script side.
 * InputSystemTest owns a fresh InputModuleState and installs plain functions that record into a
 * ScriptSide, so a test queues, calls UpdateInput and compares what was recorded.
 * InputFallbackTest runs on the engine harness; its start-up tests look at the process-wide state,
 * the others at a state of their own. The later tests put real threads against the lanes and the
 * polling loop.
 */
#include "Modules/Input/Private/InputModuleInterfaceImpl.h"
#include "Modules/Input/Private/InputSystem.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What the script side saw; the calls are plain functions, so the fixture reaches them through one static.
struct ScriptSide
{
    // False makes the scripts decline updates, so that events pile up in the module.
    bool runUpdate = true;
    std::vector<std::pair<int32_t, std::string>> discovered;
    std::vector<std::vector<uint8_t>> events; // every event handed over, in buffer order
    // Counts the handovers; a declined update adds nothing.
    int updates = 0;
    std::vector<std::string> console;
};
// Set in SetUp and cleared in TearDown. The functions below use it unchecked, so they may run only
// between the two.
ScriptSide* s_Script = nullptr;

bool InputTestShouldRun(uint32_t)
{
    return s_Script->runUpdate;
}
void InputTestDiscovered(int32_t id, const core::string& description)
{
    s_Script->discovered.emplace_back(id, std::string(description.c_str()));
}
// Takes every event and empties the buffer, as the scripts do.
void InputTestNotifyUpdate(uint32_t, NativeInputEventBuffer* buffer)
{
    ++s_Script->updates;
    // Null when there are no events; the loop then does not run and the size check below compares
    // 0 with 0.
    const uint8_t* at = static_cast<const uint8_t*>(buffer->eventBuffer);
    for (int32_t i = 0; i < buffer->eventCount; ++i)
    {
        InputEventHeader head;
        // Copied out because the event lies in a raw byte buffer.
        memcpy(&head, at, sizeof(head));
        s_Script->events.emplace_back(at, at + head.sizeInBytes);
        // Steps over the padding as the writer laid it out: a 21-byte event is followed by the
        // next one 24 bytes on.
        at += (head.sizeInBytes + 3u) & ~3u;
    }
    // The reported size leaves out the padding behind the last event, so it is rounded up before
    // the comparison.
    EXPECT_EQ(at - static_cast<const uint8_t*>(buffer->eventBuffer), (buffer->sizeInBytes + 3) & ~3);
    // UpdateInput takes both values back as its own, so without the zeros the same events would be
    // handed over again.
    buffer->eventCount = 0;
    buffer->sizeInBytes = 0;
}
bool InputTestConsole(LogType, const char* format, va_list args)
{
    char line[512];
    vsnprintf(line, sizeof(line), format, args);
    s_Script->console.emplace_back(line);
    return false;
}

// Builds an event whose bytes count up from fill, so a piece copied from the wrong place shows.
// The head then overwrites the first 20 bytes; with fill 3, byte 20 stays 23.
std::vector<uint8_t> MakeInputEvent(uint32_t type, uint32_t size, uint16_t deviceId, uint8_t fill = 0)
{
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(fill + i);
    InputEventHeader head{type, uint16_t(size), deviceId, 0, 1.5};
    // The smaller size keeps the copy inside events shorter than a head. At least 6 bytes are
    // needed for sizeInBytes to be there, as QueueEvent reads it before it refuses; the shortest
    // case has 7.
    memcpy(bytes.data(), &head, std::min<size_t>(size, sizeof(head)));
    return bytes;
}

InputEventHeader HeadOf(const std::vector<uint8_t>& event)
{
    InputEventHeader head;
    memcpy(&head, event.data(), sizeof(head));
    return head;
}

// Reads four bytes in the machine's own order; the event must reach at least to offset + 4.
uint32_t U32At(const std::vector<uint8_t>& event, size_t offset)
{
    uint32_t value;
    memcpy(&value, event.data() + offset, 4);
    return value;
}

class InputSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Script = &script;
        // NotifyBeforeUpdate stays null, which UpdateInput allows.
        InputScriptCalls calls;
        calls.ShouldRunUpdate = InputTestShouldRun;
        calls.NotifyDeviceDiscovered = InputTestDiscovered;
        calls.NotifyUpdate = InputTestNotifyUpdate;
        state.SetScriptCalls(calls);
    }
    void TearDown() override { s_Script = nullptr; }

    bool Queue(const std::vector<uint8_t>& bytes)
    {
        return state.QueueEvent(reinterpret_cast<const InputEventHeader*>(bytes.data()));
    }

    ScriptSide script;
    InputModuleState state;
};
} // namespace

TEST_F(InputSystemTest, EventsAreAcceptedOrRefusedBySizeAndLargeStateIsSplitIntoDeltas)
{
    struct Case
    {
        uint32_t type;
        uint32_t size;
        bool accepted;
    };
    // Covers both edges: 19 bytes is one short of a head and 20 is a bare head, 1024 is the most
    // and 1025 passes for a state event alone.
    const Case cases[] = {
        {kInputEventText, 7, false},    {kInputEventText, 12, false},  {kInputEventText, 19, false},
        {kInputEventText, 20, true},    {kInputEventText, 1024, true}, {kInputEventText, 1025, false},
        {kInputEventState, 1025, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Queue(MakeInputEvent(c.type, c.size, 1)), c.accepted) << c.size;
    state.UpdateInput(kInputUpdateDynamic);
    ASSERT_EQ(script.events.size(),
              4u); // two plain events, then a 1025-byte state as two deltas (996 and 5 state bytes)
    script.events.clear();

    // 2000 bytes less the 24-byte state head leave 1976, sent as 996 and 980. Fill 3 sets the
    // payload apart from that of the events before.
    const std::vector<uint8_t> big = MakeInputEvent(kInputEventState, 2000, 7, 3);
    ASSERT_TRUE(Queue(big));
    state.UpdateInput(kInputUpdateDynamic);
    ASSERT_EQ(script.events.size(), 2u);
    const uint32_t expectedState[] = {996, 980};
    for (size_t i = 0; i < 2; ++i)
    {
        const std::vector<uint8_t>& delta = script.events[i];
        const InputEventHeader head = HeadOf(delta);
        EXPECT_EQ(head.type, InputFourCC('D', 'L', 'T', 'A'));
        // Pins the letter order as a number: 'D' is 0x44 and belongs in the top byte.
        EXPECT_EQ(head.type, 0x444C5441u);
        EXPECT_EQ(head.sizeInBytes, expectedState[i] + 28);
        EXPECT_EQ(head.deviceId, 7);
        EXPECT_EQ(double{head.time}, 1.5);           // a copy: the packed member is not aligned
        EXPECT_EQ(U32At(delta, 20), U32At(big, 20)); // state format
        const uint32_t offset = i == 0 ? 0 : 996;
        EXPECT_EQ(U32At(delta, 24), offset);
        // A delta's state starts at 28, the original's at 24. The second piece is compared with
        // bytes 1020 to 1999 of the original.
        EXPECT_EQ(0, memcmp(delta.data() + 28, big.data() + 24 + offset, expectedState[i]));
    }
    // The pieces are events of their own and draw consecutive ids.
    EXPECT_EQ(HeadOf(script.events[1]).eventId, HeadOf(script.events[0]).eventId + 1);
}

TEST_F(InputSystemTest, RegistryHandsOutIdsAnnouncesDevicesOnceDiscoveryIsOnAndStopsAt65535)
{
    EXPECT_EQ(state.RegisterDevice("first", nullptr), 1);
    EXPECT_EQ(state.RegisterDevice("second", nullptr), 2);

    // Discovery flag clear: devices wait.
    state.UpdateInput(kInputUpdateDynamic);
    EXPECT_TRUE(script.discovered.empty());
    state.SetDeviceDiscoveredCallback(true);
    state.UpdateInput(kInputUpdateDynamic);
    ASSERT_EQ(script.discovered.size(), 2u);
    EXPECT_EQ(script.discovered[0], (std::pair<int32_t, std::string>(1, "first")));
    EXPECT_EQ(script.discovered[1], (std::pair<int32_t, std::string>(2, "second")));
    // The announcement emptied the list, so another update must not repeat the two devices.
    state.UpdateInput(kInputUpdateDynamic);
    EXPECT_EQ(script.discovered.size(), 2u);

    // Removal queues 'DREM' and does not touch the discovery list; unknown ids queue nothing.
    EXPECT_EQ(state.RegisterDevice("third", nullptr), 3);
    state.SetDeviceDiscoveredCallback(false);
    state.RemoveDevice(3, 2.0);
    // Three devices are registered: 4 lies past the last id and 0 below the first, so both are
    // ignored.
    state.RemoveDevice(4, 2.0);
    state.RemoveDevice(0, 2.0);
    state.SetDeviceDiscoveredCallback(true);
    state.UpdateInput(kInputUpdateDynamic);
    ASSERT_EQ(script.discovered.size(), 3u);
    EXPECT_EQ(script.discovered[2].first, 3);
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(HeadOf(script.events[0]).type, InputFourCC('D', 'R', 'E', 'M'));
    EXPECT_EQ(HeadOf(script.events[0]).sizeInBytes, 20);
    EXPECT_EQ(HeadOf(script.events[0]).deviceId, 3);

    state.SetDeviceDiscoveredCallback(false);
    // Uses up the remaining ids. Without callbacks no polling starts, and with discovery off no
    // script call is made.
    for (int32_t id = 4; id <= 65535; ++id)
        ASSERT_EQ(state.RegisterDevice("d", nullptr), id);
    // Installed around the one refused call, so that the console holds exactly its message.
    SetConsoleLogCallback(InputTestConsole);
    EXPECT_EQ(state.RegisterDevice("overflow", nullptr), 0);
    SetConsoleLogCallback(nullptr);
    ASSERT_EQ(script.console.size(), 1u);
    EXPECT_EQ(script.console[0],
              "Couldn't register input device (overflow); exceeded maximum number of device registrations (65535)\n");
    // The refused registration must not move the counter.
    EXPECT_EQ(state.GetLastDeviceId(), 65535);
}

TEST_F(InputSystemTest, EventsWaitWhileTheScriptsDeclineAnUpdate)
{
    state.RegisterDevice("keyboard", nullptr);
    // The test runs on the main thread, so the event goes straight into the buffer.
    ASSERT_TRUE(state.QueueTextEvent(kInputEventText, 1, 97, 0.5));
    script.runUpdate = false;
    state.UpdateInput(kInputUpdateDynamic);
    EXPECT_EQ(script.updates, 0);
    ASSERT_TRUE(state.QueueTextEvent(kInputEventText, 1, 98, 0.6));
    script.runUpdate = true;
    // The kind of update does not matter to the queue: a fixed update takes what was queued around
    // a declined dynamic one.
    state.UpdateInput(kInputUpdateFixed);
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(HeadOf(script.events[0]).sizeInBytes, 24);
    // The value of a text event starts right after the 20-byte head.
    EXPECT_EQ(U32At(script.events[0], 20), 97u);
    EXPECT_EQ(U32At(script.events[1], 20), 98u);

    // Without the script calls an update stops at once and the events keep waiting.
    state.SetScriptCalls(InputScriptCalls{});
    ASSERT_TRUE(state.QueueTextEvent(kInputEventText, 1, 99, 0.7));
    state.UpdateInput(kInputUpdateDynamic);
    // The first two events were taken above, so just the new one waits.
    EXPECT_EQ(state.GetBufferedEventCount(), 1);
}

// While no update takes them, events stop at the buffer's cap: the newest are refused with one warning, the
// ones kept reach the scripts whole, and a later overflow warns again.
TEST_F(InputSystemTest, EventsWaitingForAnUpdateStopAtTheCapWithOneWarning)
{
    state.RegisterDevice("flood", nullptr);
    // 4 MB over 1024 bytes gives 4096 events. The size is a multiple of 4, so no padding takes
    // room and the buffer fills exactly.
    const uint32_t kept = InputModuleState::kMaxBufferedBytes / InputModuleState::kMaxEventSize;
    const std::vector<uint8_t> event = MakeInputEvent(kInputEventText, InputModuleState::kMaxEventSize, 1);
    script.runUpdate = false;
    LogCapture log;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        uint32_t accepted = 0;
        for (uint32_t i = 0; i < kept + 500; ++i)
            accepted += Queue(event) ? 1 : 0;
        // Declined, so the counts below must be the same as before it.
        state.UpdateInput(kInputUpdateDynamic);
        EXPECT_EQ(accepted, kept);
        EXPECT_EQ(uint32_t(state.GetBufferedEventCount()), kept);
        // One warning per round despite 500 refusals. The second round warns again because the
        // handover emptied the buffer and cleared the flag.
        EXPECT_EQ(log.Count("Input events are dropped"), round + 1);

        script.runUpdate = true;
        script.events.clear();
        state.UpdateInput(kInputUpdateDynamic);
        // Events have to pile up again in the next round.
        script.runUpdate = false;
        EXPECT_EQ(script.events.size(), size_t(kept));
        EXPECT_EQ(state.GetBufferedEventCount(), 0);
    }
}

namespace
{
// Focus changes need the build settings in their slot.
class InputFallbackTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
    }
    void TearDown() override
    {
        // Focus is restored while the build settings are still in their slot.
        SetPlayerFocus(true, true);
        // The query is held in a process-wide variable and would carry over into later tests.
        SetInputKeyboardActiveQuery(nullptr);
        // The slot is cleared before the object is deleted, so it does not point to a dead object.
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        EngineTest::TearDown();
    }
    BuildSettings* m_Build = nullptr;
    // Separate from GetInputModuleState(), so the masks set on it do not reach the running module.
    InputModuleState state;
};
} // namespace

TEST_F(InputFallbackTest, ModuleStartUpPublishesTheInterfaceAndTheThreeUpdates)
{
    ASSERT_NE(GetIInput(), nullptr);
    const PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    EXPECT_NE(loop.systems[kPlayerLoop_FixedUpdate_NewInputFixedUpdate], nullptr);
    EXPECT_NE(loop.systems[kPlayerLoop_PreUpdate_NewInputUpdate], nullptr);
    EXPECT_NE(loop.hooks[kFrameHookInputBeforeRender], nullptr);
    // Without the script side an update stops at once: queued events wait.
    const int32_t id = GetIInput()->ReportNewInputDeviceJSON("{}", nullptr);
    ASSERT_GT(id, 0);
    // This is the process-wide state, which may already hold events, so the test compares with a
    // count taken beforehand.
    const int32_t before = GetInputModuleState().GetBufferedEventCount();
    ASSERT_TRUE(GetIInput()->QueueTextEvent(kInputEventText, id, 1, 0.0));
    loop.systems[kPlayerLoop_PreUpdate_NewInputUpdate]();
    EXPECT_EQ(GetInputModuleState().GetBufferedEventCount(), before + 1);

    // Every time reset records the input time.
    CallbackArray<>& timeReset = GetModuleCallbackRecord().didResetTime;
    EXPECT_TRUE(timeReset.IsRegistered(&RecordInputFrameTime));
    // Read before the reset, so the recorded time can be equal or later but not earlier.
    const double resetAt = GetIInput()->GetInputTime();
    timeReset.Invoke();
    EXPECT_GE(GetInputModuleState().GetFrameTime(), resetAt);
}

TEST_F(InputFallbackTest, ASecondModuleStartKeepsTheFirstInterface)
{
    IInput* first = GetIInput();
    ASSERT_NE(first, nullptr);
    // The engine started again in this process: the published interface stays and nothing of it leaks.
    InitializeInputModule();
    EXPECT_EQ(first, GetIInput());
    EXPECT_NE(GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_NewInputUpdate], nullptr);
}

TEST_F(InputFallbackTest, AnswersFromTheMaskFocusAndKeyboard)
{
    struct Case
    {
        int32_t mask;
        bool focused;
        uint32_t type;
        bool expected;
    };
    // Each row gives mask, focus, type and answer. With 0x80000007 and no focus, type 4 runs: the
    // top bit replaces focus and 7 & 4 is not 0. With plain 7 the missing focus refuses it.
    const Case cases[] = {
        {3, true, 1, true},
        {3, true, 4, false},
        {3, false, 1, false},
        {3, false, 2, false},
        {int32_t(0x80000007u), false, 4, true},
        {7, false, 4, false},
        {7, true, 0x80000000u, false},
        {int32_t(0x80000003u), true, 0x80000000u, false},
        {0x18, false, 8, true}, // any other type: shares a bit with the mask, focus or not
        {0x18, true, 0x20, false},
    };
    for (const Case& c : cases)
    {
        state.SetUpdateMask(c.mask);
        SetPlayerFocus(c.focused, true);
        EXPECT_EQ(state.ShouldUpdateFallback(c.type), c.expected) << std::hex << c.mask << " " << c.type;
    }
    // An active on-screen keyboard stands in for focus.
    SetPlayerFocus(false, true);
    state.SetUpdateMask(3);
    SetInputKeyboardActiveQuery([] { return true; });
    EXPECT_TRUE(state.ShouldUpdateFallback(2));
    // The keyboard replaces focus and not the mask: 3 & 4 is 0, so this type stays refused.
    EXPECT_FALSE(state.ShouldUpdateFallback(4));
}

TEST_F(InputSystemTest, EventsFromFourThreadsAndTheMainThreadReachTheScriptsOnceWithUniqueIds)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    state.RegisterDevice("device", nullptr);
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [this, t, &done]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    // The sizes run from 24 to 40 bytes and follow from i: event 7 has 24 + 4 * 2
                    // = 32. The check at the end works the size out again from the tag.
                    std::vector<uint8_t> event = MakeInputEvent(kInputEventText, 24 + 4 * (i % 5), 1);
                    // The sender is in the upper 16 bits and its counter in the lower: event 4 of
                    // the first thread is 0x00010004. Sender 0 is left for the main thread, and
                    // 2000 events fit well into 16 bits.
                    const uint32_t tag = uint32_t(t + 1) << 16 | uint32_t(i);
                    memcpy(event.data() + 20, &tag, 4);
                    // The ring may be full until the main thread drains it: that event is dropped, so send again.
                    while (!Queue(event))
                        std::this_thread::yield();
                }
                // Raised after the thread's last event was accepted, so four means nothing more
                // will be queued by them.
                done.fetch_add(1);
            });
    }
    int mainSent = 0;
    // The loop has to keep updating until the threads are done: nothing else drains the rings, and
    // a thread facing a full one tries until there is room.
    while (done.load() < kThreads)
    {
        if (mainSent < kPerThread)
        {
            std::vector<uint8_t> event = MakeInputEvent(kInputEventText, 24, 1);
            const uint32_t tag = uint32_t(mainSent++);
            memcpy(event.data() + 20, &tag, 4);
            // Must succeed at the first try: the main thread does not use a ring, and the buffer
            // is emptied in every pass.
            ASSERT_TRUE(Queue(event));
        }
        state.UpdateInput(kInputUpdateDynamic);
    }
    for (std::thread& thread : threads)
        thread.join();
    // Takes the events that were committed after the last update in the loop.
    state.UpdateInput(kInputUpdateDynamic);
    EXPECT_EQ(state.GetPendingRingEntries(), 0u);

    std::set<uint32_t> ids, tags;
    // One counter for each sender, with index 0 for the main thread.
    std::vector<uint32_t> nextPerThread(kThreads + 1, 0);
    uint32_t lastId = 0;
    for (const std::vector<uint8_t>& event : script.events)
    {
        // The insertion reports false for an id seen before.
        EXPECT_TRUE(ids.insert(HeadOf(event).eventId).second);
        // Ids are drawn as events join the main-thread buffer: they rise along it.
        EXPECT_GT(HeadOf(event).eventId, lastId);
        lastId = HeadOf(event).eventId;
        const uint32_t tag = U32At(event, 20);
        EXPECT_TRUE(tags.insert(tag).second);
        const uint32_t source = tag >> 16;
        // Each thread's events arrive in the order it queued them, payload intact.
        EXPECT_EQ(tag & 0xFFFF, nextPerThread[source]++);
        if (source != 0)
        {
            EXPECT_EQ(HeadOf(event).sizeInBytes, 24 + 4 * ((tag & 0xFFFF) % 5));
        }
    }
    // How many events the main thread sent depends on how long the others took, so the total uses
    // the real count.
    EXPECT_EQ(script.events.size(), size_t(kThreads * kPerThread + mainSent));
    // Ids start at 1, so a 0 would be an event that got none.
    EXPECT_EQ(ids.count(0), 0u);
}

TEST_F(InputSystemTest, InterfaceReportsDevicesWithTheirDescriptionsAndQueuesConfigurationEvents)
{
    InputModuleInterfaceImpl input(state);
    IInput& api = input;
    state.SetDeviceDiscoveredCallback(true);
    InputDeviceDescriptionFields fields;
    fields.interfaceName = "iOS";
    fields.type = "Gamepad";
    fields.capabilities = R"({"controllerType":1})";
    // The capabilities are set but this call ignores them; the second call takes the same fields
    // and writes them.
    EXPECT_EQ(api.ReportNewInputDevice(fields, nullptr), 1);
    EXPECT_EQ(api.ReportNewInputDeviceWithCapabilities(fields, nullptr), 2);
    EXPECT_EQ(api.ReportNewInputDeviceJSON(R"({"type":"Mouse"})", nullptr), 3);
    api.QueueDeviceConfigurationEvent(2, 4.0);
    api.QueueDeviceConfigurationEvent(9, 4.0); // unknown: ignored
    const double before = api.GetInputTime();
    api.QueueDeviceConfigurationEvent(3, -1.0); // negative time: now
    state.UpdateInput(kInputUpdateDynamic);

    ASSERT_EQ(script.discovered.size(), 3u);
    EXPECT_EQ(script.discovered[0].second.find("capabilities"), std::string::npos);
    // The inner quotes carry backslashes because the capabilities are a string within the JSON.
    EXPECT_NE(script.discovered[1].second.find(R"("capabilities":"{\"controllerType\":1}")"), std::string::npos);
    // A ready-made description passes through unchanged.
    EXPECT_EQ(script.discovered[2].second, R"({"type":"Mouse"})");
    // Two of the three configuration events arrive, since no device has id 9.
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(HeadOf(script.events[0]).type, InputFourCC('D', 'C', 'F', 'G'));
    EXPECT_EQ(HeadOf(script.events[0]).deviceId, 2);
    EXPECT_EQ(double{HeadOf(script.events[0]).time}, 4.0);
    // The negative time was replaced when the event was queued, after before was read, so it
    // cannot be smaller.
    EXPECT_GE(double{HeadOf(script.events[1]).time}, before);
}

namespace
{
class PolledTestDevice : public InputDeviceCallbacks
{
public:
    explicit PolledTestDevice(bool polling) : m_Polling(polling) {}
    long IOCTL(uint32_t, void*, int) override { return -1; }
    void Update() override { updates.fetch_add(1); }
    bool WantsPolling() override { return m_Polling; }
    // Atomic because the polling thread counts while the test reads.
    std::atomic<int> updates{0};

private:
    bool m_Polling;
};

// Looks every 10 ms, at most 500 times, so a missing poll fails after about 5 seconds instead of
// hanging. It returns as soon as the count is reached.
bool WaitForPolls(const PolledTestDevice& device, int count)
{
    for (int i = 0; i < 500 && device.updates.load() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return device.updates.load() >= count;
}
} // namespace

TEST_F(InputSystemTest, PollingThreadUpdatesPollingDevicesUntilTheBackEndStopsAndRestartsOnDemand)
{
    PolledTestDevice quiet(false), polled(true), later(true);
    state.RegisterDevice("quiet", &quiet);
    EXPECT_FALSE(state.IsPollingThreadRunning());
    const int32_t polledId = state.RegisterDevice("polled", &polled);
    // The flag is set before the thread starts, so this holds without waiting for a first poll.
    EXPECT_TRUE(state.IsPollingThreadRunning());
    EXPECT_TRUE(WaitForPolls(polled, 3));

    // A removed device is no longer polled.
    state.RemoveDevice(polledId, 1.0);
    // RemoveDevice has waited for a running round and erased the record, so this count is final.
    const int afterRemoval = polled.updates.load();
    // 60 ms spans more than three polling periods, enough for a wrongly kept device to be called.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(polled.updates.load(), afterRemoval);

    InputModuleInterfaceImpl input(state);
    input.OnBackendStopped();
    // The thread clears the flag as it ends, and the stop has waited for that.
    EXPECT_FALSE(state.IsPollingThreadRunning());
    EXPECT_EQ(state.GetBackendState(), 1u);

    // Registering a device that wants polling starts the thread again without a further call.
    state.RegisterDevice("later", &later);
    EXPECT_TRUE(WaitForPolls(later, 2));
    // The quiet device was in the list through both runs of the thread, and its answer to
    // WantsPolling kept it from being called.
    EXPECT_EQ(quiet.updates.load(), 0);
    state.StopPollingThread(); // the devices go before the state
}

TEST(InputDeviceDescription, IsCompactJsonWithEveryMemberInOrder)
{
    EXPECT_EQ(WriteDeviceDescriptionJSON("iOS", "Touchscreen", "", "", "", ""),
              R"({"interface":"iOS","type":"Touchscreen","product":"","manufacturer":"","serial":"","version":""})");
    // Covers the seven-member form: the quotes in the product are escaped, and the null
    // manufacturer comes out as an empty string in its usual place.
    EXPECT_EQ(WriteDeviceDescriptionJSON("iOS", "Gamepad", "Pad \"X\"", nullptr, "", "", R"({"controllerType":1})"),
              R"({"interface":"iOS","type":"Gamepad","product":"Pad \"X\"","manufacturer":"","serial":"",)"
              R"("version":"","capabilities":"{\"controllerType\":1}"})");
}
