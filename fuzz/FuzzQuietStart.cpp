// The start of the fuzz targets that need nothing more than a quiet environment.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz_quiet_environment();
  return 0;
}
