/*
 * Builds ready-made tweens for bodies, audio, sprites, UI and materials out of the kit's generic
 * ones. Each shortcut wraps a getter and a setter on the target in script delegates, hands them to
 * TweenKit with an end value and a duration, and names the target so that control by target finds
 * the tween. Single-axis forms pass 0 for the other axes and then constrain the tween, so the
 * constraint must follow the creation. Blendable tweens and the jump keep running state in a small
 * script object shared by their callbacks. The registrations at the end expose shortcuts to
 * scripts by name.
 */
#include "game/util/tweens/TweenShortcuts.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Audio/AudioMixer.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Gradient.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/RectTransformUtility.h"
#include "packages/ui/Core/Graphic.h"
#include "packages/ui/Core/MeshEffects.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Image.h"
#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Slider.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
// The reached value of a blendable tween and the jump's running state, shared by a shortcut's callbacks.
class TweenShortcutState final : public Tarvik::Object
{
    TARVIK_CLASS(TweenShortcutState, Tarvik::Object)

public:
    // The part of a blendable tween's colour change already applied. It starts at zero in all four
    // components because the tween animates a difference, not a colour.
    ZorvaEngine::Color reached{0.0f, 0.0f, 0.0f, 0.0f};
    // The anchored y at the moment the jump's vertical tween starts, not when the shortcut is
    // called.
    float startY = 0.0f;
    // How far the jump must end above or below its start; meaningful once offsetSet is true.
    float offsetY = -1.0f;
    bool offsetSet = false;
    // Lets the jump's update callback ask its own sequence for progress and for whether it is
    // relative.
    Sequence* sequence = nullptr;
};

namespace
{
namespace Ease = Zorva::Kits::Ease;
namespace Axis = Zorva::Kits::Axis;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Color;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// The common path of most shortcuts. V is named by the caller because it picks the delegate types
// and the kind of tween. The kit sees nothing but two delegates, so without SetTarget a call such
// as TweenKit::Kill(source) could not match the tween to its object.
template <class V, class G, class S> Tweener* Make(Tarvik::Object* target, G get, S set, V endValue, float duration)
{
    Tweener* tween =
        TweenKit::To(Tarvik::Func<V>::FromLambda(get), Tarvik::Action<V>::FromLambda(set), endValue, duration);
    tween->SetTarget(target);
    return tween;
}

// Like Make, but the end is a single alpha while the callbacks still read and write a whole
// colour, for targets that have no separate alpha property.
template <class G, class S> Tweener* MakeFade(Tarvik::Object* target, G get, S set, float endAlpha, float duration)
{
    Tweener* tween = TweenKit::ToAlpha(Tarvik::Func<Color>::FromLambda(get), Tarvik::Action<Color>::FromLambda(set),
                                       endAlpha, duration);
    tween->SetTarget(target);
    return tween;
}

// Works on all four components and does not clamp, since a difference may be negative: from alpha
// 1 to 0.25 gives -0.75.
Color Minus(Color a, Color b)
{
    return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}

// Adds without clamping, so blended changes may add up to more than 1 or less than 0 before the
// setter gets them.
Color Plus(Color a, Color b)
{
    return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}

// get/set: the target's colour. The tween animates the difference from now, and every step adds only its
// own increment, so that blendable tweens on one colour add up.
template <class G, class S> Tweener* MakeBlendable(Tarvik::Object* target, G get, S set, Color endValue, float duration)
{
    // A fresh state for each tween; sharing one between tweens would mix up their increments.
    auto* state = Tarvik::New<TweenShortcutState>();
    // Taken at the call, so the end is reached from the colour as it is now. With red at 0.2, one
    // tween to 0.8 and another to 0.4 carry changes of 0.6 and 0.2, and run together they end at
    // 1.0.
    const Color change = Minus(endValue, get());
    // The getter reports the progress, not the target's colour, so the tween runs from zero to the
    // change whatever other tweens do to the colour meanwhile.
    Tweener* tween = TweenKit::To(Tarvik::Func<Color>::FromLambda([state] { return state->reached; }),
                                  Tarvik::Action<Color>::FromLambda(
                                      [state, get, set](Color value)
                                      {
                                          // The increment must be taken before reached is
                                          // overwritten, or it would be zero. If reached is 0.3
                                          // and the tween now says 0.45, just 0.15 is added to the
                                          // colour the target has at this moment.
                                          const Color step = Minus(value, state->reached);
                                          state->reached = value;
                                          set(Plus(get(), step));
                                      }),
                                  change, duration);
    tween->SetBlendable(true);
    tween->SetTarget(target);
    return tween;
}

// setNow: sets a colour at once; make: a colour tween towards a key's colour over seconds (may be null).
template <class N, class M>
Sequence* GradientSequence(ZorvaEngine::Gradient* gradient, float duration, N setNow, M make)
{
    // Chains one colour tween per key. With keys at 0, 0.25 and 1 and a duration of 4, the first
    // colour is set at once, the second tween lasts 1 second and the last takes the remaining 3.
    Sequence* sequence = TweenKit::NewSequence();
    Tarvik::Array<ZorvaEngine::GradientColorKey>* keys = Tarvik::Ref<ZorvaEngine::Gradient>(gradient)->get_colorKeys();
    // A gradient without a key array gives an empty sequence, not null.
    const int32_t count = keys == nullptr ? 0 : keys->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const ZorvaEngine::GradientColorKey key = (*keys)[i];
        // A first key at the very start needs no tween. Its colour is applied during this call,
        // before the sequence plays.
        if (i == 0 && key.time <= 0.0f)
        {
            setNow(key.color);
            continue;
        }
        // The last key takes what is left, so the sequence lasts the whole duration.
        const float seconds = i == count - 1 ? duration - sequence->Duration(false)
                                             : duration * (i == 0 ? key.time : key.time - (*keys)[i - 1].time);
        // A null tween, as for a material without the property, is skipped and adds no time.
        // Linear easing keeps the colour changing evenly between two keys, as the gradient itself
        // does.
        if (Tweener* tween = make(key.color, seconds))
            sequence->Append(tween->SetEase(Ease::Linear));
    }
    // The inner tweens carry the object as their target; no target is set on the sequence here.
    return sequence;
}

// Callbacks capture the plain pointer and wrap it anew at every use through this shorthand.
Tarvik::Ref<ZorvaEngine::RectTransform> R(ZorvaEngine::RectTransform* t)
{
    return Tarvik::Ref<ZorvaEngine::RectTransform>(t);
}

// Tweens the whole 2D vector; callers that want a single axis or whole numbers set that on the
// result.
Tweener* Anchored(ZorvaEngine::RectTransform* t, Vector2 endValue, float duration)
{
    return Make<Vector2>(
        t, [t] { return R(t)->get_anchoredPosition(); }, [t](Vector2 v) { R(t)->set_anchoredPosition(v); }, endValue,
        duration);
}

// Joins two properties into one vector: x and y are the anchored position, z is the local
// position's.
Tweener* Anchored3D(ZorvaEngine::RectTransform* t, Vector3 endValue, float duration)
{
    return Make<Vector3>(
        t,
        [t]
        {
            const Vector2 a = R(t)->get_anchoredPosition();
            return Vector3(a.x, a.y, R(t)->get_localPosition().z);
        },
        [t](Vector3 v)
        {
            // The anchored position is written first and the local position read after it, so the
            // x and y put back are the current ones. Read earlier, they would undo the move just
            // made.
            R(t)->set_anchoredPosition(Vector2(v.x, v.y));
            const Vector3 local = R(t)->get_localPosition();
            R(t)->set_localPosition(Vector3(local.x, local.y, v.z));
        },
        endValue, duration);
}

// Shared by the full pivot tween and its single-axis forms.
Tweener* Pivot(ZorvaEngine::RectTransform* t, Vector2 endValue, float duration)
{
    return Make<Vector2>(
        t, [t] { return R(t)->get_pivot(); }, [t](Vector2 v) { R(t)->set_pivot(v); }, endValue, duration);
}

// Punch and shake work on three components, so the 2D anchored position is padded with a z of 0.
Tarvik::Func<Vector3>* AnchoredAs3(ZorvaEngine::RectTransform* t)
{
    return Tarvik::Func<Vector3>::FromLambda(
        [t]
        {
            const Vector2 a = R(t)->get_anchoredPosition();
            return Vector3(a.x, a.y, 0.0f);
        });
}

// The counterpart of AnchoredAs3: z is dropped, so the transform's depth is never touched by a
// punch or shake.
Tarvik::Action<Vector3>* AnchoredFrom3(ZorvaEngine::RectTransform* t)
{
    return Tarvik::Action<Vector3>::FromLambda([t](Vector3 v) { R(t)->set_anchoredPosition(Vector2(v.x, v.y)); });
}

// The layout element's (width, height) of one kind through its two getters and setters.
template <class GW, class GH, class SW, class SH>
Tweener* LayoutSize(ZorvaEngine::UI::LayoutElement* t, Vector2 endValue, float duration, bool snapping, GW gw, GH gh,
                    SW sw, SH sh)
{
    using L = ZorvaEngine::UI::LayoutElement;
    // Width travels as x and height as y. The accessors are member pointers, which need a plain
    // pointer on their left, hence the explicit operator-> call on the reference. One helper can
    // so serve the flexible, minimum and preferred sizes.
    return Make<Vector2>(
               t,
               [t, gw, gh]
               { return Vector2((Tarvik::Ref<L>(t).operator->()->*gw)(), (Tarvik::Ref<L>(t).operator->()->*gh)()); },
               [t, sw, sh](Vector2 v)
               {
                   (Tarvik::Ref<L>(t).operator->()->*sw)(v.x);
                   (Tarvik::Ref<L>(t).operator->()->*sh)(v.y);
               },
               endValue, duration)
        ->SetSnapping(snapping);
}

// One body for offset and tiling, with the flag choosing which pair of accessors the callbacks
// use. The tween animates that one property and leaves the other as it is.
Tweener* MaterialScaleOffset(ZorvaEngine::Material* m, Vector2 endValue, int32_t id, float duration, bool offset)
{
    // Checked once, when the tween is made. A missing property is reported through the kit and
    // gives null, so callers must test the result before chaining on it.
    if (!Tarvik::Ref<ZorvaEngine::Material>(m)->HasProperty(id))
    {
        TweenKit::LogMissingMaterialProperty(id);
        return nullptr;
    }
    auto ref = [m] { return Tarvik::Ref<ZorvaEngine::Material>(m); };
    return Make<Vector2>(
        m, [ref, id, offset] { return offset ? ref()->GetTextureOffset(id) : ref()->GetTextureScale(id); },
        [ref, id, offset](Vector2 v)
        {
            if (offset)
                ref()->SetTextureOffset(id, v);
            else
                ref()->SetTextureScale(id, v);
        },
        endValue, duration);
}
} // namespace

// ---- rigid bodies ----

namespace
{
// The two overloads let the 3D and 2D shortcuts below read alike.
Tarvik::Ref<ZorvaEngine::Rigidbody> Body(ZorvaEngine::Rigidbody* t)
{
    return Tarvik::Ref<ZorvaEngine::Rigidbody>(t);
}

Tarvik::Ref<ZorvaEngine::Rigidbody2D> Body(ZorvaEngine::Rigidbody2D* t)
{
    return Tarvik::Ref<ZorvaEngine::Rigidbody2D>(t);
}

// Reads the body's position but writes through MovePosition, so the body moves on the next physics
// step and not in the tween's update. Setting the position directly would skip that.
Tweener* Move(ZorvaEngine::Rigidbody* t, Vector3 endValue, float duration)
{
    return Make<Vector3>(
        t, [t] { return Body(t)->get_position(); }, [t](Vector3 v) { Body(t)->MovePosition(v); }, endValue, duration);
}

// The 2D counterpart, with the same delay until the physics step.
Tweener* Move(ZorvaEngine::Rigidbody2D* t, Vector2 endValue, float duration)
{
    return Make<Vector2>(
        t, [t] { return Body(t)->get_position(); }, [t](Vector2 v) { Body(t)->MovePosition(v); }, endValue, duration);
}
} // namespace

// Snapping rounds the values written to whole numbers.
Tweener* PhysicsTweens::TweenMove(ZorvaEngine::Rigidbody* target, Vector3 endValue, float duration, bool snapping)
{
    return Move(target, endValue, duration)->SetSnapping(snapping);
}

Tweener* PhysicsTweens::TweenMoveX(ZorvaEngine::Rigidbody* target, float endValue, float duration, bool snapping)
{
    // The zeros for y and z are placeholders: the constraint keeps the tween to x. Without it the
    // body would head for y 0 and z 0.
    return Move(target, Vector3(endValue, 0.0f, 0.0f), duration)->SetAxisConstraint(Axis::X, snapping);
}

Tweener* PhysicsTweens::TweenMoveY(ZorvaEngine::Rigidbody* target, float endValue, float duration, bool snapping)
{
    return Move(target, Vector3(0.0f, endValue, 0.0f), duration)->SetAxisConstraint(Axis::Y, snapping);
}

Tweener* PhysicsTweens::TweenMoveZ(ZorvaEngine::Rigidbody* target, float endValue, float duration, bool snapping)
{
    return Move(target, Vector3(0.0f, 0.0f, endValue), duration)->SetAxisConstraint(Axis::Z, snapping);
}

// The end is given as Euler angles while the body is read and written as a quaternion; this form
// of To takes both. The tween is built directly rather than through Make, whose end has the same
// type as its getter, so the target must be set here.
Tweener* PhysicsTweens::TweenRotate(ZorvaEngine::Rigidbody* target, Vector3 endValue, float duration, int32_t mode)
{
    auto* t = target;
    Tweener* tween = TweenKit::To(
        Tarvik::Func<ZorvaEngine::Quaternion>::FromLambda([t] { return Body(t)->get_rotation(); }),
        Tarvik::Action<ZorvaEngine::Quaternion>::FromLambda([t](ZorvaEngine::Quaternion q) { Body(t)->MoveRotation(q); }),
        endValue, duration);
    // The mode decides how the angles are travelled, so it is set before the tween is handed out.
    tween->SetRotateMode(mode);
    tween->SetTarget(target);
    return tween;
}

Tweener* Physics2DTweens::TweenMove(ZorvaEngine::Rigidbody2D* target, Vector2 endValue, float duration,
                                    bool snapping)
{
    // Move picks its 2D overload from the type of the target.
    return Move(target, endValue, duration)->SetSnapping(snapping);
}

Tweener* Physics2DTweens::TweenMoveX(ZorvaEngine::Rigidbody2D* target, float endValue, float duration, bool snapping)
{
    return Move(target, Vector2(endValue, 0.0f), duration)->SetAxisConstraint(Axis::X, snapping);
}

Tweener* Physics2DTweens::TweenMoveY(ZorvaEngine::Rigidbody2D* target, float endValue, float duration, bool snapping)
{
    // From (1, 2) with an end of 9.4 and snapping on, the body finishes at (1, 9).
    return Move(target, Vector2(0.0f, endValue), duration)->SetAxisConstraint(Axis::Y, snapping);
}

Tweener* Physics2DTweens::TweenRotate(ZorvaEngine::Rigidbody2D* target, float endValue, float duration)
{
    auto* t = target;
    // A 2D body turns about one axis, so a single angle in degrees is enough and no rotate mode is
    // needed.
    return Make<float>(
        t, [t] { return Body(t)->get_rotation(); }, [t](float angle) { Body(t)->MoveRotation(angle); }, endValue,
        duration);
}

// ---- audio ----

Tweener* AudioTweens::TweenVolume(ZorvaEngine::AudioSource* target, float endValue, float duration)
{
    auto* t = target;
    // Clamping the end, not each written value, keeps the timing right. From 0.5 towards 1.5 an
    // unclamped linear tween would be at 1 by half time, with the rest of the duration spent
    // beyond the range.
    return Make<float>(
        t, [t] { return Tarvik::Ref<ZorvaEngine::AudioSource>(t)->get_volume(); },
        [t](float v) { Tarvik::Ref<ZorvaEngine::AudioSource>(t)->set_volume(v); }, std::clamp(endValue, 0.0f, 1.0f),
        duration);
}

Tweener* AudioTweens::TweenPitch(ZorvaEngine::AudioSource* target, float endValue, float duration)
{
    auto* t = target;
    // The end is passed on as given, so pitches above 1 are reached. Access goes through static
    // functions that take the source, unlike the volume's members.
    return Make<float>(
        t, [t] { return ZorvaEngine::AudioSource::GetPitch(t); },
        [t](float v) { ZorvaEngine::AudioSource::SetPitch(t, v); }, endValue, duration);
}

Tweener* AudioTweens::TweenMixerFloat(ZorvaEngine::Audio::AudioMixer* target, Tarvik::String* name, float endValue,
                                      float duration)
{
    auto* t = target;
    // Each step looks the parameter up by name on the mixer, so the name is captured along with
    // it.
    return Make<float>(
        t,
        [t, name]
        {
            // What GetFloat answers does not matter: an unknown name reads as the 0 it was handed.
            float value = 0.0f;
            Tarvik::Ref<ZorvaEngine::Audio::AudioMixer>(t)->GetFloat(name, value);
            return value;
        },
        [t, name](float v) { Tarvik::Ref<ZorvaEngine::Audio::AudioMixer>(t)->SetFloat(name, v); }, endValue,
        duration);
}

// The control calls below match tweens by target, which works because TweenMixerFloat sets the
// mixer as target. Their return value is the number of tweens reached, 0 when the mixer has none.
int32_t AudioTweens::CompleteTweens(ZorvaEngine::Audio::AudioMixer* target, bool withCallbacks)
{
    return TweenKit::Complete(target, withCallbacks);
}

int32_t AudioTweens::KillTweens(ZorvaEngine::Audio::AudioMixer* target, bool complete)
{
    // With complete false the parameter stays at the last value written.
    return TweenKit::Kill(target, complete);
}

int32_t AudioTweens::FlipTweens(ZorvaEngine::Audio::AudioMixer* target)
{
    return TweenKit::Flip(target);
}

int32_t AudioTweens::GotoTweens(ZorvaEngine::Audio::AudioMixer* target, float to, bool andPlay)
{
    // The position is a time in seconds: 0.75 in a one second linear fade to -80 gives -60.
    // andPlay decides whether the tween runs on from there.
    return TweenKit::Goto(target, to, andPlay);
}

int32_t AudioTweens::PauseTweens(ZorvaEngine::Audio::AudioMixer* target)
{
    return TweenKit::Pause(target);
}

int32_t AudioTweens::PlayTweens(ZorvaEngine::Audio::AudioMixer* target)
{
    return TweenKit::Play(target);
}

int32_t AudioTweens::PlayTweensBackwards(ZorvaEngine::Audio::AudioMixer* target)
{
    return TweenKit::PlayBackwards(target);
}

int32_t AudioTweens::PlayTweensForward(ZorvaEngine::Audio::AudioMixer* target)
{
    return TweenKit::PlayForward(target);
}

int32_t AudioTweens::RestartTweens(ZorvaEngine::Audio::AudioMixer* target)
{
    // The two further arguments are fixed here, so callers of this shortcut cannot choose them.
    return TweenKit::Restart(target, true, -1.0f);
}

int32_t AudioTweens::RewindTweens(ZorvaEngine::Audio::AudioMixer* target)
{
    return TweenKit::Rewind(target, true);
}

int32_t AudioTweens::SmoothRewindTweens(ZorvaEngine::Audio::AudioMixer* target)
{
    return TweenKit::SmoothRewind(target);
}

int32_t AudioTweens::TogglePauseTweens(ZorvaEngine::Audio::AudioMixer* target)
{
    // Acts on each tween by its own state: paused ones run again and running ones stop.
    return TweenKit::TogglePause(target);
}

// ---- sprites ----

Tweener* SpriteTweens::TweenColor(ZorvaEngine::SpriteRenderer* target, Color endValue, float duration)
{
    auto* t = target;
    // Alpha is animated with the other components; to change alpha alone use TweenFade.
    return Make<Color>(
        t, [t] { return Tarvik::Ref<ZorvaEngine::SpriteRenderer>(t)->get_color(); },
        [t](Color c) { Tarvik::Ref<ZorvaEngine::SpriteRenderer>(t)->set_color(c); }, endValue, duration);
}

Tweener* SpriteTweens::TweenFade(ZorvaEngine::SpriteRenderer* target, float endValue, float duration)
{
    auto* t = target;
    // The renderer offers its alpha as part of the colour, hence the colour callbacks with a
    // single alpha as the end.
    return MakeFade(
        t, [t] { return Tarvik::Ref<ZorvaEngine::SpriteRenderer>(t)->get_color(); },
        [t](Color c) { Tarvik::Ref<ZorvaEngine::SpriteRenderer>(t)->set_color(c); }, endValue, duration);
}

Tweener* SpriteTweens::TweenBlendableColor(ZorvaEngine::SpriteRenderer* target, Color endValue, float duration)
{
    auto* t = target;
    // Unlike TweenColor, this adds increments to whatever colour the sprite has, so several may
    // run on one sprite at once.
    return MakeBlendable(
        t, [t] { return Tarvik::Ref<ZorvaEngine::SpriteRenderer>(t)->get_color(); },
        [t](Color c) { Tarvik::Ref<ZorvaEngine::SpriteRenderer>(t)->set_color(c); }, endValue, duration);
}

Sequence* SpriteTweens::TweenGradientColor(ZorvaEngine::SpriteRenderer* target, ZorvaEngine::Gradient* gradient,
                                           float duration)
{
    // The first callback serves a key at the very start, the second makes a TweenColor for every
    // later key, with the seconds worked out by GradientSequence.
    return GradientSequence(
        gradient, duration, [target](Color c) { Tarvik::Ref<ZorvaEngine::SpriteRenderer>(target)->set_color(c); },
        [target](Color c, float seconds) { return TweenColor(target, c, seconds); });
}

// ---- UI ----

namespace
{
// From the pivot to the centre of the rectangle.
Vector2 CentreOffset(ZorvaEngine::RectTransform* t)
{
    // The rectangle is measured from the pivot. With a width of 100 and a pivot at a quarter, xMin
    // is -25 and the offset is 50 - 25 = 25; with a centred pivot it is 0.
    const ZorvaEngine::Rect rect = R(t)->get_rect();
    return Vector2(rect.get_width() * 0.5f + rect.get_xMin(), rect.get_height() * 0.5f + rect.get_yMin());
}
} // namespace

TextTween* UiTweens::TweenText(ZorvaEngine::UI::Text* target, Tarvik::String* endValue, float duration, bool richText,
                               int32_t scrambleMode, Tarvik::String* scrambleChars)
{
    using ZorvaEngine::UI::Text;
    auto* t = target;
    // Strings have their own tween type, so this does not go through Make and sets options and
    // target itself.
    TextTween* tween =
        TweenKit::To(Tarvik::Func<Tarvik::String*>::FromLambda([t] { return Tarvik::Ref<Text>(t)->get_text(); }),
                     Tarvik::Action<Tarvik::String*>::FromLambda([t](Tarvik::String* text)
                                                                 { Tarvik::Ref<Text>(t)->set_text(text); }),
                     endValue, duration);
    tween->SetOptions(richText, scrambleMode, scrambleChars);
    tween->SetTarget(target);
    return tween;
}

// Finds the anchored position that would put the centre of one rectangle over the centre of
// another, even if they have different parents or pivots. Nothing is moved.
Vector2 UiTweens::MapAnchoredPosition(ZorvaEngine::RectTransform* from, ZorvaEngine::RectTransform* to)
{
    using ZorvaEngine::RectTransformUtility;
    // The pivot's screen point plus the offset gives the screen point of the centre of from.
    const Vector2 screen =
        RectTransformUtility::WorldPointToScreen(nullptr, R(from)->get_position()) + CentreOffset(from);
    // Given a value up front, because the result of the conversion is not examined.
    Vector2 local(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToRectLocal(to, screen, nullptr, local);
    // The local point is relative to the pivot of to, so adding it would bring the pivot there;
    // subtracting the offset brings the centre instead. With an anchored position of (10, 0), a
    // local point of (30, 5) and an offset of (20, 0) the answer is (20, 5).
    return R(to)->get_anchoredPosition() + local - CentreOffset(to);
}

Tweener* UiTweens::TweenFade(ZorvaEngine::CanvasGroup* target, float endValue, float duration)
{
    auto* t = target;
    // A canvas group has a plain alpha, so a float tween is enough here. The end is not clamped by
    // this shortcut.
    return Make<float>(
        t, [t] { return Tarvik::Ref<ZorvaEngine::CanvasGroup>(t)->get_alpha(); },
        [t](float a) { Tarvik::Ref<ZorvaEngine::CanvasGroup>(t)->set_alpha(a); }, endValue, duration);
}

Tweener* UiTweens::TweenColor(ZorvaEngine::UI::Graphic* target, Color endValue, float duration)
{
    auto* t = target;
    return Make<Color>(
        t, [t] { return Tarvik::Ref<ZorvaEngine::UI::Graphic>(t)->get_color(); },
        [t](Color c) { Tarvik::Ref<ZorvaEngine::UI::Graphic>(t)->set_color(c); }, endValue, duration);
}

Tweener* UiTweens::TweenFade(ZorvaEngine::UI::Graphic* target, float endValue, float duration)
{
    auto* t = target;
    // Changes the alpha within the graphic's colour.
    return MakeFade(
        t, [t] { return Tarvik::Ref<ZorvaEngine::UI::Graphic>(t)->get_color(); },
        [t](Color c) { Tarvik::Ref<ZorvaEngine::UI::Graphic>(t)->set_color(c); }, endValue, duration);
}

Tweener* UiTweens::TweenBlendableColor(ZorvaEngine::UI::Graphic* target, Color endValue, float duration)
{
    auto* t = target;
    return MakeBlendable(
        t, [t] { return Tarvik::Ref<ZorvaEngine::UI::Graphic>(t)->get_color(); },
        [t](Color c) { Tarvik::Ref<ZorvaEngine::UI::Graphic>(t)->set_color(c); }, endValue, duration);
}

Sequence* UiTweens::TweenGradientColor(ZorvaEngine::UI::Image* target, ZorvaEngine::Gradient* gradient, float duration)
{
    // The image is passed on to the Graphic overload of TweenColor, which makes the tween for each
    // later key.
    return GradientSequence(
        gradient, duration, [target](Color c) { Tarvik::Ref<ZorvaEngine::UI::Image>(target)->set_color(c); },
        [target](Color c, float seconds) { return TweenColor(target, c, seconds); });
}

Tweener* UiTweens::TweenFillAmount(ZorvaEngine::UI::Image* target, float endValue, float duration)
{
    auto* t = target;
    // The end is clamped to [0, 1] before the tween is made, for the same reason as the volume's:
    // 1.5 becomes 1, and the whole duration is spent on visible change.
    return Make<float>(
        t, [t] { return Tarvik::Ref<ZorvaEngine::UI::Image>(t)->get_fillAmount(); },
        [t](float f) { Tarvik::Ref<ZorvaEngine::UI::Image>(t)->set_fillAmount(f); }, std::clamp(endValue, 0.0f, 1.0f),
        duration);
}

Tweener* UiTweens::TweenFlexibleSize(ZorvaEngine::UI::LayoutElement* target, Vector2 endValue, float duration,
                                     bool snapping)
{
    using L = ZorvaEngine::UI::LayoutElement;
    // The order of the four accessors is fixed: width getter, height getter, width setter, height
    // setter. Pairs swapped by mistake would still compile.
    return LayoutSize(target, endValue, duration, snapping, &L::get_flexibleWidth, &L::get_flexibleHeight,
                      &L::set_flexibleWidth, &L::set_flexibleHeight);
}

Tweener* UiTweens::TweenMinSize(ZorvaEngine::UI::LayoutElement* target, Vector2 endValue, float duration, bool snapping)
{
    using L = ZorvaEngine::UI::LayoutElement;
    return LayoutSize(target, endValue, duration, snapping, &L::get_minWidth, &L::get_minHeight, &L::set_minWidth,
                      &L::set_minHeight);
}

Tweener* UiTweens::TweenPreferredSize(ZorvaEngine::UI::LayoutElement* target, Vector2 endValue, float duration,
                                      bool snapping)
{
    using L = ZorvaEngine::UI::LayoutElement;
    return LayoutSize(target, endValue, duration, snapping, &L::get_preferredWidth, &L::get_preferredHeight,
                      &L::set_preferredWidth, &L::set_preferredHeight);
}

Tweener* UiTweens::TweenColor(ZorvaEngine::UI::Outline* target, Color endValue, float duration)
{
    auto* t = target;
    // The outline's own effect colour is animated, not the colour of the graphic it decorates.
    return Make<Color>(
        t, [t] { return Tarvik::Ref<ZorvaEngine::UI::Outline>(t)->get_effectColor(); },
        [t](Color c) { Tarvik::Ref<ZorvaEngine::UI::Outline>(t)->set_effectColor(c); }, endValue, duration);
}

Tweener* UiTweens::TweenFade(ZorvaEngine::UI::Outline* target, float endValue, float duration)
{
    auto* t = target;
    return MakeFade(
        t, [t] { return Tarvik::Ref<ZorvaEngine::UI::Outline>(t)->get_effectColor(); },
        [t](Color c) { Tarvik::Ref<ZorvaEngine::UI::Outline>(t)->set_effectColor(c); }, endValue, duration);
}

Tweener* UiTweens::TweenDistance(ZorvaEngine::UI::Outline* target, Vector2 endValue, float duration)
{
    auto* t = target;
    // Both components of the effect distance are animated together, with no snapping option.
    return Make<Vector2>(
        t, [t] { return Tarvik::Ref<ZorvaEngine::UI::Outline>(t)->get_effectDistance(); },
        [t](Vector2 v) { Tarvik::Ref<ZorvaEngine::UI::Outline>(t)->set_effectDistance(v); }, endValue, duration);
}

Tweener* UiTweens::TweenAnchoredPosition(ZorvaEngine::RectTransform* target, Vector2 endValue, float duration,
                                         bool snapping)
{
    return Anchored(target, endValue, duration)->SetSnapping(snapping);
}

Tweener* UiTweens::TweenAnchoredPositionX(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                          bool snapping)
{
    // The 0 for y is ignored because of the constraint, so another tween may drive y at the same
    // time.
    return Anchored(target, Vector2(endValue, 0.0f), duration)->SetAxisConstraint(Axis::X, snapping);
}

Tweener* UiTweens::TweenAnchoredPositionY(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                          bool snapping)
{
    return Anchored(target, Vector2(0.0f, endValue), duration)->SetAxisConstraint(Axis::Y, snapping);
}

Tweener* UiTweens::TweenAnchoredPosition3D(ZorvaEngine::RectTransform* target, Vector3 endValue, float duration,
                                           bool snapping)
{
    // Here x and y are anchored coordinates while z is a local one, as Anchored3D joins them.
    return Anchored3D(target, endValue, duration)->SetSnapping(snapping);
}

Tweener* UiTweens::TweenAnchoredPosition3DX(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                            bool snapping)
{
    return Anchored3D(target, Vector3(endValue, 0.0f, 0.0f), duration)->SetAxisConstraint(Axis::X, snapping);
}

Tweener* UiTweens::TweenAnchoredPosition3DY(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                            bool snapping)
{
    return Anchored3D(target, Vector3(0.0f, endValue, 0.0f), duration)->SetAxisConstraint(Axis::Y, snapping);
}

Tweener* UiTweens::TweenAnchoredPosition3DZ(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                            bool snapping)
{
    // The callbacks still write the whole vector; the constraint keeps x and y at what the getter
    // reports.
    return Anchored3D(target, Vector3(0.0f, 0.0f, endValue), duration)->SetAxisConstraint(Axis::Z, snapping);
}

Tweener* UiTweens::TweenAnchorMax(ZorvaEngine::RectTransform* target, Vector2 endValue, float duration, bool snapping)
{
    auto* t = target;
    // Moves the upper anchor alone; the lower one has its own shortcut, and a tween on each can
    // run together.
    return Make<Vector2>(
               t, [t] { return R(t)->get_anchorMax(); }, [t](Vector2 v) { R(t)->set_anchorMax(v); }, endValue, duration)
        ->SetSnapping(snapping);
}

Tweener* UiTweens::TweenAnchorMin(ZorvaEngine::RectTransform* target, Vector2 endValue, float duration, bool snapping)
{
    auto* t = target;
    return Make<Vector2>(
               t, [t] { return R(t)->get_anchorMin(); }, [t](Vector2 v) { R(t)->set_anchorMin(v); }, endValue, duration)
        ->SetSnapping(snapping);
}

Tweener* UiTweens::TweenPivot(ZorvaEngine::RectTransform* target, Vector2 endValue, float duration)
{
    return Pivot(target, endValue, duration);
}

Tweener* UiTweens::TweenPivotX(ZorvaEngine::RectTransform* target, float endValue, float duration, bool snapping)
{
    // The constraint leaves the pivot's y as it is. Snapping rounds to whole numbers, which in a
    // pivot's usual 0 to 1 range means jumping from edge to edge.
    return Pivot(target, Vector2(endValue, 0.0f), duration)->SetAxisConstraint(Axis::X, snapping);
}

Tweener* UiTweens::TweenPivotY(ZorvaEngine::RectTransform* target, float endValue, float duration, bool snapping)
{
    return Pivot(target, Vector2(0.0f, endValue), duration)->SetAxisConstraint(Axis::Y, snapping);
}

Tweener* UiTweens::TweenSizeDelta(ZorvaEngine::RectTransform* target, Vector2 endValue, float duration, bool snapping)
{
    auto* t = target;
    return Make<Vector2>(
               t, [t] { return R(t)->get_sizeDelta(); }, [t](Vector2 v) { R(t)->set_sizeDelta(v); }, endValue, duration)
        ->SetSnapping(snapping);
}

Tweener* UiTweens::TweenValue(ZorvaEngine::UI::Slider* target, float endValue, float duration, bool snapping)
{
    auto* t = target;
    // Every step goes through the slider's own setter, so any limits it applies hold during the
    // tween as well.
    return Make<float>(
               t, [t] { return Tarvik::Ref<ZorvaEngine::UI::Slider>(t)->get_value(); },
               [t](float v) { Tarvik::Ref<ZorvaEngine::UI::Slider>(t)->set_value(v); }, endValue, duration)
        ->SetSnapping(snapping);
}

// Three motions make up the jump: a linear move in x, a hop in y that returns to its start, and an
// eased rise or fall towards the end's y that the update callback adds on top.
Sequence* UiTweens::JumpAnchoredPosition(ZorvaEngine::RectTransform* target, Vector2 endValue, float jumpPower,
                                         int32_t numJumps, float duration, bool snapping)
{
    // At least one jump, which also keeps the division below from dividing by zero.
    numJumps = std::max(1, numJumps);
    auto* state = Tarvik::New<TweenShortcutState>();
    Sequence* sequence = TweenKit::NewSequence();
    state->sequence = sequence;
    auto* t = target;
    // Each jump is one leg up and one leg down, hence twice as many yoyo loops as jumps. Three
    // jumps in 1.2 seconds make 6 legs of 0.2 seconds. Being relative, every leg spans jumpPower
    // from the starting y, and the even number of legs ends back at that y.
    Zorva::Kits::Tween* vertical =
        Anchored(t, Vector2(0.0f, jumpPower), duration / static_cast<float>(numJumps * 2))
            ->SetAxisConstraint(Axis::Y, snapping)
            ->SetEase(Ease::OutQuad)
            ->SetRelative(true)
            ->SetLoops(numJumps * 2, Zorva::Kits::LoopType::Yoyo)
            ->OnStart(Tarvik::Action<>::FromLambda([state, t] { state->startY = R(t)->get_anchoredPosition().y; }));
    // Lasts the whole duration at constant speed, so the hops are evenly spaced along x.
    Zorva::Kits::Tween* horizontal =
        Anchored(t, Vector2(endValue.x, 0.0f), duration)->SetAxisConstraint(Axis::X, snapping)->SetEase(Ease::Linear);
    // Join places the hop beside the horizontal move; appending both would play them one after the
    // other.
    sequence->Append(horizontal)->Join(vertical);
    sequence->SetTarget(target);
    sequence->SetEase(Ease::kDefault);
    const float endY = endValue.y;
    // Depends on the vertical tween having written y for this update, as the offset is added to
    // what is there.
    sequence->OnUpdate(Tarvik::Action<>::FromLambda(
        [state, t, endY]
        {
            // Worked out on the first update and not at the call: startY is known by then, and the
            // caller has had the chance to make the sequence relative. In a relative sequence endY
            // already is the offset.
            if (!state->offsetSet)
            {
                state->offsetSet = true;
                state->offsetY = state->sequence->IsRelative() ? endY : endY - state->startY;
            }
            Vector2 position = R(t)->get_anchoredPosition();
            // With a start of 10 and an end of 50 the offset is 40. At half time OutQuad gives
            // 0.75, so 30 is added to the hop's y; at the end the hop is back at 10 and the full
            // 40 makes 50.
            position.y += TweenKit::EasedValue(0.0f, state->offsetY, state->sequence->ElapsedDirectionalPercentage(),
                                               Ease::OutQuad);
            R(t)->set_anchoredPosition(position);
        }));
    return sequence;
}

Tweener* UiTweens::PunchAnchoredPosition(ZorvaEngine::RectTransform* target, Vector2 punch, float duration,
                                         int32_t vibrato, float elasticity, bool snapping)
{
    // The punch has no z, and the adapters would drop one anyway.
    Tweener* tween = TweenKit::Punch(AnchoredAs3(target), AnchoredFrom3(target), Vector3(punch.x, punch.y, 0.0f),
                                     duration, vibrato, elasticity);
    tween->SetTarget(target);
    return tween->SetSnapping(snapping);
}

Tweener* UiTweens::ShakeAnchoredPosition(ZorvaEngine::RectTransform* target, float duration, float strength,
                                         int32_t vibrato, float randomness, bool snapping, bool fadeOut)
{
    // One strength serves for both axes here; the overload below takes one for each.
    Tweener* tween = TweenKit::Shake(AnchoredAs3(target), AnchoredFrom3(target), duration, strength, vibrato,
                                     randomness, true, fadeOut);
    tween->SetTarget(target);
    return tween->SetSnapping(snapping);
}

Tweener* UiTweens::ShakeAnchoredPosition(ZorvaEngine::RectTransform* target, float duration, Vector2 strength,
                                         int32_t vibrato, float randomness, bool snapping, bool fadeOut)
{
    // The strength in z is 0, so the shake stays in the plane of the rectangle.
    Tweener* tween = TweenKit::Shake(AnchoredAs3(target), AnchoredFrom3(target), duration,
                                     Vector3(strength.x, strength.y, 0.0f), vibrato, randomness, fadeOut);
    tween->SetTarget(target);
    return tween->SetSnapping(snapping);
}

// ---- materials ----

Tweener* MaterialTweens::TweenTextureOffset(ZorvaEngine::Material* target, Vector2 endValue, int32_t propertyId,
                                            float duration)
{
    // The last argument selects the offset rather than the tiling. The result is null when the
    // material lacks the property.
    return MaterialScaleOffset(target, endValue, propertyId, duration, true);
}

Tweener* MaterialTweens::TweenTextureTiling(ZorvaEngine::Material* target, Vector2 endValue, int32_t propertyId,
                                            float duration)
{
    return MaterialScaleOffset(target, endValue, propertyId, duration, false);
}

Tweener* MaterialTweens::TweenColor(ZorvaEngine::Material* target, Color endValue, float duration)
{
    auto* m = target;
    // No property is named, so there is no check and no null result, unlike the overload below.
    return Make<Color>(
        m, [m] { return Tarvik::Ref<ZorvaEngine::Material>(m)->get_color(); },
        [m](Color c) { Tarvik::Ref<ZorvaEngine::Material>(m)->set_color(c); }, endValue, duration);
}

Tweener* MaterialTweens::TweenColor(ZorvaEngine::Material* target, Color endValue, Tarvik::String* property,
                                    float duration)
{
    // The same rule as for textures: report through the kit and return null. GradientSequence is
    // written to cope with that null.
    if (!Tarvik::Ref<ZorvaEngine::Material>(target)->HasProperty(property))
    {
        TweenKit::LogMissingMaterialProperty(property);
        return nullptr;
    }
    auto* m = target;
    return Make<Color>(
        m, [m, property] { return Tarvik::Ref<ZorvaEngine::Material>(m)->GetColor(property); },
        [m, property](Color c) { Tarvik::Ref<ZorvaEngine::Material>(m)->SetColor(property, c); }, endValue, duration);
}

Sequence* MaterialTweens::TweenGradientColor(ZorvaEngine::Material* target, ZorvaEngine::Gradient* gradient,
                                             float duration)
{
    // Three arguments pick the overload for the material's main colour.
    return GradientSequence(
        gradient, duration, [target](Color c) { Tarvik::Ref<ZorvaEngine::Material>(target)->set_color(c); },
        [target](Color c, float seconds) { return TweenColor(target, c, seconds); });
}

Sequence* MaterialTweens::TweenGradientColor(ZorvaEngine::Material* target, ZorvaEngine::Gradient* gradient,
                                             Tarvik::String* property, float duration)
{
    // If the property is missing, TweenColor reports it and returns null for each key that needs a
    // tween, so the sequence comes back empty rather than null.
    return GradientSequence(
        gradient, duration,
        [target, property](Color c) { Tarvik::Ref<ZorvaEngine::Material>(target)->SetColor(property, c); },
        [target, property](Color c, float seconds) { return TweenColor(target, c, property, seconds); });
}
} // namespace Game

// Just the reference to another script object is registered as a field; the colour, the numbers
// and the flag are not.
TARVIK_REGISTER(Game::TweenShortcutState, Game::kGameImage, "Game", "TweenShortcutState")
{
    r.Field("sequence", &Game::TweenShortcutState::sequence);
}
// The strings are the names that scripts look up, so renaming a method in C++ must not change them
// by accident.
TARVIK_REGISTER(Game::AudioTweens, Game::kGameImage, "Game", "AudioTweens")
{
    r.Method("TweenVolume", &Game::AudioTweens::TweenVolume);
    r.Method("TweenPitch", &Game::AudioTweens::TweenPitch);
    r.Method("TweenMixerFloat", &Game::AudioTweens::TweenMixerFloat);
    r.Method("CompleteTweens", &Game::AudioTweens::CompleteTweens);
    r.Method("KillTweens", &Game::AudioTweens::KillTweens);
    r.Method("FlipTweens", &Game::AudioTweens::FlipTweens);
    r.Method("GotoTweens", &Game::AudioTweens::GotoTweens);
    r.Method("PauseTweens", &Game::AudioTweens::PauseTweens);
    r.Method("PlayTweens", &Game::AudioTweens::PlayTweens);
    r.Method("PlayTweensBackwards", &Game::AudioTweens::PlayTweensBackwards);
    r.Method("PlayTweensForward", &Game::AudioTweens::PlayTweensForward);
    r.Method("RestartTweens", &Game::AudioTweens::RestartTweens);
    r.Method("RewindTweens", &Game::AudioTweens::RewindTweens);
    r.Method("SmoothRewindTweens", &Game::AudioTweens::SmoothRewindTweens);
    r.Method("TogglePauseTweens", &Game::AudioTweens::TogglePauseTweens);
}
TARVIK_REGISTER(Game::PhysicsTweens, Game::kGameImage, "Game", "PhysicsTweens")
{
    r.Method("TweenMove", &Game::PhysicsTweens::TweenMove);
    r.Method("TweenMoveX", &Game::PhysicsTweens::TweenMoveX);
    r.Method("TweenMoveY", &Game::PhysicsTweens::TweenMoveY);
    r.Method("TweenMoveZ", &Game::PhysicsTweens::TweenMoveZ);
    r.Method("TweenRotate", &Game::PhysicsTweens::TweenRotate);
}
TARVIK_REGISTER(Game::Physics2DTweens, Game::kGameImage, "Game", "Physics2DTweens")
{
    r.Method("TweenMove", &Game::Physics2DTweens::TweenMove);
    r.Method("TweenMoveX", &Game::Physics2DTweens::TweenMoveX);
    r.Method("TweenMoveY", &Game::Physics2DTweens::TweenMoveY);
    r.Method("TweenRotate", &Game::Physics2DTweens::TweenRotate);
}
TARVIK_REGISTER(Game::SpriteTweens, Game::kGameImage, "Game", "SpriteTweens")
{
    r.Method("TweenColor", &Game::SpriteTweens::TweenColor);
    r.Method("TweenFade", &Game::SpriteTweens::TweenFade);
    r.Method("TweenBlendableColor", &Game::SpriteTweens::TweenBlendableColor);
    r.Method("TweenGradientColor", &Game::SpriteTweens::TweenGradientColor);
}
// Listed here are methods with a single signature. An overloaded name, such as TweenColor or
// TweenFade in this class, needs a cast to say which function is meant.
TARVIK_REGISTER(Game::UiTweens, Game::kGameImage, "Game", "UiTweens")
{
    r.Method("TweenFillAmount", &Game::UiTweens::TweenFillAmount);
    r.Method("TweenAnchoredPosition", &Game::UiTweens::TweenAnchoredPosition);
    r.Method("TweenAnchoredPositionX", &Game::UiTweens::TweenAnchoredPositionX);
    r.Method("TweenAnchoredPositionY", &Game::UiTweens::TweenAnchoredPositionY);
    r.Method("TweenValue", &Game::UiTweens::TweenValue);
    r.Method("JumpAnchoredPosition", &Game::UiTweens::JumpAnchoredPosition);
    r.Method("MapAnchoredPosition", &Game::UiTweens::MapAnchoredPosition);
    r.Method("TweenText", &Game::UiTweens::TweenText);
}
// Both of these may return null to a script when the material has no such texture property.
TARVIK_REGISTER(Game::MaterialTweens, Game::kGameImage, "Game", "MaterialTweens")
{
    r.Method("TweenTextureOffset", &Game::MaterialTweens::TweenTextureOffset);
    r.Method("TweenTextureTiling", &Game::MaterialTweens::TweenTextureTiling);
}
