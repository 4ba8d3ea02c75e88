// The interrupt signal (SIGINT). The handler only records a key press in the
// Ctrl-C state of the current application; the menu that answers it runs
// between two time steps. Every file operation ignores SIGINT while it works;
// at their end writers install the handler again and readers restore the
// default action, but only before the first time step: while the time loop
// runs (KeepCtrlCHandler(true)) readers install the handler again too, so a
// key press during a dated grid reload or a station read reaches the menu.
#pragma once

#include <csignal>

namespace zentrova {

// The Ctrl-C state the handler sets (none: key presses are recorded nowhere).
void SetCtrlCState(volatile std::sig_atomic_t* state);

extern "C" void CtrlCHandler(int signalNumber);
void InstallCtrlCHandler();
void RestoreCtrlCDefault();
// While set, RestoreCtrlCDefault installs the handler instead.
void KeepCtrlCHandler(bool keep);
void IgnoreCtrlC();

inline constexpr char kCtrlCMessage[] = "\nCntr-C pressed! please wait...\n\n";

}  // namespace zentrova
