/*
 * Turns sprites and atlas regions into attachments, and makes copies of existing attachments that
 * show another image. A sprite first becomes an AtlasRegion on an AtlasPage, which is made from a
 * material and its main texture; the region then goes into a new region attachment or a remapped
 * clone. The PMA variants put a copy of the sprite's pixels, with colour multiplied by alpha, into
 * a texture of its own. Pages take their size from the material's texture, so that texture must be
 * set before ToAtlasPage is called. Nothing is cached: each call makes new objects.
 */
#include "Platform/Kits/Skeleton/AttachmentImages.h"

#include "Platform/Kits/Skeleton/SkeletonJson.h"

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Exception.h"

#include <cmath>

namespace Zorva::Kits::Skeletons
{
namespace
{
// A null object gives an empty name instead of an error.
GcString NameOf(ZorvaEngine::Object* object)
{
    if (object == nullptr)
        return {};
    Tarvik::Utf8Text name(object->get_name());
    return GcString(name.View());
}

// The rectangle (x, y from the bottom, as textures count) on a page of that size.
AtlasRegion* RegionOnPage(AtlasPage* page, const GcString& name, float x, float y, float width, float height)
{
    auto* region = Tarvik::New<AtlasRegion>();
    region->name = name;
    region->page = page;
    region->width = int32_t(std::lround(width));
    region->height = int32_t(std::lround(height));
    region->originalWidth = region->width;
    region->originalHeight = region->height;
    region->x = int32_t(std::lround(x));
    // Turns y from the bottom into y from the top, as atlas regions count it. On a page 256 high,
    // a rectangle at y = 32 with height 64 gets y = 256 - 32 - 64 = 160, v = 160 / 256 = 0.625 and
    // v2 = 224 / 256 = 0.875.
    region->y = int32_t(std::lround(float(page->height) - y - height));
    // A page made from a material without a texture has size 0; dividing by 1 instead keeps the
    // coordinates finite.
    const float pageWidth = page->width > 0 ? float(page->width) : 1.0f;
    const float pageHeight = page->height > 0 ? float(page->height) : 1.0f;
    // The coordinates use the unrounded rectangle, so a sprite at a fraction of a pixel keeps its
    // exact edges although the whole-number fields are rounded.
    region->u = x / pageWidth;
    region->u2 = (x + width) / pageWidth;
    region->v = (pageHeight - y - height) / pageHeight;
    region->v2 = (pageHeight - y) / pageHeight;
    return region;
}

ZorvaEngine::Sprite* CheckedSprite(ZorvaEngine::Sprite* sprite)
{
    if (sprite == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("sprite");
    return sprite;
}

// 100 pixels per unit give 0.01. Zero or a negative value counts as one pixel per unit, which
// avoids a division by zero.
float UnitsPerPixel(ZorvaEngine::Sprite* sprite)
{
    const float pixelsPerUnit = sprite->get_pixelsPerUnit();
    return pixelsPerUnit > 0 ? 1.0f / pixelsPerUnit : 1.0f;
}

// A region attachment of the sprite's region: its size the sprite's, its pivot on the bone.
Attachment* SpriteAttachment(ZorvaEngine::Sprite* sprite, AtlasRegion* region, float rotation)
{
    // The attachment's size and pivot come from the sprite's full rectangle, while ToAtlasRegion
    // takes the region from its texture rectangle.
    const ZorvaEngine::Rect rect = sprite->get_rect();
    const ZorvaEngine::Vector2 pivot = sprite->get_pivot();
    const float scale = UnitsPerPixel(sprite);
    auto* attachment = Tarvik::New<Attachment>();
    attachment->type = AttachmentType::Region;
    attachment->name = NameOf(sprite);
    attachment->path = attachment->name;
    attachment->region = region;
    attachment->width = rect.get_width() * scale;
    attachment->height = rect.get_height() * scale;
    attachment->rotation = rotation;
    // The quad is centred on (x, y): the pivot (pixels from the rectangle's bottom-left) goes to the bone.
    const float cx = (rect.get_width() / 2 - pivot.x) * scale, cy = (rect.get_height() / 2 - pivot.y) * scale;
    const float radians = rotation * float(M_PI) / 180.0f;
    // The offset is turned along with the quad, so the pivot stays on the bone at any rotation.
    // For a sprite of 100 x 50 pixels at 100 per unit with its pivot at (50, 0), cx = 0 and cy =
    // 0.25; a rotation of 90 degrees gives x = -0.25 and y = 0.
    attachment->x = cx * std::cos(radians) - cy * std::sin(radians);
    attachment->y = cx * std::sin(radians) + cy * std::cos(radians);
    // Called last, once region, size, rotation and position have their final values.
    UpdateRegionOffsets(*attachment);
    return attachment;
}
} // namespace

AtlasPage* ToAtlasPage(ZorvaEngine::Material* material)
{
    if (material == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("material");
    auto* page = Tarvik::New<AtlasPage>();
    page->material = material;
    // Without a main texture the page keeps an empty name and a size of 0.
    if (ZorvaEngine::Texture* texture = material->get_mainTexture())
    {
        page->name = NameOf(texture);
        page->width = texture->get_width();
        page->height = texture->get_height();
    }
    return page;
}

AtlasRegion* ToAtlasRegion(ZorvaEngine::Sprite* sprite, AtlasPage* page)
{
    CheckedSprite(sprite);
    if (page == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("page");
    const ZorvaEngine::Rect rect = sprite->get_textureRect();
    return RegionOnPage(page, NameOf(sprite), rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height());
}

AtlasRegion* ToAtlasRegion(ZorvaEngine::Sprite* sprite, ZorvaEngine::Material* materialPropertySource)
{
    CheckedSprite(sprite);
    if (materialPropertySource == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("materialPropertySource");
    // The texture goes on a copy, so the caller's material keeps its own. It is set before
    // ToAtlasPage reads the page size from it.
    auto* material = Tarvik::New<ZorvaEngine::Material>(materialPropertySource);
    material->set_mainTexture(sprite->get_texture());
    return ToAtlasRegion(sprite, ToAtlasPage(material));
}

AtlasRegion* ToAtlasRegionPMAClone(ZorvaEngine::Sprite* sprite, ZorvaEngine::Shader* shader,
                                   ZorvaEngine::TextureFormat format, bool mipmaps,
                                   ZorvaEngine::Material* materialPropertySource)
{
    CheckedSprite(sprite);
    ZorvaEngine::Texture2D* source = sprite->get_texture();
    if (source == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>("The sprite has no texture.", "sprite");
    const ZorvaEngine::Rect rect = sprite->get_textureRect();
    const int32_t x = int32_t(std::lround(rect.get_x())), y = int32_t(std::lround(rect.get_y()));
    const int32_t width = int32_t(std::lround(rect.get_width())), height = int32_t(std::lround(rect.get_height()));
    Tarvik::Array<ZorvaEngine::Color>* pixels = source->GetPixels(x, y, width, height);
    // A null result is taken to mean that the rounded rectangle does not fit the texture.
    if (pixels == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>("The sprite's rectangle lies outside its texture.", "sprite");
    for (int32_t i = 0; i < pixels->Length(); ++i)
    {
        // The reference matters: the pixels are changed inside the array that SetPixels gets
        // below. A pixel (1, 0.5, 0) with alpha 0.5 becomes (0.5, 0.25, 0), its alpha unchanged.
        ZorvaEngine::Color& c = (*pixels)[i];
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
    }
    auto* copy = Tarvik::New<ZorvaEngine::Texture2D>(width, height, format, mipmaps);
    copy->set_name(Tarvik::String::New(std::string(NameOf(sprite)) + "-pma"));
    copy->set_filterMode(source->get_filterMode());
    copy->SetPixels(pixels);
    copy->Apply();
    // The source material is preferred and copied with its properties. A shader given as well
    // replaces the copy's shader; without a source the material is made from the shader alone.
    ZorvaEngine::Material* material = materialPropertySource != nullptr
                                          ? Tarvik::New<ZorvaEngine::Material>(materialPropertySource)
                                          : Tarvik::New<ZorvaEngine::Material>(shader);
    if (materialPropertySource != nullptr && shader != nullptr)
        material->set_shader(shader);
    material->set_mainTexture(copy);
    // The copy holds nothing but the sprite, so the region covers the whole page and its
    // coordinates run from 0 to 1. The page is named after the copy ("hero-pma"), the region after
    // the sprite ("hero").
    return RegionOnPage(ToAtlasPage(material), NameOf(sprite), 0, 0, float(width), float(height));
}

Attachment* ToRegionAttachment(ZorvaEngine::Sprite* sprite, AtlasPage* page, float rotation)
{
    // ToAtlasRegion runs first, as an argument, so a null sprite or page throws before
    // SpriteAttachment reads the sprite.
    return SpriteAttachment(sprite, ToAtlasRegion(sprite, page), rotation);
}

Attachment* ToRegionAttachment(ZorvaEngine::Sprite* sprite, ZorvaEngine::Material* material, float rotation)
{
    CheckedSprite(sprite);
    if (material == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("material");
    // This changes the caller's own material, not a copy. A texture already set is kept, and the
    // sprite's rectangle is then measured on that one, so it should be the texture the sprite lies
    // on.
    if (material->get_mainTexture() == nullptr)
        material->set_mainTexture(sprite->get_texture());
    return ToRegionAttachment(sprite, ToAtlasPage(material), rotation);
}

Attachment* ToRegionAttachmentPMAClone(ZorvaEngine::Sprite* sprite, ZorvaEngine::Shader* shader,
                                       ZorvaEngine::TextureFormat format, bool mipmaps,
                                       ZorvaEngine::Material* materialPropertySource, float rotation)
{
    return SpriteAttachment(sprite, ToAtlasRegionPMAClone(sprite, shader, format, mipmaps, materialPropertySource),
                            rotation);
}

// Scale is the units per pixel: an original width of 200 at 0.01 gives 2 units. There is no pivot
// here, so x and y are left at their defaults.
Attachment* ToRegionAttachment(AtlasRegion* region, float scale, float rotation)
{
    if (region == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("region");
    auto* attachment = Tarvik::New<Attachment>();
    attachment->type = AttachmentType::Region;
    attachment->name = region->name;
    attachment->path = region->name;
    attachment->region = region;
    attachment->width = float(region->originalWidth) * scale;
    attachment->height = float(region->originalHeight) * scale;
    attachment->rotation = rotation;
    UpdateRegionOffsets(*attachment);
    return attachment;
}

Attachment* GetRemappedClone(Attachment* original, AtlasRegion* region, bool useOriginalRegionSize, float scale)
{
    // Null input gives null here, where the functions that take a sprite throw.
    if (original == nullptr || region == nullptr)
        return nullptr;
    auto* clone = Tarvik::New<Attachment>();
    clone->type = original->type;
    clone->name = original->name;
    // The clone keeps the original's name, but its path names the new region.
    clone->path = region->name;
    clone->color = original->color;
    clone->region = region;
    if (original->type == AttachmentType::Region)
    {
        clone->x = original->x;
        clone->y = original->y;
        clone->rotation = original->rotation;
        clone->scaleX = original->scaleX;
        clone->scaleY = original->scaleY;
        // With the original size the new image is stretched over the old quad. Otherwise its own
        // size counts: 64 pixels at scale 0.01 are 0.64 units, to which the copied scaleX and
        // scaleY still belong.
        clone->width = useOriginalRegionSize ? original->width : float(region->originalWidth) * scale;
        clone->height = useOriginalRegionSize ? original->height : float(region->originalHeight) * scale;
        UpdateRegionOffsets(*clone);
        return clone;
    }
    // All other types are handled as meshes. The vertices are taken over as they are, so
    // `useOriginalRegionSize` and `scale` have no effect on them.
    clone->regionUvs = original->regionUvs;
    clone->triangles = original->triangles;
    clone->vertices = original->vertices;
    clone->weighted = original->weighted;
    clone->vertexCount = original->vertexCount;
    // Comes after region and regionUvs are set, since the clone's texture coordinates have to fit
    // the new region.
    UpdateMeshUvs(*clone);
    return clone;
}

Attachment* GetRemappedClone(Attachment* original, ZorvaEngine::Sprite* sprite, ZorvaEngine::Material* sourceMaterial,
                             bool premultiplyAlpha, bool useOriginalRegionSize)
{
    // Tested before the other arguments: a null original gives null even when the sprite or the
    // material is null too, which would otherwise throw.
    if (original == nullptr)
        return nullptr;
    CheckedSprite(sprite);
    if (sourceMaterial == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("sourceMaterial");
    // The null shader makes the premultiplied copy keep the shader of the source material.
    AtlasRegion* region = premultiplyAlpha ? ToAtlasRegionPMAClone(sprite, nullptr, ZorvaEngine::TextureFormat::RGBA32,
                                                                   false, sourceMaterial)
                                           : ToAtlasRegion(sprite, sourceMaterial);
    return GetRemappedClone(original, region, useOriginalRegionSize, UnitsPerPixel(sprite));
}
} // namespace Zorva::Kits::Skeletons
