// The xxHash functions the stream hash calls, compiled from the library's header where no xxHash
// library is built for the target (the Windows build); elsewhere they come from libxxhash.
#define XXH_IMPLEMENTATION
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
