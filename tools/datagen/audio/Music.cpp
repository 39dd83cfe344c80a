// The music streams: seven short looped tracks, each with its own melody, bass,
// chords and drums. Stereo 22050 Hz. Bars are 4 beats; every phrase is placed at
// its bar, so the parts always line up.
#include <cmath>
#include <string>
#include <string_view>

#include "../Manifest.h"
#include "Sequencer.h"

namespace datagen {

namespace {

using namespace synth;

// Composes seven pieces of music in code and registers each with the manifest as a looping stereo
// stream. A composer function sets up a Song with its tempo and its length in beats, fills one
// Track per instrument, and hands the tracks over once they are filled. Chord names are parsed
// once into root, third and fifth, and the pad, bass, arpeggio and bell parts are built from such
// progressions, while the tunes are written out note by note. All positions are absolute beats on
// a grid of four per bar, so parts written separately meet at the same bar. The manifest entry
// holds only a function that composes and renders when it is called.
constexpr int kRate = 22050;

// A chord without an octave: chordPattern and padChords add the octave when they turn it into
// notes, so one progression serves bass, pad and bells alike.
struct Chord {
    int root;  // MIDI number in octave -1 (0..11)
    int third; // semitones above the root
    int fifth;
};

// Chord names separated by spaces: "D", "F#m", "Bb", "Bdim".
std::vector<Chord> chords(std::string_view text) {
    // Splits on spaces by hand. A name without a quality suffix, or with one that is not known
    // here, comes out as a major chord.
    std::vector<Chord> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        // The last name has no space after it; taking the end of the text here makes pos step past
        // it below, which ends the loop.
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view name = text.substr(pos, end - pos);
        pos = end + 1;
        // Two spaces in a row, or a leading one, give an empty name. It must be skipped before
        // name[1] and the root are looked at.
        if (name.empty())
            continue;
        // A sharp or flat counts only as the second character, so "Bb" has a two-letter root,
        // while "Bdim" and "B" have the root "B".
        size_t rootLength = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
        // noteNumber wants an octave, so a "0" is appended; the % 12 below takes it out again and
        // leaves the pitch class. "F#m" splits into "F#" and "m" and gives root 6, third 3, fifth
        // 7.
        const std::string note = std::string(name.substr(0, rootLength)) + "0";
        const std::string_view kind = name.substr(rootLength);
        // Starts as a major triad, four and seven semitones above the root; the suffixes below
        // only change what differs.
        Chord c{noteNumber(note) % 12, 4, 7};
        if (kind == "m")
            c.third = 3;
        else if (kind == "dim")
            c.third = 3, c.fifth = 6;
        out.push_back(c);
    }
    return out;
}

// Notes from chord tones, one character per step: '1' root, '3' third, '5' fifth,
// '8' octave, '9' the third above the octave, '-' holds the last note longer,
// '.' rests. The pattern repeats for every chord, each chord lasting `beatsEach`.
void chordPattern(Track& t, double startBeat, const std::vector<Chord>& cs, double beatsEach, double step,
                  std::string_view pattern, int octave, float velocity = 0.8f) {
    // The step index below is taken modulo the pattern's length, which must not be zero.
    if (pattern.empty())
        return;
    double beat = startBeat;
    for (const Chord& c : cs) {
        // The octave counts from C, with C4 as 60: octave 2 puts C at 36 and A at 45. Roots are
        // not moved to the nearest note, so a step from B to C falls by eleven semitones.
        const int base = (octave + 1) * 12 + c.root;
        // The small margin keeps a rounding error in the summed steps from adding one step too
        // many at the end of the chord.
        for (double at = 0.0; at + 1e-9 < beatsEach; at += step) {
            // The index starts again at 0 with every chord. With steps of 0.25 over 4 beats there
            // are 16 steps, so "1358" runs four times per chord; a pattern longer than the chord
            // is cut off.
            const char ch = pattern[size_t(std::llround(at / step)) % pattern.size()];
            // Below zero means that this step starts no note; holds, rests and unknown characters
            // leave it so.
            int midi = -1;
            switch (ch) {
            case '1':
                midi = base;
                break;
            case '3':
                midi = base + c.third;
                break;
            case '5':
                midi = base + c.fifth;
                break;
            case '8':
                midi = base + 12;
                break;
            case '9':
                midi = base + 12 + c.third;
                break;
            case '-':
                // Extends the last note only if it still reaches this step, so a hold after a rest
                // adds nothing. "1-------" in steps of 0.5 starts with a note of 0.5 beats and
                // grows it seven times, to 4 beats. The last note is looked up in the whole track,
                // so a hold at the start of a chord can lengthen a note from the one before.
                if (!t.noteList.empty() &&
                    t.noteList.back().beat + t.noteList.back().beats > beat + at - 1e-9)
                    t.noteList.back().beats += step;
                break;
            default:
                break;
            }
            if (midi >= 0)
                t.noteList.push_back({beat + at, step, midi, velocity});
        }
        // Moves on by the chord's length and not by the steps played, so the next chord starts on
        // its bar whatever the step size.
        beat += beatsEach;
    }
}

// Chords held for `beatsEach`, voiced as triads from the root in `octave`.
void padChords(Track& t, double startBeat, const std::vector<Chord>& cs, double beatsEach, int octave,
               float velocity = 0.7f) {
    double beat = startBeat;
    for (const Chord& c : cs) {
        const int base = (octave + 1) * 12 + c.root;
        // The root is doubled an octave up, giving four notes per chord: C in octave 3 becomes 48,
        // 52, 55 and 60.
        for (int interval : {0, c.third, c.fifth, 12})
            t.noteList.push_back({beat, beatsEach, base + interval, velocity});
        beat += beatsEach;
    }
}

// A one-bar drum pattern of sixteenth steps repeated over `bars` bars.
void drumBars(Track& t, int firstBar, int bars, std::string_view pattern, int midi = 60) {
    // Sixteen steps of a quarter beat fill one bar of 4 beats, so a pattern needs 16 characters to
    // cover the bar. Bars count from 0, and a range ends before firstBar + bars.
    for (int b = 0; b < bars; ++b)
        t.pattern((firstBar + b) * 4.0, 0.25, pattern, midi);
}

// The first beat of bar n, counted from 0. It also gives lengths: bar(24) is 96 beats, the whole
// of a song of 24 bars.
double bar(int n) {
    return n * 4.0;
}

// The seven streams --------------------------------------------------------------

// Heroic main theme in C major, 124 bpm, 24 bars.
Song mainTheme() {
    // Intro in bars 0-3, verse 4-11, bridge 12-19, closing tag 20-23. Each progression has one
    // chord per bar, so its number of chords must match the length of its section.
    Song song(124.0, bar(24));
    Track lead(Instrument::Lead, 0.42f, 0.15f), arp(Instrument::Pluck, 0.22f, -0.35f),
        pad(Instrument::Pad, 0.2f, 0.0f), bass(Instrument::Bass, 0.5f, 0.0f), kick(Instrument::Kick, 0.55f),
        snare(Instrument::Snare, 0.32f, 0.05f), hat(Instrument::Hat, 0.16f, 0.3f),
        crash(Instrument::Crash, 0.18f, -0.2f), bell(Instrument::Bell, 0.16f, 0.4f);
    lead.echo = 0.22f;
    const auto verse = chords("C Am F G C Am F G");
    const auto bridge = chords("Dm G Em Am F G Am G");
    const auto tag = chords("C F G G");

    // In steps of 0.25 the four characters take one beat, so the figure runs four times per bar;
    // the verse figure below has eight and runs twice.
    chordPattern(arp, bar(0), chords("C Am F G"), 4.0, 0.25, "1358", 4);
    padChords(pad, bar(0), chords("C Am F G"), 4.0, 3);
    chordPattern(arp, bar(4), verse, 4.0, 0.25, "1358531.", 4, 0.6f);
    padChords(pad, bar(4), verse, 4.0, 3);
    padChords(pad, bar(12), bridge, 4.0, 3);
    chordPattern(arp, bar(12), bridge, 4.0, 0.25, "8531", 4, 0.6f);
    padChords(pad, bar(20), tag, 4.0, 3);
    chordPattern(arp, bar(20), tag, 4.0, 0.25, "1358", 4);

    // The bass enters halfway through the intro, so it gets only the last two of the intro's four
    // chords; the whole list would run on into the verse.
    chordPattern(bass, bar(2), chords("F G"), 4.0, 0.5, "1.1.1.15", 2);
    chordPattern(bass, bar(4), verse, 4.0, 0.5, "1.181.15", 2);
    chordPattern(bass, bar(12), bridge, 4.0, 0.5, "1-18.15-", 2);
    chordPattern(bass, bar(20), tag, 4.0, 0.5, "1.181.15", 2);

    // Each row of the string is one bar, and its lengths must add up to 4 beats, or everything
    // after it slips against the chords. The eight rows fill bars 4-11, the last with a beat of
    // rest before the bridge.
    lead.notes(bar(4), "E5:1 G5:0.5 C6:0.5 B5:1 G5:1 "
                       "A5:1.5 E5:0.5 C5:1 E5:1 "
                       "F5:1 A5:0.5 C6:0.5 D6:1 C6:0.5 A5:0.5 "
                       "B5:1 G5:1 D5:2 "
                       "E5:1 G5:0.5 C6:0.5 E6:1.5 D6:0.5 "
                       "C6:1 B5:0.5 A5:0.5 E5:2 "
                       "F5:0.5 G5:0.5 A5:1 C6:1 A5:1 "
                       "G5:3 r:1");
    lead.notes(bar(12), "D5:0.5 F5:0.5 A5:1 G5:0.5 F5:0.5 E5:1 "
                        "D5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 D5:1 "
                        "E5:0.5 G5:0.5 B5:1 C6:0.5 B5:0.5 G5:1 "
                        "A5:3 r:1 "
                        "A5:0.5 C6:0.5 F6:1 E6:0.5 D6:0.5 C6:1 "
                        "B5:0.5 D6:0.5 G6:1 F6:0.5 E6:0.5 D6:1 "
                        "E6:1 C6:1 A5:1 E6:1 "
                        "D6:2 B5:1 G5:1");
    lead.notes(bar(20), "C6:4 A5:2 C6:2 B5:2 D6:2 G5:4");
    // One long note per bar, each a tone of the chord below it: the fifth of C, the third of F,
    // then the third and fifth of G.
    bell.notes(bar(20), "G6:4 A6:4 B6:4 D7:4");

    drumBars(kick, 2, 2, "x.......x.......");
    drumBars(kick, 4, 16, "x.......x.x.....");
    drumBars(kick, 20, 4, "x.....x.x.......");
    drumBars(snare, 4, 16, "....x.......x...");
    // The snare stops a bar early here, because bar 23 has its own fill on the next line; 20 + 3
    // and 23 + 1 must neither overlap nor leave a gap.
    drumBars(snare, 20, 3, "....x.......x...");
    drumBars(snare, 23, 1, "....x...x.x.xxxx");
    drumBars(hat, 4, 20, "x.x.x.x.x.x.x.xo");
    // A pattern of a single step is a single hit, here on the first beat of the verse; the bridge
    // and the tag get theirs below.
    crash.pattern(bar(4), 4.0, "x");
    crash.pattern(bar(12), 4.0, "x");
    crash.pattern(bar(20), 4.0, "x");

    // A track sounds only if it is listed here; a new instrument needs a declaration above and a
    // place in this list.
    for (Track* t : {&lead, &arp, &pad, &bass, &kick, &snare, &hat, &crash, &bell})
        song.add(*t);
    return song;
}

// Driving boss battle in E minor, 150 bpm, 24 bars.
Song bossTheme() {
    // Three sections of 8 bars over the same progression. The first has no lead, the second brings
    // in the tune and the third a new one, higher up.
    Song song(150.0, bar(24));
    Track lead(Instrument::Lead, 0.4f, 0.1f), stabs(Instrument::Brass, 0.28f, -0.3f),
        bass(Instrument::Bass, 0.55f), kick(Instrument::Kick, 0.6f), snare(Instrument::Snare, 0.36f, 0.05f),
        hat(Instrument::Hat, 0.15f, 0.35f), crash(Instrument::Crash, 0.2f, -0.2f),
        tom(Instrument::Tom, 0.35f, 0.2f);
    lead.echo = 0.18f;
    const auto prog = chords("Em Em C D Em Em C B");
    // The eight chords last one bar each, so a section starts every 8 bars, at bars 0, 8 and 16.
    // The brass plays a sparser figure in the first.
    for (int section = 0; section < 3; ++section) {
        const double start = bar(section * 8);
        chordPattern(bass, start, prog, 4.0, 0.25, "1181118111811858", 1);
        chordPattern(stabs, start, prog, 4.0, 0.5, section == 0 ? "8..8..8." : "85.8.58.", 3, 0.7f);
    }
    // Enters with the second section. Its last bar spells out the B major chord (B, D#, F#), which
    // pulls back to the E minor that opens the next section.
    lead.notes(bar(8), "E5:0.5 E5:0.5 G5:0.5 E5:0.5 B5:1 A5:0.5 G5:0.5 "
                       "F#5:0.5 G5:0.5 F#5:0.5 E5:0.5 D5:1 E5:1 "
                       "C6:1 B5:0.5 G5:0.5 E5:1 G5:1 "
                       "F#5:1.5 A5:0.5 D6:1 C6:0.5 A5:0.5 "
                       "B5:1 E6:1 D6:0.5 B5:0.5 G5:1 "
                       "A5:0.5 B5:0.5 G5:0.5 A5:0.5 F#5:1 E5:1 "
                       "G5:0.5 A5:0.5 C6:1 E6:1 D6:0.5 C6:0.5 "
                       "B5:2 D#6:1 F#6:1");
    // The last section answers an octave higher, ending on the leading chord.
    lead.notes(bar(16), "E6:0.5 E6:0.5 G6:0.5 E6:0.5 B6:1 A6:0.5 G6:0.5 "
                        "F#6:0.5 G6:0.5 F#6:0.5 E6:0.5 D6:1 E6:1 "
                        "C6:1 E6:0.5 G6:0.5 C7:1 B6:1 "
                        "A6:1.5 F#6:0.5 D6:1 F#6:1 "
                        "G6:1 F#6:1 E6:0.5 D6:0.5 B5:1 "
                        "C6:0.5 B5:0.5 A5:0.5 B5:0.5 G5:1 E5:1 "
                        "E5:0.5 G5:0.5 C6:1 E6:1 G6:1 "
                        "F#6:2 D#6:2");
    drumBars(kick, 0, 24, "x...x...x...x.x.");
    drumBars(snare, 0, 8, "....x.......x...");
    drumBars(snare, 8, 15, "....x..x....x...");
    // The last bar swaps the usual pattern for a run of sixteenths that leads back to the start of
    // the loop.
    drumBars(snare, 23, 1, "....x.......xxxx");
    drumBars(hat, 0, 24, "xxXxxxXxxxXxxxXx");
    // Fills in bars 7 and 15, the last bars before the second and third sections; the second is
    // longer and lower.
    drumBars(tom, 7, 1, "............x.x.", 50);
    drumBars(tom, 15, 1, "........x.x.x.x.", 45);
    for (int s = 0; s < 3; ++s)
        crash.pattern(bar(s * 8), 4.0, "x");
    for (Track* t : {&lead, &stabs, &bass, &kick, &snare, &hat, &crash, &tom})
        song.add(*t);
    return song;
}

// Menacing final theme in D minor with a flat second, 96 bpm, 16 bars.
Song yolkTheme() {
    // Two halves of 8 bars over the same chords: brass tune and toms first, then the lead over
    // kick, snare and hat.
    Song song(96.0, bar(16));
    Track brass(Instrument::Brass, 0.38f, -0.1f), choir(Instrument::Pad, 0.3f, 0.1f),
        bell(Instrument::Bell, 0.18f, 0.45f), bass(Instrument::Bass, 0.6f),
        tom(Instrument::Tom, 0.45f, -0.15f), kick(Instrument::Kick, 0.5f), snare(Instrument::Snare, 0.3f),
        hat(Instrument::OpenHat, 0.1f, 0.3f), lead(Instrument::Lead, 0.32f, 0.2f);
    lead.echo = 0.3f;
    const auto prog = chords("Dm Eb Dm Eb Bb A Dm A");
    for (int half = 0; half < 2; ++half) {
        padChords(choir, bar(half * 8), prog, 4.0, 3);
        // The first half holds the root for 3 beats (six steps of 0.5), rests for half a beat and
        // strikes it again on the last half; the second half breaks this up into short notes.
        chordPattern(bass, bar(half * 8), prog, 4.0, 0.5, half ? "1.11.1.5" : "1-----.1", 1);
        chordPattern(bell, bar(half * 8), prog, 4.0, 0.5, "1.5.8.5.", 5, 0.6f);
    }
    brass.notes(bar(0), "D5:2 F5:1 E5:1 "
                        "Eb5:3 D5:1 "
                        "A4:1 D5:1 F5:1 A5:1 "
                        "G5:2 Bb5:1 G5:1 "
                        "F5:1.5 D5:0.5 Bb4:2 "
                        "C#5:2 E5:1 G5:1 "
                        "F5:1 E5:1 D5:1 A4:1 "
                        "C#5:4");
    lead.notes(bar(8), "D6:1 C6:0.5 A5:0.5 F5:1 A5:1 "
                       "G5:1 Bb5:1 Eb6:2 "
                       "D6:1.5 A5:0.5 F5:1 D5:1 "
                       "Eb5:1 G5:1 Bb5:1 D6:1 "
                       "D6:2 F6:2 "
                       "E6:1 C#6:1 A5:2 "
                       "F5:1 G5:1 A5:1 Bb5:1 "
                       "A5:2 G5:1 E5:1");
    // The brass gives the tune to the lead and drops to long pairs, the root and fifth of each
    // chord. Eight pairs of 4 beats match the eight chords of the progression, so a change to one
    // needs the other changed too.
    brass.notes(bar(8), "D4+A4:4 Eb4+Bb4:4 D4+A4:4 Eb4+Bb4:4 Bb3+F4:4 A3+E4:4 D4+A4:4 A3+E4:4", 0.6f);
    drumBars(tom, 0, 8, "x.....x...x.....", 41);
    // The kick takes over the rhythm the toms played in the first half, so the pulse carries on.
    drumBars(kick, 8, 8, "x.....x...x.....");
    drumBars(snare, 8, 8, "........x.......");
    drumBars(hat, 8, 8, "..x...x...x...x.");
    // The toms come back for the last bar only, as a fill into the repeat.
    drumBars(tom, 15, 1, "........x.x.xxxx", 45);
    for (Track* t : {&brass, &choir, &bell, &bass, &tom, &kick, &snare, &hat, &lead})
        song.add(*t);
    return song;
}

// Bouncy in-game track in G major, 132 bpm, 24 bars.
Song ingame1() {
    // Intro in bars 0-3, verse 4-11, chorus 12-19, tag 20-23. The pad joins with the verse.
    Song song(132.0, bar(24));
    Track lead(Instrument::Lead, 0.4f, 0.12f), arp(Instrument::Pluck, 0.24f, -0.4f),
        pad(Instrument::Pad, 0.16f), bass(Instrument::Bass, 0.5f), kick(Instrument::Kick, 0.55f),
        snare(Instrument::Snare, 0.3f, 0.05f), hat(Instrument::Hat, 0.16f, 0.35f),
        bell(Instrument::Bell, 0.2f, 0.3f), crash(Instrument::Crash, 0.16f, -0.2f);
    lead.echo = 0.2f;
    const auto intro = chords("G D Em C");
    const auto verse = chords("G D Em C G D Em C");
    const auto chorus = chords("C D Bm Em C D G G");
    const auto tag = chords("G D C D");
    chordPattern(arp, bar(0), intro, 4.0, 0.25, "15851585", 4);
    chordPattern(arp, bar(4), verse, 4.0, 0.25, "15851585", 4, 0.6f);
    chordPattern(arp, bar(12), chorus, 4.0, 0.25, "13581358", 4, 0.6f);
    chordPattern(arp, bar(20), tag, 4.0, 0.25, "85318531", 4);
    padChords(pad, bar(4), verse, 4.0, 3);
    padChords(pad, bar(12), chorus, 4.0, 3);
    padChords(pad, bar(20), tag, 4.0, 3);
    chordPattern(bass, bar(0), intro, 4.0, 0.5, "1...1...", 2);
    chordPattern(bass, bar(4), verse, 4.0, 0.5, "1.8.1581", 2);
    chordPattern(bass, bar(12), chorus, 4.0, 0.5, "18.81.58", 2);
    chordPattern(bass, bar(20), tag, 4.0, 0.5, "1.8.1581", 2);
    lead.notes(bar(4), "B4:0.5 D5:0.5 G5:1 F#5:0.5 G5:0.5 A5:1 "
                       "F#5:1 D5:1 A4:1 D5:1 "
                       "G5:0.5 F#5:0.5 E5:1 B4:1 E5:1 "
                       "E5:1 G5:1 C6:1.5 B5:0.5 "
                       "B5:1 A5:0.5 G5:0.5 D5:1 G5:1 "
                       "A5:1.5 F#5:0.5 D5:2 "
                       "E5:0.5 F#5:0.5 G5:0.5 A5:0.5 B5:1 G5:1 "
                       "C6:1 B5:1 A5:2");
    lead.notes(bar(12), "E6:1 D6:0.5 C6:0.5 G5:2 "
                        "F#5:0.5 G5:0.5 A5:1 D6:2 "
                        "D6:1 C#6:0.5 B5:0.5 F#5:2 "
                        "G5:0.5 A5:0.5 B5:1 E6:2 "
                        "E6:0.5 D6:0.5 C6:0.5 B5:0.5 A5:1 G5:1 "
                        "F#5:1 A5:1 D6:1 C6:1 "
                        "B5:2 D6:1 B5:1 "
                        "G5:3 r:1");
    // The lead is silent in the tag and the bells carry it with chord tones, two to a bar and one
    // held note in the last: G and B over G, A and F# over D, E and G over C, A over D.
    bell.notes(bar(20), "G5:2 B5:2 A5:2 F#5:2 E5:2 G5:2 A5:4");
    drumBars(kick, 2, 2, "x...x...x...x...");
    drumBars(kick, 4, 20, "x...x...x...x...");
    drumBars(snare, 4, 19, "....x.......x...");
    drumBars(snare, 23, 1, "....x.....x.xxxx");
    drumBars(hat, 4, 20, "..x...x...x...x.");
    // Here a step is 8 beats, or two bars: the hits fall on bars 4 and 8, with the rest on bar 6.
    crash.pattern(bar(4), 8.0, "x.x");
    crash.pattern(bar(20), 4.0, "x");
    for (Track* t : {&lead, &arp, &pad, &bass, &kick, &snare, &hat, &bell, &crash})
        song.add(*t);
    return song;
}

// Funky in-game track in A dorian, 112 bpm, 20 bars.
Song ingame2() {
    // Intro in bars 0-3, verse 4-11 with the soft lead, chorus 12-19 with the second lead.
    Song song(112.0, bar(20));
    Track lead(Instrument::SoftLead, 0.45f, -0.1f), lead2(Instrument::Lead, 0.36f, 0.15f),
        pad(Instrument::Pad, 0.2f), bass(Instrument::Bass, 0.55f), kick(Instrument::Kick, 0.55f),
        clap(Instrument::Clap, 0.3f, 0.1f), hat(Instrument::Hat, 0.15f, -0.3f),
        open(Instrument::OpenHat, 0.1f, 0.3f), stab(Instrument::Pluck, 0.22f, 0.35f);
    lead2.echo = 0.25f;
    const auto intro = chords("Am D Am D");
    const auto verse = chords("Am D Am D C G Am Am");
    const auto chorus = chords("F G Em Am F G E E");
    // Each pair holds the first bar of a section and its chords. Bass and stabs use the same two
    // figures throughout, so only the harmony changes.
    for (auto [start, cs] : {std::pair{0, intro}, std::pair{4, verse}, std::pair{12, chorus}}) {
        chordPattern(bass, bar(start), cs, 4.0, 0.25, "1..8..1.-.5.8.1.", 2);
        // '9' is the third above the octave: over Am in octave 4 that is 69 + 12 + 3 = 84, over D
        // it is 62 + 12 + 4 = 78. The stabs so show whether a chord is major or minor.
        chordPattern(stab, bar(start), cs, 4.0, 0.25, "..9...9...9..9..", 4, 0.55f);
        if (start)
            padChords(pad, bar(start), cs, 4.0, 3, 0.6f);
    }
    lead.notes(bar(4), "A4:0.5 C5:0.5 E5:0.75 D5:0.25 C5:0.5 A4:0.5 G4:1 "
                       "F#4:0.5 A4:0.5 D5:1 C5:0.5 A4:1.5 "
                       "E5:0.75 E5:0.25 G5:0.5 E5:0.5 D5:1 C5:1 "
                       "D5:0.5 E5:0.5 F#5:1 A5:2 "
                       "G5:0.5 E5:0.5 C5:1 E5:0.5 G5:1.5 "
                       "B5:0.75 A5:0.25 G5:0.5 D5:0.5 B4:2 "
                       "C5:0.5 D5:0.5 E5:0.5 G5:0.5 A5:1 G5:0.5 E5:0.5 "
                       "A5:3 r:1");
    // The G# near the end is the third of the E major chord, which leads back to the A minor of
    // the first bar when the track loops.
    lead2.notes(bar(12), "A5:1 C6:1 F5:1 A5:1 "
                         "B5:1 D6:1 G5:2 "
                         "G5:0.5 B5:0.5 E6:1 D6:1 B5:1 "
                         "C6:1.5 B5:0.5 A5:2 "
                         "F5:0.5 A5:0.5 C6:0.5 F6:0.5 E6:1 C6:1 "
                         "D6:1 B5:1 G5:1 B5:1 "
                         "G#5:2 B5:2 "
                         "E6:3 r:1");
    drumBars(kick, 0, 20, "x..x..x...x..x..");
    drumBars(clap, 2, 18, "....x.......x...");
    drumBars(hat, 0, 20, "x.xxx.xxx.xxx.x.");
    drumBars(open, 4, 16, "......x.......x.");
    for (Track* t : {&lead, &lead2, &pad, &bass, &kick, &clap, &hat, &open, &stab})
        song.add(*t);
    return song;
}

// Spacey arpeggiated in-game track in B minor, 138 bpm, 24 bars.
Song ingame3() {
    // Six blocks of 4 bars over one progression. Pad and bells run all the way through, and the
    // other parts come and go around them.
    Song song(138.0, bar(24));
    Track lead(Instrument::Lead, 0.36f, 0.1f), bell(Instrument::Bell, 0.22f, -0.3f),
        arp(Instrument::Pluck, 0.2f, 0.4f), pad(Instrument::Pad, 0.24f), bass(Instrument::Bass, 0.5f),
        kick(Instrument::Kick, 0.5f), snare(Instrument::Snare, 0.28f), hat(Instrument::Hat, 0.13f, -0.3f),
        open(Instrument::OpenHat, 0.1f, 0.3f);
    lead.echo = 0.32f;
    const auto prog = chords("Bm G D A");
    for (int block = 0; block < 6; ++block) {
        const double start = bar(block * 4);
        padChords(pad, start, prog, 4.0, 3, 0.6f);
        chordPattern(bell, start, prog, 4.0, 0.5, "15853858", 5, 0.5f);
        // Blocks 1 to 4 are bars 4-19, the same range as the kick, snare and hat below. The first
        // and last blocks stay without a beat, so the loop joins quiet to quiet.
        if (block >= 1 && block <= 4) {
            chordPattern(arp, start, prog, 4.0, 0.25, "1358", 3, 0.5f);
            chordPattern(bass, start, prog, 4.0, 0.5, "1.1.1.18", 1);
        }
    }
    const char* melody = "F#5:1.5 D5:0.5 B4:1 D5:1 "
                         "E5:1.5 D5:0.5 B4:2 "
                         "A5:1.5 F#5:0.5 D5:1 F#5:1 "
                         "E5:2 C#5:1 A4:1 "
                         "B5:1.5 A5:0.5 F#5:1 D5:1 "
                         "G5:1 F#5:1 E5:1 D5:1 "
                         "F#5:1 A5:1 D6:1.5 C#6:0.5 "
                         "C#6:4";
    lead.notes(bar(12), melody);
    // Softer single notes, one per bar, let the tune fade out over the last block: the roots of Bm
    // and G, the fifth of D and the third of A.
    lead.notes(bar(20), "B5:4 G5:4 A5:4 C#6:4", 0.6f);
    drumBars(kick, 4, 16, "x.........x.....");
    drumBars(snare, 4, 16, "....x.......x...");
    drumBars(hat, 4, 16, "x.x.x.x.x.x.x.x.");
    drumBars(open, 8, 12, "..x...x...x...x.");
    for (Track* t : {&lead, &bell, &arp, &pad, &bass, &kick, &snare, &hat, &open})
        song.add(*t);
    return song;
}

// Triumphant theme in D major, 120 bpm, 48 bars (96 s): it also plays once under
// the long victory scene, which must not run out of music.
Song winTheme() {
    // At 120 bpm a beat lasts half a second, so 48 bars of 4 beats make the 96 seconds.
    Song song(120.0, bar(48));
    Track brass(Instrument::Brass, 0.36f, -0.2f), lead(Instrument::Lead, 0.38f, 0.15f),
        soft(Instrument::SoftLead, 0.42f, 0.05f), bell(Instrument::Bell, 0.18f, 0.4f),
        pad(Instrument::Pad, 0.2f), arp(Instrument::Pluck, 0.18f, -0.4f), bass(Instrument::Bass, 0.5f),
        kick(Instrument::Kick, 0.55f), snare(Instrument::Snare, 0.32f, 0.05f),
        hat(Instrument::Hat, 0.14f, 0.3f), crash(Instrument::Crash, 0.18f, -0.2f),
        tom(Instrument::Tom, 0.4f, 0.2f);
    lead.echo = 0.2f;
    soft.echo = 0.3f;
    const auto intro = chords("D G A A");
    const auto verse = chords("D A Bm G D A G A");
    const auto chorus = chords("G A F#m Bm G A D D");
    const auto bridge = chords("Bm G D A Bm G Em A");
    const auto outro = chords("D G A D");
    // Eight bars, used for both verses; an edit here changes both. The chorus tune below is shared
    // in the same way.
    const char* verseTune = "F#5:1 A5:1 D6:1.5 C#6:0.5 "
                            "B5:1 A5:1 E5:2 "
                            "F#5:1 B5:1 D6:1 C#6:0.5 B5:0.5 "
                            "A5:2 G5:1 B5:1 "
                            "A5:1 F#5:0.5 A5:0.5 D6:1 F#6:1 "
                            "E6:1.5 D6:0.5 C#6:1 A5:1 "
                            "B5:1 D6:1 G6:1 F#6:0.5 E6:0.5 "
                            "E6:3 r:1";
    const char* chorusTune = "D6:0.5 B5:0.5 G5:1 B5:1 D6:1 "
                             "C#6:0.5 A5:0.5 E5:1 A5:1 C#6:1 "
                             "A5:1 F#5:1 C#6:1.5 A5:0.5 "
                             "B5:3 D6:1 "
                             "G6:1 F#6:0.5 E6:0.5 D6:1 B5:1 "
                             "A5:1 C#6:1 E6:1 A6:1 "
                             "F#6:2 E6:1 D6:1 "
                             "D6:3 r:1";
    // Sections: intro 0-3, verse 4-11, chorus 12-19, verse 20-27 (higher, with bells),
    // bridge 28-35 (quiet), chorus 36-43, outro 44-47.
    brass.notes(bar(0), "D5:0.5 D5:0.5 D5:0.5 A5:2.5 G5:1 F#5:1 G5:1 B5:1 A5:4 r:4");
    padChords(pad, bar(0), intro, 4.0, 3);
    chordPattern(bass, bar(0), intro, 4.0, 0.5, "1-------", 2);
    // The sections that share one accompaniment. The bridge at bar 28 is left out because it has
    // thinner parts of its own below.
    for (auto [first, cs] :
         {std::pair{4, verse}, std::pair{12, chorus}, std::pair{20, verse}, std::pair{36, chorus}}) {
        padChords(pad, bar(first), cs, 4.0, 3, 0.6f);
        chordPattern(bass, bar(first), cs, 4.0, 0.5, "1.181.15", 2);
        chordPattern(arp, bar(first), cs, 4.0, 0.25, "13581358", 4, 0.55f);
    }
    padChords(pad, bar(28), bridge, 4.0, 3);
    // Two notes per bar, root and then fifth, each held for 2 beats, in place of the busy figure
    // of the other sections.
    chordPattern(bass, bar(28), bridge, 4.0, 0.5, "1---5---", 2);
    chordPattern(bell, bar(28), bridge, 4.0, 1.0, "1358", 5, 0.5f);
    padChords(pad, bar(44), outro, 4.0, 3);
    chordPattern(bass, bar(44), outro, 4.0, 0.5, "1.181.15", 2);

    lead.notes(bar(4), verseTune);
    lead.notes(bar(12), chorusTune);
    // Two-note chords under the tune, each pair taken from the chord of its bar: F# and A serve
    // both F#m and D, F# and B serve Bm. They must follow the chorus progression if it changes.
    brass.notes(bar(12), "G4+B4:4 A4+C#5:4 F#4+A4:4 F#4+B4:4 G4+B4:4 A4+C#5:4 F#4+A4:4 F#4+A4:4", 0.55f);
    // The same tune as in the first verse, at the same pitch; the bell line that follows sets this
    // verse apart.
    lead.notes(bar(20), verseTune);
    bell.notes(bar(20), "F#6:1 A6:1 D7:2 B6:1 A6:1 E6:2 F#6:1 B6:1 D7:2 A6:2 B6:2 "
                        "A6:1 F#6:1 D7:2 E7:2 C#7:2 B6:1 D7:1 G7:2 E7:4");
    soft.notes(bar(28), "D5:2 F#5:2 "
                        "G5:2 B5:1 A5:1 "
                        "F#5:3 E5:1 "
                        "E5:2 C#5:2 "
                        "B4:1 D5:1 F#5:1 B5:1 "
                        "B5:1.5 A5:0.5 G5:2 "
                        "G5:1 F#5:1 E5:1 G5:1 "
                        "A5:4");
    lead.notes(bar(36), chorusTune);
    brass.notes(bar(36), "G4+B4:4 A4+C#5:4 F#4+A4:4 F#4+B4:4 G4+B4:4 A4+C#5:4 F#4+A4:4 F#4+A4:4", 0.6f);
    // Climbs for two bars and then holds D through the last two, so the piece comes to rest on its
    // home note.
    brass.notes(bar(44), "A5:2 B5:2 C#6:2 E6:2 D6:8");

    drumBars(kick, 0, 3, "x.......x.......");
    // The tom roll fills bar 3, where the opening brass line has its 4 beats of rest.
    drumBars(tom, 3, 1, "x.x.x.x.xxxxxxxx", 45);
    drumBars(kick, 4, 24, "x.......x.x.....");
    drumBars(snare, 4, 24, "....x.......x...");
    drumBars(hat, 4, 24, "x.x.x.x.x.x.x.x.");
    // In the bridge the kick falls to one hit per bar and the snare stops; the hat returns
    // halfway, at bar 32, and the toms in bar 35 lead into the last chorus.
    drumBars(kick, 28, 8, "x...............");
    drumBars(hat, 32, 4, "..x...x...x...x.");
    drumBars(tom, 35, 1, "........x.x.xxxx", 48);
    drumBars(kick, 36, 12, "x.......x.x.....");
    drumBars(snare, 36, 11, "....x.......x...");
    drumBars(snare, 47, 1, "....x...x.x.xxxx");
    drumBars(hat, 36, 12, "x.x.x.x.x.x.x.x.");
    // The first bar of each full section; the bridge at 28 gets no crash, to stay quiet.
    for (int b : {4, 12, 20, 36, 44})
        crash.pattern(bar(b), 4.0, "x");
    for (Track* t : {&brass, &lead, &soft, &bell, &pad, &arp, &bass, &kick, &snare, &hat, &crash, &tom})
        song.add(*t);
    return song;
}

// Registers one track under all the given names, so names that share a file need one call and one
// composer.
void stream(Manifest& m, std::vector<std::string> names, const std::string& file, Song (*compose)(),
            uint32_t seed) {
    AudioSpec spec;
    spec.names = std::move(names);
    spec.path = file;
    spec.kind = AudioKind::Music;
    spec.loop = true;
    spec.sampleRate = kRate;
    spec.channels = 2;
    // Composes and renders only when called, at the rate passed in. The function pointer and the
    // seed are captured by value, because the parameters are gone by then.
    spec.synth = [compose, seed](int rate) { return compose().render(rate, seed); };
    m.add(std::move(spec));
}

} // namespace

// Each call ties together the names, the output file, the composer and a seed. The seeds run from
// 401 to 407, so no two tracks are rendered with the same one; a new track should take a number of
// its own.
void addMusic(Manifest& m) {
    // Two streams share each of the first and the last file; the second of the
    // win pair plays once (the Loader decides that, the file is the same loop).
    stream(m, {"musicMenu", "musicTheme"}, "sfx/music/TQZMainThemeFinal.ogg", mainTheme, 401);
    stream(m, {"musicBossFight"}, "sfx/music/TQZBossBattleTheme.ogg", bossTheme, 402);
    stream(m, {"musicYolk"}, "sfx/music/YolkStarFinalTheme.ogg", yolkTheme, 403);
    stream(m, {"musicGame1"}, "sfx/music/TQZIngame1.ogg", ingame1, 404);
    stream(m, {"musicGame2"}, "sfx/music/TQZIngame2.ogg", ingame2, 405);
    stream(m, {"musicGame3"}, "sfx/music/TQZIngame3.ogg", ingame3, 406);
    stream(m, {"musicWin", "musicWinNoLoop"}, "sfx/music/TQZMajorWinTheme.ogg", winTheme, 407);
}

} // namespace datagen
