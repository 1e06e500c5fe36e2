// A ratio of two runs of the same work that a shift in a shared machine's
// speed does not decide: the two run in turn, round after round, so that
// each pair of runs, a few milliseconds apart, sees the same speed, where
// two benchmarks run one after the other may be seconds apart.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>
#include <vector>

struct AlternatedRatio {
  double median, low, high;        // of the rounds' ratios, and their quartiles
  double lowest = 0, highest = 0;  // the rounds' extremes
};

// The median, quartiles and extremes of a set of figures (at least one).
inline AlternatedRatio Spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return {v[n / 2], v[n / 4], v[n - 1 - n / 4], v[0], v[n - 1]};
}

// `first(round)` and `second(round)` in turn (each timed by TurnSeconds),
// `rounds` times (at least one), each round starting with the other than
// the last, after
// `prepare(round)`, which is not timed: the ratios of first's time to
// second's.
// Times of the wall clock, or with kThreadCpu of the calling thread's
// processor time (which the other processes of a busy machine do not
// lengthen; for work that waits on nothing but the processor).
template <bool kThreadCpu>
double Seconds() {
  if constexpr (kThreadCpu) {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  } else {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
}

// A turn's time: what it answers when it answers a double (work that
// times itself, as a peer in another process reports the time of its own
// work), or otherwise the time of the call.
template <bool kThreadCpu, typename Turn>
double TurnSeconds(Turn &turn, int round) {
  if constexpr (std::is_same_v<std::invoke_result_t<Turn &, int>, double>) {
    return turn(round);
  } else {
    const double start = Seconds<kThreadCpu>();
    turn(round);
    return Seconds<kThreadCpu>() - start;
  }
}

template <typename Prepare, typename First, typename Second, bool kThreadCpu = false>
AlternatedRatio AlternatePrepared(int rounds, Prepare &&prepare, First &&first, Second &&second,
                                  std::bool_constant<kThreadCpu> = {}) {
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    prepare(r);
    double times[2] = {0, 0};
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + r) % 2;
      times[which] = which == 0 ? TurnSeconds<kThreadCpu>(first, r) : TurnSeconds<kThreadCpu>(second, r);
    }
    ratios.push_back(times[0] / times[1]);
  }
  return Spread(std::move(ratios));
}

// The same with nothing to prepare.
template <typename First, typename Second>
AlternatedRatio Alternate(int rounds, First &&first, Second &&second) {
  return AlternatePrepared(
      rounds, [](int) {}, first, second);
}
