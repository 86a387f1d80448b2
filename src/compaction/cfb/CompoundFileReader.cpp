#include "compaction/cfb/CompoundFileReader.h"

#include "compaction/cfb/CfbError.h"

namespace kelvamor::cfb {

struct CompoundFileReader::State {
    Header header;
    TreeNode root;
};

CompoundFileReader::CompoundFileReader(ByteDevice&, Validation) {
    throw CfbError(result::Fail, "Compound file reading is not available yet");
}

CompoundFileReader::~CompoundFileReader() = default;

const Header& CompoundFileReader::header() const { return state_->header; }
const TreeNode& CompoundFileReader::root() const { return state_->root; }

std::unique_ptr<StreamReader> CompoundFileReader::openStream(const TreeNode&) {
    throw CfbError(result::Fail, "Compound file reading is not available yet");
}

} // namespace kelvamor::cfb
