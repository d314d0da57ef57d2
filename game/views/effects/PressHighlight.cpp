/*
 * Tints the renderer while its object is pressed and restores the shared material on release.
 * Awake hooks both handlers to the gesture and OnDestroy unhooks them. The tint goes onto a
 * material instance made for the press, so other objects using the shared material keep their
 * colour.
 */
#include "game/views/effects/PressHighlight.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Gestures/PressGesture.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Renderer.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
void PressHighlight::Awake()
{
    gesture = GetComponent<Zorva::Kits::PressGesture>();
    targetRenderer = GetComponent<ZorvaEngine::Renderer>();
    // Saved before any press, because get_material puts an instance on the renderer in place of
    // the shared material.
    savedMaterial = Tarvik::Ref<ZorvaEngine::Renderer>(targetRenderer)->get_sharedMaterial();
    // The delegates are kept in fields so that OnDestroy removes the same ones that were added
    // here.
    m_Press = Tarvik::Action<>::Create(this, &PressHighlight::OnPress);
    m_Release = Tarvik::Action<>::Create(this, &PressHighlight::OnRelease);
    Tarvik::Ref<Zorva::Kits::PressGesture>(gesture)->add_Pressed(m_Press);
    gesture->add_Released(m_Release);
}

void PressHighlight::OnDestroy()
{
    // The gesture may already be destroyed, or was never found; then there is nothing to unhook.
    if (!ZorvaEngine::Object::op_Implicit(gesture))
        return;
    gesture->remove_Pressed(m_Press);
    gesture->remove_Released(m_Release);
}

void PressHighlight::OnPress()
{
    ZorvaEngine::Material* instance = Tarvik::Ref<ZorvaEngine::Renderer>(targetRenderer)->get_material();
    instance->set_color(HighlightColour);
    // Only a real instance is remembered, since OnRelease destroys what is stored here and must
    // never destroy the shared material.
    if (instance != savedMaterial)
        m_Instance = instance;
}

void PressHighlight::OnRelease()
{
    // The shared material goes back first, so the renderer no longer uses the instance when it is
    // destroyed.
    Tarvik::Ref<ZorvaEngine::Renderer>(targetRenderer)->set_sharedMaterial(savedMaterial);
    // Every press makes a new instance once the shared material is back: the last one goes with the release.
    if (ZorvaEngine::Object::op_Implicit(m_Instance))
        ZorvaEngine::Object::Destroy(m_Instance);
    // Cleared so that a release without a new press finds nothing to destroy.
    m_Instance = nullptr;
}
} // namespace Game

using Game::PressHighlight;

TARVIK_REGISTER(PressHighlight, Game::kGameImage, "Game", "PressHighlight")
{
    r.Field("gesture", &PressHighlight::gesture);
    // Registered as "renderer", unlike the member's name, so a lookup by name must use that
    // string.
    r.Field("renderer", &PressHighlight::targetRenderer);
    r.Field("savedMaterial", &PressHighlight::savedMaterial);
    r.Field("HighlightColour", &PressHighlight::HighlightColour);
    r.Method("Awake", &PressHighlight::Awake);
    r.Method("OnDestroy", &PressHighlight::OnDestroy);
    r.Method("OnPress", &PressHighlight::OnPress);
    r.Method("OnRelease", &PressHighlight::OnRelease);
}
