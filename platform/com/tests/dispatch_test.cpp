// Dispatch tables, late binding, coercions, by-reference arguments, events and lifetime,
// on the test control created in process.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/control.h"
#include "platform/com/dispatch.h"
#include "platform/com/tests/testctrl/testctrl.h"

namespace yx::com {
namespace {

using test::HostForm;
using test::TestCtrl;

// A value that will not convert records a test failure and reads as -999.
int32_t longOf(const Value& v) {
    int32_t x = -999;
    EXPECT_TRUE(v.variant().toLong(x).isOk());
    return x;
}

class Dispatch : public ::testing::Test {
  protected:
    // Each test starts from a fresh control that only the fixture holds.
    Ref<TestCtrl> obj = makeRef<TestCtrl>();
};

TEST_F(Dispatch, CallsByIdAndByNameInAnyLetterCase) {
    Value r;
    // Id 1 is Add: 5 + 7 = 12.
    ASSERT_TRUE(call(*obj, 1, &r, int16_t{5}, int16_t{7}).isOk());
    EXPECT_EQ(longOf(r), 12);
    for (const char* name : {"Add", "ADD", "aDd"}) {
        Value res;
        ASSERT_TRUE(callName(*obj, name, &res, 2, 3).isOk()) << name;
        EXPECT_EQ(longOf(res), 5) << name;
    }
    // Windows-1252 letters fold too: "Ü" (0xDC) and "ü" (0xFC), "ö" (0xF6) and "Ö" (0xD6).
    DispId id = 0;
    // The strings are split after each hex escape. Otherwise the following 'b' would be read as a
    // further hex digit of the same escape.
    for (const char* name : {"Instanz\xDC" "bergabe", "instanz\xFC" "bergabe", "INSTANZ\xDC" "BERGABE"}) {
        ASSERT_TRUE(obj->idOfName(name, id).isOk()) << name;
        EXPECT_EQ(id, 2);
    }
    ASSERT_TRUE(obj->idOfName("EVENTAUSL\xD6SEN", id).isOk());
    EXPECT_EQ(id, 10);
    // A plain U does not match the accented letter.
    EXPECT_TRUE(obj->idOfName("InstanzUbergabe", id).isFailed()) << "no folding of accents away";

    // The member stores a reference to obj inside obj itself, making a cycle that the reset below
    // breaks.
    ASSERT_TRUE(callName(*obj, "instanz\xFC" "bergabe", nullptr, Ref<Object>(obj)).isOk());
    EXPECT_EQ(obj->instance_.get(), obj.get());
    obj->instance_.reset();  // no cycle left behind
}

TEST_F(Dispatch, LeftOutOptionalArgumentsTakeTheirDefaults) {
    Value r;
    // With the second argument left out, Add gives 15 for 5, so the default is 10.
    ASSERT_TRUE(callName(*obj, "Add", &r, 5).isOk());
    EXPECT_EQ(longOf(r), 15);
    // An explicit missing marker behaves like an argument left out.
    ASSERT_TRUE(callName(*obj, "Add", &r, 5, Value::missing()).isOk());
    EXPECT_EQ(longOf(r), 15);

    std::vector<std::string> seen;
    auto sink = makeRef<EventSink>(obj->connectionPoint()->events());
    // The handler joins the first two arguments; "Visible=" shows the second one arrived empty.
    sink->on("CommandEvent", [&](std::span<Value> a) { seen.push_back(a[0].variant().stringRef() + "=" + a[1].variant().stringRef()); });
    obj->connectionPoint()->advise(sink);
    ASSERT_TRUE(callName(*obj, "ModulBefehl", nullptr, "Visible").isOk());
    EXPECT_EQ(seen, std::vector<std::string>{"Visible="});
}

TEST_F(Dispatch, ByReferenceArgumentsAreWrittenBack) {
    Value args[1] = {Value(21)};
    // Id 3 doubles its by-reference argument in place: 21 becomes 42.
    ASSERT_TRUE(obj->invoke(3, Method, args, nullptr).isOk());
    EXPECT_EQ(longOf(args[0]), 42);
    // A text argument converts on the way in and comes back as the parameter's type.
    args[0] = Value("8");
    // "8" converts to the parameter's type, is doubled to 16, and is written back as a Long.
    ASSERT_TRUE(callByName(*obj, "twice", args).isOk());
    EXPECT_EQ(args[0].variant().kind(), kit::Variant::Kind::Long);
    EXPECT_EQ(longOf(args[0]), 16);
    // By-value parameters leave the caller's Values alone.
    Value byVal[2] = {Value("3"), Value(4)};
    // Add's parameters are by value, so the text "3" in the caller's array stays text.
    ASSERT_TRUE(obj->invoke(1, Method, byVal, nullptr).isOk());
    EXPECT_EQ(byVal[0].variant().stringRef(), "3");
}

TEST_F(Dispatch, ArgumentsCoerceAsTheLanguageDoes) {
    struct Case {
        Value a, b;
        bool ok;
        int32_t sum;
    };
    // Each case lists two arguments, whether Add should accept them, and their sum. 2.5 rounds to
    // 2 and 3.5 to 4. True counts as -1, so -1 + 1 = 0. "&H10" reads as 16, giving 17. 40000
    // exceeds the 16-bit first parameter's range of -32768 to 32767. An object cannot be turned
    // into a number.
    const Case cases[] = {
        {Value("3"), Value(" 4 "), true, 7},
        {Value(2.5), Value(0), true, 2},          // halves round to even
        {Value(3.5), Value(0), true, 4},
        {Value::boolean(true), Value(1), true, 0},  // True is -1
        {Value("&H10"), Value(1), true, 17},
        {Value("x"), Value(1), false, 0},
        {Value(40000), Value(1), false, 0},  // Integer overflow
        {Value(Ref<Object>(makeRef<HostForm>())), Value(1), false, 0},
    };
    for (const Case& c : cases) {
        // The result starts at -1, so a failed call can be seen to leave it alone.
        Value r(-1);
        Value args[2] = {c.a, c.b};
        Status st = obj->invoke(1, Method, args, &r);
        EXPECT_EQ(st.isOk(), c.ok);
        EXPECT_EQ(longOf(r), c.ok ? c.sum : -1) << "a failed call leaves the result alone";
    }
}

TEST_F(Dispatch, BooleansAreMinusOneAndZeroControlBoolsOneAndZero) {
    Value r;
    ASSERT_TRUE(callName(*obj, "IsPositive", &r, 5).isOk());
    EXPECT_EQ(r.variant().kind(), kit::Variant::Kind::Boolean);
    // A language boolean reads as -1 for true.
    EXPECT_EQ(longOf(r), -1);
    ASSERT_TRUE(callName(*obj, "IsPositive", &r, -5).isOk());
    EXPECT_EQ(longOf(r), 0);
    ASSERT_TRUE(callName(*obj, "Loaded", &r).isOk());
    // Loaded is a control bool and reads as 1.
    EXPECT_EQ(longOf(r), 1);

    // Property names match in any letter case, and the text "True" is stored as -1.
    ASSERT_TRUE(putProperty(*obj, "SENDEVENTS", Value(0)).isOk());
    ASSERT_TRUE(getProperty(*obj, "sendEvents", r).isOk());
    EXPECT_EQ(longOf(r), 0);
    ASSERT_TRUE(putProperty(*obj, "sendEvents", Value("True")).isOk());
    ASSERT_TRUE(getProperty(*obj, "sendEvents", r).isOk());
    EXPECT_EQ(longOf(r), -1);
}

TEST_F(Dispatch, AddressesStayPointerSized) {
    int buffer[4] = {};
    // The address of a real buffer element; the check below shows that it survives the round trip
    // as a Pointer, untruncated.
    auto address = reinterpret_cast<std::intptr_t>(&buffer[1]);
    ASSERT_TRUE(putProperty(*obj, "Address", kit::Variant::pointer(address)).isOk());
    Value r;
    ASSERT_TRUE(getProperty(*obj, "Address", r).isOk());
    EXPECT_EQ(r.variant().kind(), kit::Variant::Kind::Pointer);
    EXPECT_EQ(r.variant().pointerValue(), address);
}

TEST_F(Dispatch, MissingMembersAndBadCallsFailCleanly) {
    // The result starts at 7; every failing call below must leave it at 7.
    Value r(7);
    Status st = callName(*obj, "NoSuchMember", &r, 1);
    EXPECT_EQ(st.reason(), kMemberNotFound);
    EXPECT_EQ(obj->invoke(999, Method, {}, &r).reason(), kMemberNotFound);
    EXPECT_EQ(longOf(r), 7);
    // Three arguments exceed Add's two parameters.
    EXPECT_EQ(callName(*obj, "Add", &r, 1, 2, 3).reason(), kWrongArgumentCount);
    // Add's first parameter is not optional, so calling with none fails.
    EXPECT_EQ(callName(*obj, "Add", &r).reason(), kArgumentNotOptional);
    EXPECT_EQ(callName(*obj, "Twice", nullptr).reason(), kArgumentNotOptional);
    // A property that is only readable through get is not callable as put, and the reverse.
    Value none[1] = {Value(1)};
    EXPECT_EQ(obj->invoke(kDispIdHwnd, PropertyPut, none, nullptr).reason(), kMemberNotFound);
    // A failing member reports its own reason.
    EXPECT_EQ(callName(*obj, "EventAusl\xF6sen", nullptr, "a", "b", "c").reason(), kNotAnObject);
}

TEST_F(Dispatch, ReferencesReleaseTheObjectWithTheLastHandle) {
    // Static, so the local struct's destructor can reach it without a capture.
    static int destroyed = 0;
    struct Probe : ObjectBase {
        ~Probe() override { ++destroyed; }
    };
    destroyed = 0;
    {
        Ref<Probe> a = makeRef<Probe>();
        Ref<Object> b = a;
        // The Value holds the last reference after a and b are reset, so Probe lives until the
        // block ends.
        Value v(b);
        a.reset();
        b.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Dispatch, ModulesAnswerTheHostFormByName) {
    auto form = makeRef<HostForm>();
    ASSERT_TRUE(callName(*obj, "SetComForm", nullptr, Ref<Object>(form)).isOk());
    // The three words reach the form joined by bars.
    ASSERT_TRUE(callName(*obj, "eventausl\xF6sen", nullptr, "YaxoBefehl", "close", "").isOk());
    EXPECT_EQ(form->calls, std::vector<std::string>{"YaxoBefehl|close|"});
    // Drops the control's reference to the form.
    obj->form_.reset();
}

TEST_F(Dispatch, SinksMayCallBackIntoTheSourceAndUnsubscribe) {
    ConnectionPoint* cp = obj->connectionPoint();
    ASSERT_NE(cp, nullptr);
    auto first = makeRef<EventSink>(cp->events());
    auto second = makeRef<EventSink>(cp->events());
    std::vector<std::string> log;
    uint32_t firstCookie = 0;
    // Trace of the run below. On "outer", first logs, raises Counter to 1 and fires "inner" again
    // from within the handler. In that nested round first logs, raises Counter to 2 and
    // unsubscribes itself, then second logs "inner". Back in the outer round, second logs "outer".
    first->on("commandevent", [&](std::span<Value> a) {
        const std::string& word = a[0].variant().stringRef();
        log.push_back("first:" + word);
        Value r;
        EXPECT_TRUE(callName(*obj, "Counter", &r).isOk());  // back into the source
        if (word == "outer") {
            EXPECT_TRUE(callName(*obj, "ModulBefehl", nullptr, "inner").isOk());  // nested event
        }
        if (word == "inner") cp->unadvise(firstCookie);
    });
    // Id 1 is the event that first binds by name; second receives every word that first does.
    second->on(1, [&](std::span<Value> a) { log.push_back("second:" + a[0].variant().stringRef()); });
    firstCookie = cp->advise(first);
    cp->advise(second);
    ASSERT_TRUE(callName(*obj, "ModulBefehl", nullptr, "outer").isOk());
    std::vector<std::string> want = {"first:outer", "first:inner", "second:inner", "second:outer"};
    EXPECT_EQ(log, want);
    // Only second is still subscribed.
    EXPECT_EQ(cp->sinkCount(), 1u);
    EXPECT_EQ(obj->counter_.load(), 2);
}

TEST_F(Dispatch, TypeInformationListsInterfacesEventsAndStockEvents) {
    const TypeInfo* t = obj->typeInfo();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dispatch.name, "_DTestCtrl");
    EXPECT_EQ(t->events.name, "_DTestCtrlEvents");
    EXPECT_EQ(t->events.iid, "{5A1E0C4B-8D21-4F6A-9C3E-7B1D2E4F6A82}");
    const MemberInfo* add = t->dispatch.find(1, Method);
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(add->params.size(), 2u);
    EXPECT_EQ(add->params[0].type, VarType::I2);
    EXPECT_FALSE(add->params[0].optional);
    EXPECT_TRUE(add->params[1].optional);
    EXPECT_EQ(add->result, VarType::I4);
    EXPECT_TRUE(t->dispatch.find(3, Method)->params[0].byRef);
    const MemberInfo* key = t->events.find(kDispIdKeyDown, Method);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name, "KeyDown");
    EXPECT_TRUE(key->params[0].byRef);
    // MouseMove is a stock event the control does not declare, so it is absent.
    EXPECT_EQ(t->events.find(kDispIdMouseMove, Method), nullptr) << "only declared stock events";
    // Event 1 is raised on the caller's thread; event 2 is raised on the user-interface thread.
    EXPECT_EQ(t->events.find(1, Method)->thread, EventThread::Caller);
    EXPECT_EQ(t->events.find(2, Method)->thread, EventThread::UserInterface);
}

TEST_F(Dispatch, ControlPropertiesPersistWithTheVersionStamp) {
    obj->backColor_ = 0x123456;
    obj->enabled_ = false;
    ASSERT_TRUE(obj->setBounds({0, 0, 96, 48}));
    PropertyBag bag;
    obj->saveProperties(bag);
    EXPECT_EQ(bag["_Version"], kit::Variant::fromLong(0x10000));
    // The width is saved in the bag's own extent unit and reads back below as 96.
    EXPECT_EQ(bag["_ExtentX"], kit::Variant::fromLong(2540));

    auto other = makeRef<TestCtrl>();
    ASSERT_TRUE(other->loadProperties(bag).isOk());
    EXPECT_EQ(other->backColor_, 0x123456);
    EXPECT_FALSE(other->enabled_.value);
    EXPECT_EQ(other->bounds().width, 96);
    bag["BackColor"] = kit::Variant("blue");
    // A colour given as text that will not convert fails the load.
    EXPECT_TRUE(other->loadProperties(bag).isFailed()) << "a bad value is reported";
    EXPECT_EQ(other->backColor_, 0x123456) << "and leaves the property alone";
}

}  // namespace
}  // namespace yx::com
