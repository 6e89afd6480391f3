/* A library of the add-in set: the Office add-ins' helper libraries and the
   code-table library are shipped as files; this one only names itself. */
const char* PayloadName(void) {
    return PAYLOAD_NAME;
}
