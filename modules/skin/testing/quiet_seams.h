// Test support: seams of the skin store that do nothing, and a store read on its own (no
// host, no scenes, the real picture loader) for the tests, fuzzers and build tools that only read or write skins.
#pragma once
#include <string>

#include "modules/skin/skin_store.h"

namespace yx::skin::testing {

class QuietHostEvents : public HostEvents {
  public:
    void raise(const std::string&, const std::string&, const std::string&) override {}
};

class QuietSceneHooks : public SceneHooks {
  public:
    void SetzeReglerZeiger(Long) override {}
    void MatrixAusString(const std::string&) override {}
    void LeseMatrixGeometrie(const std::string&) override {}
    void ZeigeMatrixView() override {}
    std::string EQWerteZuString(Long) override { return {}; }
    void SetzeEQWerte(const std::string&) override {}
    SpecialControl* specialControl(Long) override { return nullptr; }
};

struct QuietSeams {
    QuietHostEvents events;
    QuietSceneHooks hooks;
    LinkedPictureLoader pictures;
};

// A skin store whose reports and scene steps go nowhere; its pictures are decoded for real.
class StandaloneStore : private QuietSeams, public SkinStore {
  public:
    StandaloneStore() : SkinStore(QuietSeams::events, QuietSeams::hooks, QuietSeams::pictures) {}
};

}  // namespace yx::skin::testing
