/*
 * Switches SIGINT between recording, ignoring and the default action, all through one sigaction
 * helper. The handler needs the state pointer to be set beforehand, or a key press leaves no
 * trace.
 */
#include "core/signals.h"

#include <unistd.h>

namespace zentrova {
namespace {

volatile std::sig_atomic_t* volatile g_ctrlCState = nullptr;
bool g_keepHandler = false;

void SetDisposition(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void SetCtrlCState(volatile std::sig_atomic_t* state) { g_ctrlCState = state; }

extern "C" void CtrlCHandler(int) {
  // Further presses stay ignored until the handler or default action is installed again.
  SetDisposition(SIG_IGN);
  volatile std::sig_atomic_t* state = g_ctrlCState;
  if (state != nullptr && *state == 0) {
    *state = 1;
    // write may be called in a signal handler, unlike stdio.
    const ssize_t written = write(STDOUT_FILENO, kCtrlCMessage, sizeof kCtrlCMessage - 1);
    (void)written;
  }
}

void InstallCtrlCHandler() { SetDisposition(CtrlCHandler); }
void RestoreCtrlCDefault() { SetDisposition(g_keepHandler ? CtrlCHandler : SIG_DFL); }
void KeepCtrlCHandler(bool keep) { g_keepHandler = keep; }
void IgnoreCtrlC() { SetDisposition(SIG_IGN); }

}  // namespace zentrova
