// The fixture of the program tests that run the program on a fresh copy of the stage:
// skipped where the build has no stage (or, when the test asks for it, no generated demo
// library), failed when the copy is incomplete. A test program derives its own suite:
//   class MixCommandsProgram : public testing::StagedProgram {
//     public: MixCommandsProgram() : StagedProgram(Needs::DemoLibrary) {}
//   };
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/main/program.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/start/start_context.h"

namespace yx::app::testing {

class StagedProgram : public ::testing::Test {
  protected:
    enum class Needs { Stage, DemoLibrary };
    explicit StagedProgram(Needs needs = Needs::Stage) : needs_(needs) {}

    void SetUp() override {
        if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(stage.copied()) << stage.root();
        if (needs_ == Needs::DemoLibrary && !std::filesystem::exists(std::filesystem::path(stage.root()) / "mix" / "Start.mix"))
            GTEST_SKIP() << "the demo library is not generated";
    }

    StageCopy stage;
    ProgramHooks hooks;

  private:
    Needs needs_;
};

// How a run's steps end: the first failure (or "" for none) is kept and the program quits;
// a run that outlasts its patience ends as given up.
class RunEnd {
  public:
    explicit RunEnd(std::chrono::seconds patience) : giveUp_(std::chrono::steady_clock::now() + patience) {}
    void operator()(ui::StartContext& k, std::string why) {
        if (done_) return;
        done_ = true;
        failure_ = std::move(why);
        ui::Schluss(k);
    }
    // Ends the run as given up once the patience is spent; true then.
    bool outlasted(ui::StartContext& k, const std::string& where) {
        if (done_ || std::chrono::steady_clock::now() <= giveUp_) return done_;
        (*this)(k, "gave up " + where);
        return true;
    }
    bool done() const { return done_; }
    const std::string& failure() const { return failure_; }

  private:
    std::chrono::steady_clock::time_point giveUp_;
    bool done_ = false;
    std::string failure_ = "the program never started";
};

}  // namespace yx::app::testing
