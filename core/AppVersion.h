#pragma once

#include <string>

// The bundle's "CFBundleShortVersionString", looked up once per process on the first read. Empty when
// the information dictionary has no such text.
const std::string& appVersion();

// Tests: how many times the information dictionary was consulted for it (0 or 1).
int appVersionLookupCount();
