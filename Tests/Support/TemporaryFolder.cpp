/*
 * Makes a uniquely named folder through plain POSIX calls and deletes its whole tree in the
 * destructor. An empty path marks a failed creation.
 */
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
int RemoveItem(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    // Zero keeps nftw walking, so one item that cannot be removed does not stop the rest.
    return 0;
}
} // namespace

TemporaryFolder::TemporaryFolder()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/zorva-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr)
    {
        ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        return;
    }
    m_Path = buffer.data();
}

TemporaryFolder::~TemporaryFolder()
{
    if (m_Path.empty())
        return;
    // Depth first, without following links, so nothing outside the folder is touched.
    nftw(m_Path.c_str(), RemoveItem, 16, FTW_DEPTH | FTW_PHYS);
}

void TemporaryFolder::WriteFile(const std::string& relative, const std::string& contents) const
{
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string TemporaryFolder::ReadFile(const std::string& relative) const
{
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TemporaryFolder::Exists(const std::string& relative) const
{
    struct stat info;
    // lstat looks at the link itself, so a dangling link still exists.
    return lstat(Path(relative).c_str(), &info) == 0;
}

void TemporaryFolder::MakeFolder(const std::string& relative) const
{
    // Makes one level only; the parent must be there already.
    mkdir(Path(relative).c_str(), 0755);
}
