// The trying host: its jobs and what they share.
#pragma once

#include <string>
#include <vector>

#include "win/win.h"
#include "zrmodule.h"

namespace zrhost {

// Prints each report the libraries send, with its flags and source.
int CALLBACK PrintReport(MessageRecord *record);
// The host's CallerInfo: application "ZrHost", its profile, PrintReport.
CallerInfo HostCaller();

int Info(const std::vector<std::string> &args);
int Import(const std::vector<std::string> &args);
int Sheet(const std::vector<std::string> &args);
int Fonts(const std::vector<std::string> &args);
int Cells(const std::vector<std::string> &args);

}  // namespace zrhost
