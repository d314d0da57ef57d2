// Prepared script calls: the argument block, checked calls and the exceptions they report.
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Registration.h"

#include <cstring>
#include <new>

namespace
{
class ScriptingInvocationTest : public ScriptingBridgeTest
{
protected:
    // The runtime's class pointer and ScriptingClassPtr name the same object under two types, so a
    // cast is enough.
    ScriptingClassPtr WalkerClass() { return reinterpret_cast<ScriptingClassPtr>(TestCore::Walker::StaticClass()); }
};

TEST_F(ScriptingInvocationTest, CopiesRebuildTheBlockAroundTheirOwnValues)
{
    int32_t shared[2] = {7, 8};
    ScriptingArguments source;
    source.AddBoolean(true);
    source.AddInt(-3);
    source.AddStruct(shared);
    source.AddDouble(2.5);
    // A boolean byte other than 1 reads false and is copied as false.
    *static_cast<uint8_t*>(source.GetArgumentPointers()[0]) = 2;

    // Copying goes through each value and does not duplicate the bytes: the 2 written into the
    // boolean becomes false, and the pointers are set up again for the new block.
    ScriptingArguments copy(source);
    ASSERT_EQ(4, copy.GetCount());
    EXPECT_FALSE(copy.GetBooleanAt(0));
    // The integer lives inside the block, so the copy must point at its own. A pointer into the
    // source would dangle once the source ended.
    EXPECT_NE(source.GetArgumentPointers()[1], copy.GetArgumentPointers()[1]);
    EXPECT_EQ(-3, *static_cast<int32_t*>(copy.GetArgumentPointers()[1]));
    // A struct is held by address, so source and copy share the caller's memory, which has to stay
    // valid until the call is made.
    EXPECT_EQ(shared, copy.GetArgumentPointers()[2]);
    EXPECT_EQ(2.5, *static_cast<double*>(copy.GetArgumentPointers()[3]));
    EXPECT_EQ(ScriptingArguments::kDouble, copy.GetKindAt(3));

    ScriptingArguments assigned;
    assigned.AddInt(1);
    // Assignment replaces what was there: the count becomes 4 and not 5, and index 1 now holds -3.
    assigned = copy;
    EXPECT_EQ(4, assigned.GetCount());
    EXPECT_EQ(-3, *static_cast<int32_t*>(assigned.GetArgumentPointers()[1]));
}

TEST_F(ScriptingInvocationTest, AThirteenthArgumentIsRefused)
{
    ScriptingArguments arguments;
    for (int i = 0; i < ScriptingArguments::kMaxArgs; ++i)
        arguments.AddInt(i);
    // The loop filled all twelve places with 0 to 11. This integer and the object after it are
    // both refused, each with its own log entry, and the count stays at 12.
    arguments.AddInt(12);
    arguments.AddObject(nullptr);
    EXPECT_EQ(12, arguments.GetCount());
    EXPECT_EQ(2, m_Log->Count("Too many arguments for a script call"));
}

TEST_F(ScriptingInvocationTest, AdjustingTrimsOnlyExtraArguments)
{
    ScriptingMethodPtr steps = FindMethod(WalkerClass(), "Steps");
    ScriptingArguments arguments;
    arguments.AddInt(1);
    arguments.AddInt(2);
    arguments.AddInt(3);
    // The return value is the method's parameter count, not the number of arguments held: it is 1
    // here, where three are trimmed to one, and 1 again below, where none were given and none are
    // added.
    EXPECT_EQ(1, arguments.AdjustArgumentsToMatchMethod(steps));
    EXPECT_EQ(1, arguments.GetCount());
    ScriptingArguments few;
    EXPECT_EQ(1, few.AdjustArgumentsToMatchMethod(steps));
    EXPECT_EQ(0, few.GetCount());
}

TEST_F(ScriptingInvocationTest, CheckedCallsRefuseMissingMethodsLoudlyAndWrongCountsQuietly)
{
    ScriptingInvocation missing(static_cast<ScriptingMethodPtr>(nullptr));
    EXPECT_EQ(nullptr, missing.InvokeChecked());
    EXPECT_EQ(1, m_Log->Count("Failed to call function because it was null"));
    EXPECT_EQ(1u, m_Log->Entries().size());

    ScriptingInvocation call(scriptingtest::NewWrapper(nullptr), FindMethod(WalkerClass(), "Steps"));
    call.AddInt(1);
    call.AddInt(2);
    ScriptingExceptionPtr exception = nullptr;
    // Steps takes one argument and gets two. The refusal gives null and leaves the slot null, so a
    // caller cannot tell it from a method that returned null.
    EXPECT_EQ(nullptr, call.InvokeChecked(&exception));
    EXPECT_EQ(nullptr, exception);
    // Still the one entry from the missing method, so the wrong count logged nothing.
    EXPECT_EQ(1u, m_Log->Entries().size());
}

// Parameters past the arguments given read null, whatever the block's memory held before: through a prepared
// call and through the runtime facade's invoke, with the block built over stale bytes.
TEST_F(ScriptingInvocationTest, MissingArgumentsReadNull)
{
    // Takes two parameters and returns how many are null, so the expected answer is 2 - count: 2
    // with no arguments, 1 with one, 0 with both.
    ScriptingMethodPtr nullCount = FindMethod(WalkerClass(), "NullCount");
    ASSERT_NE(nullptr, nullCount);
    ScriptingObjectPtr given = scriptingtest::NewWrapper(nullptr);
    for (int count = 0; count <= 2; ++count)
    {
        SCOPED_TRACE(count);
        alignas(ScriptingInvocation) unsigned char memory[sizeof(ScriptingInvocation)];
        // Fills the memory with a pattern that is not null before the object is built in it. A
        // pointer that the constructor or the call left unset would then read as garbage and lower
        // the count, where fresh memory might happen to be zero and hide it.
        std::memset(memory, 0xAB, sizeof(memory));
        ScriptingInvocation* call = new (memory) ScriptingInvocation(nullCount);
        for (int i = 0; i < count; ++i)
            call->AddObject(given);
        EXPECT_EQ(2 - count, call->InvokeInt());

        alignas(ScriptingArguments) unsigned char block[sizeof(ScriptingArguments)];
        std::memset(block, 0xCD, sizeof(block));
        ScriptingArguments* arguments = new (block) ScriptingArguments();
        for (int i = 0; i < count; ++i)
            arguments->AddObject(given);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr boxed = ScriptingMethodInvoke(nullCount, nullptr, *arguments, &exception, false);
        ASSERT_NE(nullptr, boxed);
        EXPECT_EQ(nullptr, exception);
        EXPECT_EQ(2 - count, *static_cast<int32_t*>(ScriptingObjectUnbox(boxed)));
    }
}

TEST_F(ScriptingInvocationTest, CallsReturnBoxedResultsAndTypedAnswers)
{
    ScriptingInvocation sum(WalkerClass(), "Sum");
    sum.AddInt(20);
    sum.AddInt(22);
    // Sum is found by class and name and runs without a target object; 20 + 22 gives 42, already
    // unboxed.
    EXPECT_EQ(42, sum.InvokeInt());

    ScriptingObjectPtr walker = ScriptingObjectNew(WalkerClass());
    ScriptingInvocation steps(walker, "Steps");
    steps.AddInt(4);
    ScriptingObjectPtr boxed = steps.InvokeChecked();
    ASSERT_NE(nullptr, boxed);
    // Steps returns twice its argument, so 4 gives a boxed 8 that has to be unboxed before it is
    // compared.
    EXPECT_EQ(8, *static_cast<int32_t*>(ScriptingObjectUnbox(boxed)));

    // The runtime converts argument objects when asked.
    ScriptingInvocation converted(WalkerClass(), "Sum");
    ScriptingClassPtr int32Class = ScriptingTypeGetClass(ScriptingMethodGetParamType(converted.method, 0));
    int32_t a = 1, b = 2;
    converted.AddObject(ScriptingObjectBox(int32Class, &a));
    converted.AddObject(ScriptingObjectBox(int32Class, &b));
    // The second argument asks for the conversion of the boxed 1 and 2 to the integers that Sum
    // takes.
    EXPECT_EQ(3, *static_cast<int32_t*>(ScriptingObjectUnbox(converted.Invoke(nullptr, true))));
}

// The caller's slot ends each call holding that call's exception or null, whichever way the call went and
// whatever an earlier call left in it.
TEST_F(ScriptingInvocationTest, TheSlotHoldsOnlyTheLastCallsException)
{
    ScriptingObjectPtr walker = ScriptingObjectNew(WalkerClass());
    // A real exception from a finished call, used below as the stale content of the slot.
    ScriptingExceptionPtr earlier = nullptr;
    ScriptingInvocation first(walker, "Fail");
    first.logException = false;
    first.Invoke(&earlier);
    ASSERT_NE(nullptr, earlier);

    ScriptingClassPtr int32Class =
        ScriptingTypeGetClass(ScriptingMethodGetParamType(FindMethod(WalkerClass(), "Steps"), 0));
    const int32_t four = 4;
    struct Case
    {
        const char* what;
        bool onWalker;
        const char* method;
        bool convert;
        const char* raised; // the exception's class, or null for a call that returns 8 or nothing
    };
    const Case cases[] = {
        {"a ready call that returns", true, "Steps", false, nullptr},
        {"a ready call that raises", true, "Fail", false, "InvalidOperationException"},
        {"a call on a null target", false, "Steps", false, "NullReferenceException"},
        {"a void call on a null target", false, "Fail", false, "NullReferenceException"},
        {"a converted call that returns", true, "Steps", true, nullptr},
        {"a converted call that raises", true, "Fail", true, "InvalidOperationException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built from the class, so the call has no target until SetObject. Cases with onWalker
        // false leave it null, which is what raises the NullReferenceException.
        ScriptingInvocation call(WalkerClass(), c.method);
        ASSERT_NE(nullptr, call.method);
        if (c.onWalker)
            call.SetObject(walker);
        // Keeps expected exceptions out of the log, which must be empty after the last case.
        call.logException = false;
        if (std::strcmp(c.method, "Steps") == 0)
        {
            if (c.convert)
                call.AddObject(ScriptingObjectBox(int32Class, &four));
            else
                call.AddInt(four);
        }
        // Each call runs twice with the same arguments, once with an empty slot and once with the
        // earlier exception in it. A call that returned without writing the slot would pass the
        // first round and fail the second.
        for (ScriptingExceptionPtr before : {static_cast<ScriptingExceptionPtr>(nullptr), earlier})
        {
            ScriptingExceptionPtr exception = before;
            ScriptingObjectPtr result = call.Invoke(&exception, c.convert);
            if (c.raised == nullptr)
            {
                EXPECT_EQ(nullptr, exception);
                if (std::strcmp(c.method, "Steps") == 0)
                {
                    ASSERT_NE(nullptr, result);
                    EXPECT_EQ(8, *static_cast<int32_t*>(ScriptingObjectUnbox(result)));
                }
            }
            else
            {
                EXPECT_EQ(nullptr, result);
                ASSERT_NE(nullptr, exception);
                // The earlier exception also came from Fail, so its class name alone would not
                // show that the slot was written again.
                EXPECT_NE(earlier, exception);
                EXPECT_STREQ(c.raised, ScriptingClassGetName(ScriptingObjectGetClass(exception)));
            }
        }
    }
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(ScriptingInvocationTest, ExceptionsAreReportedUnlessTheCallerHandlesThem)
{
    ScriptingObjectPtr walker = ScriptingObjectNew(WalkerClass());
    ScriptingInvocation quiet(walker, "Fail");
    quiet.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, quiet.Invoke(&exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("walker failed", ScriptingStringToUtf8(ScriptingExceptionGetMessage(exception)).c_str());
    EXPECT_TRUE(m_Log->Entries().empty());

    ScriptingInvocation loud(walker, "Fail");
    // This ID is carried into the log entry, which ties the message to an object. Here no slot is
    // passed, so the log is where the failure shows; InvokeBool itself gives a plain false.
    loud.objectInstanceIDContextForException = 1234;
    EXPECT_FALSE(loud.InvokeBool());
    ASSERT_EQ(1u, m_Log->Entries().size());
    EXPECT_EQ(1234, m_Log->Entries()[0].instanceID);
}
} // namespace
