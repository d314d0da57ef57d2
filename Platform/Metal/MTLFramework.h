#pragma once
// Where our Metal layer stands for the Metal framework: the framework's path, and its classes by name, as
// the framework bundle answers them through classNamed: (Platform/iOS/Bundle).

#include <string>

namespace ios
{
class FrameworkClass;
}

constexpr char kMTLFrameworkPath[] = "/System/Library/Frameworks/Metal.framework";

// Makes every class of the layer (once), so that lookups by name find them.
void MTLRegisterClasses();

// Any public class of the layer ("MTLTextureDescriptor", "MTLHeapDescriptor", ...); null for other names.
const ios::FrameworkClass* MTLFrameworkClassNamed(const std::string& name);
