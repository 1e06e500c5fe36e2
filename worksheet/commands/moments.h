// Count, sum, minimum, maximum and the sample standard deviation of numbers
// taken one at a time. The deviation comes from a running mean and sum of
// squared deviations, so a large mean with a small spread keeps its digits
// (the sum of squares less the squared sum over n loses them all).
#pragma once

#include <math.h>
#include <stdint.h>

struct Moments {
  int64_t count = 0;
  double sum = 0;  // in the order the numbers came
  double min = 0, max = 0;
  double mean = 0;     // running
  double squares = 0;  // of the deviations from the running mean

  void Add(double x) {
    if (count == 0 || x < min) min = x;
    if (count == 0 || x > max) max = x;
    ++count;
    sum += x;
    double d = x - mean;
    mean += d / static_cast<double>(count);
    squares += d * (x - mean);
  }
  // With n - 1; 0 for fewer than two numbers.
  double Deviation() const { return count > 1 && squares > 0 ? sqrt(squares / static_cast<double>(count - 1)) : 0.0; }
};
