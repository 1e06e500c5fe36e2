// A ratio of two runs of the same work that a shift in a shared machine's
// speed does not decide: the two run in turn, round after round, so that
// each pair of runs, a few milliseconds apart, sees the same speed, where
// two benchmarks run one after the other may be seconds apart.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <vector>

struct AlternatedRatio {
  double median, low, high;  // of the rounds' ratios, and their quartiles
};

// `first(round)` and `second(round)` in turn, `rounds` times (at least
// one), each round starting with the other than the last, after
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

template <typename Prepare, typename First, typename Second, bool kThreadCpu = false>
AlternatedRatio AlternatePrepared(int rounds, Prepare &&prepare, First &&first, Second &&second,
                                  std::bool_constant<kThreadCpu> = {}) {
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    prepare(r);
    double times[2] = {0, 0};
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + r) % 2;
      const double start = Seconds<kThreadCpu>();
      which == 0 ? first(r) : second(r);
      times[which] = Seconds<kThreadCpu>() - start;
    }
    ratios.push_back(times[0] / times[1]);
  }
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  return {ratios[n / 2], ratios[n / 4], ratios[n - 1 - n / 4]};
}

// The same with nothing to prepare.
template <typename First, typename Second>
AlternatedRatio Alternate(int rounds, First &&first, Second &&second) {
  return AlternatePrepared(
      rounds, [](int) {}, first, second);
}
