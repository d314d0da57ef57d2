#pragma once
// The menu's components take their services from the project container on first use and keep them; a field
// set beforehand (a test, a prefab) wins, and a run without the binding keeps null.

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"

#include "Tarvik/TypeOf.h"

namespace Game
{
template <class T> T* ResolveOnce(T*& field)
{
    if (field == nullptr && Zorva::Kits::ProjectContext::HasInstance())
    {
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (container->HasBinding(Tarvik::TypeOf<T>()))
            field = container->Resolve<T>();
    }
    return field;
}
} // namespace Game
