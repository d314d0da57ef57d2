/*
 * Holds one string and a selection of two ends, together with the editing, focus, drawing and
 * scrolling operations that work on them. Both text setters go through ApplyText, with a flag that
 * decides whether listeners are notified. The selection ends are stored without the text still
 * being composed in an input method: the internal getters add its length on each read, and the
 * internal setters clamp on each write. The caret is the focus end of the selection, so caret and
 * focus queries read the same fields. Key events enter through HandleKey, whose result tells the
 * caller whether editing goes on.
 */
#pragma once
// RGX_InputField: the text package's editable text control. It edits one string and shows it through a separate
// text component (normally a canvas text inside a clipping viewport), with a placeholder while empty, an optional
// vertical scrollbar, the on-screen keyboard, IME composition, the clipboard, and a caret and selection that it
// draws into the canvas renderer of a hidden caret object of its own. Each selection end is kept twice: as an
// index into the string and as an index into the text component's laid-out characters. Main thread only.

#include "packages/text/core/TextImage.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/Graphic.h"
#include "packages/ui/EventSystem/EventInterfaces.h"
#include "packages/ui/Selectable.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/TextRendering/UIVertex.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace ZorvaEngine
{
// Forward declarations are enough here because the class uses these types only through pointers.
// An inline body that reads a member of one of them would need that type's full header.
class Mesh;
class WaitForSecondsRealtime;
namespace UI
{
class BaseInput;
class Scrollbar;
class VertexHelper;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
// Also used only as pointers, which keeps the text component, font and validator headers out of
// every file that includes this one.
class RGX_TextBase;
class RGX_FontAsset;
class RGX_InputValidator;

// Selectable is the one class base, and the other bases are event and canvas interfaces. Fields
// and internal helpers are public too, up to the short private section at the end, so the compiler
// does not stop outside code from writing them. A direct write to m_text bypasses ApplyText, and a
// direct write to a position field bypasses its clamp.
class RGX_InputField : public ZorvaEngine::UI::Selectable,
                       public ZorvaEngine::UI::IUpdateSelectedHandler,
                       public ZorvaEngine::UI::IBeginDragHandler,
                       public ZorvaEngine::UI::IDragHandler,
                       public ZorvaEngine::UI::IEndDragHandler,
                       public ZorvaEngine::UI::IPointerClickHandler,
                       public ZorvaEngine::UI::ISubmitHandler,
                       public ZorvaEngine::UI::IScrollHandler,
                       public ZorvaEngine::UI::ICanvasElement
{
    TARVIK_CLASS(RGX_InputField, ZorvaEngine::UI::Selectable)

public:
    using Vector2 = ZorvaEngine::Vector2;
    using Color = ZorvaEngine::Color;
    using RectTransform = ZorvaEngine::RectTransform;
    using Graphic = ZorvaEngine::UI::Graphic;
    using BaseEventData = ZorvaEngine::UI::BaseEventData;
    using PointerEventData = ZorvaEngine::UI::PointerEventData;

    // The numbers are fixed because m_contentType is a serialized field: renumbering or inserting
    // a value in the middle would change what saved fields mean. Add new values at the end.
    enum class ContentType : int32_t
    {
        Plain = 0,
        AutoCorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        LettersAndDigits = 4,
        PersonName = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    // Two of the three modes accept several lines, so get_multiLine is true for both 1 and 2. Code
    // that must know whether a line break submits or is inserted has to compare with the exact
    // value. Serialized through m_lineMode, so the numbers must stay.
    enum class LineMode : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    enum class InputMode : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Masked = 2,
    };
    // Looks parallel to ContentType but is not. The values 2 to 5 match, then they part:
    // ContentType::EmailAddress is 6, which is Pattern here, and ContentType::Password is 7, which
    // is EmailAddress here. Map one to the other by name, never by a cast. The numbers are
    // serialized through m_characterValidation.
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Digit = 1,
        Integer = 2,
        Decimal = 3,
        LettersAndDigits = 4,
        PersonName = 5,
        Pattern = 6,
        EmailAddress = 7,
        CustomValidator = 8,
    };
    // What HandleKey returns for one key event: Finish tells the caller that the edit is over,
    // Continue that more keys may follow.
    enum class EditResult : int32_t
    {
        Continue = 0,
        Finish = 1,
    };

    // Serves both the end-edit and the submit event. A listener gets just the string, so it knows
    // which of the two happened only from the event it was added to.
    class EndEditEvent final : public ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*>
    {
        TARVIK_CLASS(EndEditEvent, ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*>)

    public:
        EndEditEvent() = default;
    };
    // Shared by the select and deselect events in the same way, with the string as the sole
    // argument.
    class FocusEvent final : public ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*>
    {
        TARVIK_CLASS(FocusEvent, ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*>)

    public:
        FocusEvent() = default;
    };
    // Has the same base as EndEditEvent and FocusEvent but is a separate type, so passing a change
    // event to set_onEndEdit, for example, does not compile.
    class ChangeEvent final : public ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*>
    {
        TARVIK_CLASS(ChangeEvent, ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*>)

    public:
        ChangeEvent() = default;
    };
    using SelectionEventBase = ZorvaEngine::Events::ZorvaEventOf<Tarvik::String*, int32_t, int32_t>;
    class TextSelectionEvent final : public SelectionEventBase
    {
        // The base goes through the SelectionEventBase alias because the preprocessor splits macro
        // arguments at commas, even inside angle brackets. Written out, the three template
        // arguments would reach the macro as extra arguments.
        TARVIK_CLASS(TextSelectionEvent, SelectionEventBase)

    public:
        TextSelectionEvent() = default;
    };
    class KeyboardStatusEvent final : public ZorvaEngine::Events::ZorvaEventOf<int32_t>
    {
        TARVIK_CLASS(KeyboardStatusEvent, ZorvaEngine::Events::ZorvaEventOf<int32_t>)

    public:
        KeyboardStatusEvent() = default;
    };
    // (text, character index, added character) -> the character to insert, 0 to reject.
    using ValidateInputCallback = Tarvik::Func<char16_t, Tarvik::String*, int32_t, char16_t>;

    // Removed from every new text: a zero unit would end the text early wherever it is handed on as C text.
    static constexpr char16_t kRemovedFromText = u'\0';
    static constexpr const char16_t* kDecimalPoint = u".";
    static constexpr const char16_t* kApostrophe = u"'";
    // The marks that an unquoted local part of an e-mail address may hold besides letters and
    // digits. The dot and the at sign are not among them, so code that accepts these has to test
    // for them separately.
    static constexpr const char16_t* kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";
    static constexpr const char16_t* kSelectAllCommand = u"SelectAll";
    // Narrow text, unlike the UTF-16 constants above, so it cannot be joined to them without a
    // conversion. The leading space belongs to the suffix.
    static constexpr const char* kCaretSuffix = " Input Caret";
    // A zero-width space: the label always ends in a character, so an empty or space-ending line keeps its
    // height and the caret after a trailing space has a place.
    static constexpr char16_t kLabelSuffix = u'\u200B';

    // Has to give a first value to the pointers declared without an initializer: the text, the
    // text at activation, the pattern, the event being processed and the eight event objects. The
    // other fields get their defaults at their declarations.
    RGX_InputField();

    // Value.
    Tarvik::String* get_text() { return m_text; }
    // Differs from SetTextSilently only in the flag. Code that sets the text from inside a
    // value-changed listener can use the silent form to avoid notifying itself again.
    void set_text(Tarvik::String* value) { ApplyText(value, true); }
    void SetTextSilently(Tarvik::String* value) { ApplyText(value, false); }
    bool get_hasFocus() { return m_hasFocus; }
    ZorvaEngine::UI::BaseInput* get_inputSource();
    Tarvik::String* get_compositionString();

    // Configuration.
    float get_caretBlinkRate() { return m_caretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() { return m_caretWidth; }
    void set_caretWidth(int32_t value);
    RectTransform* get_viewport() { return m_viewport; }
    // A plain store: nothing is redrawn or moved by this call itself.
    void set_viewport(RectTransform* value) { m_viewport = value; }
    RGX_TextBase* get_textComponent() { return m_textComponent; }
    // Not a plain store like the viewport, since callbacks are joined to the text component while
    // the field is enabled. Reduced to an assignment, it would leave them on the old component and
    // the new one without them.
    void set_textComponent(RGX_TextBase* value);
    Graphic* get_placeholder() { return m_placeholder; }
    void set_placeholder(Graphic* value) { m_placeholder = value; }
    ZorvaEngine::UI::Scrollbar* get_verticalScrollbar() { return m_verticalScrollbar; }
    void set_verticalScrollbar(ZorvaEngine::UI::Scrollbar* value);
    float get_scrollSensitivity() { return m_scrollSensitivity; }
    void set_scrollSensitivity(float value);
    Color get_caretColor();
    void set_caretColor(Color value);
    bool get_useCustomCaretColor() { return m_useCustomCaretColor; }
    void set_useCustomCaretColor(bool value);
    Color get_selectionColor() { return m_selectionColor; }
    void set_selectionColor(Color value);
    EndEditEvent* get_onEndEdit() { return m_onEndEdit; }
    // Replaces the whole event object. Listeners added to the previous object are not carried
    // over, and null is stored as given. The other event setters below work the same way.
    void set_onEndEdit(EndEditEvent* value) { m_onEndEdit = value; }
    EndEditEvent* get_onSubmit() { return m_onSubmit; }
    void set_onSubmit(EndEditEvent* value) { m_onSubmit = value; }
    FocusEvent* get_onSelect() { return m_onSelect; }
    void set_onSelect(FocusEvent* value) { m_onSelect = value; }
    FocusEvent* get_onDeselect() { return m_onDeselect; }
    void set_onDeselect(FocusEvent* value) { m_onDeselect = value; }
    TextSelectionEvent* get_onTextSelection() { return m_onTextSelected; }
    void set_onTextSelection(TextSelectionEvent* value) { m_onTextSelected = value; }
    TextSelectionEvent* get_onEndTextSelection() { return m_onTextSelectionEnded; }
    void set_onEndTextSelection(TextSelectionEvent* value) { m_onTextSelectionEnded = value; }
    ChangeEvent* get_onValueChanged() { return m_onValueChanged; }
    void set_onValueChanged(ChangeEvent* value) { m_onValueChanged = value; }
    KeyboardStatusEvent* get_onKeyboardStatusChanged() { return m_onKeyboardStatusChanged; }
    void set_onKeyboardStatusChanged(KeyboardStatusEvent* value) { m_onKeyboardStatusChanged = value; }
    ValidateInputCallback* get_onValidateInput() { return m_onValidateInput; }
    void set_onValidateInput(ValidateInputCallback* value) { m_onValidateInput = value; }
    int32_t get_characterLimit() { return m_characterLimit; }
    void set_characterLimit(int32_t value);
    float get_pointSize() { return m_pointSize; }
    void set_pointSize(float value);
    RGX_FontAsset* get_fontAsset() { return m_fontAsset; }
    void set_fontAsset(RGX_FontAsset* value);
    ContentType get_contentType() { return m_contentType; }
    void set_contentType(ContentType value);
    LineMode get_lineMode() { return m_lineMode; }
    void set_lineMode(LineMode value);
    int32_t get_lineLimit() { return m_lineLimit; }
    void set_lineLimit(int32_t value);
    InputMode get_inputMode() { return m_inputMode; }
    void set_inputMode(InputMode value);
    int32_t get_keyboardType() { return m_keyboardType; }
    void set_keyboardType(int32_t value);
    CharacterValidation get_characterValidation() { return m_characterValidation; }
    void set_characterValidation(CharacterValidation value);
    RGX_InputValidator* get_inputValidator() { return m_inputValidator; }
    void set_inputValidator(RGX_InputValidator* value);
    Tarvik::String* get_pattern() { return m_pattern; }
    // The expression is compiled here; an invalid one is reported once and rejects every character.
    void set_pattern(Tarvik::String* value);
    bool get_readOnly() { return m_readOnly; }
    // Only sets the flag. Code that reads it sees the change from its next check on, and an edit
    // under way is not ended by this call.
    void set_readOnly(bool value) { m_readOnly = value; }
    bool get_richText() { return m_richText; }
    void set_richText(bool value);
    bool get_selectAllOnFocus() { return m_selectAllOnFocus; }
    void set_selectAllOnFocus(bool value) { m_selectAllOnFocus = value; }
    bool get_releaseSelectionOnDeactivate() { return m_releaseSelectionOnDeactivate; }
    void set_releaseSelectionOnDeactivate(bool value) { m_releaseSelectionOnDeactivate = value; }
    bool get_restoreTextOnEscape() { return m_restoreTextOnEscape; }
    void set_restoreTextOnEscape(bool value) { m_restoreTextOnEscape = value; }
    bool get_editMarkup() { return m_editMarkup; }
    void set_editMarkup(bool value) { m_editMarkup = value; }
    char16_t get_maskCharacter() { return m_maskCharacter; }
    void set_maskCharacter(char16_t value);
    bool get_multiLine() { return m_lineMode != LineMode::SingleLine; }
    bool get_wasCanceled() { return m_wasCanceled; }
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value);
    bool get_shouldHideTouchKeyboard();
    void set_shouldHideTouchKeyboard(bool value);
    static bool UsesKeyEvents();
    static Tarvik::String* get_clipboard();
    static void set_clipboard(Tarvik::String* value);
    // Null until a keyboard has been opened. DropKeyboard frees the object, so callers should
    // fetch the pointer again each time rather than keep it.
    ZorvaEngine::TouchScreenKeyboard* get_touchKeyboard() { return m_touchKeyboard; }

    // Public positions: character indices, and string indices.
    int32_t get_caretPosition() { return get_focusCharIndexInternal(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() { return get_anchorCharIndexInternal(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() { return get_focusCharIndexInternal(); }
    void set_selectionFocusPosition(int32_t value);
    int32_t get_stringPosition() { return get_focusStringIndexInternal(); }
    void set_stringPosition(int32_t value);
    int32_t get_selectionStringAnchorPosition() { return get_anchorStringIndexInternal(); }
    void set_selectionStringAnchorPosition(int32_t value);
    int32_t get_selectionStringFocusPosition() { return get_focusStringIndexInternal(); }
    void set_selectionStringFocusPosition(int32_t value);

    // Position queries over the text component's laid-out characters.
    int32_t CharIndexFromStringIndex(int32_t s);
    // The two index spaces drift apart as soon as rich text holds a tag. In "<b>hi</b>" the h is
    // the first laid-out character, index 0, but stands at string index 3. An index from one space
    // must therefore be converted before it is used in the other.
    int32_t GetCharIndexFromStringIndex(int32_t s) { return CharIndexFromStringIndex(s); }
    int32_t CharIndexContainingStringIndex(int32_t s);
    int32_t StringIndexFromCharIndex(int32_t c);

    // Focus.
    void ActivateInputField();
    void DeactivateInputField();
    void OnEnable() override;
    void OnDisable() override;
    // Declared virtual here rather than overriding a base method. A subclass that overrides it
    // replaces the per-frame work of this class unless it calls this version too.
    virtual void LateUpdate();
    void OnSelect(BaseEventData* eventData) override;
    void OnDeselect(BaseEventData* eventData) override;
    void OnSubmit(BaseEventData* eventData) override;
    void OnPointerClick(PointerEventData* eventData) override;
    void OnPointerDown(PointerEventData* eventData) override;
    void OnBeginDrag(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;
    void OnEndDrag(PointerEventData* eventData) override;
    void OnControlClick() {}
    void DoStateTransition(SelectionState state, bool instant) override;
    bool EditsInPlace();

    // Keys and editing.
    void OnUpdateSelected(BaseEventData* eventData) override;
    // Drops the EditResult, so a caller that has to react to Finish must call HandleKey itself.
    void ProcessEvent(ZorvaEngine::Event* e) { HandleKey(e); }
    EditResult HandleKey(ZorvaEngine::Event* e);
    // A first filter that refuses just the delete character, code 127. Other control characters
    // pass here, such as backspace, code 8. Subclasses may override it to refuse more.
    virtual bool AcceptsCharacter(char16_t c) { return c != 127; }
    virtual void AppendText(Tarvik::String* s);
    virtual void AppendCharacter(char16_t c);
    // Not virtual, unlike the two append methods above: a subclass can change how text is
    // appended, but a call to this method through the base class always reaches this version.
    void InsertCharacter(char16_t c);
    // Returns a character instead of a yes or no, so a rule can replace what was typed: a callback
    // that answers 'A' for 'a' gets the capital inserted. The parameter holds one UTF-16 unit, so
    // a character beyond the basic plane needs two calls, such as D83D and then DE00 for U+1F600.
    char16_t Validate(Tarvik::String* text, int32_t pos, char16_t c);
    void Backspace();
    void DeleteForward();
    void DeleteSelection();
    Tarvik::String* SelectedText();
    void SelectAll();
    // Does nothing when the option is off, leaving the present selection as it is, so callers need
    // no test of their own.
    void SelectAllIfConfigured()
    {
        if (m_selectAllOnFocus)
            SelectAll();
    }
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void MoveToStartOfLine(bool shift, bool wholeText);
    void MoveToEndOfLine(bool shift, bool wholeText);
    void MoveLeft(bool shift, bool byWord);
    void MoveRight(bool shift, bool byWord);
    // The one-argument forms pass true as the second argument. A caller that wants false must use
    // the longer overload, where shift still comes first.
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MovePageUp(bool shift) { MovePageUp(shift, true); }
    void MovePageDown(bool shift) { MovePageDown(shift, true); }
    void MoveUp(bool shift, bool toFirstCharacter);
    void MoveDown(bool shift, bool toLastCharacter);
    void MovePageUp(bool shift, bool toFirstCharacter);
    void MovePageDown(bool shift, bool toLastCharacter);
    int32_t NextWordStart();
    int32_t PreviousWordStart();
    int32_t CharIndexOnLineAbove(int32_t p, bool toFirst);
    int32_t CharIndexOnLineBelow(int32_t p, bool toLast);
    int32_t CharIndexPageAbove(int32_t p, bool toFirst);
    int32_t CharIndexPageBelow(int32_t p, bool toLast);

    // Label, caret and scrolling.
    void UpdateLabel();
    void ForceLabelUpdate() { UpdateLabel(); }
    // The label is brought up to date before the listeners run, so a listener that looks at the
    // text component does not meet the state from before the edit.
    void RaiseValueChangedAndUpdateLabel()
    {
        UpdateLabel();
        RaiseValueChanged();
    }
    void MarkCaretDirty();
    void Rebuild(ZorvaEngine::UI::CanvasUpdate phase) override;
    // The qualified call skips virtual dispatch. Without the Component prefix the method would
    // call itself without end. IsDestroyed below is written with its base name for the same
    // reason.
    ZorvaEngine::Transform* get_transform() override { return Component::get_transform(); }
    // Left empty, as is GraphicUpdateComplete: the field takes part in canvas updates through
    // Rebuild and does nothing when a pass reports its end.
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    void OnScroll(PointerEventData* eventData) override;
    void ScrollTextTo(float relative);
    void SyncScrollbar();
    void OnScrollbarMoved(float value);
    void SyncCaretTransform();
    void StartCaretBlink();
    void RestartCaretBlink();
    Tarvik::Enumerator CaretBlinkRoutine();
    Tarvik::Enumerator DragOutsideViewportRoutine(PointerEventData* eventData);

    // Which platform the field believes it runs on: the engine's answer unless a test set one.
    static int32_t Platform();
    // The value -1 means that no override is set. It is static and so shared by every field in the
    // process: a test that sets it has to put -1 back, or later tests run with the wrong platform.
    static inline int32_t s_platformOverride = -1;

    // Serialized.
    RectTransform* m_viewport = nullptr;
    RGX_TextBase* m_textComponent = nullptr;
    Graphic* m_placeholder = nullptr;
    ZorvaEngine::UI::Scrollbar* m_verticalScrollbar = nullptr;
    float m_scrollPosition = 0.0f;
    float m_scrollSensitivity = 1.0f;
    ContentType m_contentType = ContentType::Plain;
    InputMode m_inputMode = InputMode::Standard;
    char16_t m_maskCharacter = u'*';
    int32_t m_keyboardType = 0;
    LineMode m_lineMode = LineMode::SingleLine;
    bool m_hideMobileInput = false;
    bool m_hideTouchKeyboard = false;
    CharacterValidation m_characterValidation = CharacterValidation::None;
    Tarvik::String* m_pattern;
    float m_pointSize = 14.0f;
    int32_t m_characterLimit = 0;
    // The event pointers have no default here and depend on the constructor.
    EndEditEvent* m_onEndEdit;
    EndEditEvent* m_onSubmit;
    FocusEvent* m_onSelect;
    FocusEvent* m_onDeselect;
    TextSelectionEvent* m_onTextSelected;
    TextSelectionEvent* m_onTextSelectionEnded;
    ChangeEvent* m_onValueChanged;
    KeyboardStatusEvent* m_onKeyboardStatusChanged;
    // Null means that no callback is set. That is the normal starting state, unlike the event
    // objects above, so it needs a test before it is called.
    ValidateInputCallback* m_onValidateInput = nullptr;
    Color m_caretColor = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
    bool m_useCustomCaretColor = false;
    // Colour channels run from 0 to 1, hence the division by 255. The alpha of 192 / 255 is about
    // 0.75, so the selection is translucent, while the default caret colour above is opaque.
    Color m_selectionColor = Color(168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f);
    // May be null as far as TextLength is concerned, which then counts 0. get_text hands the
    // pointer out unchanged.
    Tarvik::String* m_text;
    float m_caretBlinkRate = 0.85f;
    int32_t m_caretWidth = 1;
    bool m_readOnly = false;
    bool m_richText = true;
    RGX_FontAsset* m_fontAsset = nullptr;
    bool m_selectAllOnFocus = true;
    bool m_releaseSelectionOnDeactivate = true;
    bool m_restoreTextOnEscape = true;
    bool m_editMarkup = false;
    int32_t m_lineLimit = 0;
    RGX_InputValidator* m_inputValidator = nullptr;

    // Run time.
    ZorvaEngine::TouchScreenKeyboard* m_touchKeyboard = nullptr;
    // Stored without the composition string. The anchor stays put while the focus moves, so the
    // anchor can be the larger of the two: from 5, two steps left with shift give anchor 5 and
    // focus 3. Code that cuts out a range has to order the ends first.
    int32_t m_anchorStringIndex = 0;
    int32_t m_focusStringIndex = 0;
    // The same two ends as above, counted in laid-out characters. Nothing links the pairs
    // automatically: each internal setter writes one field, so code that moves an end in one space
    // must also bring the other up to date.
    int32_t m_anchorCharIndex = 0;
    int32_t m_focusCharIndex = 0;
    RectTransform* m_caretRectTransform = nullptr;
    Tarvik::Array<ZorvaEngine::UIVertex>* m_caretVertices = nullptr;
    // Starts null, like the caret's transform and mesh, so code that can run before the caret
    // object exists has to check for it.
    ZorvaEngine::CanvasRenderer* m_caretRenderer = nullptr;
    Vector2 m_lastCaretPosition{0.0f, 0.0f};
    ZorvaEngine::Mesh* m_caretMesh = nullptr;
    bool m_hasFocus = false;
    bool m_activateNextUpdate = false;
    bool m_isDragging = false;
    bool m_dragOutsideViewport = false;
    bool m_caretVisible = false;
    ZorvaEngine::Coroutine* m_blinkRoutine = nullptr;
    float m_blinkStartTime = 0.0f;
    ZorvaEngine::Coroutine* m_dragRoutine = nullptr;
    Tarvik::String* m_textAtActivation;
    bool m_wasCanceled = false;
    bool m_focusTransitionDone = false;
    ZorvaEngine::WaitForSecondsRealtime* m_dragWait = nullptr;
    bool m_updatingLabel = false;
    bool m_keyboardEditsInPlace = false;
    bool m_forceTextMeshUpdate = false;
    bool m_scrollbarUpdatePending = false;
    bool m_settingScrollbar = false;
    bool m_lastEditWasBackspace = false;
    float m_lastPointerDownTime = 0.0f;
    float m_lastOutsideClickTime = 0.0f;
    float m_doubleClickDelay = 0.5f;
    bool m_allSelected = false;
    bool m_keepSelectionVisible = false;
    bool m_releaseSelection = false;
    ZorvaEngine::GameObject* m_lastForeignSelection = nullptr;
    bool m_textSelectionReported = false;
    bool m_charPositionsDirty = false;
    bool m_stringPositionsDirty = false;
    bool m_forceViewportAdjust = false;
    ZorvaEngine::Event* m_processingEvent;
    // The callbacks joined to the text component and the event hub while enabled.
    Graphic::DirtyCallback* m_markCaretDirtyCall = nullptr;
    Graphic::DirtyCallback* m_updateLabelCall = nullptr;
    // Its argument type matches OnTextComponentChanged. The delegates are kept in fields so that
    // the same objects that were joined can be removed again.
    Tarvik::Action<Tarvik::Object*>* m_textChangedCall = nullptr;
    using ScrollCall = ZorvaEngine::Events::ZorvaEventOf<float>::Callback;
    // Carries one float, as OnScrollbarMoved takes, so the two signatures have to change together.
    ScrollCall* m_scrollbarMovedCall = nullptr;

    // Internal positions count the composition string in.
    int32_t CompositionLength();
    int32_t get_anchorStringIndexInternal() { return m_anchorStringIndex + CompositionLength(); }
    void set_anchorStringIndexInternal(int32_t value) { m_anchorStringIndex = ClampStringIndex(value); }
    int32_t get_focusStringIndexInternal() { return m_focusStringIndex + CompositionLength(); }
    // Clamps and stores the value as given, without taking the composition length off. Writing
    // back what the getter returned while text is being composed would therefore move the end:
    // stored 3 with two composed units reads as 5, and 5 is what the setter would then be given.
    void set_focusStringIndexInternal(int32_t value) { m_focusStringIndex = ClampStringIndex(value); }
    int32_t get_anchorCharIndexInternal() { return m_anchorCharIndex + CompositionLength(); }
    void set_anchorCharIndexInternal(int32_t value) { m_anchorCharIndex = ClampCharIndex(value); }
    int32_t get_focusCharIndexInternal() { return m_focusCharIndex + CompositionLength(); }
    void set_focusCharIndexInternal(int32_t value) { m_focusCharIndex = ClampCharIndex(value); }
    // Both sides contain the same composition length, so it cancels out and the stored indices
    // decide. Comparing string indices also counts a range that holds only markup: ends 0 and 3 in
    // "<b>hi</b>" are a selection although no visible character lies between them.
    bool HasSelection() { return get_anchorStringIndexInternal() != get_focusStringIndexInternal(); }
    int32_t ClampStringIndex(int32_t index);
    // Separate from ClampStringIndex because the ranges differ: "<b>hi</b>" has nine string units,
    // but the tags lay out no characters.
    int32_t ClampCharIndex(int32_t index);
    int32_t TextLength() { return m_text != nullptr ? m_text->Length() : 0; }

    // The common path behind set_text and SetTextSilently, where notify is the only difference
    // between them.
    void ApplyText(Tarvik::String* value, bool notify);
    void ApplyContentType();
    void SwitchToCustom();
    // The array behind a braced list lives only until the call ends, so keep may be read here but
    // must not be stored.
    void SwitchToCustomUnless(std::initializer_list<ContentType> keep);
    void ApplyWrapMode();
    void ApplyRichTextMode();
    void ApplyPointSize(float size);
    void ApplyFontAsset(RGX_FontAsset* font);
    void RaiseValueChanged();
    void RaiseEndEdit();
    void RaiseSubmit();
    void RaiseSelect();
    void RaiseDeselect();
    void RaiseTextSelected();
    void RaiseTextSelectionEnded();
    void RaiseKeyboardStatusChanged();
    void OnTextComponentChanged(Tarvik::Object* object);
    void ActivateNow();
    void PullSelectionFromKeyboard();
    // The keyboard's text with line breaks unified, each unit through the field's validation and the result cut
    // to the limit; a submitting multi-line field stops at the first line break.
    Tarvik::String* FilterKeyboardText(Tarvik::String* keyboardText, bool& endedAtLineBreak);
    void PushTextToKeyboard();
    // Closes the open keyboard and frees it.
    void DropKeyboard();
    bool AcceptsDrag(PointerEventData* eventData);
    // The string index a pointer hit stands for; false when the hit gives none.
    bool HitStringIndex(PointerEventData* eventData, int32_t& charIndex, int32_t& stringIndex);
    void CopySelection();

    void UpdateCaretGeometry();
    void FillCaretMesh(ZorvaEngine::Mesh* mesh);
    void BuildCaretQuad(ZorvaEngine::UI::VertexHelper* builder);
    void BuildSelectionQuads(ZorvaEngine::UI::VertexHelper* builder);
    void CreateCaretVertices();
    void KeepCaretInViewport(Vector2 start, float height, bool visible);
    void ScrollByPage(bool up);
    void BuildCaretObject();
    void SetCaretMaterial();

private:
    int32_t SourceIndex(int32_t c);
    int32_t SourceEnd(int32_t c);
    int32_t CharacterCount();
    int32_t NearestOnLine(float x, int32_t first, int32_t end);
    // Both ends at the character without shift, else only the focus.
    void StoreSelection(int32_t focusChar, bool shift);
    // Takes a start and a length, not two ends: anchor 5 and focus 2 become start 2, length 3.
    // Which end was the focus is lost in this form.
    void SetKeyboardSelection(int32_t start, int32_t length);
};
} // namespace Zorva::Text

// These stand after the class because its nested enums can be named from outside only once the
// class is complete, and outside the namespaces, hence the full names. Each enum nested in the
// class has its line here.
TARVIK_DECLARE_ENUM(Zorva::Text::RGX_InputField::ContentType)
TARVIK_DECLARE_ENUM(Zorva::Text::RGX_InputField::LineMode)
TARVIK_DECLARE_ENUM(Zorva::Text::RGX_InputField::InputMode)
TARVIK_DECLARE_ENUM(Zorva::Text::RGX_InputField::CharacterValidation)
TARVIK_DECLARE_ENUM(Zorva::Text::RGX_InputField::EditResult)
