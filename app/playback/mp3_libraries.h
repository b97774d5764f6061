// The encode and decode ports over the libraries zulmp3enc and zul_kom, loaded from the
// program folder on first use. A library or export that is missing answers every call as a
// job that failed (no encoder, a decoder that did not start).
#pragma once

#include <memory>
#include <string>

#include "app/playback/mp3_forms.h"

namespace yx::playback {

class LoadedMp3Encoder : public Mp3EncoderPort {
  public:
    // libraryName: a component name ("zulmp3enc.dll" in the program folder by default).
    explicit LoadedMp3Encoder(std::string libraryName = {});
    ~LoadedMp3Encoder() override;
    int32_t mp3encLoadEncoder() override;
    int32_t mp3encSetQuality(int32_t quality) override;
    int32_t mp3encStartFile(const std::string& wav, const std::string& mp3, int32_t kbits) override;
    int32_t mp3encGetProgress() override;
    int32_t mp3encStop() override;
    int32_t mp3encUnloadEncoder() override;
    int32_t mp3encGetResult() override;

  private:
    struct Exports;
    Exports* exports();
    std::string name_;
    std::unique_ptr<Exports> e_;
};

class LoadedMp3Decoder : public Mp3DecoderPort {
  public:
    explicit LoadedMp3Decoder(std::string libraryName = {});
    ~LoadedMp3Decoder() override;
    int32_t SoundPlay(const std::string& source, const std::string& dest) override;
    int32_t SoundSchritt(int32_t command) override;
    int32_t SoundGetError() override;

  private:
    struct Exports;
    Exports* exports();
    std::string name_;
    std::unique_ptr<Exports> e_;
};

}  // namespace yx::playback
