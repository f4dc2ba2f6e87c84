#pragma once

// GStreamer's start, shared by the media plug-ins. On a first start (no registry cache in the home) GStreamer
// scans the machine's plug-in libraries, a quarter of a second; that runs on a thread of its own, begun when
// the media libraries plug-in is registered, and nothing on the loop waits for it before a player needs it.
namespace plugins::gstreamer {

// Begins the start on its thread; later calls do nothing. Without GStreamer, nothing.
void beginStart();
// The start begun by beginStart has not ended yet (false when it was never begun).
bool starting();
// On the loop, once GStreamer is wanted there: waits for the thread's end and gives its stack back.
void finishStart();

}  // namespace plugins::gstreamer
