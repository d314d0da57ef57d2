#pragma once
// The on-screen keyboard scripts open for name entry, chat and search fields: one KeyboardDelegate owns a
// hidden single-line field inside a Done/Cancel toolbar and a multi-line text view, shows the chosen one
// above the system keyboard with the requested traits, enforces the character limit, keeps the selection,
// and tracks the editing status until done, cancel or lost focus. The engine's keyboard object reaches it
// through the plain Zorva* functions. Main thread only.

#include "iOS/TextInput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ios
{
struct Notification;
}

struct KeyboardParams
{
    const char* text;
    const char* placeholder;
    int64_t keyboardType;
    int64_t autocorrectionType;
    int64_t appearance;
    bool multiline;
    bool secure;
    int32_t characterLimit;
};

enum KeyboardStatus : int32_t
{
    kKeyboardVisible = 0,
    kKeyboardDone = 1,
    kKeyboardCanceled = 2,
    kKeyboardLostFocus = 3,
};

class KeyboardDelegate : public ios::TextFieldDelegate, public ios::TextViewDelegate
{
public:
    static void Initialize();
    static KeyboardDelegate& Instance();
    static bool HasInstance();
    static void StartReorientation();
    static void FinishReorientation();
    // Drops the instance (the application's end, and tests).
    static void Destroy();

    KeyboardDelegate();
    ~KeyboardDelegate() override;

    void setKeyboardParams(const KeyboardParams& params);
    void show();
    void hide();
    void hideUIDelayed();
    void updateInputHidden();
    void shouldHideInput(bool hide);
    void textInputDone();
    void textInputCancel();
    void textInputLostFocus();
    void systemHideKeyboard();
    void positionInput(const ios::Rect& kbRect, float x, float y);

    ios::Rect queryArea() const;
    ios::TextRange querySelection() const;
    void assignSelection(ios::TextRange range);
    std::u16string getText() const;
    void setText(const std::u16string& text);

    bool active() const { return m_Active; }
    int32_t status() const { return m_Status; }
    int32_t characterLimit() const { return m_CharacterLimit; }
    void setCharacterLimit(int32_t limit) { m_CharacterLimit = limit; }
    bool canGetSelection() const { return false; }
    bool inputHidden() const { return m_InputHidden; }
    bool multiline() const { return m_Multiline; }

    ios::TextField& textField() { return *m_TextField; }
    ios::TextView& textView() { return *m_TextView; }
    ios::Toolbar& fieldToolbar() { return *m_FieldToolbar; }
    ios::Toolbar& viewToolbar() { return *m_ViewToolbar; }
    ios::TextInput* inputView() const { return m_InputView; }
    ios::View* editView() const { return m_EditView; }

    // Whether an edit of `text` replacing `range` may go ahead; a refused edit past the limit puts as much
    // of it as fits into `editor` instead.
    bool currentTextShouldChange(ios::TextInput& editor, ios::TextRange range, const std::u16string& replacement);

    // Delegate calls of the editors.
    bool textFieldShouldChangeCharacters(ios::TextField&, ios::TextRange, const std::u16string&) override;
    bool textFieldShouldReturn(ios::TextField&) override;
    bool textViewShouldBeginEditing(ios::TextView&) override;
    bool textViewShouldChangeText(ios::TextView&, ios::TextRange, const std::u16string&) override;
    void textViewDidChange(ios::TextView&) override;

private:
    // Every edit of either editor hands its whole text to the new input system.
    void reportText(const ios::TextInput& editor);
    ios::Toolbar* createToolbarWithView(ios::View* view);
    void setTextInputTraits(ios::TextInput& input, const KeyboardParams& params, int64_t capitalization);
    void cancelDelayedRequests();
    void keyboardWillShow(const ios::Notification& notification);
    void keyboardDidChangeFrame(const ios::Notification& notification);
    void setStatus(int32_t status);

    ios::TextView* m_TextView;
    ios::Toolbar* m_ViewToolbar;
    ios::LayoutConstraint m_WidthConstraint;
    ios::TextField* m_TextField;
    ios::Toolbar* m_FieldToolbar;
    ios::TextInput* m_InputView = nullptr;
    ios::View* m_EditView = nullptr;
    KeyboardParams m_CachedParams = {};
    ios::Rect m_Area;
    std::u16string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    int32_t m_Status = kKeyboardVisible;
    int32_t m_CharacterLimit = 0;
    bool m_Rotating = false;
    std::vector<uint64_t> m_DelayedRequests;
};

void ZorvaKeyboardCreate(uint32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                         const char* placeholder, int32_t characterLimit);
void ZorvaKeyboardShow();
void ZorvaKeyboardHide();
void ZorvaKeyboardSetText(const char* text);
std::string ZorvaKeyboardGetText();
bool ZorvaKeyboardIsActive();
int32_t ZorvaKeyboardGetStatus();
void ZorvaKeyboardSetInputHidden(bool hidden);
void ZorvaKeyboardSetCharacterLimit(int32_t limit);
void ZorvaKeyboardGetSelection(int32_t* location, int32_t* length);
void ZorvaKeyboardSetSelection(int32_t location, int32_t length);
