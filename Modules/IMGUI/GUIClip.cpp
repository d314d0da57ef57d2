/*
 * Keeps the nested clip rectangles of a GUI frame and converts the mouse and the drawing into the
 * space of the innermost one. BeginFrame stores the event's mouse in absolute coordinates; Push,
 * Pop and SetMatrix then change the stack or the matrix and end in Apply, which rebuilds what
 * depends on them and writes the converted mouse into the event. On a repaint, Apply also sets the
 * device's matrices and the clip rect, which is mapped onto a small texture with an empty border.
 * EndFrame puts the absolute mouse back into the event.
 */
#include "Modules/IMGUI/GUIClip.h"

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Shaders/GlobalShaderProperties.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const char* const kClipSource = "./Modules/IMGUI/GUIClip";
const Rectf kOuterRect(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
// The offset of 10000 cancels the rect's origin of -10000, so with an empty stack ToClipSpace
// shifts nothing and the GUI matrix alone converts.
const GUIClipRecord kDefaultRecord = {kOuterRect, kOuterRect, Vector2f(10000.0f, 10000.0f), Vector2f(0.0f, 0.0f),
                                      Vector2f(0.0f, 0.0f)};
constexpr int32_t kBuiltinMatrixGUIClip = 14;

Rectf s_GUIClipRect(0.0f, 0.0f, 1.0f, 1.0f);
PPtr<Texture2D> s_ClipTexture;

// Homogeneous; a point at infinity maps to the origin.
Vector2f MapPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m[0] * p.x + m[4] * p.y + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[15];
    if (std::fabs(w) <= 0.0000001f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

// All four corners are mapped because a rotation can make any of them the extreme one: a 10 by 20
// rect turned by 90 degrees yields a box of 20 by 10.
Rectf BoundsOfMappedRect(const Matrix4x4f& m, const Rectf& r)
{
    const Vector2f corners[4] = {MapPoint(m, Vector2f(r.x, r.y)), MapPoint(m, Vector2f(r.x + r.width, r.y)),
                                 MapPoint(m, Vector2f(r.x, r.y + r.height)),
                                 MapPoint(m, Vector2f(r.x + r.width, r.y + r.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector2f& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rectf(minX, minY, maxX - minX, maxY - minY);
}

// Left and top edges count, right and bottom don't, so a point on the edge shared by two adjacent
// rects is in only one, and an empty rect holds none.
bool Inside(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

float ColumnLength(const Matrix4x4f& m, int column)
{
    const float* c = m.m_Data + column * 4;
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}
} // namespace

GUIClipState::GUIClipState()
    : m_Stack(kMemEditorGui), m_OuterTransforms(kMemEditorGui), m_AbsoluteMouse(0, 0), m_AbsoluteLastMouse(0, 0),
      m_VisibleRect(kOuterRect), m_ScaleFactor(1.0f), m_MouseInside(0)
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Combined.SetIdentity();
    m_InverseCombined.SetIdentity();
}

// The given rect is relative to the parent's content. The record holds it in the space of the GUI
// matrix, cut to the parent, and visibleRect's corner plus scrollOffset is the origin of the new
// clip's content.
void GUIClipState::Push(GUIEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
                        bool resetOffset)
{
    Vector2f scroll = scrollOffset;
    float x = rect.x, y = rect.y, width = rect.width, height = rect.height;
    Vector2f parentAccumulated(0.0f, 0.0f);
    Vector2f parentRender(0.0f, 0.0f);
    if (!m_Stack.empty())
    {
        const GUIClipRecord& parent = m_Stack.back();
        x = parent.visibleRect.x + parent.scrollOffset.x + rect.x;
        y = parent.visibleRect.y + parent.scrollOffset.y + rect.y;
        // Taken before x and y move to the parent's edge; taken later, the part cut off on the
        // left or top would be added on the far side.
        const float absoluteRight = x + rect.width;
        const float absoluteBottom = y + rect.height;
        if (x < parent.visibleRect.x)
        {
            // The cut goes into the scroll so that the content stays put. With a parent at 100
            // without scroll, a rect at -30 of width 80 starts at 70: the scroll becomes -30, x
            // becomes 100 and the width 50, and the content origin is still 100 - 30 = 70.
            scroll.x += x - parent.visibleRect.x;
            x = parent.visibleRect.x;
        }
        if (y < parent.visibleRect.y)
        {
            scroll.y += y - parent.visibleRect.y;
            y = parent.visibleRect.y;
        }
        const float right = std::min(absoluteRight, parent.visibleRect.x + parent.visibleRect.width);
        const float bottom = std::min(absoluteBottom, parent.visibleRect.y + parent.visibleRect.height);
        // For a rect wholly beyond the parent, right is less than x; the max turns that into a
        // width of 0 instead of a negative one.
        width = std::max(right, x) - x;
        height = std::max(bottom, y) - y;
        parentAccumulated = parent.accumulatedScrollOffset;
        parentRender = parent.renderOffset;
    }
    GUIClipRecord record;
    record.pushedRect = rect;
    if (!resetOffset)
    {
        record.visibleRect = Rectf(x, y, width, height);
        record.scrollOffset = scroll;
        record.accumulatedScrollOffset = scroll + parentAccumulated;
        record.renderOffset = renderOffset + parentRender;
    }
    else
    {
        // Undoes the matrix's scale about the rect's centre: at scale 2, k is about 0.5 and a rect
        // from 0 to 100 becomes 25 to 75. The small term keeps a scale of 0 from dividing by zero.
        // The scroll comes from the matrix's translation here, so the scrollOffset argument has no
        // effect.
        const float k = 1.0f / (m_Matrix.Get(0, 0) + 0.000001f);
        const float l = 1.0f / (m_Matrix.Get(1, 1) + 0.000001f);
        record.visibleRect =
            Rectf(x + width * (1.0f - k) * 0.5f, y + height * (1.0f - l) * 0.5f, width * k, height * l);
        record.scrollOffset = Vector2f(m_Matrix[12] * k, m_Matrix[13] * l);
        record.accumulatedScrollOffset = record.scrollOffset + parentAccumulated;
        record.renderOffset = record.scrollOffset + Vector2f(record.visibleRect.x, record.visibleRect.y) + renderOffset;
    }
    m_Stack.push_back(record);
    Apply(event);
}

void GUIClipState::Pop(GUIEvent& event)
{
    if (m_Stack.empty())
    {
        DebugStringToFile("Invalid GUIClip stack popping", kClipSource, 196, kLogModeError);
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::SetMatrix(GUIEvent& event, const Matrix4x4f& matrix)
{
    // Inverted into a local first, so that a singular matrix leaves the old pair in place.
    // m_Matrix and m_InverseMatrix must change together: one draws, the other converts the mouse.
    Matrix4x4f inverse;
    if (!matrix.InvertFull(inverse))
    {
        DebugStringToFile("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did "
                          "you scale by 0 on Z-axis?",
                          kClipSource, 324, kLogModeError);
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Apply(event);
}

void GUIClipState::BeginFrame(GUIEvent& event)
{
    // Must be read before Apply, which overwrites the event's mouse with clip coordinates. Later
    // conversions start from these two absolute points, so nested clips don't add up their shifts.
    m_AbsoluteMouse = event.mousePosition;
    m_AbsoluteLastMouse = event.mousePosition - event.delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Combined.SetIdentity();
    m_InverseCombined.SetIdentity();
    m_Stack.clear();
    m_OuterTransforms.clear();
    Apply(event);
}

void GUIClipState::EndFrame(GUIEvent& event)
{
    // On an ignored or used event leftover clips are not reported; the next BeginFrame clears
    // them.
    if (event.type != GUIEvent::kIgnore && event.type != GUIEvent::kUsed && !m_Stack.empty())
    {
        DebugStringToFile("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                          "balanced.",
                          kClipSource, 580, kLogModeError);
        m_Stack.clear_dealloc();
    }
    m_ScaleFactor = 1.0f;
    event.mousePosition = m_AbsoluteMouse;
    event.delta = m_AbsoluteMouse - m_AbsoluteLastMouse;
    SetGUIScreenSize(0, 0);
}

Vector2f GUIClipState::ToClipSpace(const Vector2f& absolute) const
{
    // The outer transform is the identity: only the GUI matrix converts.
    const Vector2f local = MapPoint(m_InverseMatrix, absolute);
    const GUIClipRecord& top = m_Stack.empty() ? kDefaultRecord : m_Stack.back();
    // With a clip at 100 and a scroll of -30, an absolute 120 under the identity matrix becomes
    // 120 - 70 = 50.
    return local - Vector2f(top.visibleRect.x + top.scrollOffset.x, top.visibleRect.y + top.scrollOffset.y);
}

void GUIClipState::Apply(GUIEvent& event)
{
    m_Combined = m_Matrix;
    m_InverseCombined = m_InverseMatrix;
    m_ScaleFactor = (ColumnLength(m_Combined, 0) + ColumnLength(m_Combined, 1)) * 0.5f;

    const Rectf bounds = BoundsOfMappedRect(m_InverseCombined, kOuterRect);
    if (!m_Stack.empty())
    {
        const GUIClipRecord& top = m_Stack.back();
        if (top.visibleRect.width > 0.00001f && top.visibleRect.height > 0.00001f && bounds.width > 0.00001f &&
            bounds.height > 0.00001f)
        {
            // Both rects are put into the clip's own coordinates before they are intersected. With
            // a scroll of -30 and a width of 50, the visible part of the content runs from 30 to
            // 80.
            const Rectf own(-top.scrollOffset.x, -top.scrollOffset.y, top.visibleRect.width, top.visibleRect.height);
            const Rectf moved(bounds.x - (top.visibleRect.x + top.scrollOffset.x),
                              bounds.y - (top.visibleRect.y + top.scrollOffset.y), bounds.width, bounds.height);
            const float left = std::max(own.x, moved.x);
            const float topEdge = std::max(own.y, moved.y);
            m_VisibleRect = Rectf(left, topEdge, std::min(own.x + own.width, moved.x + moved.width) - left,
                                  std::min(own.y + own.height, moved.y + moved.height) - topEdge);
        }
        else
            m_VisibleRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    else
        m_VisibleRect = bounds;

    event.mousePosition = ToClipSpace(m_AbsoluteMouse);
    // A wheel event carries the amount of scrolling in delta, not a mouse movement, so it must not
    // be replaced.
    if (event.type != GUIEvent::kScrollWheel)
        event.delta = event.mousePosition - ToClipSpace(m_AbsoluteLastMouse);

    // Compared in the space of the GUI matrix, where the stack's rects lie; event.mousePosition is
    // already relative to the clip and would not fit.
    const Vector2f mouse = MapPoint(m_InverseCombined, m_AbsoluteMouse);
    bool inside;
    if (!m_Stack.empty())
        inside = Inside(m_Stack.back().visibleRect, mouse);
    else
    {
        const float left = std::max(bounds.x, m_VisibleRect.x);
        const float top = std::max(bounds.y, m_VisibleRect.y);
        const float right = std::min(bounds.x + bounds.width, m_VisibleRect.x + m_VisibleRect.width);
        const float bottom = std::min(bounds.y + bounds.height, m_VisibleRect.y + m_VisibleRect.height);
        inside = right > left && bottom > top ? Inside(Rectf(left, top, right - left, bottom - top), mouse)
                                              : Inside(m_VisibleRect, mouse);
    }
    m_MouseInside = inside ? -1 : 0;

    if (event.type == GUIEvent::kRepaint)
        SetUpDevice(event, m_Stack.empty() ? kDefaultRecord : m_Stack.back());
}

void GUIClipState::SetUpDevice(const GUIEvent& event, const GUIClipRecord& top)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Vector2f size(std::max(top.visibleRect.width, 0.0f), std::max(top.visibleRect.height, 0.0f));
    const Vector2f offset = Vector2f(top.visibleRect.x, top.visibleRect.y) - top.renderOffset;
    float targetWidth = 0.0f, targetHeight = 0.0f;
    if (RenderTexture* active = RenderTexture::GetActive(0))
    {
        targetWidth = float(active->GetWidth());
        targetHeight = float(active->GetHeight());
    }
    else
    {
        int32_t w = 0, h = 0;
        if (!ShellGetDisplayRenderingSize(event.displayIndex, w, h) && GetScreenManagerPtr() != nullptr)
        {
            w = GetScreenManager().GetWidth();
            h = GetScreenManager().GetHeight();
        }
        targetWidth = float(w);
        targetHeight = float(h);
    }
    // The sizes are divisors below. Returning here leaves the previous GUI matrices and clip rect
    // in force.
    if (targetWidth <= 0.0f || targetHeight <= 0.0f)
        return;
    SetGUIScreenSize(int32_t(targetWidth), int32_t(targetHeight));

    const Vector2f scale(size.x / targetWidth, size.y / targetHeight);
    const Vector2f mapped = MapPoint(m_Combined, offset);
    const Vector2f position(mapped.x * scale.x, mapped.y * scale.y);
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(position.x, position.y, 0.0f), Quaternionf::identity(), Vector3f(scale.x, scale.y, 1.0f));
    Matrix4x4f model = trs;
    model *= m_Combined;

    device.SetViewport(RectInt(0, 0, int32_t(targetWidth), int32_t(targetHeight)));
    const Vector2f cornerMapped = MapPoint(m_Combined, Vector2f(-top.scrollOffset.x, -top.scrollOffset.y));
    const Vector2f corner(cornerMapped.x * scale.x, cornerMapped.y * scale.y);
    const float pixelsPerPoint = GetGUIState().m_PixelsPerPoint;
    Matrix4x4f projection;
    // The larger y is passed as the bottom, so y grows downwards. The window starts where the
    // matrix and the scale put the clip's top left content point.
    projection.SetOrtho(corner.x, corner.x + top.visibleRect.width / pixelsPerPoint,
                        corner.y + top.visibleRect.height / pixelsPerPoint, corner.y, -1.0f, 100.0f);
    // The model matrix is folded into the projection and the view is the identity, so vertices can
    // be given in the clip's own coordinates, the same space as m_VisibleRect.
    projection *= model;
    Matrix4x4f inverse;
    projection.InvertFull(inverse);
    SetGUIMatrices(projection, inverse);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    SetGUIClipRect(m_VisibleRect);
}

Matrix4x4f GUIClipTextureMatrix(const Rectf& rect)
{
    const float inf = std::numeric_limits<float>::infinity();
    Matrix4x4f m;
    m.SetIdentity();
    // The rect is mapped onto the inner 14 of the clip texture's 16 texels, from 1/16 to 15/16.
    // For x 100 and width 200 the factor is 0.004375, so 100 lands on 0.0625 and 300 on 0.9375;
    // points outside fall on the border. A change of the texture's size or border must change
    // these numbers too.
    m.Get(0, 0) = rect.width <= 0.0f ? inf : 0.875f / rect.width;
    m.Get(1, 1) = rect.height <= 0.0f ? inf : 0.875f / rect.height;
    m.Get(0, 3) = 0.0625f - rect.x * m.Get(0, 0);
    m.Get(1, 3) = 0.0625f - rect.y * m.Get(1, 1);
    m.Get(2, 2) = 0.0f;
    m.Get(3, 2) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

void SetGUIClipRect(const Rectf& rect)
{
    // Snapped before it is stored, so GetGUIClipRect and the shader matrix agree; it is kept even
    // without a device.
    s_GUIClipRect = SnapRectToPixels(rect);
    if (!HasGfxDevice())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.dirty = 1;
    values.matrices[kBuiltinMatrixGUIClip] = GUIClipTextureMatrix(s_GUIClipRect);
}

Rectf GetGUIClipRect()
{
    return s_GUIClipRect;
}

Texture2D* GetGUIClipTexture()
{
    if (Texture2D* existing = s_ClipTexture)
        return existing;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(125);
    texture->SetName("ZorvaGUIClip");
    texture->SetIsReadable(true);
    const int32_t size = 16;
    if (texture->InitTextureFromGraphicsFormat(size, size, kFormatAlpha8_UNorm, 0, 1, 1))
    {
        texture->UnshareTextureData();
        ImageReference image;
        if (texture->GetWritableImageData(image, 0, 0))
            for (int32_t y = 0; y < size; ++y)
            {
                uint8_t* row = image.GetRowPtr(y);
                for (int32_t x = 0; x < size; ++x)
                    row[x] = (x == 0 || y == 0 || x == size - 1 || y == size - 1) ? 0 : 255;
            }
        // Nearest filtering gives the clip a hard edge instead of a blend across the border.
        // Clamping makes coordinates far outside read the border's 0; repeating would show the
        // inside again.
        texture->SetFilterMode(kTexFilterNearest);
        texture->SetWrapMode(kTexWrapClamp);
        texture->UploadTexture();
    }
    s_ClipTexture = texture;
    GlobalShaderProperties::SetTexture(FastPropertyName("_GUIClipTexture"), texture->GetTextureID());
    return texture;
}

void CleanupGUIClipTexture()
{
    // The global property goes before the handle is dropped. The next GetGUIClipTexture then makes
    // and registers a new texture.
    if (!s_ClipTexture.IsNull())
        GlobalShaderProperties::RemoveTexture(FastPropertyName("_GUIClipTexture"));
    s_ClipTexture = PPtr<Texture2D>();
    s_GUIClipRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
}
