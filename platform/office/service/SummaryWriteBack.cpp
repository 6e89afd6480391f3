#include "office/service/SummaryWriteBack.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "ole/storage/CompoundFile.h"
#include "ole/storage/CompoundFileWriter.h"

namespace office {

namespace {

std::string ReadWholeFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + hostPath);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Narrow(const std::u16string& name) {
    return std::string(name.begin(), name.end());
}

// Copies every storage (with its class ID and times) and stream under path into writer.
void CopyTree(const ole::CompoundFile& file, const std::string& path,
              ole::CompoundFileWriter& writer) {
    for (const ole::StorageItem& item : file.List(path)) {
        std::string itemPath = path.empty() ? Narrow(item.name) : path + "/" + Narrow(item.name);
        if (item.isStorage) {
            writer.AddStorage(itemPath);
            writer.SetStorageIdentity(itemPath, item.classId, item.created, item.modified);
            CopyTree(file, itemPath, writer);
        } else {
            writer.AddStream(itemPath, file.ReadStream(itemPath).value_or(std::string()));
        }
    }
}

}  // namespace

std::optional<Summary> ReadSummary(const std::string& hostPath) {
    try {
        ole::CompoundFile file(ReadWholeFile(hostPath));
        auto section = ole::ReadSummaryInformation(file);
        auto stream = file.ReadStream(ole::kSummaryInformationStream);
        if (!section || !stream) return std::nullopt;
        return Summary{std::move(*section), std::move(*stream)};
    } catch (const ole::StorageError&) {
        return std::nullopt;  // not a compound file (Rich Text, HTML), or a damaged one
    }
}

void WriteSummary(const std::string& hostPath, const Summary& summary) {
    const ole::PropertySection& section = summary.section;
    ole::CompoundFile file(ReadWholeFile(hostPath));
    ole::CompoundFileWriter writer;
    const ole::StorageItem root = file.Root();
    writer.SetStorageIdentity("", root.classId, root.created, root.modified);
    CopyTree(file, "", writer);
    writer.AddStream(ole::kSummaryInformationStream,
                     section.codePage == ole::kCodePageUtf16
                         ? summary.stream
                         : ole::BuildPropertySetStream(
                               ole::kSummaryInformationFmtid, section.values,
                               section.codePage ? section.codePage : ole::kCodePageLatin1));
    std::string bytes = writer.Build();
    std::string temporary = hostPath + ".summary";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot replace " + hostPath);
    }
}

}  // namespace office
