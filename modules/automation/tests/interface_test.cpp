// The class as the host sees it: member names, calls by name, optional arguments, the
// members the class carries out itself, creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/automation/tests/module_fixture.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::module::testing {
namespace {

using com::Value;

class ModuleInterface : public ModuleFixture {};

// The 63 methods must stand in the order of memberNames(), and every parameter is by reference.
// idOfName ignores case, non-ASCII letters included. sendEvents, set true by hostedObject, reads
// as -1.
TEST_F(ModuleInterface, MembersStandInInterfaceOrderAndAnswerByNameInAnyCase) {
    const com::TypeInfo* t = obj_->typeInfo();
    ASSERT_NE(t, nullptr);
    std::vector<std::string> methods;
    for (const com::MemberInfo& m : t->dispatch.members)
        if (m.kind == com::Method) methods.push_back(m.name);
    ASSERT_EQ(methods.size(), 63u);
    for (std::size_t i = 0; i < methods.size(); ++i) EXPECT_EQ(methods[i], memberNames()[i]) << i;
    // These two names hold a non-ASCII byte and are compared by their exact bytes.
    EXPECT_EQ(methods[9], "Instanz\xDC" "bergabe");
    EXPECT_EQ(methods[13], "EventAusl\xF6sen");
    for (const com::MemberInfo& m : t->dispatch.members) {
        if (m.kind != com::Method) continue;
        for (const com::ParamInfo& p : m.params) EXPECT_TRUE(p.byRef) << m.name << " " << p.name;
    }

    // Upper case and lower case, with the Windows-1252 letters folded too.
    com::DispId id = 0;
    EXPECT_TRUE(obj_->idOfName("INSTANZ\xDC" "BERGABE", id).isOk());
    EXPECT_TRUE(obj_->idOfName("eventausl\xF6sen", id).isOk());
    EXPECT_TRUE(obj_->idOfName("EVENTAUSL\xD6SEN", id).isOk());
    Value r;
    ASSERT_TRUE(com::callName(*obj_, "version", &r).isOk());
    EXPECT_EQ(r.variant().longOr(0), 1002391);
    ASSERT_TRUE(com::getProperty(*obj_, "SENDEVENTS", r).isOk());
    EXPECT_EQ(r.variant().longOr(0), -1);
}

// The hosts call by the ids the class publishes; a caller that knows only a name finds the same
// member by name.
TEST_F(ModuleInterface, PublishedIdsAndNamesReachTheSameMembers) {
    // Each published id is kFirstMember plus the member's position in kMemberNames.
    for (std::size_t i = 0; i < yaxo_main::kMemberNames.size(); ++i) {
        com::DispId id = 0;
        ASSERT_TRUE(obj_->idOfName(yaxo_main::kMemberNames[i], id).isOk()) << i;
        EXPECT_EQ(id, yaxo_main::kFirstMember + static_cast<com::DispId>(i)) << yaxo_main::kMemberNames[i];
    }
    com::DispId events = 0;
    ASSERT_TRUE(obj_->idOfName("sendEvents", events).isOk());
    EXPECT_EQ(events, yaxo_main::sendEvents);

    Value r;
    ASSERT_TRUE(obj_->invoke(yaxo_main::Version, com::Method, {}, &r).isOk());
    EXPECT_EQ(r.variant().longOr(0), 1002391);
    // Calling by id with a word and an empty value is expected to act like the same command by
    // name: the mix name is cleared and one report is sent.
    Value command[2] = {Value("mixname"), Value("")};
    ctx_.AktuellerMixname = "before";
    ASSERT_TRUE(obj_->invoke(yaxo_main::ModulBefehl, com::Method, command, nullptr).isOk());
    EXPECT_EQ(ctx_.AktuellerMixname, "");
    EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoBefehl|mixname|"}));
}

TEST_F(ModuleInterface, OptionalArgumentsAndTheCallersStrings) {
    // ModulBefehl with one argument runs the command with an empty value.
    Value one[1] = {Value("mixname")};
    ctx_.AktuellerMixname = "before";
    ASSERT_TRUE(com::callByName(*obj_, "ModulBefehl", one).isOk());
    EXPECT_EQ(ctx_.AktuellerMixname, "");
    EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoBefehl|mixname|"}));

    // YaxoInit without an argument and with "" both read the module folder's "\Yaxo.ini".
    writeIni("Yaxo.ini", "hyper,,,\r\n");
    ASSERT_TRUE(com::callByName(*obj_, "YaxoInit", {}).isOk());
    EXPECT_EQ(ctx_.ModusWort, "hyper");
    writeIni("Yaxo.ini", "vocoder,,,\r\n");
    Value empty[1] = {Value("")};
    ASSERT_TRUE(com::callByName(*obj_, "YaxoInit", empty).isOk());
    EXPECT_EQ(ctx_.ModusWort, "vocoder");
    // The empty argument picks the default file, but the caller's own string must not be filled in
    // with a path.
    EXPECT_EQ(empty[0].variant().textOr("x"), "") << "the caller's string stays empty";

    // PlayLeft's speed defaults to 1000.
    int32_t seen = 0;
    // Because no argument is given, the handler receives the default 1000 in its first Variant.
    ASSERT_TRUE(ctx_.registry.registerMember("PlayLeft", [&](ModuleContext&, std::span<kit::Variant> a) {
        seen = a[0].longOr(0);
        return kit::Variant();
    }));
    ASSERT_TRUE(com::callByName(*obj_, "PlayLeft", {}).isOk());
    EXPECT_EQ(seen, 1000);
}

// Only one trailing backslash is dropped, so "c:\m\\" becomes "c:\m\". An empty path stays empty.
TEST_F(ModuleInterface, SetPathDropsOneTrailingBackslash) {
    struct Case {
        std::string given, stored;
    } cases[] = {{"c:\\m", "c:\\m"}, {"c:\\m\\", "c:\\m"}, {"c:\\m\\\\", "c:\\m\\"}, {"", ""}};
    for (Case& c : cases) {
        obj_->SetPath(c.given);
        EXPECT_EQ(ctx_.store.AppPfad, c.stored) << c.given;
    }
}

// After a time of 0 the next call is expected to store 1 rather than 500. The call after that
// stores 520 as given and keeps 1 as the previous time.
TEST_F(ModuleInterface, PlayTimeFromZeroStartsAtOne) {
    double t = 0;
    obj_->SetPlayTime(t);
    t = 500;
    obj_->SetPlayTime(t);
    EXPECT_EQ(ctx_.Spielzeit, 1.0);
    t = 520;
    obj_->SetPlayTime(t);
    EXPECT_EQ(ctx_.Spielzeit, 520.0);
    EXPECT_EQ(ctx_.VorigeSpielzeit, 1.0);
}

// The handler clamps its first argument in place, and the caller's Value must see the new value:
// 50 comes back as 100.
TEST_F(ModuleInterface, DelegatedMembersReachTheirHandlerAndHandBackByReference) {
    ASSERT_TRUE(ctx_.registry.registerMember("SetScratchMouseSpeed", [](ModuleContext&, std::span<kit::Variant> a) {
        a[0] = kit::Variant(std::clamp<Long>(a[0].longOr(0), 100, 1000));
        return kit::Variant();
    }));
    Value speed[1] = {Value(kit::Long(50))};
    ASSERT_TRUE(com::callByName(*obj_, "setscratchmousespeed", speed).isOk());
    EXPECT_EQ(speed[0].variant().longOr(0), 100);
    EXPECT_FALSE(ctx_.registry.registerMember("YaxoInit", [](ModuleContext&, std::span<kit::Variant>) {
        return kit::Variant();
    })) << "a member the class carries out itself is not taken over";
    // Without a handler a delegated member does nothing and answers 0.
    Value r;
    // GetMatrixWert has no handler, so its answer must be 0 rather than the fallback -9.
    ASSERT_TRUE(com::callName(*obj_, "GetMatrixWert", &r, kit::Long(3)).isOk());
    EXPECT_EQ(r.variant().longOr(-9), 0);
}

// Registering in lower case is expected to take SetSpeed off the list of members without a
// handler. The count goes from 37 to 36, and GetMatrixWert moves to the front.
TEST_F(ModuleInterface, TheMembersWithoutAHandlerAreNamedUntilAPartTakesThem) {
    const std::vector<std::string> before = ctx_.registry.membersWithoutHandler();
    ASSERT_EQ(before.size(), 37u);
    EXPECT_EQ(before.front(), "SetSpeed");
    ASSERT_TRUE(ctx_.registry.registerMember("setspeed", [](ModuleContext&, std::span<kit::Variant>) {
        return kit::Variant();
    }));
    const std::vector<std::string> after = ctx_.registry.membersWithoutHandler();
    EXPECT_EQ(after.size(), 36u);
    EXPECT_EQ(std::count(after.begin(), after.end(), "SetSpeed"), 0);
    EXPECT_EQ(after.front(), "GetMatrixWert");
}

// An empty "yxlog" file in the module folder is expected to switch tracing on. Creating another
// object calls closeLeftoverWindows and starts it with sendEvents off.
TEST_F(ModuleInterface, CreationSwitchesTracingOnByMarkerAndClosesLeftoverWindows) {
    sys::setDebugLog(false);
    ASSERT_TRUE(sys::writeFileAtomic(std::string(kModuleFolder) + "\\yxlog", "", 0));
    // The library's folder comes from the host that attached it; here the store is pointed
    // at the module folder the way SetzeAppPfad does it.
    ctx_.store.SetzeAppPfad(std::string(kModuleFolder) + "\\Yaxo_m01.dll");
    EXPECT_TRUE(sys::enableDebugLogIfMarker(ctx_.store.AppPfad));
    sys::setDebugLog(false);

    com::Ref<Yaxo_main> second = com::makeRef<Yaxo_main>(ctx_);
    EXPECT_EQ(log_, (CallLog{"closeLeftoverWindows"}));
    EXPECT_FALSE(second->sendEvents) << "a new object starts with events off";
}

// Both objects log closeLeftoverWindows when created. Only destruction in "Vocoder" mode, whatever
// its case, adds vocoderStopPlayback; "hyper" adds nothing.
TEST_F(ModuleInterface, DestructionStopsTheVocoderInVocoderModeOnly) {
    ctx_.ModusWort = "hyper";
    // reset drops the only reference, so the object is destroyed within this statement.
    com::makeRef<Yaxo_main>(ctx_).reset();
    EXPECT_TRUE(log_.size() == 1 && log_[0] == "closeLeftoverWindows");
    log_.clear();
    ctx_.ModusWort = "Vocoder";
    com::makeRef<Yaxo_main>(ctx_).reset();
    EXPECT_EQ(log_, (CallLog{"closeLeftoverWindows", "vocoderStopPlayback"}));
}

// The expected pointer numbers, 11, 0 and 99, are the values each call hands to setMousePointer.
// The sizes are the fixed 640 and 480 that the recording hooks return.
TEST_F(ModuleInterface, PointerAndWindowMembersReachTheHooks) {
    obj_->MausUhr();
    obj_->MausZeiger();
    com::VBool hidden = false;
    obj_->SetMouseVisible(hidden);
    int32_t hwnd = 77;
    obj_->SetYaxoWindow(hwnd);
    std::string scene = "hyper1";
    EXPECT_EQ(obj_->GetSizeX(scene), 640);
    EXPECT_EQ(obj_->GetSizeY(scene), 480);
    EXPECT_EQ(log_, (CallLog{"pointer 11", "pointer 0", "pointer 99", "attachSceneWindow 77", "SzenenBreite hyper1",
                             "SzenenHoehe hyper1"}));
}

}  // namespace
}  // namespace yx::module::testing
