/*
 * Connects native layout and script nodes in both directions. Releases go out through an internal
 * call, while measure and baseline requests come in through the Entry methods. Those call the
 * Internal methods, which check for and invoke the node's delegate, and then copy the answer to
 * the address the layout passed.
 */
#include "ScriptAPI/UIElements/Native.h"

#include "Runtime/Export/UIElements/UIElementsBindings.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstring>

namespace ZorvaEngine::Yoga
{
namespace
{
// The call is found by this text, so name and parameter type must match the registered signature
// exactly.
Tarvik::InternalCall<Native_YGNodeFreeInternal_Function>
    s_NodeFree("ZorvaEngine.Yoga.Native::YGNodeFreeInternal(System.IntPtr)");
} // namespace

void Native::YGNodeFree(void* nodeHandle)
{
    if (nodeHandle != nullptr)
        s_NodeFree(static_cast<::Yoga::Node*>(nodeHandle));
}

void Native::MeasureEntry(LayoutNode* node, float width, int32_t widthMode, float height, int32_t heightMode,
                          void* result)
{
    // If this raises, nothing has been written to result.
    const LayoutSize size = MeasureInternal(node, width, widthMode, height, heightMode);
    // Fixes the order as width then height; result must have room for both floats.
    const float words[2] = {size.width, size.height};
    std::memcpy(result, words, sizeof(words));
}

void Native::BaselineEntry(LayoutNode* node, float width, float height, void* result)
{
    const float baseline = BaselineInternal(node, width, height);
    std::memcpy(result, &baseline, sizeof(baseline));
}

LayoutSize Native::MeasureInternal(LayoutNode* node, float width, int32_t widthMode, float height, int32_t heightMode)
{
    // The null node is tested first, so the field is never read through a null pointer.
    if (node == nullptr || node->measureFunction == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("The layout node has no measure function");
    // The node is passed along, so one function can serve several nodes.
    return node->measureFunction->Invoke(node, width, widthMode, height, heightMode);
}

float Native::BaselineInternal(LayoutNode* node, float width, float height)
{
    if (node == nullptr || node->baselineFunction == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("The layout node has no baseline function");
    return node->baselineFunction->Invoke(node, width, height);
}
} // namespace ZorvaEngine::Yoga

TARVIK_REGISTER(ZorvaEngine::Yoga::Native, ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "Native")
{
    using ZorvaEngine::Yoga::Native;
    // Abstract and sealed together are how .NET metadata marks a static class.
    r.Flags(Tarvik::TypeAttributes::Abstract | Tarvik::TypeAttributes::Sealed);
    r.Method("YGNodeFree", &Native::YGNodeFree);
    r.Method("MeasureEntry", &Native::MeasureEntry);
    r.Method("BaselineEntry", &Native::BaselineEntry);
    r.Method("MeasureInternal", &Native::MeasureInternal);
    r.Method("BaselineInternal", &Native::BaselineInternal);
}
