// Script jobs through their compiled functions: execution slots, prepared job data, and a compiled job that
// raises; through the script method of their job object; and the job compiler's table of named functions.

#include "Runtime/Jobs/ScriptJobExecution.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Vornic/Vornic.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace ScriptJobTests
{
// The job data a script job method receives by reference.
struct MethodJobData
{
    TARVIK_STRUCT(MethodJobData)
    int32_t slotField;
    int32_t runs;
    // Holds what GetCurrentScriptJobSlot returned during the run. That value carries a flag bit,
    // so it is compared with slotField only after taking one off and setting the flag.
    int32_t seenSlot;
    int32_t index;
    void* argument;
    // Any non-zero value makes Execute throw.
    int32_t raise;
};

// A job type without compiled code: its Execute method is the job.
class MethodJob : public Tarvik::Object
{
    TARVIK_CLASS(MethodJob, Tarvik::Object)

public:
    // Counts runs over all job data given to this object, while MethodJobData::runs counts the
    // runs of one piece of data.
    int32_t calls = 0;
    void Execute(MethodJobData& data, void* argument1, void* argument2, void* unused, int32_t index)
    {
        ++calls;
        ++data.runs;
        data.seenSlot = GetCurrentScriptJobSlot();
        data.index = index;
        data.argument = argument1;
        // A pointer arriving in either of these parameters spoils index, so the test's check for
        // -1 also catches wrongly passed arguments.
        if (argument2 != nullptr || unused != nullptr)
            data.index = 999;
        // The throw comes last, so the counters and the slot are already written when the test
        // looks at a failed run.
        if (data.raise != 0)
            Tarvik::Throw<Tarvik::InvalidOperationException>("script job failed");
    }
};
} // namespace ScriptJobTests

TARVIK_REGISTER(ScriptJobTests::MethodJobData, "JobTests.dll", "Tests", "MethodJobData")
{
    r.Field("slotField", &ScriptJobTests::MethodJobData::slotField);
    r.Field("runs", &ScriptJobTests::MethodJobData::runs);
}
TARVIK_REGISTER(ScriptJobTests::MethodJob, "JobTests.dll", "Tests", "MethodJob")
{
    // The name given here is the one the test passes to ScriptingClassFindMethod.
    r.Method("Execute", &ScriptJobTests::MethodJob::Execute);
}

namespace
{
// Plain data, because Reflection describes it by byte offsets taken with offsetof.
struct JobData
{
    int32_t slotField;
    int32_t runs;
    // A 12-byte field that may be given indirectly.
    int32_t indirect[3];
    int32_t padding;
    int32_t seenSlot;
    // Stays 0 as long as the abort call does not return to the job.
    int32_t afterThrow;
};

// Notes the slot seen from inside the job. A job started through ExecuteScriptJob is expected to
// get index -1.
void CountRun(void* jobData, void*, void*, void*, int32_t index)
{
    JobData& data = *static_cast<JobData*>(jobData);
    ++data.runs;
    data.seenSlot = GetCurrentScriptJobSlot();
    EXPECT_EQ(-1, index);
}

// Compiled code raises the way generated code does: through the abort handler it found by name.
void RaiseFromJob(void* jobData, void*, void*, void*, int32_t)
{
    JobData& data = *static_cast<JobData*>(jobData);
    ++data.runs;
    // The table holds untyped function pointers, so the handler must be cast to its two-string
    // signature before the call.
    auto abort =
        reinterpret_cast<void (*)(const char*, const char*)>(VornicCompilerService::Get().FindFunction("vornic_abort"));
    abort("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
    data.afterThrow = 1;
}

// Adds 1 to the first buffer and 10 to the second, so swapped buffers would show as 10 and 1
// instead of passing unnoticed.
void BothBuffers(void* jobData, void* secondData, void*, void*, int32_t unused, int32_t index)
{
    static_cast<JobData*>(jobData)->runs += 1;
    static_cast<JobData*>(secondData)->runs += 10;
    EXPECT_EQ(0, unused);
    EXPECT_EQ(-1, index);
}

// Describes JobData with a single kind, which is why the tests pass 0 as the kind. The function
// may be null when the caller fills in another entry point, as the two-buffer test does.
ScriptJobReflectionData Reflection(CompiledScriptJobFunction function)
{
    ScriptJobReflectionData reflection;
    reflection.slotFieldOffsets.push_back(offsetof(JobData, slotField));
    reflection.indirectFieldOffsets.push_back(offsetof(JobData, indirect));
    ScriptJobReflectionData::Kind kind;
    kind.compiled = function;
    reflection.kinds.push_back(kind);
    return reflection;
}

TEST(ScriptJobTest, TwoJobsInTurnOnOneThreadGetTheSameSlot)
{
    const ScriptJobReflectionData reflection = Reflection(&CountRun);
    JobData first = {};
    JobData second = {};
    ExecuteScriptJob(&first, nullptr, nullptr, reflection, 0);
    ExecuteScriptJob(&second, nullptr, nullptr, reflection, 0);
    EXPECT_EQ(1, first.runs);
    // Equal slots show that the first job gave its slot back before the second one asked.
    EXPECT_EQ(first.slotField, second.slotField);
    EXPECT_GE(first.slotField, 1) << "the slot + 1";
    // The field stores the slot plus one, so slot 0 is stored as 1 and differs from zeroed data.
    // Inside the job the same slot 0 reads as 0 with the compiled flag set.
    EXPECT_EQ((first.slotField - 1) | kScriptJobRunsCompiled, first.seenSlot);
    EXPECT_EQ(-1, GetCurrentScriptJobSlot());

    // Jobs running at once hold different slots.
    std::vector<JobData> parallel(8);
    std::vector<std::thread> threads;
    // The threads keep references to elements of the vector, so it must not be resized before they
    // are joined.
    for (JobData& data : parallel)
        threads.emplace_back([&data, &reflection] { ExecuteScriptJob(&data, nullptr, nullptr, reflection, 0); });
    for (std::thread& thread : threads)
        thread.join();
    for (const JobData& data : parallel)
        EXPECT_EQ(1, data.runs);
}

TEST(ScriptJobTest, IndirectFieldsAreReplacedByWhatTheyPointAt)
{
    const ScriptJobReflectionData reflection = Reflection(&CountRun);
    const int32_t target[3] = {7, 8, 9};
    JobData data = {};
    // An int32_t array is aligned to four bytes, which leaves bit 0 of its address free to mark
    // the field as indirect. The word fills only the first 8 of the field's 12 bytes, so finding 9
    // in the last element shows that the whole field was copied.
    const uint64_t word = reinterpret_cast<uint64_t>(target) | 1;
    std::memcpy(data.indirect, &word, sizeof(word));
    ExecuteScriptJob(&data, nullptr, nullptr, reflection, 0);
    EXPECT_EQ(7, data.indirect[0]);
    EXPECT_EQ(8, data.indirect[1]);
    EXPECT_EQ(9, data.indirect[2]);

    // A direct value (bit 0 clear) stays.
    JobData direct = {};
    // The value 4 has bit 0 clear, so it is taken as data and not as an address.
    direct.indirect[0] = 4;
    ExecuteScriptJob(&direct, nullptr, nullptr, reflection, 0);
    EXPECT_EQ(4, direct.indirect[0]);
}

TEST(ScriptJobTest, ACompiledJobThatRaisesIsLoggedAndTheNextJobRuns)
{
    LogCapture log;
    const ScriptJobReflectionData raising = Reflection(&RaiseFromJob);
    const ScriptJobReflectionData counting = Reflection(&CountRun);
    JobData failed = {};
    ExecuteScriptJob(&failed, nullptr, nullptr, raising, 0);
    EXPECT_EQ(1, failed.runs);
    // The run count of 1 together with 0 here shows that the job started and that nothing after
    // the abort call ran.
    EXPECT_EQ(0, failed.afterThrow) << "the job ends where it raised";
    EXPECT_EQ(1, log.Count("System.IndexOutOfRangeException: Index was outside the bounds of the array.\nThis "
                           "Exception was thrown from a job compiled with Vornic, which has limited exception "
                           "support. Turn off vornic (Jobs -> Enable Vornic Compiler) to inspect full exceptions & "
                           "stacktraces."));
    // The count above already demands one such entry, so the test cannot pass merely because this
    // loop finds none.
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.message.find("IndexOutOfRange") != std::string::npos)
        {
            EXPECT_EQ(0x460000u, entry.mode);
            EXPECT_EQ(-1, entry.line);
        }

    JobData next = {};
    ExecuteScriptJob(&next, nullptr, nullptr, counting, 0);
    EXPECT_EQ(1, next.runs);
    EXPECT_EQ(failed.slotField, next.slotField) << "the raising job gave its slot back";
    EXPECT_EQ(-1, GetCurrentScriptJobSlot());
}

TEST(ScriptJobTest, TwoBuffersArePreparedAndPassedTogether)
{
    // No ordinary compiled function is set, so the run has to go through the two-buffer entry.
    ScriptJobReflectionData reflection = Reflection(nullptr);
    reflection.kinds[0].compiledTwoBuffers = &BothBuffers;
    JobData data = {};
    JobData second = {};
    ExecuteScriptJobWithTwoBuffers(&data, reflection, 0, &second, reflection, nullptr, nullptr);
    EXPECT_EQ(1, data.runs);
    EXPECT_EQ(10, second.runs);
    // Both buffers belong to one run and therefore carry the same slot.
    EXPECT_EQ(data.slotField, second.slotField);
}

TEST(ScriptJobTest, AJobWithoutCompiledCodeRunsTheScriptMethodOfItsJobObject)
{
    using ScriptJobTests::MethodJob;
    using ScriptJobTests::MethodJobData;
    scriptingtest::StartScriptDomain("Script Job Tests");
    LogCapture log;
    ScriptJobReflectionData reflection;
    reflection.slotFieldOffsets.push_back(offsetof(MethodJobData, slotField));
    ScriptJobReflectionData::Kind kind;
    // The 5 is the number of parameters of Execute and has to change with its signature.
    kind.method = ScriptingClassFindMethod(reinterpret_cast<ScriptingClassPtr>(MethodJob::StaticClass()), "Execute", 5);
    ASSERT_NE(nullptr, kind.method);
    reflection.kinds.push_back(kind);
    MethodJob* job = Tarvik::New<MethodJob>();

    // The job object given directly, on this thread.
    reflection.jobObject = reinterpret_cast<ScriptingObjectPtr>(job);
    // Only the address of this variable matters: it must arrive unchanged as the first argument.
    int marker = 0;
    MethodJobData data = {};
    ExecuteScriptJob(&data, &marker, nullptr, reflection, 0);
    EXPECT_EQ(1, data.runs);
    EXPECT_EQ(&marker, data.argument);
    EXPECT_EQ(-1, data.index);
    EXPECT_GE(data.slotField, 1) << "the slot + 1";
    EXPECT_EQ((data.slotField - 1) | kScriptJobRunsScript, data.seenSlot);
    EXPECT_EQ(-1, GetCurrentScriptJobSlot());

    // Through a handle, on a job thread the runtime does not know yet.
    ScriptingGCHandle handle;
    // The handle is taken before jobObject is cleared, since it is made from that pointer. From
    // then on the runs reach the job through the handle alone.
    handle.AcquireStrong(reflection.jobObject);
    reflection.jobObject = nullptr;
    reflection.jobObjectHandle = handle.GetRawHandle();
    MethodJobData other = {};
    // Starts at 0, so the -1 checked below can only have been written by the worker.
    int32_t slotAfter = 0;
    std::thread worker(
        [&]
        {
            ExecuteScriptJob(&other, nullptr, nullptr, reflection, 0);
            slotAfter = GetCurrentScriptJobSlot();
        });
    worker.join();
    EXPECT_EQ(1, other.runs);
    EXPECT_EQ(-1, slotAfter);
    // One direct run and one through the handle reached the same object.
    EXPECT_EQ(2, job->calls);

    // A script method that raises is logged, and the job's slot comes back.
    MethodJobData raising = {};
    raising.raise = 1;
    ExecuteScriptJob(&raising, nullptr, nullptr, reflection, 0);
    EXPECT_EQ(1, raising.runs);
    // Without the core module's stack-trace utility the entry carries no text, only its kind.
    int exceptions = 0;
    // Entries are recognised by their mode bit, since there is no text to search for.
    for (const LogCapture::Entry& entry : log.Entries())
        exceptions += (entry.mode & kLogModeScriptingException) != 0 ? 1 : 0;
    EXPECT_EQ(1, exceptions);
    EXPECT_EQ(-1, GetCurrentScriptJobSlot());
    MethodJobData next = {};
    ExecuteScriptJob(&next, nullptr, nullptr, reflection, 0);
    EXPECT_EQ(raising.slotField, next.slotField);
    // The direct run, the worker's run, the raising run and the one after it make four; the
    // raising run counts because Execute counts before it throws.
    EXPECT_EQ(4, job->calls);
    // Released only now, because every run since the worker's finds the job object through it.
    handle.Release();
}

// Never called; the test only compares its address.
void ObservedCall() {}

TEST(VornicCompilerServiceTest, HoldsTheAbortHandlerAndSeesLaterInternalCalls)
{
    VornicCompilerService& service = VornicCompilerService::Get();
    EXPECT_EQ(reinterpret_cast<VornicCompilerService::NativeFunction>(&ThrowFromCompiledJob),
              service.FindFunction("vornic_abort"));
    // Looking the name up before it is registered shows that an earlier miss does not hide a later
    // registration.
    EXPECT_EQ(nullptr, service.FindFunction("Tests.Vornic::Observed"));
    ScriptingApi::AddInternalCall("Tests.Vornic::Observed", &ObservedCall);
    EXPECT_EQ(reinterpret_cast<VornicCompilerService::NativeFunction>(&ObservedCall),
              service.FindFunction("Tests.Vornic::Observed"));
    // A second registration of a name replaces the function.
    service.RegisterFunction("Tests.Vornic::Observed", nullptr);
    // A name registered with null looks the same to the caller as an unknown name.
    EXPECT_EQ(nullptr, service.FindFunction("Tests.Vornic::Observed"));
}
} // namespace
