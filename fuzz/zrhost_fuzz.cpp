// zrhost's command line and its sheet input: any bytes, read as arguments
// (split at NUL bytes) and as lines of cell assignments, give either an
// error text or values within the worksheet's bounds.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <math.h>

#include <string>
#include <vector>

#include "args.h"
#include "assign.h"
#include "wks.h"

namespace {

void Arguments(const uint8_t *data, size_t size) {
  if (size == 0) return;
  // The first byte picks the job's shape: its operand counts and options.
  zrhost::ArgRules rules{{}, static_cast<size_t>(data[0] & 3), static_cast<size_t>(data[0] >> 2 & 7)};
  if (data[0] & 0x20) rules.options = {"--filter", "--options"};
  if (data[0] & 0x40) rules.maxOperands = static_cast<size_t>(-1);
  std::vector<std::string> args(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  zrhost::Args a = zrhost::ParseArgs(args, rules);
  if (a.help || !a.error.empty()) return;
  if (a.operands.size() < rules.minOperands || a.operands.size() > rules.maxOperands) abort();
  for (const auto &[name, value] : a.options) {
    bool known = false;
    for (std::string_view o : rules.options) known |= o == name;
    if (!known) abort();
    (void)value;
  }
}

void Sheet(const uint8_t *data, size_t size) {
  if (size == 0) return;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (in == nullptr) return;
  std::string line, error;
  zrhost::Assignment a;
  while (zrhost::ReadAssignmentLine(in, &line, &error)) {
    if (line.size() > zrhost::kMaxAssignmentLine) abort();
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') abort();
    if (!error.empty()) continue;
    if (!zrhost::ParseAssignment(line, &a, &error) || !error.empty()) continue;
    if (a.column < 0 || a.column >= WKS_COLUMNS || a.row < 0 || a.row > WKS_LASTROW) abort();
    if (a.kind == WKS_NUMBER && !isfinite(a.number)) abort();
    if (a.kind != WKS_NUMBER && a.kind != WKS_TEXT && a.kind != WKS_EMPTY) abort();
    if (a.text.size() > line.size()) abort();
  }
  fclose(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Arguments(data, size);
  Sheet(data, size);
  return 0;
}
