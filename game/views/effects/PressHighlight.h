#pragma once
// A piece that lights up while held: a press gives its renderer an own material instance tinted with the
// highlight colour, a release puts the shared material back and destroys that instance. The gesture and
// renderer sit on the same object.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

namespace ZorvaEngine
{
class Material;
class Renderer;
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class PressGesture;
}

namespace Game
{
class PressHighlight : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PressHighlight, ZorvaEngine::MonoBehaviour)

public:
    PressHighlight() = default;

    void Awake();
    void OnDestroy();
    void OnPress();
    void OnRelease();

    Zorva::Kits::PressGesture* gesture = nullptr;
    ZorvaEngine::Renderer* targetRenderer = nullptr;
    ZorvaEngine::Material* savedMaterial = nullptr;
    ZorvaEngine::Color HighlightColour{1, 0, 0, 1};

private:
    // Kept so that the same handlers are taken off again.
    Tarvik::Action<>* m_Press = nullptr;
    Tarvik::Action<>* m_Release = nullptr;
    // The tinted instance of the press under way.
    ZorvaEngine::Material* m_Instance = nullptr;
};
} // namespace Game
