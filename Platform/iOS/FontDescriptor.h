#pragma once
// Stand-in for the platform's system-font queries (the font families and their fonts, and font
// descriptors by name, by attributes and by matching) on fontconfig. A descriptor holds attributes: the
// font's (PostScript) name, family, style, the URL of its file and its symbolic traits (bit 0 italic,
// bit 1 bold). Faces and families come in fontconfig's order; bold is a weight of bold or more, italic a
// slant other than upright. The configuration is fontconfig's default one unless a host or a test loads
// its own. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _FcPattern FcPattern;

namespace ios
{
enum FontSymbolicTraits : uint32_t
{
    kFontTraitItalic = 1u << 0,
    kFontTraitBold = 1u << 1,
};

enum FontAttribute
{
    kFontNameAttribute,
    kFontFamilyNameAttribute,
    kFontStyleNameAttribute,
};

// A configuration file of fontconfig's format in place of the default one; false, with the default kept,
// when it cannot be loaded.
bool UseFontConfigurationFile(const std::string& path);
void UseDefaultFontConfiguration();

// UIFont's familyNames and fontNamesForFamilyName:.
std::vector<std::string> FontFamilyNames();
std::vector<std::string> FontNamesForFamilyName(const std::string& family);

class FontDescriptor
{
public:
    // What a descriptor is made of; absent attributes stay absent.
    struct Attributes
    {
        std::string name;
        std::string familyName;
        std::string styleName;
        bool hasTraits = false;
        uint32_t symbolicTraits = 0;
    };

    ~FontDescriptor();
    FontDescriptor(const FontDescriptor&) = delete;
    FontDescriptor& operator=(const FontDescriptor&) = delete;

    // The installed face of that name; null when there is none. The size is not kept.
    static std::unique_ptr<FontDescriptor> CreateWithNameAndSize(const std::string& name, double size);
    static std::unique_ptr<FontDescriptor> CreateWithAttributes(const Attributes& attributes);
    // The installed face that matches best, with the family name as the one attribute that must be equal
    // (the traits only guide the choice); null when none has it.
    std::unique_ptr<FontDescriptor> CreateMatchingFontDescriptorWithMandatoryFamily() const;

    // False when the descriptor lacks the attribute.
    bool CopyAttribute(FontAttribute attribute, std::string& text) const;
    // The file-system path of the font's URL; false without one.
    bool CopyURLPath(std::string& path) const;
    bool CopySymbolicTraits(uint32_t& traits) const;

private:
    explicit FontDescriptor(FcPattern* pattern) : m_Pattern(pattern) {}
    FcPattern* m_Pattern;
};
} // namespace ios
