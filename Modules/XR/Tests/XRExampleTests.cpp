// The example kind through its interface tables: printing, provider registration, and the two older tables'
// adapters onto the current one.

#include "Modules/XR/Subsystems/Example/LegacyInterface/XRExampleLegacyInterface.h"
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <gtest/gtest.h>

namespace
{
using namespace xrtest;

// Registers recording callbacks through the three example tables, then calls them through the
// subsystem's current provider as a plug-in host would. The fixture loads a manifest, registers a
// lifecycle provider and creates the subsystem from its descriptor. Each callback appends its
// arguments to the Seen passed as user data, so the tests can tell which registration was reached
// and what the adapters passed on. The number of ownedBlocks shows how many adapters a
// registration went through.
struct Seen
{
    std::vector<std::string> calls;
};

// Joins the values with commas and no spaces: the fields 1, 2, 3 give "1,2,3".
std::string Fields(const int32_t* fields, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i != 0 ? "," : "") + std::to_string(fields[i]);
    return text;
}

// Serves the records of all three versions by reading Count integers from the first field on. It
// answers 7, SeeCallback2 answers 8 and the default callbacks 0, so a return value tells which one
// ran, even through adapters.
template <class Record, int Count> int32_t SeeCallback1(XRSubsystemHandle, void* data, Record* record)
{
    // Reading the record as an array holds only if it has exactly Count 32-bit fields and no
    // padding.
    static_assert(sizeof(Record) == Count * sizeof(int32_t), "a record of 32-bit fields");
    static_cast<Seen*>(data)->calls.push_back("callback1(" + Fields(&record->first, Count) + ")");
    return 7;
}

int32_t SeeCallback2(XRSubsystemHandle, void* data, void* argument)
{
    // The argument is logged as a number and never dereferenced, so tests can pass small integers
    // as pointers.
    static_cast<Seen*>(data)->calls.push_back("callback2(" + std::to_string(reinterpret_cast<uintptr_t>(argument)) +
                                              ")");
    return 8;
}

class XRExampleTest : public XRManifestTest
{
protected:
    void SetUp() override
    {
        XRManifestTest::SetUp();
        // Names just one of the four flags, so the others show their defaults.
        WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"ex\", \"stereoscopicBackbuffer\": true}]"));
        Manager().LoadManifests();
        const XRLifecycleProvider record = m_Provider.Record();
        // The plug-in name and the id must match the manifest, which therefore has to be loaded
        // first. The subsystem is created last, from the descriptor that now has its provider.
        ASSERT_EQ(kXRSuccess, Manager().RegisterLifecycleProvider("P", "ex", &record));
        m_Subsystem = static_cast<XRExampleSubsystem*>(Manager().CreateSubsystem(*Descriptor("ex")));
        ASSERT_NE(nullptr, m_Subsystem);
    }
    // Calls the subsystem's current callbacks as a plug-in of the current interface would.
    int32_t CallCurrent1(int32_t a, int32_t b, int32_t c)
    {
        XRExampleRecord record = {a, b, c};
        return m_Subsystem->provider.Callback1(m_Subsystem, m_Subsystem->provider.userData, &record);
    }
    int32_t CallCurrent2(uintptr_t argument)
    {
        return m_Subsystem->provider.Callback2(m_Subsystem, m_Subsystem->provider.userData,
                                               reinterpret_cast<void*>(argument));
    }
    // The cast is unchecked: the Table a caller names must be the one that belongs to the two id
    // words.
    template <class Table> static const Table* Find(uint64_t high, uint64_t low)
    {
        return static_cast<const Table*>(GetPluginInterfaceTable()->FindInterfaceByWords(high, low));
    }

    RecordingProvider& m_Provider = NewProvider();
    XRExampleSubsystem* m_Subsystem = nullptr;
};

TEST_F(XRExampleTest, TheDescriptorReadsItsFourFlagsAndTheKindIsPublished)
{
    const auto* descriptor = static_cast<const XRExampleSubsystemDescriptor*>(Descriptor("ex"));
    EXPECT_TRUE(descriptor->stereoscopicBackbuffer);
    EXPECT_FALSE(descriptor->supportsEditorMode || descriptor->disableBackbufferMSAA || descriptor->usePBufferEGL);
    // Compares addresses: the lookup must return the very table that the getter returns, not a
    // copy.
    EXPECT_EQ(&GetXRExampleInterface(), Find<XRExampleInterface>(kXRExampleInterfaceIDHigh, kXRExampleInterfaceIDLow));
    EXPECT_EQ(&GetXRExampleInterfaceV2(),
              Find<XRExampleInterfaceV2>(kXRExampleInterfaceV2IDHigh, kXRExampleInterfaceV2IDLow));
    EXPECT_EQ(&GetXRExampleInterfaceV1(),
              Find<XRExampleInterfaceV1>(kXRExampleInterfaceV1IDHigh, kXRExampleInterfaceV1IDLow));
    // Every table's first entry is the lifecycle registration.
    RecordingProvider& provider = NewProvider();
    const XRLifecycleProvider record = provider.Record();
    // SetUp has already registered a provider for the same plug-in and id. The second registration
    // succeeds and takes its place.
    EXPECT_EQ(kXRSuccess, GetXRExampleInterfaceV1().RegisterLifecycleProvider("P", "ex", &record));
    EXPECT_EQ(&provider, Descriptor("ex")->lifecycleProvider.provider.userData);
}

TEST_F(XRExampleTest, PrintingBeforeAnyProviderShowsZerosAndAnEmptyString)
{
    LogCapture log;
    EXPECT_EQ(kXRSuccess, GetXRExampleInterface().PrintExample(m_Subsystem, "hello"));
    EXPECT_EQ("[hello] name: ex\ntheBool:0\ntheFloat:0.000000\ntheString:\ntheDouble:0.000000\n\n", log.Console());
    log.Clear();
    const bool value = true;
    EXPECT_EQ(kXRSuccess, GetXRExampleInterfaceV2().PrintExampleBool(m_Subsystem, &value));
    EXPECT_EQ("name: ex\ntheBool:1\n\n", log.Console());
    log.Clear();
    // From here on every call is refused. The log was cleared just before, so its being empty at
    // the end shows that refusals print nothing.
    EXPECT_EQ(kXRInvalidArguments, GetXRExampleInterface().PrintExample(m_Subsystem, nullptr));
    EXPECT_EQ(kXRInvalidArguments, GetXRExampleInterface().PrintExampleBool(m_Subsystem, nullptr));
    // A handle that names no live example subsystem is refused.
    int notASubsystem = 0;
    EXPECT_EQ(kXRInvalidArguments, GetXRExampleInterface().PrintExample(&notASubsystem, "hello"));
    EXPECT_EQ(kXRInvalidArguments, GetXRExampleInterfaceV1().PrintExample(nullptr, "hello"));
    EXPECT_TRUE(log.Console().empty());
}

TEST_F(XRExampleTest, ANullCallbackKeepsTheEarlierOneAndTheUserDataIsReplaced)
{
    // Do-nothing callbacks from the start.
    EXPECT_EQ(0, CallCurrent1(1, 2, 3));
    EXPECT_EQ(0, CallCurrent2(4));
    Seen first, second;
    const XRExampleProvider both = {&first, &SeeCallback1<XRExampleRecord, 3>, &SeeCallback2};
    EXPECT_EQ(kXRSuccess, GetXRExampleInterface().RegisterExampleProvider(m_Subsystem, &both));
    const XRExampleProvider onlySecond = {&second, nullptr, &SeeCallback2};
    EXPECT_EQ(kXRSuccess, GetXRExampleInterface().RegisterExampleProvider(m_Subsystem, &onlySecond));
    // The first callback survives from the earlier registration but now receives the user data of
    // the later one, which is why both calls land in second.
    EXPECT_EQ(&second, m_Subsystem->provider.userData);
    EXPECT_EQ(7, CallCurrent1(1, 2, 3));
    EXPECT_EQ(8, CallCurrent2(9));
    EXPECT_EQ((std::vector<std::string>{"callback1(1,2,3)", "callback2(9)"}), second.calls);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(kXRInvalidArguments, GetXRExampleInterface().RegisterExampleProvider(m_Subsystem, nullptr));
    // Registrations through the current table need no adapter, so the subsystem owns no copies.
    EXPECT_TRUE(m_Subsystem->ownedBlocks.empty());
}

TEST_F(XRExampleTest, AVersionOneProviderReachesTheCurrentRegistrationThroughVersionTwo)
{
    Seen seen;
    const XRExampleProviderV1 older = {&seen, &SeeCallback1<XRExampleRecordV1, 2>, &SeeCallback2};
    EXPECT_EQ(kXRSuccess, GetXRExampleInterfaceV1().RegisterExampleProvider(m_Subsystem, &older));
    // One copy for each adapter on the way.
    EXPECT_EQ(2u, m_Subsystem->ownedBlocks.size());
    // The current provider holds an adapter's block as its user data, and the adapters find the
    // way back to seen from it.
    EXPECT_NE(&seen, m_Subsystem->provider.userData);
    // The current record has three fields and version one has two, so (1,2,3) arrives as (1,2).
    // The answer 7 comes back unchanged through both adapters.
    EXPECT_EQ(7, CallCurrent1(1, 2, 3));
    EXPECT_EQ(8, CallCurrent2(5));
    EXPECT_EQ((std::vector<std::string>{"callback1(1,2)", "callback2(5)"}), seen.calls);
}

TEST_F(XRExampleTest, AVersionTwoProviderGetsTheWholeRecordAndOnlyItsOwnCallbacks)
{
    Seen kept, seen;
    const XRExampleProvider current = {&kept, &SeeCallback1<XRExampleRecord, 3>, &SeeCallback2};
    GetXRExampleInterface().RegisterExampleProvider(m_Subsystem, &current);
    const XRExampleProviderV2 older = {&seen, nullptr, &SeeCallback2};
    EXPECT_EQ(kXRSuccess, GetXRExampleInterfaceV2().RegisterExampleProvider(m_Subsystem, &older));
    // Version two is one step from the current table, so there is one block. The current
    // registration before it added none.
    EXPECT_EQ(1u, m_Subsystem->ownedBlocks.size());
    EXPECT_EQ(8, CallCurrent2(6));
    // The older callback gets its own user data, not that of the provider registered before it.
    EXPECT_EQ((std::vector<std::string>{"callback2(6)"}), seen.calls);
    EXPECT_EQ(kXRInvalidArguments, GetXRExampleInterfaceV2().RegisterExampleProvider(m_Subsystem, nullptr));

    const XRExampleProviderV2 whole = {&seen, &SeeCallback1<XRExampleRecordV2, 3>, nullptr};
    EXPECT_EQ(kXRSuccess, GetXRExampleInterfaceV2().RegisterExampleProvider(m_Subsystem, &whole));
    // Version two has all three fields, so unlike version one nothing is cut off.
    EXPECT_EQ(7, CallCurrent1(4, 5, 6));
    // Looks at the last entry, as seen still holds the call from the registration before.
    EXPECT_EQ("callback1(4,5,6)", seen.calls.back());
    EXPECT_TRUE(kept.calls.empty());
}
} // namespace
