// The debugger pauses of the start-up: which boot options and environment show which alert, and each alert
// at most once per process.

#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Misc/DebuggerWait.h"
#include "iOS/AlertController.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Boot options, the environment variable, the shown-once marks and the alert responder belong to
// the process, so they are reset both before and after a test.
class DebuggerWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGlobalBootConfig().Clear();
        unsetenv("ZORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
        ResetDebuggerWaits();
        m_Alerts.clear();
        m_Turns = 0;
        // Taps "Ok" on the third turn of the run loop, so that the wait is seen to hold.
        ios::AlertController::SetResponder(
            [this](const char* title, const char* message)
            {
                // Turns 1 and 2 leave the alert open and turn 3 confirms it. The counter runs on,
                // so a second alert is confirmed at turn 6.
                if (++m_Turns % 3 != 0)
                    return false;
                m_Alerts.push_back(std::string(title) + ": " + message);
                return true;
            });
    }
    void TearDown() override
    {
        // The responder captures this fixture and must be removed before the fixture goes away.
        ios::AlertController::SetResponder(nullptr);
        GetGlobalBootConfig().Clear();
        unsetenv("ZORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
        ResetDebuggerWaits();
    }

    std::vector<std::string> m_Alerts;
    int m_Turns = 0;
};

const char* const kNative = "Debug: You can attach a native debugger now if you want";
const char* const kManaged = "Debug: You can attach a managed debugger now if you want";

TEST_F(DebuggerWaitTest, WhatAsksForWhichPause)
{
    struct Case
    {
        const char* name;
        const char* bootLine;
        const char* environment;
        std::vector<std::string> alerts;
    };
    // For the variable it only matters that it is set: an empty value asks for the managed pause,
    // and it wins over an option that says no. With both options the native alert comes first.
    const Case cases[] = {
        {"nothing set", "", nullptr, {}},
        {"native option", "wait-for-native-debugger=1\n", nullptr, {kNative}},
        {"managed option", "wait-for-managed-debugger=yes\n", nullptr, {kManaged}},
        {"options set to no", "wait-for-native-debugger=no\nwait-for-managed-debugger=0\n", nullptr, {}},
        {"empty environment variable", "", "", {kManaged}},
        {"environment variable and option", "wait-for-managed-debugger=no\n", "1", {kManaged}},
        {"both options", "wait-for-native-debugger=on\nwait-for-managed-debugger=true\n", nullptr, {kNative, kManaged}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A row expects only its own options to count, so parsing must drop those of the row
        // before.
        GetGlobalBootConfig().Parse(c.bootLine, nullptr, 0);
        if (c.environment != nullptr)
            setenv("ZORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER", c.environment, 1);
        else
            unsetenv("ZORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
        // An alert shows once per process, so without this reset later rows would see none.
        ResetDebuggerWaits();
        m_Alerts.clear();
        WaitForNativeDebugger();
        WaitForManagedDebugger();
        EXPECT_EQ(c.alerts, m_Alerts);
        EXPECT_EQ(0u, ios::AlertController::ShowingCount());
    }
}

TEST_F(DebuggerWaitTest, TwoGraphicsStartsShowTheManagedAlertOnce)
{
    GetGlobalBootConfig().Parse("wait-for-managed-debugger=yes\n", nullptr, 0);
    WaitForManagedDebugger();
    EXPECT_EQ(3, m_Turns) << "held until Ok";
    WaitForManagedDebugger();
    EXPECT_EQ(std::vector<std::string>{kManaged}, m_Alerts);
    // The second call returned without a single turn of the run loop.
    EXPECT_EQ(3, m_Turns);
}
} // namespace
