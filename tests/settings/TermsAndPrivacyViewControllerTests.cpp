/*
 * Checks the terms and privacy screen loaded from its scene: how its text view is laid out and
 * whether its close button shows, depending on how it is first shown. It also checks that the
 * settings screen opens it and that its close button closes it again. Each test builds the screen
 * with `makeScene`, shows it with `showPushed` or `showAlone`, and drives the main queue where a
 * tap has to take effect.
 */
#include "settings/TermsAndPrivacyViewController.h"
#include "tests/settings/SettingsFixture.h"

#include <set>

namespace settingstest {
namespace {

using TermsScreenTest = SettingsTest;

TEST_F(TermsScreenTest, PinsTheTextToTheEdgesAndShowsCloseOnlyOnItsOwn)
{
    // One row per way of showing the screen, with the text's expected top offset and the close
    // button's expected state.
    const struct {
        const char* name;
        bool pushed;
        double top;
        bool closeHidden;
    } cases[] = {
        {"inside a navigation container: hidden as the description has it", true, 0, true},
        {"on its own", false, 50, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto terms = makeScene<TermsAndPrivacyViewController>("terms");
        ASSERT_TRUE(terms);
        // For example, shown alone, a root of height H gives the text the frame {0, 50, width, H −
        // 50}; pushed, it takes the whole root.
        if (row.pushed) {
            showPushed(terms);
        } else {
            showAlone(terms);
        }
        EXPECT_EQ(terms->closeButton->isHidden(), row.closeHidden);

        auto text = terms->textView.get();
        EXPECT_FALSE(text->translatesAutoresizingMaskIntoConstraints());
        const auto constraints = constraintsOn(text);
        ASSERT_EQ(constraints.size(), 4u);
        std::set<ui::LayoutAttribute> edges;
        for (const auto& constraint : constraints) {
            EXPECT_TRUE(constraint->isActive());
            EXPECT_EQ(constraint->secondItem(), terms->view());
            edges.insert(constraint->firstAttribute());
        }
        EXPECT_EQ(edges, (std::set{ui::LayoutAttribute::top, ui::LayoutAttribute::left,
                                   ui::LayoutAttribute::bottom, ui::LayoutAttribute::right}));

        const auto root = terms->view()->bounds();
        EXPECT_EQ(text->frame(),
                  (graphics::Rect{{0, row.top}, {root.size.width, root.size.height - row.top}}));
        EXPECT_FALSE(text->text().empty()) << "the terms come with the description";
        // Clearing the root lets the next row start from a window with no screen in it.
        window->setRootViewController(nullptr);
    }
}

TEST_F(TermsScreenTest, DecidedOnceAsTheViewLoads)
{
    auto terms = makeScene<TermsAndPrivacyViewController>("terms");
    ASSERT_TRUE(terms);
    // The screen is shown alone first and pushed afterwards, yet it keeps the close button and the
    // 50-point offset: the layout is set once, when the view loads, and is not redone when the
    // screen is shown again.
    showAlone(terms);
    window->setRootViewController(nullptr);
    showPushed(terms);
    EXPECT_FALSE(terms->closeButton->isHidden());
    EXPECT_EQ(constraintsOn(terms->textView.get()).size(), 4u);
    EXPECT_DOUBLE_EQ(terms->textView->frame().origin.y, 50);
}

TEST_F(TermsScreenTest, CloseButtonClosesTheScreenThroughTheDescription)
{
    auto settings = makeScene<ui::ViewController>("settings");
    ASSERT_TRUE(settings);
    showPushed(settings);
    // The settings screen leads to the terms and to the feedback form; both come back.
    ASSERT_TRUE(settings->view());
    std::shared_ptr<ui::Button> termsButton;
    std::shared_ptr<ui::Button> feedbackButton;
    // The buttons are found by their identifiers among the root view's direct subviews.
    for (const auto& subview : settings->view()->subviews()) {
        if (subview->identifier() == "terms") {
            termsButton = std::dynamic_pointer_cast<ui::Button>(subview);
        } else if (subview->identifier() == "feedback") {
            feedbackButton = std::dynamic_pointer_cast<ui::Button>(subview);
        }
    }
    ASSERT_TRUE(termsButton);
    ASSERT_TRUE(feedbackButton);

    termsButton->sendActions(ui::ControlEvent::touchUpInside);
    // The tap only takes effect once the main queue runs, so the presented screen is looked for
    // after that.
    main.runUntilIdle();
    auto terms =
        std::dynamic_pointer_cast<TermsAndPrivacyViewController>(settings->presentedViewController());
    ASSERT_TRUE(terms);
    // Presented rather than pushed, the screen counts as standing on its own, so the close button
    // shows.
    EXPECT_FALSE(terms->closeButton->isHidden());
    terms->closeButton->sendActions(ui::ControlEvent::touchUpInside);
    main.runUntilIdle();
    EXPECT_FALSE(settings->presentedViewController());

    feedbackButton->sendActions(ui::ControlEvent::touchUpInside);
    main.runUntilIdle();
    auto navigation = settings->navigationController();
    ASSERT_TRUE(navigation);
    // Unlike the terms, the feedback form is pushed onto the settings screen's navigation
    // container rather than presented.
    EXPECT_EQ(navigation->topViewController()->className(), "DirectFeedbackViewController");
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the form shows the bar, with its back control";
}

} // namespace
} // namespace settingstest
