// Subsystems made from descriptors and run through their providers: provider registration, creation with the
// plug-in's library, the four lifecycle steps with their analytics, managed providers, removal, and the
// subsystems made for the legacy VR device.

#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/XR/Tests/XRTestSupport.h"

#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRManifestListReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using namespace xrtest;

// The tests follow one path: a manifest is written, a reload turns it into descriptors, a
// recording provider is registered for a plug-in name and id, and a subsystem is created from the
// descriptor. Each lifecycle step then leaves a line such as "Start e" in the provider's calls.
// Registration has to come after the reload, because it looks for an existing descriptor.
class XRLifecycleTest : public XRManifestTest
{
protected:
    // Reads a manifest of the tests' plug-in "P" with these example ids.
    void ReadExamples(const std::string& examples)
    {
        // The caller passes the entries without the surrounding brackets, separated by commas if
        // there are several.
        WriteManifest("p", Manifest("P", "\"examples\": [" + examples + "]"));
        Reload();
    }
    // The record is a local, so the pointer handed over is good only during the call. The provider
    // itself is reached later through that record and must outlive the subsystems that use it.
    int32_t Register(const char* plugin, const char* id, RecordingProvider& provider)
    {
        const XRLifecycleProvider record = provider.Record();
        return Manager().RegisterLifecycleProvider(plugin, id, &record);
    }
};

TEST_F(XRLifecycleTest, ProviderRegistrationChecksItsTextsAndRecord)
{
    const std::string name127(127, 'n');
    const std::string name128(128, 'n');
    // A plug-in with the 127-character name really exists, so the first registration below
    // succeeds by finding it and not merely by passing the length check.
    WriteManifest("long", Manifest(name127, "\"examples\": [{\"id\": \"e\"}]"));
    Reload();
    RecordingProvider& provider = NewProvider();
    XRLifecycleProvider record = provider.Record();
    EXPECT_EQ(kXRSuccess, Manager().RegisterLifecycleProvider(name127.c_str(), "e", &record));
    // One character more is refused as a bad argument, for the plug-in name here and for the id on
    // the next line. The limit of 127 leaves room for a terminator in 128 bytes.
    EXPECT_EQ(kXRInvalidArguments, Manager().RegisterLifecycleProvider(name128.c_str(), "e", &record));
    EXPECT_EQ(kXRInvalidArguments, Manager().RegisterLifecycleProvider(name127.c_str(), name128.c_str(), &record));
    EXPECT_EQ(kXRInvalidArguments, Manager().RegisterLifecycleProvider(nullptr, "e", &record));
    EXPECT_EQ(kXRInvalidArguments, Manager().RegisterLifecycleProvider(name127.c_str(), "e", nullptr));
    // One missing callback is enough to refuse the whole record, even though the same record was
    // accepted above.
    record.Stop = nullptr;
    EXPECT_EQ(kXRInvalidArguments, Manager().RegisterLifecycleProvider(name127.c_str(), "e", &record));
    // The arguments are well formed but no descriptor has this id, so the answer is kXRFailure and
    // not kXRInvalidArguments. Register takes a fresh record, as the local one has lost its Stop.
    EXPECT_EQ(kXRFailure, Register(name127.c_str(), "other", provider));
}

TEST_F(XRLifecycleTest, ASecondRegistrationReplacesTheFirstAndIsReadAtEveryCall)
{
    ReadExamples("{\"id\": \"e\"}");
    RecordingProvider& first = NewProvider();
    RecordingProvider& second = NewProvider();
    EXPECT_EQ(kXRSuccess, Register("P", "e", first));
    EXPECT_EQ(kXRSuccess, Register("P", "e", second));
    XRSubsystem* subsystem = Manager().CreateSubsystem(*Descriptor("e"));
    ASSERT_NE(nullptr, subsystem);
    // The first provider was replaced before the subsystem was created, so it never hears of it.
    EXPECT_TRUE(first.calls.empty());
    // A provider may also register after the subsystem exists.
    RecordingProvider& third = NewProvider();
    // The steps go through whatever record the descriptor holds at the time of the call. The third
    // provider therefore gets a Start without having seen an Initialize, which went to the second.
    EXPECT_EQ(kXRSuccess, Register("P", "e", third));
    EXPECT_EQ(kXRSuccess, subsystem->Start());
    EXPECT_EQ((std::vector<std::string>{"Initialize e"}), second.calls);
    EXPECT_EQ((std::vector<std::string>{"Start e"}), third.calls);
}

TEST_F(XRLifecycleTest, CreatingTwiceReturnsTheOneSubsystemInitialisedOnce)
{
    ReadExamples("{\"id\": \"e\"}, {\"id\": \"f\"}");
    RecordingProvider& provider = NewProvider();
    Register("P", "e", provider);
    // One provider serves both descriptors. The calls stay distinguishable because each recorded
    // line ends in the descriptor's id.
    Register("P", "f", provider);
    XRSubsystem* subsystem = Manager().CreateSubsystem(*Descriptor("e"));
    ASSERT_NE(nullptr, subsystem);
    // A second creation hands back the existing subsystem, so the caller gets no separate object
    // to own, and Initialize does not run again.
    EXPECT_EQ(subsystem, Manager().CreateSubsystem(*Descriptor("e")));
    EXPECT_EQ(Descriptor("e"), subsystem->descriptor);
    EXPECT_EQ((std::vector<std::string>{"Initialize e"}), provider.calls);
    // The library is loaded once for the plug-in, whatever its descriptors.
    XRSubsystem* other = Manager().CreateSubsystem(*Descriptor("f"));
    ASSERT_NE(nullptr, other);
    // Counts loads over the whole test so far: the second descriptor found the plug-in's library
    // already loaded.
    EXPECT_EQ(1, TestLibraryLoads());
    EXPECT_EQ(2u, Manager().GetSubsystems().size());
    // The library stays while another subsystem of the plug-in lives, and goes with the last.
    EXPECT_EQ(1, Manager().DestroySubsystem(subsystem));
    EXPECT_TRUE(Manager().GetPlugins()[0]->library.IsLoaded());
    EXPECT_EQ(1, Manager().DestroySubsystem(other));
    EXPECT_FALSE(Manager().GetPlugins()[0]->library.IsLoaded());
    // Destroying null is allowed and answers 0, where a destroyed subsystem answers 1.
    EXPECT_EQ(0, Manager().DestroySubsystem(nullptr));
    // The provider is not registered again: the registration belongs to the descriptor and
    // survives the unloading of the library. Only the library has to be loaded anew, which makes
    // the second load.
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*Descriptor("e")));
    EXPECT_EQ(2, TestLibraryLoads());
}

TEST_F(XRLifecycleTest, CreationFailsWithoutLibraryObjectOrInitialisation)
{
    // Each entry fails at a different point: "x" because its library cannot be loaded, "unserved"
    // for want of a provider, "failing" in its provider's Initialize, and "listed" because its
    // kind makes no object.
    WriteManifest("lost",
                  "{\"name\": \"Lost\", \"libraryName\": \"NoSuchPluginClass\", \"examples\": [{\"id\": \"x\"}]}");
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"unserved\"}, {\"id\": \"failing\"}], \"cameras\": "
                                     "[{\"id\": \"listed\"}]"));
    Reload();
    RecordingProvider& failing = NewProvider();
    failing.initializeAnswer = kXRFailure;
    Register("P", "failing", failing);
    // Capture starts after the manifests are read, so the log checks at the end judge the
    // creations alone.
    LogCapture log;
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(*Descriptor("x")));
    // No provider: Initialize answers 1.
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(*Descriptor("unserved")));
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(*Descriptor("failing")));
    // A kind not built yet makes no subsystem.
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(*Descriptor("listed")));
    // Of the four attempts only one got as far as a provider, and a subsystem whose Initialize
    // fails is not kept in the list.
    EXPECT_EQ((std::vector<std::string>{"Initialize failing"}), failing.calls);
    EXPECT_TRUE(Manager().GetSubsystems().empty());
    // Creation reports failure by its null result alone. The legacy VR path is different and
    // prints to the console when a subsystem cannot be initialised.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(log.Console().empty());
}

TEST_F(XRLifecycleTest, StartStopAndShutdownRunTheProviderAndReportToAnalytics)
{
    RecordingAnalytics analytics;
    SetIAnalytics(&analytics);
    ReadExamples("{\"id\": \"e\"}");
    // Drops whatever was sent up to the reload, so the counts and the last event below belong to
    // the subsystem's own steps.
    analytics.events.clear();
    RecordingProvider& provider = NewProvider();
    provider.startAnswer = 3;
    Register("P", "e", provider);
    XRSubsystem* subsystem = Manager().CreateSubsystem(*Descriptor("e"));
    ASSERT_NE(nullptr, subsystem);
    // A provider answer other than 0 counts as failure and is passed on unchanged, so the caller
    // sees the 3 itself.
    EXPECT_EQ(3, subsystem->Start());
    EXPECT_FALSE(subsystem->IsRunning());
    // The start event is sent for the attempt, even though this one failed.
    EXPECT_EQ(1, analytics.Count("xrSubsystemStart"));
    EXPECT_EQ("{\"subsystem\":\"e\"}", analytics.events.back().second);
    // Stopping a stopped subsystem does nothing.
    subsystem->Stop();
    EXPECT_EQ(0, analytics.Count("xrSubsystemStop"));

    provider.startAnswer = 0;
    EXPECT_EQ(0, subsystem->Start());
    EXPECT_TRUE(subsystem->IsRunning());
    // Starting a running subsystem answers success without going to the provider. The count of 2
    // is made up of the failed start and the first successful one.
    EXPECT_EQ(0, subsystem->Start());
    EXPECT_EQ(2, analytics.Count("xrSubsystemStart"));
    // Shutting down a running subsystem stops it first, which is where the provider's "Stop e" and
    // the single stop event come from.
    subsystem->Shutdown();
    EXPECT_FALSE(subsystem->IsRunning());
    // The two starts are the failed one and the successful one. The Stop on the idle subsystem and
    // the Start on the running one left no line.
    EXPECT_EQ((std::vector<std::string>{"Initialize e", "Start e", "Start e", "Stop e", "Shutdown e"}), provider.calls);
    EXPECT_EQ(1, analytics.Count("xrSubsystemStop"));
    EXPECT_EQ("{\"subsystem\":\"e\"}", analytics.events.back().second);
    // The subsystem has already been shut down, and this takes it out of the manager's list.
    Manager().RemoveSubsystem(subsystem);
    EXPECT_TRUE(Manager().GetSubsystems().empty());
}

TEST_F(XRLifecycleTest, DestroyingEverySubsystemShutsThemDownFirst)
{
    ReadExamples("{\"id\": \"e\"}, {\"id\": \"f\"}");
    RecordingProvider& provider = NewProvider();
    Register("P", "e", provider);
    Register("P", "f", provider);
    XRSubsystem* e = Manager().CreateSubsystem(*Descriptor("e"));
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*Descriptor("f")));
    // Only e is started. f stays merely initialised, so the two take different ways through the
    // destruction below.
    ASSERT_EQ(0, e->Start());
    provider.calls.clear();
    Manager().DestroyAllSubsystems();
    // The subsystems end in the order of their creation. e was running and gets a Stop before its
    // Shutdown, while f was never started and gets the Shutdown alone.
    EXPECT_EQ((std::vector<std::string>{"Stop e", "Shutdown e", "Shutdown f"}), provider.calls);
    EXPECT_TRUE(Manager().GetSubsystems().empty());
    EXPECT_FALSE(Manager().GetPlugins()[0]->library.IsLoaded());
    // A reload ends the live subsystems while their descriptors still exist.
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*Descriptor("e")));
    // Forgets the calls so far, so that what the reload does to the live subsystem stands alone.
    provider.calls.clear();
    Reload();
    EXPECT_EQ((std::vector<std::string>{"Shutdown e"}), provider.calls);
    EXPECT_TRUE(Manager().GetSubsystems().empty());
}

TEST_F(XRLifecycleTest, AManagedProviderServesTheDescriptorsThatNameItWithAContext)
{
    // This plug-in offers a managed provider "m" at version 3. The User plug-in below names no
    // library of its own and points to it through managedInfo, where name and version must both
    // match: "served" and "alsoServed" ask for version 3, "other" for version 4.
    WriteManifest("m", Manifest("Managed", "\"supportsManagedProviders\": true, \"examples\": [{\"id\": \"m\"}]", "3"));
    WriteManifest("u",
                  "{\"name\": \"User\", \"examples\": [{\"id\": \"served\", \"managedInfo\": {\"supportName\": "
                  "\"Managed\", \"supportVersion\": \"3\"}}, {\"id\": \"other\", \"managedInfo\": "
                  "{\"supportName\": \"Managed\", \"supportVersion\": \"4\"}}], \"inputs\": [{\"id\": \"alsoServed\", "
                  "\"managedInfo\": {\"supportName\": \"Managed\", \"supportVersion\": \"3\"}}]}");
    // The managed plug-in's own "m" is missing from the reload's ids: entries of such a plug-in go
    // into a separate list and make no ordinary descriptor.
    EXPECT_EQ((std::vector<std::string>{"served", "other", "alsoServed"}), Reload());
    RecordingProvider& provider = NewProvider();
    const XRLifecycleProvider record = provider.RecordManaged();
    // Looked up in the managed list by the managed plug-in's own name and id.
    EXPECT_EQ(kXRFailure, Manager().RegisterLifecycleProvider("Managed", "nothing", &record));
    EXPECT_EQ(kXRSuccess, Manager().RegisterLifecycleProvider("Managed", "m", &record));
    // One registration reaches each descriptor that names this provider, here across two kinds,
    // "examples" and "inputs". userData identifies the provider, so comparing it shows who would
    // be called.
    EXPECT_EQ(&provider, Descriptor("served")->lifecycleProvider.provider.userData);
    EXPECT_EQ(&provider, Descriptor("alsoServed")->lifecycleProvider.provider.userData);
    // Version 4 does not match the plug-in's 3, so this descriptor is left without a provider.
    EXPECT_EQ(nullptr, Descriptor("other")->lifecycleProvider.provider.userData);

    XRSubsystem* subsystem = Manager().CreateSubsystem(*Descriptor("served"));
    ASSERT_NE(nullptr, subsystem);
    // The managed plug-in's library is the one loaded.
    EXPECT_TRUE(Manager().FindPlugin(core::string("Managed"), core::string("3"))->library.IsLoaded());
    // One provider may serve many descriptors, so the context tells it which one is meant. The
    // path is that of the manifest that lists the descriptor, not that of the managed plug-in.
    EXPECT_EQ(m_Folder.Path(ManifestFile("u")), provider.contextPath);
    EXPECT_EQ("served", provider.contextId);
    // No managed provider of that version: nothing to load.
    EXPECT_EQ(nullptr, Manager().CreateSubsystem(*Descriptor("other")));
}

TEST_F(XRLifecycleTest, AManagedRegistrationThatServesNoDescriptorAnswersOne)
{
    WriteManifest("m", Manifest("Managed", "\"supportsManagedProviders\": true, \"examples\": [{\"id\": \"m\"}]", "3"));
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"e\"}]"));
    Reload();
    RecordingProvider& provider = NewProvider();
    // "m" is in the managed list, but no descriptor refers to it through managedInfo. The
    // registration thus has nothing to attach to and fails, unlike the one in the test above.
    EXPECT_EQ(kXRFailure, Register("Managed", "m", provider));
    // A descriptor without managedInfo must not pick up a managed provider by accident.
    EXPECT_EQ(nullptr, Descriptor("e")->lifecycleProvider.provider.userData);
}

TEST_F(XRLifecycleTest, AContextCutsLongPathsAndIds)
{
    const std::string id(300, 'i');
    WriteManifest("m", Manifest("Managed", "\"supportsManagedProviders\": true, \"examples\": [{\"id\": \"m\"}]"));
    WriteManifest("u", "{\"name\": \"User\", \"examples\": [{\"id\": \"" + id +
                           "\", \"managedInfo\": {\"supportName\": \"Managed\", \"supportVersion\": \"1\"}}]}");
    Reload();
    RecordingProvider& provider = NewProvider();
    const XRLifecycleProvider record = provider.RecordManaged();
    ASSERT_EQ(kXRSuccess, Manager().RegisterLifecycleProvider("Managed", "m", &record));
    // The descriptor keeps the full 300 characters and is found by them. Only the copy handed to
    // the provider is cut.
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*Descriptor(id.c_str())));
    // The first 127 characters remain, so two long ids that differ only later would look the same
    // to a provider.
    EXPECT_EQ(std::string(127, 'i'), provider.contextId);
}

// A kind of the legacy tests' own, read from its own key, making subsystems with the base steps.
class TestKindSubsystem : public XRSubsystem
{
public:
    int32_t Initialize() override { return InitializeProvider(); }
    int32_t Start() override { return StartProvider(); }
    void Stop() override { StopProvider(); }
    void Shutdown() override { ShutdownProvider(); }
    // Null means that this kind has no script class. The tests work with the native object only.
    ScriptingClassPtr GetScriptSubsystemClass() const override { return nullptr; }
};

// Serves in two roles. As a registered prototype it holds a manifest key and role bits and reads
// the list under that key; as a descriptor it is one entry of such a list and carries the same key
// and roles. That lets one class stand for several kinds.
class TestKindDescriptor : public XRSubsystemDescriptor
{
public:
    // Entries read from a list start out with an empty key and no roles, and get both through
    // SetKind.
    TestKindDescriptor() = default;
    // The key is kept as a pointer and not copied, so it must outlive the prototype and every
    // descriptor made from it. The tests pass string literals.
    TestKindDescriptor(const char* key, uint32_t roles) : m_Key(key), m_Roles(roles) {}
    // Makes a bare object under the VR memory label. It is usable only once the manager has tied
    // it to its descriptor and initialised it.
    XRSubsystem* CreateSubsystemObject() const override { return ZORVA_NEW(TestKindSubsystem, kMemVR)(); }
    XRJsonObject* ReadManifestList(const char* text) const override
    {
        // The callback stamps this prototype's key and roles on each descriptor made. Without it
        // they would report no roles and could never be chosen for a legacy device.
        return ReadManifestListOf<XRJsonObjectOf<TestKindDescriptor>>(
            text, m_Key, "TestKindDescriptor", [&](TestKindDescriptor& made) { made.SetKind(m_Key, m_Roles); });
    }
    ScriptingClassPtr GetScriptDescriptorClass() const override { return nullptr; }
    void RegisterProviderInterface() const override {}
    const char* GetManifestKey() const override { return m_Key; }
    uint32_t GetLegacyVRRoles() const override { return m_Roles; }
    // Reads the keys common to all kinds and nothing else, since this kind has no settings of its
    // own.
    void ReadManifestEntry(JSONRead& reader) { ReadCommonKeys(reader); }
    void SetKind(const char* key, uint32_t roles)
    {
        m_Key = key;
        m_Roles = roles;
    }

private:
    const char* m_Key = "";
    uint32_t m_Roles = 0;
};

// A manager of its own over three kinds: "displays" (role 2), "heads" (role 4) and "hands" (role 8).
class XRLegacyVRTest : public XRManifestTest
{
protected:
    void SetUp() override
    {
        XRManifestTest::SetUp();
        // The roles are separate bits, so a request such as 2 | 4 can ask for several kinds at
        // once. The prototypes have to be registered before the manifests are read, as they decide
        // which keys are recognised.
        m_Manager.RegisterPrototype(ZORVA_NEW(TestKindDescriptor, kMemVR)("displays", 2));
        m_Manager.RegisterPrototype(ZORVA_NEW(TestKindDescriptor, kMemVR)("heads", 4));
        m_Manager.RegisterPrototype(ZORVA_NEW(TestKindDescriptor, kMemVR)("hands", 8));
    }
    // An ASSERT in a helper leaves only the helper: after a failed registration the calling test
    // runs on.
    void Serve(const char* id, RecordingProvider& provider)
    {
        const XRLifecycleProvider record = provider.Record();
        ASSERT_EQ(kXRSuccess, m_Manager.RegisterLifecycleProvider("P", id, &record));
    }
    // Gives the ids in the order of the manager's legacy list, the order in which the subsystems
    // are started.
    std::vector<std::string> LegacyIds() const
    {
        std::vector<std::string> ids;
        for (const XRSubsystem* subsystem : m_Manager.GetLegacyVRSubsystems())
            ids.push_back(subsystem->descriptor->id.c_str());
        return ids;
    }

    // Separate from the manager that Manager() returns, so these tests reload, register and create
    // through m_Manager directly.
    XRSubsystemManager m_Manager{kMemVR};
};

TEST_F(XRLegacyVRTest, OneSubsystemPerRoleAndAFailureIsPrintedBeforeTheNextIsTried)
{
    // Four candidates for one role: two that fit both the device name and the override flag, one
    // whose id does not go with the name, and one without overrideLegacyVR.
    WriteManifest("p", Manifest("P", "\"displays\": [{\"id\": \"OculusFirst\", \"overrideLegacyVR\": true}, "
                                     "{\"id\": \"OculusSecond\", \"overrideLegacyVR\": true}, {\"id\": \"Other\", "
                                     "\"overrideLegacyVR\": true}, {\"id\": \"OculusPlain\"}]"));
    m_Manager.ReloadManifests();
    RecordingProvider& provider = NewProvider();
    for (const char* id : {"OculusFirst", "OculusSecond", "Other", "OculusPlain"})
        Serve(id, provider);
    // The result is the mask of roles that were filled. A request of 0 fills none, and role 4 has
    // no descriptor in this manifest.
    EXPECT_EQ(0u, m_Manager.InitializeLegacyVRSubsystems("Oculus", 0));
    EXPECT_EQ(0u, m_Manager.InitializeLegacyVRSubsystems("Oculus", 4));
    // Roles 2 and 4 are asked for, but only a display exists, so the answer is 2.
    EXPECT_EQ(2u, m_Manager.InitializeLegacyVRSubsystems("Oculus", 2 | 4));
    EXPECT_EQ((std::vector<std::string>{"OculusFirst"}), LegacyIds());
    // The search for a role ends at the first subsystem that initialises, so the second candidate
    // is not even tried.
    EXPECT_EQ((std::vector<std::string>{"Initialize OculusFirst"}), provider.calls);
    m_Manager.DestroyLegacyVRSubsystems();
    EXPECT_TRUE(m_Manager.GetSubsystems().empty());
    EXPECT_TRUE(m_Manager.GetLegacyVRSubsystems().empty());

    provider.calls.clear();
    // The first provider now fails for each id it still serves, while "OculusSecond" moves to a
    // provider that succeeds.
    provider.initializeAnswer = kXRFailure;
    RecordingProvider& second = NewProvider();
    Serve("OculusSecond", second);
    LogCapture log;
    // The failure of the first candidate does not cost the role: the second fills it and the
    // answer is still 2.
    EXPECT_EQ(2u, m_Manager.InitializeLegacyVRSubsystems("Oculus", 2));
    EXPECT_EQ("VR Support: couldn't initialize XRTestsProviderPlugin\n", log.Console());
    EXPECT_EQ((std::vector<std::string>{"OculusSecond"}), LegacyIds());
    // Neither "Other" nor "OculusPlain" was tried, although both are served by this same provider.
    EXPECT_EQ((std::vector<std::string>{"Initialize OculusFirst"}), provider.calls);
    m_Manager.DestroyLegacyVRSubsystems();
}

TEST_F(XRLegacyVRTest, StartingStopsAtTheFirstFailure)
{
    WriteManifest("p", Manifest("P", "\"displays\": [{\"id\": \"d\", \"overrideLegacyVR\": true}], \"heads\": "
                                     "[{\"id\": \"h\", \"overrideLegacyVR\": true}], \"hands\": [{\"id\": \"n\", "
                                     "\"overrideLegacyVR\": true}]"));
    m_Manager.ReloadManifests();
    // With no legacy subsystems there is nothing that could fail, so starting succeeds.
    EXPECT_TRUE(m_Manager.StartLegacyVRSubsystems());
    RecordingProvider& display = NewProvider();
    RecordingProvider& head = NewProvider();
    RecordingProvider& hand = NewProvider();
    head.startAnswer = kXRFailure;
    Serve("d", display);
    Serve("h", head);
    Serve("n", hand);
    // ~0u asks for every role, but the answer holds only those that got a subsystem: 2 + 4 + 8 =
    // 14.
    EXPECT_EQ(2u | 4u | 8u, m_Manager.InitializeLegacyVRSubsystems("", ~0u));
    EXPECT_EQ((std::vector<std::string>{"d", "h", "n"}), LegacyIds());
    EXPECT_FALSE(m_Manager.StartLegacyVRSubsystems());
    EXPECT_EQ((std::vector<std::string>{"Initialize d", "Start d"}), display.calls);
    EXPECT_EQ((std::vector<std::string>{"Initialize h", "Start h"}), head.calls);
    // The hand comes after the failing head and is never asked to start. The display started
    // before it and is not rolled back, which is why the caller still has to stop.
    EXPECT_EQ((std::vector<std::string>{"Initialize n"}), hand.calls);
    m_Manager.StopLegacyVRSubsystems();
    // The display was the only one running, so it gets the Stop.
    EXPECT_EQ("Stop d", display.calls.back());
    // A legacy subsystem destroyed on its own leaves the legacy list too.
    m_Manager.DestroySubsystem(m_Manager.GetLegacyVRSubsystems()[1]);
    EXPECT_EQ((std::vector<std::string>{"d", "n"}), LegacyIds());
    m_Manager.DestroyLegacyVRSubsystems();
    // The head never ran, so its destruction brings a Shutdown without a Stop before it.
    EXPECT_EQ((std::vector<std::string>{"Initialize h", "Start h", "Shutdown h"}), head.calls);
    EXPECT_EQ("Shutdown n", hand.calls.back());
}

// A VR device that asks for the example role gets the example subsystem that may stand in for it; starting to
// render starts it, and one that fails to start keeps the device from rendering.
TEST_F(XRLifecycleTest, AVRDeviceStartsItsSubsystemsWithItsRenderingAndOneThatFailsKeepsItFromRendering)
{
    ReadExamples("{\"id\": \"DeviceExample\", \"overrideLegacyVR\": true}");
    struct Case
    {
        int32_t startAnswer;
        bool active;
    };
    // Both rounds use the same descriptor. Registering replaces the previous round's provider, so
    // each provider records only its own round.
    for (const Case& c : {Case{kXRSuccess, true}, Case{3, false}})
    {
        RecordingProvider& provider = NewProvider();
        provider.startAnswer = c.startAnswer;
        ASSERT_EQ(kXRSuccess, Register("P", "DeviceExample", provider));
        VRDeviceDefinition definition;
        // Has to come before the fields are set. It leaves the callbacks not assigned below null,
        // and since the copy stops one byte short of the buffer's size, the name always keeps its
        // terminating zero.
        std::memset(&definition, 0, sizeof(definition));
        std::strncpy(definition.deviceName, "Device", sizeof(definition.deviceName) - 1);
        definition.requestedSubsystems = kXRLegacyVRRoleExample;
        definition.isPresent = [] { return true; };
        // Declared ahead of the device, so it is destroyed after it and stays in place for the
        // device's whole life.
        vrtest::RecordingGfxScope gfx;
        // The current device is global, so the previous one is kept and put back at the end of
        // each round.
        IVRDevice* previous = GetIVRDevice();
        auto device = std::make_unique<VRDevice>(&definition);
        SetIVRDevice(device.get());
        // Succeeds in both rounds: a subsystem that fails to start shows in IsActive and not in
        // this result.
        ASSERT_TRUE(device->Initialize(true));
        EXPECT_EQ(c.active, device->IsActive()) << c.startAnswer;
        // Initialize(true) both creates and starts the subsystem, so the calls are the same in
        // both rounds and only the answer to Start differs.
        EXPECT_EQ((std::vector<std::string>{"Initialize DeviceExample", "Start DeviceExample"}), provider.calls);
        // A subsystem that failed to start stays in the legacy list, not running, until the device
        // shuts down.
        EXPECT_EQ(c.active, Manager().GetLegacyVRSubsystems()[0]->IsRunning());
        device->StopRendering();
        EXPECT_FALSE(Manager().GetLegacyVRSubsystems()[0]->IsRunning());
        // In the failing round nothing was running, so stopping the rendering does not reach the
        // provider and its last call is still the Start.
        if (c.active)
        {
            EXPECT_EQ("Stop DeviceExample", provider.calls.back());
        }
        device->Shutdown();
        EXPECT_TRUE(Manager().GetSubsystems().empty()) << "the device's subsystems end with it";
        device.reset();
        SetIVRDevice(previous);
    }
}
} // namespace
