#pragma once

/** One glitch event a scene's step plays: the mode's transform for exactly `length` samples. */
struct SceneEvent
{
    int mode = 0;         // glitch mode 0..5
    float level = 1.0f;   // 0..1, the event's amount
    bool reverse = false; // the stutter slice plays backwards
    int sliceLength = 1;  // stutter slice in samples
    int length = 1;       // samples the event lasts, ties merged, fades included
};

/** A change a scene makes at one sample of a block. */
struct SceneCue
{
    enum Kind
    {
        take,   // the scene owns the glitch engine from here: an ordinary event ends
        start,  // an event starts (restarting any under way)
        stop,   // the event under way fades out from here
        release // the event under way fades out, then the engine is the ordinary one again
    };

    int offset = 0; // sample in the block, 0 .. numSamples - 1, never decreasing
    Kind kind = start;
    SceneEvent event; // for start
};

/**
    The cues of one block, in order, handed out one at a time so that a block of any size takes any
    number of them without storage. The scene player implements it; the chain reads it in its
    sample loop.

    Audio thread only.
*/
class SceneCueSource
{
public:
    /** The next cue of the block, or false when the block holds no more. */
    virtual bool nextCue (SceneCue& cue) noexcept = 0;

protected:
    ~SceneCueSource() = default;
};
