// The host table (host_cases.txt) over the headless host, in-process.
#include "platform/headless/headless.h"
#include "tests/host/host_driver.h"

namespace {

const HostControls HEADLESS{
    "headless",      hl_reset,  hl_set_refresh_rate,     hl_set_key, hl_set_focus,
    hl_set_frame_begin_hook, hl_window_image, hl_request_close, hl_last_paint,
};

INSTANTIATE_TEST_SUITE_P(Headless, HostTable, ::testing::Values(&HEADLESS));

}  // namespace
