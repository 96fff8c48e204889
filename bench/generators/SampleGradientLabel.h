#pragma once

#include "generators/GradientLabel.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <memory>

namespace benchsupport {

// The text generator's label as the benchmarks draw it: a few lines of large centred text in a warm
// gradient.
inline std::shared_ptr<GradientLabel> sampleGradientLabel(graphics::Rect frame)
{
    auto label = GradientLabel::create(frame);
    label->setText("Make it a good day");
    label->setFont(graphics::Font("Avenir-Heavy", 40));
    label->setTextAlignment(graphics::TextAlignment::center);
    label->setNumberOfLines(0);
    label->setGradientFrom(graphics::Color::fromHex(0xff5f6d));
    label->setGradientTo(graphics::Color::fromHex(0xffc371));
    return label;
}

} // namespace benchsupport
