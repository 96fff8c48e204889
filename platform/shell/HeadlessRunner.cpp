#include "platform/shell/HeadlessRunner.h"

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/WorkerPool.h"
#include "platform/foundation/File.h"
#include "platform/kits/BannerQueue.h"
#include "platform/services/ServiceFolders.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace shell {

namespace {

constexpr double frameSeconds = 1.0 / 60.0;
// The most real time one `wait` spends waiting for background work.
constexpr double settleLimitSeconds = 15.0;

// Texts a user can read on a view, if any.
std::optional<std::string> visibleText(const ui::View& view)
{
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
        return label->text();
    }
    if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        return button->currentTitle();
    }
    if (const auto* field = dynamic_cast<const ui::TextField*>(&view)) {
        return field->text() ? field->text() : field->placeholder();
    }
    return std::nullopt;
}

void collect(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::View>>& views)
{
    if (view->isHidden() || view->alpha() <= 0.01) {
        return;
    }
    views.push_back(view);
    for (const auto& subview : view->subviews()) {
        collect(subview, views);
    }
}

// The tap target: the frontmost visible view with this identifier, else the frontmost visible button
// or label showing this text (alert actions and dialog buttons have no identifiers).
std::shared_ptr<ui::View> findTarget(const std::shared_ptr<ui::Window>& window, const std::string& name)
{
    std::vector<std::shared_ptr<ui::View>> views;
    collect(window, views);
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->identifier() == name) {
            return *it;
        }
    }
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (visibleText(**it) == name) {
            return *it;
        }
    }
    return nullptr;
}

std::size_t photoCount()
{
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
    previousQueue_ = dispatch::MainQueue::setCurrent(queue_);
}

HeadlessRunner::~HeadlessRunner()
{
    drainConsole();
    dispatch::MainQueue::setCurrent(previousQueue_);
}

std::string HeadlessRunner::describeScreen(ui::Window& window)
{
    window.layoutIfNeeded();
    std::vector<std::shared_ptr<ui::View>> views;
    collect(window.shared_from_this(), views);
    std::string texts;
    for (const auto& view : views) {
        if (auto text = visibleText(*view); text && !text->empty()) {
            texts += "  \"" + *text + "\" (" + view->debugName() + ")\n";
        }
    }
    if (texts.empty()) {
        texts = "  (none)\n";
    }
    return "Visible texts:\n" + texts + "View tree:\n" + window.recursiveDescription();
}

void HeadlessRunner::drainConsole()
{
    for (auto& line : capture_.lines()) {
        std::cout << line << '\n';
        consoleLines_.push_back(std::move(line));
    }
    std::cout.flush();
    capture_.clear();
}

int HeadlessRunner::run()
{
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
    ui::launchAndActivate(application_, *main);
    // The first frame is drawn before anything waits for the network.
    if (auto frame = renderer_.render(*window_); !frame) {
        std::cerr << "wallpapers: " << frame.error().message << '\n';
        return 1;
    }
    drainConsole();

    if (!commands) {
        queue_->runUntilIdle();
        window_->layoutIfNeeded();
        drainConsole();
        return 0;
    }
    queue_->pump();
    for (const auto& command : *commands) {
        auto status = execute(command);
        drainConsole();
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
        if (!window_->typeText(command.text)) {
            return foundation::Status::failure("nothing on screen takes text");
        }
        afterInput();
        return foundation::Success{};
    case CommandKind::pressReturn:
        if (!window_->pressReturn()) {
            return foundation::Status::failure("nothing on screen takes text");
        }
        afterInput();
        return foundation::Success{};
    case CommandKind::wait:
        advance(command.seconds);
        return foundation::Success{};
    case CommandKind::screenshot: {
        auto status = renderer_.writePNG(*window_, command.text);
        if (status) {
            std::cout << "screenshot: " << command.text << '\n';
        }
        return status;
    }
    case CommandKind::expect:
        return check(command);
    }
    return foundation::Success{};
}

foundation::Status HeadlessRunner::tap(const ScriptCommand& command)
{
    window_->layoutIfNeeded();
    graphics::Point point;
    if (command.point) {
        point = *command.point;
    } else {
        auto target = findTarget(window_, command.text);
        if (!target) {
            return foundation::Status::failure("no visible view has the identifier or text \"" +
                                               command.text + "\"");
        }
        const auto rect = target->convertRectToView(target->bounds(), window_.get());
        point = {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
    }
    window_->sendTouch(ui::TouchPhase::began, point);
    queue_->runFor(0.05);
    window_->sendTouch(ui::TouchPhase::ended, point);
    afterInput();
    return foundation::Success{};
}

void HeadlessRunner::swipe(SwipeDirection direction)
{
    window_->layoutIfNeeded();
    const auto size = window_->bounds().size;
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
    settle(limit);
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
        const auto left = std::chrono::duration<double>(limit - std::chrono::steady_clock::now()).count();
        const bool idle = dispatch::WorkerPool::waitUntilAllIdle(left);
        const auto ran = queue_->pump();
        if (ran > 0) {
            window_->layoutIfNeeded();
        }
        if ((idle && ran == 0) || std::chrono::steady_clock::now() >= limit) {
            return;
        }
    }
}

foundation::Status HeadlessRunner::check(const ScriptCommand& command)
{
    drainConsole();
    switch (command.expect) {
    case ExpectKind::console:
        for (const auto& line : consoleLines_) {
            if (line.find(command.text) != std::string::npos) {
                return foundation::Success{};
            }
        }
        return foundation::Status::failure("no console line contains \"" + command.text + "\"");
    case ExpectKind::banner: {
        std::string seen;
        for (const auto& record : kits::BannerQueue::defaultQueue().history()) {
            if (record.title == command.text) {
                return foundation::Success{};
            }
            seen += (seen.empty() ? "\"" : ", \"") + record.title + "\"";
        }
        return foundation::Status::failure("no banner titled \"" + command.text +
                                           "\" was shown (shown: " + (seen.empty() ? "none" : seen) + ")");
    }
    case ExpectKind::alert: {
        const auto root = window_->rootViewController();
        for (auto controller = window_->topViewController(); controller && controller != root;
             controller = controller->presentingViewController()) {
            if (controller->title() == command.text) {
                return foundation::Success{};
            }
            if (auto* alert = dynamic_cast<ui::AlertController*>(controller.get());
                alert && alert->titleText() == command.text) {
                return foundation::Success{};
            }
        }
        return foundation::Status::failure("no alert titled \"" + command.text + "\" is on screen");
    }
    case ExpectKind::photo: {
        const auto count = photoCount();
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
