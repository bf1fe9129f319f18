#pragma once

namespace varnock {

// The process entry: sets up the program, opens its first window and runs the message loop
// until the program ends. Gives the exit code 0.
int startProgram();

}  // namespace varnock
