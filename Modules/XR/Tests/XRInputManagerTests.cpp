// XR controllers as legacy joysticks: the hand tables, the shared trigger axis, the generic usages and the
// any-joystick buttons merged over devices.

#include "Modules/XR/Tests/XRInputTestSupport.h"
#include "Modules/XR/XRInputManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/KeyNames.h"

#include <gtest/gtest.h>

namespace
{
using namespace xrinputtest;

// A device's single feature and the value it writes.
struct Control
{
    // The same string is given to AddFeatureWithUsage as both the feature's name and its usage.
    const char* usage;
    int32_t type;
    // For a binary control any nonzero x means pressed. y is read only for a 2D axis, so the other
    // types leave it at 0.
    float x;
    float y;
};

// Values travel from m_Controls through the provider's write callback into the device state, and
// from there into the joystick rows of m_Input. A test changes a value by editing m_Controls and
// calling Frame again.
class XRInputManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        // The manager is a singleton shared by the tests, so mappings left by an earlier one are
        // dropped before the first device connects.
        XRInputManager::Get().Reset();
        m_Subsystem = std::make_unique<TestInputSubsystem>();
    }
    void TearDown() override
    {
        // The subsystem goes first: its write callbacks point back into this fixture, and its
        // shutdown still finds the input manager in its slot. The slot is then emptied before the
        // object it names is deleted.
        m_Subsystem.reset();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        EngineTest::TearDown();
    }
    // A device of the role with one feature per control, each written every update; answers its joystick row.
    int32_t Connect(uint32_t id, int32_t role, std::vector<Control> controls)
    {
        // The row is looked up by name below, so the name must be unique. The test's name plus the
        // provider id gives that as long as a test doesn't use an id twice.
        const std::string name =
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + " " + std::to_string(id);
        TestInputSubsystem& input = *m_Subsystem;
        // The description copies the controls, so a device's features are fixed once it is
        // described. The write callback reads m_Controls anew each time, which is what lets a test
        // change values later.
        input.provider.describe[id] = [=](IZorvaXRInputDeviceDefinition& definition)
        {
            definition.SetName(name.c_str());
            definition.SetRole(role);
            for (const Control& control : controls)
                definition.AddFeatureWithUsage(control.usage, control.type, control.usage);
        };
        m_Controls[id] = controls;
        input.provider.write[id] = [this, id](XRInputDeviceState& state)
        {
            const std::vector<Control>& controls = m_Controls[id];
            // Feature indices follow the order in which the description added them, so control i
            // is feature i.
            for (uint32_t i = 0; i < controls.size(); ++i)
            {
                if (controls[i].type == kXRInputFeatureTypeBinary)
                    XRInputWriteBinary(&state, i, controls[i].x != 0);
                else if (controls[i].type == kXRInputFeatureTypeAxis1D)
                    XRInputWriteAxis1D(&state, i, controls[i].x);
                else
                    XRInputWriteAxis2D(&state, i, controls[i].x, controls[i].y);
            }
        };
        input->ReportDeviceConnected(id);
        // The report is only queued, so the device has no name to look up until this update has
        // run. The result is one more than the found index because row 0 stands for any joystick.
        Frame();
        return GetJoystickNames().GetJoystickIndex(name.c_str(), false) + 1;
    }
    void Frame(int32_t type = kXRInputUpdateFrame) { XRInputSubsystemRegistry::Get().Update(type); }
    float Axis(int32_t row, int32_t axis) const { return m_Input->GetJoystickAxis(row, axis); }
    bool AnyButton(int32_t button) const { return m_Input->GetKey(GetJoystickButtonKeyCode(0, button)); }

    InputManager* m_Input = nullptr;
    std::unique_ptr<TestInputSubsystem> m_Subsystem;
    std::map<uint32_t, std::vector<Control>> m_Controls;
};

// Trigger values appear on axis 8 for the left hand and 9 for the right, while axis 2 is shared by
// both hands: right counts up, left counts down.
TEST_F(XRInputManagerTest, TriggersFillTheirAxesAndTheSharedOneClamped)
{
    struct Case
    {
        std::vector<float> left;  // one left controller per value
        std::vector<float> right; // one right controller per value
        float shared;
    };
    // The shared value is the right triggers minus the left ones, held within -1 to 1. The first
    // case gives 0.25 - 0.5 = -0.25; in the last, two left controllers add up to -1.5, which is
    // clamped to -1.
    const Case cases[] = {
        {{0.5f}, {0.25f}, -0.25f},
        {{}, {1.0f}, 1.0f},
        {{1.0f, 0.5f}, {}, -1.0f},
    };
    // Ids run on over the cases, so no device name comes back in a later case.
    uint32_t id = 1;
    for (const Case& c : cases)
    {
        // Rows are gathered first and checked afterwards, because the shared axis is right only
        // once every controller of the case is connected.
        std::vector<std::pair<int32_t, float>> leftRows, rightRows;
        for (float value : c.left)
            leftRows.emplace_back(
                Connect(id++, kXRInputDeviceRoleLeftController, {{"Trigger", kXRInputFeatureTypeAxis1D, value, 0}}),
                value);
        for (float value : c.right)
            rightRows.emplace_back(
                Connect(id++, kXRInputDeviceRoleRightController, {{"Trigger", kXRInputFeatureTypeAxis1D, value, 0}}),
                value);
        for (const auto& [row, value] : leftRows)
        {
            EXPECT_EQ(value, Axis(row, 8));
            EXPECT_EQ(c.shared, Axis(row, 2));
        }
        for (const auto& [row, value] : rightRows)
        {
            EXPECT_EQ(value, Axis(row, 9));
            EXPECT_EQ(c.shared, Axis(row, 2));
        }
        // From the second case on this also names ids that are already gone, which is harmless. No
        // controller may stay, or its trigger would still count in the next case's shared value.
        for (uint32_t gone = 1; gone < id; ++gone)
            (*m_Subsystem)->ReportDeviceDisconnected(gone);
        Frame();
        EXPECT_TRUE(XRInputManager::Get().GetMappedDevices().empty());
    }
}

TEST_F(XRInputManagerTest, StickAxesInvertYOnlyThroughTheHandTable)
{
    const int32_t hand =
        Connect(1, kXRInputDeviceRoleLeftController, {{"Primary2DAxis", kXRInputFeatureTypeAxis2D, 0.3f, 0.6f}});
    // The same stick values under a generic usage: y arrives as 0.6 here, where the hand table
    // turns it into -0.6.
    const int32_t generic = Connect(2, kXRInputDeviceRoleOther, {{"AxisId1", kXRInputFeatureTypeAxis2D, 0.3f, 0.6f}});
    // AxisId numbers count from 1 and axes from 0, so AxisId28 is axis 27. Its y of 0.9 has no
    // axis to go to, which the mapped item shows as a targetB of -1.
    const int32_t last = Connect(3, kXRInputDeviceRoleOther, {{"AxisId28", kXRInputFeatureTypeAxis2D, 0.7f, 0.9f}});
    EXPECT_EQ(0.3f, Axis(hand, 0));
    EXPECT_EQ(-0.6f, Axis(hand, 1));
    EXPECT_EQ(0.3f, Axis(generic, 0));
    EXPECT_EQ(0.6f, Axis(generic, 1));
    // The last axis has no second one.
    EXPECT_EQ(0.7f, Axis(last, 27));
    ASSERT_EQ(3u, XRInputManager::Get().GetMappedDevices().size());
    EXPECT_EQ(-1, XRInputManager::Get().GetMappedDevices()[2].items[0].targetB);
}

TEST_F(XRInputManagerTest, ButtonsMergeOverDevicesIntoTheAnyJoystickKeys)
{
    // The first device reports the button as up throughout, so the merged key must follow
    // whichever device holds it down and not the last or first one written.
    const int32_t first = Connect(1, kXRInputDeviceRoleOther, {{"ButtonId3", kXRInputFeatureTypeBinary, 0, 0}});
    const int32_t second = Connect(2, kXRInputDeviceRoleOther, {{"ButtonId3", kXRInputFeatureTypeBinary, 1, 0}});
    Frame();
    EXPECT_TRUE(AnyButton(3));
    EXPECT_FALSE(m_Input->GetKey(GetJoystickButtonKeyCode(first, 3)));
    EXPECT_TRUE(m_Input->GetKey(GetJoystickButtonKeyCode(second, 3)));
    // m_Controls is keyed by provider id, not by joystick row, so this releases the button of the
    // second device.
    m_Controls[2][0].x = 0;
    Frame();
    EXPECT_FALSE(AnyButton(3));
    m_Controls[2][0].x = 1;
    Frame();
    EXPECT_TRUE(AnyButton(3));
    // No device reports it any more: it goes up and stays up.
    (*m_Subsystem)->ReportDeviceDisconnected(2);
    Frame();
    EXPECT_FALSE(AnyButton(3));
    Frame();
    EXPECT_FALSE(AnyButton(3));
}

// Of the three features only ButtonId0 and AxisId5 are mapped. The trigger belongs to the hand
// tables, which a head-mounted role doesn't get, so axes 8 and 2 stay at 0.
TEST_F(XRInputManagerTest, AHeadsetMapsOnlyTheGenericUsagesAndFrameStartedChangesNothing)
{
    const int32_t row = Connect(1, kXRInputDeviceRoleHeadMounted,
                                {{"Trigger", kXRInputFeatureTypeAxis1D, 0.5f, 0},
                                 {"ButtonId0", kXRInputFeatureTypeBinary, 1, 0},
                                 {"AxisId5", kXRInputFeatureTypeAxis1D, 0.25f, 0}});
    ASSERT_EQ(1u, XRInputManager::Get().GetMappedDevices().size());
    EXPECT_EQ(2u, XRInputManager::Get().GetMappedDevices()[0].items.size());
    EXPECT_EQ(0.0f, Axis(row, 8));
    EXPECT_EQ(0.0f, Axis(row, 2));
    EXPECT_EQ(0.25f, Axis(row, 4));
    EXPECT_TRUE(AnyButton(0));
    // The indices are provider id, then feature: AxisId5 moves to 0.75 and ButtonId0 is released.
    // Neither may show after a frame-started update.
    m_Controls[1][2].x = 0.75f;
    m_Controls[1][1].x = 0;
    Frame(kXRInputUpdateFrameStarted);
    EXPECT_EQ(0.25f, Axis(row, 4));
    EXPECT_TRUE(AnyButton(0));
    // A device that matches nothing gets no joystick.
    Connect(2, kXRInputDeviceRoleLeftController, {{"Nothing", kXRInputFeatureTypeAxis1D, 1, 0}});
    // The count stays at one although the role is a left controller: the role picks a table, but a
    // usage in it must match too.
    EXPECT_EQ(1u, XRInputManager::Get().GetMappedDevices().size());
}
} // namespace
