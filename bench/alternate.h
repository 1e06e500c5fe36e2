// A ratio of two runs of the same work that a shift in a shared machine's
// speed does not decide: the two run in turn, round after round, so that
// each pair of runs, a few milliseconds apart, sees the same speed, where
// two benchmarks run one after the other may be seconds apart.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

struct AlternatedRatio {
  double median, low, high;  // of the rounds' ratios, and their quartiles
};

// `first(round)` and `second(round)` in turn, `rounds` times (at least
// one), each round starting with the other than the last, after
// `prepare(round)`, which is not timed: the ratios of first's time to
// second's.
template <typename Prepare, typename First, typename Second>
AlternatedRatio AlternatePrepared(int rounds, Prepare &&prepare, First &&first, Second &&second) {
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    prepare(r);
    double times[2] = {0, 0};
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + r) % 2;
      const auto start = std::chrono::steady_clock::now();
      which == 0 ? first(r) : second(r);
      times[which] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
