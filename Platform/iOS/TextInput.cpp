/*
 * Holds the text, selection and keyboard focus of the headless editors and passes typed edits
 * through their delegates. A single pointer names the focused editor; taking focus makes the
 * previous holder resign, and the keyboard is shown or hidden along with it. Typing and backspace
 * work out a range, ask shouldChange, then call replace and didChange, in that order, while
 * setText goes round the questions and announcements. Ranges count UTF-16 units.
 */
#include "Platform/iOS/TextInput.h"

#include "Platform/iOS/NotificationCenter.h"
#include "Platform/iOS/SystemKeyboard.h"

#include "Tarvik/Utf8.h"

#include <algorithm>
#include <cstring>

namespace ios
{
const char* const kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

namespace
{
// Not owned; an editor clears it when it resigns or is destroyed.
TextInput* s_FirstResponder = nullptr;
} // namespace

TextInput::~TextInput()
{
    if (s_FirstResponder == this)
        s_FirstResponder = nullptr;
}

void TextInput::setText(const std::u16string& text)
{
    m_Text = text;
    m_Selection = TextRange{m_Text.size(), 0};
}

void TextInput::setSelectedRange(TextRange range)
{
    // The location is clamped first because the next line subtracts it from the size, which would
    // wrap if it were larger. In a text of 5 units, {3, 10} becomes {3, 2} and {9, 1} becomes {5,
    // 0}.
    range.location = std::min(range.location, m_Text.size());
    range.length = std::min(range.length, m_Text.size() - range.location);
    m_Selection = range;
}

bool TextInput::becomeFirstResponder()
{
    if (s_FirstResponder == this)
        return true;
    // Asked before the current editor resigns, so a refusal leaves focus and keyboard as they
    // were.
    if (!shouldBeginEditing())
        return false;
    // Must come before the two steps below: resigning clears the pointer and hides the keyboard,
    // which would undo them.
    if (s_FirstResponder != nullptr)
        s_FirstResponder->resignFirstResponder();
    s_FirstResponder = this;
    SystemKeyboard::Show();
    return true;
}

bool TextInput::resignFirstResponder()
{
    if (s_FirstResponder != this)
        return true;
    // Cleared before didEndEditing, so whoever hears the announcement finds no focused editor and
    // a repeated resign returns early.
    s_FirstResponder = nullptr;
    SystemKeyboard::Hide();
    didEndEditing();
    return true;
}

bool TextInput::isFirstResponder() const
{
    return s_FirstResponder == this;
}

TextInput* TextInput::FirstResponder()
{
    return s_FirstResponder;
}

void TextInput::replace(TextRange range, const std::u16string& replacement)
{
    // The range must start within the text, or std::u16string throws. Replacing {1, 2} of "abcd"
    // with "x" gives "axd" and puts the caret at 2.
    m_Text.replace(range.location, range.length, replacement);
    m_Selection = TextRange{range.location + replacement.size(), 0};
}

void TextInput::insertText(const std::u16string& typed)
{
    // Copied so that the range the delegate approves is the one replaced, even if the selection
    // moves meanwhile.
    const TextRange range = m_Selection;
    if (!shouldChange(range, typed))
        return;
    replace(range, typed);
    didChange();
}

void TextInput::deleteBackward()
{
    TextRange range = m_Selection;
    if (range.length == 0)
    {
        if (range.location == 0)
            return;
        // With the caret at 3 this is {2, 1}, and replace leaves the caret at 2.
        range = TextRange{range.location - 1, 1};
    }
    if (!shouldChange(range, std::u16string()))
        return;
    replace(range, std::u16string());
    didChange();
}

void TextField::addConstraint(LayoutConstraint* constraint)
{
    // A constraint is listed once however often it is added, so one removal is enough.
    if (std::find(constraints.begin(), constraints.end(), constraint) == constraints.end())
        constraints.push_back(constraint);
}

void TextField::removeConstraint(LayoutConstraint* constraint)
{
    constraints.erase(std::remove(constraints.begin(), constraints.end(), constraint), constraints.end());
}

void TextField::returnKey()
{
    if (delegate != nullptr)
        delegate->textFieldShouldReturn(*this);
}

bool TextField::shouldChange(TextRange range, const std::u16string& replacement)
{
    return delegate == nullptr || delegate->textFieldShouldChangeCharacters(*this, range, replacement);
}

void TextField::didChange()
{
    // Calling an empty std::function would throw.
    if (editingChanged)
        editingChanged(*this);
}

void TextField::didEndEditing()
{
    NotificationCenter::Default().Post(Notification{kTextFieldTextDidEndEditingNotification, this, {}, {}});
}

bool TextView::shouldChange(TextRange range, const std::u16string& replacement)
{
    return delegate == nullptr || delegate->textViewShouldChangeText(*this, range, replacement);
}

void TextView::didChange()
{
    if (delegate != nullptr)
        delegate->textViewDidChange(*this);
}

bool TextView::shouldBeginEditing()
{
    return delegate == nullptr || delegate->textViewShouldBeginEditing(*this);
}

bool Toolbar::tap(BarButtonItem::Kind kind)
{
    for (const BarButtonItem& item : items)
        if (item.kind == kind)
        {
            if (item.action)
                item.action();
            // A matching item counts as tapped even without an action.
            return true;
        }
    return false;
}

std::u16string Utf16FromUtf8(const char* text)
{
    std::u16string out;
    if (text == nullptr)
        return out;
    const size_t bytes = std::strlen(text);
    // The first pass measures and the second writes straight into the string, so the buffer must
    // already have its full size.
    out.resize(Tarvik::Utf8ToUtf16Length(text, bytes));
    Tarvik::Utf8ToUtf16(text, bytes, out.data());
    return out;
}

std::string Utf8FromUtf16(const std::u16string& text)
{
    // Four bytes per unit is more than enough: a single unit needs at most three, and a surrogate
    // pair four for its two. The string is then cut to the bytes written.
    std::string out(text.size() * 4, '\0');
    out.resize(Tarvik::Utf16ToUtf8(text.data(), text.size(), out.data()));
    return out;
}
} // namespace ios
