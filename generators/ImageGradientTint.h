#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <vector>

// A new image of `image`'s size and scale whose covered pixels show a vertical gradient of `colors`, the
// first colour along the bottom edge and the last along the top; only `image`'s alpha counts, its stored
// rows are used in the order they are stored. Never null: without a drawing context (zero width or
// height) it is the empty image.
std::shared_ptr<const graphics::Image> gradientTinted(const graphics::Image& image,
                                                      const std::vector<graphics::Color>& colors);
