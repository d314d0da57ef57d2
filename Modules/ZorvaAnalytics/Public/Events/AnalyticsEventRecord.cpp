#include "Modules/ZorvaAnalytics/Public/Events/AnalyticsEventRecord.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Runtime/Utilities/Word.h"

core::string AnalyticsEventRecord::Write(BaseAnalyticsEvent& event, core::string& out, uint32_t version,
                                         const char* prefix)
{
    JSONWrite writer;
    core::string type(kMemCloudService);
    if (version == 0)
    {
        type = event.GetName();
        writer.Transfer(type, "type");
        event.WriteFields(writer);
    }
    else
    {
        if (prefix != nullptr && prefix[0] != '\0')
            type = Format("%s.%s.v%u", prefix, event.GetName().c_str(), version);
        else
            type = Format("%s.v%u", event.GetName().c_str(), version);
        writer.Transfer(type, "type");
        writer.TransferField("msg", kNoTransferFlags, [&] { event.WriteFields(writer); });
    }
    out.clear();
    writer.OutputToString(out, false);
    return type;
}
