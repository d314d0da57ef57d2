/*
 * Gathers the distinct atlas regions a skin uses, copies their pixels into separate textures,
 * packs those into one, and builds a new skin pointing at the result. Two parallel lists tie the
 * stages together: regionOfEntry maps each skin entry to a region index, and that same index
 * selects the copied image, the packed rectangle and the new region. The original skin is only
 * read, and the outputs are assigned at the very end, so an exception on the way leaves them
 * untouched.
 */
#include "Platform/Kits/Skeleton/SkinRepack.h"

#include "Platform/Kits/Skeleton/Atlas.h"
#include "Platform/Kits/Skeleton/AttachmentImages.h"

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Exception.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zorva::Kits::Skeletons
{
namespace
{
// The region's packed rectangle copied out of its page's texture (as packed: a turned region stays turned).
ZorvaEngine::Texture2D* CopyRegion(const AtlasRegion& region, const RepackSettings& settings)
{
    // A missing page, material or texture ends in the same exception as a texture whose pixels
    // cannot be read.
    ZorvaEngine::Material* material = region.page != nullptr ? region.page->material : nullptr;
    auto* texture = material != nullptr ? Tarvik::As<ZorvaEngine::Texture2D>(material->get_mainTexture()) : nullptr;
    if (texture == nullptr || !texture->get_isReadable())
        Tarvik::Throw<Tarvik::ArgumentException>(("The page of region '" +
                                                  std::string(region.name.data(), region.name.size()) +
                                                  "' has no readable texture.")
                                                     .c_str(),
                                                 "original");
    // The texture's own size, which may differ from the size the atlas file gives its page.
    const float width = float(texture->get_width()), height = float(texture->get_height());
    const int32_t x = int32_t(std::lround(region.u * width));
    // The region's v runs down from the top while pixel rows count up from the bottom, so the
    // lowest row comes from v2. On a texture 8 pixels high, v 0 to 0.5 gives y 4 and h 4, the
    // upper half.
    const int32_t y = int32_t(std::lround((1 - region.v2) * height));
    const int32_t w = int32_t(std::lround((region.u2 - region.u) * width));
    const int32_t h = int32_t(std::lround((region.v2 - region.v) * height));
    // At least 1 by 1, so a region that rounds to nothing still yields a texture and keeps its
    // index in the list to be packed.
    auto* copy =
        Tarvik::New<ZorvaEngine::Texture2D>(std::max(w, 1), std::max(h, 1), settings.textureFormat, settings.mipmaps);
    if (w > 0 && h > 0)
        copy->SetPixels(texture->GetPixels(x, y, w, h));
    copy->Apply();
    return copy;
}
} // namespace

Skin* GetRepackedSkin(Skin* original, std::string_view newName, ZorvaEngine::Material* materialPropertySource,
                      ZorvaEngine::Material*& outputMaterial, ZorvaEngine::Texture2D*& outputTexture,
                      const RepackSettings& settings)
{
    if (original == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("original");
    if (materialPropertySource == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("materialPropertySource");
    // Each distinct region once, in the order the skin first uses them.
    GcVector<AtlasRegion*> regions;
    // One number per skin entry, -1 for an entry without a region. Entries using A, none, B, A
    // give regions {A, B} and 0, -1, 1, 0.
    GcVector<int32_t> regionOfEntry;
    for (const SkinEntry& entry : original->entries)
    {
        AtlasRegion* region = entry.attachment != nullptr ? entry.attachment->region : nullptr;
        int32_t index = -1;
        // Compared by pointer: two region objects with equal names or coordinates still count as
        // two.
        for (size_t i = 0; region != nullptr && i < regions.size() && index < 0; ++i)
            if (regions[i] == region)
                index = int32_t(i);
        if (region != nullptr && index < 0)
        {
            index = int32_t(regions.size());
            regions.push_back(region);
        }
        regionOfEntry.push_back(index);
    }
    // Same order as `regions`, so rectangle i from the packing belongs to region i.
    auto* sources = Tarvik::Array<ZorvaEngine::Texture2D*>::New(int64_t(regions.size()));
    for (size_t i = 0; i < regions.size(); ++i)
        (*sources)[int32_t(i)] = CopyRegion(*regions[i], settings);

    auto* atlas = Tarvik::New<ZorvaEngine::Texture2D>(settings.maxAtlasSize, settings.maxAtlasSize,
                                                      settings.textureFormat, settings.mipmaps);
    atlas->set_name(Tarvik::String::New(std::string(newName) + " atlas"));
    // A skin without images gets an empty array rather than null, because null is read below as a
    // failed packing.
    Tarvik::Array<ZorvaEngine::Rect>* rects =
        regions.empty() ? Tarvik::Array<ZorvaEngine::Rect>::New(0)
                        : atlas->PackTextures(sources, settings.padding, settings.maxAtlasSize);
    if (rects == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>(
            ("The images of skin '" + std::string(original->name.data(), original->name.size()) +
             "' do not fit one atlas of " + std::to_string(settings.maxAtlasSize) + " pixels.")
                .c_str(),
            "original");
    // The page can be followed without a check: CopyRegion has already raised for a region with no
    // page, material or texture.
    if (!regions.empty())
        if (ZorvaEngine::Material* first = regions.front()->page->material)
            atlas->set_filterMode(Tarvik::As<ZorvaEngine::Texture2D>(first->get_mainTexture())->get_filterMode());

    // The atlas is set on a copy, so the material passed in keeps its own texture.
    auto* material = Tarvik::New<ZorvaEngine::Material>(materialPropertySource);
    material->set_mainTexture(atlas);
    AtlasPage* page = ToAtlasPage(material);
    GcVector<AtlasRegion*> packed;
    for (size_t i = 0; i < regions.size(); ++i)
    {
        const AtlasRegion& from = *regions[i];
        const ZorvaEngine::Rect& r = (*rects)[int32_t(i)];
        auto* region = Tarvik::New<AtlasRegion>();
        region->name = from.name;
        region->page = page;
        region->width = from.width;
        region->height = from.height;
        region->offsetX = from.offsetX;
        region->offsetY = from.offsetY;
        region->originalWidth = from.originalWidth;
        region->originalHeight = from.originalHeight;
        // The pixels were copied as packed, so the turn still applies to them.
        region->rotate = from.rotate;
        region->u = r.get_x();
        region->u2 = r.get_x() + r.get_width();
        // Back from bottom-up rectangles to top-down v: a rectangle at y 0 with height 0.25
        // becomes v 0.75 to v2 1.
        region->v = 1 - (r.get_y() + r.get_height());
        region->v2 = 1 - r.get_y();
        // Pixel positions on the new page, rounded since the rectangle's fractions need not
        // multiply back to whole numbers.
        region->x = int32_t(std::lround(region->u * float(page->width)));
        region->y = int32_t(std::lround(region->v * float(page->height)));
        packed.push_back(region);
    }

    auto* skin = Tarvik::New<Skin>();
    skin->name = GcString(newName);
    for (size_t i = 0; i < original->entries.size(); ++i)
    {
        const SkinEntry& entry = original->entries[i];
        Attachment* attachment = entry.attachment;
        // A clone is remapped, so the original attachment keeps drawing from its old page. Entries
        // that shared a region share the new one too, but each gets its own clone.
        if (regionOfEntry[i] >= 0)
            attachment = GetRemappedClone(attachment, packed[size_t(regionOfEntry[i])], true, 1);
        else if (!settings.useOriginalNonrenderables)
            continue;
        // Slot and entry name are carried over, so lookups by them find the repacked attachment
        // where the original was.
        skin->entries.push_back({entry.slot, entry.name, attachment});
    }
    outputMaterial = material;
    outputTexture = atlas;
    return skin;
}
} // namespace Zorva::Kits::Skeletons
