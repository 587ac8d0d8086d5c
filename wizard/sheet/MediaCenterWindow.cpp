/*
 * Finds the Media Center window by class and title and posts WM_SYSCOMMAND to it; when no window
 * is found, nothing is posted and the result is false.
 */
#include "wizard/sheet/MediaCenterWindow.h"

#include "platform/winmsg/RemoteWindow.h"

namespace quorvane::wizard {

bool PostMediaCenterCommand(std::uint64_t command) {
  const auto window = platform::FindWindow(kMediaCenterClass, kMediaCenterTitle);
  return window && platform::PostMessage(*window, WM_SYSCOMMAND, command).ok();
}

}  // namespace quorvane::wizard
