// Where the page's sounds are played: the engine plays them through
// GStreamer in the web process, which inherits this process's environment.
#pragma once

namespace kettlebay {

// Keeps GStreamer's automatic audio output off JACK. A JACK client that dies
// in the middle of a call (a killed display among them) can leave JACK's
// shared metadata store locked; the next process that looks for an audio
// output through JACK then waits on that lock for ever, and the web process
// waits with it: the board froze at its first chime. No kitchen display plays
// through JACK. Added to what the environment already asks of GStreamer;
// call it before the first web process starts.
void keep_sounds_off_jack();

}  // namespace kettlebay
