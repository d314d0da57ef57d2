// Messages native plug-ins post by game object name: delivery once per frame in posting order, what is
// printed for a missing object or receiver, paths, and conversion of nested values.

#include "Runtime/Scripting/PluginMessageQueue.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"

#include "Tarvik/Registration.h"

#include <thread>

namespace PluginMessageTests
{
using scriptcomponenttest::Note;

// Writes who received the message and with what text. The name tells listeners on equally named
// game objects apart, and a null text would show as "null" and not as an empty string.
class Listener : public TestCore::ZMonoBehaviour
{
    TARVIK_CLASS(Listener, TestCore::ZMonoBehaviour)

public:
    void OnAdClosed(Tarvik::String* text)
    {
        Note(name->ToUtf8() + ":" + (text != nullptr ? text->ToUtf8() : std::string("null")));
        // Posts from inside a delivery, to show that the queue can be added to while it is being
        // processed. The new text is not "again", so this happens once.
        if (text != nullptr && text->ToUtf8() == "again")
            PostPluginMessage("Ads", "OnAdClosed", "posted during delivery");
    }
    Tarvik::String* name = nullptr;
};
} // namespace PluginMessageTests

TARVIK_REGISTER(PluginMessageTests::Listener, TestCore::kTestImage, "Tests", "PluginListener")
{
    r.Field("name", &PluginMessageTests::Listener::name);
    r.Method("OnAdClosed", &PluginMessageTests::Listener::OnAdClosed);
}

namespace
{
using Lines = std::vector<std::string>;
using PluginMessageTests::Listener;

class PluginMessageTest : public ScriptComponentTest
{
protected:
    void Listen(GameObject& gameObject, const char* name)
    {
        ::MonoBehaviour* behaviour = AddScript(gameObject, Class("PluginListener"));
        reinterpret_cast<Listener*>(behaviour->GetInstance())->name = Tarvik::String::New(name);
    }
};

// One ProcessPluginMessages call delivers everything queued, including the message posted by a
// listener during that call. A message that cannot be delivered is reported on the console and
// does not hold up those behind it.
TEST_F(PluginMessageTest, MessagesArriveInPostingOrderOncePerFrame)
{
    GameObject& ads = MakeGameObject("Ads");
    Listen(ads, "ads");
    // Posting is allowed from a thread other than the one that delivers. Joining it before the
    // next post fixes "first" at the head of the queue.
    std::thread sdk([] { PostPluginMessage("Ads", "OnAdClosed", "first"); });
    sdk.join();
    PostPluginMessage("Missing", "OnAdClosed", "lost");
    // A null text reaches the script as an empty string: the journal shows "ads:" and not
    // "ads:null".
    PostPluginMessage("Ads", "OnAdClosed", nullptr);
    PostPluginMessage("Ads", "OnRewarded", "nobody");
    PostPluginMessage("Ads", "OnAdClosed", "again");
    EXPECT_TRUE(Journal().empty()) << "nothing is delivered before the frame";
    ProcessPluginMessages();
    EXPECT_EQ((Lines{"ads:first@start", "ads:@start", "ads:again@start", "ads:posted during delivery@start"}),
              Journal());
    const std::string console = m_Log->Console();
    EXPECT_NE(std::string::npos, console.find("SendMessage: object Missing not found!\n"));
    EXPECT_NE(std::string::npos,
              console.find("SendMessage: object Ads does not have receiver for function OnRewarded!\n"));

    Journal().clear();
    ProcessPluginMessages();
    EXPECT_TRUE(Journal().empty()) << "each message is delivered once";
    EXPECT_TRUE(PluginMessageQueue::Get().messages.empty());
}

// Two objects are named Banner, one at the root and one below Holder. The leading slash ties a
// path to the root, so "/Banner" must not pick the nested one; a path through Holder works with or
// without the slash.
TEST_F(PluginMessageTest, ARootPathFindsOnlyARootObject)
{
    GameObject& root = MakeGameObject("Banner");
    GameObject& holder = MakeGameObject("Holder");
    GameObject& nested = MakeGameObject("Banner");
    SetParent(nested, &holder);
    Listen(root, "root");
    Listen(nested, "nested");

    PostPluginMessage("/Holder/Banner", "OnAdClosed", "a");
    PostPluginMessage("/Banner", "OnAdClosed", "b");
    PostPluginMessage("Holder/Banner", "OnAdClosed", "c");
    ProcessPluginMessages();
    EXPECT_EQ((Lines{"nested:a@start", "root:b@start", "nested:c@start"}), Journal());

    // An inactive object gets no message, even when its path is exact.
    root.SetActive(false);
    Journal().clear();
    PostPluginMessage("/Banner", "OnAdClosed", "d");
    ProcessPluginMessages();
    EXPECT_TRUE(Journal().empty());
    root.SetActive(true);
}

TEST_F(PluginMessageTest, ValuesConvertWithTheirTypeAndNestingStopsAfterTenLevels)
{
    PluginMessageValue number;
    number.type = PluginMessageValue::kInt;
    number.intValue = 42;
    ScriptingObjectPtr boxed = PluginMessageValueToScript(number);
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(42, *static_cast<int32_t*>(ScriptingObjectUnbox(boxed)));

    // Eleven levels of arrays, a text at the bottom: the eleventh level converts to null.
    PluginMessageValue levels[11];
    levels[10].type = PluginMessageValue::kString;
    levels[10].SetText("deep");
    // Built from the inside out, because assigning a value copies it deeply: levels[i + 1] has to
    // be complete before it is put into levels[i].
    for (int i = 9; i >= 0; --i)
    {
        levels[i].type = PluginMessageValue::kArray;
        // SetArray must come before the write to array[0], as it provides the element.
        levels[i].SetArray(1);
        levels[i].array[0] = levels[i + 1];
    }
    ScriptingObjectPtr converted = PluginMessageValueToScript(levels[0]);
    int depth = 1;
    // Depth 1 is the outermost array. Each round checks an array and steps into its one element,
    // so after the round at depth 10 the variable holds the eleventh level, the text, which must
    // have become null.
    for (ScriptingObjectPtr at = converted; depth < 11; ++depth)
    {
        ASSERT_NE(nullptr, at) << depth;
        ASSERT_EQ(1, ScriptingArrayLength(at));
        at = ScriptingArrayGetRef(at, 0);
        if (depth == 10)
        {
            EXPECT_EQ(nullptr, at);
        }
    }
    // The copy of a value is deep: the original goes, the copy keeps its text.
    PluginMessageValue copy;
    {
        // The inner scope destroys the original before the copy is read, so a shared text buffer
        // would not survive the checks below.
        PluginMessageValue original;
        original.type = PluginMessageValue::kString;
        original.SetText("kept");
        copy = original;
    }
    EXPECT_STREQ("kept", copy.text);
    // The length counts the four characters without the terminating zero.
    EXPECT_EQ(4u, copy.textLength);
}
} // namespace
