#pragma once
// ZorvaEngine.Yoga.LayoutNode: the script object of one native layout node, with the functions the layout asks
// to measure the node and find its baseline, and where its settings come from. Its finaliser gives the native
// node back once.

#include "Tarvik/Delegate.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kUIElementsModuleImage = "ZorvaEngine.UIElementsModule.dll";

namespace Yoga
{
class LayoutNode;

struct LayoutSize
{
    TARVIK_STRUCT(LayoutSize)

    float width;
    float height;
};

class MeasureFunction final : public Tarvik::Delegate<LayoutSize(LayoutNode*, float, int32_t, float, int32_t)>
{
    TARVIK_CLASS(MeasureFunction, Tarvik::Delegate<LayoutSize(LayoutNode*, float, int32_t, float, int32_t)>)
};
class BaselineFunction final : public Tarvik::Delegate<float(LayoutNode*, float, float)>
{
    TARVIK_CLASS(BaselineFunction, Tarvik::Delegate<float(LayoutNode*, float, float)>)
};

// Where a node's layout settings come from.
class ILayoutSettings
{
    TARVIK_INTERFACE(ILayoutSettings)

public:
    // Device pixels per layout point: the layout rounds positions and measured sizes to whole pixels.
    virtual float get_pointScaleFactor() = 0;

protected:
    ~ILayoutSettings() = default;
};

// The settings of every node without a source of its own.
class DefaultLayoutSettings final : public Tarvik::Object, public ILayoutSettings
{
    TARVIK_CLASS(DefaultLayoutSettings, Tarvik::Object)

public:
    static void InitializeClass();
    static DefaultLayoutSettings* get_shared();

    float get_pointScaleFactor() override { return 1.0f; }

    static DefaultLayoutSettings* s_Shared;
};

class LayoutNode final : public Tarvik::Object
{
    TARVIK_CLASS(LayoutNode, Tarvik::Object)

public:
    LayoutNode() = default;
    void Finalize() override;

    // Both from the settings source, or from the shared default when the node has none.
    float get_pointScaleFactor();
    float get_pixelsPerPoint();

    // Fields in the order the layout reads them.
    void* nativeNode = nullptr;
    ILayoutSettings* settingsSource = nullptr;
    MeasureFunction* measureFunction = nullptr;
    BaselineFunction* baselineFunction = nullptr;

private:
    ILayoutSettings& Settings();
};
} // namespace Yoga
} // namespace ZorvaEngine
