/*
 * Works out a scale factor and a reference pixels-per-unit value for a root canvas and writes both
 * to it. Handle chooses the calculation, by render mode first and then by scale mode, and every
 * calculation ends in the same two setters, which pass on a value only when it differs from the
 * last one sent. OnEnable must find the canvas before Handle can run, and OnDisable sends neutral
 * values through the same setters.
 */
#include "packages/ui/CanvasScaler.h"

#include "ScriptAPI/Core/Display.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

#include <cmath>

namespace ZorvaEngine::UI
{
namespace
{
// Components of a reference resolution this close to 0 would divide the screen by 0.
constexpr float kMinReferenceComponent = 1e-5f;

// Keeps the sign of a tiny value: -0.000001 becomes -0.00001, while 0 becomes +0.00001. Values at
// or beyond the limit pass unchanged.
float AwayFromZero(float value)
{
    if (value > -kMinReferenceComponent && value < kMinReferenceComponent)
        return value < 0.0f ? -kMinReferenceComponent : kMinReferenceComponent;
    return value;
}
} // namespace

// The components are adjusted separately, so (800, 0) is stored as (800, 0.00001) and the width is
// left as given.
void CanvasScaler::set_referenceResolution(Vector2 value)
{
    m_ReferenceResolution = Vector2(AwayFromZero(value.x), AwayFromZero(value.y));
}

void CanvasScaler::OnEnable()
{
    UIBehaviour::OnEnable();
    // Handle tests m_Canvas and does nothing without it, so the lookup has to come first.
    m_Canvas = GetComponent<Canvas>();
    Handle();
}

// Puts the canvas back to scale 1 and 100 pixels per unit. The remembered values change along with
// it, so enabling again sends whatever Handle computes that differs from these.
void CanvasScaler::OnDisable()
{
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
    UIBehaviour::OnDisable();
}

void CanvasScaler::Handle()
{
    // A nested canvas is left alone; its scaler writes nothing from here.
    if (!ZorvaEngine::Object::op_Implicit(m_Canvas) || !m_Canvas->get_isRootCanvas())
        return;
    // Tested before the scale mode, so m_UiScaleMode has no effect on a world-space canvas.
    if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize:
        HandleConstantPixelSize();
        break;
    case ScaleMode::ScaleWithScreenSize:
        HandleScaleWithScreenSize();
        break;
    case ScaleMode::ConstantPhysicalSize:
        HandleConstantPhysicalSize();
        break;
    }
}

// Screen size and DPI play no part here: the dynamic pixels-per-unit setting itself serves as the
// scale factor.
void CanvasScaler::HandleWorldCanvas()
{
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

// Compares the screen with the reference resolution on both axes and reduces the two ratios to one
// scale. A 1920x1080 screen against a reference of 800x600 gives 2.4 for the width and 1.8 for the
// height, the numbers used below.
void CanvasScaler::HandleScaleWithScreenSize()
{
    Vector2 screenSize(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
    const int32_t display = m_Canvas->get_targetDisplay();
    Tarvik::Array<Display*>* displays = Display::get_displays();
    // Display 0, a missing array or an index past its end keeps the size taken from Screen above.
    if (display > 0 && displays != nullptr && display < displays->Length())
    {
        Display* target = (*displays)[display];
        screenSize = Vector2(float(target->get_renderingWidth()), float(target->get_renderingHeight()));
    }
    float scale = 0.0f;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // Blending in log space makes doubling and halving cancel out: ratios of 2 and 0.5 have
        // logs 1 and -1, which at weight 0.5 blend to 0, a scale of 1. A plain average would give
        // 1.25. Weight 0 follows the width and weight 1 the height.
        const float logWidth = std::log2(screenSize.x / m_ReferenceResolution.x);
        const float logHeight = std::log2(screenSize.y / m_ReferenceResolution.y);
        const float logWeighted = Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
        scale = std::pow(2.0f, logWeighted);
        break;
    }
    case ScreenMatchMode::Expand:
        // The smaller ratio, 1.8 in the example, makes the canvas about 1067x600 units, so the
        // reference area fits whole and one axis gains room.
        scale = std::min(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::Shrink:
        // The larger ratio, 2.4 in the example, makes the canvas 800x450 units, so neither axis
        // exceeds the reference and one may lose room.
        scale = std::max(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    }
    SetScaleFactor(scale);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

// Makes one canvas unit equal one physical unit, by dividing the dots per inch by the number of
// chosen units in an inch.
void CanvasScaler::HandleConstantPhysicalSize()
{
    const float currentDpi = Screen::get_dpi();
    // A reported DPI of 0 would give a scale of 0, so the fallback setting takes its place.
    const float dpi = currentDpi == 0.0f ? m_FallbackScreenDPI : currentDpi;
    float unitsPerInch = 1.0f;
    switch (m_PhysicalUnit)
    {
    case Unit::Centimeters:
        unitsPerInch = 2.54f;
        break;
    case Unit::Millimeters:
        unitsPerInch = 25.4f;
        break;
    case Unit::Inches:
        unitsPerInch = 1.0f;
        break;
    case Unit::Points:
        unitsPerInch = 72.0f;
        break;
    case Unit::Picas:
        unitsPerInch = 6.0f;
        break;
    }
    // At 96 DPI with points this is 96 / 72, about 1.33 pixels to a point.
    SetScaleFactor(dpi / unitsPerInch);
    // Sprite sizes must follow the unit as well: 100 pixels per unit, points and a sprite DPI of
    // 96 give 100 * 72 / 96 = 75.
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * unitsPerInch / m_DefaultSpriteDPI);
}

// The comparison is exact and made against the last value sent from here, not the canvas's own, so
// a scale set on the canvas by other code stays until the computed value changes.
void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    if (scaleFactor == m_PrevScaleFactor)
        return;
    m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

// Works like SetScaleFactor with its own remembered value, so a change in one setting does not
// resend the other.
void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
        return;
    m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::CanvasScaler::ScaleMode, ZorvaEngine::UI::CanvasScaler,
                            ZorvaEngine::UI::kUIImage, "CanvasScaler/ScaleMode");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::CanvasScaler::ScreenMatchMode, ZorvaEngine::UI::CanvasScaler,
                            ZorvaEngine::UI::kUIImage, "CanvasScaler/ScreenMatchMode");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::CanvasScaler::Unit, ZorvaEngine::UI::CanvasScaler,
                            ZorvaEngine::UI::kUIImage, "CanvasScaler/Unit");

TARVIK_REGISTER(ZorvaEngine::UI::CanvasScaler, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "CanvasScaler")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::CanvasScaler;
    // Marks the working state below, which unlike the settings carries no SerializeField: the
    // canvas is looked up on enable, and the two previous values merely record what was last sent.
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Constructor<>();
    r.Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode).Attribute<SerializeField>();
    r.Field("m_ReferencePixelsPerUnit", &CanvasScaler::m_ReferencePixelsPerUnit).Attribute<SerializeField>();
    r.Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor).Attribute<SerializeField>();
    r.Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution).Attribute<SerializeField>();
    r.Field("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode).Attribute<SerializeField>();
    r.Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight).Attribute<SerializeField>();
    r.Field("m_PhysicalUnit", &CanvasScaler::m_PhysicalUnit).Attribute<SerializeField>();
    r.Field("m_FallbackScreenDPI", &CanvasScaler::m_FallbackScreenDPI).Attribute<SerializeField>();
    r.Field("m_DefaultSpriteDPI", &CanvasScaler::m_DefaultSpriteDPI).Attribute<SerializeField>();
    r.Field("m_DynamicPixelsPerUnit", &CanvasScaler::m_DynamicPixelsPerUnit).Attribute<SerializeField>();
    r.Field("m_Canvas", &CanvasScaler::m_Canvas).Flags(kPrivate);
    r.Field("m_PrevScaleFactor", &CanvasScaler::m_PrevScaleFactor).Flags(kPrivate);
    r.Field("m_PrevReferencePixelsPerUnit", &CanvasScaler::m_PrevReferencePixelsPerUnit).Flags(kPrivate);
    r.Method("get_uiScaleMode", &CanvasScaler::get_uiScaleMode);
    r.Method("set_uiScaleMode", &CanvasScaler::set_uiScaleMode);
    r.Method("get_referencePixelsPerUnit", &CanvasScaler::get_referencePixelsPerUnit);
    r.Method("set_referencePixelsPerUnit", &CanvasScaler::set_referencePixelsPerUnit);
    r.Method("get_scaleFactor", &CanvasScaler::get_scaleFactor);
    r.Method("set_scaleFactor", &CanvasScaler::set_scaleFactor);
    r.Method("get_referenceResolution", &CanvasScaler::get_referenceResolution);
    r.Method("set_referenceResolution", &CanvasScaler::set_referenceResolution);
    r.Method("get_screenMatchMode", &CanvasScaler::get_screenMatchMode);
    r.Method("set_screenMatchMode", &CanvasScaler::set_screenMatchMode);
    r.Method("get_matchWidthOrHeight", &CanvasScaler::get_matchWidthOrHeight);
    r.Method("set_matchWidthOrHeight", &CanvasScaler::set_matchWidthOrHeight);
    r.Method("get_physicalUnit", &CanvasScaler::get_physicalUnit);
    r.Method("set_physicalUnit", &CanvasScaler::set_physicalUnit);
    r.Method("get_fallbackScreenDPI", &CanvasScaler::get_fallbackScreenDPI);
    r.Method("set_fallbackScreenDPI", &CanvasScaler::set_fallbackScreenDPI);
    r.Method("get_defaultSpriteDPI", &CanvasScaler::get_defaultSpriteDPI);
    r.Method("set_defaultSpriteDPI", &CanvasScaler::set_defaultSpriteDPI);
    r.Method("get_dynamicPixelsPerUnit", &CanvasScaler::get_dynamicPixelsPerUnit);
    r.Method("set_dynamicPixelsPerUnit", &CanvasScaler::set_dynamicPixelsPerUnit);
    r.Method("OnEnable", &CanvasScaler::OnEnable);
    r.Method("OnDisable", &CanvasScaler::OnDisable);
    r.Method("Update", &CanvasScaler::Update);
    r.Method("Handle", &CanvasScaler::Handle);
    r.Method("HandleWorldCanvas", &CanvasScaler::HandleWorldCanvas);
    r.Method("HandleConstantPixelSize", &CanvasScaler::HandleConstantPixelSize);
    r.Method("HandleScaleWithScreenSize", &CanvasScaler::HandleScaleWithScreenSize);
    r.Method("HandleConstantPhysicalSize", &CanvasScaler::HandleConstantPhysicalSize);
    r.Method("SetScaleFactor", &CanvasScaler::SetScaleFactor);
    r.Method("SetReferencePixelsPerUnit", &CanvasScaler::SetReferencePixelsPerUnit);
}
