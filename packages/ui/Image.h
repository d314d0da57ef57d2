#pragma once
// ZorvaEngine.UI.Image as the game's scripts use it so far: the fill amount of a filled image. A change is
// stored clamped to 0 ... 1 and marks the vertices dirty for the next rebuild; an equal value changes
// nothing.

#include "packages/ui/Core/UIBehaviour.h"

namespace ZorvaEngine::UI
{
class Image : public UIBehaviour
{
    TARVIK_CLASS(Image, UIBehaviour)

public:
    Image() = default;

    float get_fillAmount() const { return m_FillAmount; }
    void set_fillAmount(float value);
    void SetVerticesDirty() { m_VerticesDirty = true; }

    float m_FillAmount = 1.0f;
    bool m_VerticesDirty = false;
};
} // namespace ZorvaEngine::UI
