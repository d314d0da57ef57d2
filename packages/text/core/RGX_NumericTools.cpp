/*
 * Defines the two extents that measurements share and registers them, together with the inline
 * comparison, for scripts.
 */
#include "packages/text/core/RGX_NumericTools.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
// Set once, before any script runs.
ZorvaEngine::Vector2 RGX_NumericTools::s_LargePositiveVector2(32767, 32767);
ZorvaEngine::Vector2 RGX_NumericTools::s_LargeNegativeVector2(-32767, -32767);
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_NumericTools, kTextImage, "Zorva.Text", "RGX_NumericTools")
{
    r.StaticField("s_LargePositiveVector2", &RGX_NumericTools::s_LargePositiveVector2);
    r.StaticField("s_LargeNegativeVector2", &RGX_NumericTools::s_LargeNegativeVector2);
    // The bounds are exclusive: 1 and 1.00005 count as equal, 1 and 1.001 do not.
    r.Method("NearlyEqual", &RGX_NumericTools::NearlyEqual);
}
