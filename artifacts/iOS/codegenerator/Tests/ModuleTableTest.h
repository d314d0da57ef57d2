#pragma once
// The feature modules' class tables in tests: the script runtime with a script manager over the core
// module and small test images that stand in for the feature modules' assemblies.
//
// A test image is made at run time from a list of entries written out from the module's description: every
// class named by an entry (a method's class too) with the named methods, static no-arguments methods unless
// a test gives one its own script method. A complete image is made under the module's assembly name; an
// image that lacks some entries is made under "<assembly>.<variant>" and listed in its place: the manager
// finds an assembly by its listed or bare name, and the bare name of that file is the module's assembly.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <functional>
#include <string>
#include <vector>

namespace moduletabletests
{
constexpr const char* kTestImage = "ModuleTableTests.dll";

// Value types passed by pointer to the invokers' script methods.
struct TestPlane
{
    TARVIK_STRUCT(TestPlane)
    int64_t id;
    float area;
};
struct TestPose
{
    TARVIK_STRUCT(TestPose)
    float x;
    float y;
    float z;
};

// Script objects of the test images; the tag names an object in the calls a test records. The instance
// methods are the XR subsystems' events.
class ImageObject : public Tarvik::Object
{
    TARVIK_CLASS(ImageObject, Tarvik::Object)

public:
    void FrameReceived();
    void PointCloudUpdated();
    void PlaneAdded(TestPlane& plane);
    void PlaneRemoved(TestPlane& plane);
    void PlaneUpdated(TestPlane& plane);
    void ReferencePointUpdated(TestPlane& point, int32_t previousState, TestPose& pose);
    void TrackingStateChanged(int32_t state);

    int32_t tag = 0;
};

// An entry as the module's description lists it.
inline ModuleScriptingEntry Cls(bool required, const char* nameSpace, const char* className)
{
    return {required ? kScriptingClassLookupRequired : kScriptingClassLookupNested, nameSpace, className, nullptr};
}
inline ModuleScriptingEntry Meth(bool required, const char* nameSpace, const char* className, const char* method)
{
    return {required ? kScriptingMethodLookupRequired : kScriptingMethodLookup, nameSpace, className, method};
}
inline bool IsClassEntry(const ModuleScriptingEntry& entry)
{
    return entry.kind == kScriptingClassLookupRequired || entry.kind == kScriptingClassLookupNested;
}
inline bool IsRequired(const ModuleScriptingEntry& entry)
{
    return entry.kind == kScriptingClassLookupRequired || entry.kind == kScriptingMethodLookupRequired;
}

// A script method of its own for one entry: registers the method on the class it is given.
struct ScriptMethod
{
    const char* className;
    const char* methodName;
    void (*add)(Tarvik::ClassBuilder<ImageObject>& r);
};

// Makes the image once per process: the named classes and methods of `entries`, less those for which
// `lacks` answers true (a class it lacks takes its methods with it).
using LacksEntry = std::function<bool(const ModuleScriptingEntry&)>;
void MakeTestImage(const std::string& fileName, const std::vector<ModuleScriptingEntry>& entries,
                   const std::vector<ScriptMethod>& ownMethods = {}, const LacksEntry& lacks = {});
// The class and method of an entry as the image holds them (null when absent).
Tarvik::Class* ImageClass(const std::string& fileName, const ModuleScriptingEntry& entry);
const Tarvik::Method* ImageMethod(const std::string& fileName, const ModuleScriptingEntry& entry);

// What one module's table is in these tests: its description and its table's functions.
struct TableUnderTest
{
    const char* name;
    const char* assembly;
    // The two count tables: entries, required and optional classes, required and optional methods.
    int entries;
    int requiredClasses;
    int optionalClasses;
    int requiredMethods;
    int optionalMethods;
    std::vector<ModuleScriptingEntry> expected;
    std::vector<ScriptMethod> ownMethods;

    const ModuleScriptingEntry* tableEntries;
    int tableCount;
    size_t recordSize;
    const char* sourceFile;
    bool (*isBuilt)();
    void (*get)();
    void (*cleanup)();
    // The record's entry at a place, as the table stores it.
    const void* (*entryAt)(int place);
    const void* (*record)();
};

template <class Table>
TableUnderTest DescribeTable(const char* name, int entries, int requiredClasses, int optionalClasses,
                             int requiredMethods, int optionalMethods, std::vector<ModuleScriptingEntry> expected,
                             std::vector<ScriptMethod> ownMethods = {})
{
    TableUnderTest t{name,
                     Table::kAssembly,
                     entries,
                     requiredClasses,
                     optionalClasses,
                     requiredMethods,
                     optionalMethods,
                     std::move(expected),
                     std::move(ownMethods),
                     Table::kEntries,
                     Table::kEntryCount,
                     sizeof(Table),
                     Table::kSourceFile,
                     &Table::IsBuilt,
                     [] { Table::Get(); },
                     &Table::Cleanup,
                     [](int place) -> const void*
                     {
                         const Table& table = Table::Get();
                         if (ScriptingClassPtr klass = table.ClassAt(place))
                             return klass;
                         return table.MethodAt(place);
                     },
                     []() -> const void* { return &Table::Get(); }};
    return t;
}

// Every feature module's table, each with its description (record order, lookup kinds, counts).
const std::vector<TableUnderTest>& AllTables();
const TableUnderTest& FindTable(const char* name);
// The complete image of every table, made once.
void MakeCompleteImages();

// The script manager over "ZorvaEngine.dll", the core module, the test image and the listed assemblies.
class ModuleTableTest : public EngineTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    void OpenAssemblies(const std::vector<std::string>& moduleAssemblies);
    // Every module table's complete image listed.
    void OpenCompleteImages();
    static void CleanupAllTables();
    // Log entries naming the assembly ("[<assembly>]").
    int MissesIn(const char* assembly) const;

    MonoManager* m_Manager = nullptr;
    LogCapture* m_Log = nullptr;
};

// The calls the test images' own script methods saw, one line each ("BeginGUI(1,2,3)").
std::vector<std::string>& SeenCalls();
// Whether the test images' methods that can raise do so.
bool& ScriptMethodsRaise();
// An object of the test image with a tag.
ImageObject* NewTagged(int32_t tag);
} // namespace moduletabletests
