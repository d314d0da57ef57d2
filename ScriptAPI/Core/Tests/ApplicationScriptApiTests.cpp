// The application's script-side callbacks and the smaller script classes around it: quit question, focus,
// low memory and before-render callbacks, preferences with their defaults, samplers, memory-snapshot
// metadata, the stream helpers and the wall clock.
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BeforeRenderStep.h"
#include "Runtime/Misc/BuildSettings.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/BeforeRenderCallbacks.h"
#include "ScriptAPI/Core/CustomSampler.h"
#include "ScriptAPI/Core/ManagedStreamHelpers.h"
#include "ScriptAPI/Core/MemoryProfiler.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Time.h"
#include "Tests/Support/TemporaryFolder.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "iOS/UserDefaults.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Stream.h"

#include <cstring>
#include <vector>

namespace scriptlogging
{
namespace
{
using ZorvaEngine::Application;
using QuitQuestion = Tarvik::Func<bool>;

// A readable byte stream over fixed content, optionally refusing to read or seek.
class FixedBytesStream final : public Tarvik::Stream
{
    // The class macro names the script class and its base; the registration after the namespace
    // closes puts the type into the test image under the same name.
    TARVIK_CLASS(FixedBytesStream, Tarvik::Stream)

public:
    FixedBytesStream() = default;
    bool readable = true;
    bool seekable = true;
    int64_t position = 0;

    bool get_CanRead() override { return readable; }
    bool get_CanSeek() override { return seekable; }
    // The length of 10 is repeated as the end of content in Read and as the End origin in Seek, so
    // the three must change together.
    int64_t get_Length() override { return 10; }
    // Each byte's value equals its position, so a test can tell from a value where it was read.
    // From position 7 with offset 2 and count 5, it stores 7, 8 and 9 at indexes 2 to 4 and
    // returns 3; at the end it returns 0.
    int32_t Read(Tarvik::Array<uint8_t>* buffer, int32_t offset, int32_t count) override
    {
        int32_t read = 0;
        for (; read < count && position < 10; ++read)
            (*buffer)[offset + read] = static_cast<uint8_t>(position++);
        return read;
    }
    int64_t Seek(int64_t offset, Tarvik::SeekOrigin origin) override
    {
        // The origin picks the base to which the offset is added: an offset of -3 from End gives
        // 10 - 3 = 7.
        position = (origin == Tarvik::SeekOrigin::End ? 10 : origin == Tarvik::SeekOrigin::Current ? position : 0) +
                   offset;
        return position;
    }
};

// Names of the quit handlers in the order they were asked. It outlives a single test, so SetUp
// empties it.
std::vector<std::string> g_Asked;
} // namespace
} // namespace scriptlogging

TARVIK_REGISTER(scriptlogging::FixedBytesStream, scriptlogging::kTestImage, "Tests", "FixedBytesStream") {}

namespace scriptlogging
{
class ApplicationScriptApiTest : public ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        ScriptLoggingTest::SetUp();
        g_Asked.clear();
    }
    void TearDown() override
    {
        // These delegates are static and would outlive the test. Some of their lambdas hold
        // pointers to locals of a test body, so they are dropped before anything can call them
        // again.
        Application::wantsToQuit = nullptr;
        Application::quitting = nullptr;
        Application::focusChanged = nullptr;
        Application::lowMemory = nullptr;
        ZorvaEngine::Profiling::Memory::Experimental::MemoryProfiler::metadataRequested = nullptr;
        ZorvaEngine::Profiling::Memory::Experimental::MemoryProfiler::snapshotFinished = nullptr;
        ScriptLoggingTest::TearDown();
    }

    // Builds a quit handler from a number: 1 agrees, 0 refuses and a negative value throws.
    static QuitQuestion* Answer(const char* name, int answer)
    {
        return QuitQuestion::FromLambda(
            [name, answer]
            {
                // The name is noted before the throw, so a handler that breaks still shows up as
                // asked.
                g_Asked.push_back(name);
                if (answer < 0)
                    Tarvik::Throw<Tarvik::InvalidOperationException>("handler broke");
                return answer != 0;
            });
    }
};

TEST_F(ApplicationScriptApiTest, TheQuitQuestionStopsAtTheFirstRefusalAndLogsAThrowingHandler)
{
    // With no handler set nobody can refuse, so quitting is allowed.
    EXPECT_TRUE(Invoke_Application_Internal_ApplicationWantsToQuit());
    Application::add_wantsToQuit(Answer("first", 1));
    Application::add_wantsToQuit(Answer("second", 0));
    Application::add_wantsToQuit(Answer("third", 1));
    EXPECT_FALSE(Invoke_Application_Internal_ApplicationWantsToQuit());
    // "second" refuses, so "third" is not asked and its agreement cannot override the refusal.
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), g_Asked);

    // Dropping the whole delegate removes the three handlers above; otherwise "second" would go on
    // refusing.
    Application::wantsToQuit = nullptr;
    g_Asked.clear();
    Application::add_wantsToQuit(Answer("breaks", -1));
    Application::add_wantsToQuit(Answer("after", 1));
    // A handler that throws does not count as a refusal: its exception is logged, the next handler
    // is asked, and the answer stays true.
    EXPECT_TRUE(Invoke_Application_Internal_ApplicationWantsToQuit());
    EXPECT_EQ((std::vector<std::string>{"breaks", "after"}), g_Asked);
    EXPECT_EQ(1, m_Log->Count("InvalidOperationException: handler broke"));
}

TEST_F(ApplicationScriptApiTest, EngineCallbacksReachTheirDelegatesOnlyWhenSet)
{
    // With no delegates set, each of these calls has to return quietly; a null delegate invoked by
    // mistake would show up as an exception.
    Invoke_Application_Internal_ApplicationQuit();
    Invoke_Application_InvokeFocusChanged(true);
    Application::CallLowMemory();
    Application::InvokeOnBeforeRender();
    EXPECT_EQ(0, m_Log->Count("Exception"));

    std::vector<std::string> heard;
    // The lambdas copy this pointer, not the vector, so they all append to the one list, which
    // must live as long as they can be called.
    auto* record = &heard;
    Application::add_quitting(Tarvik::Action<>::FromLambda([record] { record->push_back("quitting"); }));
    Application::add_focusChanged(
        Tarvik::Action<bool>::FromLambda([record](bool focus) { record->push_back(focus ? "focus" : "no focus"); }));
    Application::add_lowMemory(Application::LowMemoryCallbackBase::FromLambda<Application::LowMemoryCallback>(
        [record] { record->push_back("low memory"); }));
    // The list of order blocks is read straight from a static field below, so the class is
    // initialized first.
    Tarvik::EnsureClassInitialized<ZorvaEngine::BeforeRenderCallbacks>();
    auto* blocks = ZorvaEngine::BeforeRenderCallbacks::s_OrderBlocks;
    blocks->Add({0, Tarvik::Delegate<void()>::FromLambda<ZorvaEngine::BeforeRenderCallbacks::Callback>(
                        [record] { record->push_back("before render"); })});
    // A block without a callback has to be skipped: the expected list holds "before render" just
    // once and no exception.
    blocks->Add({1, nullptr});

    Invoke_Application_InvokeFocusChanged(false);
    Application::CallLowMemory();
    // The player loop's before-render hook finds the method through the core table.
    InvokeOnBeforeRenderHook(0);
    Invoke_Application_Internal_ApplicationQuit();
    EXPECT_EQ((std::vector<std::string>{"no focus", "low memory", "before render", "quitting"}), heard);
    // TearDown does not touch the order blocks, so the callback holding a pointer to the local
    // list is removed here.
    blocks->Clear();
    EXPECT_FALSE(Application::get_isEditor());
}

TEST_F(ApplicationScriptApiTest, StreamedLevelsAreTheScenesOfTheBuildSettings)
{
    EXPECT_FALSE(Application::CanStreamedLevelBeLoaded(0)); // no build settings, no scenes
    auto* build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    build->scenes.push_back(core::string("Assets/Board.zorva"));
    build->scenes.push_back(core::string("Assets/Meta.zorva"));
    // The lookup goes through the manager slot, so the scenes count only once the object is placed
    // there.
    SetManagerInSlot(ManagerContext::kBuildSettings, build);
    // Two scenes make 0 and 1 the valid indexes; -1 and 2 are the nearest ones outside on either
    // side.
    const std::pair<int32_t, bool> cases[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
    for (auto [index, loadable] : cases)
        EXPECT_EQ(loadable, Application::CanStreamedLevelBeLoaded(index)) << index;
    // The slot is emptied before the object is deleted, so it does not keep a pointer to a dead
    // object.
    SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
    DeleteObjectAndUnregister(build);
}

TEST_F(ApplicationScriptApiTest, PreferencesGiveTheirDefaultsForMissingKeys)
{
    TemporaryFolder folder;
    // The preferences are kept in a file inside the temporary folder for the length of this test.
    ios::UserDefaults::SetStandardPath(folder.Path("Preferences/player.prefs"));
    using ZorvaEngine::PlayerPrefs;
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(0, PlayerPrefs::GetInt(Text("missing")));
    EXPECT_EQ("", Utf8(PlayerPrefs::GetString(Text("missing"))));
    EXPECT_EQ(1.5f, PlayerPrefs::GetFloat(Text("missing"), 1.5f));
    PlayerPrefs::SetInt(Text("runs"), 3);
    PlayerPrefs::SetFloat(Text("volume"), 0.25f);
    PlayerPrefs::SetString(Text("name"), Text("zorva"));
    PlayerPrefs::Save();
    EXPECT_EQ(3, PlayerPrefs::GetInt(Text("runs")));
    // The default of 0 differs from the stored 0.25, so falling back to the default would fail
    // here. Both 0.25 and 1.5 are exact in binary, which allows comparing for equality.
    EXPECT_EQ(0.25f, PlayerPrefs::GetFloat(Text("volume"), 0));
    EXPECT_EQ("zorva", Utf8(PlayerPrefs::GetString(Text("name"))));
    PlayerPrefs::DeleteKey(Text("runs"));
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("runs")));
    PlayerPrefs::DeleteAll();
    ios::UserDefaults::SetStandardPath("");
}

TEST_F(ApplicationScriptApiTest, EverySamplerNameGivesTheOneInvalidSampler)
{
    using ZorvaEngine::Profiling::CustomSampler;
    CustomSampler* first = CustomSampler::Create(Text("Board.Resolve"));
    EXPECT_NE(nullptr, first);
    // The name plays no part in the result: a second name gives the same object, whose native
    // pointer is null. Only a null name is refused.
    EXPECT_EQ(first, CustomSampler::Create(Text("Other")));
    EXPECT_EQ(nullptr, first->m_Ptr);
    EXPECT_THROW(CustomSampler::Create(nullptr), Tarvik::ThrownException);
}

TEST_F(ApplicationScriptApiTest, SnapshotMetadataBlockAndTheFinishedCallbackRunOnce)
{
    using namespace ZorvaEngine::Profiling::Memory::Experimental;
    // Without a handler the result is an empty array, not null, unlike the 12 bytes below for a
    // handler that fills in nothing.
    EXPECT_EQ(0, MemoryProfiler::PrepareMetadata()->Length());

    MemoryProfiler::metadataRequested = MemoryProfiler::MetadataRequested::FromLambda([](SnapshotMetadata*) {});
    Tarvik::Array<uint8_t>* empty = MemoryProfiler::PrepareMetadata();
    EXPECT_EQ(std::vector<uint8_t>(12, 0), std::vector<uint8_t>(empty->begin(), empty->end()));

    MemoryProfiler::metadataRequested = MemoryProfiler::MetadataRequested::FromLambda(
        [](SnapshotMetadata* metadata) { metadata->firstText = Tarvik::String::New("abc"); });
    Tarvik::Array<uint8_t>* block = MemoryProfiler::PrepareMetadata();
    // The text "abc" makes the block 18 bytes long instead of 12: two more bytes for each of its
    // three characters.
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 0, 0, 97, 0, 98, 0, 99, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              std::vector<uint8_t>(block->begin(), block->end()));
    // A 32-bit integer needs four bytes, so an array of three is refused even at offset 0.
    EXPECT_THROW(MemoryProfiler::WriteInt(Tarvik::Array<uint8_t>::New(3), 0, 1), Tarvik::ThrownException);

    int finished = 0;
    int* count = &finished;
    MemoryProfiler::snapshotFinished =
        MemoryProfiler::SnapshotFinished::FromLambda([count](Tarvik::String*, bool) { ++*count; });
    MemoryProfiler::FinalizeSnapshot(Text("snap"), true);
    MemoryProfiler::FinalizeSnapshot(Text("snap"), true);
    // The first call uses the handler up; the second finds none, so the count stays at 1.
    EXPECT_EQ(1, finished);
}

TEST_F(ApplicationScriptApiTest, StreamHelpersCheckTheAddressAndTheStreamBeforeWriting)
{
    using ZorvaEngine::ManagedStreamHelpers;
    auto* stream = Tarvik::New<FixedBytesStream>();
    // The results start at -1, a value the stream does not give here, so an output left unwritten
    // is noticed.
    int64_t length = -1;
    ManagedStreamHelpers::ManagedStreamLength(stream, &length);
    EXPECT_EQ(10, length);
    int64_t position = -1;
    // Origin 2 is the end of the stream: 10 - 3 = 7. The read below depends on this position.
    ManagedStreamHelpers::ManagedStreamSeek(-3, 2, stream, &position);
    EXPECT_EQ(7, position);
    auto* buffer = Tarvik::Array<uint8_t>::New(8);
    int32_t read = -1;
    ManagedStreamHelpers::ManagedStreamRead(buffer, 2, 5, stream, &read);
    // Only three bytes remain after position 7, so five requested give three: 7, 8 and 9 at
    // indexes 2 to 4 of the buffer.
    EXPECT_EQ(3, read);
    EXPECT_EQ(9, (*buffer)[4]);

    // Gives the class name of the script exception the call throws, or an empty string if it
    // throws none.
    const auto raised = [](const std::function<void()>& call) -> std::string
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->Name();
        }
        return "";
    };
    // Both arguments are null here, and the result address is reported first; with a valid address
    // the null stream is reported under a different class.
    EXPECT_EQ("ArgumentException", raised([&] { ManagedStreamHelpers::ManagedStreamLength(nullptr, nullptr); }));
    EXPECT_EQ("ArgumentNullException", raised([&] { ManagedStreamHelpers::ManagedStreamLength(nullptr, &length); }));
    stream->seekable = false;
    length = -1;
    EXPECT_EQ("ArgumentException", raised([&] { ManagedStreamHelpers::ManagedStreamLength(stream, &length); }));
    // The refusal comes before the output is written, so the -1 is still there.
    EXPECT_EQ(-1, length);
}

TEST_F(ApplicationScriptApiTest, TheWallClockStartsItsEpochIn1970)
{
    const Tarvik::DateTime now = ZorvaEngine::LocalClock::get_now();
    EXPECT_EQ(Tarvik::DateTime::kUnixEpochTicks, ZorvaEngine::LocalClock::epoch.Ticks());
    EXPECT_EQ(Tarvik::DateTime::kUtc, ZorvaEngine::LocalClock::epoch.GetKind());
    EXPECT_EQ(Tarvik::DateTime::kLocal, now.GetKind());
    // The bound of 1.7e12 milliseconds is roughly 54 years. It is only a floor, which a clock
    // counting from device start would miss.
    EXPECT_GT((now - ZorvaEngine::LocalClock::epoch).TotalMilliseconds(), 1.7e12);
}
} // namespace scriptlogging
