/*
 * Checks that WiedergabeDienste, once an Aufzeichnung is attached, records each call as one text
 * row in call order. It also checks that WiedergabeZustand's aktiv and objekt accessors reach the
 * per-tool fields RobotAktiv and HyperObjekt.
 */
#include <gtest/gtest.h>

#include "app/playback/wiedergabe_dienste.h"

using namespace yx::playback;

TEST(WiedergabeNaht, NoOpCallsAreRecordedInOrder) {
    Aufzeichnung a;
    WiedergabeDienste d;
    d.aufzeichnungSetzen(&a);
    d.AllStop("Normal");
    d.PlaybackStop();
    d.MainLoop(Werkzeug::Vocoder);
    d.WerkzeugBeenden(Werkzeug::Scratch);
    EXPECT_EQ(a.zeilen(), (std::vector<std::string>{"AllStop(Normal)", "PlaybackStop", "VocoderMainLoop",
                                                    "WerkzeugBeenden(Scratch)"}));
    WiedergabeZustand z;
    z.aktiv(Werkzeug::Robot) = -1;
    z.objekt(Werkzeug::Hyper) = -1;
    EXPECT_EQ(z.RobotAktiv, -1);
    EXPECT_EQ(z.HyperObjekt, -1);
}
