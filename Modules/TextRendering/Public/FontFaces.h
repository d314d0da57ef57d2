#pragma once
// FreeType faces of dynamic fonts: the process-wide library (its memory under the label "Font"), each
// font's cache of faces by family and style, the table of the system's font files, and the search for the
// face that has a character among a font's names, its fallback fonts and the system fallback families.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_MemoryRec_;

namespace TextRendering
{
class Font;

struct FontFaceKey
{
    core::string family;
    int32_t style = 0;
    bool operator<(const FontFaceKey& o) const { return family != o.family ? family < o.family : style < o.style; }
};

// Owns its faces (a null face is a remembered failure).
class FontFaceCache
{
public:
    FontFaceCache() = default;
    ~FontFaceCache();
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    std::map<FontFaceKey, FT_FaceRec_*> faces;
};

void InitializeDynamicFonts();
void CleanupDynamicFonts();
FT_LibraryRec_* GetFreeTypeLibrary();
// FreeType error code: 0 on success, 7 when the memory record cannot be allocated.
int CreateFreeTypeLibrary(FT_LibraryRec_*& library, const FT_MemoryRec_& memoryTemplate);
int32_t GetFreeTypeLoadFlags(int32_t renderingMode);
const dynamic_array<core::string>& GetFallbackFontNames();

bool ComputeFontMetrics(FontFaceCache& cache, const dynamic_array<core::string>& names, int32_t size,
                        const dynamic_array<PPtr<Font>>& fallbacks, float& ascent, float& lineSpacing);
FT_FaceRec_* FindFaceForCharacter(FontFaceCache& cache, const dynamic_array<core::string>& names,
                                  const dynamic_array<PPtr<Font>>& fallbacks, int32_t style, uint32_t code);
FT_FaceRec_* FindFace(FontFaceCache& cache, const FontFaceKey& key, const dynamic_array<PPtr<Font>>& fallbacks);
FT_FaceRec_* LoadSystemFace(FontFaceCache& cache, const FontFaceKey& key);
// Forgets the system font table (tests that change the platform's fonts).
void ResetSystemFontTable();
} // namespace TextRendering
