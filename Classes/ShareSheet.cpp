/*
 * Builds a list of share items from a text and file paths, wraps it in a sheet controller and
 * presents that over the root view controller, directly or from a popover. One static record owns
 * the sheet and its popover; the getters only lend pointers to them. Each new request first
 * forgets the previous sheet, and the popover's dismissal runs the same clean-up, so the record
 * holds at most one sheet.
 */
#include "Classes/ShareSheet.h"

#include "Classes/ZorvaAppController.h"
#include "iOS/ActivityViewController.h"
#include "iOS/Device.h"
#include "iOS/Image.h"
#include "iOS/View.h"

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The platform keeps a presented sheet alive; here the shell does, until it goes or the next one comes.
struct ShownShareSheet
{
    std::unique_ptr<ios::ActivityViewController> controller;
    std::unique_ptr<ios::PopoverController> popover;
};

ShownShareSheet& Shown()
{
    static ShownShareSheet s_Shown;
    return s_Shown;
}

// Dismisses only when the root still presents this very sheet, so a different controller presented
// there is left alone. With an empty record it does nothing.
void ForgetShownSheet()
{
    ShownShareSheet& shown = Shown();
    ios::ViewController* root = ZorvaGetRootViewController();
    if (root != nullptr && shown.controller != nullptr && root->presentedViewController() == shown.controller.get())
        root->dismissViewController();
    // Freed after the popover's own dismissal has finished with it.
    std::unique_ptr<ios::PopoverController> popover = std::move(shown.popover);
    std::unique_ptr<ios::ActivityViewController> controller = std::move(shown.controller);
    // Without its handler the outgoing popover cannot call back into this function while it is
    // destroyed.
    if (popover != nullptr)
        popover->setOnDismiss(nullptr);
}

// fileURLWithPath: a relative path is taken from the current folder.
std::string AbsolutePath(const char* path)
{
    if (path[0] == '/')
        return path;
    // In /tmp, shots/a.png becomes /tmp/shots/a.png; when the current folder cannot be read, the
    // path stays relative.
    char folder[4096];
    if (getcwd(folder, sizeof(folder)) == nullptr)
        return path;
    return std::string(folder) + "/" + path;
}
} // namespace

extern "C" void _ShowShareSheet(const char** paths, int32_t count, const char* subject, const char* text)
{
    std::vector<ios::ActivityItem> items;
    if (text != nullptr && text[0] != '\0')
        items.push_back({ios::ActivityItem::kString, text, nullptr});
    for (int32_t i = 0; paths != nullptr && i < count; ++i)
    {
        if (paths[i] == nullptr)
            continue;
        if (std::shared_ptr<ios::Image> image = ios::Image::imageWithContentsOfFile(paths[i]))
            items.push_back({ios::ActivityItem::kImage, paths[i], std::move(image)});
        else
            items.push_back({ios::ActivityItem::kFileURL, AbsolutePath(paths[i]), nullptr});
    }

    ForgetShownSheet();
    ShownShareSheet& shown = Shown();
    shown.controller = std::make_unique<ios::ActivityViewController>(std::move(items));
    if (subject != nullptr && subject[0] != '\0')
        shown.controller->setValueForKey(subject, "subject");

    // Without a root the new sheet stays in the record, unpresented.
    ios::ViewController* root = ZorvaGetRootViewController();
    if (root == nullptr)
        return;
    if (ios::GetDeviceFacts().userInterfaceIdiom != 0)
    {
        ios::View* view = root->view();
        const ios::Rect bounds = view != nullptr ? view->bounds() : ios::Rect{};
        shown.popover = std::make_unique<ios::PopoverController>(shown.controller.get());
        shown.popover->setOnDismiss(&ForgetShownSheet);
        // The anchor is an empty rectangle centred across the view, a quarter of the way down:
        // bounds of 768 by 1024 give (384, 256). Without a view it is (0, 0).
        shown.popover->presentPopoverFromRect(ios::Rect{bounds.width / 2.0, bounds.height / 4.0, 0.0, 0.0}, view,
                                              ios::kPopoverArrowDirectionAny, true);
    }
    else
    {
        root->presentViewController(shown.controller.get());
    }
}

ios::ActivityViewController* ZorvaGetShareSheetController()
{
    return Shown().controller.get();
}

ios::PopoverController* ZorvaGetShareSheetPopover()
{
    return Shown().popover.get();
}
