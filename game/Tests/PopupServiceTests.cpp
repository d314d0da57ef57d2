// The popup service as flows and responders use it: ids without a window are ignored, data reaches the window
// it is shown with, the back key goes to the window on top, and the message box's buttons run the actions of
// its data.

#include "game/Tests/GameTestFixture.h"
#include "game/Tests/MessageBoxResponder.h"

#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/MessageBoxWindow.h"
#include "game/ui/windows/PopupView.h"
#include "game/ui/windows/PopupService.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Delegate.h"

#include <string>
#include <vector>

namespace popuptest
{
// The list is static and outlives a test, so SetUp empties it. The callbacks append in the order
// they run, which lets a test compare both which actions ran and in what order.
std::vector<std::string>& Answers()
{
    static std::vector<std::string> answers;
    return answers;
}
void Accepted()
{
    Answers().push_back("accepted");
}
void Declined()
{
    Answers().push_back("declined");
}
void Closed()
{
    Answers().push_back("closed");
}
} // namespace popuptest

namespace
{
using namespace Game;

class PopupServiceTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        popuptest::Answers().clear();
        // The table has to be in place before Question is called: the message data fills its
        // button labels from it, and nothing in Question sets them.
        Zorva::Kits::LocalizationTable::set_Current(
            Zorva::Kits::LocalizationTable::FromText("popup.button.ok=OK\npopup.button.cancel=Cancel\n"));
        service = Tarvik::New<PopupService>();
        // The responder needs the service to exist first. From here on the message popup's id has
        // a window, the responder's box.
        message = gametest::MessageBoxResponder::Create(service);
    }
    void TearDown() override
    {
        message->DestroyBox();
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        GameTest::TearDown();
    }

    // Both actions are set even when single is true, so a one-button box can still be dismissed
    // and answer "declined". The labels are left as the data itself fills them.
    static MessageBoxArgs* Question(const char* text, bool single)
    {
        auto* data = Tarvik::New<MessageBoxArgs>();
        data->message = Tarvik::String::New(text);
        data->singleButton = single;
        data->onConfirm = Tarvik::Action<>::Create(&popuptest::Accepted);
        data->onCancel = Tarvik::Action<>::Create(&popuptest::Declined);
        return data;
    }

    PopupService* service = nullptr;
    gametest::MessageBoxResponder* message = nullptr;
};

TEST_F(PopupServiceTest, UnregisteredIdsAreIgnoredAndLookupsCheckIdAndClass)
{
    // No window is registered under 12, so each of these calls has to return without raising and
    // without opening anything.
    service->Show(12, Question("nobody", true));
    service->Open(12);
    service->Close(12);
    EXPECT_FALSE(service->IsOpen(12));
    EXPECT_FALSE(service->AnyBackableShown());

    EXPECT_EQ(message->box, service->Get<MessageBoxWindow>(PopupService::kMessagePopup));
    // Unlike Show, Open and Close, GetObject raises for an id without a window. The compared
    // prefix is the length of the exception's type name, 20 characters, which leaves the message
    // text out.
    EXPECT_EQ("KeyNotFoundException", RaisedBy([&] { service->GetObject(31); }).substr(0, 20));
    EXPECT_EQ(nullptr, service->Get<PopupView>(11)) << "a window of another class answers null";
    EXPECT_EQ("InvalidCastException", RaisedBy([&] { service->Show(11, Tarvik::String::New("text")); }).substr(0, 20));
    EXPECT_FALSE(service->IsOpen(11)) << "refused data opens nothing";
}

TEST_F(PopupServiceTest, ButtonsRunTheirActionsAndCloseAndTheDataTakesTheLocalisedLabels)
{
    MessageBoxArgs* single = Question("Download 3 MB?", true);
    EXPECT_EQ("OK", single->confirmLabel->ToUtf8());
    EXPECT_EQ("Cancel", single->secondLabel->ToUtf8());

    service->Show(11, single);
    EXPECT_TRUE(service->IsOpen(11));
    EXPECT_EQ(single, message->Args());
    // Cancel runs onCancel although the box shows a single button. The Confirm after it finds the
    // box closed, so the answers stay at one entry.
    message->Cancel();
    EXPECT_FALSE(service->IsOpen(11));
    message->Confirm();
    EXPECT_EQ(std::vector<std::string>{"declined"}, popuptest::Answers()) << "a closed box answers nothing";

    MessageBoxArgs* both = Question("Update?", false);
    both->onConfirm = nullptr;
    service->Show(11, both);
    message->Confirm();
    EXPECT_FALSE(service->IsOpen(11)) << "an unset action is skipped, the box closes all the same";
    EXPECT_EQ(std::vector<std::string>{"declined"}, popuptest::Answers());
    // One showing for each of the two Show calls; the presses on a closed box do not count.
    EXPECT_EQ(2, message->shownCount);
}

TEST_F(PopupServiceTest, BackGoesToTheLastOpenedAndRespondersAnswerOnShow)
{
    auto* energy = Tarvik::New<PopupView>();
    service->Register(WindowIds::kEnergyOfferWindow, energy);
    energy->add_Hidden(Tarvik::Action<>::Create(&popuptest::Closed));

    // The question opens first and the offer window second, so the first Back closes the offer and
    // records "closed", while the question stays open beneath it.
    service->Show(11, Question("first", false));
    service->Open(WindowIds::kEnergyOfferWindow);
    service->Back();
    EXPECT_FALSE(service->IsOpen(WindowIds::kEnergyOfferWindow));
    EXPECT_TRUE(service->AnyBackableShown());
    // The back key dismisses the box as its close button does: the question is declined.
    service->Back();
    EXPECT_FALSE(service->AnyBackableShown());
    // With nothing left to close, a third Back adds no answer.
    service->Back();
    EXPECT_EQ((std::vector<std::string>{"closed", "declined"}), popuptest::Answers());

    // With an answer set, the responder presses the button while Show is still running, so the box
    // is already closed when Show returns.
    message->answer = gametest::MessageBoxResponder::kConfirm;
    service->Show(11, Question("second", true));
    EXPECT_FALSE(service->IsOpen(11));
    EXPECT_EQ((std::vector<std::string>{"closed", "declined", "accepted"}), popuptest::Answers());
}
} // namespace
