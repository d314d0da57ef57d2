/*
 * Reads the text of a texture atlas into pages and regions, and finds a region by its name.
 * Atlas::Read walks the text once, line by line, keeping the current page and region, to which the
 * property lines belong. A second pass over the regions then checks them against their pages and
 * works out the texture coordinates; it has to wait for the end of the text because size, position
 * and rotation may come in any order. The first error stops the reading, fills the error text and
 * gives null, so a caller gets a whole atlas or none.
 */
#include "Platform/Kits/Skeleton/Atlas.h"

#include "Tarvik/Registration.h"

#include <charconv>
#include <cstdlib>

namespace Zorva::Kits::Skeletons
{
namespace
{
// Pages and regions beyond these are not an atlas any tool writes; they bound what a hostile file can make.
constexpr int32_t kMaxPageSize = 16384;

// Cuts spaces, tabs and carriage returns off both ends, so that indented lines and files with CRLF
// line ends read the same. The result is a view into the given text and is valid only as long as
// that text.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "a, b, c" into up to four whole numbers; the count read, -1 when one is not a number.
int ReadInts(std::string_view value, int32_t (&out)[4])
{
    int count = 0;
    while (!value.empty() && count < 4)
    {
        const size_t comma = value.find(',');
        const std::string_view part = Trim(value.substr(0, comma));
        int32_t number = 0;
        // The number must use up the whole part: "12px", "1.5", a value too large for 32 bits and
        // the empty part in "1,,2" all give -1.
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), number);
        if (ec != std::errc() || end != part.data() + part.size() || part.empty())
            return -1;
        out[count++] = number;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    // An empty value gives 0, not -1. Numbers after the fourth are not looked at.
    return count;
}

std::string LineError(int line, std::string_view what)
{
    return "line " + std::to_string(line) + ": " + std::string(what);
}
} // namespace

// A linear search with an exact, case-sensitive match; when several regions share a name, the
// first in the list is found.
AtlasRegion* Atlas::FindRegion(std::string_view name) const
{
    for (AtlasRegion* region : regions)
        if (std::string_view(region->name.data(), region->name.size()) == name)
            return region;
    return nullptr;
}

Atlas* Atlas::Read(std::string_view text, std::string& error)
{
    Atlas* atlas = Tarvik::New<Atlas>();
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool expectPage = true; // a blank line ends a page's block; the next name starts a page
    int lineNumber = 0;
    size_t at = 0;
    while (at <= text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty())
        {
            // The page stays set, so a property after a blank line still goes to it until a name
            // starts the next page.
            expectPage = true;
            region = nullptr;
            if (end == text.size())
                break;
            continue;
        }
        // The indentation is already trimmed off, so the colon alone tells a property from a name.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
        {
            // A name: a page after a blank line (or at the start), a region otherwise.
            if (expectPage)
            {
                page = Tarvik::New<AtlasPage>();
                page->name.assign(line.data(), line.size());
                atlas->pages.push_back(page);
                region = nullptr;
                expectPage = false;
            }
            else
            {
                region = Tarvik::New<AtlasRegion>();
                region->name.assign(line.data(), line.size());
                // The page is never null here: expectPage starts true and is cleared only by a
                // page's name or by a property that follows a page.
                region->page = page;
                atlas->regions.push_back(region);
            }
            continue;
        }
        if (page == nullptr)
        {
            error = LineError(lineNumber, "a property before the first page");
            return nullptr;
        }
        expectPage = false;
        const std::string_view key = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        int32_t n[4] = {};
        // Tried on every property. A value such as "true" gives -1, which matters only to the keys
        // below that look at the count.
        const int count = ReadInts(value, n);
        if (region == nullptr)
        {
            if (key == "size")
            {
                if (count != 2 || n[0] <= 0 || n[1] <= 0 || n[0] > kMaxPageSize || n[1] > kMaxPageSize)
                {
                    error = LineError(lineNumber, "page size must be two whole numbers from 1 to 16384");
                    return nullptr;
                }
                // Both sides are set together and are above 0, so a width still 0 in the second
                // pass means that the page had no size line.
                page->width = n[0];
                page->height = n[1];
            }
            // Format, filter and repeat belong to the texture the asset loads; they are read and kept there.
            continue;
        }
        if (key == "rotate")
        {
            // Any other value, such as "false", leaves the region unturned.
            region->rotate = value == "true" || value == "90";
            continue;
        }
        if (key == "index")
            continue;
        const bool pair = key == "xy" || key == "size" || key == "orig" || key == "offset";
        const bool quad = key == "bounds" || key == "offsets";
        if (!pair && !quad)
            continue;
        // A width or height of 0 passes here; the second pass refuses it, together with a region
        // that had no size line at all.
        if (count != (pair ? 2 : 4) || n[0] < 0 || n[1] < 0 || (quad && (n[2] < 0 || n[3] < 0)))
        {
            error = LineError(lineNumber, std::string("region '") + std::string(region->name.data(), region->name.size()) +
                                              "': " + std::string(key) + " must be " + (pair ? "two" : "four") +
                                              " whole numbers, none negative");
            return nullptr;
        }
        if (key == "xy")
            region->x = n[0], region->y = n[1];
        else if (key == "size")
            region->width = n[0], region->height = n[1];
        else if (key == "orig")
            region->originalWidth = n[0], region->originalHeight = n[1];
        else if (key == "offset")
            region->offsetX = float(n[0]), region->offsetY = float(n[1]);
        else if (key == "bounds")
            region->x = n[0], region->y = n[1], region->width = n[2], region->height = n[3];
        else
            region->offsetX = float(n[0]), region->offsetY = float(n[1]), region->originalWidth = n[2],
            region->originalHeight = n[3];
    }

    for (AtlasRegion* r : atlas->regions)
    {
        const std::string name(r->name.data(), r->name.size());
        if (r->page->width == 0)
        {
            error = "page '" + std::string(r->page->name.data(), r->page->name.size()) + "' has no size";
            return nullptr;
        }
        // Turned regions take their width along the page's y.
        const int32_t w = r->rotate ? r->height : r->width;
        const int32_t h = r->rotate ? r->width : r->height;
        // The sums are made in 64 bits because x and w can each be close to the 32-bit limit. Once
        // they pass, they are at most 16384, so the 32-bit sums for u2 and v2 below cannot
        // overflow.
        if (r->width == 0 || r->height == 0 || int64_t(r->x) + w > r->page->width ||
            int64_t(r->y) + h > r->page->height)
        {
            error = "region '" + name + "' lies outside its page '" +
                    std::string(r->page->name.data(), r->page->name.size()) + "' or is empty";
            return nullptr;
        }
        // Without an original size nothing was stripped, so the packed size stands for it.
        if (r->originalWidth == 0 && r->originalHeight == 0)
            r->originalWidth = r->width, r->originalHeight = r->height;
        // For example, a turned region of 32 x 16 at (64, 32) on a page of 256 x 128 has w = 16
        // and h = 32: u = 0.25, v = 0.25, u2 = 80 / 256 = 0.3125 and v2 = 64 / 128 = 0.5.
        r->u = float(r->x) / float(r->page->width);
        r->v = float(r->y) / float(r->page->height);
        r->u2 = float(r->x + w) / float(r->page->width);
        r->v2 = float(r->y + h) / float(r->page->height);
    }
    return atlas;
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::AtlasPage, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "AtlasPage")
{
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::AtlasRegion, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "AtlasRegion")
{
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::Atlas, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "Atlas")
{
}
