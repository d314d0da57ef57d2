// Manifests read from the player data's "ZorvaSubsystems" folder: the folders' order, the acceptance of
// descriptors, the conversions of the manifest's values, the kinds' lists and the analytics report.

#include "Modules/XR/Tests/XRTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace xrtest;

// Adds nothing to the base fixture; the derived name only groups these tests in a suite of their
// own.
class XRManifestsTest : public XRManifestTest
{
};

// Three things are told apart here: the order of visiting, a plain file beside the folders, and a
// folder that bears the manifest's file name.
TEST_F(XRManifestsTest, FolderEntriesAreVisitedInByteOrderAndOnlyManifestFilesCount)
{
    // "b" is written before "a" on purpose. A loader that followed the order of creation would
    // list fromB first, while the expected order is fromA, fromB.
    WriteManifest("b", Manifest("B", "\"examples\": [{\"id\": \"fromB\"}]"));
    WriteManifest("a", Manifest("A", "\"examples\": [{\"id\": \"fromA\"}]"));
    // A file beside the folders: the manifest path under it is not a file.
    m_Folder.WriteFile("Bundle/Data/ZorvaSubsystems/a.txt", Manifest("T", "\"examples\": [{\"id\": \"fromT\"}]"));
    // A folder named as the manifest does not count either.
    m_Folder.MakeFolder("Bundle/Data/ZorvaSubsystems/c");
    m_Folder.MakeFolder("Bundle/Data/ZorvaSubsystems/c/ZorvaSubsystemsManifest.json");

    // Reload returns the accepted descriptors' ids in their order. The id fromT is absent because
    // a.txt is itself a file, so no manifest can lie beneath it.
    EXPECT_EQ((std::vector<std::string>{"fromA", "fromB"}), Reload());
    // Stops the test on a wrong count, since both elements are dereferenced below.
    ASSERT_EQ(2u, Manager().GetPlugins().size());
    EXPECT_STREQ("A", Manager().GetPlugins()[0]->name.c_str());
    EXPECT_EQ(m_Folder.Path(ManifestFile("a")), Manager().GetPlugins()[0]->manifestPath.c_str());
    EXPECT_STREQ("B", Manager().GetPlugins()[1]->name.c_str());
    // Compares addresses, not contents: a descriptor must point at the very plug-in record that
    // the manager lists.
    EXPECT_EQ(Manager().GetPlugins()[0], Descriptor("fromA")->plugin);
}

// One manifest text and everything a load of it must leave behind, the log included.
struct ManifestCase
{
    const char* what;
    const char* json;
    size_t plugins;
    // Ids expected in the manager's main list, in order. A plug-in with managed providers has its
    // ids in the managed list instead, so the same id is never expected in both.
    std::vector<std::string> descriptors;
    std::vector<std::string> managed;
    bool hasDisplays;
    // Serves as the count of the one permitted message and also as the total of log entries, so 0
    // means that the load must be silent.
    int unexpectedNodes;
};

// Acceptance has two levels. A manifest without a usable name yields no plug-in at all. A named
// one always counts as a plug-in, but without a library its descriptor is kept only when
// managedInfo gives both the support name and the support version.
TEST_F(XRManifestsTest, ManifestsContributeWhatTheirNameLibraryAndListsAllow)
{
    // Some rows look alike but differ. An empty object in place of a list logs one message, while
    // null is passed over silently. The element 3 still yields a descriptor, with an empty id. For
    // supportsManagedProviders the string "true" and the number 2 count as true, but the string
    // "yes" does not.
    const ManifestCase cases[] = {
        {"no name", "{\"libraryName\": \"L\", \"displays\": [{\"id\": \"d\"}]}", 0, {}, {}, false, 0},
        {"empty name",
         "{\"name\": \"\", \"libraryName\": \"L\", \"displays\": [{\"id\": \"d\"}]}",
         0,
         {},
         {},
         false,
         0},
        {"not JSON", "{\"name\": \"P\", \"libraryName\": ", 0, {}, {}, false, 0},
        {"not an object", "[{\"name\": \"P\"}]", 0, {}, {}, false, 0},
        {"no library, full managed info",
         "{\"name\": \"P\", \"displays\": [{\"id\": \"d\", \"managedInfo\": {\"supportName\": \"S\", "
         "\"supportVersion\": \"2\"}}]}",
         1,
         {"d"},
         {},
         true,
         0},
        {"no library, support name alone",
         "{\"name\": \"P\", \"displays\": [{\"id\": \"d\", \"managedInfo\": {\"supportName\": \"S\"}}]}",
         1,
         {},
         {},
         false,
         0},
        {"every kind, in the kinds' order",
         "{\"name\": \"P\", \"libraryName\": \"L\", \"sessions\": [{\"id\": \"se\"}], \"raycasts\": [{\"id\": "
         "\"ra\"}], "
         "\"displays\": [{\"id\": \"di\"}], \"examples\": [{\"id\": \"ex\"}], \"inputs\": [{\"id\": \"in\"}], "
         "\"cameras\": [{\"id\": \"ca\"}], \"depths\": [{\"id\": \"de\"}], \"meshings\": [{\"id\": \"me\"}], "
         "\"planes\": [{\"id\": \"pl\"}], \"referencePoints\": [{\"id\": \"rp\"}]}",
         1,
         {"ex", "in", "ca", "di", "de", "me", "pl", "ra", "rp", "se"},
         {},
         true,
         0},
        {"an empty object for a list",
         "{\"name\": \"P\", \"libraryName\": \"L\", \"inputs\": {}, \"examples\": [{\"id\": \"ex\"}]}",
         1,
         {"ex"},
         {},
         false,
         1},
        {"null for a list", "{\"name\": \"P\", \"libraryName\": \"L\", \"displays\": null}", 1, {}, {}, false, 0},
        {"an element that is no object",
         "{\"name\": \"P\", \"libraryName\": \"L\", \"examples\": [3, {\"id\": \"e\"}]}",
         1,
         {"", "e"},
         {},
         false,
         0},
        {"managed providers by the string true",
         "{\"name\": \"P\", \"libraryName\": \"L\", \"supportsManagedProviders\": \"true\", \"examples\": [{\"id\": "
         "\"m\"}]}",
         1,
         {},
         {"m"},
         false,
         0},
        {"managed providers by another string",
         "{\"name\": \"P\", \"libraryName\": \"L\", \"supportsManagedProviders\": \"yes\", \"examples\": [{\"id\": "
         "\"m\"}]}",
         1,
         {"m"},
         {},
         false,
         0},
        {"managed providers by the number 2",
         "{\"name\": \"P\", \"libraryName\": \"L\", \"supportsManagedProviders\": 2, \"examples\": [{\"id\": \"m\"}]}",
         1,
         {},
         {"m"},
         false,
         0},
    };
    for (const ManifestCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row uses the same folder name, so a row's expectations hold only if the load drops
        // whatever the row before it had left in the manager.
        WriteManifest("case", c.json);
        // Created after the manifest is written and just before the load, so that the entries
        // counted below come from this row's Reload.
        LogCapture log;
        EXPECT_EQ(c.descriptors, Reload());
        EXPECT_EQ(c.managed, Ids(Manager().GetManagedProviderDescriptors()));
        EXPECT_EQ(c.plugins, Manager().GetPlugins().size());
        EXPECT_EQ(c.hasDisplays, Manager().HasDisplays());
        EXPECT_EQ(c.unexpectedNodes, log.Count("Unexpected node type."));
        // Compares the total as well, so that a message with any other text fails the row too.
        EXPECT_EQ(size_t(c.unexpectedNodes), log.Entries().size());
    }
}

// A string where a list is expected is reported once, and the entry names the JSON reader's own
// file as its source rather than one of the XR module.
TEST_F(XRManifestsTest, AListOfTheWrongTypeIsAnErrorOfTheJSONReader)
{
    WriteManifest("p", Manifest("P", "\"cameras\": \"none\""));
    LogCapture log;
    Reload();
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // Exactly one entry is required before entries[0] is read; with an empty log the lines below
    // would index past the end.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Unexpected node type.", entries[0].message);
    EXPECT_EQ("Modules/JSONSerialize/Public/JSONRead", entries[0].file);
    EXPECT_EQ(1u, entries[0].mode & 1u);
}

// Text fields accept other JSON values and keep them as text: 7 becomes "7", true becomes "true"
// and 2.5 becomes "2.500000", with six decimals. In the other direction, flags accept the string
// "true" and the number 1.
TEST_F(XRManifestsTest, DescriptorKeysAndTextFieldsFollowTheReadersRules)
{
    WriteManifest("p", "{\"name\": 7, \"version\": true, \"libraryName\": \"L\", \"examples\": [{\"id\": \"e\", "
                       "\"overrideLegacyVR\": \"true\", \"disablesLegacyVR\": 1, \"managedInfo\": {\"supportName\": "
                       "2.5, \"supportVersion\": false}, \"usePBufferEGL\": true}]}");
    Reload();
    // The numeric name also has to pass the check for an empty name, which it does because it is
    // converted to "7" first.
    ASSERT_EQ(1u, Manager().GetPlugins().size());
    const XRPluginManifest& plugin = *Manager().GetPlugins()[0];
    EXPECT_STREQ("7", plugin.name.c_str());
    EXPECT_STREQ("true", plugin.version.c_str());
    const XRSubsystemDescriptor* descriptor = Descriptor("e");
    ASSERT_NE(nullptr, descriptor);
    EXPECT_TRUE(descriptor->overrideLegacyVR);
    EXPECT_TRUE(descriptor->disablesLegacyVR);
    EXPECT_STREQ("2.500000", descriptor->supportName.c_str());
    EXPECT_STREQ("false", descriptor->supportVersion.c_str());
    // The lifecycle record inside the descriptor points back at the descriptor that contains it,
    // already after loading and before any provider registers. Moving or copying a descriptor
    // without renewing this pointer would break the link.
    EXPECT_EQ(descriptor, descriptor->lifecycleProvider.descriptor);
}

// The JSON type of each value decides the property's kind. The object has eight members but only
// seven names, because the second "a" replaces the first.
TEST_F(XRManifestsTest, PropertiesTakeTheKindOfTheirValueAndARepeatedNameTheLastOne)
{
    WriteManifest("p",
                  Manifest("P", "\"properties\": {\"a\": 1, \"b\": 1.5, \"c\": true, \"d\": \"text\", \"e\": null, "
                                "\"f\": 4294967296, \"g\": [1], \"a\": \"second\"}"));
    Reload();
    ASSERT_EQ(1u, Manager().GetPlugins().size());
    const XRPluginManifest::PropertyMap& properties = Manager().GetPlugins()[0]->properties;
    ASSERT_EQ(7u, properties.size());
    const auto kind = [&](const char* name) { return properties.at(core::string(name)).kind; };
    EXPECT_EQ(XRManifestProperty::kText, kind("a"));
    EXPECT_STREQ("second", properties.at(core::string("a")).text.c_str());
    // The replaced value was the number 1. Zero bits show that the text that took its place left
    // nothing of it in the value member.
    EXPECT_EQ(0u, properties.at(core::string("a")).value.bits);
    EXPECT_EQ(XRManifestProperty::kNumber, kind("b"));
    EXPECT_EQ(1.5, properties.at(core::string("b")).value.number);
    EXPECT_EQ(XRManifestProperty::kBoolean, kind("c"));
    EXPECT_EQ(1, properties.at(core::string("c")).value.boolean);
    EXPECT_EQ(XRManifestProperty::kText, kind("d"));
    EXPECT_STREQ("text", properties.at(core::string("d")).text.c_str());
    // Null, an integer beyond 32 bits and an array are empty text.
    for (const char* empty : {"e", "f", "g"})
    {
        EXPECT_EQ(XRManifestProperty::kText, kind(empty)) << empty;
        EXPECT_TRUE(properties.at(core::string(empty)).text.empty()) << empty;
    }
    // Byte order of the names.
    std::string order;
    // Joins the names in iteration order into one string, so a single comparison checks the order
    // and also that no name occurs twice.
    for (const auto& entry : properties)
        order += entry.first.c_str();
    EXPECT_EQ("abcdefg", order);
}

// A second load must replace the lists, not append to them. The order within them is by plug-in
// folder, then by kind, then by position in the manifest's list.
TEST_F(XRManifestsTest, ReloadingForgetsTheEarlierRecordsAndReadsTheSameLists)
{
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"one\"}, {\"id\": \"two\"}], \"displays\": [{\"id\": "
                                     "\"d\"}]"));
    // The last argument is the version. Q gets "2" here, which the plug-in lookups at the end rely
    // on.
    WriteManifest("q", Manifest("Q", "\"examples\": [{\"id\": \"one\"}]", "2"));
    const std::vector<std::string> first = Reload();
    // Indices 0 to 2 belong to P, with its display after both examples, and index 3 is Q's "one".
    // The lookups below use these positions.
    EXPECT_EQ((std::vector<std::string>{"one", "two", "d", "one"}), first);
    EXPECT_EQ(first, Reload());
    EXPECT_EQ(2u, Manager().GetPlugins().size());
    EXPECT_TRUE(Manager().HasDisplays());
    // Duplicate ids of two plug-ins stay apart; each lookup takes the first of its plug-in.
    EXPECT_EQ(Manager().GetDescriptors()[3], Manager().FindDescriptor("Q", "one", Manager().GetDescriptors()));
    EXPECT_EQ(Manager().GetDescriptors()[0], Manager().FindDescriptor("P", "one", Manager().GetDescriptors()));
    // Ids are compared with case: "One" does not find "one", and a failed lookup gives null.
    EXPECT_EQ(nullptr, Manager().FindDescriptor("P", "One", Manager().GetDescriptors()));
    // Name and version must both match. Q exists with version 2 only, so asking for version 1
    // finds nothing.
    EXPECT_EQ(Manager().GetPlugins()[1], Manager().FindPlugin(core::string("Q"), core::string("2")));
    EXPECT_EQ(nullptr, Manager().FindPlugin(core::string("Q"), core::string("1")));
}

// Both manifests have the same name, version and descriptor id. Neither is dropped, but a lookup
// by these values can reach only the one from folder "a".
TEST_F(XRManifestsTest, DuplicatePluginsAreKeptAndTheFirstWinsEveryLookup)
{
    WriteManifest("a", Manifest("P", "\"examples\": [{\"id\": \"e\"}]"));
    WriteManifest("b", Manifest("P", "\"examples\": [{\"id\": \"e\"}]"));
    Reload();
    ASSERT_EQ(2u, Manager().GetDescriptors().size());
    RecordingProvider& provider = NewProvider();
    const XRLifecycleProvider record = provider.Record();
    EXPECT_EQ(kXRSuccess, Manager().RegisterLifecycleProvider("P", "e", &record));
    EXPECT_EQ(&provider, Manager().GetDescriptors()[0]->lifecycleProvider.provider.userData);
    // The second "e" keeps an empty provider: registration fills the first match and does not go
    // on to its duplicate.
    EXPECT_EQ(nullptr, Manager().GetDescriptors()[1]->lifecycleProvider.provider.userData);
    EXPECT_EQ(Manager().GetPlugins()[0], Manager().FindPlugin(core::string("P"), core::string("1")));
}

// Reports are made while the manifests load, one for each descriptor that enters the main list.
// Q's descriptor is dropped for want of a library and R's goes to the managed list, so neither is
// reported.
TEST_F(XRManifestsTest, EveryAcceptedDescriptorIsReportedWithItsPlugin)
{
    RecordingAnalytics analytics;
    // The engine now holds a pointer to a local object. It has to be set back to null before this
    // test returns, which happens ahead of the last reload.
    SetIAnalytics(&analytics);
    WriteManifest("p", Manifest("P", "\"examples\": [{\"id\": \"e\"}], \"inputs\": [{\"id\": \"i\"}]", "1.2"));
    WriteManifest("q", "{\"name\": \"Q\", \"examples\": [{\"id\": \"dropped\"}]}");
    WriteManifest("r", Manifest("R", "\"supportsManagedProviders\": true, \"examples\": [{\"id\": \"managed\"}]"));
    Reload();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"xrSubsystemInfo",
         "{\"id\":\"e\",\"plugin_name\":\"P\",\"version\":\"1.2\",\"library_name\":\"XRTestsProviderPlugin\"}"},
        {"xrSubsystemInfo",
         "{\"id\":\"i\",\"plugin_name\":\"P\",\"version\":\"1.2\",\"library_name\":\"XRTestsProviderPlugin\"}"}};
    EXPECT_EQ(expected, analytics.events);

    analytics.events.clear();
    // This report is given an id and no plug-in, so its text has no plugin_name, version or
    // library_name.
    XRSubsystemManager::ReportSingleSubsystemInfo(core::string("alone"));
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"xrSubsystemInfo", "{\"id\":\"alone\"}"}}),
              analytics.events);

    // Without an analytics module nothing is made or sent.
    SetIAnalytics(nullptr);
    analytics.events.clear();
    // Loads the same manifests that sent two events above, so an empty list can only come from the
    // absent analytics module.
    Reload();
    EXPECT_TRUE(analytics.events.empty());
}

// This order is also the one in which a plug-in's descriptors are listed, whatever order its
// manifest gives the kinds in. A new or moved prototype therefore changes the results of the
// loading tests too.
TEST_F(XRManifestsTest, TheTenPrototypesAreRegisteredInTheKindsOrder)
{
    std::vector<std::string> keys;
    std::vector<uint32_t> roles;
    for (const XRSubsystemDescriptor* prototype : Manager().GetPrototypes())
    {
        keys.push_back(prototype->GetManifestKey());
        roles.push_back(prototype->GetLegacyVRRoles());
    }
    EXPECT_EQ((std::vector<std::string>{"examples", "inputs", "cameras", "displays", "depths", "meshings", "planes",
                                        "raycasts", "referencePoints", "sessions"}),
              keys);
    // Runs parallel to the keys above: only "examples" (1) and "displays" (2) have a role, the
    // other eight have none.
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 0, 2, 0, 0, 0, 0, 0, 0}), roles);
}
} // namespace
