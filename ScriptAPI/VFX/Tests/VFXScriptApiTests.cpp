// The visual-effect module's script wrappers: owned records destroyed once however often they are released or
// finalised, borrowed ones only forgotten, and the three entry points called by name through the module's table
// as the visual-effect runtime calls them.
#include "Modules/VFX/Public/VFXBindings.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXSpawnerState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/VFX/VFXExpressionValues.h"
#include "ScriptAPI/VFX/VFXSpawnerCallbacks.h"
#include "ScriptAPI/VFX/VFXSpawnerState.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/iOS/codegenerator/VFXScriptingClasses.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vfxscripts
{
namespace
{
using ScriptAttribute = ZorvaEngine::Experimental::VFX::VFXEventAttribute;
using ScriptState = ZorvaEngine::Experimental::VFX::VFXSpawnerState;
using ZorvaEngine::Experimental::VFX::VFXExpressionValues;
using ZorvaEngine::Experimental::VFX::VFXSpawnerCallbacks;

// Every record the script side gave back, in order; each is destroyed as the registered call would.
std::vector<void*> s_Destroyed;

// Notes the address before the real destruction. The tests only compare the noted pointers and
// never follow them.
void CountedAttributeDestroy(::VFXEventAttribute* attribute)
{
    s_Destroyed.push_back(attribute);
    VFXEventAttribute_CUSTOM_Internal_Destroy(attribute);
}
void CountedStateDestroy(::VFXSpawnerState* state)
{
    s_Destroyed.push_back(state);
    VFXSpawnerState_CUSTOM_Internal_Destroy(state);
}

// A native record of either kind, made as the runtime makes it and destroyed by its "Internal_Destroy".
template <class Script> void* NewRecord();
template <> void* NewRecord<ScriptAttribute>()
{
    // Uses the same memory label as DeleteRecord, so that allocation and release match.
    return ::VFXEventAttribute::Create(kMemDefault);
}
template <> void* NewRecord<ScriptState>()
{
    ::VFXSpawnerState* state = ZORVA_NEW(::VFXSpawnerState, kMemDefault)(kMemDefault);
    return state;
}
template <class Script> void DeleteRecord(void* record);
// Destroys the record directly and not through the counted call, so cleaning up a borrowed record
// leaves s_Destroyed as it was.
template <> void DeleteRecord<ScriptAttribute>(void* record)
{
    ::VFXEventAttribute::Destroy(static_cast<::VFXEventAttribute*>(record), kMemDefault);
}
template <> void DeleteRecord<ScriptState>(void* record)
{
    ::VFXSpawnerState::Destroy(static_cast<::VFXSpawnerState*>(record), kMemDefault);
}

// Includes the message as well as the class, because the refusal test compares the full text. No
// exception gives an empty string.
std::string Raised(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        return "";
    auto* raised = reinterpret_cast<Tarvik::Exception*>(exception);
    return raised->GetClass()->FullName() + ": " + raised->GetMessage()->ToUtf8();
}

class VFXScriptTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "VFX Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kVFXModuleImage});
        // Before any wrapper's first call, so that its cache slot keeps the counting function.
        Tarvik::AddInternalCall("ZorvaEngine.Experimental.VFX.VFXEventAttribute::Internal_Destroy",
                                &CountedAttributeDestroy);
        // Registered without an argument list, while the wrapper asks for the name with
        // "(System.IntPtr)" at its end. The tests rely on the two being matched.
        Tarvik::AddInternalCall("ZorvaEngine.Experimental.VFX.VFXSpawnerState::Internal_Destroy", &CountedStateDestroy);
        s_Destroyed.clear();
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        m_Log.reset();
        // Only some tests build the table, so it is cleaned up only if it exists. This comes
        // before the script scope ends, since the table refers to classes and methods of that
        // domain.
        if (VFXScriptingClasses::IsBuilt())
            VFXScriptingClasses::Cleanup();
        m_Scripts.reset();
        LoadingEngineTest::TearDown();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
};

// Adds nothing to the fixture; the type parameter lets each typed test run once for the attribute
// and once for the spawner state.
template <class Script> class VFXHandleTest : public VFXScriptTest
{
};
using HandleClasses = ::testing::Types<ScriptAttribute, ScriptState>;
TYPED_TEST_SUITE(VFXHandleTest, HandleClasses);

TYPED_TEST(VFXHandleTest, AnOwnedRecordIsDestroyedOnceHoweverOftenItIsReleased)
{
    void* record = NewRecord<TypeParam>();
    // The second argument makes the handle the owner of the record.
    TypeParam* handle = Tarvik::New<TypeParam>(record, true);
    handle->Release();
    EXPECT_EQ(nullptr, handle->m_NativePtr);
    // The first Release cleared the address, so this call and the two after it find nothing to
    // give back.
    handle->Release();
    handle->Dispose();
    handle->Finalize();
    EXPECT_EQ((std::vector<void*>{record}), s_Destroyed);
    // Ownership is not reset by a release; the null address alone is what stops a second
    // destruction.
    EXPECT_TRUE(handle->m_Owns);
}

TYPED_TEST(VFXHandleTest, AFinalisedOwnerDestroysItsRecordOnceAndAFinalisedBorrowerNone)
{
    void* owned = NewRecord<TypeParam>();
    TypeParam* owner = Tarvik::New<TypeParam>(owned, true);
    owner->Finalize();
    owner->Finalize(); // the collector's own run after an explicit one finds nothing
    EXPECT_EQ(nullptr, owner->m_NativePtr);

    void* borrowed = NewRecord<TypeParam>();
    TypeParam* borrower = Tarvik::New<TypeParam>(borrowed, false);
    borrower->Finalize();
    EXPECT_EQ(nullptr, borrower->m_NativePtr);
    // Only the owner's record is listed, though both handles were finalised.
    EXPECT_EQ((std::vector<void*>{owned}), s_Destroyed);
    // The borrower left its record alive, so the test has to destroy it.
    DeleteRecord<TypeParam>(borrowed);
}

TYPED_TEST(VFXHandleTest, DisposingABorrowerMakesNoCallAndForgetsTheAddress)
{
    void* record = NewRecord<TypeParam>();
    TypeParam* borrower = Tarvik::New<TypeParam>(record, false);
    borrower->Dispose();
    EXPECT_EQ(nullptr, borrower->m_NativePtr);
    EXPECT_TRUE(s_Destroyed.empty());
    // An owner at address 0 has nothing to give back either.
    Tarvik::New<TypeParam>(nullptr, true)->Dispose();
    // Ownership alone does not cause a call: an owner with a null address makes none.
    EXPECT_TRUE(s_Destroyed.empty());
    DeleteRecord<TypeParam>(record);
}

// Every required entry is found, the manager's and the noise functions' names too, and building the table
// reports nothing.
TEST_F(VFXScriptTest, TheModuleTableFindsTheWrappersAndTheirEntryPoints)
{
    VFXScriptingClasses& table = VFXScriptingClasses::Get();
    EXPECT_NE(nullptr, table.vfxEventAttribute);
    EXPECT_NE(nullptr, table.vfxExpressionNoise);
    EXPECT_NE(nullptr, table.vfxExpressionValues);
    EXPECT_NE(nullptr, table.vfxExpressionValues_CreateExpressionValuesWrapper);
    EXPECT_NE(nullptr, table.vfxManager);
    EXPECT_NE(nullptr, table.vfxSpawnerCallbacks);
    EXPECT_NE(nullptr, table.vfxSpawnerState);
    EXPECT_NE(nullptr, table.vfxSpawnerState_SetWrapValue);
    EXPECT_NE(nullptr, table.vfxSpawnerState_CreateSpawnerStateWrapper);
    EXPECT_EQ("", m_Log->Console());
    // Script spawner callbacks are scriptable objects.
    EXPECT_TRUE(Tarvik::ClassOf<VFXSpawnerCallbacks>()->IsSubclassOf(Tarvik::ClassOf<ZorvaEngine::ScriptableObject>()));
}

// The runtime's use of a state: made once, pointed at its record before each callback, never destroying it.
TEST_F(VFXScriptTest, AStateFromTheFactoryTakesEveryAddressItIsHandedAndDestroysNone)
{
    VFXScriptingClasses& table = VFXScriptingClasses::Get();
    ScriptingExceptionPtr exception = nullptr;
    // A static factory, so it is invoked with neither a target object nor arguments.
    ScriptingInvocation create(table.vfxSpawnerState_CreateSpawnerStateWrapper);
    auto* state = reinterpret_cast<ScriptState*>(create.Invoke(&exception));
    ASSERT_EQ("", Raised(exception));
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(nullptr, state->m_NativePtr);
    // Not owning is what lets the state accept one address after another below; an owning state
    // refuses.
    EXPECT_FALSE(state->m_Owns);

    // Three records, so that the address is replaced twice and not just set once.
    std::vector<void*> records{NewRecord<ScriptState>(), NewRecord<ScriptState>(), NewRecord<ScriptState>()};
    for (void* record : records)
    {
        // An instance method, so the state is passed as the target and the address is the only
        // argument.
        ScriptingInvocation wrap(reinterpret_cast<ScriptingObjectPtr>(state), table.vfxSpawnerState_SetWrapValue);
        wrap.AddIntPtr(record);
        wrap.Invoke(&exception);
        EXPECT_EQ("", Raised(exception));
        EXPECT_EQ(record, state->m_NativePtr);
    }
    // Only the last address is still held here, and as a borrower the state clears it without
    // destroying the record.
    state->Dispose();
    EXPECT_EQ(nullptr, state->m_NativePtr);
    EXPECT_TRUE(s_Destroyed.empty());
    // All three records are still alive and belong to the test.
    for (void* record : records)
        DeleteRecord<ScriptState>(record);
}

TEST_F(VFXScriptTest, AnOwningStateRefusesANewAddressWithAnExceptionAndKeepsItsOwn)
{
    void* own = NewRecord<ScriptState>();
    ScriptState* state = Tarvik::New<ScriptState>(own, true);
    // Any address will do here, because the state must refuse it without using it.
    int other = 0;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation wrap(reinterpret_cast<ScriptingObjectPtr>(state),
                             VFXScriptingClasses::Get().vfxSpawnerState_SetWrapValue);
    wrap.AddIntPtr(&other);
    wrap.Invoke(&exception);
    EXPECT_EQ(std::string("System.Exception: ") + ScriptState::kOwnedStateRefusal, Raised(exception));
    // The refusal must leave the old address in place; losing it would mean the owned record is
    // never destroyed.
    EXPECT_EQ(own, state->m_NativePtr);
    state->Dispose();
    // Disposing still works after the refusal: the state's own record is destroyed and the refused
    // address is not in the list.
    EXPECT_EQ((std::vector<void*>{own}), s_Destroyed);
}

TEST_F(VFXScriptTest, ExpressionValuesFromTheFactoryKeepTheAddressTheyAreGiven)
{
    // A plain integer serves as the record because the wrapper stores the address and does not
    // read through it.
    int record = 0;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation create(VFXScriptingClasses::Get().vfxExpressionValues_CreateExpressionValuesWrapper);
    create.AddIntPtr(&record);
    auto* values = reinterpret_cast<VFXExpressionValues*>(create.Invoke(&exception));
    ASSERT_EQ("", Raised(exception));
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(Tarvik::ClassOf<VFXExpressionValues>(), values->GetClass());
    EXPECT_EQ(&record, values->m_NativePtr);
}
} // namespace
} // namespace vfxscripts
