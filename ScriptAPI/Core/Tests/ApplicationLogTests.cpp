// Script logging end to end: Debug and the logger's filter, the default handler's entries with their mode
// bits and contexts, replaced handlers, the application's log events, and script stack traces.
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "ScriptAPI/Core/StackTraceUtility.h"
#include "Runtime/Threads/Thread.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Registration.h"

#include <thread>
#include <vector>

namespace scriptlogging
{
using ZorvaEngine::Debug;
using ZorvaEngine::LogType;

// Script code that logs from a little call chain.
class Caller final : public Tarvik::Object
{
    TARVIK_CLASS(Caller, Tarvik::Object)

public:
    static int s_LogLine;
    static void Outer(int32_t count) { Inner(count, Tarvik::String::New("from inner")); }
    static void Inner(int32_t, Tarvik::String* text)
    {
        // Names the line of the Debug::Log call directly below, which the stack-trace test expects
        // in the frame. The two statements must stay adjacent: a line put between them makes the
        // stored number wrong by one.
        s_LogLine = __LINE__ + 1;
        Debug::Log(text);
    }
    // Throws through two functions, so that the exception carries a frame for each. The argument
    // is not used for anything else.
    static void Fail(int32_t depth) { Deeper(depth); }
    static void Deeper(int32_t) { Tarvik::Throw<Tarvik::InvalidOperationException>("innermost"); }
};
int Caller::s_LogLine = 0;

// A replacement handler that keeps what it hears.
class KeepingHandler : public Tarvik::Object, public ZorvaEngine::ILogHandler
{
    TARVIK_CLASS(KeepingHandler, Tarvik::Object)

public:
    KeepingHandler() = default;
    void LogFormat(LogType, ZorvaEngine::Object*, Tarvik::String* format, Tarvik::Array<Tarvik::Object*>*) override
    {
        // Keeps the raw format without filling in the arguments, and holds the script object
        // itself, not a copy.
        lastFormat = format;
    }
    void LogException(Tarvik::Exception* exception, ZorvaEngine::Object*) override { lastException = exception; }

    Tarvik::String* lastFormat = nullptr;
    Tarvik::Exception* lastException = nullptr;
};

// Differs from the default handler only in LogException and inherits its LogFormat. It shows that
// a subclass of the default handler counts as a replacement too.
class DerivedDebugHandler final : public ZorvaEngine::DebugLogHandler
{
    TARVIK_CLASS(DerivedDebugHandler, ZorvaEngine::DebugLogHandler)

public:
    DerivedDebugHandler() = default;
    void LogException(Tarvik::Exception* exception, ZorvaEngine::Object*) override { lastException = exception; }
    Tarvik::Exception* lastException = nullptr;
};

// What the application's log events heard.
struct Heard
{
    // The texts are copied to UTF-8 when heard, so the checks do not depend on the script strings
    // staying alive.
    std::string message;
    std::string stackTrace;
    LogType type;
    bool onMainThread;
};
std::vector<Heard> g_Heard;
std::vector<Heard> g_HeardThreaded;
bool g_ThrowFromHandler = false;

void OnLog(Tarvik::String* message, Tarvik::String* stackTrace, LogType type)
{
    // Recorded before the throw, so a call that ends in an exception still counts as heard.
    g_Heard.push_back({message->ToUtf8(), stackTrace->ToUtf8(), type, Thread::CurrentThreadIsMainThread()});
    if (g_ThrowFromHandler)
        Tarvik::Throw<Tarvik::InvalidOperationException>("handler broke");
}

void OnLogThreaded(Tarvik::String* message, Tarvik::String* stackTrace, LogType type)
{
    g_HeardThreaded.push_back({message->ToUtf8(), stackTrace->ToUtf8(), type, Thread::CurrentThreadIsMainThread()});
}

class DebugLogTest : public ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        ScriptLoggingTest::SetUp();
        // The callbacks are plain functions writing to globals, so leftovers of an earlier test
        // must be cleared here.
        g_Heard.clear();
        g_HeardThreaded.clear();
        g_ThrowFromHandler = false;
    }
    static ZorvaEngine::Application::LogCallback* Callback(void (*fn)(Tarvik::String*, Tarvik::String*, LogType))
    {
        return ZorvaEngine::Application::LogCallbackBase::Create<ZorvaEngine::Application::LogCallback>(fn);
    }
    // The cast is unchecked. It relies on the fixture having installed a ZorvaEngine::Logger.
    ZorvaEngine::Logger* DefaultLogger() { return static_cast<ZorvaEngine::Logger*>(Debug::get_logger()); }
};

TEST_F(DebugLogTest, InternalLogPostsTheModeBitsOfEachLogType)
{
    struct Case
    {
        int32_t type;
        uint32_t mode;
        LogType typeAtCallbacks;
    };
    // Each mode is the shared bit 0x4000 plus one bit for the type, for example 0x4000 | 0x200 =
    // 0x4200 for a warning. The undefined type 7 is handled as an assertion, both in the mode and
    // in the type the callbacks see.
    const Case cases[] = {{0, 0x4100, LogType::Error},   {1, 0x204000, LogType::Assert},
                          {2, 0x4200, LogType::Warning}, {3, 0x4400, LogType::Log},
                          {4, 0x24000, LogType::Exception}, {7, 0x204000, LogType::Assert}};
    for (const Case& c : cases)
    {
        m_Log->Clear();
        ZorvaEngine::DebugLogHandler::Internal_Log(static_cast<LogType>(c.type), ZorvaEngine::LogOption::None,
                                                   Text("typed"), nullptr);
        std::vector<LogCapture::Entry> entries = m_Log->Entries();
        ASSERT_EQ(1u, entries.size()) << c.type;
        EXPECT_EQ(c.mode, entries[0].mode) << c.type;
        EXPECT_EQ(static_cast<::LogType>(c.typeAtCallbacks), entries[0].type) << c.type;
        EXPECT_EQ("typed", entries[0].message);
        EXPECT_EQ("./Runtime/Export/Debug/Debug.bindings", entries[0].file);
    }
}

TEST_F(DebugLogTest, NoStacktraceOptionAndContextsOfTheEntry)
{
    ZorvaEngine::Application::add_logReceived(Callback(&OnLog));
    GameObject& go = NewGameObject("Context");
    ZorvaEngine::DebugLogHandler::Internal_Log(LogType::Log, ZorvaEngine::LogOption::NoStacktrace, Text("bare"),
                                               ScriptObjectFor(&go));
    // A context whose native object went away names no object.
    ZorvaEngine::DebugLogHandler::Internal_Log(LogType::Log, ZorvaEngine::LogOption::None, Text("gone"),
                                               ScriptObjectFor(nullptr));
    std::vector<LogCapture::Entry> entries = m_Log->Entries();
    ASSERT_EQ(2u, entries.size());
    // The 0x4400 of a plain log entry plus 0x40000 for the NoStacktrace option.
    EXPECT_EQ(0x44400u, entries[0].mode);
    // Compared while the object still exists; it is destroyed at the end of the test.
    EXPECT_EQ(go.GetInstanceID(), entries[0].instanceID);
    EXPECT_EQ(0, entries[1].instanceID);
    ASSERT_EQ(2u, g_Heard.size());
    EXPECT_EQ("", g_Heard[0].stackTrace);
    EXPECT_NE("", g_Heard[1].stackTrace); // the test's own frames
    DestroyGameObject(go);
}

TEST_F(DebugLogTest, TheLoggerFilterDecidesWhatPasses)
{
    struct Case
    {
        // A type passes when its value is not above the filter: with Warning (2), Log (3) is
        // stopped. Exceptions pass under each filter while logging is enabled. Exception (4) as
        // the filter does not follow the comparison, which would admit everything; it lets only
        // exceptions through.
        LogType filter;
        bool enabled;
        // Passes for Error, Assert, Warning, Log, Exception.
        bool passes[5];
    };
    const Case cases[] = {
        {LogType::Log, true, {true, true, true, true, true}},
        {LogType::Warning, true, {true, true, true, false, true}},
        {LogType::Error, true, {true, false, false, false, true}},
        {LogType::Exception, true, {false, false, false, false, true}},
        {LogType::Log, false, {false, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        ZorvaEngine::Logger* logger = DefaultLogger();
        // Both settings are written for each case, because they stay on the logger from one round
        // to the next.
        logger->set_filterLogType(c.filter);
        logger->set_logEnabled(c.enabled);
        m_Log->Clear();
        Debug::LogError(Text("e"));
        Debug::LogAssertion(Text("a"));
        Debug::LogWarning(Text("w"));
        Debug::Log(Text("l"));
        Debug::LogException(Tarvik::New<Tarvik::InvalidOperationException>("x"));
        // The position in this array is the numeric log type, matching the order of the passes
        // column.
        const char* texts[5] = {"e", "a", "w", "l", "InvalidOperationException: x"};
        for (int type = 0; type < 5; ++type)
        {
            // Searches all the entries instead of using an index, because the number of entries
            // depends on the filter. Type and text must match in the same entry.
            bool found = false;
            for (const LogCapture::Entry& entry : m_Log->Entries())
                found = found || (entry.type == type && entry.message == texts[type]);
            EXPECT_EQ(c.passes[type], found) << "filter " << static_cast<int>(c.filter) << " enabled " << c.enabled
                                             << " type " << type;
        }
    }
}

TEST_F(DebugLogTest, NullMessagesAndTaggedAndFormattedForms)
{
    Debug::Log(nullptr);
    // The tag and the boxed number are joined as "Net: 404".
    DefaultLogger()->LogWarning(Text("Net"), Tarvik::Box<int32_t>(404));
    auto* args = Tarvik::Array<Tarvik::Object*>::New(2);
    (*args)[0] = Text("a");
    (*args)[1] = Tarvik::Box<int32_t>(2);
    // The placeholders pick arguments by index, so {1} takes the boxed 2 and {0} takes "a", giving
    // "2-a".
    Debug::LogFormat(Text("{1}-{0}"), args);
    std::vector<LogCapture::Entry> entries = m_Log->Entries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("Null", entries[0].message);
    EXPECT_EQ(kLogTypeLog, entries[0].type);
    EXPECT_EQ("Net: 404", entries[1].message);
    EXPECT_EQ(kLogTypeWarning, entries[1].type);
    EXPECT_EQ("2-a", entries[2].message);
    // A null format or argument array raises and logs nothing.
    m_Log->Clear();
    EXPECT_THROW(Debug::LogFormat(nullptr, args), Tarvik::ThrownException);
    EXPECT_THROW(Debug::LogFormat(Text("{0}"), nullptr), Tarvik::ThrownException);
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(DebugLogTest, ReplacedHandlersTakeScriptExceptions)
{
    auto* exception = Tarvik::New<Tarvik::InvalidOperationException>("taken");
    // With the default handler in place the answer is false, which tells the engine that no
    // replacement took the exception.
    EXPECT_FALSE(Debug::CallOverridenDebugHandler(exception, nullptr));

    auto* keeping = Tarvik::New<KeepingHandler>();
    DefaultLogger()->set_logHandler(keeping);
    EXPECT_TRUE(Debug::CallOverridenDebugHandler(exception, nullptr));
    // Compared by pointer: the handler receives the very exception object, not a copy or a wrapper
    // around it.
    EXPECT_EQ(exception, keeping->lastException);
    // The engine asks first, so the replacement hears what a script call threw and nothing is logged.
    m_Log->Clear();
    LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), 0, nullptr, true);
    EXPECT_TRUE(m_Log->Entries().empty());

    // Deriving from the default handler must not make this one pass for the default, so the call
    // has to answer true again.
    auto* derived = Tarvik::New<DerivedDebugHandler>();
    DefaultLogger()->set_logHandler(derived);
    EXPECT_TRUE(Debug::CallOverridenDebugHandler(exception, nullptr));
    EXPECT_EQ(exception, derived->lastException);
}

TEST_F(DebugLogTest, LogEventsHearTheirThreadsAndRegisterTheCallbackOnce)
{
    // Holds at the start because the fixture's TearDown withdraws the callback after each test.
    EXPECT_FALSE(IsScriptLogCallbackDefined());
    ZorvaEngine::Application::add_logReceived(Callback(&OnLog));
    ZorvaEngine::Application::add_logReceivedThreaded(Callback(&OnLogThreaded));
    EXPECT_TRUE(IsScriptLogCallbackDefined());
    // Defines the callback a second time on purpose. Were it registered twice, "main" would be
    // heard twice below.
    Application_CUSTOM_SetLogCallbackDefined(true);

    Debug::LogWarning(Text("main"));
    std::thread worker(
        []
        {
            // The worker must be attached to the domain before it creates a script string or logs.
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            Debug::LogWarning(Tarvik::String::New("worker"));
            Tarvik::ThreadDetach();
        });
    // The vectors have no lock, so they are read only after the worker has ended.
    worker.join();

    ASSERT_EQ(1u, g_Heard.size()); // once: the callback is registered once
    EXPECT_EQ("main", g_Heard[0].message);
    EXPECT_EQ(LogType::Warning, g_Heard[0].type);
    // The threaded event hears both messages, each on the thread that logged it, while the plain
    // event above did not get "worker".
    ASSERT_EQ(2u, g_HeardThreaded.size());
    EXPECT_EQ("main", g_HeardThreaded[0].message);
    EXPECT_TRUE(g_HeardThreaded[0].onMainThread);
    EXPECT_EQ("worker", g_HeardThreaded[1].message);
    EXPECT_FALSE(g_HeardThreaded[1].onMainThread);
}

TEST_F(DebugLogTest, AThrowingLogHandlerIsLoggedAndTheEngineGoesOn)
{
    ZorvaEngine::Application::add_logReceived(Callback(&OnLog));
    g_ThrowFromHandler = true;
    Debug::Log(Text("first"));
    // Lowered before the second message, which must then arrive normally and prove that the failed
    // callback is still in use.
    g_ThrowFromHandler = false;
    Debug::Log(Text("second"));
    // The two are "first" and "second". The handler's own exception is not among them, as it would
    // be if it were dispatched to the callbacks again.
    ASSERT_EQ(2u, g_Heard.size());
    // Logged from inside the entry's own dispatch: it reaches the console, not the log callbacks.
    EXPECT_NE(std::string::npos, m_Log->Console().find("handler broke"));
    EXPECT_EQ(1, m_Log->Count("second"));
}

TEST_F(DebugLogTest, ScriptStackTracesNameTheCallChain)
{
    ZorvaEngine::Application::add_logReceived(Callback(&OnLog));
    Caller::Outer(3);
    ASSERT_EQ(1u, g_Heard.size());
    const std::string& trace = g_Heard[0].stackTrace;
    std::vector<std::string> lines;
    // Splits at line breaks and takes only lines that end in one; text behind the last break would
    // be left out.
    for (std::size_t start = 0, end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(trace.substr(start, end - start));
    // The logging path first, without locations; then the script frames with theirs.
    ASSERT_GE(lines.size(), 5u) << trace;
    EXPECT_EQ("ZorvaEngine.DebugLogHandler:Internal_Log (LogType,LogOption,String,Object)", lines[0]);
    EXPECT_EQ(0u, lines[1].find("ZorvaEngine.DebugLogHandler:LogFormat ")) << lines[1];
    EXPECT_EQ("ZorvaEngine.Logger:Log (LogType,Object)", lines[2]);
    EXPECT_EQ("ZorvaEngine.Debug:Log (Object)", lines[3]);
    // The class and method names come from the registration at the end of the file, and the
    // parameter list uses the short type names.
    const std::string inner = "Tests.Caller:Inner (Int32,String) (at ";
    ASSERT_EQ(0u, lines[4].find(inner)) << lines[4];
    // If s_LogLine were 40, the frame would have to contain "ApplicationLogTests.cpp:40)".
    // Renaming this source file therefore breaks the check.
    const std::string location = ":" + std::to_string(Caller::s_LogLine) + ")";
    EXPECT_NE(std::string::npos, lines[4].find("ApplicationLogTests.cpp" + location)) << lines[4];
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(0u, lines[5].find("Tests.Caller:Outer (Int32) (at ")) << lines[5];
}

TEST_F(DebugLogTest, PostprocessingRewritesRuntimeFrameLines)
{
    using ZorvaEngine::StackTraceUtility;
    // Null and text made only of white space both give an empty result.
    EXPECT_EQ("", Utf8(StackTraceUtility::PostprocessStacktrace(nullptr, true)));
    EXPECT_EQ("", Utf8(StackTraceUtility::PostprocessStacktrace(Text("  \n\t\n"), true)));
    // The folder prefix is cut from the paths and backslashes become slashes:
    // "C:\proj\game\Board.cpp:42" comes out as "game/Board.cpp:42".
    StackTraceUtility::SetProjectFolder(Text("C:\\proj\\"));
    // Six lines go in and three come out. List:Add is dropped because another system frame
    // follows, and List:Grow loses its parameters. The SetupCoroutine line ends the trace, so
    // neither it nor Game.Never:Seen appears.
    const char* raw = "  at Game.Board:Swap (Int32,Int32) [0x00000] in C:\\proj\\game\\Board.cpp:42\n"
                      "  at System.Collections.List:Add (Object) [0x00000] in list.cpp:1\n"
                      "  at System.Collections.List:Grow (Int32) [0x00000] in list.cpp:2\n"
                      "  at Game.Loop:Run () [0x00000] in C:\\proj\\game\\Loop.cpp:7\n"
                      "ZorvaEngine.SetupCoroutine:InvokeMoveNext (IEnumerator,IntPtr)\n"
                      "  at Game.Never:Seen ()\n";
    // Of two system frames in a row the first goes; the last before script code keeps its name only.
    EXPECT_EQ("Game.Board:Swap (Int32,Int32) (at game/Board.cpp:42)\n"
              "System.Collections.List:Grow\n"
              "Game.Loop:Run () (at game/Loop.cpp:7)\n",
              Utf8(StackTraceUtility::PostprocessStacktrace(Text(raw), true)));
}

TEST_F(DebugLogTest, ExceptionTextsPutTheInnermostFirst)
{
    auto* innermost = Tarvik::New<Tarvik::InvalidOperationException>("deep");
    try
    {
        Caller::Fail(2);
    }
    catch (const Tarvik::ThrownException& e)
    {
        // The object is replaced by the one actually thrown, since the test needs the frames of
        // Outer's sibling Fail and of Deeper, which come from the throw.
        innermost = static_cast<Tarvik::InvalidOperationException*>(e.Get());
    }
    // The cast gives the null a type, selecting the constructor that takes a second string. The
    // inner exception is therefore set through its field.
    auto* middle = Tarvik::New<Tarvik::ArgumentException>(Text("middle"), static_cast<Tarvik::String*>(nullptr));
    middle->m_innerException = innermost;
    // The message is only spaces and counts as none, so its line reads "Rethrow as Exception" with
    // no colon or text after it.
    auto* outer = Tarvik::New<Tarvik::Exception>(Text("  "), middle);

    Tarvik::String* message = nullptr;
    Tarvik::String* trace = nullptr;
    ZorvaEngine::StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    // The message comes from the innermost exception alone; those of the outer ones appear only in
    // the trace.
    EXPECT_EQ("InvalidOperationException: innermost", Utf8(message));
    const std::string text = Utf8(trace);
    // The innermost exception's own frames lead, then each outer exception's rethrow line.
    EXPECT_EQ(0u, text.find("  at Tests.Caller:Deeper (System.Int32)")) << text;
    EXPECT_NE(std::string::npos, text.find("\n  at Tests.Caller:Fail (System.Int32)")) << text;
    const std::size_t rethrowMiddle = text.find("Rethrow as ArgumentException: middle\n");
    const std::size_t rethrowOuter = text.find("Rethrow as Exception\n");
    ASSERT_NE(std::string::npos, rethrowMiddle) << text;
    ASSERT_NE(std::string::npos, rethrowOuter) << text;
    // The order runs outward from the cause: the middle exception's line comes before the outer
    // one's.
    EXPECT_LT(rethrowMiddle, rethrowOuter);

    Tarvik::String* none = nullptr;
    EXPECT_THROW(ZorvaEngine::StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, none, none),
                 Tarvik::ThrownException);
    // An object that is not an exception is refused just like null.
    EXPECT_THROW(ZorvaEngine::StackTraceUtility::ExtractStringFromExceptionInternal(Text("no"), none, none),
                 Tarvik::ThrownException);
}
} // namespace scriptlogging

// The namespace and class name given here form the "Tests.Caller" that the stack-trace tests look
// for, and the methods are listed under the names expected in the frames. Renaming one means
// changing those expectations too.
TARVIK_REGISTER(scriptlogging::Caller, scriptlogging::kTestImage, "Tests", "Caller")
{
    r.Method("Outer", &scriptlogging::Caller::Outer);
    r.Method("Inner", &scriptlogging::Caller::Inner);
    r.Method("Fail", &scriptlogging::Caller::Fail);
    r.Method("Deeper", &scriptlogging::Caller::Deeper);
}
TARVIK_REGISTER(scriptlogging::KeepingHandler, scriptlogging::kTestImage, "Tests", "KeepingHandler")
{
    // States the interface to the script type system, in addition to the C++ base class.
    r.Implements<ZorvaEngine::ILogHandler>();
}
// The body is empty because the class adds no interface of its own and registers no methods.
TARVIK_REGISTER(scriptlogging::DerivedDebugHandler, scriptlogging::kTestImage, "Tests", "DerivedDebugHandler") {}
