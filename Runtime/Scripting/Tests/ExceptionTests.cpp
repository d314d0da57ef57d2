// Reporting script exceptions against a context object, the texts taken from them, and the exceptions that
// internal calls create for scripts.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/ILogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ExceptionTestHandlers
{
// A script log handler that takes over exception reports: it remembers the context it was handed and,
// when told to, fails itself.
class TakeOverHandler final : public Tarvik::Object, public ZorvaEngine::ILogHandler
{
    TARVIK_CLASS(TakeOverHandler, Tarvik::Object)

public:
    TakeOverHandler() = default;
    // The interface requires it, but these tests only follow exceptions, so ordinary messages are
    // dropped.
    void LogFormat(ZorvaEngine::LogType, ZorvaEngine::Object*, Tarvik::String*, Tarvik::Array<Tarvik::Object*>*) override
    {
    }
    void LogException(Tarvik::Exception*, ZorvaEngine::Object* context) override
    {
        // Counted and stored before the throw, so a handler that fails still shows that it was
        // called and with what.
        ++calls;
        lastContext = context;
        if (fails)
            Tarvik::Throw<Tarvik::InvalidOperationException>("handler failed");
    }

    int calls = 0;
    bool fails = false;
    ZorvaEngine::Object* lastContext = nullptr;
};
} // namespace ExceptionTestHandlers

TARVIK_REGISTER(ExceptionTestHandlers::TakeOverHandler, "BridgeTests.dll", "Tests", "TakeOverHandler")
{
    // The interface has to be stated to the script runtime as well; the C++ base class alone is
    // not part of this registration.
    r.Implements<ZorvaEngine::ILogHandler>();
}

namespace
{
using ExceptionTestHandlers::TakeOverHandler;

class ScriptingExceptionTest : public ScriptingBridgeTest
{
protected:
    // The logger is replaced while the base fixture is still up, because TakeOver creates script
    // objects.
    void TearDown() override
    {
        // The default logger again: exceptions go to the engine's log.
        TakeOver(false);
        ScriptingBridgeTest::TearDown();
    }
    std::string MessageOf(ScriptingExceptionPtr exception)
    {
        return ScriptingStringToUtf8(ScriptingExceptionGetMessage(exception)).c_str();
    }
    std::string ClassOf(ScriptingObjectPtr object) { return ScriptingClassGetName(ScriptingObjectGetClass(object)); }
    // Script exceptions go to a handler of the script's own from now on; null gives the default one back.
    static TakeOverHandler* TakeOver(bool takeOver)
    {
        TakeOverHandler* handler = takeOver ? Tarvik::New<TakeOverHandler>() : nullptr;
        // Called for its effect, with the result dropped. Whatever it sets up on first use is then
        // done before s_Logger is written below and cannot replace the logger put there.
        ZorvaEngine::Debug::get_logger();
        // A new Logger is made in both cases. "Giving back" the default means a fresh Logger over
        // a fresh DebugLogHandler, not the instance that was there before.
        ZorvaEngine::Debug::s_Logger =
            handler != nullptr ? Tarvik::New<ZorvaEngine::Logger>(handler)
                               : Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<ZorvaEngine::DebugLogHandler>());
        // Null when the default logger was asked for.
        return handler;
    }
};

TEST_F(ScriptingExceptionTest, TheDebugHandlerDecidesWhetherTheEngineLogs)
{
    GameObject& context = NewGameObject("Context");
    // The script side's own engine object class: the handler takes its context as one.
    auto* scriptContext = Tarvik::New<ZorvaEngine::Object>();
    // The pair is linked by hand in both directions: the script object points to the game object
    // here, and the game object gets the script object as its cached wrapper below. The reporting
    // code can then get from an instance ID to this very object.
    scriptContext->m_CachedPtr = &context;
    ScriptingObjectPtr wrapper = reinterpret_cast<ScriptingObjectPtr>(scriptContext);
    context.SetCachedScriptingObject(wrapper);
    ScriptingExceptionPtr exception = CreateInvalidOperationException("boom %d", 7);

    TakeOverHandler* handler = TakeOver(true);
    // True means that the script's handler took the report, so the engine's log has to stay empty.
    EXPECT_TRUE(LogScriptingException(exception, context.GetInstanceID(), nullptr, true));
    EXPECT_TRUE(m_Log->Entries().empty());
    // Compares identity: the handler receives the existing wrapper and not a new one made for the
    // same game object.
    EXPECT_EQ(reinterpret_cast<Tarvik::Object*>(wrapper), handler->lastContext);
    // No context: the handler hears null.
    EXPECT_TRUE(LogScriptingException(exception, 0, nullptr, true));
    // This tells something only because the call before left a non-null context in the field.
    EXPECT_EQ(nullptr, handler->lastContext);

    TakeOver(false);
    // False means the default handler left the report to the engine. The prefix goes in front of
    // the formatted message: "Prefix: " and "boom 7" give "Prefix: boom 7".
    EXPECT_FALSE(LogScriptingException(exception, context.GetInstanceID(), "Prefix: ", true));
    std::vector<LogCapture::Entry> entries = m_Log->Entries();
    ASSERT_EQ(1u, entries.size());
    // Compared as a whole, so a change to any bit of the entry's mode fails here.
    EXPECT_EQ(0x420100u, entries[0].mode);
    EXPECT_EQ(context.GetInstanceID(), entries[0].instanceID);
    EXPECT_EQ("Prefix: boom 7", entries[0].message);

    // No context: the entry names no object.
    m_Log->Clear();
    EXPECT_FALSE(LogScriptingException(exception, 0, nullptr, true));
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(1u, m_Log->Entries().size());
    EXPECT_EQ(0, m_Log->Entries()[0].instanceID);

    // The link made by hand is cut on the native side before the game object is destroyed.
    context.SetCachedScriptingObject(nullptr);
    DestroyGameObject(context);
}

TEST_F(ScriptingExceptionTest, AHandlerThatAlwaysThrowsIsReportedOnce)
{
    TakeOverHandler* handler = TakeOver(true);
    handler->fails = true;
    EXPECT_FALSE(LogScriptingException(CreateArgumentException("original"), 0, nullptr, true));
    // One call only: the exception the handler throws is not handed back to the same handler,
    // which would throw again without end.
    EXPECT_EQ(1, handler->calls);
    EXPECT_EQ(1, m_Log->Count("handler failed"));
    EXPECT_EQ(1, m_Log->Count("original"));
    // Both the handler's failure and the original exception end up in the engine's log, and
    // nothing else does.
    EXPECT_EQ(2u, m_Log->Entries().size());
}

TEST_F(ScriptingExceptionTest, ExceptionTextsComeFromTheScriptSide)
{
    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(CreateArgumentException("bad value"), info);
    EXPECT_STREQ("bad value", info.message.c_str());
    // The trace comes from the test core module, not from a real call stack, and the "processed:"
    // form below shows that the text also went through its second stage.
    EXPECT_STREQ("at Walker.Fail()", info.stackTrace.c_str());
    EXPECT_STREQ("processed:at Walker.Fail()", info.processedStackTrace.c_str());
    EXPECT_TRUE(TestCore::GetState().postprocessFlag);
    EXPECT_STREQ("currently not available on tarvik", info.file.c_str());
    // This backend gives no source position: the file is a fixed text and the line is -1.
    EXPECT_EQ(-1, info.line);

    // Set only now, because the first half needs an extraction that succeeds.
    TestCore::GetState().extractionThrows = true;
    ScriptingExceptionInfo untouched;
    // Filled beforehand to show that a failed extraction leaves the caller's message alone and
    // does not blank it.
    untouched.message = "as given";
    ExtractScriptingExceptionInfo(CreateArgumentException("bad value"), untouched);
    EXPECT_STREQ("as given", untouched.message.c_str());
    EXPECT_EQ(1, m_Log->Count("Couldn't extract exception string from exception (another exception of class "
                              "'ArgumentException' was thrown while processing the stack trace)"));
}

TEST_F(ScriptingExceptionTest, CreatorsMakeTheirClassWithTheFormattedMessage)
{
    // The creators run while the table is built, so each exception exists before the first check.
    // Format arguments are part of the rows: "%d of %d" with 5 and 4 must read "5 of 4".
    struct Case
    {
        ScriptingExceptionPtr exception;
        const char* className;
        const char* message;
    };
    const Case cases[] = {
        {CreateArgumentException("index %d", 3), "ArgumentException", "index 3"},
        {CreateNullReferenceException(), "NullReferenceException", ""},
        {CreateNullReferenceExceptionWithMessage("%s is gone", "thing"), "NullReferenceException", "thing is gone"},
        {CreateInvalidOperationException("busy"), "InvalidOperationException", "busy"},
        {CreateIndexOutOfRangeException("%d of %d", 5, 4), "IndexOutOfRangeException", "5 of 4"},
        {CreateZorvaException("from %s", "the engine"), "ZorvaException", "from the engine"},
    };
    for (const Case& c : cases)
    {
        // Fatal, as class and message are read from the exception next.
        ASSERT_NE(nullptr, c.exception) << c.className;
        EXPECT_EQ(c.className, ClassOf(c.exception));
        EXPECT_EQ(c.message, MessageOf(c.exception));
    }
    ScriptingExceptionPtr argumentNull = CreateArgumentNullException("target");
    EXPECT_EQ("ArgumentNullException", ClassOf(argumentNull));
    // Searched for and not compared in full, because the message holds more than the parameter
    // name that was passed in.
    EXPECT_NE(std::string::npos, MessageOf(argumentNull).find("Parameter name: target"));

    std::string longText(6000, 'x');
    // Longer messages are cut and not refused: of 6000 characters 5119 remain, which is what 5120
    // bytes hold beside a terminating null.
    EXPECT_EQ(5119u, MessageOf(CreateArgumentException("%s", longText.c_str())).size());
}

TEST_F(ScriptingExceptionTest, ZorvaExceptionsWithoutTheCoreModuleAreSystemExceptions)
{
    // With the manager out of its slot the engine's own exception class cannot be had. The creator
    // falls back to the system's Exception instead of returning null.
    RemoveFromManagerContext(m_Manager);
    EXPECT_EQ("Exception", ClassOf(CreateZorvaException("no module")));
    // Put back for the teardown and for later tests. The check above is not fatal, so this line is
    // reached even when it fails.
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
}

TEST_F(ScriptingExceptionTest, RaisedExceptionsReachTheCallingScript)
{
    ScriptingInvocation call(reinterpret_cast<ScriptingClassPtr>(TestCore::Walker::StaticClass()), "RaiseForNull");
    // The exception is wanted through the out parameter only; it should not be logged on the way.
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("NullReferenceException", ClassOf(exception));
    EXPECT_EQ("(null)", MessageOf(exception));
}

TEST_F(ScriptingExceptionTest, CoreListAndDictionaryClassesAreRecognised)
{
    // List and dictionary are tested as closed types, here over int32_t, so the checks have to
    // recognise the generic class behind them.
    auto list = reinterpret_cast<ScriptingClassPtr>(Tarvik::List<int32_t>::StaticClass());
    auto dictionary = reinterpret_cast<ScriptingClassPtr>(Tarvik::Dictionary<int32_t, int32_t>::StaticClass());
    auto walker = reinterpret_cast<ScriptingClassPtr>(TestCore::Walker::StaticClass());
    EXPECT_TRUE(IsSystemListClass(list));
    EXPECT_FALSE(IsSystemListClass(dictionary));
    EXPECT_TRUE(IsSystemDictionaryClass(dictionary));
    EXPECT_FALSE(IsSystemDictionaryClass(walker));
    ASSERT_NE(nullptr, GetListItemsField(list));
    EXPECT_STREQ("_items", ScriptingFieldGetName(GetListItemsField(list)));
    // A class that is no list gives null, so a caller has to check before using the field.
    EXPECT_EQ(nullptr, GetListItemsField(walker));

    // The null in the middle must keep its place in the array. The first entry has to be a real
    // object because the element class is taken from it.
    ScriptingObjectPtr refs[] = {scriptingtest::NewWrapper(nullptr), nullptr, scriptingtest::NewWrapper(nullptr)};
    ScriptingArrayPtr array = ScriptingArrayFromRefs(refs, 3, ScriptingObjectGetClass(refs[0]));
    ASSERT_EQ(3, ScriptingArrayLength(array));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(refs[i], ScriptingArrayGetRef(array, i));
    // A null array counts as empty.
    EXPECT_EQ(0, ScriptingArrayLength(nullptr));
}
} // namespace
