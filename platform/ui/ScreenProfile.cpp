/*
 * Defines the phone and tablet profiles and keeps the current profile in a function-local static.
 * named maps "phone" and "tablet" to their factories and returns nullopt for anything else.
 */
#include "platform/ui/ScreenProfile.h"

namespace ui {

namespace {

ScreenProfile& currentProfile()
{
    // The static is built on first use, so current() returns the phone profile until setCurrent
    // runs.
    static ScreenProfile profile = ScreenProfile::phone();
    return profile;
}

} // namespace

ScreenProfile ScreenProfile::phone()
{
    return {"phone", {390, 844}, 3, false, 47};
}

ScreenProfile ScreenProfile::tablet()
{
    return {"tablet", {820, 1180}, 2, true, 24};
}

std::optional<ScreenProfile> ScreenProfile::named(const std::string& name)
{
    if (name == "phone") {
        return phone();
    }
    if (name == "tablet") {
        return tablet();
    }
    return std::nullopt;
}

const ScreenProfile& ScreenProfile::current()
{
    return currentProfile();
}

void ScreenProfile::setCurrent(ScreenProfile profile)
{
    // Assigns into the same stored object, so a reference obtained earlier from current() sees the
    // new profile.
    currentProfile() = std::move(profile);
}

} // namespace ui
