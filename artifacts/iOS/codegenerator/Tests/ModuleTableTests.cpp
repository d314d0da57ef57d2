// The feature modules' class tables: their records against the modules' descriptions, the misses a build
// reports and the tables' life across scripting starts and shutdowns.
#include "artifacts/iOS/codegenerator/Tests/ModuleTableTest.h"

#include "Modules/Input/Private/InputSystem.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"
#include "artifacts/iOS/codegenerator/InputScriptingClasses.h"
#include "artifacts/iOS/codegenerator/TerrainScriptingClasses.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"
#include "artifacts/iOS/codegenerator/ZorvaAnalyticsScriptingClasses.h"
#include "artifacts/iOS/codegenerator/ZorvaWebRequestScriptingClasses.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <set>

namespace moduletabletests
{
namespace
{
// A table of this test program alone: nothing but its tests asks for it.
#define ZORVA_QUIET_SCRIPTING_CLASSES(CLASS, METHOD)                                                                   \
    CLASS(quietClass, true, "Tests.Quiet", "QuietClass")                                                               \
    METHOD(quietClass_Run, true, "Tests.Quiet", "QuietClass", "Run")
// Both entries are required, the class at place 0 and its method at place 1, so each build without
// the assembly logs exactly two misses. The life test below counts in steps of two because of
// this.
struct QuietScriptingClasses : ModuleScriptingClasses<QuietScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_QUIET_SCRIPTING_CLASSES, "ZorvaEngine.QuietModule.dll",
                                 "artifacts/iOS/codegenerator/QuietScriptingClasses")
};

// The text must match the log message exactly, since the tests compare whole strings. The method
// Run of the quiet table gives "Unable to find method Run in
// [ZorvaEngine.QuietModule.dll]Tests.Quiet.QuietClass".
std::string MissMessage(const char* assembly, const ModuleScriptingEntry& entry)
{
    const std::string where = std::string("[") + assembly + "]" + entry.nameSpace + "." + entry.className;
    return IsClassEntry(entry) ? "Unable to find type " + where
                               : "Unable to find method " + std::string(entry.methodName) + " in " + where;
}

// Keeps log order and repeats, so comparing the result with a list checks order and a single
// report per entry as well as the text. Other messages are dropped here, which is why callers also
// compare the total number of log entries.
std::vector<std::string> MissLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        if (entry.message.find("Unable to find") != std::string::npos)
            lines.push_back(entry.message);
    }
    return lines;
}

// The key of the record order: the full class name without regard to case.
std::string FoldedFullName(const ModuleScriptingEntry& entry)
{
    std::string name = std::string(entry.nameSpace) + "." + entry.className;
    // The cast keeps the argument in tolower's range: a negative char passed directly is undefined
    // behaviour.
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// What an image holds for an entry: its class or its method.
const void* ImageEntry(const std::string& image, const ModuleScriptingEntry& entry)
{
    // Answers null when the image lacks the entry, so a caller that needs the entry to exist has
    // to check for null before comparing it with the table's pointer.
    if (IsClassEntry(entry))
        return ImageClass(image, entry);
    return ImageMethod(image, entry);
}

// Adds nothing to the base fixture and gives the record tests a suite of their own, apart from the
// life tests below.
class ModuleTableRecordTest : public ModuleTableTest
{
};
} // namespace

TEST_F(ModuleTableRecordTest, EachTableHasItsModulesCountsAndReadsBackInRecordOrder)
{
    OpenCompleteImages();
    for (const TableUnderTest& table : AllTables())
    {
        SCOPED_TRACE(table.name);
        // The description's own counts are the module's.
        int counts[4] = {};
        // The kind is used directly as an index, so the four lookup kinds must have the values 0
        // to 3.
        for (const ModuleScriptingEntry& entry : table.expected)
            ++counts[entry.kind];
        // The numbers passed to DescribeTable are checked against the entry list, so adding or
        // removing an entry means changing both.
        EXPECT_EQ(table.entries, int(table.expected.size()));
        EXPECT_EQ(table.requiredClasses, counts[kScriptingClassLookupRequired]);
        EXPECT_EQ(table.optionalClasses, counts[kScriptingClassLookupNested]);
        EXPECT_EQ(table.requiredMethods, counts[kScriptingMethodLookupRequired]);
        EXPECT_EQ(table.optionalMethods, counts[kScriptingMethodLookup]);
        // And so are the table's.
        int tableCounts[4] = {};
        for (int i = 0; i < table.tableCount; ++i)
            ++tableCounts[table.tableEntries[i].kind];
        EXPECT_EQ(table.entries, table.tableCount);
        // Compares all four kinds at once. An entry whose kind changed from required to optional
        // fails here even though the total stays the same.
        EXPECT_EQ(std::vector<int>(counts, counts + 4), std::vector<int>(tableCounts, tableCounts + 4));
        // The record is one pointer per entry and nothing else: with 8-byte pointers, 10 entries
        // make 80 bytes. A data member added to a table would break this.
        EXPECT_EQ(size_t(table.entries) * sizeof(void*), table.recordSize);
        // The table's name doubles as the prefix of its source file, so "XR" has to give
        // "artifacts/iOS/codegenerator/XRScriptingClasses".
        EXPECT_EQ(std::string("artifacts/iOS/codegenerator/") + table.name + "ScriptingClasses", table.sourceFile);
        // Sorted by class, a class's entry before its methods.
        for (int i = 1; i < table.tableCount; ++i)
        {
            const ModuleScriptingEntry& previous = table.tableEntries[i - 1];
            const ModuleScriptingEntry& entry = table.tableEntries[i];
            // Equal names are allowed because a class and its methods share one full name: a class
            // at place 4 with methods at 5 and 6 gives three equal keys.
            EXPECT_LE(FoldedFullName(previous), FoldedFullName(entry)) << "place " << i;
            // Looking at neighbours is enough. If a class entry stood anywhere after one of its
            // methods within a run of equal names, some adjacent pair in that run would be a
            // method followed by a class.
            const bool methodBeforeItsClass =
                FoldedFullName(previous) == FoldedFullName(entry) && !IsClassEntry(previous) && IsClassEntry(entry);
            EXPECT_FALSE(methodBeforeItsClass) << "place " << i;
        }

        // Built against the module's image: nothing logged, each place holds the entry of the description.
        m_Log->Clear();
        // get() returns an existing record without looking anything up, so a table left built from
        // before would be compared here with entries found earlier.
        ASSERT_FALSE(table.isBuilt());
        table.get();
        EXPECT_TRUE(table.isBuilt());
        EXPECT_EQ(0, int(m_Log->Entries().size())) << m_Log->Console();
        // A failed count expectation above does not stop the test, so the loop keeps within the
        // shorter of the two lists.
        for (int place = 0; place < table.tableCount && place < int(table.expected.size()); ++place)
        {
            const ModuleScriptingEntry& entry = table.expected[place];
            const void* found = ImageEntry(table.assembly, entry);
            // An optional method the engine's own script class does not have stays null.
            if (found == nullptr && entry.kind == kScriptingMethodLookup)
            {
                EXPECT_EQ(nullptr, table.entryAt(place)) << place << " " << entry.className;
                continue;
            }
            // This ends the whole test, not just this table. Without it, an entry missing from
            // both the image and the table would pass the comparison below as null equals null.
            ASSERT_NE(nullptr, found) << place << " " << entry.className;
            EXPECT_EQ(found, table.entryAt(place))
                << "place " << place << ": " << entry.className << (entry.methodName ? "." : "")
                << (entry.methodName ? entry.methodName : "");
        }
        // One record of the table's size under the table's label.
        BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemScriptManager);
        // record() goes through Get(), so the table must still be built here, or the call would
        // build a new one.
        EXPECT_EQ(table.recordSize, allocator->GetAllocationSize(table.record()));
    }
}

TEST_F(ModuleTableRecordTest, WithoutItsAssemblyEveryRequiredEntryIsReportedOnceInRecordOrderAndOptionalOnesAreSilent)
{
    // With no module assembly listed, every lookup in the tables below has to fail.
    OpenAssemblies({});
    for (const TableUnderTest& table : AllTables())
    {
        SCOPED_TRACE(table.name);
        m_Log->Clear();
        table.get();
        std::vector<std::string> expected;
        for (const ModuleScriptingEntry& entry : table.expected)
        {
            // Methods are expected even when their class is missing too: a miss on the class does
            // not silence the misses of its required methods.
            if (IsRequired(entry))
                expected.push_back(MissMessage(table.assembly, entry));
        }
        EXPECT_EQ(expected, MissLines(*m_Log));
        // Counts messages of every sort, so a report for an optional entry or an unrelated warning
        // fails here even if the list of misses matches.
        EXPECT_EQ(int(expected.size()), int(m_Log->Entries().size()));
        for (int place = 0; place < table.tableCount; ++place)
            EXPECT_EQ(nullptr, table.entryAt(place)) << place;
        // Built once: a later use finds the table.
        m_Log->Clear();
        table.get();
        EXPECT_TRUE(m_Log->Entries().empty());
    }
}

TEST_F(ModuleTableRecordTest, AnAssemblyLackingSomeEntriesLeavesThemNullAndReportsOnlyTheRequiredOnes)
{
    struct Lacking
    {
        // The name is compared without its namespace, so it stands for every class of that name in
        // the table.
        const char* className;
        const char* methodName; // null: the class, with its methods
    };
    struct Case
    {
        const char* table;
        // Becomes part of the image's file name. An image is made once per process, so two cases
        // on the same table need different variants, or the second would get the first one's
        // image.
        const char* variant;
        std::vector<Lacking> lacks;
        // Full messages in record order; empty when everything lacked is optional.
        std::vector<std::string> reported;
    };
    // The expected reports depend on each entry's own kind. Lacking AnimatorStateInfo reports the
    // class, which is required. Lacking XRPlaneSubsystem reports three required methods but not
    // the class, whose lookup is optional.
    const std::vector<Case> cases = {
        {"Animation",
         "WithoutConstraints",
         {{"AimConstraint", nullptr},
          {"ConstraintSource", nullptr},
          {"LookAtConstraint", nullptr},
          {"ParentConstraint", nullptr},
          {"PositionConstraint", nullptr},
          {"RotationConstraint", nullptr},
          {"ScaleConstraint", nullptr}},
         {}},
        {"Animation",
         "WithoutStateInfo",
         {{"AnimatorStateInfo", nullptr}},
         {"Unable to find type [ZorvaEngine.AnimationModule.dll]ZorvaEngine.AnimatorStateInfo"}},
        {"ZorvaWebRequest", "WithoutProgress", {{"DownloadHandler", "GetProgress"}}, {}},
        {"GameCenter",
         "WithoutTwoMethods",
         {{"GameCenterPlatform", "ClearFriends"}, {"GameCenterPlatform", "SetUserImage"}},
         {"Unable to find method ClearFriends in "
          "[ZorvaEngine.GameCenterModule.dll]ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform",
          "Unable to find method SetUserImage in "
          "[ZorvaEngine.GameCenterModule.dll]ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform"}},
        {"XR",
         "WithoutPlanes",
         {{"XRPlaneSubsystem", nullptr}},
         {"Unable to find method InvokePlaneAddedEvent in "
          "[ZorvaEngine.XRModule.dll]ZorvaEngine.Experimental.XR.XRPlaneSubsystem",
          "Unable to find method InvokePlaneRemovedEvent in "
          "[ZorvaEngine.XRModule.dll]ZorvaEngine.Experimental.XR.XRPlaneSubsystem",
          "Unable to find method InvokePlaneUpdatedEvent in "
          "[ZorvaEngine.XRModule.dll]ZorvaEngine.Experimental.XR.XRPlaneSubsystem"}},
        {"Terrain", "WithoutCreation", {{"Terrain", "CreateTerrainGameObject"}}, {}},
        {"Terrain",
         "WithoutAlphamapResolution",
         {{"TerrainData", "GetAlphamapResolutionInternal"}},
         {"Unable to find method GetAlphamapResolutionInternal in "
          "[ZorvaEngine.TerrainModule.dll]ZorvaEngine.TerrainData"}},
        {"Physics2D",
         "WithoutQueries",
         {{"ContactFilter2D", nullptr},
          {"PhysicsJobOptions2D", nullptr},
          {"RaycastHit2D", nullptr},
          {"Collider2D", nullptr}},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.table) + " " + c.variant);
        const TableUnderTest& table = FindTable(c.table);
        // An entry is gone when it is lacked, or its class is.
        auto lacked = [&c](const ModuleScriptingEntry& entry)
        {
            for (const Lacking& lack : c.lacks)
            {
                // Goes on to the next item instead of answering false, as several may name the
                // same class: SetUserImage of GameCenterPlatform is matched by the second item
                // after the first fails.
                if (std::strcmp(lack.className, entry.className) != 0)
                    continue;
                // A lack without a method name matches the class entry and all its methods. One
                // with a method name leaves the class entry alone, since that entry's method name
                // is null, and the null check also keeps strcmp from reading it.
                if (lack.methodName == nullptr ||
                    (entry.methodName != nullptr && std::strcmp(lack.methodName, entry.methodName) == 0))
                    return true;
            }
            return false;
        };
        const std::string image = std::string(table.assembly) + "." + c.variant;
        // The same predicate cuts entries from the image and later decides which places must be
        // null, so the two cannot drift apart.
        MakeTestImage(image, table.expected, table.ownMethods, lacked);
        // The assemblies must be open before get(), which does the lookups and then keeps the
        // results.
        OpenAssemblies({image});
        m_Log->Clear();
        table.get();
        // The messages name the module's own assembly, without the variant, although the image was
        // listed under the longer name.
        EXPECT_EQ(c.reported, MissLines(*m_Log));
        EXPECT_EQ(c.reported.size(), m_Log->Entries().size()) << m_Log->Console();
        int nulls = 0;
        for (int place = 0; place < table.tableCount; ++place)
        {
            const ModuleScriptingEntry& entry = table.expected[place];
            if (lacked(entry))
            {
                EXPECT_EQ(nullptr, table.entryAt(place)) << place;
                ++nulls;
            }
            else
            {
                // Checked apart from the comparison below, which would also pass if the image and
                // the table were both null.
                EXPECT_NE(nullptr, table.entryAt(place)) << place;
                EXPECT_EQ(ImageEntry(image, entry), table.entryAt(place)) << place;
            }
        }
        // Catches names in the case that match nothing in the table. WithoutPlanes has one item
        // but gives at least four nulls, the class and its three reported methods.
        EXPECT_GE(nulls, int(c.lacks.size()));
        // Animation and Terrain each appear in more than one case. Without this the next case
        // would find the old record built and look nothing up.
        table.cleanup();
    }
    // The named places: the web request's third entry, the animation's transition info after the missing
    // state info, the XR plane subsystem's class entry.
    EXPECT_EQ(std::string("GetProgress"), FindTable("ZorvaWebRequest").expected[2].methodName);
    // Places count from zero, so the third entry is place 2.
    EXPECT_EQ(2, int(ZorvaWebRequestScriptingClasses::kPlace_downloadHandler_GetProgress));
    EXPECT_EQ(std::string("AnimatorTransitionInfo"),
              FindTable("Animation").expected[AnimationScriptingClasses::kPlace_animatorTransitionInfo].className);
}

TEST_F(ModuleTableRecordTest, ANativeXRTypeFindsItsScriptClassByItsPlaceInTheRecord)
{
    OpenCompleteImages();
    const XRScriptingClasses& table = XRScriptingClasses::Get();
    const TableUnderTest& described = FindTable("XR");
    // Every class entry from IntegratedSubsystem to XRSessionSubsystemDescriptor answers its class by place.
    for (int place = XRScriptingClasses::kPlace_integratedSubsystem;
         place <= XRScriptingClasses::kPlace_xrSessionSubsystemDescriptor; ++place)
    {
        const ModuleScriptingEntry& entry = described.expected[place];
        if (IsClassEntry(entry))
        {
            EXPECT_EQ(ImageEntry(table.kAssembly, entry), table.ClassAt(place)) << entry.className;
        }
        else
        {
            // A method's place answers null instead of the method pointer cast to a class.
            // DescribeTable's entryAt relies on this to know when to ask MethodAt.
            EXPECT_EQ(nullptr, table.ClassAt(place)) << entry.methodName;
        }
    }
    EXPECT_EQ(table.xrPlaneSubsystem, table.ClassAt(XRScriptingClasses::kPlace_xrPlaneSubsystem));
    // Places just outside the record, one before the first and one past the last, answer null
    // instead of reading beyond it.
    EXPECT_EQ(nullptr, table.ClassAt(-1));
    EXPECT_EQ(nullptr, table.ClassAt(XRScriptingClasses::kEntryCount));
}

namespace
{
class ModuleTableLifeTest : public ModuleTableTest
{
protected:
    void StartScripting()
    {
        // Each start begins from an empty structure, so nothing from the previous start can pass
        // for a fresh result.
        m_Common = {};
        CommonScriptingClasses::Initialize(m_Common);
    }
    // Frees the built tables' records, yet which tables were built is remembered: the next start
    // builds those again unasked.
    void StopScripting() { CommonScriptingClasses::Cleanup(m_Common); }

    CommonScriptingClasses m_Common = {};
};
} // namespace

TEST_F(ModuleTableLifeTest, ATableNobodyAsksForIsNeverBuiltAndOneThatWasIsRebuiltOncePerStart)
{
    // Its assembly is absent: every lookup that ran would be reported.
    const char* assembly = QuietScriptingClasses::kAssembly;
    StartScripting();
    EXPECT_FALSE(QuietScriptingClasses::IsBuilt());
    EXPECT_EQ(0, MissesIn(assembly));
    StopScripting();
    StartScripting();
    EXPECT_FALSE(QuietScriptingClasses::IsBuilt());
    EXPECT_EQ(0, MissesIn(assembly));

    // Asked for: built with its two misses, and at the next start once more, not twice.
    QuietScriptingClasses::Get();
    // The log is not cleared in this test, so the counts add up: 2 after this build, 4 after the
    // restart and 6 at the end.
    EXPECT_EQ(2, MissesIn(assembly));
    StopScripting();
    EXPECT_FALSE(QuietScriptingClasses::IsBuilt());
    StartScripting();
    EXPECT_TRUE(QuietScriptingClasses::IsBuilt());
    EXPECT_EQ(4, MissesIn(assembly));
    // Asked for before its turn in a start (a module's own start-up may ask first): that start does not build
    // it again.
    StopScripting();
    // Built between a stop and a start, which brings the count to 6. If the start then built the
    // table again, the count would be 8.
    QuietScriptingClasses::Get();
    StartScripting();
    EXPECT_EQ(6, MissesIn(assembly));
    StopScripting();
    EXPECT_FALSE(QuietScriptingClasses::IsBuilt());
}

TEST_F(ModuleTableLifeTest, TheInvokerTablesAreBuiltByTheirFirstInvocation)
{
    std::vector<std::string> assemblies = {"ZorvaEngine.InputModule.dll"};
    for (const TableUnderTest& table : AllTables())
        assemblies.push_back(table.assembly);
    OpenAssemblies(assemblies);
    struct Case
    {
        const char* table;
        std::function<void()> invoke;
        const char* seen; // what the script saw (null: the engine's own script side)
    };
    const std::vector<Case> cases = {
        {"IMGUI", [] { Invoke_GUIUtility_MarkGUIChanged(); }, nullptr},
        {"Input", [] { Invoke_NativeInputSystem_ShouldRunUpdate(kInputUpdateDynamic); }, nullptr},
        {"ZorvaAnalytics", [] { Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(); }, nullptr},
        {"Terrain", [] { Invoke_TerrainUtility_AutoConnect(); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        const TableUnderTest& table = FindTable(c.table);
        // A table that is already built would make the check after the invocation pass without the
        // invocation having done anything.
        if (table.isBuilt())
            table.cleanup();
        SeenCalls().clear();
        c.invoke();
        EXPECT_TRUE(table.isBuilt());
        if (c.seen != nullptr)
        {
            EXPECT_EQ(std::vector<std::string>{c.seen}, SeenCalls());
        }
    }
    // The log is not cleared between cases, so a message from any of the invocations fails here.
    EXPECT_EQ(0, int(m_Log->Entries().size())) << m_Log->Console();
}

TEST_F(ModuleTableLifeTest, ASecondStartRebuildsEveryBuiltTableAndShutdownFreesEveryRecord)
{
    OpenCompleteImages();
    std::vector<std::string> assemblies = {"ZorvaEngine.InputModule.dll"};
    for (const TableUnderTest& table : AllTables())
        assemblies.push_back(table.assembly);
    OpenAssemblies(assemblies);
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemScriptManager);
    auto cycle = [&]
    {
        StartScripting();
        // In the first cycle this builds the tables. In the second the start has already rebuilt
        // them and get() just finds them.
        for (const TableUnderTest& table : AllTables())
            table.get();
        StopScripting();
    };
    // The first cycle leaves what scripting keeps for good (class caches and the like).
    cycle();
    // Taken after a full cycle, so memory that scripting keeps for good is already counted and any
    // growth in the second cycle is a record that was not freed.
    const size_t before = allocator->GetUsedBytes();
    cycle();
    EXPECT_EQ(before, allocator->GetUsedBytes());
    for (const TableUnderTest& table : AllTables())
        EXPECT_FALSE(table.isBuilt()) << table.name;

    // Every table built before is built again by the next start alone, against the same classes.
    m_Log->Clear();
    StartScripting();
    for (const TableUnderTest& table : AllTables())
    {
        SCOPED_TRACE(table.name);
        // Has to come before entryAt, which calls Get() and would itself build a table the start
        // had left out, hiding the failure.
        ASSERT_TRUE(table.isBuilt());
        const std::string image = table.assembly;
        // An optional method the image does not have is null on both sides and passes.
        for (int place = 0; place < table.tableCount; ++place)
            EXPECT_EQ(ImageEntry(image, table.expected[place]), table.entryAt(place)) << place;
    }
    // Counts just the messages that name a module's assembly, so anything else a start may log
    // does not matter here.
    for (const TableUnderTest& table : AllTables())
        EXPECT_EQ(0, MissesIn(table.assembly)) << m_Log->Console();
    StopScripting();
}
} // namespace moduletabletests
