/*
 * Finds FreeType faces for characters and renders their glyphs to 8-bit bitmaps. One library and
 * one table of system fonts serve all fonts, while each font keeps the faces it opened in its own
 * FontFaceCache. RenderGlyph asks FindFaceForCharacter, which walks family names through FindFace:
 * first the font's own cache, then those of its fallback fonts, then the system table in
 * LoadSystemFace. The table fills lazily and also remembers failed searches.
 * InitializeDynamicFonts has to run before faces can be opened; LoadFontData adds the faces
 * embedded in a font and works out missing metrics.
 */
#include "Modules/TextRendering/Public/FontFaces.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace TextRendering
{
namespace
{
struct SystemFontEntry
{
    core::string path;
    // -1 marks a file the platform listed but whose faces have not been read yet. Otherwise a
    // filled path with its index can be opened, and an empty path with index 0 is a remembered
    // miss.
    int32_t faceIndex = -1;
};

FT_Library s_Library = nullptr;
// The library keeps a pointer to this record but does not free it, so it is held here until
// clean-up.
FT_Memory s_Memory = nullptr;
// Also true after a failed start-up, so users of the library test s_Library for null instead.
bool s_LibrarySetUp = false;
std::map<FontFaceKey, SystemFontEntry>* s_SystemFonts = nullptr;
// Files whose faces are already in the table, so that each is opened for enumeration once.
std::set<core::string>* s_EnumeratedFiles = nullptr;
dynamic_array<core::string>* s_FallbackNames = nullptr;
// Shared target for converting non-gray glyphs; the next conversion overwrites its pixels.
FT_Bitmap s_ConvertedBitmap;
bool s_ConvertedBitmapReady = false;

void* FreeTypeAlloc(FT_Memory, long size)
{
    return ZORVA_MALLOC_ALIGNED(kMemFont, size_t(size), 16);
}
void FreeTypeFree(FT_Memory, void* block)
{
    ZORVA_FREE(kMemFont, block);
}
// Label and alignment must match FreeTypeAlloc, since the block came from there.
void* FreeTypeRealloc(FT_Memory, long, long newSize, void* block)
{
    return ZORVA_REALLOC_ALIGNED(kMemFont, block, size_t(newSize), 16);
}

// Packs the style as the table keys do: 1 for bold, 2 for italic, 3 for both.
int32_t StyleOf(const FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0) |
           ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2 : 0);
}

// A new key; an entry still waiting to be opened (index -1) gives way to another file or face.
void RegisterSystemFont(const FontFaceKey& key, const core::string& path, int32_t faceIndex)
{
    // The first settled entry of a key wins: a later file with the same family and style does not
    // replace it, nor does it replace a miss, whose index is 0.
    auto found = s_SystemFonts->find(key);
    if (found == s_SystemFonts->end())
    {
        s_SystemFonts->insert({key, SystemFontEntry{path, faceIndex}});
        return;
    }
    if (found->second.faceIndex == -1 && !(found->second.path == path && found->second.faceIndex == faceIndex))
        found->second = SystemFontEntry{path, faceIndex};
}

// The platform lists families and paths but no face indices, hence the -1. Both containers are
// created even when the platform has no listing, because LoadSystemFace uses them without a null
// check.
void BuildSystemFontTable()
{
    s_SystemFonts = new std::map<FontFaceKey, SystemFontEntry>();
    s_EnumeratedFiles = new std::set<core::string>();
    const PlatformShell& shell = GetPlatformShell();
    if (shell.getSystemFonts == nullptr)
        return;
    shell.getSystemFonts(
        [](const SystemFontInfo& font, void*)
        {
            if (!font.familyName.empty())
                RegisterSystemFont({font.familyName, (font.bold ? 1 : 0) | (font.italic ? 2 : 0)}, font.path, -1);
        },
        nullptr);
}

void RegisterAllFacesOfFile(const core::string& path)
{
    if (s_Library == nullptr)
        return;
    FT_Long count = 1;
    // The count is unknown until a face opens, so it starts at 1 and is corrected inside the loop:
    // a collection of four faces runs from 0 to 3. If face 0 fails, the loop ends there. Each face
    // is opened just to read its names and closed again.
    for (FT_Long i = 0; i < count; ++i)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(s_Library, path.c_str(), i, &face) != 0 || face == nullptr)
            continue;
        count = face->num_faces;
        if ((face->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && face->family_name != nullptr)
            RegisterSystemFont({face->family_name, StyleOf(face)}, path, int32_t(i));
        FT_Done_Face(face);
    }
}

// Overwrites whatever the key had, including an unopened listing. The next search for the key then
// ends in the table without asking the platform again.
void StoreMiss(const FontFaceKey& key)
{
    (*s_SystemFonts)[key] = SystemFontEntry{core::string(), 0};
}

FT_Face FindFaceWithGlyph(FontFaceCache& cache, const FontFaceKey& key, const dynamic_array<PPtr<Font>>& fallbacks,
                          uint32_t code)
{
    FT_Face face = FindFace(cache, key, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    // Falls back to the plain face of the family, from which RenderGlyph can still imitate bold or
    // italic. Glyph index 0 means the face lacks the character.
    if (key.style != 0)
    {
        face = FindFace(cache, {key.family, 0}, fallbacks);
        if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
            return face;
    }
    return nullptr;
}

bool RemoveFirst(core::string& name, const char* part)
{
    const std::string text(name.c_str(), name.size());
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return false;
    name = core::string((text.substr(0, at) + text.substr(at + std::strlen(part))).c_str());
    return true;
}
} // namespace

// A cache closes what it opened, and entries whose opening failed are null. It must be gone before
// CleanupDynamicFonts, because FT_Done_Library destroys the faces still open and closing them
// again would touch freed memory.
FontFaceCache::~FontFaceCache()
{
    for (auto& entry : faces)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
}

int CreateFreeTypeLibrary(FT_Library& library, const FT_MemoryRec_& memoryTemplate)
{
    // FreeType keeps the pointer for the life of the library, so the caller's template, a local in
    // InitializeDynamicFonts, is copied to the heap.
    FT_Memory memory = static_cast<FT_Memory>(ZORVA_MALLOC_NULL(kMemFont, sizeof(FT_MemoryRec_)));
    if (memory == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    *memory = memoryTemplate;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        ZORVA_FREE(kMemFont, memory);
        return error;
    }
    // FT_New_Library creates a library without modules; without this step no font format could be
    // opened and no glyph rendered.
    FT_Add_Default_Modules(library);
    s_Memory = memory;
    return 0;
}

void InitializeDynamicFonts()
{
    // A second start-up of the engine in one process keeps the library it has.
    if (s_LibrarySetUp)
        return;
    if (s_FallbackNames == nullptr)
        s_FallbackNames = new dynamic_array<core::string>(kMemFont);
    FT_MemoryRec_ memory;
    memory.user = nullptr;
    memory.alloc = &FreeTypeAlloc;
    memory.free = &FreeTypeFree;
    memory.realloc = &FreeTypeRealloc;
    // A failure is logged and leaves the library null. The set-up flag is raised all the same, so
    // it is not tried again before a clean-up.
    if (CreateFreeTypeLibrary(s_Library, memory) != 0)
    {
        s_Library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    s_LibrarySetUp = true;
    // Lets character records that stored this field as width be read into advance.
    RegisterAllowNameConversion("CharacterInfo", "width", "advance");
}

void CleanupDynamicFonts()
{
    // The bitmap's buffer came from the library's allocator, so it goes before the library.
    if (s_ConvertedBitmapReady && s_Library != nullptr)
        FT_Bitmap_Done(s_Library, &s_ConvertedBitmap);
    s_ConvertedBitmapReady = false;
    if (s_LibrarySetUp && s_Library != nullptr)
    {
        // The library frees its blocks through the memory record, so the record is released after
        // it.
        FT_Done_Library(s_Library);
        ZORVA_FREE(kMemFont, s_Memory);
    }
    s_Library = nullptr;
    s_Memory = nullptr;
    s_LibrarySetUp = false;
    ResetSystemFontTable();
    delete s_FallbackNames;
    s_FallbackNames = nullptr;
}

// Also forgets the remembered misses. The next LoadSystemFace builds the table afresh; faces
// already held in caches stay open.
void ResetSystemFontTable()
{
    delete s_SystemFonts;
    delete s_EnumeratedFiles;
    s_SystemFonts = nullptr;
    s_EnumeratedFiles = nullptr;
}

FT_Library GetFreeTypeLibrary()
{
    return s_Library;
}

// The result also carries the render mode, in bits 16 to 19, where RenderGlyph reads it back: mode
// 2 gives monochrome, the others normal gray. An unknown mode is logged and drawn without hinting.
int32_t GetFreeTypeLoadFlags(int32_t renderingMode)
{
    switch (renderingMode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

const dynamic_array<core::string>& GetFallbackFontNames()
{
    // Built on first use. The order is the search order: the common families, then the platform's
    // own list, which ends with a null pointer, then the last resort. The reference handed out is
    // valid until CleanupDynamicFonts.
    if (s_FallbackNames == nullptr)
        s_FallbackNames = new dynamic_array<core::string>(kMemFont);
    if (s_FallbackNames->empty())
    {
        for (const char* name : {"Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif",
                                 "Microsoft YaHei", "Malgun Gothic", "Gulim", "MS Gothic", "Nirmala UI"})
            s_FallbackNames->push_back(core::string(name));
        const PlatformShell& shell = GetPlatformShell();
        if (const char** names = shell.fallbackFontNames != nullptr ? shell.fallbackFontNames() : nullptr)
            for (; *names != nullptr; ++names)
                s_FallbackNames->push_back(core::string(*names));
        s_FallbackNames->push_back(core::string("LastResort"));
    }
    return *s_FallbackNames;
}

bool ComputeFontMetrics(FontFaceCache& cache, const dynamic_array<core::string>& names, int32_t size,
                        const dynamic_array<PPtr<Font>>& fallbacks, float& ascent, float& lineSpacing)
{
    // The first name that yields a face decides. Without one the outputs stay untouched, so the
    // caller can try another list on the same variables.
    for (const core::string& name : names)
    {
        FT_Face face = FindFace(cache, {name, 0}, fallbacks);
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, FT_UInt(std::max(size, 0)), 0);
        // Scales design units to pixels: with 2048 units per em at 16 pixels, an ascender of 1536
        // becomes 12 and a height of 2304 becomes 18.
        const float ppem = float(face->size->metrics.y_ppem);
        ascent = float(face->ascender) * ppem / float(face->units_per_EM);
        lineSpacing = float(face->height) * ppem / float(face->units_per_EM);
        return true;
    }
    return false;
}

FT_Face FindFaceForCharacter(FontFaceCache& cache, const dynamic_array<core::string>& names,
                             const dynamic_array<PPtr<Font>>& fallbacks, int32_t style, uint32_t code)
{
    for (const core::string& name : names)
    {
        if (FT_Face face = FindFaceWithGlyph(cache, {name, style}, fallbacks, code))
            return face;
        // A name may carry its style as words: "Arial Bold Italic" with style 0 is tried again as
        // "Arial" with style 3. The fallback names below are tried just as they are.
        FontFaceKey stripped{name, style};
        if (RemoveFirst(stripped.family, " Bold"))
            stripped.style |= 1;
        if (RemoveFirst(stripped.family, " Italic"))
            stripped.style |= 2;
        if (FT_Face face = FindFaceWithGlyph(cache, stripped, fallbacks, code))
            return face;
    }
    for (const core::string& name : GetFallbackFontNames())
        if (FT_Face face = FindFaceWithGlyph(cache, {name, style}, fallbacks, code))
            return face;
    return nullptr;
}

FT_Face FindFace(FontFaceCache& cache, const FontFaceKey& key, const dynamic_array<PPtr<Font>>& fallbacks)
{
    // A null entry is returned too, so a file that failed to open is not tried again through this
    // cache.
    const auto own = cache.faces.find(key);
    if (own != cache.faces.end())
        return own->second;
    for (const PPtr<Font>& fallback : fallbacks)
    {
        Font* font = fallback;
        if (font == nullptr)
            continue;
        // Fallback fonts contribute faces they have already opened; nothing is loaded on their
        // behalf. Such a face remains the property of the other font's cache and is not copied
        // into this one.
        FontFaceCache& other = font->GetImpl().GetFaceCache();
        const auto found = other.faces.find(key);
        if (found != other.faces.end())
            return found->second;
    }
    return LoadSystemFace(cache, key);
}

FT_Face LoadSystemFace(FontFaceCache& cache, const FontFaceKey& key)
{
    if (s_SystemFonts == nullptr)
        BuildSystemFontTable();
    auto found = s_SystemFonts->find(key);
    const SystemFontEntry* chosen = nullptr;
    // A remembered miss also passes this test; its empty path then ends the search with null
    // further down.
    if (found != s_SystemFonts->end() && found->second.faceIndex != -1)
        chosen = &found->second;
    else
    {
        // Stays empty when the platform offers no search, which is then recorded as a miss.
        SystemFontInfo info;
        const PlatformShell& shell = GetPlatformShell();
        if (shell.findSystemFont != nullptr)
            shell.findSystemFont(key.family, (key.style & 1) != 0, (key.style & 2) != 0, info);
        // Handles a platform that answers with another family. When "Helvetica" is asked for and
        // "Arial" comes back, Arial's entry is copied under the Helvetica key, so later requests
        // are answered by the table. If the substitute has no usable entry, both keys become
        // misses.
        const auto aliasTo = [&]() -> const SystemFontEntry*
        {
            const FontFaceKey platformKey{info.familyName, (info.bold ? 1 : 0) | (info.italic ? 2 : 0)};
            const auto alias = s_SystemFonts->find(platformKey);
            if (alias != s_SystemFonts->end() && alias->second.faceIndex != -1)
            {
                const SystemFontEntry copy = alias->second;
                (*s_SystemFonts)[key] = copy;
                // The pointer stays valid after return, since the nodes of a std::map do not move.
                return &(*s_SystemFonts)[key];
            }
            StoreMiss(platformKey);
            StoreMiss(key);
            return nullptr;
        };
        if (info.path.empty())
            StoreMiss(key);
        else if (s_EnumeratedFiles->count(info.path) == 0)
        {
            RegisterAllFacesOfFile(info.path);
            s_EnumeratedFiles->insert(info.path);
            // The file may hold the family without the wanted style. That key becomes a miss, and
            // FindFaceWithGlyph goes on to try style 0.
            if (key.family == info.familyName)
            {
                const auto again = s_SystemFonts->find(key);
                if (again != s_SystemFonts->end() && again->second.faceIndex != -1)
                    chosen = &again->second;
                else
                    StoreMiss(key);
            }
            else
                chosen = aliasTo();
        }
        else if (key.family == info.familyName)
            StoreMiss(key);
        else
            chosen = aliasTo();
    }
    if (chosen == nullptr || chosen->path.empty() || s_Library == nullptr)
        return nullptr;
    // The entry is made before the file is opened, so a failure stays behind as null. A miss
    // returns earlier and leaves no entry.
    FT_Face& face = cache.faces[key];
    face = nullptr;
    if (FT_New_Face(s_Library, chosen->path.c_str(), chosen->faceIndex, &face) != 0)
        face = nullptr;
    return face;
}

namespace
{
// FT_Done_Face frees the family name with the face's allocator: a stand-in name must live in its memory.
void NameUnnamedFace(FT_Face face)
{
    if (face->family_name != nullptr)
        return;
    static const char kUnnamed[] = "Unreadeable font name.";
    // The size includes the terminating zero, which the name needs as a C string.
    void* name = face->memory->alloc(face->memory, long(sizeof(kUnnamed)));
    if (name == nullptr)
        return;
    std::memcpy(name, kUnnamed, sizeof(kUnnamed));
    face->family_name = static_cast<FT_String*>(name);
}
} // namespace

void FontImpl::LoadFontData()
{
    FontFaceCache& cache = GetFaceCache();
    // A filled cache means the data was opened earlier, so a repeated load does not open it twice.
    // FreeType reads memory faces in place without a copy, so m_FontData must neither move nor be
    // freed while they are open.
    if (!m_FontData.empty() && cache.faces.empty() && s_Library != nullptr)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(s_Library, reinterpret_cast<const FT_Byte*>(m_FontData.data()),
                               FT_Long(m_FontData.size()), 0, &face) != 0)
        {
            ErrorString("Failed to load font from memory");
            face = nullptr;
        }
        if (face != nullptr)
        {
            NameUnnamedFace(face);
            const core::string family(face->family_name);
            // The embedded family goes first, so it is tried before any other name; the comparison
            // stops a reload from inserting it twice.
            if (m_FontNames.empty() || !(m_FontNames[0] == family))
                m_FontNames.insert(m_FontNames.begin(), family);
            const int32_t style = StyleOf(face);
            cache.faces[{family, style}] = face;
            // An embedded bold "Foo" is filed under style 1 and also under 0, so that a plain
            // request finds it and not a system font of that name. It needs a second face because
            // the cache closes each entry separately.
            if (style != 0)
            {
                FT_Face plain = nullptr;
                if (FT_New_Memory_Face(s_Library, reinterpret_cast<const FT_Byte*>(m_FontData.data()),
                                       FT_Long(m_FontData.size()), 0, &plain) == 0)
                {
                    NameUnnamedFace(plain);
                    cache.faces[{family, 0}] = plain;
                }
            }
        }
    }
    // Zero stands for unknown; a stored ascent keeps its line spacing as well. This follows the
    // loading above so that the embedded family is already in the names. The last step borrows
    // Arial's values, unless this font is Arial itself.
    if (m_Ascent == 0)
    {
        Font& owner = GetOwner();
        if (!ComputeFontMetrics(cache, m_FontNames, owner.m_FontSize, m_FallbackFonts, m_Ascent, owner.m_LineSpacing) &&
            !ComputeFontMetrics(cache, GetFallbackFontNames(), owner.m_FontSize, m_FallbackFonts, m_Ascent,
                                owner.m_LineSpacing))
            if (Font* arial = Font::GetDefaultFont(); arial != nullptr && arial != &owner)
            {
                m_Ascent = arial->GetImpl().m_Ascent;
                owner.m_LineSpacing = arial->m_LineSpacing;
            }
    }
}

// Gives one byte of coverage per pixel. The pixels belong to the face's slot or to the shared
// conversion bitmap, so they must be used or copied before the next glyph is rendered. Failures
// return null with the outputs untouched; an empty glyph such as a space also returns null but has
// its quad and advance set.
const uint8_t* FontImpl::RenderGlyph(int32_t& width, int32_t& rows, int32_t& pitch, Rectf& quad, float& advance,
                                     uint32_t code, int32_t size, float scale, uint32_t style)
{
    Font& owner = GetOwner();
    if (size == 0)
        size = owner.m_FontSize;
    FT_Face face = FindFaceForCharacter(GetFaceCache(), m_FontNames, m_FallbackFonts, int32_t(style), code);
    if (face == nullptr)
        if (Font* arial = Font::GetDefaultFont(); arial != nullptr && arial != &owner)
        {
            FontImpl& impl = arial->GetImpl();
            face =
                FindFaceForCharacter(impl.GetFaceCache(), impl.m_FontNames, impl.m_FallbackFonts, int32_t(style), code);
        }
    if (face == nullptr)
        return nullptr;

    // 16.16 fixed point, where 0x10000 is 1. It is set for every glyph because the face is shared
    // and would keep the slant of an earlier one. The 0x4000 shears by a quarter: a point 8 pixels
    // up moves 2 to the right.
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    if ((style & kStyleItalic) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0)
        matrix.xy = 0x4000;
    FT_Set_Transform(face, &matrix, nullptr);
    // The size is in 64ths of a point, and at 72 dpi a point is a pixel: size 16 at scale 2 passes
    // 2048, which is 32 pixels.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * scale * 64.0f), 72, 72);
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0)
        return nullptr;
    const int32_t loadFlags = GetFreeTypeLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return nullptr;
    float embolden = 0;
    if ((style & kStyleBold) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0)
    {
        // Imitated bold adds a 55th of the pixel size, at least one pixel: 110 gives 2, passed on
        // as 128 in 64ths of a pixel.
        embolden = std::max(float(size) * scale / 55.0f, 1.0f);
        const FT_Pos strength = FT_Pos(embolden * 64.0f);
        // A bitmap face's slot points into the driver's own strike, which emboldening would grow in place: the
        // slot takes a copy of its own first. An empty bitmap (a space) has nothing to embolden.
        if (slot->bitmap.buffer != nullptr && (FT_GlyphSlot_Own_Bitmap(slot) != 0 ||
                                               FT_Bitmap_Embolden(s_Library, &slot->bitmap, strength, strength) != 0))
            return nullptr;
    }
    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        // Initialised once, because clearing it again would lose the buffer it reuses between
        // glyphs.
        if (!s_ConvertedBitmapReady)
        {
            FT_Bitmap_Init(&s_ConvertedBitmap);
            s_ConvertedBitmapReady = true;
        }
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConvertedBitmap, 4) != 0)
            return nullptr;
        bitmap = &s_ConvertedBitmap;
        // Stretches the levels to 0..255: a monochrome glyph has 2 levels, so the factor is 255
        // and 1 becomes 255. The minimum keeps rounding from passing the byte range.
        if (bitmap->num_grays != 256 && bitmap->num_grays > 1)
        {
            const float factor = (1.0f / float(bitmap->num_grays - 1)) * 255.0f;
            // The pitch is negative when rows are stored bottom up, hence the absolute value.
            const size_t bytes = size_t(bitmap->rows) * size_t(std::abs(bitmap->pitch));
            for (size_t i = 0; i < bytes; ++i)
                bitmap->buffer[i] = uint8_t(std::min(factor * float(bitmap->buffer[i]), 255.0f));
        }
    }
    width = int32_t(bitmap->width);
    rows = int32_t(bitmap->rows);
    pitch = bitmap->pitch;
    // Dividing by scale returns to unscaled units, and the height is negative because the quad
    // hangs from its top edge. At scale 2 a bitmap of 20 by 24 with left 2 and top 22 gives (1,
    // 11, 10, -12). Imitated bold raises the top by its strength.
    quad = Rectf(float(slot->bitmap_left) / scale, (float(slot->bitmap_top) + embolden) / scale, float(width) / scale,
                 -float(rows) / scale);
    // The advance comes in 64ths of a pixel: 1152 is 18 pixels, or 9 at scale 2.
    advance = float(slot->advance.x) * 0.015625f / scale;
    return int64_t(width) * rows != 0 ? bitmap->buffer : nullptr;
}
} // namespace TextRendering
