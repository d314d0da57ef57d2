// The input field's key loop, character validation, insertion and deletion, the clipboard and caret movement.

#include "packages/text/controls/RGX_InputField.h"
#include "packages/text/controls/RGX_InputFieldShared.h"

#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/controls/RGX_InputValidator.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/ui/EventSystem/EventData.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/RectTransform.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <regex>

namespace Zorva::Text
{
namespace inputfield
{
namespace
{
// Compiled expressions by pattern text; null for a text that does not compile. Few distinct patterns exist in a
// game, so the table is only bounded against runaway data.
std::map<std::u16string, std::unique_ptr<std::wregex>>& Patterns()
{
    // Allocated on first use and deliberately not deleted, so the table and its expressions
    // outlive static destruction and can still be read by code that runs during shutdown.
    static auto* table = new std::map<std::u16string, std::unique_ptr<std::wregex>>();
    return *table;
}
constexpr size_t kMaxPatterns = 256;

// Turns UTF-16 units into wide characters, joining a high and a low surrogate into one element. A
// surrogate without its partner is copied through as it stands, so malformed text never fails
// here.
std::wstring Wide(std::u16string_view units)
{
    std::wstring out;
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
        {
            // Worked through for the pair D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
            // extra increment below skips the low half, which has now been used.
            out.push_back(wchar_t(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        }
        else
            out.push_back(wchar_t(c));
    }
    return out;
}

// Returns the compiled expression for a pattern, compiling it the first time the text is seen. A
// failure is stored too, as a null entry, so a bad pattern is logged once and not again for each
// key typed, unless the table is emptied in between.
const std::wregex* Find(Tarvik::String* pattern, ZorvaEngine::Object* context)
{
    const std::u16string key = U16(pattern);
    auto& table = Patterns();
    if (auto it = table.find(key); it != table.end())
        return it->second.get();
    // A full table is dropped as a whole, which destroys every expression handed out earlier. A
    // pointer returned by this function must therefore not be kept across another call;
    // PatternAccepts uses its pointer at once.
    if (table.size() >= kMaxPatterns)
        table.clear();
    std::unique_ptr<std::wregex> compiled;
    try
    {
        // When the constructor throws, the assignment does not happen and the pointer stays null,
        // which is what gets stored below.
        compiled = std::make_unique<std::wregex>(Wide(key), std::regex_constants::ECMAScript);
    }
    catch (const std::regex_error&)
    {
        ZorvaEngine::Debug::LogError(
            Tarvik::String::New("The input field's pattern \"" + (pattern != nullptr ? pattern->ToUtf8() : "") +
                                "\" is not a valid regular expression: it accepts no character."),
            context);
    }
    return table.emplace(key, std::move(compiled)).first->second.get();
}
} // namespace

void CompilePattern(Tarvik::String* pattern, ZorvaEngine::Object* context)
{
    // The result is ignored on purpose: the call fills the table, so an invalid pattern is
    // reported now and the first typed character finds the expression ready.
    Find(pattern, context);
}

// Tests a single unit against the pattern. The match must cover the whole one-character string, so
// [a-c] accepts b, while a pattern that needs two characters, such as [0-9]{2}, accepts nothing.
bool PatternAccepts(Tarvik::String* pattern, char16_t c, ZorvaEngine::Object* context)
{
    const std::wregex* expression = Find(pattern, context);
    if (expression == nullptr)
        return false;
    const std::wstring one(1, wchar_t(c));
    try
    {
        return std::regex_match(one, *expression);
    }
    catch (const std::regex_error&)
    {
        // Matching itself may throw, for instance when an expression grows too complex, and that
        // counts as a refusal.
        return false;
    }
}
} // namespace inputfield

using namespace inputfield;

namespace
{
// Word movement stops after these.
constexpr char16_t kWordSeparators[6] = {u' ', u'.', u',', u';', u':', u'\t'};

bool IsSeparator(char16_t c)
{
    return std::find(std::begin(kWordSeparators), std::end(kWordSeparators), c) != std::end(kWordSeparators);
}
// Only the ten ASCII digits count, so the validation modes built on this refuse the digits of
// other scripts.
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
// A high surrogate is the first unit of a two-unit character and a low surrogate the second.
// Editing code checks both so that a caret step or a deletion does not split a pair.
bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}
} // namespace

// The key loop.

void RGX_InputField::OnUpdateSelected(BaseEventData* eventData)
{
    if (!m_hasFocus)
        return;
    bool consumed = false;
    // Drains all queued events in one call, reusing the same event object, so nothing may hold on
    // to m_processingEvent's contents past one round.
    while (ZorvaEngine::Event::PopEvent(m_processingEvent))
    {
        const int32_t rawType = int32_t(m_processingEvent->get_rawType());
        const int32_t type = int32_t(m_processingEvent->get_type());
        if (rawType == 4)
        {
            // Set even for a key that changes nothing, so that the label is refreshed once after
            // the loop for the whole batch of keys.
            consumed = true;
            if (HandleKey(m_processingEvent) == EditResult::Finish)
            {
                // The submit notification comes before deactivation, so its listeners run while
                // the field is still active. The break leaves the remaining events in the queue,
                // since they no longer belong to this editing session.
                RaiseSubmit();
                DeactivateInputField();
                UpdateLabel();
                break;
            }
        }
        else if (type == 13 || type == 14)
        {
            // The command name is compared by its text, and a null name is skipped. Other commands
            // pass without marking the event batch as consumed.
            Tarvik::String* command = m_processingEvent->get_commandName();
            if (command != nullptr && command->View() == std::u16string_view(kSelectAllCommand))
            {
                SelectAll();
                consumed = true;
            }
        }
    }
    if (consumed)
        UpdateLabel();
    // The event is marked used whether or not a key was handled, as long as the field has focus.
    if (eventData != nullptr)
        eventData->Use();
}

// Handles one key event. A case that returns has dealt with the key completely; a case that breaks
// falls through to the character handling below the switch, so a letter key without its shortcut
// modifier still types its letter.
RGX_InputField::EditResult RGX_InputField::HandleKey(ZorvaEngine::Event* e)
{
    const int32_t modifiers = int32_t(e->get_modifiers());
    const int32_t platform = Platform();
    // The shortcut modifier is read from mask 8 on platforms 0 and 1 and from mask 2 elsewhere.
    // With modifiers 9 on platform 0, both ctrl and shift are true, so ctrlOnly is false and the
    // letter shortcuts do not fire.
    const bool ctrl = (modifiers & (platform == 0 || platform == 1 ? 8 : 2)) != 0;
    const bool shift = (modifiers & 1) != 0;
    const bool alt = (modifiers & 4) != 0;
    const bool ctrlOnly = ctrl && !shift && !alt;
    switch (int32_t(e->get_keyCode()))
    {
    case 8:
        Backspace();
        return EditResult::Continue;
    case 127:
        DeleteForward();
        return EditResult::Continue;
    case 13:
    case 271:
        // In the newline mode this key does not end editing. It breaks out instead, and the
        // event's character is normalised below and inserted as a line break.
        if (m_lineMode != LineMode::MultiLineNewline)
        {
            m_releaseSelection = true;
            return EditResult::Finish;
        }
        break;
    case 27:
        m_releaseSelection = true;
        // Both flags must be set before returning, because the caller deactivates the field as
        // soon as it sees Finish.
        m_wasCanceled = true;
        return EditResult::Finish;
    case 97:
        if (ctrlOnly)
        {
            SelectAll();
            return EditResult::Continue;
        }
        break;
    case 99:
        if (ctrlOnly)
        {
            CopySelection();
            return EditResult::Continue;
        }
        break;
    case 118:
        if (ctrlOnly)
        {
            // Pasting goes through the same per-character path as typing, so validation and the
            // character limit apply to clipboard text too.
            AppendText(get_clipboard());
            return EditResult::Continue;
        }
        break;
    case 120:
        if (ctrlOnly)
        {
            // The copy must come first, because the deletion removes the text it reads.
            // DeleteSelection sends no notifications of its own, so the keyboard, label and
            // listeners are brought up to date here.
            CopySelection();
            DeleteSelection();
            PushTextToKeyboard();
            UpdateLabel();
            RaiseValueChanged();
            return EditResult::Continue;
        }
        break;
    case 273:
        MoveUp(shift, true);
        return EditResult::Continue;
    case 274:
        MoveDown(shift, true);
        return EditResult::Continue;
    case 275:
        // Here ctrl asks for movement by word, and in the line start and end cases it asks for the
        // whole text. These cases take ctrl rather than ctrlOnly, so that shift can extend the
        // selection at the same time.
        MoveRight(shift, ctrl);
        return EditResult::Continue;
    case 276:
        MoveLeft(shift, ctrl);
        return EditResult::Continue;
    case 278:
        MoveToStartOfLine(shift, ctrl);
        return EditResult::Continue;
    case 279:
        MoveToEndOfLine(shift, ctrl);
        return EditResult::Continue;
    case 280:
        MovePageUp(shift, true);
        return EditResult::Continue;
    case 281:
        MovePageDown(shift, true);
        return EditResult::Continue;
    default:
        break;
    }
    char16_t c = e->get_character();
    // A single-line field swallows tabs and line breaks before they reach validation. The other
    // modes store 13 and 3 as 10, so the text holds one kind of line break.
    if (m_lineMode == LineMode::SingleLine)
    {
        if (c == 9 || c == 10 || c == 13)
            return EditResult::Continue;
        if (c == 3)
            c = 10;
    }
    else if (c == 3 || c == 13)
        c = 10;
    if (AcceptsCharacter(c))
        AppendCharacter(c);
    // A key event may carry no character while an input method is composing. The text itself is
    // unchanged then, but the label has to be rebuilt for the composition.
    if (c == 0 && CompositionLength() != 0)
        UpdateLabel();
    return EditResult::Continue;
}

void RGX_InputField::CopySelection()
{
    // A masked field puts an empty string on the clipboard instead of the hidden text. What was on
    // the clipboard before is replaced all the same.
    set_clipboard(m_inputMode == InputMode::Masked ? Tarvik::String::New("") : SelectedText());
}

// Insertion and validation.

void RGX_InputField::AppendText(Tarvik::String* s)
{
    if (m_readOnly || !EditsInPlace() || s == nullptr)
        return;
    // The units are copied out before the loop, since each insertion runs callbacks and replaces
    // m_text. Control characters other than tab and the two line breaks are dropped, so an a, a 7
    // and a b insert just ab.
    const std::u16string units = U16(s);
    for (char16_t c : units)
        if (c >= 32 || c == 9 || c == 10 || c == 13)
            AppendCharacter(c);
}

// Decides what happens to a character, in order of priority: a validation callback replaces the
// field's own mode altogether, then the custom validator, then the built-in modes. A result of
// zero means the character is refused.
void RGX_InputField::AppendCharacter(char16_t c)
{
    if (m_readOnly || !EditsInPlace())
        return;
    if (m_onValidateInput != nullptr)
        c = m_onValidateInput->Invoke(m_text, get_anchorStringIndexInternal(), c);
    else if (m_characterValidation == CharacterValidation::CustomValidator)
    {
        // The custom validator edits the text and moves the caret itself, so InsertCharacter must
        // not run afterwards or the character would be added twice. Its answer only tells whether
        // listeners and label need an update.
        if (Validate(m_text, get_anchorStringIndexInternal(), c) != 0)
        {
            RaiseValueChanged();
            UpdateLabel();
        }
        return;
    }
    else if (m_characterValidation != CharacterValidation::None)
        c = Validate(m_text, get_anchorStringIndexInternal(), c);
    if (c != 0)
        InsertCharacter(c);
}

void RGX_InputField::InsertCharacter(char16_t c)
{
    if (m_readOnly)
        return;
    // The selection goes before the limit is tested, so replaced text makes room. With a limit of
    // 5 and ell selected in hello, 2 characters remain and the new one fits.
    DeleteSelection();
    if (m_characterLimit > 0 && TextLength() >= m_characterLimit)
        return;
    std::u16string text = U16(m_text);
    // The caret may lie beyond the text, for example after the text was replaced from outside, so
    // the insertion point is clamped. This needs the text as it is after the deletion above.
    const size_t at = size_t(std::clamp(m_anchorStringIndex, 0, int32_t(text.size())));
    text.insert(at, 1, c);
    m_text = Str(text);
    // The first half of a surrogate pair moves only the string index; the character index follows
    // when the second half arrives. A full pair thus advances the string index by 2 and the
    // character index by 1.
    if (!IsHighSurrogate(c))
    {
        const int32_t next = get_anchorCharIndexInternal() + 1;
        set_anchorCharIndexInternal(next);
        set_focusCharIndexInternal(next);
    }
    const int32_t next = get_anchorStringIndexInternal() + 1;
    set_anchorStringIndexInternal(next);
    set_focusStringIndexInternal(next);
    PushTextToKeyboard();
    RaiseValueChanged();
}

// Returns the character to insert, possibly in another case, or zero to refuse it. Most modes only
// inspect the text, but the custom validator branch rewrites m_text and the string caret. A
// disabled field lets characters through unchanged.
char16_t RGX_InputField::Validate(Tarvik::String* textString, int32_t pos, char16_t c)
{
    if (m_characterValidation == CharacterValidation::None || !get_enabled())
        return c;
    const std::u16string text = U16(textString);
    const int32_t length = int32_t(text.size());
    // Empty text is treated as having a space before the caret, which makes the first letter of a
    // name upper case, and a newline after it, which none of the checks below object to. A
    // position at the end clamps to the last unit: after Ann, the previous character is n.
    const char16_t previous = length == 0 ? u' ' : text[size_t(std::clamp(pos, 0, length - 1))];
    const char16_t next = length == 0 ? u'\n' : text[size_t(std::clamp(pos + 1, 0, length - 1))];
    switch (m_characterValidation)
    {
    case CharacterValidation::Digit:
        return IsDigit(c) ? c : 0;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
        // Nothing may be put in front of a leading minus sign, so -5 with the position at 0
        // refuses digits as well.
        if (pos == 0 && length > 0 && text[0] == u'-')
            return 0;
        if (IsDigit(c))
            return c;
        // A minus is also accepted when either end of the selection is at 0, because the insertion
        // first removes the selection and the sign then lands at the start. With 12 fully
        // selected, the anchor may be at 2 and the sign still passes.
        if (c == u'-' && (pos == 0 || get_anchorStringIndexInternal() == 0 || get_focusStringIndexInternal() == 0))
            return c;
        if (m_characterValidation == CharacterValidation::Decimal && c == kDecimalPoint[0] &&
            text.find(kDecimalPoint) == std::u16string::npos)
            return c;
        return 0;
    case CharacterValidation::LettersAndDigits:
        return IsDigit(c) || IsAsciiLetter(c) ? c : 0;
    case CharacterValidation::PersonName:
        if (std::iswalpha(wint_t(c)))
        {
            // Letters are put in name case as they are typed: ann and ANN both become Ann. After
            // an apostrophe the typed case is kept, so O'Neil can be entered. The character
            // classification follows the current C locale.
            if (std::iswlower(wint_t(c)) && previous == u' ')
                return char16_t(std::towupper(wint_t(c)));
            if (std::iswupper(wint_t(c)) && previous != u' ' && previous != u'\'')
                return char16_t(std::towlower(wint_t(c)));
            return c;
        }
        if (c == u' ')
            return previous == u' ' || previous == u'\'' || next == u' ' || next == u'\'' ? 0 : c;
        // One apostrophe is allowed in the whole text, and not after a space. Since empty text
        // counts as preceded by a space, a name cannot begin with one.
        if (c == kApostrophe[0])
            return previous != u' ' && previous != u'\'' && next != u'\'' &&
                           text.find(kApostrophe) == std::u16string::npos
                       ? c
                       : 0;
        return 0;
    case CharacterValidation::Pattern:
        return inputfield::PatternAccepts(m_pattern, c, this) ? c : 0;
    case CharacterValidation::EmailAddress:
        if (IsDigit(c) || IsAsciiLetter(c))
            return c;
        if (c == u'@')
            return text.find(u'@') == std::u16string::npos ? c : 0;
        if (std::u16string_view(kEmailSpecialCharacters).find(c) != std::u16string_view::npos)
            return c;
        // Two dots may not stand next to each other: at the end of a. another dot is refused.
        if (c == u'.')
            return previous != u'.' && next != u'.' ? c : 0;
        return 0;
    case CharacterValidation::CustomValidator:
    {
        // A destroyed or unassigned validator refuses every character instead of letting it
        // through.
        if (!Alive(m_inputValidator))
            return 0;
        // The validator works on locals that it may replace, and the results are then stored back.
        // The edit starts from m_text, not from the textString argument, and a null result becomes
        // empty text so that m_text is never left null here.
        Tarvik::String* edited = m_text;
        int32_t position = pos;
        const char16_t answer = m_inputValidator->Validate(edited, position, c);
        m_text = edited != nullptr ? edited : Tarvik::String::New("");
        set_anchorStringIndexInternal(position);
        set_focusStringIndexInternal(position);
        return answer;
    }
    default:
        return 0;
    }
}

// Deletion.

Tarvik::String* RGX_InputField::SelectedText()
{
    if (!HasSelection())
        return Tarvik::String::New("");
    // The ends are ordered first, because the focus lies before the anchor when the selection was
    // made backwards. Both are clamped so that the substring start cannot pass the end of the
    // text.
    const int32_t a = ClampStringIndex(std::min(get_anchorStringIndexInternal(), get_focusStringIndexInternal()));
    const int32_t b = ClampStringIndex(std::max(get_anchorStringIndexInternal(), get_focusStringIndexInternal()));
    return Str(U16(m_text).substr(size_t(a), size_t(b - a)));
}

namespace
{
// Removes [from, to) clamped to the text.
void Erase(std::u16string& text, int32_t from, int32_t to)
{
    // The upper end is clamped to no less than the lower one, so a reversed range erases nothing.
    // In a text of 5 units, the range from 7 to 3 becomes 5 to 5.
    from = std::clamp(from, 0, int32_t(text.size()));
    to = std::clamp(to, from, int32_t(text.size()));
    text.erase(size_t(from), size_t(to - from));
}
} // namespace

// Removes the selected text and collapses the selection to its start. It neither updates the label
// nor notifies anyone, so callers must do that after it.
void RGX_InputField::DeleteSelection()
{
    if (m_readOnly || !HasSelection())
        return;
    std::u16string text = U16(m_text);
    // Here the string indices alone define the range. SelectAll sets only those, so after it the
    // character indices may still describe the old caret and must not be used.
    if (m_editMarkup || m_allSelected)
    {
        const int32_t a = get_anchorStringIndexInternal(), f = get_focusStringIndexInternal();
        Erase(text, std::min(a, f), std::max(a, f));
        m_text = Str(text);
        // The later end moves to the earlier one. With anchor 5 and focus 2, units 2 to 4 are
        // erased and the anchor becomes 2.
        if (a < f)
            set_focusStringIndexInternal(a);
        else
            set_anchorStringIndexInternal(f);
        m_allSelected = false;
        return;
    }
    const int32_t a = get_anchorCharIndexInternal(), b = get_focusCharIndexInternal();
    if (a < b)
    {
        // Visible characters are mapped back to the source text: with characters 2 up to 5
        // selected, the range runs from the start of character 2 to the end of character 4. Markup
        // outside those two points stays in the text. The other branch does the same with the ends
        // swapped.
        set_anchorStringIndexInternal(SourceIndex(a));
        set_focusStringIndexInternal(SourceEnd(b - 1));
        Erase(text, m_anchorStringIndex, m_focusStringIndex);
        m_text = Str(text);
        m_focusStringIndex = m_anchorStringIndex;
        m_focusCharIndex = m_anchorCharIndex;
    }
    else
    {
        set_anchorStringIndexInternal(SourceEnd(a - 1));
        set_focusStringIndexInternal(SourceIndex(b));
        Erase(text, m_focusStringIndex, m_anchorStringIndex);
        m_text = Str(text);
        m_anchorStringIndex = m_focusStringIndex;
        m_anchorCharIndex = m_focusCharIndex;
    }
}

// Removes the selection or the character before the caret. At the start of the text it returns
// early, so no listener is told of a change that did not happen.
void RGX_InputField::Backspace()
{
    if (m_readOnly)
        return;
    if (HasSelection())
        DeleteSelection();
    else if (m_editMarkup)
    {
        const int32_t at = get_anchorStringIndexInternal();
        if (at <= 0)
            return;
        std::u16string text = U16(m_text);
        // A surrogate pair is removed as a whole. With the caret at 5 and a low surrogate at index
        // 4, n is 2 and units 3 and 4 go, while the character index still drops by only 1.
        const int32_t n = at >= 2 && at <= int32_t(text.size()) && IsLowSurrogate(text[size_t(at - 1)]) ? 2 : 1;
        set_anchorStringIndexInternal(at - n);
        set_focusStringIndexInternal(at - n);
        // The caret has already moved back by n, so the anchor field now marks the first unit to
        // erase.
        Erase(text, m_anchorStringIndex, m_anchorStringIndex + n);
        m_text = Str(text);
        const int32_t c = get_anchorCharIndexInternal() - 1;
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
    }
    else
    {
        const int32_t anchor = get_anchorCharIndexInternal();
        if (anchor <= 0)
            return;
        std::u16string text = U16(m_text);
        Erase(text, SourceIndex(anchor - 1), SourceEnd(anchor - 1));
        // The caret goes right behind the character before the removed one, so markup between the
        // two ends up after the caret. With the anchor at 3, character 2 is removed and the caret
        // takes the end of character 1.
        const int32_t s = anchor > 1 ? SourceEnd(anchor - 2) : SourceIndex(0);
        m_text = Str(text);
        set_anchorStringIndexInternal(s);
        set_focusStringIndexInternal(s);
        set_anchorCharIndexInternal(anchor - 1);
        set_focusCharIndexInternal(anchor - 1);
    }
    // Set before the label is rebuilt, so that the rebuild can already see it.
    m_lastEditWasBackspace = true;
    PushTextToKeyboard();
    UpdateLabel();
    RaiseValueChanged();
}

// Removes the selection or the character after the caret. The caret indices stay put in the
// single-character cases, because the following text moves up to them.
void RGX_InputField::DeleteForward()
{
    if (m_readOnly)
        return;
    if (HasSelection())
    {
        DeleteSelection();
        PushTextToKeyboard();
        UpdateLabel();
        RaiseValueChanged();
        return;
    }
    std::u16string text = U16(m_text);
    if (m_editMarkup)
    {
        const int32_t at = get_anchorStringIndexInternal();
        if (at >= int32_t(text.size()))
            return;
        const int32_t n = IsHighSurrogate(text[size_t(at)]) ? 2 : 1;
        Erase(text, at, at + n);
        m_text = Str(text);
        PushTextToKeyboard();
        UpdateLabel();
        RaiseValueChanged();
        return;
    }
    const int32_t anchor = get_anchorCharIndexInternal();
    // The last character record serves as the end-of-text position, so there is nothing to delete
    // once the caret stands on it.
    if (anchor >= CharacterCount() - 1)
        return;
    Erase(text, SourceIndex(anchor), SourceEnd(anchor));
    m_text = Str(text);
    UpdateLabel();
    RaiseValueChanged();
}

void RGX_InputField::SelectAll()
{
    // The anchor goes to the end and the focus to the start, so the selection runs backwards. Only
    // string indices are written; the flag makes DeleteSelection rely on them and ignore the
    // character indices.
    m_allSelected = true;
    m_anchorStringIndex = TextLength();
    m_focusStringIndex = 0;
    m_stringPositionsDirty = true;
}

// Horizontal movement.

int32_t RGX_InputField::NextWordStart()
{
    const std::u16string text = U16(m_text);
    const int32_t focus = get_focusStringIndexInternal();
    // The search begins one past the focus and stops behind the first separator. In ab cd, focus 0
    // finds the space at 2 and returns 3; from 3 there is no further separator, so the text's
    // length 5 is returned.
    if (focus + 1 < int32_t(text.size()))
        for (int32_t i = std::max(0, focus + 1); i < int32_t(text.size()); ++i)
            if (IsSeparator(text[size_t(i)]))
                return i + 1;
    return int32_t(text.size());
}

int32_t RGX_InputField::PreviousWordStart()
{
    const std::u16string text = U16(m_text);
    const int32_t focus = get_focusStringIndexInternal();
    // Starting two units back skips the separator directly before the current word. In ab cd,
    // focus 5 finds the space at 2 and returns 3, and focus 3 then looks at 1 and 0 and returns 0.
    if (focus - 2 < 0)
        return 0;
    for (int32_t i = std::min(focus - 2, int32_t(text.size()) - 1); i >= 0; --i)
        if (IsSeparator(text[size_t(i)]))
            return i + 1;
    return 0;
}

void RGX_InputField::MoveRight(bool shift, bool byWord)
{
    // Without shift, a selection is only collapsed to its right end; the caret does not advance
    // any further on that key.
    if (HasSelection() && !shift)
    {
        const int32_t end = std::max(get_anchorStringIndexInternal(), get_focusStringIndexInternal());
        set_anchorStringIndexInternal(end);
        set_focusStringIndexInternal(end);
        const int32_t c = CharIndexFromStringIndex(get_focusStringIndexInternal());
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
        return;
    }
    // All three ways produce a string index: the next word, the next unit or surrogate pair when
    // markup is edited, or the source end of the visible character at the focus.
    int32_t target;
    if (byWord)
        target = NextWordStart();
    else if (m_editMarkup)
    {
        const int32_t focus = get_focusStringIndexInternal();
        target = focus < TextLength() && IsHighSurrogate(m_text->View()[size_t(focus)]) ? focus + 2 : focus + 1;
    }
    else
        target = SourceEnd(get_focusCharIndexInternal());
    // Shift moves the focus alone, so the anchor keeps marking where the selection began.
    if (shift)
    {
        set_focusStringIndexInternal(target);
        set_focusCharIndexInternal(CharIndexFromStringIndex(get_focusStringIndexInternal()));
        return;
    }
    set_anchorStringIndexInternal(target);
    set_focusStringIndexInternal(target);
    // The caret may step through markup that belongs to no visible character. The character index
    // is therefore renewed only once the target reaches the end of the current character's source:
    // if that end is 4, targets 1 to 3 leave it alone.
    if (target >= SourceEnd(get_anchorCharIndexInternal()))
    {
        const int32_t c = CharIndexFromStringIndex(get_focusStringIndexInternal());
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
    }
}

void RGX_InputField::MoveLeft(bool shift, bool byWord)
{
    if (HasSelection() && !shift)
    {
        const int32_t start = std::min(get_anchorStringIndexInternal(), get_focusStringIndexInternal());
        set_anchorStringIndexInternal(start);
        set_focusStringIndexInternal(start);
        const int32_t c = CharIndexFromStringIndex(get_focusStringIndexInternal());
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
        return;
    }
    int32_t target;
    if (byWord)
        target = PreviousWordStart();
    else if (m_editMarkup)
    {
        // The focus is limited to the text length before it is used to look at the unit in front
        // of it.
        const int32_t focus = std::min(get_focusStringIndexInternal(), TextLength());
        target = focus >= 2 && IsLowSurrogate(m_text->View()[size_t(focus - 1)]) ? focus - 2 : focus - 1;
    }
    else
    {
        const int32_t focus = get_focusCharIndexInternal();
        // The caret stops right behind the character that precedes the one being crossed: from
        // focus 3 it goes to the source end of character 1.
        target = focus > 1 ? SourceEnd(focus - 2) : SourceIndex(0);
    }
    if (shift)
    {
        set_focusStringIndexInternal(target);
        set_focusCharIndexInternal(CharIndexFromStringIndex(get_focusStringIndexInternal()));
        return;
    }
    set_anchorStringIndexInternal(target);
    set_focusStringIndexInternal(target);
    const int32_t anchor = get_anchorCharIndexInternal();
    // The mirror of the check in MoveRight: the character index changes only when the caret has
    // reached the source start of the previous character, not while it is still inside markup
    // after it.
    if (anchor > 0 && SourceIndex(anchor - 1) >= get_focusStringIndexInternal())
    {
        const int32_t c = CharIndexFromStringIndex(get_focusStringIndexInternal());
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
    }
}

// Vertical movement.

int32_t RGX_InputField::NearestOnLine(float x, int32_t first, int32_t end)
{
    if (first >= end)
        return end;
    const auto& characters = *m_textComponent->get_textInfo()->characterInfo;
    float bestDistance = 32767.0f;
    int32_t best = -1;
    float bestRatio = 0.0f;
    for (int32_t i = first; i < end && i < characters.Length(); ++i)
    {
        const RGX_CharacterInfo& record = characters[i];
        const float width = record.xAdvance - record.origin;
        // The ratio tells where x falls within the character, 0 at its origin and 1 at its
        // advance. A character without width cannot be divided by, so it counts as wholly left or
        // right of x.
        const float r = width != 0.0f ? (x - record.origin) / width : (x >= record.origin ? 1.0f : -1.0f);
        // The nearer side wins: for a character from 10 to 20, x 14 gives 0.4 and the index before
        // it, while x 16 gives 0.6 and the index after it.
        if (r >= 0.0f && r <= 1.0f)
            return r >= 0.5f ? i + 1 : i;
        // Used when x lies outside every character, such as past the end of a short line. The
        // closest origin is remembered with its ratio, which later decides on which side of that
        // character the caret goes.
        const float distance = std::abs(x - record.origin);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
            bestRatio = r;
        }
    }
    if (best < 0)
        return end;
    return bestRatio >= 0.5f ? best + 1 : best;
}

int32_t RGX_InputField::CharIndexOnLineAbove(int32_t p, bool toFirst)
{
    const int32_t count = CharacterCount();
    if (count == 0)
        return 0;
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    // A caret behind the last record is treated as standing on it, since its line and origin are
    // read from that record.
    if (p >= count)
        p = count - 1;
    p = std::max(0, p);
    const RGX_CharacterInfo& start = (*info->characterInfo)[p];
    const int32_t line = start.lineNumber;
    // Without a line above, the flag decides between jumping to the first character and staying in
    // place.
    if (line - 1 < 0 || info->lineInfo == nullptr || line >= info->lineInfo->Length())
        return toFirst ? 0 : p;
    const int32_t first = (*info->lineInfo)[line - 1].firstCharacterIndex;
    const int32_t end = (*info->lineInfo)[line].firstCharacterIndex;
    return NearestOnLine(start.origin, first, std::min(end, count));
}

int32_t RGX_InputField::CharIndexOnLineBelow(int32_t p, bool toLast)
{
    const int32_t count = CharacterCount();
    // This also covers empty text, where the result is 0.
    if (p >= count)
        return std::max(0, count - 1);
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    p = std::max(0, p);
    const RGX_CharacterInfo& start = (*info->characterInfo)[p];
    const int32_t line = start.lineNumber;
    if (line + 1 >= info->lineCount || info->lineInfo == nullptr || line + 1 >= info->lineInfo->Length())
        return toLast ? count - 1 : p;
    const RGX_LineInfo& below = (*info->lineInfo)[line + 1];
    // The line's last character is left out of the search, so the result is at most that
    // character's own index. For a line from 4 to 9, characters 4 to 8 are compared and the caret
    // goes no further than 9, still on that line.
    return NearestOnLine(start.origin, below.firstCharacterIndex, std::min(below.lastCharacterIndex, count));
}

int32_t RGX_InputField::CharIndexPageAbove(int32_t p, bool toFirst)
{
    const int32_t count = CharacterCount();
    if (count == 0)
        return 0;
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    if (p >= count)
        p = count - 1;
    p = std::max(0, p);
    const RGX_CharacterInfo& start = (*info->characterInfo)[p];
    const int32_t line = start.lineNumber;
    if (line - 1 < 0 || info->lineInfo == nullptr || line >= info->lineInfo->Length())
        return toFirst ? 0 : p;
    // Without a live viewport the height is 0, and a page becomes the nearest line with a higher
    // baseline.
    const float height = Alive(m_viewport) ? m_viewport->get_rect().get_height() : 0.0f;
    const float baseline = (*info->lineInfo)[line].baseline;
    int32_t target = 0;
    for (int32_t l = line - 1; l >= 1; --l)
        if ((*info->lineInfo)[l].baseline > baseline + height)
        {
            target = l;
            break;
        }
    const RGX_LineInfo& chosen = (*info->lineInfo)[target];
    return NearestOnLine(start.origin, chosen.firstCharacterIndex, std::min(chosen.lastCharacterIndex, count));
}

int32_t RGX_InputField::CharIndexPageBelow(int32_t p, bool toLast)
{
    const int32_t count = CharacterCount();
    if (p >= count)
        return std::max(0, count - 1);
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    p = std::max(0, p);
    const RGX_CharacterInfo& start = (*info->characterInfo)[p];
    const int32_t line = start.lineNumber;
    // The count is limited to the array actually present, and a missing array counts as no lines,
    // so the early return below also guards the line lookups.
    const int32_t lineCount = info->lineInfo != nullptr ? std::min(info->lineCount, info->lineInfo->Length()) : 0;
    if (line + 1 >= lineCount)
        return toLast ? count - 1 : p;
    const float height = Alive(m_viewport) ? m_viewport->get_rect().get_height() : 0.0f;
    const float baseline = (*info->lineInfo)[line].baseline;
    int32_t target = lineCount - 1;
    for (int32_t l = line + 1; l < lineCount; ++l)
        if ((*info->lineInfo)[l].baseline < baseline - height)
        {
            target = l;
            break;
        }
    const RGX_LineInfo& chosen = (*info->lineInfo)[target];
    return NearestOnLine(start.origin, chosen.firstCharacterIndex, std::min(chosen.lastCharacterIndex, count));
}

// Shared end of the vertical moves, which work in character indices. It stores the new index and
// derives the string index from the value read back, so both describe the same place. With shift
// the anchor is left untouched.
void RGX_InputField::StoreSelection(int32_t focusChar, bool shift)
{
    if (shift)
    {
        set_focusCharIndexInternal(focusChar);
        set_focusStringIndexInternal(StringIndexFromCharIndex(get_focusCharIndexInternal()));
        return;
    }
    set_anchorCharIndexInternal(focusChar);
    set_focusCharIndexInternal(focusChar);
    const int32_t s = StringIndexFromCharIndex(get_focusCharIndexInternal());
    set_anchorStringIndexInternal(s);
    set_focusStringIndexInternal(s);
}

void RGX_InputField::MoveUp(bool shift, bool toFirstCharacter)
{
    // A selection is first collapsed to its upper end, and the move starts from there. Only
    // character indices are set at this point, as StoreSelection writes the string indices
    // afterwards.
    if (HasSelection() && !shift)
    {
        const int32_t c = std::min(get_anchorCharIndexInternal(), get_focusCharIndexInternal());
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
    }
    // A single-line field has no line above, so the caret goes to the start of the text.
    const int32_t target = get_multiLine() ? CharIndexOnLineAbove(get_focusCharIndexInternal(), toFirstCharacter) : 0;
    StoreSelection(target, shift);
}

void RGX_InputField::MoveDown(bool shift, bool toLastCharacter)
{
    if (HasSelection() && !shift)
    {
        // Moving down starts from the later end of the selection, the counterpart of MoveUp.
        const int32_t c = std::max(get_anchorCharIndexInternal(), get_focusCharIndexInternal());
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
    }
    const int32_t target =
        get_multiLine() ? CharIndexOnLineBelow(get_focusCharIndexInternal(), toLastCharacter) : CharacterCount() - 1;
    StoreSelection(target, shift);
}

void RGX_InputField::MovePageUp(bool shift, bool toFirstCharacter)
{
    if (HasSelection() && !shift)
    {
        const int32_t c = std::min(get_anchorCharIndexInternal(), get_focusCharIndexInternal());
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
    }
    const int32_t target = get_multiLine() ? CharIndexPageAbove(get_focusCharIndexInternal(), toFirstCharacter) : 0;
    StoreSelection(target, shift);
    // The caret is stored before the view is scrolled. A single-line field only moves its caret
    // and has no page to scroll.
    if (get_multiLine())
    {
        ScrollByPage(true);
        m_scrollbarUpdatePending = true;
    }
}

void RGX_InputField::MovePageDown(bool shift, bool toLastCharacter)
{
    if (HasSelection() && !shift)
    {
        const int32_t c = std::max(get_anchorCharIndexInternal(), get_focusCharIndexInternal());
        set_anchorCharIndexInternal(c);
        set_focusCharIndexInternal(c);
    }
    const int32_t target =
        get_multiLine() ? CharIndexPageBelow(get_focusCharIndexInternal(), toLastCharacter) : CharacterCount() - 1;
    StoreSelection(target, shift);
    if (get_multiLine())
    {
        ScrollByPage(false);
        m_scrollbarUpdatePending = true;
    }
}

// Line and text ends.

void RGX_InputField::MoveToStartOfLine(bool shift, bool wholeText)
{
    int32_t c = 0;
    RGX_TextInfo* info = Alive(m_textComponent) ? m_textComponent->get_textInfo() : nullptr;
    const int32_t count = CharacterCount();
    // The count is tested before the layout is touched, so info is read only when there are
    // characters. CharacterCount must therefore give 0 when the text component is gone.
    if (!wholeText && count > 0 && info->lineInfo != nullptr)
    {
        const int32_t line = (*info->characterInfo)[ClampCharIndex(get_anchorCharIndexInternal())].lineNumber;
        if (line >= 0 && line < info->lineInfo->Length())
            c = std::clamp((*info->lineInfo)[line].firstCharacterIndex, 0, count - 1);
    }
    // The caret takes the end of the preceding character, not the start of the line's first one,
    // so markup that opens the line comes after it. The start of the text is plainly 0.
    const int32_t target = c == 0 ? 0 : SourceEnd(c - 1);
    if (shift)
        set_focusStringIndexInternal(target);
    else
    {
        set_anchorStringIndexInternal(target);
        set_focusStringIndexInternal(get_anchorStringIndexInternal());
        set_anchorCharIndexInternal(c);
    }
    set_focusCharIndexInternal(c);
    UpdateLabel();
}

void RGX_InputField::MoveToEndOfLine(bool shift, bool wholeText)
{
    const int32_t count = CharacterCount();
    RGX_TextInfo* info = Alive(m_textComponent) ? m_textComponent->get_textInfo() : nullptr;
    // The last record is the default, used for the whole text and whenever the line cannot be
    // determined.
    int32_t c = std::max(0, count - 1);
    if (!wholeText && count > 0 && info->lineInfo != nullptr)
    {
        const int32_t line = (*info->characterInfo)[ClampCharIndex(get_anchorCharIndexInternal())].lineNumber;
        if (line >= 0 && line < info->lineInfo->Length())
            c = std::clamp((*info->lineInfo)[line].lastCharacterIndex, 0, count - 1);
    }
    // The caret stands in front of the line's last character, so on a line ending with a break it
    // stays on that line. Without any characters there is no record to map, and the source text's
    // length is used.
    const int32_t target = count == 0 ? TextLength() : SourceIndex(c);
    if (shift)
        set_focusStringIndexInternal(target);
    else
    {
        set_anchorStringIndexInternal(target);
        set_focusStringIndexInternal(get_anchorStringIndexInternal());
        set_anchorCharIndexInternal(c);
    }
    set_focusCharIndexInternal(c);
    UpdateLabel();
}

void RGX_InputField::MoveTextStart(bool shift)
{
    // When markup is edited the string indices lead and are set directly; otherwise the character
    // index is set first and the string index is derived from it.
    if (m_editMarkup)
    {
        if (!shift)
            set_anchorStringIndexInternal(0);
        set_focusStringIndexInternal(shift ? 0 : get_anchorStringIndexInternal());
    }
    else
    {
        set_focusCharIndexInternal(0);
        if (!shift)
        {
            set_anchorCharIndexInternal(0);
            set_anchorStringIndexInternal(StringIndexFromCharIndex(get_anchorCharIndexInternal()));
        }
        set_focusStringIndexInternal(StringIndexFromCharIndex(get_focusCharIndexInternal()));
    }
    UpdateLabel();
}

void RGX_InputField::MoveTextEnd(bool shift)
{
    if (m_editMarkup)
    {
        if (!shift)
            set_anchorStringIndexInternal(TextLength());
        set_focusStringIndexInternal(shift ? TextLength() : get_anchorStringIndexInternal());
    }
    else
    {
        // The end position is the last character record, kept at 0 for empty text, where the count
        // alone would give -1.
        const int32_t last = std::max(0, CharacterCount() - 1);
        set_focusCharIndexInternal(last);
        if (!shift)
        {
            set_anchorCharIndexInternal(last);
            set_anchorStringIndexInternal(StringIndexFromCharIndex(get_anchorCharIndexInternal()));
        }
        set_focusStringIndexInternal(StringIndexFromCharIndex(get_focusCharIndexInternal()));
    }
    UpdateLabel();
}
} // namespace Zorva::Text
