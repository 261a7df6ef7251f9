#pragma once

#include "platform/DisposalThread.h"

// What tests may do to the disposal thread that the client never does: wait for it.
class DisposalThreadProbe {
public:
    // Returns once everything handed over so far is freed.
    static void drain() { platform::DisposalThread::drain(); }
};
