/*
 * Runs the name and profile editors from opening to confirmation. When a window is enabled it adds
 * its listeners, and when disabled it takes the same ones off, so a window can be opened many
 * times without doubled calls. The shared base keeps the name field, the suggestion and the
 * confirm button in step; the subclasses add their own buttons and, in the profile editor, the
 * avatar options. Confirming a name that isn't blank raises Submitted with one request and then
 * hides the window.
 */
#include "game/ui/menu/ProfileEditorWindows.h"

#include "game/boot/profile/NameGenerator.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cwctype>

namespace Game
{
using Zorva::Text::RGX_InputField;
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::Events::EventCallbackOf;
using ZorvaEngine::UI::Button;

namespace
{
// What iswspace accepts depends on the C locale and the platform, and it may leave out no-break
// spaces. These are therefore tested by hand, along with U+FEFF, which shows nothing at all.
bool IsSpace(char16_t c)
{
    return std::iswspace(static_cast<wint_t>(c)) != 0 || c == u'\u00A0' || c == u'\u2007' || c == u'\u202F' ||
           c == u'\uFEFF';
}
} // namespace

// An empty text passes the loop without a hit and so counts as blank. A space followed by U+00A0
// is blank; a space followed by "a" is not.
bool NameEntryWindow::IsBlank(Tarvik::String* text)
{
    if (text == nullptr)
        return true;
    for (char16_t c : text->View())
        if (!IsSpace(c))
            return false;
    return true;
}

void NameEntryWindow::SuggestName()
{
    // Kept in the field as well as shown, since OnNameEndEdit puts the same name back later.
    suggestion = NameGenerator::RandomName();
    Tarvik::Ref<RGX_InputField>(nameField)->set_text(suggestion);
    showingSuggestion = true;
}

void NameEntryWindow::OnNameSelected(Tarvik::String*)
{
    // Once the suggestion was cleared, selecting the field again must not wipe what the player has
    // typed.
    if (!showingSuggestion)
        return;
    showingSuggestion = false;
    Tarvik::Ref<RGX_InputField>(nameField)->set_text(Tarvik::String::Empty());
}

void NameEntryWindow::OnNameChanged(Tarvik::String* text)
{
    // Disables confirming while the name is blank. The Submit methods test the text again
    // themselves and don't rely on the button's state.
    Tarvik::Ref<Button>(confirmButton)->set_interactable(!IsBlank(text));
}

// With "Fox" suggested, the first tap empties the field and leaving it blank brings "Fox" back.
// The flag is set again too, so the next tap clears it once more. A name that isn't blank stays as
// typed.
void NameEntryWindow::OnNameEndEdit(Tarvik::String* text)
{
    if (!IsBlank(text))
        return;
    Tarvik::Ref<RGX_InputField>(nameField)->set_text(suggestion);
    showingSuggestion = true;
}

void NameEntryWindow::SubmitAs(int32_t avatarId)
{
    // The handlers run before the window hides, and the text is read at that moment, untrimmed.
    // Without handlers no request is made, yet the window still hides.
    if (Submitted != nullptr)
        Submitted->Invoke(Tarvik::New<ProfileEditRequest>()
                              ->SetName(Tarvik::Ref<RGX_InputField>(nameField)->get_text())
                              ->SetAvatarId(avatarId));
    Hide();
}

void NameEntryWindow::ListenToField(bool on)
{
    // The four calls are made together, so testing one is enough. They are kept because removing a
    // listener needs the same object that was added.
    if (m_SelectCall == nullptr)
    {
        m_SelectCall = EventCallbackOf<Tarvik::String*>::Create<EventCallbackOf<Tarvik::String*>>(
            this, &NameEntryWindow::OnNameSelected);
        m_ChangeCall = EventCallbackOf<Tarvik::String*>::Create<EventCallbackOf<Tarvik::String*>>(
            this, &NameEntryWindow::OnNameChanged);
        m_EndEditCall = EventCallbackOf<Tarvik::String*>::Create<EventCallbackOf<Tarvik::String*>>(
            this, &NameEntryWindow::OnNameEndEdit);
        m_SuggestCall = EventCallback::Create<EventCallback>(this, &NameEntryWindow::SuggestName);
    }
    Tarvik::Ref<RGX_InputField> field(nameField);
    if (on)
    {
        Tarvik::Ref(field->get_onSelect())->AddListener(m_SelectCall);
        Tarvik::Ref(field->get_onValueChanged())->AddListener(m_ChangeCall);
        Tarvik::Ref(field->get_onEndEdit())->AddListener(m_EndEditCall);
    }
    else
    {
        Tarvik::Ref(field->get_onSelect())->RemoveListener(m_SelectCall);
        Tarvik::Ref(field->get_onValueChanged())->RemoveListener(m_ChangeCall);
        Tarvik::Ref(field->get_onEndEdit())->RemoveListener(m_EndEditCall);
    }
    // Follows the field's listeners both ways, so one call with true and one with false cover
    // everything the base listens to.
    ListenToButton(suggestButton, m_SuggestCall, on);
}

void NameEntryWindow::ListenToButton(Button* button, EventCallback* call, bool on)
{
    auto* click = Tarvik::Ref<Button>(button)->get_onClick();
    if (on)
        click->AddListener(call);
    else
        click->RemoveListener(call);
}

void NameEditorWindow::OnEnable()
{
    if (m_SubmitCall == nullptr)
    {
        m_SubmitCall = EventCallback::Create<EventCallback>(this, &NameEditorWindow::Submit);
        m_CloseCall = EventCallback::Create<EventCallback>(this, &NameEditorWindow::Close);
    }
    ListenToField(true);
    ListenToButton(confirmButton, m_SubmitCall, true);
    ListenToButton(closeButton, m_CloseCall, true);
    // The background closes the window only if it is a button; any other kind gives null here and
    // is left alone. OnDisable repeats the test to remove the same listener.
    if (Button* back = Tarvik::As<Button>(background))
        ListenToButton(back, m_CloseCall, true);
}

void NameEditorWindow::OnDisable()
{
    // A null call means OnEnable hasn't run yet, so there is nothing to remove.
    if (m_SubmitCall == nullptr)
        return;
    ListenToField(false);
    ListenToButton(confirmButton, m_SubmitCall, false);
    ListenToButton(closeButton, m_CloseCall, false);
    if (Button* back = Tarvik::As<Button>(background))
        ListenToButton(back, m_CloseCall, false);
}

void NameEditorWindow::Submit()
{
    if (IsBlank(Tarvik::Ref<RGX_InputField>(nameField)->get_text()))
        return;
    // This window offers no avatars, so the request carries -1 and whoever stores it can tell that
    // the avatar stays.
    SubmitAs(ProfileEditRequest::kKeepAvatar);
}

// Replaces any id set before with the catalogue's, which SelectAvatar later compares and
// RaiseSelected reports.
void AvatarOptionView::Setup(AvatarEntry* entry)
{
    Tarvik::Ref<AvatarEntry> avatar(entry);
    Tarvik::Ref<ZorvaEngine::UI::Image>(image)->set_sprite(avatar->Sprite);
    avatarId = avatar->Id;
}

void AvatarOptionView::SetOn(bool on)
{
    Tarvik::Ref<ZorvaEngine::UI::Toggle>(toggle)->set_isOn(on);
}

// Reports the choice without touching the toggle; the profile editor's SelectAvatar answers by
// setting the toggles of all options.
void AvatarOptionView::RaiseSelected()
{
    if (Selected != nullptr)
        Selected->Invoke(avatarId);
}

// The list exists from the start, so the loops over it find an empty list, not null, before any
// option is added.
ProfileEditorWindow::ProfileEditorWindow() : options(Tarvik::New<Tarvik::List<AvatarOptionView*>>()) {}

void ProfileEditorWindow::OnEnable()
{
    if (m_SubmitCall == nullptr)
    {
        m_SubmitCall = EventCallback::Create<EventCallback>(this, &ProfileEditorWindow::Submit);
        m_SelectHandler = Tarvik::Action<int32_t>::Create(this, &ProfileEditorWindow::SelectAvatar);
    }
    ListenToField(true);
    ListenToButton(confirmButton, m_SubmitCall, true);
    auto* entries = Tarvik::Ref<AvatarCatalogue>(catalogue)->Entries;
    Tarvik::Ref<Tarvik::List<AvatarOptionView*>> list(options);
    // Options and catalogue entries are paired by index, so the catalogue needs at least as many
    // entries as there are options. With 3 options and 5 entries, entries 0 to 2 are shown and the
    // other two have no option.
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        Tarvik::Ref<AvatarOptionView> option((*list)[i]);
        option->Setup((*Tarvik::Ref(entries))[i]);
        option->add_Selected(m_SelectHandler);
    }
    // Comes after ListenToField, so a change event raised by the new text reaches OnNameChanged
    // and sets the confirm button.
    SuggestName();
    // Comes after the loop because it compares the ids that Setup has just stored. The 0 is an
    // avatar id, not a position in the list.
    SelectAvatar(0);
}

void ProfileEditorWindow::OnDisable()
{
    if (m_SubmitCall == nullptr)
        return;
    ListenToField(false);
    ListenToButton(confirmButton, m_SubmitCall, false);
    // OnEnable adds the handler on every opening; without this a reopened window would handle one
    // tap several times.
    for (AvatarOptionView* option : *Tarvik::Ref(options))
        Tarvik::Ref<AvatarOptionView>(option)->remove_Selected(m_SelectHandler);
}

void ProfileEditorWindow::Submit()
{
    // Trimmed empty is blank: the same test as the name editor's.
    if (IsBlank(Tarvik::Ref<RGX_InputField>(nameField)->get_text()))
        return;
    SubmitAs(selectedAvatarId);
}

// The id is checked against the catalogue before anything changes. With ids 0, 1 and 2, choosing 2
// stores it, turns that option on and the other two off, while 7 leaves both the stored id and the
// toggles as they were.
void ProfileEditorWindow::SelectAvatar(int32_t id)
{
    bool known = false;
    for (AvatarEntry* entry : *Tarvik::Ref(Tarvik::Ref<AvatarCatalogue>(catalogue)->Entries))
        known = known || Tarvik::Ref<AvatarEntry>(entry)->Id == id;
    if (!known)
        return;
    selectedAvatarId = id;
    for (AvatarOptionView* option : *Tarvik::Ref(options))
    {
        Tarvik::Ref<AvatarOptionView> view(option);
        view->SetOn(view->get_AvatarId() == id);
    }
}
} // namespace Game

using namespace Game;

// A new request starts with avatar id 0, which is not the "keep" value -1, so a sender has to set
// the id even when the avatar stays.
TARVIK_REGISTER(ProfileEditRequest, kGameImage, "Game", "ProfileEditRequest")
{
    r.Constructor<>();
    r.Field("Name", &ProfileEditRequest::Name);
    r.Field("AvatarId", &ProfileEditRequest::AvatarId);
    r.Method("SetName", &ProfileEditRequest::SetName);
    r.Method("SetAvatarId", &ProfileEditRequest::SetAvatarId);
    r.Method("get_Name", &ProfileEditRequest::get_Name);
    r.Method("get_AvatarId", &ProfileEditRequest::get_AvatarId);
}

TARVIK_REGISTER(NameEntryWindow, kGameImage, "Game", "NameEntryWindow")
{
    r.Field("Submitted", &NameEntryWindow::Submitted);
    r.Field("nameField", &NameEntryWindow::nameField);
    r.Field("confirmButton", &NameEntryWindow::confirmButton);
    r.Field("suggestButton", &NameEntryWindow::suggestButton);
    r.Field("suggestion", &NameEntryWindow::suggestion);
    r.Field("showingSuggestion", &NameEntryWindow::showingSuggestion);
    r.Method("add_Submitted", &NameEntryWindow::add_Submitted);
    r.Method("remove_Submitted", &NameEntryWindow::remove_Submitted);
    r.Method("SuggestName", &NameEntryWindow::SuggestName);
    r.Method("OnNameSelected", &NameEntryWindow::OnNameSelected);
    r.Method("OnNameChanged", &NameEntryWindow::OnNameChanged);
    r.Method("OnNameEndEdit", &NameEntryWindow::OnNameEndEdit);
}

TARVIK_REGISTER(NameEditorWindow, kGameImage, "Game", "NameEditorWindow")
{
    r.Field("closeButton", &NameEditorWindow::closeButton);
    r.Method("get_Id", &NameEditorWindow::get_Id);
    // OnEnable and OnDisable are declared without override, so a caller that knows just the base
    // type reaches them by these registered names; renaming one means changing its string as well.
    r.Method("OnEnable", &NameEditorWindow::OnEnable);
    r.Method("OnDisable", &NameEditorWindow::OnDisable);
    r.Method("Submit", &NameEditorWindow::Submit);
    r.Method("Close", &NameEditorWindow::Close);
}

TARVIK_REGISTER(AvatarOptionView, kGameImage, "Game", "AvatarOptionView")
{
    r.Field("Selected", &AvatarOptionView::Selected);
    r.Field("avatarId", &AvatarOptionView::avatarId);
    r.Field("image", &AvatarOptionView::image);
    r.Field("toggle", &AvatarOptionView::toggle);
    r.Method("add_Selected", &AvatarOptionView::add_Selected);
    r.Method("remove_Selected", &AvatarOptionView::remove_Selected);
    r.Method("Setup", &AvatarOptionView::Setup);
    r.Method("SetOn", &AvatarOptionView::SetOn);
    // The prefab's toggle calls this method, so its registered name must stay in step with the
    // prefab.
    r.Method("RaiseSelected", &AvatarOptionView::RaiseSelected);
    r.Method("get_AvatarId", &AvatarOptionView::get_AvatarId);
    r.Method("set_AvatarId", &AvatarOptionView::set_AvatarId);
    r.Method("get_Image", &AvatarOptionView::get_Image);
}

TARVIK_REGISTER(ProfileEditorWindow, kGameImage, "Game", "ProfileEditorWindow")
{
    // The options and the catalogue are not filled by this class, so both must be set from outside
    // before the window is enabled.
    r.Field("options", &ProfileEditorWindow::options);
    r.Field("catalogue", &ProfileEditorWindow::catalogue);
    r.Field("selectedAvatarId", &ProfileEditorWindow::selectedAvatarId);
    r.Method("get_Id", &ProfileEditorWindow::get_Id);
    r.Method("OnEnable", &ProfileEditorWindow::OnEnable);
    r.Method("OnDisable", &ProfileEditorWindow::OnDisable);
    r.Method("Submit", &ProfileEditorWindow::Submit);
    r.Method("SelectAvatar", &ProfileEditorWindow::SelectAvatar);
}
