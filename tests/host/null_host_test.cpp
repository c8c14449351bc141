// The host table (host_cases.txt) over the null host (null_host.cpp): the
// proof that a host of the shared emulation needs no more than host.h.
#include "tests/host/host_driver.h"
#include "tests/host/null_host.h"

namespace {

const HostControls NULL_HOST{
    "null",         null_reset,   null_set_refresh_rate,     null_set_key, null_set_focus,
    null_set_frame_begin_hook, null_window_image, null_request_close, null_last_paint,
};

INSTANTIATE_TEST_SUITE_P(Null, HostTable, ::testing::Values(&NULL_HOST));

}  // namespace
