/*
 * Fills the identifying header of analytics requests and writes it as JSON, either alone through
 * ToText or nested under a section name through WriteWrapped. Both go through Write, so order and
 * omission rules are the same in the two forms. SetApplication and SetBuild have to run before
 * writing for their values to appear.
 */
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsCommonHeader.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/GUID.h"

namespace
{
void WriteIfSet(JSONWrite& writer, core::string& value, const char* name)
{
    if (!value.empty())
        writer.Transfer(value, name);
}
} // namespace

void AnalyticsCommonHeader::SetApplication(const core::string& cloudProjectId, const GUID& productGUID)
{
    localprojectid = GUIDToString(productGUID);
    // Uses localprojectid, so that must be assigned first. Without a cloud id the result is
    // "local." plus 32 characters, 38 in all. The separate cloudprojectid member is not touched
    // here.
    appid = cloudProjectId.empty() ? core::string("local.", kMemString) + localprojectid : cloudProjectId;
}

void AnalyticsCommonHeader::SetBuild(const BuildSettings* build)
{
    // Both members are assigned in either case, so a later call with null also wipes what an
    // earlier build left behind.
    debug_device = build != nullptr && build->isDebugBuild;
    build_guid = build != nullptr ? GUIDToString(build->buildGUID) : core::string(kMemString);
}

void AnalyticsCommonHeader::Write(JSONWrite& writer)
{
    writer.Transfer(appid, "appid");
    writer.Transfer(userid, "userid");
    writer.Transfer(sessionid, "sessionid");
    writer.Transfer(platform, "platform");
    writer.Transfer(platformid, "platformid");
    writer.Transfer(sdk_ver, "sdk_ver");
    // Zero counts as unset, so the field is absent and never written as 0.
    if (session_count != 0)
        writer.Transfer(session_count, "session_count");
    if (debug_device)
        writer.Transfer(debug_device, "debug_device");
    WriteIfSet(writer, clouduserid, "clouduserid");
    WriteIfSet(writer, cloudprojectid, "cloudprojectid");
    WriteIfSet(writer, organizationid, "organizationid");
    WriteIfSet(writer, localprojectid, "localprojectid");
    WriteIfSet(writer, build_guid, "build_guid");
    WriteIfSet(writer, machineid, "machineid");
    WriteIfSet(writer, deviceid, "deviceid");
    WriteIfSet(writer, license_hash, "license_hash");
    WriteIfSet(writer, license_kind, "license_kind");
    WriteIfSet(writer, hub_session_guid, "hub_session_guid");
    if (service_disabled)
        writer.Transfer(service_disabled, "service_disabled");
    if (!session_tags.empty())
        WriteStringSet(writer, "session_tags", session_tags);
}

core::string AnalyticsCommonHeader::ToText()
{
    JSONWrite writer;
    Write(writer);
    core::string text(kMemString);
    writer.OutputToString(text, false);
    return text;
}

void AnalyticsCommonHeader::WriteWrapped(JSONWrite& writer, const char* sectionName, core::string& output,
                                         int64_t microsecondsSinceStart)
{
    writer.TransferField(sectionName, kNoTransferFlags,
                         [&]
                         {
                             // Runs inside the section's callback, which puts the header fields
                             // and the start time side by side in the same object.
                             Write(writer);
                             if (microsecondsSinceStart != 0)
                                 writer.Transfer(microsecondsSinceStart, "t_since_start");
                         });
    writer.OutputToString(output, false);
}
