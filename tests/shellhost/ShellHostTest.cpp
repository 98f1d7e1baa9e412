// zrocrmenu-host with the real extension, as the file managers' entries run it: what
// --register writes from the extension's answers, the selection --invoke hands over,
// and what --unregister leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "ShellHost.h"
#include "XvfbSession.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using shell_host::kTitle;
using shell_host::RunHost;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Executable(const fs::path& file) {
  return (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

class ShellHostTest : public ::testing::Test {
 protected:
  fs::path Config() const { return std::getenv("XDG_CONFIG_HOME"); }
  fs::path Data() const { return fs::path(std::getenv("HOME")) / ".local/share"; }
  fs::path Temp() const { return std::getenv("TMPDIR"); }
  fs::path Thunar() const { return Config() / "Thunar/uca.xml"; }
  fs::path NautilusScript() const { return Data() / "nautilus/scripts" / kTitle; }
  fs::path Icon() const { return Data() / "icons/hicolor/16x16/apps/zrocrmenu64.png"; }

  // Each desktop-entry file with the group that holds its command, and how it names
  // the item's picture: Nemo looks its icon up by name only.
  struct KeyFileEntry {
    fs::path file;
    std::string group;
    bool executable;
    std::string icon;
  };
  std::vector<KeyFileEntry> KeyFileEntries() const {
    return {{Data() / "file-manager/actions/zrocrmenu64.desktop", "X-Action-Profile zrocrmenu64", false, Icon()},
            {Data() / "nemo/actions/zrocrmenu64.nemo_action", "Nemo Action", false, "Icon-Name=zrocrmenu64\n"},
            {Data() / "kservices5/ServiceMenus/zrocrmenu64.desktop", "Desktop Action zrocrmenu64", false, Icon()},
            {Data() / "kio/servicemenus/zrocrmenu64.desktop", "Desktop Action zrocrmenu64", true, Icon()}};
  }

  // The user's own Thunar action, which registering and unregistering must keep.
  void WriteUsersThunarAction() {
    fs::create_directories(Thunar().parent_path());
    std::ofstream(Thunar()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
                               "<name>Open Terminal Here</name>\n<unique-id>1187-1</unique-id>\n"
                               "<command>exo-open --launch TerminalEmulator</command>\n</action>\n</actions>\n";
  }

  // What a file manager runs for the entry: its command split as GLib splits it.
  std::vector<std::string> EntryCommand(const std::vector<std::string>& arguments) {
    return shell_host::SplitAtNul(GLibReads(arguments));
  }
  // A key as GLib reads it, or the file an icon name is found as (entry_command.py).
  std::string GLibReads(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"/usr/bin/python3", ZROCR_TEST_FIXTURES "/entry_command.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string text;
    xvfb::Run(argv, &text);
    return text;
  }

  fs::path Home() const { return std::getenv("HOME"); }
  // Every file, folder and link of the user's home and configuration, byte for byte:
  // its kind, mode, owner and content, or where a link points.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> items;
    for (const fs::path& root : {Config(), Home()}) {
      for (const auto& item : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        lstat(item.path().c_str(), &info);
        std::ostringstream described;
        described << std::oct << (info.st_mode & 07777) << std::dec << " " << info.st_uid << ":" << info.st_gid << " ";
        if (item.is_symlink())
          described << "link to " << fs::read_symlink(item.path()).string();
        else if (item.is_directory())
          described << "folder";
        else
          described << "file " << ReadText(item.path());
        items[item.path().string()] = described.str();
      }
    }
    return items;
  }
  std::string Registry() const { return ReadText(Config() / "zrocr-registry/HKEY_CLASSES_ROOT.reg"); }
};

TEST_F(ShellHostTest, RegisterWritesEveryFileManagersEntryFromTheExtensionsAnswers) {
  WriteUsersThunarAction();
  ASSERT_EQ(RunHost({"--register"}), 0);
  ASSERT_EQ(RunHost({"--register"}), 0) << "registering again replaces the entries";

  for (const KeyFileEntry& entry : KeyFileEntries()) {
    const std::string text = ReadText(entry.file);
    EXPECT_NE(text.find("Name=" + kTitle), std::string::npos) << entry.file;
    EXPECT_NE(text.find(entry.icon), std::string::npos) << entry.file << " shows the extension's picture";
    EXPECT_EQ(Executable(entry.file), entry.executable) << entry.file;
  }
  // The extension offers its item only to names without an extension.
  EXPECT_NE(ReadText(KeyFileEntries()[0].file).find("Basenames=*;!*.*;"), std::string::npos);

  const std::string thunar = ReadText(Thunar());
  EXPECT_NE(thunar.find("1187-1"), std::string::npos) << "the user's own action is kept";
  EXPECT_EQ(thunar.find("<unique-id>zrocrmenu64</unique-id>"), thunar.rfind("<unique-id>zrocrmenu64</unique-id>"))
      << "one action of ours after two registrations";
  EXPECT_NE(thunar.find("<name>" + kTitle + "</name>"), std::string::npos);
  EXPECT_TRUE(Executable(NautilusScript()));

  const std::string icon = ReadText(Icon());
  EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "the item's picture as a PNG";
  EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x10\0\0\0\x10", 8)) << "16x16, as the folder it is kept in says";
}

TEST_F(ShellHostTest, EveryEntryRunsTheHostFromAProgramFolderWithAnAwkwardName) {
  // Quotes, a dollar, a backquote, spaces and Chinese: each file
  // manager's own parser must still find the one program.
  const fs::path folder = Temp() / "程序 测试 'a' \"b\" $HOME `x`";
  fs::create_directories(folder);
  for (const char* file : {"zrocrmenu-host", "zrocrmenu64.so", "libzrplatform.so"})
    fs::copy_file(fs::path(ZROCR_PROGRAM_DIR) / file, folder / file);
  const std::string host = (folder / "zrocrmenu-host").string();
  ASSERT_EQ(RunHost({"--register"}, host), 0);

  const std::vector<std::string> expected{host, "--invoke", "%F"};
  for (const KeyFileEntry& entry : KeyFileEntries())
    EXPECT_EQ(EntryCommand({"keyfile", entry.file.string(), entry.group, "Exec"}), expected) << entry.file;
  EXPECT_EQ(EntryCommand({"thunar", Thunar().string()}), expected);

  shell_host::StartRecorder recorder(Temp() / "recorder");
  ASSERT_TRUE(recorder.BecomeTheRegisteredProgram());
  const fs::path item = Temp() / "扫描件";
  fs::create_directories(item);
  ASSERT_EQ(xvfb::Run({"/bin/sh", NautilusScript().string(), item.string()}), 0);
  EXPECT_EQ(recorder.WaitForStart(), std::vector<std::string>{item.string()}) << "the Nautilus script";
}

TEST_F(ShellHostTest, InvokeHandsEveryNameToTheProgramIntact) {
  ASSERT_EQ(RunHost({"--register"}), 0);
  shell_host::StartRecorder recorder(Temp() / "recorder");
  ASSERT_TRUE(recorder.BecomeTheRegisteredProgram());

  const fs::path work = Temp() / "work";
  std::vector<std::string> selection;
  for (const char* name : {"测试 图片 1", "two  spaces", "quote\"d", "single'quote", "new\nline", "$HOME", "back\\slash"}) {
    selection.push_back((work / name).string());
    fs::create_directories(selection.back());
  }
  ASSERT_EQ(RunHost([&] {
              std::vector<std::string> arguments{"--invoke"};
              arguments.insert(arguments.end(), selection.begin(), selection.end());
              return arguments;
            }()),
            0);
  EXPECT_EQ(recorder.WaitForStart(), selection);

  // A first item with an extension gets no item from the extension: nothing starts.
  std::ofstream(work / "picture.png") << "png";
  EXPECT_NE(RunHost({"--invoke", (work / "picture.png").string(), selection.front()}), 0);
  EXPECT_EQ(recorder.Starts(), 1);
}

TEST_F(ShellHostTest, UnregisterLeavesNoEntryBehind) {
  WriteUsersThunarAction();
  ASSERT_EQ(RunHost({"--register"}), 0);
  ASSERT_EQ(RunHost({"--unregister"}), 0);

  for (const KeyFileEntry& entry : KeyFileEntries()) EXPECT_FALSE(fs::exists(entry.file)) << entry.file;
  EXPECT_FALSE(fs::exists(NautilusScript()));
  EXPECT_FALSE(fs::exists(Icon()));
  const std::string thunar = ReadText(Thunar());
  EXPECT_NE(thunar.find("1187-1"), std::string::npos) << "the user's own action is kept";
  EXPECT_EQ(thunar.find("zrocrmenu64"), std::string::npos);
  const std::string registry = ReadText(Config() / "zrocr-registry/HKEY_CLASSES_ROOT.reg");
  EXPECT_EQ(registry.find("874BBBEB"), std::string::npos) << registry;
  EXPECT_NE(RunHost({"--invoke", Temp().string()}), 0) << "with nothing registered, nothing is invoked";
}

// Thunar reads the user's whole file in place of the system's: every byte of the
// user's own actions stays as it was, whatever the file looks like.
TEST_F(ShellHostTest, TheUsersOwnThunarActionsKeepEveryByte) {
  const std::string usersAction =
      "<action>\n\t<icon>utilities-terminal</icon>\n\t<name>记录  名字</name>\n\t<unique-id>1187-1</unique-id>\n"
      "\t<command>printf \"%%s  |  %%s\" &apos;a  b&apos; &amp;&amp;   echo %f</command>\n"
      "\t<description>  two  spaces,\ttab  </description>\n\t<patterns>*</patterns>\n\t<startup-notify/>\n"
      "\t<directories/>\n</action>";
  const std::string doctype = ReadText(ZROCR_TEST_FIXTURES "/uca_with_doctype.xml");
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"as Thunar writes it", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n" + usersAction + "\n</actions>\n"},
      {"with a document type", doctype.substr(0, doctype.rfind("</actions>")) + usersAction + "\n</actions>\n"},
      {"on one line, no line end", "<actions>" + usersAction + "<!-- </actions> --></actions>"},
      {"with CRLF line ends", "<?xml version=\"1.0\"?>\r\n<actions>\r\n" + usersAction + "\r\n  </actions>\r\n"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    fs::create_directories(Thunar().parent_path());
    std::ofstream(Thunar(), std::ios::binary) << each.file;
    ASSERT_EQ(RunHost({"--register"}), 0);
    ASSERT_EQ(RunHost({"--register"}), 0);
    const std::string registered = ReadText(Thunar());
    EXPECT_NE(registered.find(usersAction), std::string::npos) << registered;
    EXPECT_EQ(registered.find("zrocrmenu64</unique-id>"), registered.rfind("zrocrmenu64</unique-id>"));
    EXPECT_EQ(EntryCommand({"thunar", Thunar().string()}),
              (std::vector<std::string>{ZROCR_PROGRAM_DIR "/zrocrmenu-host", "--invoke", "%F"}))
        << "Thunar's parser finds our action";
    if (each.file.find("\r\n") != std::string::npos) {
      auto bareLineEnds = [](const std::string& text) {
        size_t count = 0;
        for (size_t at = 0; at < text.size(); ++at) count += text[at] == '\n' && (at == 0 || text[at - 1] != '\r');
        return count;
      };
      EXPECT_EQ(bareLineEnds(registered), bareLineEnds(each.file)) << "our lines end as the file's own do";
    }
    ASSERT_EQ(RunHost({"--unregister"}), 0);
    EXPECT_EQ(ReadText(Thunar()), each.file);
  }
}

// A file we edit keeps what it is: a link into a dotfiles folder stays a link, a
// private file stays private and its owner's.
TEST_F(ShellHostTest, TheUsersThunarFileKeepsItsLinkModeAndOwner) {
  const std::string actions = "<actions>\n<action><name>mine</name><unique-id>1187-1</unique-id></action>\n</actions>\n";
  const struct {
    const char* name;
    bool link;
  } cases[] = {{"a private file", false}, {"a link into a dotfiles folder", true}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    fs::remove_all(Thunar().parent_path());
    fs::create_directories(Thunar().parent_path());
    // The dotfiles folder lies in the home, so that the snapshot holds the target too.
    const fs::path file = each.link ? Home() / "dotfiles/thunar/uca.xml" : Thunar();
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << actions;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    if (each.link) fs::create_symlink(fs::relative(file, Thunar().parent_path()), Thunar());
    ASSERT_TRUE(fs::equivalent(Thunar(), file));
    const std::map<std::string, std::string> before = Snapshot();

    ASSERT_EQ(RunHost({"--register"}), 0);
    EXPECT_EQ(fs::is_symlink(Thunar()), each.link);
    EXPECT_NE(ReadText(file).find("<unique-id>zrocrmenu64</unique-id>"), std::string::npos) << "the target is edited";
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    if (geteuid() == 0) {
      EXPECT_EQ(info.st_uid, 65534u);
    }
    ASSERT_EQ(RunHost({"--unregister"}), 0);
    EXPECT_EQ(Snapshot(), before) << "the link, and the file's content, mode and owner, as they began";
  }
}

TEST_F(ShellHostTest, AUserWithoutThunarActionsKeepsTheSystemsOwn) {
  // The first folder of the list that holds the file is the one Thunar reads.
  const fs::path system = Temp() / "xdg";
  fs::create_directories(system / "Thunar");
  fs::copy_file(ZROCR_TEST_FIXTURES "/uca_with_doctype.xml", system / "Thunar/uca.xml");
  const std::string systems = ReadText(system / "Thunar/uca.xml");
  setenv("XDG_CONFIG_DIRS", ((Temp() / "nothing-here").string() + ":" + system.string()).c_str(), 1);
  const std::string usersAction = "<action><name>mine</name><unique-id>1187-1</unique-id></action>\n";

  // Between registering and unregistering:
  const struct {
    const char* name;
    bool systemChanges;   // the system's file is updated
    bool userAddsAction;  // the user adds an action of their own in Thunar
  } cases[] = {{"nothing changes", false, false},
               {"the system's file changes", true, false},
               {"the user adds an action", false, true}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    std::ofstream(system / "Thunar/uca.xml", std::ios::binary) << systems;
    fs::remove_all(Thunar().parent_path());

    ASSERT_EQ(RunHost({"--register"}), 0);
    const std::string registered = ReadText(Thunar());
    EXPECT_NE(registered.find(systems.substr(0, systems.rfind("</actions>"))), std::string::npos)
        << "the system's actions come first, as they were: " << registered;
    EXPECT_NE(registered.find("<name>" + kTitle + "</name>"), std::string::npos);
    if (each.systemChanges) std::ofstream(system / "Thunar/uca.xml", std::ios::binary) << "<actions>\n</actions>\n";
    if (each.userAddsAction) {
      std::string added = registered;
      added.insert(added.rfind("</actions>"), usersAction);
      std::ofstream(Thunar(), std::ios::binary) << added;
    }
    ASSERT_EQ(RunHost({"--unregister"}), 0);
    if (each.userAddsAction) {
      const std::string kept = ReadText(Thunar());
      EXPECT_NE(kept.find(usersAction), std::string::npos) << "the user's own action is kept: " << kept;
      EXPECT_EQ(kept.find("zrocrmenu64"), std::string::npos) << kept;
    } else {
      EXPECT_FALSE(fs::exists(Thunar().parent_path())) << "Thunar reads the system's file again";
    }
    EXPECT_EQ(ReadText(system / "Thunar/uca.xml"), each.systemChanges ? "<actions>\n</actions>\n" : systems)
        << "the system's file is never written";
  }
}

// Something that cannot be written ends the registration with every file as it was:
// no entry, picture or folder of ours, the user's files and the registration as before.
TEST_F(ShellHostTest, RegistrationIsAllOrNothing) {
  const fs::path kio = Data() / "kio/servicemenus/zrocrmenu64.desktop";
  const struct {
    const char* name;
    bool registeredBefore;
    std::string thunar;  // the user's Thunar file
    bool kioBlocked;     // a folder stands where the last desktop entry goes
    std::string cause;
  } cases[] = {
      {"an entry's place is taken", false, "<actions>\n</actions>\n", true, "cannot write " + kio.string()},
      {"Thunar's file is not XML", false, "<actions><action></actions>", false, "cannot be read as Thunar's actions"},
      {"registered before", true, "<actions>\n</actions>\n", true, "cannot write " + kio.string()},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    fs::remove_all(Data());
    fs::remove_all(Config());
    fs::create_directories(Thunar().parent_path());
    std::ofstream(Thunar(), std::ios::binary) << each.thunar;
    if (each.registeredBefore) {
      ASSERT_EQ(RunHost({"--register"}), 0);
    }
    if (each.kioBlocked) {
      fs::remove(kio);
      fs::create_directories(kio / "something");
    }
    const std::map<std::string, std::string> before = Snapshot();

    std::string told;
    EXPECT_EQ(shell_host::RunHostTold({"--register"}, &told), 1);
    EXPECT_NE(told.find(each.cause), std::string::npos) << told;
    EXPECT_NE(told.find("the context-menu item was not registered and no file was changed"), std::string::npos) << told;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Registry().find("874BBBEB") != std::string::npos, each.registeredBefore) << Registry();
  }
}

TEST_F(ShellHostTest, NemoReadsTheSelectionAndFindsThePictureByName) {
  ASSERT_EQ(RunHost({"--register"}), 0);
  const std::string nemo = (Data() / "nemo/actions/zrocrmenu64.nemo_action").string();
  // Nemo takes anything else than "any" as a count of items.
  EXPECT_EQ(GLibReads({"value", nemo, "Nemo Action", "Selection"}), "any");
  EXPECT_EQ(GLibReads({"value", nemo, "Nemo Action", "Extensions"}), "dir;none;");
  const std::string name = GLibReads({"value", nemo, "Nemo Action", "Icon-Name"});
  EXPECT_EQ(GLibReads({"icon", name}), Icon().string()) << "the name finds the item's picture";
  ASSERT_EQ(RunHost({"--unregister"}), 0);
  EXPECT_EQ(GLibReads({"icon", name}), "");
}

// What registering made goes again: the home and configuration hold exactly what they
// held before, for a user with nothing of their own there and for one whose own files,
// folders and keys sit where ours go.
TEST_F(ShellHostTest, RegisteringAndUnregisteringLeaveTheHomeAsItWas) {
  for (const bool ownFiles : {false, true}) {
    SCOPED_TRACE(ownFiles ? "a user with files of their own" : "a user with none");
    fs::remove_all(Config());
    fs::remove_all(Home());
    fs::create_directories(Config());
    fs::create_directories(Home());
    if (ownFiles) {
      WriteUsersThunarAction();
      fs::create_directories(Data() / "nemo/actions");  // Nemo installed, no action yet
      fs::create_directories(Data() / "icons/hicolor/16x16/apps");
      std::ofstream(Data() / "icons/hicolor/16x16/apps/other.png") << "another program's picture";
      fs::create_directories(Data() / "kio/servicemenus");
      std::ofstream(Data() / "kio/servicemenus/other.desktop") << "[Desktop Entry]\n";
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Directory\\shellex\\ContextMenuHandlers\\other", 0, nullptr,
                                0, KEY_WRITE, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
      ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    const std::map<std::string, std::string> before = Snapshot();
    ASSERT_EQ(RunHost({"--register"}), 0);
    ASSERT_EQ(RunHost({"--register"}), 0) << "what the first made is still taken away";
    ASSERT_NE(Snapshot(), before);
    ASSERT_EQ(RunHost({"--unregister"}), 0);
    EXPECT_EQ(Snapshot(), before);
  }
}

// Something that cannot be removed ends the unregistration with every file as it
// was, and says which: the item stays registered and every entry stays in place.
TEST_F(ShellHostTest, UnregistrationIsAllOrNothing) {
  WriteUsersThunarAction();
  const struct {
    const char* name;
    fs::path lockedFolder;
    std::string cause;
  } cases[] = {
      {"an entry's folder is read-only", Data() / "nemo/actions",
       "cannot remove " + (Data() / "nemo/actions/zrocrmenu64.nemo_action").string()},
      {"the registry's folder is read-only", Config() / "zrocr-registry",
       "cannot remove the registration from " + (Config() / "zrocr-registry/HKEY_CLASSES_ROOT.reg").string()},
  };
  ASSERT_EQ(RunHost({"--register"}), 0);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    fs::permissions(each.lockedFolder, fs::perms::owner_read | fs::perms::owner_exec);
    const std::map<std::string, std::string> before = Snapshot();
    std::string told;
    EXPECT_EQ(shell_host::RunHostToldWithoutPrivileges({"--unregister"}, &told), 1);
    EXPECT_NE(told.find(each.cause + "; the context-menu item was not unregistered and no file was changed"),
              std::string::npos)
        << told;
    EXPECT_EQ(Snapshot(), before);
    fs::permissions(each.lockedFolder, fs::perms::owner_all);
  }
  ASSERT_EQ(RunHost({"--unregister"}), 0);
  EXPECT_FALSE(fs::exists(Data() / "nemo/actions"));
}

}  // namespace
