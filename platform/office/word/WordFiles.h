// Word documents from real files: what the stand-in Word opens when it is given no other
// opener.
//
// A .doc or .rtf file (or a Word 95/6 file, or HTML that the office reads as a text
// document) at a Windows drive path is loaded through the program's document service;
// the document's model is what the office read. Saving sends the changes of the edited
// model (office::Diff) and stores the document in the Word format asked for. The office
// keeps the document open until the opened document's functions are let go of (the
// Word document closed, or its Word ended).
#pragma once

#include <string>

#include "office/word/WordServer.h"

namespace office::word {

// Opens the file at path, a Windows drive path mapped by the file layer. Throws
// std::runtime_error with a message naming the path when it does not map to a file or
// the office cannot read it as a text document (damaged, password-protected, of
// another kind).
// The file stays held against writers and deletion (win::DenyWriteLock) while the
// document is open; after a SaveAs the saved file is held instead. SaveAs refuses a
// read-only target and one another program holds.
OpenedDocument OpenWordFile(const std::u16string& path);

// Hands the file at path (a Windows drive path) to the desktop's default application
// for its kind (xdg-open), without waiting for it. A path that does not map is ignored.
void ShowOnDesktop(const std::u16string& path);

}  // namespace office::word
