/*
 * Implements a text entry field that owns its string, caret and selection and takes edits from key
 * events or an on-screen keyboard. Key events run from OnUpdateSelected through KeyPressed, Append
 * and Insert to UpdateLabel, which lays out the text and gives the text component the slice that
 * fits. With a keyboard that has its own box, LateUpdate exchanges text and selection instead.
 * Activation requests set a flag that LateUpdate acts on, and DeactivateInputField ends the
 * session. UpdateGeometry draws caret or highlight as a separate mesh. m_CaretPosition is the
 * selection's anchor, m_CaretSelectPosition its moving end, and m_DrawStart and m_DrawEnd bound
 * the visible slice.
 */
#include "packages/ui/InputField.h"

#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/FormerNames.h"
#include "packages/ui/Core/PropertySetters.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"
#include "packages/ui/EventSystem/InputModules/BaseInputModule.h"
#include "packages/ui/Layout/LayoutElement.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Display.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <cmath>

namespace ZorvaEngine::UI
{
namespace
{
// Copies the characters into a std::u16string that can be edited in place; a null string becomes
// an empty one, so callers need no null check of their own.
std::u16string U16(Tarvik::String* s)
{
    return s == nullptr ? std::u16string() : std::u16string(s->View());
}
// The length is passed along, so the result does not depend on a terminator and a zero character
// inside the text survives.
Tarvik::String* Str(const std::u16string& s)
{
    return Tarvik::String::NewUtf16(s.data(), int32_t(s.size()));
}
// std::remove only shifts the kept characters forward and returns the new end; the erase is what
// shortens the string.
void RemoveAll(std::u16string& s, char16_t c)
{
    s.erase(std::remove(s.begin(), s.end(), c), s.end());
}
// ASCII letters only: an accented letter such as 'é' counts as no letter, so the Alphanumeric,
// Name and EmailAddress validations refuse it.
bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
// Covers high and low surrogates alike, the halves by which UTF-16 writes a character above
// U+FFFF.
bool IsSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}
// The platforms whose on-screen keyboard brings its own text box.
bool MobilePlatform()
{
    // The numbers are compared as they come from Application, so this list has to follow the
    // platform numbering used there.
    const int32_t platform = Application::get_platform();
    return platform == 8 || platform == 11 || platform == 31;
}
} // namespace

InputField::InputField()
    : m_OnEndEdit(Tarvik::New<SubmitEvent>()), m_OnValueChanged(Tarvik::New<OnChangeEvent>()),
      m_Text(Tarvik::String::New("")), m_OriginalText(Tarvik::String::New("")), m_ProcessingEvent(Tarvik::New<Event>())
{
    EnforceTextHOverflow();
}

// Hands out a copy for editing; changes reach the field only when they are passed back through
// SetValue.
std::u16string InputField::Value() const
{
    return U16(m_Text);
}

// Replaces the string and nothing else: no validation, no caret clamp, no event and no redraw.
// Callers do these themselves, and in the order they need.
void InputField::SetValue(const std::u16string& value)
{
    m_Text = Str(value);
}

// Asks the current input module's BaseInput first, so that a module with its own input source also
// supplies the composition, and falls back to Input when the event system, the module or its input
// is not alive.
Tarvik::String* InputField::get_compositionString()
{
    EventSystem* system = EventSystem::get_current();
    if (Alive(system) && Alive(system->get_currentInputModule()))
        if (BaseInput* input = system->get_currentInputModule()->get_input(); Alive(input))
            return input->get_compositionString();
    return Input::get_compositionString();
}

// The drawn caret stands behind the text still being composed. With m_CaretPosition at 3 and a
// two-character composition this returns 5, although m_Text does not hold those two characters
// yet.
int32_t InputField::get_caretPositionInternal()
{
    Tarvik::String* composition = get_compositionString();
    return m_CaretPosition + (composition != nullptr ? composition->Length() : 0);
}
// Stores the value first and clamps it against the present m_Text, so after an edit the new text
// must be set before the caret. Setting the caret first would cut it to the old length.
void InputField::set_caretPositionInternal(int32_t value)
{
    m_CaretPosition = value;
    ClampPos(m_CaretPosition);
}
// The moving end is shifted by the composition length just as the anchor is, so an empty selection
// stays empty while text is being composed.
int32_t InputField::get_caretSelectPositionInternal()
{
    Tarvik::String* composition = get_compositionString();
    return m_CaretSelectPosition + (composition != nullptr ? composition->Length() : 0);
}
void InputField::set_caretSelectPositionInternal(int32_t value)
{
    m_CaretSelectPosition = value;
    ClampPos(m_CaretSelectPosition);
}
// The length itself is a valid position, as the caret can stand behind the last character. A null
// m_Text counts as empty and gives 0.
void InputField::ClampPos(int32_t& pos)
{
    pos = std::clamp(pos, 0, m_Text != nullptr ? m_Text->Length() : 0);
}

// Moves anchor and focus to the same place, which leaves no selection. Both calls are ignored
// while a composition is open.
void InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}
// Ignored during a composition, because the pending text is shown at the caret and moving the
// caret would move that text with it.
void InputField::set_selectionAnchorPosition(int32_t value)
{
    if (get_compositionString()->Length() != 0)
        return;
    m_CaretPosition = value;
    ClampPos(m_CaretPosition);
}
void InputField::set_selectionFocusPosition(int32_t value)
{
    if (get_compositionString()->Length() != 0)
        return;
    m_CaretSelectPosition = value;
    ClampPos(m_CaretSelectPosition);
}

// Created on first use. It holds the layout of the whole text, whereas the text component's own
// generator lays out the visible slice alone, so indices into one do not fit the other once the
// field has scrolled.
TextGenerator* InputField::get_cachedInputTextGenerator()
{
    if (m_InputTextCache == nullptr)
        m_InputTextCache = Tarvik::New<TextGenerator>();
    return m_InputTextCache;
}

// Created again on demand after OnDisable has destroyed the mesh and cleared the pointer.
Mesh* InputField::get_mesh()
{
    if (m_Mesh == nullptr)
        m_Mesh = Tarvik::New<Mesh>();
    return m_Mesh;
}

// m_HideMobileInput counts only on the platforms listed in MobilePlatform; elsewhere the answer is
// true whatever the field says.
bool InputField::get_shouldHideMobileInput()
{
    return MobilePlatform() ? m_HideMobileInput : true;
}

// Tells whether the field itself takes the edits. It is true without an on-screen keyboard, or
// when the keyboard reported in-place editing as ActivateInputFieldInternal opened it. Otherwise
// Append refuses characters and LateUpdate copies the keyboard's text.
bool InputField::InPlaceEditing()
{
    return !TouchScreenKeyboard::get_keyboardSupported() || m_TouchKeyboardAllowsInPlaceEditing;
}

// Properties.

void InputField::set_caretBlinkRate(float value)
{
    // A running blink reads the rate afresh on each pass, so a change needs no restart; this call
    // is for the case where no blink runs yet, or where a rate of 0 has to leave the caret shown.
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::set_caretWidth(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_CaretWidth, value))
        MarkGeometryAsDirty();
}

void InputField::set_textComponent(Text* value)
{
    // The callbacks have to move along with the component: the old one would otherwise go on
    // calling this field, and the new one would not report its changes.
    if (m_TextComponent == value)
        return;
    // OnEnable creates the three callbacks together, so one null test stands for them all. Before
    // the first enable there is nothing to unregister, and OnEnable does the registering later.
    if (Alive(m_TextComponent) && m_MarkGeometryAsDirty != nullptr)
    {
        m_TextComponent->UnregisterDirtyVerticesCallback(m_MarkGeometryAsDirty);
        m_TextComponent->UnregisterDirtyVerticesCallback(m_UpdateLabel);
        m_TextComponent->UnregisterDirtyMaterialCallback(m_UpdateCaretMaterial);
    }
    m_TextComponent = value;
    // A new component has its own overflow setting, which must be brought in line with this
    // field's line type.
    EnforceTextHOverflow();
    if (Alive(m_TextComponent) && m_MarkGeometryAsDirty != nullptr)
    {
        m_TextComponent->RegisterDirtyVerticesCallback(m_MarkGeometryAsDirty);
        m_TextComponent->RegisterDirtyVerticesCallback(m_UpdateLabel);
        m_TextComponent->RegisterDirtyMaterialCallback(m_UpdateCaretMaterial);
    }
}

// The stored colour counts only when m_CustomCaretColor is set; otherwise the caret follows the
// text's colour. Without a live text component the stored colour is used after all.
Color InputField::get_caretColor()
{
    if (m_CustomCaretColor || !Alive(m_TextComponent))
        return m_CaretColor;
    return m_TextComponent->get_color();
}
// The colour is stored even while m_CustomCaretColor is off, and it shows once that flag is turned
// on.
void InputField::set_caretColor(Color value)
{
    if (SetPropertyUtility::SetColor(m_CaretColor, value))
        MarkGeometryAsDirty();
}
void InputField::set_customCaretColor(bool value)
{
    if (SetPropertyUtility::SetStruct(m_CustomCaretColor, value))
        MarkGeometryAsDirty();
}
void InputField::set_selectionColor(Color value)
{
    if (SetPropertyUtility::SetColor(m_SelectionColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_characterLimit(int32_t value)
{
    // Negative limits become 0, which the rest of the code reads as "no limit". Text already in
    // the field is not shortened here; the limit takes effect when text is next set or entered.
    if (!SetPropertyUtility::SetStruct(m_CharacterLimit, std::max(0, value)))
        return;
    UpdateLabel();
    // An open keyboard was given the old limit when it was opened, so it has to be told about the
    // new one.
    if (m_Keyboard != nullptr)
        m_Keyboard->set_characterLimit(m_CharacterLimit);
}

void InputField::set_contentType(ContentType value)
{
    if (SetPropertyUtility::SetStruct(m_ContentType, value))
        EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    if (!SetPropertyUtility::SetStruct(m_LineType, value))
        return;
    // These content types leave the line type open, so they survive the change. One that demands a
    // single line no longer describes the field and turns into Custom.
    SetToCustomIfContentTypeIs({ContentType::Standard, ContentType::Autocorrected, ContentType::Custom});
    EnforceTextHOverflow();
}

// A content type is a preset for input type, keyboard and validation. Changing one of those by
// hand breaks the preset, so the field becomes Custom and a later EnforceContentType does not put
// the preset's value back.
void InputField::set_inputType(InputType value)
{
    if (SetPropertyUtility::SetStruct(m_InputType, value))
        SetToCustom();
}
void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
        SetToCustom();
}
void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
        SetToCustom();
}
// Redraws the label because the character takes the place of the real text in password fields;
// m_Text itself does not change.
void InputField::set_asteriskChar(char16_t value)
{
    if (SetPropertyUtility::SetStruct(m_AsteriskChar, value))
        UpdateLabel();
}

// Content types that keep the line type: any other becomes custom when the line type changes.
void InputField::SetToCustomIfContentTypeIs(std::initializer_list<ContentType> keep)
{
    // A field that is Custom already has nothing to lose, whether or not the caller listed Custom.
    if (m_ContentType == ContentType::Custom)
        return;
    for (ContentType type : keep)
        if (m_ContentType == type)
            return;
    m_ContentType = ContentType::Custom;
}

void InputField::SetToCustom()
{
    if (m_ContentType != ContentType::Custom)
        m_ContentType = ContentType::Custom;
}

// Copies the preset of the present content type into the single settings. It writes the fields
// directly and not through their setters, which would turn the content type into Custom halfway
// through.
void InputField::EnforceContentType()
{
    struct Preset
    {
        // False for presets that work with one line or several; these leave the user's line type
        // alone.
        bool setsLineType;
        InputType input;
        CharacterValidation validation;
        TouchScreenKeyboardType keyboard;
    };
    using CV = CharacterValidation;
    using KT = TouchScreenKeyboardType;
    // The row is picked by the numeric value of ContentType, so the rows must stand in the order
    // of that enum, and a new content type needs its row at the matching place.
    static const Preset kPresets[] = {
        {false, InputType::Standard, CV::None, KT::Default},
        {false, InputType::AutoCorrect, CV::None, KT::Default},
        {true, InputType::Standard, CV::Integer, KT::NumberPad},
        {true, InputType::Standard, CV::Decimal, KT::NumbersAndPunctuation},
        {true, InputType::Standard, CV::Alphanumeric, KT::ASCIICapable},
        {true, InputType::Standard, CV::Name, KT::NamePhonePad},
        {true, InputType::Standard, CV::EmailAddress, KT::EmailAddress},
        {true, InputType::Password, CV::None, KT::Default},
        {true, InputType::Password, CV::Integer, KT::NumberPad},
    };
    const int32_t index = int32_t(m_ContentType);
    // A content type without a row changes none of the settings, which keeps hand-made choices
    // intact.
    if (index >= 0 && index < int32_t(std::size(kPresets)))
    {
        const Preset& preset = kPresets[index];
        if (preset.setsLineType)
            m_LineType = LineType::SingleLine;
        m_InputType = preset.input;
        m_CharacterValidation = preset.validation;
        m_KeyboardType = preset.keyboard;
    }
    EnforceTextHOverflow();
}

// Has to run again whenever the line type or the text component changes. Without a live component
// it does nothing, and set_textComponent catches up later.
void InputField::EnforceTextHOverflow()
{
    if (!Alive(m_TextComponent))
        return;
    m_TextComponent->set_horizontalOverflow(get_multiLine() ? 0 : 1);
}

// The value.

void InputField::SetText(Tarvik::String* value, bool sendCallback)
{
    // Setting the text it already has is a no-op: no event, no caret change and no redraw. This
    // also ends the loop when a value-changed listener writes the same text back.
    if (Tarvik::String::Equals(get_text(), value))
        return;
    std::u16string v = U16(value);
    RemoveAll(v, kClipboardNull);
    // A single-line field drops line breaks instead of cutting the text at them, so "ab", a line
    // feed and "cd" become "abcd".
    if (m_LineType == LineType::SingleLine)
    {
        RemoveAll(v, u'\r');
        RemoveAll(v, u'\n');
    }
    if (m_OnValidateInput != nullptr || m_CharacterValidation != CharacterValidation::None)
    {
        // With a validator the text is rebuilt one character at a time, each judged against what
        // has been accepted so far, as if it had been typed at the end.
        m_Text = Tarvik::String::New("");
        // Validate looks at the caret as well as at its arguments. Putting both ends behind the
        // text keeps an old selection at the start from being taken for one that is about to be
        // replaced.
        m_CaretPosition = m_CaretSelectPosition = int32_t(v.size());
        // The limit counts characters read, not characters kept. With a limit of 3 and Integer
        // validation, "a1b2" is read up to "a1b" and gives "1".
        const int32_t n = m_CharacterLimit > 0 ? std::min(m_CharacterLimit, int32_t(v.size())) : int32_t(v.size());
        std::u16string built;
        for (int32_t i = 0; i < n; ++i)
        {
            const char16_t c = ValidateOrCallback(built, int32_t(built.size()), v[size_t(i)]);
            // A zero from the validator means "drop this character"; any other value is stored,
            // and it may differ from the one passed in.
            if (c != 0)
                built.push_back(c);
        }
        SetValue(built);
    }
    else
    {
        if (m_CharacterLimit > 0 && int32_t(v.size()) > m_CharacterLimit)
            v.resize(size_t(m_CharacterLimit));
        SetValue(v);
    }
    // The keyboard gets the text after filtering, so that LateUpdate does not see a difference and
    // copy the old text back.
    if (m_Keyboard != nullptr)
        m_Keyboard->set_text(m_Text);
    // A shorter text can leave the caret behind its end. If the anchor is too far right both ends
    // go to the end of the text; if only the focus is, the anchor stays and the selection shrinks.
    if (m_CaretPosition > m_Text->Length())
        m_CaretPosition = m_CaretSelectPosition = m_Text->Length();
    else if (m_CaretSelectPosition > m_Text->Length())
        m_CaretSelectPosition = m_Text->Length();
    // Listeners run before the label is rebuilt, so text that a listener sets in its turn is what
    // UpdateLabel draws.
    if (sendCallback)
        SendOnValueChanged();
    UpdateLabel();
}

// The callback replaces the built-in validation and is not combined with it. The text passed in is
// the one built so far, not m_Text, because callers are still assembling the new value.
char16_t InputField::ValidateOrCallback(const std::u16string& text, int32_t pos, char16_t c)
{
    if (m_OnValidateInput != nullptr)
        return m_OnValidateInput->Invoke(Str(text), pos, c);
    if (m_CharacterValidation != CharacterValidation::None)
        return Validate(Str(text), pos, c);
    return c;
}

// Returns the character to insert, possibly in another case, or 0 to refuse it. A disabled
// component lets everything through. It reads the live caret and selection, so the result depends
// on more than the three arguments.
char16_t InputField::Validate(Tarvik::String* textString, int32_t pos, char16_t ch)
{
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    const std::u16string text = U16(textString);
    const int32_t length = int32_t(text.size());
    auto at = [&](int32_t i) { return text[size_t(i)]; };
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
    {
        // Nothing may go in front of a leading minus: in "-12" with the caret at 0 a '3' is
        // refused, as "3-12" is no number.
        const bool cursorBeforeDash = pos == 0 && length > 0 && at(0) == u'-';
        // When the selection covers the minus, typing replaces it, so the rule above is lifted.
        // Both directions are tested because either end of the selection can be the one at 0.
        const bool dashInSelection = length > 0 && at(0) == u'-' &&
                                     ((get_caretPositionInternal() == 0 && get_caretSelectPositionInternal() > 0) ||
                                      (get_caretSelectPositionInternal() == 0 && get_caretPositionInternal() > 0));
        const bool selectionAtStart = get_caretPositionInternal() == 0 || get_caretSelectPositionInternal() == 0;
        if (cursorBeforeDash && !dashInSelection)
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        if (ch == u'-' && (pos == 0 || selectionAtStart))
            return ch;
        // Point and comma count as the same separator and one is allowed in total: with "1,5" in
        // the field a '.' is refused.
        if ((ch == u'.' || ch == u',') && m_CharacterValidation == CharacterValidation::Decimal &&
            text.find_first_of(u".,") == std::u16string::npos)
            return ch;
        return 0;
    }
    case CharacterValidation::Alphanumeric:
        return IsLetter(ch) || (ch >= u'0' && ch <= u'9') ? ch : 0;
    case CharacterValidation::Name:
    {
        const char16_t previous = pos > 0 && pos <= length ? at(pos - 1) : u' ';
        const char16_t next = pos < length ? at(pos) : u'\n';
        if (IsLetter(ch))
        {
            const bool lower = ch >= u'a' && ch <= u'z';
            // The first letter of a word becomes upper case and capitals inside a word become
            // lower case: 'a' after "Ann " turns into 'A', and 'N' after "An" into 'n'. After an
            // apostrophe the typed case is kept, so both "O'b" and "O'B" can be entered.
            if (lower && (pos == 0 || previous == u' '))
                return char16_t(ch - u'a' + u'A');
            if (!lower && pos > 0 && previous != u' ' && previous != u'\'')
                return char16_t(ch - u'A' + u'a');
            return ch;
        }
        if (ch == u'\'')
        {
            if (text.find(kNameApostrophe) != std::u16string::npos)
                return 0;
            // An apostrophe may not touch a space or another apostrophe on either side. An
            // insertion in the middle must look both ways, since the neighbour on the right is
            // already there.
            if (previous == u' ' || previous == u'\'' || next == u' ' || next == u'\'')
                return 0;
            if (pos == 0)
                return 0;
            return ch;
        }
        if (ch == u' ')
        {
            // Spaces are kept single, off the start of the text and away from apostrophes, which
            // the capital rule above depends on.
            if (pos == 0 || previous == u' ' || previous == u'\'' || next == u' ' || next == u'\'')
                return 0;
            return ch;
        }
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if (IsLetter(ch) || (ch >= u'0' && ch <= u'9'))
            return ch;
        // A second '@' is refused wherever it is typed.
        if (ch == u'@')
            return text.find(u'@') == std::u16string::npos ? ch : 0;
        if (std::u16string_view(kEmailSpecialCharacters).find(ch) != std::u16string_view::npos)
            return ch;
        if (ch == u'.')
        {
            if (length == 0)
                return ch;
            // The indices are clamped because pos may stand behind the last character. At the end
            // of "a." both lookups land on the last character, a point, so another '.' is refused.
            const char16_t here = at(std::clamp(pos, 0, length - 1));
            const char16_t after = at(std::clamp(pos + 1, 0, length - 1));
            return here != u'.' && after != u'.' ? ch : 0;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Rebuilds what the user sees: it lays out the full text, moves the visible slice so that it
// contains the selection's moving end, and hands that slice to the text component. Call it after
// changing the text or caret; it raises no value-changed event.
void InputField::UpdateLabel()
{
    if (!Alive(m_TextComponent) || !Alive(m_TextComponent->get_font()) || m_PreventFontCallback)
        return;
    // This method is itself a dirty-vertices callback of the component it writes to, so the flag
    // keeps a nested call from starting over. It is cleared on the last line, and a return added
    // in between would block later updates.
    m_PreventFontCallback = true;
    std::u16string fullText;
    Tarvik::String* composition = get_compositionString();
    if (composition->Length() > 0)
    {
        // Text still being composed is shown at the caret without being stored. With "abcd", the
        // caret at 2 and "xy" pending, the label reads "abxycd" while m_Text stays "abcd".
        const std::u16string value = Value();
        const size_t caret = size_t(std::clamp(m_CaretPosition, 0, int32_t(value.size())));
        fullText = value.substr(0, caret) + U16(composition) + value.substr(caret);
    }
    else
        fullText = Value();
    // One asterisk for each UTF-16 unit, so the masked string is as long as the real one and caret
    // indices hold for both.
    std::u16string processed =
        m_InputType == InputType::Password ? std::u16string(fullText.size(), m_AsteriskChar) : fullText;
    const bool isEmpty = fullText.empty();
    // A pending composition hides the placeholder too, as fullText includes it.
    if (Alive(m_Placeholder))
        m_Placeholder->set_enabled(isEmpty);
    // Without focus there is no caret to follow, so the slice is reset to the whole text before it
    // is fitted to the rect.
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = m_Text->Length();
    }
    if (!isEmpty)
    {
        const Vector2 extents = m_TextComponent->get_rectTransform()->get_rect().get_size();
        TextLayoutSettings settings = m_TextComponent->GetGenerationSettings(extents);
        // Lets the generator go on past the rect, as lines and characters outside it are needed to
        // find out how far to scroll.
        settings.allowOutOfBounds = true;
        get_cachedInputTextGenerator()->PopulateAndReport(Str(processed), settings, get_gameObject());
        // Needs the layout made just above. The moving end is passed, not the anchor, so the view
        // follows the side of the selection that the user is moving.
        SetDrawRangeToContainCaretPosition(get_caretSelectPositionInternal());
        // The draw range can reach past a text that has just become shorter; limiting the end and
        // testing for an empty range keep substr within the string.
        const int32_t end = std::min(m_DrawEnd, int32_t(processed.size()));
        processed =
            m_DrawStart < end ? processed.substr(size_t(m_DrawStart), size_t(end - m_DrawStart)) : std::u16string();
        // Restarts the blink, so the caret stays lit while the user types or moves it.
        SetCaretVisible();
    }
    m_TextComponent->set_text(Str(processed));
    MarkGeometryAsDirty();
    m_PreventFontCallback = false;
}

// Chooses m_DrawStart and m_DrawEnd so that caretPos lies in the visible slice and the slice fills
// the rect as far as it can. It changes the old range as little as possible, so the view scrolls
// only when the caret leaves it.
void InputField::SetDrawRangeToContainCaretPosition(int32_t caretPos)
{
    TextGenerator* generator = get_cachedInputTextGenerator();
    if (generator->get_lineCount() <= 0)
        return;
    Tarvik::List<UILineInfo>* lines = generator->get_lines();
    Tarvik::List<UICharInfo>* characters = generator->get_characters();
    const Vector2 size = m_TextComponent->get_rectTransform()->get_rect().get_size();
    const int32_t lineCount = lines->Count();
    // The last index of a line is the one before the next line's start; the last line has no
    // successor and runs to the visible character count.
    auto lineEnd = [&](int32_t line)
    { return line + 1 < lineCount ? (*lines)[line + 1].startCharIdx - 1 : generator->get_visibleCharacterCount(); };
    if (get_multiLine())
    {
        const float height = size.y;
        auto bottom = [&](int32_t line)
        {
            const UILineInfo& info = (*lines)[line];
            // Lines are measured downwards from topY. For the last line the leading is added back,
            // so that the gap below it does not count against the height.
            float b = info.topY - float(info.height);
            if (line == lineCount - 1)
                b += info.leading;
            return b;
        };
        int32_t caretLine = DetermineCharacterLine(caretPos, generator);
        if (caretPos > m_DrawEnd)
        {
            m_DrawEnd = lineEnd(caretLine);
            const float bottomY = bottom(caretLine);
            int32_t top = caretLine;
            while (top > 0 && (*lines)[top - 1].topY - bottomY <= height)
                --top;
            m_DrawStart = (*lines)[top].startCharIdx;
        }
        else
        {
            // The caret went past the top, so its line becomes the first one shown.
            if (caretPos < m_DrawStart)
                m_DrawStart = (*lines)[caretLine].startCharIdx;
            int32_t startLine = DetermineCharacterLine(m_DrawStart, generator);
            int32_t endLine = startLine;
            const float topY = (*lines)[startLine].topY;
            // Fills downwards from the first line, working out the end anew, since an edit may
            // have changed how many lines there are or how they wrap.
            while (endLine + 1 < lineCount && topY - bottom(endLine + 1) <= height)
                ++endLine;
            m_DrawEnd = lineEnd(endLine);
            const float bottomY = bottom(endLine);
            // If the text ends before the rect is full, earlier lines are pulled in, so deleting
            // the last lines does not leave an empty space at the bottom.
            while (startLine > 0 && (*lines)[startLine - 1].topY - bottomY <= height)
                --startLine;
            m_DrawStart = (*lines)[startLine].startCharIdx;
        }
        return;
    }
    const float width = size.x;
    // After a deletion the old end can lie behind the text, and the tests below compare the caret
    // with it.
    m_DrawEnd = std::min(m_DrawEnd, generator->get_visibleCharacterCount());
    auto advance = [&](int32_t i) { return (*characters)[i].charWidth; };
    // The caret is at or past the right edge, so the slice is filled backwards from it. With
    // characters 10 wide, a width of 50 and the caret at 8, it runs from 3 to 8. The second test
    // covers deleting at the end of a scrolled text, where earlier characters must move into view.
    if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
    {
        m_DrawEnd = caretPos;
        float used = 0.0f;
        m_DrawStart = caretPos;
        for (int32_t i = caretPos - 1; i >= 0; --i)
        {
            if (used + advance(i) > width)
                break;
            used += advance(i);
            m_DrawStart = i;
        }
        return;
    }
    // Caret left of the slice: the slice starts at the caret. From there it is filled forwards, so
    // with the sizes above and a caret at 2 it covers 2 to 7.
    if (caretPos < m_DrawStart)
        m_DrawStart = caretPos;
    m_DrawEnd = m_DrawStart;
    float used = 0.0f;
    for (int32_t i = m_DrawStart; i < generator->get_visibleCharacterCount(); ++i)
    {
        if (used + advance(i) > width)
            break;
        used += advance(i);
        m_DrawEnd = i + 1;
    }
}

// Queues this field for a graphic rebuild; the mesh is drawn later, when Rebuild is called, so
// several changes can share one rebuild.
void InputField::MarkGeometryAsDirty()
{
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

// The anchor goes to the end and the moving end to the start. UpdateLabel follows the moving end,
// so a long text then shows its beginning, and Shift with an arrow key changes the left side of
// the selection.
void InputField::SelectAll()
{
    m_CaretPosition = m_Text->Length();
    m_CaretSelectPosition = 0;
}

void InputField::SendOnValueChanged()
{
    UISystemProfilerApi::AddMarker(Tarvik::String::New("InputField.onValueChanged"), this);
    if (m_OnValueChanged != nullptr)
        m_OnValueChanged->Invoke(m_Text);
}

// Raises the end-edit event, with the text as it stands after a cancelled edit has been undone. It
// does so for submit, cancel and loss of focus alike.
void InputField::SendOnSubmit()
{
    UISystemProfilerApi::AddMarker(Tarvik::String::New("InputField.onEndEdit"), this);
    if (m_OnEndEdit != nullptr)
        m_OnEndEdit->Invoke(m_Text);
}

// Activation.

void InputField::ActivateInputField()
{
    // Only asks for activation. The work waits for LateUpdate, so a request made in the middle of
    // event handling does not change the selected object there and then.
    if (!Alive(m_TextComponent) || !Alive(m_TextComponent->get_font()) || !IsActive() || !IsInteractable())
        return;
    // The field still has focus but the user has put the keyboard away: it is shown again with the
    // present text, without a new session.
    if (get_isFocused() && m_Keyboard != nullptr && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    m_ShouldActivateNextUpdate = true;
}

// Opens an editing session: selects the object, opens the keyboard or turns on the input method,
// and remembers the text so that cancelling can bring it back. Called from LateUpdate when the
// field does not have focus yet.
void InputField::ActivateInputFieldInternal()
{
    EventSystem* system = EventSystem::get_current();
    if (!Alive(system))
        return;
    if (system->get_currentSelectedGameObject() != get_gameObject())
        system->SetSelectedGameObject(get_gameObject());
    BaseInput* input =
        Alive(system->get_currentInputModule()) ? system->get_currentInputModule()->get_input() : nullptr;
    if (TouchScreenKeyboard::get_keyboardSupported())
    {
        if (Alive(input) && input->get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        m_Keyboard = TouchScreenKeyboard::OpenKeyboard(m_Text, m_KeyboardType, m_InputType == InputType::AutoCorrect,
                                                       get_multiLine(), m_InputType == InputType::Password, false,
                                                       Tarvik::String::New(""), m_CharacterLimit);
        // Can be asked only after the keyboard has been opened. From here on InPlaceEditing uses
        // the answer.
        m_TouchKeyboardAllowsInPlaceEditing = TouchScreenKeyboard::get_inPlaceEditing();
        // With a keyboard the caret goes behind the text and nothing is selected; without one the
        // whole text is selected, so typing replaces it.
        MoveTextEnd(false);
    }
    else
    {
        if (Alive(input))
            input->set_imeCompositionMode(IMECompositionMode::On);
        else
            Input::set_imeCompositionMode(IMECompositionMode::On);
        SelectAll();
    }
    // Must be set before SetCaretVisible, which returns at once while m_AllowInput is false, and
    // before UpdateLabel, which would otherwise reset the draw range.
    m_AllowInput = true;
    m_OriginalText = m_Text;
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

// Closes the session and does nothing when none is open, so the several paths that lead here, such
// as deselection, Escape or disabling, can overlap without raising the end-edit event twice.
void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    // Cleared before any listener runs: a listener that calls back in here returns at the guard
    // above.
    m_AllowInput = false;
    if (Alive(m_Placeholder))
        m_Placeholder->set_enabled(m_Text->Length() == 0);
    if (Alive(m_TextComponent) && IsInteractable())
    {
        // Restores the text before the end-edit event, so listeners receive the original value
        // after a cancel.
        if (m_WasCanceled)
            set_text(m_OriginalText);
        SendOnSubmit();
        if (m_Keyboard != nullptr)
        {
            m_Keyboard->set_active(false);
            // A null m_Keyboard tells the other methods that no keyboard is open; callers that use
            // it after this method have to test it again.
            m_Keyboard = nullptr;
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        EventSystem* system = EventSystem::get_current();
        BaseInput* input = Alive(system) && Alive(system->get_currentInputModule())
                               ? system->get_currentInputModule()->get_input()
                               : nullptr;
        if (Alive(input))
            input->set_imeCompositionMode(IMECompositionMode::Auto);
        else
            Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    // The rebuild now finds m_AllowInput false and replaces caret or highlight with an empty mesh.
    MarkGeometryAsDirty();
}

// Selection events.

void InputField::OnSelect(BaseEventData* eventData)
{
    Selectable::OnSelect(eventData);
    // On the platform numbered 31 selecting the field does not start editing; a click or a submit
    // event does.
    if (Application::get_platform() != 31)
        ActivateInputField();
}

void InputField::OnDeselect(BaseEventData* eventData)
{
    // Ends the session first, so end-edit listeners run before the base class handles the
    // deselection.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnPointerClick(PointerEventData* eventData)
{
    if (eventData->get_button() != InputButton::Left)
        return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData*)
{
    if (!IsActive() || !IsInteractable())
        return;
    // A submit event on a field that has focus already is ignored here; while editing, Return is
    // handled in KeyPressed.
    if (!get_isFocused())
        m_ShouldActivateNextUpdate = true;
}

// Once the field has been pressed it stays highlighted for the rest of the session: the press
// itself goes through as Pressed, and later states are turned into Highlighted until
// DeactivateInputField clears the flag.
void InputField::DoStateTransition(SelectionState state, bool instant)
{
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

// Keys.

void InputField::OnUpdateSelected(BaseEventData* eventData)
{
    if (!get_isFocused())
        return;
    bool consumedEvent = false;
    // Drains the whole event queue, as several keys can arrive in one frame. One Event object is
    // filled again on each pass, so it must not be kept after the loop body.
    while (Event::PopEvent(m_ProcessingEvent))
    {
        const EventType type = m_ProcessingEvent->get_rawType();
        if (type == EventType::KeyDown)
        {
            consumedEvent = true;
            if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
            {
                DeactivateInputField();
                // Events still in the queue are not read by this field, as its session has just
                // ended.
                break;
            }
        }
        else if (type == EventType::ValidateCommand || type == EventType::ExecuteCommand)
        {
            Tarvik::String* command = m_ProcessingEvent->get_commandName();
            if (command != nullptr && command->View() == std::u16string_view(kSelectAllCommand))
            {
                SelectAll();
                consumedEvent = true;
            }
        }
    }
    // One redraw serves the whole batch, which is why the arrow key methods do not redraw by
    // themselves.
    if (consumedEvent)
        UpdateLabel();
    // The event is used up even when no key was pressed, so that others do not act on input meant
    // for the focused field.
    eventData->Use();
}

// Either end can be the smaller one, depending on the direction of the selection, so they are
// sorted before cutting. The result is empty without a selection.
Tarvik::String* InputField::SelectedString()
{
    if (!get_hasSelection())
        return Tarvik::String::New("");
    const int32_t a = std::min(get_caretPositionInternal(), get_caretSelectPositionInternal());
    const int32_t b = std::max(get_caretPositionInternal(), get_caretSelectPositionInternal());
    const std::u16string value = Value();
    return Str(value.substr(size_t(a), size_t(b - a)));
}

// Handles one key press. Editing and movement keys return from the switch; the others fall through
// to the character part at the end, which is how Ctrl+C held together with Shift differs from a
// copy. Finish asks the caller to end the session.
InputField::EditState InputField::KeyPressed(Event* evt)
{
    const int32_t modifiers = int32_t(evt->get_modifiers());
    // On the system family numbered 1 the Command key takes the place of Control in the shortcuts
    // and word jumps.
    const bool ctrl = SystemInfo::get_operatingSystemFamily() == 1
                          ? (modifiers & int32_t(EventModifiers::Command)) != 0
                          : (modifiers & int32_t(EventModifiers::Control)) != 0;
    const bool shift = (modifiers & int32_t(EventModifiers::Shift)) != 0;
    const bool alt = (modifiers & int32_t(EventModifiers::Alt)) != 0;
    // Shortcuts want the key by itself; Alt is left out because Ctrl with Alt types characters on
    // some keyboard layouts.
    const bool ctrlOnly = ctrl && !alt && !shift;
    switch (evt->get_keyCode())
    {
    case KeyCode::Backspace:
        Backspace();
        return EditState::Continue;
    case KeyCode::Delete:
        ForwardSpace();
        return EditState::Continue;
    case KeyCode::Home:
        MoveTextStart(shift);
        return EditState::Continue;
    case KeyCode::End:
        MoveTextEnd(shift);
        return EditState::Continue;
    case KeyCode::A:
        if (ctrlOnly)
        {
            SelectAll();
            return EditState::Continue;
        }
        break;
    case KeyCode::C:
        if (ctrlOnly)
        {
            // Copying from a password field puts an empty string on the clipboard, so the hidden
            // text cannot be read from there.
            GUIUtility::set_systemCopyBuffer(m_InputType != InputType::Password ? SelectedString()
                                                                                : Tarvik::String::New(""));
            return EditState::Continue;
        }
        break;
    case KeyCode::V:
        if (ctrlOnly)
        {
            // Pasted text takes the same path as typed text, one character at a time, so
            // validation, the limit and the replacing of the selection hold for it too. Listeners
            // are called for each character inserted.
            Append(GUIUtility::get_systemCopyBuffer());
            UpdateLabel();
            return EditState::Continue;
        }
        break;
    case KeyCode::X:
        if (ctrlOnly)
        {
            GUIUtility::set_systemCopyBuffer(m_InputType != InputType::Password ? SelectedString()
                                                                                : Tarvik::String::New(""));
            Delete();
            UpdateTouchKeyboardFromEditChanges();
            SendOnValueChanged();
            UpdateLabel();
            return EditState::Continue;
        }
        break;
    case KeyCode::LeftArrow:
        // Here ctrl is passed and not ctrlOnly, because Ctrl with Shift extends the selection by a
        // word.
        MoveLeft(shift, ctrl);
        return EditState::Continue;
    case KeyCode::RightArrow:
        MoveRight(shift, ctrl);
        return EditState::Continue;
    case KeyCode::UpArrow:
        MoveUp(shift, true);
        return EditState::Continue;
    case KeyCode::DownArrow:
        MoveDown(shift, true);
        return EditState::Continue;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        // Return submits, except in a field where it types a line break; there it goes on to the
        // character part below.
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case KeyCode::Escape:
        // The text is not restored here; DeactivateInputField does that when it sees the flag.
        m_WasCanceled = true;
        return EditState::Finish;
    default:
        break;
    }
    char16_t c = evt->get_character();
    // A single-line field swallows tabs and line breaks but stays in its session.
    if (!get_multiLine() && (c == u'\t' || c == u'\r' || c == u'\n'))
        return EditState::Continue;
    if (c == u'\r' || c == 3)
        c = u'\n';
    // A character the font cannot draw is refused, so it does not enter the text unseen. Tab and
    // line feed need no glyph and are let through before that test.
    const bool valid = c != 127 && (c == u'\t' || c == u'\n' ||
                                    (Alive(m_TextComponent) && Alive(m_TextComponent->get_font()) &&
                                     m_TextComponent->get_font()->HasCharacter(c)));
    if (valid)
        Append(c);
    // Key events that carry no character also arrive while text is being composed; the composition
    // is part of the label, so the label has to be redrawn although m_Text is unchanged.
    if (c == 0 && get_compositionString()->Length() > 0)
        UpdateLabel();
    return EditState::Continue;
}

// Drops control characters other than tab and line breaks, then feeds the rest in one by one. The
// first one accepted replaces the selection, and the next ones follow at the caret.
void InputField::Append(Tarvik::String* input)
{
    if (m_ReadOnly || !InPlaceEditing() || input == nullptr)
        return;
    for (char16_t c : U16(input))
        if (c >= u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            Append(c);
}

// Refuses surrogates because characters are handled singly, and half of a pair would make the text
// invalid. The length of 16382 is a ceiling for typed and pasted text even when no character limit
// is set.
void InputField::Append(char16_t input)
{
    if (IsSurrogate(input) || m_ReadOnly || m_Text->Length() >= 16382 || !InPlaceEditing())
        return;
    // The lower end of the selection is where the character will land once Insert has deleted the
    // selection. The validator still sees the text with the selection in it.
    const int32_t insertionPoint = std::min(get_selectionFocusPosition(), get_selectionAnchorPosition());
    if (m_OnValidateInput != nullptr)
        input = m_OnValidateInput->Invoke(m_Text, insertionPoint, input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(m_Text, insertionPoint, input);
    if (input == 0)
        return;
    Insert(input);
}

// Puts one character that has passed validation at the caret, replacing the selection. It tells
// the keyboard and the listeners, but leaves the redraw to the caller.
void InputField::Insert(char16_t c)
{
    if (m_ReadOnly)
        return;
    // Deleting comes before the limit test, so a full field can be typed over. With a limit of 3
    // and the 'b' of "abc" selected, 'x' gives "axc".
    Delete();
    if (m_CharacterLimit > 0 && m_Text->Length() >= m_CharacterLimit)
        return;
    std::u16string value = Value();
    const size_t at = size_t(std::clamp(m_CaretPosition, 0, int32_t(value.size())));
    value.insert(at, 1, c);
    SetValue(value);
    // Worked out after SetValue, so that the clamp in the setters already allows the new, longer
    // text.
    const int32_t next = get_caretPositionInternal() + 1;
    set_caretSelectPositionInternal(next);
    set_caretPositionInternal(next);
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
}

// Only in-place editing pushes text to the keyboard this way; otherwise the keyboard is where the
// edits come from, and LateUpdate reads it.
void InputField::UpdateTouchKeyboardFromEditChanges()
{
    if (m_Keyboard != nullptr && InPlaceEditing())
        m_Keyboard->set_text(m_Text);
}

// Removes the selection and puts both caret ends where it began. With 1 and 3 as ends, "abcd"
// becomes "ad" with the caret at 1. It neither notifies nor redraws, since Insert, Backspace and
// cutting do that once for the whole edit.
void InputField::Delete()
{
    if (m_ReadOnly || !get_hasSelection())
        return;
    std::u16string value = Value();
    const int32_t a = std::min(get_caretPositionInternal(), get_caretSelectPositionInternal());
    const int32_t b = std::max(get_caretPositionInternal(), get_caretSelectPositionInternal());
    value.erase(size_t(a), size_t(b - a));
    SetValue(value);
    m_CaretPosition = m_CaretSelectPosition = a;
    ClampPos(m_CaretPosition);
    ClampPos(m_CaretSelectPosition);
}

// Deletes the selection or, failing that, the character before the caret: in "abcd" with the caret
// at 3, 'c' goes and the caret moves to 2. At the start of the text it returns without an event.
void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (get_hasSelection())
        Delete();
    else if (get_caretPositionInternal() > 0)
    {
        std::u16string value = Value();
        const int32_t at = get_caretPositionInternal() - 1;
        if (at < int32_t(value.size()))
            value.erase(size_t(at), 1);
        SetValue(value);
        set_caretSelectPositionInternal(at);
        set_caretPositionInternal(at);
    }
    else
        return;
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
    UpdateLabel();
}

// Deletes the selection or the character behind the caret. In the second case the caret keeps its
// index, as the rest of the text moves up to it. At the end of the text nothing happens and no
// event is raised.
void InputField::ForwardSpace()
{
    if (m_ReadOnly)
        return;
    if (get_hasSelection())
        Delete();
    else if (get_caretPositionInternal() < m_Text->Length())
    {
        std::u16string value = Value();
        value.erase(size_t(get_caretPositionInternal()), 1);
        SetValue(value);
    }
    else
        return;
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
    UpdateLabel();
}

// Movement.

int32_t InputField::FindtNextWordBegin()
{
    // Returns the position after the next separator, or the end of the text. With a separator at
    // index 3 and the moving end at 0, the search starts at 1 and the result is 4.
    const std::u16string value = Value();
    if (get_caretSelectPositionInternal() + 1 >= int32_t(value.size()))
        return int32_t(value.size());
    const size_t found = value.find_first_of(kWordSeparators, size_t(get_caretSelectPositionInternal() + 1));
    return found == std::u16string::npos ? int32_t(value.size()) : int32_t(found) + 1;
}

int32_t InputField::FindtPrevWordBegin()
{
    // Starts two places back in order to skip the separator right before the caret. With a
    // separator at 3, position 7 leads to 4, and from 4 the search starts at 2, finds nothing and
    // returns 0.
    if (get_caretSelectPositionInternal() - 2 < 0)
        return 0;
    const std::u16string value = Value();
    const size_t found = value.find_last_of(kWordSeparators, size_t(get_caretSelectPositionInternal() - 2));
    return found == std::u16string::npos ? 0 : int32_t(found) + 1;
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // Without Shift an arrow key first dissolves the selection at the end it points to, and does
    // not step any further.
    if (get_hasSelection() && !shift)
    {
        const int32_t p = std::min(get_caretPositionInternal(), get_caretSelectPositionInternal());
        set_caretPositionInternal(p);
        set_caretSelectPositionInternal(p);
        return;
    }
    const int32_t position = ctrl ? FindtPrevWordBegin() : get_caretSelectPositionInternal() - 1;
    // With Shift the anchor stays where it is and only the moving end goes on, which is what makes
    // or extends a selection. The setters clamp, so a step to -1 ends at 0.
    if (!shift)
        set_caretPositionInternal(position);
    set_caretSelectPositionInternal(position);
}

// Mirrors MoveLeft: a selection dissolves at its right end, and a step past the text is clamped to
// its length.
void InputField::MoveRight(bool shift, bool ctrl)
{
    if (get_hasSelection() && !shift)
    {
        const int32_t p = std::max(get_caretPositionInternal(), get_caretSelectPositionInternal());
        set_caretPositionInternal(p);
        set_caretSelectPositionInternal(p);
        return;
    }
    const int32_t position = ctrl ? FindtNextWordBegin() : get_caretSelectPositionInternal() + 1;
    if (!shift)
        set_caretPositionInternal(position);
    set_caretSelectPositionInternal(position);
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, TextGenerator* generator)
{
    Tarvik::List<UILineInfo>* lines = generator->get_lines();
    for (int32_t i = 0; i < generator->get_lineCount() - 1; ++i)
        if ((*lines)[i + 1].startCharIdx > charPos)
            return i;
    return generator->get_lineCount() - 1;
}

// Finds the position above originalPos by comparing horizontal cursor positions, not character
// counts, as the characters differ in width. It uses the layout of the whole text, so it can reach
// lines that have scrolled out of view.
int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    TextGenerator* generator = get_cachedInputTextGenerator();
    if (originalPos >= generator->get_characterCount())
        return 0;
    Tarvik::List<UICharInfo>* characters = generator->get_characters();
    Tarvik::List<UILineInfo>* lines = generator->get_lines();
    const UICharInfo original = (*characters)[originalPos];
    const int32_t line = DetermineCharacterLine(originalPos, generator);
    // Already on the first line: either jump to the start of the text or stay put, as the caller
    // wishes.
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    const int32_t endCharIdx = (*lines)[line].startCharIdx - 1;
    // The first character at or right of the old x is taken. If the line above is shorter, the
    // caret ends up at its last position.
    for (int32_t i = (*lines)[line - 1].startCharIdx; i < endCharIdx; ++i)
        if ((*characters)[i].cursorPos.x >= original.cursorPos.x)
            return i;
    return endCharIdx;
}

// The counterpart for the line below. A position at or behind the last visible character, or one
// on the last line with goToLastChar set, leads to the end of the text.
int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    TextGenerator* generator = get_cachedInputTextGenerator();
    if (originalPos >= generator->get_visibleCharacterCount())
        return m_Text->Length();
    Tarvik::List<UICharInfo>* characters = generator->get_characters();
    Tarvik::List<UILineInfo>* lines = generator->get_lines();
    const UICharInfo original = (*characters)[originalPos];
    const int32_t line = DetermineCharacterLine(originalPos, generator);
    if (line + 1 >= generator->get_lineCount())
        return goToLastChar ? m_Text->Length() : originalPos;
    // The end of the target line follows from the start of the line after it, so the last line
    // needs the visible character count instead.
    const int32_t endCharIdx = line + 2 < generator->get_lineCount() ? (*lines)[line + 2].startCharIdx - 1
                                                                     : generator->get_visibleCharacterCount();
    for (int32_t i = (*lines)[line + 1].startCharIdx; i < endCharIdx; ++i)
        if ((*characters)[i].cursorPos.x >= original.cursorPos.x)
            return i;
    return endCharIdx;
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Unlike MoveLeft this does not stop after dissolving the selection; it goes on from the upper
    // end to the line above.
    if (get_hasSelection() && !shift)
    {
        const int32_t p = std::min(get_caretPositionInternal(), get_caretSelectPositionInternal());
        set_caretPositionInternal(p);
        set_caretSelectPositionInternal(p);
    }
    // In a single-line field there is no line above, so the key goes to the start of the text;
    // MoveDown goes to the end in the same way.
    const int32_t position =
        get_multiLine() ? LineUpCharacterPosition(get_caretSelectPositionInternal(), goToFirstChar) : 0;
    if (!shift)
        set_caretPositionInternal(position);
    set_caretSelectPositionInternal(position);
}

// Dissolves a selection at its lower end and then goes down a line from there. With Shift the
// anchor is kept and the selection grows.
void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (get_hasSelection() && !shift)
    {
        const int32_t p = std::max(get_caretPositionInternal(), get_caretSelectPositionInternal());
        set_caretPositionInternal(p);
        set_caretSelectPositionInternal(p);
    }
    const int32_t position =
        get_multiLine() ? LineDownCharacterPosition(get_caretSelectPositionInternal(), goToLastChar) : m_Text->Length();
    if (!shift)
        set_caretPositionInternal(position);
    set_caretSelectPositionInternal(position);
}

void InputField::MoveTextStart(bool shift)
{
    if (shift)
        set_caretSelectPositionInternal(0);
    else
    {
        set_caretPositionInternal(0);
        set_caretSelectPositionInternal(get_caretPositionInternal());
    }
    // Redraws by itself, unlike the arrow key moves, as it is not tied to the event loop that
    // redraws after a batch of keys.
    UpdateLabel();
}

// Takes the length of m_Text, which leaves out a pending composition. Also used on activation to
// put the caret behind the text when a keyboard is opened.
void InputField::MoveTextEnd(bool shift)
{
    const int32_t position = m_Text->Length();
    if (shift)
        set_caretSelectPositionInternal(position);
    else
    {
        set_caretPositionInternal(position);
        set_caretSelectPositionInternal(get_caretPositionInternal());
    }
    UpdateLabel();
}

// The on-screen keyboard, once a frame.

void InputField::UpdateCaretFromKeyboard()
{
    // The keyboard reports a start and a length, the field keeps two positions: start 2 with
    // length 3 becomes anchor 2 and moving end 5. Redraws only if one of them has changed, since
    // this can run every frame.
    const SelectionRange range = m_Keyboard->get_selection();
    const int32_t start = range.start, end = range.start + range.length;
    bool changed = false;
    if (get_caretPositionInternal() != start)
    {
        changed = true;
        set_caretPositionInternal(start);
    }
    if (get_caretSelectPositionInternal() != end)
    {
        changed = true;
        set_caretSelectPositionInternal(end);
    }
    if (changed)
    {
        m_BlinkStartTime = Time::get_unscaledTime();
        UpdateLabel();
    }
}

void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        // Cleared before the session starts and also when the field has focus already, so one
        // request leads to at most one activation.
        m_ShouldActivateNextUpdate = false;
        if (!get_isFocused())
        {
            ActivateInputFieldInternal();
            // The keyboard has only just been opened; its state is first looked at in the next
            // frame.
            return;
        }
    }
    // Runs with or without focus, so the caret object follows a text component that is moved or
    // resized by layout or animation.
    AlignCaretRect();
    // What follows serves keyboards with their own text box. With in-place editing the key events
    // do this work.
    if (!get_isFocused() || InPlaceEditing())
        return;
    if (m_Keyboard == nullptr)
    {
        OnDeselect(nullptr);
        return;
    }
    // The keyboard is no longer in its working state. Its final text is taken over first, then the
    // session ends; status 2 counts as a cancel, so DeactivateInputField brings the original text
    // back.
    if (m_Keyboard->get_status() != 0)
    {
        if (!m_ReadOnly)
            set_text(m_Keyboard->get_text());
        if (m_Keyboard->get_status() == 2)
            m_WasCanceled = true;
        OnDeselect(nullptr);
        // OnDeselect may have cleared m_Keyboard, so nothing below may run after it.
        return;
    }
    Tarvik::String* keyboardText = m_Keyboard->get_text();
    if (!Tarvik::String::Equals(m_Text, keyboardText))
    {
        // The keyboard cannot be kept from changing its own box, so for a read-only field the
        // stored text is written back to it.
        if (m_ReadOnly)
            m_Keyboard->set_text(m_Text);
        else
        {
            // The keyboard hands over its whole text and not single edits, so everything is
            // validated again from an empty string, each character against those accepted before
            // it.
            std::u16string built;
            for (char16_t c : U16(keyboardText))
            {
                if (c == u'\r' || c == 3)
                    c = u'\n';
                c = ValidateOrCallback(built, int32_t(built.size()), c);
                // In a submit-type field a line break ends the input: the text before it is kept,
                // the rest is dropped and the session closes.
                if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
                {
                    SetValue(built);
                    m_Keyboard->set_text(m_Text);
                    OnDeselect(nullptr);
                    return;
                }
                if (c != 0)
                    built.push_back(c);
            }
            if (m_CharacterLimit > 0 && int32_t(built.size()) > m_CharacterLimit)
                built.resize(size_t(m_CharacterLimit));
            SetValue(built);
            // The caret must be set after the text, whose length bounds it. A keyboard that cannot
            // tell its selection leaves the caret behind the last character.
            if (m_Keyboard->get_canGetSelection())
                UpdateCaretFromKeyboard();
            else
                m_CaretPosition = m_CaretSelectPosition = m_Text->Length();
            // Validation or the limit has changed the text, so the keyboard gets the corrected
            // version; otherwise the two would differ again in the next frame.
            if (!Tarvik::String::Equals(m_Text, keyboardText))
                m_Keyboard->set_text(m_Text);
            SendOnValueChanged();
        }
    }
    else if (m_HideMobileInput)
    {
        // With the keyboard's own box hidden the user sets the selection in this field, so it is
        // sent to the keyboard; reading it is the second choice. When the box is shown, the
        // keyboard's selection counts.
        if (m_Keyboard->get_canSetSelection())
            m_Keyboard->set_selection(SelectionRange(get_caretPositionInternal(),
                                                     get_caretSelectPositionInternal() - get_caretPositionInternal()));
        else if (m_Keyboard->get_canGetSelection())
            UpdateCaretFromKeyboard();
    }
    else if (m_Keyboard->get_canGetSelection())
        UpdateCaretFromKeyboard();
    UpdateLabel();
    // Tested again because a value-changed listener may have ended the session, and because the
    // keyboard can close in the meantime.
    if (m_Keyboard != nullptr && m_Keyboard->get_status() != 0)
    {
        if (m_Keyboard->get_status() == 2)
            m_WasCanceled = true;
        OnDeselect(nullptr);
    }
}

// Caret and selection drawing.

void InputField::Rebuild(CanvasUpdate update)
{
    // The other rebuild steps are ignored: the caret is placed from the text's finished layout, so
    // it is drawn at the last step before rendering.
    if (update == CanvasUpdate::LateBeforeRender)
        UpdateGeometry();
}

// Passes the default material through the text component, so whatever that component applies to
// its material, such as masking, also holds for the caret.
void InputField::UpdateCaretMaterial()
{
    // The white texture every graphic shares (made when the first graphic was enabled).
    if (Alive(m_TextComponent) && Alive(m_CachedInputRenderer))
        m_CachedInputRenderer->SetMaterialAndTexture(
            m_TextComponent->GetModifiedMaterial(Graphic::get_defaultGraphicMaterial()),
            Graphic::s_WhiteTexture != nullptr ? Graphic::s_WhiteTexture : Texture2D::get_whiteTexture());
}

void InputField::AlignCaretRect()
{
    if (!Alive(caretRectTrans) || !Alive(m_TextComponent))
        return;
    MatchTextRect(caretRectTrans, m_TextComponent->get_rectTransform());
}

// Copies the placement of the text's rect, so that both share one local space and character
// positions can be used for the caret vertices unchanged.
void InputField::MatchTextRect(RectTransform* caret, RectTransform* text)
{
    const bool same =
        caret->get_localPosition() == text->get_localPosition() &&
        caret->get_localRotation() == text->get_localRotation() && caret->get_localScale() == text->get_localScale() &&
        caret->get_anchorMin() == text->get_anchorMin() && caret->get_anchorMax() == text->get_anchorMax() &&
        caret->get_anchoredPosition() == text->get_anchoredPosition() &&
        caret->get_sizeDelta() == text->get_sizeDelta() && caret->get_pivot() == text->get_pivot();
    // LateUpdate comes here each frame; leaving early avoids needless writes to the transform.
    if (same)
        return;
    caret->set_localPosition(text->get_localPosition());
    caret->set_localRotation(text->get_localRotation());
    caret->set_localScale(text->get_localScale());
    caret->set_anchorMin(text->get_anchorMin());
    caret->set_anchorMax(text->get_anchorMax());
    caret->set_anchoredPosition(text->get_anchoredPosition());
    caret->set_sizeDelta(text->get_sizeDelta());
    caret->set_pivot(text->get_pivot());
}

// Builds the mesh for the caret or the selection. The object that carries it is created on first
// need as a sibling of the text, and it is used again after that.
void InputField::UpdateGeometry()
{
    // The keyboard's own text box shows the caret in this case, so the field draws none.
    if (MobilePlatform() && !m_HideMobileInput)
        return;
    if (!Alive(m_CachedInputRenderer) && Alive(m_TextComponent))
    {
        Tarvik::String* name = Tarvik::String::Concat(get_gameObject()->get_name(), Tarvik::String::New(kCaretSuffix));
        auto* go = Tarvik::New<GameObject>(name);
        // The object is made at run time and made anew when needed, so it must not be stored with
        // the scene.
        go->set_hideFlags(HideFlags::DontSave);
        caretRectTrans = go->AddComponent<RectTransform>();
        // Placed once the rect transform has replaced the plain one.
        caretRectTrans->SetParent(m_TextComponent->get_transform()->get_parent());
        // Being the first child puts it before the text in hierarchy order.
        caretRectTrans->SetAsFirstSibling();
        go->set_layer(get_gameObject()->get_layer());
        m_CachedInputRenderer = go->AddComponent<CanvasRenderer>();
        UpdateCaretMaterial();
        // Keeps a layout group on the shared parent from giving the caret object a place of its
        // own.
        go->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        AlignCaretRect();
    }
    if (!Alive(m_CachedInputRenderer))
        return;
    VertexHelper* helper = Tarvik::New<VertexHelper>();
    // Without a session the helper stays empty, and filling the mesh from it wipes the last caret
    // or highlight.
    if (m_AllowInput && Alive(m_TextComponent))
    {
        const Vector2 roundingOffset = m_TextComponent->PixelAdjustPoint(Vector2(0.0f, 0.0f));
        if (!get_hasSelection())
            GenerateCaret(helper, roundingOffset);
        else
            GenerateHighlight(helper, roundingOffset);
    }
    helper->FillMesh(get_mesh());
    helper->Dispose();
    m_CachedInputRenderer->SetMesh(get_mesh());
}

// Makes the four vertices once; GenerateCaret then changes only colour and position on each draw.
void InputField::CreateCursorVerts()
{
    m_CursorVerts = Tarvik::Array<UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        (*m_CursorVerts)[i] = UIVertex::plainVertex;
        (*m_CursorVerts)[i].uv0 = Vector2(0.0f, 0.0f);
    }
}

// Adds a thin upright rectangle at the caret. It uses the text component's generator, which knows
// only the visible slice, so the caret index must first be made relative to m_DrawStart.
void InputField::GenerateCaret(VertexHelper* vbo, Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    if (m_CursorVerts == nullptr)
        CreateCursorVerts();
    const float width = float(m_CaretWidth);
    // With the caret at 12 and a slice starting at 10 this gives 2, the index within the slice.
    const int32_t adjustedPos = std::max(0, get_caretPositionInternal() - m_DrawStart);
    TextGenerator* generator = m_TextComponent->get_cachedTextGenerator();
    if (generator == nullptr || generator->get_lineCount() == 0)
        return;
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    float x = 0.0f;
    // A caret behind the last known character leaves x at 0, and the list is not read past its
    // end.
    if (adjustedPos < generator->get_characters()->Count())
        x = (*generator->get_characters())[adjustedPos].cursorPos.x;
    // The generator works in pixels, the mesh in the rect's units; pixelsPerUnit converts between
    // them.
    x /= ppu;
    // Trailing characters can be laid out beyond the rect, and the caret must not follow them
    // outside.
    x = std::min(x, m_TextComponent->get_rectTransform()->get_rect().get_xMax());
    const int32_t line = DetermineCharacterLine(adjustedPos, generator);
    const UILineInfo info = (*generator->get_lines())[line];
    const float top = info.topY / ppu;
    const float height = float(info.height) / ppu;
    const Color32 color = Color32::ImplicitFromColor(get_caretColor());
    // Corners run from bottom left over bottom right and top right to top left, the order in which
    // the quad is joined.
    const Vector3 positions[4] = {{x, top - height, 0}, {x + width, top - height, 0}, {x + width, top, 0}, {x, top, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex& v = (*m_CursorVerts)[i];
        v.color = color;
        v.position = Vector3(positions[i].x + roundingOffset.x, positions[i].y + roundingOffset.y, 0.0f);
    }
    vbo->AddUIVertexQuad(m_CursorVerts);
    // A canvas on a secondary display is measured by that display's height; index 0 or an unknown
    // index keeps the main screen's height.
    int32_t screenHeight = Screen::get_height();
    Canvas* canvas = m_TextComponent->get_canvas();
    if (Alive(canvas))
    {
        const int32_t display = canvas->get_targetDisplay();
        Tarvik::Array<Display*>* displays = Display::get_displays();
        if (displays != nullptr && display > 0 && display < displays->Length())
            screenHeight = (*displays)[display]->get_renderingHeight();
    }
    EventSystem* system = EventSystem::get_current();
    BaseInput* input = Alive(system) && Alive(system->get_currentInputModule())
                           ? system->get_currentInputModule()->get_input()
                           : nullptr;
    // Passed on so that the input method can put its window near the caret.
    const Vector2 cursor(x, float(screenHeight) - top);
    if (Alive(input))
        input->set_compositionCursorPos(cursor);
    else
        Input::set_compositionCursorPos(cursor);
}

// Draws one rectangle for each line the selection touches. All indices are relative to the visible
// slice; a selection that begins left of it is cut at 0.
void InputField::GenerateHighlight(VertexHelper* vbo, Vector2 roundingOffset)
{
    int32_t start = std::max(0, get_caretPositionInternal() - m_DrawStart);
    int32_t end = std::max(0, get_caretSelectPositionInternal() - m_DrawStart);
    if (start > end)
        std::swap(start, end);
    // Makes the end inclusive. With a slice starting at 4 and a selection from 6 to 10, start is 2
    // and end is 5.
    end -= 1;
    TextGenerator* generator = m_TextComponent->get_cachedTextGenerator();
    if (generator->get_lineCount() <= 0)
        return;
    Tarvik::List<UICharInfo>* characters = generator->get_characters();
    Tarvik::List<UILineInfo>* lines = generator->get_lines();
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    const float xMax = m_TextComponent->get_rectTransform()->get_rect().get_xMax();
    const float xMin = m_TextComponent->get_rectTransform()->get_rect().get_xMin();
    auto lineEnd = [&](int32_t line)
    {
        return line + 1 < generator->get_lineCount() ? (*lines)[line + 1].startCharIdx - 1
                                                     : generator->get_visibleCharacterCount();
    };
    int32_t currentLine = DetermineCharacterLine(start, generator);
    int32_t lastCharInLine = lineEnd(currentLine);
    UIVertex vert = UIVertex::plainVertex;
    vert.uv0 = Vector2(0.0f, 0.0f);
    vert.color = Color32::ImplicitFromColor(m_SelectionColor);
    int32_t currentChar = start;
    // The second test stops a selection that reaches beyond the slice, since the generator has no
    // data for characters outside it.
    while (currentChar <= end && currentChar < generator->get_characterCount())
    {
        // A rectangle is due where the line ends or where the selection ends, whichever comes
        // first.
        if (currentChar == lastCharInLine || currentChar == end)
        {
            const UICharInfo startChar = (*characters)[start];
            const UICharInfo endChar = (*characters)[currentChar];
            const UILineInfo info = (*lines)[currentLine];
            const float top = info.topY / ppu;
            const float bottom = (info.topY - float(info.height)) / ppu;
            const float left = startChar.cursorPos.x / ppu;
            float right = (endChar.cursorPos.x + endChar.charWidth) / ppu;
            // Characters at a line end can lie outside the rect; the highlight then stops at the
            // right edge.
            if (right > xMax || right < xMin)
                right = xMax;
            // Triangle indices count through the whole helper, so the second and later rectangles
            // must start from the present vertex count.
            const int32_t first = vbo->get_currentVertCount();
            const Vector2 corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
            for (const Vector2& corner : corners)
            {
                vert.position = Vector3(corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0.0f);
                vbo->AddVert(vert);
            }
            vbo->AddTriangle(first, first + 1, first + 2);
            vbo->AddTriangle(first + 2, first + 3, first);
            // The next rectangle begins with the first character of the following line.
            start = currentChar + 1;
            ++currentLine;
            // The selection may have ended on the last line, so the line number is limited before
            // it is used to look up an end.
            lastCharInLine = lineEnd(std::min(currentLine, generator->get_lineCount() - 1));
        }
        ++currentChar;
    }
}

// Shows the caret at once and restarts the blink phase, so that it stays lit for the first half
// period after a key or a move.
void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    // A rate of 0 or less means a steady caret. A blink already running is kept, because a second
    // one would change the same flag.
    if (m_CaretBlinkRate > 0.0f)
    {
        if (m_BlinkCoroutine == nullptr)
            m_BlinkCoroutine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(CaretBlink()));
    }
    else
        m_CaretVisible = true;
}

Tarvik::Enumerator InputField::CaretBlink()
{
    m_CaretVisible = true;
    // Gives control back once before the loop, so that m_BlinkCoroutine has been assigned by
    // SetCaretActive before the last line can clear it.
    co_yield nullptr;
    while (get_isFocused() && m_CaretBlinkRate > 0.0f)
    {
        const float period = 1.0f / m_CaretBlinkRate;
        // Lit for the first half of each period. At a rate of 2 the period is 0.5 s, so 1.3 s
        // after the start the remainder is 0.3 s, more than 0.25 s, and the caret is off.
        const bool on = std::fmod(Time::get_unscaledTime() - m_BlinkStartTime, period) < period * 0.5f;
        if (m_CaretVisible != on)
        {
            m_CaretVisible = on;
            // While text is selected the highlight is drawn instead of the caret, so a change of
            // the flag is not visible.
            if (!get_hasSelection())
                MarkGeometryAsDirty();
        }
        co_yield nullptr;
    }
    // An empty handle lets SetCaretActive start a new blink in the next session.
    m_BlinkCoroutine = nullptr;
}

// Pointer.

bool InputField::MayDrag(PointerEventData* eventData)
{
    // Guards all pointer handling, presses as well as drags. Where the keyboard's own box is in
    // use, the pointer may place the caret only if that box is hidden.
    return IsActive() && IsInteractable() && eventData->get_button() == InputButton::Left && Alive(m_TextComponent) &&
           (InPlaceEditing() || m_HideMobileInput);
}

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    Canvas* canvas = m_TextComponent->get_canvas();
    if (!Alive(canvas))
        return screen;
    // Stays at the origin if the canvas has no live camera or the point does not meet the plane of
    // the text.
    Vector3 position(0.0f, 0.0f, 0.0f);
    // In overlay mode the screen point is used as a world point directly; in the other modes the
    // camera must first project it onto the plane of the text.
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        position = m_TextComponent->get_transform()->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
    else if (Alive(canvas->get_worldCamera()))
    {
        Vector3 world;
        if (RectTransformUtility::ScreenPointToPlanePoint(m_TextComponent->get_rectTransform(), screen,
                                                          canvas->get_worldCamera(), world))
            position = m_TextComponent->get_transform()->InverseTransformPoint(world);
    }
    return Vector2(position.x, position.y);
}

// The result can lie outside the lines: -1 for above the first one, the line count for below the
// last one. GetCharacterIndexFromPosition turns these into the start and the end of the visible
// text.
int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator* generator)
{
    if (!get_multiLine())
        return 0;
    const float y = pos.y * m_TextComponent->get_pixelsPerUnit();
    float lastBottomY = 0.0f;
    Tarvik::List<UILineInfo>* lines = generator->get_lines();
    for (int32_t i = 0; i < generator->get_lineCount(); ++i)
    {
        const float topY = (*lines)[i].topY;
        const float bottomY = topY - float((*lines)[i].height);
        if (y > topY)
        {
            // A point between two lines goes to the nearer one. With the upper line ending at 80
            // and the next starting at 76 the middle is 78, so 79 belongs to the upper line and 77
            // to the lower.
            const float leading = topY - lastBottomY;
            return y > topY - 0.5f * leading ? i - 1 : i;
        }
        if (y > bottomY)
            return i;
        lastBottomY = bottomY;
    }
    return generator->get_lineCount();
}

// Returns an index within the visible slice; callers add m_DrawStart to get a position in m_Text.
// Takes a point in the local space of the text's rect.
int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    TextGenerator* generator = m_TextComponent->get_cachedTextGenerator();
    if (generator->get_lineCount() == 0)
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, generator);
    if (line < 0)
        return 0;
    if (line >= generator->get_lineCount())
        return generator->get_visibleCharacterCount();
    Tarvik::List<UICharInfo>* characters = generator->get_characters();
    Tarvik::List<UILineInfo>* lines = generator->get_lines();
    const int32_t startCharIndex = (*lines)[line].startCharIdx;
    const int32_t endCharIndex = line + 1 < generator->get_lineCount() ? (*lines)[line + 1].startCharIdx - 1
                                                                       : generator->get_visibleCharacterCount();
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    for (int32_t i = startCharIndex; i < endCharIndex && i < generator->get_visibleCharacterCount(); ++i)
    {
        const UICharInfo info = (*characters)[i];
        const float x0 = info.cursorPos.x / ppu;
        const float x1 = x0 + info.charWidth / ppu;
        // Picks the gap nearer to the point. For a character from x 40 to 50, a click at 43 gives
        // the index of that character, and one at 47 gives the next index.
        if (pos.x - x0 < x1 - pos.x)
            return i;
    }
    return endCharIndex;
}

void InputField::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    EventSystem::get_current()->SetSelectedGameObject(get_gameObject(), eventData);
    // Remembered because only a press on a field that was already being edited sets the caret. The
    // first press just starts the session, and activation then chooses the caret position or
    // selection itself.
    const bool hadFocusBefore = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // The keyboard has to be opened or shown again first, so the press counts as a selection and
    // does not move the caret.
    if (!InPlaceEditing() && (m_Keyboard == nullptr || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocusBefore)
    {
        Vector2 local;
        RectTransformUtility::ScreenPointToRectLocal(m_TextComponent->get_rectTransform(), eventData->get_position(),
                                                     eventData->get_pressEventCamera(), local);
        const int32_t index = GetCharacterIndexFromPosition(local) + m_DrawStart;
        // Both ends go to the pressed position; a drag that follows moves only the focus, and the
        // anchor stays here.
        set_caretSelectPositionInternal(index);
        set_caretPositionInternal(index);
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnBeginDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnDrag(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Vector2 local;
    RectTransformUtility::ScreenPointToRectLocal(m_TextComponent->get_rectTransform(), eventData->get_position(),
                                                 eventData->get_pressEventCamera(), local);
    // Only the moving end follows the pointer, so the selection spans from the pressed position to
    // the present one.
    set_caretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    // Outside the rect the pointer may rest without sending drag events, so a coroutine takes over
    // the scrolling; the handle test keeps it to one at a time.
    m_DragPositionOutOfBounds = !RectTransformUtility::ContainsScreenPoint(
        m_TextComponent->get_rectTransform(), eventData->get_position(), eventData->get_pressEventCamera());
    if (m_DragPositionOutOfBounds && m_DragCoroutine == nullptr)
        m_DragCoroutine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(MouseDragOutsideRect(eventData)));
    eventData->Use();
}

// Moves the selection by one character or line per wait while the pointer is outside, and scrolls
// the text along. It ends by itself when the pointer comes back in or OnEndDrag clears
// m_UpdateDrag.
Tarvik::Enumerator InputField::MouseDragOutsideRect(PointerEventData* eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        Vector2 local(0.0f, 0.0f);
        if (!RectTransformUtility::ScreenPointToRectLocal(m_TextComponent->get_rectTransform(),
                                                          eventData->get_position(), eventData->get_pressEventCamera(),
                                                          local))
            local = Vector2(0.0f, 0.0f);
        const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
        if (get_multiLine())
        {
            // The first argument keeps the anchor, so each step extends the selection. A
            // multi-line field reacts to leaving the rect at the top or bottom, a single-line one
            // to leaving it at the sides.
            if (local.y > rect.get_yMax())
                MoveUp(true, true);
            else if (local.y < rect.get_yMin())
                MoveDown(true, true);
        }
        else
        {
            if (local.x < rect.get_xMin())
                MoveLeft(true, false);
            else if (local.x > rect.get_xMax())
                MoveRight(true, false);
        }
        UpdateLabel();
        // Lines go by at 10 steps a second, single characters at 20.
        const float delay = get_multiLine() ? 0.1f : 0.05f;
        // One wait object is kept and used again instead of making a new one for each step.
        if (m_WaitForSecondsRealtime == nullptr)
            m_WaitForSecondsRealtime = Tarvik::New<WaitForSecondsRealtime>(delay);
        else
            m_WaitForSecondsRealtime->set_waitTime(delay);
        co_yield m_WaitForSecondsRealtime;
    }
    m_DragCoroutine = nullptr;
}

void InputField::OnEndDrag(PointerEventData* eventData)
{
    // The coroutine is not stopped directly; it sees the flag when its present wait is over.
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

// Layout.

float InputField::get_preferredWidth()
{
    // Measures the whole m_Text, not the visible slice, so the wish for space does not change as
    // the field scrolls. It uses the generator meant for layout and leaves the one used for
    // drawing untouched.
    if (!Alive(m_TextComponent))
        return 0.0f;
    const TextLayoutSettings settings = m_TextComponent->GetGenerationSettings(Vector2(0.0f, 0.0f));
    return m_TextComponent->get_cachedTextGeneratorForLayout()->MeasureWidth(m_Text, settings) /
           m_TextComponent->get_pixelsPerUnit();
}

float InputField::get_preferredHeight()
{
    if (!Alive(m_TextComponent))
        return 0.0f;
    // The height depends on where lines wrap, so the present width of the text rect goes into the
    // settings.
    const TextLayoutSettings settings = m_TextComponent->GetGenerationSettings(
        Vector2(m_TextComponent->get_rectTransform()->get_rect().get_size().x, 0.0f));
    return m_TextComponent->get_cachedTextGeneratorForLayout()->MeasureHeight(m_Text, settings) /
           m_TextComponent->get_pixelsPerUnit();
}

// Life cycle.

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // m_Text is a stored field and may come back as null, while the code below and most edits use
    // it without a test.
    if (m_Text == nullptr)
        m_Text = Tarvik::String::New("");
    m_DrawStart = 0;
    m_DrawEnd = m_Text->Length();
    if (Alive(m_CachedInputRenderer))
        UpdateCaretMaterial();
    // The callbacks are made once and kept, since unregistering needs the same objects that were
    // registered.
    if (m_MarkGeometryAsDirty == nullptr)
    {
        m_MarkGeometryAsDirty =
            Graphic::DirtyCallback::Create<Graphic::DirtyCallback>(this, &InputField::MarkGeometryAsDirty);
        m_UpdateLabel = Graphic::DirtyCallback::Create<Graphic::DirtyCallback>(this, &InputField::UpdateLabel);
        m_UpdateCaretMaterial =
            Graphic::DirtyCallback::Create<Graphic::DirtyCallback>(this, &InputField::UpdateCaretMaterial);
    }
    if (Alive(m_TextComponent))
    {
        m_TextComponent->RegisterDirtyVerticesCallback(m_MarkGeometryAsDirty);
        m_TextComponent->RegisterDirtyVerticesCallback(m_UpdateLabel);
        m_TextComponent->RegisterDirtyMaterialCallback(m_UpdateCaretMaterial);
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    // A handle left over from this session would keep SetCaretActive from starting a blink after
    // the field is enabled again.
    m_BlinkCoroutine = nullptr;
    DeactivateInputField();
    if (Alive(m_TextComponent) && m_MarkGeometryAsDirty != nullptr)
    {
        m_TextComponent->UnregisterDirtyVerticesCallback(m_MarkGeometryAsDirty);
        m_TextComponent->UnregisterDirtyVerticesCallback(m_UpdateLabel);
        m_TextComponent->UnregisterDirtyMaterialCallback(m_UpdateCaretMaterial);
    }
    // Has to come after DeactivateInputField, which queues a rebuild; a disabled field would
    // otherwise remain in the queue.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    // The caret object is kept for the next enable and only emptied, while the mesh is destroyed
    // and made anew by get_mesh.
    if (Alive(m_CachedInputRenderer))
        m_CachedInputRenderer->Clear();
    if (Alive(m_Mesh))
        ZorvaEngine::Object::DestroyImmediate(m_Mesh);
    m_Mesh = nullptr;
    Selectable::OnDisable();
}
} // namespace ZorvaEngine::UI

namespace
{
// Names under which older stored data may hold these fields. The registration below attaches them
// to the present fields, so removing one would lose the values saved under it.
ZORVA_UI_FORMER_NAME(FormerlyText, "text")
ZORVA_UI_FORMER_NAME(FormerlyInputType, "inputType")
ZORVA_UI_FORMER_NAME(FormerlyAsteriskChar, "asteriskChar")
ZORVA_UI_FORMER_NAME(FormerlyKeyboardType, "keyboardType")
ZORVA_UI_FORMER_NAME(FormerlyHideMobileInput, "hideMobileInput")
ZORVA_UI_FORMER_NAME(FormerlyValidation, "validation")
ZORVA_UI_FORMER_NAME(FormerlyCharacterLimit, "characterLimit")
ZORVA_UI_FORMER_NAME(FormerlyOnSubmit, "onSubmit")
ZORVA_UI_FORMER_NAME(FormerlyMOnSubmit, "m_OnSubmit")
ZORVA_UI_FORMER_NAME(FormerlyEndEdit, "m_EndEdit")
ZORVA_UI_FORMER_NAME(FormerlyOnValueChange, "onValueChange")
ZORVA_UI_FORMER_NAME(FormerlyMOnValueChange, "m_OnValueChange")
ZORVA_UI_FORMER_NAME(FormerlySelectionColor, "selectionColor")
ZORVA_UI_FORMER_NAME(FormerlyValue, "mValue")
} // namespace

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::InputField::ContentType, ZorvaEngine::UI::InputField,
                            ZorvaEngine::UI::kUIImage, "InputField/ContentType");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::InputField::InputType, ZorvaEngine::UI::InputField,
                            ZorvaEngine::UI::kUIImage, "InputField/InputType");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::InputField::CharacterValidation, ZorvaEngine::UI::InputField,
                            ZorvaEngine::UI::kUIImage, "InputField/CharacterValidation");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::InputField::LineType, ZorvaEngine::UI::InputField,
                            ZorvaEngine::UI::kUIImage, "InputField/LineType");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::InputField::EditState, ZorvaEngine::UI::InputField,
                            ZorvaEngine::UI::kUIImage, "InputField/EditState");

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::InputField::SubmitEvent, ZorvaEngine::UI::InputField, ZorvaEngine::UI::kUIImage,
                       "InputField/SubmitEvent")
{
    // The event objects are stored fields of InputField, so their types have to be serializable as
    // well.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::InputField::OnChangeEvent, ZorvaEngine::UI::InputField,
                       ZorvaEngine::UI::kUIImage, "InputField/OnChangeEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

TARVIK_REGISTER(ZorvaEngine::UI::InputField, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "InputField")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::InputField;
    using FormerName = ZorvaEngine::Serialization::FormerlySerializedAsAttribute;
    // Marks members that exist only at run time, such as callbacks, caches and coroutine handles;
    // they carry no SerializeField.
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IUpdateSelectedHandler>();
    r.Implements<ZorvaEngine::UI::IBeginDragHandler>();
    r.Implements<ZorvaEngine::UI::IDragHandler>();
    r.Implements<ZorvaEngine::UI::IEndDragHandler>();
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::ISubmitHandler>();
    r.Implements<ZorvaEngine::UI::ICanvasElement>();
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    // The quoted name is the key for stored data. If it is changed, the old one must be added as a
    // former name.
    r.Field("m_TextComponent", &InputField::m_TextComponent)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyText);
    r.Field("m_Placeholder", &InputField::m_Placeholder).Attribute<SerializeField>();
    r.Field("m_ContentType", &InputField::m_ContentType).Attribute<SerializeField>();
    r.Field("m_InputType", &InputField::m_InputType)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyInputType);
    r.Field("m_AsteriskChar", &InputField::m_AsteriskChar)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyAsteriskChar);
    r.Field("m_KeyboardType", &InputField::m_KeyboardType)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyKeyboardType);
    r.Field("m_LineType", &InputField::m_LineType).Attribute<SerializeField>();
    r.Field("m_HideMobileInput", &InputField::m_HideMobileInput)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyHideMobileInput);
    r.Field("m_CharacterValidation", &InputField::m_CharacterValidation)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyValidation);
    r.Field("m_CharacterLimit", &InputField::m_CharacterLimit)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyCharacterLimit);
    // Several former names can be attached to one field, so data from any of the earlier names
    // still finds it.
    r.Field("m_OnEndEdit", &InputField::m_OnEndEdit)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyOnSubmit)
        .Attribute<FormerName>(&FormerlyMOnSubmit)
        .Attribute<FormerName>(&FormerlyEndEdit);
    r.Field("m_OnValueChanged", &InputField::m_OnValueChanged)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyOnValueChange)
        .Attribute<FormerName>(&FormerlyMOnValueChange);
    // A callable: kept out of stored data.
    r.Field("m_OnValidateInput", &InputField::m_OnValidateInput).Flags(kPrivate);
    r.Field("m_CaretColor", &InputField::m_CaretColor)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlySelectionColor);
    r.Field("m_CustomCaretColor", &InputField::m_CustomCaretColor).Attribute<SerializeField>();
    r.Field("m_SelectionColor", &InputField::m_SelectionColor).Attribute<SerializeField>();
    r.Field("m_Text", &InputField::m_Text).Attribute<SerializeField>().Attribute<FormerName>(&FormerlyValue);
    r.Field("m_CaretBlinkRate", &InputField::m_CaretBlinkRate).Attribute<SerializeField>();
    r.Field("m_CaretWidth", &InputField::m_CaretWidth).Attribute<SerializeField>();
    r.Field("m_ReadOnly", &InputField::m_ReadOnly).Attribute<SerializeField>();
    r.Field("m_Keyboard", &InputField::m_Keyboard).Flags(kPrivate);
    r.Field("m_OriginalText", &InputField::m_OriginalText).Flags(kPrivate);
    r.Field("m_InputTextCache", &InputField::m_InputTextCache).Flags(kPrivate);
    r.Field("m_Mesh", &InputField::m_Mesh).Flags(kPrivate);
    r.Field("caretRectTrans", &InputField::caretRectTrans).Flags(kPrivate);
    r.Field("m_CachedInputRenderer", &InputField::m_CachedInputRenderer).Flags(kPrivate);
    r.Field("m_CursorVerts", &InputField::m_CursorVerts).Flags(kPrivate);
    r.Field("m_WaitForSecondsRealtime", &InputField::m_WaitForSecondsRealtime).Flags(kPrivate);
    r.Field("m_ProcessingEvent", &InputField::m_ProcessingEvent).Flags(kPrivate);
    r.Field("m_BlinkCoroutine", &InputField::m_BlinkCoroutine).Flags(kPrivate);
    r.Field("m_DragCoroutine", &InputField::m_DragCoroutine).Flags(kPrivate);
    r.Field("m_MarkGeometryAsDirty", &InputField::m_MarkGeometryAsDirty).Flags(kPrivate);
    r.Field("m_UpdateLabel", &InputField::m_UpdateLabel).Flags(kPrivate);
    r.Field("m_UpdateCaretMaterial", &InputField::m_UpdateCaretMaterial).Flags(kPrivate);
    r.Method("get_text", &InputField::get_text);
    r.Method("set_text", &InputField::set_text);
    r.Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify);
    r.Method("get_isFocused", &InputField::get_isFocused);
    r.Method("get_textComponent", &InputField::get_textComponent);
    r.Method("set_textComponent", &InputField::set_textComponent);
    r.Method("get_placeholder", &InputField::get_placeholder);
    r.Method("set_placeholder", &InputField::set_placeholder);
    r.Method("get_onEndEdit", &InputField::get_onEndEdit);
    r.Method("set_onEndEdit", &InputField::set_onEndEdit);
    r.Method("get_onValueChanged", &InputField::get_onValueChanged);
    r.Method("set_onValueChanged", &InputField::set_onValueChanged);
    r.Method("get_contentType", &InputField::get_contentType);
    r.Method("set_contentType", &InputField::set_contentType);
    r.Method("get_lineType", &InputField::get_lineType);
    r.Method("set_lineType", &InputField::set_lineType);
    r.Method("get_characterLimit", &InputField::get_characterLimit);
    r.Method("set_characterLimit", &InputField::set_characterLimit);
    r.Method("get_caretPosition", &InputField::get_caretPosition);
    r.Method("set_caretPosition", &InputField::set_caretPosition);
    r.Method("ActivateInputField", &InputField::ActivateInputField);
    r.Method("DeactivateInputField", &InputField::DeactivateInputField);
    r.Method("ForceLabelUpdate", &InputField::ForceLabelUpdate);
    r.Method("OnSelect", &InputField::OnSelect);
    r.Method("OnDeselect", &InputField::OnDeselect);
    r.Method("OnPointerClick", &InputField::OnPointerClick);
    r.Method("OnPointerDown", &InputField::OnPointerDown);
    r.Method("OnBeginDrag", &InputField::OnBeginDrag);
    r.Method("OnDrag", &InputField::OnDrag);
    r.Method("OnEndDrag", &InputField::OnEndDrag);
    r.Method("OnUpdateSelected", &InputField::OnUpdateSelected);
    r.Method("OnSubmit", &InputField::OnSubmit);
    r.Method("Rebuild", &InputField::Rebuild);
    r.Method("LateUpdate", &InputField::LateUpdate);
    r.Method("CaretBlink", &InputField::CaretBlink);
    r.Method("MouseDragOutsideRect", &InputField::MouseDragOutsideRect);
    r.Method("get_preferredWidth", &InputField::get_preferredWidth);
    r.Method("get_preferredHeight", &InputField::get_preferredHeight);
}
