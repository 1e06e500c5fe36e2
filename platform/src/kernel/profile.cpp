// Profile (INI) files: private profiles and the system profile WIN.INI, with
// Windows' rules for trimming, quotes, letter case and truncation. The file
// is read on every call and rewritten whole on every change, unless the
// process holds its writes to it (ZrProfileHoldWrites).

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

using namespace zrwin;

namespace {

constexpr const char *kSystemProfile = "WIN.INI";

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// A name without a folder lives in the Windows directory; any name is found
// whatever its letter case, and a missing file keeps the name as written.
// "" when there is no Windows directory.
std::string ProfilePath(LPCSTR fileName) {
  std::string name = fileName;
  if (name.find('/') == std::string::npos) {
    std::string folder = WindowsDirectory();
    if (folder.empty()) return "";
    name = folder + "/" + name;
  }
  std::string found = Resolve(name, true);
  return found.empty() ? name : found;
}

// The lines of a text, without their LF or CRLF.
std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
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

// The lines of the file; none when it is missing or cannot be read, as a
// reader sees the defaults then.
std::vector<std::string> ReadLines(const std::string &path) {
  std::string text;
  bool missing;
  if (!ReadWholeFile(path, &text, &missing)) return {};
  return SplitLines(text);
}

// The lines of the file that a write changes: a missing file has none, but
// a file that cannot be read whole fails the write, so that nothing it
// holds is lost.
bool ReadLinesToChange(const std::string &path, std::vector<std::string> *lines) {
  std::string text;
  bool missing;
  if (!ReadWholeFile(path, &text, &missing)) {
    if (!missing) return false;
    text.clear();
  }
  *lines = SplitLines(text);
  return true;
}

// Every line ends with CRLF; the file is written safely, so that a failed
// write never leaves half a profile.
bool WriteLines(const std::string &path, const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &l : lines) text += l + "\r\n";
  return WriteFileSafely(path, text);
}

// Writers in several processes take turns over the read and the rewrite:
// an exclusive lock on a lock file beside the profile. The holder removes
// the file before it lets go, so that none stays behind; a writer that
// was waiting on the removed file finds another (or none) under the name
// once it has the lock, and starts again on the file that stands there, so
// two writers never hold locks on different files. A link planted under
// the lock file's name is not followed, and neither it nor anything else
// but a regular file is waited on: the write is refused at once. A lock
// that another process holds longer than any write takes is given up after
// kLockWaitMs, so that no write waits for good.
//
// A lock file this process made and holds is among the files in flight, so
// that a signal that ends the process takes it away; one another process
// made, or holds, is never removed by this one's handler. Making it,
// locking it and listing it, and removing it and taking it off the list,
// are each one step for a signal, which sees the file listed or not there.
constexpr int kLockWaitMs = 5000;

class ProfileLock {
 public:
  explicit ProfileLock(const std::string &target) : name_(target + ".lock") {
    for (int waited = 0;;) {
      ZrHoldExitSignals();
      if (fd_ < 0 && !Open()) {
        ZrReleaseExitSignals();
        if (fd_ == kGoneMeanwhile) {  // removed by its holder between two looks: again
          fd_ = -1;
          continue;
        }
        return;
      }
      int locked;
      while ((locked = flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
      }
      int error = errno;
      if (locked == 0) {
        struct stat held, now;
        bool current = fstat(fd_, &held) == 0 && lstat(name_.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
                       now.st_ino == held.st_ino;
        if (current && made_) pending_ = ZrPendingAdd(name_.c_str(), FALSE);
        ZrReleaseExitSignals();
        if (current) return;
        close(fd_);  // the holder before removed it: try the name again
        fd_ = -1;
        made_ = false;
        continue;
      }
      ZrReleaseExitSignals();
      if (error != EWOULDBLOCK || waited >= kLockWaitMs) {
        Refuse(ERROR_ACCESS_DENIED, name_ + " is locked by another process");
        return;
      }
      usleep(5000);
      waited += 5;
    }
  }
  ~ProfileLock() {
    if (fd_ < 0) return;
    ZrHoldExitSignals();
    unlink(name_.c_str());
    ZrPendingForget(pending_);
    close(fd_);  // closing releases the lock
    ZrReleaseExitSignals();
  }
  ProfileLock(const ProfileLock &) = delete;
  ProfileLock &operator=(const ProfileLock &) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  static constexpr int kGoneMeanwhile = -2;
  // The lock file opened, made by this process when it is not there; false
  // when it cannot be (refused, or fd_ kGoneMeanwhile when the file went
  // between the attempt to make it and the open of the one that stood).
  bool Open() {
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    fd_ = open(name_.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    made_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) {
      fd_ = open(name_.c_str(), kFlags);
      if (fd_ < 0 && errno == ENOENT) {
        fd_ = kGoneMeanwhile;
        return false;
      }
    }
    if (fd_ < 0) {
      int error = errno;
      // A disk with no room for the lock file's name is full, as it is for
      // the profile's own temporary file.
      Refuse(error == ENOSPC || error == EDQUOT ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED,
             name_ + (error == ELOOP ? " is a symbolic link" : ": " + std::string(strerror(error))));
      return false;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      Refuse(ERROR_ACCESS_DENIED,
             S_ISDIR(st.st_mode) ? name_ + ": " + strerror(EISDIR) : name_ + " is not a regular file");
      return false;
    }
    return true;
  }
  void Refuse(DWORD error, const std::string &cause) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    SetWriteCause(cause);
    SetLastError(error);
  }
  std::string name_;
  int fd_ = -1;
  bool made_ = false;      // this process made the file it holds
  ZRPENDING pending_ = 0;  // its entry among the files in flight
};

// A section header's name, or false for any other line.
bool SectionName(std::string_view line, std::string_view *name) {
  std::string_view t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  *name = Trim(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
  return true;
}

// Blank lines and lines starting with ';' hold no entry.
bool IsEntry(std::string_view line) {
  std::string_view t = Trim(line);
  return !t.empty() && t[0] != ';';
}

// An entry line's key and value; a line without '=' is a key with an empty value.
std::string_view EntryKey(std::string_view line) {
  size_t eq = line.find('=');
  return Trim(eq == std::string_view::npos ? line : line.substr(0, eq));
}

std::string_view EntryValue(std::string_view line) {
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : Trim(line.substr(eq + 1));
}

// One pair of matching quotes around the whole value is dropped.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return v;
}

// Where the first section of that name is: its header line and the end of
// its lines (the next header or the end of the file).
struct Section {
  size_t header = 0;
  size_t end = 0;
};

std::optional<Section> FindSection(const std::vector<std::string> &lines, std::string_view section) {
  section = Trim(section);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (!SectionName(lines[i], &name) || !EqualNoCase(name, section)) continue;
    size_t j = i + 1;
    while (j < lines.size() && !SectionName(lines[j], &name)) ++j;
    return Section{i, j};
  }
  return std::nullopt;
}

// The line of the first entry of that key in the section.
std::optional<size_t> FindKey(const std::vector<std::string> &lines, const Section &s, std::string_view key) {
  key = Trim(key);
  for (size_t i = s.header + 1; i < s.end; ++i)
    if (IsEntry(lines[i]) && EqualNoCase(EntryKey(lines[i]), key)) return i;
  return std::nullopt;
}

// One change of a profile: a key set (a value), a key removed (no value),
// or a section removed with all its lines (no key). A held change stands
// for every write of its key (or section) since the first: `removals`
// times the first line of the key (the first section of the name) taken
// away, as a file that holds it more than once loses one a removal, then
// the value set; and, once a write set the key, the section made when the
// file has none, as that write makes it even when a later removal takes
// the key away again.
struct Change {
  std::string section;
  std::optional<std::string> key;
  std::optional<std::string> value;
  int removals = 0;
  bool makesSection = false;
};

Change ChangeOf(LPCSTR section, LPCSTR key, LPCSTR value) {
  Change c{section, std::nullopt, std::nullopt};
  if (key != nullptr) c.key = key;
  if (key != nullptr && value != nullptr) {
    c.value = value;
    c.makesSection = true;
  } else {
    c.removals = 1;
  }
  return c;
}

// The one set of line-editing rules of every write, whether it goes to
// the file at once or is held in the process: true when the lines changed
// (setting a key always counts as a change, so the file is rewritten).
bool ApplyChange(std::vector<std::string> &lines, const Change &c) {
  auto line = [&](size_t i) { return lines.begin() + static_cast<std::ptrdiff_t>(i); };
  bool changed = false;
  for (int n = 0; n < c.removals; ++n) {
    std::optional<Section> s = FindSection(lines, c.section);
    if (!s) break;
    if (!c.key) {  // the section goes, with all its lines
      lines.erase(line(s->header), line(s->end));
    } else {  // the key's first line goes
      std::optional<size_t> at = FindKey(lines, *s, *c.key);
      if (!at) break;
      lines.erase(line(*at));
    }
    changed = true;
  }
  if (!c.key) return changed;
  std::optional<Section> s = FindSection(lines, c.section);
  if (!c.value) {
    if (s || !c.makesSection) return changed;
    lines.push_back("[" + std::string(Trim(c.section)) + "]");
    return true;
  }
  std::optional<size_t> at = s ? FindKey(lines, *s, *c.key) : std::nullopt;
  if (at) {  // a new value; the key keeps its spelling
    lines[*at] = std::string(EntryKey(lines[*at])) + "=" + *c.value;
  } else if (s) {  // after the section's last line that is not blank
    size_t end = s->end;
    while (end > s->header + 1 && Trim(lines[end - 1]).empty()) --end;
    lines.insert(line(end), std::string(Trim(*c.key)) + "=" + *c.value);
  } else {
    lines.push_back("[" + std::string(Trim(c.section)) + "]");
    lines.push_back(std::string(Trim(*c.key)) + "=" + *c.value);
  }
  return true;
}

// The changes made to the file in one read-modify-write under the
// profile's lock, every other line kept as the file holds it now; false
// with the last error and the write cause set.
bool ChangeFile(const std::string &path, const std::vector<Change> &changes) {
  SetWriteCause("");
  ProfileLock lock(path);
  if (!lock.held()) return false;
  std::vector<std::string> lines;
  if (!ReadLinesToChange(path, &lines)) {
    SetWriteCause(GetLastError() == ERROR_READ_FAULT ? "a read error" : "it does not open");
    return false;
  }
  bool changed = false;
  for (const Change &c : changes) changed = ApplyChange(lines, c) || changed;
  return !changed || WriteLines(path, lines);
}

// ---- Held writes ----
// A process may hold its writes to a profile: they stay in a list of its
// own instead of reaching the file, its reads see the file as it is now
// with the list applied, and a commit puts them into the file at once.
// The list keeps one change a key, so that it is as long as the keys
// written however often they are: a later write of a key is folded into
// the earlier change, which keeps the place and the spelling the key was
// first written with, and counts the removals (a file may hold the key
// twice, and each removal takes one line away). A section's removal takes
// the place of every earlier change of a key in it, and is counted into
// an earlier removal of that section. Each fold reads back as the writes
// one by one would, whatever the file holds, layout aside.
struct HeldProfile {
  std::string path;  // resolved, links followed
  std::vector<Change> changes;
};

struct Holds {
  std::mutex lock;
  std::vector<HeldProfile> profiles;
  std::atomic<size_t> count{0};  // profiles held, read without the lock
};

Holds &Held() {
  static Holds *h = new Holds;
  return *h;
}

// The file that the writes to the profile named change.
std::string WrittenPath(LPCSTR fileName) {
  std::string path = ProfilePath(fileName);
  return path.empty() ? path : FollowLinks(path);
}

// WrittenPath, or false with ERROR_PATH_NOT_FOUND when there is none (no
// Windows directory).
bool FindWrittenPath(LPCSTR fileName, std::string *path) {
  *path = WrittenPath(fileName);
  if (!path->empty()) return true;
  SetLastError(ERROR_PATH_NOT_FOUND);
  return false;
}

// The held profile of that file, or null; the caller holds the lock. Paths
// are matched as the stand-in finds names, whatever their letter case.
HeldProfile *HeldAt(Holds &h, const std::string &path) {
  for (HeldProfile &p : h.profiles)
    if (EqualNoCase(p.path, path)) return &p;
  return nullptr;
}

bool SameName(std::string_view a, std::string_view b) { return EqualNoCase(Trim(a), Trim(b)); }

void HoldChange(std::vector<Change> &changes, Change c) {
  if (!c.key) {
    // Whatever was written into the section it takes away goes with it;
    // the writes of its other sections are no concern of it, so a second
    // removal may join the first where that stands.
    std::erase_if(changes, [&](const Change &e) { return e.key && SameName(e.section, c.section); });
    for (Change &e : changes)
      if (!e.key && SameName(e.section, c.section)) {
        e.removals += c.removals;
        return;
      }
  } else {
    for (Change &e : changes) {
      if (!e.key || !SameName(e.section, c.section) || !SameName(*e.key, *c.key)) continue;
      if (c.value) {  // the line the change left (or makes) takes the value
        e.value = std::move(c.value);
        e.makesSection = true;
      } else {  // that line goes: the one set, else the next of the file's
        e.value.reset();
        e.removals += c.removals;
      }
      return;
    }
  }
  changes.push_back(std::move(c));
}

// The lines that this process reads: the file as it is now, with the
// writes it holds applied.
std::vector<std::string> LinesSeen(LPCSTR fileName) {
  std::string path = ProfilePath(fileName);
  std::vector<std::string> lines = ReadLines(path);
  Holds &h = Held();
  if (path.empty() || h.count.load() == 0) return lines;
  std::string written = FollowLinks(path);
  std::lock_guard<std::mutex> hold(h.lock);
  if (const HeldProfile *p = HeldAt(h, written))
    for (const Change &c : p->changes) ApplyChange(lines, c);
  return lines;
}

// The value of a key as the caller sees it (trimmed, unquoted), or nothing
// when the file, section or key is missing.
std::optional<std::string> FindValue(LPCSTR section, LPCSTR key, LPCSTR fileName) {
  std::vector<std::string> lines = LinesSeen(fileName);
  std::optional<Section> s = FindSection(lines, section);
  if (!s) return std::nullopt;
  std::optional<size_t> at = FindKey(lines, *s, key);
  if (!at) return std::nullopt;
  return std::string(Unquote(EntryValue(lines[*at])));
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

// At most size - 1 characters, terminated.
DWORD CopyValue(std::string_view value, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

DWORD GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR fileName) {
  if (section == nullptr || key == nullptr) {
    std::vector<std::string> lines = LinesSeen(fileName);
    std::vector<std::string> names;
    if (section == nullptr) {
      for (const std::string &l : lines) {
        std::string_view name;
        if (SectionName(l, &name)) names.emplace_back(name);
      }
    } else if (std::optional<Section> s = FindSection(lines, section)) {
      for (size_t i = s->header + 1; i < s->end; ++i)
        if (IsEntry(lines[i])) names.emplace_back(EntryKey(lines[i]));
    }
    return CopyList(names, buffer, size);
  }
  if (std::optional<std::string> value = FindValue(section, key, fileName)) return CopyValue(*value, buffer, size);
  // Windows drops the trailing blanks of the default.
  std::string_view def = defaultValue ? defaultValue : "";
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  return CopyValue(def, buffer, size);
}

// The entries of the first section of that name in file order, each
// "key=value" with the blanks around the key and the value dropped and
// quotes kept, a line without '=' as its key alone; no comments or blank
// lines. A list as GetString makes one.
DWORD GetSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  std::vector<std::string> entries;
  if (section != nullptr) {
    std::vector<std::string> lines = LinesSeen(fileName);
    if (std::optional<Section> s = FindSection(lines, section)) {
      for (size_t i = s->header + 1; i < s->end; ++i) {
        if (!IsEntry(lines[i])) continue;
        std::string_view key = EntryKey(lines[i]);
        std::string &entry = entries.emplace_back(key.data(), key.size());
        if (lines[i].find('=') != std::string::npos) {
          std::string_view value = EntryValue(lines[i]);
          entry.push_back('=');
          entry.append(value.data(), value.size());
        }
      }
    }
  }
  return CopyList(entries, buffer, size);
}

UINT GetInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  if (section == nullptr || key == nullptr) return static_cast<UINT>(defaultValue);
  std::optional<std::string> value = FindValue(section, key, fileName);
  if (!value || value->empty()) return static_cast<UINT>(defaultValue);
  const char *p = value->c_str();
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // The magnitude saturates: at 0xFFFFFFFF, or for a negative number at 2^31.
  unsigned long long limit = negative ? 0x80000000ull : 0xFFFFFFFFull;
  unsigned long long v = 0;
  unsigned base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isxdigit(static_cast<unsigned char>(p[2]))) {
    base = 16;
    p += 2;
  }
  for (; base == 16 ? isxdigit(static_cast<unsigned char>(*p)) : isdigit(static_cast<unsigned char>(*p)); ++p) {
    unsigned digit = isdigit(static_cast<unsigned char>(*p)) ? unsigned(*p - '0') : unsigned((*p | 0x20) - 'a' + 10);
    v = v * base + digit;
    if (v > limit) v = limit;
  }
  UINT u = static_cast<UINT>(v);
  return negative ? 0u - u : u;
}

// What a write may not put in a file: a line end anywhere would start a
// line of its own (a section, a key), a key's '=' would end the key, its
// leading '[' or ';' would make a section or a comment, and a section's
// ']' would end its name; none of them would read back as written.
bool Writable(LPCSTR section, LPCSTR key, LPCSTR value) {
  auto lineEnd = [](LPCSTR s) { return s != nullptr && strpbrk(s, "\r\n") != nullptr; };
  if (lineEnd(section) || lineEnd(key) || lineEnd(value)) return false;
  if (section != nullptr && strchr(section, ']') != nullptr) return false;
  return key == nullptr || strpbrk(key, "=[;") == nullptr;
}

BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (section == nullptr) {
    if (key == nullptr && value == nullptr) return TRUE;  // a flush: nothing is cached
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Writable(section, key, value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path;
  if (!FindWrittenPath(fileName, &path)) return FALSE;
  Change change = ChangeOf(section, key, value);
  Holds &h = Held();
  if (h.count.load() != 0) {
    std::lock_guard<std::mutex> hold(h.lock);
    if (HeldProfile *p = HeldAt(h, path)) {
      HoldChange(p->changes, std::move(change));
      return TRUE;
    }
  }
  return ChangeFile(path, {change}) ? TRUE : FALSE;
}

BOOL HoldWrites(LPCSTR fileName) {
  std::string path;
  if (!FindWrittenPath(fileName, &path)) return FALSE;
  Holds &h = Held();
  std::lock_guard<std::mutex> hold(h.lock);
  if (HeldAt(h, path) == nullptr) {
    h.profiles.push_back(HeldProfile{path, {}});
    h.count.store(h.profiles.size());
  }
  return TRUE;
}

BOOL CommitWrites(LPCSTR fileName) {
  SetWriteCause("");
  std::string path;
  if (!FindWrittenPath(fileName, &path)) return FALSE;
  Holds &h = Held();
  std::lock_guard<std::mutex> hold(h.lock);
  HeldProfile *p = HeldAt(h, path);
  if (p == nullptr || p->changes.empty()) return TRUE;
  if (!ChangeFile(path, p->changes)) return FALSE;
  p->changes.clear();
  return TRUE;
}

void DropWrites(LPCSTR fileName) {
  std::string path = WrittenPath(fileName);
  Holds &h = Held();
  std::lock_guard<std::mutex> hold(h.lock);
  std::erase_if(h.profiles, [&](const HeldProfile &p) { return EqualNoCase(p.path, path); });
  h.count.store(h.profiles.size());
}

}  // namespace

namespace zrwin {

void ResetProfileHolds() {
  Holds &h = Held();
  std::lock_guard<std::mutex> hold(h.lock);
  h.profiles.clear();
  h.count.store(0);
}

}  // namespace zrwin

extern "C" {

BOOL ZrProfileHoldWrites(const char *fileName) {
  return NoThrow(BOOL{FALSE}, [&] { return HoldWrites(fileName ? fileName : kSystemProfile); });
}

BOOL ZrProfileCommitWrites(const char *fileName) {
  return NoThrow(BOOL{FALSE}, [&] { return CommitWrites(fileName ? fileName : kSystemProfile); });
}

size_t ZrTestHeldProfileChanges(const char *fileName) {
  return NoThrow(size_t{0}, [&] {
    std::string path = WrittenPath(fileName ? fileName : kSystemProfile);
    Holds &h = Held();
    std::lock_guard<std::mutex> hold(h.lock);
    const HeldProfile *p = HeldAt(h, path);
    return p ? p->changes.size() : size_t{0};
  });
}

void ZrProfileDropWrites(const char *fileName) {
  NoThrow(0, [&] {
    DropWrites(fileName ? fileName : kSystemProfile);
    return 0;
  });
}

DWORD WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                     LPCSTR fileName) {
  try {
    return GetString(section, key, defaultValue, buffer, size, fileName ? fileName : kSystemProfile);
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
}

DWORD WINAPI GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  try {
    return GetSection(section, buffer, size, fileName ? fileName : kSystemProfile);
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (buffer != nullptr && size > 1) buffer[1] = '\0';
    return 0;
  }
}

DWORD WINAPI GetProfileSection(LPCSTR section, LPSTR buffer, DWORD size) {
  return GetPrivateProfileSection(section, buffer, size, kSystemProfile);
}

UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  return NoThrow(static_cast<UINT>(defaultValue),
                 [&] { return GetInt(section, key, defaultValue, fileName ? fileName : kSystemProfile); });
}

BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  return NoThrow(BOOL{FALSE}, [&] { return WriteString(section, key, value, fileName ? fileName : kSystemProfile); });
}

DWORD WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, kSystemProfile);
}

UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, kSystemProfile);
}

BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, kSystemProfile);
}

}  // extern "C"
