/*
 * Turns a give-up request into a cfb::CfbError carrying the Fail code.
 */
#include "compaction/StopRequest.h"

#include "compaction/cfb/CfbError.h"

namespace kelvamor {

void StopRequest::throwIfGivenUp() const {
    if (givenUp())
        throw cfb::CfbError(cfb::result::Fail, "Abandoned at the user's request");
}

} // namespace kelvamor
