/*
 * Drives the booster charge bar from two bus signals down to the animated ring and back up from a
 * tap. The presenter receives the signals and calls the HUD, which hands the calls to the button
 * component, and that one passes progress on to the ring. Readiness is decided in the presenter
 * from the raw numbers, while the ring works out by itself what fill to show. A tap travels the
 * other way, through the Clicked event and the HUD to the presenter, which fires an ItemSignal.
 * Initialize has to run before Dispose, since Dispose unhooks the delegates that Initialize
 * stored.
 */
#include "game/ui/battle/BoosterCharge.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/shop/GameItem.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace Game
{
using ZorvaEngine::GameObject;

// Turns a count into a fill between 0 and 1 and moves the ring there with a tween. With target 20,
// a current of 5 gives 0.25, while 19.5 gives 0.975 and is held at 0.95, so that a player does not
// take an unfinished ring for a full one.
void BoosterChargeRing::SetProgress(int32_t target, float current)
{
    const float ratio = current / float(target);
    // Compared with a tolerance because the ratio is a float division; a full bar is exempt from
    // the cap on the next line.
    const bool full = ZorvaEngine::Mathf::Approximately(ratio, 1.0f);
    const float shown = ratio > kAlmostFull && !full ? kAlmostFull : ratio;
    GameObject* markerObject = Tarvik::Ref<ZorvaEngine::Transform>(marker)->get_gameObject();
    // An empty bar snaps instead of tweening, so a reset shows at once and the marker does not sit
    // at the start of an empty ring.
    if (current == 0.0f)
    {
        SetFill(0.0f);
        Tarvik::Ref<GameObject>(markerObject)->SetActive(false);
        return;
    }
    // A ratio this small leaves the ring as it is: 1 of 200 is 0.005, so no tween starts and the
    // marker keeps its state.
    if (shown <= kNothing)
        return;
    // The getter reads the image's fill rather than a stored number, so the tween sets out from
    // what is on screen. Each step goes through SetFill, which keeps fill, marker and glow
    // together.
    ZorvaEngine::UI::Image* image = Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage).Get();
    BoosterChargeRing* self = this;
    Zorva::Kits::TweenKit::To(Tarvik::Func<float>::FromLambda([image] { return image->get_fillAmount(); }),
                              Tarvik::Action<float>::Create(this, &BoosterChargeRing::SetFill), shown, kFillSeconds)
        ->OnComplete(Tarvik::Action<>::FromLambda([self, full] { self->OnFillTweenComplete(full); }));
    // Set as the tween starts, not when it ends: the marker travels with the tip on the way to a
    // partial fill and is hidden for the whole run to a full one.
    Tarvik::Ref<GameObject>(markerObject)->SetActive(!full);
}

// The single place that writes the fill, used by the tween steps and by the reset to zero. The
// glow is lit for any fill other than zero and stays lit until OnFillTweenComplete switches it
// off.
void BoosterChargeRing::SetFill(float value)
{
    Tarvik::Ref<ZorvaEngine::Renderer>(glow)->set_enabled(value != 0.0f);
    Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage)->set_fillAmount(value);
    // A full turn is 360 degrees, negative to turn clockwise with the fill: a value of 0.25 puts
    // the marker at -90 degrees.
    Tarvik::Ref<ZorvaEngine::Transform>(marker)->set_localEulerAngles(ZorvaEngine::Vector3(0, 0, value * -360.0f));
}

// Ends the glow that SetFill lit during the tween. The flag was fixed when the tween was created,
// so the vibration belongs to that progress value and not to a later one.
void BoosterChargeRing::OnFillTweenComplete(bool full)
{
    if (full)
    {
        ZorvaEngine::Handheld::Vibrate();
        ZorvaEngine::Debug::Log(Tarvik::String::New(kFullLog));
    }
    Tarvik::Ref<ZorvaEngine::Renderer>(glow)->set_enabled(false);
}

namespace
{
// Builds a new callback object on each call. OnEnable and OnDisable therefore pass different
// objects, and removal depends on the event matching them by owner and method.
ZorvaEngine::Events::EventCallback* ClickListener(BoosterChargeButton* owner)
{
    return ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(
        owner, &BoosterChargeButton::OnButtonClick);
}

void SetTrigger(ZorvaEngine::Animator* animator, const char* name)
{
    Tarvik::Ref<ZorvaEngine::Animator>(animator)->SetTrigger(Tarvik::String::New(name));
}
} // namespace

void BoosterChargeButton::OnEnable()
{
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->AddListener(ClickListener(this));
}

// Mirrors OnEnable, so that switching the object off and on again does not leave the click hooked
// twice.
void BoosterChargeButton::OnDisable()
{
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->RemoveListener(ClickListener(this));
    StopPulse();
}

void BoosterChargeButton::OnButtonClick()
{
    // The event is null while nobody has subscribed.
    if (Clicked != nullptr)
        Clicked->Invoke();
}

void BoosterChargeButton::SetProgress(int32_t target, float current)
{
    Tarvik::Ref<BoosterChargeRing>(ring)->SetProgress(target, current);
}

void BoosterChargeButton::PlayReveal(float delay)
{
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(RevealRoutine(delay)));
}

// Brings the visible objects in line with the value on each call, but starts or stops the pulse
// just when the value changes. Further progress signals on a full bar therefore do not restart the
// five second wait.
void BoosterChargeButton::SetReady(bool value)
{
    // Done before the comparison below because ready starts out false: the presenter's first
    // SetReady(false) must still hide objects that the prefab may have left visible.
    Tarvik::Ref<GameObject>(Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_gameObject())->SetActive(value);
    Tarvik::Ref<GameObject>(readyObjectA)->SetActive(value);
    Tarvik::Ref<GameObject>(readyObjectB)->SetActive(value);
    if (value == ready)
        return;
    // Stored before the routine starts, since PulseRoutine tests this field on entry and would end
    // at once if it were still false.
    ready = value;
    if (value)
    {
        SetTrigger(animator, kReadyTrigger);
        m_Pulse = StartCoroutine(static_cast<Tarvik::IEnumerator*>(PulseRoutine()));
    }
    else
        StopPulse();
}

void BoosterChargeButton::SetMarkerActive(bool active)
{
    Tarvik::Ref<GameObject>(markerObject)->SetActive(active);
}

void BoosterChargeButton::StopPulse()
{
    // There is no handle when the bar has not been ready yet; clearing it afterwards makes a
    // second stop harmless.
    if (m_Pulse != nullptr)
        StopCoroutine(m_Pulse);
    m_Pulse = nullptr;
}

// Waits first and pulses second, so the ready animation has five seconds to itself before the
// first pulse.
Tarvik::Enumerator BoosterChargeButton::PulseRoutine()
{
    while (ready)
    {
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kPulseSeconds);
        // A routine stopped while waiting never gets here; one resumed after the bar went unready stops.
        if (!ready)
            break;
        SetTrigger(animator, kPulseTrigger);
    }
}

// The trigger and the two objects wait for the delay together, so nothing of the reveal shows
// early.
Tarvik::Enumerator BoosterChargeButton::RevealRoutine(float delay)
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(delay);
    SetTrigger(animator, kRevealTrigger);
    Tarvik::Ref<GameObject>(revealObjectA)->SetActive(true);
    Tarvik::Ref<GameObject>(revealObjectB)->SetActive(true);
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(revealHoldSeconds);
}

// Needs signalBus to be set already. The view is stored and reset before anything is subscribed,
// so the reset cannot wipe out progress that a signal has just delivered.
void BoosterChargePresenter::Initialize(BattleHud* hudView)
{
    view = hudView;
    rewardItem = GameItem::Create(kRewardKind, 1);
    rewardItem->set_Count(1);
    ResetView();
    // The delegates are kept in fields because Dispose must hand back the same ones to detach
    // them.
    m_Clicked = Tarvik::Action<>::Create(this, &BoosterChargePresenter::OnViewClicked);
    Tarvik::Ref<BattleHud>(view)->add_BoosterChargeClicked(m_Clicked);
    m_Reveal = Tarvik::Action<BoosterRevealSignal*>::Create(this, &BoosterChargePresenter::OnRevealSignal);
    m_Progress = Tarvik::Action<ChargeProgressSignal*>::Create(this, &BoosterChargePresenter::OnProgressSignal);
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    bus->Subscribe<BoosterRevealSignal>(m_Reveal);
    bus->Subscribe<ChargeProgressSignal>(m_Progress);
}

void BoosterChargePresenter::Dispose()
{
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    bus->Unsubscribe<BoosterRevealSignal>(m_Reveal);
    bus->Unsubscribe<ChargeProgressSignal>(m_Progress);
    Tarvik::Ref<BattleHud>(view)->remove_BoosterChargeClicked(m_Clicked);
}

void BoosterChargePresenter::ResetView()
{
    Tarvik::Ref<BattleHud> hud(view);
    // A target of 1 keeps the ratio a valid 0 / 1; the zero current then takes the ring's snap
    // branch.
    hud->SetBoosterChargeProgress(1, 0.0f);
    hud->SetBoosterChargeReady(false);
}

void BoosterChargePresenter::OnRevealSignal(BoosterRevealSignal* signal)
{
    Tarvik::Ref<BattleHud>(view)->PlayBoosterChargeReveal(Tarvik::Ref<BoosterRevealSignal>(signal)->get_Delay());
}

// Updates the ring first, then the ready state. At 10 of 10 the ring fills and the button appears;
// at 9.9 of 10 the ring stops at 0.95 and the button stays hidden.
void BoosterChargePresenter::OnProgressSignal(ChargeProgressSignal* signal)
{
    Tarvik::Ref<ChargeProgressSignal> s(signal);
    Tarvik::Ref<BattleHud> hud(view);
    hud->SetBoosterChargeProgress(s->Target, s->Current);
    if (s->Current >= float(s->Target))
    {
        GameAudioManager::PlaySound(Tarvik::String::New(kReadySound), 0, 1.0f);
        hud->SetBoosterChargeReady(true);
    }
    else
        hud->SetBoosterChargeReady(false);
}

// Sends the one reward item made in Initialize, the same instance for each tap. The bar is not
// changed here; it follows the next progress signal.
void BoosterChargePresenter::OnViewClicked()
{
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<ItemSignal>(ItemSignal::kSelected, rewardItem));
}
} // namespace Game

// The quoted names are plain strings: a member renamed in C++ keeps its old registered name until
// the string is changed too.
TARVIK_REGISTER(Game::BoosterRevealSignal, Game::kGameImage, "Game", "BoosterRevealSignal")
{
    r.Constructor<>();
    r.Field("Delay", &Game::BoosterRevealSignal::Delay);
    r.Method("get_Delay", &Game::BoosterRevealSignal::get_Delay);
}

TARVIK_REGISTER(Game::ChargeProgressSignal, Game::kGameImage, "Game", "ChargeProgressSignal")
{
    r.Constructor<>();
    r.Field("Target", &Game::ChargeProgressSignal::Target);
    r.Field("Current", &Game::ChargeProgressSignal::Current);
}

TARVIK_REGISTER(Game::BoosterChargeRing, Game::kGameImage, "Game", "BoosterChargeRing")
{
    using Game::BoosterChargeRing;
    r.Field("fillImage", &BoosterChargeRing::fillImage);
    r.Field("marker", &BoosterChargeRing::marker);
    r.Field("glow", &BoosterChargeRing::glow);
    r.Method("SetProgress", &BoosterChargeRing::SetProgress);
    r.Method("SetFill", &BoosterChargeRing::SetFill);
    r.Method("OnFillTweenComplete", &BoosterChargeRing::OnFillTweenComplete);
}

TARVIK_REGISTER(Game::BoosterChargeButton, Game::kGameImage, "Game", "BoosterChargeButton")
{
    using Game::BoosterChargeButton;
    r.Field("Clicked", &BoosterChargeButton::Clicked);
    r.Field("ring", &BoosterChargeButton::ring);
    r.Field("button", &BoosterChargeButton::button);
    r.Field("animator", &BoosterChargeButton::animator);
    r.Field("readyObjectA", &BoosterChargeButton::readyObjectA);
    r.Field("readyObjectB", &BoosterChargeButton::readyObjectB);
    r.Field("revealObjectA", &BoosterChargeButton::revealObjectA);
    r.Field("revealObjectB", &BoosterChargeButton::revealObjectB);
    r.Field("markerObject", &BoosterChargeButton::markerObject);
    r.Field("revealHoldSeconds", &BoosterChargeButton::revealHoldSeconds);
    r.Field("ready", &BoosterChargeButton::ready);
    r.Method("add_Clicked", &BoosterChargeButton::add_Clicked);
    r.Method("remove_Clicked", &BoosterChargeButton::remove_Clicked);
    r.Method("OnEnable", &BoosterChargeButton::OnEnable);
    r.Method("OnDisable", &BoosterChargeButton::OnDisable);
    r.Method("OnButtonClick", &BoosterChargeButton::OnButtonClick);
    r.Method("SetProgress", &BoosterChargeButton::SetProgress);
    r.Method("PlayReveal", &BoosterChargeButton::PlayReveal);
    r.Method("SetReady", &BoosterChargeButton::SetReady);
    r.Method("SetMarkerActive", &BoosterChargeButton::SetMarkerActive);
    r.Method("PulseRoutine", &BoosterChargeButton::PulseRoutine);
    r.Method("RevealRoutine", &BoosterChargeButton::RevealRoutine);
}

TARVIK_REGISTER(Game::BoosterChargePresenter, Game::kGameImage, "Game", "BoosterChargePresenter")
{
    using Game::BoosterChargePresenter;
    r.Constructor<>();
    // Registered as an injected field, unlike the two below, which Initialize fills; the bus has
    // to be in place before Initialize runs.
    Zorva::Kits::InjectField(r, "signalBus", &BoosterChargePresenter::signalBus);
    r.Field("view", &BoosterChargePresenter::view);
    r.Field("rewardItem", &BoosterChargePresenter::rewardItem);
    r.Method("Initialize", &BoosterChargePresenter::Initialize);
    r.Method("Dispose", &BoosterChargePresenter::Dispose);
    r.Method("ResetView", &BoosterChargePresenter::ResetView);
    r.Method("OnRevealSignal", &BoosterChargePresenter::OnRevealSignal);
    r.Method("OnProgressSignal", &BoosterChargePresenter::OnProgressSignal);
    r.Method("OnViewClicked", &BoosterChargePresenter::OnViewClicked);
}
