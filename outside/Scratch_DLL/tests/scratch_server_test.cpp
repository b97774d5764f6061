/*
 * Tests the scratch server against a fake module object and a fake host form. The fixture's
 * factory gives every server the same FakeModule, counts each creation and can be made to fail, so
 * the tests can check four things. Each host member reaches the module with the expected calls and
 * arguments. Creation is tried only once. A missing module reads as zero. Module reports pass
 * through hostEventOf to the host form. FakeModule logs every call as "Member(args)" and reports
 * by calling its stored form by name, while FakeHostForm records each event it receives.
 */
#include "outside/Scratch_DLL/scratch_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/number_text.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::scratchserver {
namespace {

using com::Ref;
using com::Value;

// A module object of the scratch build with the members the server uses: each call is logged
// as "Member(a,b)"; EventAuslösen reports to the com form's EventFunction as the module does.
class FakeModule : public com::Dispatchable<FakeModule> {
  public:
    // Ids are given out in order from 1; the server's moduleCall names the member it wants, so
    // here the ids only need to differ from one another.
    static void describe(com::ClassBuilder<FakeModule>& c) {
        com::DispId id = 1;
        // The name is split into two literals so that the hex escape ends before the following
        // 'b', which would otherwise be read as one more hex digit of the escape.
        c.method<&FakeModule::InstanzUebergabe>(id++, "Instanz\xDC"
                                                      "bergabe");
        c.method<&FakeModule::SetComForm>(id++, "SetComForm");
        c.method<&FakeModule::SetPath>(id++, "SetPath");
        c.method<&FakeModule::YaxoInit>(id++, "YaxoInit");
        c.method<&FakeModule::YaxoStart>(id++, "YaxoStart");
        c.method<&FakeModule::ModulBefehl>(id++, "ModulBefehl");
        c.method<&FakeModule::SetYaxoWindow>(id++, "SetYaxoWindow");
        c.method<&FakeModule::FormVisible>(id++, "FormVisible");
        c.method<&FakeModule::GetSizeX>(id++, "GetSizeX");
        c.method<&FakeModule::GetSizeY>(id++, "GetSizeY");
        c.method<&FakeModule::InitScratch>(id++, "InitScratch");
        c.method<&FakeModule::SetSample>(id++, "SetSample");
        c.method<&FakeModule::YaxoLoop>(id++, "YaxoLoop");
        c.method<&FakeModule::EventAusloesen>(id++, "EventAusl\xF6sen");
        c.method<&FakeModule::PlayLeft>(id++, "PlayLeft");
        c.method<&FakeModule::StopLeft>(id++, "StopLeft");
        c.method<&FakeModule::SetPitchSpeed>(id++, "SetPitchSpeed");
        c.method<&FakeModule::GetFaderValueL>(id++, "GetFaderValueL");
        c.method<&FakeModule::YaxoEnd>(id++, "YaxoEnd");
    }
    // The HyperInit case expects "Instanz(self)", so the server must hand the module a reference
    // to the module itself and not the instance the host passed in.
    void InstanzUebergabe(Ref<com::Object>& o) { log("Instanz", o.get() == this ? "self" : "other"); }
    // The form is kept so that report() can reach it later; the gone-server test also uses it to
    // show that the module still holds the form after the server is destroyed.
    void SetComForm(Ref<com::Object>& f) {
        form = f;
        log("SetComForm", f ? "form" : "none");
    }
    void SetPath(std::string& p) { log("SetPath", p); }
    void YaxoInit(std::string& p) { log("YaxoInit", p); }
    void YaxoStart() { log("YaxoStart"); }
    void ModulBefehl(std::string& b, std::string& v) { log("ModulBefehl", b + "," + v); }
    void SetYaxoWindow(int32_t& h) { log("SetYaxoWindow", kit::cstr(h)); }
    void FormVisible() { log("FormVisible"); }
    int32_t GetSizeX(std::string& s) {
        log("GetSizeX", s);
        return 800;
    }
    int32_t GetSizeY(std::string& s) {
        log("GetSizeY", s);
        return 480;
    }
    void InitScratch(std::string& a, std::string& b, std::string& c, int32_t& d, int32_t& e) {
        log("InitScratch", a + "," + b + "," + c + "," + kit::cstr(d) + "," + kit::cstr(e));
    }
    void SetSample(std::string& s) { log("SetSample", s); }
    void YaxoLoop() { log("YaxoLoop"); }
    // Logs the call and then reports it back through the form, so the keyevent cases see both the
    // module call and whatever reaches the host.
    void EventAusloesen(std::string& b, std::string& v1, std::string& v2) {
        log("EventAusl\xF6sen", b + "," + v1 + "," + v2);
        report(b, v1, v2);
    }
    void PlayLeft(int32_t& s) { log("PlayLeft", kit::cstr(s)); }
    void StopLeft() { log("StopLeft"); }
    void SetPitchSpeed(int32_t& s) { log("SetPitchSpeed", kit::cstr(s)); }
    int32_t GetFaderValueL() {
        log("GetFaderValueL");
        // Returns whatever the test stored in fader, which is 0 unless a test sets it.
        return fader;
    }
    void YaxoEnd() { log("YaxoEnd"); }

    // A report of the module to its com form.
    void report(const std::string& b, const std::string& v1, const std::string& v2) {
        // Until SetComForm has reached the module there is no form, and a report goes nowhere
        // without failing.
        if (!form) return;
        Value args[3] = {b, v1, v2};
        // Inside a void member, ASSERT_TRUE on failure only records the failure and returns from
        // report(); it does not end the calling test.
        ASSERT_TRUE(com::callByName(*form, "eventfunction", args).isOk());
    }

    // The expected logs compare against this; the ordered test clears it before each case.
    std::vector<std::string> calls;
    Ref<com::Object> form;
    int32_t fader = 0;

  private:
    // Members without arguments log "()", for example "StopLeft()"; several arguments are joined
    // with commas, as in "InitScratch(w.wav,t.flo,m.flo,0,500)".
    void log(const std::string& m, const std::string& a = {}) { calls.push_back(m + "(" + a + ")"); }
};

// The host's form: records every event it is given.
class FakeHostForm : public com::Dispatchable<FakeHostForm> {
  public:
    static void describe(com::ClassBuilder<FakeHostForm>& c) {
        c.method<&FakeHostForm::EventFunction>(1, "EventFunction");
    }
    // Events are kept in arrival order and compared as whole vectors by HostEvent's defaulted
    // equality.
    void EventFunction(std::string& b, std::string& v1, std::string& v2) { events.push_back({b, v1, v2}); }
    std::vector<HostEvent> events;
};

// The fake module and host form are shared by every server a test makes, so `created` counts
// creations across all of those servers.
class ScratchServerTest : public sys::testing::TestRootFixture {
  protected:
    // A server over a fake module; `created` counts the module's creations.
    Ref<ScratchServer> makeServer() {
        // The server calls this factory when it first needs the module; with moduleAvailable false
        // it fails the way an unregistered class would, and the server stays without a module.
        return Ref<ScratchServer>::adopt(new ScratchServer([this](Ref<com::Object>& out) {
            ++created;
            if (!moduleAvailable) return com::Status::failed("class not registered");
            out = Ref<com::Object>(fake.get());
            return com::Status::ok();
        }));
    }
    // A member called by name as the host calls it.
    Value call(com::Object& o, std::string_view name, std::vector<Value> args = {}) {
        Value r;
        // A failing call is recorded against its name, but its empty Value is still returned, so
        // the test goes on.
        EXPECT_TRUE(com::callByName(o, name, args, &r).isOk()) << name;
        return r;
    }

    Ref<FakeModule> fake = Ref<FakeModule>::adopt(new FakeModule);
    Ref<FakeHostForm> host = Ref<FakeHostForm>::adopt(new FakeHostForm);
    int created = 0;
    bool moduleAvailable = true;
};

// The host calls by the published dispatch ids; a caller that knows only the names finds the
// same ids by name.
TEST_F(ScratchServerTest, HostMembersReachTheModuleInOrder) {
    Ref<ScratchServer> s = makeServer();
    // The expected ini path is P followed directly by the ini name, so the server adds no
    // separator between the folder and kIniName.
    const std::string P = sys::programFolder();
    struct Case {
        hyper::Dispatch id;
        std::string member;
        std::vector<Value> args;
        std::vector<std::string> moduleCalls;
    };
    // The cases run in sequence and build on one another. The first two make no module call.
    // HyperInit then passes on the instance, the form and the paths. keyevent reaches the module
    // as an EventAuslösen call with "0" as value2. After two HyperEnd calls, the final HyperStart
    // shows that the server still forwards calls.
    const std::vector<Case> cases = {
        {hyper::InstanzUebergabe,
         "Instanz\xDC"
         "bergabe",
         {Ref<com::Object>(s.get())},
         {}},
        {hyper::SetComForm, "SetComForm", {Ref<com::Object>(host.get())}, {}},
        {hyper::HyperInit,
         "HyperInit",
         {},
         {"Instanz(self)", "SetComForm(form)", "SetPath(" + P + ")", "YaxoInit(" + P + "Yaxo_scratch.ini)"}},
        {hyper::HyperStart, "HyperStart", {}, {"YaxoStart()", "ModulBefehl(Visible,)"}},
        {hyper::SetHyperFenster, "SetHyperFenster", {int32_t{7}}, {"SetYaxoWindow(7)", "FormVisible()"}},
        {hyper::GetSizeX, "GetSizeX", {std::string("scratch")}, {"GetSizeX(scratch)"}},
        {hyper::GetSizeY, "GetSizeY", {std::string("scratch")}, {"GetSizeY(scratch)"}},
        {hyper::InitScratch,
         "InitScratch",
         {std::string("w.wav"), std::string("t.flo"), std::string("m.flo"), int32_t{0}, int32_t{500}},
         {"InitScratch(w.wav,t.flo,m.flo,0,500)"}},
        {hyper::SetSample, "SetSample", {std::string("Scratch second")}, {"SetSample(Scratch second)"}},
        {hyper::HyperSchleife, "HyperSchleife", {}, {"YaxoLoop()"}},
        {hyper::PlayLeft, "PlayLeft", {int32_t{900}}, {"PlayLeft(900)"}},
        {hyper::StopLeft, "StopLeft", {}, {"StopLeft()"}},
        {hyper::SetPitchSpeed, "SetPitchSpeed", {int32_t{500}}, {"SetPitchSpeed(500)"}},
        {hyper::keyevent, "keyevent", {int32_t{65}}, {"EventAusl\xF6sen(YaxoKeyCode,65,0)"}},
        {hyper::HyperEnd, "HyperEnd", {}, {"YaxoEnd()"}},
        {hyper::HyperEnd, "HyperEnd", {}, {}},  // a second end is harmless
        {hyper::HyperStart, "HyperStart", {}, {"YaxoStart()", "ModulBefehl(Visible,)"}},
    };
    for (const Case& c : cases) {
        // Clearing the log means each case is checked only against the calls it made itself.
        fake->calls.clear();
        // invoke takes a mutable argument vector, since members get their arguments by reference,
        // while c is const.
        std::vector<Value> args = c.args;
        EXPECT_TRUE(s->invoke(c.id, com::Method, args, nullptr).isOk()) << c.member;
        EXPECT_EQ(fake->calls, c.moduleCalls) << c.member;
        com::DispId byName = com::kDispIdUnknown;
        // This checks both directions of the dispatch table: the name resolves to the published
        // id, and nameOf maps the id back to the name.
        EXPECT_TRUE(s->idOfName(c.member, byName).isOk() && byName == c.id) << c.member;
        EXPECT_EQ(hyper::nameOf(c.id), c.member);
    }
    // The module is created once for the whole sequence, even across the HyperEnd calls and the
    // HyperStart after them.
    EXPECT_EQ(created, 1);
    // 800 is the fake's fixed width, which comes back through the server as the call's result.
    EXPECT_EQ(call(*s, "GetSizeX", {std::string("scratch")}).variant().longOr(0), 800);
}

TEST_F(ScratchServerTest, TheDefaultModuleIsTheScratchBuildNeverTheHypers) {
    EXPECT_STREQ(kModuleProgId, "Yaxo_m_scratch.Yaxo_main");
    // Nothing is registered in a fresh root: the server stays an empty handle, every member
    // passes over, and creation is not tried again on each tick.
    Ref<ScratchServer> s = Ref<ScratchServer>::adopt(new ScratchServer());
    call(*s, "HyperInit");
    call(*s, "HyperSchleife");
    EXPECT_FALSE(s->module());
    // With no module, the call still succeeds and reads 0, not the -1 fallback of longOr.
    EXPECT_EQ(call(*s, "GetFaderValueL").variant().longOr(-1), 0);
}

TEST_F(ScratchServerTest, FaderValueComesFromTheModuleAndAFailedCallReadsZero) {
    Ref<ScratchServer> s = makeServer();
    fake->fader = 75;
    EXPECT_EQ(call(*s, "GetFaderValueL").variant().longOr(-1), 75);
    // Flipping this before the second server is made makes that server's factory fail.
    moduleAvailable = false;
    Ref<ScratchServer> empty = makeServer();
    EXPECT_EQ(call(*empty, "GetFaderValueL").variant().longOr(-1), 0);
    call(*empty, "HyperEnd");
    call(*empty, "HyperEnd");
    // There are two creations: one by the first server on GetFaderValueL and one failed try by the
    // second, which neither HyperEnd call repeats.
    EXPECT_EQ(created, 2);
}

TEST_F(ScratchServerTest, ModuleReportsReachTheHostUnderItsWords) {
    Ref<ScratchServer> s = makeServer();
    call(*s, "SetComForm", {Ref<com::Object>(host.get())});
    call(*s, "HyperInit");
    struct Case {
        HostEvent module;
        std::vector<HostEvent> host;
    };
    // Matching ignores case ("Yaxobefehl"). A different scroller name, a key code other than 27,
    // unknown words and other befehl values all yield no host event.
    const std::vector<Case> cases = {
        {{"YaxoBefehl", "PlayWave", "c:\\t.wav"}, {{"HyperBefehl", "PlayWave", "c:\\t.wav"}}},
        {{"YaxoBefehl", "SaveWave", "c:\\s.wav"}, {{"HyperBefehl", "SaveWave", "c:\\s.wav"}}},
        {{"YaxoBefehl", "close", ""}, {{"HyperBefehl", "CLOSE", ""}}},
        {{"YaxoBefehl", "scrollerchanged", "FADER_SCROLLER"}, {{"HyperBefehl", "ScrollerChanged", "FADER_SCROLLER"}}},
        {{"Yaxobefehl", "scrollerchanged", "FADER_SCROLLER"}, {{"HyperBefehl", "ScrollerChanged", "FADER_SCROLLER"}}},
        {{"YaxoBefehl", "scrollerchanged", "MOUSESPEED_SCROLLER"}, {}},
        {{"YaxoBefehl", "playscratch", ""}, {{"HyperBefehl", "PlayScratch", ""}}},
        {{"YaxoBefehl", "setturntable_r", "90"}, {{"HyperBefehl", "TurnTableR", "90"}}},
        {{"YaxoKeyCode", "27", "0"}, {{"HyperKeyCode", "27", "0"}}},
        {{"YaxoKeyCode", "65", "0"}, {}},
        {{"YaxoBefehl", "livescratch", ""}, {}},
        {{"ButtonAktiv", "scratch_live", "active"}, {}},
    };
    for (const Case& c : cases) {
        host->events.clear();
        // The fake reports to the form it was given in HyperInit, which is the server's relay and
        // not the host form itself.
        fake->report(c.module.befehl, c.module.value1, c.module.value2);
        EXPECT_EQ(host->events, c.host) << c.module.befehl << " " << c.module.value1;
    }
    // Escape sent by the main window goes through the module's key map and closes the tool.
    host->events.clear();
    // This is a round trip: server to the module's EventAuslösen, then the fake's report to the
    // relay, then hostEventOf, then the host.
    call(*s, "keyevent", {int32_t{27}});
    EXPECT_EQ(host->events, (std::vector<HostEvent>{{"HyperKeyCode", "27", "0"}}));
}

TEST_F(ScratchServerTest, AReportAfterTheServerIsGoneReachesNobody) {
    {
        Ref<ScratchServer> s = makeServer();
        call(*s, "SetComForm", {Ref<com::Object>(host.get())});
        call(*s, "HyperInit");
    }
    ASSERT_TRUE(fake->form);  // the module still holds its com form
    fake->report("YaxoBefehl", "close", "");
    // The relay held by the module outlives the server, but once the server is gone it forwards
    // nothing to the host.
    EXPECT_TRUE(host->events.empty());
}

}  // namespace
}  // namespace yx::scratchserver
