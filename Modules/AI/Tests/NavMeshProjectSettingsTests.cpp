// The project's navigation settings: defaults of a new project, the repairs made as stored settings are read,
// and the look-ups agents and the manager use.

#include "Modules/AI/Public/NavMeshProjectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Holds the data a test wants stored. Read passes it through ReadFromStoredLayout into a real
// settings object, so its Transfer decides which fields exist in that data, and in what order.
struct StoredSettings
{
    dynamic_array<NavMeshAreaData> areas{kMemTempAlloc};
    // Differs from the last agent type ID of a new project, so reading 12 back proves the stored
    // number replaced the default.
    int32_t lastAgentTypeID = 12;
    dynamic_array<NavMeshBuildSettings> settings{kMemTempAlloc};
    // False leaves the field out of the layout altogether, which is a different case from storing
    // an empty list.
    bool withNames = true;
    dynamic_array<core::string> names{kMemTempAlloc};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(areas, "areas");
        transfer.Align();
        transfer.Transfer(lastAgentTypeID, "m_LastAgentTypeID");
        transfer.Transfer(settings, "m_Settings");
        transfer.Align();
        if (withNames)
        {
            transfer.Transfer(names, "m_SettingNames");
            transfer.Align();
        }
    }
};

class NavMeshProjectSettingsTest : public EngineTest
{
protected:
    // The objects go before the base class takes the engine down. Tests therefore don't delete
    // what they have put into m_Objects.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        EngineTest::TearDown();
    }
    // Reads into a freshly created object, so whatever the stored data lacks shows the creation
    // default. The reference is good until TearDown deletes the object.
    NavMeshProjectSettings& Read(StoredSettings& stored)
    {
        NavMeshProjectSettings* settings = CreateObjectFromCode<NavMeshProjectSettings>();
        m_Objects.push_back(settings);
        ReadFromStoredLayout(stored, *settings, "NavMeshProjectSettings");
        return *settings;
    }
    // Owned by the fixture. A test that creates settings directly has to add them here too, as
    // Read does.
    std::vector<Object*> m_Objects;
};

NavMeshAreaData Area(const char* name, float cost)
{
    NavMeshAreaData area;
    area.name = name;
    area.cost = cost;
    return area;
}

TEST_F(NavMeshProjectSettingsTest, ANewProjectHasThreeNamedAreasAndTheHumanoid)
{
    NavMeshProjectSettings* settings = CreateObjectFromCode<NavMeshProjectSettings>();
    m_Objects.push_back(settings);
    EXPECT_EQ("Walkable", std::string(settings->GetAreaName(0).c_str()));
    EXPECT_EQ("Not Walkable", std::string(settings->GetAreaName(1).c_str()));
    EXPECT_EQ("Jump", std::string(settings->GetAreaName(2).c_str()));
    EXPECT_EQ(2.0f, settings->GetAreaCost(2));
    // 31 is the last valid index, as 32 is out of bounds in the look-up test below. An area past
    // the three named ones still costs 1, not 0.
    EXPECT_EQ(1.0f, settings->GetAreaCost(31));
    ASSERT_EQ(1, settings->GetSettingsCount());
    EXPECT_EQ(0.75f, settings->GetSettingsByIndex(0)->agentClimb);
    EXPECT_EQ("Humanoid", std::string(settings->GetSettingNames()[0].c_str()));
    // The constant has its top bit set, so it is written unsigned and cast: the same 32 bits read
    // as int32_t are -887442657.
    EXPECT_EQ(int32_t(0xcb1ab31fu), settings->GetLastAgentTypeID());
}

TEST_F(NavMeshProjectSettingsTest, StoredSettingsAreRepairedAsTheyAreRead)
{
    StoredSettings stored;
    // "Default" at index 0 reads back as "Walkable" with its cost of 1.5 kept. The near miss
    // "Defaults" at index 1 comes back unchanged.
    stored.areas.push_back(Area("Default", 1.5f));
    stored.areas.push_back(Area("Defaults", 3.0f));
    NavMeshBuildSettings climber;
    // Only type 3 is stored, so the read finds no record of type 0 and has to add one.
    climber.agentTypeID = 3;
    climber.agentRadius = 1.25f;
    stored.settings.push_back(climber);
    stored.names.push_back("Climber");
    stored.names.push_back("Spare");
    NavMeshProjectSettings& settings = Read(stored);
    EXPECT_EQ("Walkable", std::string(settings.GetAreaName(0).c_str()));
    EXPECT_EQ("Defaults", std::string(settings.GetAreaName(1).c_str()));
    EXPECT_EQ(1.5f, settings.GetAreaCost(0));
    EXPECT_EQ(3.0f, settings.GetAreaCost(1));
    // Areas the data lacks keep theirs.
    EXPECT_EQ("Jump", std::string(settings.GetAreaName(2).c_str()));
    EXPECT_EQ(12, settings.GetLastAgentTypeID());

    // Without an agent type 0 the default record goes in front; the names stay as stored.
    ASSERT_EQ(2, settings.GetSettingsCount());
    // Bound only after the count is asserted, because GetSettingsByIndex gives null outside the
    // range and this line dereferences the result.
    const NavMeshBuildSettings& first = *settings.GetSettingsByIndex(0);
    EXPECT_EQ(0, first.agentTypeID);
    EXPECT_EQ(0.5f, first.agentRadius);
    EXPECT_EQ(2.0f, first.agentHeight);
    EXPECT_EQ(45.0f, first.agentSlope);
    EXPECT_EQ(0.75f, first.agentClimb);
    // A third of the default radius: 0.5 / 3 is 1/6, about 0.167.
    EXPECT_EQ(1.0f / 6.0f, first.cellSize);
    EXPECT_EQ(256, first.tileSize);
    // The stored record has moved to index 1, so it is looked up by its type. The radius of 1.25
    // tells it from the default's 0.5.
    EXPECT_EQ(1.25f, settings.GetSettingsByAgentTypeID(3)->agentRadius);
    // A name added along with the default record would make this three and push "Climber" off
    // index 0.
    EXPECT_EQ(2u, settings.GetSettingNames().size());
    EXPECT_EQ("Climber", std::string(settings.GetSettingNames()[0].c_str()));
}

TEST_F(NavMeshProjectSettingsTest, EmptyOrMissingSettingNamesBecomeTheHumanoid)
{
    for (const bool withNames : {true, false})
    {
        StoredSettings stored;
        stored.withNames = withNames;
        // A default-constructed record counts as agent type 0, so nothing is put in front of it
        // and the count below stays at one.
        stored.settings.push_back(NavMeshBuildSettings());
        NavMeshProjectSettings& settings = Read(stored);
        ASSERT_EQ(1u, settings.GetSettingNames().size()) << withNames;
        EXPECT_EQ("Humanoid", std::string(settings.GetSettingNames()[0].c_str()));
        EXPECT_EQ(1, settings.GetSettingsCount());
    }
}

TEST_F(NavMeshProjectSettingsTest, LookUpsOutsideTheirRangeAnswerNothing)
{
    StoredSettings stored;
    NavMeshBuildSettings a, b;
    // b and c share type 4 and differ only in height, so the height returned tells which one was
    // found. The expected 1.0 is b's: the first match in stored order wins.
    b.agentTypeID = 4;
    b.agentHeight = 1.0f;
    NavMeshBuildSettings c = b;
    c.agentHeight = 3.0f;
    stored.settings.push_back(a);
    stored.settings.push_back(b);
    stored.settings.push_back(c);
    NavMeshProjectSettings& settings = Read(stored);
    EXPECT_EQ(nullptr, settings.GetSettingsByIndex(-1));
    // With three records, index 3 already gives null while index 2 is still a record.
    EXPECT_EQ(nullptr, settings.GetSettingsByIndex(settings.GetSettingsCount()));
    EXPECT_NE(nullptr, settings.GetSettingsByIndex(settings.GetSettingsCount() - 1));
    EXPECT_EQ(1.0f, settings.GetSettingsByAgentTypeID(4)->agentHeight);
    EXPECT_EQ(nullptr, settings.GetSettingsByAgentTypeID(9));
    LogCapture log;
    // An area index out of range answers with a cost of 0 and one log message. The look-ups of
    // settings above answer with null instead.
    EXPECT_EQ(0.0f, settings.GetAreaCost(32));
    EXPECT_EQ(1, log.Count("Index out of bounds"));
}

TEST_F(NavMeshProjectSettingsTest, TheManagerSlotHoldsTheClass)
{
    EXPECT_STREQ("NavMeshProjectSettings", ManagerContext::GetSlotClassName(ManagerContext::kNavMeshProjectSettings));
    // Kept so that the last line can put it back. The checks in between are EXPECT rather than
    // ASSERT, so a failure doesn't return early and leave this test's object in the slot that
    // TearDown is about to delete it from under.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kNavMeshProjectSettings);
    NavMeshProjectSettings* settings = CreateObjectFromCode<NavMeshProjectSettings>();
    m_Objects.push_back(settings);
    SetManagerInSlot(ManagerContext::kNavMeshProjectSettings, settings);
    EXPECT_EQ(settings, GetNavMeshProjectSettings());
    SetManagerInSlot(ManagerContext::kNavMeshProjectSettings, previous);
}
} // namespace
