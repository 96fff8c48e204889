/*
 * Drives the application's main window without a display. It loads and launches the window, draws
 * a first frame, then runs the script's commands one at a time against a main queue on a virtual
 * clock, printing captured console output after each one. Virtual time moves only through runFor,
 * in frame-sized steps; between steps, settle waits in real time for worker threads and pumps what
 * they post back. The constructor makes its own queue current and, when offline, replaces the
 * network flags source; the destructor restores both. The first failing command ends the run with
 * status 1 and a dump of the visible texts and the view tree.
 */
#include "platform/shell/HeadlessRunner.h"

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/foundation/File.h"
#include "platform/kits/BannerQueue.h"
#include "platform/kits/BannerView.h"
#include "platform/services/ServiceFolders.h"
#include "platform/shell/GeneralClipboard.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Visibility.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace shell {

namespace {

// One display refresh at 60 Hz; swipes and waits step virtual time by this amount.
constexpr double frameSeconds = 1.0 / 60.0;
// The most real time one `wait` spends waiting for background work.
constexpr double settleLimitSeconds = 15.0;

// The tap target: the frontmost visible view with this identifier, else the frontmost visible view
// showing this text (alert actions and dialog buttons have no identifiers).
std::shared_ptr<ui::View> findTarget(const ui::Window& window, const std::string& name)
{
    // Both passes walk the list from its end. The identifier pass finishes before the text pass
    // starts, so a view with a matching identifier wins even over a view in front of it that shows
    // the same text.
    const auto views = ui::Visibility::visibleViews(window);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->identifier() == name) {
            return *it;
        }
    }
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (ui::Visibility::shownText(**it) == name) {
            return *it;
        }
    }
    return nullptr;
}

// True when a visible view inside `root` (itself included) shows exactly `text`.
bool showsText(const ui::Window& window, const ui::View& root, const std::string& text)
{
    for (const auto& shown : ui::Visibility::visibleTexts(window)) {
        // A view matches when it is root itself or lies below it, so passing the window as root
        // searches the whole screen.
        if (shown.text == text && (shown.view.get() == &root || shown.view->isDescendantOf(root))) {
            return true;
        }
    }
    return false;
}

// Builds the list for error messages: {"A", "B"} gives "A", "B" with quotes kept, and an empty
// list reads none.
std::string quotedList(const std::vector<std::string>& texts)
{
    std::string list;
    for (const auto& text : texts) {
        list += (list.empty() ? "\"" : ", \"") + text + "\"";
    }
    return list.empty() ? "none" : list;
}

std::size_t photoCount()
{
    // With the error_code overloads, a missing or unreadable photo folder counts as zero instead
    // of throwing. Only regular files are counted.
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(services::ServiceFolders::photos(), error)) {
        if (entry.is_regular_file(error)) {
            ++count;
        }
    }
    return count;
}

} // namespace

HeadlessRunner::HeadlessRunner(ui::Application& application, ShellOptions options)
    : application_(application), options_(std::move(options)),
      clock_(std::make_shared<dispatch::VirtualClock>()),
      queue_(std::make_shared<dispatch::MainQueue>(clock_)), renderer_(options_.profile.scale)
{
    // The previous queue is kept so the destructor can make it current again.
    previousQueue_ = dispatch::MainQueue::setCurrent(queue_);
    if (options_.offline) {
        setNetwork(false);
    }
}

HeadlessRunner::~HeadlessRunner()
{
    // Console output still in the capture is printed before the network source and the queue are
    // restored.
    drainConsole();
    if (previousNetwork_) {
        services::ReachabilityProbe::setFlagsSource(std::move(*previousNetwork_));
    }
    dispatch::MainQueue::setCurrent(previousQueue_);
}

void HeadlessRunner::setNetwork(bool online)
{
    // Every address reads as reachable, or as having no flags at all, depending on online.
    auto previous = services::ReachabilityProbe::setFlagsSource(
        [online](const sockaddr_in&) -> std::optional<services::ReachabilityFlags> {
            return online ? services::reachabilityFlagReachable : 0;
        });
    // Only the first replacement keeps the source it displaced. Repeated network commands
    // therefore still restore the original one at destruction.
    if (!previousNetwork_) {
        previousNetwork_ = std::move(previous);
    }
}

std::string HeadlessRunner::describeScreen(ui::Window& window)
{
    // Pending layout is applied first, so the dump matches the current frame.
    window.layoutIfNeeded();
    std::string texts;
    for (const auto& shown : ui::Visibility::visibleTexts(window)) {
        texts += "  \"" + shown.text + "\" (" + shown.view->debugName() + ")\n";
    }
    if (texts.empty()) {
        texts = "  (none)\n";
    }
    return "Visible texts:\n" + texts + "View tree:\n" + window.recursiveDescription();
}

void HeadlessRunner::drainConsole()
{
    // Captured lines go to standard output and are also kept for console expectations. The capture
    // is then emptied, so each line is printed only once.
    for (auto& line : capture_.lines()) {
        std::cout << line << '\n';
        consoleLines_.push_back(std::move(line));
    }
    std::cout.flush();
    capture_.clear();
}

int HeadlessRunner::run()
{
    // The script is read and parsed before any window exists, so a bad script ends the run with
    // status 1 without launching anything.
    std::optional<std::vector<ScriptCommand>> commands;
    if (options_.script) {
        auto text = foundation::File::read(*options_.script);
        if (!text) {
            std::cerr << "wallpapers: cannot read the script " << options_.script->string() << ": "
                      << text.error().message << '\n';
            return 1;
        }
        auto parsed = parseScript(*text);
        if (!parsed) {
            std::cerr << "wallpapers: " << options_.script->string() << ", " << parsed.error().message
                      << '\n';
            return 1;
        }
        commands = std::move(*parsed);
    }

    auto main = ui::loadMainWindow(application_, options_.profile);
    if (!main) {
        drainConsole();
        std::cerr << "wallpapers: " << main.error().message << '\n';
        return 1;
    }
    window_ = main->window;
    window_->setClipboard(generalClipboard());
    ui::launchAndActivate(application_, *main);
    // The first frame is drawn before anything waits for the network.
    if (auto frame = renderer_.render(*window_); !frame) {
        std::cerr << "wallpapers: " << frame.error().message << '\n';
        return 1;
    }
    drainConsole();

    // Without a script, the queue runs until idle, layout is brought up to date and the run ends
    // with status 0.
    if (!commands) {
        queue_->runUntilIdle();
        window_->layoutIfNeeded();
        drainConsole();
        return 0;
    }
    // The queue is pumped once before the first command, as afterInput does after each input.
    queue_->pump();
    for (const auto& command : *commands) {
        auto status = execute(command);
        drainConsole();
        // The first failing command ends the run. Its message names the script and the command,
        // then describes the screen.
        if (!status) {
            std::cerr << "wallpapers: " << options_.script->string() << ", " << describe(command) << ": "
                      << status.error().message << "\n"
                      << describeScreen(*window_);
            return 1;
        }
    }
    return 0;
}

foundation::Status HeadlessRunner::execute(const ScriptCommand& command)
{
    switch (command.kind) {
    case CommandKind::tap:
        return tap(command);
    case CommandKind::swipe:
        swipe(command.direction);
        return foundation::Success{};
    case CommandKind::type:
        // type, return and key commands fail when typeText or pressKey report that no view on
        // screen accepts the input.
        if (!window_->typeText(command.text)) {
            return foundation::Status::failure("nothing on screen takes text");
        }
        afterInput();
        return foundation::Success{};
    case CommandKind::pressReturn:
    case CommandKind::key:
        // pressReturn sends an enter key; key sends the key press parsed from the script.
        if (!window_->pressKey(command.kind == CommandKind::key ? command.key
                                                                : ui::KeyPress{ui::Key::enter})) {
            return foundation::Status::failure("nothing on screen takes text");
        }
        afterInput();
        return foundation::Success{};
    case CommandKind::wait:
        advance(command.seconds);
        return foundation::Success{};
    case CommandKind::screenshot: {
        // The path is printed only when the PNG was written; the status is returned either way.
        auto status = renderer_.writePNG(*window_, command.text);
        if (status) {
            std::cout << "screenshot: " << command.text << '\n';
        }
        return status;
    }
    case CommandKind::expect:
        return check(command);
    case CommandKind::network:
        setNetwork(command.online);
        return foundation::Success{};
    }
    // Reached only by a kind outside the cases above, which counts as success.
    return foundation::Success{};
}

foundation::Status HeadlessRunner::tap(const ScriptCommand& command)
{
    // Layout runs first so that the target's visible rectangle is measured on the current frame.
    window_->layoutIfNeeded();
    graphics::Point point;
    // An explicit point wins. Otherwise the touch lands at the centre of the target's visible
    // part: a visible rect at x 10 and width 100 gives x 60.
    if (command.point) {
        point = *command.point;
    } else {
        auto target = findTarget(*window_, command.text);
        const auto seen = target ? ui::Visibility::visibleRect(*target) : std::nullopt;
        if (!seen) {
            return foundation::Status::failure("no visible view has the identifier or text \"" +
                                               command.text + "\"");
        }
        point = {seen->midX(), seen->midY()};
    }
    window_->sendTouch(ui::TouchPhase::began, point);
    // Touch-down and touch-up are 0.05 virtual seconds apart, and any work that falls due in
    // between runs between them.
    queue_->runFor(0.05);
    window_->sendTouch(ui::TouchPhase::ended, point);
    afterInput();
    return foundation::Success{};
}

void HeadlessRunner::swipe(SwipeDirection direction)
{
    window_->layoutIfNeeded();
    const auto size = window_->bounds().size;
    // A left swipe moves from 80% to 20% of the width and a right swipe the other way, along the
    // vertical middle. Example: width 400 moves from 320 to 80 in 12 steps of 20 points, one frame
    // of virtual time apart.
    const double from = direction == SwipeDirection::left ? size.width * 0.8 : size.width * 0.2;
    const double to = direction == SwipeDirection::left ? size.width * 0.2 : size.width * 0.8;
    const double y = size.height / 2;
    constexpr int steps = 12;
    window_->sendTouch(ui::TouchPhase::began, {from, y});
    for (int i = 1; i <= steps; ++i) {
        queue_->runFor(frameSeconds);
        window_->sendTouch(ui::TouchPhase::moved, {from + (to - from) * i / steps, y});
    }
    window_->sendTouch(ui::TouchPhase::ended, {to, y});
    afterInput();
}

// Every input ends by running the work it queued and laying out, so the next command sees its
// effect.
void HeadlessRunner::afterInput()
{
    queue_->pump();
    window_->layoutIfNeeded();
}

void HeadlessRunner::advance(double seconds)
{
    // One bound for the whole wait, so work that never finishes (a stalled transfer) costs it once.
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(settleLimitSeconds));
    // Work that is already pending settles before virtual time moves at all.
    settle(limit);
    // A wait of 0.04 runs steps of 1/60, 1/60 and the remaining 0.0067 seconds or so. The 1e-9
    // threshold keeps a rounding leftover from adding one more tiny step.
    double left = seconds;
    while (left > 1e-9) {
        const double step = std::min(frameSeconds, left);
        queue_->runFor(step);
        window_->layoutIfNeeded();
        settle(limit);
        left -= step;
    }
}

void HeadlessRunner::settle(std::chrono::steady_clock::time_point limit)
{
    // Virtual time stands still while background work runs, so an answer lands in the frame in which
    // it was asked for, and what it starts (a fade-in, the next request) runs in the frames after.
    for (;;) {
        // The real time left until the shared limit, which shrinks on each turn.
        const auto left = std::chrono::duration<double>(limit - std::chrono::steady_clock::now()).count();
        const bool idle = dispatch::WorkerPool::waitUntilAllIdle(left);
        const auto ran = queue_->pump();
        if (ran > 0) {
            window_->layoutIfNeeded();
        }
        // The loop ends when the workers were idle and nothing ran, or when the real-time limit
        // has passed. A pump that ran work goes round again, because that work may have started
        // more background work.
        if ((idle && ran == 0) || std::chrono::steady_clock::now() >= limit) {
            return;
        }
    }
}

foundation::Status HeadlessRunner::check(const ScriptCommand& command)
{
    // Draining first lets a console expectation see every line printed so far.
    drainConsole();
    // Judged on this frame's layout, as a screenshot taken now would show it.
    window_->layoutIfNeeded();
    switch (command.expect) {
    case ExpectKind::console:
        // Any console line of the whole run counts; a substring match anywhere passes.
        for (const auto& line : consoleLines_) {
            if (line.find(command.text) != std::string::npos) {
                return foundation::Success{};
            }
        }
        return foundation::Status::failure("no console line contains \"" + command.text + "\"");
    case ExpectKind::banner: {
        for (const auto& view : ui::Visibility::visibleViews(*window_)) {
            // A banner passes only when its title label is itself visible, not just the banner
            // view. A failure lists every title the default banner queue has recorded.
            const auto* banner = dynamic_cast<const kits::BannerView*>(view.get());
            if (banner && banner->titleLabel()->text() == command.text &&
                ui::Visibility::isVisible(*banner->titleLabel())) {
                return foundation::Success{};
            }
        }
        std::vector<std::string> shown;
        for (const auto& record : kits::BannerQueue::defaultQueue().history()) {
            shown.push_back(record.title);
        }
        return foundation::Status::failure("no banner titled \"" + command.text +
                                           "\" is on screen (banners of the run: " + quotedList(shown) + ")");
    }
    case ExpectKind::alert: {
        // Walks from the top controller down the presenting chain, stopping before the root. A
        // controller matches on its title or, for an alert, its title text, and the first match
        // decides the result.
        const auto root = window_->rootViewController();
        for (auto controller = window_->topViewController(); controller && controller != root;
             controller = controller->presentingViewController()) {
            const auto* alert = dynamic_cast<const ui::AlertController*>(controller.get());
            if (controller->title() != command.text && !(alert && alert->titleText() == command.text)) {
                continue;
            }
            const auto view = controller->viewIfLoaded();
            // A match passes only when its view is loaded and that view, or a view inside it,
            // shows the title.
            if (view && showsText(*window_, *view, command.text)) {
                return foundation::Success{};
            }
            return foundation::Status::failure("the alert titled \"" + command.text +
                                               "\" is presented but its title is not on screen");
        }
        return foundation::Status::failure("no alert titled \"" + command.text + "\" is on screen");
    }
    case ExpectKind::text:
    case ExpectKind::noText: {
        const bool shown = showsText(*window_, *window_, command.text);
        // text passes when the text is shown and noText when it is not; the message says which way
        // the check failed.
        if (shown == (command.expect == ExpectKind::text)) {
            return foundation::Success{};
        }
        return foundation::Status::failure(shown ? "the text \"" + command.text + "\" is on screen"
                                                 : "no visible view shows the text \"" + command.text + "\"");
    }
    case ExpectKind::photo: {
        const auto count = photoCount();
        // With a count, the folder must hold exactly that many regular files; without one, at
        // least one file. Example: expecting 2 photos with 3 files present fails and reports 3.
        const bool met = command.count ? count == static_cast<std::size_t>(*command.count) : count > 0;
        if (!met) {
            return foundation::Status::failure("the photo folder " +
                                               services::ServiceFolders::photos().string() + " holds " +
                                               std::to_string(count) + " files");
        }
        return foundation::Success{};
    }
    }
    return foundation::Success{};
}

} // namespace shell
