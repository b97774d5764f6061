/*
 * Tells the class builder which members, properties and events TestCtrl offers and registers the
 * class under its ProgID and class ID. The dispatch IDs given here are what callers use by number;
 * for example, invoking ID 8 reaches commandOnUi. Event 1, CommandEvent, carries three strings. It
 * is raised in two ways: modulBefehl raises it on the calling thread, and commandOnUi fires it
 * through fireOnUi.
 */
#include "platform/com/tests/testctrl/testctrl.h"

#include <vector>

#include "platform/com/classes.h"

namespace yx::com::test {

void TestCtrl::describe(ClassBuilder<TestCtrl>& c) {
    c.names("_DTestCtrl", "_DTestCtrlEvents", "{5A1E0C4B-8D21-4F6A-9C3E-7B1D2E4F6A81}",
            "{5A1E0C4B-8D21-4F6A-9C3E-7B1D2E4F6A82}");
    // b defaults to 10, so a call of Add with only a gives a + 10; for example, 5 gives 15.
    c.method<&TestCtrl::add>(1, "Add", {"a", "b"}).defaults({int16_t{10}});
    c.method<&TestCtrl::instanzUebergabe>(2, "Instanz\xDC" "bergabe", {"Instanz"});
    c.method<&TestCtrl::twice>(3, "Twice", {"x"});
    c.method<&TestCtrl::isPositive>(4, "IsPositive", {"x"});
    c.method<&TestCtrl::loaded>(5, "Loaded");
    c.method<&TestCtrl::version>(6, "Version");
    // A call that gives only the command passes an empty string as value.
    c.method<&TestCtrl::modulBefehl>(7, "ModulBefehl", {"befehl", "befehlvalue"}).defaults({""});
    c.method<&TestCtrl::commandOnUi>(8, "CommandOnUi", {"command"});
    c.method<&TestCtrl::setComForm>(9, "SetComForm", {"form"});
    c.method<&TestCtrl::eventAusloesen>(10, "EventAusl\xF6sen", {"befehl", "value1", "value2"});
    c.method<&TestCtrl::counter>(11, "Counter");
    c.property<&TestCtrl::sendEvents_>(12, "sendEvents");
    c.property<&TestCtrl::address_>(13, "Address");
    c.property<&TestCtrl::clicks_>(14, "Clicks");
    c.property<&TestCtrl::keys_>(15, "Keys");
    c.property<&TestCtrl::ticks_>(16, "Ticks");
    c.property<&TestCtrl::moves_>(17, "Moves");
    c.method<&TestCtrl::startTimer>(18, "StartTimer", {"ms"});
    c.method<&TestCtrl::capture>(19, "Capture", {"on"});
    c.method<&TestCtrl::fill>(20, "Fill", {"colour"});
    c.property<&TestCtrl::doubleClicks_>(21, "DoubleClicks");
    addStockProperties(c);
    c.event(1, "CommandEvent", {{"befehl", VarType::Bstr}, {"value1", VarType::Bstr}, {"value2", VarType::Bstr}});
    c.event(2, "BlockEnd").raisedOn(EventThread::UserInterface);
    c.stockEvent(kDispIdKeyDown);
    c.stockEvent(kDispIdKeyUp);
    c.stockEvent(kDispIdMouseDown);
    c.stockEvent(kDispIdClick);
    c.stockEvent(kDispIdDblClick);
}

// Without the revision macro this returns 0. With it, versionNumber packs 1.2.0.rev into
// major*1000000 + minor*1000 + rev, so revision 280 gives 1002280.
int32_t TestCtrl::version() {
#ifdef YX_TESTCTRL_REVISION
    return versionNumber(sys::Version{1, 2, 0, YX_TESTCTRL_REVISION});
#else
    return 0;
#endif
}

// Any other message returns false and counts as not handled here. For a handled message, the lp is
// stored along with the thread it arrived on, and result is set to 1.
bool TestCtrl::onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) {
    if (msg != 0x401) return false;  // WM_USER + 1
    posted_.push_back(lp);
    postedOn_.push_back(std::this_thread::get_id());
    result = 1;
    return true;
}

// Returns false if there is no site, no window or an empty area. Otherwise it builds a 32-bit
// buffer of width*height pixels, all set to quad, and hands it to the site. For example, a 50x50
// area gives 2500 pixels and a stride of 200 bytes.
Bool32 TestCtrl::fill(int32_t quad) {
    if (!site() || window() == 0 || bounds().width <= 0 || bounds().height <= 0) return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(bounds().width) * bounds().height, static_cast<uint32_t>(quad));
    gdi::Surface s;
    s.width = bounds().width;
    s.height = bounds().height;
    s.bitCount = 32;
    s.stride = static_cast<size_t>(s.width) * 4;
    s.bits = reinterpret_cast<uint8_t*>(pixels.data());
    return site()->present(window(), s, 0, 0);
}

void TestCtrl::modulBefehl(const std::string& command, const std::string& value) {
    // When sendEvents_ is false, no event is raised. value2 is always empty.
    if (sendEvents_) raise(1, command, value, "");
}

Status TestCtrl::commandOnUi(const std::string& command) {
    // These three strings match CommandEvent's three string parameters, with value1 and value2
    // left empty.
    Value args[3] = {command, "", ""};
    return fireOnUi(1, args);
}

Status TestCtrl::eventAusloesen(const std::string& command, const std::string& v1, const std::string& v2) {
    // If SetComForm was never called or was cleared, this fails with kNotAnObject. Otherwise the
    // status of the form's call is returned unchanged.
    if (!form_) return Status::failed(kNotAnObject);
    return callName(*form_, "EventFunction", nullptr, command, v1, v2);
}

}  // namespace yx::com::test

YX_COM_CLASS(yx::com::test::TestCtrl, {.progId = yx::com::test::kTestProgId,
                                       .classId = yx::com::test::kTestClassId,
                                       .name = "TestCtrl",
                                       .description = "Test control",
                                       .typeLibName = "YXTESTLib"});
