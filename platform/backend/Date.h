#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

// Backend timestamps: UTC, millisecond precision, as the wire carries them.
using Date = std::chrono::sys_time<std::chrono::milliseconds>;

// "2024-03-01T12:00:05.250Z"
std::string formatIsoDate(Date date);
// Accepts "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)"; anything else gives none.
std::optional<Date> parseIsoDate(std::string_view text);

} // namespace backend
