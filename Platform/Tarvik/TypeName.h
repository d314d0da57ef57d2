// System.Type.GetType: classes by assembly-qualified name ("Namespace.Outer+Inner, Assembly, Version=...").
// Only the assembly's simple name is used; version, culture and key are ignored, as this runtime loads one
// version of each image.
#pragma once

#include <string_view>

namespace Tarvik
{

class Class;

// The class that name stands for, or null. A name without an assembly is looked up in `defaultAssembly`
// when one is given (a simple name such as "ZorvaEngine.CoreModule"), else in the core library and then in
// every image in registration order.
Class* ClassFromAssemblyQualifiedName(std::string_view name, std::string_view defaultAssembly = {});

} // namespace Tarvik
