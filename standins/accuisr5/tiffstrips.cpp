// The strips of a large TIFF file coded on several threads. LZW starts
// afresh in each strip, so a strip's coding depends on its rows alone: each
// thread codes a run of strips into a TIFF file of its own in memory, and
// the calling thread writes the coded strips into the file in their order,
// as libtiff would have written them one after the other. The threads read
// the image and touch nothing else of the library's or the platform's; the
// calling thread alone reports the progress, a row at a time as the rows
// are coded, and a stop it is asked for ends every thread at its next strip.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "encode.h"
#include "image.h"
#include "tiffmem.h"

namespace accu {
namespace {

// Below this many bytes of rows, or strips for each thread, one thread
// codes the file as well.
constexpr uint64_t kLeastBytes = uint64_t(4) << 20;
constexpr uint32_t kLeastStripsEach = 8;
constexpr unsigned kMostThreads = 4;

struct Shared {
  std::mutex lock;
  std::condition_variable moved;
  uint32_t rowsCoded = 0;  // under the lock
  int threadsRunning = 0;  // under the lock, counted down as each ends
  std::atomic<bool> stop{false};
};

// One thread's strips, first to first + count - 1, and what it made of them.
struct Run {
  uint32_t first = 0, count = 0;
  Output coded;  // a TIFF file holding the coded strips
  std::vector<uint64_t> at, size;
  int status = 0;
};

void CodeRun(const Image &image, uint32_t rowsPerStrip, Run &run, Shared &shared) {
  try {
    const uint32_t height = uint32_t(image.height);
    const uint32_t firstRow = run.first * rowsPerStrip;
    const uint32_t rows = std::min<uint64_t>(uint64_t(run.count) * rowsPerStrip, height - firstRow);
    TiffMemory memory;
    memory.sink = &run.coded;
    TIFF *tif = OpenTiffMemory(memory, "w");
    if (tif == nullptr) {
      run.status = IMG_ERR_MEMORY;
      return;
    }
    TiffCloser closer{tif};
    SetTiffFields(tif, image, rows, rowsPerStrip);
    const size_t rowBytes = size_t(TIFFScanlineSize(tif));
    std::vector<uint8_t> strip(rowBytes * rowsPerStrip);
    for (uint32_t k = 0; k < run.count && !shared.stop.load(); ++k) {
      const uint32_t y0 = firstRow + k * rowsPerStrip;
      const uint32_t n = std::min(rowsPerStrip, height - y0);
      for (uint32_t r = 0; r < n; ++r) TiffRow(image, int(y0 + r), strip.data() + rowBytes * r);
      if (TIFFWriteEncodedStrip(tif, k, strip.data(), tmsize_t(rowBytes * n)) < 0) {
        run.status = IMG_ERR_WRITE;
        shared.stop = true;
        break;
      }
      std::lock_guard<std::mutex> hold(shared.lock);
      shared.rowsCoded += n;
      shared.moved.notify_one();
    }
    if (run.status == 0 && !shared.stop.load())
      for (uint32_t k = 0; k < run.count; ++k) {
        run.at.push_back(TIFFGetStrileOffset(tif, k));
        run.size.push_back(TIFFGetStrileByteCount(tif, k));
        if (run.at.back() + run.size.back() > run.coded.size()) run.status = IMG_ERR_WRITE;
      }
  } catch (const std::bad_alloc &) {
    run.status = IMG_ERR_MEMORY;
    shared.stop = true;
  }
}

}  // namespace

int CodeStripsTogether(const Image &image, TIFF *tif, uint32_t rowsPerStrip, Progress &progress) {
  const uint32_t height = uint32_t(image.height);
  if (rowsPerStrip == 0) return kNotTogether;
  const uint32_t strips = uint32_t((uint64_t(height) + rowsPerStrip - 1) / rowsPerStrip);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned threads = std::min({kMostThreads, cores, strips / kLeastStripsEach});
  if (threads < 2 || uint64_t(TIFFScanlineSize(tif)) * height < kLeastBytes) return kNotTogether;

  Shared shared;
  std::vector<Run> runs(threads);
  for (unsigned i = 0; i < threads; ++i) {
    runs[i].first = uint32_t(uint64_t(strips) * i / threads);
    runs[i].count = uint32_t(uint64_t(strips) * (i + 1) / threads) - runs[i].first;
  }
  std::vector<std::thread> workers;
  shared.threadsRunning = int(threads);
  try {
    for (Run &run : runs)
      workers.emplace_back([&image, rowsPerStrip, &run, &shared] {
        // A signal that ends the process is the calling thread's to take.
        ZrHoldExitSignals();
        CodeRun(image, rowsPerStrip, run, shared);
        std::lock_guard<std::mutex> hold(shared.lock);
        --shared.threadsRunning;
        shared.moved.notify_one();
      });
  } catch (const std::system_error &) {
    // No thread to be had: those started stop, and one thread codes.
    shared.stop = true;
    for (std::thread &t : workers) t.join();
    return kNotTogether;
  }
  // A step for each row coded, until all are or a stop is asked for.
  int status = 0;
  uint32_t reported = 0;
  {
    std::unique_lock<std::mutex> hold(shared.lock);
    while (status == 0 && reported < height) {
      shared.moved.wait(hold, [&] { return shared.rowsCoded > reported || shared.threadsRunning == 0; });
      const uint32_t coded = shared.rowsCoded;
      if (coded == reported) break;  // every thread ended short of the rows
      hold.unlock();
      for (; reported < coded; ++reported)
        if (!progress.Step()) {
          status = IMG_ERR_CANCELLED;
          shared.stop = true;
          break;
        }
      hold.lock();
    }
  }
  for (std::thread &t : workers) t.join();
  if (status != 0) return status;
  for (const Run &run : runs)
    if (run.status != 0) return run.status;
  if (reported < height) return IMG_ERR_WRITE;
  for (Run &run : runs)
    for (uint32_t k = 0; k < run.count; ++k)
      if (TIFFWriteRawStrip(tif, run.first + k, run.coded.data() + run.at[k], tmsize_t(run.size[k])) < 0)
        return IMG_ERR_WRITE;
  return 0;
}

}  // namespace accu
