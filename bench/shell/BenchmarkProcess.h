#pragma once

namespace shellbench {

// What every shell benchmark needs, once per process: the application's classes and resources, and
// folders of its own (one scratch folder, removed when the program ends) instead of the user's. The
// application's console lines are kept off standard output, which the benchmark report owns (a JSON
// report must stay JSON).
void prepareProcess();

} // namespace shellbench
