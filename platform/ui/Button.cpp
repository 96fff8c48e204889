/*
 * Keeps per-state images, titles and title colours in maps keyed by the raw control-state bits,
 * resolves a state by its own entry, then selected, then normal, and lays out the resolved image
 * and title side by side for sizing and drawing. Setters that change content invalidate both the
 * intrinsic size and the display, while a title-colour change only redraws. arrange() is
 * recomputed from the current state and bounds on each draw and drawingBounds call, so no layout
 * is cached between them.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>

namespace ui {

namespace {

// The platform pads a title above and below; an empty button still has a size to tap.
constexpr double titlePadding = 6;
// Both dimensions returned by intrinsicContentSize when neither the normal image nor the normal
// title gives a positive width or height.
constexpr double emptySize = 30;
// Value passed to beginTransparencyLayer around a highlighted system button's drawing.
constexpr double highlightedDimming = 0.2;

// Keys are the raw state bits, so a combined state such as highlighted|selected is its own entry,
// distinct from either flag alone.
unsigned bits(ControlState state)
{
    return static_cast<unsigned>(state);
}

} // namespace

std::shared_ptr<Button> Button::create(ButtonType type, graphics::Rect frame)
{
    return std::make_shared<Button>(type, frame);
}

Button::Button(ButtonType type, graphics::Rect frame) : Control(frame), type_(type) {}

// A combination without its own entry goes straight to normal unless it includes selected. With
// only normal and selected titles set, highlighted|selected yields the selected title, while
// highlighted|disabled yields the normal one.
template <typename T> std::optional<T> Button::lookup(const std::map<unsigned, T>& values, ControlState state)
{
    if (auto it = values.find(bits(state)); it != values.end()) {
        return it->second;
    }
    // Highlighted-and-selected falls back to selected before normal.
    if (hasState(state, ControlState::selected)) {
        if (auto it = values.find(bits(ControlState::selected)); it != values.end()) {
            return it->second;
        }
    }
    if (auto it = values.find(bits(ControlState::normal)); it != values.end()) {
        return it->second;
    }
    return std::nullopt;
}

void Button::contentChanged()
{
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Button::setImage(graphics::ImagePtr image, ControlState state)
{
    // operator[] inserts an empty slot when the state had none; the erase below removes it again,
    // so a null image never stays behind as an entry that would hide the fallback.
    auto& slot = images_[bits(state)];
    // Only re-setting the same non-null image returns early; a null image always reaches the erase
    // and the invalidation.
    if (slot == image && image) {
        return;
    }
    if (image) {
        slot = std::move(image);
    } else {
        images_.erase(bits(state));
    }
    contentChanged();
}

graphics::ImagePtr Button::imageForState(ControlState state) const
{
    return lookup(images_, state).value_or(nullptr);
}

void Button::setTitle(std::optional<std::string> title, ControlState state)
{
    // Skips only when the resolved title is unchanged and the state's own entry exists exactly
    // when a title is given. Setting a state to the title it was inheriting still stores an entry,
    // so later changes to normal no longer reach it.
    if (titleForState(state) == title && titles_.contains(bits(state)) == title.has_value()) {
        return;
    }
    if (title) {
        titles_[bits(state)] = std::move(*title);
    } else {
        titles_.erase(bits(state));
    }
    contentChanged();
}

std::optional<std::string> Button::titleForState(ControlState state) const
{
    return lookup(titles_, state);
}

void Button::setTitleColor(std::optional<graphics::Color> color, ControlState state)
{
    if (color) {
        titleColors_[bits(state)] = *color;
    } else {
        titleColors_.erase(bits(state));
    }
    setNeedsDisplay();
}

graphics::Color Button::titleColorForState(ControlState state) const
{
    // With no stored colour for the state or its fallbacks, disabled gets Color::white(0.5, 0.7),
    // and other states get the tint colour on system buttons and white on custom ones.
    if (auto color = lookup(titleColors_, state)) {
        return *color;
    }
    if (hasState(state, ControlState::disabled)) {
        return graphics::Color::white(0.5, 0.7);
    }
    return type_ == ButtonType::system ? tintColor() : graphics::Color::whiteColor();
}

void Button::setTitleFont(graphics::Font font)
{
    if (font == titleFont_) {
        return;
    }
    titleFont_ = std::move(font);
    contentChanged();
}

graphics::Size Button::intrinsicContentSize() const
{
    // Sized from the normal state alone, so a larger image or title in another state does not
    // change the intrinsic size.
    const auto image = imageForState(ControlState::normal);
    const auto title = titleForState(ControlState::normal);
    graphics::Size size{0, 0};
    if (image && !image->isEmpty()) {
        size = image->size();
    }
    if (title && !title->empty()) {
        graphics::TextStyle style;
        style.font = titleFont_;
        const auto text = graphics::TextLayout(*title, style).measure();
        // Widths add because image and title sit side by side; height is the taller of the image
        // and the text plus padding. A 20x20 image with a 40x18 title gives 60 by max(20, 18+12) =
        // 30.
        size.width += text.width;
        size.height = std::max(size.height, text.height + 2 * titlePadding);
    }
    if (size.width <= 0 && size.height <= 0) {
        return {emptySize, emptySize};
    }
    return size;
}

Button::Arrangement Button::arrange() const
{
    const auto b = bounds();
    const auto current = state();
    Arrangement arranged;
    auto image = imageForState(current);
    // An empty image counts as no image: it takes no width and is not drawn.
    if (image && image->isEmpty()) {
        image = nullptr;
    }
    const auto title = titleForState(current);

    graphics::Size imageSize = image ? image->size() : graphics::Size{};
    graphics::Size titleSize{};
    graphics::TextStyle style;
    style.font = titleFont_;
    style.color = titleColorForState(current);
    style.alignment = graphics::TextAlignment::left;
    if (title && !title->empty()) {
        titleSize = graphics::TextLayout(*title, style).measure();
        // The title is clipped to the width left beside the image's unscaled size, never below
        // zero.
        titleSize.width = std::min(titleSize.width, std::max(0.0, b.width() - imageSize.width));
    }
    // Shrink an image that does not fit, keeping its proportions.
    const double roomWidth = std::max(0.0, b.width() - titleSize.width);
    // Bounds 100x40, a title 60 wide and a 50x50 image give room 40 and factor min(40/50, 40/50) =
    // 0.8, so the image becomes 40x40. The positive-size check keeps the division away from zero.
    if (image && (imageSize.width > roomWidth || imageSize.height > b.height()) && imageSize.width > 0 &&
        imageSize.height > 0) {
        const double factor = std::min(roomWidth / imageSize.width, b.height() / imageSize.height);
        imageSize = {imageSize.width * factor, imageSize.height * factor};
    }
    const double total = imageSize.width + titleSize.width;
    double x = b.minX() + (b.width() - total) / 2;
    if (image) {
        // A system button tints images left on automatic, and any button tints images marked
        // alwaysTemplate; custom buttons draw automatic images in their own colours.
        const bool templated =
            image->renderingMode() == graphics::RenderingMode::alwaysTemplate ||
            (type_ == ButtonType::system && image->renderingMode() == graphics::RenderingMode::automatic);
        if (templated) {
            if (image->renderingMode() != graphics::RenderingMode::alwaysTemplate) {
                image = image->withRenderingMode(graphics::RenderingMode::alwaysTemplate);
            }
            arranged.tint = tintColor();
        }
        arranged.image = image;
        arranged.imageRect = {x, b.minY() + (b.height() - imageSize.height) / 2, imageSize.width,
                              imageSize.height};
        x += imageSize.width;
    }
    // titleSize stays zero for an absent or empty title, and a title clipped to zero width is
    // dropped too, so no layout is built for either.
    if (titleSize.width > 0) {
        arranged.title.emplace(*title, style);
        arranged.titleRect = {x, b.minY(), titleSize.width, b.height()};
    }
    return arranged;
}

std::optional<graphics::Rect> Button::drawingBounds() const
{
    const auto arranged = arrange();
    // With neither image nor title this returns an empty Rect, not nullopt.
    graphics::Rect painted = arranged.image ? arranged.imageRect : graphics::Rect{};
    if (arranged.title) {
        painted = painted.united(arranged.title->paintedRect(arranged.titleRect));
    }
    return painted;
}

void Button::draw(graphics::GraphicsContext& context, graphics::Rect)
{
    const auto arranged = arrange();
    // Only system buttons dim; the layer closes after both image and title are drawn, so it covers
    // them together.
    const bool dim = type_ == ButtonType::system && isHighlighted();
    if (dim) {
        context.beginTransparencyLayer(highlightedDimming);
    }
    if (arranged.image) {
        context.drawImageUpright(*arranged.image, arranged.imageRect, graphics::ContentMode::scaleToFill,
                                 arranged.tint);
    }
    if (arranged.title) {
        arranged.title->draw(context, arranged.titleRect);
    }
    if (dim) {
        context.endTransparencyLayer();
    }
}

} // namespace ui
