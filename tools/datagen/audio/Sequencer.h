// A tiny note sequencer for the music: tracks of notes written as short texts
// ("E5:0.5 G5 r:1 C4+E4+G4:4") or step patterns ("x...x..x"), played by a few
// synthesised instruments and rendered to a seamless stereo loop.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Synth.h"

namespace datagen::synth {

enum class Instrument {
    Lead,     // bright detuned saws with a filter sweep and vibrato
    SoftLead, // mellow triangle with breath and vibrato
    Brass,    // saw stack whose filter opens slowly
    Bass,     // saw over a sine, short filter pluck
    Pad,      // slow, wide detuned saws
    Pluck,    // short square pluck for arpeggios
    Bell,     // two-operator FM bell
    Kick,
    Snare,
    Clap,
    Hat,
    OpenHat,
    Crash,
    Tom, // pitched by its note
};

// MIDI number of a note name such as "C4", "F#3" or "Bb2" (C4 = 60); -1 otherwise.
int noteNumber(std::string_view name);

struct Note {
    double beat;  // start, in beats from the loop start
    double beats; // written length
    int midi;
    float velocity;
};

class Track {
public:
    Track(Instrument instrument, float gain, float pan = 0.0f)
        : instrument(instrument), gain(gain), pan(pan) {}

    // Appends the notes of `text` from `startBeat` and returns the beat after them.
    // Tokens: a note ("C4"), a chord ("C4+E4+G4") or a rest ("r"), each with an
    // optional length in beats (":0.5"); a missing length repeats the last one.
    // A trailing "!" accents a token.
    double notes(double startBeat, std::string_view text, float velocity = 0.8f);
    // One step of `stepBeats` per character: 'x' hit, 'X' accent, 'o' soft, '.' rest.
    double pattern(double startBeat, double stepBeats, std::string_view steps, int midi = 60);

    Instrument instrument;
    float gain;
    float pan;
    float gate = 0.9f; // part of each written length that the note is held
    int transpose = 0; // semitones added to every note
    float echo = 0.0f; // level of a dotted-eighth echo on the opposite side
    std::vector<Note> noteList;
};

class Song {
public:
    Song(double bpm, double loopBeats) : bpm(bpm), loopBeats(loopBeats) {}
    void add(Track track) { tracks.push_back(std::move(track)); }
    double seconds() const { return loopBeats * 60.0 / bpm; }
    // Interleaved stereo of exactly the loop length; notes ringing past the end
    // are folded onto the start, so the loop repeats without a seam. Played once
    // (loop false), the last notes ring out for `tailSeconds` after the end instead.
    Buffer render(int sampleRate, uint32_t seed, bool loop = true, double tailSeconds = 1.5) const;

    double bpm;
    double loopBeats;
    std::vector<Track> tracks;
};

// One note of an instrument, mono, held `held` seconds (its release follows).
Buffer renderNote(Instrument instrument, double frequency, double held, float velocity, int sampleRate,
                  Random& random);

} // namespace datagen::synth
