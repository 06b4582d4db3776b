#pragma once

#include <array>
#include <cstdint>

/**
    Glitch scenes: patterns of glitch steps on the host's beat grid, twelve to an instance.

    Plain values, copied whole: the window edits a bank, the processor hands the audio thread a
    copy of it (SceneExchange), the state and the presets keep it. Any thread may use a bank it owns.
*/

/** The stutter slice of a step is the step's length over one of these. */
inline constexpr std::array<int, 6> sceneRepeatDivisions{1, 2, 3, 4, 6, 8};

/** Note values a scene's step may take: an eighth, a sixteenth or a thirty-second of a whole note. */
enum SceneStepSize
{
    eighthSteps = 0,
    sixteenthSteps = 1,
    thirtySecondSteps = 2
};

/** Beats (quarter notes) a step of each size lasts. */
inline constexpr std::array<double, 3> sceneStepBeats{0.5, 0.25, 0.125};

/** One step: off, or a glitch event of one mode for the step's length. */
struct SceneStep
{
    static constexpr int off = -1;

    int mode = off;       // off, or the glitch mode 0..5 (STTR .. SCAT)
    int repeat = 0;       // index into sceneRepeatDivisions
    bool reverse = false; // the stutter slice plays backwards
    bool tie = false;     // continues the step before as one event, with no restart
    float level = 1.0f;   // 0..1: the event's amount

    /** A step of this mode (or off) with these values. */
    static SceneStep of (int mode, int repeat = 0, float level = 1.0f, bool reverse = false,
                         bool tie = false) noexcept
    {
        SceneStep s;
        s.mode = mode;
        s.repeat = repeat;
        s.level = level;
        s.reverse = reverse;
        s.tie = tie;
        return s;
    }

    bool isOn() const noexcept { return mode != off; }
    bool operator== (const SceneStep& other) const noexcept;
    bool operator!= (const SceneStep& other) const noexcept { return ! (*this == other); }
};

/** One pattern: its first `length` steps play, each `stepSize` long, every second one `swing` of a
    step late. */
struct Scene
{
    static constexpr int maxSteps = 32;
    static constexpr int defaultLength = 16;
    static constexpr float maxSwing = 0.75f;

    int length = defaultLength;    // 1..32
    int stepSize = sixteenthSteps; // a SceneStepSize
    float swing = 0.0f;            // 0..0.75 of a step
    std::array<SceneStep, maxSteps> steps{};

    /** True when one of the steps that play is on. */
    bool hasSteps() const noexcept;

    bool operator== (const Scene& other) const noexcept;
    bool operator!= (const Scene& other) const noexcept { return ! (*this == other); }
};

/** An instance's twelve scenes, and the first of the twelve keys that play them. */
struct SceneBank
{
    static constexpr int numScenes = 12;
    static constexpr int defaultFirstKey = 36; // C1: keys 36..47 play scenes 1..12
    static constexpr int highestFirstKey = 127 - (numScenes - 1);

    std::array<Scene, numScenes> scenes{};
    int firstKey = defaultFirstKey; // 0..116

    /** True when any scene holds a step that plays: only then do the scene keys play scenes. */
    bool anyHasSteps() const noexcept;

    /** The scene a key plays (0..11), or -1 for the other keys. */
    int sceneForKey (int key) const noexcept;

    /** Every value brought into its range (what a state or a preset written elsewhere may hold
        otherwise): lengths 1..32, sizes 0..2, swing 0..0.75, modes off or 0..5, repeats 0..5,
        levels 0..1 (not finite: 1), the first key 0..116. */
    void constrain() noexcept;

    bool operator== (const SceneBank& other) const noexcept;
    bool operator!= (const SceneBank& other) const noexcept { return ! (*this == other); }
};
