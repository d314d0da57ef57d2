#pragma once
// The two windows where the player chooses how they appear: the profile editor (15: a name and an avatar,
// asked on the first start) and the name editor (16: a new name). Both propose a random name, take typing,
// refuse a blank name and report the result as one ProfileEditRequest through Submitted; they store nothing.
// A request of the name editor carries the avatar id -1: keep the avatar.

#include "game/board/config/GameSignals.h"
#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
namespace Events
{
class EventCallback;
template <class... T> class EventCallbackOf;
} // namespace Events
namespace UI
{
class Button;
class Image;
class Toggle;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_InputField;
}

namespace Game
{
class AvatarCatalogue;
class AvatarEntry;

// The chosen name and avatar, also sent on the signal bus (the map shows the avatar).
class ProfileEditRequest final : public SignalBase
{
    TARVIK_CLASS(ProfileEditRequest, SignalBase)

public:
    static constexpr int32_t kKeepAvatar = -1;

    ProfileEditRequest* SetName(Tarvik::String* value) { return Name = value, this; }
    ProfileEditRequest* SetAvatarId(int32_t value) { return AvatarId = value, this; }
    Tarvik::String* get_Name() { return Name; }
    int32_t get_AvatarId() { return AvatarId; }

    Tarvik::String* Name = nullptr;
    int32_t AvatarId = 0;
};

// What both windows share: the name field's rules, the suggestion and the Submitted event.
class NameEntryWindow : public WindowBase
{
    TARVIK_CLASS(NameEntryWindow, WindowBase)

public:
    // None, empty, or white space only.
    static bool IsBlank(Tarvik::String* text);

    void add_Submitted(Tarvik::Action<ProfileEditRequest*>* h) { Tarvik::AddHandler(Submitted, h); }
    void remove_Submitted(Tarvik::Action<ProfileEditRequest*>* h) { Tarvik::RemoveHandler(Submitted, h); }

    void SuggestName();
    // The first tap on a suggestion clears it, so the player types from scratch.
    void OnNameSelected(Tarvik::String* text);
    void OnNameChanged(Tarvik::String* text);
    // Leaving the field blank brings the suggestion back.
    void OnNameEndEdit(Tarvik::String* text);

    Tarvik::Action<ProfileEditRequest*>* Submitted = nullptr;
    Zorva::Text::RGX_InputField* nameField = nullptr;
    ZorvaEngine::UI::Button* confirmButton = nullptr;
    ZorvaEngine::UI::Button* suggestButton = nullptr;
    Tarvik::String* suggestion = nullptr;
    bool showingSuggestion = false;

protected:
    // Raises Submitted (when it has handlers) with the text as typed, then hides.
    void SubmitAs(int32_t avatarId);
    void ListenToField(bool on);
    static void ListenToButton(ZorvaEngine::UI::Button* button, ZorvaEngine::Events::EventCallback* call, bool on);

private:
    ZorvaEngine::Events::EventCallbackOf<Tarvik::String*>* m_SelectCall = nullptr;
    ZorvaEngine::Events::EventCallbackOf<Tarvik::String*>* m_ChangeCall = nullptr;
    ZorvaEngine::Events::EventCallbackOf<Tarvik::String*>* m_EndEditCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_SuggestCall = nullptr;
};

class NameEditorWindow final : public NameEntryWindow
{
    TARVIK_CLASS(NameEditorWindow, NameEntryWindow)

public:
    static constexpr int32_t kId = 16;

    NameEditorWindow() = default;

    int32_t get_Id() override { return kId; }
    bool get_BringToFront() override { return true; }

    void OnEnable();
    void OnDisable();
    // Nothing for a blank name.
    void Submit();
    void Close() { Hide(); }

    ZorvaEngine::UI::Button* closeButton = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_SubmitCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_CloseCall = nullptr;
};

// One avatar to choose in the profile editor.
class AvatarOptionView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AvatarOptionView, ZorvaEngine::MonoBehaviour)

public:
    AvatarOptionView() = default;

    void add_Selected(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(Selected, h); }
    void remove_Selected(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(Selected, h); }
    void Setup(AvatarEntry* entry);
    void SetOn(bool on);
    // The option's click (its toggle's listener in the prefab).
    void RaiseSelected();
    int32_t get_AvatarId() { return avatarId; }
    void set_AvatarId(int32_t value) { avatarId = value; }
    ZorvaEngine::UI::Image* get_Image() { return image; }

    Tarvik::Action<int32_t>* Selected = nullptr;
    int32_t avatarId = 0;
    ZorvaEngine::UI::Image* image = nullptr;
    ZorvaEngine::UI::Toggle* toggle = nullptr;
};

class ProfileEditorWindow final : public NameEntryWindow
{
    TARVIK_CLASS(ProfileEditorWindow, NameEntryWindow)

public:
    static constexpr int32_t kId = 15;

    ProfileEditorWindow();

    int32_t get_Id() override { return kId; }

    void OnEnable();
    void OnDisable();
    // Nothing when the trimmed name is empty.
    void Submit();
    // Nothing for an id the catalogue does not hold; else exactly that option's toggle is on.
    void SelectAvatar(int32_t id);

    Tarvik::List<AvatarOptionView*>* options = nullptr;
    AvatarCatalogue* catalogue = nullptr;
    int32_t selectedAvatarId = 0;

private:
    ZorvaEngine::Events::EventCallback* m_SubmitCall = nullptr;
    Tarvik::Action<int32_t>* m_SelectHandler = nullptr;
};
} // namespace Game
