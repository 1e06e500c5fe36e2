// The worksheet's data files: the full load of a 100 MB numeric CSV file
// with wksLoadFile (the library loaded by name, the comma-separated filter
// found through the profile) beside pandas' read_csv of the same file; and
// the conversion of a 10 MB CSV file to SYLK by `zrhost sheet --load
// --save` beside ssconvert writing SYLK from the same file. At the end it
// prints both ratios, the bytes a loaded cell costs and the peak memory
// beside pandas', and the full load's ratio from rounds run in turn
// (Alternated): each round wksLoadFile and pandas (one interpreter kept
// running, which times its own read_csv) load the same file, pandas' time
// over ours. Both read the file from the system's cache. Last, the
// conversion a user runs, as whole processes: `zrhost sheet --load
// IN.csv --save OUT.csv --ascii` beside a Python process that reads the
// same 100 MB file with read_csv and writes it with to_csv, each timed by
// the wall clock from its start to its end, in rounds run in turn: pandas'
// time over zrhost's, median and quartiles. The file is in the system's
// cache for both (warm); the written files go to the same folder.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "alternate.h"
#include "timekeeping.h"
#include "win/win.h"
#include "wks.h"

namespace {

struct Random {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  double Uniform(double low, double high) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return low + (high - low) * static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// Ten six-decimal numbers a line, about `bytes` of them, made once.
std::string NumericFile(const char *name, size_t bytes) {
  std::string dir = ZR_BENCH_SCRATCH;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/" + name;
  std::string done = path + ".done";
  struct stat st;
  if (stat(done.c_str(), &st) == 0) return path;
  FILE *f = fopen(path.c_str(), "wb");
  Random r;
  size_t written = 0;
  char number[32];
  while (written < bytes) {
    std::string line;
    for (int c = 0; c < 10; ++c) {
      snprintf(number, sizeof number, "%s%.6f", c ? "," : "", r.Uniform(-10000, 10000));
      line += number;
    }
    line += "\r\n";
    fwrite(line.data(), 1, line.size(), f);
    written += line.size();
  }
  fclose(f);
  fclose(fopen(done.c_str(), "w"));
  return path;
}

long PeakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

long ResidentKilobytes() {
  FILE *f = fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f && fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  if (f) fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int CALLBACK Quiet(MessageRecord *) { return 0; }

double gBytesPerCell = 0, gPeakKb = 0, gPandasBytesPerCell = 0, gPandasPeakKb = 0;

// The worksheet library loaded by name and started, with an owner window
// for its loads.
struct Library {
  HMODULE module = nullptr;
  WKS_TABLE t{};
  HWND owner = nullptr;
  bool Open();
  void Close();
};

bool Library::Open() {
  std::string profile = std::string(ZR_BENCH_SCRATCH) + "/wksfiles.ini";
  WritePrivateProfileString("ZR Worksheet Import Filters", "Comma Separated Variable", "ZRWCSV32.DLL;CSV;Csv",
                            profile.c_str());
  module = LoadLibrary(ZR_BENCH_BIN_DIR "/zrwks32.so");
  auto init = module ? reinterpret_cast<WksInitProc>(GetProcAddress(module, "wksInit")) : nullptr;
  WksInitRec record{};
  record.hostKey = 1;
  record.appName = "Bench";
  record.profilePath = profile.c_str();
  record.callback = Quiet;
  if (init == nullptr || init(&record, &t) != 1) return false;
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "WksBenchOwner";
  RegisterClass(&wc);
  owner = CreateWindow("WksBenchOwner", "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  return true;
}

void Library::Close() {
  DestroyWindow(owner);
  t.wksDone(1);
  FreeLibrary(module);
}

void Load(benchmark::State &state, const std::string &path) {
  Library library;
  if (!library.Open()) {
    state.SkipWithError("the worksheet library does not open");
    return;
  }
  const WKS_TABLE &t = library.t;
  HWND owner = library.owner;
  double cells = 0;
  for (auto _ : state) {
    long before = ResidentKilobytes();
    HWKS doc = t.wksLoadFile(1, owner, path.c_str(), 0);
    if (doc == nullptr) {
      state.SkipWithError("the load failed");
      break;
    }
    LONG c1, r1, c2, r2;
    t.WksGetUsedLimits(doc, &c1, &r1, &c2, &r2);
    cells = static_cast<double>(c2 - c1 + 1) * (r2 - r1 + 1);
    gBytesPerCell = (ResidentKilobytes() - before) * 1024.0 / cells;
    state.PauseTiming();
    t.wksDestroy(doc);
    state.ResumeTiming();
  }
  gPeakKb = static_cast<double>(PeakKilobytes());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * 1000 * 1000);
  state.counters["cells/s"] =
      benchmark::Counter(cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  library.Close();
}

void Pandas(benchmark::State &state, const std::string &path) {
  std::string command = std::string("/usr/bin/python3 ") + ZR_BENCH_PYTHON + " " + path;
  for (auto _ : state) {
    FILE *p = popen(command.c_str(), "r");
    double seconds = 0, fields = 0, bytes = 0, peak = 0;
    if (p == nullptr || fscanf(p, "%lf %lf %lf %lf", &seconds, &fields, &bytes, &peak) != 4)
      state.SkipWithError("python failed");
    if (p) pclose(p);
    state.SetIterationTime(seconds);
    gPandasBytesPerCell = fields > 0 ? bytes / fields : 0;
    gPandasPeakKb = peak;
  }
}

// A command's wall time.
void Command(benchmark::State &state, const std::string &command) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// wksLoadFile and pandas' read_csv in turn on the same file: pandas' time
// over ours. Each load's document is destroyed before the next round,
// outside the times.
AlternatedRatio AlternatedLoad(const std::string &path, int rounds) {
  Library library;
  if (!library.Open()) return {0, 0, 0};
  std::string command = std::string("/usr/bin/python3 ") + ZR_BENCH_PYTHON + " --serve";
  int toPython[2], fromPython[2];
  if (pipe(toPython) != 0 || pipe(fromPython) != 0) return {0, 0, 0};
  pid_t child = fork();
  if (child == 0) {
    dup2(toPython[0], 0);
    dup2(fromPython[1], 1);
    close(toPython[1]);
    close(fromPython[0]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(toPython[0]);
  close(fromPython[1]);
  FILE *to = fdopen(toPython[1], "w"), *from = fdopen(fromPython[0], "r");
  HWKS doc = nullptr;
  bool failed = false;
  const AlternatedRatio r = AlternatePrepared(
      rounds,
      [&](int) {
        if (doc) library.t.wksDestroy(doc);
        doc = nullptr;
      },
      [&](int) -> double {
        double seconds = 0, fields = 0, bytes = 0, peak = 0;
        fprintf(to, "%s\n", path.c_str());
        fflush(to);
        if (fscanf(from, "%lf %lf %lf %lf", &seconds, &fields, &bytes, &peak) != 4) failed = true;
        return seconds;
      },
      [&](int) {
        doc = library.t.wksLoadFile(1, library.owner, path.c_str(), 0);
        failed |= doc == nullptr;
      });
  if (doc) library.t.wksDestroy(doc);
  fclose(to);
  fclose(from);
  waitpid(child, nullptr, 0);
  library.Close();
  if (failed) return {0, 0, 0};
  return r;
}

// The conversion a user runs, zrhost's and pandas', in turn: pandas' time
// over zrhost's. zrhost gets a Windows directory of its own, whose profile
// names the comma-separated filter for .csv files.
AlternatedRatio AlternatedConversion(const std::string &in, int rounds) {
  const std::string dir = ZR_BENCH_SCRATCH, windir = dir + "/wks_windows";
  mkdir(windir.c_str(), 0755);
  FILE *profile = fopen((windir + "/zrhost.ini").c_str(), "wb");
  if (profile == nullptr) return {0, 0, 0};
  fputs("[ZR Worksheet Import Filters]\r\nComma Separated Variable=ZRWCSV32.DLL;CSV;Csv\r\n", profile);
  fclose(profile);
  const std::string zrhost = "env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir +
                             "' " ZR_BENCH_BIN_DIR "/zrhost sheet --load '" + in + "' --save '" + dir +
                             "/wks_convert.zr.csv' --ascii >/dev/null";
  const std::string pandas =
      std::string("/usr/bin/python3 ") + ZR_BENCH_PYTHON + " --convert '" + in + "' '" + dir + "/wks_convert.pd.csv'";
  bool failed = false;
  const AlternatedRatio r = Alternate(
      rounds, [&](int) { failed |= system(pandas.c_str()) != 0; }, [&](int) { failed |= system(zrhost.c_str()) != 0; });
  if (failed) return {0, 0, 0};
  return r;
}

class RatioReporter : public TimeKeepingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    double load = Time("wksLoadFile/numeric100MB/iterations:2/manual_time");
    if (load <= 0) load = Time("wksLoadFile/numeric100MB/iterations:2");
    double pandas = Time("pandas_read_csv/numeric100MB/iterations:2/manual_time");
    double zr = Time("zrhost_sheet_to_sylk/numeric10MB/iterations:3/manual_time");
    double ss = Time("ssconvert_to_sylk/numeric10MB/iterations:3/manual_time");
    printf("\nTimes faster than the peer on the same file (peer's time / ours):\n");
    if (load > 0 && pandas > 0) printf("  full load, wksLoadFile beside pandas read_csv: %.2f\n", pandas / load);
    if (zr > 0 && ss > 0) printf("  CSV to SYLK, zrhost sheet beside ssconvert: %.2f\n", ss / zr);
    printf("  bytes a cell: worksheet %.2f (resident growth), pandas %.2f (the frame)\n", gBytesPerCell,
           gPandasBytesPerCell);
    printf("  peak resident memory: worksheet %.0f MB, pandas %.0f MB\n", gPeakKb / 1024, gPandasPeakKb / 1024);
  }
};

}  // namespace

int main(int argc, char **argv) {
  std::string big = NumericFile("wks_numeric100MB.csv", 100 * 1000 * 1000);
  std::string small = NumericFile("wks_numeric10MB.csv", 10 * 1000 * 1000);
  std::string out = std::string(ZR_BENCH_SCRATCH) + "/wks_out";
  benchmark::RegisterBenchmark("wksLoadFile/numeric100MB", Load, big)->Iterations(2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pandas_read_csv/numeric100MB", Pandas, big)
      ->UseManualTime()
      ->Iterations(2)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      "zrhost_sheet_to_sylk/numeric10MB", Command,
      std::string(ZR_BENCH_BIN_DIR) + "/zrhost sheet --load " + small + " --save " + out + ".zr.slk >/dev/null 2>&1")
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ssconvert_to_sylk/numeric10MB", Command,
                               "ssconvert -T Gnumeric_sylk:sylk " + small + " " + out + ".ss.slk >/dev/null 2>&1")
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const AlternatedRatio load = AlternatedLoad(big, 9);
  printf("  full load, alternated (9 rounds): %.2f (quartiles %.2f-%.2f, rounds %.2f-%.2f)\n", load.median, load.low,
         load.high, load.lowest, load.highest);
  const AlternatedRatio convert = AlternatedConversion(big, 9);
  printf(
      "  CSV to CSV as whole processes, zrhost sheet --load --save --ascii beside pandas read_csv and to_csv, "
      "alternated (9 rounds): %.2f (quartiles %.2f-%.2f, rounds %.2f-%.2f)\n",
      convert.median, convert.low, convert.high, convert.lowest, convert.highest);
  return 0;
}
