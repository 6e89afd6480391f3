// One of the add-in libraries of the suite's payload. The Office applications
// load it by name; it tells which one it is.
#ifndef ADDIN_NAME
#error ADDIN_NAME names the library
#endif

extern "C" __attribute__((visibility("default"))) const char* AddInName() {
    return ADDIN_NAME;
}
