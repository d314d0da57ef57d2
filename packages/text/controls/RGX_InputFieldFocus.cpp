// The input field's enabling with its caret object, activation and deactivation, the late update that opens,
// polls and closes the on-screen keyboard, and the selection handlers.

#include "packages/text/controls/RGX_InputField.h"
#include "packages/text/controls/RGX_InputFieldShared.h"

#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/controls/RGX_CaretGraphic.h"
#include "packages/text/controls/RGX_ScrollbarSelectionTracker.h"
#include "packages/text/core/RGX_EventHub.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"
#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Scrollbar.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Zorva::Text
{
using namespace inputfield;
using ZorvaEngine::TouchScreenKeyboard;
using ZorvaEngine::UI::EventSystem;

namespace
{
// Platforms in this group are treated apart twice: ActivateNow puts the caret at the end when the
// mobile input box is shown, and LateUpdate goes on polling the keyboard even when the field edits
// in place.
bool MobileTextBoxPlatform(int32_t platform)
{
    return platform == 8 || platform == 11 || platform == 31;
}
} // namespace

// Enabling.

void RGX_InputField::SetCaretMaterial()
{
    using ZorvaEngine::UI::Graphic;
    // The quads carry their colour in the vertices and use texture coordinate zero throughout, so
    // a plain white texture leaves that colour unchanged. The built-in white texture stands in
    // when the graphic has none.
    if (Alive(m_caretRenderer))
        m_caretRenderer->SetMaterialAndTexture(Graphic::get_defaultGraphicMaterial(),
                                               Graphic::s_WhiteTexture != nullptr
                                                   ? static_cast<ZorvaEngine::Texture*>(Graphic::s_WhiteTexture)
                                                   : ZorvaEngine::Texture2D::get_whiteTexture());
}

// Creates the separate object whose renderer shows the caret and selection mesh. It shares the
// text's parent, because SyncCaretTransform copies local and anchored values that mean the same
// place only under a common parent.
void RGX_InputField::BuildCaretObject()
{
    using namespace ZorvaEngine;
    Tarvik::String* name = Tarvik::String::Concat(get_gameObject()->get_name(), Tarvik::String::New(kCaretSuffix));
    auto* go = Tarvik::New<GameObject>(name);
    m_caretRectTransform = go->AddComponent<RectTransform>();
    auto* graphic = go->AddComponent<RGX_CaretGraphic>();
    // The caret object must not catch pointer events meant for the field.
    graphic->set_raycastTarget(false);
    // The graphic itself stays fully transparent; what the user sees is the mesh that
    // UpdateCaretGeometry assigns to the renderer.
    graphic->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
    go->set_hideFlags(HideFlags(52));
    m_caretRectTransform->SetParent(m_textComponent->get_transform()->get_parent());
    // Earlier siblings are drawn first, so the selection rectangles appear behind the text and not
    // over it.
    m_caretRectTransform->SetAsFirstSibling();
    go->set_layer(get_gameObject()->get_layer());
    m_caretRenderer = go->GetComponent<CanvasRenderer>();
    if (!Alive(m_caretRenderer))
        m_caretRenderer = go->AddComponent<CanvasRenderer>();
    SetCaretMaterial();
    // Keeps a layout group on the parent from positioning this object, which would pull it away
    // from the text.
    go->AddComponent<ZorvaEngine::UI::LayoutElement>()->set_ignoreLayout(true);
    // Has to follow SetParent, since the copied values are relative to the parent.
    SyncCaretTransform();
}

// Prepares the caret renderer, then the callbacks, then the label. OnDisable undoes the
// registrations, so the object can be enabled and disabled repeatedly.
void RGX_InputField::OnEnable()
{
    Selectable::OnEnable();
    // Later code reads m_text without a null check, so a missing text becomes an empty string.
    if (m_text == nullptr)
        m_text = Tarvik::String::New("");
    // The caret object is built once, in play mode. Later enables find the renderer alive and give
    // it its material again, since OnDisable cleared it.
    if (ZorvaEngine::Application::get_isPlaying() && !Alive(m_caretRenderer) && Alive(m_textComponent))
        BuildCaretObject();
    else if (Alive(m_caretRenderer))
        SetCaretMaterial();
    // The delegates are created once and kept, because OnDisable must hand the same ones back to
    // unregister them.
    if (m_markCaretDirtyCall == nullptr)
    {
        using Call = Graphic::DirtyCallback;
        m_markCaretDirtyCall = Call::Create<Call>(this, &RGX_InputField::MarkCaretDirty);
        m_updateLabelCall = Call::Create<Call>(this, &RGX_InputField::UpdateLabel);
        using Changed = Tarvik::Action<Tarvik::Object*>;
        m_textChangedCall = Changed::Create<Changed>(this, &RGX_InputField::OnTextComponentChanged);
        m_scrollbarMovedCall = ScrollCall::Create<ScrollCall>(this, &RGX_InputField::OnScrollbarMoved);
    }
    if (Alive(m_textComponent))
    {
        // The caret follows every new layout of the text; the label is handed over again when the text's own
        // vertices were dirtied from elsewhere.
        m_textComponent->RegisterDirtyVerticesCallback(m_markCaretDirtyCall);
        m_textComponent->RegisterDirtyVerticesCallback(m_updateLabelCall);
        if (Alive(m_verticalScrollbar))
        {
            m_textComponent->set_ignoreRectMaskCulling(true);
            // Removing before adding keeps the listener from being registered twice, which would
            // run OnScrollbarMoved twice per change.
            m_verticalScrollbar->get_onValueChanged()->RemoveListener(m_scrollbarMovedCall);
            m_verticalScrollbar->get_onValueChanged()->AddListener(m_scrollbarMovedCall);
        }
        UpdateLabel();
    }
    RGX_EventHub::TextChanged()->Add(m_textChangedCall);
}

void RGX_InputField::OnDisable()
{
    // Forgetting the handle lets StartCaretBlink start a new routine at the next focus.
    m_blinkRoutine = nullptr;
    DeactivateInputField();
    if (Alive(m_textComponent) && m_markCaretDirtyCall != nullptr)
    {
        m_textComponent->UnregisterDirtyVerticesCallback(m_markCaretDirtyCall);
        m_textComponent->UnregisterDirtyVerticesCallback(m_updateLabelCall);
        if (Alive(m_verticalScrollbar))
            m_verticalScrollbar->get_onValueChanged()->RemoveListener(m_scrollbarMovedCall);
    }
    // Must come after DeactivateInputField, which marks the caret dirty and so queues this element
    // again. Left in the registry, it would be rebuilt while disabled.
    ZorvaEngine::UI::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (Alive(m_caretRenderer))
        m_caretRenderer->Clear();
    if (Alive(m_caretMesh))
        ZorvaEngine::Object::DestroyImmediate(m_caretMesh);
    // With the pointer cleared, UpdateCaretGeometry creates a fresh mesh when the field is used
    // again.
    m_caretMesh = nullptr;
    if (m_textChangedCall != nullptr)
        RGX_EventHub::TextChanged()->Remove(m_textChangedCall);
    Selectable::OnDisable();
}

// Activation.

void RGX_InputField::ActivateInputField()
{
    // Records a request; the real work happens in ActivateNow from the next LateUpdate. Fields
    // that are inactive, not interactable or without a font ignore the call.
    if (!Alive(m_textComponent) || !Alive(m_textComponent->get_font()) || !IsActive() || !IsInteractable())
        return;
    // A field that still has focus but whose keyboard was put away gets the keyboard back with the
    // current text. LateUpdate then just clears the request.
    if (m_hasFocus && m_touchKeyboard != nullptr && !m_touchKeyboard->get_active())
    {
        m_touchKeyboard->set_active(true);
        m_touchKeyboard->set_text(m_text);
    }
    m_activateNextUpdate = true;
}

void RGX_InputField::ActivateNow()
{
    EventSystem* system = EventSystem::get_current();
    if (!Alive(system))
        return;
    // Selecting the object can lead back through OnSelect to ActivateInputField, which sets the
    // request again. The next LateUpdate drops it because m_hasFocus is true by then.
    if (system->get_currentSelectedGameObject() != get_gameObject())
        system->SetSelectedGameObject(get_gameObject());
    ZorvaEngine::UI::BaseInput* input = get_inputSource();
    const bool supported = TouchScreenKeyboard::get_keyboardSupported();
    // Covers desktop-style editing. The input method is switched on where no on-screen keyboard is
    // supported, and DeactivateInputField returns it to automatic.
    if (!supported || get_shouldHideTouchKeyboard())
    {
        if (!supported && input != nullptr)
            input->set_imeCompositionMode(ZorvaEngine::IMECompositionMode::On);
        SelectAllIfConfigured();
    }
    else
    {
        if (input != nullptr && input->get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        // One left open by a focus that ended without deactivation (the wheel) is not kept beside a new one.
        DropKeyboard();
        // A read-only field or one of Custom content type opens no keyboard, so the code below has
        // to allow for a null m_touchKeyboard.
        if (!m_readOnly && m_contentType != ContentType::Custom)
            m_touchKeyboard = TouchScreenKeyboard::OpenKeyboard(
                m_text, ZorvaEngine::TouchScreenKeyboardType(m_keyboardType), m_inputMode == InputMode::AutoCorrect,
                get_multiLine(), m_inputMode == InputMode::Masked, false, Tarvik::String::New(""), m_characterLimit);
        if (MobileTextBoxPlatform(Platform()) && !m_hideMobileInput)
            MoveTextEnd(false);
        else
        {
            SelectAllIfConfigured();
            if (m_touchKeyboard != nullptr)
            {
                // The keyboard takes a start and a length, so a backward selection is put in
                // order: anchor 7 and focus 3 become start 3, length 4.
                const int32_t a = get_anchorStringIndexInternal(), f = get_focusStringIndexInternal();
                SetKeyboardSelection(std::min(a, f), std::abs(a - f));
            }
        }
        m_keyboardEditsInPlace = TouchScreenKeyboard::get_inPlaceEditing();
    }
    // Focus must be set before RestartCaretBlink, which does nothing in an unfocused field.
    m_hasFocus = true;
    // Kept so that DeactivateInputField can bring this text back after a cancel.
    m_textAtActivation = m_text;
    m_wasCanceled = false;
    RestartCaretBlink();
    UpdateLabel();
}

// Requires an open keyboard; callers check for null first. With 5 units in the keyboard, start 4
// and length 3 become start 4 and length 1.
void RGX_InputField::SetKeyboardSelection(int32_t start, int32_t length)
{
    // The keyboard refuses a range outside its text; it may hold fewer units than the field for a moment.
    Tarvik::String* text = m_touchKeyboard->get_text();
    const int32_t size = text != nullptr ? text->Length() : 0;
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    m_touchKeyboard->set_selection(ZorvaEngine::SelectionRange(start, length));
}

void RGX_InputField::DeactivateInputField()
{
    // Makes a second call harmless: OnDeselect and OnDisable can both arrive here, and the end of
    // editing is announced once per focus.
    if (!m_hasFocus)
        return;
    m_focusTransitionDone = false;
    m_hasFocus = false;
    if (Alive(m_placeholder))
        m_placeholder->set_enabled(TextLength() == 0);
    if (Alive(m_textComponent) && IsInteractable())
    {
        // The old text is restored before RaiseEndEdit, so listeners are told after the cancel has
        // taken effect.
        if (m_wasCanceled && m_restoreTextOnEscape)
            ApplyText(m_textAtActivation, true);
        DropKeyboard();
        // The selection stays visible by default and is given up when the field is configured so
        // or when the keyboard was submitted or cancelled. While it stays, LateUpdate watches for
        // a reason to drop it.
        m_keepSelectionVisible = true;
        if (m_releaseSelectionOnDeactivate || m_releaseSelection)
        {
            m_keepSelectionVisible = false;
            m_releaseSelection = false;
            m_lastForeignSelection = nullptr;
        }
        RaiseEndEdit();
        RaiseTextSelectionEnded();
        if (ZorvaEngine::UI::BaseInput* input = get_inputSource())
            input->set_imeCompositionMode(ZorvaEngine::IMECompositionMode::Auto);
    }
    // FillCaretMesh now either empties the mesh or draws the kept selection, depending on the flag
    // set above.
    MarkCaretDirty();
    m_scrollbarUpdatePending = true;
}

void RGX_InputField::DropKeyboard()
{
    if (m_touchKeyboard == nullptr)
        return;
    m_touchKeyboard->set_active(false);
    // Its engine side goes now rather than whenever the collector finalizes the dropped wrapper.
    m_touchKeyboard->Destroy();
    m_touchKeyboard = nullptr;
}

// True when the field draws its own caret and takes edits directly. UpdateCaretGeometry,
// PushTextToKeyboard and LateUpdate depend on it, so a change here affects drawing and keyboard
// polling together.
bool RGX_InputField::EditsInPlace()
{
    const int32_t platform = Platform();
    return m_keyboardEditsInPlace || !TouchScreenKeyboard::get_keyboardSupported() || platform == 18 ||
           platform == 19 || platform == 20 || get_shouldHideTouchKeyboard() || get_shouldHideMobileInput();
}

void RGX_InputField::PushTextToKeyboard()
{
    if (m_touchKeyboard != nullptr && EditsInPlace())
        m_touchKeyboard->set_text(m_text);
}

void RGX_InputField::PullSelectionFromKeyboard()
{
    const ZorvaEngine::SelectionRange range = m_touchKeyboard->get_selection();
    // An all-zero range is treated as no information, so it does not move the caret to the start.
    if (range.start == 0 && range.length == 0)
        return;
    bool changed = false;
    if (range.start != get_anchorStringIndexInternal())
    {
        set_anchorStringIndexInternal(range.start);
        set_anchorCharIndexInternal(CharIndexFromStringIndex(get_anchorStringIndexInternal()));
        changed = true;
    }
    // Focus is the end of the range: start 2 and length 3 set the anchor to 2 and the focus to 5.
    // Each string index is followed by its character index, so the pairs stay in step.
    if (range.start + range.length != get_focusStringIndexInternal())
    {
        set_focusStringIndexInternal(range.start + range.length);
        set_focusCharIndexInternal(CharIndexFromStringIndex(get_focusStringIndexInternal()));
        changed = true;
    }
    if (!changed)
        return;
    // Restarting the blink phase keeps the caret lit right after it moves.
    m_blinkStartTime = ZorvaEngine::Time::get_unscaledTime();
    UpdateLabel();
}

// Rebuilds the keyboard's text one unit at a time through validation. m_text is overwritten on the
// way, so a caller that needs the old value must save it first.
Tarvik::String* RGX_InputField::FilterKeyboardText(Tarvik::String* keyboardText, bool& endedAtLineBreak)
{
    const std::u16string k = U16(keyboardText);
    endedAtLineBreak = false;
    // The validators read the text built so far as the field's own.
    m_text = Tarvik::String::New("");
    for (char16_t c : k)
    {
        // Codes 3 and 13 are turned into a line feed, so validation and the submit test below deal
        // with one kind of line break.
        if (c == 3 || c == 13)
            c = 10;
        // A custom validator replaces the built-in validation. Either may return 0 to drop the
        // character.
        if (m_onValidateInput != nullptr)
            c = m_onValidateInput->Invoke(m_text, m_text->Length(), c);
        else if (m_characterValidation != CharacterValidation::None)
            c = Validate(m_text, m_text->Length(), c);
        if (c == 10 && m_lineMode == LineMode::MultiLineSubmit)
        {
            endedAtLineBreak = true;
            return m_text;
        }
        if (c != 0)
            m_text = Str(U16(m_text) + c);
    }
    // The limit counts accepted characters. If validation drops letters, "1a2b3" with a limit of 2
    // ends as "12".
    if (m_characterLimit > 0 && TextLength() > m_characterLimit)
        m_text = Str(U16(m_text).substr(0, size_t(m_characterLimit)));
    return m_text;
}

// Runs in a fixed order: pending activation, scrollbar, kept selection, then the keyboard. Several
// branches return early, so a step added at the end will not run on every frame.
void RGX_InputField::LateUpdate()
{
    if (m_activateNextUpdate)
    {
        m_activateNextUpdate = false;
        if (!m_hasFocus)
        {
            // Returning here leaves the first poll of a newly opened keyboard to the next frame.
            ActivateNow();
            return;
        }
    }
    if (m_scrollbarUpdatePending)
    {
        SyncScrollbar();
        m_scrollbarUpdatePending = false;
    }
    if (!m_hasFocus && m_keepSelectionVisible)
    {
        EventSystem* system = EventSystem::get_current();
        ZorvaEngine::GameObject* selected = Alive(system) ? system->get_currentSelectedGameObject() : nullptr;
        if (Alive(selected) && selected != get_gameObject())
        {
            // This object was already judged on an earlier frame, so the decision is not repeated.
            if (selected == m_lastForeignSelection)
                return;
            m_lastForeignSelection = selected;
            // A scrollbar that tracks its selection belongs to a text being read: the kept selection stays
            // for it, and goes for anything else.
            if (!Alive(selected->GetComponent<RGX_ScrollbarSelectionTracker>()))
            {
                m_keepSelectionVisible = false;
                MarkCaretDirty();
                m_lastForeignSelection = nullptr;
            }
            return;
        }
        if (ZorvaEngine::Input::GetKeyDown(ZorvaEngine::KeyCode::Mouse0))
        {
            const float now = ZorvaEngine::Time::get_unscaledTime();
            const float previous = m_lastOutsideClickTime;
            m_lastOutsideClickTime = now;
            // Two presses in quick succession release the kept selection. With a delay of 0.5,
            // presses at 10.0 and 10.3 do so, while a second one at 10.7 just becomes the new
            // reference time.
            if (now < previous + m_doubleClickDelay)
            {
                m_keepSelectionVisible = false;
                MarkCaretDirty();
                return;
            }
        }
    }
    // Beyond this point the keyboard is the source of the text. Fields that edit in place have
    // nothing to poll, apart from those on the platforms of MobileTextBoxPlatform.
    if (EditsInPlace() && !MobileTextBoxPlatform(Platform()))
        return;
    if (!m_hasFocus)
        return;
    SyncCaretTransform();
    // Focus without a keyboard cannot continue in this mode, so editing ends.
    if (m_touchKeyboard == nullptr)
    {
        OnDeselect(nullptr);
        return;
    }
    const int32_t status = m_touchKeyboard->get_status();
    // Any nonzero status means the keyboard is finished. Its final text is taken over first, and
    // then focus ends through OnDeselect.
    if (status != 0)
    {
        // Through the same filter as the keyboard's text while editing: a letter typed in the frame the
        // keyboard closed must not reach an integer field.
        if (!m_readOnly)
        {
            Tarvik::String* before = m_text;
            bool lineBreak = false;
            Tarvik::String* filtered = FilterKeyboardText(m_touchKeyboard->get_text(), lineBreak);
            // Filtering left its result in m_text, so the former text is put back and ApplyText
            // starts from the value the field had before.
            m_text = before;
            ApplyText(filtered, true);
        }
        if (status == 3)
            RaiseKeyboardStatusChanged();
        else if (status == 2)
        {
            m_releaseSelection = true;
            // Both flags have to be set before OnDeselect, because DeactivateInputField reads them
            // to restore the text and release the selection.
            m_wasCanceled = true;
            RaiseKeyboardStatusChanged();
        }
        else if (status == 1)
        {
            m_releaseSelection = true;
            OnSubmit(nullptr);
            RaiseKeyboardStatusChanged();
        }
        OnDeselect(nullptr);
        return;
    }
    Tarvik::String* keyboardText = m_touchKeyboard->get_text();
    if (Tarvik::String::Equals(keyboardText, m_text))
    {
        if (Platform() == 11 && m_hideMobileInput)
            PullSelectionFromKeyboard();
    }
    else if (m_readOnly)
        m_touchKeyboard->set_text(m_text);
    else
    {
        bool lineBreak = false;
        m_text = FilterKeyboardText(keyboardText, lineBreak);
        if (lineBreak)
        {
            // The keyboard receives the text without the line break before submit and deselect
            // run.
            m_touchKeyboard->set_text(m_text);
            OnSubmit(nullptr);
            OnDeselect(nullptr);
            return;
        }
        PullSelectionFromKeyboard();
        // If validation changed something, the keyboard must be corrected, or the same difference
        // would be found and processed again on the next frame.
        if (!Tarvik::String::Equals(m_text, keyboardText))
            m_touchKeyboard->set_text(m_text);
        UpdateLabel();
        RaiseValueChanged();
    }
    // Listeners of the change event may have ended the focus and dropped the keyboard, so the
    // pointer and status are read afresh.
    if (m_touchKeyboard == nullptr || m_touchKeyboard->get_status() == 0)
        return;
    if (m_touchKeyboard->get_status() == 2)
        m_wasCanceled = true;
    OnDeselect(nullptr);
}

// Selection handlers.

void RGX_InputField::OnSelect(BaseEventData* eventData)
{
    Selectable::OnSelect(eventData);
    RaiseSelect();
    ActivateInputField();
}

void RGX_InputField::OnDeselect(BaseEventData* eventData)
{
    // Deactivation clears m_focusTransitionDone before the base class runs, so DoStateTransition
    // can show the real state again. LateUpdate also calls this method directly with a null event.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
    RaiseDeselect();
}

void RGX_InputField::OnSubmit(BaseEventData*)
{
    if (!IsActive() || !IsInteractable())
        return;
    // Submitting an unfocused field requests editing for the next LateUpdate. While the field has
    // focus, the submit event alone is raised.
    if (!m_hasFocus)
        m_activateNextUpdate = true;
    RaiseSubmit();
}

void RGX_InputField::OnPointerClick(PointerEventData* eventData)
{
    if (eventData != nullptr && eventData->get_button() == ZorvaEngine::UI::InputButton::Left)
        ActivateInputField();
}

void RGX_InputField::DoStateTransition(SelectionState state, bool instant)
{
    // After the first Pressed state, every further state is shown as Highlighted, which keeps the
    // look steady during editing. DeactivateInputField clears the flag.
    if (m_focusTransitionDone)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_focusTransitionDone = true;
    Selectable::DoStateTransition(state, instant);
}
} // namespace Zorva::Text
