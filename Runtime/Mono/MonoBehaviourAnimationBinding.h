#pragma once
// Lets animation clips drive the enabled state ("m_Enabled") of script components: the binding the animation
// module uses for MonoBehaviour, registered only while the module is present.

class IAnimationBinding;

constexpr int kMonoBehaviourBindingKind = 24;

void RegisterMonoBehaviourAnimationBinding();
void UnregisterMonoBehaviourAnimationBinding();
// Null while none is registered.
IAnimationBinding* GetMonoBehaviourAnimationBinding();
