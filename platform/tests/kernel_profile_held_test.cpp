// Held profile writes: a process's writes stay in the process, its reads
// see the file as it is now with them applied, and a commit writes only
// the keys it changed, keeping what other writers put in the file.

#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <thread>
#include <tuple>

#include "kernel_test.h"
#include "win/writecause.h"

namespace zrtest {
namespace {

const char kProfile[] =
    "[Options]\r\n"
    "Format=1\r\n"
    "Page=1\r\n"
    "Gone=x\r\n"
    "\r\n"
    "[Filters]\r\n"
    "TIF=zribit32.dll\r\n"
    "[Old]\r\n"
    "k=v\r\n";

class HeldProfileTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    windows.Write("host.ini", kProfile);
  }
  std::string Get(const char *section, const char *key) {
    char buf[512];
    DWORD n = GetPrivateProfileString(section, key, "DEF", buf, sizeof buf, "host.ini");
    return std::string(buf, n);
  }
  std::string Section(const char *section) {
    char buf[512];
    return std::string(buf, GetPrivateProfileSection(section, buf, sizeof buf, "host.ini"));
  }
  std::string File() const { return ReadFile(windows / "host.ini"); }
  // The profile calls of another process: a child that holds nothing.
  void WriteElsewhere(const char *section, const char *key, const char *value) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ZrProfileDropWrites("host.ini");
      _exit(WritePrivateProfileString(section, key, value, "host.ini") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer failed";
  }
  // The run's changes: a key changed, one added, one removed, a section
  // added and one removed.
  void Change() {
    ASSERT_TRUE(WritePrivateProfileString("Options", "Page", "3", "host.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Options", "Ascii", "0", "host.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Options", "Gone", nullptr, "host.ini"));
    ASSERT_TRUE(WritePrivateProfileString("New", "n", "1", "host.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Old", nullptr, nullptr, "host.ini"));
  }
};

// Every kind of read sees the held changes, and the file keeps its bytes.
TEST_F(HeldProfileTest, HeldWritesAreSeenByThisProcessAndNotWritten) {
  ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
  Change();
  EXPECT_EQ(File(), std::string(kProfile)) << "the file changed";
  EXPECT_EQ(Get("Options", "Page"), "3");
  EXPECT_EQ(Get("options", " ASCII "), "0");
  EXPECT_EQ(Get("Options", "Gone"), "DEF");
  EXPECT_EQ(Get("Old", "k"), "DEF");
  EXPECT_EQ(Get("Options", nullptr), std::string("Format\0Page\0Ascii\0", 18));
  EXPECT_EQ(Get(nullptr, nullptr), std::string("Options\0Filters\0New\0", 20));
  EXPECT_EQ(Section("Options"), std::string("Format=1\0Page=3\0Ascii=0\0", 24));
  EXPECT_EQ(GetPrivateProfileInt("Options", "Page", 7, "host.ini"), 3u);
  EXPECT_EQ(GetPrivateProfileInt("New", "n", 7, "host.ini"), 1u);
  // What another writer puts in the file meanwhile is read too.
  WriteElsewhere("Options", "Other", "o");
  WriteElsewhere("Theirs", "t", "2");
  EXPECT_EQ(Get("Options", "Other"), "o");
  EXPECT_EQ(Get("Theirs", "t"), "2");
  EXPECT_EQ(Get("Options", "Page"), "3");
  EXPECT_EQ(Section("Options"), std::string("Format=1\0Page=3\0Other=o\0Ascii=0\0", 32));
  // A name in another letter case, and the path in full, are the same profile.
  char buf[64];
  GetPrivateProfileString("Options", "Page", "", buf, sizeof buf, (windows / "HOST.INI").c_str());
  EXPECT_STREQ(buf, "3");
  ZrProfileDropWrites("host.ini");
}

// A profile reached through a symbolic link is the file it names: held
// through either name, its held writes are read through both, and the
// commit writes the file the link names, the link staying a link.
TEST_F(HeldProfileTest, AProfileThroughALinkIsTheFileItNames) {
  zrtest::TempDir elsewhere;
  const std::string real = elsewhere.Write("real.ini", kProfile), link = windows / "link.ini";
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  auto read = [](const std::string &file) {
    char buf[64];
    GetPrivateProfileString("Options", "Page", "DEF", buf, sizeof buf, file.c_str());
    return std::string(buf);
  };
  for (const std::string &held : {std::string("link.ini"), real}) {
    SCOPED_TRACE("held as " + held);
    ASSERT_TRUE(ZrProfileHoldWrites(held.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Options", "Page", "7", "link.ini"));
    EXPECT_EQ(read("link.ini"), "7");
    EXPECT_EQ(read(link), "7");
    EXPECT_EQ(read(real), "7");
    ASSERT_TRUE(WritePrivateProfileString("Options", "Page", "8", real.c_str()));
    EXPECT_EQ(read("link.ini"), "8");
    EXPECT_EQ(ZrTestHeldProfileChanges("link.ini"), 1u);
    EXPECT_EQ(ZrTestHeldProfileChanges(real.c_str()), 1u);
    EXPECT_EQ(zrtest::ReadFile(real), std::string(kProfile));
    ASSERT_TRUE(ZrProfileCommitWrites(held == real ? "link.ini" : real.c_str())) << ZrSafeFileError();
    EXPECT_NE(zrtest::ReadFile(real).find("Page=8\r\n"), std::string::npos);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    ZrProfileDropWrites(held.c_str());
    EXPECT_EQ(ZrTestHeldProfileChanges("link.ini"), 0u);
    elsewhere.Write("real.ini", kProfile);
  }
}

TEST_F(HeldProfileTest, ACommitWritesTheHeldChangesAndKeepsOtherWriters) {
  ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
  Change();
  WriteElsewhere("Options", "Other", "o");
  WriteElsewhere("Theirs", "t", "2");
  WriteElsewhere("Filters", "BMP", "zribit32.dll");
  ASSERT_TRUE(ZrProfileCommitWrites("host.ini")) << ZrSafeFileError();
  EXPECT_EQ(File(),
            "[Options]\r\n"
            "Format=1\r\n"
            "Page=3\r\n"
            "Other=o\r\n"
            "Ascii=0\r\n"
            "\r\n"
            "[Filters]\r\n"
            "TIF=zribit32.dll\r\n"
            "BMP=zribit32.dll\r\n"
            "[Theirs]\r\n"
            "t=2\r\n"
            "[New]\r\n"
            "n=1\r\n");
  EXPECT_EQ(ZrTestHeldProfileChanges("host.ini"), 0u) << "the committed changes are held no more";
  // The hold goes on: a later write stays in the process until a commit.
  const std::string committed = File();
  ASSERT_TRUE(WritePrivateProfileString("Options", "Page", "4", "host.ini"));
  EXPECT_EQ(File(), committed);
  EXPECT_EQ(Get("Options", "Page"), "4");
  ZrProfileDropWrites("host.ini");
  EXPECT_EQ(Get("Options", "Page"), "3");
}

TEST_F(HeldProfileTest, DroppedWritesNeverReachTheFile) {
  ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
  Change();
  ZrProfileDropWrites("host.ini");
  EXPECT_EQ(File(), std::string(kProfile));
  EXPECT_EQ(Get("Options", "Page"), "1");
  EXPECT_EQ(Get("Old", "k"), "v");
  EXPECT_TRUE(ZrProfileCommitWrites("host.ini")) << "nothing held, nothing to write";
  EXPECT_EQ(File(), std::string(kProfile));
  // The hold has ended: writes go to the file again.
  ASSERT_TRUE(WritePrivateProfileString("Options", "Page", "5", "host.ini"));
  EXPECT_NE(File().find("Page=5\r\n"), std::string::npos);
}

// A write of a key takes the place of that key's earlier one, and a
// section's removal the place of everything earlier in it, so the list is
// as long as the keys and sections written however often they are.
TEST_F(HeldProfileTest, TheListKeepsOneChangeAKey) {
  ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
  for (int round = 0; round < 500; ++round) {
    std::string n = std::to_string(round);
    ASSERT_TRUE(WritePrivateProfileString("Options", "Page", n.c_str(), "host.ini"));
    ASSERT_TRUE(WritePrivateProfileString("OPTIONS ", " page", round % 2 ? nullptr : n.c_str(), "host.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Scratch", ("k" + std::to_string(round % 3)).c_str(), n.c_str(), "host.ini"));
    if (round % 7 == 0) {
      ASSERT_TRUE(WritePrivateProfileString("Scratch", nullptr, nullptr, "host.ini"));
    }
  }
  // Page, and the section's last removal with the two keys written after it.
  EXPECT_EQ(ZrTestHeldProfileChanges("host.ini"), 4u);
  EXPECT_EQ(Get("Options", "Page"), "DEF");  // the last write removed it
  EXPECT_EQ(Section("Scratch"), std::string("k0=498\0k1=499\0", 14));
  // The key keeps the spelling and place it was first written with, as it
  // would in the file.
  ASSERT_TRUE(WritePrivateProfileString("Mixed", "Key", "1", "host.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Mixed", "Other", "2", "host.ini"));
  ASSERT_TRUE(WritePrivateProfileString("mixed", "KEY", "3", "host.ini"));
  EXPECT_EQ(Section("Mixed"), std::string("Key=3\0Other=2\0", 14));
  ZrProfileDropWrites("host.ini");
}

// A profile that holds keys and sections twice: a removal takes the first
// away, and the next one counts from then on.
const char kTwice[] =
    "[Options]\r\n"
    "Format=1\r\n"
    "Page=1\r\n"
    "Format=2\r\n"
    "k=first\r\n"
    "[Filters]\r\n"
    "TIF=zribit32.dll\r\n"
    "[Options]\r\n"
    "Format=3\r\n"
    "Page=2\r\n"
    "Page=3\r\n"
    "[Old]\r\n"
    "k=v\r\n"
    "k=w\r\n"
    "[Old]\r\n"
    "x=1\r\n"
    "[Old]\r\n"
    "k=u\r\n";

// Everything the reads of a profile say, layout aside: the sections by name
// (twice when the file holds one twice), and of each name the entries of
// its first section, its keys and the value each key reads.
std::vector<std::string> Reads(const char *file, const std::vector<const char *> &keys) {
  std::vector<std::string> out;
  auto list = [](const char *buffer) {
    std::vector<std::string> items;
    for (const char *at = buffer; *at; at += strlen(at) + 1) items.emplace_back(at);
    std::sort(items.begin(), items.end());
    return items;
  };
  char buffer[4096];
  GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, file);
  std::vector<std::string> names = list(buffer);
  for (const std::string &n : names) out.push_back("[" + n + "]");
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string &n : names) {
    GetPrivateProfileSection(n.c_str(), buffer, sizeof buffer, file);
    for (const std::string &e : list(buffer)) out.push_back(n + ": " + e);
    GetPrivateProfileString(n.c_str(), nullptr, "", buffer, sizeof buffer, file);
    for (const std::string &k : list(buffer)) out.push_back(n + " key " + k);
    for (const char *k : keys) {
      GetPrivateProfileString(n.c_str(), k, "<none>", buffer, sizeof buffer, file);
      out.push_back(n + "." + k + " = " + buffer);
    }
  }
  return out;
}

// The same writes held and committed, or made one by one, read back the
// same: random sets, removals of keys and removals of sections, on a file
// that holds each key and section once and on one that holds some twice;
// the held reads after every write, and the file after the commit.
TEST_F(HeldProfileTest, HeldAndCommittedReadsBackAsWrittenDirectly) {
  std::mt19937 random(20240611);
  const char *sections[] = {"Options", "Filters", "Old", "Extra"};
  const std::vector<const char *> keys = {"Format", "Page", "k", "TIF", "x", "y"};
  for (const char *profile : {kProfile, kTwice}) {
    for (int trial = 0; trial < 40; ++trial) {
      SCOPED_TRACE(std::string(profile == kTwice ? "twice, " : "once, ") + "trial " + std::to_string(trial));
      windows.Write("direct.ini", profile);
      windows.Write("host.ini", profile);
      ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
      std::string done;  // the writes so far, for the message
      for (int w = 0; w < 30; ++w) {
        const char *section = sections[random() % 4];
        int kind = static_cast<int>(random() % 10);
        // More removals on the file of repeated keys, to reach the second
        // and third of a key or section.
        if (profile == kTwice && kind >= 7) kind = 1 + (kind == 9 ? -1 : 0);
        const char *key = kind == 0 ? nullptr : keys[random() % 6];
        std::string value = std::to_string(random() % 100);
        const char *v = kind == 1 ? nullptr : value.c_str();
        done += std::string(section) + "/" + (key ? key : "-") + "=" + (v ? v : "-") + " ";
        ASSERT_TRUE(WritePrivateProfileString(section, key, v, "direct.ini"));
        ASSERT_TRUE(WritePrivateProfileString(section, key, v, "host.ini"));
        ASSERT_EQ(Reads("host.ini", keys), Reads("direct.ini", keys)) << done;
      }
      EXPECT_EQ(File(), std::string(profile)) << "a held write reached the file";
      ASSERT_TRUE(ZrProfileCommitWrites("host.ini"));
      ZrProfileDropWrites("host.ini");
      EXPECT_EQ(Reads("host.ini", keys), Reads("direct.ini", keys)) << done;
      // Each section that holds keys, with its entries in any order (a
      // key removed and set again goes to its section's end in the file,
      // while the list keeps it where it was).
      auto content = [](const char *file) {
        std::map<std::string, std::vector<std::string>> out;
        char names[1024], entries[1024];
        GetPrivateProfileString(nullptr, nullptr, "", names, sizeof names, file);
        for (const char *n = names; *n; n += strlen(n) + 1) {
          GetPrivateProfileSection(n, entries, sizeof entries, file);
          std::vector<std::string> list;
          for (const char *e = entries; *e; e += strlen(e) + 1) list.emplace_back(e);
          std::sort(list.begin(), list.end());
          if (!list.empty()) out[n] = list;
        }
        return out;
      };
      EXPECT_EQ(content("host.ini"), content("direct.ini"));
    }
  }
}

// The case the list folds most: a key that the file holds three times,
// removed twice inside the hold, reads as its third, and a section held
// twice is gone after two removals, as written one by one.
TEST_F(HeldProfileTest, ASecondRemovalInsideTheHoldIsKept) {
  windows.Write("host.ini", kTwice);
  ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Options", "Format", nullptr, "host.ini"));
  EXPECT_EQ(Get("Options", "Format"), "2");
  ASSERT_TRUE(WritePrivateProfileString("Options", "Format", nullptr, "host.ini"));
  EXPECT_EQ(Get("Options", "Format"), "DEF") << "the second removal was dropped";
  ASSERT_TRUE(WritePrivateProfileString("Options", nullptr, nullptr, "host.ini"));
  EXPECT_EQ(Get("Options", "Page"), "2");
  ASSERT_TRUE(WritePrivateProfileString("Options", nullptr, nullptr, "host.ini"));
  EXPECT_EQ(Get("Options", "Page"), "DEF") << "the second removal of the section was dropped";
  // Set, removed and set again: the key the file holds next takes the value.
  ASSERT_TRUE(WritePrivateProfileString("Old", "k", "a", "host.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Old", "k", nullptr, "host.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Old", "k", "b", "host.ini"));
  EXPECT_EQ(Section("Old"), std::string("k=b\0", 4));
  EXPECT_EQ(ZrTestHeldProfileChanges("host.ini"), 2u) << "one change a key and a section";
  ASSERT_TRUE(ZrProfileCommitWrites("host.ini")) << ZrSafeFileError();
  ZrProfileDropWrites("host.ini");
  EXPECT_EQ(File(),
            "[Filters]\r\n"
            "TIF=zribit32.dll\r\n"
            "[Old]\r\n"
            "k=b\r\n"
            "[Old]\r\n"
            "x=1\r\n"
            "[Old]\r\n"
            "k=u\r\n");
}

TEST_F(HeldProfileTest, ACommitThatCannotWriteSaysWhyAndKeepsTheChanges) {
  struct Case {
    const char *what;
    std::function<void(const std::string &lock)> plant;
    const char *cause;
  };
  const Case cases[] = {
      {"a symbolic link planted as the lock",
       [](const std::string &lock) { ASSERT_EQ(symlink("/nonexistent", lock.c_str()), 0); }, "is a symbolic link"},
      {"a folder planted as the lock", [](const std::string &lock) { ASSERT_EQ(mkdir(lock.c_str(), 0755), 0); },
       "host.ini.lock"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string lock = windows / "host.ini.lock";
    std::string out;
    RunCommand("rm -rf '" + lock + "'", &out);
    windows.Write("host.ini", kProfile);
    ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Options", "Page", "3", "host.ini"));
    c.plant(lock);
    SetLastError(0);
    EXPECT_FALSE(ZrProfileCommitWrites("host.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(std::string(ZrSafeFileError()).find(c.cause), std::string::npos) << ZrSafeFileError();
    EXPECT_EQ(File(), std::string(kProfile));
    EXPECT_EQ(ZrTestHeldProfileChanges("host.ini"), 1u) << "a failed commit keeps what it could not write";
    RunCommand("rm -rf '" + lock + "'", &out);
    EXPECT_TRUE(ZrProfileCommitWrites("host.ini")) << ZrSafeFileError();
    EXPECT_NE(File().find("Page=3\r\n"), std::string::npos);
    ZrProfileDropWrites("host.ini");
  }
}

// What a write may not put in a file is refused as it is without a hold.
TEST_F(HeldProfileTest, RefusedWritesAreRefusedWhenHeld) {
  ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
  for (auto [section, key, value] : {std::tuple<const char *, const char *, const char *>{"Options", "a=b", "1"},
                                     {"Options", "Page", "1\r\n[X]"},
                                     {"Opt]ions", "Page", "1"},
                                     {"Options", ";Page", "1"},
                                     {nullptr, "Page", "1"}}) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString(section, key, value, "host.ini")) << key;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(ZrTestHeldProfileChanges("host.ini"), 0u);
  ZrProfileDropWrites("host.ini");
  EXPECT_EQ(File(), std::string(kProfile));
}

TEST_F(HeldProfileTest, ThreadsWriteAndReadTheHeldProfileTogether) {
  ASSERT_TRUE(ZrProfileHoldWrites("host.ini"));
  constexpr int kThreads = 4, kKeys = 50;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &wrong] {
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
        if (!WritePrivateProfileString("Threads", key.c_str(), key.c_str(), "host.ini")) ++wrong;
        char buf[64];
        GetPrivateProfileString("Threads", key.c_str(), "", buf, sizeof buf, "host.ini");
        if (key != buf) ++wrong;
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(File(), std::string(kProfile));
  ASSERT_TRUE(ZrProfileCommitWrites("host.ini"));
  ZrProfileDropWrites("host.ini");
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
      EXPECT_EQ(Get("Threads", key.c_str()), key);
    }
}

}  // namespace
}  // namespace zrtest
