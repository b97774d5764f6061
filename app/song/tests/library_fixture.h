// Library tests: a fresh root with the Windows and Yaxo folders, and contexts per edition.
#pragma once

#include <memory>

#include "app/song/song_model.h"
#include "app/song/testing/complete_services.h"
#include "app/song/tests/song_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::song::testing {

class SampleLibraryTest : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        sys::createFolderTree("c:\\WINDOWS\\");
        sys::createFolderTree("c:\\Yaxo\\zul\\");
    }
    std::unique_ptr<SongContext> ctxRef(EditionKind art = EditionKind::Rilo3) {
        auto ctx = std::make_unique<SongContext>(BuildEdition(art));
        ctx->svc = testing::completeServices();
        ctx->WindowsOrdner = "c:\\WINDOWS\\";
        ctx->YaxoOrdner = "c:\\Yaxo\\";
        return ctx;
    }
};

}  // namespace yx::song::testing
