/*
 * Checks the copy-if-newer rule, the behaviour of short copies, a missing source, the order of
 * registration across two install passes, and the refusal of incomplete ports. Each test runs
 * inside a ScopedTestRoot, so the drive paths it uses stay within the test. recordingPorts keeps
 * the real file copy but records registration calls as command lines, and it can also halve each
 * copy.
 */
#include <gtest/gtest.h>

#include "app/ui/install/component_install.h"
#include "platform/kit/required.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

using namespace yx;
using namespace yx::ui::install;
using yx::sys::testing::ScopedTestRoot;

namespace {

// FILETIME counts 100 ns units, so one second is 10^7 of them.
constexpr uint64_t kSecond = 10000000ULL;
// 2024-06-15 12:00:00 UTC as FILETIME.
constexpr uint64_t kNoon = 116444736000000000ULL + 1718452800ULL * kSecond;

struct Calls {
    std::vector<std::string> runs;
};

// With shortCopy, copyContent writes only the first half of the source and still reports success.
// Only the size check in KopiereWennNeuer can then reject the copy.
InstallPorts recordingPorts(Calls& c, bool shortCopy = false) {
    InstallPorts p = systemPorts();
    if (shortCopy)
        p.copyContent = [](sys::FileHandle source, sys::FileHandle target) {
            // The disk fills up half-way.
            std::vector<uint8_t> b(sys::fileSizeAtOpen(source).value_or(0) / 2);
            return sys::fileRead(source, b.data(), b.size()) >= 0 && sys::fileWrite(target, b.data(), b.size()) >= 0;
        };
    // Records "tool /s library", or "tool /s /u library" when unregistering, and always succeeds.
    // Calls is captured by reference, so it must outlive the installer.
    p.registration = [&c](const std::string& tool, const std::string& library, bool unregister) {
        c.runs.push_back(tool + (unregister ? " /s /u " : " /s ") + library);
        return true;
    };
    p.registerEntry = [&c](const std::string& library, bool unregister) {
        c.runs.push_back(std::string(unregister ? "DllUnregisterServer " : "DllRegisterServer ") + library);
        return true;
    };
    return p;
}

void file(const std::string& path, const std::string& bytes, uint64_t time) {
    ASSERT_TRUE(sys::writeFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(sys::setFileWriteTime(path, time));
}

std::string content(const std::string& path) {
    const auto b = sys::readWholeFile(path);
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
}

TEST(CopyIfNewer, DateDecidesFirstThenTimeAndShortCopiesNeverCount) {
    struct Case {
        const char* what;
        bool targetThere;
        int64_t targetOffsetSeconds;  // target time minus source time
        bool readOnly, shortCopy;
        bool copied;
        const char* targetAfter;
    } cases[] = {
        {"same date and time", true, 0, false, false, false, "old"},
        {"target a second older", true, -1, false, false, true, "new source"},
        {"target a day later at an earlier time", true, 86400 - 3600, false, false, false, "old"},
        {"read-only target", true, -60, true, false, true, "new source"},
        {"new target", false, 0, false, false, true, "new source"},
        {"new target copied short", false, 0, false, true, false, "<none>"},
        {"replaced target copied short", true, -60, false, true, false, "old"},
    };
    for (const Case& c : cases) {
        ScopedTestRoot root;
        ASSERT_TRUE(sys::createFolderTree("c:\\Yaxo\\Yaxo\\"));
        ASSERT_TRUE(sys::createFolderTree("c:\\WINDOWS\\SYSTEM\\"));
        file("c:\\Yaxo\\Yaxo\\libfader.so", "new source", kNoon);
        const std::string ziel = "c:\\WINDOWS\\SYSTEM\\libfader.so";
        if (c.targetThere) {
            // The offset is in seconds. For example, -1 gives kNoon - 10^7, one second older.
            // 86400 - 3600 puts the target 23 hours later, which is the next day at an earlier
            // time of day.
            file(ziel, "old", static_cast<uint64_t>(static_cast<int64_t>(kNoon) + c.targetOffsetSeconds * static_cast<int64_t>(kSecond)));
            if (c.readOnly) {
                ASSERT_TRUE(sys::setFileAttributes(ziel, sys::kAttrReadOnly));
            }
        }
        Calls calls;
        ComponentInstaller in("c:\\Yaxo\\Yaxo\\", "c:\\WINDOWS\\SYSTEM\\", recordingPorts(calls, c.shortCopy));
        EXPECT_EQ(in.KopiereWennNeuer("c:\\Yaxo\\Yaxo\\libfader.so", ziel), c.copied) << c.what;
        EXPECT_EQ(content(ziel), c.targetAfter) << c.what;
        // Nothing but the target is left in the system folder.
        EXPECT_EQ(sys::listFolder("c:\\WINDOWS\\SYSTEM\\*.*").size(), c.targetThere || c.copied ? 1u : 0u) << c.what;
    }
}

TEST(CopyIfNewer, MissingSourceCopiesNothing) {
    ScopedTestRoot root;
    Calls calls;
    ComponentInstaller in("c:\\Yaxo\\Yaxo\\", "c:\\WINDOWS\\SYSTEM\\", recordingPorts(calls));
    EXPECT_FALSE(in.KopiereWennNeuer("c:\\Yaxo\\Yaxo\\gone.so", "c:\\WINDOWS\\SYSTEM\\gone.so"));
}

// The Vimsa unregister pass copies regsvr32 and libfader.so, copies libYx_Endstufe.so and
// unregisters it, and skips the current ActiveSkin. It still runs the entry point and the tool on
// Yaxo_m01.dll, which does not exist, because the in-place step never checks for it.
// libYaxo_m01.so is not in the list, so it is never copied.
TEST(InstallPasses, RegistersOnlyWhatThePassCopiedWithTheProgramFoldersToolAndModulesInPlace) {
    ScopedTestRoot root;
    const std::string quelle = "c:\\Program Folder\\Yaxo\\Yaxo\\";
    ASSERT_TRUE(sys::createFolderTree(quelle));
    ASSERT_TRUE(sys::createFolderTree("c:\\WINDOWS\\SYSTEM\\"));
    for (const char* f : {"regsvr32", "libfader.so", "libYx_Endstufe.so", "libActiveSkin.so", "libYaxo_m01.so"})
        file(quelle + f, f, kNoon);
    // ActiveSkin is current already: neither copied nor registered.
    file("c:\\WINDOWS\\SYSTEM\\libActiveSkin.so", "current", kNoon);
    Calls calls;
    ComponentInstaller in(quelle, "c:\\WINDOWS\\SYSTEM\\", recordingPorts(calls));
    in.KomponentenInstallieren(core::ChooseEdition("Vimsa"), true);
    const std::string tool = quelle + "regsvr32";
    EXPECT_EQ(calls.runs, (std::vector<std::string>{tool + " /s /u c:\\WINDOWS\\SYSTEM\\libYx_Endstufe.so",
                                                    "DllUnregisterServer " + quelle + "Yaxo_m01.dll",
                                                    tool + " /s /u " + quelle + "Yaxo_m01.dll"}));
    EXPECT_EQ(content("c:\\WINDOWS\\SYSTEM\\regsvr32"), "regsvr32");
    EXPECT_EQ(content("c:\\WINDOWS\\SYSTEM\\libfader.so"), "libfader.so");
    EXPECT_EQ(content("c:\\WINDOWS\\SYSTEM\\libActiveSkin.so"), "current");
    EXPECT_FALSE(sys::fileExists("c:\\WINDOWS\\SYSTEM\\libYaxo_m01.so"));

    // The second pass copies nothing, so it registers nothing but the module library.
    calls.runs.clear();
    // Every copied target now carries its source's write time, so no source is newer.
    in.KomponentenInstallieren(core::ChooseEdition("Vimsa"), false);
    EXPECT_EQ(calls.runs, (std::vector<std::string>{"DllRegisterServer " + quelle + "Yaxo_m01.dll",
                                                    tool + " /s " + quelle + "Yaxo_m01.dll"}));
    // Nothing runs from the system folder.
    for (const std::string& r : calls.runs) EXPECT_EQ(r.rfind("c:\\WINDOWS", 0), std::string::npos) << r;
}

// An installer without one of its ports would skip that step of every pass unseen: it is
// refused when built, by the port's name.
TEST(InstallPasses, AnInstallerWithoutAPortIsRefusedByName) {
    Calls calls;
    // Each case clears one port in an otherwise complete set, so the exception must name exactly
    // that port.
    const std::pair<const char*, void (*)(InstallPorts&)> cases[] = {
        {"copyContent", [](InstallPorts& p) { p.copyContent = nullptr; }},
        {"registration", [](InstallPorts& p) { p.registration = nullptr; }},
        {"registerEntry", [](InstallPorts& p) { p.registerEntry = nullptr; }},
    };
    for (const auto& [missing, clear] : cases) {
        InstallPorts ports = recordingPorts(calls);
        clear(ports);
        try {
            ComponentInstaller refused("c:\\src\\", "c:\\sys\\", ports);
            ADD_FAILURE() << missing << " was accepted";
        } catch (const kit::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), "InstallPorts." + std::string(missing) + " is not connected");
        }
    }
}

}  // namespace
