/*
 * Copies a backend "Data" object's fields into a gallery entry, checking the kind of each value
 * before taking it.
 */
#include "gallery/Wallpaper.h"

#include "platform/backend/Object.h"

Wallpaper::Wallpaper(std::shared_ptr<const graphics::Image> image) : image(std::move(image)) {}

void Wallpaper::update(const backend::Object& object)
{
    if (auto file = object.get("image"); file && file->isFile()) {
        imageData = file->asFile();
    }
    if (auto objectId = object.objectId()) {
        serverObjectID = *objectId;
    }
    if (auto order = object.get("order"); order && order->isInteger()) {
        number = order->asInteger();
    }
    // Without a Boolean "isAd", the update ends here and leaves isAd and adLink as they were. A
    // false "isAd" still goes on to read "adLink".
    auto ad = object.get("isAd");
    if (!ad || !ad->isBoolean()) {
        return;
    }
    // asBoolean is dereferenced only after isBoolean has confirmed the kind.
    isAd = *ad->asBoolean();
    if (auto link = object.get("adLink"); link && link->isText()) {
        adLink = link->asText();
    }
}
