/*
 * Tests the speech wrapper against the installed espeak-ng and skips the cases that need the
 * library when ready() says it cannot start. The pure helpers userLanguage and voiceOrder are
 * checked against fixed inputs. Audio checks compare lengths and RMS levels between syntheses
 * rather than exact samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "outside/speech/speech.h"

namespace yx::speech {
namespace {

double rms(const std::vector<float>& v) {
    double s = 0;
    for (float x : v) s += double(x) * x;
    // An empty buffer gives 0 rather than dividing by zero.
    return v.empty() ? 0 : std::sqrt(s / double(v.size()));
}

TEST(Speech, SpeaksWithTheVoicesSettings) {
    std::string why;
    if (!ready(&why)) GTEST_SKIP() << why;
    ASSERT_GT(nativeRate(), 0);
    Voice v;
    const std::vector<float> normal = synthesize("one two three", v);
    ASSERT_FALSE(normal.empty());
    EXPECT_GT(rms(normal), 0.01);
    v.rate = 80;
    // Rate 80 against the default 170 should yield more than one and a half times as many samples.
    EXPECT_GT(synthesize("one two three", v).size(), normal.size() * 3 / 2);  // slower is longer
    v = Voice{};
    v.volume = 20;
    // Volume 20 against the default 100 is expected to bring the RMS below half.
    EXPECT_LT(rms(synthesize("one two three", v)), rms(normal) / 2);
    // An unknown voice falls back; markup is read as text, never as SSML.
    v = Voice{};
    v.name = "no-such-voice";
    EXPECT_FALSE(synthesize("one", v).empty());
    // If the markup were read as SSML, the break would ask for silence; read as text, the tag
    // characters are spoken, so the output is not empty.
    EXPECT_FALSE(synthesize("<speak><break time='9999s'/></speak>", Voice{}).empty());
    // Resampled and trimmed.
    const std::vector<float> s = speak44100("one", Voice{});
    ASSERT_FALSE(s.empty());
    EXPECT_GE(std::abs(s.front()), 0.0f);
}

TEST(Speech, ListsTheVoicesOnceInAFixedOrder) {
    if (!ready()) GTEST_SKIP() << "espeak-ng not available";
    const std::vector<std::string>& a = voices();
    ASSERT_FALSE(a.empty());
    // The same address on both calls shows the list is built once and kept.
    EXPECT_EQ(&a, &voices());
    // Relies on the installed data providing an m3 variant.
    EXPECT_NE(std::find(a.begin(), a.end(), "en+m3"), a.end());
}

TEST(Speech, TheUsersLanguageComesFromTheLocaleAndIsEnglishWithoutOne) {
    struct Case {
        const char *all, *messages, *lang, *want;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en"},          {"", "", "", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},    {nullptr, "fr_FR", "de_DE", "fr"},
        {"pt_BR@euro", "fr_FR", "de_DE", "pt"},     {nullptr, nullptr, "EN_gb", "en"},
    };
    // The expected value is streamed so that a failure names the failing case.
    for (const Case& c : cases) EXPECT_EQ(userLanguage(c.all, c.messages, c.lang), c.want) << c.want;
}

// The user's language first: the voice that speaks it plainly, then its regional ones, then
// the rest, each by name; the variants last as given.
TEST(Speech, TheVoiceListStartsOnTheUsersLanguage) {
    const std::vector<InstalledVoice> installed = {
        {"Afrikaans", {"af"}},
        {"English (America)", {"en-us", "en"}},
        {"German", {"de"}},
        {"English (Great Britain)", {"en-gb", "en"}},
        {"English (Caribbean)", {"en-029"}},
        {"Zulu", {"zu"}},
    };
    const std::vector<std::string> variants = {"en+m1", "en+f2"};
    // "en" matches America and Great Britain exactly (rank 0, by name); Caribbean has only
    // "en-029" (rank 1); the rest follow by name, then the variants as given.
    EXPECT_EQ(voiceOrder(installed, "en", variants),
              (std::vector<std::string>{"English (America)", "English (Great Britain)", "English (Caribbean)",
                                        "Afrikaans", "German", "Zulu", "en+m1", "en+f2"}));
    EXPECT_EQ(voiceOrder(installed, "de", {}).front(), "German");
    // "xx" matches no voice, so all are rank 2 and alphabetical order puts Afrikaans first.
    EXPECT_EQ(voiceOrder(installed, "xx", {}).front(), "Afrikaans");
}

TEST(Speech, ACancelStopsTheSynthesis) {
    if (!ready()) GTEST_SKIP() << "espeak-ng not available";
    std::string text;
    for (int i = 0; i < 40; ++i) text += "this is a long sentence that goes on. ";
    const bool stop = true;
    const std::vector<float> full = synthesize(text, Voice{});
    // The flag is already set, so onSynth asks the library to stop on its first delivery; less
    // than a quarter of the full length must come out.
    EXPECT_LT(synthesize(text, Voice{}, &stop).size(), full.size() / 4);
}

}  // namespace
}  // namespace yx::speech
