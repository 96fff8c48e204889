/*
 * Carries out one transition between two controllers, choosing a push, a presentation or a close
 * from the segue's kind.
 */
#include "platform/ui/StoryboardSegue.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui {

StoryboardSegue::StoryboardSegue(std::optional<std::string> identifier,
                                 std::shared_ptr<ViewController> source,
                                 std::shared_ptr<ViewController> destination, SegueKind kind, bool animated)
    : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination)),
      kind_(kind), animated_(animated)
{
}

void StoryboardSegue::perform()
{
    // With either controller missing, nothing happens.
    if (!source_ || !destination_) {
        return;
    }
    switch (kind_) {
    case SegueKind::show:
        // Pushes when the source sits in a navigation container; otherwise it falls back to
        // presenting.
        if (auto navigation = source_->navigationController()) {
            navigation->pushViewController(destination_, animated_);
        } else {
            source_->present(destination_, animated_);
        }
        break;
    case SegueKind::present:
        source_->present(destination_, animated_);
        break;
    case SegueKind::close:
        // Close acts on the source alone; the destination goes unused but still has to be non-null
        // to get past the check above.
        source_->close(animated_);
        break;
    }
}

} // namespace ui
