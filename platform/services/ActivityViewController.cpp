/*
 * Builds and runs a share sheet over a list of texts. The offered activities come from
 * activities(), which loadView turns into buttons and performActivity searches by title, so the
 * buttons and the accepted titles come from one list. Choosing an activity dismisses the sheet;
 * once dismissal completes, the text is copied, a mail or link URL is opened, or nothing is done,
 * and finish reports the result to the completion handler. layoutSheet sizes the box from its
 * preview and buttons and places it at the bottom on a phone or beside the popover's source view
 * on a tablet; SheetView calls it on every layout pass.
 */
#include "platform/services/ActivityViewController.h"

#include "platform/services/Clipboard.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cctype>

namespace services {

namespace {

constexpr double margin = 8;
constexpr double popoverWidth = 320;
constexpr double textInset = 16;
constexpr double buttonHeight = 50;
constexpr double phoneBottomInset = 34;
const char* const cancelTitle = "Cancel";

// Characters kept as they are in a URL: letters, digits and - . _ ~, the unreserved set of URI
// syntax; every other byte is percent-encoded.
bool isUnreserved(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

} // namespace

// The sheet's root: a dimming layer over the window; a tap on it, outside the box, cancels.
class ActivityViewController::SheetView : public ui::View {
public:
    // Holds the controller weakly, so layout does nothing once the controller is gone.
    explicit SheetView(std::weak_ptr<ActivityViewController> owner) : owner_(std::move(owner)) {}
    std::string className() const override { return "ActivitySheetView"; }

protected:
    void layoutSubviews() override
    {
        if (auto owner = owner_.lock()) {
            owner->layoutSheet();
        }
    }

private:
    std::weak_ptr<ActivityViewController> owner_;
};

ActivityViewController::ActivityViewController(std::vector<std::string> activityItems)
    : items_(std::move(activityItems))
{
    setModalPresentationStyle(ui::ModalPresentationStyle::overFullScreen);
    // The device profile is read once, here; only a tablet gets a popover controller, which
    // layoutSheet and loadView later test to choose popover placement and a lighter dim.
    if (ui::ScreenProfile::current().isTablet) {
        popover_ = std::make_shared<PopoverPresentationController>();
    }
}

std::shared_ptr<ActivityViewController> ActivityViewController::create(std::vector<std::string> activityItems)
{
    return std::make_shared<ActivityViewController>(std::move(activityItems));
}

std::string ActivityViewController::joinedText() const
{
    std::string text;
    for (const auto& item : items_) {
        // Separators go only between items: {"a", "b"} joins to "a\nb", and no items give an empty
        // string.
        text += (text.empty() ? "" : "\n") + item;
    }
    return text;
}

std::optional<std::string> ActivityViewController::firstLink(const std::string& text)
{
    std::size_t best = std::string::npos;
    for (const char* scheme : {"https://", "http://"}) {
        // Takes the earlier of the two schemes; npos from a missing scheme loses to any real
        // position.
        best = std::min(best, text.find(scheme));
    }
    if (best == std::string::npos) {
        return std::nullopt;
    }
    std::size_t end = best;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    return text.substr(best, end - best);
}

std::string ActivityViewController::mailURL(const std::string& body)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "mailto:?body=";
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        // A lone LF becomes CRLF; an LF that already follows a CR falls through to the encoding
        // below, so "\r\n" becomes %0D%0A with no doubled CR.
        if (c == '\n' && (i == 0 || body[i - 1] != '\r')) {
            url += "%0D%0A";
        } else if (isUnreserved(c)) {
            url += static_cast<char>(c);
        } else {
            // Two upper-case hex digits of the byte: a space (0x20) becomes %20.
            url += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    return url;
}

std::vector<ActivityViewController::Activity> ActivityViewController::activities() const
{
    // Copy and Mail come first, Open Link only when the joined text has a link, and Cancel last
    // with an empty type, which marks it as the cancel choice in performActivity and loadView.
    std::vector<Activity> list{{"Copy", activityTypeCopyToPasteboard}, {"Mail", activityTypeMail}};
    if (firstLink(joinedText())) {
        list.push_back({"Open Link", activityTypeOpenLink});
    }
    list.push_back({cancelTitle, ""});
    return list;
}

std::vector<std::string> ActivityViewController::activityTitles() const
{
    std::vector<std::string> titles;
    for (const auto& activity : activities()) {
        titles.push_back(activity.title);
    }
    return titles;
}

foundation::Status ActivityViewController::performActivity(const std::string& title)
{
    const auto list = activities();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Activity& a) { return a.title == title; });
    if (found == list.end()) {
        return foundation::Status::failure("the share sheet has no activity \"" + title + "\"");
    }
    // A second choice while the sheet is dismissing is refused, so the completion handler hears
    // one result.
    if (finishing_) {
        return foundation::Status::failure("the share sheet is already closing");
    }
    if (!presentingViewController()) {
        return foundation::Status::failure("the share sheet is not on screen");
    }
    // Set before dismissing, so taps that arrive during the dismissal animation fail the check
    // above.
    finishing_ = true;
    // The closure holds a strong reference, so the controller lives until dismissal completes.
    auto self = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    // Copied out because list is local to this call and is gone by the time the closure runs.
    const Activity activity = *found;
    dismiss(true, [self, activity] {
        const std::string text = self->joinedText();
        if (activity.type.empty()) {
            self->finish(std::nullopt, false);
        } else if (activity.type == activityTypeCopyToPasteboard) {
            Clipboard::general().setString(text);
            self->finish(activity.type, true);
        } else {
            // Dereferencing holds because Open Link is listed only when firstLink found a link in
            // this same joined text.
            const std::string url = activity.type == activityTypeMail ? mailURL(text) : *firstLink(text);
            UrlOpener::current()->openURL(
                url, [self, type = activity.type](bool opened) { self->finish(type, opened); });
        }
    });
    // Success means only that dismissal began; the activity's outcome reaches the completion
    // handler later.
    return foundation::succeeded();
}

void ActivityViewController::finish(std::optional<std::string> type, bool completed)
{
    // Without a handler the result is dropped.
    if (completion_) {
        completion_(std::move(type), completed);
    }
}

void ActivityViewController::loadView()
{
    auto self = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    std::weak_ptr<ActivityViewController> weakSelf = self;
    auto root = std::make_shared<SheetView>(weakSelf);
    // The root covers the whole screen, so a tap anywhere outside the box reaches the recognizer
    // added below.
    root->setFrame(ui::ScreenProfile::current().bounds());
    root->setIdentifier("activitySheetOverlay");
    // A popover dims the screen less (alpha 0.1) than the phone sheet (0.4).
    root->setBackgroundColor(graphics::Color::rgb(0, 0, 0, popover_ ? 0.1 : 0.4));

    box_ = ui::View::create();
    box_->setIdentifier("activitySheet");
    box_->setBackgroundColor(graphics::Color::white(0.97));
    box_->setCornerRadius(14);
    box_->setClipsToBounds(true);
    root->addSubview(box_);

    preview_ = ui::Label::create();
    preview_->setText(joinedText());
    preview_->setFont(graphics::Font::systemFont(13));
    preview_->setTextColor(graphics::Color::darkGrayColor());
    preview_->setNumberOfLines(3);
    box_->addSubview(preview_);

    for (const auto& activity : activities()) {
        auto button = ui::Button::create(ui::ButtonType::system);
        button->setTitle(activity.title, ui::ControlState::normal);
        // Only the empty-typed Cancel button is bold.
        button->setTitleFont(activity.type.empty() ? graphics::Font::boldSystemFont(17)
                                                   : graphics::Font::systemFont(17));
        button->setIdentifier("activity." + activity.title);
        // The button holds the controller weakly and discards the status, so a refused choice does
        // nothing visible.
        button->addTarget(
            [weakSelf, title = activity.title](ui::Control&) {
                if (auto sheet = weakSelf.lock()) {
                    (void)sheet->performActivity(title);
                }
            },
            ui::ControlEvent::touchUpInside);
        box_->addSubview(button);
        buttons_.push_back(std::move(button));
    }

    root->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer& tap) {
        auto sheet = weakSelf.lock();
        if (!sheet || !sheet->box_) {
            return;
        }
        // The location is in the root's coordinates, the same space as the box's frame, because
        // the box is a direct subview of the root.
        const auto location = tap.locationInView(sheet->viewIfLoaded().get());
        if (!sheet->box_->frame().contains(location)) {
            (void)sheet->performActivity(cancelTitle);
        }
    }));
    setView(root);
    // Runs after setView, because layoutSheet returns early until the view is loaded.
    layoutSheet();
}

// The sheet rises from the bottom on a phone; a popover fades in where it points.
void ActivityViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    auto root = view();
    layoutSheet();
    // Only an animated appearance fades in; otherwise the sheet shows at full alpha at once.
    if (!animated) {
        return;
    }
    root->setAlpha(0);
    ui::View::animate(presentationDuration, [&] { root->setAlpha(1); });
}

void ActivityViewController::layoutSheet()
{
    auto root = viewIfLoaded();
    if (!root || !box_) {
        return;
    }
    const auto bounds = root->bounds();
    // A phone sheet spans the screen less 8 points each side; a popover is at most 320 wide.
    const double width =
        popover_ ? std::min(popoverWidth, bounds.width() - 2 * margin) : bounds.width() - 2 * margin;
    const double textWidth = std::max(0.0, width - 2 * textInset);
    // Stacks from the top: the preview at 16, then a 16-point gap, then each 50-point button. A
    // phone sheet with four buttons and a 40-point preview is 16 + 40 + 16 + 200 = 272 tall.
    double y = textInset;
    const double previewHeight = preview_->intrinsicContentSizeForWidth(textWidth).height;
    preview_->setFrame({textInset, y, textWidth, previewHeight});
    y += previewHeight + textInset;
    for (const auto& button : buttons_) {
        button->setFrame({0, y, width, buttonHeight});
        y += buttonHeight;
    }
    const double height = y;

    // Phone placement keeps the bottom edge 8 points above a 34-point inset: on an 844-tall screen
    // a 272-tall sheet starts at y = 844 - 272 - 8 - 34 = 530.
    graphics::Rect frame{margin, bounds.height() - height - margin - phoneBottomInset, width, height};
    if (popover_) {
        frame = {(bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height};
        const auto source = popover_->sourceView();
        // Anchors only to a source view in the same window; otherwise the popover stays centred.
        if (source && source->window() && source->window() == root->window()) {
            const auto anchor =
                source->convertRectToView(popover_->sourceRect().value_or(source->bounds()), root.get());
            // Centres on the anchor but clamps so the box keeps 8 points clear of each side.
            frame.origin.x = std::clamp(anchor.midX() - width / 2, margin, bounds.width() - margin - width);
            // Prefers below the anchor; if that overflows the bottom it goes above instead, no
            // higher than y = 8.
            const bool fitsBelow = anchor.maxY() + margin + height <= bounds.height();
            frame.origin.y =
                fitsBelow ? anchor.maxY() + margin : std::max(margin, anchor.minY() - margin - height);
        }
    }
    box_->setFrame(frame);
}

} // namespace services
