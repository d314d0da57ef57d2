#pragma once
// Where two recorded texts first part, for tests that hold a writer's output against a kept record.

#include <sstream>
#include <string>

// "none", or the first line that differs, with the last "### " heading above it (if any) and both sides' lines.
inline std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string lx, ly, section;
    for (int line = 1;; ++line)
    {
        // Both sides read a line on every turn, the longer one past the other's end.
        const bool moreX = static_cast<bool>(std::getline(x, lx));
        const bool moreY = static_cast<bool>(std::getline(y, ly));
        if (!moreX && !moreY)
            return "none";
        if (lx.rfind("### ", 0) == 0)
            section = lx;
        if (lx != ly)
            return "line " + std::to_string(line) + (section.empty() ? "" : " (" + section + ")") + ": \"" + lx +
                   "\" against \"" + ly + "\"";
        lx.clear();
        ly.clear();
    }
}
