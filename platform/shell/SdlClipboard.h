#pragma once

#include "platform/services/WindowClipboard.h"

namespace shell {

// The clipboard of SDL's video subsystem, shared with other applications through the window system.
// Valid while SDL's video subsystem runs.
class SdlClipboard : public services::WindowClipboard {
public:
    bool setText(const std::string& text) override;
    std::optional<std::string> text() const override;
};

} // namespace shell
