/*
 * Points TZ at the system zone file once, so conversions stop rechecking it.
 */
#include "platform/system/localzone.h"

#include <stdlib.h>
#include <time.h>

namespace Platform {

void ReadLocalZoneOnce() {
    if (::getenv("TZ")) return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

}  // namespace Platform
