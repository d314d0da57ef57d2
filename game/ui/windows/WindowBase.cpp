/*
 * Runs the life of a drawn window: waking registers and hides it, showing plays a sound and
 * switches the root on between two hooks, and hiding switches it off and raises Hidden. The two
 * Show forms differ only in the hook that gets the arguments and meet in Reveal; the timed forms
 * add a coroutine that ends in Hide. No separate shown flag is kept: the active state of the root
 * is the answer.
 */
#include "game/ui/windows/WindowBase.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace Game
{
namespace
{
Tarvik::String* Name(const char* text)
{
    return Tarvik::String::New(text);
}

// For the places where the root is required; the background is optional and is tested before use
// instead.
ZorvaEngine::GameObject* RootOf(ZorvaEngine::GameObject* root)
{
    return Tarvik::Ref<ZorvaEngine::GameObject>(root).operator->();
}
} // namespace

Tarvik::String* WindowBase::get_ShowSound()
{
    return Name(kShowSound);
}

Tarvik::String* WindowBase::get_HideSound()
{
    return Name(kHideSound);
}

int32_t WindowBase::get_SiblingIndex()
{
    return get_transform()->GetSiblingIndex();
}

bool WindowBase::get_IsShown()
{
    // Reads the root's own switch, so a root that is on under an inactive parent still counts as
    // shown.
    return RootOf(root)->get_activeSelf();
}

void WindowBase::Show()
{
    GameAudioManager::PlaySound(get_ShowSound(), 1, 1.0f);
    // Runs while a hidden window's root is still off, so a subclass can set its content before the
    // window appears.
    OnBeforeShow();
    Reveal();
}

void WindowBase::Show(Tarvik::Object* args)
{
    GameAudioManager::PlaySound(get_ShowSound(), 1, 1.0f);
    OnBeforeShow(args);
    Reveal();
}

void WindowBase::Reveal()
{
    // The root's parent is moved, not the root, so the window comes last among its siblings, where
    // UI is drawn on top. A root without a parent stays in place.
    if (get_BringToFront())
        if (ZorvaEngine::Transform* parent = RootOf(root)->get_transform()->get_parent())
            parent->SetAsLastSibling();
    RootOf(root)->SetActive(true);
    if (ZorvaEngine::Object::op_Inequality(background, nullptr))
        background->get_gameObject()->SetActive(true);
    // Unlike OnBeforeShow, this hook finds the root and the background already switched on.
    OnShown();
}

void WindowBase::ShowFor(float seconds)
{
    Show();
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(HideAfter(seconds)));
}

void WindowBase::ShowFor(Tarvik::Object* args, float seconds)
{
    Show(args);
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(HideAfter(seconds)));
}

// The coroutine hands the wait to the engine and resumes after it: with 2.5 the window closes
// about 2.5 seconds after it was shown, through the ordinary Hide with its sound, hook and Hidden
// event.
Tarvik::Enumerator WindowBase::HideAfter(float seconds)
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(seconds);
    Hide();
}

void WindowBase::Hide()
{
    // Still false during the Hide that Awake makes, so a window being set up does not play its
    // hide sound.
    if (ready)
        GameAudioManager::PlaySound(get_HideSound(), 1, 1.0f);
    // The hook still finds a shown window's root on; the Hidden handlers run last and get false
    // from get_IsShown.
    OnHiding();
    RootOf(root)->SetActive(false);
    if (ZorvaEngine::Object::op_Inequality(background, nullptr))
        background->get_gameObject()->SetActive(false);
    if (Hidden != nullptr)
        Hidden->Invoke();
}

float WindowBase::get_AnimationLength()
{
    // Zero stands for not yet known: any other length is kept, while a window without a clip is
    // looked up again on each call.
    if (!ZorvaEngine::Mathf::Approximately(animationLength, 0.0f))
        return animationLength;
    animationLength = LookUpAnimationLength();
    return animationLength;
}

float WindowBase::LookUpAnimationLength()
{
    // Only the default clip of the window's own Animation component counts.
    auto* animation = GetComponent<ZorvaEngine::Animation>();
    if (ZorvaEngine::Object::op_Equality(animation, nullptr))
        return 0.0f;
    ZorvaEngine::AnimationClip* clip = animation->get_clip();
    return ZorvaEngine::Object::op_Inequality(clip, nullptr) ? clip->get_length() : 0.0f;
}

void WindowBase::Awake()
{
    OnAwake();
    // A registry that is already set, by OnAwake for instance, is kept. Otherwise the container is
    // asked, and only if a project context exists and PopupService is bound there.
    if (registry == nullptr && Zorva::Kits::ProjectContext::HasInstance())
    {
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (container->HasBinding(Tarvik::TypeOf<PopupService>()))
            registry = container->Resolve<PopupService>();
    }
    // From here on a registry is required; the window enters it as an IWindow.
    Tarvik::Ref<KeyedObjectMap>(registry)->Register(static_cast<IWindow*>(this));
    animationLength = LookUpAnimationLength();
    // The window starts hidden even if its root was left switched on. OnHiding and any Hidden
    // handlers run here too; only the sound is held back, which is why ready is set afterwards.
    Hide();
    ready = true;
}

void WindowBase::Start()
{
    OnStart();
    // Moves the window to its parent's origin, wherever it was laid out. This follows OnStart, so
    // a local position set in that hook does not last.
    get_transform()->set_localPosition(ZorvaEngine::Vector3::get_zero());
}

void WindowBase::OnDestroy()
{
    // Covers a window that is destroyed without ever having had a registry.
    if (registry != nullptr)
        registry->Unregister(this);
}
} // namespace Game

TARVIK_REGISTER(Game::WindowBase, Game::kGameImage, "Game", "WindowBase")
{
    using Game::WindowBase;
    r.Implements<Game::IWindow>();
    r.Field("root", &WindowBase::root);
    r.Field("background", &WindowBase::background);
    r.Field("Hidden", &WindowBase::Hidden);
    r.Field("bringToFront", &WindowBase::bringToFront);
    r.Field("ready", &WindowBase::ready);
    r.Field("registry", &WindowBase::registry);
    r.Field("animationLength", &WindowBase::animationLength);
    r.Method("get_SiblingIndex", &WindowBase::get_SiblingIndex);
    r.Method("get_IsShown", &WindowBase::get_IsShown);
    // Show and ShowFor each have two forms under one name; the casts pick the overload to
    // register.
    r.Method("Show", static_cast<void (WindowBase::*)()>(&WindowBase::Show));
    r.Method("Show", static_cast<void (WindowBase::*)(Tarvik::Object*)>(&WindowBase::Show));
    r.Method("ShowFor", static_cast<void (WindowBase::*)(float)>(&WindowBase::ShowFor));
    r.Method("ShowFor", static_cast<void (WindowBase::*)(Tarvik::Object*, float)>(&WindowBase::ShowFor));
    r.Method("Hide", &WindowBase::Hide);
    r.Method("Back", &WindowBase::Back);
    r.Method("get_AnimationLength", &WindowBase::get_AnimationLength);
    r.Method("get_BringToFront", &WindowBase::get_BringToFront);
    r.Method("get_ShowSound", &WindowBase::get_ShowSound);
    r.Method("get_HideSound", &WindowBase::get_HideSound);
    r.Method("Awake", &WindowBase::Awake);
    r.Method("Start", &WindowBase::Start);
    r.Method("OnDestroy", &WindowBase::OnDestroy);
    r.Method("HideAfter", &WindowBase::HideAfter);
}
