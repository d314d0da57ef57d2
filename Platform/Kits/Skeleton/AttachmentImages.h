#pragma once
// Attachments over images the skeleton file never named: atlas pages made from materials, regions made from
// sprites (on a page, or on a premultiplied copy of the sprite's pixels), region attachments made from
// sprites and atlas regions, and clones of an attachment that draw another image in the template's place.
// Positions are in the skeleton's units; a sprite's size is its rectangle over its pixels per unit.

#include "Platform/Kits/Skeleton/Atlas.h"

#include "ScriptAPI/Core/SystemInfo.h"

namespace ZorvaEngine
{
class Material;
class Shader;
class Sprite;
class Texture2D;
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
// A page over the material's main texture (its size; 0 x 0 without one), drawn with the material.
AtlasPage* ToAtlasPage(ZorvaEngine::Material* material);

// The sprite's rectangle on a page over the sprite's texture.
AtlasRegion* ToAtlasRegion(ZorvaEngine::Sprite* sprite, AtlasPage* page);
// As above, on a new page whose material copies `materialPropertySource` with the sprite's texture.
AtlasRegion* ToAtlasRegion(ZorvaEngine::Sprite* sprite, ZorvaEngine::Material* materialPropertySource);
// The sprite's pixels copied with their colour multiplied by their alpha into a texture of their own (the
// format, mip maps as asked), on a new page of a material over `shader`, or copying `materialPropertySource`
// when that is given. The sprite's texture must be readable.
AtlasRegion* ToAtlasRegionPMAClone(ZorvaEngine::Sprite* sprite, ZorvaEngine::Shader* shader,
                                   ZorvaEngine::TextureFormat format, bool mipmaps,
                                   ZorvaEngine::Material* materialPropertySource);

// A region attachment named after the sprite, its size the sprite's, placed so that the sprite's pivot lies
// on the bone, turned by `rotation` degrees.
Attachment* ToRegionAttachment(ZorvaEngine::Sprite* sprite, AtlasPage* page, float rotation);
Attachment* ToRegionAttachment(ZorvaEngine::Sprite* sprite, ZorvaEngine::Material* material, float rotation);
Attachment* ToRegionAttachmentPMAClone(ZorvaEngine::Sprite* sprite, ZorvaEngine::Shader* shader,
                                       ZorvaEngine::TextureFormat format, bool mipmaps,
                                       ZorvaEngine::Material* materialPropertySource, float rotation);
// A region attachment named after the atlas region, its size the region's unstripped size times `scale`,
// centred on the bone.
Attachment* ToRegionAttachment(AtlasRegion* region, float scale, float rotation);

// A copy of the attachment that draws the region instead: a region attachment keeps its place and turn and,
// unless `useOriginalRegionSize`, takes the region's unstripped size times `scale`; a mesh keeps its vertices
// and triangles and maps its texture coordinates onto the new region. Null for a null attachment or region.
Attachment* GetRemappedClone(Attachment* original, AtlasRegion* region, bool useOriginalRegionSize, float scale);
// The same over a sprite: its region on a page of a copy of `sourceMaterial` (premultiplied first with
// `premultiplyAlpha`), the size the sprite's own over its pixels per unit unless `useOriginalRegionSize`.
Attachment* GetRemappedClone(Attachment* original, ZorvaEngine::Sprite* sprite, ZorvaEngine::Material* sourceMaterial,
                             bool premultiplyAlpha, bool useOriginalRegionSize);
} // namespace Zorva::Kits::Skeletons
