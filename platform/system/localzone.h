// The local time zone read once per process instead of at every conversion to local time.
#pragma once

namespace Platform {

// With TZ unset, the C library checks the zone file again (a status query) at every conversion to
// local time, and the engine library converts each ZIP item's stored DOS time so: a million items
// cost a million system calls. Naming the system's zone file in TZ (":/etc/localtime", which is
// what an unset TZ means) lets the library read it once. A set TZ is left alone; a change of the
// system's zone while the program runs is then seen by programs started later. Call at the start
// of main, before any thread starts.
void ReadLocalZoneOnce();

}  // namespace Platform
