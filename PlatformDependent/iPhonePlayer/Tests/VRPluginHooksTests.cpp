// The VR plug-in hooks find plug-in classes by name and message them only when the class answers; with
// nothing registered (the player's case) every hook does nothing and the loads answer false.

#include "PlatformDependent/iPhonePlayer/VRPluginHooks.h"
#include "iOS/PluginClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A plug-in class that answers the given selectors and records what it is sent.
struct RecordingPlugin
{
    // Shared with the class registry, which is handed the same pointer when the plug-in is
    // registered.
    std::shared_ptr<ios::PluginClass> pluginClass;
    std::vector<std::string> received;
};

// Answers an object whose received list the test reads after calling the hooks. loadAnswer is the
// reply the class gives to its messages.
std::shared_ptr<RecordingPlugin> RegisterRecordingPlugin(const char* name, std::vector<std::string> selectors,
                                                         bool loadAnswer = true)
{
    auto plugin = std::make_shared<RecordingPlugin>();
    plugin->pluginClass = std::make_shared<ios::PluginClass>(name);
    // The handlers are stored in the class that the plug-in owns, so capturing the shared pointer
    // would make the two keep each other alive. With a raw pointer, the caller has to hold the
    // returned object for as long as messages may arrive.
    RecordingPlugin* raw = plugin.get();
    for (const std::string& selector : selectors)
        plugin->pluginClass->addMethod(
            selector,
            [raw, selector, loadAnswer](const std::vector<ios::ObjectRef>& arguments) -> ios::ObjectRef
            {
                // One message becomes one line, the selector followed by its arguments, for
                // example loadPlugin:withName: pointer "gvr".
                std::string line = selector;
                for (const ios::ObjectRef& argument : arguments)
                {
                    // Arguments are told apart by their dynamic type. A pointer is recorded only
                    // as null or not, since its address cannot be written into an expected text.
                    // An argument of another type adds nothing.
                    if (const auto* number = dynamic_cast<const ios::Number*>(argument.get()))
                        line += number->boolValue() ? " number(true)" : " number(false)";
                    else if (const auto* value = dynamic_cast<const ios::Value*>(argument.get()))
                        line += value->pointerValue() != nullptr ? " pointer" : " null pointer";
                    else if (const auto* text = dynamic_cast<const ios::String*>(argument.get()))
                        line += " \"" + text->text() + "\"";
                }
                raw->received.push_back(line);
                // The reply is the same for whichever selector was sent.
                return std::make_shared<ios::Number>(loadAnswer);
            });
    ios::RegisterPluginClass(plugin->pluginClass);
    return plugin;
}

class VRPluginHooksTest : public ::testing::Test
{
protected:
    // The registry outlasts the fixture, and a class left in it would spoil the test that expects
    // nothing registered. The names are removed whether or not the test registered them.
    void TearDown() override
    {
        for (const char* name : {kCardboardVRIntegrationClass, kVuforiaVRIntegrationClass, "XRDisplayPlugin"})
            ios::UnregisterPluginClass(name);
    }
    // Its address is what the load hooks hand to a plug-in; the recording plug-in writes nothing
    // through it.
    void* m_EntrySlot = nullptr;
};
} // namespace

TEST_F(VRPluginHooksTest, WithNothingRegisteredEveryHookReturnsAtOnce)
{
    EXPECT_FALSE(LoadPluginClassByName("XRDisplayPlugin"));
    // A null name answers false like an unknown one.
    EXPECT_FALSE(LoadPluginClassByName(nullptr));
    EXPECT_FALSE(LoadVRIntegrationPlugin(kCardboardVRIntegrationClass, &m_EntrySlot, "gvr"));
    EXPECT_FALSE(LoadVRIntegrationPlugin(kVuforiaVRIntegrationClass, &m_EntrySlot, "VuforiaWrapper"));
    SetVRTransitionViewEnabled(true);
    NotifyVREnabledStatusChanged(false);
    // With no class to message, nothing has written to the slot.
    EXPECT_EQ(nullptr, m_EntrySlot);
}

TEST_F(VRPluginHooksTest, AClassIsSentOnlyTheMessagesItAnswers)
{
    // The Vuforia class answers nothing the hooks send; the cardboard one answers everything.
    auto vuforia = RegisterRecordingPlugin(kVuforiaVRIntegrationClass, {"loadPlugin"});
    auto cardboard = RegisterRecordingPlugin(
        kCardboardVRIntegrationClass, {"loadPlugin:withName:", "setEnableTransitionView:", "onVRChangedEnableStatus:"});
    auto xr = RegisterRecordingPlugin("XRDisplayPlugin", {"loadPlugin"});

    // loadPlugin and loadPlugin:withName: are different selectors. This class answers only the
    // first, so the load finds it, sends nothing and answers false.
    EXPECT_FALSE(LoadVRIntegrationPlugin(kVuforiaVRIntegrationClass, &m_EntrySlot, "VuforiaWrapper"));
    EXPECT_TRUE(vuforia->received.empty());

    EXPECT_TRUE(LoadVRIntegrationPlugin(kCardboardVRIntegrationClass, &m_EntrySlot, "gvr"));
    SetVRTransitionViewEnabled(false);
    NotifyVREnabledStatusChanged(true);
    // The opposite case: the cardboard class answers only the load with arguments, so loading it
    // by name alone gives false and leaves no line in its record.
    EXPECT_FALSE(LoadPluginClassByName(kCardboardVRIntegrationClass));
    // The whole list is compared, so order and arguments count, and an extra message would fail
    // the test.
    EXPECT_EQ(
        (std::vector<std::string>{"loadPlugin:withName: pointer \"gvr\"", "setEnableTransitionView: number(false)",
                                  "onVRChangedEnableStatus: number(true)"}),
        cardboard->received);

    EXPECT_TRUE(LoadPluginClassByName("XRDisplayPlugin"));
    // The load by name passes no arguments, so the line is the bare selector.
    EXPECT_EQ((std::vector<std::string>{"loadPlugin"}), xr->received);
}

TEST_F(VRPluginHooksTest, TheLoadAnswersThePluginsReply)
{
    // This class answers the right selector but replies false. The recorded message shows that the
    // false comes from the reply and not from a load that was never sent.
    auto refusing = RegisterRecordingPlugin(kVuforiaVRIntegrationClass, {"loadPlugin:withName:"}, false);
    EXPECT_FALSE(LoadVRIntegrationPlugin(kVuforiaVRIntegrationClass, &m_EntrySlot, "VuforiaWrapper"));
    EXPECT_EQ((std::vector<std::string>{"loadPlugin:withName: pointer \"VuforiaWrapper\""}), refusing->received);
}
