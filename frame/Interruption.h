#pragma once
// Interruption: SIGINT, SIGTERM and SIGHUP (a closed terminal) end a run of the frame in order instead of letting it go on
// (a shell starts a background job with SIGINT ignored) or killing it half-way. The first signal
// is noted: the run's waits end within seconds, the frame's HART channel aborts the DTM's exchange
// with the device (so that a request the device keeps delaying ends too), nothing is saved, the
// DTM is released, and the process exits with 128 + the signal's number. A run still going
// kWindDownLimit after the signal (a call that does not return) is ended there with that code; a
// second signal ends it at once.
//
//   InstallInterruptionHandlers();                    // main, once
//   PostOnInterruption(window, kAbortMessage);        // the window's thread hears of it
//   if (Interrupted()) return Fail("interrupted");
//
// The handlers are the process's. Any thread.

#include "platform/windows/WinUser.h"

#include <chrono>
#include <string>
#include <vector>

namespace wren::frame {

// How long an interrupted run may take to end in order.
inline constexpr std::chrono::seconds kWindDownLimit{10};
// How long any one wait of the frame lasts once the run is interrupted.
inline constexpr std::chrono::seconds kInterruptedWaitLimit{2};

// Takes SIGINT, SIGTERM and SIGHUP, whatever their disposition was (ignored in a background job).
void InstallInterruptionHandlers();
// The signal that interrupted the run; 0 while none did.
int InterruptingSignal();
inline bool Interrupted() { return InterruptingSignal() != 0; }
// The exit code of an interrupted run: 128 + the signal's number.
int InterruptedExitCode();
// The signal's name ("SIGINT").
const char* InterruptingSignalName();

// Posts the message to the window when the run is interrupted (at once when it was already), from
// a thread of its own: the window's thread hears of it in its message loop, also while it waits
// inside a call of the DTM. Until StopPostingOnInterruption; a window that is gone takes nothing.
void PostOnInterruption(HWND window, UINT message);
void StopPostingOnInterruption(HWND window);

// What the run has put on disk ("/x/wren.dtm was saved"), for an interrupted run to tell instead
// of "saved nothing". Any thread.
void NoteWrittenToDisk(const std::string& what);
std::vector<std::string> WrittenToDisk();

}  // namespace wren::frame
