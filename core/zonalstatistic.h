// Zone statistics files (placeholder until the statistics classes land).
#pragma once

namespace zentrova {

class zonalstatistic {
 public:
  virtual ~zonalstatistic() = default;
};

}  // namespace zentrova
