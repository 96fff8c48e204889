#pragma once

#include "platform/graphics/Image.h"

#include <vector>

// Handing a decoded page's memory back to the system takes milliseconds. Where the gallery may hold
// the last reference to such images, it drops them through here: the references go to a worker,
// and the images go there, so the main thread never waits for it.
void releaseOffMainThread(std::vector<graphics::ImagePtr> images);
void releaseOffMainThread(graphics::ImagePtr image);
