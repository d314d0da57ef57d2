#pragma once
// ZorvaEngine.UI.ClipperRegistry: the clippers (rectangular masks) that the canvas update lets clip once per
// frame, between the layout and the graphic rebuilds; and ZorvaEngine.UI.Clipping, the common rectangle of
// the masks that enclose an element.

#include "packages/ui/Core/IndexedSet.h"
#include "packages/ui/Core/RectMask2D.h"

#include "ScriptAPI/Core/Rect.h"

#include "Tarvik/List.h"

namespace ZorvaEngine::UI
{
class IClipper
{
    TARVIK_INTERFACE(IClipper)

public:
    virtual void PerformClipping() = 0;

protected:
    ~IClipper() = default;
};

class ClipperRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(ClipperRegistry, Tarvik::Object)

public:
    ClipperRegistry() : m_Clippers(Tarvik::New<IndexedSet<IClipper*>>()) {}

    static ClipperRegistry* get_instance();
    // Every clipper once, in set order; the count is read again each step.
    void Cull();
    // A null clipper is ignored, a second registration too.
    static void Register(IClipper* c);
    static void Unregister(IClipper* c);

    IndexedSet<IClipper*>* m_Clippers;

    static ClipperRegistry* s_Instance;
};

class Clipping final : public Tarvik::Object
{
    TARVIK_CLASS(Clipping, Tarvik::Object)

public:
    // The masks' common canvas rectangle; invalid (and zero) when they do not overlap with a positive area.
    static Rect FindCullAndClipWorldRect(Tarvik::List<RectMask2D*>* rectMaskParents, bool& validRect);
};
} // namespace ZorvaEngine::UI
