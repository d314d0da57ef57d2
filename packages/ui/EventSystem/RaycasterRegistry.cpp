/*
 * Keeps one process-wide list of raycasters that is created on first use. Adding and removing both
 * go through GetRaycasters, so either may be the first call, and callers get the list itself, not
 * a copy.
 */
#include "packages/ui/EventSystem/RaycasterRegistry.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
Tarvik::List<BaseRaycaster*>* RaycasterRegistry::s_Raycasters = nullptr;

Tarvik::List<BaseRaycaster*>* RaycasterRegistry::GetRaycasters()
{
    if (s_Raycasters == nullptr)
        s_Raycasters = Tarvik::New<Tarvik::List<BaseRaycaster*>>();
    return s_Raycasters;
}

void RaycasterRegistry::AddRaycaster(BaseRaycaster* baseRaycaster)
{
    Tarvik::List<BaseRaycaster*>* raycasters = GetRaycasters();
    // Adding twice leaves one entry at its first position, so a single removal is enough to take
    // it out.
    if (!raycasters->Contains(baseRaycaster))
        raycasters->Add(baseRaycaster);
}

void RaycasterRegistry::RemoveRaycasters(BaseRaycaster* baseRaycaster)
{
    GetRaycasters()->Remove(baseRaycaster);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::RaycasterRegistry, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "RaycasterRegistry")
{
    using ZorvaEngine::UI::RaycasterRegistry;
    r.StaticField("s_Raycasters", &RaycasterRegistry::s_Raycasters)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("AddRaycaster", &RaycasterRegistry::AddRaycaster);
    r.Method("GetRaycasters", &RaycasterRegistry::GetRaycasters);
    r.Method("RemoveRaycasters", &RaycasterRegistry::RemoveRaycasters);
}
