#pragma once
// The editable source of the sample build's player settings: one "field value" line per setting, fields by
// their stored names, "#" comments and blank lines ignored. Settings the source does not name keep their
// defaults.
//
//   productName Zorva Match
//   runInBackground 1
//   m_StackTraceTypes 1 1 1 0 1 1

#include <string>

struct PlayerSettingsFields;

// Applies the lines to the settings; false with a message naming the first line it cannot use.
bool ApplyPlayerSettingsSource(const std::string& text, PlayerSettingsFields& settings, std::string& error);
