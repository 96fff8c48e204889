/*
 * Checks the Visibility queries against what the renderer actually draws. Each case builds a fresh
 * Scene, applies one change, and compares visibleRect, isVisible and membership in visibleViews
 * with an expected rect in window coordinates. It then renders the window at scale 1 and expects
 * ink at that rect's centre, or almost none anywhere. A second test checks which texts
 * visibleTexts reports and that shownText prefers typed text to the placeholder.
 */
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Visibility.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace ui;
using graphics::Color;
using graphics::Rect;

namespace {

// A red square (the subject) in a frameless parent, in a white 100 x 100 window.
struct Scene {
    std::shared_ptr<Window> window = Window::create({0, 0, 100, 100});
    std::shared_ptr<View> parent = View::create({10, 10, 60, 60});
    // Its frame inside the parent at 10,10 puts the subject at window 20,20 to 40,40.
    std::shared_ptr<View> subject = View::create({10, 10, 20, 20});

    Scene()
    {
        window->setBackgroundColor(Color::whiteColor());
        subject->setBackgroundColor(Color::rgb(1, 0, 0));
        window->addSubview(parent);
        parent->addSubview(subject);
    }
};

graphics::ImagePtr render(Window& window)
{
    // Scale 1 makes image pixels match window points, so case rects can be probed directly.
    graphics::beginImageContext(window.bounds().size, false, 1);
    ViewRenderer::render(window, graphics::currentContext());
    auto image = graphics::imageFromCurrentContext();
    graphics::endImageContext();
    return image;
}

// How far a pixel is from the white background, 0...255.
int inkAt(const graphics::Image& image, int x, int y)
{
    const auto c = image.colorAt(x, y);
    // Takes the largest drop of any channel below 1, so white gives 0 and pure red gives 255
    // through its green and blue.
    return static_cast<int>(std::lround(255 * std::max({1 - c.red, 1 - c.green, 1 - c.blue})));
}

int mostInk(const graphics::Image& image)
{
    int most = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            most = std::max(most, inkAt(image, x, y));
        }
    }
    return most;
}

} // namespace

TEST(Visibility, AViewIsSeenWhereTheDisplayPassDrawsIt)
{
    testsupport::VirtualMainQueue main;
    const struct {
        const char* name;
        std::function<void(Scene&)> change;
        // seen is the subject's visible rect in window coordinates, or nullopt when it must count
        // as unseen.
        std::optional<Rect> seen;
    } cases[] = {
        {"as laid out", [](Scene&) {}, Rect{20, 20, 20, 20}},
        {"hidden", [](Scene& s) { s.subject->setHidden(true); }, std::nullopt},
        {"under a hidden parent", [](Scene& s) { s.parent->setHidden(true); }, std::nullopt},
        {"transparent", [](Scene& s) { s.subject->setAlpha(0); }, std::nullopt},
        {"faint through its parent", [](Scene& s) { s.parent->setAlpha(0.005); }, std::nullopt},
        {"half through a half parent",
         [](Scene& s) {
             // Combined alpha 0.25 still counts as seen, unlike the 0.005 parent above.
             s.parent->setAlpha(0.5);
             s.subject->setAlpha(0.5);
         },
         Rect{20, 20, 20, 20}},
        {"without width",
         [](Scene& s) {
             s.subject->setFrame({10, 10, 0, 20});
         },
         std::nullopt},
        {"outside the window",
         [](Scene& s) {
             s.subject->setFrame({200, 10, 20, 20});
         },
         std::nullopt},
        {"partly outside the window",
         [](Scene& s) {
             // At parent x 80 the subject spans window x 90 to 110, so only 90 to 100 lies inside
             // the 100-wide window.
             s.subject->setFrame({80, 10, 20, 20});
         },
         Rect{90, 20, 10, 20}},
        {"outside a parent that does not clip",
         [](Scene& s) {
             // The parent spans window x 10 to 70 but does not clip, so the subject at 80 to 100
             // stays whole.
             s.subject->setFrame({70, 10, 20, 20});
         },
         Rect{80, 20, 20, 20}},
        {"outside a parent that clips",
         [](Scene& s) {
             s.parent->setClipsToBounds(true);
             s.subject->setFrame({70, 10, 20, 20});
         },
         std::nullopt},
        {"half inside a parent that clips",
         [](Scene& s) {
             s.parent->setClipsToBounds(true);
             // Window x 60 to 80 against the clipping parent's 10 to 70 leaves 60 to 70.
             s.subject->setFrame({50, 10, 20, 20});
         },
         Rect{60, 20, 10, 20}},
        {"in a scrolled parent",
         [](Scene& s) {
             // A bounds origin of 10,5 shifts children by -10,-5, moving the subject from 20,20 to
             // 10,15.
             s.parent->setBounds({10, 5, 60, 60});
         },
         Rect{10, 15, 20, 20}},
        {"not in a window", [](Scene& s) { s.parent->removeFromSuperview(); }, std::nullopt},
        {"about to fade in",
         [](Scene& s) {
             s.subject->setAlpha(0);
             // The expected result is what shows before the animation has stepped: still
             // transparent.
             View::animate(1.0, [&] { s.subject->setAlpha(1); });
         },
         std::nullopt},
        {"about to slide in",
         [](Scene& s) {
             s.subject->setFrame({200, 10, 20, 20});
             View::animate(1.0, [&] { s.subject->setFrame({10, 10, 20, 20}); });
         },
         std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Scene scene;
        row.change(scene);
        EXPECT_EQ(Visibility::visibleRect(*scene.subject), row.seen);
        EXPECT_EQ(Visibility::isVisible(*scene.subject), row.seen.has_value());

        const auto views = Visibility::visibleViews(*scene.window);
        EXPECT_EQ(std::find(views.begin(), views.end(), scene.subject) != views.end(), row.seen.has_value());

        // The renderer agrees: ink in the middle of what is seen, none anywhere when nothing is.
        auto image = render(*scene.window);
        ASSERT_TRUE(image);
        if (row.seen) {
            EXPECT_GT(inkAt(*image, static_cast<int>(row.seen->midX()), static_cast<int>(row.seen->midY())),
                      50);
        } else {
            // A red at 0.005 alpha over white inks about 1 of 255, within this limit of 3.
            EXPECT_LE(mostInk(*image), 3);
        }
        // Drops pending animations from the fade and slide cases before the next scene.
        Animator::cancelAll();
    }
}

TEST(Visibility, TextsAreThoseOfTheViewsSeenWithTheirText)
{
    auto window = Window::create({0, 0, 100, 100});
    auto label = Label::create({0, 0, 100, 20});
    label->setText("Title");
    auto hiddenLabel = Label::create({0, 20, 100, 20});
    hiddenLabel->setText("Hidden");
    hiddenLabel->setHidden(true);
    auto emptyLabel = Label::create({0, 40, 100, 20});
    emptyLabel->setText("");
    auto button = Button::create(ButtonType::system, {0, 60, 50, 20});
    button->setTitle("OK", ControlState::normal);
    auto field = TextField::create({50, 60, 50, 20});
    field->setPlaceholder("Email");
    auto offScreen = Label::create({0, 120, 100, 20});
    offScreen->setText("Below");
    for (const std::shared_ptr<View>& view :
         std::vector<std::shared_ptr<View>>{label, hiddenLabel, emptyLabel, button, field, offScreen}) {
        window->addSubview(view);
    }

    std::vector<std::string> texts;
    for (const auto& shown : Visibility::visibleTexts(*window)) {
        texts.push_back(shown.text);
    }
    // The hidden, empty and below-window labels are left out, and the field with no typed text
    // reports its placeholder.
    EXPECT_EQ(texts, (std::vector<std::string>{"Title", "OK", "Email"}));

    field->setText("me@example.com");
    EXPECT_EQ(Visibility::shownText(*field), "me@example.com") << "typed text replaces the placeholder";
}
