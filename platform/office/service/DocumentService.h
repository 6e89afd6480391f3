// The document service: reads and writes .doc, .rtf, .htm, .xls and .ppt files through
// a headless LibreOffice.
//
// The office is a child process started on first use, with a profile and a temporary
// folder of its own, reached over a UNO pipe. It is started again when it has died,
// ended with the service (and killed by the kernel if this process dies first), and
// every call has a time limit: an office that does not answer in time is killed and
// the call fails. Documents load hidden, run no macros, update no links, and a
// password-protected file is refused.
//
// Loading walks the document inside the office into the stories of the document model
// (DocumentModel.h); saving applies the changes to the document the office still has
// open and stores it, then gives the marks of a .doc's drop-down fields their field's
// font (DropDownFieldFonts.h) and writes the file's own summary information back.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "office/DocumentModel.h"

namespace office {

// Every failure of the service: the message says what went wrong in plain words.
struct DocumentServiceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The formats a document is saved in.
enum class FileFormat {
    AsLoaded,      // the format the file was opened in (by its content, not its name)
    Word97,        // .doc  "MS Word 97"
    RichText,      // .rtf  "Rich Text Format"
    Html,          // .htm  "HTML (StarWriter)"
    Excel97,       // .xls  "MS Excel 97"
    PowerPoint97,  // .ppt  "MS PowerPoint 97"
};

// The office's export filter of a format (empty for AsLoaded).
std::string FilterName(FileFormat format);

class DocumentService;

// A document the office holds open. Closing (or destroying) it closes it there; it
// must not outlive its service.
class OfficeDocument {
  public:
    OfficeDocument(OfficeDocument&&) noexcept;
    OfficeDocument& operator=(OfficeDocument&&) noexcept;
    ~OfficeDocument();

    // The stories as loaded, with the detected import filter; after a save that changed
    // the document, or stored a text document, they are walked again (throwing
    // DocumentServiceError when the office ended since).
    const Document& Loaded() const;

    // Applies the changes (see Diff) and stores the document at hostPath in format.
    // Throws DocumentServiceError; a failed apply stores nothing. Every change is checked
    // before the first is made: a refused one leaves the document as it was, to be saved
    // again. An apply that fails after its first change (the office failed part-way) closes
    // the office's document unstored, and every later Save of this document throws: a
    // document that holds part of its changes is never stored.
    void Save(const Changes& changes, const std::string& hostPath,
              FileFormat format = FileFormat::AsLoaded);

    void Close();

    // How long the steps of the last load and save took in the office, in seconds
    // (for the benchmarks): the office's own load and store, and our walk and apply.
    struct Times {
        double load = 0, walk = 0, apply = 0, store = 0;
    };
    const Times& StepTimes() const;

    struct Impl;

  private:
    friend class DocumentService;
    explicit OfficeDocument(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class DocumentService {
  public:
    // The program's service, ended when the program ends.
    static DocumentService& Instance();

    DocumentService();
    ~DocumentService();
    DocumentService(const DocumentService&) = delete;
    DocumentService& operator=(const DocumentService&) = delete;

    // Loads the file at hostPath (a host path) and walks it. The file must hold a
    // document of family (a word-processor file for Text, ...). Throws
    // DocumentServiceError for a missing, empty, unreadable or password-protected
    // file, one of another kind, or an office that failed.
    OfficeDocument Load(const std::string& hostPath, Family family);

    // The time one call into the office may take (default 60 s).
    void SetCallLimit(std::chrono::milliseconds limit);
    // The office's process id; 0 while none runs.
    int OfficePid() const;
    // Ends the office now; the next call starts a new one.
    void Shutdown();

    struct State;

  private:
    friend class OfficeDocument;
    std::unique_ptr<State> state_;
};

}  // namespace office
