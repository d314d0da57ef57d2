#pragma once
// The GUI clip stack of one GUI state: nested clip rectangles (absolute, in GUI space) pushed by groups,
// scroll views and windows while OnGUI runs, and the GUI matrix. It converts the event's mouse into the
// innermost clip's coordinates, says whether the mouse is inside the visible part, and during a repaint
// points the device at the clip and loads the clip-texture matrix that cuts GUI drawing at its edges.

#include "Modules/IMGUI/RectOffset.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

struct GUIClipRecord
{
    Rectf visibleRect;
    Rectf pushedRect;
    Vector2f scrollOffset;
    Vector2f accumulatedScrollOffset;
    Vector2f renderOffset;
};

struct GUIOuterTransform
{
    Matrix4x4f matrix;
    Matrix4x4f inverse;
    Rectf outerRect;
};

class GUIClipState
{
public:
    GUIClipState();

    void Push(GUIEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(GUIEvent& event);
    // Refused with a log entry when the matrix has no inverse.
    void SetMatrix(GUIEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }
    Rectf GetVisibleRect() const { return m_VisibleRect; }
    float GetScale() const { return m_ScaleFactor; }
    bool IsMouseInsideVisibleRect() const { return m_MouseInside != 0; }
    int GetDepth() const { return static_cast<int>(m_Stack.size()); }
    const GUIClipRecord* GetTop() const { return m_Stack.empty() ? nullptr : &m_Stack.back(); }

    void BeginFrame(GUIEvent& event);
    // Reports unbalanced pushes (not for Ignore and Used) and gives the event its absolute mouse back.
    void EndFrame(GUIEvent& event);
    // Empties the stack without a report (after a script exception).
    void Clear() { m_Stack.clear_dealloc(); }
    void Apply(GUIEvent& event);

private:
    Vector2f ToClipSpace(const Vector2f& absolute) const;
    void SetUpDevice(const GUIEvent& event, const GUIClipRecord& top);

    dynamic_array<GUIClipRecord> m_Stack;
    dynamic_array<GUIOuterTransform> m_OuterTransforms;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Matrix4x4f m_Combined;
    Matrix4x4f m_InverseCombined;
    Vector2f m_AbsoluteMouse;
    Vector2f m_AbsoluteLastMouse;
    Rectf m_VisibleRect;
    float m_ScaleFactor;
    int32_t m_MouseInside;
};

// Loads the clip-texture matrix that maps the rect's edges to the clip texture's inner texels.
void SetGUIClipRect(const Rectf& rect);
// The clip rect last loaded, in device pixels.
Rectf GetGUIClipRect();
// The matrix SetGUIClipRect loads for a rect (already aligned).
Matrix4x4f GUIClipTextureMatrix(const Rectf& rect);

// The 16 x 16 single-channel "ZorvaGUIClip" texture, made on first use and bound to "_GUIClipTexture".
Texture2D* GetGUIClipTexture();
// Shutdown: the texture is forgotten so that a restarted engine makes it again.
void CleanupGUIClipTexture();
