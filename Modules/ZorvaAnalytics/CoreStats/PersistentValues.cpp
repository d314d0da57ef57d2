#include "Modules/ZorvaAnalytics/CoreStats/PersistentValues.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
const char* const kValuesPreference = "zorva.analytics_values";
const char* const kValuesFile = "values";
} // namespace

void BasePersistentValues::Reset()
{
    app_info_hash = 0;
    app_installed = false;
    config_etag.clear();
}

void BasePersistentValues::Read(JSONRead& reader)
{
    reader.Transfer(config_etag, "config_etag");
    reader.Transfer(app_info_hash, "app_info_hash");
    reader.Transfer(app_installed, "app_installed");
    reader.Transfer(engine_ver, "engine_ver");
    reader.Transfer(app_ver, "app_ver");
    reader.TransferField("registered_events", "set", kNoTransferFlags,
                         [&]
                         {
                             const JSONValue* node = reader.GetCurrentNode();
                             if (node->IsNull())
                             {
                                 registered_events.clear();
                                 return;
                             }
                             if (!node->IsArray())
                             {
                                 JSONRead::LogUnexpectedNodeType();
                                 return;
                             }
                             dynamic_array<core::string> names(kMemTempAlloc);
                             reader.TransferSTLStyleArray(names);
                             registered_events.clear();
                             registered_events.insert(names.begin(), names.end());
                         });
}

void BasePersistentValues::Write(JSONWrite& writer)
{
    writer.Transfer(config_etag, "config_etag");
    writer.Transfer(app_info_hash, "app_info_hash");
    writer.Transfer(app_installed, "app_installed");
    writer.Transfer(engine_ver, "engine_ver");
    writer.Transfer(app_ver, "app_ver");
    WriteStringSet(writer, "registered_events", registered_events);
}

core::string PersistentValuesToText(PersistentValues& values)
{
    JSONWrite writer;
    values.Write(writer);
    core::string text(kMemString);
    writer.OutputToString(text, false);
    return text;
}

void PersistentValuesFromText(PersistentValues& values, const core::string& text)
{
    if (text.empty())
        return;
    JSONRead reader(text.c_str(), kNoTransferInstructionFlags, kMemTempAlloc);
    if (reader.GetParseErrorCode() != 0)
        return;
    values.Read(reader);
}

void SavePersistentValues(PersistentValues& values, const core::string& dataFolder)
{
    const core::string text = PersistentValuesToText(values);
    if (dataFolder.empty())
        PlayerPrefs::SetString(kValuesPreference, text);
    else
        WriteBytesToFile(text.c_str(), text.size(), AppendPathName(dataFolder, kValuesFile));
}

void LoadPersistentValues(PersistentValues& values, const core::string& dataFolder)
{
    core::string text(kMemString);
    if (dataFolder.empty())
        text = PlayerPrefs::GetString(kValuesPreference, core::string());
    else if (!ReadTextFile(AppendPathName(dataFolder, kValuesFile), text))
        return;
    PersistentValuesFromText(values, text);
}
