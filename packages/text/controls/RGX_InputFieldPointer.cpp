// The input field's pointer handlers: a press places the caret or selects a word, a drag extends the selection
// and, outside the viewport, keeps moving it.

#include "packages/text/controls/RGX_InputField.h"
#include "packages/text/controls/RGX_InputFieldShared.h"

#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/core/RGX_TextTools.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

namespace Zorva::Text
{
using namespace inputfield;
using ZorvaEngine::RectTransformUtility;
using ZorvaEngine::UI::EventSystem;

// The gate every pointer handler here passes first. The null test leads because a later term reads
// the event, and the live text component it establishes is what HitStringIndex relies on. While a
// touch keyboard object exists, presses and drags count only if one of the two hide settings is
// on.
bool RGX_InputField::AcceptsDrag(PointerEventData* eventData)
{
    return eventData != nullptr && IsActive() && IsInteractable() &&
           eventData->get_button() == ZorvaEngine::UI::InputButton::Left && Alive(m_textComponent) &&
           (m_touchKeyboard == nullptr || get_shouldHideTouchKeyboard() || get_shouldHideMobileInput());
}

// Turns the pointer position into a character record and a caret place in the source string. False
// means there is no layout, no characters, or no side reported for the hit; callers then leave
// their string indices as they were.
bool RGX_InputField::HitStringIndex(PointerEventData* eventData, int32_t& charIndex, int32_t& stringIndex)
{
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    if (info == nullptr || info->lineCount <= 0 || CharacterCount() == 0)
        return false;
    const ZorvaEngine::Vector2 at = eventData->get_position();
    RGX_CaretSide side = RGX_CaretSide::None;
    charIndex = RGX_TextTools::CursorIndexAt(m_textComponent, ZorvaEngine::Vector3(at.x, at.y, 0.0f),
                                             eventData->get_pressEventCamera(), side);
    // The zero-count test above keeps this range valid: with no characters the upper bound would
    // be -1, below the lower one.
    charIndex = std::clamp(charIndex, 0, CharacterCount() - 1);
    // With markup not being edited, the left edge of a character is taken as the end of the one
    // before it, so the caret stays ahead of any tags between the two. A hit on the left of
    // character 3 gives SourceEnd(2); character 0 has no predecessor and uses its own start.
    if (!m_editMarkup && side == RGX_CaretSide::Left)
    {
        stringIndex = charIndex > 0 ? SourceEnd(charIndex - 1) : SourceIndex(0);
        return true;
    }
    if (side == RGX_CaretSide::Left)
        stringIndex = SourceIndex(charIndex);
    else if (side == RGX_CaretSide::Right)
        stringIndex = SourceEnd(charIndex);
    else
        return false;
    return true;
}

void RGX_InputField::OnPointerDown(PointerEventData* eventData)
{
    if (!AcceptsDrag(eventData))
        return;
    EventSystem* system = EventSystem::get_current();
    if (Alive(system))
        system->SetSelectedGameObject(get_gameObject(), eventData);
    // Sampled before the base handler and OnSelect run; it decides below whether this press may
    // move the caret when focusing selects all.
    const bool hadFocus = m_hasFocus;
    Selectable::OnPointerDown(eventData);
    // Without in-place editing and without an active touch keyboard, the press only selects the
    // field: no caret is placed and the event is not marked used.
    if (!EditsInPlace() && (m_touchKeyboard == nullptr || !m_touchKeyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    const bool shift = ZorvaEngine::Input::GetKey(ZorvaEngine::KeyCode::LeftShift) ||
                       ZorvaEngine::Input::GetKey(ZorvaEngine::KeyCode::RightShift);
    const float now = ZorvaEngine::Time::get_unscaledTime();
    // Unscaled time keeps the test independent of the game's time scale. With a delay of 0.5,
    // presses at 10.0 and 10.3 make a double click, as 10.3 < 10.5. The time is stored on each
    // press that gets here, so a third at 10.6 counts as one too.
    const bool doubleClick = now < m_lastPointerDownTime + m_doubleClickDelay;
    m_lastPointerDownTime = now;
    // A press that brings focus to a select-all field skips all caret placement, which would
    // otherwise replace that selection.
    if (hadFocus || !m_selectAllOnFocus)
    {
        int32_t hit = 0, s = 0;
        const bool found = HitStringIndex(eventData, hit, s);
        if (found)
        {
            if (shift)
                set_focusStringIndexInternal(s);
            else
            {
                set_anchorStringIndexInternal(s);
                set_focusStringIndexInternal(s);
            }
        }
        if (doubleClick && found)
        {
            const ZorvaEngine::Vector2 at = eventData->get_position();
            const int32_t word = RGX_TextTools::WordAt(m_textComponent, ZorvaEngine::Vector3(at.x, at.y, 0.0f),
                                                       eventData->get_pressEventCamera());
            RGX_TextInfo* info = m_textComponent->get_textInfo();
            // No usable word under the pointer, so the hit character alone is selected: hit 4
            // gives character positions 4 and 5. Reading `info` without a null test relies on
            // `found`, since HitStringIndex fails when there is no text info.
            if (word < 0 || info->wordInfo == nullptr || word >= info->wordInfo->Length())
            {
                set_anchorCharIndexInternal(hit);
                set_focusCharIndexInternal(hit + 1);
                set_anchorStringIndexInternal(SourceIndex(hit));
                set_focusStringIndexInternal(SourceEnd(hit));
            }
            else
            {
                // A word's last index is inclusive while the selection's end is a caret position
                // after it, hence the + 1: a word over characters 3 to 6 selects from 3 to 7. The
                // string indices are set alongside so that both pairs describe the same range.
                const RGX_WordInfo& w = (*info->wordInfo)[word];
                set_anchorCharIndexInternal(w.firstCharacterIndex);
                set_focusCharIndexInternal(w.lastCharacterIndex + 1);
                set_anchorStringIndexInternal(SourceIndex(w.firstCharacterIndex));
                set_focusStringIndexInternal(SourceEnd(w.lastCharacterIndex));
            }
        }
        else
        {
            const int32_t c = CharIndexFromStringIndex(get_anchorStringIndexInternal());
            set_anchorCharIndexInternal(c);
            set_focusCharIndexInternal(c);
        }
    }
    UpdateLabel();
    eventData->Use();
}

void RGX_InputField::OnBeginDrag(PointerEventData* eventData)
{
    if (AcceptsDrag(eventData))
        m_isDragging = true;
}

void RGX_InputField::OnEndDrag(PointerEventData* eventData)
{
    // DragOutsideViewportRoutine tests this flag, so clearing it ends the scrolling when the
    // routine next resumes.
    if (AcceptsDrag(eventData))
        m_isDragging = false;
}

void RGX_InputField::OnDrag(PointerEventData* eventData)
{
    if (!AcceptsDrag(eventData))
        return;
    int32_t hit = 0, s = 0;
    // Only the focus end follows the pointer; the anchor stays where the press put it. On a miss
    // the focus string index keeps its value, and the character index is derived from it again.
    if (HitStringIndex(eventData, hit, s))
        set_focusStringIndexInternal(s);
    set_focusCharIndexInternal(CharIndexFromStringIndex(get_focusStringIndexInternal()));
    MarkCaretDirty();
    // Worked out anew on each drag event, so moving back inside the viewport also stops a running
    // routine.
    m_dragOutsideViewport =
        Alive(m_viewport) && !RectTransformUtility::ContainsScreenPoint(m_viewport, eventData->get_position(),
                                                                        eventData->get_pressEventCamera());
    // The null test allows one routine at a time; the routine clears the field itself when its
    // loop ends.
    if (m_dragOutsideViewport && m_dragRoutine == nullptr)
        m_dragRoutine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(DragOutsideViewportRoutine(eventData)));
    eventData->Use();
}

// Keeps moving the selection while the pointer rests outside the viewport, when no drag events
// need arrive. It holds the event data across its waits and reads the position again on each turn.
Tarvik::Enumerator RGX_InputField::DragOutsideViewportRoutine(PointerEventData* eventData)
{
    while (m_isDragging && m_dragOutsideViewport && Alive(m_viewport))
    {
        ZorvaEngine::Vector2 local(0.0f, 0.0f);
        RectTransformUtility::ScreenPointToRectLocal(m_viewport, eventData->get_position(),
                                                     eventData->get_pressEventCamera(), local);
        const ZorvaEngine::Rect rect = m_viewport->get_rect();
        // Multi-line fields react only to leaving above or below, single-line ones only to leaving
        // at the sides. With a viewport spanning x from -50 to 50, a local x of 60 moves a
        // single-line caret right.
        if (get_multiLine())
        {
            if (local.y > rect.get_yMax())
                MoveUp(true, true);
            else if (local.y < rect.get_yMin())
                MoveDown(true, true);
        }
        else if (local.x < rect.get_xMin())
            MoveLeft(true, false);
        else if (local.x > rect.get_xMax())
            MoveRight(true, false);
        UpdateLabel();
        // At most about ten line steps or twenty character steps a second, in real time.
        const float delay = get_multiLine() ? 0.1f : 0.05f;
        // One wait object serves all turns and later drags, so its time is set again in case the
        // line mode has changed.
        if (m_dragWait == nullptr)
            m_dragWait = Tarvik::New<ZorvaEngine::WaitForSecondsRealtime>(delay);
        else
            m_dragWait->set_waitTime(delay);
        co_yield m_dragWait;
    }
    m_dragRoutine = nullptr;
}
} // namespace Zorva::Text
