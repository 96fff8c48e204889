/*
 * Builds and measures content made from a title, a message and an image. create fills the image
 * view and labels, and applyAppearance sets their fonts and colours. heightForWidth and
 * layoutSubviews use the same arithmetic, so the measured height fits the frames laid out. The
 * labels are centred and wrap at words with no line limit.
 */
#include "platform/kits/PopupDialogDefaultView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace kits {

PopupDialogDefaultView::Appearance& PopupDialogDefaultView::appearance()
{
    // One instance per process, created on first use.
    static Appearance shared;
    return shared;
}

std::shared_ptr<PopupDialogDefaultView> PopupDialogDefaultView::create(std::string title, std::string message,
                                                                       graphics::ImagePtr image)
{
    auto view = std::make_shared<PopupDialogDefaultView>();
    view->imageView_->setImage(std::move(image));
    view->titleLabel_->setText(std::move(title));
    view->messageLabel_->setText(std::move(message));
    for (const auto& sub : std::initializer_list<std::shared_ptr<ui::View>>{
             view->imageView_, view->titleLabel_, view->messageLabel_}) {
        view->addSubview(sub);
    }
    return view;
}

PopupDialogDefaultView::PopupDialogDefaultView()
    : imageView_(ui::ImageView::create()), titleLabel_(ui::Label::create()),
      messageLabel_(ui::Label::create())
{
    imageView_->setContentMode(ui::ContentMode::scaleAspectFill);
    imageView_->setClipsToBounds(true);
    for (const auto& label : {titleLabel_, messageLabel_}) {
        label->setTextAlignment(graphics::TextAlignment::center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(graphics::LineBreakMode::byWordWrapping);
    }
    applyAppearance(appearance());
}

void PopupDialogDefaultView::applyAppearance(const Appearance& look)
{
    titleLabel_->setFont(look.titleFont);
    titleLabel_->setTextColor(look.titleColor);
    messageLabel_->setFont(look.messageFont);
    messageLabel_->setTextColor(look.messageColor);
    setNeedsLayout();
}

double PopupDialogDefaultView::imageHeight(double width) const
{
    const auto& image = imageView_->image();
    // A null, empty or zero-width image takes no space, which also avoids dividing by zero below.
    if (!image || image->isEmpty() || image->size().width <= 0) {
        return 0;
    }
    // The image is scaled to the full width, keeping its aspect ratio: a 400×200 image at width
    // 300 is 150 high.
    return width * image->size().height / image->size().width;
}

double PopupDialogDefaultView::heightForWidth(double width) const
{
    // The text is inset by padding on each side, so any width under 30 leaves zero text width.
    const double textWidth = std::max(0.0, width - 2 * padding);
    const double title = titleLabel_->intrinsicContentSizeForWidth(textWidth).height;
    const double message = messageLabel_->intrinsicContentSizeForWidth(textWidth).height;
    // Spacing is added only between two non-empty texts, and padding above and below only when
    // there is any text. At width 340 with no image, a title of 20 and a message of 40 give 20 + 8
    // + 40 + 30 = 98.
    const double gap = title > 0 && message > 0 ? spacing : 0;
    const double text = title + gap + message;
    return imageHeight(width) + (text > 0 ? text + 2 * padding : 0);
}

void PopupDialogDefaultView::layoutSubviews()
{
    const double width = bounds().width();
    const double textWidth = std::max(0.0, width - 2 * padding);
    const double image = imageHeight(width);
    imageView_->setFrame({0, 0, width, image});
    const double title = titleLabel_->intrinsicContentSizeForWidth(textWidth).height;
    const double message = messageLabel_->intrinsicContentSizeForWidth(textWidth).height;
    // Follows heightForWidth's order: the image, then padding, the title, spacing when both texts
    // are present, and the message.
    double y = image + padding;
    titleLabel_->setFrame({padding, y, textWidth, title});
    y += title + (title > 0 && message > 0 ? spacing : 0);
    messageLabel_->setFrame({padding, y, textWidth, message});
}

} // namespace kits
