#include <map>
#include <string>

#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
struct FakeClass
{
    const char* name;
    int32_t status;
};
FakeClass s_Usable = {"Mover", 0};
FakeClass s_Other = {"Jumper", 1};
FakeClass s_Abstract = {"Abstract", -4};

std::map<InstanceID, FakeClass*> s_ScriptClasses;
int s_Constructed = 0;
int s_FieldPasses[5] = {};
int s_Dummy = 0;

ScriptingClassPtr AsClass(FakeClass* fake)
{
    return reinterpret_cast<ScriptingClassPtr>(fake);
}
FakeClass* AsFake(ScriptingClassPtr klass)
{
    return reinterpret_cast<FakeClass*>(klass);
}

const ManagedRefScriptingServices kFakeServices = {
    [](InstanceID id) -> Object* { return s_ScriptClasses.count(id) ? Object::IDToPointer(id) : nullptr; },
    [](Object& script) { return AsClass(s_ScriptClasses[script.GetInstanceID()]); },
    [](Object&) { return 0; },
    [](Object& script, char* buffer, size_t size) { snprintf(buffer, size, "%s", s_ScriptClasses[script.GetInstanceID()]->name); },
    [](ScriptingClassPtr klass) -> Object*
    {
        for (auto& entry : s_ScriptClasses)
            if (AsClass(entry.second) == klass)
                return Object::IDToPointer(entry.first);
        return nullptr;
    },
    [](ScriptingClassPtr klass, Object&, int32_t order)
    {
        MonoScriptCache* cache = new MonoScriptCache();
        cache->klass = klass;
        cache->scriptStatus = klass != nullptr ? AsFake(klass)->status : -7;
        cache->executionOrder = order;
        // Only the host holds it: its release frees it.
        cache->referenceCount = 0;
        return cache;
    },
    [](ScriptingClassPtr klass) { return AsFake(klass)->name; },
    [](ScriptingClassPtr) { return ""; },
    [](ScriptingClassPtr klass) { return AsFake(klass)->name; },
    [](ScriptingClassPtr, Object& host)
    {
        ++s_Constructed;
        ScriptingObjectPtr instance = reinterpret_cast<ScriptingObjectPtr>(&s_Dummy);
        static_cast<TestScriptHost&>(host).m_Ref.m_Instance = instance;
        return instance;
    },
    [](ScriptingObjectPtr instance, Object& host) { static_cast<TestScriptHost&>(host).m_Ref.m_Instance = instance; },
    [](ScriptingClassPtr klass) { return AsFake(klass)->status; },
    [](Object&, ScriptingObjectPtr, MonoScriptCache*, int pass, void*) { ++s_FieldPasses[pass]; },
};

class ManagedReferenceHostTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetManagedRefScriptingServices(&kFakeServices);
        s_Constructed = 0;
        for (int& count : s_FieldPasses)
            count = 0;
        m_ScriptA = MakeScript(&s_Usable);
        m_ScriptB = MakeScript(&s_Other);
        m_Host = CreateObjectFromCode<TestScriptHost>();
    }
    void TearDown() override
    {
        DeleteObjectAndUnregister(m_Host);
        for (auto& entry : s_ScriptClasses)
            DestroyObjectByInstanceID(entry.first, false);
        s_ScriptClasses.clear();
        SetManagedRefScriptingServices(nullptr);
        EngineTest::TearDown();
    }
    InstanceID MakeScript(FakeClass* klass)
    {
        TestAsset* script = CreateObjectFromCode<TestAsset>();
        s_ScriptClasses[script->GetInstanceID()] = klass;
        return script->GetInstanceID();
    }

    InstanceID m_ScriptA = 0;
    InstanceID m_ScriptB = 0;
    TestScriptHost* m_Host = nullptr;
};

TEST_F(ManagedReferenceHostTest, SettingAScriptBuildsTheInstanceOnceAndTheSameScriptOnlyReportsMissing)
{
    m_Host->m_Ref.SetScriptByID(*m_Host, m_ScriptA);
    EXPECT_EQ(1, s_Constructed);
    EXPECT_TRUE(m_Host->m_Ref.HasInstance(*m_Host));
    EXPECT_EQ(std::string("Mover"), m_Host->m_Ref.GetScriptFullName().c_str());
    m_Host->m_Ref.SetScriptByID(*m_Host, m_ScriptA);
    EXPECT_EQ(1, s_Constructed);
    EXPECT_EQ(1, m_Host->m_Ref.m_ScriptMissingCount);
}

TEST_F(ManagedReferenceHostTest, AbstractClassIsRefusedAndTheHostKeepsNoInstance)
{
    MakeScript(&s_Abstract);
    LogCapture log;
    m_Host->m_Ref.SetScriptByClass(*m_Host, AsClass(&s_Abstract));
    EXPECT_EQ(1, log.Count("Can not create instance of abstract class 'Abstract'."));
    EXPECT_FALSE(m_Host->m_Ref.HasInstance(*m_Host));
    EXPECT_EQ(0, s_Constructed);
}

TEST_F(ManagedReferenceHostTest, RemapReplacesTheScriptOnlyWithWriteBack)
{
    m_Host->m_Ref.SetScriptByID(*m_Host, m_ScriptA);
    dynamic_array<RemapFunctorTempRemapTable::Entry> table(kMemTempAlloc);
    table.push_back({m_ScriptA, m_ScriptB});
    RemapFunctorTempRemapTable functor(table);
    {
        ReferenceRemapTransfer remap(0, functor, false);
        m_Host->TransferRemapPPtr(remap);
    }
    EXPECT_EQ(m_ScriptA, m_Host->m_Ref.GetScriptInstanceID());
    EXPECT_EQ(1, s_Constructed);
    ReferenceRemapTransfer remap(0, functor, true);
    m_Host->TransferRemapPPtr(remap);
    EXPECT_EQ(m_ScriptB, m_Host->m_Ref.GetScriptInstanceID());
    EXPECT_EQ(AsClass(&s_Other), m_Host->m_Ref.GetScriptClass());
    EXPECT_EQ(2, s_Constructed);
    EXPECT_EQ(2, s_FieldPasses[kManagedRefPassRemap]);
}

TEST_F(ManagedReferenceHostTest, TolerantReadWithoutStoredScriptKeepsTheScript)
{
    m_Host->m_Ref.SetScriptByID(*m_Host, m_ScriptA);
    // The stored layout has only its root: no "m_Script", no fields.
    TypeTree stored;
    stored.InternString(stored.Nodes()[0].m_Type, "TestScriptHost");
    stored.InternString(stored.Nodes()[0].m_Name, "Base");
    stored.Nodes()[0].m_ByteSize = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheReader cache(bytes);
    ReadObjectWithTypeTree(*m_Host, cache, 0, 0, stored.Root(), 0);
    EXPECT_EQ(m_ScriptA, m_Host->m_Ref.GetScriptInstanceID());
    EXPECT_EQ(1, m_Host->m_Ref.m_ScriptMissingCount);
    EXPECT_EQ(1, s_Constructed);
    EXPECT_EQ(1, s_FieldPasses[kManagedRefPassSafeBinaryRead]);
}
} // namespace
