// The text editor on stated texts: index rules over UTF-16, character classes, word and line boundaries,
// movement, selection and editing; then its commands, key map, pasteboard, focus, pointer and scrolling.

#include "Modules/IMGUI/Tests/TextEditorTestSupport.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace texteditortest
{
// Counts the movement hooks, as a derived editor would use them.
class CountingEditor : public ZorvaEngine::TextEditor
{
    // The type has to be a Tarvik class, since the test makes it with Tarvik::New and TextEditor
    // is itself a script class.
    TARVIK_CLASS(CountingEditor, ZorvaEngine::TextEditor)

public:
    // Both overrides replace the hooks with plain counters, so a count shows how often the editor
    // called out, apart from whether the index field changed.
    void OnCaretMoved() override { ++caretMoves; }
    void OnAnchorMoved() override { ++anchorMoves; }
    int caretMoves = 0;
    int anchorMoves = 0;
};
} // namespace texteditortest

TARVIK_REGISTER(texteditortest::CountingEditor, "ZorvaEngine.IMGUIModule.dll", "Tests", "CountingEditor")
{
    // Tarvik::New<CountingEditor>() passes no arguments, so a constructor without parameters is
    // registered.
    r.Constructor<>();
}

namespace texteditortest
{
using ZorvaEngine::EditCommand;
using ZorvaEngine::Event;
using ZorvaEngine::EventModifiers;
using ZorvaEngine::GUIUtility;
using ZorvaEngine::TextEditor;
using ZorvaEngine::Vector2;

class TextEditorModelTest : public TextEditorFixture
{
};

TEST_F(TextEditorModelTest, IndicesStayInTheTextAndOnCodePointsAndShorterTextClampsWithoutHooks)
{
    auto* editor = Tarvik::New<CountingEditor>();
    // The text comes before the indices because the setters clamp to the text: with no text yet, 5
    // and 3 would not be kept.
    editor->set_text(Units(u"abcdef"));
    editor->set_caret(5);
    editor->set_anchor(3);
    EXPECT_EQ(1, editor->caretMoves);
    EXPECT_EQ(1, editor->anchorMoves);
    EXPECT_TRUE(editor->revealCaret);
    editor->set_caret(5);
    EXPECT_EQ(1, editor->caretMoves) << "an unchanged caret runs no hook";

    // The caret move above raised this flag. It is lowered here so that the check after the
    // shorter text can tell whether the clamp raises it again.
    editor->revealCaret = false;
    // Caret 5 and anchor 3 both lie past the new end, so both come down to 2. The hook counts stay
    // at 1, which shows that the clamp does not go through the hooks.
    editor->set_text(Units(u"ab"));
    EXPECT_EQ(2, editor->caret);
    EXPECT_EQ(2, editor->anchor);
    EXPECT_EQ(1, editor->caretMoves);
    EXPECT_EQ(1, editor->anchorMoves);
    EXPECT_FALSE(editor->revealCaret);
    // Null text reads back as an empty string, and the caret comes down from 2 to 0.
    editor->set_text(nullptr);
    EXPECT_EQ("", Utf8(editor->get_text()));
    EXPECT_EQ(0, editor->caret);

    // a, a face (two units), b.
    const std::u16string pair = u"a\U0001F600b";
    // The face takes units 1 and 2, so b is at index 3 and the end is 4. The numbers below rest on
    // this size.
    ASSERT_EQ(4u, pair.size());
    editor->set_text(Units(pair));
    struct Case
    {
        int32_t set, caret;
    };
    // Index 2 lies between the two halves of the pair and moves forward to 3. Index -4 is raised
    // to 0 and 99 is lowered to the end, 4.
    for (const Case& c : {Case{2, 3}, Case{1, 1}, Case{3, 3}, Case{-4, 0}, Case{99, 4}})
    {
        editor->set_caret(c.set);
        EXPECT_EQ(c.caret, editor->caret) << "set to " << c.set;
    }
    // The text's end, 4, counts as a boundary although no character starts there. An index past
    // the end, 5, does not.
    EXPECT_FALSE(editor->IsCodePointBoundary(2));
    EXPECT_TRUE(editor->IsCodePointBoundary(4));
    EXPECT_FALSE(editor->IsCodePointBoundary(5));
    EXPECT_EQ(3, editor->NextCodePoint(1));
    EXPECT_EQ(1, editor->PreviousCodePoint(3));

    // Caret and anchor are set to the same index so that nothing is selected. The delete then
    // takes the code point before 3, units 1 and 2 together, and leaves the caret at 1.
    editor->set_caret(3);
    editor->set_anchor(3);
    EXPECT_TRUE(editor->DeleteBackward());
    EXPECT_EQ(u"ab", std::u16string(editor->get_text()->View()));
    EXPECT_EQ(1, editor->caret);
    editor->set_text(Units(pair));
    editor->set_caret(1);
    editor->set_anchor(1);
    EXPECT_TRUE(editor->DeleteForward());
    EXPECT_EQ(u"ab", std::u16string(editor->get_text()->View())) << "the pair goes whole forwards too";
}

TEST_F(TextEditorModelTest, WordAndLineBoundariesFollowTheCharacterClasses)
{
    // One editor serves all the cases. The index is an argument of each call, so only the text has
    // to change between them.
    TextEditor* probe = Editor(u"");
    struct Case
    {
        const char16_t* text;
        int32_t index;
        int32_t cls;
    };
    // Letters, digits and the apostrophe give 0, the full stop and the face 1, and the space, the
    // tab and the wide space 3. U+1D400 is a letter stored in two units and still gives 0, so the
    // class has to come from the whole code point, not from its first unit.
    for (const Case& c : {Case{u"a", 0, 0}, Case{u"\u00e9", 0, 0}, Case{u"7", 0, 0}, Case{u"'", 0, 0}, Case{u".", 0, 1},
                          Case{u" ", 0, 3}, Case{u"\t", 0, 3}, Case{u"\u3000", 0, 3}, Case{u"\U0001D400", 0, 0},
                          Case{u"\U0001F600", 0, 1}})
    {
        probe->set_text(Units(c.text));
        EXPECT_EQ(c.cls, probe->CharClassAt(c.index)) << Utf8(probe->get_text());
    }

    using Boundary = std::function<int32_t(TextEditor*, int32_t)>;
    // The wrappers give methods of different shapes one signature, so that one table can run them
    // all. This one crosses the run it starts in and then the spaces: in "ab  cd" from 0 it passes
    // ab, then units 2 and 3, and answers 4. A tab after the word stops it.
    const Boundary nextStart = [](TextEditor* e, int32_t p) { return e->NextWordStart(p); };
    // The answer is the start of a run: from 6 in "ab  cd" it is 4, where cd begins. From 4 it
    // goes back over the spaces and the word before them, to 0.
    const Boundary previousEnd = [](TextEditor* e, int32_t p) { return e->PreviousWordEnd(p); };
    // Unlike the next word start, this stops behind the word: 5 in "don't go", before the space.
    // Started on that space, it crosses the space and the word after it, to 8.
    const Boundary nextBoundary = [](TextEditor* e, int32_t p) { return e->NextWordBoundary(p); };
    const Boundary previousBoundary = [](TextEditor* e, int32_t p) { return e->PreviousWordBoundary(p); };
    const Boundary runForward = [](TextEditor* e, int32_t p) { return e->RunEnd(p, TextEditor::Direction::Forward); };
    // At the text's end there is no character to take a class from, so the search begins one step
    // back: from 5 in "ab cd" it looks at d and answers 3.
    const Boundary runBackward = [](TextEditor* e, int32_t p) { return e->RunEnd(p, TextEditor::Direction::Backward); };
    // The answer is the index of the line feed itself, 2 in "ab\ncd", or the text's length when no
    // line feed follows.
    const Boundary lineEnd = [](TextEditor* e, int32_t p) { return e->LineEndFrom(p); };
    struct BoundaryCase
    {
        const char* name;
        // The table points at the function objects above, so they must stay alive until the loop
        // has run.
        const Boundary* f;
        const char16_t* text;
        int32_t from, expected;
    };
    const BoundaryCase cases[] = {
        {"next start over two spaces", &nextStart, u"ab  cd", 0, 4},
        {"next start from a tab", &nextStart, u"a\tb", 1, 2},
        {"next start from a line feed", &nextStart, u"a\n\nb", 1, 2},
        {"a tab after a word is not skipped", &nextStart, u"ab\tcd", 0, 2},
        {"next start at the end", &nextStart, u"ab", 2, 2},
        {"next start over a symbol run", &nextStart, u"a..b", 1, 3},
        {"previous end from the text end", &previousEnd, u"ab  cd", 6, 4},
        {"previous end over the spaces", &previousEnd, u"ab  cd", 4, 0},
        {"previous end at 0", &previousEnd, u"ab", 0, 0},
        {"next boundary over a contraction", &nextBoundary, u"don't go", 0, 5},
        {"next boundary from a space", &nextBoundary, u"don't go", 5, 8},
        {"previous boundary over a contraction", &previousBoundary, u"go don't", 8, 3},
        {"previous boundary to the start", &previousBoundary, u"don't", 3, 0},
        {"run forward of a contraction", &runForward, u"don't go", 1, 5},
        {"run backward of a contraction", &runBackward, u"go don't", 5, 3},
        {"run backward to the start", &runBackward, u"don't", 4, 0},
        {"run from the end steps back first", &runBackward, u"ab cd", 5, 3},
        {"line end from inside a line", &lineEnd, u"ab\ncd", 1, 2},
        {"line end on the last line", &lineEnd, u"ab\ncd", 3, 5},
    };
    for (const BoundaryCase& c : cases)
    {
        probe->set_text(Units(c.text));
        EXPECT_EQ(c.expected, (*c.f)(probe, c.from)) << c.name;
    }
}

// One operation on a text with caret and anchor: the text, caret, anchor and answer after it.
struct EditCase
{
    const char* name;
    const char16_t* text;
    int32_t caret, anchor;
    // Moves and edits have different result types. Move and Edit below turn both into this one
    // form.
    std::function<bool(TextEditor*)> op;
    const char16_t* textAfter;
    int32_t caretAfter, anchorAfter;
    bool answer;
};

// A move has no result, so a fixed false stands in for it. The answer column of a move row
// therefore says nothing about the editor.
bool Run(void (TextEditor::*op)(), TextEditor* editor)
{
    (editor->*op)();
    return false;
}
std::function<bool(TextEditor*)> Move(void (TextEditor::*op)())
{
    // The member pointer is captured by value because op, the parameter, is gone by the time the
    // table calls the lambda.
    return [op](TextEditor* e) { return Run(op, e); };
}
std::function<bool(TextEditor*)> Edit(bool (TextEditor::*op)())
{
    // Here the answer is the method's own. The rows expect true where the text changes and false
    // where it stays as it was.
    return [op](TextEditor* e) { return (e->*op)(); };
}

TEST_F(TextEditorModelTest, MovementSelectionAndEditingOnStatedTexts)
{
    // Which end the caret takes differs between the selecting rows: selecting everything leaves
    // the caret at 0 and the anchor at 3, while a double click leaves the caret behind the word,
    // at 8, and the anchor at its start, 3. The triple click on "cd" selects from 3 to 6, so the
    // line feed at 5 is part of the paragraph.
    const EditCase cases[] = {
        {"left collapses a selection to its start", u"abcd", 3, 1, Move(&TextEditor::CaretLeft), u"abcd", 1, 1, false},
        {"right collapses a selection to its end", u"abcd", 1, 3, Move(&TextEditor::CaretRight), u"abcd", 3, 3, false},
        {"left over a pair", u"a\U0001F600", 3, 3, Move(&TextEditor::CaretLeft), u"a\U0001F600", 1, 1, false},
        {"line start after a line feed", u"ab\ncd", 4, 4, Move(&TextEditor::CaretLineStart), u"ab\ncd", 3, 3, false},
        {"line start just before a line feed", u"ab\ncd", 2, 2, Move(&TextEditor::CaretLineStart), u"ab\ncd", 0, 0,
         false},
        {"line end", u"ab\ncd", 3, 3, Move(&TextEditor::CaretLineEnd), u"ab\ncd", 5, 5, false},
        {"paragraph up from 1", u"ab\ncd", 1, 1, Move(&TextEditor::CaretParagraphUp), u"ab\ncd", 0, 0, false},
        {"paragraph up to the paragraph's start", u"ab\ncd\nef", 7, 7, Move(&TextEditor::CaretParagraphUp),
         u"ab\ncd\nef", 6, 6, false},
        {"paragraph up from a paragraph's start", u"ab\ncd\nef", 6, 6, Move(&TextEditor::CaretParagraphUp),
         u"ab\ncd\nef", 3, 3, false},
        {"paragraph down to the line's end", u"ab\ncd\nef", 0, 0, Move(&TextEditor::CaretParagraphDown), u"ab\ncd\nef",
         2, 2, false},
        {"paragraph down from a line's end", u"ab\ncd\nef", 2, 2, Move(&TextEditor::CaretParagraphDown), u"ab\ncd\nef",
         5, 5, false},
        {"word right over a contraction", u"don't go", 0, 0, Move(&TextEditor::CaretWordRight), u"don't go", 5, 5,
         false},
        {"word left over a contraction", u"go don't", 8, 8, Move(&TextEditor::CaretWordLeft), u"go don't", 3, 3, false},
        {"next word start", u"ab  cd", 0, 0, Move(&TextEditor::CaretNextWordStart), u"ab  cd", 4, 4, false},
        {"previous word end", u"ab  cd", 6, 6, Move(&TextEditor::CaretPreviousWordEnd), u"ab  cd", 4, 4, false},
        {"extend word right keeps the anchor", u"ab cd", 0, 0, Move(&TextEditor::ExtendWordRight), u"ab cd", 2, 0,
         false},
        {"extend paragraph up stops at the anchor", u"ab\ncd", 4, 3, Move(&TextEditor::ExtendParagraphUp), u"ab\ncd", 3,
         3, false},
        {"select everything", u"abc", 1, 1, Move(&TextEditor::SelectEverything), u"abc", 0, 3, false},
        {"double click selects a contraction", u"go don't x", 4, 4, Move(&TextEditor::SelectWordAtCaret), u"go don't x",
         8, 3, false},
        {"triple click selects the paragraph", u"ab\ncd\nef", 4, 4, Move(&TextEditor::SelectParagraphAtCaret),
         u"ab\ncd\nef", 6, 3, false},
        {"remove a selection", u"abcdef", 4, 1, Edit(&TextEditor::RemoveSelection), u"aef", 1, 1, true},
        {"remove nothing", u"abc", 1, 1, Edit(&TextEditor::RemoveSelection), u"abc", 1, 1, false},
        {"replace a selection", u"abcdef", 1, 4,
         [](TextEditor* e)
         {
             // Units 1 to 3, bcd, make way for XY, and caret and anchor both end behind the new
             // text, at 1 + 2 = 3. The true returned next is fixed by the row and is not an answer
             // from the editor.
             e->ReplaceSelectionWith(Units(u"XY"));
             return true;
         },
         u"aXYef", 3, 3, true},
        {"delete backward at 0", u"ab", 0, 0, Edit(&TextEditor::DeleteBackward), u"ab", 0, 0, false},
        {"delete forward at the end", u"ab", 2, 2, Edit(&TextEditor::DeleteForward), u"ab", 2, 2, false},
        {"delete word backward", u"ab  cd", 6, 6, Edit(&TextEditor::DeleteWordBackward), u"ab  ", 4, 4, true},
        {"delete next word", u"ab  cd", 0, 0, Edit(&TextEditor::DeleteNextWord), u"cd", 0, 0, true},
        {"delete next word at the end", u"ab", 2, 2, Edit(&TextEditor::DeleteNextWord), u"ab", 2, 2, false},
        {"delete to line start", u"ab\ncd", 5, 5, Edit(&TextEditor::DeleteToLineStart), u"ab\n", 3, 3, true},
        {"delete to line start at a line start", u"ab\ncd", 3, 3, Edit(&TextEditor::DeleteToLineStart), u"ab\ncd", 3, 3,
         false},
    };
    for (const EditCase& c : cases)
    {
        // Each row gets a new editor, so no state such as a word just selected carries over. The
        // fixture writes caret and anchor straight into the fields, so they start exactly as
        // stated.
        TextEditor* editor = Editor(c.text, c.caret, c.anchor);
        EXPECT_EQ(c.answer, c.op(editor)) << c.name;
        EXPECT_EQ(std::u16string(c.textAfter), std::u16string(editor->get_text()->View())) << c.name;
        EXPECT_EQ(c.caretAfter, editor->caret) << c.name;
        EXPECT_EQ(c.anchorAfter, editor->anchor) << c.name;
    }

    // After a double click, extending left from the word's end swaps the ends first: the word stays selected
    // and grows on the left.
    TextEditor* editor = Editor(u"ab cd", 4, 4);
    editor->SelectWordAtCaret();
    ASSERT_EQ(5, editor->caret);
    ASSERT_EQ(3, editor->anchor);
    editor->ExtendLeft();
    EXPECT_EQ(2, editor->caret);
    EXPECT_EQ(5, editor->anchor);
    // The flag is down after the first extension, so the swap of the ends is tied to the step
    // right after the double click.
    EXPECT_FALSE(editor->wordJustSelected);
}

TEST_F(TextEditorModelTest, UpAndDownStartFromTheSelectionsEndsAndKeepTheColumn)
{
    // Moving up and down goes by pixel positions, so the editor needs a style with known letter
    // widths.
    ZorvaEngine::GUIStyle* style = LetterStyle();
    // Three lines of three letters; the selection runs from b (line 0) to e (line 1).
    TextEditor* editor = Editor(u"abc\ndef\nghi", 5, 1, style);
    // A line of three letters is 30 pixels wide, so the width of 200 leaves the line feeds as the
    // only line breaks.
    editor->fieldRect = ZorvaEngine::Rect(0, 0, 200, 100);
    // The lines start at 0, 4 and 8, so b is 1, e is 5 and h is 9. One line down from b gives 5. A
    // move that started from the caret, already at e, would give 9.
    editor->CaretDown();
    EXPECT_EQ(5, editor->caret) << "down from the selection's start, b, reaches e";
    EXPECT_EQ(5, editor->anchor);

    editor = Editor(u"abc\ndef\nghi", 5, 9, style);
    editor->fieldRect = ZorvaEngine::Rect(0, 0, 200, 100);
    // The caret is at e and the anchor at h, so the later end is 9 and one line up from it is 5.
    // Starting from the caret would give 1.
    editor->CaretUp();
    EXPECT_EQ(5, editor->caret) << "up from the selection's end, h, reaches e";
    EXPECT_EQ(5, editor->anchor);

    editor->ExtendDown();
    EXPECT_EQ(9, editor->caret);
    EXPECT_EQ(5, editor->anchor) << "extending moves only the caret";
}

class TextEditorOperationsTest : public TextEditorFixture
{
protected:
    void TearDown() override
    {
        // The key map and the current event are static and would last into the next test. They are
        // dropped before the fixture takes down the modules.
        TextEditor::keyMap = nullptr;
        Event::set_current(nullptr);
        TextEditorFixture::TearDown();
    }
    static Event* Key(const char* description, int32_t extraModifiers = 0)
    {
        Event* e = Event::ParseKeyDescription(Tarvik::String::New(description));
        // The extra modifiers are added to those from the description, so both sets hold.
        e->set_modifiers(EventModifiers(int32_t(e->get_modifiers()) | extraModifiers));
        return e;
    }
};

TEST_F(TextEditorOperationsTest, KeysMatchDespiteCapsLockAndTheFamiliesMapSharedKeysApart)
{
    TextEditor* editor = Editor(u"abc", 2);
    // Caps lock is an extra modifier on the event, so a plain comparison with the key "left" would
    // fail. The lookup has to leave it out and still hand the event back unchanged.
    Event* left = Key("left", int32_t(EventModifiers::CapsLock));
    const int32_t before = int32_t(left->get_modifiers());
    // True here means that the key has a command, not that the text changed: the caret only goes
    // from 2 to 1. RunCommand answers the other question, as the next test shows.
    EXPECT_TRUE(editor->HandleKey(left));
    EXPECT_EQ(1, editor->caret);
    EXPECT_EQ(before, int32_t(left->get_modifiers())) << "the event's modifiers are as they came";
    // A key without a command answers false and leaves the caret alone, so the caller can tell
    // that it was not used.
    EXPECT_FALSE(editor->HandleKey(Key("f5")));
    EXPECT_EQ(1, editor->caret);
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { editor->HandleKey(nullptr); }).className);

    // This system reports family 0: control-left goes to the previous word's end.
    editor = Editor(u"ab  cd", 6);
    EXPECT_TRUE(editor->HandleKey(Key("^left")));
    EXPECT_EQ(4, editor->caret);

    // Both maps are made by number, so both families can be checked whatever family the running
    // system reports.
    auto* familyOne = TextEditor::MakeKeyMap(1);
    auto* others = TextEditor::MakeKeyMap(0);
    struct Shared
    {
        const char* key;
        EditCommand familyOne, others;
    };
    using C = EditCommand;
    for (const Shared& s : {Shared{"^left", C::CaretVisualLineStart, C::CaretPreviousWordEnd},
                            Shared{"^right", C::CaretVisualLineEnd, C::CaretNextWordStart},
                            Shared{"%left", C::CaretVisualLineStart, C::CaretWordLeft},
                            Shared{"%right", C::CaretVisualLineEnd, C::CaretWordRight},
                            Shared{"%up", C::CaretTextStart, C::CaretParagraphUp},
                            Shared{"%down", C::CaretTextEnd, C::CaretParagraphDown},
                            Shared{"#home", C::ExtendTextStart, C::ExtendVisualLineStart},
                            Shared{"#end", C::ExtendTextEnd, C::ExtendVisualLineEnd},
                            Shared{"#^left", C::GrowVisualLineStart, C::ExtendPreviousWordEnd},
                            Shared{"#^right", C::GrowVisualLineEnd, C::ExtendNextWordStart},
                            Shared{"#^up", C::ExtendParagraphUp, C::ExtendParagraphUp},
                            Shared{"#^down", C::ExtendParagraphDown, C::ExtendParagraphDown},
                            Shared{"^a", C::CaretLineStart, C::SelectEverything},
                            Shared{"%backspace", C::DeleteToLineStart, C::DeleteToLineStart},
                            Shared{"backspace", C::DeleteBackward, C::DeleteBackward}})
    {
        // Both start as a command that no row expects, so a lookup that left them untouched could
        // not pass.
        EditCommand a = C::CollapseSelection, b = C::CollapseSelection;
        // The key is a newly parsed event each time, so the map has to find it by its content and
        // not by object identity.
        EXPECT_TRUE(familyOne->TryGetValue(Key(s.key), a)) << s.key;
        EXPECT_TRUE(others->TryGetValue(Key(s.key), b)) << s.key;
        EXPECT_EQ(s.familyOne, a) << s.key;
        EXPECT_EQ(s.others, b) << s.key;
    }
    // Keys of one family only.
    EditCommand found = C::CollapseSelection;
    EXPECT_TRUE(familyOne->TryGetValue(Key("%v"), found));
    EXPECT_EQ(C::PasteClipboard, found);
    EXPECT_FALSE(others->TryGetValue(Key("%v"), found));
    EXPECT_TRUE(others->TryGetValue(Key("#insert"), found));
    EXPECT_EQ(C::PasteClipboard, found);
    EXPECT_FALSE(familyOne->TryGetValue(Key("#insert"), found));

    // Family 1's map put in place: control-left is the visual line start now.
    TextEditor::keyMap = familyOne;
    // The visual line start depends on the layout, hence the style and the field. The caret goes
    // from 4 to 0. The other family's command would stop at the start of cd, 3.
    editor = Editor(u"ab cd", 4, 4, LetterStyle());
    editor->fieldRect = ZorvaEngine::Rect(0, 0, 200, 40);
    EXPECT_TRUE(editor->HandleKey(Key("^left")));
    EXPECT_EQ(0, editor->caret);
}

TEST_F(TextEditorOperationsTest, CommandsAnswerForTextChangesAndAnUnhandledOneOnlyLogs)
{
    struct Case
    {
        EditCommand op;
        int32_t caret, anchor;
        bool answer;
        const char* textAfter;
    };
    using C = EditCommand;
    // The answer is true in the rows where the text changes: a delete with something before the
    // caret, a cut and a paste. Moving, copying, selecting and a delete at 0 answer false.
    for (const Case& c : {Case{C::CaretRight, 1, 1, false, "abc"}, Case{C::DeleteBackward, 1, 1, true, "bc"},
                          Case{C::DeleteBackward, 0, 0, false, "abc"}, Case{C::CutSelection, 0, 2, true, "c"},
                          Case{C::CopySelection, 0, 2, false, "abc"}, Case{C::PasteClipboard, 1, 1, true, "aZbc"},
                          Case{C::SelectEverything, 1, 1, false, "abc"}})
    {
        TextEditor* editor = Editor(u"abc", c.caret, c.anchor);
        // The cut and copy rows overwrite the pasteboard, so it is set again for each row. Without
        // this the paste row would insert the copied "ab" and give "aabbc".
        GUIUtility::set_systemCopyBuffer(Tarvik::String::New("Z"));
        EXPECT_EQ(c.answer, editor->RunCommand(c.op)) << int(c.op);
        EXPECT_EQ(c.textAfter, Utf8(editor->get_text())) << int(c.op);
        // The flag is up even after the delete at 0 and the copy, which change neither the text
        // nor the caret.
        EXPECT_TRUE(editor->revealCaret) << int(c.op);
    }

    // One editor is enough, because an unhandled command must leave the text, the caret and the
    // anchor as they are for the next pass.
    TextEditor* editor = Editor(u"abc", 1, 2);
    for (int32_t op : {8, 9, 24, 25, 46})
    {
        // The log is emptied for each pass, so the count of one belongs to this call alone.
        m_Log->Clear();
        const std::string message = "The text editor has no command " + std::to_string(op);
        EXPECT_FALSE(editor->RunCommand(EditCommand(op)));
        EXPECT_EQ("abc", Utf8(editor->get_text()));
        EXPECT_EQ(1, editor->caret);
        EXPECT_EQ(2, editor->anchor);
        EXPECT_EQ(1, m_Log->Count(message)) << m_Log->Console();
    }
}

TEST_F(TextEditorOperationsTest, ThePasteboardFlattensLineBreaksForOneLineAndPasswordsStayOffIt)
{
    struct Case
    {
        const char* pasted;
        bool multiLine;
        bool answer;
        const char* textAfter;
    };
    // A carriage return followed by a line feed becomes one space, not two, so the first row
    // inserts "x y z w" behind a. With multiLine set, the line feed stays. An empty pasteboard
    // answers false and changes nothing.
    for (const Case& c : {Case{"x\r\ny\nz\rw", false, true, "ax y z wbc"}, Case{"x\ny", true, true, "ax\nybc"},
                          Case{"", false, false, "abc"}})
    {
        // With no anchor given, it equals the caret, so the paste inserts at 1 and replaces
        // nothing.
        TextEditor* editor = Editor(u"abc", 1);
        editor->multiLine = c.multiLine;
        GUIUtility::set_systemCopyBuffer(Tarvik::String::New(c.pasted));
        EXPECT_EQ(c.answer, editor->PasteClipboard()) << c.pasted;
        EXPECT_EQ(c.textAfter, Utf8(editor->get_text())) << c.pasted;
    }
    EXPECT_EQ("a b c ", Utf8(TextEditor::FlattenLineBreaks(Tarvik::String::New("a\r\nb\nc\r"))));

    // The whole text is selected, so the copy and the cut have something to take and password mode
    // alone holds them back.
    TextEditor* editor = Editor(u"secret", 0, 6);
    GUIUtility::set_systemCopyBuffer(Tarvik::String::New("kept"));
    editor->passwordMode = true;
    editor->CopySelection();
    EXPECT_FALSE(editor->CutSelection());
    EXPECT_EQ("kept", Utf8(GUIUtility::get_systemCopyBuffer()));
    EXPECT_EQ("secret", Utf8(editor->get_text()));
    editor->passwordMode = false;
    // The refused cut left the selection from 0 to 6 in place, so the same call now takes the
    // whole text with no new selection.
    EXPECT_TRUE(editor->CutSelection());
    EXPECT_EQ("secret", Utf8(GUIUtility::get_systemCopyBuffer()));
    EXPECT_EQ("", Utf8(editor->get_text()));
}

TEST_F(TextEditorOperationsTest, FocusFollowsTheKeyboardControlAndThePointerPlacesTheCaret)
{
    ZorvaEngine::GUIStyle* style = LetterStyle();
    // Caret and anchor start at 2, so the 0 and 6 expected after focus can only come from the
    // focus change.
    TextEditor* editor = Editor(u"abcdef", 2, 2, style);
    editor->fieldRect = ZorvaEngine::Rect(0, 0, 200, 40);
    // Focus is found by comparing this id with the keyboard control, so 7 gives focus and 0 takes
    // it away at the next CheckFocus.
    editor->controlId = 7;
    GUIUtility::set_keyboardControl(7);
    editor->CheckFocus();
    EXPECT_TRUE(editor->focused);
    EXPECT_EQ(0, editor->caret) << "a one-line field selects everything on focus";
    EXPECT_EQ(6, editor->anchor);
    // A scroll other than 0 is set first, so that the check below shows that losing focus resets
    // it.
    editor->scroll = Vector2(5, 0);
    GUIUtility::set_keyboardControl(0);
    editor->CheckFocus();
    EXPECT_FALSE(editor->focused);
    EXPECT_EQ(0, editor->scroll.x);
    editor->multiLine = true;
    GUIUtility::set_keyboardControl(7);
    editor->CheckFocus();
    EXPECT_EQ(0, editor->caret) << "a multi-line field puts the caret at the start";
    EXPECT_EQ(0, editor->anchor);
    // Focus is given up again, so the pointer checks below run on an editor without it.
    GUIUtility::set_keyboardControl(0);
    editor->CheckFocus();

    // The pointer 42 pixels in lies in the fifth letter: index 4. With shift held only the anchor moves.
    Event* e = Tarvik::New<Event>(0);
    // PlaceCaretAt gets only a position. Whether shift is held is read from the current event, so
    // this event has to be in place before the calls.
    Event::set_current(e);
    editor->set_caret(1);
    editor->set_anchor(1);
    e->set_modifiers(EventModifiers::Shift);
    editor->PlaceCaretAt(Vector2(42, 5));
    EXPECT_EQ(1, editor->caret);
    EXPECT_EQ(4, editor->anchor);
    e->set_modifiers(EventModifiers::None);
    editor->PlaceCaretAt(Vector2(22, 5));
    EXPECT_EQ(2, editor->caret);
    EXPECT_EQ(2, editor->anchor);
    // The pointer is in field pixels and the scroll is added to it: 22 + 20 = 42, which lies in
    // the fifth letter, index 4.
    editor->scroll = Vector2(20, 0);
    editor->PlaceCaretAt(Vector2(22, 5));
    EXPECT_EQ(4, editor->caret) << "the scroll offset counts";
}

TEST_F(TextEditorOperationsTest, ScrollingRevealsTheCaretAndNeverShowsSpaceBelowTheText)
{
    ZorvaEngine::GUIStyle* style = LetterStyle();
    // Narrower than the field: the horizontal scroll is 0 whatever it was.
    TextEditor* editor = Editor(u"ab", 2, 2, style);
    editor->fieldRect = ZorvaEngine::Rect(0, 0, 100, 20);
    editor->scroll = Vector2(30, 0);
    // The update consumes the request to reveal the caret: it is raised here and is down again
    // afterwards.
    editor->revealCaret = true;
    editor->UpdateScroll();
    EXPECT_EQ(0, editor->scroll.x);
    EXPECT_FALSE(editor->revealCaret);

    // Ten letters in 50 pixels: the caret at the end is revealed at the right edge, then at the left edge.
    editor = Editor(u"abcdefghij", 0, 0, style);
    editor->fieldRect = ZorvaEngine::Rect(0, 0, 50, 20);
    // The setter is used here, not the field, because it raises revealCaret. The caret stands at
    // pixel 100, and 100 less the field's 50 gives the scroll of 50.
    editor->set_caret(10);
    editor->UpdateScroll();
    EXPECT_FLOAT_EQ(50, editor->scroll.x);
    // Pixel 10 lies left of the view, which runs from 50 to 100, so the scroll goes back just far
    // enough to put the caret at the left edge.
    editor->set_caret(1);
    editor->UpdateScroll();
    EXPECT_FLOAT_EQ(10, editor->scroll.x);
    editor->set_caret(8);
    editor->scroll.x = 0;
    // The flag is lowered after set_caret, since the setter raises it. The caret, at pixel 80, is
    // outside the view from 0 to 50, and still nothing moves.
    editor->revealCaret = false;
    editor->UpdateScroll();
    EXPECT_FLOAT_EQ(0, editor->scroll.x) << "without a caret to reveal the view stays";

    // Six lines in a 30 pixel field, scrolled to the fourth; then the lines below the third go.
    editor = Editor(u"a\nb\nc\nd\ne\nf", 0, 0, style);
    editor->multiLine = true;
    editor->fieldRect = ZorvaEngine::Rect(0, 0, 100, 30);
    const float lineHeight = style->get_lineHeight();
    // Index 7 is the line feed behind d, so the caret stands at the end of the fourth line.
    editor->set_caret(7);
    editor->UpdateScroll();
    // The bottom of the caret's line less the field's height is the smallest scroll that shows the
    // whole line. With 18-pixel lines that is 54 + 18 - 30 = 42, more than the 36 of two lines.
    EXPECT_FLOAT_EQ(editor->caretPixel.y + lineHeight - 30, editor->scroll.y) << "the caret's line at the bottom";
    EXPECT_GT(editor->scroll.y, 2 * lineHeight);
    editor->set_text(Units(u"a\nb\nc"));
    // The caret comes down from 7 to 5 without a request to reveal it, so the scroll change below
    // comes from the text's height and not from the caret.
    ASSERT_FALSE(editor->revealCaret);
    const float threeLines = style->CalcHeight(editor->textContent, 100);
    // These two checks hold the case together: three lines, 54 pixels, must not fit into 30, and
    // the old scroll of 42 must exceed the new limit of 24.
    ASSERT_GT(threeLines, 30.0f);
    ASSERT_LT(threeLines - 30, editor->scroll.y) << "the old scroll would show space below the text";
    editor->UpdateScroll();
    EXPECT_FLOAT_EQ(threeLines - 30, editor->scroll.y) << "the text's end sits at the field's bottom";
    // One line is lower than the field, so there is nothing to scroll and the limit is 0, not a
    // negative number.
    editor->set_text(Units(u"a"));
    editor->UpdateScroll();
    EXPECT_EQ(0, editor->scroll.y);

    // Repaint and layout events leave the scroll alone.
    editor = Editor(u"abcdefghij", 0, 0, style);
    editor->fieldRect = ZorvaEngine::Rect(0, 0, 50, 20);
    // The setter leaves a reveal pending that would scroll to 50, so a scroll of 0 in the loop is
    // due to the event type.
    editor->set_caret(10);
    Event* e = Tarvik::New<Event>(0);
    for (ZorvaEngine::EventType type : {ZorvaEngine::EventType::Repaint, ZorvaEngine::EventType::Layout})
    {
        e->set_type(type);
        editor->UpdateScrollForEvent(e);
        EXPECT_EQ(0, editor->scroll.x);
    }
    // The skipped events did not use up the pending reveal, so the first event of another type
    // carries it out.
    e->set_type(ZorvaEngine::EventType::KeyDown);
    editor->UpdateScrollForEvent(e);
    EXPECT_FLOAT_EQ(50, editor->scroll.x);
}
} // namespace texteditortest
