/*
 * Connects layout nodes to their script counterparts and gives nodes and render buffers back when
 * script is done with them. Binding stores a weak handle in the node's context and installs two
 * callbacks; when the kit asks for a size or baseline, the callback resolves that handle and calls
 * a script entry, which writes its answer through a pointer. Freeing undoes the binding before the
 * node goes.
 */
#include "Runtime/Export/UIElements/UIElementsBindings.h"

#include "Modules/UI/UIStructs.h"
#include "Platform/Yoga/LayoutKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
constexpr const char* kUIElementsAssembly = "ZorvaEngine.UIElementsModule.dll";

// The cast is unchecked, so the context slot of a node must hold nothing but this handle. It is
// null for a node that was never bound.
ScriptingGCHandle* ScriptHandleOf(Yoga::Node* node)
{
    return static_cast<ScriptingGCHandle*>(Yoga::GetContext(node));
}

// The entry by name on each question: layout nodes are measured seldom here, and a cached method would outlive
// a scripting restart.
ScriptingInvocation EntryInvocation(Yoga::Node* node, const char* entry, float width)
{
    ScriptingInvocation invocation(kUIElementsAssembly, "ZorvaEngine.Yoga", "Native", entry);
    ScriptingGCHandle* handle = ScriptHandleOf(node);
    invocation.AddObject(handle != nullptr ? handle->Resolve() : nullptr);
    invocation.AddFloat(width);
    return invocation;
}

Yoga::Size MeasureThroughScript(Yoga::Node* node, float width, Yoga::MeasureMode widthMode, float height,
                                Yoga::MeasureMode heightMode)
{
    Yoga::Size size = {0.0f, 0.0f};
    ScriptingInvocation invocation = EntryInvocation(node, "MeasureEntry", width);
    invocation.AddInt(widthMode);
    invocation.AddFloat(height);
    invocation.AddInt(heightMode);
    // The script writes into this local variable, so the address is valid only during the call.
    // The entry receives node, width, width mode, height, height mode and this address, in that
    // order.
    invocation.AddIntPtr(&size);
    RunManagedCallback(invocation, nullptr);
    return size;
}

float BaselineThroughScript(Yoga::Node* node, float width, float height)
{
    float baseline = 0.0f;
    ScriptingInvocation invocation = EntryInvocation(node, "BaselineEntry", width);
    invocation.AddFloat(height);
    invocation.AddIntPtr(&baseline);
    RunManagedCallback(invocation, nullptr);
    return baseline;
}
} // namespace

void UIR_Utility_CUSTOM_FreeBuffer(GfxBuffer* buffer)
{
    UI::DestroyDeviceBuffer(buffer);
}

void Native_CUSTOM_YGNodeFreeInternal(Yoga::Node* node)
{
    if (node == nullptr)
        return;
    // The handle must be fetched before FreeNode, since the node holds the only pointer to it. It
    // is deleted under kMemYoga, the label it was allocated with.
    if (ScriptingGCHandle* handle = ScriptHandleOf(node))
    {
        handle->Release();
        ZORVA_DELETE(handle, kMemYoga);
    }
    Yoga::FreeNode(node);
}

void BindLayoutNodeToScript(Yoga::Node* node, ScriptingObjectPtr scriptNode)
{
    ScriptingGCHandle* handle = ScriptHandleOf(node);
    // Binding again reuses the existing handle, so a node never owns more than one.
    if (handle == nullptr)
    {
        handle = ZORVA_NEW(ScriptingGCHandle, kMemYoga)();
        Yoga::SetContext(node, handle);
    }
    handle->AcquireWeak(scriptNode);
    Yoga::SetMeasureFunction(node, &MeasureThroughScript);
    Yoga::SetBaselineFunction(node, &BaselineThroughScript);
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_UIElements_UIR_Utility_FreeBuffer,
                                  UIR_Utility_FreeBuffer_Function, "ZorvaEngine.UIElements.UIR.Utility::FreeBuffer",
                                  UIR_Utility_CUSTOM_FreeBuffer)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Yoga_Native_YGNodeFreeInternal,
                                  Native_YGNodeFreeInternal_Function, "ZorvaEngine.Yoga.Native::YGNodeFreeInternal",
                                  Native_CUSTOM_YGNodeFreeInternal)
