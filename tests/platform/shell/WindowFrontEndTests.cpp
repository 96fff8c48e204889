#include "platform/foundation/Console.h"
#include "platform/services/ActivityViewController.h"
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
#include <cstring>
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

    // A click in the middle of a view of a window at scale 1 that was never resized.
    void click(const std::string& identifier)
    {
        auto target = frontEnd_->window().viewWithIdentifier(identifier);
        const auto rect = target->convertRectToView(target->bounds(), nullptr);
        clickAt(int(rect.midX()), int(rect.midY()));
    }

    // A press and release of the left button at a pixel of the window.
    void clickAt(int x, int y)
    {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.windowID = frontEnd_->windowID();
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
    }

    SDL_Window* sdlWindow() const { return SDL_GetWindowFromID(frontEnd_->windowID()); }

    // The colour the window shows at a pixel, as 0xRRGGBB.
    std::uint32_t shownAt(int x, int y) const
    {
        SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow());
        EXPECT_TRUE(surface && x >= 0 && y >= 0 && x < surface->w && y < surface->h) << x << ", " << y;
        if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
            return 0xdeadbeef;
        }
        Uint32 word = 0;
        std::memcpy(&word, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(word, surface->format, &r, &g, &b);
        return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    }

    // Turns on the virtual clock until `done`, at most `seconds` of it.
    bool turnUntil(const std::function<bool()>& done, double seconds = 5)
    {
        for (double waited = 0; waited <= seconds; waited += 0.05) {
            if (!frontEnd_->turn()) {
                return done();
            }
            if (done()) {
                return true;
            }
            main_.clock().advance(0.05);
        }
        return false;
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

namespace {

constexpr std::uint32_t black = 0x000000, white = 0xffffff, red = 0xff0000;

// Resized to 600 x 900 pixels, the 390 x 844 point screen is drawn at 900/844 pixels a point, 416 pixels
// wide, with 92 pixel bars on its left and right.
TEST_F(WindowFrontEndTests, AResizedWindowLetterboxesTheScreenAndClicksLandOnWhatIsDrawn)
{
    ASSERT_TRUE(frontEnd_->open()) << SDL_GetError();
    ASSERT_TRUE(frontEnd_->turn());
    ASSERT_EQ(frontEnd_->scale(), 1);

    SDL_SetWindowSize(sdlWindow(), 600, 900);
    main_.clock().advance(1);
    ASSERT_TRUE(frontEnd_->turn());
    const double scale = 900.0 / 844;
    const int left = 92;
    auto pixel = [&](double x, double y) { return std::pair{left + int(x * scale), int(y * scale)}; };
    EXPECT_DOUBLE_EQ(frontEnd_->scale(), scale);
    EXPECT_EQ(frontEnd_->lastUpload().bounds(), (graphics::PixelRect{0, 0, 600, 900}))
        << "the bars go to the window with the screen";
    for (const auto& [what, x, y, colour] : std::vector<std::tuple<std::string, int, int, std::uint32_t>>{
             {"left bar", left - 1, 450, black},
             {"right bar", left + 416, 450, black},
             {"screen's left edge", left, 450, white},
             // The last column is covered by seven eighths of a pixel.
             {"screen's right edge", left + 414, 450, white},
             {"box", pixel(40, 115).first, pixel(40, 115).second, black},
         }) {
        EXPECT_EQ(shownAt(x, y), colour) << what;
    }

    const auto [buttonX, buttonY] = pixel(120, 322);
    clickAt(buttonX, buttonY);
    main_.clock().advance(1);
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_TRUE(console_.contains("tapped")) << "the click lands on the button drawn under it";
    const auto [boxX, boxY] = pixel(40, 115);
    EXPECT_EQ(shownAt(boxX, boxY), red);
    // What changed (the box, the button's highlight) went to the window where it is drawn now; the
    // rest of the screen and the bars did not.
    const auto upload = frontEnd_->lastUpload().bounds();
    const graphics::PixelRect changed{left + int(20 * scale), int(100 * scale), int(200 * scale) + 2,
                                      int(244 * scale) + 2};
    EXPECT_EQ(upload.intersection(changed), upload)
        << "uploaded " << upload.x << "," << upload.y << " " << upload.width << "x" << upload.height;
    EXPECT_TRUE(upload.intersects({boxX, boxY, 1, 1}));

    // A press on a bar reaches nothing, and the bars stay painted.
    console_.clear();
    clickAt(10, buttonY);
    main_.clock().advance(1);
    ASSERT_TRUE(frontEnd_->turn());
    EXPECT_FALSE(console_.contains("tapped"));
    EXPECT_EQ(shownAt(10, buttonY), black);
}

TEST_F(WindowFrontEndTests, CtrlQQuitsAndOtherKeysDoNot)
{
    struct Case {
        std::string what;
        SDL_Keycode key;
        Uint16 modifiers;
        bool quits;
    };
    const std::vector<Case> cases{
        {"Ctrl+Q", SDLK_q, KMOD_LCTRL, true},
        {"right Ctrl+Q", SDLK_q, KMOD_RCTRL, true},
        {"Ctrl+Q with Caps Lock on", SDLK_q, KMOD_LCTRL | KMOD_CAPS, true},
        {"q alone", SDLK_q, KMOD_NONE, false},
        {"Ctrl+Shift+Q", SDLK_q, KMOD_LCTRL | KMOD_LSHIFT, false},
        {"Ctrl+W", SDLK_w, KMOD_LCTRL, false},
    };
    for (const auto& c : cases) {
        frontEnd_ = newFrontEnd();
        ASSERT_TRUE(frontEnd_->open()) << SDL_GetError();
        ASSERT_TRUE(frontEnd_->turn());
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = frontEnd_->windowID();
        event.key.keysym.sym = c.key;
        event.key.keysym.mod = c.modifiers;
        SDL_PushEvent(&event);
        EXPECT_EQ(frontEnd_->turn(), !c.quits) << c.what;
    }
}

// Copy in the share sheet, clicked in the window, puts the text where other applications paste from;
// what they copy is what the application reads. Once the window is gone the text stays in-process.
TEST_F(WindowFrontEndTests, WhileTheWindowIsOpenItsClipboardIsTheGeneralClipboard)
{
    const std::string shared = "Check out this wallpaper app: https://apps.example.com/app?id=1";
    ASSERT_TRUE(frontEnd_->open()) << SDL_GetError();
    ASSERT_TRUE(frontEnd_->turn());
    auto sheet = services::ActivityViewController::create({shared});
    std::optional<std::string> finishedWith;
    sheet->setCompletionWithItemsHandler(
        [&](std::optional<std::string> type, bool) { finishedWith = type.value_or("none"); });
    frontEnd_->window().rootViewController()->present(sheet, true);
    ASSERT_TRUE(turnUntil([&] { return bool(frontEnd_->window().viewWithIdentifier("activity.Copy")); }));
    main_.clock().advance(1);
    ASSERT_TRUE(frontEnd_->turn());
    click("activity.Copy");
    ASSERT_TRUE(turnUntil([&] { return finishedWith.has_value(); }));
    EXPECT_EQ(finishedWith, services::ActivityViewController::activityTypeCopyToPasteboard);
    ASSERT_TRUE(SDL_HasClipboardText());
    char* inWindow = SDL_GetClipboardText();
    EXPECT_EQ(std::string(inWindow), shared);
    SDL_free(inWindow);

    ASSERT_EQ(SDL_SetClipboardText("copied in another application"), 0);
    EXPECT_EQ(services::Clipboard::general().string(), "copied in another application");

    frontEnd_.reset();
    testsupport::EnvironmentOverride wayland("WAYLAND_DISPLAY", std::nullopt);
    testsupport::EnvironmentOverride x11("DISPLAY", std::nullopt);
    bool answered = false;
    services::Clipboard::general().setString("after the window", [&](bool) { answered = true; });
    main_.queue().runUntilIdle();
    EXPECT_TRUE(answered);
    EXPECT_EQ(services::Clipboard::general().string(), "after the window");
}

// Without a display SDL would fall back to a driver that shows nothing; only a test that names it gets it.
// (The fall-back itself is tried on the built application: SDL's probing of every driver leaves
// allocations behind in libraries it unloads, which the leak checker of this program would report.)
TEST_F(WindowFrontEndTests, WithoutADisplayOpeningFailsAndNamesTheHeadlessRunner)
{
    testsupport::EnvironmentOverride wayland("WAYLAND_DISPLAY", std::nullopt);
    testsupport::EnvironmentOverride x11("DISPLAY", std::nullopt);
    struct Case {
        std::optional<std::string> driver;
        bool opens;
    };
    for (const auto& c : {Case{"x11", false}, Case{"dummy", true}}) {
        testsupport::EnvironmentOverride videoDriver("SDL_VIDEODRIVER", c.driver);
        frontEnd_ = newFrontEnd();
        const auto opened = frontEnd_->open();
        EXPECT_EQ(bool(opened), c.opens) << *c.driver;
        if (!opened) {
            EXPECT_NE(opened.error().message.find("--headless"), std::string::npos) << opened.error().message;
        }
        frontEnd_.reset();
    }
}

} // namespace
