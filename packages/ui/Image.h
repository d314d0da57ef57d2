#pragma once
// ZorvaEngine.UI.Image as the game's scripts use it so far: the fill amount of a filled image. A change is
// stored clamped to 0 ... 1 and marks the vertices dirty for the next rebuild; an equal value changes
// nothing.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"

namespace ZorvaEngine::UI
{
constexpr const char* kUIImage = "ZorvaEngine.UI.dll";

class Image : public MonoBehaviour
{
    TARVIK_CLASS(Image, MonoBehaviour)

public:
    Image() = default;

    float get_fillAmount() const { return m_FillAmount; }
    void set_fillAmount(float value);
    void SetVerticesDirty() { m_VerticesDirty = true; }

    float m_FillAmount = 1.0f;
    bool m_VerticesDirty = false;
};
} // namespace ZorvaEngine::UI
