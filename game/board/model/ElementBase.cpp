/*
 * Supplies the behaviour an element kind has unless it overrides it: identity, the match test,
 * overlay set-up and the report when it leaves the board. The overlay questions walk the element's
 * own list, and the match test asks them before it compares kind and colour. The report asks the
 * virtual AsDamageable first and reaches the signal bus through a pointer cached in the element.
 * The registrations at the end give the runtime the members by name, with the JSON and editor
 * attributes of the fields.
 */
#include "game/board/model/ElementBase.h"

#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/EditorAttributes.h"
#include "game/board/model/HealthRules.h"
#include "game/util/GameImage.h"
#include "game/views/BoardElementBase.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cassert>

namespace Game
{
// The counter is a plain integer raised without a lock, so uids stay distinct only while elements
// are constructed on one thread.
int32_t ElementBase::s_NextUid = 0;

// Starting with an empty list rather than null lets AnyOverlayBlocksMatching answer false from the
// count alone.
ElementBase::ElementBase() : Overlays(Tarvik::New<Tarvik::List<BoardElementBase*>>()), m_Uid(s_NextUid++) {}

// GetClass answers for the run-time class, so a MovingElement gives "MovingElement" without an
// override.
Tarvik::String* ElementBase::get_Pid()
{
    return Tarvik::String::New(GetClass()->Name());
}

Tarvik::String* ElementBase::get_PrefabFolder()
{
    return Tarvik::String::New("Board/Elements");
}

bool ElementBase::AnyOverlaySpecial()
{
    for (BoardElementBase* overlay : *Tarvik::Ref<Tarvik::List<BoardElementBase*>>(Overlays))
        if (Tarvik::Ref<BoardElementBase>(overlay)->get_SpecialFlag())
            return true;
    return false;
}

// The slow half of AnyOverlayBlocksMatching, reached when the list has entries or is null; a null
// list comes here so that Ref raises the exception.
bool ElementBase::AnyListedOverlayBlocksMatching()
{
    for (BoardElementBase* overlay : *Tarvik::Ref<Tarvik::List<BoardElementBase*>>(Overlays))
        if (Tarvik::Ref<BoardElementBase>(overlay)->get_BlocksMatching())
            return true;
    return false;
}

// This element's overlays are asked but not the other's, so the answer can change when the two
// swap roles.
bool ElementBase::CanMatchWith(ElementBase* other)
{
    if (AnyOverlayBlocksMatching())
        return false;
    // The null check follows the overlay test: with a blocking overlay the answer is false even
    // for a null other.
    ElementBase* that = Tarvik::Ref<ElementBase>(other).operator->();
    return get_UnitId() == that->get_UnitId() && ColorId == that->ColorId;
}

void ElementBase::InitializeOverlays()
{
    for (BoardElementBase* overlay : *Tarvik::Ref<Tarvik::List<BoardElementBase*>>(Overlays))
        Tarvik::Ref<BoardElementBase>(overlay)->Initialize();
}

IDamageable* ElementBase::AsDamageable()
{
    // The damageable kinds answer for themselves; the C++ cast's failing search of the hierarchy is dear, as
    // the attack scans ask every cell. Builds with assertions check that no damageable kind forgot to.
    assert(dynamic_cast<IDamageable*>(this) == nullptr && "a damageable element kind must answer AsDamageable");
    return nullptr;
}

void ElementBase::ReportTaken()
{
    // Damageable kinds leave before the bus is resolved. A MovingElement passes, and its signal
    // carries 4.
    if (AsDamageable() != nullptr)
        return;
    // Most boards count no taken elements: a record nobody hears is not built.
    Zorva::Kits::SignalBus* bus = get_Services();
    if (bus->SubscriberCount(Tarvik::TypeOf<ElementKindSignal>()) > 0)
        bus->Fire(Tarvik::New<ElementKindSignal>(get_UnitId()));
}

Zorva::Kits::SignalBus* ElementBase::get_Services()
{
    return ResolveSignalBus(m_Services);
}
} // namespace Game

using namespace Game;

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(IDamageable, kGameImage, "Game", "IDamageable")
{
    r.Method("get_MaxHealth", &IDamageable::get_MaxHealth);
    r.Method("get_Health", &IDamageable::get_Health);
    r.Method("set_Health", &IDamageable::set_Health);
    r.Method("get_HealthRatio", &IDamageable::get_HealthRatio);
    r.Method("TakeDamage", &IDamageable::TakeDamage);
}
TARVIK_REGISTER(ElementBase, kGameImage, "Game", "ElementBase")
{
    // Under opt-in, a field is stored in JSON when it carries a JsonPropertyAttribute; IsMarked
    // has none and stays out.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Overlays", &ElementBase::Overlays)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"overlays">)
        .Attribute<EditorFieldAttribute>();
    r.Field("ColorId", &ElementBase::ColorId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"color_id">)
        .Attribute<EditorFieldAttribute>();
    r.Field("IsMarked", &ElementBase::IsMarked);
    r.Field("Tier", &ElementBase::Tier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"tier">)
        .Attribute<EditorFieldAttribute>();
    r.Method("get_Pid", &ElementBase::get_Pid);
    r.Method("get_PrefabFolder", &ElementBase::get_PrefabFolder);
    r.Method("get_UnitId", &ElementBase::get_UnitId);
    r.Method("get_Uid", &ElementBase::get_Uid);
    r.Method("CanMatchWith", &ElementBase::CanMatchWith);
    r.Method("InitializeOverlays", &ElementBase::InitializeOverlays);
}
TARVIK_REGISTER(MovingElement, kGameImage, "Game", "MovingElement") {}
