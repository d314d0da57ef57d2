/*
 * Keeps the full value in m_Text and the place of editing as two positions, an anchor and a moving
 * end, which are equal while nothing is selected. Code sets the value through SetText, with or
 * without notice to listeners, and UpdateLabel is the way to refresh what is shown. Key events go
 * through KeyPressed, whose result tells the caller whether editing goes on. m_AllowInput carries
 * the focus state from one call to the next.
 */
#pragma once
// ZorvaEngine.UI.InputField: the editable single- or multi-line text box. It owns no text rendering: it writes
// the visible part of its value into a Text, shows a placeholder while empty, edits from GUI key events, the
// clipboard and the on-screen keyboard, and draws its caret and selection into a mesh of its own on a hidden
// child placed over the text. Main thread only.

#include "packages/ui/Core/Text.h"
#include "packages/ui/EventSystem/EventInterfaces.h"
#include "packages/ui/Layout/LayoutInterfaces.h"
#include "packages/ui/Selectable.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "ScriptAPI/IMGUI/Event.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <string>

namespace ZorvaEngine::UI
{
// One object serves the event system, the canvas and the layout. Selectable brings selection and
// state transitions, the handler interfaces bring input, and the last two let the canvas rebuild
// the caret mesh and the layout ask for sizes.
class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public ICanvasElement,
                   public ILayoutElement
{
    TARVIK_CLASS(InputField, Selectable)

public:
    // A preset above the finer settings below. The enums do not share numbers, so convert by name
    // and not by cast: IntegerNumber is 2 here, but 2 in CharacterValidation is Decimal.
    // m_ContentType is a serialized field, so a new entry takes an unused number and leaves these
    // as they are.
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };
    // Both values above 0 count as multi-line for get_multiLine, which tests only against
    // SingleLine; code that must tell submit from newline has to read the line type itself.
    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    // The answer of KeyPressed: Finish tells the caller that this key ends the edit. ProcessEvent
    // drops the answer, so a caller that must react to the end calls KeyPressed itself.
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };

    class SubmitEvent final : public Events::ZorvaEventOf<Tarvik::String*>
    {
        TARVIK_CLASS(SubmitEvent, Events::ZorvaEventOf<Tarvik::String*>)

    public:
        SubmitEvent() = default;
    };
    class OnChangeEvent final : public Events::ZorvaEventOf<Tarvik::String*>
    {
        TARVIK_CLASS(OnChangeEvent, Events::ZorvaEventOf<Tarvik::String*>)

    public:
        OnChangeEvent() = default;
    };
    // (text so far, character index, added character) -> the character to insert, 0 to reject.
    using OnValidateInput = Tarvik::Func<char16_t, Tarvik::String*, int32_t, char16_t>;

    // Removed from every new value, and for single-line fields also the two line breaks.
    static constexpr char16_t kClipboardNull = u'\0';
    // A name holds at most one apostrophe.
    static constexpr const char16_t* kNameApostrophe = u"'";
    // Has neither the dot nor the at sign, so a check against this set alone turns both away; they
    // need a rule of their own.
    static constexpr const char16_t* kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";
    // No line break, hyphen or apostrophe is in the set: by it, "well-known" is one word and "a.b"
    // is two.
    static constexpr const char16_t* kWordSeparators = u" .,;:\t";
    static constexpr const char16_t* kSelectAllCommand = u"SelectAll";
    // Begins with a space, so that "Name" plus this reads "Name Input Caret".
    static constexpr const char* kCaretSuffix = " Input Caret";

    InputField();

    // Value and configuration.
    Tarvik::String* get_text() { return m_Text; }
    void set_text(Tarvik::String* value) { SetText(value, true); }
    // Differs from set_text only in the flag given to SetText, so a value-changed listener can
    // write a corrected value back without setting itself off again.
    void SetTextWithoutNotify(Tarvik::String* value) { SetText(value, false); }
    // Reads m_AllowInput, not a pending request: with just m_ShouldActivateNextUpdate set it still
    // returns false.
    bool get_isFocused() { return m_AllowInput; }
    float get_caretBlinkRate() { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() { return m_CaretWidth; }
    void set_caretWidth(int32_t value);
    Text* get_textComponent() { return m_TextComponent; }
    void set_textComponent(Text* value);
    Graphic* get_placeholder() { return m_Placeholder; }
    // Stores the pointer and does nothing more; ForceLabelUpdate is there to have the label worked
    // out again at once. The setters for the two events, the validator and the read-only flag are
    // plain stores as well.
    void set_placeholder(Graphic* value) { m_Placeholder = value; }
    Color get_caretColor();
    void set_caretColor(Color value);
    bool get_customCaretColor() { return m_CustomCaretColor; }
    void set_customCaretColor(bool value);
    Color get_selectionColor() { return m_SelectionColor; }
    void set_selectionColor(Color value);
    SubmitEvent* get_onEndEdit() { return m_OnEndEdit; }
    void set_onEndEdit(SubmitEvent* value) { m_OnEndEdit = value; }
    OnChangeEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(OnChangeEvent* value) { m_OnValueChanged = value; }
    OnValidateInput* get_onValidateInput() { return m_OnValidateInput; }
    void set_onValidateInput(OnValidateInput* value) { m_OnValidateInput = value; }
    int32_t get_characterLimit() { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    ContentType get_contentType() { return m_ContentType; }
    void set_contentType(ContentType value);
    LineType get_lineType() { return m_LineType; }
    void set_lineType(LineType value);
    InputType get_inputType() { return m_InputType; }
    void set_inputType(InputType value);
    TouchScreenKeyboardType get_keyboardType() { return m_KeyboardType; }
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation() { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    bool get_readOnly() { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    bool get_multiLine() { return m_LineType != LineType::SingleLine; }
    char16_t get_asteriskChar() { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_wasCanceled() { return m_WasCanceled; }
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value) { m_HideMobileInput = value; }
    TouchScreenKeyboard* get_touchScreenKeyboard() { return m_Keyboard; }

    // The caret is the moving end of the selection, so this equals get_selectionFocusPosition.
    // With anchor 2 and focus 5 it returns 5, while get_selectionAnchorPosition returns 2.
    int32_t get_caretPosition() { return get_caretSelectPositionInternal(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() { return get_caretPositionInternal(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() { return get_caretSelectPositionInternal(); }
    void set_selectionFocusPosition(int32_t value);

    // Editing.
    void ActivateInputField();
    void DeactivateInputField();
    void ForceLabelUpdate() { UpdateLabel(); }
    char16_t Validate(Tarvik::String* text, int32_t pos, char16_t ch);
    EditState KeyPressed(Event* evt);
    void ProcessEvent(Event* e) { KeyPressed(e); }
    void Append(char16_t input);
    void Append(Tarvik::String* input);
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    int32_t GetCharacterIndexFromPosition(Vector2 pos);
    Vector2 ScreenToLocal(Vector2 screen);

    // Events from the event system.
    void OnSelect(BaseEventData* eventData) override;
    void OnDeselect(BaseEventData* eventData) override;
    void OnPointerClick(PointerEventData* eventData) override;
    void OnPointerDown(PointerEventData* eventData) override;
    void OnBeginDrag(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;
    void OnEndDrag(PointerEventData* eventData) override;
    void OnUpdateSelected(BaseEventData* eventData) override;
    void OnSubmit(BaseEventData* eventData) override;
    void DoStateTransition(SelectionState state, bool instant) override;

    // Canvas element: the caret mesh in the late before-render phase.
    void Rebuild(CanvasUpdate update) override;
    // The Component:: prefix is needed: a plain get_transform() would call this override again
    // without end. IsDestroyed below names its base for the same reason.
    Transform* get_transform() override { return Component::get_transform(); }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    // Nothing is prepared in this pass: minimum and flexible sizes are constants, and the
    // preferred sizes have getters of their own with no field here to store a result.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 1; }

    void OnEnable() override;
    void OnDisable() override;
    virtual void LateUpdate();

    Tarvik::Enumerator CaretBlink();
    Tarvik::Enumerator MouseDragOutsideRect(PointerEventData* eventData);

    // Serialized.
    Text* m_TextComponent = nullptr;
    Graphic* m_Placeholder = nullptr;
    ContentType m_ContentType = ContentType::Standard;
    InputType m_InputType = InputType::Standard;
    char16_t m_AsteriskChar = u'*';
    TouchScreenKeyboardType m_KeyboardType = TouchScreenKeyboardType::Default;
    LineType m_LineType = LineType::SingleLine;
    bool m_HideMobileInput = false;
    CharacterValidation m_CharacterValidation = CharacterValidation::None;
    int32_t m_CharacterLimit = 0;
    // This pointer, m_OnValueChanged, m_Text, m_OriginalText and m_ProcessingEvent have no
    // initializer, unlike the other pointers, so their first value is left to the constructor.
    SubmitEvent* m_OnEndEdit;
    OnChangeEvent* m_OnValueChanged;
    OnValidateInput* m_OnValidateInput = nullptr;
    // Channels run from 0 to 1, so byte values are divided by 255: 50 becomes about 0.196. The .0f
    // matters, since 50 / 255 in integers is 0.
    Color m_CaretColor = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
    bool m_CustomCaretColor = false;
    Color m_SelectionColor = Color(168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f);
    Tarvik::String* m_Text;
    float m_CaretBlinkRate = 0.85f;
    int32_t m_CaretWidth = 1;
    bool m_ReadOnly = false;

    // Run time.
    TouchScreenKeyboard* m_Keyboard = nullptr;
    // The anchor, with m_CaretSelectPosition as the moving end. Use the Internal accessors to
    // compare with other positions; mixing a raw field with an accessor's result can be off by the
    // length of the composition string.
    int32_t m_CaretPosition = 0;
    int32_t m_CaretSelectPosition = 0;
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    bool m_UpdateDrag = false;
    bool m_DragPositionOutOfBounds = false;
    bool m_CaretVisible = false;
    float m_BlinkStartTime = 0.0f;
    Coroutine* m_BlinkCoroutine = nullptr;
    Coroutine* m_DragCoroutine = nullptr;
    // Bounds of the part of the value that is shown. An index into the shown text differs from an
    // index into the value by this start: at 10, the first shown character is character 10 of the
    // value.
    int32_t m_DrawStart = 0;
    int32_t m_DrawEnd = 0;
    Tarvik::String* m_OriginalText;
    bool m_WasCanceled = false;
    bool m_HasDoneFocusTransition = false;
    bool m_TouchKeyboardAllowsInPlaceEditing = false;
    // Starts null, like m_Mesh. Go through get_cachedInputTextGenerator and get_mesh rather than
    // the fields, which may not be filled yet.
    TextGenerator* m_InputTextCache = nullptr;
    Mesh* m_Mesh = nullptr;
    RectTransform* caretRectTrans = nullptr;
    CanvasRenderer* m_CachedInputRenderer = nullptr;
    Tarvik::Array<UIVertex>* m_CursorVerts = nullptr;
    WaitForSecondsRealtime* m_WaitForSecondsRealtime = nullptr;
    Event* m_ProcessingEvent;
    bool m_PreventFontCallback = false;
    Graphic::DirtyCallback* m_MarkGeometryAsDirty = nullptr;
    Graphic::DirtyCallback* m_UpdateLabel = nullptr;
    Graphic::DirtyCallback* m_UpdateCaretMaterial = nullptr;

    // Internal positions count the composition string in.
    int32_t get_caretPositionInternal();
    void set_caretPositionInternal(int32_t value);
    int32_t get_caretSelectPositionInternal();
    void set_caretSelectPositionInternal(int32_t value);
    // Both sides count the same composition string, so its length cancels out and cannot pass for
    // a selection.
    bool get_hasSelection() { return get_caretPositionInternal() != get_caretSelectPositionInternal(); }
    Tarvik::String* get_compositionString();
    TextGenerator* get_cachedInputTextGenerator();
    Mesh* get_mesh();

    void SetText(Tarvik::String* value, bool sendCallback);
    void UpdateLabel();
    void MarkGeometryAsDirty();
    void SelectAll();
    void SendOnValueChanged();
    void SendOnSubmit();
    void UpdateGeometry();
    void SetCaretVisible();
    void SetCaretActive();
    void UpdateCaretMaterial();
    void AlignCaretRect();
    // Gives `caret` the text's place, anchors and size (both packages' fields draw their caret beside the text).
    static void MatchTextRect(RectTransform* caret, RectTransform* text);
    void ActivateInputFieldInternal();
    void Backspace();
    void ForwardSpace();
    void Delete();
    void Insert(char16_t c);
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift, bool goToLastChar);
    void UpdateCaretFromKeyboard();

private:
    void EnforceContentType();
    void EnforceTextHOverflow();
    void SetToCustomIfContentTypeIs(std::initializer_list<ContentType> types);
    void SetToCustom();
    void SetDrawRangeToContainCaretPosition(int32_t caretPos);
    void GenerateCaret(VertexHelper* vbo, Vector2 roundingOffset);
    void GenerateHighlight(VertexHelper* vbo, Vector2 roundingOffset);
    void CreateCursorVerts();
    int32_t DetermineCharacterLine(int32_t charPos, TextGenerator* generator);
    int32_t GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator* generator);
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    int32_t FindtPrevWordBegin();
    int32_t FindtNextWordBegin();
    bool MayDrag(PointerEventData* eventData);
    bool InPlaceEditing();
    void UpdateTouchKeyboardFromEditChanges();
    char16_t ValidateOrCallback(const std::u16string& text, int32_t pos, char16_t c);
    // Returns a copy, so edits to it leave the field as it was until they are handed to SetValue.
    std::u16string Value() const;
    void SetValue(const std::u16string& value);
    Tarvik::String* SelectedString();
    // Works on the caller's variable through the reference, so pass the position itself; nothing
    // is returned.
    void ClampPos(int32_t& pos);
};
} // namespace ZorvaEngine::UI

// These come after the class because a nested enum can be named from outside only once its class
// has been defined.
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::InputField::ContentType)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::InputField::InputType)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::InputField::CharacterValidation)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::InputField::LineType)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::InputField::EditState)
