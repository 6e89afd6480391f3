// Shell links (.lnk files) in the published shell-link format.
//
//   win::ShellLink link;
//   link.SetPath("C:\\Tavilo\\Tavilo\\Tavilo.exe");
//   link.SetWorkingDirectory("C:\\Tavilo\\Tavilo\\");
//   link.Save(u"C:\\Documents and Settings\\User\\Desktop\\Plemsa.lnk", false);
//
// A saved link holds what the shell itself writes for a local file: the item list
// from "My Computer" down to the target, the volume and local path of the target,
// the working folder, and "show normally" as its window state. The target's
// attributes, times and size are taken from the target when it exists; a link to a
// missing target is still a valid link with those fields zero.
#pragma once

#include <string>
#include <string_view>

namespace win {

class ShellLink {
  public:
    // The target: a drive path ("C:\dir\file.exe"). False (nothing kept) for
    // anything else.
    bool SetPath(std::string_view path);
    // The folder the target starts in; empty for none.
    bool SetWorkingDirectory(std::string_view folder);

    // Writes the link file through the files layer; fileName is the 8-bit path
    // widened through the ANSI code page (AnsiToWide), replacing an existing link
    // (a read-only or locked one is not replaced). remember has no effect: this
    // object keeps no current file. False when no target is set or the file cannot
    // be written (GetLastError tells why).
    bool Save(std::u16string_view fileName, bool remember);

    const std::string& path() const { return path_; }
    const std::string& workingDirectory() const { return workingDirectory_; }

  private:
    std::string path_;
    std::string workingDirectory_;
};

}  // namespace win
