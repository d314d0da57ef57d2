/*
 * Keeps a font's character records in a set ordered by index, size, style and scale, and answers
 * presence, glyph and advance lookups from it. The lookups never render, so text for a dynamic
 * font has to go through PrepareCharacters first; that call gathers the distinct keys, renders the
 * absent ones and packs them into square blocks of the atlas texture. When a glyph finds no room,
 * the atlas is grown if needed, cleared and filled again from the start. That makes earlier
 * records and texture coordinates stale, so the rebuilt handler and the script callback run at the
 * end. A static font fills the same set from its stored records in RebuildCharacterCache.
 */
#include "Modules/TextRendering/Public/FontImpl.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontFaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TextRendering
{
namespace
{
// Both MakeKey and PrepareCharacters clamp to this limit; if they differed, a prepared character
// could not be found again.
constexpr int32_t kMaxFontSize = 500;
constexpr uint32_t kAlpha8TextureFormat = 1;
constexpr uint32_t kAlpha8GraphicsFormat = 54;

// Frame number used to stamp records; without a time manager every stamp is 0 and so counts as
// current.
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The smallest power of two not below v; 0 for 0.
int32_t NextPowerOfTwo(int32_t v)
{
    if (v <= 0)
        return 0;
    int32_t p = 1;
    // The cap at 2^30 keeps the shift from overflowing. For example, 128 stays 128 and 160 becomes
    // 256.
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// A device that cannot upload sub-rectangles: glyphs go into the texture's CPU pixels.
bool UsesCPUCopy()
{
    return GetGraphicsCaps().needsFullTextureUploads;
}

void (*s_TextureRebuiltHandler)() = nullptr;
} // namespace

bool CharacterInfoOrder::operator()(const CharacterInfo& a, const CharacterInfo& b) const
{
    if (a.index != b.index)
        return a.index < b.index;
    if (a.size != b.size)
        return a.size < b.size;
    // The unsigned comparison puts style 3 ahead of style 0. Two records that agree in all four
    // compared fields are one key, whatever their rectangles or frame stamps.
    if (a.style != b.style)
        return uint32_t(a.style) > uint32_t(b.style);
    return a.scale < b.scale;
}

FontImpl::FontImpl(Font& owner) : m_Owner(owner), m_FaceCache(new FontFaceCache())
{
    // The cursor must always be an iterator of m_FreeCorners, so the set gets its origin corner
    // before the cursor is taken.
    m_FreeCorners.insert({0, 0});
    m_Cursor = m_FreeCorners.begin();
}

FontImpl::~FontImpl()
{
    delete m_FaceCache;
}

void FontImpl::Reset()
{
    m_Tracking = 1.0f;
    m_AsciiStartOffset = 0;
    // Because IsDynamic tests this field for -2, the assignment also makes the font static.
    m_ConvertCase = 0;
}

// Maps a character code to the index its record is stored under. With conversion 1 and a start
// offset of 32, 'a' (97) becomes 65 and then 33. A dynamic font has conversion -2, so only the
// offset is subtracted.
uint32_t FontImpl::CharacterKey(uint32_t code) const
{
    uint32_t c = code;
    if (m_ConvertCase == 1)
    {
        int32_t v = int8_t(uint8_t(code));
        // The unsigned byte subtraction wraps, so one comparison checks both ends of the range: 97
        // gives 0, 122 gives 25, and 96 gives 255 and fails.
        if (uint8_t(code - 97) < 26)
            v -= 32;
        c = uint32_t(int32_t(int8_t(uint8_t(v))));
    }
    else if (m_ConvertCase == 2)
    {
        int32_t v = int8_t(uint8_t(code));
        if (uint8_t(code - 65) < 26)
            v += 32;
        c = uint32_t(int32_t(int8_t(uint8_t(v))));
    }
    return c - uint32_t(m_AsciiStartOffset);
}

CharacterInfo FontImpl::MakeKey(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale) const
{
    CharacterInfo key;
    key.index = CharacterKey(code);
    if (size == 0)
        size = m_Owner.m_FontSize;
    size = std::min(size, kMaxFontSize);
    if (IsDynamic())
    {
        // A dynamic font keeps the exact request, so each size, style and scale has a rendered
        // record of its own.
        key.size = size;
        key.style = int32_t(style);
        key.scale = scale;
        return key;
    }
    key.size = size == m_Owner.m_FontSize ? size : 0;
    if (size != m_Owner.m_FontSize && flags != nullptr)
        *flags |= kSizeNotHonoured;
    // Bits are only added to the flags, so the caller has to clear them beforehand; null means no
    // report is wanted.
    if (style != 0 && flags != nullptr)
        *flags |= kStyleNotHonoured;
    key.style = 0;
    key.scale = 1.0f;
    return key;
}

// The result points into a set node and stays valid until the cache is cleared, by ResetAtlas or
// RebuildCharacterCache.
const CharacterInfo* FontImpl::Lookup(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale) const
{
    const auto found = m_Cache.find(MakeKey(code, size, style, flags, scale));
    return found != m_Cache.end() ? &*found : nullptr;
}

bool FontImpl::HasCharacter(uint32_t code, int32_t size, uint32_t style)
{
    // A dynamic font claims every code from 32 up without asking its faces; a glyph that no face
    // has ends up as an empty record.
    if (IsDynamic())
        return code >= 32;
    return FindCharacter(code, size, style, nullptr, 1.0f);
}

bool FontImpl::FindCharacter(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale)
{
    const CharacterInfo* info = Lookup(code, size, style, flags, scale);
    if (info == nullptr)
        return false;
    // The stamp is mutable and not part of the ordering, so it can change inside the set.
    // PrepareCharacters reads it to decide which characters must survive a rebuild; the glyph and
    // advance lookups leave it alone.
    info->lastUsedFrame = CurrentFrame();
    return true;
}

bool FontImpl::GetCharacterGlyph(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale, Rectf& vert,
                                 Rectf& uv, bool& flipped)
{
    const CharacterInfo* info = Lookup(code, size, style, flags, scale);
    if (info == nullptr)
    {
        vert = uv = Rectf(0, 0, 0, 0);
        flipped = false;
        return false;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
    return true;
}

float FontImpl::GetCharacterAdvance(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale)
{
    const CharacterInfo* info = Lookup(code, size, style, flags, scale);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

// Returns the index of the first character whose end passes the width, or the length when all fit.
// With advances of 10 each and a width of 25, the sums are 10, 20 and 30, so the result is 2. A
// zero advance gives -1. Kerning is not counted.
int32_t FontImpl::GetCharacterIndexAtWidth(const uint16_t* text, int32_t length, int32_t size, uint32_t style,
                                           float width)
{
    if (length <= 0)
        return 0;
    PrepareCharacters(text, length, size, style, dynamic_array<TextFormatChange>(kMemTempAlloc), 1.0f);
    float sum = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const float advance = GetCharacterAdvance(text[i], size, style, nullptr, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return length;
}

// A pointer lets the caller tell a pair without an entry from a pair whose kerning is 0.
const float* FontImpl::FindKerning(uint16_t first, uint16_t second) const
{
    const auto found = m_KerningValues.find({first, second});
    return found != m_KerningValues.end() ? &found->second : nullptr;
}

void FontImpl::RebuildCharacterCache()
{
    m_Cache.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // A record that still has the default index takes its position in the table, so the sixth
        // record gets index 5.
        if (info.index == 0xFFFFFFFFu)
            info.index = uint32_t(i);
        // Size 0 stands for the font's own size. It is written out before the insertion because
        // size is part of the key; of records with equal keys, the first one stays in the cache.
        if (info.size == 0)
            info.size = m_Owner.m_FontSize;
        m_Cache.insert(info);
    }
}

// ---- Atlas -------------------------------------------------------------------------------------------------

namespace
{
// The font refers to its texture by ID, so it is looked up again at each use; a missing object or
// one of another type gives null.
Texture2D* ResolveAtlas(const Font& font)
{
    Object* object = Object::IDToPointer(font.GetAtlasTexture());
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}

} // namespace

void PushTextFormat(dynamic_array<TextFormat>& stack, const TextFormatChange& change)
{
    if ((change.flags & kFormatClosing) != 0)
    {
        // The base entry is never popped, so a surplus closing change is harmless and stack.back()
        // stays valid.
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    TextFormat top = stack.back();
    // Styles accumulate: italic (2) inside bold (1) gives 3, and only a closing change takes a
    // style away again.
    top.style |= int32_t(change.flags & (kFormatBold | kFormatItalic));
    if ((change.flags & kFormatColor) != 0)
        top.color = change.color;
    if ((change.flags & kFormatSize) != 0)
        top.size = change.size;
    if ((change.flags & kFormatMaterial) != 0)
        top.material = change.material;
    if ((change.flags & kFormatQuad) != 0)
        top.quad = change.quad;
    stack.push_back(top);
}

// On success every requested code from 32 up has a record, possibly an empty one. False means that
// the texture is missing or could not be set up, or that the atlas has outgrown its limit. A
// static font has nothing to prepare.
bool FontImpl::PrepareCharacters(const uint16_t* text, int32_t length, int32_t size, uint32_t style,
                                 const dynamic_array<TextFormatChange>& formats, float scale)
{
    if (!IsDynamic())
        return true;
    if (ResolveAtlas(m_Owner) == nullptr && !ResetAtlas())
        return false;

    std::set<CharacterInfo, CharacterInfoOrder> needed;
    int64_t requestedArea = 0;
    int32_t largestSize = 0;
    dynamic_array<TextFormat> stack(kMemTempAlloc);
    TextFormat base;
    base.size = size;
    base.style = int32_t(style);
    stack.push_back(base);
    size_t nextFormat = 0;
    for (int32_t i = 0; i < length;)
    {
        // Tag characters are skipped, not rendered. For "<b>A" the change at 0 with length 3 moves
        // i to 3, and 'A' gets the bold style. The loop handles adjacent tags, and the changes
        // must be sorted by start.
        while (nextFormat < formats.size() && i >= formats[nextFormat].start)
        {
            PushTextFormat(stack, formats[nextFormat]);
            i += std::max(formats[nextFormat].length, 0);
            ++nextFormat;
        }
        if (i >= length)
            break;
        CharacterInfo key;
        key.index = CharacterKey(text[i]);
        int32_t keySize = stack.back().size;
        if (keySize == 0)
            keySize = m_Owner.m_FontSize;
        key.size = std::min(keySize, kMaxFontSize);
        key.style = stack.back().style;
        key.scale = scale;
        // Repeated characters count once. "AAB" at size 20 requests 2 * 400 = 800; this is only an
        // estimate, compared later with cached sizes squared in the same way.
        if (needed.insert(key).second)
        {
            requestedArea += int64_t(key.size) * key.size;
            largestSize = std::max(largestSize, key.size);
        }
        ++i;
    }

    bool added = false, rebuilt = false;
    for (auto it = needed.begin(); it != needed.end();)
    {
        // Undoes the offset that CharacterKey subtracted, since rendering needs the real code.
        // Codes below 32 are never rendered.
        const uint32_t code = uint16_t(it->index + uint32_t(m_AsciiStartOffset));
        if (code < 32 || FindCharacter(code, it->size, uint32_t(it->style), nullptr, it->scale))
        {
            ++it;
            continue;
        }
        if (AddCharacterToAtlas(code, it->size, uint32_t(it->style), it->scale))
        {
            added = true;
            ++it;
            continue;
        }
        // If the characters still do not fit after a rebuild, the estimate was too low; the atlas
        // then grows one step per attempt until they fit or ResetAtlas refuses.
        if (rebuilt)
            GrowAtlas(int32_t(std::floor(float(largestSize) * scale + 0.5f)));
        else
        {
            int64_t usedArea = 0;
            const int32_t frame = CurrentFrame();
            for (const CharacterInfo& info : m_Cache)
            {
                usedArea += int64_t(info.size) * info.size;
                // Characters looked up in this frame may belong to other text about to be drawn,
                // so they join the set and are rendered again after the reset. Older ones are
                // dropped.
                if (info.lastUsedFrame == frame && needed.insert(info).second)
                {
                    requestedArea += int64_t(info.size) * info.size;
                    largestSize = std::max(largestSize, info.size);
                }
            }
            // Measures how much requested area one atlas pixel really holds, then adds a tenth.
            // With 32768 used in a 256x256 atlas the density is 0.5; a request of 65536 then needs
            // 144179 pixels, so the atlas grows through 256x512 to 512x512. If it is already large
            // enough, it is only cleared.
            const double density =
                usedArea >= 1 ? double(usedArea) / (double(m_AtlasWidth) * double(m_AtlasHeight)) : 2.0;
            const double neededPixels = std::floor((double(requestedArea) / density) * 1.1 + 0.5);
            // Stops at the device limit: ResetAtlas refuses from there.
            while (double(uint64_t(m_AtlasWidth) * m_AtlasHeight) < neededPixels && m_AtlasWidth <= 8192 &&
                   m_AtlasHeight <= 8192)
                GrowAtlas(int32_t(std::floor(float(largestSize) * scale + 0.5f)));
        }
        if (!ResetAtlas())
            return false;
        rebuilt = true;
        // The reset also discarded glyphs added earlier in this pass, so the walk starts over.
        it = needed.begin();
    }

    // On this path glyphs were only written to CPU pixels; one upload at the end covers them all.
    if (added && UsesCPUCopy())
        if (Texture2D* texture = ResolveAtlas(m_Owner))
            texture->UploadTexture();
    if (rebuilt)
    {
        // The handler may prepare text with this font again and cause a nested rebuild. The depth
        // lets only the outermost call run the script callback.
        ++m_RebuildDepth;
        NotifyFontTextureRebuilt();
        --m_RebuildDepth;
        if (m_RebuildDepth == 0)
            InvokeTextureRebuiltCallback();
    }
    return true;
}

// Corners and placed rectangles are relative to the current block, so both start empty. Space left
// in the previous block is not used again before the next reset.
void FontImpl::StartBlock(int32_t index)
{
    m_FreeCorners.clear();
    m_PlacedRects.clear();
    m_FreeCorners.insert({0, 0});
    m_Cursor = m_FreeCorners.begin();
    m_BlockIndex = index;
}

bool FontImpl::ResetAtlas()
{
    if (!IsDynamic())
        return true;
    const uint32_t maxSide = uint32_t(std::min(GetGraphicsCaps().maxTextureSize, 4096));
    if (m_AtlasWidth > maxSide || m_AtlasHeight > maxSide)
    {
        ErrorStringMsg("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                       "single texture (max size %i). Try using less text or a smaller font size.",
                       m_Owner.GetName(), int(maxSide));
        // Clamping lets a later reset pass the check above and work at the largest permitted size.
        m_AtlasWidth = m_AtlasHeight = maxSide;
        return false;
    }
    // All records go together with the pixels they describe, so pointers from Lookup and copied
    // texture coordinates are no longer valid after this.
    m_CharacterRects.clear_dealloc();
    m_Cache.clear();

    Texture2D* texture = ResolveAtlas(m_Owner);
    if (texture == nullptr)
        return false;
    const bool cpuCopy = UsesCPUCopy();
    texture->SetIsReadable(cpuCopy);
    const int32_t W = int32_t(m_AtlasWidth), H = int32_t(m_AtlasHeight);
    GfxDevice* device = GetUncheckedGfxDevice();
    const int32_t renderer = device != nullptr ? int32_t(device->GetRenderer()) : -1;
    const bool alwaysRecreate = renderer == 16 || renderer == 8 || renderer == 11 || renderer == 17;
    if (alwaysRecreate || texture->GetDataWidth() != W || texture->GetDataHeight() != H || !texture->IsUploaded())
    {
        if (!texture->InitTexture(W, H, int32_t(kAlpha8TextureFormat), 0))
            return false;
        texture->UploadTexture();
    }

    // Glyph uploads cover only their own rectangles, so without the zero fill old pixels would
    // show in the padding and gaps.
    const size_t bytes = size_t(W) * size_t(H);
    std::vector<uint8_t> zeros(bytes, 0);
    if (!cpuCopy)
    {
        if (device != nullptr)
            device->UploadTextureSubData2D(texture->GetCurrentTextureID(), zeros.data(), uint32_t(bytes), 0,
                                           RectInt(0, 0, W, H), kAlpha8GraphicsFormat);
    }
    else
    {
        ImageReference image;
        if (texture->GetWritableImageData(image))
            image.BlitImage(ImageReference(W, H, W, kAlpha8TextureFormat, zeros.data()));
        texture->UploadTexture();
    }

    StartBlock(0);
    // A block is at least eight font sizes wide, rounded up to a power of two, but no wider than
    // the atlas. Font size 16 gives 128 and so four blocks in a 256x256 atlas; size 40 asks for
    // 512 and is held to 256.
    m_BlockSide = std::min(W, std::max(m_BlockSide, NextPowerOfTwo(8 * m_Owner.m_FontSize)));
    return true;
}

// Changes only the planned dimensions; ResetAtlas has to follow before glyphs are placed. From a
// square the height doubles first, so the width never exceeds the height and a block as wide as
// the atlas also fits vertically.
void FontImpl::GrowAtlas(int32_t pixelSize)
{
    if (m_AtlasWidth < m_AtlasHeight)
        m_AtlasWidth *= 2;
    else
        m_AtlasHeight *= 2;
    m_BlockSide = std::min(int32_t(m_AtlasWidth), std::max(m_BlockSide, NextPowerOfTwo(4 * pixelSize)));
}

bool FontImpl::Fits(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    // The sums are 64-bit so that large sizes cannot overflow. Rectangles may touch: one ending at
    // 10 does not overlap one starting at 10.
    if (x < 0 || y < 0 || int64_t(x) + w > m_BlockSide || int64_t(y) + h > m_BlockSide)
        return false;
    for (const RectInt& r : m_PlacedRects)
        if (x < r.x + r.width && r.x < x + w && y < r.y + r.height && r.y < y + h)
            return false;
    return true;
}

// Tries the free corners nearest the origin first, starting at the cursor, then wraps round to the
// corners before it, then moves on to the next block. It returns false only after the last block.
bool FontImpl::PlaceRect(int32_t w, int32_t h, int32_t& outX, int32_t& outY)
{
    // Whole blocks only: a 256x512 atlas with side 128 has 4 * 2 = 8.
    const int32_t blockCount =
        int32_t(m_AtlasHeight / uint32_t(m_BlockSide)) * int32_t(m_AtlasWidth / uint32_t(m_BlockSide));
    for (;;)
    {
        auto found = m_FreeCorners.end();
        for (auto it = m_Cursor; it != m_FreeCorners.end(); ++it)
            if (Fits(it->first, it->second, w, h))
            {
                found = it;
                break;
            }
        if (found == m_FreeCorners.end() && m_Cursor != m_FreeCorners.begin())
        {
            // After this the search starts at the first corner, so it cannot wrap twice for the
            // same block.
            m_Cursor = m_FreeCorners.begin();
            continue;
        }
        if (found == m_FreeCorners.end())
        {
            if (m_BlockIndex + 1 >= blockCount)
                return false;
            StartBlock(m_BlockIndex + 1);
            continue;
        }
        int32_t x = found->first, y = found->second;
        // Sliding towards zero on both axes closes gaps that the corner list does not record.
        while (Fits(x - 1, y, w, h))
            --x;
        while (Fits(x, y - 1, w, h))
            --y;
        m_PlacedRects.push_back(RectInt(x, y, w, h));
        // The used corner is replaced by the two beside the new rectangle: a 10x12 one at the
        // origin leaves (10, 0) and (0, 12). A new corner that sorts before the cursor is reached
        // after the next wrap.
        m_Cursor = m_FreeCorners.erase(found);
        if (x + w < m_BlockSide)
            m_FreeCorners.insert({x + w, y});
        if (y + h < m_BlockSide)
            m_FreeCorners.insert({x, y + h});
        // Insertion keeps iterators valid; an empty set leaves the cursor at its end.
        if (m_FreeCorners.empty())
            m_Cursor = m_FreeCorners.end();
        outX = x;
        outY = y;
        return true;
    }
}

// Returns false only when there is no room, and then stores no record, so the caller can reset and
// retry. A glyph without pixels still gets a record, which keeps it from being rendered again for
// each text.
bool FontImpl::AddCharacterToAtlas(uint32_t code, int32_t size, uint32_t style, float scale)
{
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert(0, 0, 0, 0);
    float advance = 0;
    // The default style affects only the rendering; the record keeps the requested style, which
    // later lookups will ask for.
    const uint8_t* pixels = RenderGlyph(width, rows, pitch, vert, advance, code, size, scale, style | m_DefaultStyle);
    if (m_ShouldRoundAdvanceValue)
        advance = std::floor(advance + 0.5f);
    // A size without pixels means the bitmap is unavailable, so the advance is dropped too. A
    // glyph with an empty bitmap, such as a space, keeps its advance.
    if (pixels == nullptr && int64_t(width) * rows != 0)
    {
        width = rows = 0;
        vert = Rectf(0, 0, 0, 0);
        advance = 0;
    }
    if (pixels == nullptr)
        width = rows = pitch = 0;

    std::vector<uint8_t> copy;
    bool flipped = false;
    // Wide glyphs are stored upright with rows and columns exchanged, and the flag tells the
    // reader of the coordinates. In a glyph 3 wide and 2 high, the first pixel goes to 2 * 2 + 1 =
    // 5, the last byte.
    if (width > rows)
    {
        copy.resize(size_t(rows) * size_t(width));
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < width; ++c)
                copy[size_t(width - 1 - c) * size_t(rows) + size_t(rows - 1 - r)] = pixels[size_t(r) * pitch + c];
        std::swap(width, rows);
        pitch = width;
        flipped = true;
        pixels = copy.data();
    }
    else if (pitch > width)
    {
        copy.resize(size_t(width) * size_t(rows));
        for (int32_t r = 0; r < rows; ++r)
            std::memcpy(&copy[size_t(r) * width], pixels + size_t(r) * pitch, size_t(width));
        pitch = width;
        pixels = copy.data();
    }

    // The quad is in unscaled units, so the atlas padding is divided by the scale, which must not
    // be 0. The height runs negative: padding 1 at scale 2 gives 0.5, and a height of -10 becomes
    // -11.
    const float p = float(m_CharacterPadding) / scale;
    vert.x -= p;
    vert.y += p;
    vert.width += 2 * p;
    vert.height -= 2 * p;

    // Padding surrounds the glyph, while spacing is added once on the far sides and stays outside
    // the texture coordinates.
    const int32_t w = width + m_CharacterSpacing + 2 * m_CharacterPadding;
    const int32_t h = rows + m_CharacterSpacing + 2 * m_CharacterPadding;
    int32_t x = 0, y = 0;
    if (!PlaceRect(w, h, x, y))
        return false;
    const int32_t S = m_BlockSide, k = m_BlockIndex, W = int32_t(m_AtlasWidth), H = int32_t(m_AtlasHeight);
    // Blocks are numbered row by row. With side 128, width 256 and block 3, 384 % 256 gives 128
    // across and 384 / 256 gives one row, so the block starts at (128, 128).
    const int32_t X = x + (S * k) % W, Y = y + ((S * k) / W) * S;

    if (Texture2D* texture = ResolveAtlas(m_Owner); texture != nullptr && width * rows != 0)
    {
        const int32_t px = X + m_CharacterPadding, py = Y + m_CharacterPadding;
        if (!UsesCPUCopy())
        {
            if (GfxDevice* device = GetUncheckedGfxDevice())
                device->UploadTextureSubData2D(texture->GetCurrentTextureID(), pixels, uint32_t(rows * pitch), 0,
                                               RectInt(px, py, width, rows), kAlpha8GraphicsFormat);
        }
        else
        {
            ImageReference image;
            if (texture->GetWritableImageData(image) && px + width <= image.GetWidth() &&
                py + rows <= image.GetHeight())
                image.GetSubImage(px, py, width, rows)
                    .BlitImage(ImageReference(width, rows, pitch, kAlpha8TextureFormat, const_cast<uint8_t*>(pixels)));
        }
    }

    const int32_t padding = m_CharacterPadding;
    CharacterInfo info;
    info.index = code - uint32_t(m_AsciiStartOffset);
    // The rectangle starts at the far row and has a negative height, like the quad. With Y = 0, 10
    // rows, padding 1 and height 256, it starts at 12/256 and spans -12/256.
    info.uv = Rectf(float(X) / float(W), float(Y + rows + 2 * padding) / float(H),
                    float(width + 2 * padding) / float(W), -float(rows + 2 * padding) / float(H));
    info.vert = vert;
    info.advance = advance;
    info.size = size == 0 ? m_Owner.m_FontSize : size;
    info.style = int32_t(style);
    info.scale = scale;
    info.lastUsedFrame = CurrentFrame();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    m_Cache.insert(info);
    return true;
}

void FontImpl::InvokeTextureRebuiltCallback()
{
    // Programs without the text-rendering scripts have nobody to tell.
    MonoManager* manager = GetMonoManager();
    if (manager == nullptr || manager->GetAssemblyIndex(TextRenderingScriptingClasses::kAssembly) < 0)
        return;
    ScriptingObjectPtr object = GetOrCreateScriptingWrapper(&m_Owner);
    if (object == nullptr)
        return;
    Invoke_Font_InvokeTextureRebuilt_Internal(object);
}

// There is one handler for the whole process: a new one replaces the old, and null removes it.
void SetFontTextureRebuiltHandler(void (*handler)())
{
    s_TextureRebuiltHandler = handler;
}

void (*GetFontTextureRebuiltHandler())()
{
    return s_TextureRebuiltHandler;
}

void NotifyFontTextureRebuilt()
{
    if (s_TextureRebuiltHandler != nullptr)
        s_TextureRebuiltHandler();
}

// Empties the atlas of each font found; static fonts return at once. Glyphs come back when text is
// next prepared, and the handler runs once after all the resets, so it never sees a mix of old and
// cleared fonts.
void ResetAllDynamicFonts()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Font>(), fonts, false);
    for (Object* object : fonts)
        static_cast<Font*>(object)->GetImpl().ResetAtlas();
    NotifyFontTextureRebuilt();
}
} // namespace TextRendering
