#pragma once
// A texture atlas in the text form the skeleton tools write: blocks of one page each (the image's file name,
// then "key: value" lines of the page) followed by its regions (a name line, then indented "key: value"
// lines). Regions may be packed turned by 90 degrees and stripped of their blank margins; their texture
// coordinates here count v from the top of the page, as the file does. Pages carry the material that draws
// them once the asset that owns the atlas has given it one.

#include "Platform/Kits/Skeleton/SkeletonData.h"

#include <string>
#include <string_view>

namespace ZorvaEngine
{
class Material;
}

namespace Zorva::Kits::Skeletons
{
class AtlasPage : public Tarvik::Object
{
    TARVIK_CLASS(AtlasPage, Tarvik::Object)

public:
    AtlasPage() = default;

    GcString name;
    int32_t width = 0, height = 0;
    ZorvaEngine::Material* material = nullptr;
};

class AtlasRegion : public Tarvik::Object
{
    TARVIK_CLASS(AtlasRegion, Tarvik::Object)

public:
    AtlasRegion() = default;

    GcString name;
    AtlasPage* page = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;                 // packed rectangle on the page
    float offsetX = 0, offsetY = 0;                                 // stripped margin left and below
    int32_t originalWidth = 0, originalHeight = 0;                  // size before stripping
    bool rotate = false;                                            // packed turned 90 degrees clockwise
    float u = 0, v = 0, u2 = 0, v2 = 0;                             // v from the top of the page
};

class Atlas : public Tarvik::Object
{
    TARVIK_CLASS(Atlas, Tarvik::Object)

public:
    Atlas() = default;

    // The atlas of the text, or null with the reason in `error` (the line and what is wrong with it).
    static Atlas* Read(std::string_view text, std::string& error);
    AtlasRegion* FindRegion(std::string_view name) const;

    GcVector<AtlasPage*> pages;
    GcVector<AtlasRegion*> regions;
};
} // namespace Zorva::Kits::Skeletons
