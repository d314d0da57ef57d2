// The popup service as flows and responders use it: ids without a popup are ignored, data reaches the popup
// it is shown with, the back key goes to the popup opened last, and the message popup's buttons run the
// actions of its data.

#include "game/Tests/GameTestFixture.h"

#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/MessagePopup.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/NotEnoughEnergyPopup.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Tarvik/Delegate.h"

#include <string>
#include <vector>

namespace popuptest
{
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
// A responder that accepts every message at once.
void AcceptAtOnce(Game::MessagePopup* popup)
{
    popup->PressFirst();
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
        Zorva::Kits::LocalizationTable::set_Current(
            Zorva::Kits::LocalizationTable::FromText("popup.button.ok=OK\npopup.button.cancel=Cancel\n"));
        service = Tarvik::New<PopupService>();
        message = Tarvik::New<MessagePopup>();
        service->Register(PopupService::kMessagePopup, message);
    }
    void TearDown() override
    {
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        GameTest::TearDown();
    }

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
    MessagePopup* message = nullptr;
};

TEST_F(PopupServiceTest, UnregisteredIdsAreIgnoredAndLookupsCheckIdAndClass)
{
    service->Show(12, Question("nobody", true));
    service->Open(12);
    service->Close(12);
    EXPECT_FALSE(service->IsOpen(12));
    EXPECT_FALSE(service->AnyBackableShown());

    EXPECT_EQ(message, service->Get<MessagePopup>(PopupService::kMessagePopup));
    EXPECT_EQ("KeyNotFoundException", RaisedBy([&] { service->GetObject(31); }).substr(0, 20));
    EXPECT_EQ(nullptr, service->Get<NotEnoughEnergyPopup>(11)) << "a popup of another class answers null";
    EXPECT_EQ("InvalidCastException", RaisedBy([&] { service->Show(11, Tarvik::String::New("text")); }).substr(0, 20));
    EXPECT_FALSE(service->IsOpen(11)) << "refused data opens nothing";
}

TEST_F(PopupServiceTest, ButtonsRunTheirActionsCloseAndShowDefaultsAndOrder)
{
    MessageBoxArgs* single = Question("Download 3 MB?", true);
    EXPECT_EQ("OK", single->confirmLabel->ToUtf8());
    EXPECT_EQ("Cancel", single->secondLabel->ToUtf8());

    service->Show(11, single);
    EXPECT_TRUE(service->IsOpen(11));
    EXPECT_EQ("Message popup: Download 3 MB? [OK]", Logged().back());
    message->PressSecond();
    EXPECT_TRUE(service->IsOpen(11)) << "the hidden second button cannot be pressed";
    message->PressClose();
    EXPECT_FALSE(service->IsOpen(11));
    message->PressFirst();
    EXPECT_EQ(std::vector<std::string>{"declined"}, popuptest::Answers()) << "a closed popup answers nothing";

    MessageBoxArgs* both = Question("Update?", false);
    both->cancelFirst = true;
    both->onConfirm = nullptr;
    service->Show(11, both);
    EXPECT_EQ("Message popup: Update? [Cancel] [OK]", Logged().back());
    EXPECT_EQ(2, message->get_LeadingButton());
    message->PressFirst();
    EXPECT_FALSE(service->IsOpen(11)) << "an unset action is skipped, the popup closes all the same";
    EXPECT_EQ(2, message->get_ShownCount());
}

TEST_F(PopupServiceTest, BackGoesToTheLastOpenedAndRespondersAnswerOnShow)
{
    auto* energy = Tarvik::New<NotEnoughEnergyPopup>();
    service->Register(NotEnoughEnergyPopup::kPopupId, energy);
    energy->add_Closed(Tarvik::Action<>::Create(&popuptest::Closed));

    service->Show(11, Question("first", false));
    service->Open(NotEnoughEnergyPopup::kPopupId);
    service->Back();
    EXPECT_FALSE(service->IsOpen(NotEnoughEnergyPopup::kPopupId));
    EXPECT_TRUE(service->AnyBackableShown());
    service->Back();
    EXPECT_FALSE(service->AnyBackableShown());
    service->Back();
    EXPECT_EQ((std::vector<std::string>{"closed", "declined"}), popuptest::Answers());

    message->add_Shown(Tarvik::Action<MessagePopup*>::Create(&popuptest::AcceptAtOnce));
    service->Show(11, Question("second", true));
    EXPECT_FALSE(service->IsOpen(11));
    EXPECT_EQ((std::vector<std::string>{"closed", "declined", "accepted"}), popuptest::Answers());
}
} // namespace
