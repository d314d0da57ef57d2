/*
 * Registers the marker interface and then, by expanding the shared handler list, each event
 * interface with its one operation, so scripts can find them by name.
 */
#include "packages/ui/EventSystem/EventInterfaces.h"

#include "packages/ui/EventSystem/EventData.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::UI::IEventSystemHandler, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "IEventSystemHandler")
{
}

// Data is not used in this expansion. For IDropHandler it registers "IDropHandler" with the method
// "OnDrop", and declares that it implements the marker.
#define ZORVA_UI_REGISTER_HANDLER(Interface, Operation, Data)                                                          \
    TARVIK_REGISTER(ZorvaEngine::UI::Interface, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", #Interface)               \
    {                                                                                                                  \
        r.Implements<ZorvaEngine::UI::IEventSystemHandler>();                                                          \
        r.Method(#Operation, &ZorvaEngine::UI::Interface::Operation);                                                  \
    }
ZORVA_UI_EVENT_HANDLERS(ZORVA_UI_REGISTER_HANDLER)
#undef ZORVA_UI_REGISTER_HANDLER
