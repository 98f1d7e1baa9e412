// The common utilities scribon builds on: digests, Base64, text conversion, the webreq
// binding and the settings file.
#pragma once

#include "common/Base64.h"
#include "common/Md5.h"
#include "common/Settings.h"
#include "common/TextConversion.h"
#include "common/WebreqApi.h"
