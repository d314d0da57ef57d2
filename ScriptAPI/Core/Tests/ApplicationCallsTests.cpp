// The application, time, preference, diagnostics and console calls that scripts make of the engine, the
// assertions, and the ways a script run ends on purpose.
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"
#include "Runtime/BaseClasses/AdvertisingIdentifier.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/Export/Diagnostics/DiagnosticsUtils.h"
#include "Runtime/Export/PlayerPrefs/PlayerPrefsBindings.h"
#include "Runtime/Export/Profiler/CustomSamplerBindings.h"
#include "Runtime/Export/Time/TimeBindings.h"
#include "Runtime/Export/iOS/NotificationHelperBindings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Assert.h"
#include "ScriptAPI/Core/UnhandledExceptionHandler.h"
#include "ScriptAPI/Core/ZorvaLogWriter.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/Application.h"
#include "iOS/Device.h"
#include "iOS/NetworkReachability.h"
#include "iOS/UserDefaults.h"

#include "Tarvik/AppDomain.h"
#include "Tarvik/Console.h"
#include "Tarvik/Domain.h"

#include <cmath>
#include <thread>
#include <vector>

namespace scriptlogging
{
namespace
{
ScriptingStringPtr S(const char* utf8)
{
    return ScriptingStringNew(utf8);
}

// Copies the characters into a std::string while the temporary that owns them is still alive, so
// the result can outlive the call.
std::string U(ScriptingStringPtr text)
{
    return ScriptingStringToUtf8(text).c_str();
}

// The class and message of the script exception a call raises; empty when it raises none.
template <class F> std::pair<std::string, std::string> RaisedBy(F call)
{
    // Only script exceptions are caught. A different C++ exception passes through and fails the
    // test, and a call that raises nothing yields a pair of empty strings that cannot match an
    // expected class name.
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::Exception* exception = e.Get();
        return {exception->GetClass()->Name(), exception->GetMessage()->ToUtf8()};
    }
    return {};
}

// Kept at file scope because the callback is registered as a plain function and has no test object
// to write to. The test using it clears it before registering.
std::vector<bool> g_DeletionCalls;
void OnPreferencesDeleted(bool after)
{
    g_DeletionCalls.push_back(after);
}
} // namespace

// Adds to the logging fixture what the bindings under test reach for: a time manager, an input
// manager and a preferences file of the test's own.
class EngineCallsTest : public ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        ScriptLoggingTest::SetUp();
        // The preferences go to this test's temporary folder, so values written by one test are
        // not found by the next.
        ios::UserDefaults::SetStandardPath(m_Folder.Path("Preferences/player.prefs"));
        m_Time = CreateObjectFromCode<TimeManager>();
        // The bindings take no manager argument, so the object has to be in its slot before a test
        // makes a call.
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. Each manager leaves its slot before it is deleted, so the
        // context does not keep a pointer to a dead object, and the base fixture is torn down
        // last.
        RemoveFromManagerContext(m_Input);
        DeleteObjectAndUnregister(m_Input);
        RemoveFromManagerContext(m_Time);
        DeleteObjectAndUnregister(m_Time);
        // The path is process-wide and must be changed back here, as m_Folder lives only as long
        // as this test object.
        ios::UserDefaults::SetStandardPath("");
        // Restores the answer that ReachabilityFromTheFlags changes, since it is static and would
        // carry over into later tests.
        ios::NetworkReachability::SetAnswer(true, ios::ReachabilityFlags::kReachable);
        ScriptLoggingTest::TearDown();
    }
    TemporaryFolder m_Folder;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};

TEST_F(EngineCallsTest, TimeScaleRefusesNegativeAndNaNValues)
{
    // A value other than the refused ones is set first, so the getter can show that a refusal
    // leaves the old scale in place.
    Time_CUSTOM_set_timeScale(0.5f);
    // NaN needs its own case: each ordered comparison with it is false, so a plain "less than
    // zero" test would let it through.
    for (float refused : {-1.0f, std::nanf("")})
    {
        // Without clearing, the second pass would find two entries and the count of one would
        // fail.
        m_Log->Clear();
        Time_CUSTOM_set_timeScale(refused);
        EXPECT_EQ(0.5f, Time_CUSTOM_get_timeScale());
        std::vector<LogCapture::Entry> entries = m_Log->Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ("Time.timeScale is out of range. The value cannot be less than 0.0", entries[0].message);
        EXPECT_EQ(kLogTypeError, entries[0].type);
        // File and line are compared as fixed values, so changing what the time manager reports
        // with this error breaks the test.
        EXPECT_EQ("./Runtime/Input/TimeManager", entries[0].file);
        EXPECT_EQ(598, entries[0].line);
    }
    // Zero is the boundary and is accepted.
    Time_CUSTOM_set_timeScale(0.0f);
    EXPECT_EQ(0.0f, Time_CUSTOM_get_timeScale());
}

TEST_F(EngineCallsTest, PreferencesThroughTheirCalls)
{
    // The two spellings reach the same entry: 5 is stored under "a@b" and read back under "a_b".
    EXPECT_TRUE(PlayerPrefs_CUSTOM_TrySetInt(S("a@b"), 5));
    EXPECT_EQ(5, PlayerPrefs_CUSTOM_GetInt(S("a_b"), 0));
    // The entry holds an integer, and reading it as a float does not convert it: the result is the
    // caller's default 2.5, not 5.0.
    EXPECT_EQ(2.5f, PlayerPrefs_CUSTOM_GetFloat(S("a_b"), 2.5f));
    // Storing a null text creates the key. HasKey is then true, and GetString returns the stored
    // empty text instead of "default".
    EXPECT_TRUE(PlayerPrefs_CUSTOM_TrySetSetString(S("name"), nullptr));
    EXPECT_TRUE(PlayerPrefs_CUSTOM_HasKey(S("name")));
    EXPECT_EQ("", U(PlayerPrefs_CUSTOM_GetString(S("name"), S("default"))));
    EXPECT_EQ("", U(PlayerPrefs_CUSTOM_GetString(S("missing"), nullptr)));
    // A missing key with a null default still gives a string object, so callers get an empty text
    // and not a null.
    EXPECT_NE(nullptr, PlayerPrefs_CUSTOM_GetString(S("missing"), nullptr));
    EXPECT_EQ("fallback", U(PlayerPrefs_CUSTOM_GetString(S("missing"), S("fallback"))));

    g_DeletionCalls.clear();
    GetPreferencesDeletionCallbacks().Register(&OnPreferencesDeleted);
    PlayerPrefs_CUSTOM_DeleteAll();
    GetPreferencesDeletionCallbacks().Unregister(&OnPreferencesDeleted);
    // The callback runs twice for one deletion, first with false and then with true, that is,
    // before and after the entries go.
    EXPECT_EQ((std::vector<bool>{false, true}), g_DeletionCalls);
    EXPECT_FALSE(PlayerPrefs_CUSTOM_HasKey(S("a_b")));
    EXPECT_FALSE(PlayerPrefs_CUSTOM_HasKey(S("name")));
}

TEST_F(EngineCallsTest, SamplersAndNotificationsOfThisPlayer)
{
    EXPECT_EQ(
        (std::pair<std::string, std::string>{"ArgumentNullException", "Value cannot be null.\nParameter name: name"}),
        RaisedBy([] { CustomSampler_CUSTOM_CreateInternal(nullptr); }));
    // A valid name still yields null, so callers on this player must cope with having no sampler.
    EXPECT_EQ(nullptr, CustomSampler_CUSTOM_CreateInternal(S("Render")));
    // Nothing is compared here. The two calls pass by returning normally when given null.
    NotificationHelper_CUSTOM_DestroyLocal(nullptr);
    NotificationHelper_CUSTOM_DestroyRemote(nullptr);
}

TEST_F(EngineCallsTest, AnUnknownCrashKindRaisesAndTheRunGoesOn)
{
    // 7 lies outside the kinds 0 to 3 that the death test below goes through. The caller gets a
    // script exception it can catch, and the process lives on.
    EXPECT_EQ((std::pair<std::string, std::string>{"ArgumentException", "Invalid crash type: 7"}),
              RaisedBy([] { DiagnosticsUtils::ForceCrash(7); }));
}

using EngineCallsDeathTest = EngineCallsTest;

TEST_F(EngineCallsDeathTest, EveryCrashKindEndsTheProcess)
{
    // In this style the child process runs the test again from its start instead of continuing
    // from a bare fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int kind = 0; kind <= 3; ++kind)
        EXPECT_DEATH(DiagnosticsUtils::ForceCrash(kind), "") << kind;
}

TEST_F(EngineCallsDeathTest, AnUnhandledExceptionEndsTheRunOnTheMainThreadOnly)
{
    // The child that runs the death statement repeats the worker part below first, so that part
    // must also succeed there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // From a worker thread the report is ignored.
    std::thread worker(
        []
        {
            // The thread is attached before it creates script strings and detached before it ends.
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            ZorvaEngine::UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(
                Tarvik::String::New("E"), Tarvik::String::New("m"), Tarvik::String::New("s"));
            Tarvik::ThreadDetach();
        });
    worker.join();
    // Read after the join, so the worker has finished its report. The handler is registered only
    // inside the death statement that follows, which leaves the parent process without it.
    EXPECT_FALSE(GetUnhandledExceptionRecord().recorded);

    // On the main thread the domain's event logs the chain, records it and ends the process.
    EXPECT_DEATH(
        {
            ZorvaEngine::UnhandledExceptionHandler::RegisterUECatcher();
            auto* inner = Tarvik::New<Tarvik::InvalidOperationException>("inner cause");
            Tarvik::ReportUnhandledException(
                Tarvik::New<Tarvik::Exception>(Tarvik::String::New("outer failure"), inner));
        },
        "");
}

TEST_F(EngineCallsTest, QuitSetsBothFlagsForTheNextFrameStep)
{
    // The call returns and merely marks the input manager: both flags are set and the exit code 3
    // is kept. Since SetUp creates a new manager for each test, the request does not reach the
    // next one.
    Application_CUSTOM_Quit(3);
    EXPECT_TRUE(m_Input->GetShouldQuit());
    EXPECT_TRUE(m_Input->GetShouldShutdown());
    EXPECT_EQ(3, m_Input->GetExitCode());
}

TEST_F(EngineCallsTest, ReachabilityFromTheFlags)
{
    using namespace ios::ReachabilityFlags;
    struct Case
    {
        bool readable;
        uint32_t flags;
        int32_t answer;
    };
    // An unreadable answer gives 0 whatever the flags say. A required connection turns 2 into 0,
    // but with kIsWWAN also set the answer is 1, so that flag outweighs the required connection.
    const Case cases[] = {{false, kReachable, 0},
                          {true, 0, 0},
                          {true, kReachable, 2},
                          {true, kReachable | kIsWWAN, 1},
                          {true, kReachable | kConnectionRequired, 0},
                          {true, kReachable | kConnectionRequired | kIsWWAN, 1}};
    for (const Case& c : cases)
    {
        ios::NetworkReachability::SetAnswer(c.readable, c.flags);
        EXPECT_EQ(c.answer, Application_CUSTOM_get_internetReachability()) << c.flags;
    }
}

TEST_F(EngineCallsTest, PathsAndURLs)
{
    EXPECT_EQ(U(Application_CUSTOM_get_dataPath()) + "/Raw", U(Application_CUSTOM_get_streamingAssetsPath()));
    // The shared application object keeps its list between tests, so old URLs would spoil the
    // exact comparison below.
    ios::Application::Shared().ClearOpenedURLs();
    // A text with a space makes no URL and opens nothing.
    Application_CUSTOM_OpenURL(S("https://example.org/a b"));
    Application_CUSTOM_OpenURL(S("https://example.org/a%20b"));
    // Two calls were made and one URL is expected, which proves that the first call opened
    // nothing.
    EXPECT_EQ((std::vector<std::string>{"https://example.org/a%20b"}), ios::Application::Shared().OpenedURLs());
    EXPECT_EQ(8, Application_CUSTOM_get_platform());
}

TEST_F(EngineCallsTest, ConsoleOutputReachesTheEngineConsoleWithoutEntries)
{
    // Routes script console output to the engine. The string and the single character are written
    // by separate calls and must arrive joined, with no line break between them.
    ZorvaEngine::ZorvaLogWriter::Init();
    Tarvik::Console::Write(Tarvik::String::New("to the console"));
    Tarvik::Console::GetOut()->Write(u'!');
    EXPECT_NE(std::string::npos, m_Log->Console().find("to the console!"));
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(EngineCallsTest, AssertionsLogOrThrow)
{
    using ZorvaEngine::Assertions::Assert;
    Assert::AreEqual(3, 3);
    EXPECT_TRUE(m_Log->Entries().empty());
    // With throwOnFailure off, a failed assertion is logged and execution continues behind it.
    Assert::AreEqual(3, 4);
    std::vector<LogCapture::Entry> entries = m_Log->Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(kLogTypeAssert, entries[0].type);
    EXPECT_NE(std::string::npos, entries[0].message.find("Values are not equal.")) << entries[0].message;
    EXPECT_NE(std::string::npos, entries[0].message.find("3 == 4")) << entries[0].message;

    // A destroyed engine object equals null.
    m_Log->Clear();
    // The wrapper itself is not null; only its native pointer is. The comparison must therefore
    // look at the native side to find the two equal.
    Assert::AreEqual(ScriptObjectFor(nullptr), nullptr, Text("user text"));
    EXPECT_TRUE(m_Log->Entries().empty());

    Assert::throwOnFailure = true;
    EXPECT_EQ("AssertionException", RaisedBy([] { Assert::AreEqual(1, 2); }).first);
    // The switch is static and must be put back. RaisedBy catches the script exception, so this
    // line is reached after the assertion has thrown.
    Assert::throwOnFailure = false;
}
} // namespace scriptlogging

namespace scriptlogging
{
namespace
{
int g_Answers = 0;
// Starts as true, so the final check needs the callback to have turned it off.
bool g_Tracking = true;
void OnAdvertisingIdentifier(Tarvik::String*, bool trackingEnabled, Tarvik::String* error)
{
    ++g_Answers;
    g_Tracking = trackingEnabled && error != nullptr;
}
} // namespace

TEST_F(EngineCallsTest, AdvertisingIdentifierRequestsAreAnsweredAtOnceEachOnce)
{
    using Callback = ZorvaEngine::Application::AdvertisingIdentifierCallback;
    auto* callback =
        ZorvaEngine::Application::AdvertisingIdentifierCallbackBase::Create<Callback>(&OnAdvertisingIdentifier);
    g_Answers = 0;
    EXPECT_TRUE(Application_CUSTOM_RequestAdvertisingIdentifierAsync(reinterpret_cast<ScriptingObjectPtr>(callback)));
    // Checked straight after the call with nothing run in between, so the callback must have been
    // called inside the request. The second request with the same delegate raises the count by
    // one, not two.
    EXPECT_EQ(1, g_Answers);
    EXPECT_TRUE(Application_CUSTOM_RequestAdvertisingIdentifierAsync(reinterpret_cast<ScriptingObjectPtr>(callback)));
    EXPECT_EQ(2, g_Answers);
    // Headless there is no advertising framework: tracking is off.
    EXPECT_FALSE(g_Tracking);
}
} // namespace scriptlogging

namespace scriptlogging
{
namespace
{
std::vector<std::string> g_Identifiers;
void OnIdentifierText(Tarvik::String* identifier, bool trackingEnabled, Tarvik::String* error)
{
    // Packs one answer into one text: identifier, "+" or "-" for tracking, then the error. A null
    // is written as "<null>", which keeps it apart from an empty text.
    g_Identifiers.push_back((identifier != nullptr ? identifier->ToUtf8() : "<null>") + (trackingEnabled ? "+" : "-") +
                            (error != nullptr ? error->ToUtf8() : "<null>"));
}

// The engine-side counterpart of the script callback. It leaves the error out of what it records.
struct RecordingListener : AdvertisingIdentifierListener
{
    void OnAdvertisingIdentifier(const core::string& identifier, bool trackingEnabled, const core::string&) override
    {
        heard.push_back(std::string(identifier.c_str()) + (trackingEnabled ? "+" : "-"));
    }
    std::vector<std::string> heard;
};
} // namespace

TEST_F(EngineCallsTest, AdvertisingRequestsReadTheDeviceAnewAndSkipEmptyDelegates)
{
    // The device facts are shared by the process, so they are saved here and put back at the end.
    const ios::DeviceFacts saved = ios::GetDeviceFacts();
    using Callback = ZorvaEngine::Application::AdvertisingIdentifierCallback;
    auto* callback = ZorvaEngine::Application::AdvertisingIdentifierCallbackBase::Create<Callback>(&OnIdentifierText);
    g_Identifiers.clear();

    // No advertising manager: an empty text and tracking off.
    EXPECT_TRUE(Application_CUSTOM_RequestAdvertisingIdentifierAsync(reinterpret_cast<ScriptingObjectPtr>(callback)));
    ios::DeviceFacts facts = saved;
    facts.hasAdvertisingManager = true;
    facts.advertisingIdentifier = "11111111-2222-3333-4444-555555555555";
    facts.advertisingTrackingEnabled = true;
    ios::SetDeviceFacts(facts);
    EXPECT_TRUE(Application_CUSTOM_RequestAdvertisingIdentifierAsync(reinterpret_cast<ScriptingObjectPtr>(callback)));
    // The user turned tracking off meanwhile: the next request sees it.
    facts.advertisingTrackingEnabled = false;
    // The same delegate is asked again with only the tracking flag changed. A cached answer would
    // show up as a second "+".
    ios::SetDeviceFacts(facts);
    EXPECT_TRUE(Application_CUSTOM_RequestAdvertisingIdentifierAsync(reinterpret_cast<ScriptingObjectPtr>(callback)));
    // A delegate that is gone is skipped; the request still answers.
    EXPECT_TRUE(Application_CUSTOM_RequestAdvertisingIdentifierAsync(nullptr));
    // Four requests leave three answers, because the one with the null delegate adds nothing. The
    // lone "-" is the first answer, whose identifier and error are both empty but not null.
    EXPECT_EQ((std::vector<std::string>{"-", "11111111-2222-3333-4444-555555555555+",
                                        "11111111-2222-3333-4444-555555555555-"}),
              g_Identifiers);

    // Each listener is expected to hear just one answer: the second request must not reach the
    // first listener again.
    RecordingListener first, second;
    EXPECT_TRUE(AdvertisingIdentifier::RequestNative(&first));
    EXPECT_TRUE(AdvertisingIdentifier::RequestNative(&second));
    EXPECT_EQ((std::vector<std::string>{"11111111-2222-3333-4444-555555555555-"}), first.heard);
    EXPECT_EQ(first.heard, second.heard);
    // Reached even when a check above fails, because they are EXPECT checks. An ASSERT would
    // return early and leave the changed facts behind.
    ios::SetDeviceFacts(saved);
}
} // namespace scriptlogging
