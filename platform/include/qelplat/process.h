// The program's own process: where its file lies, and its heap.
#pragma once

#include <string>

namespace plat {

// The folder holding the running program file, with a trailing '/'; empty when
// it cannot be read.
std::string programFolder();
// Makes that folder the current one, so "./" names the files beside the program
// wherever it was started from; false when it could not.
bool enterProgramFolder();
// Hands the free pages inside the heap back to the system (after loading, whose
// freed buffers would stay resident otherwise).
void returnFreeHeap();

} // namespace plat
