/*
 * Gathers one text entry for each refused value and posts them all as a single warning when the
 * check is destroyed, so an object with several refused fields warns once.
 */
#include "Runtime/Serialize/FiniteValueCheck.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

void FiniteValueCheck::Refuse(const char* path, float value, float fallback)
{
    char entry[192];
    // An entry longer than the buffer is cut short by snprintf.
    std::snprintf(entry, sizeof(entry), "%s%s %g (now %g)", m_Refused > 0 ? ", " : "", path, double(value),
                  double(fallback));
    m_Fields += entry;
    ++m_Refused;
}

FiniteValueCheck::~FiniteValueCheck()
{
    if (m_Refused == 0)
        return;
    const core::string message =
        core::string(m_Owner.GetClassName()) + " '" + m_Owner.GetName() +
        "': stored values that are not finite are refused and keep their defaults: " + m_Fields;
    WarningStringObject(message.c_str(), m_Owner.GetInstanceID());
}
