/*
 * Checks which X errors count as a late send to a window that is gone: late_send_to_window must
 * accept that one case and refuse its near neighbours.
 */
#include "pc/host/sdl/sdl_x_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace pc::sdl {
namespace {

#if defined(__linux__)
TEST(XErrors, OnlyASendToTheGoneWindowIsDropped) {
  constexpr int kBadWindow = 3, kBadValue = 2, kSendEvent = 25, kMapWindow = 8;
  constexpr unsigned long kWindow = 0x400002;
  struct Case {
    std::string name;
    int error, request;
    unsigned long resource, window;
    bool dropped;
  };
  // The next three rows each change one value of the first. In the last, resource and window are
  // both 0 and so equal, which must not count as a match.
  const Case cases[] = {
      {"a send to the window once it is gone", kBadWindow, kSendEvent, kWindow, kWindow, true},
      {"a send to another window", kBadWindow, kSendEvent, 0x400005, kWindow, false},
      {"another request on the window", kBadWindow, kMapWindow, kWindow, kWindow, false},
      {"another error of a send", kBadValue, kSendEvent, kWindow, kWindow, false},
      {"no window watched", kBadWindow, kSendEvent, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(late_send_to_window(c.error, c.request, c.resource, c.window), c.dropped) << c.name;
}
#endif

}  // namespace
}  // namespace pc::sdl
