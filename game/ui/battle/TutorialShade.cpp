/*
 * Handles taps on the dimming shade and places the pointing hand and the highlight frame on
 * interface elements. The overlay calls the shade, which passes hand requests on to its
 * TutorialHand. A click travels the other way: the shade compares it with the hand's screen
 * position and raises Tapped with hit or miss, provided the hand is armed. Hand and frame each
 * move a separate part under the target, and a target that is gone parks and hides that part. A
 * looping scale tween, independent of the rest, runs while its object is enabled.
 */
#include "game/ui/battle/TutorialShade.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/LayerMask.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "packages/ui/Core/Graphic.h"
#include "packages/ui/EventSystem/EventData.h"

#include "Tarvik/Registration.h"

using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

namespace Game
{
namespace
{
Tarvik::Ref<ZorvaEngine::GameObject> ShadeObjectOf(ZorvaEngine::Component* component)
{
    return Tarvik::Ref<ZorvaEngine::GameObject>(component->get_gameObject());
}

// Under the parent at its centre, at scale 1; the world pose kept through the move first.
void PlaceOn(ZorvaEngine::RectTransform* part, ZorvaEngine::Transform* parent)
{
    part->SetParent(parent, true);
    // Must follow the move, which rewrites the local scale to keep the world size. Under a parent
    // scaled to 2 the move leaves 0.5, and this puts back 1, so the part takes on its parent's
    // scale.
    part->set_localScale(Vector3(1, 1, 1));
    part->set_anchoredPosition(Vector2(0, 0));
}
} // namespace

void TutorialHand::Attach(ZorvaEngine::Transform* target, Tarvik::String* layerName)
{
    Tarvik::Ref<ZorvaEngine::RectTransform> part(hand);
    if (!ZorvaEngine::Object::op_Implicit(target))
    {
        // Parked under home, so the hand no longer moves with the old target or gets destroyed
        // with it. The layer stays as last set.
        part->SetParent(home, true);
        ShadeObjectOf(part.operator->())->SetActive(false);
        return;
    }
    ShadeObjectOf(part.operator->())->SetActive(true);
    PlaceOn(part.Get(), target);
    SetLayer(layerName);
}

// Changes the layer of the effect's own object, not of the hand part. The name has to be in the
// project's layer table.
void TutorialHand::SetLayer(Tarvik::String* layerName)
{
    ShadeObjectOf(Tarvik::Ref<ZorvaEngine::Component>(effect).operator->())
        ->set_layer(ZorvaEngine::LayerMask::NameToLayer(layerName));
}

void TutorialHand::SetArmed(bool value)
{
    // The blocker catches pointer raycasts just while the hand is armed, so both values are
    // switched together.
    Tarvik::Ref<ZorvaEngine::UI::Graphic>(blocker)->set_raycastTarget(value);
    armed = value;
}

void TutorialShade::SetHandHome(ZorvaEngine::Transform* value)
{
    Tarvik::Ref<TutorialHand>(hand)->set_Home(value);
}

void TutorialShade::SetHandArmed(bool value)
{
    Tarvik::Ref<TutorialHand>(hand)->SetArmed(value);
}

void TutorialShade::PointHandAt(ZorvaEngine::Transform* target, Tarvik::String* layerName)
{
    Tarvik::Ref<TutorialHand>(hand)->Attach(target, layerName);
}

void TutorialShade::SetColor(ZorvaEngine::Color value)
{
    Tarvik::Ref<ZorvaEngine::UI::Graphic>(graphic)->set_color(value);
}

void TutorialShade::OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData)
{
    // An unarmed hand drops the click without raising the event, whereas a miss with an armed hand
    // still reports false.
    if (!ZorvaEngine::Object::op_Implicit(hand) || !hand->get_Armed())
        return;
    // The moving part is what the player sees; the hand's own object stays where the overlay put it.
    const Vector3 world = Tarvik::Ref<ZorvaEngine::RectTransform>(hand->hand)->get_position();
    // Click positions are in screen pixels, so the hand's world position is projected before
    // measuring. A hand at (400, 300) and a tap at (430, 340) are 50 apart, a hit if kHitRadius is
    // at least 50.
    const Vector3 screen = Tarvik::Ref<ZorvaEngine::Camera>(camera)->WorldToScreenPoint(world);
    const float distance = Vector2::Distance(Tarvik::Ref<ZorvaEngine::UI::PointerEventData>(eventData)->get_position(),
                                             Vector2(screen.x, screen.y));
    if (Tapped != nullptr)
        Tapped->Invoke(distance <= kHitRadius);
}

void TutorialFrame::Attach(ZorvaEngine::Transform* target, bool moveHome)
{
    Tarvik::Ref<ZorvaEngine::RectTransform> part(frame);
    if (!ZorvaEngine::Object::op_Implicit(target))
    {
        // Parks under this component's own transform, not under home as the hand does.
        part->SetParent(get_transform(), true);
        ShadeObjectOf(part.operator->())->SetActive(false);
        return;
    }
    ShadeObjectOf(part.operator->())->SetActive(true);
    PlaceOn(part.Get(), target);
    // The part was centred on the target first, so this second move keeps that world place while
    // the frame stops following the target.
    if (moveHome)
        part->SetParent(home, true);
}

// One cycle lasts twice kStepSeconds and ends at scale 1, from where the next shrink starts; -1
// loops without end.
void ScalePulse::Awake()
{
    sequence = TweenKit::NewSequence();
    ZorvaEngine::Transform* transform = get_transform();
    sequence->Append(TweenKit::Scale(transform, kLowScale, kStepSeconds));
    sequence->Append(TweenKit::Scale(transform, 1.0f, kStepSeconds));
    sequence->SetLoops(-1);
}

void ScalePulse::OnEnable()
{
    if (sequence != nullptr)
        sequence->Play();
}

// Pausing keeps the tween's progress, so OnEnable resumes mid-cycle.
void ScalePulse::OnDisable()
{
    if (sequence != nullptr)
        sequence->Pause();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(TutorialHand, kGameImage, "Game", "TutorialHand")
{
    r.Field("hand", &TutorialHand::hand);
    r.Field("blocker", &TutorialHand::blocker);
    r.Field("effect", &TutorialHand::effect);
    r.Field("home", &TutorialHand::home);
    r.Field("armed", &TutorialHand::armed);
    r.Method("Attach", &TutorialHand::Attach);
    r.Method("SetLayer", &TutorialHand::SetLayer);
    r.Method("SetArmed", &TutorialHand::SetArmed);
    r.Method("get_Armed", &TutorialHand::get_Armed);
    r.Method("set_Armed", &TutorialHand::set_Armed);
    r.Method("set_Home", &TutorialHand::set_Home);
}

TARVIK_REGISTER(TutorialShade, kGameImage, "Game", "TutorialShade")
{
    // The event system delivers clicks through this interface, so OnPointerClick depends on this
    // entry.
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Field("Tapped", &TutorialShade::Tapped);
    r.Field("hand", &TutorialShade::hand);
    r.Field("graphic", &TutorialShade::graphic);
    r.Field("camera", &TutorialShade::camera);
    r.Method("add_Tapped", &TutorialShade::add_Tapped);
    r.Method("remove_Tapped", &TutorialShade::remove_Tapped);
    r.Method("get_Camera", &TutorialShade::get_Camera);
    r.Method("set_Camera", &TutorialShade::set_Camera);
    r.Method("SetHandHome", &TutorialShade::SetHandHome);
    r.Method("SetHandArmed", &TutorialShade::SetHandArmed);
    r.Method("PointHandAt", &TutorialShade::PointHandAt);
    r.Method("SetColor", &TutorialShade::SetColor);
    r.Method("OnPointerClick", &TutorialShade::OnPointerClick);
}

TARVIK_REGISTER(TutorialFrame, kGameImage, "Game", "TutorialFrame")
{
    r.Field("frame", &TutorialFrame::frame);
    r.Field("home", &TutorialFrame::home);
    r.Method("Attach", &TutorialFrame::Attach);
    r.Method("set_Home", &TutorialFrame::set_Home);
}

TARVIK_REGISTER(ScalePulse, kGameImage, "Game", "ScalePulse")
{
    r.Field("sequence", &ScalePulse::sequence);
    r.Method("Awake", &ScalePulse::Awake);
    r.Method("OnEnable", &ScalePulse::OnEnable);
    r.Method("OnDisable", &ScalePulse::OnDisable);
}
