#pragma once

#include <string>

// The machine field of the system's `uname` record, up to its first NUL, as ASCII text (a byte
// outside ASCII becomes '?'). When `uname` fails the field stays zeroed and the text is empty.
std::string deviceModelIdentifier();
