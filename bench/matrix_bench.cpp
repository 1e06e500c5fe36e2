// ImaMatrixTransform in mode 5 (f32 world points to clamped i32 points) on
// ten million points, beside cairo's cairo_matrix_transform_point on the
// same points and the same affine matrix, rounding to integers too. The
// ratio of the two is printed at the end.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <math.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "imaging.h"

namespace {

constexpr int kPoints = 10'000'000;

const std::vector<float> &Points() {
  static const std::vector<float> points = [] {
    std::vector<float> p(2 * static_cast<size_t>(kPoints));
    std::mt19937 random(42);
    std::uniform_real_distribution<float> coordinate(-10000.0f, 10000.0f);
    for (float &v : p) v = coordinate(random);
    return p;
  }();
  return points;
}

// Rotated by 0.3 radians, scaled by 2.5 and 1.5, moved by (120, -40).
void Matrix(float m[16]) {
  ImaIdentity3D(m);
  ImaScale3D(m, 2.5f, 1.5f, 1, 1);
  ImaRotateZ(m, 0.3f);
  ImaTranslate3D(m, 120, -40, 0, 1);
}

void BM_ImaMatrixTransformMode5(benchmark::State &state) {
  const std::vector<float> &points = Points();
  std::vector<int32_t> out(points.size());
  float m[16];
  Matrix(m);
  for (auto _ : state) {
    ImaMatrixTransform(m, points.data(), out.data(), kPoints, 5);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ImaMatrixTransformMode5)->Unit(benchmark::kMillisecond);

void BM_CairoMatrixTransformPoint(benchmark::State &state) {
  const std::vector<float> &points = Points();
  std::vector<int32_t> out(points.size());
  float m[16];
  Matrix(m);
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m[0], m[1], m[4], m[5], m[12], m[13]);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      double x = points[2 * i], y = points[2 * i + 1];
      cairo_matrix_transform_point(&cm, &x, &y);
      out[2 * i] = static_cast<int32_t>(lround(x));
      out[2 * i + 1] = static_cast<int32_t>(lround(y));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CairoMatrixTransformPoint)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  Points();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.seconds.find("BM_ImaMatrixTransformMode5");
  auto peer = reporter.seconds.find("BM_CairoMatrixTransformPoint");
  if (ours != reporter.seconds.end() && peer != reporter.seconds.end() && peer->second > 0)
    printf("ratio ImaMatrixTransform mode 5 / cairo_matrix_transform_point: %.2f (goal: within 2)\n",
           ours->second / peer->second);
  benchmark::Shutdown();
  return 0;
}
