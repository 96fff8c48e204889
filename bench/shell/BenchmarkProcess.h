#pragma once

namespace shellbench {

// What every shell benchmark needs, once per process: the application's resources named for the main
// bundle, and folders of its own (one scratch folder, removed when the program ends) instead of the user's.
// The application's console lines are kept off standard output, which the benchmark report owns (a JSON
// report must stay JSON).
void prepareProcess();

} // namespace shellbench
