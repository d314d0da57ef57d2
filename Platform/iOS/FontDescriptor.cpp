/*
 * Answers the font queries by running fontconfig over the configuration that Config() picks: one
 * loaded from a file, or fontconfig's current one. The name lists and the lookup by name walk the
 * set from ListFaces, which the caller must destroy after copying what it needs. A descriptor owns
 * one pattern, which is either an installed face or a bare request built from attributes. Matching
 * turns a request into an installed face, and only then is a file path to be expected.
 */
#include "Platform/iOS/FontDescriptor.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#if defined(ZORVA_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace ios
{
namespace
{
// Owned here and destroyed when it is replaced. Null means that fontconfig's current configuration
// is in force.
FcConfig* s_OwnConfig = nullptr;

// The configuration in force; fontconfig's default one is loaded on first use.
FcConfig* Config()
{
    if (s_OwnConfig != nullptr)
        return s_OwnConfig;
#if defined(ZORVA_ASAN)
    // fontconfig keeps its default configuration for the process and refers to parts of its patterns by offsets,
    // which the leak check cannot follow; their frames are not on the leak check's stacks either (fontconfig keeps
    // no frame pointers). Only that first load is left out of the check: a pattern or set made later and never
    // destroyed is still reported.
    static const bool s_DefaultLoaded = []
    {
        __lsan::ScopedDisabler unchecked;
        return FcConfigGetCurrent() != nullptr;
    }();
    (void)s_DefaultLoaded;
#endif
    // This adds no reference, so callers of Config() must not destroy what they get.
    return FcConfigGetCurrent();
}

// First value of a string property, or null when the pattern lacks it. The text belongs to the
// pattern, so it must be copied before the pattern or its set is destroyed.
const char* Text(const FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch)
        return nullptr;
    return reinterpret_cast<const char*>(value);
}

// Every installed face with the objects the descriptors read, in fontconfig's order.
FcFontSet* ListFaces()
{
    // An empty pattern restricts nothing, so each installed face is listed. The object set decides
    // which properties the results carry: one left out here would read as absent in a descriptor
    // made from a listed face.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FILE, FC_WEIGHT, FC_SLANT,
                                            static_cast<char*>(nullptr));
    FcFontSet* faces = FcFontList(Config(), all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    return faces;
}

// Family names compare as fontconfig compares them: without blanks and case.
std::string FamilyKey(const char* family)
{
    std::string key;
    // Only ASCII letters are folded and other bytes stay as they are: "Noto Sans" and "notosans"
    // both give "notosans".
    for (const char* c = family; *c != '\0'; ++c)
        if (*c != ' ')
            key.push_back(*c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c);
    return key;
}

// A face may carry several family names, for example in several languages, so each value is tried
// until the index runs past the last one.
bool HasFamily(const FcPattern* pattern, const char* family)
{
    const std::string wanted = FamilyKey(family);
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (FamilyKey(reinterpret_cast<const char*>(value)) == wanted)
            return true;
    return false;
}
} // namespace

bool UseFontConfigurationFile(const std::string& path)
{
    // The new configuration is built completely before the one in force is touched, so a failure
    // leaves s_OwnConfig as it was.
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return false;
    // FcTrue makes a missing file count as a failure.
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config))
    {
        FcConfigDestroy(config);
        return false;
    }
    // Destroys a configuration loaded earlier; overwriting the pointer alone would leak it.
    UseDefaultFontConfiguration();
    s_OwnConfig = config;
    return true;
}

void UseDefaultFontConfiguration()
{
    if (s_OwnConfig != nullptr)
        FcConfigDestroy(s_OwnConfig);
    s_OwnConfig = nullptr;
}

std::vector<std::string> FontFamilyNames()
{
    // A family has a face for each of its styles, so a name is added only when it is not in the
    // list yet. The search keeps the order of first appearance, which a sorted set would lose.
    std::vector<std::string> families;
    FcFontSet* faces = ListFaces();
    for (int i = 0; faces != nullptr && i < faces->nfont; ++i)
    {
        const char* family = Text(faces->fonts[i], FC_FAMILY);
        if (family != nullptr && std::find(families.begin(), families.end(), family) == families.end())
            families.push_back(family);
    }
    if (faces != nullptr)
        FcFontSetDestroy(faces);
    return families;
}

std::vector<std::string> FontNamesForFamilyName(const std::string& family)
{
    std::vector<std::string> names;
    FcFontSet* faces = ListFaces();
    // The family is compared exactly, unlike in HasFamily, so it should be spelled as
    // FontFamilyNames gives it. Faces without a PostScript name are left out.
    for (int i = 0; faces != nullptr && i < faces->nfont; ++i)
    {
        const char* faceFamily = Text(faces->fonts[i], FC_FAMILY);
        const char* name = Text(faces->fonts[i], FC_POSTSCRIPT_NAME);
        if (faceFamily != nullptr && name != nullptr && family == faceFamily)
            names.push_back(name);
    }
    if (faces != nullptr)
        FcFontSetDestroy(faces);
    return names;
}

FontDescriptor::~FontDescriptor()
{
    FcPatternDestroy(m_Pattern);
}

std::unique_ptr<FontDescriptor> FontDescriptor::CreateWithNameAndSize(const std::string& name, double)
{
    FcPattern* found = nullptr;
    FcFontSet* faces = ListFaces();
    // Stops at the first face of that name. The face is duplicated because the set owns its
    // patterns and destroys them below.
    for (int i = 0; faces != nullptr && i < faces->nfont && found == nullptr; ++i)
    {
        const char* faceName = Text(faces->fonts[i], FC_POSTSCRIPT_NAME);
        if (faceName != nullptr && name == faceName)
            found = FcPatternDuplicate(faces->fonts[i]);
    }
    if (faces != nullptr)
        FcFontSetDestroy(faces);
    return found != nullptr ? std::unique_ptr<FontDescriptor>(new FontDescriptor(found)) : nullptr;
}

// Builds a request without looking at the installed fonts, so the result may describe a face that
// does not exist.
std::unique_ptr<FontDescriptor> FontDescriptor::CreateWithAttributes(const Attributes& attributes)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return nullptr;
    const auto add = [pattern](const char* object, const std::string& text)
    {
        // An empty text is not added, so that the attribute reads as absent rather than as present
        // and empty.
        if (!text.empty())
            FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(text.c_str()));
    };
    add(FC_POSTSCRIPT_NAME, attributes.name);
    add(FC_FAMILY, attributes.familyName);
    add(FC_STYLE, attributes.styleName);
    // Without traits, weight and slant stay absent and CopySymbolicTraits returns false. With
    // traits of 0, regular and upright are asked for explicitly; with 2, bold and upright.
    if (attributes.hasTraits)
    {
        FcPatternAddInteger(pattern, FC_WEIGHT,
                            (attributes.symbolicTraits & kFontTraitBold) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT,
                            (attributes.symbolicTraits & kFontTraitItalic) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    }
    return std::unique_ptr<FontDescriptor>(new FontDescriptor(pattern));
}

std::unique_ptr<FontDescriptor> FontDescriptor::CreateMatchingFontDescriptorWithMandatoryFamily() const
{
    // Read from the descriptor's own pattern, because the substitution below may add other
    // families to the request. The pointer stays valid after the request is destroyed.
    const char* family = Text(m_Pattern, FC_FAMILY);
    if (family == nullptr)
        return nullptr;
    FcConfig* config = Config();
    // The substitutions change the pattern they work on, so they get a copy and this descriptor
    // stays as it was.
    FcPattern* request = FcPatternDuplicate(m_Pattern);
    // fontconfig expects both substitutions before a match, the configuration's rules first and
    // then the defaults for what is still unset.
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, request, &result);
    FcPatternDestroy(request);
    // fontconfig always offers some face; one of another family is no match here.
    if (match != nullptr && !HasFamily(match, family))
    {
        FcPatternDestroy(match);
        match = nullptr;
    }
    return match != nullptr ? std::unique_ptr<FontDescriptor>(new FontDescriptor(match)) : nullptr;
}

bool FontDescriptor::CopyAttribute(FontAttribute attribute, std::string& text) const
{
    // Any value other than the name or the family name reads the style.
    const char* object = attribute == kFontNameAttribute         ? FC_POSTSCRIPT_NAME
                         : attribute == kFontFamilyNameAttribute ? FC_FAMILY
                                                                 : FC_STYLE;
    const char* value = Text(m_Pattern, object);
    if (value == nullptr)
        return false;
    text = value;
    return true;
}

bool FontDescriptor::CopyURLPath(std::string& path) const
{
    const char* file = Text(m_Pattern, FC_FILE);
    if (file == nullptr)
        return false;
    path = file;
    return true;
}

bool FontDescriptor::CopySymbolicTraits(uint32_t& traits) const
{
    int weight = 0;
    int slant = 0;
    const bool hasWeight = FcPatternGetInteger(m_Pattern, FC_WEIGHT, 0, &weight) == FcResultMatch;
    const bool hasSlant = FcPatternGetInteger(m_Pattern, FC_SLANT, 0, &slant) == FcResultMatch;
    if (!hasWeight && !hasSlant)
        return false;
    // The output is written only when weight or slant is known. A bold weight with an italic or
    // oblique slant gives 2 | 1 = 3; a missing one of the two just leaves its bit clear.
    traits = 0;
    if (hasWeight && weight >= FC_WEIGHT_BOLD)
        traits |= kFontTraitBold;
    if (hasSlant && slant != FC_SLANT_ROMAN)
        traits |= kFontTraitItalic;
    return true;
}
} // namespace ios
