// The control's dispatch table, registration identity and notices.
#include "controls/endstufe/endstufe_ctrl.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/com/component.h"

namespace yx::ctl {
namespace {

int32_t longOf(const com::Value& v) {
    kit::Long out = -12345;
    EXPECT_TRUE(v.variant().toLong(out).isOk());
    return out;
}

TEST(EndstufeCtrl, DispatchTableHasTheHostsIdsAndNames) {
    // The names stand in dispatch-id order: names[0] has id 1 and names[28] has id 29, so the loop
    // below checks each id against its position in this array.
    const char* names[] = {"EnableEqualizer", "SetEqualizerGain", "EnableCompressor", "SetCompressorDrive",
                           "SetCompressorSpeed", "SetCompressorGain", "EnableStereoWide", "SetStereoWide",
                           "SetBufferLen", "RestartSound", "RenderBuffer", "GetDestBufferLen",
                           "SetPlaybackBufferlen", "PlaybackStart", "PlaybackStop", "GetAnimatorBuffer",
                           "AddPlaybackNull", "SetPlaybackPitch", "GetAnimatorBufferLen", "SetMasterVolume",
                           "GetPeekLeft", "GetPeekRight", "AktualizePeeks", "GetPlayTime", "AddPlaybackBuffer",
                           "ExportFileStart", "ExportFileNext", "GetExportError", "SetPlaybackRate"};
    auto ctrl = com::makeRef<EndstufeCtrl>();
    const com::TypeInfo* t = ctrl->typeInfo();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dispatch.name, "_DYx_Endstufe");
    for (int id = 1; id <= 29; ++id) EXPECT_EQ(t->dispatch.idOfName(names[id - 1]), id) << names[id - 1];
    EXPECT_EQ(t->events.idOfName("PlaybackBufferFinished"), 1);
    // Addresses travel pointer-sized.
    EXPECT_EQ(t->dispatch.find(16, com::Method)->result, com::VarType::Pointer);
    // With 16, these are the pointer-typed slots of the name table: GetAnimatorBuffer's result,
    // AddPlaybackBuffer's address, RenderBuffer's second argument and ExportFileNext's buffer.
    EXPECT_EQ(t->dispatch.find(25, com::Method)->params[0].type, com::VarType::Pointer);
    EXPECT_EQ(t->dispatch.find(11, com::Method)->params[1].type, com::VarType::Pointer);
    EXPECT_EQ(t->dispatch.find(27, com::Method)->params[0].type, com::VarType::Pointer);
}

TEST(EndstufeCtrl, CallsByIdReachTheStage) {
    auto ctrl = com::makeRef<EndstufeCtrl>();
    com::Value r;
    // Id 19, GetAnimatorBufferLen, answers the stage's kRingBytes.
    ASSERT_TRUE(com::call(*ctrl, 19, &r).isOk());
    EXPECT_EQ(longOf(r), 141120);
    // Id 25 is AddPlaybackBuffer: with no double buffer set yet and address 0, the stage refuses,
    // so the call dispatches fine but answers 0.
    ASSERT_TRUE(com::call(*ctrl, 25, &r, kit::Variant::pointer(0)).isOk());
    EXPECT_EQ(longOf(r), 0);
    // Id 13, SetPlaybackBufferlen, accepts 58800 frames; id 18 then sets pitch 1000, which doubles
    // 44100 to 88200 Hz.
    ASSERT_TRUE(com::call(*ctrl, 13, &r, int32_t{58800}).isOk());
    EXPECT_EQ(longOf(r), 1);
    ASSERT_TRUE(com::call(*ctrl, 18, nullptr, int16_t{1000}).isOk());
    EXPECT_EQ(ctrl->stage().frequency(), 88200u);
    // Ids 24 and 28 are GetPlayTime and GetExportError: with no worker running and no export
    // started, both read 0.
    ASSERT_TRUE(com::call(*ctrl, 24, &r).isOk());
    EXPECT_EQ(longOf(r), 0);
    ASSERT_TRUE(com::call(*ctrl, 28, &r).isOk());
    EXPECT_EQ(longOf(r), 0);
}

TEST(EndstufeCtrl, BothProgIdsAreDeclared) {
    int found = 0;
    // Counts the classes whose ProgID is either name; the expected 2 is one per ProgID.
    for (const com::ClassInfo& c : com::declaredClasses())
        if (c.progId == kEndstufeProgId || c.progId == kEndstufe2ProgId) ++found;
    EXPECT_EQ(found, 2);
}

TEST(EndstufeCtrl, NoticeWithoutASiteStaysRecorded) {
    auto ctrl = com::makeRef<EndstufeCtrl>();
    // The notice is posted with no site attached; a later call through dispatch (24, GetPlayTime)
    // leaves it in place, so it is still counted and is taken back unchanged.
    ctrl->notices().post(snd::kDeviceErrorNotice);
    ASSERT_TRUE(com::call(*ctrl, 24, nullptr).isOk());
    EXPECT_EQ(ctrl->notices().posted(), 1);
    EXPECT_EQ(ctrl->notices().take(), snd::kDeviceErrorNotice);
}

}  // namespace
}  // namespace yx::ctl
