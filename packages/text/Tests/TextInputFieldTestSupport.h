#pragma once
// Text-package input fields on an overlay canvas drawn on Mesa (400 x 300; canvas point (x - 200, y - 150) at
// pixel (x, y)): a field on a white raw image centred at the canvas origin, a viewport of the same size, and in
// it a canvas text and a placeholder text in the test font (every glyph advances 20 units at size 20, line
// ascender 20 and descender -4 about the baseline). One event system without input modules (so the composition
// string is the input manager's), the shell's keyboard and pasteboard of the test's own, key events queued as
// the shell queues them.

#include "packages/text/Tests/CanvasTextTestSupport.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/text/core/RGX_EventHub.h"
#include "packages/ui/Tests/KeyboardShellSupport.h"
#include "packages/ui/Tests/SelectableSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/KeyCode.h"

#include <string>
#include <vector>

namespace textinputfieldtest
{
using namespace canvastexttest;
using Zorva::Text::RGX_InputField;
using CV = RGX_InputField::CharacterValidation;
using ZorvaEngine::RectTransform;

class TextInputFieldTest : public CanvasTextTestOf<SelectableTest>
{
protected:
    static constexpr float kSize = 20.0f;

    void SetUp() override
    {
        CanvasTextTestOf<SelectableTest>::SetUp();
        RGX_EventHub::InitializeClass();
        RGX_InputField::s_platformOverride = -1;
        // The player runs: fields build their caret objects and follow their texts' layouts.
        SetIsWorldPlaying(true);
        m_font = Font(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -.@'_*", Coloured("Text"));
        m_settings->defaultFontAsset = m_font;
        m_inputManager = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_inputManager);
        inputfieldtest::s_Keyboard = &m_keyboard;
        inputfieldtest::s_Pasteboard = &m_pasteboard;
        inputfieldtest::InstallShell();
        GetEventQueue().ClearEvents();
        m_system = NewEventSystem();
        s_changes.clear();
        s_endEdits.clear();
        s_submits.clear();
    }
    void TearDown() override
    {
        GetEventQueue().ClearEvents();
        SetSystemClipboard(nullptr, nullptr);
        RGX_InputField::s_platformOverride = -1;
        for (Tarvik::GCHandle handle : m_fields)
            Tarvik::FreeHandle(handle);
        m_fields.clear();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_inputManager);
        SetIsWorldPlaying(false);
        CanvasTextTestOf<SelectableTest>::TearDown();
        inputfieldtest::s_Keyboard = nullptr;
        inputfieldtest::s_Pasteboard = nullptr;
    }

    // A field of `size` with its viewport, text and placeholder, enabled again once they are set (what the
    // stored object's enable does).
    RGX_InputField* NewField(Vector2 size = Vector2(300, 40), bool withFont = true)
    {
        RGX_InputField* field = NewControl<RGX_InputField>("field", Canvas(), Vector2(0, 0), size);
        m_fields.push_back(Tarvik::NewStrongHandle(field));
        ZorvaEngine::GameObject* viewport = UIObject("viewport", field->get_gameObject(), size);
        RectOf(viewport)->set_sizeDelta(size);
        RGX_CanvasText* text = NewText(nullptr, viewport, size);
        text->set_fontSize(kSize);
        if (!withFont)
            text->m_fontAsset = nullptr;
        RGX_CanvasText* placeholder = NewText("Enter digits", viewport, size);
        placeholder->set_fontSize(kSize);
        field->set_viewport(RectOf(viewport));
        field->set_textComponent(text);
        field->set_placeholder(placeholder);
        field->set_enabled(false);
        field->set_enabled(true);
        AddListeners(field);
        return field;
    }
    static void AddListeners(RGX_InputField* field)
    {
        using Callback = ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*>::Callback;
        field->get_onValueChanged()->AddListener(
            Callback::Create<Callback>(+[](Tarvik::String* s) { s_changes.push_back(s->ToUtf8()); }));
        field->get_onEndEdit()->AddListener(
            Callback::Create<Callback>(+[](Tarvik::String* s) { s_endEdits.push_back(s->ToUtf8()); }));
        field->get_onSubmit()->AddListener(
            Callback::Create<Callback>(+[](Tarvik::String* s) { s_submits.push_back(s->ToUtf8()); }));
    }
    // Activation asks; the next late update focuses.
    static void Focus(RGX_InputField* field)
    {
        field->ActivateInputField();
        field->LateUpdate();
        ASSERT_TRUE(field->get_hasFocus());
    }
    // Focused taking key events in place, as a hardware keyboard does it beside the on-screen one.
    static void FocusForKeys(RGX_InputField* field)
    {
        field->set_shouldHideMobileInput(true);
        Focus(field);
    }
    // The text's layout after the registry's rebuild, as the next frame sees it.
    static void Layout() { WillRender(); }
    void Key(RGX_InputField* field, ZorvaEngine::KeyCode key, char16_t character = 0, int32_t modifiers = 0)
    {
        EventRecord record;
        record.type = EventRecord::kKeyDown;
        record.keyCode = uint16_t(key);
        record.character = character;
        record.modifiers = modifiers;
        GetEventQueue().QueueEvent(record);
        field->OnUpdateSelected(Tarvik::New<ZorvaEngine::UI::BaseEventData>(m_system));
        Layout();
    }
    void Type(RGX_InputField* field, const std::u16string& units)
    {
        for (char16_t c : units)
            Key(field, ZorvaEngine::KeyCode::None, c);
    }
    static std::string Value(RGX_InputField* field) { return field->get_text()->ToUtf8(); }
    static std::u16string Units(RGX_InputField* field) { return std::u16string(field->get_text()->View()); }
    static std::u16string Label(RGX_InputField* field)
    {
        return std::u16string(field->get_textComponent()->get_text()->View());
    }
    static Tarvik::String* S(const char* utf8) { return Tarvik::String::New(utf8); }
    static ZorvaEngine::Mesh* CaretMesh(RGX_InputField* field) { return field->m_caretMesh; }
    static int VertexCount(RGX_InputField* field)
    {
        ZorvaEngine::Mesh* mesh = field->m_caretMesh;
        return mesh != nullptr && mesh->get_vertices() != nullptr ? mesh->get_vertices()->Length() : 0;
    }

    InputManager* m_inputManager = nullptr;
    inputfieldtest::Keyboard m_keyboard;
    std::string m_pasteboard;
    ZorvaEngine::UI::EventSystem* m_system = nullptr;
    std::vector<Tarvik::GCHandle> m_fields;
    static inline std::vector<std::string> s_changes;
    static inline std::vector<std::string> s_endEdits;
    static inline std::vector<std::string> s_submits;
};
} // namespace textinputfieldtest
