#pragma once

namespace shell {

// Makes ApplicationMain hand over to the front end the command line asks for: the SDL window by
// default, the headless runner with --headless. Call once, before ApplicationMain.
void installFrontEnd();

} // namespace shell
