#pragma once
// The layout vocabulary: elements report sizes per axis (ILayoutElement), controllers set sizes and positions
// (ILayoutController: self controllers drive their own rect, groups their children), and an ignorer takes its
// object out of its parent group's layout.

#include "packages/ui/Core/UIBehaviour.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class ILayoutElement
{
    TARVIK_INTERFACE(ILayoutElement)

public:
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float get_minWidth() = 0;
    virtual float get_preferredWidth() = 0;
    virtual float get_flexibleWidth() = 0;
    virtual float get_minHeight() = 0;
    virtual float get_preferredHeight() = 0;
    virtual float get_flexibleHeight() = 0;
    virtual int32_t get_layoutPriority() = 0;

protected:
    ~ILayoutElement() = default;
};

class ILayoutController
{
    TARVIK_INTERFACE(ILayoutController)

public:
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;

protected:
    ~ILayoutController() = default;
};

// A controller of its children.
class ILayoutGroup : public ILayoutController
{
    TARVIK_INTERFACE(ILayoutGroup)

protected:
    ~ILayoutGroup() = default;
};

// A controller of its own rect transform; the rebuilder runs it before the groups on its object.
class ILayoutSelfController : public ILayoutController
{
    TARVIK_INTERFACE(ILayoutSelfController)

protected:
    ~ILayoutSelfController() = default;
};

class ILayoutIgnorer
{
    TARVIK_INTERFACE(ILayoutIgnorer)

public:
    virtual bool get_ignoreLayout() = 0;

protected:
    ~ILayoutIgnorer() = default;
};
} // namespace ZorvaEngine::UI
