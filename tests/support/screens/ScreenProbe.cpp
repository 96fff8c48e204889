/*
 * Answers questions about what a test window shows now. Text queries bring layout up to date and
 * then ask ui::Visibility, while render and pixel draw a new frame. Nothing is cached between
 * calls, so each one reflects the window as it is at that moment, after any earlier tap.
 */
#include "tests/support/screens/ScreenProbe.h"

#include "platform/shell/FrameRenderer.h"
#include "platform/ui/Visibility.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace screentest {

ScreenProbe::ScreenProbe(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}

std::vector<std::string> ScreenProbe::texts() const
{
    window_->layoutIfNeeded();
    std::vector<std::string> texts;
    for (auto& shown : ui::Visibility::visibleTexts(*window_)) {
        texts.push_back(std::move(shown.text));
    }
    return texts;
}

bool ScreenProbe::shows(const std::string& text) const
{
    const auto seen = texts();
    return std::find(seen.begin(), seen.end(), text) != seen.end();
}

bool ScreenProbe::tap(const std::string& text) const
{
    window_->layoutIfNeeded();
    const auto seen = ui::Visibility::visibleTexts(*window_);
    // Walks the list from its end, so when several views show the same text, the last one listed
    // is tapped.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        if (it->text == text) {
            const auto area = ui::Visibility::visibleRect(*it->view);
            window_->sendTap({area->midX(), area->midY()});
            return true;
        }
    }
    return false;
}

std::shared_ptr<graphics::Bitmap> ScreenProbe::render() const
{
    shell::FrameRenderer renderer(1);
    auto frame = renderer.render(*window_);
    EXPECT_TRUE(frame) << (frame ? "" : frame.error().message);
    return frame ? *frame : nullptr;
}

std::uint32_t ScreenProbe::pixel(graphics::Point point) const
{
    auto frame = render();
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    // Conversion truncates toward zero, so a point such as (-0.5, 3) becomes x 0 and passes this
    // check. A point outside the frame, or a missing frame, records a failure without ending the
    // test.
    if (!frame || x < 0 || y < 0 || x >= frame->width() || y >= frame->height()) {
        ADD_FAILURE() << "no pixel at " << point.x << ", " << point.y;
        return 0xff000000u;
    }
    return frame->pixel(x, y);
}

} // namespace screentest
