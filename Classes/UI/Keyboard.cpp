/*
 * Runs the on-screen keyboard and its text editor through one KeyboardDelegate, which the free
 * functions at the end create and drive. Creating stores the parameters and picks a text view or a
 * text field inside a toolbar; showing then adds that editor to the main view and gives it focus.
 * It stays hidden until a keyboard notification brings the frame to place it by. Done, cancel and
 * lost focus record a status and end in hide(), which acts after a short timer that a new show()
 * cancels. The wish to hide the input lives outside the instance, so it can be set before one
 * exists.
 */
#include "Classes/UI/Keyboard.h"

#include "Classes/UI/ZorvaView.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/NotificationCenter.h"
#include "iOS/RunLoop.h"
#include "iOS/SystemKeyboard.h"
#include "iOS/Touch.h"

#include <algorithm>

namespace
{
// Owned here: made by Initialize() or on demand by Instance(), and deleted by Destroy(). Functions
// that should not create a keyboard as a side effect test this pointer instead of calling
// Instance().
KeyboardDelegate* s_Instance = nullptr;
bool s_HideInputWish = false;
// Marks a wish that updateInputHidden() has still to take over.
bool s_HideInputWishChanged = false;

// Indexed by the caller's keyboard type. Each entry equals its index except number 8, which gives
// 0.
const int64_t kKeyboardTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10};

// The frame is worked out from centre and bounds: a 40 x 20 view centred on (100, 50) gives (80,
// 40, 40, 20). SetFrame() is the reverse and sets the bounds' origin to zero.
ios::Rect FrameOf(const ios::View& view)
{
    const ios::Rect b = view.bounds();
    return ios::Rect{view.center().x - b.width / 2.0, view.center().y - b.height / 2.0, b.width, b.height};
}

void SetFrame(ios::View& view, const ios::Rect& frame)
{
    view.setBounds(ios::Rect{0.0, 0.0, frame.width, frame.height});
    view.setCenter(ios::Point{frame.x + frame.width / 2.0, frame.y + frame.height / 2.0});
}

// The smallest rectangle around both. A keyboard at y 600, 300 high, and an editor at y 560, 40
// high, give y 560 and height 340. An empty rectangle still counts, as a point at its origin.
ios::Rect Union(const ios::Rect& a, const ios::Rect& b)
{
    const double x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return ios::Rect{x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// The keyboard's end frame in the main view's coordinates; false without one.
bool KeyboardFrameInMainView(const ios::Notification& notification, ios::Rect& frame)
{
    if (!ios::KeyboardEndFrame(notification, frame))
        return false;
    if (ZorvaView* view = ZorvaGetMainView())
    {
        // Only the origin is converted; width and height stay as reported. Without a main view the
        // whole frame is left as it came.
        const ios::Point origin = ios::ConvertPoint(ios::Point{frame.x, frame.y}, view->window(), view);
        frame.x = origin.x;
        frame.y = origin.y;
    }
    return true;
}

double MainViewHeight()
{
    const ZorvaView* view = ZorvaGetMainView();
    return view != nullptr ? view->bounds().height : 0.0;
}
} // namespace

void KeyboardDelegate::Initialize()
{
    if (s_Instance != nullptr)
    {
        AssertMsg(false, "[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    s_Instance = new KeyboardDelegate();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new KeyboardDelegate();
    return *s_Instance;
}

bool KeyboardDelegate::HasInstance()
{
    return s_Instance != nullptr;
}

void KeyboardDelegate::StartReorientation()
{
    // The mark is set only while a keyboard is active. Until FinishReorientation() clears it,
    // systemHideKeyboard() ignores hide notifications, so a rotation does not end the input.
    if (s_Instance != nullptr && s_Instance->m_Active)
        s_Instance->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Instance != nullptr)
        s_Instance->m_Rotating = false;
}

void KeyboardDelegate::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
    // The wish is reset along with the instance, or the next keyboard would start with it.
    s_HideInputWish = s_HideInputWishChanged = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    if (s_Instance != nullptr)
        AssertMsg(false, "You can have only one instance of KeyboardDelegate");
    m_TextView = new ios::TextView(ios::Rect{0.0, 840.0, 480.0, 30.0});
    m_TextView->delegate = this;
    m_TextView->fontSize = 18.0;
    m_TextView->setHidden(true);

    m_TextField = new ios::TextField(ios::Rect{0.0, 0.0, 120.0, 30.0});
    m_TextField->delegate = this;
    m_TextField->borderStyle = 3;
    m_TextField->fontSize = 20.0;
    m_TextField->clearButtonMode = 1;
    // The field reports its edits through this callback and the text view through
    // textViewDidChange(); both end in reportText().
    m_TextField->editingChanged = [this](ios::TextField& field) { reportText(field); };
    m_WidthConstraint.constant = 120.0;
    m_TextField->addConstraint(&m_WidthConstraint);

    // This toolbar carries just the two buttons and becomes the text view's accessory. The other
    // one also holds the text field, so the field has to exist before it is built.
    m_ViewToolbar = createToolbarWithView(nullptr);
    m_FieldToolbar = createToolbarWithView(m_TextField);

    ios::NotificationCenter& center = ios::NotificationCenter::Default();
    // The handlers capture this, and it is also the observer key, so the destructor can remove all
    // five registrations with one call.
    center.AddObserver(this, ios::kKeyboardWillShowNotification,
                       [this](const ios::Notification& n) { keyboardWillShow(n); });
    center.AddObserver(this, ios::kKeyboardDidShowNotification, [this](const ios::Notification&) { m_Active = true; });
    center.AddObserver(this, ios::kKeyboardWillHideNotification,
                       [this](const ios::Notification&) { systemHideKeyboard(); });
    center.AddObserver(this, ios::kKeyboardDidChangeFrameNotification,
                       [this](const ios::Notification& n) { keyboardDidChangeFrame(n); });
    center.AddObserver(this, ios::kTextFieldTextDidEndEditingNotification,
                       [this](const ios::Notification&) { textInputDone(); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Observers and timers go first: giving up focus below can post an end of editing, and a
    // pending timer would call into a deleted object.
    ios::NotificationCenter::Default().RemoveObserver(this);
    cancelDelayedRequests();
    for (ios::View* view : {static_cast<ios::View*>(m_ViewToolbar), static_cast<ios::View*>(m_FieldToolbar)})
        UnregisterViewTouchHandling(view);
    m_TextView->resignFirstResponder();
    m_TextField->resignFirstResponder();
    // The views are owned here, so each is detached before any is deleted and no parent is left
    // with a pointer to a dead child. This includes the field, which sits inside its toolbar.
    for (ios::View* view : {static_cast<ios::View*>(m_TextView), static_cast<ios::View*>(m_TextField),
                            static_cast<ios::View*>(m_ViewToolbar), static_cast<ios::View*>(m_FieldToolbar)})
        view->removeFromSuperview();
    delete m_TextView;
    delete m_TextField;
    delete m_ViewToolbar;
    delete m_FieldToolbar;
}

ios::Toolbar* KeyboardDelegate::createToolbarWithView(ios::View* view)
{
    ios::Toolbar* toolbar = new ios::Toolbar(ios::Rect{0.0, 840.0, 320.0, 40.0});
    // Taps on the toolbar are the editor's, never the game's.
    ZorvaSetViewTouchHandling(toolbar, 0);
    if (view != nullptr)
    {
        toolbar->addSubview(view);
        toolbar->items.push_back(ios::BarButtonItem{ios::BarButtonItem::kCustomView, view, nullptr});
    }
    toolbar->items.push_back(ios::BarButtonItem{ios::BarButtonItem::kDone, nullptr, [this] { textInputDone(); }});
    toolbar->items.push_back(ios::BarButtonItem{ios::BarButtonItem::kCancel, nullptr, [this] { textInputCancel(); }});
    return toolbar;
}

void KeyboardDelegate::setTextInputTraits(ios::TextInput& input, const KeyboardParams& params, int64_t capitalization)
{
    input.traits.keyboardType = params.keyboardType;
    input.traits.autocorrectionType = params.autocorrectionType;
    input.traits.secureTextEntry = params.secure;
    input.traits.keyboardAppearance = params.appearance;
    input.traits.autocapitalizationType = capitalization;
}

void KeyboardDelegate::setKeyboardParams(const KeyboardParams& p)
{
    if (m_EditView != nullptr && !m_EditView->isHidden())
    {
        // The comparison has to come before the cached parameters are overwritten below. A change
        // of mode or traits takes the visible editor down at once, while a new text, placeholder
        // or limit does not.
        cancelDelayedRequests();
        const KeyboardParams& c = m_CachedParams;
        if (p.multiline != c.multiline || p.secure != c.secure || p.keyboardType != c.keyboardType ||
            p.autocorrectionType != c.autocorrectionType || p.appearance != c.appearance)
            hideUIDelayed();
    }
    m_CachedParams = p;
    m_KeyboardType = p.keyboardType;
    // This hide is only scheduled. A show() that comes within 0.05 seconds cancels it, so a
    // keyboard that is already up can be reused without closing.
    if (m_Active)
        hide();
    m_InitialText = ios::Utf16FromUtf8(p.text);
    m_CharacterLimit = p.characterLimit;
    const int64_t type = p.keyboardType;
    const int64_t capitalization = type == 3 || type == 7 || type == 10 ? 0 : 2;
    m_Multiline = p.multiline;
    ios::TextInput& editor = m_Multiline ? static_cast<ios::TextInput&>(*m_TextView) : *m_TextField;
    editor.setText(m_InitialText); // the caret goes to the end
    setTextInputTraits(editor, p, capitalization);
    if (!m_Multiline)
        m_TextField->placeholder = ios::Utf16FromUtf8(p.placeholder);
    // The two pointers are set together: m_InputView takes the text and the focus, m_EditView is
    // what is placed on screen. They are the same object in multi-line mode; otherwise the second
    // is the toolbar around the field.
    m_InputView = &editor;
    m_EditView = m_Multiline ? static_cast<ios::View*>(m_TextView) : m_FieldToolbar;
    // Depends on m_KeyboardType, which has to be stored by now.
    shouldHideInput(s_HideInputWish);
    setStatus(kKeyboardVisible);
    // The keyboard counts as active from here on, before show() is called or any notification
    // arrives.
    m_Active = true;
}

// The wish is honoured for the listed types only. With any other, such as 4 or 5, the input stays
// visible whatever was asked.
void KeyboardDelegate::shouldHideInput(bool hide)
{
    switch (m_KeyboardType)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
    case 9:
    case 10:
        m_InputHidden = hide;
        break;
    default:
        m_InputHidden = false;
        break;
    }
}

void KeyboardDelegate::updateInputHidden()
{
    if (s_HideInputWishChanged)
    {
        shouldHideInput(s_HideInputWish);
        s_HideInputWishChanged = false;
    }
    m_TextField->returnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView != nullptr)
        m_EditView->setHidden(m_InputHidden);
    if (m_InputView != nullptr)
        m_InputView->setHidden(m_InputHidden);
}

void KeyboardDelegate::cancelDelayedRequests()
{
    for (uint64_t timer : m_DelayedRequests)
        ios::RunLoop::Main().CancelTimer(timer);
    m_DelayedRequests.clear();
}

void KeyboardDelegate::show()
{
    // A pending hide is dropped even when the editor already has the focus and nothing else is to
    // be done.
    cancelDelayedRequests();
    if (m_InputView == nullptr || m_InputView->isFirstResponder())
        return;
    // Hidden until positionInput() knows the keyboard's frame, so the editor does not appear at
    // its old place. It joins the view hierarchy before asking for focus, which a view outside a
    // window cannot take.
    m_EditView->setHidden(true);
    if (ZorvaView* view = ZorvaGetMainView())
        view->addSubview(m_EditView);
    m_InputView->becomeFirstResponder();
}

void KeyboardDelegate::hide()
{
    cancelDelayedRequests();
    // At most one request is pending, since earlier ones were just cancelled. When it fires it
    // clears the list first, as its own timer is used up.
    m_DelayedRequests.push_back(ios::RunLoop::Main().AddTimer(0.05, 0.0,
                                                              [this]
                                                              {
                                                                  m_DelayedRequests.clear();
                                                                  hideUIDelayed();
                                                              }));
}

void KeyboardDelegate::hideUIDelayed()
{
    if (m_InputView != nullptr)
        m_InputView->resignFirstResponder();
    if (m_EditView != nullptr)
    {
        m_EditView->removeFromSuperview();
        m_EditView->setHidden(true);
    }
}

void KeyboardDelegate::keyboardWillShow(const ios::Notification& notification)
{
    ios::Rect frame;
    if (m_InputView == nullptr || !KeyboardFrameInMainView(notification, frame))
        return;
    // The top edge is computed from the heights and not taken from the frame's y: a view 800 high
    // and a keyboard 300 high give 500.
    positionInput(frame, static_cast<float>(frame.x), static_cast<float>(MainViewHeight() - frame.height));
}

void KeyboardDelegate::keyboardDidChangeFrame(const ios::Notification& notification)
{
    m_Active = true;
    ios::Rect frame;
    if (!KeyboardFrameInMainView(notification, frame))
        return;
    // A keyboard whose top is at or below the bottom edge of the main view is off screen, so the
    // change is handled as a hide.
    if (frame.y >= MainViewHeight())
        systemHideKeyboard();
    else
        positionInput(frame, static_cast<float>(frame.x), static_cast<float>(MainViewHeight() - frame.height));
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (m_Rotating)
        return;
    // In multi-line mode the edit view is itself the text input and stays active as long as it has
    // the focus. An edit view that is no text input makes m_Active false.
    const ios::TextInput* editor = dynamic_cast<const ios::TextInput*>(m_EditView);
    m_Active = editor != nullptr && editor->isFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->setHidden(true);
    m_Area = ios::Rect{};
}

void KeyboardDelegate::positionInput(const ios::Rect& kbRect, float x, float y)
{
    const ZorvaView* mainView = ZorvaGetMainView();
    double left = 0.0, right = 0.0;
    if (mainView != nullptr && ZorvaOSVersionAtLeast11_0())
    {
        left = mainView->safeAreaInsets().left;
        right = mainView->safeAreaInsets().right;
    }
    // For a keyboard 812 wide with insets of 44 on both sides this is 724, and the single-line
    // field below becomes 724 - 174 = 550 wide.
    const double width = kbRect.width - left - right;
    if (m_Multiline)
    {
        const double height = ZorvaGetDeviceDPI() > 300.0f ? 75.0 : 100.0;
        // The editor's bottom edge rests on y, the top of the keyboard.
        SetFrame(*m_EditView, ios::Rect{left, y - height, width, height});
    }
    else
    {
        SetFrame(*m_EditView, ios::Rect{0.0, y - 40.0, kbRect.width, 40.0});
        // The constraint is taken off while the field's frame changes and put back with the same
        // width, so layout and frame agree.
        m_TextField->removeConstraint(&m_WidthConstraint);
        ios::Rect field = FrameOf(*m_TextField);
        field.width = width - 174.0;
        SetFrame(*m_TextField, field);
        m_WidthConstraint.constant = field.width;
        m_TextField->addConstraint(&m_WidthConstraint);
    }
    m_Area = ios::Rect{x, y, kbRect.width, kbRect.height};
    // Comes last because this is the call that makes the placed editor visible, unless the input
    // is to stay hidden.
    updateInputHidden();
}

ios::Rect KeyboardDelegate::queryArea() const
{
    if (m_EditView == nullptr || m_EditView->isHidden())
        return m_Area;
    return Union(m_Area, FrameOf(*m_EditView));
}

ios::TextRange KeyboardDelegate::querySelection() const
{
    return m_InputView != nullptr ? m_InputView->selectedRange() : ios::TextRange{};
}

void KeyboardDelegate::assignSelection(ios::TextRange range)
{
    if (m_InputView != nullptr)
        m_InputView->setSelectedRange(range);
}

std::u16string KeyboardDelegate::getText() const
{
    // After a cancel the caller gets the text the keyboard was opened with, although the editor
    // may still hold the edits.
    if (m_Status == kKeyboardCanceled)
        return m_InitialText;
    return m_InputView != nullptr ? m_InputView->text() : std::u16string();
}

void KeyboardDelegate::setText(const std::u16string& text)
{
    if (m_InputView != nullptr)
        m_InputView->setText(text);
}

// Status changes go through here so that the stored value and the one sent out stay the same.
void KeyboardDelegate::setStatus(int32_t status)
{
    m_Status = status;
    ZorvaSendOnScreenKeyboardStatus(status);
}

void KeyboardDelegate::reportText(const ios::TextInput& editor)
{
    ZorvaSendOnScreenKeyboardComposition(ios::Utf8FromUtf16(editor.text()).c_str());
}

void KeyboardDelegate::textViewDidChange(ios::TextView& view)
{
    reportText(view);
}

void KeyboardDelegate::textInputDone()
{
    // Only a visible keyboard turns to done. An end of editing that follows a cancel or a lost
    // focus therefore leaves that status alone.
    if (m_Status == kKeyboardVisible)
        setStatus(kKeyboardDone);
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    setStatus(kKeyboardCanceled);
    hide();
}

void KeyboardDelegate::textInputLostFocus()
{
    if (m_Status == kKeyboardVisible)
        setStatus(kKeyboardLostFocus);
    hide();
}

// True lets the editor make the change itself. False means that the range was invalid or that a
// shortened version has already been set here.
bool KeyboardDelegate::currentTextShouldChange(ios::TextInput& editor, ios::TextRange range,
                                               const std::u16string& replacement)
{
    const std::u16string& text = editor.text();
    // The location is tested first, so the subtraction cannot wrap, and no sum of location and
    // length is formed that could overflow.
    if (range.location > text.size() || range.length > text.size() - range.location)
        return false;
    if (m_CharacterLimit == 0)
        return true;
    // A negative limit compares as a very large unsigned number: it never cuts.
    const uint64_t limit = static_cast<uint64_t>(static_cast<int64_t>(m_CharacterLimit));
    const uint64_t newLength = uint64_t(text.size()) + replacement.size() - range.length;
    // A change that shortens the text passes even above the limit: with 20 characters and a limit
    // lowered to 10, deleting one is still allowed.
    if (newLength <= limit || newLength < text.size())
        return true;
    size_t keep = 0;
    if (uint64_t(text.size() - range.length) < limit)
    {
        // The room left once the selection is gone. With 8 characters, 2 of them selected, a limit
        // of 10 and 6 typed, 2 + 10 - 8 = 4 are kept and the text ends at 10. Adding before
        // subtracting keeps the unsigned value from wrapping.
        keep = static_cast<size_t>(range.length + limit - text.size());
        // Never half of a surrogate pair.
        if (keep > 0 && keep < replacement.size() && replacement[keep - 1] >= 0xd800 && replacement[keep - 1] < 0xdc00)
            --keep;
    }
    // text refers to the editor's own string, so the change is made on a copy and then set.
    std::u16string cut = text;
    cut.replace(range.location, range.length, replacement.substr(0, keep));
    editor.setText(cut);
    return false;
}

bool KeyboardDelegate::textFieldShouldChangeCharacters(ios::TextField& field, ios::TextRange range,
                                                       const std::u16string& replacement)
{
    return currentTextShouldChange(field, range, replacement);
}

bool KeyboardDelegate::textFieldShouldReturn(ios::TextField&)
{
    textInputDone();
    return true;
}

bool KeyboardDelegate::textViewShouldBeginEditing(ios::TextView& view)
{
    view.inputAccessoryView = m_ViewToolbar;
    return true;
}

bool KeyboardDelegate::textViewShouldChangeText(ios::TextView& view, ios::TextRange range,
                                                const std::u16string& replacement)
{
    return currentTextShouldChange(view, range, replacement);
}

void ZorvaKeyboardCreate(uint32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                         const char* placeholder, int32_t characterLimit)
{
    KeyboardParams params;
    params.text = text;
    params.placeholder = placeholder;
    // A type beyond the table falls back to 0, so 25 does not read past its end.
    params.keyboardType = type < sizeof(kKeyboardTypes) / sizeof(kKeyboardTypes[0]) ? kKeyboardTypes[type] : 0;
    params.autocorrectionType = autocorrection ? 0 : 1;
    params.appearance = alert ? 1 : 0;
    params.multiline = multiline;
    params.secure = secure;
    params.characterLimit = characterLimit;
    KeyboardDelegate::Instance().setKeyboardParams(params);
}

void ZorvaKeyboardShow()
{
    if (s_Instance != nullptr)
        s_Instance->show();
}

void ZorvaKeyboardHide()
{
    // Hiding from outside counts as lost focus, but a status of done or canceled that was reached
    // earlier is kept.
    if (s_Instance != nullptr)
        s_Instance->textInputLostFocus();
}

void ZorvaKeyboardSetText(const char* text)
{
    // This creates the delegate if needed, but until ZorvaKeyboardCreate() has chosen an editor
    // there is nothing to hold the text and it is dropped.
    KeyboardDelegate::Instance().setText(ios::Utf16FromUtf8(text));
}

std::string ZorvaKeyboardGetText()
{
    return ios::Utf8FromUtf16(KeyboardDelegate::Instance().getText());
}

bool ZorvaKeyboardIsActive()
{
    return s_Instance != nullptr && s_Instance->active();
}

int32_t ZorvaKeyboardGetStatus()
{
    return s_Instance != nullptr ? s_Instance->status() : kKeyboardCanceled;
}

void ZorvaKeyboardSetInputHidden(bool hidden)
{
    // The wish is stored in any case. An active keyboard takes it over now; otherwise it is
    // applied when the next one is created.
    s_HideInputWish = hidden;
    s_HideInputWishChanged = true;
    if (s_Instance != nullptr && s_Instance->active())
        s_Instance->updateInputHidden();
}

void ZorvaKeyboardSetCharacterLimit(int32_t limit)
{
    // Holds until the next ZorvaKeyboardCreate(), which brings a limit of its own.
    KeyboardDelegate::Instance().setCharacterLimit(limit);
}

void ZorvaKeyboardGetSelection(int32_t* location, int32_t* length)
{
    // Without an instance or an editor the default range is reported. Both pointers are written
    // without a check, so neither may be null.
    const ios::TextRange range = s_Instance != nullptr ? s_Instance->querySelection() : ios::TextRange{};
    *location = static_cast<int32_t>(range.location);
    *length = static_cast<int32_t>(range.length);
}

void ZorvaKeyboardSetSelection(int32_t location, int32_t length)
{
    // Negative values are raised to 0 before the cast, since -1 would otherwise become a huge
    // unsigned position.
    if (s_Instance != nullptr)
        s_Instance->assignSelection(
            ios::TextRange{static_cast<size_t>(std::max(location, 0)), static_cast<size_t>(std::max(length, 0))});
}
