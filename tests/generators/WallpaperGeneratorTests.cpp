/*
 * Tests the wallpaper text generator screen, which SetUp opens from the "textGenerator" scene for
 * every test. animationsOf picks out the animator's running animations for one view and property
 * name, so tests can count fades and transitions and read their durations. The tests cover the
 * layout and initial state, placeholder clearing, the timing of the generate button's fade, the
 * delayed reveal of the text with the spinner, the return key, ink contrast in the text field,
 * keyboard dismissal, navigation on to the logo generator, and the gradient in the saved file.
 */
#include "generators/GradientLabel.h"
#include "platform/graphics/Image.h"
#include "platform/kits/AnimatableButton.h"
#include "platform/kits/AnimatableTextField.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Visibility.h"
#include "tests/generators/GeneratorFixture.h"
#include "tests/platform/graphics/PixelProbe.h"

#include <algorithm>
#include <cmath>

namespace generatorstest {
namespace {

using graphics::Color;
using graphics::Rect;

class WallpaperGeneratorTest : public GeneratorTest {
protected:
    void SetUp() override
    {
        // A fatal assertion here stops the test body from running with a null screen.
        screen = open<WallpaperGeneratorViewController>("textGenerator");
        ASSERT_TRUE(screen);
    }

    std::vector<ui::RunningAnimation> animationsOf(const std::shared_ptr<ui::View>& view,
                                                   const std::string& property)
    {
        std::vector<ui::RunningAnimation> found;
        for (const auto& animation : ui::Animator::runningAnimations()) {
            // Views are compared by shared pointer, so only animations on this exact view count.
            if (animation.view == view && animation.property == property) {
                found.push_back(animation);
            }
        }
        return found;
    }

    std::shared_ptr<WallpaperGeneratorViewController> screen;
};

TEST_F(WallpaperGeneratorTest, TheLayoutPlacesEveryOutletWithTheTextViewInsideTheScreen)
{
    const std::pair<const char*, std::shared_ptr<ui::View>> views[] = {
        {"generatorTextView", screen->generatorTextView.get()},
        {"generateButton", screen->generateButton.get()},
        {"activityIndicator", screen->activityIndicator.get()},
        {"saveButton", screen->saveButton.get()},
        {"screenshotView", screen->screenshotView.get()},
        {"specialLabel", screen->specialLabel.get()},
        {"generatorButton", screen->generatorButton.get()},
    };
    // Frames in points on a 390 x 844 screen, paired with views by index. screenshotView fills the
    // whole screen.
    const Rect expected[] = {
        {7, 80, 376, 120}, {154.5, 200, 81, 30}, {155, 230, 80, 80}, {155, 742, 80, 80},
        {0, 0, 390, 844},  {10, 322, 370, 200},  {242, 774, 50, 50},
    };
    for (std::size_t i = 0; i < std::size(views); ++i) {
        ASSERT_TRUE(views[i].second) << views[i].first << " is not connected";
        EXPECT_EQ(views[i].second->frame(), expected[i]) << views[i].first;
    }
    EXPECT_TRUE(screen->specialLabel->isDescendantOf(*screen->screenshotView))
        << "the label is saved with the canvas";
    EXPECT_EQ(screen->generatorTextView->tintColor(), Color::whiteColor());
    EXPECT_EQ(screen->generatorTextView->text(), "Enter your text here");
    // The generate button starts out partly transparent.
    EXPECT_LT(screen->generateButton->alpha(), 1.0);
}

TEST_F(WallpaperGeneratorTest, BeginningToEditClearsOnlyTheExactPlaceholder)
{
    // Only the exact placeholder is cleared. A trailing space, different case or a prefix is left
    // as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"Enter your text here", ""},
        {"Enter your text here ", "Enter your text here "},
        {"enter your text here", "enter your text here"},
        {"Enter your text", "Enter your text"},
        {"", ""},
        {"Good morning", "Good morning"},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        // Editing is ended first, so each becomeFirstResponder is a fresh start of editing.
        screen->view()->endEditing(true);
        screen->generatorTextView->setText(before);
        ASSERT_TRUE(screen->generatorTextView->becomeFirstResponder());
        EXPECT_EQ(screen->generatorTextView->text(), after);
    }
}

TEST_F(WallpaperGeneratorTest, TheGenerateButtonFadesInFromOneAndAHalfSecondsAfterEditingBegins)
{
    const double start = screen->generateButton->alpha();
    ASSERT_TRUE(screen->generatorTextView->becomeFirstResponder());

    // Nothing changes at 1.49 s. By 1.51 s the model alpha is 1 and one 3 s fade is running, whose
    // shown alpha is still below 0.5.
    main.runFor(1.49);
    EXPECT_EQ(screen->generateButton->alpha(), start);
    EXPECT_TRUE(animationsOf(screen->generateButton.get(), "alpha").empty());

    main.runFor(0.02);
    EXPECT_EQ(screen->generateButton->alpha(), 1.0);
    const auto fades = animationsOf(screen->generateButton.get(), "alpha");
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].duration, 3.0);
    EXPECT_LT(screen->generateButton->presentationAlpha(), 0.5);

    main.runFor(3.0);
    EXPECT_EQ(screen->generateButton->presentationAlpha(), 1.0);

    // Editing again schedules another fade, which changes nothing visible.
    screen->view()->endEditing(true);
    ASSERT_TRUE(screen->generatorTextView->becomeFirstResponder());
    main.runFor(1.6);
    EXPECT_EQ(screen->generateButton->presentationAlpha(), 1.0);
}

TEST_F(WallpaperGeneratorTest, GeneratingTwiceGivesTwoRevealsAndTheFirstStopsTheSpinner)
{
    // Generate is requested at 0 s and again at 1 s.
    ASSERT_TRUE(screen->generatorTextView->becomeFirstResponder());
    screen->generatorTextView->setText("First");
    screen->generateTapped(nullptr);
    EXPECT_FALSE(screen->generatorTextView->isFirstResponder()) << "the keyboard goes away";
    EXPECT_TRUE(screen->activityIndicator->isAnimating());

    main.runFor(1.0);
    screen->generateTapped(nullptr);

    // At 2.99 s nothing has been revealed yet and the spinner is still running.
    main.runFor(1.99);
    EXPECT_FALSE(screen->specialLabel->text().value_or("").size());
    EXPECT_TRUE(screen->activityIndicator->isAnimating());

    main.runFor(0.02); // 3 s after the first request
    // The first request reveals the text. The later check shows the text is read when the delay
    // ends, not when the button is tapped.
    EXPECT_EQ(screen->specialLabel->text(), "First");
    EXPECT_TRUE(ui::Visibility::isVisible(*screen->specialLabel)) << "the text is on the canvas on screen";
    EXPECT_FALSE(screen->activityIndicator->isAnimating()) << "stopped as the cross-dissolve begins";
    auto transitions = animationsOf(screen->specialLabel.get(), "transition");
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0].duration, 3.0);
    // The transition's options are compared as a raw value.
    EXPECT_EQ(transitions[0].options, 0x500000u);

    screen->generatorTextView->setText("Second");
    main.runFor(1.0); // 3 s after the second request
    // The second request, made while "First" was in the view, reveals "Second", which was set only
    // before its delay ended.
    EXPECT_EQ(screen->specialLabel->text(), "Second");
    EXPECT_FALSE(screen->activityIndicator->isAnimating());
}

TEST_F(WallpaperGeneratorTest, ReturnInTheTextFieldGeneratesTheTextViewsText)
{
    // The text view and the field hold different text, so the test can tell which one return
    // generates from.
    screen->generatorTextView->setText("From the text view");
    ASSERT_TRUE(screen->textField->becomeFirstResponder());
    window->typeText("From the field");
    EXPECT_TRUE(window->pressKey({ui::Key::enter}));
    EXPECT_FALSE(screen->textField->isFirstResponder());
    EXPECT_TRUE(screen->activityIndicator->isAnimating());

    main.runFor(3.0);
    EXPECT_EQ(screen->specialLabel->text(), "From the text view");
    // Calling the delegate method directly must answer true.
    EXPECT_TRUE(screen->textFieldShouldReturn(*screen->textField)) << "the field's callback answers true";
}

// The field's own look comes from the interface description: what is typed must stand out from the
// field's background, or the user types blind.
TEST_F(WallpaperGeneratorTest, TextTypedInTheFieldIsDrawnInInkThatStandsOutFromTheField)
{
    ASSERT_TRUE(screen->textField->becomeFirstResponder());
    window->typeText("WWWWWWWW");
    // The tap at (30, 600) lands outside the controls and ends editing.
    window->sendTap({30, 600});
    ASSERT_FALSE(screen->textField->isFirstResponder());
    ASSERT_TRUE(onScreen().shows("WWWWWWWW"));

    const auto frame = onScreen().render();
    ASSERT_TRUE(frame);
    const Rect field = screen->textField->frame();
    // Inside the border, across the text's row.
    const int left = int(field.minX()) + 6;
    const int right = int(field.maxX()) - 6;
    const int top = int(field.minY()) + 6;
    const int bottom = int(field.maxY()) - 6;
    // The first inner pixel is taken as the field's background.
    const std::uint32_t background = frame->pixel(left, top);
    // Reads the byte at the given shift. Shifts 0, 8 and 16 cover the three colour bytes and skip
    // the top byte.
    auto channel = [](std::uint32_t pixel, int shift) { return int((pixel >> shift) & 0xff); };
    int inked = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t pixel = frame->pixel(x, y);
            int distance = 0;
            for (int shift : {0, 8, 16}) {
                distance += std::abs(channel(pixel, shift) - channel(background, shift));
            }
            // A pixel counts as ink only when its three channel differences add up to more than
            // 384, an average of more than 128 per channel.
            inked += distance > 3 * 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 40) << "pixels of the typed text that stand out from the field";
}

TEST_F(WallpaperGeneratorTest, ATouchOutsideTheControlsDismissesTheKeyboard)
{
    ASSERT_TRUE(screen->generatorTextView->becomeFirstResponder());
    window->sendTap({30, 600});
    EXPECT_FALSE(screen->generatorTextView->isFirstResponder());
    EXPECT_FALSE(window->firstResponder());
}

TEST_F(WallpaperGeneratorTest, TheInterfaceDescriptionLeadsFromTheGalleryHereAndOnToTheLogoGenerator)
{
    auto storyboard = loader->storyboard("Main");
    ASSERT_TRUE(storyboard);
    const auto* gallery = (*storyboard)->scene("gallery");
    ASSERT_TRUE(gallery);

    // The gallery's generator button fires "toGenerator" towards this screen.
    ASSERT_TRUE(gallery->segues.count("toGenerator"));
    EXPECT_EQ(gallery->segues.at("toGenerator").destination, "textGenerator");

    // (25, 25) is the centre of the 50 x 50 button, converted to window coordinates for the tap.
    window->sendTap(screen->generatorButton->convertPointToView({25, 25}, nullptr));
    main.runFor(1.0);
    EXPECT_TRUE(std::dynamic_pointer_cast<LogoGeneratorViewController>(navigation->topViewController()));
}

TEST_F(WallpaperGeneratorTest, TheSavedFileShowsTheTypedTextInTheGradient)
{
    useFolderAlbum();
    screen->generatorTextView->setText("MMMMMM");
    screen->generateTapped(nullptr);
    main.runFor(3.0);
    // Cancelling all animations jumps the cross-dissolve to its end state before saving.
    ui::Animator::cancelAll(); // the cross-dissolve's end state
    screen->saveButtonTapped(nullptr);
    settle();
    ASSERT_FALSE(banners().empty());
    EXPECT_EQ(banners().back().title, "Saved");

    const auto saved = onlySavedImage();
    ASSERT_TRUE(saved);
    const graphics::Image& image = *saved;
    ASSERT_EQ(image.pixelWidth(), 1170);
    // 1170 x 2532 is the 390 x 844 point screen at scale 3.
    ASSERT_EQ(image.pixelHeight(), 2532);

    const Color from = *screen->specialLabel->gradientFrom();
    const Color to = *screen->specialLabel->gradientTo();
    const Color background = *screen->screenshotView->backgroundColor();
    // (30, 30) lies away from the text, so it shows the plain background.
    EXPECT_TRUE(graphicstest::pixelNear(image, 30, 30, background, 0.03));

    // Along the label's middle row: the text's pixels are those far from the background; the outermost
    // of them take the gradient's colour at their column (the label spans x 10...380 points).
    const int row = 422 * 3;
    std::vector<int> textColumns;
    for (int x = 0; x < image.pixelWidth(); ++x) {
        const Color pixel = image.colorAt(x, row);
        const double distance = std::abs(pixel.red - background.red) +
                                std::abs(pixel.green - background.green) +
                                std::abs(pixel.blue - background.blue);
        // Text pixels are those whose channel differences from the background add up to more than
        // 0.8.
        if (distance > 0.8) {
            textColumns.push_back(x);
        }
    }
    ASSERT_GT(textColumns.size(), 100u) << "the text is drawn";
    // Steps 6 pixels in from the outermost text columns to skip anti-aliased edges.
    for (int x : {textColumns.front() + 6, textColumns.back() - 6}) {
        // Converts the pixel column to points and measures it across the label's 370 points from x
        // 10. For example, pixel 60 is 20 points, giving 10/370 ≈ 0.027.
        const double position = (x / 3.0 - 10) / 370;
        const Color expected = graphicstest::mix(from, to, position);
        EXPECT_TRUE(graphicstest::pixelNear(image, x, row, expected, 0.06)) << "column " << x;
    }
    // Tells whether the pixel at column x is nearer to a than to b, by the sum of channel
    // differences.
    auto closer = [&](int x, Color a, Color b) {
        const Color c = image.colorAt(x, row);
        auto d = [&](Color e) {
            return std::abs(c.red - e.red) + std::abs(c.green - e.green) + std::abs(c.blue - e.blue);
        };
        return d(a) < d(b);
    };
    EXPECT_TRUE(closer(textColumns.front() + 6, from, to)) << "left glyphs lean to gradientFrom";
    EXPECT_TRUE(closer(textColumns.back() - 6, to, from)) << "right glyphs lean to gradientTo";
}

} // namespace
} // namespace generatorstest
