#pragma once

#include "platform/ui/InterfaceDescription.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class ViewController;

/*
 * One transition between two screens of a storyboard, made when a control fires it or code performs
 * it. The destination exists (created, not loaded) when the source's `prepare` sees the segue;
 * `perform` then shows it: `show` pushes onto the source's navigation container, or presents when
 * there is none; `present` always presents.
 */
class StoryboardSegue {
public:
    StoryboardSegue(std::optional<std::string> identifier, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination, SegueKind kind, bool animated);

    const std::optional<std::string>& identifier() const { return identifier_; }
    const std::shared_ptr<ViewController>& source() const { return source_; }
    const std::shared_ptr<ViewController>& destination() const { return destination_; }
    SegueKind kind() const { return kind_; }
    bool isAnimated() const { return animated_; }

    void perform();

private:
    std::optional<std::string> identifier_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
    SegueKind kind_;
    bool animated_;
};

} // namespace ui
