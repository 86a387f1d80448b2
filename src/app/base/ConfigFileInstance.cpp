/*
 * Stores and answers the one registered settings file pointer, nullptr until set.
 */
#include "app/base/ConfigFileInstance.h"

namespace kelvamor {

namespace {

TConfigFile* Instance = nullptr;

} // namespace

TConfigFile* ConfigFile() {
    return Instance;
}

void SetConfigFile(TConfigFile* file) {
    Instance = file;
}

} // namespace kelvamor
