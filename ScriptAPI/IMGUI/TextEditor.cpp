/*
 * Edits the text of a GUI text field and keeps its caret, selection, scroll position and focus. A
 * key event enters at HandleKey, is looked up in the shared keyMap and goes through RunCommand to
 * a movement, selection or editing method. The selection is the span between caret and anchor,
 * both counted in UTF-16 units and kept off the middle of a surrogate pair by their setters. Edits
 * rebuild the whole string and pass it to set_text, which refits both indices. Movement by rows
 * asks the style to turn indices into pixels and back; UpdateScroll then brings a moved caret into
 * view, and DrawEditor paints the result.
 */
#include "ScriptAPI/IMGUI/TextEditor.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <locale.h>
#include <string>
#include <wctype.h>

namespace ZorvaEngine
{
// Shared by all editors and built by HandleKey on the first key it receives; null until then.
Tarvik::Dictionary<Event*, EditCommand>* TextEditor::keyMap = nullptr;

namespace
{
constexpr char16_t kLineFeed = u'\n';

// A code point above U+FFFF takes two units, a high one followed by a low one: U+1F600 is D83D
// DE00. The index code below relies on this split to avoid stopping between the two.
bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The runtime's whitespace: the space, line and paragraph separators and the controls 9 to 13 and 133.
bool IsWhiteSpaceUnit(char16_t c)
{
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680)
        return true;
    return (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters of every letter category and decimal digits, through the C library's Unicode tables (C.UTF-8 has
// them for the whole code space, independent of the process locale).
bool IsLetterOrDigit(char32_t c)
{
    // ASCII is answered here without touching the locale tables, so it also works when the locale
    // cannot be created.
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    // Created once on the first non-ASCII query and kept for the life of the process.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    // Without the locale, non-ASCII letters count as symbols, so word movement stops at them.
    if (unicode == locale_t(0))
        return false;
    return iswalpha_l(wint_t(c), unicode) != 0 || iswdigit_l(wint_t(c), unicode) != 0;
}

Tarvik::String* FromUnits(const std::u16string& units)
{
    return Tarvik::String::NewUtf16(units.data(), int32_t(units.size()));
}

// For callers that need the event being handled: it throws when there is none, so the returned
// reference is usable without a check.
Event& CurrentEvent()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return *current;
}

// The key descriptions of the map, with the command each runs: first the entries of every system, then those
// of family 1, then those of the others. A description in both family lists runs a different command on each.
struct KeyEntry
{
    const char* description;
    EditCommand command;
};
using C = EditCommand;
constexpr KeyEntry kSharedKeys[] = {
    {"left", C::CaretLeft},
    {"right", C::CaretRight},
    {"up", C::CaretUp},
    {"down", C::CaretDown},
    {"#left", C::ExtendLeft},
    {"#right", C::ExtendRight},
    {"#up", C::ExtendUp},
    {"#down", C::ExtendDown},
    {"delete", C::DeleteForward},
    {"backspace", C::DeleteBackward},
    {"#backspace", C::DeleteBackward},
};
// HandleKey strips only caps lock before the lookup, so each combination of the other modifiers
// needs an entry of its own.
constexpr KeyEntry kFamilyOneKeys[] = {
    {"^left", C::CaretVisualLineStart},
    {"^right", C::CaretVisualLineEnd},
    {"&left", C::CaretWordLeft},
    {"&right", C::CaretWordRight},
    {"&up", C::CaretParagraphUp},
    {"&down", C::CaretParagraphDown},
    {"%left", C::CaretVisualLineStart},
    {"%right", C::CaretVisualLineEnd},
    {"%up", C::CaretTextStart},
    {"%down", C::CaretTextEnd},
    {"#home", C::ExtendTextStart},
    {"#end", C::ExtendTextEnd},
    {"#^left", C::GrowVisualLineStart},
    {"#^right", C::GrowVisualLineEnd},
    {"#^up", C::ExtendParagraphUp},
    {"#^down", C::ExtendParagraphDown},
    {"#&left", C::ExtendWordLeft},
    {"#&right", C::ExtendWordRight},
    {"#&up", C::ExtendParagraphUp},
    {"#&down", C::ExtendParagraphDown},
    {"#%left", C::GrowVisualLineStart},
    {"#%right", C::GrowVisualLineEnd},
    {"#%up", C::ExtendTextStart},
    {"#%down", C::ExtendTextEnd},
    {"%a", C::SelectEverything},
    {"%x", C::CutSelection},
    {"%c", C::CopySelection},
    {"%v", C::PasteClipboard},
    {"^d", C::DeleteForward},
    {"^h", C::DeleteBackward},
    {"^b", C::CaretLeft},
    {"^f", C::CaretRight},
    {"^a", C::CaretLineStart},
    {"^e", C::CaretLineEnd},
    {"&delete", C::DeleteNextWord},
    {"&backspace", C::DeleteWordBackward},
    {"%backspace", C::DeleteToLineStart},
};
// The same description can mean something else here than in the family 1 list: "^a" selects
// everything here but moves to the line start there. "#^up", "#^down" and "%backspace" run the
// same command in both.
constexpr KeyEntry kOtherKeys[] = {
    {"home", C::CaretVisualLineStart},
    {"end", C::CaretVisualLineEnd},
    {"%left", C::CaretWordLeft},
    {"%right", C::CaretWordRight},
    {"%up", C::CaretParagraphUp},
    {"%down", C::CaretParagraphDown},
    {"^left", C::CaretPreviousWordEnd},
    {"^right", C::CaretNextWordStart},
    {"^up", C::CaretParagraphUp},
    {"^down", C::CaretParagraphDown},
    {"#^left", C::ExtendPreviousWordEnd},
    {"#^right", C::ExtendNextWordStart},
    {"#^up", C::ExtendParagraphUp},
    {"#^down", C::ExtendParagraphDown},
    {"#home", C::ExtendVisualLineStart},
    {"#end", C::ExtendVisualLineEnd},
    {"^delete", C::DeleteNextWord},
    {"^backspace", C::DeleteWordBackward},
    {"%backspace", C::DeleteToLineStart},
    {"^a", C::SelectEverything},
    {"^x", C::CutSelection},
    {"^c", C::CopySelection},
    {"^v", C::PasteClipboard},
    {"#delete", C::CutSelection},
    {"^insert", C::CopySelection},
    {"#insert", C::PasteClipboard},
};
// Pins the table sizes, so an entry added or lost by accident stops the build; change the number
// together with the table.
static_assert(std::size(kSharedKeys) == 11 && std::size(kFamilyOneKeys) == 37 && std::size(kOtherKeys) == 26);

// The array is taken by reference so that its length N is deduced. Each description is parsed into
// an Event, which is the form HandleKey looks up.
template <size_t N> void AddKeys(Tarvik::Dictionary<Event*, EditCommand>* map, const KeyEntry (&entries)[N])
{
    for (const KeyEntry& entry : entries)
        map->Set(Event::ParseKeyDescription(Tarvik::String::New(entry.description)), entry.command);
}
} // namespace

// Both objects must stay non-null for the life of the editor: the methods below use them without a
// check.
TextEditor::TextEditor()
{
    style = GUIStyle::get_Empty();
    textContent = Tarvik::New<GUIContent>();
}

// Text and indices --------------------------------------------------------------------------------------------

void TextEditor::set_text(Tarvik::String* value)
{
    // The text goes in before the indices are refitted, because they are measured against the new
    // text. With caret 8, setting "abc" leaves the caret at 3. The fields are adjusted directly,
    // not through set_caret and set_anchor, so this neither requests a reveal nor calls the moved
    // hooks.
    textContent->set_text(value != nullptr ? value : Tarvik::String::New(""));
    SnapToCodePoint(caret);
    SnapToCodePoint(anchor);
}

void TextEditor::SetText(const std::u16string& units)
{
    set_text(FromUnits(units));
}

void TextEditor::set_fieldRect(Rect value)
{
    // GUI code may assign the same rectangle pass after pass; only a real change recomputes the
    // scroll position.
    if (fieldRect == value)
        return;
    fieldRect = value;
    UpdateScroll();
}

void TextEditor::set_caret(int32_t value)
{
    // The comparison uses the value after snapping, so a request that ends up at the old place
    // counts as no move: with the caret at the end of a 3-unit text, setting 9 gives 3 again and
    // nothing is notified. A real move asks the next UpdateScroll to show the caret.
    const int32_t before = caret;
    caret = value;
    SnapToCodePoint(caret);
    if (caret != before)
    {
        revealCaret = true;
        OnCaretMoved();
    }
}

void TextEditor::set_anchor(int32_t value)
{
    // Works like set_caret but does not request a reveal, since the view follows the caret and not
    // the anchor.
    const int32_t before = anchor;
    anchor = value;
    SnapToCodePoint(anchor);
    if (anchor != before)
        OnAnchorMoved();
}

void TextEditor::SaveUndo()
{
    // Holds a single snapshot; each call replaces the one before.
    undoText = get_text();
    undoCaret = caret;
    undoAnchor = anchor;
}

void TextEditor::StartUnitDrag(bool on)
{
    // The origin is the caret at the time of the call, so the caret must be in place before a drag
    // by units starts. DragSelectTo measures from this point.
    dragByUnits = on;
    dragOrigin = caret;
}

void TextEditor::ClampIndex(int32_t& index)
{
    // The length itself is a valid index: it is the position after the last unit.
    index = std::clamp(index, 0, Length());
}

// Says whether a caret may stand at the index. In "a", D83D, DE00, "b" the positions 0, 1, 3 and 4
// qualify and 2 does not. The two ends are answered before At is called, so the unit at the length
// is never read.
bool TextEditor::IsCodePointBoundary(int32_t index)
{
    const int32_t length = Length();
    if (index < 0 || index > length)
        return false;
    if (index == 0 || index == length)
        return true;
    return !IsLowSurrogate(At(index));
}

// Brings any integer to a legal caret position. An index inside a pair moves forward to the end of
// the pair, so 2 becomes 3 in the four-unit text "a", D83D, DE00, "b".
void TextEditor::SnapToCodePoint(int32_t& index)
{
    ClampIndex(index);
    if (!IsCodePointBoundary(index))
        index = NextCodePoint(index);
}

// Steps one unit and then over low surrogates, so a pair is passed in one call: from 1 to 3 in
// "a", D83D, DE00, "b". At the end of the text the index stays put, so loops calling this must
// test for the length themselves.
int32_t TextEditor::NextCodePoint(int32_t index)
{
    const int32_t length = Length();
    if (index < length)
        ++index;
    while (index < length && IsLowSurrogate(At(index)))
        ++index;
    return index;
}

// The mirror of NextCodePoint: from 3 it steps to 2, sees a low surrogate and goes on to 1. It
// stays at 0, so loops must test for 0 themselves.
int32_t TextEditor::PreviousCodePoint(int32_t index)
{
    if (index > 0)
        --index;
    while (index > 0 && IsLowSurrogate(At(index)))
        --index;
    return index;
}

int32_t TextEditor::CharClassAt(int32_t index)
{
    // Positions outside the text count as whitespace, which lets callers ask about the position at
    // the length without a test of their own.
    if (index < 0 || index >= Length())
        return kWhitespace;
    const char16_t unit = At(index);
    if (IsWhiteSpaceUnit(unit))
        return kWhitespace;
    char32_t codePoint = unit;
    // Joins a pair into its code point, so that letters above U+FFFF are classified as letters.
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (IsHighSurrogate(unit) && index + 1 < Length() && IsLowSurrogate(At(index + 1)))
        codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(At(index + 1)) - 0xDC00);
    // The apostrophe counts as part of a word, so "don't" is passed in one step. A low surrogate
    // on its own is a symbol; callers should ask at the start of a pair.
    if (unit == u'\'' || (!IsLowSurrogate(unit) && IsLetterOrDigit(codePoint)))
        return kLetterLike;
    return kSymbol;
}

// Returns -1 when there is no line feed, so callers add 1 and get the start of the line in both
// cases. In "ab\ncd" a search from 4 finds 2 and the line starts at 3; a search from 1 gives -1
// and the line starts at 0. A negative start also gives -1.
int32_t TextEditor::LastLineFeedAtOrBefore(int32_t i)
{
    for (i = std::min(i, Length() - 1); i >= 0; --i)
        if (At(i) == kLineFeed)
            return i;
    return -1;
}

// Word and line boundaries ------------------------------------------------------------------------------------

int32_t TextEditor::NextWordStart(int32_t p)
{
    // Passes the run of equal class under p and then the spaces after it: in "foo  bar" 0 leads to
    // 5. A tab or line feed is a stop of its own: in "foo\nbar" 0 leads to 3, and 3 leads to 4.
    const int32_t length = Length();
    if (p >= length)
        return p;
    const int32_t type = CharClassAt(p);
    if (type != kWhitespace)
    {
        while (p < length && CharClassAt(p) == type)
            p = NextCodePoint(p);
    }
    else if (At(p) == u'\t' || At(p) == kLineFeed)
        return NextCodePoint(p);
    if (p == length)
        return p;
    // Only a space opens this skip, but once open it takes the whole whitespace run, line feeds
    // included.
    if (At(p) == u' ')
        while (p < length && CharClassAt(p) == kWhitespace)
            p = NextCodePoint(p);
    return p;
}

int32_t TextEditor::PreviousWordEnd(int32_t p)
{
    // Despite the name, the result is the start of the run before p, once spaces are skipped: in
    // "foo bar  " 9 leads to 4. Only plain spaces are skipped, so a line feed is stopped at: in
    // "foo\nbar" 4 leads to 3.
    if (p <= 0)
        return 0;
    p = PreviousCodePoint(p);
    while (p > 0 && At(p) == u' ')
        p = PreviousCodePoint(p);
    const int32_t type = CharClassAt(p);
    if (type == kWhitespace)
        return p;
    while (p > 0 && CharClassAt(PreviousCodePoint(p)) == type)
        p = PreviousCodePoint(p);
    return p;
}

// Goes to the end of the next word, first over anything that is not letter-like and then over the
// word. In "foo, bar" 3 leads to 8, where NextWordStart would stop at the comma and the space
// separately.
int32_t TextEditor::NextWordBoundary(int32_t p)
{
    const int32_t length = Length();
    while (p < length && CharClassAt(p) != kLetterLike)
        p = NextCodePoint(p);
    while (p < length && CharClassAt(p) == kLetterLike)
        p = NextCodePoint(p);
    return p;
}

// Goes to the start of the word before p, treating punctuation like whitespace: in "foo, bar" 8
// leads to 5, and 5 leads to 0.
int32_t TextEditor::PreviousWordBoundary(int32_t p)
{
    p = PreviousCodePoint(p);
    while (p > 0 && CharClassAt(p) != kLetterLike)
        p = PreviousCodePoint(p);
    if (p == 0)
        return 0;
    while (p > 0 && CharClassAt(p) == kLetterLike)
        p = PreviousCodePoint(p);
    // The loop ends either on the separator before the word, which must be stepped over again, or
    // at 0 on the word's own first letter, which is already the answer.
    return CharClassAt(p) == kLetterLike ? p : NextCodePoint(p);
}

// Finds one end of the run of equal class around index. In "foo bar" index 5 gives 7 forward and 4
// backward. Whitespace and symbols form runs just as words do.
int32_t TextEditor::RunEnd(int32_t index, Direction direction)
{
    const int32_t length = Length();
    if (length == 0)
        return 0;
    // There is no unit at the end of the text, so the run of the last code point is used.
    if (index >= length)
        index = PreviousCodePoint(length);
    const int32_t type = CharClassAt(index);
    do
    {
        if (direction == Direction::Forward)
        {
            index = NextCodePoint(index);
            if (index == length)
                return length;
        }
        else
        {
            index = PreviousCodePoint(index);
            // Position 0 needs its own exit because PreviousCodePoint stays at 0 and the loop
            // would never end. If the first code point belongs to another class, the run begins
            // right after it.
            if (index == 0)
                return CharClassAt(0) == type ? 0 : NextCodePoint(0);
        }
    } while (CharClassAt(index) == type);
    // Going backward, the loop stops on the first code point outside the run, so one step forward
    // returns to the run's start.
    return direction == Direction::Forward ? index : NextCodePoint(index);
}

// Returns the position of the line feed itself, or the length on the last line. A caret already on
// a line feed therefore stays where it is.
int32_t TextEditor::LineEndFrom(int32_t i)
{
    const int32_t length = Length();
    for (i = std::max(i, 0); i < length; ++i)
        if (At(i) == kLineFeed)
            return i;
    return length;
}

// Works on the rows as laid out, which may differ from the lines between line feeds when the style
// wraps text. The row is found through the pixel position of p, then the index at its left edge is
// looked up.
int32_t TextEditor::VisualLineStart(int32_t p)
{
    Vector2 pixel = style->GetCursorPixelPosition(get_localRect(), textContent, p);
    pixel.x = 0;
    return style->GetCursorStringIndex(get_localRect(), textContent, pixel);
}

int32_t TextEditor::VisualLineEnd(int32_t p)
{
    Vector2 pixel = style->GetCursorPixelPosition(get_localRect(), textContent, p);
    // The height is kept and x is pushed far to the right, so that the lookup lands behind the
    // last character of the row.
    pixel.x += 5000;
    return style->GetCursorStringIndex(get_localRect(), textContent, pixel);
}

// Movement --------------------------------------------------------------------------------------------------

void TextEditor::SetBoth(int32_t p)
{
    set_caret(p);
    set_anchor(p);
}

void TextEditor::SetAnchorThenCaret(int32_t p)
{
    set_anchor(p);
    set_caret(p);
}

void TextEditor::UpdatePixelPositions()
{
    // Both positions are relative to the field's own rectangle, with scrolling left out. They go
    // stale as soon as an index or the text changes, so the vertical moves call this right before
    // using them.
    caretPixel = style->GetCursorPixelPosition(get_localRect(), textContent, caret);
    anchorPixel = style->GetCursorPixelPosition(get_localRect(), textContent, anchor);
}

void TextEditor::CaretLeft()
{
    // Without a selection this steps one code point. With one it only collapses to the lower end:
    // anchor 2 and caret 5 both become 2. CaretRight does the same towards the upper end, giving
    // 5.
    if (!get_selectionActive())
        SetBoth(PreviousCodePoint(anchor));
    else if (caret > anchor)
        set_caret(anchor);
    else
        set_anchor(caret);
    ForgetSecondCaret();
}

void TextEditor::CaretRight()
{
    ForgetSecondCaret();
    if (!get_selectionActive())
    {
        set_caret(NextCodePoint(anchor));
        CheckFocus();
        set_anchor(caret);
    }
    else if (caret > anchor)
        set_anchor(caret);
    else
        set_caret(anchor);
}

void TextEditor::CaretUp()
{
    // The move starts from the upper end of a selection. Collapsing comes first because the pixel
    // position is taken from the caret.
    SetBoth(Max());
    UpdatePixelPositions();
    // The position is the top of the caret's row, so one unit less lies in the row above.
    caretPixel.y -= 1;
    SetAnchorThenCaret(style->GetCursorStringIndex(get_localRect(), textContent, caretPixel));
    if (caret <= 0)
        ForgetSecondCaret();
}

void TextEditor::CaretDown()
{
    // The move starts from the lower end of a selection. Adding the line height and a small margin
    // to the top of the row reaches into the row below.
    SetBoth(Min());
    UpdatePixelPositions();
    caretPixel.y += style->get_lineHeight() + 5;
    SetAnchorThenCaret(style->GetCursorStringIndex(get_localRect(), textContent, caretPixel));
    if (caret == Length())
        ForgetSecondCaret();
}

void TextEditor::CaretLineStart()
{
    // The search begins one before the position so that a caret standing on a line feed still
    // belongs to the line it ends. In "ab\ncd" caret 2 goes to 0, and caret 3, already at a line
    // start, stays at 3.
    SetBoth(LastLineFeedAtOrBefore(Min() - 1) + 1);
}

void TextEditor::CaretLineEnd()
{
    SetBoth(LineEndFrom(Max()));
}

void TextEditor::CaretVisualLineStart()
{
    SetAnchorThenCaret(VisualLineStart(Min()));
}

void TextEditor::CaretVisualLineEnd()
{
    SetAnchorThenCaret(VisualLineEnd(Max()));
}

void TextEditor::CaretTextStart()
{
    SetBoth(0);
}

void TextEditor::CaretTextEnd()
{
    SetBoth(Length());
}

void TextEditor::CaretParagraphDown()
{
    set_caret(Max());
    // Searching from one past the caret lets repeated calls advance: in "ab\ncd" caret 0 goes to
    // 2, and 2 goes on to 5 rather than finding the same line feed again.
    if (caret < Length())
        SetBoth(LineEndFrom(caret + 1));
}

void TextEditor::CaretParagraphUp()
{
    set_caret(Min());
    // Starting two back skips the line feed right before a caret at a line start, so repeated
    // calls climb. In "ab\ncd" caret 5 goes to 3, and 3 goes to 0.
    SetBoth(caret > 1 ? LastLineFeedAtOrBefore(caret - 2) + 1 : 0);
}

void TextEditor::CaretWordRight()
{
    // Starts at the upper end of a selection. ExtendWordRight collapses the selection before
    // calling this, so that for it the start is the caret.
    set_caret(Max());
    SetAnchorThenCaret(NextWordBoundary(caret));
    ForgetSecondCaret();
}

void TextEditor::CaretWordLeft()
{
    set_caret(Min());
    set_caret(PreviousWordBoundary(caret));
    set_anchor(caret);
}

void TextEditor::CaretNextWordStart()
{
    ForgetSecondCaret();
    // With a selection the key only collapses it to the upper end; the next press moves by a word.
    // CaretPreviousWordEnd mirrors this at the lower end.
    if (get_selectionActive())
        CaretRight();
    else
        SetAnchorThenCaret(NextWordStart(caret));
}

void TextEditor::CaretPreviousWordEnd()
{
    ForgetSecondCaret();
    if (get_selectionActive())
        CaretLeft();
    else
        SetAnchorThenCaret(PreviousWordEnd(caret));
}

// Extending the selection -----------------------------------------------------------------------------------

void TextEditor::ExtendLeft()
{
    // Right after a word was selected, the side holding the caret is arbitrary, so the ends are
    // swapped and the selection grows to the left. In "foo bar baz" with anchor 4 and caret 7 the
    // result is anchor 7 and caret 3. Clearing the flag makes later presses plain caret moves.
    if (wordJustSelected && caret > anchor)
    {
        const int32_t was = caret;
        set_caret(anchor);
        set_anchor(was);
    }
    wordJustSelected = false;
    set_caret(PreviousCodePoint(caret));
}

void TextEditor::ExtendRight()
{
    // The same swap for the other direction: it applies when the caret is the lower end.
    if (wordJustSelected && caret < anchor)
    {
        const int32_t was = caret;
        set_caret(anchor);
        set_anchor(was);
    }
    wordJustSelected = false;
    set_caret(NextCodePoint(caret));
}

void TextEditor::ExtendUp()
{
    // Moves by pixels as CaretUp does, but starts from the caret itself and leaves the anchor in
    // place.
    UpdatePixelPositions();
    caretPixel.y -= 1;
    set_caret(style->GetCursorStringIndex(get_localRect(), textContent, caretPixel));
}

void TextEditor::ExtendDown()
{
    UpdatePixelPositions();
    caretPixel.y += style->get_lineHeight() + 5;
    set_caret(style->GetCursorStringIndex(get_localRect(), textContent, caretPixel));
}

void TextEditor::ExtendTextStart()
{
    set_caret(0);
}

void TextEditor::ExtendTextEnd()
{
    set_caret(Length());
}

void TextEditor::ExtendVisualLineStart()
{
    // The anchor is kept, so a caret after the anchor crosses over it: on one row with anchor 4
    // and caret 7 the selection becomes 0 to 4. GrowVisualLineStart gives 0 to 7 in that case.
    ForgetSecondCaret();
    set_caret(VisualLineStart(caret));
}

void TextEditor::ExtendVisualLineEnd()
{
    ForgetSecondCaret();
    set_caret(VisualLineEnd(caret));
}

void TextEditor::GrowVisualLineStart()
{
    ForgetSecondCaret();
    // The selection only grows. If the caret is already the lower end it moves on; otherwise the
    // lower end, the anchor, is carried to the row start as the new caret and the old caret
    // becomes the anchor.
    if (caret < anchor)
        set_caret(VisualLineStart(caret));
    else
    {
        const int32_t was = caret;
        set_caret(VisualLineStart(anchor));
        set_anchor(was);
    }
}

void TextEditor::GrowVisualLineEnd()
{
    ForgetSecondCaret();
    // Mirrors GrowVisualLineStart: on a row ending at 10, anchor 7 and caret 4 become anchor 4 and
    // caret 10.
    if (caret > anchor)
        set_caret(VisualLineEnd(caret));
    else
    {
        const int32_t was = caret;
        set_caret(VisualLineEnd(anchor));
        set_anchor(was);
    }
}

void TextEditor::ExtendWordRight()
{
    ForgetSecondCaret();
    // Reuses CaretWordRight, which moves both ends, by collapsing to the caret first and restoring
    // the anchor afterwards.
    const int32_t remembered = anchor;
    const bool before = caret < anchor;
    set_anchor(caret);
    CaretWordRight();
    set_anchor(remembered);
    // A caret coming from before the anchor stops at it instead of jumping past. In "foo bar baz"
    // with anchor 5 and caret 3 the word ends at 7, but the caret is set to 5.
    if (before)
        set_caret(Min());
}

void TextEditor::ExtendWordLeft()
{
    ForgetSecondCaret();
    const int32_t remembered = anchor;
    const bool after = caret > anchor;
    set_anchor(caret);
    CaretWordLeft();
    set_anchor(remembered);
    // The same stop for the other direction: a caret that started after the anchor does not pass
    // it in one step.
    if (after)
        set_caret(Max());
}

void TextEditor::ExtendNextWordStart()
{
    ForgetSecondCaret();
    set_caret(NextWordStart(caret));
}

void TextEditor::ExtendPreviousWordEnd()
{
    ForgetSecondCaret();
    set_caret(PreviousWordEnd(caret));
}

void TextEditor::ExtendParagraphDown()
{
    ForgetSecondCaret();
    if (caret >= Length())
        return;
    const bool before = caret < anchor;
    set_caret(LineEndFrom(caret + 1));
    // A caret that was before the anchor stops there, which empties the selection; the next call
    // extends it on the other side.
    if (before && caret > anchor)
        set_caret(anchor);
}

void TextEditor::ExtendParagraphUp()
{
    ForgetSecondCaret();
    if (caret > 1)
    {
        const bool after = caret > anchor;
        set_caret(LastLineFeedAtOrBefore(caret - 2) + 1);
        if (after && caret < anchor)
            set_caret(anchor);
    }
    else
        SetBoth(0);
}

void TextEditor::SelectEverything()
{
    // The caret ends up at the start and the anchor at the end, so revealing the caret shows the
    // beginning of the text.
    set_caret(0);
    set_anchor(Length());
    ForgetSecondCaret();
}

void TextEditor::CollapseSelection()
{
    set_anchor(caret);
    ForgetSecondCaret();
}

void TextEditor::SelectWordAtCaret()
{
    // Both run ends are computed from the original caret, which the first setter overwrites. The
    // order of caret and anchor is kept; with no selection the caret goes to the end: in "foo bar"
    // caret 5 gives anchor 4 and caret 7.
    const int32_t i = caret;
    if (caret < anchor)
    {
        set_caret(RunEnd(i, Direction::Backward));
        set_anchor(RunEnd(i, Direction::Forward));
    }
    else
    {
        set_caret(RunEnd(i, Direction::Forward));
        set_anchor(RunEnd(i, Direction::Backward));
    }
    ForgetSecondCaret();
    // Tells ExtendLeft and ExtendRight that they may swap the ends once.
    wordJustSelected = true;
}

void TextEditor::SelectParagraphAtCaret()
{
    ForgetSecondCaret();
    // The line feed is included in the selection. On the last line the sum is one past the length,
    // and set_caret clamps it back.
    if (caret < Length())
        set_caret(LineEndFrom(caret) + 1);
    if (anchor != 0)
        set_anchor(LastLineFeedAtOrBefore(anchor - 1) + 1);
}

// Editing ---------------------------------------------------------------------------------------------------

void TextEditor::RemoveRange(int32_t from, int32_t to)
{
    std::u16string units(Units());
    units.erase(size_t(from), size_t(to - from));
    SetText(units);
}

bool TextEditor::RemoveSelection()
{
    if (!get_selectionActive())
        return false;
    const int32_t from = Min();
    const int32_t to = Max();
    const bool caretAfter = caret > anchor;
    RemoveRange(from, to);
    // The lower end is still valid after the removal, so the other index is set to it. Removing 1
    // to 4 from "abcdef" leaves "aef" with both at 1.
    if (caretAfter)
        set_caret(anchor);
    else
        set_anchor(caret);
    ForgetSecondCaret();
    return true;
}

void TextEditor::ReplaceSelectionWith(Tarvik::String* replace)
{
    // Removing the selection first leaves the caret at the insertion point; without a selection
    // the text is inserted at the caret. Null inserts nothing but still removes the selection.
    RemoveSelection();
    const std::u16string_view inserted = replace != nullptr ? replace->View() : std::u16string_view();
    std::u16string units(Units());
    units.insert(size_t(caret), inserted);
    // The text must be set before the caret moves, because set_caret clamps to the current length.
    // Replacing 1 to 3 of "abcd" with "XYZ" gives "aXYZd" and caret 4.
    SetText(units);
    set_caret(caret + int32_t(inserted.size()));
    set_anchor(caret);
    ForgetSecondCaret();
}

void TextEditor::InsertChar(char16_t c)
{
    ReplaceSelectionWith(Tarvik::String::NewUtf16(&c, 1));
}

bool TextEditor::DeleteForward()
{
    // As in the other delete methods, an existing selection is what gets deleted, and the result
    // tells whether something was removed. The caret needs no move here because the removed text
    // lies behind it.
    if (get_selectionActive())
        return RemoveSelection();
    if (caret >= Length())
        return false;
    RemoveRange(caret, NextCodePoint(caret));
    return true;
}

bool TextEditor::DeleteBackward()
{
    if (get_selectionActive())
        return RemoveSelection();
    if (caret <= 0)
        return false;
    // The start is computed before the removal, since the old caret may lie past the end of the
    // shortened text. A surrogate pair is removed as a whole.
    const int32_t p = PreviousCodePoint(caret);
    RemoveRange(p, caret);
    SetBoth(p);
    ForgetSecondCaret();
    return true;
}

bool TextEditor::DeleteWordBackward()
{
    if (get_selectionActive())
        return RemoveSelection();
    // Takes the spaces before the caret together with the word before them: "foo bar  " with the
    // caret at the end becomes "foo ".
    const int32_t p = PreviousWordEnd(caret);
    if (p == caret)
        return false;
    RemoveRange(p, caret);
    SetBoth(p);
    return true;
}

bool TextEditor::DeleteNextWord()
{
    if (get_selectionActive())
        return RemoveSelection();
    // Takes the spaces after the word as well: "foo bar" with the caret at 0 becomes "bar".
    const int32_t p = NextWordStart(caret);
    if (caret >= Length())
        return false;
    RemoveRange(caret, p);
    return true;
}

bool TextEditor::DeleteToLineStart()
{
    if (get_selectionActive())
        return RemoveSelection();
    // Lines are counted by line feeds here, not by laid-out rows. At the start of a line nothing
    // is removed and the line feed before it stays.
    const int32_t p = LastLineFeedAtOrBefore(caret - 1) + 1;
    if (p == caret)
        return false;
    RemoveRange(p, caret);
    SetBoth(p);
    return true;
}

// Commands and keys -----------------------------------------------------------------------------------------

bool TextEditor::RunCommand(EditCommand op)
{
    // Set even for commands that leave the caret where it is, so a key press brings a caret that
    // was scrolled out of view back. The return value is the editing method's own report;
    // movement, selection and copying return false.
    revealCaret = true;
    switch (op)
    {
    case C::CaretLeft:
        CaretLeft();
        return false;
    case C::CaretRight:
        CaretRight();
        return false;
    case C::CaretUp:
        CaretUp();
        return false;
    case C::CaretDown:
        CaretDown();
        return false;
    case C::CaretLineStart:
        CaretLineStart();
        return false;
    case C::CaretLineEnd:
        CaretLineEnd();
        return false;
    case C::CaretTextStart:
        CaretTextStart();
        return false;
    case C::CaretTextEnd:
        CaretTextEnd();
        return false;
    case C::CaretVisualLineStart:
        CaretVisualLineStart();
        return false;
    case C::CaretVisualLineEnd:
        CaretVisualLineEnd();
        return false;
    case C::CaretWordLeft:
        CaretWordLeft();
        return false;
    case C::CaretWordRight:
        CaretWordRight();
        return false;
    case C::CaretParagraphDown:
        CaretParagraphDown();
        return false;
    case C::CaretParagraphUp:
        CaretParagraphUp();
        return false;
    case C::CaretNextWordStart:
        CaretNextWordStart();
        return false;
    case C::CaretPreviousWordEnd:
        CaretPreviousWordEnd();
        return false;
    case C::ExtendLeft:
        ExtendLeft();
        return false;
    case C::ExtendRight:
        ExtendRight();
        return false;
    case C::ExtendUp:
        ExtendUp();
        return false;
    case C::ExtendDown:
        ExtendDown();
        return false;
    case C::ExtendTextStart:
        ExtendTextStart();
        return false;
    case C::ExtendTextEnd:
        ExtendTextEnd();
        return false;
    case C::GrowVisualLineStart:
        GrowVisualLineStart();
        return false;
    case C::GrowVisualLineEnd:
        GrowVisualLineEnd();
        return false;
    case C::ExtendVisualLineStart:
        ExtendVisualLineStart();
        return false;
    case C::ExtendVisualLineEnd:
        ExtendVisualLineEnd();
        return false;
    case C::ExtendWordLeft:
        ExtendWordLeft();
        return false;
    case C::ExtendWordRight:
        ExtendWordRight();
        return false;
    case C::ExtendPreviousWordEnd:
        ExtendPreviousWordEnd();
        return false;
    case C::ExtendNextWordStart:
        ExtendNextWordStart();
        return false;
    case C::ExtendParagraphUp:
        ExtendParagraphUp();
        return false;
    case C::ExtendParagraphDown:
        ExtendParagraphDown();
        return false;
    case C::DeleteForward:
        return DeleteForward();
    case C::DeleteBackward:
        return DeleteBackward();
    case C::DeleteWordBackward:
        return DeleteWordBackward();
    case C::DeleteNextWord:
        return DeleteNextWord();
    case C::DeleteToLineStart:
        return DeleteToLineStart();
    case C::CutSelection:
        return CutSelection();
    case C::CopySelection:
        CopySelection();
        return false;
    case C::PasteClipboard:
        return PasteClipboard();
    case C::SelectEverything:
        SelectEverything();
        return false;
    case C::CollapseSelection:
        CollapseSelection();
        return false;
    }
    // Reached for a value that matches no case. It is logged and reported as no change.
    Debug::Log(Tarvik::String::New(("The text editor has no command " + std::to_string(int32_t(op))).c_str()));
    return false;
}

Tarvik::Dictionary<Event*, EditCommand>* TextEditor::MakeKeyMap(int32_t operatingSystemFamily)
{
    auto* map = Tarvik::New<Tarvik::Dictionary<Event*, EditCommand>>();
    AddKeys(map, kSharedKeys);
    // Every family other than 1 gets the other list, including values this code does not know.
    if (operatingSystemFamily == 1)
        AddKeys(map, kFamilyOneKeys);
    else
        AddKeys(map, kOtherKeys);
    return map;
}

bool TextEditor::HandleKey(Event* e)
{
    if (e == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    if (keyMap == nullptr)
        keyMap = MakeKeyMap(SystemInfo::get_operatingSystemFamily());
    const EventModifiers modifiers = e->get_modifiers();
    // With caps lock on, the event would carry an extra modifier that no map entry has, so it is
    // masked for the lookup. The event belongs to the caller and gets its modifiers back below.
    e->set_modifiers(EventModifiers(int32_t(modifiers) & ~int32_t(EventModifiers::CapsLock)));
    EditCommand op = C::CaretLeft;
    const bool found = keyMap->TryGetValue(e, op);
    if (found)
        RunCommand(op);
    e->set_modifiers(modifiers);
    // Reports whether the key is bound, not whether the text changed: moving left at the start of
    // the text still returns true.
    return found;
}

// Pasteboard ------------------------------------------------------------------------------------------------

void TextEditor::CopySelection()
{
    // In password mode the clipboard keeps what it had.
    if (!get_selectionActive() || passwordMode)
        return;
    GUIUtility::set_systemCopyBuffer(style->GetSelectedRenderedText(get_localRect(), textContent, anchor, caret));
}

bool TextEditor::CutSelection()
{
    // Checked here as well as in CopySelection, because otherwise the selection would be deleted
    // without having been copied.
    if (passwordMode)
        return false;
    // Copying must come first, since RemoveSelection collapses the range that is copied.
    CopySelection();
    return RemoveSelection();
}

bool TextEditor::PasteClipboard()
{
    Tarvik::String* pasted = GUIUtility::get_systemCopyBuffer();
    // An empty clipboard leaves the selection untouched instead of deleting it.
    if (Tarvik::String::IsNullOrEmpty(pasted))
        return false;
    if (!multiLine)
        pasted = FlattenLineBreaks(pasted);
    ReplaceSelectionWith(pasted);
    return true;
}

Tarvik::String* TextEditor::FlattenLineBreaks(Tarvik::String* s)
{
    if (s == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    std::u16string units(s->View());
    // A carriage return and line feed pair is one break, so it becomes one space.
    for (size_t at = units.find(u"\r\n"); at != std::u16string::npos; at = units.find(u"\r\n", at + 1))
        units.replace(at, 2, u" ");
    // Single breaks left over from the pass above become one space each: "a\r\nb\nc" ends as "a b
    // c", while two line feeds in a row give two spaces.
    for (char16_t& c : units)
        if (c == u'\n' || c == u'\r')
            c = u' ';
    return FromUnits(units);
}

// Focus, pointer, scrolling, drawing ------------------------------------------------------------------------

void TextEditor::GainFocus()
{
    // A multi-line field starts with the caret at the top, while a single-line field selects its
    // text so that typing replaces it.
    if (multiLine)
    {
        set_anchor(0);
        set_caret(0);
    }
    else
        SelectEverything();
    focused = true;
}

void TextEditor::LoseFocus()
{
    focused = false;
    scroll = Vector2(0, 0);
}

void TextEditor::CheckFocusChange()
{
    // Acts only when the focused flag and the keyboard control disagree, so it can be called
    // repeatedly without GainFocus resetting the selection each time. After LoseFocus the second
    // test fails, as the IDs differ.
    const int32_t keyboard = GUIUtility::get_keyboardControl();
    if (focused && controlId != keyboard)
        LoseFocus();
    if (!focused && controlId == keyboard)
        GainFocus();
}

void TextEditor::PlaceCaretAt(Vector2 p)
{
    // Shift is read from the current event, so this throws when no event is being handled.
    PlaceCaretAtCore(p, (int32_t(CurrentEvent().get_modifiers()) & int32_t(EventModifiers::Shift)) != 0);
}

void TextEditor::PlaceCaretAtCore(Vector2 p, bool shift)
{
    // Adding the scroll turns a point in the visible field into a point in the text. With shift
    // only the anchor moves and the caret keeps its place.
    set_anchor(style->GetCursorStringIndex(get_localRect(), textContent, p + scroll));
    if (!shift)
        set_caret(anchor);
    CheckFocus();
}

void TextEditor::DragSelectTo(Vector2 p)
{
    int32_t i = style->GetCursorStringIndex(get_localRect(), textContent, p + scroll);
    if (!dragByUnits)
    {
        set_caret(i);
        return;
    }
    // The lookup result is used raw, and the origin may predate a change of the text, so both are
    // brought to legal positions before the run searches.
    SnapToCodePoint(i);
    SnapToCodePoint(dragOrigin);
    const int32_t length = Length();
    if (dragUnit == DragUnit::Words)
    {
        // Whole runs are covered at both ends, and the anchor switches to the far side of the
        // origin's run when the drag reverses. In "foo bar baz" with origin 5, dragging to 9
        // selects 4 to 11 and dragging to 1 selects 7 back to 0.
        if (i < dragOrigin)
        {
            set_caret(RunEnd(i, Direction::Backward));
            set_anchor(RunEnd(dragOrigin, Direction::Forward));
        }
        else
        {
            set_caret(RunEnd(i, Direction::Forward));
            set_anchor(RunEnd(dragOrigin, Direction::Backward));
        }
        return;
    }
    if (i < dragOrigin)
    {
        set_caret(i > 0 ? LastLineFeedAtOrBefore(std::max(0, i - 2)) + 1 : 0);
        set_anchor(LastLineFeedAtOrBefore(std::min(length - 1, dragOrigin)));
    }
    else
    {
        set_caret(i < length ? LineEndFrom(i) : length);
        // SelectParagraphAtCaret leaves the caret behind the line feed, and an origin taken there
        // belongs to the paragraph before it. Stepping back two finds that one: in "ab\ncd" origin
        // 3 gives anchor 0.
        set_anchor(LastLineFeedAtOrBefore(std::max(0, dragOrigin - 2)) + 1);
    }
}

void TextEditor::UpdateScroll()
{
    // Measured from a rectangle at the origin, so the position is in text coordinates and can be
    // compared with the scroll offset.
    caretPixel =
        style->GetCursorPixelPosition(Rect(0, 0, fieldRect.get_width(), fieldRect.get_height()), textContent, caret);
    RectOffset* padding = style->get_padding();
    const Rect inner = padding->Remove(fieldRect);
    const float left = float(padding->get_left());
    const float top = float(padding->get_top());
    const float bottom = float(padding->get_bottom());
    const float contentWidth = style->CalcSize(textContent).x;
    const float contentHeight = style->CalcHeight(textContent, fieldRect.get_width());
    const float lineHeight = style->get_lineHeight();

    // Content that fits needs no scrolling. Otherwise the offset changes only when a reveal was
    // requested, so a position set by other code is kept.
    if (contentWidth < fieldRect.get_width())
        scroll.x = 0;
    else if (revealCaret)
    {
        // Scrolls just far enough to put the caret at the right edge: with an inner width of 100
        // and the caret at 150, an offset of 0 becomes 50.
        if (caretPixel.x + 1 > scroll.x + inner.get_width())
            scroll.x = caretPixel.x - inner.get_width();
        if (caretPixel.x < scroll.x + left)
            scroll.x = caretPixel.x - left;
    }
    if (contentHeight < inner.get_height())
        scroll.y = 0;
    else if (revealCaret)
    {
        // The whole row must be visible, hence the line height. With inner height 60, top padding
        // 3, line height 15 and the caret at 93, the offset becomes 45, and the row's bottom at
        // 108 meets the lower edge.
        if (caretPixel.y + lineHeight > scroll.y + inner.get_height() + top)
            scroll.y = caretPixel.y - inner.get_height() - top + lineHeight;
        if (caretPixel.y < scroll.y + top)
            scroll.y = caretPixel.y - top;
    }
    // Text removed at the bottom pulls the view back down so that no empty space shows below it.
    if (scroll.y > 0 && contentHeight - scroll.y < inner.get_height() + top + bottom)
        scroll.y = contentHeight - inner.get_height() - top - bottom;
    // The correction above can go below zero when the content is only slightly taller than the
    // inner area: content 62, inner height 60 and 6 of padding give -4.
    if (scroll.y < 0)
        scroll.y = 0;
    // A reveal request is good for one update.
    revealCaret = false;
}

void TextEditor::UpdateScrollForEvent(Event* e)
{
    if (e == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const EventType type = e->get_type();
    // Layout and repaint passes leave the offset alone, so drawing does not shift the text.
    if (type != EventType::Repaint && type != EventType::Layout)
        UpdateScroll();
}

void TextEditor::DrawEditor(Tarvik::String* newText)
{
    // The content is borrowed for drawing: it holds the text to show, which may differ from the
    // edited text, and gets its own text back at the end. Caret and anchor are not changed.
    Tarvik::String* remembered = textContent->get_text();
    Tarvik::String* composition = Input::get_compositionString();
    const int32_t compositionLength = composition != nullptr ? composition->Length() : 0;
    const std::u16string_view shown = newText != nullptr ? newText->View() : std::u16string_view();
    int32_t caretShown = caret;
    if (compositionLength > 0)
    {
        // The shown text may be shorter than the edited one, so both indices are limited to it
        // before slicing.
        const size_t before = std::min(size_t(std::max(caret, 0)), shown.size());
        const size_t after = std::min(size_t(std::max(anchor, 0)), shown.size());
        std::u16string units(shown.substr(0, before));
        units += composition->View();
        // The composition is shown at the caret, and a selection reaching beyond the caret is
        // hidden behind it. For "abcd" with caret 1, anchor 3 and composition "XY" the field shows
        // "aXYd" and the caret is drawn from 3.
        units += shown.substr(std::max(before, after));
        textContent->set_text(FromUnits(units));
        caretShown += compositionLength;
    }
    else
        textContent->set_text(newText != nullptr ? newText : Tarvik::String::New(""));

    caretPixel = style->GetCursorPixelPosition(Rect(0, 0, fieldRect.get_width(), fieldRect.get_height()), textContent,
                                               caretShown);
    const Vector2 contentOffset = style->get_contentOffset();
    // Scrolling is done by shifting the style's content offset for this draw. The old offset is
    // kept because the style can be used by other controls too.
    style->set_contentOffset(contentOffset - scroll);
    style->set_Internal_clipOffset(scroll);
    // Places the input method's window one line below the top of the caret, in the coordinates of
    // the field's parent, with scrolling taken off.
    Input::set_compositionCursorPos(caretPixel +
                                    Vector2(fieldRect.get_x(), fieldRect.get_y() + style->get_lineHeight()) - scroll);
    // While composing, the composed text takes the place of the selection range.
    if (compositionLength > 0)
        style->DrawWithTextSelection(fieldRect, textContent, controlId, caret, caret + compositionLength, true);
    else
        style->DrawWithTextSelection(fieldRect, textContent, controlId, caret, anchor);
    // -1 stands for no second caret.
    if (secondCaret != -1)
        style->DrawCursor(fieldRect, textContent, controlId, secondCaret);
    // From here on the borrowed state is put back; leaving any of it out would shift later drawing
    // or replace the edited text with the shown one.
    style->set_contentOffset(contentOffset);
    style->set_Internal_clipOffset(Vector2(0, 0));
    textContent->set_text(remembered);
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::EditCommand, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "EditCommand");
// DragUnit is declared inside TextEditor, so its registration also names the enclosing class.
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::TextEditor::DragUnit, ZorvaEngine::TextEditor, ZorvaEngine::kIMGUIModuleImage,
                            "DragUnit");

// Binds members to names for lookup at run time. Each string repeats the member's name, so a
// rename has to change both. The single caret and selection moves are not listed; by name they are
// reached through RunCommand.
TARVIK_REGISTER(ZorvaEngine::TextEditor, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "TextEditor")
{
    using ZorvaEngine::TextEditor;
    r.Constructor<>();
    r.StaticField("keyMap", &TextEditor::keyMap);
    r.Field("onScreenKeyboard", &TextEditor::onScreenKeyboard);
    r.Field("controlId", &TextEditor::controlId);
    r.Field("style", &TextEditor::style);
    r.Field("multiLine", &TextEditor::multiLine);
    r.Field("passwordMode", &TextEditor::passwordMode);
    r.Field("focused", &TextEditor::focused);
    r.Field("scroll", &TextEditor::scroll);
    r.Field("textContent", &TextEditor::textContent);
    r.Field("fieldRect", &TextEditor::fieldRect);
    r.Field("caret", &TextEditor::caret);
    r.Field("anchor", &TextEditor::anchor);
    r.Field("revealCaret", &TextEditor::revealCaret);
    r.Field("caretPixel", &TextEditor::caretPixel);
    r.Field("anchorPixel", &TextEditor::anchorPixel);
    r.Field("dragByUnits", &TextEditor::dragByUnits);
    r.Field("dragOrigin", &TextEditor::dragOrigin);
    r.Field("dragUnit", &TextEditor::dragUnit);
    r.Field("wordJustSelected", &TextEditor::wordJustSelected);
    r.Field("secondCaret", &TextEditor::secondCaret);
    r.Field("undoText", &TextEditor::undoText);
    r.Field("undoCaret", &TextEditor::undoCaret);
    r.Field("undoAnchor", &TextEditor::undoAnchor);
    r.Method("get_text", &TextEditor::get_text);
    r.Method("set_text", &TextEditor::set_text);
    r.Method("get_fieldRect", &TextEditor::get_fieldRect);
    r.Method("set_fieldRect", &TextEditor::set_fieldRect);
    r.Method("set_caret", &TextEditor::set_caret);
    r.Method("set_anchor", &TextEditor::set_anchor);
    r.Method("get_selectionActive", &TextEditor::get_selectionActive);
    r.Method("get_localRect", &TextEditor::get_localRect);
    r.Method("CheckFocusChange", &TextEditor::CheckFocusChange);
    r.Method("OnCaretMoved", &TextEditor::OnCaretMoved);
    r.Method("OnAnchorMoved", &TextEditor::OnAnchorMoved);
    r.Method("SaveUndo", &TextEditor::SaveUndo);
    r.Method("HandleKey", &TextEditor::HandleKey);
    r.Method("RunCommand", &TextEditor::RunCommand);
    r.Method("CopySelection", &TextEditor::CopySelection);
    r.Method("CutSelection", &TextEditor::CutSelection);
    r.Method("PasteClipboard", &TextEditor::PasteClipboard);
    r.Method("FlattenLineBreaks", &TextEditor::FlattenLineBreaks);
    r.Method("GainFocus", &TextEditor::GainFocus);
    r.Method("LoseFocus", &TextEditor::LoseFocus);
    r.Method("CheckFocus", &TextEditor::CheckFocus);
    r.Method("PlaceCaretAt", &TextEditor::PlaceCaretAt);
    r.Method("DragSelectTo", &TextEditor::DragSelectTo);
    r.Method("UpdateScroll", &TextEditor::UpdateScroll);
    r.Method("UpdateScrollForEvent", &TextEditor::UpdateScrollForEvent);
    r.Method("DrawEditor", &TextEditor::DrawEditor);
}
