#pragma once

namespace kelvamor {

class TConfigFile;

// The program's settings file object, owned by start-up (which creates it, registers it here and
// unregisters it before freeing it). Windows save and restore their placement in it while it is
// registered; nullptr otherwise.
TConfigFile* ConfigFile();
void SetConfigFile(TConfigFile* file);

} // namespace kelvamor
