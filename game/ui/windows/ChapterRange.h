#pragma once
// The chapters whose content is to be downloaded, first to last; the flag is the content cache's own, set
// and read while it works on the range.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class ChapterRange final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterRange, Tarvik::Object)

public:
    ChapterRange() = default;

    int32_t get_First() const { return first; }
    void set_First(int32_t value) { first = value; }
    int32_t get_Last() const { return last; }
    void set_Last(int32_t value) { last = value; }
    bool get_Flag() const { return flag; }
    void set_Flag(bool value) { flag = value; }

    // "chapters <first> to <last> (pending|idle)", for log lines.
    Tarvik::String* ToString() override;

    int32_t first = 0;
    int32_t last = 0;
    bool flag = false;
};
} // namespace Game
