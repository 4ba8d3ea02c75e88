// The substances (tracers) of "[substance_transport]": one line per
// substance, which begins with its name; the other items stand anywhere on
// the line behind their key words.
#pragma once

#include <string>
#include <vector>

#include "core/modelobject.h"
#include "core/tracer_info.h"

namespace zentrova {

class tracer_ini_class : public modelobject {
 public:
  static constexpr int kMaxTracers = 9;

  // Reads "[substance_transport]" of the preprocessed copy. On success
  // errorCode is 0 and tracerCount and tracerTable (rows 0..count, row 0
  // unused) describe the substances; on failure errorCode holds the code
  // (103 for anything but a thrown integer) and both stay unchanged.
  tracer_ini_class(int& errorCode, DiagLog* log, const std::string& controlFileName, int& tracerCount,
                   const tracer_info*& tracerTable, bool writeAsciiGrids = false, bool writeDoubleGrids = false,
                   const std::string& initialStateDirectory = "", const std::string& defaultOutputDirectory = "",
                   const ProcessRegionTables* regionTables = nullptr);

  void ReleaseModule() override;
  // A mandatory section that is missing names the control file before the
  // fatal entry.
  int FindSection(const std::string& sectionName, bool mandatory) override;

 protected:
  void ValueReadFailed(const std::string& label, const std::string& nextWord) override;

 private:
  void ReadSubstances();
  tracer_info ReadSubstance(int k, const std::string& line);
  // The text after the first "=" behind key; the run ends (56) with the
  // messages of the substance section when the key or the "=" is missing.
  std::string ValueAfterKey(const std::string& line, const std::string& key, const std::string& missingKeyMessage,
                            const std::string& missingEqualsMessage);
  [[noreturn]] void SubstanceError(const std::string& message);

  int count = 0;
  std::vector<tracer_info> table;
};

}  // namespace zentrova
