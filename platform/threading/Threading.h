#pragma once
// Threads, synchronisation, time and the process: everything of platform/threading/.

#include "platform/threading/Clock.h"
#include "platform/threading/CriticalSection.h"
#include "platform/threading/Interlocked.h"
#include "platform/threading/Process.h"
#include "platform/threading/Synchronization.h"
#include "platform/threading/SystemErrors.h"
#include "platform/threading/Thread.h"
#include "platform/threading/Timing.h"
