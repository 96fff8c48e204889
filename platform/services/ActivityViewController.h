#pragma once

#include "platform/foundation/Result.h"
#include "platform/services/PopoverPresentationController.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
} // namespace ui

namespace services {

/*
 * The share sheet for texts. It offers what this desktop can do with them:
 *   "Copy"      the texts, one per line, to the clipboard (Clipboard::general);
 *   "Mail"      a new message with the texts as its body, through the URL opener (mailto:);
 *   "Open Link" the first web link in the texts, through the URL opener, when there is one;
 *   "Cancel"    nothing (a tap outside the sheet does the same).
 * Choosing closes the sheet; then the completion handler hears the activity's type and whether it
 * was carried out. On a tablet the sheet is a popover next to its source view, so it has a
 * popover presentation controller; on a phone it rises from the bottom and has none.
 */
class ActivityViewController : public ui::ViewController {
public:
    static constexpr const char* activityTypeCopyToPasteboard = "copyToPasteboard";
    static constexpr const char* activityTypeMail = "mail";
    static constexpr const char* activityTypeOpenLink = "openLink";

    using CompletionWithItemsHandler =
        std::function<void(std::optional<std::string> activityType, bool completed)>;

    explicit ActivityViewController(std::vector<std::string> activityItems);
    static std::shared_ptr<ActivityViewController> create(std::vector<std::string> activityItems);

    const std::vector<std::string>& activityItems() const { return items_; }
    // Only on a tablet device profile (decided when the sheet is made).
    std::shared_ptr<PopoverPresentationController> popoverPresentationController() const { return popover_; }
    void setCompletionWithItemsHandler(CompletionWithItemsHandler handler)
    {
        completion_ = std::move(handler);
    }

    std::vector<std::string> activityTitles() const;
    // Chooses an activity by its title, as a tap on its button does.
    foundation::Status performActivity(const std::string& title);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // The first http(s) link in a text, if any.
    static std::optional<std::string> firstLink(const std::string& text);
    // "mailto:?body=..." with the text percent-encoded and its line breaks as CRLF.
    static std::string mailURL(const std::string& body);

private:
    struct Activity {
        std::string title;
        std::string type;
    };
    class SheetView;

    std::string joinedText() const;
    std::vector<Activity> activities() const;
    void finish(std::optional<std::string> type, bool completed);
    void layoutSheet();

    std::vector<std::string> items_;
    std::shared_ptr<PopoverPresentationController> popover_;
    CompletionWithItemsHandler completion_;
    bool finishing_ = false;
    std::shared_ptr<ui::View> box_;
    std::shared_ptr<ui::Label> preview_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
};

} // namespace services
