// Text and script assets, the lookup-by-name cache, execution orders and calls by name with one argument.

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/CallMethodWithArgument.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Tests/Support/StoredLayout.h"

#include "Tarvik/Registration.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace AssetTests
{
// What the receiver methods last saw. It lives outside the script objects, so a test can check a
// call without reading fields of the object it called.
struct Received
{
    int calls = 0;
    int32_t lastInt = -1;
    float lastFloat = -1;
};
Received& Got()
{
    // One record for the whole process. It outlives each test, so SetUp has to put it back to the
    // defaults.
    static Received received;
    return received;
}

// The target of the lookups and calls by name. Scripts know its methods by the names given at
// registration, which for the colliding pair differ from the C++ names.
class Receiver : public TestCore::ZMonoBehaviour
{
    TARVIK_CLASS(Receiver, TestCore::ZMonoBehaviour)

public:
    void TakeInt(int32_t value)
    {
        ++Got().calls;
        Got().lastInt = value;
    }
    void TakeFloat(float value)
    {
        ++Got().calls;
        Got().lastFloat = value;
    }
    // Counts like the others, so a call that got through with one argument would push the total
    // past what the test expects.
    void TakeTwo(int32_t, int32_t) { ++Got().calls; }
    // Two names with one 32-bit hash under the lookup cache's seed.
    void Collide1() { ++Got().calls; }
    // Adds 100 where its partner adds 1, so the total tells which of the two ran.
    void Collide2() { Got().calls += 100; }
};
} // namespace AssetTests

TARVIK_REGISTER(AssetTests::Receiver, TestCore::kTestImage, "Tests", "Receiver")
{
    r.Method("TakeInt", &AssetTests::Receiver::TakeInt);
    r.Method("TakeFloat", &AssetTests::Receiver::TakeFloat);
    r.Method("TakeTwo", &AssetTests::Receiver::TakeTwo);
    // Lookups must use these two strings. Changing either one would end the collision that the
    // cache test depends on.
    r.Method("OnPing56513", &AssetTests::Receiver::Collide1);
    r.Method("OnPing174714", &AssetTests::Receiver::Collide2);
}

using AssetTests::Got;
using AssetTests::Received;

namespace
{
class ScriptAssetTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        // Without this reset, calls from one test would add to the next, and the exact total of 6
        // in the argument test would depend on test order.
        Got() = Received();
    }
    static ScriptingClassPtr TextAssetScriptClass()
    {
        RegisterAllInternalCalls();
        return ScriptingClassFromName(ScriptingImageFromFileName(TestCore::kCoreModule), "ZorvaEngine", "TextAsset");
    }
    static ScriptingClassPtr ReceiverClass()
    {
        return ScriptingClassFromName(ScriptingImageFromFileName(TestCore::kTestImage), "Tests", "Receiver");
    }
    // TearDown destroys what is made here, so the reference is good until then unless the test
    // destroys the object itself.
    template <class T> T& Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Made.push_back(object->GetInstanceID());
        return *object;
    }
    void TearDown() override
    {
        // Kept as IDs because one test destroys a script itself while its entry stays in the list;
        // a stored pointer would dangle there.
        for (InstanceID id : m_Made)
            DestroyObjectByInstanceID(id, false);
        ScriptingBridgeTest::TearDown();
    }
    std::vector<InstanceID> m_Made;
};

TEST_F(ScriptAssetTest, TextKeepsEveryByteThroughBothPassesAndTheByteArray)
{
    // Lengths 0, 4 and 3. The explicit 4 keeps the zero bytes: built from the literal alone, the
    // string would end after the 'a'.
    const std::string cases[] = {std::string(), std::string("a\0b\0", 4), std::string("odd")};
    for (const std::string& text : cases)
    {
        TextAsset& source = Make<TextAsset>();
        source.SetName("notes");
        source.SetScript(core::string(text.data(), text.size()));

        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(source, bytes, kNoTransferInstructionFlags);
        // The stored size must be a multiple of four whatever the length of the text.
        EXPECT_EQ(0u, bytes.size() % 4);
        TextAsset& fast = Make<TextAsset>();
        ReadObjectFromVector(fast, bytes, kNoTransferInstructionFlags);
        TextAsset& tolerant = Make<TextAsset>();
        ReadFromStoredLayout(source, tolerant, "TextAsset");

        for (TextAsset* copy : {&fast, &tolerant})
        {
            // Compares by pointer and size. A comparison of C strings would stop at the first zero
            // and accept a copy cut down to "a".
            EXPECT_EQ(text, std::string(copy->GetScript().data(), copy->GetScript().size()));
            EXPECT_STREQ("notes", copy->GetName());
        }
        // Scripts read the bytes through the asset's wrapper.
        ScriptingObjectPtr wrapper = ScriptingObjectNew(TextAssetScriptClass());
        // A wrapper made by hand has no native object behind it until this pointer is set.
        ScriptingObjectSetCachedPtr(wrapper, &source);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingInvocation call(wrapper, "get_bytes");
        auto array = reinterpret_cast<ScriptingArrayPtr>(call.Invoke(&exception));
        ASSERT_EQ(nullptr, exception);
        // The length is asserted first, so the comparison below reads no more bytes than the array
        // holds.
        ASSERT_EQ(static_cast<int>(text.size()), ScriptingArrayLength(array));
        EXPECT_EQ(text, std::string(static_cast<const char*>(ScriptingArrayElementPtr(array, 1, 0)), text.size()));
    }
}

TEST_F(ScriptAssetTest, BytesOfADestroyedTextAssetRaiseNullReference)
{
    // No native pointer is set on this wrapper, which puts it in the state of one whose asset is
    // gone.
    ScriptingObjectPtr wrapper = ScriptingObjectNew(TextAssetScriptClass());
    ScriptingInvocation call(wrapper, "get_bytes");
    // The exception is the expected result here, so it is kept out of the log.
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, call.Invoke(&exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("NullReferenceException",
                 ScriptingClassGetName(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(exception))));
}

TEST_F(ScriptAssetTest, ScriptResolvesItsClassAndSurvivesBothPasses)
{
    MonoScript& script = Make<MonoScript>();
    script.Init("ignored", "Receiver", "Tests", TestCore::kTestImage);
    // Set before the awake, because the class's cache is expected to carry the order once the
    // script has resolved.
    script.SetExecutionOrder(40);
    script.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(ReceiverClass(), script.GetScriptClass());
    EXPECT_EQ(kScriptClassMonoBehaviour, script.GetScriptStatus());
    EXPECT_EQ(40, script.GetScriptCache()->executionOrder);
    EXPECT_EQ("Tests.Receiver", std::string(script.GetFullClassName().c_str()));

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(script, bytes, kNoTransferInstructionFlags);
    MonoScript& fast = Make<MonoScript>();
    ReadObjectFromVector(fast, bytes, kNoTransferInstructionFlags);
    MonoScript& tolerant = Make<MonoScript>();
    ReadFromStoredLayout(script, tolerant, "MonoScript");
    for (MonoScript* copy : {&fast, &tolerant})
    {
        EXPECT_EQ(std::string("Receiver"), copy->GetScriptClassName().c_str());
        EXPECT_EQ(std::string("Tests"), copy->GetNameSpace().c_str());
        EXPECT_EQ(std::string(TestCore::kTestImage), copy->GetAssemblyName().c_str());
        EXPECT_EQ(40, copy->GetExecutionOrder());
        EXPECT_TRUE(copy->GetScript().empty()); // the text is not stored with a script
        // Reading brings back the names and the order; the cache is compared only after the awake
        // has resolved the class from those names.
        copy->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(script.GetScriptCache(), copy->GetScriptCache()); // one class, one cache
    }

    MonoScript& missing = Make<MonoScript>();
    missing.Init("", "Gone", "Tests", TestCore::kTestImage);
    missing.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(kScriptClassMissing, missing.GetScriptStatus());
    // An unresolved script still has a cache, an empty one, so this dereference is valid even when
    // the class is missing.
    EXPECT_TRUE(missing.GetScriptCache()->methods.empty());
}

TEST_F(ScriptAssetTest, BuildScriptsAreFoundByClassAndByName)
{
    auto listed = [&](const char* nameSpace, const char* className)
    {
        MonoScript& script = Make<MonoScript>();
        script.Init("", className, nameSpace, TestCore::kTestImage);
        script.AwakeFromLoad(kDefaultAwakeFromLoad);
        RegisterRuntimeScript(script);
        return &script;
    };
    // Shares its class name with the next script but not its namespace. Only the name lookups use
    // it, so nothing here asks for its class.
    MonoScript* deep = listed("A.B", "Receiver");
    MonoScript* receiver = listed("Tests", "Receiver");
    MonoScript* walker = listed("Tests", "Walker");
    // Registering the same script again must not add a second entry: three scripts, four
    // registrations, a count of 3.
    RegisterRuntimeScript(*walker);
    EXPECT_EQ(3u, m_Manager->GetScripts().size()); // once each

    EXPECT_EQ(receiver, FindScriptByClass(ReceiverClass()));
    // The list is sorted by instance ID: a bare class name finds the first of the two there.
    MonoScript* firstReceiver = deep->GetInstanceID() < receiver->GetInstanceID() ? deep : receiver;
    EXPECT_EQ(nullptr, FindScriptByClass(nullptr));
    // A name matches either in full or as a bare class name. "B.Receiver" is the tail of
    // "A.B.Receiver" and finds nothing, and a leading dot does not stand for a missing namespace.
    const struct
    {
        const char* name;
        MonoScript* expected;
    } names[] = {
        {"Tests.Receiver", receiver}, {"A.B.Receiver", deep}, {"Receiver", firstReceiver}, {"B.Receiver", nullptr},
        {"Tests.Walker", walker},     {"Walker", walker},     {"Tests.Gone", nullptr},     {".Receiver", nullptr},
    };
    for (const auto& c : names)
        EXPECT_EQ(c.expected, FindScriptByClassName(c.name)) << c.name;

    // A class without a script gets one at run time, listed in order and resolved.
    ScriptingClassPtr walkerClass =
        ScriptingClassFromName(ScriptingImageFromFileName(TestCore::kTestImage), "Tests", "Walker");
    // Destroying the asset is enough to take it out of the lookup. The class pointer was fetched
    // from the image, not from the script, so it can still be used below.
    DestroyObjectByInstanceID(walker->GetInstanceID(), false);
    EXPECT_EQ(nullptr, FindScriptByClass(walkerClass));
    MonoScript* made = CreateMonoScriptForClass(walkerClass);
    ASSERT_NE(nullptr, made);
    // This script was not created through Make, so its ID is added by hand for TearDown to
    // destroy.
    m_Made.push_back(made->GetInstanceID());
    EXPECT_EQ(walkerClass, made->GetScriptClass());
    EXPECT_EQ("Tests.Walker", std::string(made->GetFullClassName().c_str()));
    EXPECT_EQ(made, FindScriptByClass(walkerClass));
    const auto& scripts = m_Manager->GetScripts();
    // Starts at 1 to compare each entry with the one before. The strict comparison rules out
    // duplicates as well as a wrong order.
    for (size_t i = 1; i < scripts.size(); ++i)
        EXPECT_LT(scripts[i - 1].GetInstanceID(), scripts[i].GetInstanceID());
}

TEST_F(ScriptAssetTest, LookupCacheKeepsNamesWithOneHashApart)
{
    LazyScriptCache* cache = LazyScriptCache::Get();
    ASSERT_NE(nullptr, cache);
    // Starts from empty, so the entry count below comes from this test's lookups alone.
    cache->Clear();
    ScriptingClassPtr klass = ReceiverClass();
    ScriptingMethodPtr first = cache->FindMethod(klass, "OnPing56513");
    ScriptingMethodPtr second = cache->FindMethod(klass, "OnPing174714");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_STREQ("OnPing174714", ScriptingMethodGetName(second));
    // Asked again after its partner was cached: the second name must not have replaced the first
    // entry. This repeat adds no entry either, so two hits and one miss make 3.
    EXPECT_EQ(first, cache->FindMethod(klass, "OnPing56513"));

    EXPECT_EQ(nullptr, cache->FindMethod(klass, "NoSuchMethod"));
    EXPECT_EQ(3u, cache->GetEntryCount()); // the miss is remembered
    // Cached methods belong to the domain, so the cache has to be empty before the domain goes
    // away.
    GetModuleCallbackRecord().beforeDomainUnload.Invoke();
    EXPECT_EQ(0u, cache->GetEntryCount());
}

TEST_F(ScriptAssetTest, ExecutionOrderOfClassesAndScriptHosts)
{
    ExecutionOrderManager* manager = ExecutionOrderManager::Get();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(ExecutionOrderManager::kNoLoadCategory, manager->GetLoadCategory(TypeOf<TextAsset>()));
    // Made before the type gets an order. It reports 0 now and -100 later, so a new order also
    // reaches objects that already exist.
    TextAsset& plain = Make<TextAsset>();
    EXPECT_EQ(0, manager->GetExecutionOrder(plain.GetInstanceID()));
    manager->SetTypeOrder(TypeOf<TextAsset>(), 18, -100);
    EXPECT_EQ(18, manager->GetLoadCategory(TypeOf<TextAsset>()));
    EXPECT_EQ(-100, manager->GetExecutionOrder(plain.GetInstanceID()));
    // With no object to ask, the type passed in decides; with neither, as in the next check, the
    // order is 0.
    EXPECT_EQ(-100, manager->GetExecutionOrder(kInstanceIDNone, TypeOf<TextAsset>()));
    EXPECT_EQ(0, manager->GetExecutionOrder(kInstanceIDNone));
    // Puts back the values read at the start of the test: no load category and order 0.
    manager->SetTypeOrder(TypeOf<TextAsset>(), ExecutionOrderManager::kNoLoadCategory, 0);
}

TEST_F(ScriptAssetTest, OneArgumentCallsFitTheParameter)
{
    ScriptingObjectPtr receiver = ScriptingObjectNew(ReceiverClass());
    // The -1 finds the method whatever its parameter count, so TakeTwo can be fetched and then
    // refused by the call itself.
    auto call = [&](const char* name, ScriptingObjectPtr argument)
    {
        ScriptingExceptionPtr exception = nullptr;
        CallMethodWithArgument(receiver, "Receiver", ScriptingClassFindMethod(ReceiverClass(), name, -1), argument,
                               &exception, 0);
        // Holds for refused calls too: a mismatch is reported in the log and never as an
        // exception.
        EXPECT_EQ(nullptr, exception);
    };
    auto boxInt = [](int32_t v) { return ScriptingObjectBox(ScriptingClassFromName(ScriptingCorlibImage(), "System", "Int32"), &v); };
    auto boxDouble = [](double v)
    { return ScriptingObjectBox(ScriptingClassFromName(ScriptingCorlibImage(), "System", "Double"), &v); };
    auto boxFloat = [](float v)
    { return ScriptingObjectBox(ScriptingClassFromName(ScriptingCorlibImage(), "System", "Single"), &v); };

    // An integer argument is converted for a float parameter: 3 arrives as 3.0.
    call("TakeFloat", boxInt(3));
    EXPECT_EQ(3.0f, Got().lastFloat);
    // Conversions to a 32-bit integer: NaN gives 0, values out of range stop at the nearest limit,
    // and fractions are cut toward zero, so -2.9 gives -2 and not -3.
    struct Case
    {
        ScriptingObjectPtr argument;
        int32_t expected;
    } cases[] = {
        {boxInt(-9), -9},
        {boxDouble(std::nan("")), 0},
        {boxFloat(1e20f), std::numeric_limits<int32_t>::max()},
        {boxDouble(-1e20), std::numeric_limits<int32_t>::min()},
        {boxDouble(-2.9), -2},
    };
    for (const Case& c : cases)
    {
        call("TakeInt", c.argument);
        EXPECT_EQ(c.expected, Got().lastInt);
    }
    // One TakeFloat call and five TakeInt calls.
    EXPECT_EQ(6, Got().calls);

    // A null argument counts as passing no parameter, as the message checked below says.
    call("TakeInt", nullptr);
    call("TakeTwo", boxInt(1));
    EXPECT_EQ(6, Got().calls);
    // The shared prefix matches both refusals, TakeInt and TakeTwo; the checks after it tell them
    // apart by their full text.
    EXPECT_EQ(2, m_Log->Count("Failed to call function Take"));
    EXPECT_EQ(1, m_Log->Count("Failed to call function TakeInt of class Receiver\n"
                              "Calling function TakeInt with no parameters but the function requires 1."));
    EXPECT_EQ(1, m_Log->Count("Calling function TakeTwo with 1 parameter but the function requires 2."));
}
} // namespace
