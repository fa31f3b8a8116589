#pragma once

#include "view/frame_description.h"

// A frame where the window would draw one: its description built into storage of its own,
// with every write the frame makes to the state.
inline const FrameDescription& buildHeadlessFrame() {
  static FrameDescription frame;
  buildFrame(frame);
  return frame;
}
