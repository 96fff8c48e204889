/*
 * Builds and lays out the strip for one banner. build makes the labels, adopts the banner's side
 * views and installs the tap recognizer. heightForWidth and layoutSubviews both use textWidth, so
 * the height measured before the view is attached matches the layout it later gets. The banner is
 * held weakly.
 */
#include "platform/kits/BannerView.h"

#include "platform/kits/Banner.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace kits {

std::shared_ptr<BannerView> BannerView::create(const std::shared_ptr<Banner>& banner)
{
    auto view = std::make_shared<BannerView>(banner);
    view->build();
    return view;
}

BannerView::BannerView(const std::shared_ptr<Banner>& banner)
    : banner_(banner), leftView_(banner->leftView()), rightView_(banner->rightView())
{
}

void BannerView::build()
{
    // create received a live banner, so the lock succeeds while build runs.
    auto banner = banner_.lock();
    setIdentifier("banner");
    setBackgroundColor(banner->backgroundColor());

    titleLabel_ = ui::Label::create();
    titleLabel_->setFont(graphics::Font::boldSystemFont(17));
    titleLabel_->setTextColor(graphics::Color::whiteColor());
    titleLabel_->setTextAlignment(graphics::TextAlignment::left);
    titleLabel_->setText(banner->title());
    addSubview(titleLabel_);

    subtitleLabel_ = ui::Label::create();
    subtitleLabel_->setFont(graphics::Font::systemFont(15));
    subtitleLabel_->setTextColor(graphics::Color::whiteColor());
    subtitleLabel_->setTextAlignment(graphics::TextAlignment::left);
    // Zero lines with word wrapping lets the subtitle take as many lines as the width needs, and
    // heightForWidth measures that.
    subtitleLabel_->setNumberOfLines(0);
    subtitleLabel_->setLineBreakMode(graphics::LineBreakMode::byWordWrapping);
    subtitleLabel_->setText(banner->subtitle());
    addSubview(subtitleLabel_);

    for (const auto& side : {leftView_, rightView_}) {
        if (side) {
            // A side view is first taken out of any earlier parent before being added here.
            side->removeFromSuperview();
            addSubview(side);
        }
    }

    std::weak_ptr<Banner> weakBanner = banner_;
    addGestureRecognizer(ui::TapGestureRecognizer::create([weakBanner](ui::GestureRecognizer& recognizer) {
        // Only a finished tap counts as the banner's tap.
        if (recognizer.state() != ui::GestureState::ended) {
            return;
        }
        // The capture is weak so the recognizer, held through the banner's own view, does not keep
        // the banner alive.
        if (auto tapped = weakBanner.lock()) {
            tapped->tap();
        }
    }));
}

void BannerView::setTopInset(double inset)
{
    // A negative inset clamps to 0.
    topInset_ = std::max(0.0, inset);
    setNeedsLayout();
}

double BannerView::textWidth(double width) const
{
    // Example: width 375 with both side views uses 24 + 48 + 48 = 120, leaving 255. Narrower
    // widths clamp to 0.
    double used = 2 * padding;
    if (leftView_) {
        used += sideViewSize + padding;
    }
    if (rightView_) {
        used += sideViewSize + padding;
    }
    return std::max(0.0, width - used);
}

double BannerView::heightForWidth(double width) const
{
    const double textW = textWidth(width);
    const double text = titleLabel_->intrinsicContentSizeForWidth(textW).height +
                        subtitleLabel_->intrinsicContentSizeForWidth(textW).height;
    // Example: text heights 20 + 18 plus 24 of padding make 62, which rises to the minimum of 64;
    // with a 20 inset the result is 84.
    return topInset_ + std::max(minimumHeight, text + 2 * padding);
}

void BannerView::layoutSubviews()
{
    const auto area = bounds();
    const double contentTop = topInset_;
    const double contentHeight = std::max(0.0, area.height() - topInset_);
    const double textW = textWidth(area.width());
    double x = padding;
    if (leftView_) {
        // Side views are centred vertically in the area below the inset.
        leftView_->setFrame({x, contentTop + (contentHeight - sideViewSize) / 2, sideViewSize, sideViewSize});
        x += sideViewSize + padding;
    }
    if (rightView_) {
        rightView_->setFrame({area.width() - padding - sideViewSize,
                              contentTop + (contentHeight - sideViewSize) / 2, sideViewSize, sideViewSize});
    }
    const double titleH = titleLabel_->intrinsicContentSizeForWidth(textW).height;
    const double subtitleH = subtitleLabel_->intrinsicContentSizeForWidth(textW).height;
    // Centres the title and subtitle block. If the block is taller than the area, it starts at the
    // content top instead.
    double y = contentTop + std::max(0.0, (contentHeight - titleH - subtitleH) / 2);
    titleLabel_->setFrame({x, y, textW, titleH});
    y += titleH;
    subtitleLabel_->setFrame({x, y, textW, subtitleH});
}

} // namespace kits
