// The run's journal and the restore at the next start.
//
// While a run works, the backup tree of its drive holds "ZT_Journal.log": a line
// before and after each file is moved into the backup tree, and one when the
// file has its final result in place (converted, or its original copied back).
// A run that ends normally removes the journal. A run that dies part-way (killed,
// out of memory) leaves it, and the next start of Tavilo puts back every moved
// file that has no final result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavilo {

class RunJournal {
  public:
    // The journal of a run whose backup tree is backupRoot ("c:\NON_UNICODE_BACKUP\").
    explicit RunJournal(std::string backupRoot);

    // False when the journal could not be written: the file must then stay where
    // it is, as nothing could bring it back after a crash. The file's attributes
    // are kept too: the move clears them.
    [[nodiscard]] bool Moving(const std::string& original, const std::string& backup,
                              std::uint32_t attributes);
    void Moved(const std::string& original);
    void Finished(const std::string& original);
    // Removes the journal when every moved file is finished; otherwise it stays
    // for the next start.
    void Close(bool everyFileFinished);

  private:
    bool Append(const std::string& line);

    std::string path_;
};

// Puts the original at backup back at original, replacing what lies there: a copy
// when there is room for one (the backup copy stays), else the backup copy itself
// is moved back. False when neither works; GetLastError() says why.
[[nodiscard]] bool PutBackOriginal(const std::string& backup, const std::string& original);

struct RestoreReport {
    std::vector<std::string> restored;  // originals put back in place
    struct Stranded {
        std::string original;  // where the file belongs
        std::string backup;    // where it still lies
        unsigned error = 0;
    };
    std::vector<Stranded> stranded;  // originals that could not be put back
};

// Reads the journals that runs which never ended left in the backup tree of each
// mapped drive and puts back every file they moved without a final result.
RestoreReport RestoreUnfinishedRuns();

// What the next start does: restores, and tells the user what it did.
void RestoreUnfinishedRunsAndTell();

}  // namespace tavilo
