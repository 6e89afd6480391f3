// wincmd: runs a batch file the way "cmd /c file.bat" does (see Batch.h).
//
//   wincmd /c C:\Tavilo\$$$$$$$$.BAT
//
// The cap on backward jumps comes from TAVILO_WINCMD_MAX_JUMPS.
#include <iostream>
#include <string_view>

#include "wincmd/Batch.h"

int main(int argc, char** argv) {
    int first = 1;
    if (first < argc &&
        (std::string_view(argv[first]) == "/c" || std::string_view(argv[first]) == "/C"))
        ++first;
    if (first >= argc) {
        std::cerr << "usage: wincmd [/c] <batch file>\n";
        return wincmd::kFailed;
    }
    wincmd::Options options;
    options.maxBackwardJumps = wincmd::MaxBackwardJumpsFromEnvironment();
    options.out = &std::cout;
    options.err = &std::cerr;
    return wincmd::RunBatchFile(argv[first], options);
}
