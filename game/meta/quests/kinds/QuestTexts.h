#pragma once
// The quest kinds write their messages as tables: one MessageLine per message, with the attributes a message
// changes from its defaults. A line's key is looked up in the localisation table when the set is built, so a
// message shows the player's language at the moment it is requested; a line without a key shows no text.

#include <cstdint>
#include <vector>

namespace Game
{
class QuestMessage;
class QuestMessageSet;

struct MessageLine
{
    static constexpr int32_t kNoFocus = -1;

    const char* key = nullptr;
    int32_t anchor = 0;
    int32_t portrait = 0;
    int32_t dim = 0;
    int32_t keep = 0;
    int32_t focus = kNoFocus;
    bool flag = false;
    int32_t action = 0;
    bool ends = false;
    // A text shown as it stands, without the localisation table.
    const char* fixedText = nullptr;
};

QuestMessage* BuildMessage(const MessageLine& line);
// A new set of the lines' messages in order; no lines give an empty set.
QuestMessageSet* BuildMessages(const std::vector<MessageLine>& lines);
// One message with every field at its default.
inline QuestMessageSet* BlankMessage()
{
    return BuildMessages({MessageLine{}});
}
inline QuestMessageSet* NoMessages()
{
    return BuildMessages({});
}
} // namespace Game
