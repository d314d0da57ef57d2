/*
 * Takes the integer a popup is shown with out of its box into a field, and registers the type with
 * its constructor and that field.
 */
#include "game/Tests/EnergyOfferStandIn.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace gametest
{
void EnergyOfferStandIn::ReceiveData(Tarvik::Object* data)
{
    cost = Tarvik::Unbox<int32_t>(data);
}
} // namespace gametest

TARVIK_REGISTER(gametest::EnergyOfferStandIn, "GameTestSupport.dll", "GameTests", "EnergyOfferStandIn")
{
    r.Constructor<>();
    r.Field("cost", &gametest::EnergyOfferStandIn::cost);
}
