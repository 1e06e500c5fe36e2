// The signals that end zrhost (host.h): the handler takes away what the
// job has in flight, all of it async-signal-safe, and then ends the
// process by the same signal, so that the exit status is the signal's.
// The profile needs nothing: the job's writes to it are held in the
// process (ProfileHold) and go with it.

#include <signal.h>

#include "host.h"
#include "output.h"

namespace zrhost {
namespace {

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void OnExitSignal(int signal) {
  ZrPendingRemoveAll();   // temporary files and scratch folders
  UndoOutputsOnSignal();  // old targets keep their names, second names go
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

}  // namespace

void CatchExitSignals() {
  struct sigaction action = {};
  action.sa_handler = OnExitSignal;
  // One handler at a time: the others wait while it runs.
  sigemptyset(&action.sa_mask);
  for (int s : kExitSignals) sigaddset(&action.sa_mask, s);
  // A signal ignored when zrhost starts stays ignored, as the shell or
  // nohup asked (a background job, a run that outlives its terminal).
  for (int s : kExitSignals) {
    struct sigaction before = {};
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

}  // namespace zrhost
