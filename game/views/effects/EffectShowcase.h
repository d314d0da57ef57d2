#pragma once
// The tool scene that browses the game's effect prefabs (the children of its object): arrow keys or two buttons
// step through them, a click on the ground spawns the selected one there, delete clears what was spawned, the
// wheel zooms and the middle button puts the camera back; three buttons switch a renderer, the orbiters and
// slow motion.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class Collider;
class GameObject;
class Renderer;
namespace UI
{
class Graphic;
class Text;
} // namespace UI
} // namespace ZorvaEngine

namespace Game
{
class EffectShowcase : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EffectShowcase, ZorvaEngine::MonoBehaviour)

public:
    // "{0}" the selection from 1, "{1}" the prefab count.
    static constexpr const char* kCounterFormat = "{0} / {1}";
    static constexpr const char* kWheelAxis = "Mouse ScrollWheel";
    static constexpr float kGroundDistance = 9999.0f;
    static constexpr float kCleanUpInterval = 5.0f;
    static constexpr float kSlowScale = 0.33f;
    static constexpr float kOffAlpha = 0.33f;

    EffectShowcase();

    void Start();
    void Update();
    void UpdateTexts();
    void Previous();
    void Next();
    ZorvaEngine::GameObject* Spawn();
    void Clear();
    void ToggleRenderer();
    void ToggleOrbit();
    void ToggleSlowMotion();
    Tarvik::Enumerator CleanUp();

    ZorvaEngine::Renderer* toggledRenderer = nullptr;
    ZorvaEngine::Collider* ground = nullptr;
    ZorvaEngine::UI::Graphic* slowButtonA = nullptr;
    ZorvaEngine::UI::Graphic* slowButtonB = nullptr;
    ZorvaEngine::UI::Graphic* orbitButtonA = nullptr;
    ZorvaEngine::UI::Graphic* orbitButtonB = nullptr;
    ZorvaEngine::UI::Graphic* rendererButtonA = nullptr;
    ZorvaEngine::UI::Graphic* rendererButtonB = nullptr;
    ZorvaEngine::UI::Text* nameText = nullptr;
    ZorvaEngine::UI::Text* counterText = nullptr;
    Tarvik::Array<ZorvaEngine::GameObject*>* prefabs = nullptr;
    int32_t index = 0;
    bool slowMotion = false;
    ZorvaEngine::Vector3 cameraStartPosition{};
    ZorvaEngine::Quaternion cameraStartRotation{};
    Tarvik::List<ZorvaEngine::GameObject*>* spawned = nullptr;

private:
    void ClickOnGround();
    void Zoom(float wheel);
    void ResetCamera();
};
} // namespace Game
