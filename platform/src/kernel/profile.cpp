// Profile (INI) files: private profiles and the system profile WIN.INI, with
// Windows' rules for trimming, quotes, letter case and truncation. The file
// is read on every call and rewritten whole on every change.

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "internal.h"
#include "win/kernel.h"

using namespace zrwin;

namespace {

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

std::string ProfilePath(LPCSTR fileName) {
  std::string name = fileName ? fileName : "win.ini";
  if (name.find('/') == std::string::npos) name = WindowsDirectory() + "/" + name;
  std::string found = Resolve(name, true);
  return found.empty() ? name : found;
}

std::vector<std::string> ReadLines(const std::string &path) {
  std::vector<std::string> lines;
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) return lines;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find('\n', i);
    if (e == std::string::npos) e = text.size();
    std::string line = text.substr(i, e - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    i = e + 1;
  }
  return lines;
}

bool WriteLines(const std::string &path, const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &l : lines) text += l + "\r\n";
  // Written beside the file and renamed over it, so that a failed write
  // never leaves half a profile.
  std::string tmp = path + ".zrtmp";
  FILE *f = fopen(tmp.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

// A section header's name, or false for any other line.
bool SectionName(std::string_view line, std::string_view *name) {
  std::string_view t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  *name = Trim(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
  return true;
}

bool IsComment(std::string_view line) {
  std::string_view t = Trim(line);
  return t.empty() || t[0] == ';';
}

// An entry line's key and value (the whole line is the key when it has no '=').
void SplitEntry(std::string_view line, std::string_view *key, std::string_view *value) {
  size_t eq = line.find('=');
  *key = Trim(eq == std::string_view::npos ? line : line.substr(0, eq));
  *value = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(eq + 1));
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// The lines [first, end) of the first section of that name; first == end == 0
// when missing (first is the header line).
bool FindSection(const std::vector<std::string> &lines, std::string_view section, size_t *first, size_t *end) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (SectionName(lines[i], &name) && EqualNoCase(name, section)) {
      size_t j = i + 1;
      std::string_view other;
      while (j < lines.size() && !SectionName(lines[j], &other)) ++j;
      *first = i;
      *end = j;
      return true;
    }
  }
  return false;
}

// A list of names, each terminated, ending with an empty name. When it does
// not fit, it is cut to size - 2 characters and ends with two terminators,
// and the result is size - 2, as Windows does.
DWORD CopyList(const std::vector<std::string> &names, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  std::string all;
  for (const std::string &n : names) {
    all += n;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = '\0';
    return static_cast<DWORD>(all.size());
  }
  memcpy(buffer, all.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

DWORD CopyValue(std::string_view value, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

DWORD GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR fileName) {
  std::vector<std::string> lines = ReadLines(ProfilePath(fileName));
  if (section == nullptr) {
    std::vector<std::string> names;
    for (const std::string &l : lines) {
      std::string_view name;
      if (SectionName(l, &name)) names.emplace_back(name);
    }
    return CopyList(names, buffer, size);
  }
  size_t first = 0, end = 0;
  bool found = FindSection(lines, section, &first, &end);
  if (key == nullptr) {
    std::vector<std::string> names;
    for (size_t i = first + 1; found && i < end; ++i) {
      if (IsComment(lines[i])) continue;
      std::string_view k, v;
      SplitEntry(lines[i], &k, &v);
      names.emplace_back(k);
    }
    return CopyList(names, buffer, size);
  }
  for (size_t i = first + 1; found && i < end; ++i) {
    if (IsComment(lines[i])) continue;
    std::string_view k, v;
    SplitEntry(lines[i], &k, &v);
    if (EqualNoCase(k, Trim(key))) return CopyValue(Unquote(v), buffer, size);
  }
  // Windows drops the trailing blanks of the default.
  std::string_view def = defaultValue ? defaultValue : "";
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  return CopyValue(def, buffer, size);
}

// The stand-in's reading of an integer: a missing or empty value gives the
// default; otherwise an optional sign and decimal digits (or 0x and hex
// digits) are read as far as they go, so a value that is no number gives 0.
// A negative number comes back as its two's complement, as on Windows.
UINT GetInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  char buf[256];
  const char marker[] = "\x01\x02";
  GetString(section, key, marker, buf, sizeof buf, fileName);
  if (strcmp(buf, marker) == 0 || buf[0] == '\0') return static_cast<UINT>(defaultValue);
  const char *p = buf;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  unsigned long long v = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    for (p += 2; isxdigit(static_cast<unsigned char>(*p)); ++p) {
      v = v * 16 + static_cast<unsigned>(isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (*p | 0x20) - 'a' + 10);
      if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
  } else {
    for (; isdigit(static_cast<unsigned char>(*p)); ++p) {
      v = v * 10 + static_cast<unsigned>(*p - '0');
      if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    }
  }
  UINT u = static_cast<UINT>(v);
  return negative ? 0u - u : u;
}

BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (section == nullptr) return TRUE;  // a flush: nothing is cached
  std::string path = ProfilePath(fileName);
  std::vector<std::string> lines = ReadLines(path);
  size_t first = 0, end = 0;
  bool found = FindSection(lines, section, &first, &end);
  if (key == nullptr) {  // delete the section
    if (found) lines.erase(lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(end));
    return found ? WriteLines(path, lines) : TRUE;
  }
  std::string_view wantKey = Trim(key);
  for (size_t i = first + 1; found && i < end; ++i) {
    if (IsComment(lines[i])) continue;
    std::string_view k, v;
    SplitEntry(lines[i], &k, &v);
    if (EqualNoCase(k, wantKey)) {
      if (value == nullptr)
        lines.erase(lines.begin() + static_cast<long>(i));
      else
        lines[i] = std::string(k) + "=" + value;
      return WriteLines(path, lines);
    }
  }
  if (value == nullptr) return TRUE;  // nothing to delete
  std::string entry = std::string(wantKey) + "=" + value;
  if (found) {
    size_t at = end;  // after the section's last entry, before its trailing blank lines
    while (at > first + 1 && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<long>(at), entry);
  } else {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  }
  return WriteLines(path, lines);
}

}  // namespace

extern "C" {

DWORD WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                     LPCSTR fileName) {
  return GetString(section, key, defaultValue, buffer, size, fileName ? fileName : "win.ini");
}

UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  return GetInt(section, key, defaultValue, fileName ? fileName : "win.ini");
}

BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  return WriteString(section, key, value, fileName ? fileName : "win.ini");
}

DWORD WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
  return GetString(section, key, defaultValue, buffer, size, "win.ini");
}

UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue) {
  return GetInt(section, key, defaultValue, "win.ini");
}

BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WriteString(section, key, value, "win.ini");
}

}  // extern "C"
