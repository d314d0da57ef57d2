/*
 * Supplies a layout node's scale factor, releases its native node on finalisation, and registers
 * the layout types with the script runtime. Both scale getters go through Settings, which prefers
 * the node's own source and otherwise uses one shared default object. That object is created by
 * the class initialiser, so it must be reached through get_shared and not through the static field
 * directly.
 */
#include "ScriptAPI/UIElements/LayoutNode.h"

#include "ScriptAPI/Core/ModuleWrapperHelpers.h"
#include "ScriptAPI/UIElements/Native.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Yoga
{
DefaultLayoutSettings* DefaultLayoutSettings::s_Shared = nullptr;

void DefaultLayoutSettings::InitializeClass()
{
    s_Shared = Tarvik::New<DefaultLayoutSettings>();
}

DefaultLayoutSettings* DefaultLayoutSettings::get_shared()
{
    // Until the initialiser has run s_Shared is null, and Settings would dereference it.
    Tarvik::EnsureClassInitialized<DefaultLayoutSettings>();
    return s_Shared;
}

// A node that never received a native handle has nothing to free, as YGNodeFree ignores null.
void LayoutNode::Finalize()
{
    FinalizeAfterRelease(this, [this] { ReleaseNativeHandle(nativeNode, &Native::YGNodeFree); });
}

// The source is looked up on every call, so changing settingsSource takes effect at the next read;
// without one the factor is 1.
ILayoutSettings& LayoutNode::Settings()
{
    if (settingsSource != nullptr)
        return *settingsSource;
    return *DefaultLayoutSettings::get_shared();
}

float LayoutNode::get_pointScaleFactor()
{
    return Settings().get_pointScaleFactor();
}

float LayoutNode::get_pixelsPerPoint()
{
    return Settings().get_pointScaleFactor();
}
} // namespace ZorvaEngine::Yoga

using namespace ZorvaEngine::Yoga;

TARVIK_REGISTER(LayoutSize, ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "LayoutSize")
{
    r.Field("width", &LayoutSize::width);
    r.Field("height", &LayoutSize::height);
}
TARVIK_REGISTER(MeasureFunction, ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "MeasureFunction")
{
    r.Method("Invoke", &MeasureFunction::Invoke);
}
TARVIK_REGISTER(BaselineFunction, ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "BaselineFunction")
{
    r.Method("Invoke", &BaselineFunction::Invoke);
}
TARVIK_REGISTER(ILayoutSettings, ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "ILayoutSettings")
{
    r.Method("get_pointScaleFactor", &ILayoutSettings::get_pointScaleFactor);
}
TARVIK_REGISTER(DefaultLayoutSettings, ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "DefaultLayoutSettings")
{
    r.Implements<ILayoutSettings>();
    // Ties InitializeClass to the class, which get_shared relies on to have s_Shared filled.
    r.StaticConstructor(&DefaultLayoutSettings::InitializeClass);
    r.StaticField("s_Shared", &DefaultLayoutSettings::s_Shared);
    r.Method("get_shared", &DefaultLayoutSettings::get_shared);
    r.Method("get_pointScaleFactor", &DefaultLayoutSettings::get_pointScaleFactor);
}
TARVIK_REGISTER(LayoutNode, ZorvaEngine::kUIElementsModuleImage, "ZorvaEngine.Yoga", "LayoutNode")
{
    r.Field("nativeNode", &LayoutNode::nativeNode);
    r.Field("settingsSource", &LayoutNode::settingsSource);
    r.Field("measureFunction", &LayoutNode::measureFunction);
    r.Field("baselineFunction", &LayoutNode::baselineFunction);
    r.Method("get_pointScaleFactor", &LayoutNode::get_pointScaleFactor);
    r.Method("get_pixelsPerPoint", &LayoutNode::get_pixelsPerPoint);
}
