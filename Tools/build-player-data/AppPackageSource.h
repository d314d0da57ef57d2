#pragma once
// The content shipped inside the application package, from the editable sources of "<content>/game": its
// "app-package/packages.txt" lists one package per line (kind, chapter, file name, source, asset class) and
// "app-package/manifest.json" is the shipped manifest. Both are written below the output folder as the content
// cache lays them out. The sample's script assemblies must be open (SampleScriptWorld); the bundles' script
// assets refer to the scripts of the global managers' asset file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

// Copies one file byte for byte; false when either side cannot be opened or written.
bool CopyFileBytes(const std::string& from, const std::string& to);

// False with a message for a line, a source or a file it cannot use.
bool WriteAppPackage(const std::string& gameContent, const std::string& outputFolder,
                     const std::vector<std::pair<int64_t, Object*>>& scripts, const std::string& scriptsFile,
                     std::string& error);
