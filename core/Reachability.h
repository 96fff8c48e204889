#pragma once

// True only when the zero IPv4 address (the default route) is reachable and no connection has to be
// brought up first. Asks the platform on every call and keeps nothing.
bool isConnectedToNetwork();
