// The input field's label, its caret and selection geometry, caret blinking, and the scrolling that keeps the
// caret inside the viewport.

#include "packages/text/controls/RGX_InputField.h"
#include "packages/text/controls/RGX_InputFieldShared.h"

#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/VertexHelper.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"
#include "packages/ui/Scrollbar.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

namespace Zorva::Text
{
using namespace inputfield;
using ZorvaEngine::Color32;
using ZorvaEngine::UIVertex;
using ZorvaEngine::Vector3;
using ZorvaEngine::UI::VertexHelper;

// Nothing is drawn here. The registry calls Rebuild later, and its LateBeforeRender phase runs
// UpdateCaretGeometry, so callers may mark the caret dirty while the text layout is still
// changing.
void RGX_InputField::MarkCaretDirty()
{
    ZorvaEngine::UI::CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

// The label.

void RGX_InputField::UpdateLabel()
{
    // Builds the displayed string from m_text, any text still being composed and the mask, then
    // hands it to the text component. OnEnable registers this method as a dirty-vertices callback
    // of that same component, so m_updatingLabel keeps its own set_text and rebuilds from
    // re-entering it.
    if (!Alive(m_textComponent) || !Alive(m_textComponent->get_font()) || m_updatingLabel)
        return;
    m_updatingLabel = true;
    std::u16string composed = U16(m_text);
    const std::u16string composition = U16(get_compositionString());
    // Text under composition is not in m_text yet, so it is spliced in for display at the anchor.
    // With "abcd", anchor 2 and composition "xy", the label shows "abxycd". The clamp keeps a
    // stale anchor inside the string.
    if (!composition.empty())
        composed.insert(size_t(std::clamp(m_anchorStringIndex, 0, int32_t(composed.size()))), composition);
    // One mask character stands for each UTF-16 unit, so string indices into the shown text still
    // match those of the composed text.
    const std::u16string shown =
        m_inputMode == InputMode::Masked ? std::u16string(composed.size(), m_maskCharacter) : composed;
    // The test is on the composed string, so the placeholder also hides while a composition is
    // open over an empty field.
    if (Alive(m_placeholder))
        m_placeholder->set_enabled(composed.empty());
    if (!composed.empty())
        RestartCaretBlink();
    // kLabelSuffix goes into the label alone and is not part of m_text, which is why code mapping
    // back to the source cannot simply use the label's length.
    m_textComponent->set_text(Str(shown + kLabelSuffix));
    if (m_lineLimit > 0)
    {
        // The number of lines is known only after layout, so the text is rebuilt at once before
        // lineCount is read.
        m_textComponent->RebuildNow(true);
        RGX_TextInfo* info = m_textComponent->get_textInfo();
        if (info != nullptr && info->lineCount > m_lineLimit && info->lineInfo != nullptr &&
            m_lineLimit - 1 < info->lineInfo->Length())
        {
            // Finds the last character on the last permitted line. With a limit of 3 and five
            // lines laid out, entry 2 is used, and SourceEnd turns its character index into a cut
            // position in the string.
            const int32_t k = (*info->lineInfo)[m_lineLimit - 1].lastCharacterIndex;
            const int32_t cut = std::clamp(SourceEnd(k), 0, int32_t(shown.size()));
            ApplyText(Str(shown.substr(0, size_t(cut))), true);
            m_textComponent->set_text(Str(U16(m_text) + kLabelSuffix));
        }
    }
    if (m_forceTextMeshUpdate)
    {
        // A one-shot request: the flag is cleared before the rebuild, and the layout is then
        // current for whoever reads character positions next.
        m_forceTextMeshUpdate = false;
        m_textComponent->RebuildNow(true);
    }
    MarkCaretDirty();
    m_scrollbarUpdatePending = true;
    m_updatingLabel = false;
}

// The caret object's geometry, in the registry's last graphic phase.

void RGX_InputField::Rebuild(ZorvaEngine::UI::CanvasUpdate phase)
{
    if (phase == ZorvaEngine::UI::CanvasUpdate::LateBeforeRender)
        UpdateCaretGeometry();
}

void RGX_InputField::UpdateCaretGeometry()
{
    // Leaves the renderer untouched when editing happens in the keyboard's own box. Otherwise one
    // mesh is created on first use, refilled on each pass, and destroyed by OnDisable.
    if (!EditsInPlace() || !Alive(m_caretRenderer))
        return;
    if (!Alive(m_caretMesh))
    {
        m_caretMesh = Tarvik::New<ZorvaEngine::Mesh>();
        m_caretMesh->set_hideFlags(ZorvaEngine::HideFlags::DontSave);
    }
    FillCaretMesh(m_caretMesh);
    m_caretRenderer->SetMesh(m_caretMesh);
}

// Writes one of three results into the mesh: nothing, selection quads, or a caret quad. The index
// pairs are reconciled first because both builders read them, and each exit disposes the builder.
void RGX_InputField::FillCaretMesh(ZorvaEngine::Mesh* mesh)
{
    VertexHelper* builder = Tarvik::New<VertexHelper>();
    if (!m_hasFocus && !m_keepSelectionVisible)
    {
        // Filling from an empty builder wipes the quads of the previous pass, so a caret or
        // selection disappears once it is no longer wanted.
        builder->FillMesh(mesh);
        builder->Dispose();
        return;
    }
    // Character indices lead here and the string indices follow. If both flags are set, this block
    // runs first, so the character positions win and the next block converts them back from the
    // fresh string indices.
    if (m_charPositionsDirty)
    {
        set_anchorStringIndexInternal(StringIndexFromCharIndex(m_anchorCharIndex));
        set_focusStringIndexInternal(StringIndexFromCharIndex(m_focusCharIndex));
        m_charPositionsDirty = false;
    }
    if (m_stringPositionsDirty)
    {
        set_anchorCharIndexInternal(CharIndexFromStringIndex(get_anchorStringIndexInternal()));
        set_focusCharIndexInternal(CharIndexFromStringIndex(get_focusStringIndexInternal()));
        m_stringPositionsDirty = false;
    }
    // A read-only field takes the selection path even with nothing selected. Anchor and focus then
    // coincide, no quad is added, and so no caret appears.
    if (HasSelection() || m_readOnly)
    {
        BuildSelectionQuads(builder);
        RaiseTextSelected();
    }
    else
    {
        BuildCaretQuad(builder);
        RaiseTextSelectionEnded();
    }
    builder->FillMesh(mesh);
    builder->Dispose();
}

// The four vertices are allocated once and reused. BuildCaretQuad rewrites position and colour on
// each pass, while the texture coordinates stay as set here.
void RGX_InputField::CreateCaretVertices()
{
    m_caretVertices = Tarvik::Array<UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        (*m_caretVertices)[i] = UIVertex::plainVertex;
        (*m_caretVertices)[i].uv0 = ZorvaEngine::Vector2(0.0f, 0.0f);
    }
}

// Places the caret from the laid-out characters, scrolls it into view when it moved, and adds one
// quad in the text's local space. During the dark half of a blink it returns at once, so neither
// scrolling nor the stored position is touched.
void RGX_InputField::BuildCaretQuad(VertexHelper* builder)
{
    if (!m_caretVisible)
        return;
    if (m_caretVertices == nullptr)
        CreateCaretVertices();
    const int32_t count = CharacterCount();
    if (count == 0)
        return;
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    const auto& characters = *info->characterInfo;
    // The index may lie one past the last character, so it is clamped to a valid entry. The zero
    // count was ruled out above, which keeps the upper bound at 0 or more.
    const int32_t c = std::clamp(get_anchorCharIndexInternal(), 0, count - 1);
    const RGX_CharacterInfo& here = characters[c];
    bool lineStart = c == 0;
    if (!lineStart && info->lineInfo != nullptr && here.lineNumber >= 0 && here.lineNumber < info->lineInfo->Length())
        lineStart = (*info->lineInfo)[here.lineNumber].firstCharacterIndex == c;
    Vector2 start;
    float height;
    bool visible;
    if (lineStart)
    {
        start = Vector2(here.origin, here.descender);
        height = here.ascender - here.descender;
        visible = here.visible;
    }
    else
    {
        const RGX_CharacterInfo& before = characters[c - 1];
        start = Vector2(before.xAdvance, before.descender);
        height = before.ascender - before.descender;
        visible = before.visible;
    }
    if (m_touchKeyboard != nullptr)
        SetKeyboardSelection(get_anchorStringIndexInternal(), 0);
    // A focused field scrolls when the caret has moved or an adjustment was requested; an
    // unfocused one needs the request. m_lastCaretPosition must be updated after this comparison,
    // or movement would go unnoticed.
    if (m_hasFocus ? (start != m_lastCaretPosition || m_forceViewportAdjust) : m_forceViewportAdjust)
        KeepCaretInViewport(start, height, visible);
    m_lastCaretPosition = start;

    const float bottom = start.y, top = start.y + height;
    ZorvaEngine::Canvas* canvas = m_textComponent->get_canvas();
    // The division keeps the width constant in pixels under canvas scaling. A caret width of 1 at
    // scale factor 2 gives (1 + 1) / 2 = 1 unit. A missing canvas or a factor of zero falls back
    // to 1.
    const float scale = Alive(canvas) && canvas->get_scaleFactor() > 0.0f ? canvas->get_scaleFactor() : 1.0f;
    const float width = float(m_caretWidth + 1) / scale;
    const Vector3 corners[4] = {
        {start.x, bottom, 0.0f}, {start.x, top, 0.0f}, {start.x + width, top, 0.0f}, {start.x + width, bottom, 0.0f}};
    const Color32 colour = Color32::ImplicitFromColor(get_caretColor());
    for (int32_t i = 0; i < 4; ++i)
    {
        (*m_caretVertices)[i].position = corners[i];
        (*m_caretVertices)[i].color = colour;
    }
    builder->AddUIVertexQuad(m_caretVertices);
    if (ZorvaEngine::UI::BaseInput* input = get_inputSource())
        input->set_compositionCursorPos(Vector2(start.x, float(ZorvaEngine::Screen::get_height()) - start.y));
}

// Draws one rectangle per selected line and keeps the focus end in view. The character indices are
// derived again from the string indices, so the string positions decide what is highlighted.
void RGX_InputField::BuildSelectionQuads(VertexHelper* builder)
{
    const int32_t anchor = ClampCharIndex(CharIndexFromStringIndex(get_anchorStringIndexInternal()));
    const int32_t focus = ClampCharIndex(CharIndexFromStringIndex(get_focusStringIndexInternal()));
    m_anchorCharIndex = anchor;
    m_focusCharIndex = focus;
    const int32_t count = CharacterCount();
    if (count == 0)
        return;
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    const auto& characters = *info->characterInfo;
    if (m_touchKeyboard != nullptr)
    {
        // The keyboard wants a start and a length, whichever way the selection was dragged. With
        // one unit per character, anchor 5 and focus 2 give from = 2, otherEnd = 5 and a length of
        // 3.
        const bool anchorFirst = anchor < focus;
        const int32_t from = SourceIndex(std::min(anchor, focus));
        const int32_t otherEnd = anchorFirst ? get_focusStringIndexInternal() : get_anchorStringIndexInternal();
        SetKeyboardSelection(from, otherEnd - from);
    }
    {
        const RGX_CharacterInfo& f = characters[std::min(focus, count - 1)];
        Vector2 start(f.origin, f.descender);
        // A focus past the last character has no entry of its own, so the right edge of the
        // character before it is used. With 5 characters and focus 5, that is the xAdvance of
        // character 4.
        if (focus >= count && focus > 0)
            start.x = characters[focus - 1].xAdvance;
        KeepCaretInViewport(start, f.ascender - f.descender, true);
    }
    int32_t first = std::min(std::max(0, anchor), std::max(0, focus));
    // The upper index is exclusive, hence the minus one: anchor 2 and focus 5 highlight characters
    // 2 to 4. Equal ends make last smaller than first, and the block below is skipped.
    const int32_t last = std::max(anchor, focus) - 1;
    // lineCount is capped by the array length, so the line lookups below stay in bounds.
    const int32_t lineCount = info->lineInfo != nullptr ? std::min(info->lineCount, info->lineInfo->Length()) : 0;
    if (last >= first && lineCount > 0)
    {
        int32_t line = std::clamp(characters[first].lineNumber, 0, lineCount - 1);
        int32_t lineEnd = (*info->lineInfo)[line].lastCharacterIndex;
        UIVertex vertex = UIVertex::plainVertex;
        vertex.color = Color32::ImplicitFromColor(m_selectionColor);
        vertex.uv0 = Vector2(0.0f, 0.0f);
        for (int32_t i = first; i <= last && i < count; ++i)
        {
            if (i != lineEnd && i != last)
                continue;
            const RGX_LineInfo& lineInfo = (*info->lineInfo)[line];
            const float x0 = characters[first].origin;
            float x1 = characters[i].xAdvance;
            // For a carriage return followed by a line feed, the right edge comes from the
            // carriage return, so the second half of the pair does not affect the rectangle's
            // width.
            if (i > 0 && characters[i].character == 10 && characters[i - 1].character == 13)
                x1 = characters[i - 1].xAdvance;
            const float y0 = lineInfo.descender, y1 = lineInfo.ascender;
            // Triangles refer to vertices by index in the shared builder, so the count must be
            // read before this line's four corners are added.
            const int32_t n = builder->get_currentVertCount();
            const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (const Vector2& corner : corners)
            {
                vertex.position = Vector3(corner.x, corner.y, 0.0f);
                builder->AddVert(vertex);
            }
            builder->AddTriangle(n, n + 1, n + 2);
            builder->AddTriangle(n + 2, n + 3, n);
            first = i + 1;
            ++line;
            if (line < lineCount)
                lineEnd = (*info->lineInfo)[line].lastCharacterIndex;
            else
                break;
        }
    }
    m_scrollbarUpdatePending = true;
}

// Keeping the caret in view.

void RGX_InputField::KeepCaretInViewport(Vector2 start, float height, bool visible)
{
    // Moves the text, not the viewport, by the amount the caret sticks out on each side. start is
    // in the text's local space, so the anchored position is added to compare it with the
    // viewport's edges.
    if (!Alive(m_viewport) || !Alive(m_textComponent))
        return;
    RectTransform* text = m_textComponent->get_rectTransform();
    const ZorvaEngine::Rect view = m_viewport->get_rect();
    const float vMinX = view.get_xMin(), vMaxX = view.get_xMax(), vMinY = view.get_yMin(), vMaxY = view.get_yMax();
    const ZorvaEngine::Vector4 margin = m_textComponent->get_margin();
    // Each move changes the anchored position that the following checks read again, so later
    // corrections build on earlier ones. The caret object is synchronized each time to stay over
    // the text.
    auto move = [&](Vector2 by)
    {
        text->set_anchoredPosition(text->get_anchoredPosition() + by);
        SyncCaretTransform();
    };
    // A negative value is the overflow on the right. With vMaxX 100, the caret at 108, no margin
    // and caret width 1, the result is -9 and the text moves 9 units left. In multi-line fields an
    // invisible character, such as a trailing space, does not cause this scroll.
    const float right = vMaxX - (start.x + text->get_anchoredPosition().x + margin.z + float(m_caretWidth));
    if (right < 0.0f && !(get_multiLine() && !visible))
        move(Vector2(right, 0.0f));
    // Checked after the right side, so the left edge wins if the two conflict.
    const float left = (start.x + text->get_anchoredPosition().x - margin.x) - vMinX;
    if (left < 0.0f)
        move(Vector2(-left, 0.0f));
    if (m_lineMode != LineMode::SingleLine)
    {
        const float top = vMaxY - (start.y + text->get_anchoredPosition().y + height);
        // The small tolerance keeps rounding errors from causing repeated tiny moves.
        if (top < -0.0001f)
        {
            move(Vector2(0.0f, top));
            m_scrollbarUpdatePending = true;
        }
        const float bottom = (start.y + text->get_anchoredPosition().y) - vMinY;
        if (bottom < 0.0f)
        {
            move(Vector2(0.0f, -bottom));
            m_scrollbarUpdatePending = true;
        }
    }
    // Deleting at the left edge would otherwise leave the caret there with the preceding text
    // hidden, so extra text is pulled into view after a backspace.
    if (m_lastEditWasBackspace)
    {
        const int32_t count = CharacterCount();
        if (count > 0)
        {
            const auto& characters = *m_textComponent->get_textInfo()->characterInfo;
            const float a = text->get_anchoredPosition().x;
            const float firstX = a + characters[0].origin - margin.x;
            const float lastX = a + characters[count - 1].origin + margin.z;
            float shift = 0.0f;
            // The shift is at most half the viewport and never more than the hidden part. In a
            // view from 0 to 200, firstX -40 moves the text by 40, and firstX -300 moves it by
            // 100.
            if (start.x + a <= vMinX + 0.0001f && firstX < vMinX)
                shift = std::min((vMaxX - vMinX) * 0.5f, vMinX - firstX);
            else if (firstX < vMinX && lastX < vMaxX)
                shift = std::min(vMaxX - lastX, vMinX - firstX);
            if (shift != 0.0f)
                move(Vector2(shift, 0.0f));
        }
        m_lastEditWasBackspace = false;
    }
    m_forceViewportAdjust = false;
}

// The caret mesh uses the text's local coordinates, so the two rectangles must match exactly for
// the quads to line up. Call this after every move of the text.
void RGX_InputField::SyncCaretTransform()
{
    if (!Alive(m_textComponent) || !Alive(m_caretRectTransform))
        return;
    RectTransform* text = m_textComponent->get_rectTransform();
    RectTransform* caret = m_caretRectTransform;
    // Comparing first avoids writing to the transform when nothing differs.
    const bool same =
        caret->get_localPosition() == text->get_localPosition() &&
        caret->get_localRotation() == text->get_localRotation() && caret->get_localScale() == text->get_localScale() &&
        caret->get_anchorMin() == text->get_anchorMin() && caret->get_anchorMax() == text->get_anchorMax() &&
        caret->get_anchoredPosition() == text->get_anchoredPosition() &&
        caret->get_sizeDelta() == text->get_sizeDelta() && caret->get_pivot() == text->get_pivot();
    if (same)
        return;
    caret->set_localPosition(text->get_localPosition());
    caret->set_localRotation(text->get_localRotation());
    caret->set_localScale(text->get_localScale());
    caret->set_anchorMin(text->get_anchorMin());
    caret->set_anchorMax(text->get_anchorMax());
    caret->set_anchoredPosition(text->get_anchoredPosition());
    caret->set_sizeDelta(text->get_sizeDelta());
    caret->set_pivot(text->get_pivot());
}

// Blinking.

void RGX_InputField::StartCaretBlink()
{
    // Starts at most one routine: m_blinkRoutine stays set while one runs. A rate of zero or less
    // means a steady caret and needs no routine.
    if (!m_hasFocus)
        return;
    if (m_caretBlinkRate > 0.0f)
    {
        if (m_blinkRoutine == nullptr)
            m_blinkRoutine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(CaretBlinkRoutine()));
    }
    else
        m_caretVisible = true;
}

// Resets the phase instead of the routine, which reads m_blinkStartTime on every pass. The caret
// therefore stays lit for the first half period after typing.
void RGX_InputField::RestartCaretBlink()
{
    if (!m_hasFocus)
        return;
    m_caretVisible = true;
    m_blinkStartTime = ZorvaEngine::Time::get_unscaledTime();
    StartCaretBlink();
}

Tarvik::Enumerator RGX_InputField::CaretBlinkRoutine()
{
    m_caretVisible = true;
    co_yield nullptr;
    // Also runs while a selection is merely kept visible, and ends by itself once the state or the
    // rate no longer calls for blinking.
    while ((m_hasFocus || m_keepSelectionVisible) && m_caretBlinkRate > 0.0f)
    {
        const float period = 1.0f / m_caretBlinkRate;
        // The caret is lit in the first half of each period. At rate 2 the period is 0.5 seconds;
        // 0.6 seconds after the start the remainder is 0.1, below 0.25, so it is visible.
        const bool visible =
            std::fmod(ZorvaEngine::Time::get_unscaledTime() - m_blinkStartTime, period) < period * 0.5f;
        if (visible != m_caretVisible)
        {
            m_caretVisible = visible;
            // Selection rectangles do not blink, so a phase change needs no redraw while one
            // exists.
            if (!HasSelection())
                MarkCaretDirty();
        }
        co_yield nullptr;
    }
    // Clearing the handle lets StartCaretBlink launch a new routine later.
    m_blinkRoutine = nullptr;
}

// Scrolling.

void RGX_InputField::ScrollTextTo(float relative)
{
    // Maps 0 to the top of the text and 1 to its bottom. With a preferred height of 500 and a
    // viewport of 200, 0.5 places the text at y = 150. Without a usable layout nothing moves.
    if (!Alive(m_viewport) || !Alive(m_textComponent))
        return;
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    if (info == nullptr || info->lineInfo == nullptr || info->lineCount == 0 ||
        info->lineCount > info->lineInfo->Length())
        return;
    RectTransform* text = m_textComponent->get_rectTransform();
    const float y = (m_textComponent->get_preferredHeight() - m_viewport->get_rect().get_height()) * relative;
    text->set_anchoredPosition(Vector2(text->get_anchoredPosition().x, y));
    SyncCaretTransform();
}

void RGX_InputField::SyncScrollbar()
{
    if (!Alive(m_verticalScrollbar) || !Alive(m_textComponent) || !Alive(m_viewport))
        return;
    // OnScrollbarMoved sees this flag and ignores the notification, so a value taken from the text
    // is not applied to the text again.
    m_settingScrollbar = true;
    const float preferred = m_textComponent->get_preferredHeight();
    const float view = m_viewport->get_rect().get_height();
    // A text that fits has nothing to scroll: a full-size bar at the top, never a division by zero.
    const bool scrolls = preferred > view;
    m_verticalScrollbar->set_size(scrolls ? view / preferred : 1.0f);
    // The inverse of ScrollTextTo: y = 150 with 300 units of hidden height gives 0.5, and the bar
    // size for the same text is 200 / 500 = 0.4.
    const float value =
        scrolls ? m_textComponent->get_rectTransform()->get_anchoredPosition().y / (preferred - view) : 0.0f;
    m_verticalScrollbar->set_value(value);
    m_scrollPosition = value;
}

void RGX_InputField::OnScrollbarMoved(float value)
{
    if (m_settingScrollbar)
    {
        m_settingScrollbar = false;
        return;
    }
    // Positions outside 0 to 1 would push the text past its ends, so they are ignored.
    if (value < 0.0f || value > 1.0f)
        return;
    ScrollTextTo(value);
    m_scrollPosition = value;
}

void RGX_InputField::OnScroll(PointerEventData* eventData)
{
    if (!Alive(m_textComponent) || !Alive(m_viewport) || eventData == nullptr)
        return;
    const float preferred = m_textComponent->get_preferredHeight();
    if (preferred < m_viewport->get_rect().get_height())
        return;
    RGX_TextInfo* info = m_textComponent->get_textInfo();
    const int32_t lines = info != nullptr ? std::max(1, info->lineCount) : 1;
    // One notch at sensitivity 1 moves by one line's share: with 10 lines and a delta of -1, the
    // position grows by 0.1. Using at least one line avoids a division by zero.
    m_scrollPosition = std::clamp(
        m_scrollPosition + (1.0f / float(lines)) * -eventData->get_scrollDelta().y * m_scrollSensitivity, 0.0f, 1.0f);
    ScrollTextTo(m_scrollPosition);
    // Without focus, FillCaretMesh builds no caret or selection unless the selection is being
    // kept, so the wheel position is not pulled back to the caret.
    m_hasFocus = false;
    if (Alive(m_verticalScrollbar))
    {
        m_settingScrollbar = true;
        m_verticalScrollbar->set_value(m_scrollPosition);
    }
}

void RGX_InputField::ScrollByPage(bool up)
{
    if (!Alive(m_viewport) || !Alive(m_textComponent))
        return;
    const float h = m_viewport->get_rect().get_height();
    const ZorvaEngine::Bounds bounds = m_textComponent->get_textBounds();
    const float textY = m_textComponent->get_transform()->get_position().y;
    const float viewY = m_viewport->get_position().y;
    float offset;
    if (up)
    {
        const float textTop = textY + bounds.get_max().y;
        const float viewTop = viewY + m_viewport->get_rect().get_yMax();
        offset = viewTop > textTop + h ? h : viewTop - textTop;
    }
    else
    {
        const float textBottom = textY + bounds.get_min().y;
        const float viewBottom = viewY + m_viewport->get_rect().get_yMin();
        offset = viewBottom > textBottom + h ? h : viewBottom - textBottom;
    }
    RectTransform* text = m_textComponent->get_rectTransform();
    text->set_anchoredPosition(text->get_anchoredPosition() + Vector2(0.0f, offset));
    SyncCaretTransform();
    // The text was moved directly, so the next LateUpdate has to bring the scrollbar in line
    // through SyncScrollbar.
    m_scrollbarUpdatePending = true;
}
} // namespace Zorva::Text
