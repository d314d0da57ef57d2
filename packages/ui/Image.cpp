#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine::UI
{
void Image::set_fillAmount(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    if (clamped == m_FillAmount)
        return;
    m_FillAmount = clamped;
    SetVerticesDirty();
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::Image, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Image")
{
    r.Field("m_FillAmount", &ZorvaEngine::UI::Image::m_FillAmount);
    r.Method("get_fillAmount", &ZorvaEngine::UI::Image::get_fillAmount);
    r.Method("set_fillAmount", &ZorvaEngine::UI::Image::set_fillAmount);
    r.Method("SetVerticesDirty", &ZorvaEngine::UI::Image::SetVerticesDirty);
}
