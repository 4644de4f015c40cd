#pragma once

namespace test_support {

// A socket listening on 127.0.0.1 at a free port, which goes to `port`.
// Throws when none can be had.
int ListenOnLoopback(int& port);

}  // namespace test_support
