/*
 * Holds the parts of continuous events that do not depend on the sample type: cutting a thresholds
 * text into pieces for the typed Configure to parse, and writing the finished histogram as a
 * nested JSON object.
 */
#include "Modules/ZorvaAnalytics/ContinuousEvent/EventData.h"

namespace ZorvaEngine
{
namespace Analytics
{
namespace ContinuousEvent
{
void SplitThresholds(const core::string& text, dynamic_array<core::string>& parts)
{
    parts.clear();
    size_t start = 0;
    // Each pass handles one part: "1, 2,,3" gives "1", "2" and "3". An empty text, or the end
    // after a trailing comma, makes one last pass with nothing between start and end.
    while (start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == core::string::npos)
            end = text.size();
        // Trimming moves its own pair of bounds, so the emptiness test below still sees the
        // untrimmed length.
        size_t first = start;
        size_t last = end;
        while (first < last && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
            --last;
        // Empty parts are dropped; a part of blanks alone is kept and reads as 0.
        if (end > start)
            parts.push_back(core::string(text.c_str() + first, last - first, kMemTempAlloc));
        start = end + 1;
    }
}

void WriteCountsObject(JSONWrite& params, const char* name, const std::map<core::string, int32_t>& counts)
{
    params.TransferField(name, kNoTransferFlags,
                         [&]
                         {
                             for (const auto& entry : counts)
                             {
                                 int32_t count = entry.second;
                                 params.Transfer(count, entry.first.c_str());
                             }
                         });
}
} // namespace ContinuousEvent
} // namespace Analytics
} // namespace ZorvaEngine
