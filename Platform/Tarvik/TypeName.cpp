/*
 * Turns a type name as script code writes it into a registered class. The name is first split into
 * type part and assembly name, and the assembly then decides which images are searched. Each
 * lookup goes through one helper that rewrites the type part to the form under which classes are
 * registered. A name that matches nothing gives null rather than an exception.
 */
#include "Tarvik/TypeName.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>
#include <vector>

namespace Tarvik
{

namespace
{
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The type part and the assembly's simple name (empty when none is given).
void SplitQualifiedName(std::string_view name, std::string_view& typeName, std::string_view& assembly)
{
    // Commas inside brackets belong to type arguments: in "A[[B, C]], D" only the comma after the
    // last bracket splits, giving "A[[B, C]]" and "D".
    int depth = 0;
    size_t comma = std::string_view::npos;
    for (size_t i = 0; i < name.size() && comma == std::string_view::npos; ++i)
    {
        if (name[i] == '[')
            ++depth;
        else if (name[i] == ']')
            --depth;
        else if (name[i] == ',' && depth == 0)
            comma = i;
    }
    typeName = Trim(name.substr(0, comma));
    assembly = {};
    if (comma == std::string_view::npos)
        return;
    std::string_view rest = name.substr(comma + 1);
    assembly = Trim(rest.substr(0, rest.find(',')));
}

Class* ClassInImage(Image* image, std::string_view typeName)
{
    if (image == nullptr)
        return nullptr;
    // Nested classes are written "Outer+Inner" and registered "Outer/Inner" under the outer namespace.
    const size_t plus = typeName.find('+');
    // The namespace ends at the last dot before the first '+', so "N.M.Outer+Inner" gives
    // namespace "N.M" and name "Outer/Inner".
    const size_t dot = typeName.substr(0, plus).rfind('.');
    std::string_view nameSpace = dot == std::string_view::npos ? std::string_view() : typeName.substr(0, dot);
    std::string name(dot == std::string_view::npos ? typeName : typeName.substr(dot + 1));
    for (char& c : name)
        if (c == '+')
            c = '/';
    return image->ClassFromName(nameSpace, name);
}

Image* ImageBySimpleName(std::string_view assembly)
{
    std::string fileName(assembly);
    // The name with ".dll" is tried first, then the name as given.
    if (Image* image = FindImage(fileName + ".dll"))
        return image;
    return FindImage(fileName);
}
} // namespace

Class* ClassFromAssemblyQualifiedName(std::string_view name, std::string_view defaultAssembly)
{
    std::string_view typeName;
    std::string_view assembly;
    SplitQualifiedName(name, typeName, assembly);
    if (typeName.empty())
        return nullptr;
    // A named assembly is final: when its image is not found or lacks the class, the result is
    // null and no other image is tried.
    if (!assembly.empty())
        return ClassInImage(ImageBySimpleName(assembly), typeName);
    if (!defaultAssembly.empty())
        return ClassInImage(ImageBySimpleName(defaultAssembly), typeName);
    if (Class* klass = ClassInImage(CorlibImage(), typeName))
        return klass;
    std::vector<Image*> images;
    {
        // The list is copied under the registry's lock, which is released again before the images
        // are searched.
        std::lock_guard lock(Registry::Mutex());
        images = Registry::Images();
    }
    for (Image* image : images)
        if (Class* klass = ClassInImage(image, typeName))
            return klass;
    return nullptr;
}

SystemType* SystemType::GetType(String* typeName)
{
    if (typeName == nullptr)
        Throw<ArgumentNullException>("typeName");
    Class* klass = ClassFromAssemblyQualifiedName(typeName->ToUtf8());
    return klass != nullptr ? klass->GetSystemType() : nullptr;
}

} // namespace Tarvik
