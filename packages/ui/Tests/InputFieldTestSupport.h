#pragma once
// Input fields on overlay canvases drawn on Mesa (400 x 300, canvas point (x - 200, y - 150) at screen pixel
// (x, y)): a field on a raw image with a child text in a dynamic DejaVu Sans font and a placeholder text, one
// event system, an on-screen keyboard and a pasteboard of the test's own in the shell, key events queued as
// the shell queues them.

#include "packages/ui/Core/Tests/TextTestSupport.h"
#include "packages/ui/InputField.h"
#include "packages/ui/Tests/KeyboardShellSupport.h"
#include "packages/ui/Tests/SelectableSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

#include <string>


inline Tarvik::String* FieldText(const char* utf8)
{
    return Tarvik::String::New(utf8);
}

class InputFieldTest : public TextTestOf<SelectableTest>
{
public:
    using InputField = ZorvaEngine::UI::InputField;

    void SetUp() override
    {
        TextTestOf<SelectableTest>::SetUp();
        // The composition string and composition mode live in the input manager.
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        inputfieldtest::s_Keyboard = &m_Keyboard;
        inputfieldtest::s_Pasteboard = &m_Pasteboard;
        inputfieldtest::InstallShell();
        GetEventQueue().ClearEvents();
        m_System = NewEventSystem();
        m_Canvas = CanvasObject();
        s_Changes.clear();
        s_EndEdits.clear();
    }
    void TearDown() override
    {
        GetEventQueue().ClearEvents();
        SetSystemClipboard(nullptr, nullptr);
        for (Tarvik::GCHandle handle : m_Fields)
        {
            if (auto* field = static_cast<InputField*>(Tarvik::HandleTarget(handle)))
            {
                if (field->m_InputTextCache != nullptr)
                    field->m_InputTextCache->Dispose();
                if (ZorvaEngine::Object::op_Implicit(field->m_Mesh))
                    ZorvaEngine::Object::DestroyImmediate(field->m_Mesh);
            }
            Tarvik::FreeHandle(handle);
        }
        m_Fields.clear();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        TextTestOf<SelectableTest>::TearDown();
        inputfieldtest::s_Keyboard = nullptr;
        inputfieldtest::s_Pasteboard = nullptr;
    }

    // A field of `size` at canvas point `at` whose text fills it less a 10-unit margin, with a placeholder.
    InputField* NewField(ZorvaEngine::Vector2 size = ZorvaEngine::Vector2(240, 40),
                         ZorvaEngine::Vector2 at = ZorvaEngine::Vector2(0, 0))
    {
        InputField* field = NewControl<InputField>("field", m_Canvas, at, size);
        m_Fields.push_back(Tarvik::NewStrongHandle(field));
        ZorvaEngine::Font* font = DynamicFont();
        const ZorvaEngine::Vector2 inner(size.x - 20, size.y - 10);
        Text* text = NewText("text", field->get_gameObject(), font, "", inner);
        text->set_color(ZorvaEngine::Color(0, 0, 0, 1));
        text->set_supportRichText(false);
        Text* placeholder = NewText("placeholder", field->get_gameObject(), font, "Enter text...", inner);
        field->set_textComponent(text);
        field->set_placeholder(placeholder);
        // What the field's enable does once its text exists.
        field->set_enabled(false);
        field->set_enabled(true);
        AddListeners(field);
        return field;
    }
    static void AddListeners(InputField* field)
    {
        using Callback = ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*>::Callback;
        field->get_onValueChanged()->AddListener(
            Callback::Create<Callback>(+[](Tarvik::String* s) { s_Changes.push_back(s->ToUtf8()); }));
        field->get_onEndEdit()->AddListener(
            Callback::Create<Callback>(+[](Tarvik::String* s) { s_EndEdits.push_back(s->ToUtf8()); }));
    }
    // Focused as a tap does it: activation asks, the next late update opens the keyboard.
    static void Focus(InputField* field)
    {
        field->ActivateInputField();
        field->LateUpdate();
        ASSERT_TRUE(field->get_isFocused());
    }
    // Focused with a keyboard that lets the field edit in place, as a hardware keyboard does.
    static void FocusForKeys(InputField* field)
    {
        Focus(field);
        field->m_TouchKeyboardAllowsInPlaceEditing = true;
    }
    // A key-down the shell queued, handled by the field's update-selected message.
    void Key(InputField* field, ZorvaEngine::KeyCode key, char16_t character = 0, int32_t modifiers = 0)
    {
        EventRecord record;
        record.type = EventRecord::kKeyDown;
        record.keyCode = uint16_t(key);
        record.character = character;
        record.modifiers = modifiers;
        GetEventQueue().QueueEvent(record);
        field->OnUpdateSelected(Tarvik::New<ZorvaEngine::UI::BaseEventData>(m_System));
    }
    void Type(InputField* field, const std::u16string& units)
    {
        for (char16_t c : units)
            Key(field, ZorvaEngine::KeyCode::None, c);
    }
    static std::string Value(InputField* field) { return field->get_text()->ToUtf8(); }
    static std::string Label(InputField* field) { return field->get_textComponent()->get_text()->ToUtf8(); }

    InputManager* m_Input = nullptr;
    inputfieldtest::Keyboard m_Keyboard;
    std::string m_Pasteboard;
    ZorvaEngine::UI::EventSystem* m_System = nullptr;
    ZorvaEngine::GameObject* m_Canvas = nullptr;
    std::vector<Tarvik::GCHandle> m_Fields;
    static inline std::vector<std::string> s_Changes;
    static inline std::vector<std::string> s_EndEdits;
};
