#include "platform/kits/AnimatableButton.h"
#include "platform/kits/AnimatableClasses.h"
#include "platform/kits/AnimatableTextField.h"
#include "platform/kits/AnimatableView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PlatformClasses.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace kits;
using graphics::Rect;

namespace {

class AnimatableTest : public ::testing::Test {
protected:
    ~AnimatableTest() override { ui::Animator::cancelAll(); }
    testsupport::VirtualMainQueue main;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 300, 300});
};

} // namespace

TEST_F(AnimatableTest, AutoRunStartsOnceWhenFirstLaidOutInAWindow)
{
    auto button = AnimatableButton::create({100, 100, 50, 50});
    button->animatable().setAnimationType(AnimationType::fadeIn);
    button->animatable().setDuration(1.0);
    button->animatable().setDelay(0.5);

    button->setNeedsLayout();
    button->layoutIfNeeded(); // not in a window yet
    EXPECT_TRUE(ui::Animator::runningAnimations().empty());

    window->addSubview(button);
    window->layoutIfNeeded();
    const auto running = ui::Animator::runningAnimations();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].property, "alpha");
    EXPECT_EQ(running[0].duration, 1.0);
    EXPECT_EQ(running[0].delay, 0.5);
    EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(button->presentationAlpha(), 0.0);

    main.runUntilIdle();
    EXPECT_DOUBLE_EQ(button->presentationAlpha(), 1.0);
    window->setNeedsLayout();
    button->setFrame({100, 100, 60, 60});
    window->layoutIfNeeded();
    EXPECT_TRUE(ui::Animator::runningAnimations().empty());
}

TEST_F(AnimatableTest, MotionsEndWhereTheViewBelongs)
{
    struct Case {
        AnimationType type;
        Rect startsAt; // presentation frame when the animation begins
    };
    const std::vector<Case> cases{
        {AnimationType::slideInLeft, {50, 100, 40, 20}},
        {AnimationType::slideInDown, {90, 80, 40, 20}},
        {AnimationType::shake, {90, 100, 40, 20}},
        {AnimationType::pop, {90, 100, 40, 20}},
    };
    for (const auto& c : cases) {
        auto view = AnimatableView::create({90, 100, 40, 20});
        window->addSubview(view);
        view->animatable().setAnimationType(c.type);
        view->animatable().setAutoRun(false);
        bool done = false;
        std::vector<Rect> seen;
        view->animate([&] { done = true; });
        EXPECT_EQ(view->presentationFrame(), c.startsAt) << static_cast<int>(c.type);
        for (int i = 0; i < 14; ++i) {
            main.runFor(0.05);
            seen.push_back(view->presentationFrame());
        }
        main.runUntilIdle();
        EXPECT_TRUE(done) << static_cast<int>(c.type);
        EXPECT_EQ(view->frame(), Rect(90, 100, 40, 20)) << static_cast<int>(c.type);
        EXPECT_EQ(view->presentationFrame(), Rect(90, 100, 40, 20)) << static_cast<int>(c.type);
        // Something moved on the way.
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Rect& r) {
            return r != Rect(90, 100, 40, 20);
        })) << static_cast<int>(c.type);
        view->removeFromSuperview();
    }
}

TEST_F(AnimatableTest, CircleMaskFollowsTheSize)
{
    auto field = AnimatableTextField::create({0, 0, 80, 30});
    field->animatable().setMaskType(MaskType::circle);
    window->addSubview(field);
    window->layoutIfNeeded();
    EXPECT_EQ(field->cornerRadius(), 15);
    EXPECT_TRUE(field->clipsToBounds());
}

TEST(AnimatableClasses, InterfaceDescriptionsSetTheKitsProperties)
{
    ui::ClassRegistry registry;
    ui::registerPlatformClasses(registry);
    registerAnimatableClasses(registry);
    const ui::PropertyContext context{"Main.json", {}};

    const auto* info = registry.find("AnimatableButton");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->base()->name(), "Button");
    auto object = info->create();
    auto& button = dynamic_cast<AnimatableButton&>(*object);
    EXPECT_EQ(button.buttonType(), ui::ButtonType::custom);

    const std::vector<std::pair<std::string, ui::Json>> values{
        {"animationType", "pop"}, {"duration", 2.5},      {"delay", 0.25},          {"force", 2},
        {"autoRun", false},       {"maskType", "circle"}, {"fillColor", "#ff0000"}, {"cornerRadius", 6}};
    for (const auto& [name, json] : values) {
        const auto* binder = info->property(name);
        ASSERT_NE(binder, nullptr) << name;
        auto applied = (*binder)(json, context);
        ASSERT_TRUE(applied.ok()) << name << ": " << applied.error().message;
        (*applied)(button);
    }
    EXPECT_EQ(button.animatable().animationType(), AnimationType::pop);
    EXPECT_EQ(button.animatable().duration(), 2.5);
    EXPECT_EQ(button.animatable().delay(), 0.25);
    EXPECT_EQ(button.animatable().force(), 2);
    EXPECT_FALSE(button.animatable().autoRun());
    EXPECT_EQ(button.animatable().maskType(), MaskType::circle);
    EXPECT_EQ(button.cornerRadius(), 6);
    ASSERT_TRUE(button.backgroundColor());

    auto wrong = (*info->property("animationType"))(ui::Json("spin"), context);
    EXPECT_FALSE(wrong.ok());

    for (const char* name : {"AnimatableView", "AnimatableTextField"}) {
        ASSERT_NE(registry.find(name), nullptr) << name;
        EXPECT_NE(registry.find(name)->property("animationType"), nullptr) << name;
    }
}
