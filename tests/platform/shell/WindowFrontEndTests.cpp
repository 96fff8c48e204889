#include "platform/foundation/Console.h"
#include "platform/services/Clipboard.h"
#include "platform/shell/FramePacer.h"
#include "platform/shell/SdlFrontEnd.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/shell/ApplicationFolder.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(FramePacer, DrawsWhatChangedAtMostOncePerRefreshAndNotWhileWorkIsDue)
{
    struct Case {
        std::string what;
        std::optional<double> lastFrame;
        double now;
        bool changed;
        bool workDue;
        bool draws;
        double wait;
    };
    const double refresh = 1.0 / 60;
    const std::vector<Case> cases{
        {"the first frame", std::nullopt, 5, true, false, true, 0},
        {"nothing changed", 1, 2, false, false, false, 0},
        {"changed a refresh later", 1, 1 + refresh, true, false, true, 0},
        {"changed too soon", 1, 1 + refresh / 4, true, false, false, refresh * 3 / 4},
        {"work still due", 1, 2, true, true, false, 0},
    };
    for (const auto& c : cases) {
        shell::FramePacer pacer(refresh);
        if (c.lastFrame) {
            pacer.frameDrawn(*c.lastFrame);
        }
        EXPECT_EQ(pacer.shouldDraw(c.now, c.changed, c.workDue), c.draws) << c.what;
        EXPECT_NEAR(pacer.secondsUntilFrame(c.now), c.wait, 1e-9) << c.what;
    }
}

// A screen with a box that a tap on the button turns red.
class BoxScreen : public ui::ViewController {
public:
    void paint()
    {
        foundation::Console::print("tapped");
        if (auto box = view()->viewWithIdentifier("box")) {
            box->setBackgroundColor(graphics::Color::rgb(1, 0, 0));
        }
    }
};

constexpr const char* storyboard = R"({
  "initialScene": "box",
  "scenes": [
    { "name": "box", "class": "BoxScreen",
      "view": { "class": "View", "properties": { "backgroundColor": "white" },
        "subviews": [
          { "class": "View", "properties": { "identifier": "box", "frame": [20, 100, 40, 30],
                                             "backgroundColor": "black" } },
          { "class": "Button",
            "properties": { "identifier": "paint", "title": "Paint", "frame": [20, 300, 200, 44] },
            "actions": { "touchUpInside": "paint" } },
          { "class": "ActivityIndicator",
            "properties": { "identifier": "spinner", "frame": [100, 200, 20, 20], "color": "black" } },
          { "class": "TextField",
            "properties": { "identifier": "field", "frame": [20, 400, 200, 40], "borderStyle": "line" } } ] } } ]
})";

std::string videoDriver()
{
    const char* asked = std::getenv("WP_TEST_VIDEO_DRIVER");
    return asked && *asked ? asked : "dummy";
}

void pushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

// Typed text, or (composing) what an input method shows before it is typed.
void pushText(Uint32 type, const std::string& text)
{
    SDL_Event event{};
    event.type = type;
    char* into = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
    text.copy(into, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    SDL_PushEvent(&event);
}

// The window front end on SDL's display-less driver, driven turn by turn on a virtual clock.
class WindowFrontEndTests : public testing::Test {
protected:
    WindowFrontEndTests()
    {
        folder_.write("Box.json", storyboard);
        frontEnd_ = newFrontEnd();
    }

    std::unique_ptr<shell::SdlFrontEnd> newFrontEnd()
    {
        shell::ShellOptions options;
        options.windowScale = 1;
        return std::make_unique<shell::SdlFrontEnd>(application_, options);
    }

    std::shared_ptr<ui::View> box() { return frontEnd_->window().viewWithIdentifier("box"); }

    void click(const std::string& identifier)
    {
        auto target = frontEnd_->window().viewWithIdentifier(identifier);
        const auto rect = target->convertRectToView(target->bounds(), nullptr);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = int(rect.midX());
            event.button.y = int(rect.midY());
            SDL_PushEvent(&event);
        }
    }

    // SDL's display-less driver, unless a run on an X server asks for its own (WP_TEST_VIDEO_DRIVER=x11).
    testsupport::EnvironmentOverride videoDriver_{"SDL_VIDEODRIVER", videoDriver()};
    testsupport::VirtualMainQueue main_;
    shelltest::ApplicationFolder folder_{
        "Box", [](ui::ClassRegistry& registry) {
            registry.addController<BoxScreen>("BoxScreen").action("paint", &BoxScreen::paint);
        }};
    foundation::Console::Capture console_;
    ui::Application application_;
    std::unique_ptr<shell::SdlFrontEnd> frontEnd_;
};

TEST_F(WindowFrontEndTests, AnAnimationDrawsAtMostOneFramePerRefresh)
{
    ASSERT_TRUE(frontEnd_->open()) << SDL_GetError();
    ASSERT_TRUE(frontEnd_->turn());
    ASSERT_EQ(frontEnd_->framesDrawn(), 1);
    auto moving = box();
    ui::View::animate(1.0, [moving] { moving->setFrame({200, 100, 40, 30}); });
    // Turns four times as often as the display refreshes, for half a second.
    const double refresh = frontEnd_->refreshSeconds();
    const int turns = int(0.5 / (refresh / 4));
    for (int i = 0; i < turns; ++i) {
        main_.clock().advance(refresh / 4);
        ASSERT_TRUE(frontEnd_->turn());
    }
    const int frames = frontEnd_->framesDrawn() - 1;
    EXPECT_LE(frames, int(0.5 / refresh) + 1);
    EXPECT_GE(frames, int(0.5 / refresh) / 2);
}

TEST_F(WindowFrontEndTests, NoFrameWhileMoreWorkIsDueAndInputIsReadEveryTurn)
{
    ASSERT_TRUE(frontEnd_->open()) << SDL_GetError();
    ASSERT_TRUE(frontEnd_->turn());
    const int first = frontEnd_->framesDrawn();
    // Each step changes the screen and leaves the next one due at once.
    int steps = 0;
    std::function<void()> step = [&] {
        box()->setAlpha(1 - steps * 0.1);
        if (++steps < 5) {
            dispatch::MainQueue::current().async(step);
        }
    };
    dispatch::MainQueue::current().async(step);
    click("paint");
    main_.clock().advance(1);
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_TRUE(console_.contains("tapped")) << "the click waits for no frame";
    while (steps < 5) {
        EXPECT_EQ(frontEnd_->framesDrawn(), first) << "drawn with work due, after step " << steps;
        ASSERT_TRUE(frontEnd_->turn());
    }
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_EQ(frontEnd_->framesDrawn(), first + 1);
}

TEST_F(WindowFrontEndTests, OnlyWhatChangedIsUploadedAndNothingWhenNothingChanged)
{
    ASSERT_TRUE(frontEnd_->open()) << SDL_GetError();
    ASSERT_TRUE(frontEnd_->turn());
    const auto whole = frontEnd_->lastUpload().bounds();
    EXPECT_EQ(whole, (graphics::PixelRect{0, 0, 390, 844}));

    main_.clock().advance(1);
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_EQ(frontEnd_->framesDrawn(), 1) << "nothing changed";

    box()->setBackgroundColor(graphics::Color::rgb(0, 0, 1));
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_EQ(frontEnd_->framesDrawn(), 2);
    EXPECT_EQ(frontEnd_->lastUpload().bounds(), (graphics::PixelRect{20, 100, 40, 30}));
}

// A spinner asks for frames of its own while it turns on screen: each display refresh may draw one,
// which redraws its rectangle alone when it has turned on, and nothing else changes. Once it stops, is
// taken away or is covered, the frames end.
TEST_F(WindowFrontEndTests, ASpinnerTurnsByItselfUntilItStopsOrLeavesTheScreen)
{
    struct Case {
        std::string what;
        std::function<void(ui::ActivityIndicator& spinner)> end;
        // What the frame that follows the end redraws: where the spinner was, within what else changed.
        graphics::PixelRect lastUpload;
    };
    const graphics::PixelRect spinnerRect{100, 200, 20, 20};
    const std::vector<Case> cases{
        {"stopped", [](ui::ActivityIndicator& s) { s.stopAnimating(); }, spinnerRect},
        {"taken away", [](ui::ActivityIndicator& s) { s.removeFromSuperview(); }, spinnerRect},
        {"covered by an opaque view",
         [](ui::ActivityIndicator& s) {
             auto cover = ui::View::create({90, 190, 40, 40});
             cover->setBackgroundColor(graphics::Color::rgb(0, 0.5, 0));
             s.superview()->addSubview(cover);
         },
         graphics::PixelRect{90, 190, 40, 40}},
    };
    for (const auto& c : cases) {
        frontEnd_ = newFrontEnd();
        ASSERT_TRUE(frontEnd_->open()) << SDL_GetError();
        ASSERT_TRUE(frontEnd_->turn());
        auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicator>(
            frontEnd_->window().viewWithIdentifier("spinner"));
        ASSERT_TRUE(spinner);
        spinner->startAnimating();
        ASSERT_TRUE(frontEnd_->turn());
        const double refresh = frontEnd_->refreshSeconds();
        // A second of display refreshes: the spinner turns twelve spokes, one frame each.
        int frames = frontEnd_->framesDrawn();
        for (int i = 0; i < int(std::lround(1 / refresh)); ++i) {
            main_.clock().advance(refresh);
            ASSERT_TRUE(frontEnd_->turn());
            if (frontEnd_->framesDrawn() > frames) {
                EXPECT_EQ(frontEnd_->lastUpload().bounds(), spinnerRect) << c.what;
                frames = frontEnd_->framesDrawn();
            }
        }
        EXPECT_NEAR(frames, 2 + 12, 1) << c.what << ": one frame for each spoke";

        c.end(*spinner);
        main_.clock().advance(refresh);
        ASSERT_TRUE(frontEnd_->turn());
        EXPECT_EQ(frontEnd_->framesDrawn(), frames + 1) << c.what;
        EXPECT_EQ(frontEnd_->lastUpload().bounds(), c.lastUpload) << c.what;
        for (int i = 0; i < 30; ++i) {
            main_.clock().advance(refresh);
            ASSERT_TRUE(frontEnd_->turn());
        }
        EXPECT_EQ(frontEnd_->framesDrawn(), frames + 1) << c.what << ": still drawing";
    }
}

TEST_F(WindowFrontEndTests, TypedComposedAndPastedTextReachesTheFieldWhoseCaretBlinksThenRests)
{
    ASSERT_TRUE(frontEnd_->open()) << SDL_GetError();
    ASSERT_TRUE(frontEnd_->turn());
    auto field = std::dynamic_pointer_cast<ui::TextField>(frontEnd_->window().viewWithIdentifier("field"));
    ASSERT_TRUE(field);
    click("field");
    ASSERT_TRUE(frontEnd_->turn());
    ASSERT_TRUE(field->isFirstResponder());

    pushText(SDL_TEXTINPUT, "H\u00e9");
    pushText(SDL_TEXTEDITING, "\u306b");
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_EQ(field->text(), "H\u00e9") << "composed text is shown, not typed";
    pushText(SDL_TEXTEDITING, "");
    pushText(SDL_TEXTINPUT, "\u65e5");
    services::Clipboard::general().setString(" there");
    pushKey(SDLK_v, KMOD_LCTRL);
    pushKey(SDLK_HOME);
    pushKey(SDLK_DELETE);
    pushKey(SDLK_END);
    pushKey(SDLK_LEFT, KMOD_LSHIFT);
    pushKey(SDLK_BACKSPACE);
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_EQ(field->text(), "\u00e9\u65e5 ther");
    pushKey(SDLK_a, KMOD_RCTRL);
    pushKey(SDLK_c, KMOD_RCTRL);
    pushKey(SDLK_RIGHT);
    pushText(SDL_TEXTINPUT, "e");
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_EQ(services::Clipboard::general().string(), "\u00e9\u65e5 ther");
    EXPECT_EQ(field->text(), "\u00e9\u65e5 there");

    // At rest the caret redraws the field alone, twice a second, and stops blinking after a while.
    const auto onScreen = field->convertRectToView(field->bounds(), nullptr);
    const graphics::PixelRect fieldPixels{int(onScreen.minX()), int(onScreen.minY()), int(onScreen.width()),
                                          int(onScreen.height())};
    const double refresh = frontEnd_->refreshSeconds();
    auto framesOver = [&](double seconds) {
        const int before = frontEnd_->framesDrawn();
        for (int i = 0; i < int(std::lround(seconds / refresh)); ++i) {
            main_.clock().advance(refresh);
            EXPECT_TRUE(frontEnd_->turn());
            EXPECT_EQ(frontEnd_->lastUpload().bounds(), fieldPixels);
        }
        return frontEnd_->framesDrawn() - before;
    };
    EXPECT_NEAR(framesOver(2), 4, 1);
    framesOver(ui::TextField::blinkTimeout);
    EXPECT_EQ(framesOver(2), 0);
    EXPECT_FALSE(dispatch::MainQueue::current().secondsUntilNextTask()) << "still waking up";
}

} // namespace
