#pragma once

// The scripts of the golden runs, played on the program and on the plain reference side by
// side. The native runs and the page's core play the same ones.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/program.h"
#include "frame/state.h"
#include "simulation/frame_writes.h"
#include "simulation/reference_model.h"
#include "simulation/whole_state.h"

namespace golden {

// A script: "p" places the particles, "f" is a frame, "s" a step, any other letter a key; a
// segment runs its letters the given number of times.
struct Segment {
  const char* letters;
  int32_t times;
};

// Still start, noise and depth, irregular wells redrawn, two steps per frame, more wells
// (their offsets partly never drawn), fewer wells down to one (which sums none), the
// not-a-number noise of a negative level and back, and a last step whose counts stay.
inline std::vector<Segment> scriptAt(const char* particles) {
  return {{"p f", 1},   {particles, 1},     {"f", 1},      {"s f", 20}, {"D D V V", 1}, {"s f", 150},
          {"R R", 1},   {"s f", 150},       {"s s f", 40}, {"M", 1},    {"s f", 150},   {"r D D D", 1},
          {"s f", 150}, {"m m", 1},         {"s f", 150},  {"m", 1},    {"s f", 30},    {"M M v R", 1},
          {"s f", 150}, {"d d d d d d", 1}, {"s f", 5},    {"D D", 1},  {"s f", 100},   {"s", 1}};
}

// Sixteen presses of N reach the cap of 1000; n and N once more on the way.
constexpr const char* thousandParticleKeys = "N N N N N N N N n N N N N N N N N N N";

// differs(name, index) for every value whose bits are not the reference's (index 0 for a
// single value).
template <typename Differs, typename Have, typename Want>
void compareValue(Differs& differs, const char* name, int32_t index, const Have& have, const Want& want) {
  const auto wanted = static_cast<Have>(want);
  if (std::memcmp(&have, &wanted, sizeof wanted) != 0) differs(name, index);
}

template <typename Differs, typename Element, typename Want>
void compareValue(Differs& differs, const char* name, int32_t, const FixedArray<Element>& have,
                  const Want& want) {
  if (static_cast<size_t>(have.count) != want.size()) differs(name, -1);
  for (int32_t i = 0; i < have.count && static_cast<size_t>(i) < want.size(); i++)
    compareValue(differs, name, i, have[i], want[static_cast<size_t>(i)]);
}

template <typename Differs>
void compareValue(Differs& differs, const char* name, int32_t, const TextBuffer& have,
                  const char (&want)[textBufferSize]) {
  if (std::memcmp(have, want, sizeof have) != 0) differs(name, 0);
}

// Every variable of the state against the reference's of the same name, in the list's order.
template <typename Differs>
void compareWithReference(const State& state, const reference::Model& m, Differs differs) {
#define QUELVANTA_COMPARE(type, name, atLoad) compareValue(differs, #name, 0, state.name, m.name);
#define QUELVANTA_COMPARE_LAZY_TABLE(type, name, capacity) \
  if (state.name != nullptr) compareValue(differs, #name, 0, *state.name, m.name);
  QUELVANTA_STATE(QUELVANTA_COMPARE, QUELVANTA_COMPARE, QUELVANTA_COMPARE_LAZY_TABLE)
#undef QUELVANTA_COMPARE
#undef QUELVANTA_COMPARE_LAZY_TABLE
}

// The program's frame description against the reference's frame, every float to the bit.
template <typename Differs>
void compareFrames(const FrameDescription& have, const reference::Frame& want, Differs differs) {
  const auto point = [&](const char* name, int32_t i, const FramePoint& p, const reference::Point& q) {
    compareValue(differs, name, i, p.x, q.x);
    compareValue(differs, name, i, p.y, q.y);
  };
  if (static_cast<size_t>(have.curveVertexCount) != want.curve.size()) differs("curve vertices", -1);
  for (int32_t i = 0; i < have.curveVertexCount && static_cast<size_t>(i) < want.curve.size(); i++)
    point("curve", i, have.curve[i], want.curve[static_cast<size_t>(i)]);
  if (static_cast<size_t>(have.discCount) != want.discs.size()) differs("discs", -1);
  for (int32_t i = 0; i < have.discCount && static_cast<size_t>(i) < want.discs.size(); i++)
    point("disc", i, have.discs[i], want.discs[static_cast<size_t>(i)]);
  for (int32_t i = 0; i < 2; i++) point("base line", i, have.baseLine[i], want.baseLine[i]);
  for (int32_t i = 0; i < barsDrawn; i++) {
    const FrameBar& bar = have.bars[i];
    const float got[4] = {bar.left, bar.right, bar.bottom, bar.top};
    if (std::memcmp(got, want.bars[i], sizeof got) != 0) differs("bar", i);
  }
  for (int32_t i = 0; i < frameTexts; i++) {
    const FrameText& text = have.texts[i];
    const reference::Text& w = want.texts[i];
    const float colour[3] = {text.colour.red, text.colour.green, text.colour.blue};
    const float wantedColour[3] = {w.colour.red, w.colour.green, w.colour.blue};
    if (std::memcmp(colour, wantedColour, sizeof colour) != 0) differs("text colour", i);
    point("text raster", i, text.raster, w.raster);
    if (w.characters != text.characters) differs("text", i);
  }
  const FrameColour colours[4] = {have.curveColour, have.discColour, have.baseLineColour, have.barColour};
  const float wanted[4][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}};
  for (int32_t i = 0; i < 4; i++) {
    const float got[3] = {colours[i].red, colours[i].green, colours[i].blue};
    if (std::memcmp(got, wanted[i], sizeof got) != 0) differs("part colour", i);
  }
}

// The sign of a not-a-number is the processor's: x86-64 gives -NaN where aarch64 gives +NaN,
// and "%4.1f" spells them "-nan" and " nan". The frames' hash takes every NaN as one, so that
// its pin holds on every processor; every other bit counts.
inline uint64_t hashFloats(const float* values, size_t count, uint64_t hash) {
  for (size_t i = 0; i < count; i++) {
    const float value = std::isnan(values[i]) ? std::numeric_limits<float>::quiet_NaN() : values[i];
    hash = whole_state::fnv1a(&value, sizeof value, hash);
  }
  return hash;
}

inline uint64_t hashText(const char* text, uint64_t hash) {
  const std::string characters = std::strcmp(text, "-nan") == 0 ? " nan" : text;
  return whole_state::fnv1a(characters.data(), characters.size(), hash);
}

template <typename T>
uint64_t hashPart(const T& part, uint64_t hash) {
  static_assert(sizeof(T) % sizeof(float) == 0, "parts made of floats");
  constexpr size_t floatSize = sizeof(float);
  constexpr size_t floats = sizeof(T) / floatSize;
  return hashFloats(reinterpret_cast<const float*>(&part), floats, hash);
}

// A running FNV-1a hash over what each frame description holds (the parts in use).
inline uint64_t hashFrame(const FrameDescription& f, uint64_t hash) {
  using whole_state::fnv1a;
  hash = hashPart(f.curveColour, hash);
  hash = fnv1a(&f.curveVertexCount, sizeof f.curveVertexCount, hash);
  for (int32_t i = 0; i < f.curveVertexCount; i++) hash = hashPart(f.curve[i], hash);
  hash = hashPart(f.discColour, hash);
  hash = fnv1a(&f.discCount, sizeof f.discCount, hash);
  for (int32_t i = 0; i < f.discCount; i++) hash = hashPart(f.discs[i], hash);
  hash = hashPart(f.baseLineColour, hash);
  hash = hashPart(f.baseLine, hash);
  hash = hashPart(f.barColour, hash);
  hash = hashPart(f.bars, hash);
  for (const FrameText& text : f.texts) {
    hash = hashPart(text.colour, hash);
    hash = hashPart(text.raster, hash);
    hash = hashText(text.characters, hash);
  }
  return hash;
}

// What a run played: the differences from the reference it found on the way (besides the
// state's at the end, which the caller compares) and the hash of every frame description.
struct Played {
  std::vector<std::string> frameDifferences;
  uint64_t framesHash = 14695981039346656037ull;
  int32_t frames = 0;
};

// Plays scripts on the program's state and on the reference side by side, a segment at a
// time, with one frame kept from each frame to the next: at every frame the histogram the
// frame reads and the description it builds are compared with the reference's. The keys'
// echoes go to console. A headless player runs only the frame's writes (writeFrame), as the
// fuzzer, the soak and the benchmarks do: no description is built, none is compared or hashed.
class Player {
 public:
  enum Frames { described, headless };

  Player(State& state, reference::Model& model, std::ostream& console, Frames frames = described)
      : state_(state), model_(model), console_(console), frames_(frames) {}

  void play(const Segment& segment) {
    for (int32_t n = 0; n < segment.times; n++) {
      for (const char* c = segment.letters; *c != '\0'; c++) playLetter(*c);
    }
  }

  const Played& played() const { return played_; }

 private:
  void differs(const std::string& what) {
    if (played_.frameDifferences.size() < 20)
      played_.frameDifferences.push_back("frame " + std::to_string(played_.frames) + ": " + what);
  }

  void playLetter(char c) {
    switch (c) {
      case 'p':
        core::start(state_);
        model_.place();
        break;
      case 'f': {
        for (int32_t bin = 0; bin < histogramBins; bin++) {
          if (state_.histogram[bin] != model_.histogram[static_cast<size_t>(bin)])
            differs("histogram[" + std::to_string(bin) + "]");
        }
        if (frames_ == headless) {
          writeFrame(state_, frame_->readings);
          model_.frame();
        } else {
          core::frame(state_, *frame_);
          const reference::Frame wanted = model_.frame();
          compareFrames(frame_->description, wanted, [&](const char* name, int32_t i) {
            differs(std::string(name) + "[" + std::to_string(i) + "]");
          });
          played_.framesHash = hashFrame(frame_->description, played_.framesHash);
        }
        played_.frames++;
        break;
      }
      case 's':
        core::step(state_);
        model_.step();
        break;
      case ' ':
        break;
      default:
        core::key(state_, static_cast<unsigned char>(c), console_);
        model_.key(c);
        break;
    }
  }

  State& state_;
  reference::Model& model_;
  std::ostream& console_;
  const Frames frames_;
  // A frame of the player's own, so that no curve is kept from another run.
  const std::unique_ptr<core::Frame> frame_ = std::make_unique<core::Frame>();
  Played played_;
};

// Plays a whole script (Player).
inline Played play(const std::vector<Segment>& script, State& state, reference::Model& model,
                   std::ostream& console) {
  Player player(state, model, console);
  for (const Segment& segment : script) player.play(segment);
  return player.played();
}

}  // namespace golden
