#pragma once
// What the analytics service keeps between runs: the configuration's entity tag, the versions and the
// device fingerprint last sent, whether the install event went out, and the registered custom events.
// Stored as JSON text in the file "values" of the service's data folder, or without a data folder in the
// preference "zorva.analytics_values".

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <set>

class JSONRead;
class JSONWrite;

class BasePersistentValues
{
public:
    virtual ~BasePersistentValues() = default;
    virtual void Reset();
    // A member the text does not name keeps its value.
    virtual void Read(JSONRead& reader);
    virtual void Write(JSONWrite& writer);

    core::string config_etag{kMemString};
    core::string engine_ver{kMemString};
    core::string app_ver{kMemString};
    uint32_t app_info_hash = 0;
    bool app_installed = false;
    std::set<core::string> registered_events;
};

class PersistentValues : public BasePersistentValues
{
};

core::string PersistentValuesToText(PersistentValues& values);
// An empty text changes nothing.
void PersistentValuesFromText(PersistentValues& values, const core::string& text);

// With an empty data folder the preference serves in place of the file.
void SavePersistentValues(PersistentValues& values, const core::string& dataFolder);
void LoadPersistentValues(PersistentValues& values, const core::string& dataFolder);
