#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kits/CancelButton.h"
#include "platform/kits/DefaultButton.h"
#include "platform/kits/PopupDialog.h"
#include "platform/kits/PopupDialogContainerView.h"
#include "platform/kits/PopupDialogDefaultView.h"
#include "platform/kits/PopupDialogOverlayView.h"
#include "platform/kits/PopupDialogView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenProfile.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using graphics::Color;
using graphics::Font;
using kits::CancelButton;
using kits::DefaultButton;
using kits::LayoutAxis;
using kits::PopupDialog;
using kits::PopupDialogContainerView;
using kits::PopupDialogDefaultView;
using kits::PopupDialogOverlayView;
using kits::PopupDialogTransitionStyle;

// Appearances are process-wide: each test starts from the kit's defaults and leaves them so.
class SavedAppearances {
public:
    SavedAppearances()
        : defaultView_(PopupDialogDefaultView::appearance()),
          container_(PopupDialogContainerView::appearance()), overlay_(PopupDialogOverlayView::appearance()),
          defaultButton_(DefaultButton::appearance()), cancelButton_(CancelButton::appearance())
    {
    }
    ~SavedAppearances()
    {
        PopupDialogDefaultView::appearance() = defaultView_;
        PopupDialogContainerView::appearance() = container_;
        PopupDialogOverlayView::appearance() = overlay_;
        DefaultButton::appearance() = defaultButton_;
        CancelButton::appearance() = cancelButton_;
    }

private:
    PopupDialogDefaultView::Appearance defaultView_;
    PopupDialogContainerView::Appearance container_;
    PopupDialogOverlayView::Appearance overlay_;
    kits::PopupDialogButton::Appearance defaultButton_;
    kits::PopupDialogButton::Appearance cancelButton_;
};

class PopupDialogTest : public ::testing::Test {
protected:
    PopupDialogTest() { presenter->showInWindow(window); }
    ~PopupDialogTest() override { ui::Animator::cancelAll(); }

    std::shared_ptr<PopupDialog> dialog(LayoutAxis axis = LayoutAxis::vertical, bool tapDismissal = true,
                                        bool panDismissal = true, double width = 340)
    {
        return PopupDialog::create("Title", "A message", nullptr, axis, PopupDialogTransitionStyle::bounceUp,
                                   width, tapDismissal, panDismissal, false, [this] { ++completions; });
    }
    void show(const std::shared_ptr<PopupDialog>& d, bool animated = false)
    {
        presenter->present(d, animated);
        main.runFor(PopupDialog::transitionDuration);
        d->view()->layoutIfNeeded();
    }
    graphics::Point centerInWindow(const std::shared_ptr<ui::View>& view)
    {
        const auto b = view->bounds();
        return view->convertPointToView({b.midX(), b.midY()}, nullptr);
    }
    void drag(graphics::Point from, double dy)
    {
        window->sendTouch(ui::TouchPhase::began, from);
        for (int step = 1; step <= 4; ++step) {
            main.runFor(0.05);
            window->sendTouch(ui::TouchPhase::moved, {from.x, from.y + dy * step / 4});
        }
        main.runFor(0.2); // the finger rests before it lifts: no fling
        window->sendTouch(ui::TouchPhase::moved, {from.x, from.y + dy});
        window->sendTouch(ui::TouchPhase::ended, {from.x, from.y + dy});
    }

    SavedAppearances saved;
    testsupport::VirtualMainQueue main;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    int completions = 0;
};

TEST_F(PopupDialogTest, AppearanceIsReadWhenTheDialogIsShown)
{
    auto first = dialog();
    auto cancel = CancelButton::create("Not Now", 45, true);
    auto accept = DefaultButton::create("Notify Me", 45, true);
    first->addButtons({cancel, accept});
    first->loadViewIfNeeded(); // views made early still take the look of the moment they show

    // Set after the dialog was made, before it is shown: applies.
    PopupDialogDefaultView::appearance().titleFont = Font("Avenir-Medium", 16);
    PopupDialogDefaultView::appearance().messageColor = Color::white(1, 0.9);
    PopupDialogContainerView::appearance().backgroundColor = Color::rgb(0.17, 0.17, 0.38, 0.4);
    PopupDialogContainerView::appearance().cornerRadius = 2;
    PopupDialogContainerView::appearance().shadowEnabled = true;
    PopupDialogOverlayView::appearance().blurRadius = 30;
    PopupDialogOverlayView::appearance().liveBlurEnabled = true;
    PopupDialogOverlayView::appearance().opacity = 0.7;
    DefaultButton::appearance().titleColor = Color::rgb(60.0 / 255, 1.0, 198.0 / 255);
    DefaultButton::appearance().titleFont = Font("Avenir-Heavy", 17);
    DefaultButton::appearance().separatorColor = Color::white(1, 0.4);
    DefaultButton::appearance().layer.shadowColor = Color::whiteColor();
    DefaultButton::appearance().layer.shadowOffset = {1, 1};
    DefaultButton::appearance().layer.shadowRadius = 5;
    DefaultButton::appearance().layer.shadowOpacity = 1.0f;
    CancelButton::appearance().titleColor = Color::lightGrayColor().withAlpha(0.7);
    show(first);

    const auto check = [&](const std::shared_ptr<PopupDialog>& d) {
        auto defaultView = d->defaultView();
        ASSERT_NE(defaultView, nullptr);
        EXPECT_EQ(defaultView->titleLabel()->font(), Font("Avenir-Medium", 16));
        EXPECT_EQ(defaultView->messageLabel()->textColor(), Color::white(1, 0.9));
        auto card = d->containerView()->cardView();
        EXPECT_EQ(card->backgroundColor(), Color::rgb(0.17, 0.17, 0.38, 0.4));
        EXPECT_DOUBLE_EQ(card->cornerRadius(), 2);
        EXPECT_GT(d->containerView()->shadowOpacity(), 0);
        EXPECT_DOUBLE_EQ(d->overlayView()->look().blurRadius, 30);
        EXPECT_TRUE(d->overlayView()->look().liveBlurEnabled);
        auto notify = d->buttons()[1];
        EXPECT_EQ(notify->titleColorForState(ui::ControlState::normal),
                  Color::rgb(60.0 / 255, 1.0, 198.0 / 255));
        EXPECT_EQ(notify->titleFont(), Font("Avenir-Heavy", 17));
        EXPECT_EQ(notify->topSeparator()->backgroundColor(), Color::white(1, 0.4));
        EXPECT_EQ(notify->shadowColor(), Color::whiteColor());
        EXPECT_EQ(notify->shadowOffset(), (graphics::Size{1, 1}));
        EXPECT_DOUBLE_EQ(notify->shadowRadius(), 5);
        EXPECT_DOUBLE_EQ(notify->shadowOpacity(), 1.0);
        EXPECT_EQ(d->buttons()[0]->titleColorForState(ui::ControlState::normal),
                  Color::lightGrayColor().withAlpha(0.7));
    };
    check(first);

    // Set while the dialog shows: this one keeps its look, the next one takes the new look.
    PopupDialogContainerView::appearance().cornerRadius = 12;
    DefaultButton::appearance().titleColor = Color::blackColor();
    check(first);

    first->close();
    main.runFor(PopupDialog::transitionDuration);
    auto second = dialog();
    second->addButtons({CancelButton::create("A"), DefaultButton::create("B")});
    show(second);
    EXPECT_DOUBLE_EQ(second->containerView()->cardView()->cornerRadius(), 12);
    EXPECT_EQ(second->buttons()[1]->titleColorForState(ui::ControlState::normal), Color::blackColor());
}

TEST_F(PopupDialogTest, ButtonsKeepTheirOrderAlongTheAlignmentAxis)
{
    for (auto axis : {LayoutAxis::vertical, LayoutAxis::horizontal}) {
        SCOPED_TRACE(axis == LayoutAxis::vertical ? "vertical" : "horizontal");
        auto d = dialog(axis);
        auto first = CancelButton::create("Dismiss", 60, true);
        auto second = DefaultButton::create("Send", 60, true);
        d->addButtons({first});
        d->addButtons({second});
        ASSERT_EQ(d->buttons().size(), 2u);
        EXPECT_EQ(d->buttons()[0], first);
        EXPECT_EQ(d->buttons()[1], second);
        show(d);

        const auto a = first->frame();
        const auto b = second->frame();
        EXPECT_DOUBLE_EQ(a.height(), 60);
        if (axis == LayoutAxis::vertical) {
            EXPECT_DOUBLE_EQ(b.minY(), a.maxY());
            EXPECT_DOUBLE_EQ(a.width(), d->containerView()->frame().width());
        } else {
            EXPECT_DOUBLE_EQ(b.minX(), a.maxX());
            EXPECT_DOUBLE_EQ(a.minY(), b.minY());
            EXPECT_FALSE(second->leadingSeparator()->isHidden());
            EXPECT_TRUE(first->leadingSeparator()->isHidden());
        }
        // The content sits above the buttons.
        EXPECT_LE(d->defaultView()->frame().maxY(), std::min(a.minY(), b.minY()));
        d->close();
        main.runFor(PopupDialog::transitionDuration);
    }
}

TEST_F(PopupDialogTest, TappingAButtonRunsItsActionOnceAndDismissesWhenAsked)
{
    int kept = 0;
    int closed = 0;
    auto d = dialog();
    auto stays = DefaultButton::create("Stay", 45, false, [&] { ++kept; });
    auto goes = DefaultButton::create("Go", 45, true, [&] {
        ++closed;
        EXPECT_EQ(presenter->presentedViewController(), nullptr); // the dialog has gone first
    });
    d->addButtons({stays, goes});
    show(d);

    window->sendTap(centerInWindow(stays));
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(presenter->presentedViewController(), d);

    const auto goPoint = centerInWindow(goes);
    window->sendTap(goPoint);
    window->sendTap(goPoint); // a second tap while the dialog leaves
    goes->sendActions(ui::ControlEvent::touchUpInside);
    main.runFor(PopupDialog::transitionDuration);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(completions, 1);
}

TEST_F(PopupDialogTest, TapBesideTheCardClosesOnlyWithTapDismissal)
{
    for (bool tapDismissal : {true, false}) {
        SCOPED_TRACE(tapDismissal);
        int actions = 0;
        completions = 0;
        auto d = dialog(LayoutAxis::vertical, tapDismissal);
        d->addButton(DefaultButton::create("OK", 45, true, [&] { ++actions; }));
        show(d);
        window->sendTap({20, 20});
        main.runFor(PopupDialog::transitionDuration);
        EXPECT_EQ(presenter->presentedViewController() == nullptr, tapDismissal);
        EXPECT_EQ(completions, tapDismissal ? 1 : 0);
        EXPECT_EQ(actions, 0);
        if (!tapDismissal) {
            // A tap on the card itself never closes it.
            window->sendTap(centerInWindow(d->defaultView()));
            main.runFor(PopupDialog::transitionDuration);
            EXPECT_EQ(presenter->presentedViewController(), d);
            d->close();
            main.runFor(PopupDialog::transitionDuration);
        }
    }
}

TEST_F(PopupDialogTest, DraggingTheCardFarEnoughClosesItAShortDragSettlesBack)
{
    const struct {
        bool panDismissal;
        double distance;
        bool closes;
    } cases[] = {{true, 300, true}, {true, -300, true}, {true, 15, false}, {false, 300, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.panDismissal << " " << row.distance);
        auto d = dialog(LayoutAxis::vertical, true, row.panDismissal);
        show(d);
        const auto resting = d->containerView()->frame();
        drag(centerInWindow(d->defaultView()), row.distance);
        main.runFor(PopupDialog::transitionDuration);
        d->view()->layoutIfNeeded();
        EXPECT_EQ(presenter->presentedViewController() == nullptr, row.closes);
        if (!row.closes) {
            EXPECT_EQ(d->containerView()->frame(), resting);
            d->close();
            main.runFor(PopupDialog::transitionDuration);
        }
    }
}

TEST_F(PopupDialogTest, PreferredWidthIsFittedToANarrowerScreen)
{
    for (const auto& [preferred, expected] : {std::pair{580.0, 370.0}, std::pair{340.0, 340.0}}) {
        auto d = dialog(LayoutAxis::vertical, true, true, preferred);
        show(d);
        EXPECT_DOUBLE_EQ(d->containerView()->frame().width(), expected);
        EXPECT_DOUBLE_EQ(d->containerView()->frame().midX(), 195);
        d->close();
        main.runFor(PopupDialog::transitionDuration);
    }
}

TEST_F(PopupDialogTest, AnimatedShowRisesFromBelowAndCoversThePresenterWithoutRemovingIt)
{
    auto d = dialog();
    presenter->present(d, true);
    d->view()->layoutIfNeeded();
    auto container = d->containerView();
    const auto resting = container->frame();
    EXPECT_GE(container->presentationFrame().minY(), 844 - 1);
    main.runFor(PopupDialog::transitionDuration);
    EXPECT_EQ(container->presentationFrame(), resting);
    EXPECT_EQ(presenter->view()->superview(), window);
    EXPECT_EQ(window->subviews().back(), d->view());
}

TEST_F(PopupDialogTest, OverlayBlursTheScreenBehindAndTintsIt)
{
    // White screen with a black block whose right edge runs at x = 195, above the card.
    presenter->view()->setBackgroundColor(Color::whiteColor());
    auto block = ui::View::create({0, 0, 195, 150});
    block->setBackgroundColor(Color::blackColor());
    presenter->view()->addSubview(block);

    for (bool blur : {false, true}) {
        SCOPED_TRACE(blur);
        PopupDialogOverlayView::appearance().blurEnabled = blur;
        PopupDialogOverlayView::appearance().blurRadius = 30;
        PopupDialogOverlayView::appearance().opacity = 0.7;
        PopupDialogOverlayView::appearance().color = Color::blackColor();
        auto d = dialog();
        show(d);
        auto bitmap = graphics::Bitmap::create(390, 844);
        ASSERT_TRUE(bitmap.ok());
        auto context = graphics::GraphicsContext::create(*bitmap, 1);
        ui::ViewRenderer::render(*window, context);
        auto image = context->makeImage();
        const double white = image->colorAt(380, 700).red; // far from the block and the card
        const double insideEdge = image->colorAt(190, 75).red;
        const double outsideEdge = image->colorAt(200, 75).red;
        EXPECT_NEAR(white, 0.3, 0.02); // white under black at 0.7
        if (blur) {
            EXPECT_GT(insideEdge, 0.02);
            EXPECT_LT(outsideEdge, 0.28);
        } else {
            EXPECT_NEAR(insideEdge, 0.0, 0.01);
            EXPECT_NEAR(outsideEdge, 0.3, 0.02);
        }
        d->close();
        main.runFor(PopupDialog::transitionDuration);
    }
}

class HostedScreen : public ui::ViewController {
public:
    void loadView() override { setView(ui::View::create({0, 0, 340, 150})); }
    void viewWillAppear(bool) override { ++appeared; }
    int appeared = 0;
};

TEST_F(PopupDialogTest, HostsAScreenAboveItsButtons)
{
    auto hosted = std::make_shared<HostedScreen>();
    hosted->setTitle("Feedback");
    auto d = PopupDialog::create(hosted, LayoutAxis::horizontal, PopupDialogTransitionStyle::bounceDown, 340);
    d->addButtons({CancelButton::create("Dismiss", 60), DefaultButton::create("Send", 60)});
    show(d);
    EXPECT_EQ(d->viewController(), hosted);
    EXPECT_EQ(d->defaultView(), nullptr);
    EXPECT_EQ(d->containerView()->contentView(), hosted->view());
    EXPECT_EQ(hosted->view()->frame(), (graphics::Rect{0, 0, 340, 150}));
    EXPECT_DOUBLE_EQ(d->containerView()->frame().height(), 210);
    EXPECT_EQ(hosted->appeared, 1);
    EXPECT_EQ(d->title(), "Feedback");
    EXPECT_EQ(dialog()->title(), "Title");
}

TEST(PopupDialogOverlayTest, BoxBlurSpreadsAnEdgeAndKeepsFlatAreas)
{
    auto bitmap = graphics::Bitmap::create(40, 4, graphics::Bitmap::Fill::opaqueBlack).value();
    for (int y = 0; y < 4; ++y) {
        for (int x = 20; x < 40; ++x) {
            bitmap->row(y)[x] = 0xFFFFFFFFu;
        }
    }
    PopupDialogOverlayView::boxBlur(*bitmap, 2);
    const auto channel = [&](int x) { return bitmap->pixel(x, 1) & 0xFF; };
    EXPECT_EQ(channel(0), 0u);
    EXPECT_EQ(channel(39), 255u);
    EXPECT_GT(channel(20), 128u);
    EXPECT_LT(channel(19), 128u);
    EXPECT_GT(channel(19), 0u);
    for (int x = 1; x < 40; ++x) {
        EXPECT_GE(channel(x), channel(x - 1)) << x;  // no ringing
        EXPECT_EQ(bitmap->pixel(x, 1) >> 24, 0xFFu); // opaque stays opaque
    }
}

} // namespace
