/*
 * A script host's managed reference is driven through setting a script, remapping its ID and
 * reading from a stored layout, to check when its instance is built, kept or replaced. The script
 * classes are registered natively and resolved through a real scripting domain and manager, while
 * a counting function stands in for the field transfer. SetUp must open the assemblies before it
 * makes script assets, and those must exist before a host refers to them. The transfer hook and
 * its counters are global, so the fixture resets the counters and restores the hook.
 */
#include <string>
#include <vector>

#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Registration.h"

namespace HostTests
{
// Shared by the class registrations, the assembly list, the script assets and HostClass. These
// must all name the same image for a class to be found.
constexpr const char* kImage = "HostTests.dll";

// Script classes of the host: the first field is the native peer, as in every engine wrapper.
class Mover : public Tarvik::Object
{
    TARVIK_CLASS(Mover, Tarvik::Object)

public:
    // Holds the native host; the first test reads it back with ScriptingObjectGetCachedPtr and
    // expects the host that owns the reference.
    void* cachedPtr = nullptr;
};

// Adds nothing to Mover and inherits its peer field. It exists so that a replaced script shows up
// as a different class.
class Jumper : public Mover
{
    TARVIK_CLASS(Jumper, Mover)
};

// The pure virtual method is what makes instances impossible, which the refusal test relies on.
class Abstract : public Tarvik::Object
{
    TARVIK_CLASS(Abstract, Tarvik::Object)

public:
    virtual void Act() = 0;
    void* cachedPtr = nullptr;
};
} // namespace HostTests

TARVIK_REGISTER(HostTests::Mover, HostTests::kImage, "Tests", "Mover")
{
    r.Field("m_CachedPtr", &HostTests::Mover::cachedPtr);
}
TARVIK_REGISTER(HostTests::Jumper, HostTests::kImage, "Tests", "Jumper") {}
TARVIK_REGISTER(HostTests::Abstract, HostTests::kImage, "Tests", "Abstract") {}

namespace
{
// Indexed directly by the pass number with no range check, so a new pass constant of 5 or more
// needs a larger array.
int s_FieldPasses[5] = {};

void CountFieldPass(Object&, ScriptingObjectPtr, MonoScriptCache*, int pass, void*)
{
    ++s_FieldPasses[pass];
}

ScriptingClassPtr HostClass(const char* name)
{
    return ScriptingClassFromName(ScriptingImageFromFileName(HostTests::kImage), "Tests", name);
}

// Real script assets and classes; only the field transfer is counted instead of run.
class ManagedReferenceHostTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        scriptingtest::StartScriptRuntime();
        // A domain left by an earlier test is reused; creating one is needed only when none
        // exists.
        if (GetScriptingDomain() == nullptr)
        {
            ScriptingDomainSettings settings;
            settings.name = "Host Tests Domain";
            ScriptingCreateRootDomain(settings);
        }
        m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                              kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(HostTests::kImage);
        // Runs parallel to the names: one type entry for the one assembly.
        dynamic_array<int32_t> types(kMemTempAlloc);
        types.push_back(0);
        m_Manager->SetAssemblyList(names, types);
        m_Manager->OpenAssemblies();
        // The current hook has to be saved before it is replaced, or TearDown would have nothing
        // to put back.
        m_PreviousTransfer = GetScriptFieldTransfer();
        SetScriptFieldTransfer(&CountFieldPass);
        // The counters are static and outlive a fixture, so without this reset the exact counts
        // would depend on which tests ran before.
        for (int& count : s_FieldPasses)
            count = 0;
        m_ScriptA = MakeScript("Mover");
        m_ScriptB = MakeScript("Jumper");
        m_Host = CreateObjectFromCode<TestScriptHost>();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of use: the host goes before the scripts it refers to,
        // and the manager after both.
        DeleteObjectAndUnregister(m_Host);
        for (InstanceID id : m_Scripts)
            DestroyObjectByInstanceID(id, false);
        SetScriptFieldTransfer(m_PreviousTransfer);
        DeleteObjectAndUnregister(m_Manager);
        EngineTest::TearDown();
    }
    InstanceID MakeScript(const char* className)
    {
        MonoScript* script = CreateObjectFromCode<MonoScript>();
        script->Init("", className, "Tests", HostTests::kImage);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        RegisterRuntimeScript(*script);
        // Kept so that TearDown destroys the script even when the caller ignores the returned ID.
        m_Scripts.push_back(script->GetInstanceID());
        return script->GetInstanceID();
    }

    MonoManager* m_Manager = nullptr;
    ScriptFieldTransfer m_PreviousTransfer = nullptr;
    std::vector<InstanceID> m_Scripts;
    InstanceID m_ScriptA = 0;
    InstanceID m_ScriptB = 0;
    TestScriptHost* m_Host = nullptr;
};

TEST_F(ManagedReferenceHostTest, SettingAScriptBuildsTheInstanceOnceAndTheSameScriptOnlyReportsMissing)
{
    m_Host->m_Ref.SetScriptByID(*m_Host, m_ScriptA);
    const ScriptingObjectPtr instance = m_Host->m_Ref.m_Instance;
    ASSERT_TRUE(m_Host->m_Ref.HasInstance(*m_Host));
    EXPECT_EQ(HostClass("Mover"), ScriptingObjectGetClass(instance));
    EXPECT_EQ(m_Host, ScriptingObjectGetCachedPtr(instance));
    EXPECT_EQ(std::string("Tests.Mover"), m_Host->m_Ref.GetScriptFullName().c_str());
    // Setting the same ID again must not rebuild the instance: the pointer stays equal and only
    // the missing count rises, from 0 to 1.
    m_Host->m_Ref.SetScriptByID(*m_Host, m_ScriptA);
    EXPECT_EQ(instance, m_Host->m_Ref.m_Instance);
    EXPECT_EQ(1, m_Host->m_Ref.m_ScriptMissingCount);
}

TEST_F(ManagedReferenceHostTest, AbstractClassIsRefusedAndTheHostKeepsNoInstance)
{
    // The returned ID is not needed because the script is set by class below, but a script asset
    // for that class is put in place first.
    MakeScript("Abstract");
    LogCapture log;
    m_Host->m_Ref.SetScriptByClass(*m_Host, HostClass("Abstract"));
    EXPECT_EQ(1, log.Count("Can not create instance of abstract class 'Abstract'."));
    EXPECT_FALSE(m_Host->m_Ref.HasInstance(*m_Host));
}

TEST_F(ManagedReferenceHostTest, RemapReplacesTheScriptOnlyWithWriteBack)
{
    m_Host->m_Ref.SetScriptByID(*m_Host, m_ScriptA);
    const ScriptingObjectPtr instance = m_Host->m_Ref.m_Instance;
    dynamic_array<RemapFunctorTempRemapTable::Entry> table(kMemTempAlloc);
    table.push_back({m_ScriptA, m_ScriptB});
    // Maps script A to script B. Both transfers below use the same table and differ only in the
    // write-back flag.
    RemapFunctorTempRemapTable functor(table);
    {
        ReferenceRemapTransfer remap(0, functor, false);
        m_Host->TransferRemapPPtr(remap);
    }
    // Without write-back the mapped ID is not stored, so the script and even the instance pointer
    // stay as they were.
    EXPECT_EQ(m_ScriptA, m_Host->m_Ref.GetScriptInstanceID());
    EXPECT_EQ(instance, m_Host->m_Ref.m_Instance);
    ReferenceRemapTransfer remap(0, functor, true);
    m_Host->TransferRemapPPtr(remap);
    EXPECT_EQ(m_ScriptB, m_Host->m_Ref.GetScriptInstanceID());
    EXPECT_EQ(HostClass("Jumper"), m_Host->m_Ref.GetScriptClass());
    ASSERT_NE(nullptr, m_Host->m_Ref.m_Instance);
    // With write-back the class changes from Mover to Jumper, so the old instance cannot be kept
    // and a new one must take its place.
    EXPECT_NE(instance, m_Host->m_Ref.m_Instance);
    EXPECT_EQ(HostClass("Jumper"), ScriptingObjectGetClass(m_Host->m_Ref.m_Instance));
    // One pass for each transfer: the fields are visited even when nothing is written back.
    EXPECT_EQ(2, s_FieldPasses[kManagedRefPassRemap]);
}

TEST_F(ManagedReferenceHostTest, TolerantReadWithoutStoredScriptKeepsTheScript)
{
    m_Host->m_Ref.SetScriptByID(*m_Host, m_ScriptA);
    const ScriptingObjectPtr instance = m_Host->m_Ref.m_Instance;
    // The stored layout has only its root: no "m_Script", no fields.
    TypeTree stored;
    stored.InternString(stored.Nodes()[0].m_Type, "TestScriptHost");
    stored.InternString(stored.Nodes()[0].m_Name, "Base");
    // A root of size zero matches the empty byte array below, so there is no stored data to
    // consume.
    stored.Nodes()[0].m_ByteSize = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheReader cache(bytes);
    ReadObjectWithTypeTree(*m_Host, cache, 0, 0, stored.Root(), 0);
    EXPECT_EQ(m_ScriptA, m_Host->m_Ref.GetScriptInstanceID());
    // With no script in the data, the current one is handled like setting the same ID twice: one
    // missing report and no new instance.
    EXPECT_EQ(1, m_Host->m_Ref.m_ScriptMissingCount);
    EXPECT_EQ(instance, m_Host->m_Ref.m_Instance);
    // The field pass still runs once, although the stored layout has no fields to offer.
    EXPECT_EQ(1, s_FieldPasses[kManagedRefPassSafeBinaryRead]);
}
} // namespace
