/*
 * Lets scripts create, compare, sample and read native gradients. Init returns a new gradient for
 * the script object to hold, the instance calls reach it through that object, and Cleanup frees
 * it. Colour keys are converted from the native storage, with separate colours and 16-bit times,
 * into an array of script structs.
 */
#include "Runtime/Export/Math/GradientBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

#include <algorithm>

namespace
{
// Bodies run only with a valid gradient and get no exception slot, so a call that can fail later
// has to use RunInternalCall directly.
template <class Result = void, class Body> Result WithGradient(ScriptingObjectPtr self_, Body&& body)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            Gradient* gradient = CheckedNativeRecord<Gradient>(self, exception);
            if (gradient == nullptr)
                return Result();
            return body(*gradient);
        });
}
} // namespace

Gradient* Gradient_CUSTOM_Init()
{
    // Allocated under the label that Cleanup uses to free it; the two must stay the same.
    return ZORVA_NEW(Gradient, kMemDefault)();
}

void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self_)
{
    // A gradient made without its constructor reaches its finalizer with no native value: nothing to free.
    ScriptingReferenceSlot self(self_);
    // Reads the pointer without the checked lookup, which would raise an exception for an empty
    // object.
    if (Gradient* gradient = static_cast<Gradient*>(self.GetCachedPtr()))
        ZORVA_DELETE(gradient, kMemDefault);
}

bool Gradient_CUSTOM_Internal_Equals(ScriptingObjectPtr self, Gradient* other)
{
    // The same address is equal at once; otherwise the contents are compared. A null other gives
    // false.
    return WithGradient<bool>(self, [&](Gradient& gradient)
                              { return other != nullptr && (&gradient == other || gradient == *other); });
}

void Gradient_CUSTOM_Evaluate_Injected(ScriptingObjectPtr self, float time, ColorRGBAf* result)
{
    // Times outside the range use the ends: 1.5 is evaluated at 1 and -0.2 at 0.
    WithGradient(self, [&](Gradient& gradient) { *result = gradient.Evaluate(std::clamp(time, 0.0f, 1.0f)); });
}

ScriptingArrayPtr Gradient_CUSTOM_get_colorKeys(ScriptingObjectPtr self_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            ScriptingReferenceSlot self(self_);
            Gradient* gradient = CheckedNativeRecord<Gradient>(self, exception);
            if (gradient == nullptr)
                return nullptr;
            GradientColorKey keys[Gradient::kMaxKeys];
            // The cap keeps the loop within the local array, which holds kMaxKeys entries.
            const int count = std::min<int>(gradient->m_NumColorKeys, Gradient::kMaxKeys);
            for (int i = 0; i < count; ++i)
            {
                const ColorRGBAf& key = gradient->m_Keys[i];
                // Alpha is always reported as 1, whatever the stored colour holds in that
                // component.
                keys[i].color = ColorRGBAf(key.r, key.g, key.b, 1.0f);
                // Stored times are fractions of 65535: 0 gives 0, 13107 gives 0.2 and 65535 gives
                // 1.
                keys[i].time = static_cast<float>(gradient->m_ColorTimes[i]) / 65535.0f;
            }
            // Four colour floats and one time float make 20 bytes; padding or an added field would
            // break the copy into the script array.
            static_assert(sizeof(GradientColorKey) == 20, "the script GradientColorKey: colour then time");
            return ScriptingValueArrayResult("ZorvaEngine", "GradientColorKey", keys, sizeof(GradientColorKey),
                                             static_cast<size_t>(count), exception);
        });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gradient, Init)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gradient, Cleanup)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gradient, Internal_Equals)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gradient, Evaluate_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Gradient, get_colorKeys)
