#pragma once
// Stand-ins for the platform's text editors: a single-line text field, a multi-line text view and a toolbar
// of bar items, headless. An editor holds UTF-16 text with a selection and the keyboard traits; becoming
// first responder brings up the system keyboard (SystemKeyboard.h), resigning puts it away. Typing goes
// through the editor exactly as on the platform: the delegate may refuse an edit, an accepted one replaces
// the selection and is announced. Hosts type into the editor that is first responder. Main thread only.

#include "Platform/iOS/View.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ios
{
class TextField;
class TextView;

struct TextRange
{
    size_t location = 0;
    size_t length = 0;
};

struct TextInputTraits
{
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t autocapitalizationType = 0;
    int64_t keyboardAppearance = 0;
    bool secureTextEntry = false;
};

class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldChangeCharacters(TextField&, TextRange, const std::u16string&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual bool textViewShouldChangeText(TextView&, TextRange, const std::u16string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

// A width that the layout keeps.
struct LayoutConstraint
{
    double constant = 0.0;
};

class TextInput : public View
{
public:
    using View::View;
    ~TextInput() override;

    const std::u16string& text() const { return m_Text; }
    // Replaces the whole text; the selection moves to its end. No delegate is asked.
    void setText(const std::u16string& text);
    TextRange selectedRange() const { return m_Selection; }
    // Clamped to the text.
    void setSelectedRange(TextRange range);
    TextInputTraits traits;
    double fontSize = 17.0;

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    static TextInput* FirstResponder();

    // What the keyboard does: typed text replaces the selection, backspace removes the unit before the
    // caret (or the selection), return ends a field or types a line break.
    void insertText(const std::u16string& typed);
    void deleteBackward();
    virtual void returnKey() = 0;

protected:
    // The delegate's decision on replacing `range` with `replacement`, then the announcement.
    virtual bool shouldChange(TextRange range, const std::u16string& replacement) = 0;
    virtual void didChange() = 0;
    virtual bool shouldBeginEditing() { return true; }
    virtual void didEndEditing() {}
    void replace(TextRange range, const std::u16string& replacement);

private:
    std::u16string m_Text;
    TextRange m_Selection;
};

class TextField : public TextInput
{
public:
    using TextInput::TextInput;

    TextFieldDelegate* delegate = nullptr;
    std::u16string placeholder;
    int32_t borderStyle = 0;
    int32_t clearButtonMode = 0;
    int64_t returnKeyType = 0;
    // The editing-changed control event's target.
    std::function<void(TextField&)> editingChanged;
    // Constraints added to the field.
    std::vector<LayoutConstraint*> constraints;
    void addConstraint(LayoutConstraint* constraint);
    void removeConstraint(LayoutConstraint* constraint);

    void returnKey() override;

protected:
    bool shouldChange(TextRange range, const std::u16string& replacement) override;
    void didChange() override;
    void didEndEditing() override;
};

class TextView : public TextInput
{
public:
    using TextInput::TextInput;

    TextViewDelegate* delegate = nullptr;
    View* inputAccessoryView = nullptr;

    void returnKey() override { insertText(u"\n"); }

protected:
    bool shouldChange(TextRange range, const std::u16string& replacement) override;
    void didChange() override;
    bool shouldBeginEditing() override;
};

struct BarButtonItem
{
    enum Kind
    {
        kCustomView,
        kDone,
        kCancel,
    };
    Kind kind = kCustomView;
    View* customView = nullptr;
    std::function<void()> action;
};

class Toolbar : public View
{
public:
    using View::View;
    std::vector<BarButtonItem> items;
    // A tap on the first item of that kind; false when there is none.
    bool tap(BarButtonItem::Kind kind);
};

// Posted by a text field that stops being first responder; the object is the field.
extern const char* const kTextFieldTextDidEndEditingNotification;

// UTF-8 and UTF-16 on the script runtime's strict decoder (ill-formed input becomes replacement characters).
std::u16string Utf16FromUtf8(const char* text);
std::string Utf8FromUtf16(const std::u16string& text);
} // namespace ios
