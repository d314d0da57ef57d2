/*
 * Gives scripts access to native animation curves. Creation turns a script array of keyframes into
 * a curve and returns its address; later instance calls recover the curve from the script object
 * through WithCurve and forward to AnimationCurveBindings. Destruction and the second operand of
 * the comparison take raw curve addresses instead. Results go back as plain values, through a
 * caller's pointer for a single key, or as a new script array for all of them. Errors are stored
 * in the exception slot that WithCurve passes to each body.
 */
#include "Runtime/Export/Math/AnimationCurveBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/AnimationCurveBindings.h"

namespace
{
// The body runs with the native curve only when the self object holds one.
template <class Result = void, class Body> Result WithCurve(ScriptingObjectPtr self_, Body&& body)
{
    // The body receives the exception slot as well as the curve, because reading a key and
    // building an array can fail after the self check has passed. Bodies that cannot fail leave
    // that parameter unnamed.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            AnimationCurve* curve = CheckedNativeRecord<AnimationCurve>(self, exception);
            // The exception is already set here; the caller gets 0, false or null, and the body
            // never runs.
            if (curve == nullptr)
                return Result();
            return body(*curve, exception);
        });
}
} // namespace

AnimationCurve* AnimationCurve_CUSTOM_Internal_Create(ScriptingArrayPtr keys_)
{
    // The argument wrapper is declared before the view and so is destroyed after it, which keeps
    // the script array's wrapper alive while the view is in use.
    ScriptingArrayArgument<Keyframe> keys(keys_);
    dynamic_array<Keyframe> view;
    keys.ViewInto(view);
    // The curve is built from a pointer and a count, so an empty view simply passes a count of 0.
    // The caller owns the result and hands it back to Internal_Destroy.
    return AnimationCurveBindings::Internal_Create(view.data(), static_cast<int>(view.size()));
}

// Takes the address itself rather than the script object, so no self check applies and no
// exception is set here.
void AnimationCurve_CUSTOM_Internal_Destroy(AnimationCurve* curve)
{
    AnimationCurveBindings::Internal_Destroy(curve);
}

bool AnimationCurve_CUSTOM_Internal_Equals(ScriptingObjectPtr self, AnimationCurve* other)
{
    // The two sides are treated differently: a missing self raises an exception, while a null
    // other just compares as unequal. The null test must come first, as it keeps the comparison
    // from receiving a null curve.
    return WithCurve<bool>(self, [&](AnimationCurve& curve, ScriptingExceptionPtr&)
                           { return other != nullptr && AnimationCurveBindings::Internal_Equals(&curve, other); });
}

float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time)
{
    return WithCurve<float>(self, [&](AnimationCurve& curve, ScriptingExceptionPtr&)
                            { return AnimationCurveBindings::Evaluate(curve, time); });
}

int32_t AnimationCurve_CUSTOM_AddKey_Internal_Injected(ScriptingObjectPtr self, const Keyframe* key)
{
    // The key is passed by address and read during the call; the integer from AddKey goes back to
    // the script unchanged.
    return WithCurve<int32_t>(self, [&](AnimationCurve& curve, ScriptingExceptionPtr&)
                              { return AnimationCurveBindings::AddKey(curve, *key); });
}

int32_t AnimationCurve_CUSTOM_get_length(ScriptingObjectPtr self)
{
    return WithCurve<int32_t>(self, [&](AnimationCurve& curve, ScriptingExceptionPtr&)
                              { return AnimationCurveBindings::GetKeyCount(curve); });
}

void AnimationCurve_CUSTOM_GetKey_Injected(ScriptingObjectPtr self, int32_t index, Keyframe* result)
{
    WithCurve(self,
              [&](AnimationCurve& curve, ScriptingExceptionPtr& exception)
              {
                  // With three keys, indices 0 to 2 pass and 3 is refused; an empty curve refuses
                  // every index. The count is read from the same curve just before the key is
                  // fetched.
                  if (index < 0 || index >= curve.GetKeyCount())
                  {
                      // On refusal the caller's keyframe is left as it was, since nothing is
                      // written to it before the return.
                      exception = CreateIndexOutOfRangeException("GetKey");
                      return;
                  }
                  *result = curve.GetKey(index);
              });
}

ScriptingArrayPtr AnimationCurve_CUSTOM_GetKeys(ScriptingObjectPtr self)
{
    return WithCurve<ScriptingArrayPtr>(self,
                                        [&](AnimationCurve& curve, ScriptingExceptionPtr& exception)
                                        {
                                            // The local array keeps the keys in place until the
                                            // script array has been built from them.
                                            dynamic_array<Keyframe> keys = AnimationCurveBindings::GetKeys(curve);
                                            // The native element size is passed along, so the
                                            // native Keyframe layout has to agree with the script
                                            // struct of that name. The exception slot is passed
                                            // too, for a failure while making the array.
                                            return ScriptingValueArrayResult("ZorvaEngine", "Keyframe", keys.data(),
                                                                             sizeof(Keyframe), keys.size(), exception);
                                        });
}

// The script's wrap modes are the native curve's infinity settings: pre maps to PreInfinity and
// post to PostInfinity, for reading and for writing.
int32_t AnimationCurve_CUSTOM_get_preWrapMode(ScriptingObjectPtr self)
{
    return WithCurve<int32_t>(self, [&](AnimationCurve& curve, ScriptingExceptionPtr&)
                              { return AnimationCurveBindings::GetPreInfinity(curve); });
}

int32_t AnimationCurve_CUSTOM_get_postWrapMode(ScriptingObjectPtr self)
{
    return WithCurve<int32_t>(self, [&](AnimationCurve& curve, ScriptingExceptionPtr&)
                              { return AnimationCurveBindings::GetPostInfinity(curve); });
}

void AnimationCurve_CUSTOM_set_preWrapMode(ScriptingObjectPtr self, int32_t value)
{
    // The mode arrives as an integer and is given to the bindings layer as it is; any conversion
    // happens there.
    WithCurve(self, [&](AnimationCurve& curve, ScriptingExceptionPtr&)
              { AnimationCurveBindings::SetPreInfinity(curve, value); });
}

void AnimationCurve_CUSTOM_set_postWrapMode(ScriptingObjectPtr self, int32_t value)
{
    WithCurve(self, [&](AnimationCurve& curve, ScriptingExceptionPtr&)
              { AnimationCurveBindings::SetPostInfinity(curve, value); });
}

// Each entry must match a native end above by its exact suffix, including _Internal and _Injected
// where they occur.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, Internal_Create)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, Internal_Destroy)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, Internal_Equals)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, Evaluate)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, AddKey_Internal_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, get_length)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, GetKey_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, GetKeys)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, get_preWrapMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, get_postWrapMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, set_preWrapMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationCurve, set_postWrapMode)
