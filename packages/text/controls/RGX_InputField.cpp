// The input field's model: properties, content types, the two position forms and the text setter.

#include "packages/text/controls/RGX_InputField.h"
#include "packages/text/controls/RGX_InputFieldShared.h"

#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/controls/RGX_InputValidator.h"
#include "packages/text/core/RGX_EventHub.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/ui/Core/PropertySetters.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"
#include "packages/ui/EventSystem/InputModules/BaseInputModule.h"
#include "packages/ui/Scrollbar.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include <algorithm>

namespace Zorva::Text
{
using namespace inputfield;
using ZorvaEngine::UI::SetPropertyUtility::SetClass;
using ZorvaEngine::UI::SetPropertyUtility::SetColor;
using ZorvaEngine::UI::SetPropertyUtility::SetStruct;

// The text members start as empty strings and the events as real objects, so lengths can be read
// and listeners added right after construction. ApplyWrapMode has an effect only if a live text
// component is present.
RGX_InputField::RGX_InputField()
    : m_pattern(Tarvik::String::New("")), m_onEndEdit(Tarvik::New<EndEditEvent>()),
      m_onSubmit(Tarvik::New<EndEditEvent>()), m_onSelect(Tarvik::New<FocusEvent>()),
      m_onDeselect(Tarvik::New<FocusEvent>()), m_onTextSelected(Tarvik::New<TextSelectionEvent>()),
      m_onTextSelectionEnded(Tarvik::New<TextSelectionEvent>()), m_onValueChanged(Tarvik::New<ChangeEvent>()),
      m_onKeyboardStatusChanged(Tarvik::New<KeyboardStatusEvent>()), m_text(Tarvik::String::New("")),
      m_textAtActivation(Tarvik::String::New("")), m_processingEvent(Tarvik::New<ZorvaEngine::Event>())
{
    ApplyWrapMode();
}

// Zero counts as a valid override; only a negative one asks the engine. With an override of 8,
// MobileTextBoxPlatform is true on whatever machine the code runs.
int32_t RGX_InputField::Platform()
{
    return s_platformOverride >= 0 ? s_platformOverride : ZorvaEngine::Application::get_platform();
}

ZorvaEngine::UI::BaseInput* RGX_InputField::get_inputSource()
{
    using namespace ZorvaEngine::UI;
    EventSystem* system = EventSystem::get_current();
    // The system is tested before its input module is read, so a missing or destroyed system ends
    // here with null.
    if (!Alive(system) || !Alive(system->get_currentInputModule()))
        return nullptr;
    BaseInput* input = system->get_currentInputModule()->get_input();
    return Alive(input) ? input : nullptr;
}

// Never returns null. Without an input module it asks the engine's Input, and a null answer
// becomes an empty string, which is why CompositionLength can call Length directly.
Tarvik::String* RGX_InputField::get_compositionString()
{
    ZorvaEngine::UI::BaseInput* input = get_inputSource();
    Tarvik::String* composition =
        input != nullptr ? input->get_compositionString() : ZorvaEngine::Input::get_compositionString();
    return composition != nullptr ? composition : Tarvik::String::New("");
}

// Non-zero while an input method is composing text. The position setters use this as a gate and
// ignore calls made during that time.
int32_t RGX_InputField::CompositionLength()
{
    return get_compositionString()->Length();
}

// The text length itself is a valid result, because a string position is a gap between units and
// the last gap lies after the text. For a text of length 3, 5 becomes 3, 3 stays 3 and -1 becomes
// 0.
int32_t RGX_InputField::ClampStringIndex(int32_t index)
{
    if (index < 0)
        return 0;
    return std::min(index, TextLength());
}

// Takes the smaller of the reported count and the array length, so an index below the result is
// inside the array. A non-zero result also proves that the text component and its records exist,
// and the callers rely on that when they index without checks.
int32_t RGX_InputField::CharacterCount()
{
    RGX_TextInfo* info = Alive(m_textComponent) ? m_textComponent->get_textInfo() : nullptr;
    if (info == nullptr || info->characterInfo == nullptr)
        return 0;
    return std::min(info->characterCount, info->characterInfo->Length());
}

// Unlike a string position, the upper end is the last record and not one past it: with 4 records,
// 9 becomes 3. The inner max keeps the result at 0 instead of -1 when there are no records.
int32_t RGX_InputField::ClampCharIndex(int32_t index)
{
    if (index < 0)
        return 0;
    return std::min(index, std::max(0, CharacterCount() - 1));
}

// Gives where a character record starts in the source string. A negative index maps to the start
// of the text and one past the records to its end, so no caller gets an index outside the string.
int32_t RGX_InputField::SourceIndex(int32_t c)
{
    const int32_t count = CharacterCount();
    if (c < 0 || c >= count)
        return c < 0 ? 0 : TextLength();
    return (*m_textComponent->get_textInfo()->characterInfo)[c].index;
}

// The end is exclusive. A record may cover several source units: one with index 1 and sourceLength
// 4 ends at 5, which is where the next one can start.
int32_t RGX_InputField::SourceEnd(int32_t c)
{
    const int32_t count = CharacterCount();
    if (c < 0 || c >= count)
        return c < 0 ? 0 : TextLength();
    const RGX_CharacterInfo& record = (*m_textComponent->get_textInfo()->characterInfo)[c];
    return record.index + record.sourceLength;
}

// Positions. Setting one from code also asks for the caret to be rebuilt: nothing else may redraw a
// selection that does not blink.

void RGX_InputField::set_caretPosition(int32_t value)
{
    // An anchor and focus at the same place mean an empty selection, so moving both also drops any
    // selection there was.
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
    m_charPositionsDirty = true;
}
// Writes only the character form. The string index keeps its old value until the dirty flag is
// acted on, so code reading both forms in between can see them disagree.
void RGX_InputField::set_selectionAnchorPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_anchorCharIndex = ClampCharIndex(value);
    m_charPositionsDirty = true;
    MarkCaretDirty();
}
void RGX_InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_focusCharIndex = ClampCharIndex(value);
    m_charPositionsDirty = true;
    MarkCaretDirty();
}
void RGX_InputField::set_stringPosition(int32_t value)
{
    // Same collapse as in set_caretPosition, but in string positions.
    set_selectionStringAnchorPosition(value);
    set_selectionStringFocusPosition(value);
    m_stringPositionsDirty = true;
}
// The limit is the text length and not the number of records, so a string position can be set even
// when no characters have been laid out.
void RGX_InputField::set_selectionStringAnchorPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_anchorStringIndex = ClampStringIndex(value);
    m_stringPositionsDirty = true;
    MarkCaretDirty();
}
void RGX_InputField::set_selectionStringFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_focusStringIndex = ClampStringIndex(value);
    m_stringPositionsDirty = true;
    MarkCaretDirty();
}

// Rounds up to the first record that starts at or after s, which relies on records being in
// ascending source order. With records starting at 0, 1 and 5, s = 3 gives 2. If none qualifies
// the result is the count, one past the last record, so clamp it before indexing.
int32_t RGX_InputField::CharIndexFromStringIndex(int32_t s)
{
    const int32_t count = CharacterCount();
    for (int32_t i = 0; i < count; ++i)
        if ((*m_textComponent->get_textInfo()->characterInfo)[i].index >= s)
            return i;
    return count;
}

// Finds the record that covers s, where CharIndexFromStringIndex would round up. With records
// starting at 0, 1 and 5 and lengths 1, 4 and 1, the ends are 1, 5 and 6, so s = 3 gives 1 here
// and 2 there. A position at or after the last end gives the count.
int32_t RGX_InputField::CharIndexContainingStringIndex(int32_t s)
{
    const int32_t count = CharacterCount();
    for (int32_t i = 0; i < count; ++i)
        if (s < SourceEnd(i))
            return i;
    return count;
}

int32_t RGX_InputField::StringIndexFromCharIndex(int32_t c)
{
    c = ClampCharIndex(c);
    // The zero test matters: with no records the clamped index is 0, and SourceIndex(0) would then
    // return the text length instead of 0.
    return CharacterCount() == 0 ? 0 : SourceIndex(c);
}

// Properties.

void RGX_InputField::set_caretBlinkRate(float value)
{
    // The setter runs first in the condition, so the rate is stored even without focus. The blink
    // is restarted only when the rate changed and the field has focus.
    if (SetStruct(m_caretBlinkRate, value) && m_hasFocus)
        StartCaretBlink();
}
void RGX_InputField::set_caretWidth(int32_t value)
{
    if (SetStruct(m_caretWidth, value))
        MarkCaretDirty();
}
void RGX_InputField::set_textComponent(RGX_TextBase* value)
{
    // A new component comes with its own wrapping setting, so the line mode has to be pushed to
    // it.
    if (SetClass(m_textComponent, value))
        ApplyWrapMode();
}
void RGX_InputField::set_verticalScrollbar(ZorvaEngine::UI::Scrollbar* value)
{
    // The old bar must be released before the reference is replaced, or it would go on moving this
    // field's text.
    if (Alive(m_verticalScrollbar) && m_scrollbarMovedCall != nullptr)
        m_verticalScrollbar->get_onValueChanged()->RemoveListener(m_scrollbarMovedCall);
    // The result is ignored on purpose: the listener was removed above, so it has to be added
    // again even when the same scrollbar is set.
    SetClass(m_verticalScrollbar, value);
    if (Alive(m_verticalScrollbar))
    {
        // The callback is created once and kept, so RemoveListener is later given the same object
        // that was added.
        if (m_scrollbarMovedCall == nullptr)
            m_scrollbarMovedCall = ScrollCall::Create<ScrollCall>(this, &RGX_InputField::OnScrollbarMoved);
        m_verticalScrollbar->get_onValueChanged()->AddListener(m_scrollbarMovedCall);
    }
}
void RGX_InputField::set_scrollSensitivity(float value)
{
    if (SetStruct(m_scrollSensitivity, value))
        MarkCaretDirty();
}
RGX_InputField::Color RGX_InputField::get_caretColor()
{
    // The stored colour is also the fallback when there is no live text component to take a colour
    // from.
    if (m_useCustomCaretColor || !Alive(m_textComponent))
        return m_caretColor;
    return m_textComponent->get_color();
}
void RGX_InputField::set_caretColor(Color value)
{
    if (SetColor(m_caretColor, value))
        MarkCaretDirty();
}
void RGX_InputField::set_useCustomCaretColor(bool value)
{
    if (SetStruct(m_useCustomCaretColor, value))
        MarkCaretDirty();
}
void RGX_InputField::set_selectionColor(Color value)
{
    if (SetColor(m_selectionColor, value))
        MarkCaretDirty();
}
void RGX_InputField::set_characterLimit(int32_t value)
{
    // Negative limits are stored as 0. If the limit is already 0, passing -5 changes nothing and
    // the method returns here.
    if (!SetStruct(m_characterLimit, std::max(0, value)))
        return;
    UpdateLabel();
    if (m_touchKeyboard != nullptr)
        m_touchKeyboard->set_characterLimit(value);
}
void RGX_InputField::set_pointSize(float value)
{
    if (!SetStruct(m_pointSize, std::max(0.0f, value)))
        return;
    ApplyPointSize(m_pointSize);
    UpdateLabel();
}
void RGX_InputField::set_fontAsset(RGX_FontAsset* value)
{
    if (!SetClass(m_fontAsset, value))
        return;
    ApplyFontAsset(m_fontAsset);
    UpdateLabel();
}
void RGX_InputField::set_contentType(ContentType value)
{
    if (SetStruct(m_contentType, value))
        ApplyContentType();
}
void RGX_InputField::set_lineMode(LineMode value)
{
    if (!SetStruct(m_lineMode, value))
        return;
    // Plain and AutoCorrected keep their type when the line mode changes; other presets become
    // Custom.
    SwitchToCustomUnless({ContentType::Plain, ContentType::AutoCorrected});
    // Still needed after the call above, which returns without touching the wrap mode when the
    // content type is kept.
    ApplyWrapMode();
}
void RGX_InputField::set_lineLimit(int32_t value)
{
    // In single-line mode the limit is 1 whatever value is passed. In the other modes the value is
    // stored as given, zero and negatives included.
    if (m_lineMode == LineMode::SingleLine)
        m_lineLimit = 1;
    else
        SetStruct(m_lineLimit, value);
}
// A setting changed on its own no longer matches the preset, so the type becomes Custom. This
// needs Custom to have no row in kRows, otherwise ApplyContentType would overwrite the value just
// stored. The keyboard, validation and validator setters depend on the same rule.
void RGX_InputField::set_inputMode(InputMode value)
{
    if (SetStruct(m_inputMode, value))
        SwitchToCustom();
}
void RGX_InputField::set_keyboardType(int32_t value)
{
    if (SetStruct(m_keyboardType, value))
        SwitchToCustom();
}
void RGX_InputField::set_characterValidation(CharacterValidation value)
{
    if (SetStruct(m_characterValidation, value))
        SwitchToCustom();
}
void RGX_InputField::set_inputValidator(RGX_InputValidator* value)
{
    if (SetClass(m_inputValidator, value))
        SwitchToCustom();
}
void RGX_InputField::set_pattern(Tarvik::String* value)
{
    // Null is stored as an empty string. There is no test for an unchanged value, so each call
    // compiles the pattern again.
    m_pattern = value != nullptr ? value : Tarvik::String::New("");
    CompilePattern(m_pattern, this);
}
void RGX_InputField::set_richText(bool value)
{
    // Applied without a change test, so a text component whose own flag has drifted is brought
    // back in line by setting the same value again.
    m_richText = value;
    ApplyRichTextMode();
}
void RGX_InputField::set_maskCharacter(char16_t value)
{
    if (SetStruct(m_maskCharacter, value))
        UpdateLabel();
}

namespace
{
// Decides three things together: whether m_hideMobileInput is honoured, whether UsesKeyEvents is
// false, and, through the next function, whether m_hideTouchKeyboard is honoured.
bool MobileTextBoxPlatform(int32_t platform)
{
    return platform == 8 || platform == 11 || platform == 31;
}
// Contains the whole set above, so a platform added there counts here too.
bool OwnKeyboardPlatform(int32_t platform)
{
    return MobileTextBoxPlatform(platform) || platform == 18 || platform == 19 || platform == 20;
}
} // namespace

bool RGX_InputField::get_shouldHideMobileInput()
{
    // On other platforms this reads true regardless of the stored flag; the setter likewise stores
    // true there and drops the argument.
    return MobileTextBoxPlatform(Platform()) ? m_hideMobileInput : true;
}
void RGX_InputField::set_shouldHideMobileInput(bool value)
{
    if (MobileTextBoxPlatform(Platform()))
        SetStruct(m_hideMobileInput, value);
    else
        m_hideMobileInput = true;
}
bool RGX_InputField::get_shouldHideTouchKeyboard()
{
    return OwnKeyboardPlatform(Platform()) ? m_hideTouchKeyboard : true;
}
void RGX_InputField::set_shouldHideTouchKeyboard(bool value)
{
    if (OwnKeyboardPlatform(Platform()))
        SetStruct(m_hideTouchKeyboard, value);
    else
        m_hideTouchKeyboard = true;
    // Tests the stored flag and not the argument. Where the setter forced it to true, even a call
    // with false drops an active keyboard.
    if (m_hideTouchKeyboard && m_touchKeyboard != nullptr &&
        ZorvaEngine::TouchScreenKeyboard::get_keyboardSupported() && m_touchKeyboard->get_active())
        DropKeyboard();
}
bool RGX_InputField::UsesKeyEvents()
{
    return !MobileTextBoxPlatform(Platform());
}
Tarvik::String* RGX_InputField::get_clipboard()
{
    return ZorvaEngine::GUIUtility::get_systemCopyBuffer();
}
void RGX_InputField::set_clipboard(Tarvik::String* value)
{
    ZorvaEngine::GUIUtility::set_systemCopyBuffer(value);
}

// Content types.

void RGX_InputField::ApplyContentType()
{
    struct Row
    {
        bool singleLine;
        InputMode input;
        int32_t keyboard;
        CharacterValidation validation;
    };
    using CV = CharacterValidation;
    // Rows are looked up by the numeric value of ContentType, so their order must follow the enum.
    // A type with value 3 gets a single line, Standard input, keyboard 2 and Decimal validation.
    // An enumerator inserted without its row would shift the presets after it.
    static const Row kRows[] = {
        {false, InputMode::Standard, 0, CV::None},
        {false, InputMode::AutoCorrect, 0, CV::None},
        {true, InputMode::Standard, 4, CV::Integer},
        {true, InputMode::Standard, 2, CV::Decimal},
        {true, InputMode::Standard, 1, CV::LettersAndDigits},
        {true, InputMode::Standard, 0, CV::PersonName},
        {true, InputMode::Standard, 7, CV::EmailAddress},
        {true, InputMode::Masked, 0, CV::None},
        {true, InputMode::Masked, 4, CV::Digit},
    };
    const int32_t row = int32_t(m_contentType);
    // A type outside the table changes none of the four settings, so the current ones stay in
    // force.
    if (row >= 0 && row < int32_t(std::size(kRows)))
    {
        // A false entry leaves the line mode as it is; it does not switch to a multi-line mode.
        if (kRows[row].singleLine)
            m_lineMode = LineMode::SingleLine;
        // These fields are written directly because their setters call SwitchToCustom, which would
        // replace the content type while its preset is being applied.
        m_inputMode = kRows[row].input;
        m_keyboardType = kRows[row].keyboard;
        m_characterValidation = kRows[row].validation;
    }
    ApplyWrapMode();
}

void RGX_InputField::SwitchToCustom()
{
    // The test avoids a needless call; set_contentType would otherwise reach ApplyContentType and
    // ApplyWrapMode only on a real change anyway.
    if (m_contentType != ContentType::Custom)
        set_contentType(ContentType::Custom);
}

void RGX_InputField::SwitchToCustomUnless(std::initializer_list<ContentType> keep)
{
    if (m_contentType == ContentType::Custom)
        return;
    for (ContentType type : keep)
        if (m_contentType == type)
            return;
    set_contentType(ContentType::Custom);
}

void RGX_InputField::ApplyWrapMode()
{
    if (Alive(m_textComponent))
        m_textComponent->set_enableWordWrapping(get_multiLine());
}
void RGX_InputField::ApplyRichTextMode()
{
    if (Alive(m_textComponent))
        m_textComponent->set_richText(m_richText);
}
void RGX_InputField::ApplyPointSize(float size)
{
    // The placeholder may be some other kind of graphic. The cast then yields null, the size is
    // left alone and only the text component is updated. ApplyFontAsset works the same way.
    if (auto* placeholder = Tarvik::As<RGX_TextBase>(m_placeholder); Alive(placeholder))
        placeholder->set_fontSize(size);
    if (Alive(m_textComponent))
        m_textComponent->set_fontSize(size);
}
void RGX_InputField::ApplyFontAsset(RGX_FontAsset* font)
{
    if (auto* placeholder = Tarvik::As<RGX_TextBase>(m_placeholder); Alive(placeholder))
        placeholder->set_font(font);
    if (Alive(m_textComponent))
        m_textComponent->set_font(font);
}

// The text.

void RGX_InputField::ApplyText(Tarvik::String* value, bool notify)
{
    // Null and empty count as the same text, so null on an empty field does nothing. The
    // comparison uses the value as passed, before kRemovedFromText is taken out.
    if (Tarvik::String::Equals(m_text, value) || (value == nullptr && TextLength() == 0))
        return;
    std::u16string text = U16(value);
    // std::remove only moves the kept units forward and returns the new end; erase then cuts off
    // the leftover tail.
    text.erase(std::remove(text.begin(), text.end(), kRemovedFromText), text.end());
    m_text = Str(text);
    // The keyboard gets the filtered text, so that it and the field hold the same string.
    if (m_touchKeyboard != nullptr)
        m_touchKeyboard->set_text(m_text);
    const int32_t length = TextLength();
    // With a new length of 5, anchor 2 and focus 8 become 2 and 5, a shorter selection. Anchor 8
    // and focus 2 both become 5, because an anchor past the end collapses the selection.
    if (length < m_anchorStringIndex)
        m_anchorStringIndex = m_focusStringIndex = length;
    else if (length < m_focusStringIndex)
        m_focusStringIndex = length;
    ScrollTextTo(0.0f);
    // Both flags are set before UpdateLabel so that they are already in place when it runs.
    m_forceViewportAdjust = true;
    m_forceTextMeshUpdate = true;
    UpdateLabel();
    // Comes last, so listeners see the new text, valid positions and an updated label. A listener
    // that sets the text again re-enters this method with consistent state.
    if (notify)
        RaiseValueChanged();
}

// Events.

void RGX_InputField::RaiseValueChanged()
{
    if (m_onValueChanged != nullptr)
        m_onValueChanged->Invoke(m_text);
}
void RGX_InputField::RaiseEndEdit()
{
    if (m_onEndEdit != nullptr)
        m_onEndEdit->Invoke(m_text);
}
void RGX_InputField::RaiseSubmit()
{
    if (m_onSubmit != nullptr)
        m_onSubmit->Invoke(m_text);
}
void RGX_InputField::RaiseSelect()
{
    if (m_onSelect != nullptr)
        m_onSelect->Invoke(m_text);
}
void RGX_InputField::RaiseDeselect()
{
    if (m_onDeselect != nullptr)
        m_onDeselect->Invoke(m_text);
}
void RGX_InputField::RaiseTextSelected()
{
    // Set even when there is no event object, and before the call, so a listener that asks during
    // the callback already finds the selection marked as reported.
    m_textSelectionReported = true;
    if (m_onTextSelected != nullptr)
        m_onTextSelected->Invoke(m_text, get_anchorStringIndexInternal(), get_focusStringIndexInternal());
}
void RGX_InputField::RaiseTextSelectionEnded()
{
    // An end is sent only for a selection that was reported, so calling this repeatedly gives one
    // end event per selection.
    if (!m_textSelectionReported)
        return;
    if (m_onTextSelectionEnded != nullptr)
        m_onTextSelectionEnded->Invoke(m_text, get_anchorStringIndexInternal(), get_focusStringIndexInternal());
    m_textSelectionReported = false;
}
void RGX_InputField::RaiseKeyboardStatusChanged()
{
    // The status is read from the keyboard itself, so this has to run before m_touchKeyboard is
    // cleared; without a keyboard nothing is sent.
    if (m_onKeyboardStatusChanged != nullptr && m_touchKeyboard != nullptr)
        m_onKeyboardStatusChanged->Invoke(m_touchKeyboard->get_status());
}

void RGX_InputField::OnTextComponentChanged(Tarvik::Object* object)
{
    // Changes to other text objects are ignored. The null test comes first because a null object
    // would otherwise equal a missing text component.
    if (object == nullptr || object != static_cast<Tarvik::Object*>(m_textComponent) ||
        !ZorvaEngine::Application::get_isPlaying())
        return;
    // A new layout can change how many records there are, so the character positions are worked
    // out again from the string positions. The clamp is needed because a position behind the last
    // record gives the count: with 4 records, 4 becomes 3.
    m_anchorCharIndex = ClampCharIndex(CharIndexFromStringIndex(get_anchorStringIndexInternal()));
    m_focusCharIndex = ClampCharIndex(CharIndexFromStringIndex(get_focusStringIndexInternal()));
}
} // namespace Zorva::Text

#include "Tarvik/Registration.h"

using Zorva::Text::RGX_InputField;

TARVIK_REGISTER_NESTED_ENUM(RGX_InputField::ContentType, RGX_InputField, Zorva::Text::kTextImage,
                            "RGX_InputField/ContentType");
TARVIK_REGISTER_NESTED_ENUM(RGX_InputField::LineMode, RGX_InputField, Zorva::Text::kTextImage,
                            "RGX_InputField/LineMode");
TARVIK_REGISTER_NESTED_ENUM(RGX_InputField::InputMode, RGX_InputField, Zorva::Text::kTextImage,
                            "RGX_InputField/InputMode");
TARVIK_REGISTER_NESTED_ENUM(RGX_InputField::CharacterValidation, RGX_InputField, Zorva::Text::kTextImage,
                            "RGX_InputField/CharacterValidation");
TARVIK_REGISTER_NESTED_ENUM(RGX_InputField::EditResult, RGX_InputField, Zorva::Text::kTextImage,
                            "RGX_InputField/EditResult");

// The registered name is built from the C++ name, so the two cannot drift apart. Each event type
// registered this way must be default-constructible.
#define ZORVA_INPUT_FIELD_EVENT(Name)                                                                                  \
    TARVIK_REGISTER_NESTED(RGX_InputField::Name, RGX_InputField, Zorva::Text::kTextImage, "RGX_InputField/" #Name)     \
    {                                                                                                                  \
        r.Flags(Tarvik::TypeAttributes::Serializable);                                                                 \
        r.Constructor<>();                                                                                             \
    }
ZORVA_INPUT_FIELD_EVENT(EndEditEvent)
ZORVA_INPUT_FIELD_EVENT(FocusEvent)
ZORVA_INPUT_FIELD_EVENT(ChangeEvent)
ZORVA_INPUT_FIELD_EVENT(TextSelectionEvent)
ZORVA_INPUT_FIELD_EVENT(KeyboardStatusEvent)
#undef ZORVA_INPUT_FIELD_EVENT

TARVIK_REGISTER(RGX_InputField, Zorva::Text::kTextImage, "Zorva.Text", "RGX_InputField")
{
    using T = RGX_InputField;
    using ZorvaEngine::SerializeField;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IUpdateSelectedHandler>();
    r.Implements<ZorvaEngine::UI::IBeginDragHandler>();
    r.Implements<ZorvaEngine::UI::IDragHandler>();
    r.Implements<ZorvaEngine::UI::IEndDragHandler>();
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::ISubmitHandler>();
    r.Implements<ZorvaEngine::UI::IScrollHandler>();
    r.Implements<ZorvaEngine::UI::ICanvasElement>();
// The member's own name becomes the registered field name, so renaming a member also changes the
// name under which its stored value is looked up.
#define F(name) r.Field(#name, &T::name).Attribute<SerializeField>()
    F(m_viewport);
    F(m_textComponent);
    F(m_placeholder);
    F(m_verticalScrollbar);
    F(m_scrollPosition);
    F(m_scrollSensitivity);
    F(m_contentType);
    F(m_inputMode);
    F(m_maskCharacter);
    F(m_keyboardType);
    F(m_lineMode);
    F(m_hideMobileInput);
    F(m_hideTouchKeyboard);
    F(m_characterValidation);
    F(m_pattern);
    F(m_pointSize);
    F(m_characterLimit);
    F(m_onEndEdit);
    F(m_onSubmit);
    F(m_onSelect);
    F(m_onDeselect);
    F(m_onTextSelected);
    F(m_onTextSelectionEnded);
    F(m_onValueChanged);
    F(m_onKeyboardStatusChanged);
    F(m_caretColor);
    F(m_useCustomCaretColor);
    F(m_selectionColor);
    F(m_text);
    F(m_caretBlinkRate);
    F(m_caretWidth);
    F(m_readOnly);
    F(m_richText);
    F(m_fontAsset);
    F(m_selectAllOnFocus);
    F(m_releaseSelectionOnDeactivate);
    F(m_restoreTextOnEscape);
    F(m_editMarkup);
    F(m_lineLimit);
    F(m_inputValidator);
#undef F
// Names fields as F does, but sets the private flag and leaves out SerializeField. A new member
// that holds run-time state belongs in this group.
#define P(name) r.Field(#name, &T::name).Flags(kPrivate)
    // A callable and the run-time references: kept out of stored data.
    P(m_onValidateInput);
    P(m_touchKeyboard);
    P(m_caretRectTransform);
    P(m_caretVertices);
    P(m_caretRenderer);
    P(m_caretMesh);
    P(m_blinkRoutine);
    P(m_dragRoutine);
    P(m_textAtActivation);
    P(m_dragWait);
    P(m_lastForeignSelection);
    P(m_processingEvent);
    P(m_markCaretDirtyCall);
    P(m_updateLabelCall);
    P(m_textChangedCall);
    P(m_scrollbarMovedCall);
#undef P
    // Unlike the field names, these strings are written by hand, so a renamed method needs its
    // string checked as well.
    r.Method("get_text", &T::get_text);
    r.Method("set_text", &T::set_text);
    r.Method("SetTextSilently", &T::SetTextSilently);
    r.Method("get_hasFocus", &T::get_hasFocus);
    r.Method("get_onEndEdit", &T::get_onEndEdit);
    r.Method("get_onSelect", &T::get_onSelect);
    r.Method("get_onValueChanged", &T::get_onValueChanged);
    r.Method("get_contentType", &T::get_contentType);
    r.Method("set_contentType", &T::set_contentType);
    r.Method("ActivateInputField", &T::ActivateInputField);
    r.Method("DeactivateInputField", &T::DeactivateInputField);
    r.Method("ForceLabelUpdate", &T::ForceLabelUpdate);
    r.Method("LateUpdate", &T::LateUpdate);
    r.Method("OnSelect", &T::OnSelect);
    r.Method("OnDeselect", &T::OnDeselect);
    r.Method("OnSubmit", &T::OnSubmit);
    r.Method("OnPointerClick", &T::OnPointerClick);
    r.Method("OnPointerDown", &T::OnPointerDown);
    r.Method("OnBeginDrag", &T::OnBeginDrag);
    r.Method("OnDrag", &T::OnDrag);
    r.Method("OnEndDrag", &T::OnEndDrag);
    r.Method("OnUpdateSelected", &T::OnUpdateSelected);
    r.Method("OnScroll", &T::OnScroll);
    r.Method("Rebuild", &T::Rebuild);
    r.Method("CaretBlinkRoutine", &T::CaretBlinkRoutine);
    r.Method("DragOutsideViewportRoutine", &T::DragOutsideViewportRoutine);
}
