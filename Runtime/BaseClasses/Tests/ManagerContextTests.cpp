/*
 * Checks the table of manager slots, first with managers put in by hand and then with managers
 * loaded from files the tests write themselves. In the main file, the manager of slot n is stored
 * under local identifier n + 1. Write stores live objects and destroys them, and the load
 * functions bring them back, returning an empty text on success or the error otherwise. The slots
 * are shared state that outlasts a load, so the loading fixture empties them before it destroys
 * the loaded objects.
 */
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/TestClasses.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

namespace
{
class ManagerContextTest : public EngineTest
{
};

// One manager may sit in several slots. Destroying it has to empty every one of them, since a slot
// left behind would hold a pointer to a deleted object.
TEST_F(ManagerContextTest, ADestroyedManagerLeavesEverySlotItHeld)
{
    TestGlobalManager* manager = CreateObjectFromCode<TestGlobalManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, manager);
    SetManagerInSlot(ManagerContext::kInputManager, manager);
    EXPECT_EQ(manager, GetManagerBySlot(ManagerContext::kTimeManager));
    EXPECT_TRUE(HasManagerInSlot(ManagerContext::kInputManager));

    DeleteObjectAndUnregister(manager);
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kTimeManager));
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kInputManager));
}

// A slot knows its class by name, so it can exist while its class does not. The lookup then gives
// null, which users of the class table must allow for.
TEST_F(ManagerContextTest, SlotsExpectTheirClassesByNameAndManagersAreNamedAfterTheirClass)
{
    // No class of that name is part of the program, so the slot has no class.
    EXPECT_EQ(nullptr, GetManagerContext().classes[ManagerContext::kClusterInputManager]);
    EXPECT_STREQ("TimeManager", ManagerContext::GetSlotClassName(ManagerContext::kTimeManager));
    EXPECT_STREQ("NavMeshSettings", ManagerContext::GetSlotClassName(ManagerContext::kNavMeshSettings));

    TestGlobalManager* manager = CreateObjectFromCode<TestGlobalManager>();
    EXPECT_STREQ("TestGlobalManager", manager->GetName());
    DeleteObjectAndUnregister(manager);
}
// Loading the global managers -------------------------------------------------------------------------------

std::string Text(const core::string& text)
{
    // Copies by length, so the whole text is compared, and the test framework can print it when an
    // expectation fails.
    return std::string(text.c_str(), text.size());
}

class GlobalManagerLoadTest : public LoadingEngineTest
{
protected:
    void TearDown() override
    {
        // Slots go first, so none of them points at a manager while the loop below destroys it.
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
            SetManagerInSlot(slot, nullptr);
        // Whatever was loaded from the files goes before the file system does.
        for (const RuntimeType* type : {TypeOf<GlobalGameManager>(), TypeOf<PreloadData>()})
        {
            // The IDs are gathered before anything is destroyed, so the loop does not walk a
            // collection that changes under it. Objects whose ID is not positive are left alone.
            dynamic_array<InstanceID> loaded(kMemTempAlloc);
            FindObjectIDsOfType(type, loaded, false);
            for (InstanceID id : loaded)
                if (id > 0)
                    DestroyObjectByInstanceID(id, true);
        }
        LoadingEngineTest::TearDown();
    }

    // Writes live objects under the given local identifiers, then destroys them.
    void Write(const char* name, const std::vector<std::pair<int64_t, Object*>>& objects)
    {
        // The bytes are taken while the objects are still alive. Callers hand their objects over
        // here and must not use the pointers afterwards.
        const std::vector<uint8_t> bytes = ObjectFileWriter(objects).Write();
        m_Folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
        for (const auto& object : objects)
            DeleteObjectAndUnregister(object.second);
    }
    BuildSettings* NewBuildSettings()
    {
        BuildSettings* build = CreateObjectFromCode<BuildSettings>();
        build->m_Version = "5.0.0a1"; // older versions end the player
        return build;
    }
    // Local identifier 1 is where the load looks for the preload data. Another class under that
    // identifier counts as missing.
    void WritePreload() { Write("ggm.assets", {{1, CreateObjectFromCode<PreloadData>()}}); }
};

// Loads the same file in three steps: the early managers, one slot chosen by mask, then the rest.
// After each of the first two, a manager that is in the file but was not asked for must still be
// absent.
TEST_F(GlobalManagerLoadTest, ManagersLoadBySlotAndOnlyTheSlotsOfTheMask)
{
    Write("ggm", {{ManagerContext::kPlayerSettings + 1, CreateObjectFromCode<PlayerSettings>()},
                  {ManagerContext::kInputManager + 1, CreateObjectFromCode<InputManager>()},
                  {ManagerContext::kTagManager + 1, CreateObjectFromCode<TagManager>()},
                  {ManagerContext::kTimeManager + 1, CreateObjectFromCode<TimeManager>()},
                  {ManagerContext::kBuildSettings + 1, NewBuildSettings()},
                  {ManagerContext::kMonoManager + 1, CreateObjectFromCode<MonoManager>()},
                  {ManagerContext::kGraphicsSettings + 1, CreateObjectFromCode<GraphicsSettings>()},
                  {ManagerContext::kQualitySettings + 1, CreateObjectFromCode<QualitySettings>()},
                  {ManagerContext::kRuntimeInitializeOnLoadManager + 1,
                   CreateObjectFromCode<RuntimeInitializeOnLoadManager>()}});
    WritePreload();

    EXPECT_EQ("", Text(LoadGlobalManagersEarly("ggm")));
    EXPECT_NE(nullptr, object_cast<PlayerSettings>(GetManagerBySlot(ManagerContext::kPlayerSettings)));
    EXPECT_NE(nullptr, object_cast<InputManager>(GetManagerBySlot(ManagerContext::kInputManager)));
    EXPECT_NE(nullptr, object_cast<BuildSettings>(GetManagerBySlot(ManagerContext::kBuildSettings)));
    EXPECT_NE(nullptr, GetQualitySettingsPtr());
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kTagManager));

    // The mask has one bit for each slot. The tag manager's slot is 2, so the mask is 1 << 2 = 4
    // and the time manager stays unloaded.
    EXPECT_EQ("", Text(LoadGlobalManagers("ggm", "ggm.assets", 1u << ManagerContext::kTagManager)));
    EXPECT_NE(nullptr, object_cast<TagManager>(GetManagerBySlot(ManagerContext::kTagManager)));
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kTimeManager));

    // Twenty low bits are set, which asks for slots 0 to 19. A requested slot with nothing stored
    // for it is no error here, as the empty result together with the empty delayed call slot
    // shows.
    EXPECT_EQ("", Text(LoadGlobalManagers("ggm", "ggm.assets", 0xFFFFFu)));
    EXPECT_NE(nullptr, object_cast<TimeManager>(GetManagerBySlot(ManagerContext::kTimeManager)));
    // Stored nowhere: the slot is empty.
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kDelayedCallManager));
}

TEST_F(GlobalManagerLoadTest, AMissingOrMisplacedManagerAndMissingPreloadDataAreNamed)
{
    // The message gives the slot number, 10, and not the local identifier, 11.
    const std::string detail =
        " (internal index #10).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and "
        "platform support versions.";
    // Slot 10 holds an object of another class; the player settings before it stay loaded.
    Write("ggm", {{ManagerContext::kPlayerSettings + 1, CreateObjectFromCode<PlayerSettings>()},
                  {ManagerContext::kInputManager + 1, CreateObjectFromCode<InputManager>()},
                  {ManagerContext::kBuildSettings + 1, CreateObjectFromCode<TimeManager>()}});
    // The load reports one failure by name and keeps what it loaded before it. The slot that
    // failed stays empty instead of holding an object of the wrong class.
    EXPECT_EQ("Failed to load BuildSettings" + detail, Text(LoadGlobalManagersEarly("ggm")));
    EXPECT_TRUE(HasManagerInSlot(ManagerContext::kPlayerSettings));
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kBuildSettings));

    // Nothing at local identifier 11.
    Write("other", {{ManagerContext::kPlayerSettings + 1, CreateObjectFromCode<PlayerSettings>()},
                    {ManagerContext::kInputManager + 1, CreateObjectFromCode<InputManager>()}});
    // An absent object gives the same text as one of the wrong class.
    EXPECT_EQ("Failed to load BuildSettings" + detail, Text(LoadGlobalManagersEarly("other")));

    // The mask is 0, so no manager is requested and the error can come from the preload file
    // alone.
    EXPECT_EQ("PreloadData is missing. It should always be there.", Text(LoadGlobalManagers("ggm", "none.assets", 0)));
    // Local identifier 1 of the preload file is not preload data.
    Write("wrong.assets", {{1, CreateObjectFromCode<TimeManager>()}});
    EXPECT_EQ("PreloadData is missing. It should always be there.", Text(LoadGlobalManagers("ggm", "wrong.assets", 0)));
}
} // namespace
