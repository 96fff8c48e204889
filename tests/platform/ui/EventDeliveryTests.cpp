/*
 * Tests how a window delivers touches: hit testing, controls that track a finger and fire
 * touchUpInside, touches outside controls travelling to the owning responder, and gesture
 * recognizers that take a touch and cancel it for the responder. The fixture builds a 320 x 480
 * window holding a root view of the same size that is owned by a RecordingResponder. The root
 * contains a button at (10, 10, 100, 40) and a label at (10, 100, 100, 40). Button actions go to
 * the fixture's log, while responder calls go to controller->log, so each test can tell which path
 * a touch took.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ui;
using graphics::Point;

namespace {

// Stands for a controller: owns the root view and records what reaches it through the chain.
class RecordingResponder : public Responder {
public:
    void touchesBegan(const Touches&, const Event&) override { log.push_back("began"); }
    void touchesEnded(const Touches&, const Event&) override { log.push_back("ended"); }
    void touchesCancelled(const Touches&, const Event&) override { log.push_back("cancelled"); }
    // Responder calls in the order they arrived: began, then ended or cancelled.
    std::vector<std::string> log;
};

class EventDeliveryTest : public ::testing::Test {
protected:
    EventDeliveryTest()
    {
        window->addSubview(root);
        // Makes the controller the next stop for touches the root view does not handle itself.
        root->setOwningResponder(controller);
        // Button actions are logged under "button", apart from the responder's log.
        button->addTarget([this](Control&) { log.push_back("button"); }, ControlEvent::touchUpInside);
        root->addSubview(button);
        root->addSubview(label);
    }

    // A virtual clock that the pan test advances between moves, so velocity has real time steps to
    // divide by.
    testsupport::VirtualMainQueue main;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 480});
    std::shared_ptr<View> root = View::create({0, 0, 320, 480});
    std::shared_ptr<Button> button = Button::create(ButtonType::system, {10, 10, 100, 40});
    std::shared_ptr<Label> label = Label::create({10, 100, 100, 40});
    std::shared_ptr<RecordingResponder> controller = std::make_shared<RecordingResponder>();
    std::vector<std::string> log;
};

} // namespace

TEST_F(EventDeliveryTest, TapOnButtonRunsItsActionAndNothingReachesTheController)
{
    window->sendTap({50, 30});
    EXPECT_EQ(log, std::vector<std::string>{"button"});
    EXPECT_TRUE(controller->log.empty());
    // Highlighting lasts only while the finger is down and is cleared once the tap ends.
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(EventDeliveryTest, ButtonTracksTheFinger)
{
    window->sendTouch(TouchPhase::began, {50, 30});
    EXPECT_TRUE(button->isHighlighted());
    // Dragging far outside the button clears its highlight. Ending out there then fires no
    // touchUpInside.
    window->sendTouch(TouchPhase::moved, {300, 400}); // far outside
    EXPECT_FALSE(button->isHighlighted());
    window->sendTouch(TouchPhase::ended, {300, 400});
    EXPECT_TRUE(log.empty());

    button->setEnabled(false);
    window->sendTap({50, 30});
    EXPECT_TRUE(log.empty());
    // The disabled button is still the hit view. It runs no action, and the touch does not pass on
    // to the controller either.
    EXPECT_TRUE(controller->log.empty()); // a disabled control still takes the touch
}

TEST_F(EventDeliveryTest, TouchOutsideControlsTravelsUpToTheOwningController)
{
    // The label ignores touches, so this tap falls through to the root and then to the controller.
    // That gives two began/ended pairs in total.
    window->sendTap({50, 120}); // on the label, which ignores touches
    window->sendTap({200, 300});
    EXPECT_EQ(controller->log, (std::vector<std::string>{"began", "ended", "began", "ended"}));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDeliveryTest, TapRecognizerFiresOutsideControlsOnly)
{
    int taps = 0;
    // The root is at the window's origin, so the location in root coordinates equals the window
    // point (200, 300).
    root->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer& r) {
        EXPECT_EQ(r.state(), GestureState::ended);
        EXPECT_EQ(r.locationInView(root.get()), (Point{200, 300}));
        ++taps;
    }));

    window->sendTap({200, 300});
    EXPECT_EQ(taps, 1);
    // The recognizer took the touch: the controller saw it begin, then cancelled.
    EXPECT_EQ(controller->log, (std::vector<std::string>{"began", "cancelled"}));

    // A tap on the button goes to the button's action. The root's recognizer does not fire, so
    // taps stays at 1.
    window->sendTap({50, 30}); // the button handles its own taps
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(log, std::vector<std::string>{"button"});

    // A finger that moves too far is not a tap.
    window->sendTouch(TouchPhase::began, {200, 300});
    // A 40-point move ends the tap recognizer, so no second tap is counted.
    window->sendTouch(TouchPhase::moved, {200, 340});
    window->sendTouch(TouchPhase::ended, {200, 340});
    EXPECT_EQ(taps, 1);
}

TEST_F(EventDeliveryTest, PanTranslationVelocityAndTheValueLeftAfterwards)
{
    auto pan = PanGestureRecognizer::create();
    std::vector<GestureState> states;
    pan->addTarget([&](GestureRecognizer& r) { states.push_back(r.state()); });
    root->addGestureRecognizer(pan);

    // The touch-down point (200, 300) is where translation is measured from, not the point where
    // the pan begins.
    window->sendTouch(TouchPhase::began, {200, 300});
    main.runFor(0.05);
    // A 5-point move stays inside the hysteresis, so no callback has run yet.
    window->sendTouch(TouchPhase::moved, {195, 300}); // within the hysteresis
    EXPECT_TRUE(states.empty());
    main.runFor(0.05);
    // A 50-point move passes the hysteresis and begins the pan, which is the first state recorded.
    window->sendTouch(TouchPhase::moved, {150, 300});
    main.runFor(0.05);
    window->sendTouch(TouchPhase::moved, {100, 302});
    // Translation runs from the touch-down point: (100 - 200, 302 - 300) gives (-100, 2).
    EXPECT_EQ(pan->translationInView(root.get()), (Point{-100, 2}));
    // Over the last 0.1 s the finger went from 195 to 100.
    EXPECT_NEAR(pan->velocityInView(root.get()).x, -950, 1e-6);
    main.runFor(0.05);
    window->sendTouch(TouchPhase::ended, {100, 302});

    // began at the move to 150, changed at the move to 100, and ended on lift, one callback each.
    EXPECT_EQ(states,
              (std::vector<GestureState>{GestureState::began, GestureState::changed, GestureState::ended}));
    EXPECT_EQ(controller->log, (std::vector<std::string>{"began", "cancelled"}));
    // Still readable after the drag, until the next drag begins.
    EXPECT_EQ(pan->translationInView(nullptr), (Point{-100, 2}));
    // A new touch-down leaves the old translation readable until the finger actually moves.
    window->sendTouch(TouchPhase::began, {10, 400});
    EXPECT_EQ(pan->translationInView(nullptr), (Point{-100, 2}));
    window->sendTouch(TouchPhase::moved, {40, 400});
    // The move from (10, 400) to (40, 400) is 30 points, past the hysteresis, so the new pan's
    // translation (30, 0) replaces the old one.
    EXPECT_EQ(pan->translationInView(nullptr), (Point{30, 0}));
    window->sendTouch(TouchPhase::ended, {40, 400});
}

TEST_F(EventDeliveryTest, PanOverAButtonCancelsItsTap)
{
    root->addGestureRecognizer(PanGestureRecognizer::create());
    window->sendTouch(TouchPhase::began, {50, 30});
    // A 40-point move starts the pan over the button. The recognizer takes the touch, so the
    // button's tracking is cancelled.
    window->sendTouch(TouchPhase::moved, {90, 30});
    window->sendTouch(TouchPhase::ended, {90, 30});
    // The lift inside the button's frame still runs no action, and the highlight is gone.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(EventDeliveryTest, HiddenTransparentAndNonInteractiveViewsAreNotHit)
{
    struct Case {
        const char* name;
        std::function<void(View&)> change;
    };
    const std::vector<Case> cases{{"hidden", [](View& v) { v.setHidden(true); }},
                                  {"alpha 0", [](View& v) { v.setAlpha(0); }},
                                  {"no interaction", [](View& v) { v.setUserInteractionEnabled(false); }}};
    for (const auto& c : cases) {
        // The cover is added after the button, so it lies above it across the whole root and is
        // hit first.
        auto cover = View::create({0, 0, 320, 480});
        root->addSubview(cover);
        EXPECT_EQ(window->hitTest({50, 30}), cover) << c.name;
        // Each change must make the cover unhittable, so the same point falls through to the
        // button underneath.
        c.change(*cover);
        EXPECT_EQ(window->hitTest({50, 30}), button) << c.name;
        // Removing the cover restores the fixture before the next case.
        cover->removeFromSuperview();
    }
}
