// The interrupt signal (SIGINT). The handler only records a key press in the
// Ctrl-C state of the current application; the menu that answers it runs
// between two time steps. Every file operation ignores SIGINT while it works;
// at their end writers install the handler again and readers restore the
// default action.
#pragma once

#include <csignal>

namespace zentrova {

// The Ctrl-C state the handler sets (none: key presses are recorded nowhere).
void SetCtrlCState(volatile std::sig_atomic_t* state);

extern "C" void CtrlCHandler(int signalNumber);
void InstallCtrlCHandler();
void RestoreCtrlCDefault();
void IgnoreCtrlC();

inline constexpr char kCtrlCMessage[] = "\nCntr-C pressed! please wait...\n\n";

}  // namespace zentrova
