// Rewriting streams of a stored compound file: the file is rebuilt with every other
// storage and stream (class IDs and times included) as it was, and replaces the old one
// in one rename, so a failed write leaves the stored file as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace office {

std::string ReadWholeFile(const std::string& hostPath);

// The compound file rebuilt with the streams, by path, replaced (or added).
// Throws ole::StorageError for bytes that are no compound file.
std::string WithStreamsReplaced(const std::string& compoundFile,
                                const std::vector<std::pair<std::string, std::string>>& streams);

// Replaces (or adds) the streams, by path, of the compound file at hostPath.
// Throws ole::StorageError for a file that is no compound file, std::runtime_error when
// the new file cannot be written.
void ReplaceStreams(const std::string& hostPath,
                    const std::vector<std::pair<std::string, std::string>>& streams);

}  // namespace office
