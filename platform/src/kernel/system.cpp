// System facts (version, clock, process id, MulDiv, the last error) and the
// test controls that decide them.

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

namespace zrwin {
namespace {

struct Injection {
  int skip = 0;
  int fail = 0;
  int calls = 0;
};

struct System {
  BYTE major = 4, minor = 0;
  DWORD processId = 0;  // 0: the real one
  DWORD clock = 0;
  DWORD autoAdvance = 1;
  bool localTimeFixed = false;
  SYSTEMTIME localTime{};
  std::map<int, Injection> injections;
};

// The injections are counted by calls from any thread.
std::mutex gInjectionLock;

// The kinds the library names (below 128) are counted without the lock; the
// lock is taken only while a kind is set to skip or fail calls.
struct CountedKind {
  std::atomic<int> calls{0};
  std::atomic<bool> armed{false};
  Injection set;  // skip and fail, under the lock
};
constexpr int kCountedKinds = 128;
CountedKind gCounted[kCountedKinds];
CountedKind *Counted(int kind) { return kind >= 0 && kind < kCountedKinds ? &gCounted[kind] : nullptr; }

bool TakeInjection(Injection &in) {
  if (in.skip > 0) {
    --in.skip;
    return false;
  }
  if (in.fail > 0) {
    --in.fail;
    return true;
  }
  return false;
}

// Each thread has its own last error, as on Windows.
thread_local DWORD tLastError = 0;

System &State() {
  static System *s = new System;
  return *s;
}

}  // namespace

bool FailThisCall(int kind) {
  if (CountedKind *c = Counted(kind)) {
    c->calls.fetch_add(1, std::memory_order_relaxed);
    if (!c->armed.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> held(gInjectionLock);
    bool fail = TakeInjection(c->set);
    c->armed.store(c->set.skip > 0 || c->set.fail > 0, std::memory_order_release);
    return fail;
  }
  std::lock_guard<std::mutex> held(gInjectionLock);
  Injection &in = State().injections[kind];
  ++in.calls;
  return TakeInjection(in);
}

bool CallsMayFail(int kind) {
  if (CountedKind *c = Counted(kind)) {
    std::lock_guard<std::mutex> held(gInjectionLock);
    return c->set.fail > 0;
  }
  auto it = State().injections.find(kind);
  return it != State().injections.end() && it->second.fail > 0;
}

void ResetStrings();
void ResetPaths();

void ResetKernel() {
  {
    std::lock_guard<std::mutex> held(gInjectionLock);
    State() = System{};
    for (CountedKind &c : gCounted) {
      c.set = Injection{};
      c.armed.store(false);
      c.calls.store(0);
    }
  }
  tLastError = 0;
  ResetStrings();
  ResetPaths();
  ResetProfileHolds();
}

DWORD ClockNow() { return State().clock; }

void SetOutOfMemory() { tLastError = ERROR_NOT_ENOUGH_MEMORY; }

}  // namespace zrwin

using namespace zrwin;

extern "C" {

DWORD WINAPI GetVersion(void) { return State().major | (static_cast<DWORD>(State().minor) << 8); }

DWORD WINAPI GetTickCount(void) {
  System &s = State();
  DWORD now = s.clock;
  s.clock += s.autoAdvance;
  return now;
}

void WINAPI Sleep(DWORD milliseconds) { State().clock += milliseconds; }

DWORD WINAPI GetCurrentProcessId(void) {
  DWORD id = State().processId;
  return id ? id : static_cast<DWORD>(getpid());
}

int WINAPI MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long product = static_cast<long long>(number) * numerator;
  long long d = denominator;
  bool negative = (product < 0) != (d < 0);
  unsigned long long p = product < 0 ? -static_cast<unsigned long long>(product) : product;
  unsigned long long q = d < 0 ? -static_cast<unsigned long long>(d) : d;
  unsigned long long r = (p + q / 2) / q;  // half away from zero
  if (r > (negative ? 0x80000000ULL : 0x7FFFFFFFULL)) return -1;
  return negative ? static_cast<int>(-static_cast<long long>(r)) : static_cast<int>(r);
}

void WINAPI GetLocalTime(SYSTEMTIME *out) {
  if (out == nullptr) return;
  if (State().localTimeFixed) {
    *out = State().localTime;
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  out->wYear = static_cast<WORD>(local.tm_year + 1900);
  out->wMonth = static_cast<WORD>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  out->wDay = static_cast<WORD>(local.tm_mday);
  out->wHour = static_cast<WORD>(local.tm_hour);
  out->wMinute = static_cast<WORD>(local.tm_min);
  out->wSecond = static_cast<WORD>(local.tm_sec);
  out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

DWORD WINAPI GetLastError(void) { return tLastError; }
void WINAPI SetLastError(DWORD error) { tLastError = error; }

ZRWIN_API void ZrTestSetVersion(BYTE major, BYTE minor) {
  State().major = major;
  State().minor = minor;
}
ZRWIN_API void ZrTestSetProcessId(DWORD id) { State().processId = id; }
ZRWIN_API void ZrTestSetClockAutoAdvance(DWORD ms) { State().autoAdvance = ms; }
ZRWIN_API void ZrTestAdvanceClock(DWORD ms) { State().clock += ms; }
ZRWIN_API void ZrTestSetClock(DWORD ms) { State().clock = ms; }
ZRWIN_API void ZrTestSetLocalTime(const SYSTEMTIME *time) {
  State().localTimeFixed = time != nullptr;
  if (time) State().localTime = *time;
}

ZRWIN_API void ZrTestFailCalls(int kind, int skip, int count) {
  std::lock_guard<std::mutex> held(gInjectionLock);
  if (CountedKind *c = Counted(kind)) {
    c->set.skip = skip;
    c->set.fail = count;
    c->armed.store(skip > 0 || count > 0, std::memory_order_release);
    return;
  }
  Injection &in = State().injections[kind];
  in.skip = skip;
  in.fail = count;
}

ZRWIN_API int ZrTestCallCount(int kind) {
  if (CountedKind *c = Counted(kind)) return c->calls.load();
  std::lock_guard<std::mutex> held(gInjectionLock);
  return State().injections[kind].calls;
}

ZRWIN_API void ZrTestReset(void) {
  ResetKernel();
  ResetUser();
  ResetGdi();
}

}  // extern "C"
