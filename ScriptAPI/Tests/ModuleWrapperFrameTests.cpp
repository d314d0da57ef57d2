// The frame the feature modules' script side stands on: an internal call found through its bare registered
// name once and then called without a lookup, an unregistered call failing on every call until it is
// registered, delegates that run every entry in order, handle objects that give their record back once and
// whose natives refuse a zero handle, and out-structures that come back zeroed when the engine writes nothing.
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Runtime/Export/AssetBundle/AssetBundleBindings.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/ModuleWrapperHelpers.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <vector>

namespace modulescripts
{
namespace
{
int s_FakeLoadFromFileCalls = 0;
// Has the same signature as the real loader so it can be registered under its name. It also
// answers null, so only the counter and the log can tell which of the two ran.
ScriptingObjectPtr FakeLoadFromFile(ScriptingStringPtr, uint32_t, uint64_t)
{
    ++s_FakeLoadFromFileCalls;
    return nullptr;
}

// Ignores its argument, so an answer of 7 shows that the call reached this function.
int32_t AnswerSeven(int32_t)
{
    return 7;
}

// A script object owning a native record that is no engine object: the record's address is its first field.
struct FrameRecord
{
    int32_t value;
};
int s_FrameRecordsFreed = 0;

// Release and the finalizer take the same path, so both may run on one object: the first frees the
// record and zeroes m_Ptr, and the second finds nothing to free.
class FrameHandleObject final : public Tarvik::Object
{
    TARVIK_CLASS(FrameHandleObject, Tarvik::Object)

public:
    FrameHandleObject() = default;

    void* m_Ptr = nullptr;

    void Release()
    {
        ZorvaEngine::ReleaseNativeHandle(m_Ptr,
                                         [](void* record)
                                         {
                                             // The handle is untyped, so it is cast back to the
                                             // type it was allocated as before deletion.
                                             delete static_cast<FrameRecord*>(record);
                                             ++s_FrameRecordsFreed;
                                         });
    }
    void Finalize() override { Release(); }
};

typedef int32_t FrameHandleObject_get_value_Function(ScriptingObjectPtr self);
// Native side of the getter. For a zero handle CheckedNativeRecord answers null and sets the
// exception; the 0 returned then is only a filler, because the caller gets the exception instead
// of a value.
int32_t FrameHandleObject_CUSTOM_get_value(ScriptingObjectPtr self_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> int32_t
        {
            ScriptingReferenceSlot self(self_);
            FrameRecord* record = CheckedNativeRecord<FrameRecord>(self, exception);
            return record != nullptr ? record->value : 0;
        });
}
// Constructed before its name is registered. That works because the name is looked up at the first
// call, which the handle test makes after registering it.
Tarvik::InternalCall<FrameHandleObject_get_value_Function> s_FrameGetValue("Tests.FrameHandleObject::get_value()");

// An integer, a float and a pointer, so zeroing is checked for each kind of field.
struct FrameOutRecord
{
    int32_t a;
    float b;
    void* c;
};
} // namespace
} // namespace modulescripts

// Registers the class under the test assembly that the fixture lists for its manager. It stands
// outside the namespace, so every name is qualified.
TARVIK_REGISTER(modulescripts::FrameHandleObject, modulescripts::kTestImage, "Tests", "FrameHandleObject")
{
    r.Field("m_Ptr", &modulescripts::FrameHandleObject::m_Ptr);
}

namespace modulescripts
{
class ModuleWrapperFrameTest : public ModuleScriptTest
{
};

TEST_F(ModuleWrapperFrameTest, AFullNameResolvesThroughTheBareNameOnceAndLaterCallsMakeNoLookup)
{
    // The full name carries the parameter list, while the function is registered under the part
    // before the parenthesis; resolving must still arrive at the same address.
    const char* fullName = "ZorvaEngine.AssetBundle::LoadFromFile_Internal(System.String,System.UInt32,System.UInt64)";
    EXPECT_EQ(Tarvik::ResolveInternalCall(fullName),
              reinterpret_cast<Tarvik::NativeFunction>(&AssetBundle_CUSTOM_LoadFromFile_Internal));

    const std::string absent = m_Folder.Path("absent.bundle");
    // This first call binds the wrapper's internal call to the real loader. A missing file is
    // enough, as the loader runs and answers null.
    EXPECT_EQ(ZorvaEngine::AssetBundle::LoadFromFile(Text(absent.c_str())), nullptr);
    // Another function under the bare name now: a second call that looked the name up would reach it.
    Tarvik::AddInternalCall("ZorvaEngine.AssetBundle::LoadFromFile_Internal", &FakeLoadFromFile);
    s_FakeLoadFromFileCalls = 0;
    // Clears the first call's message, so the single one counted below can only come from the
    // second call.
    m_Log->Clear();
    EXPECT_EQ(ZorvaEngine::AssetBundle::LoadFromFile(Text(absent.c_str())), nullptr);
    // Puts the real loader back under the bare name before the checks, since the table outlives
    // this test.
    Register_ZorvaEngine_AssetBundle_LoadFromFile_Internal();
    EXPECT_EQ(s_FakeLoadFromFileCalls, 0);
    EXPECT_EQ(m_Log->Count("Unable to open archive file: " + absent), 1) << "the engine's loader ran";
}

TEST_F(ModuleWrapperFrameTest, AnUnregisteredCallRaisesOnEveryCallUntilItsNameIsRegistered)
{
    static Tarvik::InternalCall<int32_t(int32_t)> s_Absent("ZorvaEngine.FrameTests::Absent(System.Int32)");
    // Two rounds show that the failure is neither raised just once nor turned into a call through
    // an empty pointer. The message keeps the full name with its parameter list.
    for (int call = 0; call < 2; ++call)
    {
        const Raised raised = RaisedBy([] { s_Absent(1); });
        EXPECT_EQ(raised.className, "System.MissingMethodException");
        EXPECT_EQ(raised.message, "ZorvaEngine.FrameTests::Absent(System.Int32)");
    }
    // The same call object now succeeds, so an earlier failed lookup is not remembered.
    Tarvik::AddInternalCall("ZorvaEngine.FrameTests::Absent", &AnswerSeven);
    EXPECT_EQ(s_Absent(1), 7);
}

TEST_F(ModuleWrapperFrameTest, ADelegateWithTwoEntriesCallsBothInOrderAndAnswersTheLastResult)
{
    // Static so that the captureless lambdas can reach it, and cleared because it would keep its
    // entries if the test were repeated in one process.
    static std::vector<int> s_Order;
    s_Order.clear();
    using Answer = Tarvik::Func<int32_t>;
    auto* first = Answer::FromLambda(
        []
        {
            s_Order.push_back(1);
            return 10;
        });
    auto* second = Answer::FromLambda(
        []
        {
            s_Order.push_back(2);
            return 20;
        });
    auto* both = Tarvik::Cast<Answer>(Tarvik::DelegateBase::Combine(first, second));
    // Both entries run, but only the last result comes back: the first one's 10 is dropped and 20
    // is answered.
    EXPECT_EQ(both->Invoke(), 20);
    EXPECT_EQ(s_Order, (std::vector<int>{1, 2}));
}

TEST_F(ModuleWrapperFrameTest, HandleObjectsGiveTheirRecordBackOnceAndTheirNativesRefuseAZeroHandle)
{
    Tarvik::AddInternalCall("Tests.FrameHandleObject::get_value", &FrameHandleObject_CUSTOM_get_value);
    auto* handle = Tarvik::New<FrameHandleObject>();
    // The handle object owns the record from here on; Release deletes it.
    handle->m_Ptr = new FrameRecord{42};
    EXPECT_EQ(s_FrameGetValue(ZorvaEngine::ToScriptingObject(handle)), 42);

    s_FrameRecordsFreed = 0;
    handle->Release();
    // Finalize calls Release a second time on the zeroed handle, so the count must stay at 1.
    handle->Finalize();
    EXPECT_EQ(s_FrameRecordsFreed, 1);
    EXPECT_EQ(handle->m_Ptr, nullptr);

    // Caught by hand because RaisedBy keeps only the class name and message, and the parameter
    // name is needed here.
    try
    {
        s_FrameGetValue(ZorvaEngine::ToScriptingObject(handle));
        ADD_FAILURE() << "a zero handle must raise";
    }
    catch (const Tarvik::ThrownException& e)
    {
        auto* argument = e.As<Tarvik::ArgumentNullException>();
        // As answers null for an exception of another type, so the test stops here before reading
        // the parameter name.
        ASSERT_NE(argument, nullptr);
        EXPECT_EQ(argument->GetParamName()->ToUtf8(), "_zorva_self");
    }
}

TEST_F(ModuleWrapperFrameTest, OutStructuresComeBackZeroedWhenTheEngineWritesNothing)
{
    // The callback writes nothing, so the zeros can only come from the helper.
    const FrameOutRecord untouched = ZorvaEngine::OutStructureResult<FrameOutRecord>([](FrameOutRecord*) {});
    EXPECT_EQ(untouched.a, 0);
    EXPECT_EQ(untouched.b, 0.0f);
    EXPECT_EQ(untouched.c, nullptr);
    // Only a is written: 5 survives and b is still 0, so the structure is zeroed before the
    // callback runs, not after.
    const FrameOutRecord written =
        ZorvaEngine::OutStructureResult<FrameOutRecord>([](FrameOutRecord* out) { out->a = 5; });
    EXPECT_EQ(written.a, 5);
    EXPECT_EQ(written.b, 0.0f);
}
} // namespace modulescripts
