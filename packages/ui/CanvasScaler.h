/*
 * Holds the scaling settings as plain values and applies them from Update, which calls Handle each
 * frame. The inline setters store a value without touching the canvas, so a change has no effect
 * before the next Handle. The Handle methods are virtual, so a subclass can replace the rule of
 * one mode and keep the rest. The m_Prev fields carry state from one frame to the next, for
 * telling a changed value from an unchanged one.
 */
#pragma once
// ZorvaEngine.UI.CanvasScaler: on a root canvas, decides every frame the canvas's scale factor and reference
// pixels per unit, so that a layout made for one resolution fits any screen: a constant pixel size, a size
// matched to the screen against a reference resolution, or a constant physical size from the screen's DPI.
// The canvas is written only when a value changed.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UI/Canvas.h"

namespace ZorvaEngine::UI
{
class CanvasScaler : public UIBehaviour
{
    TARVIK_CLASS(CanvasScaler, UIBehaviour)

public:
    // The numbers are written out and the underlying type is fixed, so reordering the entries does
    // not change what a stored number means.
    enum class ScaleMode : int32_t
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum class ScreenMatchMode : int32_t
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };
    enum class Unit : int32_t
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    CanvasScaler() = default;

    ScaleMode get_uiScaleMode() { return m_UiScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() { return m_ScaleFactor; }
    // Whatever does not compare above 0.01 becomes 0.01: zero, a negative value and also NaN. The
    // field is public, and a direct write to it bypasses this floor.
    void set_scaleFactor(float value) { m_ScaleFactor = value > 0.01f ? value : 0.01f; }
    Vector2 get_referenceResolution() { return m_ReferenceResolution; }
    void set_referenceResolution(Vector2 value);
    ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    Unit get_physicalUnit() { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
    // Floored at 1, so 0.5 is stored as 1 and the value can serve as a divisor.
    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value > 1.0f ? value : 1.0f; }
    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() { Handle(); }

    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    float m_ReferencePixelsPerUnit = 100.0f;
    float m_ScaleFactor = 1.0f;
    Vector2 m_ReferenceResolution = Vector2(800, 600);
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0.0f;
    Unit m_PhysicalUnit = Unit::Points;
    float m_FallbackScreenDPI = 96.0f;
    float m_DefaultSpriteDPI = 96.0f;
    float m_DynamicPixelsPerUnit = 1.0f;
    Canvas* m_Canvas = nullptr;
    // These two start at the defaults of m_ScaleFactor and m_ReferencePixelsPerUnit, 1 and 100.
    // Keep each pair equal when changing a default.
    float m_PrevScaleFactor = 1.0f;
    float m_PrevReferencePixelsPerUnit = 100.0f;
};
} // namespace ZorvaEngine::UI

// A nested enum can be named from outside only once its class is complete, so these lines have to
// follow the class.
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::CanvasScaler::ScaleMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::CanvasScaler::ScreenMatchMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::CanvasScaler::Unit)
