#include "platform/ui/Animator.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ui;
using graphics::Rect;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    ~AnimatorTest() override { Animator::cancelAll(); }
    testsupport::VirtualMainQueue main;
    std::shared_ptr<View> view = View::create({0, 0, 100, 100});
};

} // namespace

// The page fade of the gallery: alpha set to 0, then animated to 1 over 2 s with the allow-user-interaction
// and curl-up bits, which leave the default ease-in-out curve.
TEST_F(AnimatorTest, ModelChangesAtOncePresentationFollowsTheCurve)
{
    view->setAlpha(0);
    View::animate(2.0, 0.0, 0x300002, [&] { view->setAlpha(1); });

    EXPECT_DOUBLE_EQ(view->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.0);

    const auto running = Animator::runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].view, view);
    EXPECT_EQ(running[0].property, "alpha");
    EXPECT_EQ(running[0].duration, 2.0);
    EXPECT_EQ(running[0].delay, 0.0);
    EXPECT_EQ(running[0].options, 0x300002u);

    main.runFor(0.5); // a quarter: ease-in-out is still slow here
    EXPECT_NEAR(view->presentationAlpha(), animationCurveValue(0, 0.25), 1e-9);
    EXPECT_LT(view->presentationAlpha(), 0.25);
    main.runFor(0.5); // half way: the curve is symmetric
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-6);
    main.runFor(1.0);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1.0);
    EXPECT_TRUE(Animator::runningAnimations().empty());
    // No ticks are left behind once nothing runs.
    EXPECT_EQ(main.queue().pendingCount(), 0u);
}

TEST_F(AnimatorTest, CurvesFromOptionBits)
{
    struct Case {
        AnimationOptions options;
        double quarter; // presentation value at a quarter of the duration, from 0 to 100
    };
    const std::vector<Case> cases{
        {animationCurveLinear, 25.0},
        {animationCurveEaseIn, 100 * animationCurveValue(animationCurveEaseIn, 0.25)},
        {animationCurveEaseOut, 100 * animationCurveValue(animationCurveEaseOut, 0.25)},
        {animationCurveEaseInOut, 100 * animationCurveValue(animationCurveEaseInOut, 0.25)},
    };
    for (const auto& c : cases) {
        auto v = View::create({0, 0, 10, 10});
        View::animate(1.0, 0.0, c.options, [&] { v->setFrame({100, 0, 10, 10}); });
        main.runFor(0.25);
        EXPECT_NEAR(v->presentationFrame().minX(), c.quarter, 1e-6) << "options " << c.options;
        EXPECT_EQ(v->frame().minX(), 100);
        main.runUntilIdle();
    }
    // The shapes themselves: ease-in starts slow, ease-out fast.
    EXPECT_LT(animationCurveValue(animationCurveEaseIn, 0.25), 0.25);
    EXPECT_GT(animationCurveValue(animationCurveEaseOut, 0.25), 0.25);
}

TEST_F(AnimatorTest, DelayHoldsTheOldValueThenCompletionReportsFinished)
{
    std::vector<std::pair<double, bool>> completions;
    view->setBackgroundColor(graphics::Color::blackColor());
    View::animate(
        1.0, 0.5, animationCurveLinear, [&] { view->setBackgroundColor(graphics::Color::whiteColor()); },
        [&](bool finished) { completions.emplace_back(main.queue().now(), finished); });

    main.runFor(0.4);
    EXPECT_EQ(view->presentationBackgroundColor(), graphics::Color::blackColor());
    main.runFor(0.6); // 0.5 s into the animation proper
    EXPECT_NEAR(view->presentationBackgroundColor()->red, 0.5, 1e-9);
    EXPECT_TRUE(completions.empty());
    main.runFor(0.5);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_NEAR(completions[0].first, 1.5, 1e-9);
    EXPECT_TRUE(completions[0].second);
}

TEST_F(AnimatorTest, ReplacedOrOverriddenAnimationFinishesFalseFromWhereItWas)
{
    std::vector<bool> first;
    View::animate(
        1.0, 0.0, animationCurveLinear, [&] { view->setAlpha(0); },
        [&](bool finished) { first.push_back(finished); });
    main.runFor(0.5);
    // A new animation of the same property starts from the value on screen.
    View::animate(1.0, 0.0, animationCurveLinear, [&] { view->setAlpha(1); });
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
    main.runFor(0.5);
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-9);

    // A plain set outside any block shows at once.
    view->setAlpha(0.2);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.2);
    EXPECT_TRUE(Animator::runningAnimations().empty());
}

TEST_F(AnimatorTest, BlockWithoutChangesCompletesOnTheNextTurn)
{
    std::vector<bool> completions;
    View::animate(
        2.0, 0.0, 0, [] {}, [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(completions.empty());
    main.queue().pump();
    EXPECT_EQ(completions, std::vector<bool>{true});
}

// The generator's reveal: the label's text changes inside a 3 s cross-dissolve; the change is
// immediate, the blend of old and new content runs over the duration.
TEST_F(AnimatorTest, TransitionAppliesChangesAtOnceAndBlendsOverTheDuration)
{
    auto label = Label::create({0, 0, 50, 20});
    label->setText("old");
    bool completed = false;
    View::transition(
        label, 3.0, transitionCrossDissolve, [&] { label->setText("new"); },
        [&](bool finished) { completed = finished; });

    EXPECT_EQ(label->text(), "new");
    const auto running = Animator::runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].property, "transition");
    EXPECT_EQ(running[0].options, transitionCrossDissolve);
    EXPECT_EQ(running[0].duration, 3.0);

    main.runFor(1.5);
    auto state = Animator::transitionState(*label);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->kind, transitionCrossDissolve);
    EXPECT_NEAR(state->progress, 0.5, 1e-6);
    ASSERT_TRUE(state->snapshot);
    EXPECT_EQ(state->snapshot->size(), (graphics::Size{50, 20}));

    main.runFor(1.5);
    EXPECT_FALSE(Animator::transitionState(*label).has_value());
    EXPECT_TRUE(completed);
}

TEST_F(AnimatorTest, ChangesInsideATransitionBodyAreNotAnimated)
{
    View::transition(view, 1.0, transitionCurlUp, [&] { view->setAlpha(0.3); });
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.3);
    const auto running = Animator::runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].property, "transition");
}

TEST_F(AnimatorTest, ViewGoneMidAnimationEndsItUnfinished)
{
    std::vector<bool> completions;
    auto doomed = View::create({0, 0, 10, 10});
    View::animate(
        1.0, 0.0, 0, [&] { doomed->setAlpha(0); }, [&](bool finished) { completions.push_back(finished); });
    doomed.reset();
    main.runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{false});
}
