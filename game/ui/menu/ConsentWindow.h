#pragma once
// Window 34, the player's consent: a text whose link tags open the terms, the privacy notice, the partners'
// list and the app's page in the platform settings, and an accept button. Accepting stores the preference
// flag, reports the consent and hides the window. The start-up waits for it while the flag is missing; the
// settings window opens it on request.

#include "game/ui/windows/WindowBase.h"

#include "packages/ui/EventSystem/EventInterfaces.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class PointerEventData;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class ConsentWindow final : public WindowBase, public ZorvaEngine::UI::IPointerClickHandler
{
    TARVIK_CLASS(ConsentWindow, WindowBase)

public:
    static constexpr int32_t kId = 34;
    static constexpr const char* kPreferenceKey = "consent.given";
    // The link tags' ids in the consent text.
    static constexpr const char* kTermsLink = "terms";
    static constexpr const char* kPrivacyLink = "privacy";
    static constexpr const char* kPartnersLink = "partners";
    static constexpr const char* kSettingsLink = "settings";
    static constexpr const char* kTermsAddress = "https://zorva.example/terms";
    static constexpr const char* kPrivacyAddress = "https://zorva.example/privacy";
    static constexpr const char* kPartnersAddress = "https://zorva.example/partners";
    static constexpr const char* kSettingsLogFormat = "Opening the app settings at {0}";

    ConsentWindow() : preferenceKey(Tarvik::String::New(kPreferenceKey)) {}

    int32_t get_Id() override { return kId; }

    void OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnAcceptClicked();
    static void OpenAddressA();
    static void OpenAddressB();
    static void OpenAddressC();
    // Never lets an error out: it is logged.
    static void OpenAppSettings();

    ZorvaEngine::Camera* camera = nullptr;
    ZorvaEngine::UI::Button* acceptButton = nullptr;
    Zorva::Text::RGX_TextBase* text = nullptr;
    Tarvik::String* preferenceKey = nullptr;
    Tarvik::Dictionary<Tarvik::String*, Tarvik::Action<>*>* links = nullptr;

protected:
    void OnBeforeShow() override;
    void OnBeforeShow(Tarvik::Object*) override { OnBeforeShow(); }
    void OnHiding() override;

private:
    ZorvaEngine::Events::EventCallback* m_AcceptCall = nullptr;
};
} // namespace Game
