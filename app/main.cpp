#include <iostream>

#include "core/DiagLog.h"

int main(int argc, char** argv) {
  (void)argv;
  try {
    zentrova::DiagLog log("", 4);
    log << "Zentrova (OpenMP) " << "[end-entry]";
    if (argc < 2) {
      log << "FATAL: \nusage: zentrova <1.cntrl-file> [<2.cntrl-file> ... [n.cntrl-file]]\n" << "[end-entry]";
      return 2;
    }
  } catch (int code) {
    return code;
  }
  return 0;
}
