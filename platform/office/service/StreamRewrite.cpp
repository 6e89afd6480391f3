/*
 * Rebuilds a stored compound file with some of its streams replaced. ReadWholeFile loads the
 * bytes, and WithStreamsReplaced copies the root's class ID and times, then (through CopyTree)
 * every storage and stream, into a fresh writer before adding the given streams over them.
 * ReplaceStreams writes the result to a temporary file beside the original and renames it over the
 * original. The stored file is touched only by that final rename, so a failed write removes the
 * temporary file and leaves the original as it was.
 */
#include "office/service/StreamRewrite.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ole/storage/CompoundFile.h"
#include "ole/storage/CompoundFileWriter.h"

namespace office {

namespace {

// Each UTF-16 unit of the name becomes one char of the path.
std::string Narrow(const std::u16string& name) {
    return std::string(name.begin(), name.end());
}

// Copies every storage (with its class ID and times) and stream under path into writer.
void CopyTree(const ole::CompoundFile& file, const std::string& path,
              ole::CompoundFileWriter& writer) {
    // Depth first: a storage is added and given its identity before its children are copied under
    // its path.
    for (const ole::StorageItem& item : file.List(path)) {
        std::string itemPath = path.empty() ? Narrow(item.name) : path + "/" + Narrow(item.name);
        if (item.isStorage) {
            writer.AddStorage(itemPath);
            writer.SetStorageIdentity(itemPath, item.classId, item.created, item.modified);
            CopyTree(file, itemPath, writer);
        } else {
            // A stream that cannot be read is copied as an empty stream rather than left out.
            writer.AddStream(itemPath, file.ReadStream(itemPath).value_or(std::string()));
        }
    }
}

}  // namespace

std::string ReadWholeFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + hostPath);
    // In one read: a character at a time costs more than the rest of a save's rewrite.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only a stream error counts here: an empty file comes back as an empty string.
    if (in.bad()) throw std::runtime_error("cannot read " + hostPath);
    // Moving out of the rvalue stream hands over its buffer instead of copying the file's bytes.
    return std::move(bytes).str();
}

std::string WithStreamsReplaced(const std::string& compoundFile,
                                const std::vector<std::pair<std::string, std::string>>& streams) {
    ole::CompoundFile file(compoundFile);
    ole::CompoundFileWriter writer;
    const ole::StorageItem root = file.Root();
    // The root goes by the empty path, the same path CopyTree starts from.
    writer.SetStorageIdentity("", root.classId, root.created, root.modified);
    CopyTree(file, "", writer);
    // Added after the copy, so each given path takes the new data whether or not the stored file
    // had it.
    for (const auto& [path, data] : streams) writer.AddStream(path, data);
    return writer.Build();
}

void ReplaceStreams(const std::string& hostPath,
                    const std::vector<std::pair<std::string, std::string>>& streams) {
    // The whole new file is built in memory first, so bytes that are no compound file throw before
    // any temporary file exists.
    const std::string bytes = WithStreamsReplaced(ReadWholeFile(hostPath), streams);
    // Kept beside the file so the rename stays within one folder. An existing file of this name is
    // truncated.
    std::string temporary = hostPath + ".rewrite";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::remove(temporary.c_str());
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    // On POSIX, std::rename replaces an existing hostPath. When it fails, the temporary file is
    // removed and the stored file keeps its old bytes.
    if (std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot replace " + hostPath);
    }
}

}  // namespace office
