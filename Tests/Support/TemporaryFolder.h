#pragma once
// A fresh folder under the system's temporary folder, unique per test process, removed with everything in
// it when the object ends. Works without the engine's file system, so tests can check it against that.

#include <string>

class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // The folder joined with a relative path.
    std::string Path(const std::string& relative) const { return m_Path + "/" + relative; }

    // Plain file helpers on the real file system.
    void WriteFile(const std::string& relative, const std::string& contents) const;
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void MakeFolder(const std::string& relative) const;

private:
    std::string m_Path;
};
