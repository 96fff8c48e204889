#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Label;
}

namespace kits {

class Banner;

// The strip a banner draws: its colour, the title over the subtitle, and the left and right views at
// the sides. A tap anywhere on it is the banner's tap. Scripts find it by the identifier "banner".
class BannerView : public ui::View {
public:
    static constexpr double minimumHeight = 64;
    static constexpr double padding = 12;
    static constexpr double sideViewSize = 36;

    static std::shared_ptr<BannerView> create(const std::shared_ptr<Banner>& banner);
    explicit BannerView(const std::shared_ptr<Banner>& banner);
    std::string className() const override { return "BannerView"; }

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Label> subtitleLabel() const { return subtitleLabel_; }

    // The height the banner needs at `width`, top inset included.
    double heightForWidth(double width) const;
    // Room kept clear above the text when the banner comes from the top (the status bar).
    void setTopInset(double inset);

protected:
    void layoutSubviews() override;

private:
    void build();
    double textWidth(double width) const;

    std::weak_ptr<Banner> banner_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> subtitleLabel_;
    std::shared_ptr<ui::View> leftView_;
    std::shared_ptr<ui::View> rightView_;
    double topInset_ = 0;
};

} // namespace kits
