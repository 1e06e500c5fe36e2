// The library-wide state: one set per process, zero until the first wksInit.

#include "records.h"

WksLibrary gWks;
