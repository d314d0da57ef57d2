/*
 * Turns clicks on the links of the consent text into opened pages, and records the player's
 * acceptance. Setup fills a table from link id to action and attaches the accept button; hiding
 * detaches the button again. A click is taken from a screen position to a link index, then to the
 * link's id, and last to the action in the table.
 */
#include "game/ui/menu/ConsentWindow.h"

#include "game/boot/backend/ClientState.h"
#include "game/boot/content/NativeWrappers.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/core/RGX_TextTools.h"
#include "packages/ui/Button.h"
#include "packages/ui/EventSystem/EventData.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;

namespace
{
void Open(const char* address)
{
    ZorvaEngine::Application::OpenURL(Tarvik::String::New(address));
}
} // namespace

void ConsentWindow::OnBeforeShow()
{
    // The table is built anew on each show. Its actions are static methods, so they hold no
    // reference to this window.
    links = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::Action<>*>>();
    links->Set(Tarvik::String::New(kTermsLink), Tarvik::Action<>::Create(&ConsentWindow::OpenAddressA));
    links->Set(Tarvik::String::New(kPrivacyLink), Tarvik::Action<>::Create(&ConsentWindow::OpenAddressB));
    links->Set(Tarvik::String::New(kPartnersLink), Tarvik::Action<>::Create(&ConsentWindow::OpenAddressC));
    links->Set(Tarvik::String::New(kSettingsLink), Tarvik::Action<>::Create(&ConsentWindow::OpenAppSettings));
    // Made once and kept, because OnHiding needs the same delegate to take the listener off.
    if (m_AcceptCall == nullptr)
        m_AcceptCall = EventCallback::Create<EventCallback>(this, &ConsentWindow::OnAcceptClicked);
    Tarvik::Ref<ZorvaEngine::UI::Button>(acceptButton)->get_onClick()->AddListener(m_AcceptCall);
}

void ConsentWindow::OnHiding()
{
    // The delegate is null until the first setup, so a hide that comes earlier has nothing to
    // detach.
    if (m_AcceptCall != nullptr)
        Tarvik::Ref<ZorvaEngine::UI::Button>(acceptButton)->get_onClick()->RemoveListener(m_AcceptCall);
}

void ConsentWindow::OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData)
{
    const ZorvaEngine::Vector2 at = Tarvik::Ref<ZorvaEngine::UI::PointerEventData>(eventData)->get_position();
    const int32_t index = Zorva::Text::RGX_TextTools::LinkAt(text, ZorvaEngine::Vector3(at.x, at.y, 0), camera);
    // An index of -1 means the click hit no link.
    if (index == -1)
        return;
    Zorva::Text::RGX_TextInfo* info = Tarvik::Ref<Zorva::Text::RGX_TextBase>(text)->get_textInfo();
    Tarvik::String* id = (*Tarvik::Ref(Tarvik::Ref(info)->linkInfo))[index].LinkIdString();
    Tarvik::Action<>* action = nullptr;
    // An id without an entry is ignored: a click on "privacy" runs OpenAddressB, while a tag with
    // the id "help" would do nothing. A new link in the text therefore needs its own entry in
    // OnBeforeShow.
    if (links != nullptr && links->TryGetValue(id, action) && action != nullptr)
        action->Invoke();
}

void ConsentWindow::OnAcceptClicked()
{
    ZorvaEngine::PlayerPrefs::SetInt(preferenceKey, 1);
    // Saved at once: an answer lost with a killed process would ask again at the next start.
    ZorvaEngine::PlayerPrefs::Save();
    // The report comes after the flag is stored, so an exception thrown by it would leave the
    // answer saved and the window open. The privacy address goes before the terms address, the
    // reverse of the link table's order; both are strings, so the compiler would not notice a
    // swap.
    ClientState::get_Instance()->ReportConsent(Tarvik::String::New(kPrivacyAddress),
                                               Tarvik::String::New(kTermsAddress), 1);
    Hide();
}

void ConsentWindow::OpenAddressA()
{
    Open(kTermsAddress);
}

void ConsentWindow::OpenAddressB()
{
    Open(kPrivacyAddress);
}

void ConsentWindow::OpenAddressC()
{
    Open(kPartnersAddress);
}

void ConsentWindow::OpenAppSettings()
{
    try
    {
        Tarvik::String* address = AppSettingsLink::GetUrl();
        std::string line = kSettingsLogFormat;
        // The 3 is the length of "{0}". The format has to keep that placeholder: without it find
        // returns npos and replace throws std::out_of_range.
        line.replace(line.find("{0}"), 3, Tarvik::Ref<Tarvik::String>(address)->ToUtf8());
        ZorvaEngine::Debug::Log(Tarvik::String::New(line.c_str()));
        ZorvaEngine::Application::OpenURL(address);
    }
    catch (const Tarvik::ThrownException& e)
    {
        ZorvaEngine::Debug::LogException(e.Get());
    }
}
} // namespace Game

// The click interface is registered here as well as named in the class's base list.
TARVIK_REGISTER(Game::ConsentWindow, Game::kGameImage, "Game", "ConsentWindow")
{
    using Game::ConsentWindow;
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Field("camera", &ConsentWindow::camera);
    r.Field("acceptButton", &ConsentWindow::acceptButton);
    r.Field("text", &ConsentWindow::text);
    r.Field("preferenceKey", &ConsentWindow::preferenceKey);
    r.Field("links", &ConsentWindow::links);
    r.Method("get_Id", &ConsentWindow::get_Id);
    r.Method("OnPointerClick", &ConsentWindow::OnPointerClick);
    r.Method("OnAcceptClicked", &ConsentWindow::OnAcceptClicked);
    r.Method("OpenAddressA", &ConsentWindow::OpenAddressA);
    r.Method("OpenAddressB", &ConsentWindow::OpenAddressB);
    r.Method("OpenAddressC", &ConsentWindow::OpenAddressC);
    r.Method("OpenAppSettings", &ConsentWindow::OpenAppSettings);
}
