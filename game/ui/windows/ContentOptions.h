#pragma once
// Which chapters a content update covers (first to last, both included) and whether it installs what the
// application package ships rather than what the content server offers.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class ContentOptions final : public Tarvik::Object
{
    TARVIK_CLASS(ContentOptions, Tarvik::Object)

public:
    ContentOptions() = default;

    int32_t get_firstChapter() const { return firstChapter; }
    void set_firstChapter(int32_t value) { firstChapter = value; }
    int32_t get_lastChapter() const { return lastChapter; }
    void set_lastChapter(int32_t value) { lastChapter = value; }
    bool get_fromAppPackage() const { return fromAppPackage; }
    void set_fromAppPackage(bool value) { fromAppPackage = value; }

    int32_t firstChapter = 0;
    int32_t lastChapter = 0;
    bool fromAppPackage = false;
};
} // namespace Game
