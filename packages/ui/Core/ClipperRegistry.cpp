/*
 * Keeps the set of active clippers and computes the rectangle that a group of masks has in common.
 * Clippers enter and leave through the static Register and Unregister, and
 * CanvasUpdateRegistry::PerformUpdate calls Cull on the single instance. The rectangle calculation
 * in Clipping holds no state and does not touch the registry.
 */
#include "packages/ui/Core/ClipperRegistry.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine::UI
{
ClipperRegistry* ClipperRegistry::s_Instance = nullptr;

ClipperRegistry* ClipperRegistry::get_instance()
{
    // Created on first use, so Register works before any canvas update has run.
    if (s_Instance == nullptr)
        s_Instance = Tarvik::New<ClipperRegistry>();
    return s_Instance;
}

// Runs after the layout queue is cleared and before the graphic pass starts, so graphics dirtied
// by PerformClipping are still rebuilt in the same update.
void ClipperRegistry::Cull()
{
    for (int32_t i = 0; i < m_Clippers->get_Count(); ++i)
        m_Clippers->get_Item(i)->PerformClipping();
}

void ClipperRegistry::Register(IClipper* c)
{
    if (c == nullptr)
        return;
    get_instance()->m_Clippers->AddUnique(c);
}

void ClipperRegistry::Unregister(IClipper* c)
{
    if (c == nullptr)
        return;
    get_instance()->m_Clippers->Remove(c);
}

// Intersects the masks by keeping the largest minimum and the smallest maximum on each axis. Masks
// at (0, 0) sized 100 by 100 and at (60, 20) sized 100 by 50 give x from 60 to 100 and y from 20
// to 70, so the result is at (60, 20) with size 40 by 50.
Rect Clipping::FindCullAndClipWorldRect(Tarvik::List<RectMask2D*>* rectMaskParents, bool& validRect)
{
    // No masks means no clip rectangle, reported as invalid; callers must read validRect, not just
    // the zero rectangle.
    if (rectMaskParents == nullptr || rectMaskParents->Count() == 0)
    {
        validRect = false;
        return Rect::get_zero();
    }
    // The first mask seeds the bounds, which is why the loop starts at 1; a single mask returns
    // its own rectangle if that has an area.
    Rect first = (*rectMaskParents)[0]->get_canvasRect();
    float xMin = first.get_xMin(), yMin = first.get_yMin(), xMax = first.get_xMax(), yMax = first.get_yMax();
    for (int32_t i = 1; i < rectMaskParents->Count(); ++i)
    {
        const Rect rect = (*rectMaskParents)[i]->get_canvasRect();
        xMin = std::max(xMin, rect.get_xMin());
        yMin = std::max(yMin, rect.get_yMin());
        xMax = std::min(xMax, rect.get_xMax());
        yMax = std::min(yMax, rect.get_yMax());
    }
    // Masks that only touch on an edge leave no area to draw in.
    validRect = xMax > xMin && yMax > yMin;
    // Without the check, disjoint masks would give a negative width or height.
    return validRect ? Rect(xMin, yMin, xMax - xMin, yMax - yMin) : Rect::get_zero();
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::IClipper, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "IClipper")
{
    r.Method("PerformClipping", &ZorvaEngine::UI::IClipper::PerformClipping);
}

TARVIK_REGISTER(ZorvaEngine::UI::ClipperRegistry, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ClipperRegistry")
{
    using ZorvaEngine::UI::ClipperRegistry;
    r.StaticField("s_Instance", &ClipperRegistry::s_Instance)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Field("m_Clippers", &ClipperRegistry::m_Clippers).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_instance", &ClipperRegistry::get_instance);
    r.Method("Cull", &ClipperRegistry::Cull);
    r.Method("Register", &ClipperRegistry::Register);
    r.Method("Unregister", &ClipperRegistry::Unregister);
}

TARVIK_REGISTER(ZorvaEngine::UI::Clipping, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Clipping")
{
    // Out(1) marks the second parameter, validRect, as an output; the index counts from zero.
    r.Method("FindCullAndClipWorldRect", &ZorvaEngine::UI::Clipping::FindCullAndClipWorldRect).Out(1);
}
