// Text fields in GUI passes the module dispatches, on both input paths: the on-screen keyboard (a recording
// shell's single keyboard) and pointer and key events handed to the field's text editor.

#include "Modules/IMGUI/Tests/TextEditorTestSupport.h"
#include "Runtime/Misc/PlatformShell.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUISettings.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace textfieldtest
{
using texteditortest::Utf8;
using ZorvaEngine::GUI;
using ZorvaEngine::GUIContent;
using ZorvaEngine::GUIUtility;
using ZorvaEngine::Rect;
using ZorvaEngine::TextEditor;

// The shell's one keyboard as the tests see it.
struct Keyboard
{
    // One record for each openKeyboard call, in call order, so a test can count the openings and
    // see what each one was given.
    struct Opened
    {
        std::string text;
        bool multiline, secure;
    };
    std::vector<Opened> opened;
    // What keyboardText answers. Opening sets it to the field's own text; a test then overwrites
    // it to play the user's typing.
    std::string text;
    int32_t status = 0;
};
// The shell lambdas capture nothing, so they reach the running test's keyboard through this
// pointer.
Keyboard* s_Keyboard = nullptr;
// The answer GUI::s_KeyboardSupported gives, which picks the input path. The fixture does not
// reset it, so a test sets it before drawing a field.
bool s_Touch = false;

// Each Run dispatches one event, the receiver answers it with a GUI pass, and that pass calls
// m_Fields, where the test draws its fields. The expectations then read the Field, the editor
// behind its id and the recorded keyboard.
class TextFieldTest : public TextEditorFixture
{
protected:
    void SetUp() override
    {
        TextEditorFixture::SetUp();
        m_SavedShell = GetPlatformShell();
        s_Keyboard = &m_Keyboard;
        // Starts from the saved shell, so the entries not replaced below keep their functions.
        PlatformShell shell = m_SavedShell;
        shell.openKeyboard =
            [](uint32_t, bool, bool multiline, bool secure, bool, const char* text, const char*, int32_t)
        {
            s_Keyboard->opened.push_back({text, multiline, secure});
            // A second opening overwrites text and status, because all fields share the one
            // keyboard.
            s_Keyboard->text = text;
            s_Keyboard->status = 0;
        };
        shell.keyboardText = [] { return core::string(s_Keyboard->text.c_str()); };
        shell.keyboardStatus = [] { return s_Keyboard->status; };
        SetPlatformShell(shell);
        GUI::s_KeyboardSupported = [] { return s_Touch; };
        // A static that outlives a test, so it is reset here and again in TearDown.
        GUI::hotTextFieldId = -1;
        m_Style = LetterStyle();
        m_Receiver = std::make_unique<imguitest::Receiver>("Fields");
        m_Receiver->layout = false;
        m_Receiver->body = [this](GUIState&, int32_t)
        {
            GUIUtility::BeginGUI(0, 0, 0);
            // Called without a check, and an empty std::function throws, so a test assigns
            // m_Fields before its first Run.
            m_Fields();
            GUIUtility::EndGUI(0);
        };
        m_Receiver->Join();
    }
    void TearDown() override
    {
        // Goes first: m_Fields refers to locals of the test body, which no longer exist at this
        // point.
        m_Receiver.reset();
        GUI::s_KeyboardSupported = &ZorvaEngine::TouchScreenKeyboard::get_keyboardSupported;
        GUI::hotTextFieldId = -1;
        GUIUtility::set_hotControl(0);
        Focus(0);
        // The recording lambdas dereference s_Keyboard, so the saved shell returns before the
        // pointer is cleared.
        SetPlatformShell(m_SavedShell);
        s_Keyboard = nullptr;
        m_Input->SetCompositionString("");
        TextEditorFixture::TearDown();
    }

    // Tests fill this by position, so the member order matters: {kMouseDown, 52, 5, 0, 0, 0, 2} is
    // a double click at (52, 5).
    struct Input
    {
        int32_t type;
        float x = 0, y = 0;
        char16_t character = 0;
        int32_t keyCode = 0;
        int32_t modifiers = 0;
        int32_t clickCount = 0;
    };
    // One pass over the event; answers whether the fields used it.
    bool Run(const Input& input)
    {
        GUIEvent event = imguitest::MakeEvent(input.type, input.x, input.y);
        event.character = input.character;
        event.keyCode = uint16_t(input.keyCode);
        event.modifiers = input.modifiers;
        event.clickCount = input.clickCount;
        // Both flags are cleared before the pass, so a true value afterwards was set by this event
        // and not by an earlier one.
        State().m_Changed = 0;
        m_Input->SetTextFieldInput(false);
        // A script exception becomes a test failure that names its class, and the event counts as
        // not used.
        try
        {
            return Dispatch(event) == GUIEvent::kUsed;
        }
        catch (const Tarvik::ThrownException& e)
        {
            ADD_FAILURE() << "the pass raised " << e.Get()->GetClass()->Name();
            return false;
        }
    }
    bool Changed() { return State().m_Changed != 0; }
    // Writes the focus state of display 0 directly, without a click; 0 takes the focus away.
    static void Focus(int32_t id) { GetGUIManager().GetFocusState(0).keyboardControl = id; }
    // A field as a caller writes it: its text goes in and comes back each pass.
    struct Field
    {
        int32_t id;
        Rect rect;
        std::string text;
        bool multiline = false;
        int32_t maxLength = -1;
        // When set, the field is masked and Draw hands in this string on every pass. The result
        // still lands in text, so what was typed is not fed into the next pass.
        const char* secure = nullptr;
    };
    // Builds a new content from the field's text, lets EditTextCore edit it in place and copies
    // the result back. Nothing but field.text carries the text from one pass to the next on the
    // caller's side.
    void Draw(Field& field)
    {
        GUIContent* content = Tarvik::New<GUIContent>(Tarvik::String::New(field.text.c_str()));
        if (field.secure != nullptr)
        {
            content->set_text(Tarvik::String::New(field.secure));
            GUI::EditTextCore(field.rect, field.id, content, field.multiline, field.maxLength, m_Style,
                              Tarvik::String::New(field.secure), u'*');
        }
        else
            GUI::EditTextCore(field.rect, field.id, content, field.multiline, field.maxLength, m_Style);
        field.text = Utf8(content->get_text());
    }
    // Looks the editor up by control id, which lets a test place the caret or read the selection
    // between two passes.
    static TextEditor* EditorOf(const Field& field) { return GUIUtility::StateObjectFor<TextEditor>(field.id); }

    Keyboard m_Keyboard;
    PlatformShell m_SavedShell;
    ZorvaEngine::GUIStyle* m_Style = nullptr;
    std::function<void()> m_Fields;
    std::unique_ptr<imguitest::Receiver> m_Receiver;
};

TEST_F(TextFieldTest, AMaximumLengthCutsTheTextWithoutAnEventOnBothPaths)
{
    for (bool touch : {true, false})
    {
        SCOPED_TRACE(touch ? "keyboard" : "keys");
        s_Touch = touch;
        Field field{11, Rect(0, 0, 100, 20), "abcdef"};
        field.maxLength = 3;
        m_Fields = [&] { Draw(field); };
        // The pointer is far outside the field, so the event stays unused. The text is cut all the
        // same, and the cut does not count as a change by the user.
        EXPECT_FALSE(Run({GUIEvent::kMouseMove, 300, 300}));
        EXPECT_EQ("abc", field.text);
        EXPECT_FALSE(Changed());
    }

    // The one-line form answers the text through the temporary content.
    s_Touch = false;
    std::string answered;
    m_Fields = [&] { answered = Utf8(GUI::EditText(Rect(0, 0, 100, 20), Tarvik::String::New("abc"), m_Style)); };
    Run({GUIEvent::kRepaint});
    EXPECT_EQ("abc", answered);
    std::string raised;
    m_Fields = [&]
    {
        // The exception is caught inside m_Fields, so the receiver's body still reaches EndGUI.
        raised =
            scriptingtest::RaisedBy([] { GUI::EditText(Rect(0, 0, 100, 20), Tarvik::String::New("abc"), nullptr); })
                .className;
    };
    Run({GUIEvent::kRepaint});
    EXPECT_EQ("NullReferenceException", raised);
}

// "a😀b" under a limit of 2 units keeps "a": the limit never leaves half of a surrogate pair.
TEST_F(TextFieldTest, AMaximumLengthCutsBeforeASurrogatePairItWouldSplitOnBothPaths)
{
    // The literal is split because a hex escape takes every hex digit that follows: "\x80b" would
    // be read as one escape. In UTF-16 the text has 4 units: a, the two halves of the pair, and b.
    const char* const emojiText = "a\xF0\x9F\x98\x80"
                                  "b";
    // The text handed in, on either path.
    for (bool touch : {true, false})
    {
        SCOPED_TRACE(touch ? "keyboard" : "keys");
        s_Touch = touch;
        Field field{51, Rect(0, 0, 100, 20), emojiText};
        // Cutting at 2 units would end after the first half of the pair, so the cut moves back to
        // 1 unit.
        field.maxLength = 2;
        m_Fields = [&] { Draw(field); };
        Run({GUIEvent::kMouseMove, 300, 300});
        EXPECT_EQ("a", field.text);
    }

    // What the on-screen keyboard typed, read at the repaint.
    s_Touch = true;
    Field touched{52, Rect(0, 0, 100, 20), ""};
    touched.maxLength = 2;
    m_Fields = [&] { Draw(touched); };
    EXPECT_TRUE(Run({GUIEvent::kMouseDown, 10, 10}));
    m_Keyboard.text = emojiText;
    Run({GUIEvent::kRepaint});
    EXPECT_EQ("a", touched.text);

    // A key typed in front of the pair pushes it past the limit.
    s_Touch = false;
    Field typed{53, Rect(0, 0, 200, 40), "a\xF0\x9F\x98\x80"};
    // "a" and the pair fill the 3 units exactly. With c typed at index 1 there are 4 units, and a
    // cut at 3 would split the pair, so "ac" is left.
    typed.maxLength = 3;
    m_Fields = [&] { Draw(typed); };
    Focus(53);
    // This pass lets the field's editor take up the focus before the caret is placed.
    Run({GUIEvent::kMouseMove, 300, 300});
    EditorOf(typed)->set_caret(1);
    EditorOf(typed)->set_anchor(1);
    EXPECT_TRUE(Run({GUIEvent::kKeyDown, 0, 0, u'c'}));
    EXPECT_EQ("ac", typed.text);
}

TEST_F(TextFieldTest, TouchTappingAFieldMovesTheKeyboardToItAndItsEndIsTakenAtTheNextRepaint)
{
    s_Touch = true;
    Field a{21, Rect(0, 0, 100, 20), "first"};
    Field b{22, Rect(0, 30, 100, 20), "second"};
    m_Fields = [&]
    {
        Draw(a);
        Draw(b);
    };
    // y 10 lies in the first field (0 to 20); the later tap at y 40 lies in the second (30 to 50).
    EXPECT_TRUE(Run({GUIEvent::kMouseDown, 10, 10}));
    ASSERT_EQ(1u, m_Keyboard.opened.size());
    EXPECT_EQ("first", m_Keyboard.opened[0].text);
    EXPECT_FALSE(m_Keyboard.opened[0].secure);
    EXPECT_EQ(21, GUI::hotTextFieldId);
    EXPECT_EQ(21, GUIUtility::get_keyboardControl());
    EXPECT_NE(nullptr, EditorOf(a)->onScreenKeyboard);

    EXPECT_TRUE(Run({GUIEvent::kMouseDown, 10, 40}));
    ASSERT_EQ(2u, m_Keyboard.opened.size());
    EXPECT_EQ("second", m_Keyboard.opened[1].text);
    EXPECT_EQ(nullptr, EditorOf(a)->onScreenKeyboard) << "A's keyboard is dropped";
    EXPECT_NE(nullptr, EditorOf(b)->onScreenKeyboard);
    EXPECT_EQ(22, GUI::hotTextFieldId);
    EXPECT_EQ(22, GUIUtility::get_keyboardControl());

    // While the keyboard is up each repaint mirrors its text; its end is taken once, with `changed`.
    m_Keyboard.text = "typed";
    EXPECT_FALSE(Run({GUIEvent::kRepaint}));
    EXPECT_EQ("typed", b.text);
    EXPECT_FALSE(Changed());
    EXPECT_EQ("first", a.text);
    m_Keyboard.text = "typed!";
    // The text and the end arrive together, so the repaint has to read the last text before it
    // drops the keyboard.
    m_Keyboard.status = 1;
    Run({GUIEvent::kRepaint});
    EXPECT_EQ("typed!", b.text);
    EXPECT_TRUE(Changed());
    EXPECT_EQ(nullptr, EditorOf(b)->onScreenKeyboard);
    m_Keyboard.text = "later";
    Run({GUIEvent::kRepaint});
    EXPECT_EQ("typed!", b.text) << "a dropped keyboard is not read";
    EXPECT_FALSE(Changed());

    // A press outside every field opens nothing.
    EXPECT_FALSE(Run({GUIEvent::kMouseDown, 300, 300}));
    EXPECT_EQ(2u, m_Keyboard.opened.size());
}

TEST_F(TextFieldTest, AMaskedFieldShowsMasksOnlyWhereItIsSeenAndTheCallerGetsTheClearText)
{
    struct Case
    {
        int32_t type;
        const char* shown;
    };
    // Masks are expected for the repaint and the mouse press; the other three events get the clear
    // text.
    for (const Case& c :
         {Case{GUIEvent::kRepaint, "****"}, Case{GUIEvent::kMouseDown, "****"}, Case{GUIEvent::kMouseUp, "pass"},
          Case{GUIEvent::kKeyDown, "pass"}, Case{GUIEvent::kLayout, "pass"}})
    {
        std::string shown;
        m_Fields = [&] { shown = Utf8(GUI::MaskedDisplayText(Tarvik::String::New("pass"), u'*')); };
        Run({c.type, 300, 300});
        EXPECT_EQ(c.shown, shown) << "event " << c.type;
    }

    s_Touch = true;
    Field field{31, Rect(0, 0, 100, 20), ""};
    field.secure = "pass";
    m_Fields = [&] { Draw(field); };
    EXPECT_TRUE(Run({GUIEvent::kMouseDown, 10, 10}));
    ASSERT_EQ(1u, m_Keyboard.opened.size());
    // The keyboard receives the clear text together with the secure flag, not the masks.
    EXPECT_EQ("pass", m_Keyboard.opened[0].text);
    EXPECT_TRUE(m_Keyboard.opened[0].secure);
    m_Keyboard.text = "pass2";
    Run({GUIEvent::kRepaint});
    EXPECT_EQ("pass2", field.text) << "the repaint drew masks and gave the clear text back";
}

TEST_F(TextFieldTest, DesktopKeysEditTheFocusedFieldTabsAreLeftAndLineFeedsNeedAltInOneLine)
{
    s_Touch = false;
    Field field{41, Rect(0, 0, 200, 40), "ab"};
    m_Fields = [&] { Draw(field); };
    Focus(41);
    // The pass after Focus gives the editor its focus, which the assertion below confirms before
    // any key is sent.
    Run({GUIEvent::kMouseMove, 300, 300});
    TextEditor* editor = EditorOf(field);
    ASSERT_TRUE(editor->focused);
    // Puts the caret behind "ab" with nothing selected, so the first letter is appended.
    editor->set_caret(2);
    editor->set_anchor(2);

    struct Case
    {
        const char* name;
        bool multiline;
        Input input;
        bool used, changed, textFieldInput;
        const char* text;
    };
    // The cases share one field and run in order, each starting from the text the one before left.
    // The two accepted line feeds give "abc\n\n", and backspace takes one away again. A letter the
    // font lacks is not inserted but still turns text input on, while tabs and refused line feeds
    // leave it off. The key-up case still has the focus, yet inserts nothing.
    const Case cases[] = {
        {"a letter the font has", false, {GUIEvent::kKeyDown, 0, 0, u'c'}, true, true, true, "abc"},
        {"a letter the font lacks", false, {GUIEvent::kKeyDown, 0, 0, u'z'}, false, false, true, "abc"},
        {"the tab key", false, {GUIEvent::kKeyDown, 0, 0, 0, 9}, false, false, false, "abc"},
        {"the tab character", false, {GUIEvent::kKeyDown, 0, 0, u'\t'}, false, false, false, "abc"},
        {"a line feed in one line", false, {GUIEvent::kKeyDown, 0, 0, u'\n'}, false, false, false, "abc"},
        {"a line feed with alt", false, {GUIEvent::kKeyDown, 0, 0, u'\n', 0, 0x04}, true, true, true, "abc\n"},
        {"a line feed in many lines", true, {GUIEvent::kKeyDown, 0, 0, u'\n'}, true, true, true, "abc\n\n"},
        {"backspace through the key map", false, {GUIEvent::kKeyDown, 0, 0, 0, 8, 0x40}, true, true, true, "abc\n"},
        {"no focus, no key", false, {GUIEvent::kKeyUp, 0, 0, u'd'}, false, false, true, "abc\n"},
    };
    for (const Case& c : cases)
    {
        field.multiline = c.multiline;
        EXPECT_EQ(c.used, Run(c.input)) << c.name;
        EXPECT_EQ(c.changed, Changed()) << c.name;
        EXPECT_EQ(c.textFieldInput, m_Input->GetTextFieldInput()) << c.name;
        EXPECT_EQ(c.text, field.text) << c.name;
    }

    // Without keyboard focus a key leaves the field alone.
    Focus(0);
    EXPECT_FALSE(Run({GUIEvent::kKeyDown, 0, 0, u'a'}));
    EXPECT_FALSE(m_Input->GetTextFieldInput());
    EXPECT_EQ("abc\n", field.text);
}

TEST_F(TextFieldTest, DesktopACompositionKeyClearsTheSelectionAndWithoutOneItIsOnlyUsed)
{
    s_Touch = false;
    Field field{51, Rect(0, 0, 200, 40), "abcdef"};
    m_Fields = [&] { Draw(field); };
    Focus(51);
    Run({GUIEvent::kMouseMove, 300, 300});
    TextEditor* editor = EditorOf(field);
    // Caret 1 and anchor 3 select "bc".
    editor->set_caret(1);
    editor->set_anchor(3);

    // A key press with neither character nor key code is used up, but with no composition running
    // it leaves text and selection alone.
    EXPECT_TRUE(Run({GUIEvent::kKeyDown}));
    EXPECT_FALSE(Changed());
    EXPECT_EQ("abcdef", field.text);
    EXPECT_EQ(1, editor->caret);
    EXPECT_EQ(3, editor->anchor);

    // With a composition running, the same event deletes the selected "bc". The composed text
    // itself is not inserted, so "adef" remains with the caret at 1.
    m_Input->SetCompositionString("\xe3\x81\x8b");
    EXPECT_TRUE(Run({GUIEvent::kKeyDown}));
    EXPECT_TRUE(Changed());
    EXPECT_EQ("adef", field.text);
    EXPECT_EQ(1, editor->caret);
    EXPECT_EQ(1, editor->anchor);
}

TEST_F(TextFieldTest, DesktopClicksPlaceTheCaretSelectWordsAndParagraphsAndDragsSnap)
{
    s_Touch = false;
    // Every character is 10 pixels wide: x 52 lies in the apostrophe of "he'd", index 5.
    Field field{61, Rect(0, 0, 300, 60), "be he'd\nhead"};
    field.multiline = true;
    m_Fields = [&] { Draw(field); };
    struct Case
    {
        const char* name;
        int32_t clickCount;
        bool skinSettingOn;
        int32_t caret, anchor;
    };
    ZorvaEngine::GUISettings* settings = GUIUtility::GetDefaultSkin()->get_settings();
    // In "be he'd\nhead" the word "he'd" spans 3 to 7, apostrophe included, and the first
    // paragraph spans 0 to 8, line feed included. With the skin settings off, double and triple
    // clicks place the caret at 5 like a single one.
    for (const Case& c : {Case{"a single click", 1, true, 5, 5}, Case{"a double click", 2, true, 7, 3},
                          Case{"a triple click", 3, true, 8, 0}, Case{"a double click, setting off", 2, false, 5, 5},
                          Case{"a triple click, setting off", 3, false, 5, 5}})
    {
        settings->m_WordOnDoubleClick = settings->m_LineOnTripleClick = c.skinSettingOn;
        // Dropping the focus and running a pass makes each case start with a click into an
        // unfocused field.
        Focus(0);
        Run({GUIEvent::kMouseMove, 300, 300});
        EXPECT_TRUE(Run({GUIEvent::kMouseDown, 52, 5, 0, 0, 0, c.clickCount})) << c.name;
        TextEditor* editor = EditorOf(field);
        EXPECT_EQ(61, GUIUtility::get_hotControl()) << c.name;
        EXPECT_EQ(61, GUIUtility::get_keyboardControl()) << c.name;
        EXPECT_EQ(c.caret, editor->caret) << c.name;
        EXPECT_EQ(c.anchor, editor->anchor) << c.name;
        EXPECT_EQ(c.clickCount > 1 && c.skinSettingOn, editor->dragByUnits) << c.name;
        EXPECT_TRUE(Run({GUIEvent::kMouseUp, 52, 5})) << c.name;
        EXPECT_EQ(0, GUIUtility::get_hotControl()) << c.name;
        EXPECT_FALSE(editor->dragByUnits) << c.name;
    }
    // The last cases turned the settings off on the shared default skin; the drag below needs word
    // selection on again.
    settings->m_WordOnDoubleClick = settings->m_LineOnTripleClick = true;

    // A double click on "he'd", then a drag back into "be": the selection snaps to whole words.
    field.text = "be he'd";
    field.multiline = false;
    Run({GUIEvent::kMouseDown, 52, 5, 0, 0, 0, 2});
    // x 12 lies in the "e" of "be", index 1. The caret snaps to that word's start at 0 and the
    // anchor stays at 7, so both words are selected.
    EXPECT_TRUE(Run({GUIEvent::kMouseDrag, 12, 5}));
    TextEditor* editor = EditorOf(field);
    EXPECT_EQ(0, editor->caret);
    EXPECT_EQ(7, editor->anchor);
    Run({GUIEvent::kMouseUp, 12, 5});
    // A press outside is not the field's.
    EXPECT_FALSE(Run({GUIEvent::kMouseDown, 400, 5}));
}
} // namespace textfieldtest
