#pragma once
// The record text of an event: {"type": T, "msg": {fields}} for a versioned event, the fields beside
// "type" for version 0.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class BaseAnalyticsEvent;

namespace AnalyticsEventRecord
{
// Renders the record into out and returns its type text ("prefix.name.vN", "name.vN" without a prefix, or the
// plain name for version 0).
core::string Write(BaseAnalyticsEvent& event, core::string& out, uint32_t version, const char* prefix);
} // namespace AnalyticsEventRecord
