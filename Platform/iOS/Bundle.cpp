#include "Platform/iOS/Bundle.h"

#include "Platform/Metal/MTLFramework.h"
#include "Platform/iOS/GameController.h"
#include "Platform/iOS/MetalLayer.h"
#include "Platform/iOS/GameKit/GameKitFramework.h"
#include "Platform/iOS/Screen.h"
#include "Platform/iOS/View.h"
#include "Platform/iOS/ViewController.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"

#include <map>
#include <mutex>
#include <set>

#include <sys/stat.h>

namespace ios
{
namespace
{
struct StandInFramework
{
    const char* path;
    const FrameworkClass* (*classNamed)(const std::string& name);
};

// Every framework the stand-ins answer for; another framework is one more line.
const StandInFramework kFrameworks[] = {
    {"/System/Library/Frameworks/GameController.framework", &GameControllerClassNamed},
    {kMTLFrameworkPath, &MTLFrameworkClassNamed},
    {kQuartzCoreFrameworkPath, &QuartzCoreClassNamed},
    {kGameKitFrameworkPath, &GameKitClassNamed},
};

struct FrameworkRegistry
{
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<FrameworkBundle>> bundles;
    std::set<std::string> withdrawnFrameworks;
    std::set<std::pair<std::string, std::string>> withdrawnClasses;
};

FrameworkRegistry& Frameworks()
{
    static FrameworkRegistry s_Registry;
    return s_Registry;
}

const StandInFramework* FindFramework(const std::string& path)
{
    for (const StandInFramework& framework : kFrameworks)
        if (path == framework.path)
            return &framework;
    return nullptr;
}
} // namespace

bool FrameworkBundle::load()
{
    m_Loaded = true;
    return true;
}

void FrameworkBundle::unload()
{
    m_Loaded = false;
}

const FrameworkClass* FrameworkBundle::classNamed(const std::string& name)
{
    const StandInFramework* framework = FindFramework(m_Path);
    if (framework == nullptr)
        return nullptr;
    {
        FrameworkRegistry& registry = Frameworks();
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (registry.withdrawnClasses.count(std::make_pair(m_Path, name)) != 0)
            return nullptr;
    }
    load();
    return framework->classNamed(name);
}

FrameworkBundle* BundleWithPath(const std::string& path)
{
    if (FindFramework(path) == nullptr)
        return nullptr;
    FrameworkRegistry& registry = Frameworks();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.withdrawnFrameworks.count(path) != 0)
        return nullptr;
    std::unique_ptr<FrameworkBundle>& bundle = registry.bundles[path];
    if (bundle == nullptr)
        bundle = std::make_unique<FrameworkBundle>(path);
    return bundle.get();
}

FrameworkBundle* LoadFrameworkBundle(const std::string& path)
{
    FrameworkBundle* bundle = BundleWithPath(path);
    if (bundle != nullptr)
        bundle->load();
    return bundle;
}

void WithdrawFramework(const std::string& path)
{
    FrameworkRegistry& registry = Frameworks();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.withdrawnFrameworks.insert(path);
}

void WithdrawFrameworkClass(const std::string& path, const std::string& className)
{
    FrameworkRegistry& registry = Frameworks();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.withdrawnClasses.insert(std::make_pair(path, className));
}

void RestoreFrameworks()
{
    FrameworkRegistry& registry = Frameworks();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.withdrawnFrameworks.clear();
    registry.withdrawnClasses.clear();
}

bool IsPlainResourceName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
           name.find('\0') == std::string::npos;
}

Bundle& Bundle::Main()
{
    static Bundle s_Main;
    return s_Main;
}

std::string Bundle::bundlePath() const
{
    const char* path = GetApplicationBundlePath();
    return path != nullptr ? path : "";
}

const PropertyValue& Bundle::infoDictionary()
{
    if (!m_InfoRead)
    {
        m_InfoRead = true;
        m_Info = PropertyValue();
        const std::string path = pathForResource("Info", "plist");
        if (path.empty() || !ReadPropertyListFile(path, m_Info) || m_Info.kind != PropertyValue::kDictionary)
        {
            m_Info = PropertyValue();
            m_Info.kind = PropertyValue::kDictionary;
        }
    }
    return m_Info;
}

void Bundle::setInfoDictionary(const PropertyValue& info)
{
    m_Info = info;
    m_InfoRead = true;
}

const PropertyValue* Bundle::objectForInfoDictionaryKey(const std::string& key)
{
    return infoDictionary().Find(key);
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    const std::string file = type.empty() ? name : name + "." + type;
    const std::string folder = bundlePath();
    if (folder.empty() || !IsPlainResourceName(file))
        return std::string();
    const std::string path = folder + "/" + file;
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? path : std::string();
}

std::unique_ptr<View> Bundle::loadNibNamed(const std::string& name) const
{
    if (pathForResource(name, "nib").empty())
        return nullptr;
    const ScreenSize size = Screen::mainScreen()->bounds();
    return std::make_unique<View>(Rect{0.0, 0.0, size.width, size.height});
}

std::unique_ptr<ViewController> Bundle::instantiateInitialViewController(const std::string& storyboard) const
{
    if (pathForResource(storyboard, "storyboardc").empty())
        return nullptr;
    return std::make_unique<ViewController>();
}

void Bundle::forgetInfoDictionary()
{
    m_InfoRead = false;
    m_Info = PropertyValue();
}
} // namespace ios
