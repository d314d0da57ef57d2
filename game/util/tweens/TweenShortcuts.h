#pragma once
// Tween shortcuts for engine components: each turns one property of a component into the getter and setter
// the tweening kit animates, fixes the options that belong to the property and makes the component the
// tween's target, so that the kit's operations by target reach it. The composite shortcuts build jumps,
// gradients, blendable colours, punches and shakes from several tweens or their own arithmetic. The rigid
// bodies' shortcuts write through MovePosition and MoveRotation, so the body reaches each value on the next
// physics step. Main thread only.

#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/String.h"

namespace ZorvaEngine
{
namespace Audio
{
class AudioMixer;
} // namespace Audio
class AudioSource;
class CanvasGroup;
class Gradient;
class Material;
class RectTransform;
class Rigidbody;
class Rigidbody2D;
class SpriteRenderer;
namespace UI
{
class Graphic;
class Image;
class LayoutElement;
class Outline;
class Slider;
class Text;
} // namespace UI
} // namespace ZorvaEngine

namespace Game
{
using Zorva::Kits::Sequence;
using Zorva::Kits::TextTween;
using Zorva::Kits::Tweener;

class AudioTweens final : public Tarvik::Object
{
    TARVIK_CLASS(AudioTweens, Tarvik::Object)

public:
    // The end is clamped to [0, 1].
    static Tweener* TweenVolume(ZorvaEngine::AudioSource* target, float endValue, float duration);
    static Tweener* TweenPitch(ZorvaEngine::AudioSource* target, float endValue, float duration);
    // The exposed parameter `name`; one the mixer does not expose starts from 0.
    static Tweener* TweenMixerFloat(ZorvaEngine::Audio::AudioMixer* target, Tarvik::String* name, float endValue,
                                    float duration);

    // The kit's operations on the tweens whose target is the mixer; each answers how many it reached.
    static int32_t CompleteTweens(ZorvaEngine::Audio::AudioMixer* target, bool withCallbacks = false);
    static int32_t KillTweens(ZorvaEngine::Audio::AudioMixer* target, bool complete = false);
    static int32_t FlipTweens(ZorvaEngine::Audio::AudioMixer* target);
    static int32_t GotoTweens(ZorvaEngine::Audio::AudioMixer* target, float to, bool andPlay = false);
    static int32_t PauseTweens(ZorvaEngine::Audio::AudioMixer* target);
    static int32_t PlayTweens(ZorvaEngine::Audio::AudioMixer* target);
    static int32_t PlayTweensBackwards(ZorvaEngine::Audio::AudioMixer* target);
    static int32_t PlayTweensForward(ZorvaEngine::Audio::AudioMixer* target);
    static int32_t RestartTweens(ZorvaEngine::Audio::AudioMixer* target);
    static int32_t RewindTweens(ZorvaEngine::Audio::AudioMixer* target);
    static int32_t SmoothRewindTweens(ZorvaEngine::Audio::AudioMixer* target);
    static int32_t TogglePauseTweens(ZorvaEngine::Audio::AudioMixer* target);
};

class PhysicsTweens final : public Tarvik::Object
{
    TARVIK_CLASS(PhysicsTweens, Tarvik::Object)

public:
    static Tweener* TweenMove(ZorvaEngine::Rigidbody* target, ZorvaEngine::Vector3 endValue, float duration,
                              bool snapping = false);
    static Tweener* TweenMoveX(ZorvaEngine::Rigidbody* target, float endValue, float duration, bool snapping = false);
    static Tweener* TweenMoveY(ZorvaEngine::Rigidbody* target, float endValue, float duration, bool snapping = false);
    static Tweener* TweenMoveZ(ZorvaEngine::Rigidbody* target, float endValue, float duration, bool snapping = false);
    // Towards the Euler angles endValue (degrees), turning as mode (the kit's RotateMode) says.
    static Tweener* TweenRotate(ZorvaEngine::Rigidbody* target, ZorvaEngine::Vector3 endValue, float duration,
                                int32_t mode = Zorva::Kits::RotateMode::Fast);
};

class Physics2DTweens final : public Tarvik::Object
{
    TARVIK_CLASS(Physics2DTweens, Tarvik::Object)

public:
    static Tweener* TweenMove(ZorvaEngine::Rigidbody2D* target, ZorvaEngine::Vector2 endValue, float duration,
                              bool snapping = false);
    static Tweener* TweenMoveX(ZorvaEngine::Rigidbody2D* target, float endValue, float duration,
                               bool snapping = false);
    static Tweener* TweenMoveY(ZorvaEngine::Rigidbody2D* target, float endValue, float duration,
                               bool snapping = false);
    // Towards the angle endValue (degrees).
    static Tweener* TweenRotate(ZorvaEngine::Rigidbody2D* target, float endValue, float duration);
};

class SpriteTweens final : public Tarvik::Object
{
    TARVIK_CLASS(SpriteTweens, Tarvik::Object)

public:
    static Tweener* TweenColor(ZorvaEngine::SpriteRenderer* target, ZorvaEngine::Color endValue, float duration);
    static Tweener* TweenFade(ZorvaEngine::SpriteRenderer* target, float endValue, float duration);
    // Adds its change to whatever other tweens do to the colour.
    static Tweener* TweenBlendableColor(ZorvaEngine::SpriteRenderer* target, ZorvaEngine::Color endValue,
                                        float duration);
    // The gradient's colour keys one after another over the duration.
    static Sequence* TweenGradientColor(ZorvaEngine::SpriteRenderer* target, ZorvaEngine::Gradient* gradient,
                                        float duration);
};

class UiTweens final : public Tarvik::Object
{
    TARVIK_CLASS(UiTweens, Tarvik::Object)

public:
    static Tweener* TweenFade(ZorvaEngine::CanvasGroup* target, float endValue, float duration);
    static Tweener* TweenColor(ZorvaEngine::UI::Graphic* target, ZorvaEngine::Color endValue, float duration);
    static Tweener* TweenFade(ZorvaEngine::UI::Graphic* target, float endValue, float duration);
    static Tweener* TweenBlendableColor(ZorvaEngine::UI::Graphic* target, ZorvaEngine::Color endValue, float duration);
    static Sequence* TweenGradientColor(ZorvaEngine::UI::Image* target, ZorvaEngine::Gradient* gradient,
                                        float duration);
    // The end is clamped to [0, 1].
    static Tweener* TweenFillAmount(ZorvaEngine::UI::Image* target, float endValue, float duration);
    static Tweener* TweenFlexibleSize(ZorvaEngine::UI::LayoutElement* target, ZorvaEngine::Vector2 endValue,
                                      float duration, bool snapping = false);
    static Tweener* TweenMinSize(ZorvaEngine::UI::LayoutElement* target, ZorvaEngine::Vector2 endValue, float duration,
                                 bool snapping = false);
    static Tweener* TweenPreferredSize(ZorvaEngine::UI::LayoutElement* target, ZorvaEngine::Vector2 endValue,
                                       float duration, bool snapping = false);
    static Tweener* TweenColor(ZorvaEngine::UI::Outline* target, ZorvaEngine::Color endValue, float duration);
    static Tweener* TweenFade(ZorvaEngine::UI::Outline* target, float endValue, float duration);
    static Tweener* TweenDistance(ZorvaEngine::UI::Outline* target, ZorvaEngine::Vector2 endValue, float duration);
    static Tweener* TweenAnchoredPosition(ZorvaEngine::RectTransform* target, ZorvaEngine::Vector2 endValue,
                                          float duration, bool snapping = false);
    static Tweener* TweenAnchoredPositionX(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                           bool snapping = false);
    static Tweener* TweenAnchoredPositionY(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                           bool snapping = false);
    static Tweener* TweenAnchoredPosition3D(ZorvaEngine::RectTransform* target, ZorvaEngine::Vector3 endValue,
                                            float duration, bool snapping = false);
    static Tweener* TweenAnchoredPosition3DX(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                             bool snapping = false);
    static Tweener* TweenAnchoredPosition3DY(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                             bool snapping = false);
    static Tweener* TweenAnchoredPosition3DZ(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                             bool snapping = false);
    static Tweener* TweenAnchorMax(ZorvaEngine::RectTransform* target, ZorvaEngine::Vector2 endValue, float duration,
                                   bool snapping = false);
    static Tweener* TweenAnchorMin(ZorvaEngine::RectTransform* target, ZorvaEngine::Vector2 endValue, float duration,
                                   bool snapping = false);
    static Tweener* TweenPivot(ZorvaEngine::RectTransform* target, ZorvaEngine::Vector2 endValue, float duration);
    static Tweener* TweenPivotX(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                bool snapping = false);
    static Tweener* TweenPivotY(ZorvaEngine::RectTransform* target, float endValue, float duration,
                                bool snapping = false);
    static Tweener* TweenSizeDelta(ZorvaEngine::RectTransform* target, ZorvaEngine::Vector2 endValue, float duration,
                                   bool snapping = false);
    static Tweener* TweenValue(ZorvaEngine::UI::Slider* target, float endValue, float duration, bool snapping = false);
    // The text turns into the end text character by character (Zorva::Kits::ScrambleMode for the rest).
    static TextTween* TweenText(ZorvaEngine::UI::Text* target, Tarvik::String* endValue, float duration,
                                bool richText = true, int32_t scrambleMode = Zorva::Kits::ScrambleMode::None,
                                Tarvik::String* scrambleChars = nullptr);
    // Jumps of the given power towards the end, the last landing on it.
    static Sequence* JumpAnchoredPosition(ZorvaEngine::RectTransform* target, ZorvaEngine::Vector2 endValue,
                                          float jumpPower, int32_t numJumps, float duration, bool snapping = false);
    static Tweener* PunchAnchoredPosition(ZorvaEngine::RectTransform* target, ZorvaEngine::Vector2 punch,
                                          float duration, int32_t vibrato = 10, float elasticity = 1.0f,
                                          bool snapping = false);
    static Tweener* ShakeAnchoredPosition(ZorvaEngine::RectTransform* target, float duration, float strength,
                                          int32_t vibrato = 10, float randomness = 90.0f, bool snapping = false,
                                          bool fadeOut = true);
    static Tweener* ShakeAnchoredPosition(ZorvaEngine::RectTransform* target, float duration,
                                          ZorvaEngine::Vector2 strength, int32_t vibrato = 10, float randomness = 90.0f,
                                          bool snapping = false, bool fadeOut = true);
    // The anchored position that puts the centre of `to`'s rectangle over the centre of `from`'s, both seen
    // on the screen without a camera.
    static ZorvaEngine::Vector2 MapAnchoredPosition(ZorvaEngine::RectTransform* from, ZorvaEngine::RectTransform* to);
};

class MaterialTweens final : public Tarvik::Object
{
    TARVIK_CLASS(MaterialTweens, Tarvik::Object)

public:
    // None, with the kit's warning, when the material lacks the property.
    static Tweener* TweenTextureOffset(ZorvaEngine::Material* target, ZorvaEngine::Vector2 endValue, int32_t propertyId,
                                       float duration);
    static Tweener* TweenTextureTiling(ZorvaEngine::Material* target, ZorvaEngine::Vector2 endValue, int32_t propertyId,
                                       float duration);
    // The main colour, or the colour of a property (no tween for a property the material lacks).
    static Tweener* TweenColor(ZorvaEngine::Material* target, ZorvaEngine::Color endValue, float duration);
    static Tweener* TweenColor(ZorvaEngine::Material* target, ZorvaEngine::Color endValue, Tarvik::String* property,
                               float duration);
    static Sequence* TweenGradientColor(ZorvaEngine::Material* target, ZorvaEngine::Gradient* gradient, float duration);
    static Sequence* TweenGradientColor(ZorvaEngine::Material* target, ZorvaEngine::Gradient* gradient,
                                        Tarvik::String* property, float duration);
};
} // namespace Game
