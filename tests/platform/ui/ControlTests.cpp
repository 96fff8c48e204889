/*
 * Tests of controls and simple views: how Button falls back to normal-state images and titles and
 * sizes itself to its content, that View setters mark display only when a value really changes,
 * how a constrained Label takes its size from its text, and what size an ImageView reports.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace ui;

namespace {

graphics::ImagePtr blankImage(int width, int height)
{
    // Width times height opaque black pixels at scale 1; value() assumes creation succeeded.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0xff000000u);
    return graphics::Image::create(width, height, 1, pixels).value();
}

} // namespace

TEST(Button, ValuesPerStateFallBackToNormal)
{
    auto button = Button::create(ButtonType::custom);
    auto normal = blankImage(4, 4);
    auto selected = blankImage(6, 6);
    button->setImage(normal, ControlState::normal);
    button->setImage(selected, ControlState::selected);
    button->setTitle("Save", ControlState::normal);
    button->setTitle("Saving", ControlState::highlighted);

    struct Case {
        ControlState state;
        graphics::ImagePtr image;
        std::string title;
    };
    // Highlighted has its own title but no image, so it takes normal's image. Selected plus
    // highlighted takes selected's image but normal's title "Save", not highlighted's "Saving".
    // Disabled has nothing of its own and takes everything from normal.
    const std::vector<Case> cases{
        {ControlState::normal, normal, "Save"},
        {ControlState::highlighted, normal, "Saving"},
        {ControlState::selected, selected, "Save"},
        {ControlState::selected | ControlState::highlighted, selected, "Save"},
        {ControlState::disabled, normal, "Save"},
    };
    for (const auto& c : cases) {
        // The state is printed as a number so a failure names the bit mask.
        EXPECT_EQ(button->imageForState(c.state), c.image) << static_cast<unsigned>(c.state);
        EXPECT_EQ(button->titleForState(c.state), c.title) << static_cast<unsigned>(c.state);
    }
    // Once the button is selected, currentImage follows the selected entry.
    button->setSelected(true);
    EXPECT_EQ(button->currentImage(), selected);
}

TEST(Button, IntrinsicSizeFollowsContent)
{
    auto button = Button::create(ButtonType::custom);
    // With no image or title, a custom button reports 30 by 30.
    EXPECT_EQ(button->intrinsicContentSize(), (graphics::Size{30, 30}));
    button->setImage(blankImage(80, 60), ControlState::normal);
    EXPECT_EQ(button->intrinsicContentSize(), (graphics::Size{80, 60}));
    button->setTitle("Go", ControlState::normal);
    const auto withTitle = button->intrinsicContentSize();
    EXPECT_GT(withTitle.width, 80);
    // The short title adds width but no height beside a 60-point-tall image.
    EXPECT_EQ(withTitle.height, 60);
}

// Setters leave the view alone when nothing changes, and ask for display (or layout) when it does.
TEST(View, SettersMarkOnlyRealChanges)
{
    // These values are set first so that each "same" call below repeats a value already in place.
    auto label = Label::create({0, 0, 50, 20});
    label->setText("a");
    label->setAlpha(0.5);
    label->setBackgroundColor(graphics::Color::whiteColor());
    label->setCornerRadius(3);
    struct Case {
        const char* name;
        std::function<void()> same;
        std::function<void()> different;
    };
    const std::vector<Case> cases{
        {"alpha", [&] { label->setAlpha(0.5); }, [&] { label->setAlpha(0.6); }},
        {"background", [&] { label->setBackgroundColor(graphics::Color::whiteColor()); },
         [&] { label->setBackgroundColor(graphics::Color::blackColor()); }},
        {"corner radius", [&] { label->setCornerRadius(3); }, [&] { label->setCornerRadius(4); }},
        {"text", [&] { label->setText("a"); }, [&] { label->setText("b"); }},
        {"frame",
         [&] {
             label->setFrame({0, 0, 50, 20});
         },
         [&] {
             label->setFrame({1, 0, 50, 20});
         }},
    };
    for (const auto& c : cases) {
        // Cleared before each case, so the two checks below see only that case's calls.
        label->clearHierarchyNeedsDisplay();
        c.same();
        EXPECT_FALSE(label->hierarchyNeedsDisplay()) << c.name;
        c.different();
        EXPECT_TRUE(label->hierarchyNeedsDisplay()) << c.name;
    }
}

TEST(Label, NewTextResizesAConstrainedLabel)
{
    auto window = Window::create({0, 0, 300, 100});
    auto label = Label::create();
    // Turns off constraints made from the autoresizing mask, so only the two anchors below place
    // the label and its size comes from its text.
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(label);
    Constraint::activate({label->leftAnchor().constraintEqualToAnchor(window->leftAnchor(), 10),
                          label->topAnchor().constraintEqualToAnchor(window->topAnchor(), 10)});
    label->setText("Hi");
    window->layoutIfNeeded();
    const double shortWidth = label->frame().width();
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(label->frame().height(), 0);

    label->setText("Hi there, a longer line");
    window->layoutIfNeeded();
    EXPECT_GT(label->frame().width(), shortWidth);
    // A longer text makes the label wider, while the left constraint keeps it 10 points in.
    EXPECT_EQ(label->frame().minX(), 10);

    // Wrapping labels take their height from the width they are given.
    label->setNumberOfLines(0);
    label->setText("one two three four five six seven eight nine ten eleven twelve");
    label->widthAnchor().constraintEqualToConstant(60)->setActive(true);
    window->layoutIfNeeded();
    EXPECT_EQ(label->frame().width(), 60);
    // With the width fixed at 60, the text must wrap to at least three lines; the - 1 allows for
    // rounding of the line height.
    EXPECT_GT(label->frame().height(), 3 * label->font().lineHeight() - 1);
}

TEST(ImageView, IntrinsicSizeIsTheImageSize)
{
    auto view = ImageView::create();
    // With no image, neither axis has an intrinsic size.
    EXPECT_EQ(view->intrinsicContentSize(),
              (graphics::Size{View::noIntrinsicMetric, View::noIntrinsicMetric}));
    view->setImage(blankImage(7, 5));
    EXPECT_EQ(view->intrinsicContentSize(), (graphics::Size{7, 5}));
    // An image view does not take user interaction unless it is turned on.
    EXPECT_FALSE(view->isUserInteractionEnabled());
}
