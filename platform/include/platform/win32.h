// Everything of the platform layer in one include, for code written against the
// Windows API.
#pragma once

#include "platform/wintypes.h"
#include "platform/lasterror.h"
#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/paths.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/time.h"
