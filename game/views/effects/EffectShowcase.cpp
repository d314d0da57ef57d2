#include "game/views/effects/EffectShowcase.h"

#include "game/util/GameImage.h"
#include "game/views/effects/EffectScripts.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/KeyCode.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/Physics/Collider.h"
#include "packages/ui/Core/Graphic.h"
#include "packages/ui/Core/Text.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Game
{
using ZorvaEngine::GameObject;
using ZorvaEngine::Object;

namespace
{
void TintBoth(ZorvaEngine::UI::Graphic* a, ZorvaEngine::UI::Graphic* b, bool on)
{
    const ZorvaEngine::Color colour(1, 1, 1, on ? 1.0f : EffectShowcase::kOffAlpha);
    Tarvik::Ref<ZorvaEngine::UI::Graphic>(a)->set_color(colour);
    Tarvik::Ref<ZorvaEngine::UI::Graphic>(b)->set_color(colour);
}

std::string Filled(std::string pattern, const std::string& first, const std::string& second)
{
    pattern.replace(pattern.find("{0}"), 3, first);
    pattern.replace(pattern.find("{1}"), 3, second);
    return pattern;
}
} // namespace

EffectShowcase::EffectShowcase() : spawned(Tarvik::New<Tarvik::List<GameObject*>>()) {}

void EffectShowcase::Start()
{
    ZorvaEngine::Transform* own = get_transform();
    std::vector<std::pair<std::string, GameObject*>> children;
    for (int32_t i = 0; i < own->get_childCount(); ++i)
    {
        GameObject* child = own->GetChild(i)->get_gameObject();
        children.emplace_back(child->get_name()->ToUtf8(), child);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    prefabs = Tarvik::Array<GameObject*>::New(int32_t(children.size()));
    for (size_t i = 0; i < children.size(); ++i)
        (*prefabs)[int32_t(i)] = children[i].second;
    ZorvaEngine::Transform* camera = Tarvik::Ref<ZorvaEngine::Camera>(ZorvaEngine::Camera::get_main())->get_transform();
    cameraStartPosition = camera->get_position();
    cameraStartRotation = camera->get_rotation();
    StartCoroutine(Tarvik::String::New("CleanUp"));
    UpdateTexts();
}

void EffectShowcase::UpdateTexts()
{
    GameObject* selected = (*Tarvik::Ref<Tarvik::Array<GameObject*>>(prefabs))[index];
    Tarvik::Ref<ZorvaEngine::UI::Text>(nameText)->set_text(Tarvik::Ref<GameObject>(selected)->get_name());
    const std::string counter = Filled(kCounterFormat, std::to_string(index + 1), std::to_string(prefabs->Length()));
    Tarvik::Ref<ZorvaEngine::UI::Text>(counterText)->set_text(Tarvik::String::New(counter.c_str()));
}

void EffectShowcase::Previous()
{
    const int32_t count = Tarvik::Ref<Tarvik::Array<GameObject*>>(prefabs)->Length();
    index = index - 1 < 0 ? count - 1 : index - 1;
    UpdateTexts();
}

void EffectShowcase::Next()
{
    const int32_t count = Tarvik::Ref<Tarvik::Array<GameObject*>>(prefabs)->Length();
    index = index + 1 >= count ? 0 : index + 1;
    UpdateTexts();
}

GameObject* EffectShowcase::Spawn()
{
    GameObject* prefab = (*Tarvik::Ref<Tarvik::Array<GameObject*>>(prefabs))[index];
    auto* instance = Tarvik::Cast<GameObject>(Object::Instantiate(prefab));
    ZorvaEngine::Transform* at = Tarvik::Ref<GameObject>(instance)->get_transform();
    at->set_position(ZorvaEngine::Vector3(0, at->get_position().y, 0));
    instance->SetActive(true);
    auto* particles = instance->GetComponentInChildren<ZorvaEngine::ParticleSystem>();
    if (Object::op_Implicit(particles) && particles->get_main().get_loop())
    {
        GameObject* holder = particles->get_gameObject();
        holder->AddComponent<ParticleStopTimer>();
        holder->AddComponent<ParticleAutoDestroy>();
    }
    spawned->Add(instance);
    return instance;
}

void EffectShowcase::Clear()
{
    for (int32_t i = spawned->Count() - 1; i >= 0; --i)
    {
        if (Object::op_Implicit((*spawned)[i]))
            Object::Destroy((*spawned)[i]);
        spawned->RemoveAt(i);
    }
}

void EffectShowcase::ToggleRenderer()
{
    Tarvik::Ref<ZorvaEngine::Renderer> renderer(toggledRenderer);
    renderer->set_enabled(!renderer->get_enabled());
    TintBoth(rendererButtonA, rendererButtonB, renderer->get_enabled());
}

void EffectShowcase::ToggleOrbit()
{
    Orbiter::orbitEnabled = !Orbiter::orbitEnabled;
    TintBoth(orbitButtonA, orbitButtonB, Orbiter::orbitEnabled);
}

void EffectShowcase::ToggleSlowMotion()
{
    const bool wasOn = slowMotion;
    slowMotion = !slowMotion;
    ZorvaEngine::Time::set_timeScale(wasOn ? 1.0f : kSlowScale);
    TintBoth(slowButtonA, slowButtonB, !wasOn);
}

void EffectShowcase::Update()
{
    if (ZorvaEngine::Input::GetKeyDown(ZorvaEngine::KeyCode::LeftArrow))
        Previous();
    else if (ZorvaEngine::Input::GetKeyDown(ZorvaEngine::KeyCode::RightArrow))
        Next();
    else if (ZorvaEngine::Input::GetKeyDown(ZorvaEngine::KeyCode::Delete))
        Clear();
    if (ZorvaEngine::Input::GetMouseButtonDown(0))
        ClickOnGround();
    const float wheel = ZorvaEngine::Input::GetAxis(Tarvik::String::New(kWheelAxis));
    if (wheel != 0.0f)
        Zoom(wheel);
    if (ZorvaEngine::Input::GetMouseButtonDown(2))
        ResetCamera();
}

void EffectShowcase::ClickOnGround()
{
    auto* camera = Tarvik::Ref<ZorvaEngine::Camera>(ZorvaEngine::Camera::get_main()).operator->();
    const ZorvaEngine::Ray ray = camera->ScreenPointToRay(ZorvaEngine::Input::get_mousePosition());
    ZorvaEngine::RaycastHit hit{};
    if (!Tarvik::Ref<ZorvaEngine::Collider>(ground)->Raycast(ray, hit, kGroundDistance))
        return;
    ZorvaEngine::Transform* at = Spawn()->get_transform();
    at->set_position(hit.get_point() + at->get_position());
}

void EffectShowcase::Zoom(float wheel)
{
    ZorvaEngine::Transform* camera =
        Tarvik::Ref<ZorvaEngine::Camera>(ZorvaEngine::Camera::get_main())->get_transform();
    camera->Translate(ZorvaEngine::Vector3(0, 0, wheel > 0.0f ? 1.0f : -1.0f), ZorvaEngine::Space::Self);
}

void EffectShowcase::ResetCamera()
{
    ZorvaEngine::Transform* camera =
        Tarvik::Ref<ZorvaEngine::Camera>(ZorvaEngine::Camera::get_main())->get_transform();
    camera->set_position(cameraStartPosition);
    camera->set_rotation(cameraStartRotation);
}

Tarvik::Enumerator EffectShowcase::CleanUp()
{
    auto* wait = Tarvik::New<ZorvaEngine::WaitForSeconds>(kCleanUpInterval);
    for (;;)
    {
        co_yield wait;
        for (int32_t i = spawned->Count() - 1; i >= 0; --i)
            if (!Object::op_Implicit((*spawned)[i]))
                spawned->RemoveAt(i);
    }
}
} // namespace Game

TARVIK_REGISTER(Game::EffectShowcase, Game::kGameImage, "Game", "EffectShowcase")
{
    using T = Game::EffectShowcase;
    r.Field("toggledRenderer", &T::toggledRenderer);
    r.Field("ground", &T::ground);
    r.Field("slowButtonA", &T::slowButtonA);
    r.Field("slowButtonB", &T::slowButtonB);
    r.Field("orbitButtonA", &T::orbitButtonA);
    r.Field("orbitButtonB", &T::orbitButtonB);
    r.Field("rendererButtonA", &T::rendererButtonA);
    r.Field("rendererButtonB", &T::rendererButtonB);
    r.Field("nameText", &T::nameText);
    r.Field("counterText", &T::counterText);
    r.Field("prefabs", &T::prefabs);
    r.Field("index", &T::index);
    r.Field("slowMotion", &T::slowMotion);
    r.Field("cameraStartPosition", &T::cameraStartPosition);
    r.Field("cameraStartRotation", &T::cameraStartRotation);
    r.Field("spawned", &T::spawned);
    r.Method("Start", &T::Start);
    r.Method("Update", &T::Update);
    r.Method("Previous", &T::Previous);
    r.Method("Next", &T::Next);
    r.Method("Spawn", &T::Spawn);
    r.Method("Clear", &T::Clear);
    r.Method("ToggleRenderer", &T::ToggleRenderer);
    r.Method("ToggleOrbit", &T::ToggleOrbit);
    r.Method("ToggleSlowMotion", &T::ToggleSlowMotion);
    r.Method("CleanUp", &T::CleanUp);
}
