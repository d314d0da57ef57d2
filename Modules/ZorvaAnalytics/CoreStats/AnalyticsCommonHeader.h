#pragma once
// The header that identifies application, user and session in every analytics request. Optional members
// are written only when they hold something.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <set>

class BuildSettings;
class JSONWrite;
struct GUID;

struct AnalyticsCommonHeader
{
    core::string appid{kMemString};
    core::string userid{kMemString};
    int64_t sessionid = 0;
    core::string platform{"iPhonePlayer", kMemString};
    int32_t platformid = 8;
    core::string sdk_ver{kMemString};
    int64_t session_count = 0;
    bool debug_device = false;
    core::string clouduserid{kMemString};
    core::string cloudprojectid{kMemString};
    core::string organizationid{kMemString};
    core::string localprojectid{kMemString};
    core::string build_guid{kMemString};
    core::string machineid{kMemString};
    core::string deviceid{kMemString};
    core::string license_hash{kMemString};
    core::string license_kind{kMemString};
    core::string hub_session_guid{kMemString};
    bool service_disabled = false;
    std::set<core::string> session_tags;

    // "appid" and "localprojectid" from the project: the cloud project id, or "local." and the product
    // GUID's 32 characters when the project has none.
    void SetApplication(const core::string& cloudProjectId, const GUID& productGUID);

    // "debug_device" and "build_guid" from the build settings; both unset without them.
    void SetBuild(const BuildSettings* build);

    void Write(JSONWrite& writer);
    core::string ToText();
    // The header as the single member sectionName of an object, with "t_since_start" when non-zero.
    void WriteWrapped(JSONWrite& writer, const char* sectionName, core::string& output, int64_t microsecondsSinceStart);
};
