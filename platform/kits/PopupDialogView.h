#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace kits {

class PopupDialogContainerView;
class PopupDialogOverlayView;

// A dialog's root view, covering the screen: the overlay across all of it and the container centred on
// top, as wide as the preferred width allows (never wider than the screen less a margin each side) and
// moved by the pan that drags it.
class PopupDialogView : public ui::View {
public:
    static constexpr double margin = 10;

    static std::shared_ptr<PopupDialogView> create(double preferredWidth);
    explicit PopupDialogView(double preferredWidth);
    std::string className() const override { return "PopupDialogView"; }

    const std::shared_ptr<PopupDialogOverlayView>& overlayView() const { return overlay_; }
    const std::shared_ptr<PopupDialogContainerView>& containerView() const { return container_; }

    double preferredWidth() const { return preferredWidth_; }
    // The container's frame when resting at the centre, moved down by `offset`.
    graphics::Rect containerFrame(double offset = 0) const;
    double panOffset() const { return panOffset_; }
    void setPanOffset(double offset);

protected:
    void layoutSubviews() override;

private:
    double preferredWidth_;
    double panOffset_ = 0;
    std::shared_ptr<PopupDialogOverlayView> overlay_;
    std::shared_ptr<PopupDialogContainerView> container_;
};

} // namespace kits
