#pragma once
// ZorvaEngine.TextEditor: the editing state behind an immediate-mode text field, kept per control as its state
// object. It holds the text (in a GUIContent), a caret and an anchor (the selection lies between them), moves
// them by code points, words, lines and paragraphs, edits the text, maps key events to edit commands, talks to
// the pasteboard, follows keyboard focus, places the caret under the pointer, scrolls to keep the caret in
// view and draws the text with its caret, selection and input-method composition.
//
// Indices count UTF-16 units from 0 to the length inclusive and never stop between the halves of a surrogate
// pair.

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace ZorvaEngine
{
// The numbered edit commands; the gaps are not handled.
enum class EditCommand : int32_t
{
    CaretLeft = 0,
    CaretRight = 1,
    CaretUp = 2,
    CaretDown = 3,
    CaretLineStart = 4,
    CaretLineEnd = 5,
    CaretTextStart = 6,
    CaretTextEnd = 7,
    CaretVisualLineStart = 10,
    CaretVisualLineEnd = 11,
    CaretWordLeft = 12,
    CaretWordRight = 13,
    CaretParagraphDown = 14,
    CaretParagraphUp = 15,
    CaretNextWordStart = 16,
    CaretPreviousWordEnd = 17,
    ExtendLeft = 18,
    ExtendRight = 19,
    ExtendUp = 20,
    ExtendDown = 21,
    ExtendTextStart = 22,
    ExtendTextEnd = 23,
    GrowVisualLineStart = 26,
    GrowVisualLineEnd = 27,
    ExtendVisualLineStart = 28,
    ExtendVisualLineEnd = 29,
    ExtendWordLeft = 30,
    ExtendWordRight = 31,
    ExtendPreviousWordEnd = 32,
    ExtendNextWordStart = 33,
    ExtendParagraphUp = 34,
    ExtendParagraphDown = 35,
    DeleteForward = 36,
    DeleteBackward = 37,
    DeleteWordBackward = 38,
    DeleteNextWord = 39,
    DeleteToLineStart = 40,
    CutSelection = 41,
    CopySelection = 42,
    PasteClipboard = 43,
    SelectEverything = 44,
    CollapseSelection = 45,
};

class TextEditor : public Tarvik::Object
{
    TARVIK_CLASS(TextEditor, Tarvik::Object)

public:
    // What a double or triple click snaps a drag to.
    enum class DragUnit : uint8_t
    {
        Words = 0,
        Paragraphs = 1,
    };
    enum class Direction : int32_t
    {
        Forward = 0,
        Backward = 1,
    };
    // Character classes: letter-like (letters, decimal digits, the apostrophe), symbol, whitespace.
    static constexpr int32_t kLetterLike = 0;
    static constexpr int32_t kSymbol = 1;
    static constexpr int32_t kWhitespace = 3;

    TextEditor();

    Tarvik::String* get_text() { return textContent->get_text(); }
    // Null stores the empty string; the indices are clamped without running the hooks.
    void set_text(Tarvik::String* value);
    Rect get_fieldRect() { return fieldRect; }
    // A different rectangle re-scrolls.
    void set_fieldRect(Rect value);
    // Both setters keep the index valid; a caret that moved reveals itself and runs OnCaretMoved, an anchor
    // that moved runs OnAnchorMoved.
    void set_caret(int32_t value);
    void set_anchor(int32_t value);
    bool get_selectionActive() { return caret != anchor; }

    virtual Rect get_localRect() { return fieldRect; }
    virtual void CheckFocusChange();
    virtual void OnCaretMoved() {}
    virtual void OnAnchorMoved() {}

    void ForgetSecondCaret() { secondCaret = -1; }
    void SaveUndo();
    void StartUnitDrag(bool on);
    void SetDragUnit(DragUnit mode) { dragUnit = mode; }

    int32_t CharClassAt(int32_t index);
    bool IsCodePointBoundary(int32_t index);
    int32_t NextCodePoint(int32_t index);
    int32_t PreviousCodePoint(int32_t index);

    int32_t NextWordStart(int32_t p);
    int32_t PreviousWordEnd(int32_t p);
    int32_t NextWordBoundary(int32_t p);
    int32_t PreviousWordBoundary(int32_t p);
    int32_t RunEnd(int32_t index, Direction direction);
    int32_t LineEndFrom(int32_t i);
    int32_t VisualLineStart(int32_t p);
    int32_t VisualLineEnd(int32_t p);

    void CaretLeft();
    void CaretRight();
    void CaretUp();
    void CaretDown();
    void CaretLineStart();
    void CaretLineEnd();
    void CaretVisualLineStart();
    void CaretVisualLineEnd();
    void CaretTextStart();
    void CaretTextEnd();
    void CaretParagraphDown();
    void CaretParagraphUp();
    void CaretWordRight();
    void CaretWordLeft();
    void CaretNextWordStart();
    void CaretPreviousWordEnd();

    void ExtendLeft();
    void ExtendRight();
    void ExtendUp();
    void ExtendDown();
    void ExtendTextStart();
    void ExtendTextEnd();
    void ExtendVisualLineStart();
    void ExtendVisualLineEnd();
    void GrowVisualLineStart();
    void GrowVisualLineEnd();
    void ExtendWordRight();
    void ExtendWordLeft();
    void ExtendNextWordStart();
    void ExtendPreviousWordEnd();
    void ExtendParagraphDown();
    void ExtendParagraphUp();
    void SelectEverything();
    void CollapseSelection();
    void SelectWordAtCaret();
    void SelectParagraphAtCaret();

    bool RemoveSelection();
    void ReplaceSelectionWith(Tarvik::String* replace);
    void InsertChar(char16_t c);
    bool DeleteForward();
    bool DeleteBackward();
    bool DeleteWordBackward();
    bool DeleteNextWord();
    bool DeleteToLineStart();

    // True when the command changed the text; an unhandled value logs and changes nothing.
    bool RunCommand(EditCommand op);
    // True when the key map has the event (caps lock aside); the event is left as it came.
    bool HandleKey(Event* e);
    void CopySelection();
    bool CutSelection();
    bool PasteClipboard();
    static Tarvik::String* FlattenLineBreaks(Tarvik::String* s);

    void GainFocus();
    void LoseFocus();
    void CheckFocus() { CheckFocusChange(); }
    // With shift held only the anchor moves.
    void PlaceCaretAt(Vector2 p);
    void PlaceCaretAtCore(Vector2 p, bool shift);
    void DragSelectTo(Vector2 p);
    void UpdateScroll();
    void UpdateScrollForEvent(Event* e);
    void DrawEditor(Tarvik::String* newText);

    // The key map for an operating-system family (1 is the one with its own list); HandleKey builds the map of
    // the running system's family once. Tests put the other family's map.
    static Tarvik::Dictionary<Event*, EditCommand>* MakeKeyMap(int32_t operatingSystemFamily);
    static Tarvik::Dictionary<Event*, EditCommand>* keyMap;

    TouchScreenKeyboard* onScreenKeyboard = nullptr;
    int32_t controlId = 0;
    GUIStyle* style = nullptr;
    bool multiLine = false;
    bool passwordMode = false;
    bool focused = false;
    Vector2 scroll = Vector2(0, 0);
    GUIContent* textContent = nullptr;
    Rect fieldRect = Rect();
    int32_t caret = 0;
    int32_t anchor = 0;
    bool revealCaret = false;
    Vector2 caretPixel = Vector2(0, 0);
    Vector2 anchorPixel = Vector2(0, 0);
    bool dragByUnits = false;
    int32_t dragOrigin = 0;
    DragUnit dragUnit = DragUnit::Words;
    bool wordJustSelected = false;
    int32_t secondCaret = -1;
    Tarvik::String* undoText = nullptr;
    int32_t undoCaret = 0;
    int32_t undoAnchor = 0;

private:
    std::u16string_view Units() { return textContent->get_text()->View(); }
    int32_t Length() { return textContent->get_text()->Length(); }
    char16_t At(int32_t index) { return Units()[size_t(index)]; }
    void SetText(const std::u16string& units);
    void ClampIndex(int32_t& index);
    void SnapToCodePoint(int32_t& index);
    void SetBoth(int32_t p);
    void SetAnchorThenCaret(int32_t p);
    void UpdatePixelPositions();
    // The index of the last line feed at or before i, or -1.
    int32_t LastLineFeedAtOrBefore(int32_t i);
    int32_t Min() const { return caret < anchor ? caret : anchor; }
    int32_t Max() const { return caret > anchor ? caret : anchor; }
    void RemoveRange(int32_t from, int32_t to);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::EditCommand)
TARVIK_DECLARE_ENUM(ZorvaEngine::TextEditor::DragUnit)
